// The checks of transaction headers (texts, references, transaction numbers) and of lines on their own.

#include "core/base/AppServices.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/DateType.h"
#include "core/base/DebugLog.h"
#include "core/base/ErrorHandler.h"
#include "core/base/Progress.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListSearch.h"
#include "lists/engine/EdListStore.h"
#include "lists/engine/EdListTypes.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/EdListName.h"
#include "maintenance/Verify.h"
#include "maintenance/VerifySql.h"
#include "prefs/PrefGroups.h"
#include "prefs/Prefs.h"
#include "prefs/StorePrefsConnection.h"
#include "store/Model.h"
#include "store/Store.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransQueries.h"

#include <sqlite3.h>

#include <optional>
#include <vector>

namespace maintenance {

namespace {

// Logged only after the write or delete it speaks of has succeeded.
const QString kCorrected = QStringLiteral("** Corrected **\n");
// The default sales-tax vendor's name (string 1) and the location code of a vendor that cannot be had.
constexpr int16_t kSalesTaxVendorNames = 11150;
constexpr int16_t kErrNoSalesTaxVendor = 280;
constexpr int16_t kJournalView = 8;

// The greatest length a header text may have, itself still allowed, and the number under message
// 8000 that reports a longer one. With addr0 at 41, a length of 41 passes and 42 is reported.
struct TextLimit {
    const char* property;
    int limit;
    int16_t line;
};
// The order here fixes the order of the length columns in headerQuery and of HeaderRow::lengths,
// which are matched by index. The parts of one address share a report number.
constexpr TextLimit kHeaderTexts[] = {
    {"fob", 13, 1},     {"addr0", 41, 2},   {"addr1", 41, 2},   {"addr2", 41, 2},
    {"addr3", 41, 2},   {"addr4", 41, 2},   {"shipTo0", 41, 3}, {"shipTo1", 41, 3},
    {"shipTo2", 41, 3}, {"shipTo3", 41, 3}, {"shipTo4", 41, 3}, {"invTitle", 19, 4},
};

// A header property that points at a row of `list`, with the number that reports it when that row
// is marked deleted.
struct ListReference {
    const char* property;
    const char* list;
    int16_t line;
};
// Matched by index with HeaderRow::deletedRefs, as the texts are with the lengths.
constexpr ListReference kHeaderReferences[] = {
    {"termsMO", "paymentTerms", 5},
    {"repMO", "names", 6},
    {"dunningMemoMO", "memos", 7},
    {"viaMO", "shipTypes", 8},
};

// One header as the check reads it: its numbers, the lengths of its texts, and for each reference the
// record number it names when that entry is marked deleted (0 otherwise).
struct HeaderRow {
    uint32_t recNum = 0;
    uint32_t transNum = 0;
    std::vector<int> lengths;
    std::vector<int32_t> deletedRefs;
};

// Builds the one query VerifyMasters reads by position: column 0 is the record number, 1 the
// transaction number, 2 to 13 the twelve text lengths and 14 to 17 the four references. The reader
// counts with std::size, so it follows when an entry is added to either table.
QByteArray headerQuery(store::Store& st, const TableSql& m) {
    QByteArray sql = "SELECT t." + m.recNum() + ", t." + m.column("transNum");
    for (const TextLimit& t : kHeaderTexts) {
        const QByteArray c = m.column(t.property);
        // A property the model lacks still gets a constant 0, which keeps the columns after it in
        // place. A null text counts as length 0.
        sql += c.isEmpty() ? QByteArray(", 0") : ", ifnull(length(t." + c + "), 0)";
    }
    for (const ListReference& r : kHeaderReferences) {
        const TableSql list(st, QString::fromLatin1(r.list));
        const QByteArray c = m.column(r.property);
        const QByteArray deleted = list.column("tfdeleted");
        // The same placeholder as for the texts: no column, no list or no deleted mark means there
        // is nothing to report. A reference to a row that is gone altogether also ends as 0
        // through the ifnull below, so only entries still present and marked deleted show up here.
        if (c.isEmpty() || !list.isValid() || deleted.isEmpty()) {
            sql += ", 0";
            continue;
        }
        // Looked up only for a header that names an entry.
        sql += ", CASE WHEN t." + c + " IS NOT NULL THEN ifnull((SELECT d." + list.recNum() + " FROM " +
               list.table() + " d WHERE d.Z_PK = t." + c + " AND d." + deleted + " = 1), 0) ELSE 0 END";
    }
    // The order decides who keeps a number two headers share: the one with the lower record number
    // comes first and keeps it, the later one is renumbered.
    return sql + " FROM " + m.table() + " t ORDER BY t." + m.recNum();
}

// Gives the header a new transaction number in the run's store transaction.
bool renumberHeader(store::TFCoreDataAccess& connection, uint32_t recNum, uint32_t transNum) {
    // The whole header is read and written back with one field changed. False when either step
    // fails, and the caller then logs no correction.
    Master header;
    if (!MasterForRecNum(connection, recNum, header, true))
        return false;
    header.transNum = int32_t(transNum);
    return MasterWrite(connection, recNum, header);
}

// Only reports; neither an overlong text nor a deleted reference is corrected here. Each entry of
// both tables is looked at, so one header can give several lines.
bool checkHeaderFields(const HeaderRow& h) {
    bool found = false;
    for (size_t i = 0; i < std::size(kHeaderTexts); ++i) {
        if (h.lengths[i] > kHeaderTexts[i].limit) {
            DebugRPrint(8000, kHeaderTexts[i].line, int32_t(h.recNum), int32_t(h.lengths[i]));
            found = true;
        }
    }
    for (size_t i = 0; i < std::size(kHeaderReferences); ++i) {
        if (h.deletedRefs[i] != 0) {
            DebugRPrint(8000, kHeaderReferences[i].line, int32_t(h.recNum), h.deletedRefs[i]);
            found = true;
        }
    }
    return found;
}

// The transaction-number part of one header: the number it keeps, or the new one it is given.
struct Numbering {
    // Starts at the number in the preferences and only grows. `used` is kept at max + 1 entries,
    // so an index up to and including `max` is valid.
    uint32_t max = 0;
    std::vector<bool> used;

