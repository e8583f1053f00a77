/*
 * Loads the chosen tax form's schedules and lines from a text file and turns each account's stored
 * line id into the code its amounts are reported under. SetUp checks the text, ReadSCDLines fills
 * the entries and forms, and GenerateAccntTaxLineTable then caches one code per account record
 * number. Most queries call SetUp themselves, so the file is read on first use and kept until
 * Close. Once IncomeTaxInitMod has run, notifications rebuild the cache when the account list
 * changes and empty the list when the company closes, and the account services and the line test
 * get their tax answers from here.
 */
#include "transactions/txlist/IncomeTax.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "lists/engine/EdList.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/AccntServices.h"
#include "prefs/Prefs.h"
#include "records/AccountRecords.h"
#include "transactions/engine/AccntTypeGroups.h"
#include "transactions/txlist/LineTest.h"

#include <QFile>

#include <memory>

namespace {

constexpr int16_t kWarnings = 2000;
constexpr int16_t kWarnNoTaxFile = 482;
constexpr int16_t kWarnBadTaxFile = 487;
constexpr int16_t kTaxTexts = 11700;
constexpr uint16_t kTextSeparator = 3;
constexpr uint16_t kTextEndLine = 5;
constexpr uint16_t kTextNotOnForm = 7;
constexpr uint16_t kTextNotRelated = 11;
constexpr uint16_t kTextNoList = 12;
constexpr int16_t kFileNameGroup = 6200;
constexpr uint16_t kFileNameIndex = 9;
constexpr int kMaxLineChars = 150;
constexpr int kMaxTextChars = 38;
constexpr int16_t kIncomeStatementGroup = 24;
constexpr int16_t kSeparatorID = -1;

// Cut at a character boundary, never inside a surrogate pair.
QString cut(const QString& text, int chars) {
    if (text.size() <= chars) {
        return text;
    }
    int n = chars;
    // With a limit of 38, a high surrogate in the 38th place would lose its other half, so only 37
    // characters are kept.
    if (n > 0 && text.at(n - 1).isHighSurrogate()) {
        --n;
    }
    return text.left(n);
}

// Empty until SetTaxLineFileReader is called; SetUp then falls back to the shipped file.
TaxLineFileReader& reader() {
    static TaxLineFileReader r;
    return r;
}

std::optional<QByteArray> readShippedFile() {
    QFile file(QStringLiteral(":/bundle/") + GetIndNSString(kFileNameGroup, kFileNameIndex));
    // Only a failed open gives no value. An empty file gives empty bytes, which SetUp later
    // rejects as a bad file with the other warning.
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return file.readAll();
}

struct Entry {
    int16_t id = 0;
    QString kind;
    QString text;
};

// "id kind text"; none for a line that does not hold an id in range and a kind word.
std::optional<Entry> scan(const QString& line) {
    // The line "12 LxxPD Gross receipts" becomes id 12, kind "LxxPD" and text "Gross receipts".
    // The text may be missing, but an id alone is refused.
    const QString s = line.trimmed();
    const int a = s.indexOf(QLatin1Char(' '));
    if (a <= 0) {
        return std::nullopt;
    }
    bool ok = false;
    const int id = s.left(a).toInt(&ok);
    // Refusing negative ids keeps -1 free for the separators, and the upper bound makes the
    // narrowing to int16_t exact.
    if (!ok || id < 0 || id > 32767) {
        return std::nullopt;
    }
    const QString rest = s.mid(a + 1).trimmed();
    const int b = rest.indexOf(QLatin1Char(' '));
    Entry e;
    e.id = int16_t(id);
    e.kind = b < 0 ? rest : rest.left(b);
    e.text = b < 0 ? QString() : cut(rest.mid(b + 1).trimmed(), kMaxTextChars);
    if (e.kind.isEmpty()) {
        return std::nullopt;
    }
    return e;
}

char kindChar(const QString& kind, int at) {
    // The position counts from zero. A kind too short to hold the flag gives a blank, which
    // Compatible reads as a line for accounts outside the income statement.
    return kind.size() > at ? kind.at(at).toLatin1() : ' ';
}

void listNotice(const TFNotice& notice) {
    TaxIDList* list = GetTaxIDPtr();
    if (notice.name == NOTIFY_SYSTEMCLOSED) {
        list->Close();
        return;
    }
    intptr_t dat1 = 0;
    intptr_t dat2 = 0;
    GetNotifyParms(notice, &dat1, &dat2);
    // The list's number is the low half (the entry's record number the high one).
    if (int16_t(dat1 & 0xFFFF) == kAccntsListID && list->IsSetUp()) {
        // The table is rebuilt before the notice goes out, so that its listeners already read the
        // new codes. A list not yet set up is left alone, because SetUp builds the table when it
        // loads.
        list->GenerateAccntTaxLineTable();
        NotifyAll(false, NOTIFY_SCDTABLECHANGED);
    }
}

// The line code the line test and the tax-line reports sort accounts by.
class TaxLineLookups {
public:
    static void install() {
        LineTestLookups().detailTaxLine = [](int16_t accnt) { return GetTaxIDPtr()->GetDetailTaxID(accnt); };
        AccntServiceTable& s = AccntServices();
        s.incomeTaxOn = IsIncomeTaxOn;
        // Asking this may load the file, and so may show SetUp's warnings.
        s.taxFormHasLines = [] { return GetTaxIDPtr()->SetUp() && !GetTaxIDPtr()->Lines().empty(); };
        s.taxLineCompatible = [](int16_t line, int16_t type) {
            return GetTaxIDPtr()->Compatible(line, type);
        };
        s.taxFormLines = [] { return GetTaxIDPtr()->Lines(); };
    }
};

} // namespace

