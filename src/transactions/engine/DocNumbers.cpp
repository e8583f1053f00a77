/*
 * Treats a document number as text with a run of digits inside: incrementing rewrites the last
 * run, ordering compares the number before the bytes, and the duplicate search looks for equal
 * texts within one account. Proposals for a new transaction mostly take a stored last number and
 * pass it through IncrementDoc. TEditCheckDupDoc decides by view and preference whether to search,
 * calls IsDupDoc and then asks the user. IsDupDoc queries the store directly unless a DupDocScope
 * is alive; then it answers from a shared cache of lines per account, which noteRecorded has to
 * keep current.
 */
#include "transactions/engine/DocNumbers.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "prefs/Prefs.h"
#include "store/Predicate.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransQueries.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransView.h"

#include <QElapsedTimer>
#include <QMultiHash>

#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool hasDigit(const QString& text) {
    for (QChar c : text) {
        if (c >= u'0' && c <= u'9') {
            return true;
        }
    }
    return false;
}

// Increments a byte text in place; false when the result has 12 characters or more.
bool incrementBytes(std::string& text, bool up) {
    if (text.empty()) {
        text.assign(1, up ? '1' : '0');
        return true;
    }
    // The last run of digits is the number, and everything around it is kept: "A12-7B" splits into
    // "A12-", "7" and "B", and going up gives "A12-8B".
    qsizetype last = -1;
    for (qsizetype i = qsizetype(text.size()) - 1; i >= 0; --i) {
        if (isDigit(text[size_t(i)])) {
            last = i;
            break;
        }
    }
    std::string prefix;
    std::string number;
    std::string suffix;
    if (last < 0) {
        // Without digits the whole text ends up behind the new number, so "ABC" going up becomes
        // "1ABC".
        suffix = text;
    } else {
        qsizetype first = last;
        while (first > 0 && isDigit(text[size_t(first - 1)])) {
            --first;
        }
        prefix = text.substr(0, size_t(first));
        number = text.substr(size_t(first), size_t(last - first + 1));
        suffix = text.substr(size_t(last + 1));
    }
    uint64_t value = 0;
    // Runs of up to nine digits are counted, and counting down stops at 0. A longer run is
    // replaced by 1 going up or 0 going down, as is a missing one.
    if (!number.empty() && number.size() <= 9) {
        value = std::stoull(number);
        if (up) {
            ++value;
        } else if (value > 0) {
            --value;
        }
    } else {
        value = up ? 1 : 0;
    }
    // The number is written without padding, so "A-009" becomes "A-10". The length is tested
    // afterwards because a carry can add a digit: "ABCDEFGH999" has 11 characters, its successor
    // 12, and that fails with the text emptied.
    const std::string result = prefix + std::to_string(value) + suffix;
    if (result.size() >= size_t(kDocMaxLength + 1)) {
        text.clear();
        return false;
    }
    text = result;
    return true;
}

int collate(const QString& a, const QString& b) {
    return DocCompareNSString(a, b);
}

// Gives the view whose number series this view shares, one step toward the main view. 0 means it
// has none; views not listed here answer through their TransView object.
int16_t similarView(int16_t view) {
    switch (view) {
    case 6:
        return 4;
    case 14:
    case 16:
    case 20:
    case 21:
        return 3;
    case 15:
        return 1;
    default:
        if (TransView* object = TransViewGet(view)) {
            return object->GetSimilarView();
        }
        return 0;
    }
}

// Two views of one series of numbers: each side is mapped toward its main view in turn.
bool sameSeries(int16_t a, int16_t b) {
    // Trace for views 14 and 20: 14 maps to 3 and the sides change places, giving 20 and 3; then
    // 20 maps to 3 and both are equal. If the first side has no mapping at the start, one swap
    // gives the other side its turn. The limit of 64 rounds ends the loop should view objects
    // refer to each other in a circle.
    bool mapped = false;
    bool swapped = false;
    for (int guard = 0; guard < 64 && a != b; ++guard) {
        const int16_t m = similarView(a);
        if (m != 0 && m != a) {
            a = std::exchange(b, m);
            mapped = true;
        } else if (!mapped && !swapped) {
            std::swap(a, b);
            swapped = true;
        } else {
            return false;
        }
    }
    return a == b;
}

} // namespace