    // True when the header is to be given `max` (raised) in a rebuild.
    bool take(const HeaderRow& h, uint32_t* number) {
        // With max at 100, a number of 150 is reported, kept and becomes the new max. A number of
        // 250 is more than twice 100, so the header gets 101 instead. A number of 40 seen a second
        // time also gives 101.
        uint32_t t = h.transNum;
        bool renumber = false;
        if (t > max) {
            DebugRPrint(8000, 177, int32_t(t), int32_t(max), int32_t(h.recNum));
            // Far above the highest handed out: a wild number, not one to carry on from.
            if (uint64_t(t) > 2 * uint64_t(max)) {
                // One past the old max, which no earlier header can hold, since none above it has
                // been taken yet.
                t = max + 1;
                renumber = true;
            }
            max = t;
            // Must come before `used[t]` is set below, because `t` now equals the new max and
            // would lie past the old end.
            used.resize(size_t(max) + 1);
        } else if (used[t]) {
            // A repeat within the known range. The first header with this number keeps it and this
            // one gets the next free number at the top.
            DebugRPrint(8000, 178, int32_t(h.recNum), int32_t(t));
            t = ++max;
            used.resize(size_t(max) + 1);
            renumber = true;
        }
        used[t] = true;
        *number = t;
        return renumber;
    }
};

// Works on a copy of the preferences and changes the ones in memory only once the store has taken
// the write, so a failed write leaves the number in memory as it was.
bool savePreferenceTransNum(store::TFCoreDataAccess& connection, uint32_t value) {
    Prefs changed = *PrefGetPref();
    changed.setTransNum(value);
    StorePrefsConnection prefs(connection);
    if (!PrefsWriteCompanyTo(prefs, changed))
        return false;
    PrefGetPref()->setTransNum(value);
    return true;
}

} // namespace

// Walks the headers once, checking fields and numbers together. The result speaks of overlong
// texts and deleted references; number, count and preference differences are logged and, where
// possible, corrected without changing it.
bool TFVerify::VerifyMasters(bool fix) {
    setActivityMsg(AppServices::localizedString(QStringLiteral("WS_VerifyMasters")), false, 0);
    const TableSql m(storeOf(), QStringLiteral("masters"));
    if (!m.isValid() || m.column("transNum").isEmpty())
        return false;
    const uint32_t preference = PrefGetPref()->transNum();
    // One entry more than the preference, so that the preference's own number is a valid index.
    Numbering numbers{preference, std::vector<bool>(size_t(preference) + 1)};
    store::Error error;
    store::Store::Stmt s = storeOf().prepare(headerQuery(storeOf(), m), &error);
    // A query that cannot be prepared is logged and ends the check with nothing found.
    if (!s) {
        ConsoleLog(QStringLiteral("Verify: ") + error.description());
        return false;
    }
    bool found = false;
    uint32_t n = 0;
    const int texts = int(std::size(kHeaderTexts));
    while (sqlite3_step(s.get()) == SQLITE_ROW) {
        HeaderRow h;
        h.recNum = uint32_t(sqlite3_column_int64(s.get(), 0));
        h.transNum = uint32_t(sqlite3_column_int64(s.get(), 1));
        for (int i = 0; i < texts; ++i)
            h.lengths.push_back(sqlite3_column_int(s.get(), 2 + i));
        for (int i = 0; i < int(std::size(kHeaderReferences)); ++i)
            h.deletedRefs.push_back(int32_t(sqlite3_column_int64(s.get(), 2 + texts + i)));
        setActivityMsg(QString(), true, n + 1);
        uint32_t number = 0;
        // Runs the same with fix off, so the log names the same numbers either way; only the write
        // further down depends on `fix`.
        const bool renumber = numbers.take(h, &number);
        found |= checkHeaderFields(h);
        // A false answer ends the walk at once, before the count and the preference are compared;
        // with part of the headers read, neither comparison would mean anything.
        if (!Percent(1))
            return false;
        if (fix && renumber && renumberHeader(connection(), h.recNum, number))
            DebugNSPrint(kCorrected);
        ++n;
    }
    // Lets go of the query before the total is asked for and the preference may be written.
    s = store::Store::Stmt();
    // The store's own count against the headers just walked. A difference is only logged.
    const int64_t total = GetTotalTransactions();
    if (total != int64_t(n))
        DebugRPrint(8000, 179, int32_t(total), int32_t(n));
    // As max never drops below the preference, a difference means the headers went higher. With a
    // preference of 100 and a kept number of 150, the preference is raised to 150, so later
    // numbers start above those in use.
    if (preference != numbers.max) {
        DebugRPrint(8000, 180, int32_t(preference), int32_t(numbers.max));
        if (fix && savePreferenceTransNum(connection(), numbers.max))
            DebugNSPrint(kCorrected);
    }
    return found;
}

namespace {

// The account name and document are read along with the line because the report of its removal is
// written after the line is gone.
struct OrphanLine {
    uint32_t recNum = 0;
    QString account;
    QString document;
};

// Lines whose header reference is null. They are gathered into a vector first, so the query is
// finished before the caller deletes any of them.
std::vector<OrphanLine> linesWithoutHeader(store::Store& st) {
    std::vector<OrphanLine> lines;
    const TableSql t(st, QStringLiteral("targs"));
    const TableSql a(st, QStringLiteral("accounts"));
    const QByteArray master = t.column("masterMO");
    if (!t.isValid() || master.isEmpty())
        return lines;
    // A subquery instead of a join, so a line without an account is still listed, with an empty
    // name. A model without the columns gives an empty literal and the three result columns stay
    // in place.
    const QByteArray account = a.isValid() && !t.column("accntMO").isEmpty()
                                   ? "(SELECT a." + a.column("name") + " FROM " + a.table() +
                                         " a WHERE a.Z_PK = t." + t.column("accntMO") + ")"
                                   : QByteArray("''");
    const QByteArray document =
        t.column("document").isEmpty() ? QByteArray("''") : "t." + t.column("document");
    const QByteArray sql = "SELECT t." + t.recNum() + ", ifnull(" + account + ", ''), ifnull(" + document +
                           ", '') FROM " + t.table() + " t WHERE t." + master + " IS NULL ORDER BY t." +
                           t.recNum();
    store::Error error;
    store::Store::Stmt s = st.prepare(sql, &error);
    // The text SQLite returns lasts only until the next step; fromUtf8 copies it.
    auto text = [&](int i) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), i)));
    };
    while (s && sqlite3_step(s.get()) == SQLITE_ROW)
        lines.push_back({uint32_t(sqlite3_column_int64(s.get(), 0)), text(1), text(2)});
    return lines;
}

