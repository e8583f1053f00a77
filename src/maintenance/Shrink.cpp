/*
 * Condenses the open company file, from the options window and the backup to the closing message.
 * DoShrink drives ShrinkRun::run with its windows, while CondenseWithOptions enters through
 * runGiven. Both meet in protectedRun, which reads headers and lines into memory, renumbers
 * duplicates, marks what stays, adds up the rest by month and then replaces the removed
 * transactions with the summaries. These steps share the maps, retained_ and stopped_, so their
 * order is fixed. The purges and the rebuild follow only after the removal has committed, and they
 * work through the document's own connection.
 */
#include "maintenance/Shrink.h"

#include "app/document/AuditDict.h"
#include "app/document/MenuCommands.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/document/WinGlue.h"
#include "core/base/AppServices.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/DebugLog.h"
#include "core/base/ErrorHandler.h"
#include "core/base/FileGlue.h"
#include "core/base/Messages.h"
#include "core/base/Progress.h"
#include "core/base/SystemMetrics.h"
#include "core/base/UserDefaults.h"
#include "core/base/WindowGlue.h"
#include "core/values/DateRanges.h"
#include "entries/WholeTransForms.h"
#include "lists/engine/EdList.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListMerge.h"
#include "lists/engine/EdListStore.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/ItemHistHooks.h"
#include "maintenance/Audit.h"
#include "maintenance/Backup.h"
#include "maintenance/ShrinkOptions.h"
#include "maintenance/ShrinkSummaries.h"
#include "maintenance/Verify.h"
#include "payroll/items/PayItemYTD.h"
#include "payroll/items/W2AdjustRecords.h"
#include "prefs/PrefGroups.h"
#include "prefs/Prefs.h"
#include "purchases/ItemHist.h"
#include "records/RecordIO.h"
#include "store/Context.h"
#include "store/TFCoreDataAccessHelper.h"
#include "timejobs/time/TimeCondense.h"
#include "transactions/engine/AccntTypeGroups.h"
#include "transactions/engine/LinkRead.h"
#include "transactions/engine/Links.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransQueries.h"
#include "transactions/engine/TransRead.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransRecordConvert.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransType.h"
#include "users/UsersMgr.h"

#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <unordered_map>

namespace {

constexpr int16_t kWarnings = 2000, kWindowsOpen = 703, kWindowWontClose = 704;
constexpr int16_t kNoRoomBeforeBackup = 303, kNoRoomAfterBackup = 304;
constexpr int16_t kConfirmations = 4700, kNoBackupTitle = 47, kNoBackupText = 48;
constexpr int16_t kQuestions = 4900, kBackupFailedText = 70, kBackupFailedTitle = 72;
constexpr int16_t kInfos = 5100, kBackupFirst = 13, kCondensed = 15, kUnbalanced = 23,
                  kCondensedWithInventory = 26, kStopped = 27, kNotAllowed = 28;
constexpr int16_t kVersionHistoryIndex = 9;
constexpr int16_t kErrUnbalancedSummary = 19;
constexpr int32_t kProgressShownNoCancel = 17;
constexpr uint8_t kReconciled = 2;
constexpr int16_t kReceivableType = 1, kPayableType = 5, kBankType = 0, kCardType = 6;

QString localized(const char* key) {
    return AppServices::localizedString(QString::fromLatin1(key));
}

// A line as the selection and the summaries read it.
struct Line {
    // Record number of the next line of the same transaction; 0 ends the chain that starts at
    // Header::firstTarg.
    uint32_t next = 0;
    int16_t accnt = 0, item = 0, name = 0, payItem = 0, view = 0;
    BalType amount;
    uint8_t cleared = 0;
    bool paid = false, noPost = false, toPrint = false, toEmail = false, received = false, receivable = false,
         majorPayItem = false, minorPayItem = false;
    // An add-on's test, asked of the whole line as it was read, retains the transaction.
    bool addonRetains = false;
};

struct Header {
    uint32_t recNum = 0;
    // Zero or less means that the transaction has no number, and select() then keeps it whatever
    // its date.
    int32_t transNum = 0;
    DateType date;
    uint32_t firstTarg = 0;
};

// Why a run stopped after the backup: the step and whether anything of the file had changed.
struct Stop {
    QString step;
    // Picks one of two texts for run()'s stop message; it is true only for steps that come after
    // the removal has committed.
    bool changed = false;
};

// Holds the state of one condense from start to end. An object serves a single run: summaries_,
// addonSteps_ and stopped_ are not cleared for a second one.
class ShrinkRun {
public:
    void run();
    bool runGiven(const ShrinkOptions& options);

private:
    bool prepare();
    bool prepareMonths();
    bool backUp();
    bool roomFor(int16_t warning) const;
    qint64 progressTotal() const;
    void protectedRun(bool rebuildAndTell);
    bool loadFile();
    bool renumberDuplicates();
    bool select();
    bool retainLinked(std::vector<uint32_t> wave);
    bool lineRetains(const Line& line, const Header& header);
    bool buildSummaries();
    bool removeAndRecord();
    bool purges();
    bool rebuild();
    void stop(const char* stepKey, bool changed);
    void switchStartUpChoices(bool off);