bool IncrementDoc(char (&text)[kDocMaxLength + 1], bool up) {
    // At most 11 bytes are read, so a buffer without a terminator is not overrun.
    std::string s(text, strnlen(text, kDocMaxLength));
    const bool ok = incrementBytes(s, up);
    // Clearing all 12 bytes first terminates the result and removes the tail of a longer text, as
    // when "100" goes down to "99". After a failure the text is empty, so the buffer stays zeroed.
    std::memset(text, 0, sizeof(text));
    std::memcpy(text, s.data(), std::min(s.size(), size_t(kDocMaxLength)));
    return ok;
}

QString IncrementDoc(const QString& text, bool up) {
    // The cut counts UTF-16 units, but incrementBytes measures UTF-8 bytes, so an accented letter
    // takes up two or more of the eleven. Success always leaves at least one digit, so an empty
    // result can only mean failure.
    std::string s = text.left(kDocMaxLength).toStdString();
    if (!incrementBytes(s, up)) {
        return QString();
    }
    return QString::fromStdString(s);
}

QString GetNextDoc(TFConnection& connection, int16_t accnt, bool handWritten) {
    const Accnt* account = TransAccnt(connection, accnt);
    if (!account) {
        // An account that can't be found starts its numbering at "1".
        return IncrementDoc(QString(), true);
    }
    return IncrementDoc(handWritten ? account->lastHandDoc : account->lastPrintDoc, true);
}

void MaybeGetNextDoc(TFConnection& connection, TEditType& edit) {
    // The caller must have set edit.newT; a buffer without lines is left unchanged.
    TransType& t = *edit.newT;
    if (t.lastTarg < 0) {
        return;
    }
    Target& source = t.targs[0];
    if (edit.view == 8) {
        source.document = TransServices().genJrlGetNextDoc();
    } else if (source.isFinChrg) {
        source.document = TransServices().finChrgGetNextDoc();
    } else if (edit.view == 5) {
        const QString last = PrefGetPref()->lastCashSaleDocNo();
        // Here the last number comes from the preferences, not from the account. A number already
        // entered survives if keepCashDocNo is set or if the last one has no digits to count on
        // from.
        if (!edit.keepCashDocNo && (source.document.isEmpty() || hasDigit(last))) {
            source.document = IncrementDoc(last, true);
        }
    } else if (source.document.isEmpty() || hasDigit(source.document)) {
        source.document = GetNextDoc(connection, source.accnt, true);
    }
    if (TransServices().isMultiUser()) {
        // TEditCheckDupDoc clears this copy of the proposal when the user accepts a duplicate.
        t.sourceDoc = source.document;
    }
}

int DocCompareBase(const char* a, int la, const char* b, int lb) {
    if (la <= 0 || !a) {
        return lb <= 0 || !b ? 0 : -1;
    }
    if (lb <= 0 || !b) {
        return 1;
    }
    const auto numberOf = [](const char* s, int len) {
        const int n = std::min(len, kDocMaxLength);
        int last = -1;
        // Index 0 needs no test, because the start defaults to 0 and a single leading digit is
        // read from there anyway.
        for (int i = n - 1; i >= 1; --i) {
            if (isDigit(s[i])) {
                last = i;
                break;
            }
        }
        int start = 0;
        if (last >= 0) {
            start = last;
            while (start > 0 && isDigit(s[start - 1])) {
                --start;
            }
        }
        // 64 bits: eleven digits do not fit 32.
        uint64_t value = 0;
        // The run is read to its end even past the eleventh character; a text without digits
        // counts as 0.
        for (int i = start; i < len && isDigit(s[i]); ++i) {
            value = value * 10 + uint64_t(s[i] - '0');
            // Up to this bound another step of ten times plus nine still fits in 64 bits, so
            // stopping beyond it rules out overflow.
            if (value > UINT64_MAX / 20) {
                break;
            }
        }
        return value;
    };
    const uint64_t va = numberOf(a, la);
    const uint64_t vb = numberOf(b, lb);
    // The number outranks any prefix: "B9" sorts before "A10" because 9 is less than 10.
    if (va != vb) {
        return va < vb ? -1 : 1;
    }
    // Equal numbers fall back to the bytes, so "007" precedes "7", and 0 is returned for two
    // non-empty texts only if they are identical. With an equal beginning the shorter text comes
    // first.
    const int c = std::memcmp(a, b, size_t(std::min(la, lb)));
    if (c != 0) {
        return c < 0 ? -1 : 1;
    }
    return la == lb ? 0 : (la < lb ? -1 : 1);
}