TaxIDList* GetTaxIDPtr() {
    static TaxIDList list;
    return &list;
}

void SetTaxLineFileReader(TaxLineFileReader r) {
    reader() = std::move(r);
}

bool IsIncomeTaxOn() {
    const Prefs* p = PrefGetPref();
    return p && p->country() == 0 && p->incomeTaxForm() != kTaxFormNone;
}

bool IsIncomeStatementType(int16_t accntType) {
    return accntType >= 0 && DoAccntTypesMatch(accntType, kIncomeStatementGroup);
}

bool IncomeTaxInitMod() {
    // Registered once for the program's life.
    static const bool listening = [] {
        NotificationCenter& center = NotificationCenter::defaultCenter();
        for (QStringView name : {NOTIFY_EDLISTDELETE, NOTIFY_EDLISTCHANGED, NOTIFY_SYSTEMCLOSED}) {
            center.addObserver(name, listNotice);
        }
        return true;
    }();
    TaxLineLookups::install();
    return listening && GetTaxIDPtr() != nullptr;
}

int32_t TaxIDList::addText(const QString& text) {
    // Nodes keep this index instead of the string, so texts_ may only be emptied together with the
    // entries and forms that point into it.
    texts_.append(text);
    return int32_t(texts_.size() - 1);
}

QString TaxIDList::Text(const TaxIDNode& node) const {
    return node.text >= 0 && node.text < texts_.size() ? texts_.at(node.text) : QString();
}

bool TaxIDList::SetUp(int16_t form) {
    if (form == 0 && setUp_) {
        return true;
    }
    // Lowered before reading, so a load that fails leaves the list not set up and the next query
    // tries the file again.
    setUp_ = false;
    const std::optional<QByteArray> bytes = reader() ? reader()() : readShippedFile();
    if (!bytes) {
        WarnMsg(kWarnings, kWarnNoTaxFile);
        return false;
    }
    QStringList lines = QString::fromUtf8(*bytes).split(QLatin1Char('\n'));
    for (QString& l : lines) {
        if (l.endsWith(QLatin1Char('\r'))) {
            l.chop(1);
        }
    }
    bool ok = !lines.isEmpty();
    if (ok) {
        const QStringList head = lines.first().simplified().split(QLatin1Char(' '));
        bool number = false;
        const double version = head.size() >= 2 ? head.at(1).toDouble(&number) : 0;
        ok = number && version < 2;
    }
    // The length rule covers the whole file, also the forms that are not chosen and whatever
    // follows the end line. A trailing carriage return was removed above and does not count.
    for (const QString& l : lines) {
        ok = ok && l.size() <= kMaxLineChars;
    }
    if (!ok) {
        WarnMsg(kWarnings, kWarnBadTaxFile);
        return false;
    }
    lines.removeFirst();
    if (ReadSCDLines(lines, form)) {
        setUp_ = true;
        // The codes depend on which ids the form holds, so the table can only be built once the
        // entries are in place.
        GenerateAccntTaxLineTable();
    }
    return setUp_;
}