    TFCompanyFileDoc* doc() const { return TFCompanyFileDoc::currentCompanyDoc(); }

    ShrinkOptions options_;
    std::vector<ShrinkAddonProcs> addons_;
    int64_t addonSteps_ = 0;
    MonthlyTransArray months_;
    // Edit connection for the reading, the renumbering and the removal. protectedRun lets go of it
    // before the purges.
    std::shared_ptr<store::TFCoreDataAccessHelper> connection_;
    std::vector<Header> headers_;
    // Lines by their own record number, so that following a chain takes one lookup per line.
    std::unordered_map<uint32_t, Line> lines_;
    // Position in headers_ by record number. It is filled after the sort, which would otherwise
    // move the positions, and emptied before the removal.
    std::unordered_map<uint32_t, size_t> headerIndex_;
    // Indexed by record number, not by position in headers_: the transaction with record number 7
    // is at retained_[7].
    std::vector<bool> retained_;
    std::vector<std::unique_ptr<TEditType>> summaries_;
    // Set when lineRetains meets an inventory item, and read only to choose the closing message.
    bool inventoryRetained_ = false;
    bool savedRemind_ = false, savedStanding_ = false;
    bool startUpSwitched_ = false;
    // Empty while the run goes well. A Stop with an empty step means that the user has already
    // been told, so run() adds no message.
    std::optional<Stop> stopped_;
};

// Estimates how many steps the run will report through Percent. Without a document it gives 0,
// which run() raises to 1.
qint64 ShrinkRun::progressTotal() const {
    TFCompanyFileDoc* d = doc();
    if (!d)
        return 0;
    const auto all = store::Predicate::truePredicate();
    const qint64 transactions = CountRecords(d->connection(), QStringLiteral("masters"), all);
    const qint64 lines = CountRecords(d->connection(), QStringLiteral("targs"), all);
    qint64 highest = 0, lists = 0;
    // A list that is not there adds nothing, and the max keeps a negative record number from
    // lowering the total.
    for (int16_t id : {kAccntsListID, kPayItemsListID, kCustomStylesListID, kEmployeesListID})
        if (EdListType* list = EdListTypeToList(id))
            highest += std::max<int32_t>(0, list->HighestUsedRecNum());
    for (int16_t id = 1; id < kEdListTableSize; ++id)
        lists += EdListTypeToList(id) ? 1 : 0;
    EdListType* memorized = EdListTypeToList(kMemTransListID);
    const qint64 memorizedCount = memorized ? std::max<int32_t>(0, memorized->HighestUsedRecNum()) : 0;
    // A numbered transaction that is removed takes five steps: one in renumberDuplicates, one in
    // select, two when its links go and one when it goes itself. For 1,000 transactions that term
    // is 5,000. months_.range() adds one step for each monthly summary.
    return 5 * transactions + months_.range() + highest + addonSteps_ +
           CountAllEdListRecords(EdListCurrentStore()) + 12 * lists + memorizedCount + transactions + lines;
}

// Keeps the first reason only, so a later failure cannot replace the step at which the run went
// wrong.
void ShrinkRun::stop(const char* stepKey, bool changed) {
    if (!stopped_)
        stopped_ = Stop{localized(stepKey), changed};
}

// Asks for a tenth more free space than the company file takes now: a file of 500 MB needs 550 MB.
// A path where no file is found has size 0 and passes. run() asks before the backup and again
// after it, as the archive may have taken room on the same volume.
bool ShrinkRun::roomFor(int16_t warning) const {
    const QString file = CurDataURL();
    // CurDataURL may give a file URL or a plain path, while QFileInfo needs a path.
    const QString path = file.startsWith(QLatin1String("file:")) ? QUrl(file).toLocalFile() : file;
    const auto size = uint64_t(std::max<qint64>(0, QFileInfo(path).size()));
    const auto needed = uint64_t(double(size) * 1.1);
    const ShrinkServices& services = shrinkServices();
    const uint64_t free =
        services.freeSpace ? services.freeSpace(path) : GlueDiskFreeSpace(QUrl::fromLocalFile(path));
    if (needed > free) {
        WarnMsg(kWarnings, warning);
        return false;
    }
    return true;
}

// Settles what to condense before the file is touched. The add-ons come first, since the options
// window asks them too, and the months come last, since they depend on the cut-off that the user
// accepted.
bool ShrinkRun::prepare() {
    TFCompanyFileDoc* d = doc();
    if (!d || !TEJShrinkInit(d->connection(), addons_))
        return false;
    for (const ShrinkAddonProcs& addon : addons_)
        addonSteps_ += addon.progressSteps;
    if (addonSteps_ == -1)
        return false;
    // The end of the fiscal year that holds this day last year.
    DateType lastYear = GetSystemDate();
    SameDayLastYear(lastYear);
    options_ = ShrinkOptions();
    // Where the fiscal year is the calendar year, a run on 15 May 2024 proposes 31 December 2023:
    // the same day last year is 15 May 2023, and its year ends there.
    options_.critDate = EndOfYear(lastYear, 1);
    return RunShrinkOptions(options_, addons_) && prepareMonths();
}

// Sizes months_ by the span from the earliest transaction to the cut-off and by the highest
// account and payroll item numbers. critDate must be final by now, so both entries call this after
// the options are set. Without an earliest date the span starts at the cut-off, and a missing list
// counts as 0.
bool ShrinkRun::prepareMonths() {
    DateType earliest;
    if (!GetEarliestTransDate(earliest))
        earliest = options_.critDate;
    EdListType* accounts = EdListTypeToList(kAccntsListID);
    EdListType* payItems = EdListTypeToList(kPayItemsListID);
    return months_.prepare(earliest, options_.critDate, accounts ? accounts->HighestUsedRecNum() : 0,
                           payItems ? payItems->HighestUsedRecNum() : 0);
}

// True means that the run may go on, not that an archive exists: the keyboard override asks the
// user to confirm going without one, and after a failed backup the user may still say yes. A
// cancelled backup ends the run without a further question.
bool ShrinkRun::backUp() {
    if (KeyboardOverride(4, false))
        return ConfirmMsg(kConfirmations, kNoBackupTitle, kNoBackupText);
    InfoMsg(kInfos, kBackupFirst);
    bool cancelled = false;
    const ShrinkServices& services = shrinkServices();
    const bool written = services.backup
                             ? services.backup(&cancelled)
                             : DoBackup(true, &cancelled, false, QString(), 0, false, false, QString());
    if (written)
        return true;
    if (cancelled)
        return false;
    return YesNoMsg(kQuestions, kBackupFailedTitle, kBackupFailedText, false);
}

// Turns two start-up preferences off for the run and later puts the saved values back.
// startUpSwitched_ allows the restore only after a save; without it, a call with off false could
// write the members' initial false into the preferences.
void ShrinkRun::switchStartUpChoices(bool off) {
    Prefs* prefs = PrefGetPref();
    if (!prefs)
        return;
    if (off) {
        savedStanding_ = prefs->putStandingOnStart();
        savedRemind_ = prefs->remindOnStart();
        prefs->setPutStandingOnStart(false);
        prefs->setRemindOnStart(false);
        startUpSwitched_ = true;
    } else if (startUpSwitched_) {
        prefs->setPutStandingOnStart(savedStanding_);
        prefs->setRemindOnStart(savedRemind_);
        startUpSwitched_ = false;
    }
    PrefsWriteAll(0);
}

// Every stored object of the entity, a page at a time in the order of their keys: the context holds one
// page, and what reading it faulted in, at a time.
bool forEachStored(store::Context& context, const QString& entity,
                   const std::function<void(const store::ObjectPtr&)>& each) {
    // Each page goes on from the highest key seen: 12,000 objects come as 5,000, 5,000 and 2,000,
    // and the short page ends the loop. With exactly 10,000 objects a third, empty page ends it.
    constexpr int kPage = 5000;
    store::FetchRequest request(entity);
    request.limit = kPage;
    for (;;) {
        store::Error error;
        const std::vector<store::ObjectPtr> page = context.fetch(request, &error);
        // The callback has already had the earlier pages by now, so on false the caller must not
        // use what it gathered.
        if (error.isSet())
            return false;
        for (const store::ObjectPtr& mo : page) {
            request.afterKey = std::max(request.afterKey, mo->objectId().pk);
            each(mo);
        }
        // The page is let go only after all of it has been handed out. The callback must therefore
        // copy what it needs and keep no object pointer.
        context.reset();
        // A key that is not above 0 gives no place to go on from, so the walk ends instead of
        // asking for the same page again.
        if (page.size() < size_t(kPage) || request.afterKey <= 0)
            return true;
    }
}

// Reads the headers and then the lines into plain structs. options_.critDate and addons_ must be
// set by now, because the add-ons' test runs here, while the whole Target is still in memory.
bool ShrinkRun::loadFile() {
    store::Context* context = connection_->managedObjectContext();
    headers_.clear();
    const bool read = forEachStored(*context, QStringLiteral("masters"), [this](const store::ObjectPtr& mo) {
        Master m;
        Master_Entity2Object(*mo, m);
        headers_.push_back(Header{uint32_t(m.recNum), m.transNum, m.date, uint32_t(m.firstTarg)});
    });
    if (!read)
        return false;
    // The order decides who keeps a duplicate number: of two transactions that share one, the
    // lower record number keeps it.
    std::stable_sort(headers_.begin(), headers_.end(),
                     [](const Header& a, const Header& b) { return a.recNum < b.recNum; });
    headerIndex_.reserve(headers_.size());
    for (size_t i = 0; i < headers_.size(); ++i)
        headerIndex_[headers_[i].recNum] = i;
    // The removal reads again what it removes: only what the selection and the summaries weigh is kept.
    return forEachStored(*context, QStringLiteral("targs"), [this](const store::ObjectPtr& mo) {
        auto t = std::make_unique<Target>();
        Target_Entity2Object(*mo, *t);
        Line l;
        l.next = uint32_t(t->nextTarg);
        l.accnt = t->accnt;
        l.item = t->item;
        l.name = t->name;
        l.payItem = t->payItem;
        l.view = t->view;
        l.amount = t->amount;
        l.cleared = t->cleared;
        l.paid = t->paid;
        l.noPost = t->noPost;
        l.toPrint = t->toPrint;
        l.toEmail = t->toEmail;
        l.received = t->received;
        l.receivable = FTargIsReceivable(*t);
        l.majorPayItem = t->majorPayItem;
        l.minorPayItem = t->minorPayItem;
        TFCompanyFileDoc* d = doc();
        // One add-on that answers false is enough to keep the transaction.
        for (const ShrinkAddonProcs& addon : addons_)
            if (addon.targInTossCrit && d && !addon.targInTossCrit(d->connection(), options_.critDate, *t))
                l.addonRetains = true;
        // The key is the line's own record number, which firstTarg and nextTarg refer to. If a
        // number came up twice, emplace would keep the first line read.
        lines_.emplace(uint32_t(mo->value(QStringLiteral("recNum")).toLongLong()), std::move(l));
    });
}

// Makes the transaction numbers unique. The first holder in record order keeps its number, and
// each later holder gets the next value of a counter that is never below a number met so far.
bool ShrinkRun::renumberDuplicates() {
    Prefs* prefs = PrefGetPref();
    uint32_t counter = prefs ? prefs->transNum() : 0;
    std::unordered_map<int32_t, bool> seen;
    std::vector<std::pair<uint32_t, int32_t>> renumbered;
    for (const Header& h : headers_) {
        if (h.transNum > 0 && counter < uint32_t(h.transNum))
            counter = uint32_t(h.transNum) + 1;
        if (h.transNum <= 0)
            continue;
        if (seen.count(h.transNum)) {
            // Starting from a counter of 0, the numbers 5, 5 and 7 go like this: the first 5 lifts
            // the counter to 6, the second 5 becomes 7, and the header that already had 7 becomes
            // 8.
            ++counter;
            renumbered.emplace_back(h.recNum, int32_t(counter));
            // The new number is marked as taken too; otherwise a later header that already bears
            // it would keep it and form a new pair.
            seen[int32_t(counter)] = true;
        } else {
            seen[h.transNum] = true;
        }
        Percent(1);
    }
    if (!renumbered.empty()) {
        // The new numbers have a store transaction of their own, which ends before the selection
        // begins; the removal later uses a separate one.
        store::BeginTransaction(*connection_);
        bool ok = true;
        for (const auto& [recNum, number] : renumbered) {
            Master m;
            // After one failure the short-circuit skips the remaining reads and writes, and the
            // store transaction is then ended with false.
            ok = ok && MasterForRecNum(*connection_, recNum, m, true);
            m.transNum = number;
            ok = ok && MasterWrite(*connection_, recNum, m);
            headers_[headerIndex_[recNum]].transNum = number;
            Percent(1);
        }
        if (!TransEndStoreTransaction(*connection_, ok)) {
            stop("WS_CONDENSE_DUPLICATE_TRANS_NUMS", false);
            return false;
        }
    }
    // The counter can have moved without any duplicate, as when the highest number in the file
    // lies above the stored one.
    if (prefs && counter != prefs->transNum()) {
        prefs->setTransNum(counter);
        PrefsWriteAll(0);
    }
    return true;
}

// The last whole calendar year of the cut-off: its own year when it is December 31.
int lastWholeYear(DateType cutOff) {
    // The result is in GetYear's own terms, which count from 1900. A cut-off of 31 December 2022
    // gives 122, and so does one of 30 June 2023.
    return cutOff.GetMonth() == 12 && cutOff.GetDay() == 31 ? cutOff.GetYear() : cutOff.GetYear() - 1;
}

// Says whether a single line is reason enough to keep its transaction; the first test that matches
// decides. select() calls it only for numbered transactions dated on or before the cut-off.
bool ShrinkRun::lineRetains(const Line& line, const Header& header) {
    if (line.item > 0 && TransServices().itemType(line.item) == kItemTypeInventory) {
        // This changes the closing message. A transaction that stays because of its date does not
        // set it, as its lines are not tested.
        inventoryRetained_ = true;
        return true;
    }
    const Accnt* a = line.accnt > 0 ? ListAccnt(line.accnt) : nullptr;
    if (a && a->special == kSpecialUndepositedFunds && line.cleared != kReconciled)
        return true;
    // A line not yet marked paid on a receivable or payable account is still open, so its
    // transaction is not settled.
    if (a && (a->type == kReceivableType || a->type == kPayableType) && !line.paid)
        return true;
    // Lines that do not post are let through here: they carry nothing to the bank or card balance,
    // so there is nothing to reconcile.
    if (a && (a->type == kBankType || a->type == kCardType) && !line.noPost && line.cleared != kReconciled)
        return true;
    if (line.toPrint || line.toEmail)
        return true;
    if (line.receivable && !line.received)
        return true;
    // Such a line stays until its calendar year lies wholly on or before the cut-off. With a
    // cut-off of 30 June 2023 the last whole year is 2022: a line dated March 2023 stays, while
    // this test lets one dated November 2022 go.
    if (line.view >= 20 && line.view <= 23 && header.date.GetYear() > lastWholeYear(options_.critDate))
        return true;
    return line.addonRetains;
}

// Decides by date, number and lines what stays, then lets retainLinked add what is tied to it. The
// outcome is in retained_ alone: whatever is still false there gets summed up and removed.
bool ShrinkRun::select() {
    uint32_t highest = 0;
    for (const Header& h : headers_)
        highest = std::max(highest, h.recNum);
    // One slot more than the highest record number, so that this number is itself a valid index.
    retained_.assign(size_t(highest) + 1, false);
    std::vector<uint32_t> kept;
    for (const Header& h : headers_) {
        Percent(1);
        bool keep = h.date > options_.critDate;
        if (!keep && h.transNum <= 0) {
            // A header without a number of its own is left as it is.
            DebugPrintf("Condense keeps transaction %u: it has no transaction number\n", h.recNum);
            keep = true;
        }
        uint32_t walked = 0;
        // The count bounds the walk, so a chain that loops back on itself still ends. Testing keep
        // first stops at the first line that retains, and skips the lines altogether for a header
        // that already stays.
        for (uint32_t next = h.firstTarg; !keep && next != 0 && walked++ <= lines_.size();) {
            const auto it = lines_.find(next);
            // A chain that points at a missing line ends there, and the lines met so far decide.
            if (it == lines_.end())
                break;
            keep = lineRetains(it->second, h);
            next = it->second.next;
        }
        if (keep) {
            retained_[h.recNum] = true;
            kept.push_back(h.recNum);
        }
    }
    return retainLinked(std::move(kept));
}

// Keeps every transaction reachable from a kept one through links that are not internal, reading the
// links of each wave of newly kept transactions together.
bool ShrinkRun::retainLinked(std::vector<uint32_t> wave) {
    // The loop ends because a transaction is marked before it joins a wave and so joins only one.
    // If 20 stays and is linked to 10, which is linked to 5, the waves are 20, then 10, then 5.
    while (!wave.empty()) {
        std::vector<uint32_t> next;
        for (const auto& [current, links] : ReadLinksTrans2TransOfMany(*connection_, wave)) {
            if (!links)
                continue;
            for (const std::shared_ptr<Link>& link : *links) {
                if (!link || IsInternalLink(link->type))
                    continue;
                // The current transaction may be at either end of the link, so the neighbour is
                // whichever end it is not. A neighbour of 0, or the transaction itself, leads
                // nowhere.
                const uint32_t other = link->mOne == current ? link->mTwo : link->mOne;
                if (other == 0 || other == current)
                    continue;
                // This also guards the index below: retained_ has no slot for a number above the
                // highest header.
                if (other >= retained_.size() || !headerIndex_.count(other)) {
                    // A link to a transaction that is not there: a damaged file, which a rebuild mends.
                    stop("WS_CONDENSE_SCAN_MASTERS", false);
                    return false;
                }
                if (!retained_[other]) {
                    retained_[other] = true;
                    next.push_back(other);
                }
            }
        }
        wave = std::move(next);
    }
    return true;
}

// Feeds the lines of each transaction that is to go into months_, then turns every month into a
// summary. It needs retained_ in its final state and lines_ still filled, so it runs between
// select and the removal.
bool ShrinkRun::buildSummaries() {
    for (const Header& h : headers_) {
        if (retained_[h.recNum])
            continue;
        uint32_t walked = 0;
        for (uint32_t next = h.firstTarg; next != 0 && walked++ <= lines_.size();) {
            const auto it = lines_.find(next);
            if (it == lines_.end())
                break;
            const Line& l = it->second;
            // A line that does not post carries nothing to the balances; the lines after it still do.
            if (!l.noPost) {
                // addLine takes a Target, so the fields kept in Line are copied back into one.
                Target line;
                line.accnt = l.accnt;
                line.item = l.item;
                line.name = l.name;
                line.payItem = l.payItem;
                line.amount = l.amount;
                line.majorPayItem = l.majorPayItem;
                line.minorPayItem = l.minorPayItem;
                months_.addLine(line, h.date);
            }
            next = l.next;
        }
    }
    // With no lines gathered there is nothing to sum up, but the run still goes on to the removal.
    if (months_.lCount() == 0)
        return true;
    for (int32_t m = 0; m < months_.range(); ++m) {
        std::unique_ptr<TEditType> summary = months_.summaryOf(*connection_, m);
        if (!summary)
            return false;
        const TransType& t = *summary->newT;
        // A summary that ends at its first line with an amount there has nothing to balance it.
        // The run stops now, while the file still holds its transactions.
        if (t.lastTarg == 1 && !IsZero(t.targs[1].amount)) {
            TF_ERROR(kErrUnbalancedSummary, m, 1);
            InfoMsg(kInfos, kUnbalanced);
            // The empty step records that the message above has been shown. runGiven still sees a
            // stop and answers false.
            stopped_ = Stop{};
            return false;
        }
        summaries_.push_back(std::move(summary));
        Percent(1);
    }
    return true;
}

bool ShrinkRun::removeAndRecord() {
    // Item history is still off when this method returns. rebuild() turns it on again, and if that
    // is not reached, runGiven or the Restoration in run() does.
    ItemHistDisable();
    store::BeginTransaction(*connection_);
    bool ok = true;
    std::vector<uint32_t> removed;
    // The links of all departing transactions are dealt with in a first pass, before the first
    // RemoveTrans in the second.
    for (const Header& h : headers_) {
        if (retained_[h.recNum])
            continue;
        LinkList links;
        ReadLinksTarg2Trans(*connection_, h.recNum, links, kAllLinkTypes);
        for (const std::shared_ptr<Link>& link : links)
            if (link)
                RemoveLink(*connection_, *link);
        removed.push_back(h.recNum);
        Percent(2);
    }
    for (uint32_t recNum : removed) {
        // One failure skips the removals and recordings that are left, and the store transaction
        // is then ended with false.
        ok = ok && RemoveTrans(*connection_, recNum);
        Percent(1);
    }
    // A result of 0 or less counts as a failure and takes the removals down with it, since
    // removing without recording would shift the balances.
    for (std::unique_ptr<TEditType>& summary : summaries_)
        ok = ok && RecordTransKeepDefDate(*connection_, *summary, false) > 0;
    if (!TransEndStoreTransaction(*connection_, ok)) {
        stop("WS_CONDENSE_TRANSACTIONS", false);
        return false;
    }
    return true;
}

// Runs after the removal has committed, so the stops here report the file as changed. The add-ons,
// the year-to-date step and the W-2 step each have a store transaction of their own: what one has
// committed stays when a later one fails.
bool ShrinkRun::purges() {
    TFCompanyFileDoc* d = doc();
    if (!d)
        return false;
    store::TFCoreDataAccess& c = d->connection();
    for (const ShrinkAddonProcs& addon : addons_) {
        store::BeginTransaction(c);
        const bool ok = !addon.purge || addon.purge(c, options_.critDate);
        // The transaction is ended in either case, also after the add-on has refused. Both the
        // error from ending it and the add-on's own answer count as failure.
        if (store::EndTransaction(c, ok).isSet() || !ok) {
            stop("WS_CONDENSE_TRANSACTIONS", true);
            return false;
        }
    }
    Percent(1, localized("WS_PURGING_LISTS"));
    std::vector<EdListPurge> purges = EdListMakePurges();
    if (options_.purgeOtherLists) {
        for (int slot = 1; slot < kEdListTableSize; ++slot)
            purges[size_t(slot)].setPurgeList(true);
        // These lists are taken out again after the loop has switched everything on. Accounts,
        // items, to-dos and payroll items follow their own options below, and the other three stay
        // off.
        for (int16_t off : {kAccntsListID, kItemsListID, kEmployeesListID, kMemTransListID, kMemRptsListID,
                            kToDoListID, kPayItemsListID})
            purges[size_t(off)].setPurgeList(false);
    }
    if (options_.purgeCustList || options_.purgeVendList || options_.purgePayeeList ||
        options_.purgeEmpList) {
        EdListPurge& names = purges[size_t(kNamesListID)];
        names.setPurgeList(true);
        // Keeps the low 12 bits and sets one bit above them for each chosen kind of name. With
        // purgeCustList and purgeVendList on and low bits of 0x001, the value becomes 0xC001.
        names.setMiscLong((names.miscLong() & 0xFFF) | (options_.purgeCustList ? 0x8000 : 0) |
                          (options_.purgeVendList ? 0x4000 : 0) | (options_.purgeEmpList ? 0x2000 : 0) |
                          (options_.purgePayeeList ? 0x1000 : 0));
    }
    // These four are set without a condition, so a list's own option overrides whatever was set
    // for it above.
    purges[size_t(kItemsListID)].setPurgeList(options_.purgeItemList);
    purges[size_t(kAccntsListID)].setPurgeList(options_.purgeAccntList);
    purges[size_t(kToDoListID)].setPurgeList(options_.purgeToDoList);
    purges[size_t(kPayItemsListID)].setPurgeList(options_.purgePayItemList);
    std::unique_ptr<EdListConnection> lists = EdListCurrentStore()->newEditConnection();
    if (!EdListPurgeLists(lists.get(), purges, options_.critDate)) {
        stop("WS_PURGING_LISTS", true);
        return false;
    }
    store::BeginTransaction(c);
    const bool ytd = TFPPurgeOldYTD(c, options_.critDate) != 0;
    if (store::EndTransaction(c, ytd).isSet() || !ytd) {
        stop("WS_PURGING_LISTS", true);
        return false;
    }
    if (options_.purgeAuditTrail) {
        Percent(1, localized("WS_PURGING_AUDIT_TRAILS"));
        AuditDict* dict = CompanyAuditDict();
        if (!AuditPurgeAll(c) || !dict || !dict->purge(c)) {
            stop("WS_PURGING_AUDIT_TRAILS", true);
            return false;
        }
    }
    store::BeginTransaction(c);
    // GetYear counts from 1900, while this call is given the full year: 122 becomes 2022.
    const bool w2 = DeleteAllW2Adjustments(c, int16_t(options_.critDate.GetYear() + 1900));
    if (store::EndTransaction(c, w2).isSet() || !w2) {
        stop("WS_PURGING_LISTS", true);
        return false;
    }
    return true;
}

// The removal ran with item history off, so the history is turned on and regenerated from what is
// left before the file is verified.
bool ShrinkRun::rebuild() {
    ItemHistEnable();
    TFCompanyFileDoc* d = doc();
    if (!d || !ItemHistRegenAll(d->connection())) {
        stop("WS_FINISHCONDENSE", true);
        return false;
    }
    Percent(1, localized("WS_FINISHCONDENSE"));
    const QString note = QStringLiteral(" %1").arg(DateToNSString(options_.critDate));
    // A quiet rebuild that found something mends it and answers false: condense itself is done either way.
    maintenance::TFVerify verify;
    verify.VerifyFixData(false, kVersionHistoryIndex, note, true, QStringLiteral("WS_FINISHCONDENSE"));
    return true;
}

// Takes the caller's options as they are, without the tests of the options window. The start-up
// preferences and the validation default are left alone.
bool ShrinkRun::runGiven(const ShrinkOptions& options) {
    TFCompanyFileDoc* d = doc();
    if (!d || !TEJShrinkInit(d->connection(), addons_))
        return false;
    options_ = options;
    if (!prepareMonths())
        return false;
    ItemHistEnable();
    protectedRun(false);
    // protectedRun(false) does not reach rebuild(), which would have turned item history on again.
    ItemHistEnable();
    return !stopped_;
}

// The part common to both entries. Each step needs the results of the earlier ones, so the first
// that fails ends the run.
void ShrinkRun::protectedRun(bool rebuildAndTell) {
    connection_ = store::TFCoreDataAccessHelper::newEditConnection();
    if (!loadFile()) {
        stop("WS_CONDENSE_SCAN_MASTERS", false);
        return;
    }
    SetWorkingTitle(localized("WS_CONDENSE_DUPLICATE_TRANS_NUMS"));
    if (!renumberDuplicates())
        return;
    Percent(0, localized("WS_CONDENSE_SCAN_MASTERS"));
    if (!select())
        return;
    Percent(0, localized("WS_CONSOLIDATE_TRANSACTIONS"));
    if (!buildSummaries())
        return;
    Percent(0, localized("WS_CONDENSE_TRANSACTIONS"));
    // The removal holds every removed object until its commit: what the reading kept goes first, the
    // lines and the pages the file's cache holds of them (the removal reads again what it removes).
    std::unordered_map<uint32_t, Line>().swap(lines_);
    // Swapping with an empty temporary gives the memory back, where clear() could keep the
    // buckets. headers_ and retained_ stay, because the removal reads them.
    std::unordered_map<uint32_t, size_t>().swap(headerIndex_);
    const std::shared_ptr<store::Store> file = doc() ? doc()->store() : nullptr;
    store::Error ignored;
    // The removed objects are what the removal needs in memory; the file's cache of the pages it changes
    // (the zeroing of deleted content reads and writes more of them) is held at a quarter meanwhile.
    if (file) {
        file->exec("PRAGMA shrink_memory", &ignored);
        // The division suits both forms of SQLite's cache_size: 8000 pages become 2000, and
        // -64000, a size in KiB, becomes -16000.
        file->exec("PRAGMA cache_size=" + QByteArray::number(file->options().cacheSize / 4), &ignored);
    }
    // The result is held until the cache has its full size again, so a failed removal restores it
    // too.
    const bool removed = removeAndRecord();
    if (file)
        file->exec("PRAGMA cache_size=" + QByteArray::number(file->options().cacheSize), &ignored);
    if (!removed)
        return;
    // The purges write through the document's connection, so the run first gives up its hold on
    // the edit connection.
    connection_.reset();
    // When runGiven is the caller the second test ends the run here, after the purges.
    if (!purges() || !rebuildAndTell || !rebuild())
        return;
    InfoMsg(kInfos, inventoryRetained_ ? kCondensedWithInventory : kCondensed);
}

// Puts back what the run switched off, on every way out.
class Restoration {
public:
    // The function runs as the scope closes, so it may refer only to things that outlive this
    // object, such as locals declared before it.
    explicit Restoration(std::function<void()> restore) : restore_(std::move(restore)) {}
    ~Restoration() { restore_(); }
    // A copy would run the restore function a second time.
    Restoration(const Restoration&) = delete;
    Restoration& operator=(const Restoration&) = delete;

private:
    std::function<void()> restore_;
};

// Up to the backup and the second test for room, a return leaves no setting to put back. From
// switchStartUpChoices on, settings change, and the Restoration object undoes that.
void ShrinkRun::run() {
    // This is only a notice: the run goes on and tries to close the windows itself. A window that
    // stays open ends it.
    if (Util::AnyWindowsOpen())
        TFWarnMsg(kWindowsOpen);
    if (!CloseAllWindows(true, true, false)) {
        TFWarnMsg(kWindowWontClose);
        return;
    }
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    const QVariant validation = defaults.objectForKey(store::kShouldDoCoreDataValidationDefault);
    if (!prepare() || !roomFor(kNoRoomBeforeBackup) || !backUp() || !roomFor(kNoRoomAfterBackup))
        return;
    // Everything below works on the company as it is now: the open one, and none when it has gone.
    if (!doc())
        return;
    switchStartUpChoices(true);
    DoWorking(std::max<qint64>(progressTotal(), 1), kProgressShownNoCancel, localized("WS_CONDENSINGDATA"));
    Percent(0, localized("WS_CONDENSINGDATA"));
    {
        TFCompanyFileDoc* d = doc();
        const bool wasUtility = d->isUtilityConnection();
        // Built before the two settings below change, so that however protectedRun returns they
        // are put back. It asks for the document again, because the one held in d may be gone by
        // then.
        Restoration restore([&] {
            if (TFCompanyFileDoc* now = doc())
                now->setIsUtilityConnection(wasUtility);
            ItemHistEnable();
            switchStartUpChoices(false);
            if (validation.isValid())
                defaults.setObject(store::kShouldDoCoreDataValidationDefault, validation);
            SetWorkingTitle(QString());
            EndWorking();
        });
        defaults.setObject(store::kShouldDoCoreDataValidationDefault, false);
        d->setIsUtilityConnection(true);
        protectedRun(true);
    }
    // The block above has closed by now, so the progress display has ended and the settings are
    // back before this message appears.
    if (stopped_ && !stopped_->step.isEmpty())
        InfoMsg(kInfos, GetIndNSString(kInfos, kStopped)
                            .arg(stopped_->step, GetIndNSString(kInfos, stopped_->changed ? 30 : 29)));
}

// With no current user anyone may condense; otherwise the right to edit transactions decides.
bool userMayCondense() {
    const UsersMgr& users = UsersMgr::sharedInstance();
    return !users.currentUser() || users.currentUserMay(RightArea::TransactionAction, kTransActionEdit);
}

} // namespace

// One instance, created on first use, serves the whole program. Both functions start empty, and
// roomFor and backUp then turn to GlueDiskFreeSpace and DoBackup.
ShrinkServices& shrinkServices() {
    static ShrinkServices services;
    return services;
}

void DoShrink() {
    if (!userMayCondense()) {
        InfoMsg(kInfos, kNotAllowed);
        return;
    }
    // The command could be chosen again while a run shows its windows; the flag makes such a
    // second call return at once.
    static bool running = false;
    if (running || !TFCompanyFileDoc::currentCompanyDoc())
        return;
    running = true;
    ShrinkRun run;
    run.run();
    running = false;
}

bool CondenseWithOptions(const ShrinkOptions& options) {
    // Each call has a ShrinkRun of its own, so no state or stop reason carries over from an
    // earlier run.
    ShrinkRun run;
    return run.runGiven(options);
}

// The audit trail is installed here as well, so leaving this call out would drop more than the
// command.
void InstallCondense() {
    MenuCommandHandlers::shared().setHandler(QStringLiteral("DoShrink"), [](int32_t) { DoShrink(); });
    SetCondenseDeleteConfirmation(ConfirmCondenseDelete);
    InstallAuditTrail();
}