// Source lines whose header names another line as its first: (line, header).
std::vector<std::pair<uint32_t, uint32_t>> misplacedSourceLines(store::Store& st) {
    std::vector<std::pair<uint32_t, uint32_t>> found;
    const TableSql t(st, QStringLiteral("targs"));
    const TableSql m(st, QStringLiteral("masters"));
    const QByteArray source = t.column("isSource");
    const QByteArray first = m.column("firstTargMO");
    // Each of these columns is needed to tell whether a line is misplaced, so a model without one
    // yields an empty list.
    if (!t.isValid() || !m.isValid() || source.isEmpty() || first.isEmpty())
        return found;
    // A header whose first line is null is left out; only one that names a different line counts.
    // The join also leaves out lines that have no header, which linesWithoutHeader deals with.
    const QByteArray sql = "SELECT t." + t.recNum() + ", m." + m.recNum() + " FROM " + t.table() +
                           " t JOIN " + m.table() + " m ON m.Z_PK = t." + t.column("masterMO") + " WHERE t." +
                           source + " = 1 AND m." + first + " IS NOT NULL AND m." + first +
                           " != t.Z_PK ORDER BY t." + t.recNum();
    store::Error error;
    store::Store::Stmt s = st.prepare(sql, &error);
    while (s && sqlite3_step(s.get()) == SQLITE_ROW)
        found.emplace_back(uint32_t(sqlite3_column_int64(s.get(), 0)),
                           uint32_t(sqlite3_column_int64(s.get(), 1)));
    return found;
}