bool TaxIDList::ReadSCDLines(const QStringList& lines, int form) {
    qsizetype i = 0;
    // Lines starting with "." are skipped only here. After the first entry such a line does not
    // scan as an entry and makes the file bad.
    while (i < lines.size() &&
           (lines.at(i).trimmed().isEmpty() || lines.at(i).startsWith(QLatin1Char('.')))) {
        ++i;
    }
    entries_.clear();
    forms_.clear();
    texts_.clear();
    accntTable_.clear();
    int chosen = form;
    if (chosen == 0) {
        Prefs* p = PrefGetPref();
        chosen = p ? p->incomeTaxForm() : kTaxFormDefault;
        // A preference of 0 means no form was chosen yet; the default is written back, so the
        // preference agrees with what was loaded. Without preferences the default is used and
        // nothing is stored.
        if (chosen == 0) {
            chosen = kTaxFormDefault;
            if (p) {
                p->setIncomeTaxForm(kTaxFormDefault);
            }
        }
    }
    const QString endLine = GetIndNSString(kTaxTexts, kTextEndLine);
    bool inBlock = false;
    for (; i < lines.size(); ++i) {
        QString line = lines.at(i);
        line.replace(QLatin1Char('\t'), QLatin1Char(' '));
        // Reaching the end line counts as success even when the chosen form was not met; entries_
        // is then simply empty.
        if (line.trimmed() == endLine) {
            return true;
        }
        if (line.trimmed().isEmpty()) {
            if (inBlock) {
                AddTaxID(entries_, GetIndNSString(kTaxTexts, kTextSeparator), kSeparatorID, ' ', ' ');
            }
            continue;
        }
        const std::optional<Entry> e = scan(line);
        if (!e) {
            break;
        }
        const QChar kind = e->kind.at(0).toUpper();
        if (!inBlock) {
            // Until the chosen form starts, form entries are collected for Forms() and entries of
            // other kinds are passed over, though they must still scan. Id 9999 is the end mark
            // and is not listed as a form.
            if (kind == QLatin1Char('F') && e->id != kTaxFormEnd) {
                AddTaxID(forms_, e->text, e->id, ' ', ' ');
                inBlock = e->id == chosen;
            }
        } else if (kind == QLatin1Char('S')) {
            AddTaxID(entries_, e->text, e->id, ' ', ' ');
        } else if (kind == QLatin1Char('L')) {
            // The flags sit at positions 3 and 4 counted from zero: "LxxPD" gives 'P' and 'D', a
            // bare "L" gives two blanks.
            AddTaxID(entries_, e->text, e->id, kindChar(e->kind, 3), kindChar(e->kind, 4));
        } else if (kind == QLatin1Char('F')) {
            inBlock = e->id != kTaxFormEnd;
        } else {
            break;
        }
    }
    // A bad entry, or the file ended before its end line.
    entries_.clear();
    forms_.clear();
    WarnMsg(kWarnings, kWarnBadTaxFile);
    return false;
}

void TaxIDList::AddTaxID(std::vector<TaxIDNode>& to, const QString& text, int16_t id, char p, char d) {
    if (id >= 800 && id <= 899) {
        return;
    }
    to.emplace_back(addText(cut(text, kMaxTextChars)), id, p, d);
}

// Each run up to a separator is one schedule: its first entry is the heading and the rest are
// lines, so a heading's own id does not match. With ids 100, 101, -1, 200, 201, looking for 201
// skips the first run and gives entry 200 as heading. The out pointers point into entries_ and die
// with the next load or Close; they stay untouched when nothing matches.
bool TaxIDList::GetTaxIDNode(int16_t id, const TaxIDNode** heading, const TaxIDNode** line) const {
    bool found = false;
    const size_t n = entries_.size();
    for (size_t i = 0; i < n;) {
        size_t j = i + 1;
        for (; j < n && entries_[j].id != kSeparatorID; ++j) {
            if (entries_[j].id == id) {
                found = true;
                if (heading) {
                    *heading = &entries_[i];
                }
                if (line) {
                    *line = &entries_[j];
                }
            }
        }
        i = j + 1;
    }
    return found;
}

bool TaxIDList::IsTaxLineIDValid(int16_t id) const {
    // This does not load the list. Before SetUp only the two special ids are valid.
    return id == kTaxLineNone || id == kTaxLineNotRelated || GetTaxIDNode(id, nullptr, nullptr);
}

