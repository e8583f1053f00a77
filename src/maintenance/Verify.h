#pragma once

// Verify and rebuild: one run reads the whole company file for damage; a rebuild also mends what has a
// defined correction. Findings go to the debug log, "** Corrected **" after each correction.

#include <QDateTime>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app/document/CompanyOpenClose.h"
#include "store/salvage/Salvage.h"

namespace store {
class Context;
class Decimal;
class Store;
class TFCoreDataAccess;
} // namespace store

class BalType;
class Item;
class FTimeActivityFType;
class VehicleTrip;
class TFCompanyFileDoc;
class EdListConnection;
class EdListType;

namespace maintenance {

// What the backup before a rebuild answers.
struct BackupOutcome {
    bool written = false;   // an archive was written
    bool cancelled = false; // the user cancelled the file dialog
};

// The services above this area that a run uses; the program fills them in at start-up, tests their own.
struct VerifyServices {
    // The Back Up command, with its file dialog (no preset file, default options).
    std::function<BackupOutcome()> backup;
    // The year-to-date balances of the employees against their paychecks (TFPCompareYTDEmpBal); true when
    // one was wrong (and, with fix, mended). A difference counts as a problem of a verify only.
    std::function<bool(store::TFCoreDataAccess& connection, bool fix)> compareYTDEmpBal;
    // The trips' own write (VehicleTripDBWrite), dated by the trip's end; without it trips are only reported.
    std::function<bool(store::TFCoreDataAccess& connection, const VehicleTrip& trip,
                       const QDateTime& endDate)>
        writeTrip;
};
VerifyServices& verifyServices();

class TFVerify {
public:
    TFVerify();
    ~TFVerify();
    TFVerify(const TFVerify&) = delete;
    TFVerify& operator=(const TFVerify&) = delete;

    // The Verify Data command.
    void DoVerify(bool fix, bool quiet);
    // The Rebuild Data command.
    void DoVerifyFixData(bool askForBackup, int16_t messageIndex, const QString& note, bool quiet);
    // A rebuild with the backup question and the version-history entry.
    bool VerifyFixData(bool askForBackup, int16_t messageIndex, const QString& note, bool quiet,
                       const QString& titleKey = QString());
    // The worker: true when the run was neither refused nor cancelled and found nothing at the end.
    bool VerifyData(bool fix, bool quiet, const QString& titleKey = QString());
    bool OkayToRebuild(bool askForBackup);
    // The rebuild's checks on the open company, a copy just rebuilt from a damaged file: what they came to,
    // in a sentence for the message's summary and whole for its details.
    CompanyShellHooks::RebuiltCopyChecks CheckRebuiltCopy();

    void setActivityMsg(const QString& message, bool noStep, uint32_t count);
    // Highest record number of the entity; 0 when it has none.
    uint32_t GetMaxRecNum(const QString& entity) const;

    // The checks; each answers whether it found damage (in a rebuild, as its own comment says).
    bool FindBrokenRelationships(bool fix);
    bool RepairTargetsBeforeItems(bool fix);
    bool VerifyNames(bool fix);
    // Counts the texts a rebuild cut on one name (the rule's log line, the length kept) for the message.
    void noteNameTextsCut(const std::map<int16_t, int>& cut);
    bool VerifyAccnts(bool fix);
    bool VerifyItems(bool fix);
    // The accounts the relationship check cut from the item (key `pk`) given the special account of their
    // kind; true when one was given.
    bool giveItemAccounts(Item& item, qint64 pk);
    bool inventoryHistoryIsSound(int16_t item, bool fix);
    bool VerifyInventoryHistories(bool fix);
    bool VerifyPayItems(bool fix);
    bool givePayItemAccount(int16_t& account, uint8_t kind);
    bool giveItemAgency(Item& item);
    bool VerifyProjs(bool fix);
    bool VerifyNTypes(bool fix);
    bool VerifyMemorizedTransactions(bool fix);
    // The chain of one memorized transaction's lines from its header (the memorized headers and lines read
    // once); true when it was broken (and, in a rebuild, the memorized transaction removed).
    struct MemorizedChains;
    bool VerifyMemTx(uint32_t header, bool fix, const MemorizedChains& chains);
    bool VerifyOrphanedMemTxs(const QSet<uint32_t>& goodHeaders, bool fix);
    // The lines of the memorized transactions kept whose account the relationship check cut given the
    // account a balancing line of their amount takes.
    void giveMemorizedLinesAccounts(const QSet<uint32_t>& goodHeaders, const MemorizedChains& chains);
    // The special kind of the account the chart keeps for a line's role in its transaction (receivables,
    // payables, sales tax payable, payments awaiting deposit ...); 0 where its role names none.
    struct LineRole {
        int16_t view = 0;
        bool isSource = false, isDiscount = false, isTaxLine = false, depositLinked = false;
    };
    static uint8_t RoleAccountKind(const LineRole& line);
    bool VerifyMasters(bool fix);
    // The default sales-tax vendor's record number, made when the names list has none; -1 when it cannot
    // be had.
    int32_t RebuildSalesTaxVendorName();
    bool VerifyTargets(bool fix);
    bool VerifyPrefs();
    bool VerifyEdListDisplayIndexes(bool fix);
    // Makes the list in memory hold every record number the store has.
    void growListToStore(int16_t listId, const char* entity);
    // True when the list's display order is sound; a rebuild mends it.
    bool ValidateEdListMainIndex(EdListConnection& connection, EdListType& list, bool plural, bool fix);
    bool VerifyLinks(bool fix);
    // Give a link's amount back to the open balances of a line's source line and of the line itself.
    void VerifyFixupSrcTargOpenBalance(uint32_t line, const BalType& amount, int16_t type);
    void VerifyFixupTargOpenBalance(uint32_t line, const BalType& amount, int16_t type);
    bool VerifyTrans(bool fix);
    // Records one line for the difference on the special account; true when it was recorded.
    bool VerifyBalanceTrans(uint32_t header, const store::Decimal& difference);
    bool VerifyAccntBals(bool fix);
    bool VerifyNameBals(bool fix);
    // The time activities, all of them; true when one had a problem (the billing status aside).
    bool VerifyTimeRecords(bool fix);
    bool VerifyMileageRecords(bool fix);
    bool VerifyCINextRecord(bool fix);

