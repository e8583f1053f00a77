/*
 * Turns search rules between three forms: typed rows, a text such as amount > 100, and compiled
 * tests run against hits. The template table is the centre: it fixes the value kind, the operators
 * and the folding for a key, and completeness checks, matching, writing and reading all look it
 * up. Matching compiles the rows on first use and keeps the result with the rule. Stored text goes
 * the other way through RuleReader, which checks key, operator and value against the same table.
 * The writer and the reader mirror each other, so a change to the symbols, the quoting or the date
 * form has to be made on both sides.
 */
#include "search/SearchRules.h"

#include "core/base/AppServices.h"
#include "store/KeyValuePredicate.h"

#include <QDebug>
#include <QTimeZone>

#include <unicode/uregex.h>

namespace search {

namespace {

using K = RuleValueKind;

// Used for decimals and dates alike. RuleReader also takes these lists as the permitted operators,
// so dropping an entry here makes stored rules that use it unreadable.
const std::vector<RuleOp> kNumberOps = {RuleOp::Equal,   RuleOp::NotEqual,    RuleOp::Less,
                                        RuleOp::Greater, RuleOp::LessOrEqual, RuleOp::GreaterOrEqual};
const std::vector<RuleOp> kTextOps = {RuleOp::Contains, RuleOp::Matches, RuleOp::Like, RuleOp::BeginsWith,
                                      RuleOp::EndsWith};
const std::vector<RuleOp> kMenuOps = {RuleOp::Equal};

// Stored rules are short; a longer text or more rows is not one the editor made.
constexpr qsizetype kMaxStoredRuleLength = 16384;
constexpr int kMaxStoredRows = 64;

QString loc(const QString& text) {
    return AppServices::localizedString(text);
}

// These symbols serve twice: as operators in the format handed to store::Predicate and as tokens
// of the stored text. Changing one therefore affects matching as well as rules already saved.
const char* opSymbol(RuleOp op) {
    switch (op) {
    case RuleOp::Less:
        return "<";
    case RuleOp::LessOrEqual:
        return "<=";
    case RuleOp::Greater:
        return ">";
    case RuleOp::GreaterOrEqual:
        return ">=";
    case RuleOp::Equal:
        return "==";
    case RuleOp::NotEqual:
        return "!=";
    case RuleOp::Matches:
        return "MATCHES";
    case RuleOp::Like:
        return "LIKE";
    case RuleOp::BeginsWith:
        return "BEGINSWITH";
    case RuleOp::EndsWith:
        return "ENDSWITH";
    case RuleOp::Contains:
        return "CONTAINS";
    }
    return "==";
}

// Inverts opSymbol by trying the listed operators, so the two cannot disagree on a spelling. A new
// operator must be added to this list too, or its stored form is refused. The comparison is
// case-sensitive: CONTAINS is found, contains is not.
std::optional<RuleOp> opOfSymbol(const QString& s) {
    for (RuleOp op : {RuleOp::Less, RuleOp::LessOrEqual, RuleOp::Greater, RuleOp::GreaterOrEqual,
                      RuleOp::Equal, RuleOp::NotEqual, RuleOp::Matches, RuleOp::Like, RuleOp::BeginsWith,
                      RuleOp::EndsWith, RuleOp::Contains})
        if (s == QLatin1String(opSymbol(op)))
            return op;
    return std::nullopt;
}

// Writes the string form that RuleReader::quotedText undoes. A quote or backslash gets a backslash
// in front, and a newline or tab becomes a two-character escape; the rest goes out unchanged. The
// text a"b is written as "a\"b", so the inner quote does not end the string when read.
QString quoted(const QString& s) {
    QString out = QStringLiteral("\"");
    for (QChar c : s) {
        if (c == u'"' || c == u'\\')
            out += u'\\';
        if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else
            out += c;
    }
    return out + u'"';
}

// Gives the value in the syntax RuleReader::value expects for the same kind. A kind added to one
// needs its counterpart in the other.
QString valueText(const RuleTemplate& t, const QVariant& v) {
    switch (t.kind) {
    case K::Decimal:
        return v.value<store::Decimal>().toString();
    case K::String:
        return quoted(v.toString());
    // The day is taken in UTC because RuleDay sets values to midnight UTC. Taking it in local time
    // would move it to the day before in zones behind UTC.
    case K::Date:
        return QStringLiteral("DATE(\"%1\")")
            .arg(v.toDateTime().toTimeZone(QTimeZone::utc()).date().toString(Qt::ISODate));
    case K::Boolean:
        return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case K::AccountType:
    case K::View:
        return QString::number(v.toInt());
    }
    return {};
}

// Splits letters from their accents by canonical decomposition, then drops the non-spacing marks:
// "Café" becomes "Cafe". What remains stays decomposed, so both sides of a comparison must pass
// through here.
QString withoutMarks(const QString& s) {
    QString out;
    const QString d = s.normalized(QString::NormalizationForm_D);
    out.reserve(d.size());
    for (QChar c : d)
        if (c.category() != QChar::Mark_NonSpacing)
            out += c;
    return out;
}

// Lets unique_ptr release the ICU handle with uregex_close, the call that pairs with uregex_open.
struct RegexCloser {
    void operator()(URegularExpression* r) const { uregex_close(r); }
};
using Regex = std::unique_ptr<URegularExpression, RegexCloser>;

// Returns null when the pattern does not compile, and fills why if the caller passed one. With
// folds, accents are removed from the pattern and case is ignored; the caller must then strip the
// searched text with withoutMarks as well, as RulePredicate::matches does, or an accented text
// would miss its plain pattern.
Regex compileRegex(const QString& pattern, bool folds, QString* why) {
    const QString p = folds ? withoutMarks(pattern) : pattern;
    // ICU calls do nothing when they are handed a status that already holds an error, so it has to
    // start at zero.
    UErrorCode status = U_ZERO_ERROR;
    UParseError where{};
    Regex re(uregex_open(reinterpret_cast<const UChar*>(p.utf16()), int32_t(p.size()),
                         folds ? UREGEX_CASE_INSENSITIVE : 0, &where, &status));
    if (U_FAILURE(status) || !re) {
        if (why)
            *why = loc(QStringLiteral("The pattern is not a valid regular expression."));
        return nullptr;
    }
    // The limit belongs to the compiled expression and holds for each later match with it. A
    // pattern with nested repeats such as (a+)+b can otherwise take time that grows exponentially
    // with the text.
    uregex_setTimeLimit(re.get(), kRuleMatchTimeLimit, &status);
    return re;
}

} // namespace

// ---- Templates and texts

const std::vector<RuleTemplate>& RuleTemplates() {
    // Built once, on the first call, by copying the operator lists above. That call must come
    // after this file's globals are initialized, so do not call this from another file's static
    // initializer.
    static const std::vector<RuleTemplate> templates = {
        {QStringLiteral("endingBal"), K::Decimal, kNumberOps},
        {QStringLiteral("type"), K::AccountType, kMenuOps},
        {QStringLiteral("fullAddress"), K::String, kTextOps, true},
        {QStringLiteral("amount"), K::Decimal, kNumberOps},
        {QStringLiteral("billable"), K::Boolean, kMenuOps},
        {QStringLiteral("date"), K::Date, kNumberOps},
        {QStringLiteral("desc"), K::String, kTextOps, true},
        {QStringLiteral("emailAddress"), K::String, kTextOps, true},
        {QStringLiteral("employeeName"), K::String, kTextOps, true},
        {QStringLiteral("odomEnd"), K::Decimal, kNumberOps},
        {QStringLiteral("first"), K::String, kTextOps, true},
        {QStringLiteral("itemName"), K::String, kTextOps, true},
        {QStringLiteral("last"), K::String, kTextOps, true},
        {QStringLiteral("name"), K::String, kTextOps, true},
        {QStringLiteral("notes"), K::String, kTextOps, true},
        {QStringLiteral("phoneNumber"), K::String, kTextOps, true},
        {QStringLiteral("qtyOnHand"), K::Decimal, kNumberOps},
        {QStringLiteral("document"), K::String, kTextOps, true},
        {QStringLiteral("salesPrice"), K::Decimal, kNumberOps},
        {QStringLiteral("odomStart"), K::Decimal, kNumberOps},
        {QStringLiteral("duration"), K::Decimal, kNumberOps},
        {QStringLiteral("totalMiles"), K::Decimal, kNumberOps},
        {QStringLiteral("view"), K::View, kMenuOps},
        {QStringLiteral("vehicleName"), K::String, kTextOps, true},
    };
    return templates;
}

// Matches the key exactly, including case. The pointer leads into a static list that is not
// changed after it is built, so it may be kept, as the compiled rows do.
const RuleTemplate* RuleTemplateFor(const QString& key) {
    for (const RuleTemplate& t : RuleTemplates())
        if (t.key == key)
            return &t;
    return nullptr;
}

// The order is that of the menu, and the account types and views are also the whitelist for
// reading. Since 13 is not among the views, a stored "view == 13" is refused although ViewName has
// a name for it.
const std::vector<int>& RuleConstants(RuleValueKind kind) {
    static const std::vector<int> types = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    static const std::vector<int> booleans = {1, 0};
    // Generic, cash refund, liability check, beginning-balance check and sales order are not offered.
    static const std::vector<int> views = {1,  2,  3,  4,  5,  6,  7,  8,  9,  11, 12,
                                           14, 15, 16, 17, 18, 19, 20, 23, 24, 25, 26};
    static const std::vector<int> none;
    switch (kind) {
    case K::AccountType:
        return types;
    case K::Boolean:
        return booleans;
    case K::View:
        return views;
    default:
        return none;
    }
}

QString RuleKeyTitle(const QString& key) {
    static const QHash<QString, const char*> titles = {
        {QStringLiteral("endingBal"), "Balance"},
        {QStringLiteral("type"), "Account Type"},
        {QStringLiteral("fullAddress"), "Address"},
        {QStringLiteral("amount"), "Amount"},
        {QStringLiteral("billable"), "Billable"},
        {QStringLiteral("date"), "Date"},
        {QStringLiteral("desc"), "Description"},
        {QStringLiteral("emailAddress"), "E-mail"},
        {QStringLiteral("employeeName"), "Employee"},
        {QStringLiteral("odomEnd"), "Odometer End"},
        {QStringLiteral("first"), "First Name"},
        {QStringLiteral("itemName"), "Item"},
        {QStringLiteral("last"), "Last Name"},
        {QStringLiteral("name"), "Name"},
        {QStringLiteral("notes"), "Notes"},
        {QStringLiteral("phoneNumber"), "Phone"},
        {QStringLiteral("qtyOnHand"), "Quantity on Hand"},
        {QStringLiteral("document"), "Number"},
        {QStringLiteral("salesPrice"), "Sales Price"},
        {QStringLiteral("odomStart"), "Odometer Start"},
        {QStringLiteral("duration"), "Duration"},
        {QStringLiteral("totalMiles"), "Total Miles"},
        {QStringLiteral("view"), "Transaction Type"},
        {QStringLiteral("vehicleName"), "Vehicle"},
    };
    // A key missing from the table gives a null pointer here, and the key itself is then shown as
    // its title.
    const char* t = titles.value(key);
    return t ? loc(QString::fromLatin1(t)) : key;
}

QString RuleOpTitle(RuleOp op) {
    switch (op) {
    case RuleOp::Less:
        return loc(QStringLiteral("is less than"));
    case RuleOp::LessOrEqual:
        return loc(QStringLiteral("is less than or equal to"));
    case RuleOp::Greater:
        return loc(QStringLiteral("is greater than"));
    case RuleOp::GreaterOrEqual:
        return loc(QStringLiteral("is greater than or equal to"));
    case RuleOp::Equal:
        return loc(QStringLiteral("is"));
    case RuleOp::NotEqual:
        return loc(QStringLiteral("is not"));
    case RuleOp::Matches:
        return loc(QStringLiteral("matches"));
    case RuleOp::Like:
        return loc(QStringLiteral("is like"));
    case RuleOp::BeginsWith:
        return loc(QStringLiteral("begins with"));
    case RuleOp::EndsWith:
        return loc(QStringLiteral("ends with"));
    case RuleOp::Contains:
        return loc(QStringLiteral("contains"));
    }
    return {};
}

QString RuleConstantTitle(RuleValueKind kind, int constant) {
    switch (kind) {
    case K::AccountType:
        return AccountTypeName(constant);
    case K::View:
        return ViewName(constant);
    case K::Boolean:
        return constant ? loc(QStringLiteral("Yes")) : loc(QStringLiteral("No"));
    default:
        return QString::number(constant);
    }
}

QString ViewName(int view) {
    static const QHash<int, const char*> names = {
        {0, "Unspecified"},  {1, "Credit Card"},     {2, "Deposit"},
        {3, "Check"},        {4, "Invoice"},         {5, "Sales Receipt"},
        {6, "Credit Memo"},  {7, "Payment"},         {8, "General Jrnl"},
        {9, "Bill"},         {11, "CC Refund"},      {12, "Bill Refund"},
        {13, "Cash Refund"}, {14, "Bill Pmt-Check"}, {15, "Bill Pmt-CCard"},
        {16, "Sales Tax"},   {17, "Purchase Order"}, {18, "Inventory Adjust"},
        {19, "Receipt"},     {20, "Pay Check"},      {21, "Liability Check"},
        {24, "Estimate"},    {25, "Stmt Charge"},    {26, "Transfer"},
    };
    if (const char* n = names.value(view))
        return loc(QString::fromLatin1(n));
    qDebug().noquote() << QStringLiteral("unknown = %1").arg(view);
    return loc(QStringLiteral("Unknown"));
}

QString AccountTypeName(int type) {
    // The position in this array is the account type number: 0 gives "Bank" and 15 gives
    // "Non-Posting". Inserting a name in the middle would shift the later types; a new one goes at
    // the end, together with its number in RuleConstants.
    static const char* const names[] = {"Bank",
                                        "Accounts Receivable",
                                        "Other Current Asset",
                                        "Fixed Asset",
                                        "Other Asset",
                                        "Accounts Payable",
                                        "Credit Card",
                                        "Other Current Liability",
                                        "Long Term Liability",
                                        "Equity",
                                        "Income",
                                        "Cost of Goods Sold",
                                        "Expense",
                                        "Other Income",
                                        "Other Expense",
                                        "Non-Posting"};
    if (type >= 0 && type < int(std::size(names)))
        return loc(QString::fromLatin1(names[type]));
    qDebug().noquote() << QStringLiteral("unknown account type = %1").arg(type);
    return loc(QStringLiteral("Unknown"));
}

// Midnight is fixed in UTC so that the day survives being written and read. Local midnight of 5
// March in a zone two hours ahead of UTC is 22:00 on 4 March in UTC, and valueText would store the
// 4th.
QDateTime RuleDay(const QDate& picked) {
    return QDateTime(picked, QTime(0, 0), QTimeZone::utc());
}

// ---- Completeness and matching

bool RuleIsComplete(const SearchRule& rule) {
    const RuleTemplate* t = RuleTemplateFor(rule.key);
    if (!t)
        return false;
    switch (t->kind) {
    case K::String: {
        const QString s = rule.value.toString();
        if (s.isEmpty())
            return false;
        // The pattern is compiled just to learn whether it is valid, and the result is dropped.
        // The expression used for matching is built separately in RulePredicate::compiled.
        return rule.op != RuleOp::Matches || compileRegex(s, t->foldsText, nullptr) != nullptr;
    }
    case K::Decimal:
        // The variant must hold a Decimal itself; the text "100" does not count as complete even
        // though it reads as a number.
        return rule.value.metaType() == QMetaType::fromType<store::Decimal>() &&
               !rule.value.value<store::Decimal>().isNaN();
    case K::Date:
        return rule.value.toDateTime().isValid();
    default:
        // For menu kinds any value that is set will do. Whether the constant is in the menu is not
        // tested here; RuleReader tests it for stored rules.
        return rule.value.isValid();
    }
}

// A single incomplete row drops the whole rule, not just that row. A rule with no rows counts as
// complete and is returned, and it lets every hit through.
std::optional<RulePredicate> FilterRule(const std::optional<RulePredicate>& rule) {
    if (!rule || !rule->isComplete())
        return std::nullopt;
    return rule;
}

// The form of the rows that is ready to run, held through a shared pointer. Copies of a
// RulePredicate made after the first match share it, including its expressions and time-out marks;
// a copy made earlier builds its own.
struct RulePredicate::Compiled {
    struct Row {
        const RuleTemplate* t = nullptr;
        store::Predicate predicate; // every operator but "matches"
        Regex regex;                // "matches"
        bool timedOut = false;      // a pattern that ran out of time once matches nothing more
    };
    std::vector<Row> rows;
};

RulePredicate::RulePredicate(QList<SearchRule> rows) : m_rows(std::move(rows)) {}

// Builds the compiled rows on the first call and returns the kept ones afterwards. The cache needs
// no invalidation because no method edits m_rows; assigning another predicate replaces rows and
// cache together.
const RulePredicate::Compiled& RulePredicate::compiled() const {
    if (m_compiled)
        return *m_compiled;
    auto c = std::make_shared<Compiled>();
    for (const SearchRule& r : m_rows) {
        Compiled::Row row;
        row.t = RuleTemplateFor(r.key);
        if (row.t && r.op == RuleOp::Matches)
            row.regex = compileRegex(r.value.toString(), row.t->foldsText, nullptr);
        else if (row.t)
            // The value is bound as an argument, never written into the format.
            row.predicate = store::Predicate::format(QStringLiteral("%K ") + QLatin1String(opSymbol(r.op)) +
                                                         QLatin1String(row.t->foldsText ? "[cd]" : "") +
                                                         QStringLiteral(" %@"),
                                                     {r.key, r.value});
        // A row is added even when the key has no template, since matches pairs compiled rows with
        // m_rows by index. Skipping one would test later rows against the wrong rule. Row owns its
        // expression through a unique_ptr, so it can be moved but not copied.
        c->rows.push_back(std::move(row));
    }
    m_compiled = std::move(c);
    return *m_compiled;
}

bool RulePredicate::isComplete() const {
    return std::all_of(m_rows.begin(), m_rows.end(), [](const SearchRule& r) { return RuleIsComplete(r); });
}

// Reports one kind of problem: a non-empty "matches" pattern that does not compile. Other
// incomplete rows, such as an empty text or a NaN decimal, give an empty string, as does a row
// number out of range, so use isComplete to learn whether a rule is ready.
QString RulePredicate::rowProblem(int row) const {
    if (row < 0 || row >= m_rows.size())
        return {};
    const SearchRule& r = m_rows[row];
    const RuleTemplate* t = RuleTemplateFor(r.key);
    if (t && t->kind == K::String && r.op == RuleOp::Matches && !r.value.toString().isEmpty()) {
        QString why;
        if (!compileRegex(r.value.toString(), t->foldsText, &why))
            return why;
    }
    return {};
}

// Tests the rows in order and stops at the first that fails, so later rows cost nothing for a
// rejected hit. Other operators go through the store's predicate, which asks for values by key;
// "matches" rows run the ICU expression here.
bool RulePredicate::matches(const SearchResult& hit, store::Context* context) const {
    const Compiled& c = compiled();
    for (size_t i = 0; i < c.rows.size(); ++i) {
        const Compiled::Row& row = c.rows[i];
        const SearchRule& rule = m_rows[qsizetype(i)];
        // A key without a template cannot be tested, so the hit is rejected rather than the row
        // ignored.
        if (!row.t)
            return false;
        if (rule.op != RuleOp::Matches) {
            if (!store::evaluatePredicate(row.predicate,
                                          [&](const QString& key) { return hit.value(key, context); }))
                return false;
            continue;
        }
        const QVariant v = hit.value(rule.key, context);
        if (!row.regex || row.timedOut || !v.isValid() || v.isNull())
            return false;
        // This local must outlive the match, because uregex_setText keeps a pointer to the
        // characters and does not copy them.
        const QString text = row.t->foldsText ? withoutMarks(v.toString()) : v.toString();
        UErrorCode status = U_ZERO_ERROR;
        uregex_setText(row.regex.get(), reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()),
                       &status);
        // The pattern has to cover the whole value, not just a part of it: rent matches "Rent" but
        // not "Rent May", for which rent.* is needed.
        const bool matched = U_SUCCESS(status) && uregex_matches(row.regex.get(), 0, &status);
        // The text set is only borrowed: let go of it before it is freed.
        UErrorCode reset = U_ZERO_ERROR;
        // The reset has its own status, so that status still holds the outcome of the match for
        // the time-out test below. The literal has static lifetime, so the expression can go on
        // pointing at it.
        uregex_setText(row.regex.get(), u"", 0, &reset);
        if (status == U_REGEX_TIME_OUT) {
            qWarning().noquote() << "search: the pattern of the rule on" << rule.key
                                 << "ran out of time and matches nothing";
            // Without this mark each further hit could use up the full time limit again. The mark
            // lasts as long as the compiled rows do; a predicate built anew from the same rows
            // starts without it.
            const_cast<Compiled::Row&>(row).timedOut = true;
            return false;
        }
        if (!matched || U_FAILURE(status))
            return false;
    }
    return true;
}