// A line (not a source line) on a sales-tax account whose name is not a vendor, with the vendor its
// sibling names (0 when none) and its view.
struct TaxLineName {
    uint32_t recNum = 0;
    int32_t siblingVendor = 0;
    int16_t view = 0;
};

// The inner joins leave out a line with no account or no name, so what is found is a line that has
// a name, but of another type than 1.
std::vector<TaxLineName> taxLinesWithoutVendor(store::Store& st) {
    std::vector<TaxLineName> found;
    const TableSql t(st, QStringLiteral("targs"));
    const TableSql a(st, QStringLiteral("accounts"));
    const TableSql n(st, QStringLiteral("names"));
    const QByteArray account = t.column("accntMO"), name = t.column("nameMO"),
                     sibling = t.column("siblingNameMO");
    if (!t.isValid() || !a.isValid() || !n.isValid() || account.isEmpty() || name.isEmpty() ||
        a.column("special").isEmpty() || n.column("type").isEmpty())
        return found;
    // The sibling's name counts only if it is itself of type 1; any other name, or none, gives 0,
    // which sends the caller to the default vendor.
    const QByteArray siblingVendor = sibling.isEmpty() ? QByteArray("0")
                                                       : "ifnull((SELECT s." + n.recNum() + " FROM " +
                                                             n.table() + " s WHERE s.Z_PK = t." + sibling +
                                                             " AND s." + n.column("type") + " = 1), 0)";
    // View and source mark are optional in the model. A missing one reads as 0, which means no
    // journal entry and not a source line.
    const QByteArray view =
        t.column("view").isEmpty() ? QByteArray("0") : "ifnull(t." + t.column("view") + ", 0)";
    const QByteArray source =
        t.column("isSource").isEmpty() ? QByteArray("0") : "ifnull(t." + t.column("isSource") + ", 0)";
    // The ifnull around the name's type matters: a null type compared with != 1 would give null
    // and drop the line, while as 0 it is found.
    const QByteArray sql = "SELECT t." + t.recNum() + ", " + siblingVendor + ", " + view + " FROM " +
                           t.table() + " t JOIN " + a.table() + " a ON a.Z_PK = t." + account + " JOIN " +
                           n.table() + " n ON n.Z_PK = t." + name + " WHERE a." + a.column("special") +
                           " = 4 AND " + source + " = 0 AND ifnull(n." + n.column("type") +
                           ", 0) != 1 ORDER BY t." + t.recNum();
    store::Error error;
    store::Store::Stmt s = st.prepare(sql, &error);
    while (s && sqlite3_step(s.get()) == SQLITE_ROW)
        found.push_back({uint32_t(sqlite3_column_int64(s.get(), 0)),
                         int32_t(sqlite3_column_int64(s.get(), 1)),
                         int16_t(sqlite3_column_int64(s.get(), 2))});
    return found;
}

} // namespace