// An id of the form is its own code. Id 0 becomes 9902 for an income-statement account and 9901
// for another; an id the form lacks becomes 9912 or 9911.
int16_t TaxIDList::AddDetailToRawTaxID(int16_t id, bool incomeStatement) const {
    if (id == kTaxLineNone) {
        return incomeStatement ? kTaxCodeNoLineIncome : kTaxCodeNoLineOther;
    }
    if (id == kTaxLineNotRelated) {
        return incomeStatement ? kTaxCodeNotRelatedIncome : kTaxCodeNotRelatedOther;
    }
    if (GetTaxIDNode(id, nullptr, nullptr)) {
        return id;
    }
    return incomeStatement ? kTaxCodeOffFormIncome : kTaxCodeOffFormOther;
}

void TaxIDList::GenerateAccntTaxLineTable() {
    EdListType* accounts = EdListTypeToList(kAccntsListID);
    accntTable_.clear();
    if (!accounts) {
        return;
    }
    // Sized by the last record number, which deletions can put far past the count.
    const int32_t highest = std::max<int32_t>(accounts->HighestUsedRecNum(), 0);
    // Indexed by record number, so a highest number of 5 needs six slots and slot 0 stays unused.
    // A slot left at 0 means no account was found there, since AddDetailToRawTaxID does not return
    // 0.
    accntTable_.assign(size_t(highest) + 1, 0);
    for (int32_t r = 1; r <= highest; ++r) {
        if (const Accnt* a = ListAccnt(int16_t(r))) {
            accntTable_[size_t(r)] = AddDetailToRawTaxID(a->taxLineID, IsIncomeStatementType(a->type));
        }
    }
}

std::optional<int16_t> TaxIDList::GetDetailTaxID(int16_t accnt) {
    if (!SetUp()) {
        return std::nullopt;
    }
    // An empty slot is no answer; the account is then looked up directly, and one that does not
    // exist gives none.
    if (accnt > 0 && size_t(accnt) < accntTable_.size() && accntTable_[size_t(accnt)] != 0) {
        return accntTable_[size_t(accnt)];
    }
    const Accnt* a = ListAccnt(accnt);
    if (!a) {
        return std::nullopt;
    }
    return AddDetailToRawTaxID(a->taxLineID, IsIncomeStatementType(a->type));
}

bool TaxIDList::Compatible(int16_t id, int16_t accntType) {
    const TaxIDNode* line = nullptr;
    // Only a line found on the form can be incompatible. An unloaded list, the two special ids and
    // ids off the form leave every account type allowed.
    if (!SetUp() || id == kTaxLineNone || id == kTaxLineNotRelated || !GetTaxIDNode(id, nullptr, &line)) {
        return true;
    }
    return (line->p == 'P') == IsIncomeStatementType(accntType);
}

QString TaxIDList::GetTaxString(int16_t id) {
    if (!SetUp()) {
        return GetIndNSString(kTaxTexts, kTextNoList);
    }
    if (id == kTaxLineNotRelated) {
        return GetIndNSString(kTaxTexts, kTextNotRelated);
    }
    if (id == kTaxLineNone) {
        return GetIndNSString(kTaxTexts, kTextSeparator);
    }
    const TaxIDNode* heading = nullptr;
    const TaxIDNode* line = nullptr;
    if (GetTaxIDNode(id, &heading, &line)) {
        return Text(*heading) + QStringLiteral(": ") + Text(*line);
    }
    return GetIndNSString(kTaxTexts, kTextNotOnForm);
}

std::vector<std::pair<int16_t, QString>> TaxIDList::Lines() {
    std::vector<std::pair<int16_t, QString>> out;
    if (!SetUp()) {
        return out;
    }
    std::vector<int16_t> seen;
    const size_t n = entries_.size();
    for (size_t i = 0; i < n;) {
        size_t j = i + 1;
        for (; j < n && entries_[j].id != kSeparatorID; ++j) {
            const int16_t id = entries_[j].id;
            // An id used in several schedules is listed once, at its first place, but its text
            // comes from GetTaxString and so from the last match.
            if (std::find(seen.begin(), seen.end(), id) == seen.end()) {
                seen.push_back(id);
                out.emplace_back(id, GetTaxString(id));
            }
        }
        i = j + 1;
    }
    return out;
}

std::vector<std::pair<int16_t, QString>> TaxIDList::Forms() {
    std::vector<std::pair<int16_t, QString>> out;
    if (SetUp()) {
        for (const TaxIDNode& f : forms_) {
            out.emplace_back(f.id, Text(f));
        }
    }
    return out;
}

// After this the next query loads the file again, under the form preference of the company then
// open.
void TaxIDList::Close() {
    entries_.clear();
    forms_.clear();
    texts_.clear();
    setUp_ = false;
    accntTable_.clear();
}