// Writes the rows in the form RuleReader accepts: key, operator with [cd] attached for folding
// templates, then the value. A name row holding rent gives name CONTAINS[cd] "rent". Equality of
// two predicates compares this text, so row order counts.
QString RulePredicate::text() const {
    QStringList parts;
    for (const SearchRule& r : m_rows) {
        const RuleTemplate* t = RuleTemplateFor(r.key);
        if (!t)
            continue;
        parts << r.key + u' ' + QLatin1String(opSymbol(r.op)) + QLatin1String(t->foldsText ? "[cd]" : "") +
                     u' ' + valueText(*t, r.value);
    }
    return parts.join(QStringLiteral(" AND "));
}

// ---- The reader of stored rules

namespace {

// A reader that moves through the text once, with m_at as its position. The token helpers skip
// leading spaces, then step over what they accept. Nothing is retried after a failure: the first
// row that does not fit ends the reading.
class RuleReader {
public:
    // Keeps a reference, not a copy, so the text must live as long as the reader.
    explicit RuleReader(const QString& text) : m_s(text) {}

    std::optional<RulePredicate> read(QString* why) {
        QList<SearchRule> rows;
        do {
            if (rows.size() >= kMaxStoredRows)
                return fail(why, QStringLiteral("too many rows"));
            std::optional<SearchRule> row = comparison(why);
            if (!row)
                return std::nullopt;
            rows << *row;
        } while (word(QStringLiteral("AND")));
        skipSpace();
        // Text left after the last row refuses the whole rule instead of being dropped. For amount
        // > 100 OR name, the first row ends after 100, AND is not found, and the reason names
        // position 13, where OR starts.
        if (m_at != m_s.size())
            return fail(why, QStringLiteral("unexpected text at %1").arg(m_at));
        return RulePredicate(rows);
    }

private:
    std::optional<RulePredicate> fail(QString* why, const QString& reason) {
        if (why)
            *why = reason;
        return std::nullopt;
    }
    std::optional<SearchRule> failRow(QString* why, const QString& reason) {
        if (why)
            *why = reason;
        return std::nullopt;
    }
    void skipSpace() {
        while (m_at < m_s.size() && m_s[m_at] == u' ')
            ++m_at;
    }
    QString identifier() {
        skipSpace();
        const qsizetype start = m_at;
        while (m_at < m_s.size() && (m_s[m_at].isLetterOrNumber() && m_s[m_at].unicode() < 0x80))
            ++m_at;
        return m_s.mid(start, m_at - start);
    }
    // Steps over w only if it stands as a whole word, so AND is not found in ANDROID. On failure
    // just the leading spaces have been passed, which lets the caller try another word, as the
    // TRUE and FALSE tests do.
    bool word(const QString& w) {
        skipSpace();
        if (m_s.mid(m_at, w.size()) != w)
            return false;
        const qsizetype after = m_at + w.size();
        if (after < m_s.size() && m_s[after].isLetterOrNumber())
            return false;
        m_at = after;
        return true;
    }
    // Takes either up to two of the signs < > = ! or a run of capitals with an optional [cd]. The
    // token need not be a valid operator; comparison decides that. No space is needed after a
    // sign: >=5 gives >= and leaves 5 for the value.
    QString opToken() {
        skipSpace();
        const qsizetype start = m_at;
        if (m_at < m_s.size() && QStringLiteral("<>=!").contains(m_s[m_at])) {
            while (m_at < m_s.size() && QStringLiteral("<>=!").contains(m_s[m_at]) && m_at - start < 2)
                ++m_at;
        } else {
            while (m_at < m_s.size() && m_s[m_at] >= u'A' && m_s[m_at] <= u'Z')
                ++m_at;
            if (m_s.mid(m_at, 4) == QLatin1String("[cd]"))
                m_at += 4;
        }
        return m_s.mid(start, m_at - start);
    }
    // Returns none when the opening or closing quote is missing, or after a backslash that is not
    // followed by n, t, a quote or a backslash. An empty pair of quotes is a valid, empty text,
    // which differs from none.
    std::optional<QString> quotedText() {
        skipSpace();
        if (m_at >= m_s.size() || m_s[m_at] != u'"')
            return std::nullopt;
        QString out;
        for (++m_at; m_at < m_s.size(); ++m_at) {
            const QChar c = m_s[m_at];
            if (c == u'"') {
                ++m_at;
                return out;
            }
            if (c == u'\\') {
                if (++m_at >= m_s.size())
                    return std::nullopt;
                const QChar e = m_s[m_at];
                if (e == u'n')
                    out += u'\n';
                else if (e == u't')
                    out += u'\t';
                else if (e == u'"' || e == u'\\')
                    out += e;
                else
                    return std::nullopt;
                continue;
            }
            out += c;
        }
        return std::nullopt;
    }
    // Collects a sign, ASCII digits and dots without judging them; the conversion in value does
    // that. Exponents are not taken: 1e5 yields 1, and the remaining e5 then makes read refuse the
    // rule.
    QString numberText() {
        skipSpace();
        const qsizetype start = m_at;
        if (m_at < m_s.size() && (m_s[m_at] == u'-' || m_s[m_at] == u'+'))
            ++m_at;
        while (m_at < m_s.size() && (m_s[m_at].isDigit() || m_s[m_at] == u'.') && m_s[m_at].unicode() < 0x80)
            ++m_at;
        return m_s.mid(start, m_at - start);
    }
    std::optional<QVariant> value(const RuleTemplate& t) {
        switch (t.kind) {
        case K::String: {
            auto s = quotedText();
            return s ? std::optional<QVariant>(*s) : std::nullopt;
        }
        case K::Decimal: {
            bool ok = false;
            const store::Decimal d = store::Decimal::fromString(numberText(), &ok);
            return ok && !d.isNaN() ? std::optional<QVariant>(QVariant::fromValue(d)) : std::nullopt;
        }
        case K::Date: {
            if (!word(QStringLiteral("DATE")) || m_s.mid(m_at, 1) != QLatin1String("("))
                return std::nullopt;
            ++m_at;
            const auto s = quotedText();
            if (!s || m_s.mid(m_at, 1) != QLatin1String(")"))
                return std::nullopt;
            ++m_at;
            const QDate d = QDate::fromString(*s, Qt::ISODate);
            // The length test admits just the full form of ten characters, such as 2024-03-05,
            // which is what valueText writes for a four-digit year.
            return d.isValid() && s->size() == 10 ? std::optional<QVariant>(RuleDay(d)) : std::nullopt;
        }
        case K::Boolean:
            if (word(QStringLiteral("TRUE")))
                return QVariant(true);
            if (word(QStringLiteral("FALSE")))
                return QVariant(false);
            return std::nullopt;
        case K::AccountType:
        case K::View: {
            const QString n = numberText();
            bool ok = false;
            const int v = n.toInt(&ok);
            const auto& allowed = RuleConstants(t.kind);
            // toInt accepts a leading plus, which valueText does not write, so it is excluded by
            // hand. Negative numbers fall out because they are not in the list of constants.
            if (!ok || n.contains(u'.') || n.startsWith(u'+') ||
                std::find(allowed.begin(), allowed.end(), v) == allowed.end())
                return std::nullopt;
            return QVariant(v);
        }
        }
        return std::nullopt;
    }
    std::optional<SearchRule> comparison(QString* why) {
        const QString key = identifier();
        const RuleTemplate* t = RuleTemplateFor(key);
        // The key is cut to 64 characters for the message, as a damaged text can hold a very long
        // one.
        if (!t)
            return failRow(why, QStringLiteral("the key \"%1\" is not one of the rules").arg(key.left(64)));
        QString op = opToken();
        const bool folds = op.endsWith(QLatin1String("[cd]"));
        if (folds)
            op.chop(4);
        const std::optional<RuleOp> o = opOfSymbol(op);
        // The operator must be one of this template's own, and the [cd] option must be present
        // exactly when the template folds text. Thus name CONTAINS "rent" is refused for lacking
        // [cd], and amount LIKE 5 because LIKE is not a number operator.
        if (!o || std::find(t->ops.begin(), t->ops.end(), *o) == t->ops.end() || folds != t->foldsText)
            return failRow(why, QStringLiteral("the operator of \"%1\" is not one of its rule").arg(key));
        const std::optional<QVariant> v = value(*t);
        if (!v)
            return failRow(why, QStringLiteral("the value of \"%1\" is not one of its rule").arg(key));
        return SearchRule{key, *o, *v};
    }

    const QString& m_s;
    qsizetype m_at = 0;
};

} // namespace

// Success means the text is well formed, not that the rule is complete: an empty quoted text or a
// pattern that does not compile is still read. FilterRule holds such a rule back before it
// filters. The length is tested first, which bounds the work on a damaged text.
std::optional<RulePredicate> ReadStoredRule(const QString& text, QString* why) {
    if (text.isEmpty() || text.size() > kMaxStoredRuleLength) {
        if (why)
            *why = QStringLiteral("an empty or overlong rule");
        return std::nullopt;
    }
    return RuleReader(text).read(why);
}

} // namespace search