// Gives the record number of the default sales-tax vendor, finding or creating it on first need. A
// success is kept in m_salesTaxVendor, so later lines reuse it; a failure returns -1 and is not
// kept, so the next line tries again.
int32_t TFVerify::RebuildSalesTaxVendorName() {
    if (m_salesTaxVendor > 0)
        return m_salesTaxVendor;
    EdListType* names = EdListTypeToList(kNamesListID);
    EdListDocumentStore* lists = EdListCurrentStore();
    const QString text = GetIndNSString(kSalesTaxVendorNames, 1);
    if (!names || !lists || text.isEmpty()) {
        TF_ERROR(kErrNoSalesTaxVendor, 944, 1);
        return -1;
    }
    // Looked up by its text before anything is written, so an existing entry is used and no second
    // one is made under the same name.
    if (const int16_t found = EdListStringToItem(names, 0, text, 0); found > 0)
        return m_salesTaxVendor = found;
    Name vendor(kNameVendor);
    vendor.type = kNameVendor;
    vendor.name = text;
    const int32_t made = EdListSimpleWrite(&lists->utilityConnection(), names, 0, vendor);
    // 0 and negative numbers both mean no entry was written.
    if (made <= 0) {
        TF_ERROR(kErrNoSalesTaxVendor, 944, 1);
        return -1;
    }
    return m_salesTaxVendor = made;
}

// Three passes, each reading its full list just before its loop: lines without a header, source
// lines their header does not name first, and sales-tax lines without a vendor. With fix off they
// only report, and the result is true as soon as one line is found.
bool TFVerify::VerifyTargets(bool fix) {
    setActivityMsg(AppServices::localizedString(QStringLiteral("WS_VerifyTargets")), false, 0);
    bool found = false;
    uint32_t n = 0;
    for (const OrphanLine& line : linesWithoutHeader(storeOf())) {
        // Stopping between lines keeps what was found and corrected so far; the later passes do
        // not run.
        if (UserAborted())
            return found;
        setActivityMsg(QString(), true, ++n);
        DebugRPrint(8000, 68, int32_t(line.recNum), int32_t(0));
        found = true;
        Target target;
        // The line is read before it is deleted, since the removal report below needs its date. A
        // line that cannot be read stays as it is.
        if (!fix || !TargetForRecNum(connection(), line.recNum, target, true))
            continue;
        if (TargDelete(connection(), line.recNum)) {
            DebugRPrint(8000, 81, int32_t(target.date.GetMonth()), int32_t(target.date.GetDay()),
                        int32_t(target.date.GetFullYear()), line.account.toUtf8().constData(),
                        line.document.toUtf8().constData());
            DebugNSPrint(kCorrected);
        }
    }
    for (const auto& [line, header] : misplacedSourceLines(storeOf())) {
        if (UserAborted())
            return found;
        DebugRPrint(8000, 76, int32_t(line), int32_t(header));
        found = true;
        Master m;
        // Corrected from the header's side: its first line becomes the source line, and the line
        // itself is not written.
        if (fix && MasterForRecNum(connection(), header, m, true)) {
            m.firstTarg = int32_t(line);
            if (MasterWrite(connection(), header, m))
                DebugNSPrint(kCorrected);
        }
    }
    for (const TaxLineName& line : taxLinesWithoutVendor(storeOf())) {
        if (UserAborted())
            return found;
        DebugRPrint(8000, 94, int32_t(line.recNum));
        found = true;
        Target target;
        // Leaves before a vendor is chosen, so a run without fix never creates the default vendor.
        if (!fix || !TargetForRecNum(connection(), line.recNum, target, true))
            continue;
        // The vendor of the sibling line, but for a journal entry, where the sibling is any line.
        const int32_t vendor = line.siblingVendor > 0 && line.view != kJournalView
                                   ? line.siblingVendor
                                   : RebuildSalesTaxVendorName();
        // With no vendor to be had, the -1 becomes 0 and the line is written without a name.
        target.name = int16_t(vendor > 0 ? vendor : 0);
        if (TargWrite(connection(), line.recNum, target))
            DebugNSPrint(kCorrected);
    }
    return found;
}

} // namespace maintenance