int DocCompare(const char* a, const char* b) {
    return DocCompareBase(a, a ? int(std::strlen(a)) : 0, b, b ? int(std::strlen(b)) : 0);
}

int DocCompareNSString(const QString& a, const QString& b) {
    const QByteArray ua = a.toUtf8();
    const QByteArray ub = b.toUtf8();
    return DocCompareBase(ua.constData(), int(ua.size()), ub.constData(), int(ub.size()));
}

int DocumentCollationShim(void*, int la, const void* a, int lb, const void* b) {
    // SQLite passes lengths and need not terminate the texts, so this can't go through DocCompare,
    // which relies on strlen.
    return DocCompareBase(static_cast<const char*>(a), la, static_cast<const char*>(b), lb);
}

void RegisterDocCompare() {
    if (!store::collation(kDocCompareCollation)) {
        store::registerCollation(kDocCompareCollation, collate);
    }
}

namespace {

// The numbered lines of the accounts a scope has read: document to the lines' views and record numbers
// (-1 for a line whose number the buffer does not hold, which no exclusion matches).
struct NumberedLine {
    int16_t view;
    // 64 bits keep -1 distinct from every excluded number, which is an unsigned 32-bit value
    // widened to this type.
    int64_t recNum;
};
using AccountDocuments = QMultiHash<QString, NumberedLine>;

// The depth counts the living scopes. An account's presence in the map means its lines were read,
// even if it has none.
struct DupDocCache {
    int depth = 0;
    std::unordered_map<int16_t, AccountDocuments> accounts;
};

DupDocCache& dupDocCache() {
    static DupDocCache cache;
    return cache;
}

// The reference stays valid while further accounts are added, since unordered_map doesn't move its
// elements, but not beyond the end of the outermost scope.
const AccountDocuments& accountDocuments(store::Context& context, int16_t accnt) {
    auto& accounts = dupDocCache().accounts;
    if (const auto it = accounts.find(accnt); it != accounts.end()) {
        return it->second;
    }
    AccountDocuments& documents = accounts[accnt];
    store::FetchRequest request(
        QStringLiteral("targs"),
        store::Predicate::andOf(
            {store::Predicate::format(QStringLiteral("accntMO.recNum == %d"), {int(accnt)}),
             store::Predicate::format(QStringLiteral("document != %@"), {QString()})}));
    store::Error error;
    for (const store::ObjectPtr& line : context.fetch(request, &error)) {
        documents.insert(line->value(u"document").toString(),
                         {int16_t(line->value(u"view").toInt()), line->value(u"recNum").toLongLong()});
    }
    return documents;
}

} // namespace

DupDocScope::DupDocScope() {
    ++dupDocCache().depth;
}

DupDocScope::~DupDocScope() {
    // The cache must go with the last scope: noteRecorded ignores recordings made outside one, so
    // kept entries would become stale.
    if (--dupDocCache().depth == 0) {
        dupDocCache().accounts.clear();
    }
}

void DupDocScope::noteRecorded(const TransType& t, int16_t view) {
    DupDocCache& cache = dupDocCache();
    if (cache.depth == 0) {
        return;
    }
    for (int i = 0; i <= t.lastTarg; ++i) {
        const Target& line = t.targs[size_t(i)];
        const auto it = cache.accounts.find(line.accnt);
        // An account not read yet must not get an entry here, or accountDocuments would take it as
        // read and leave out its stored lines.
        if (it == cache.accounts.end() || line.document.isEmpty()) {
            continue;
        }
        const int32_t own = TargOwnRecNum(line);
        // A line without a view of its own takes the transaction's view, and a record number of 0
        // becomes -1.
        it->second.insert(line.document, {line.view != 0 ? line.view : view, own != 0 ? own : -1});
    }
}