    // The reason the last rebuild's store transaction did not commit; empty when it did.
    const QString& commitFailure() const { return m_commitFailure; }

    store::TFCoreDataAccess& connection() const { return *m_connection; }
    store::Context& context() const;
    store::Store& storeOf() const;

    // What a rebuild's salvage of damaged pages could not give; none when the file needed none.
    const std::optional<store::SalvageReport>& salvage() const { return m_salvage; }

    // What the last rebuild's checks changed in the rows they kept (lines and items given an account for
    // the one they lost, payees cleared, balancing lines, texts cut), in a sentence; empty for nothing.
    QString changedText() const;
    struct Changes;

private:
    // The checks of one run, with the check of the file's pages beside them where it was not done before.
    bool checkRecords(bool fix, bool quiet, const QString& titleKey);
    // Salvages the damaged pages into a new file that takes the damaged one's place; false when it could not.
    bool salvagePages(const store::Error& pages);
    struct PageCheck;
    // Whether the rebuild's repairs may go into the file: waits for the page check, if it still runs.
    bool pagesAllowWrites();
    bool pagesFoundDamaged() const;
    // The company opened again on `path`; a damaged file that the salvage could not replace, as it is.
    bool reopenCompany(const QString& path, bool damaged = false);
    void showSalvage();
    // The transactions (by key, with their numbers) and lines the open file holds: what the checks after a
    // salvage removed is told beside what the damaged pages took.
    struct RowsHeld;
    RowsHeld rowsHeld() const;
    // With `brief`, how many of each without the transactions' numbers.
    QString removedSince(const RowsHeld& before, bool brief = false) const;
    // What the checks removed since `before` (when given) and changed, for a message's summary and details.
    CompanyShellHooks::RebuiltCopyChecks checksSaid(const RowsHeld* before) const;
    void noteRebuildInHistory(int16_t messageIndex, const QString& note);
    bool runChecks(bool fix);
    bool endStoreTransaction(bool fix);
    void showOutcome(bool fix, bool quiet, bool* problem);

    // The line sums of one run, shared by the account and name checks.
    struct BalanceTotals;
    struct ChainWalk;
    void progressOnly(const QString& activity, const char* entity);
    struct LinkLog;
    struct TimeVisit;
    int TimeRecVisitVerify(store::TFCoreDataAccess& connection, int32_t recNum, FTimeActivityFType& activity,
                           TimeVisit& visit);
    void repairLink(const struct LinkRow& row);
    void sumBalances();
    std::vector<struct StoredBalance> balancesOf(const char* entity);
    std::shared_ptr<BalanceTotals> m_totals;
    QString m_activity;
    TFCompanyFileDoc* m_doc = nullptr;
    store::TFCoreDataAccess* m_connection = nullptr;
    QString m_commitFailure;
    std::optional<store::SalvageReport> m_salvage;
    QString m_damagedAside;
    std::shared_ptr<RowsHeld> m_beforeChecks; // what the salvaged file held before its checks ran
    CompanyShellHooks::RebuiltCopyChecks m_checksAfterSalvage;
    std::shared_ptr<Changes> m_changes; // the last rebuild's, from its relationship check on
    bool m_pagesSalvaged = false;       // the rebuild salvaged the pages before its checks
    std::unique_ptr<PageCheck> m_pageCheck;
    std::optional<store::Error> m_pageDamage; // found by a rebuild's page check: the file is salvaged
    // A rebuild renumbered or removed memorized transactions in the store: their list's order in memory
    // follows only once the change is committed.
    bool m_memorizedChanged = false;
    // The default sales-tax vendor once this run found or made it.
    int32_t m_salesTaxVendor = 0;
};

// Registers the two menu handlers ("TFVerify", "TFVerifyFix") and the checks of a rebuilt copy.
void InstallVerifyCommands();

// Whether a run is going on (a nested call answers false at once).
bool VerifyIsRunning();

} // namespace maintenance
