#pragma once

// Building a new company out of a personal-finance data file: its accounts, its income and expense
// categories as accounts, classes, budgets, register transactions (transfers once, splits, compensating
// transactions where a side is missing), check counters, and memorized and scheduled transactions. Runs
// on the import's connection inside the caller's one store transaction; any failure sets `abort`, and
// the caller then throws the new company away.

#include "exchange/ImportCommand.h"
#include "exchange/PersonalFinanceFile.h"
#include "exchange/PersonalFinanceSupport.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

class EdListConnection;
class TEditType;
class Target;
struct MTransEdit;

namespace exchange {

// What the import asks of the user; each unset member answers as a user who goes on would.
struct PFImportQuestions {
    // The asset accounts that hold receivables: false to stop; the chosen accounts in `chosen`.
    std::function<bool(const std::vector<std::pair<int16_t, QString>>& assets, std::vector<int16_t>& chosen)>
        receivableAccounts;
    // Progress: a step begins (title key and total), advances, ends; `advance` answers false when stopped.
    std::function<void(const QString& titleKey, qint64 total)> begin;
    std::function<bool(qint64 by)> advance;
    std::function<void()> end;
};

class PFImport {
public:
    PFImport(EdListConnection* connection, PFDataFile& data, const PFResources& resources);
    ~PFImport();

    PFImportQuestions questions;
    // A failure injected by tests: the step of that name fails as a store write would.
    QString failAt;

    // The lists, the transactions, the check counters and the memorized transactions, in order. False
    // when the import must end; `abort` then says whether the new company is to be thrown away.
    bool run();
    bool abort() const { return company_.abort; }
    // Whether the user stopped it (a progress window's stop, the receivables question cancelled).
    bool stoppedByUser() const { return stopped_; }
    uint16_t notices() const { return notices_; }
    void addNotice(uint16_t flag) { notices_ |= flag; }
    int refused() const { return company_.refused(); }
    int recorded() const { return company_.recorded(); }
    PFCompany& company() { return company_; }
    bool hasClasses() const { return classes_.size() > 0; }

    // ---- The steps, in the order run() takes them
    bool putAccounts();
    bool putCategories();
    bool putReceivables();
    bool putClasses();
    bool putBudgets();
    bool putTransactions();
    bool putCheckCounters();
    bool putGroups();
    bool putMemorized();
    bool putScheduled();

private:
    // A read the file's checks should have made safe failed: reported to the error handler, the import
    // ends. False.
    bool readFailed(int32_t what);
    struct XQuery {
        uint32_t ownCategory = 0;
        int64_t amount = 0; // a sum of splits may pass the file's 32 bits
        uint16_t key = 0;
        uint16_t clas = 0;
        uint8_t tag = 0;
        DateType date;
        bool repeat = false;
    };
    bool fail(const char* step);
    bool progress(qint64 by);
    bool step(const char* titleKey, qint64 total, const std::function<bool()>& body);
    // Every record of the list `type` in its index's order, a progress step each, under the step's title;
    // `each` answers false to stop the import.
    bool eachRecord(uint32_t type, const char* titleKey,
                    const std::function<bool(uint16_t, std::span<const uint8_t>)>& each);

    // Id tables.
    int16_t acct2Pelora(uint16_t category);
    int16_t proj2Pelora(uint16_t clas) const;
    uint16_t cat2AcctRef(uint16_t category) const;
    uint16_t acct2CatRef(uint8_t number, uint8_t type);
    std::span<const uint8_t> category(uint16_t number) const;

    // Transactions.
    bool oneTransaction(uint32_t n, const PFRecord& r);
    bool hasTransfer(const PFRecord& r);
    int findX(const XQuery& q, PFRecord& other);
    int getTransX(const PFRecord& r, PFRecord& other);
    bool getSplits(const PFRecord& r, std::vector<PFSplit>& out);
    std::unique_ptr<TEditType> newEdit(const PFRecord& r, const PFRecord* other);
    bool fillRegLine(TEditType& e, int16_t line, const PFRecord& r);
    bool putNameAddress(int16_t& name, const PFRecord& r, int16_t account);
    bool twoSided(const PFRecord& r, const PFRecord* other);
    bool putParent(const PFRecord& r);
    bool putInvestment(const PFRecord& r);
    bool putInvXTrans(const PFRecord& r, const PFRecord* other, int mode);
    bool putInvRest(const PFRecord& r, bool withTransferLine);
    void invXLine(Target& line, const PFRecord& r, bool ownSide);
    bool compensate(uint16_t category, int32_t amount, const PFRecord& r, int memoIndex);
    bool isMarked(uint16_t serial) const { return serial < marked_.size() && marked_[serial]; }
    void mark(uint16_t serial) {
        if (serial < marked_.size())
            marked_[serial] = true;
    }
    uint16_t ownCategory(const PFRecord& r) { return acct2CatRef(r.acctNum, r.acctType); }

    // Memorized transactions.
    struct MemTx {
        uint16_t sourceCat = 0;
        int32_t checkNum = 0;
        uint8_t flags = 0;
        uint16_t address = 0;
        QString checkText, payee, memo;
        std::vector<PFSplit> splits; // amount in cents; memo as text in memos
        std::vector<QString> memos;
        size_t length = 0;
    };
    bool readMemTx(std::span<const uint8_t> rec, MemTx& out) const;
    std::unique_ptr<TEditType> memTrans(const MemTx& m);
    bool saveMemorized(const QString& name, TEditType* edit, int16_t freq, int16_t enterType,
                       const std::function<void(MTransEdit&)>& more, int16_t parent = 0,
                       int16_t* saved = nullptr);

    PFCompany company_;
    PFDataFile& data_;
    PFLists lists_;
    std::vector<PFDirEntry> directory_;
    std::vector<PFIndexEntry> accountIndex_;
    MapTable accntTable_, acct2CatTable_, projTable_;
    Array usedMemTrans_;
    std::vector<bool> marked_;
    std::vector<uint16_t> classes_;
    uint16_t notices_ = 0;
    bool stopped_ = false;
    // The transfer index of each account, read once.
    std::map<uint16_t, std::vector<PFXEntry>> xEntries_;
};

} // namespace exchange