bool IsDupDoc(TFConnection& connection, int16_t accnt, int16_t view, const QString& document,
              uint32_t excludedRecNum) {
    // Texts without digits may repeat freely, so "EFT" on many lines is not a duplicate.
    if (!hasDigit(document)) {
        return false;
    }
    store::Context* context = connection.managedObjectContext();
    if (!context) {
        return false;
    }
    if (dupDocCache().depth > 0) {
        const AccountDocuments& documents = accountDocuments(*context, accnt);
        // QMultiHash keeps entries with equal keys next to each other, so the walk may stop at the
        // first different document.
        for (auto it = documents.constFind(document); it != documents.cend() && it.key() == document; ++it) {
            if (it->recNum != int64_t(excludedRecNum) && sameSeries(view, it->view)) {
                return true;
            }
        }
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    // The text is compared exactly, as a bound value: a quote or a percent sign is only a character.
    store::FetchRequest request(
        QStringLiteral("targs"),
        store::Predicate::andOf(
            {store::Predicate::format(QStringLiteral("accntMO.recNum == %d"), {int(accnt)}),
             store::Predicate::format(QStringLiteral("document == %@"), {document}),
             store::Predicate::format(QStringLiteral("recNum != %d"), {qint64(excludedRecNum)})}));
    request.sort = GetTargOrderDescriptors(kTargOrderAccnt, true);
    store::Error error;
    bool found = false;
    for (const store::ObjectPtr& line : context->fetch(request, &error)) {
        if (sameSeries(view, int16_t(line->value(u"view").toInt()))) {
            found = true;
            break;
        }
    }
    // Only a direct search taking over five seconds gets here. At count 0 the user is warned and
    // the count set to 100; the next 100 slow searches just count down, and the one after them
    // warns again.
    if (timer.elapsed() > 5000) {
        Prefs* prefs = PrefGetPref();
        if (prefs->dupDocWarnCount() > 0) {
            prefs->setDupDocWarnCount(uint8_t(prefs->dupDocWarnCount() - 1));
        } else {
            prefs->setDupDocWarnCount(100);
            int16_t message = 0;
            switch (view) {
            case 3:
            case 14:
                message = 9;
                break;
            case 4:
            case 6:
                message = 10;
                break;
            case 9:
            case 19:
                message = 14;
                break;
            case 17:
                message = 18;
                break;
            default:
                if (TransView* object = TransViewGet(view)) {
                    // The view object handles its own warning, so message stays 0 and InfoMsg is
                    // skipped.
                    object->CheckDupDocSlowWarning();
                }
                break;
            }
            if (message != 0) {
                InfoMsg(5100, message);
            }
        }
    }
    return found;
}

// True lets the caller go on, which includes every case where no search is wanted.
bool TEditCheckDupDoc(TFConnection& connection, TEditType& edit, bool warn) {
    if (!warn || !edit.newT || edit.newT->lastTarg < 0) {
        return true;
    }
    const Target& source = edit.newT->targs[0];
    const QString document = source.document.left(kDocMaxLength);
    if (source.isFinChrg) {
        return true;
    }
    // A number equal to the old buffer's, both cut to 11 characters, isn't questioned again.
    if (edit.recMode == 1 && edit.oldT && edit.oldT->lastTarg >= 0 &&
        document == edit.oldT->targs[0].document.left(kDocMaxLength)) {
        return true;
    }
    Prefs* prefs = PrefGetPref();
    const int16_t view = edit.view;
    bool search = false;
    switch (view) {
    case 3:
    case 14:
    case 20:
    case 21:
        // In these views a line still marked for printing is not searched, whatever the preference
        // says.
        search = !source.toPrint && prefs->warnDupCheck();
        break;
    case 4:
    case 6:
        search = prefs->warnDupInv();
        break;
    case 9:
    case 19:
        search = prefs->warnDupBill();
        break;
    case 17:
        search = prefs->warnDupPO();
        break;
    default:
        if (TransView* object = TransViewGet(view)) {
            search = object->WantDupDocWarning(source.toPrint);
        }
        break;
    }
    // Passing the line's own record number keeps its stored copy from counting as its duplicate.
    if (!search || !IsDupDoc(connection, source.accnt, view, document, uint32_t(TargOwnRecNum(source)))) {
        return true;
    }
    QString format;
    switch (view) {
    case 3:
    case 14:
    case 20:
    case 21:
        format = GetIndNSString(4900, 24);
        break;
    case 9:
    case 19:
        format = GetIndNSString(4900, 22);
        break;
    case 17:
        format = GetIndNSString(4900, 40);
        break;
    default: {
        TransView* object = TransViewGet(view);
        // The view may supply its own wording; without an object, on refusal or with an empty text
        // the general one is used.
        if (!object || !object->GetWarnDupDocFormatStr(&format) || format.isEmpty()) {
            format = GetIndNSString(4900, 26);
        }
        break;
    }
    }
    const QString message = format.arg(document);
    if (!YesNoMsg(4900, 23, message, false)) {
        return false;
    }
    if (TransServices().isMultiUser()) {
        // Once a duplicate is accepted, the proposal stored by MaybeGetNextDoc no longer stands
        // beside the document.
        edit.newT->sourceDoc = QString();
    }
    return true;
}
