/*
 * Converts a personal finance data file into accounts, classes, budgets, transactions and
 * memorized transactions of a company. run() loads the directory and account index and then works
 * through the steps in a fixed order, because later steps translate file numbers through tables
 * that earlier ones filled: accntTable_, acct2CatTable_ and projTable_. A transfer that the file
 * records in two accounts becomes one transaction: findX looks for the partner, and marks kept by
 * serial stop it from being written again. Failures travel as false returns together with
 * company_.abort, and stopped_ tells a cancel by the user from an error.
 */
#include "exchange/PersonalFinanceImport.h"

#include "core/base/DateType.h"
#include "core/base/ErrorHandler.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListCrit.h"
#include "lists/engine/EdListEdit.h"
#include "lists/engine/EdListStore.h"
#include "lists/kinds/EdListAccnt.h"
#include "lists/kinds/EdListMTrans.h"
#include "records/SettingsRecords.h"
#include "reports/axes/Budgets.h"
#include "transactions/engine/TransType.h"

#include <QDate>

#include <algorithm>
#include <set>

namespace exchange {

namespace {

// The category list is the one that has to exist: putCategories and acct2CatRef abort when its
// index is missing, while lists walked through eachRecord may be absent.
constexpr uint32_t kMCAT = PFType("MCAT");
constexpr uint32_t kMCLS = PFType("MCLS");
constexpr uint32_t kMHBD = PFType("MHBD");
constexpr uint32_t kMGRP = PFType("MGRP");
constexpr uint32_t kMMTX = PFType("MMTX");
constexpr uint32_t kMSCD = PFType("MSCD");
constexpr uint32_t kMADR = PFType("MADR");

// Used in two places that must agree: findX accepts an investment entry as a transfer partner by
// this test, and putInvestment uses it to decide whether a partner is looked for at all.
bool isTransferAction(uint8_t a) {
    static const std::set<uint8_t> kActions{2, 4, 6, 8, 18, 22, 23, 26, 27};
    return kActions.count(a) != 0;
}

// File types 1, 2, 5 and 6 share the other current asset type. Anything above 6 gives -1, on which
// putAccounts aborts the import.
int16_t mappedAccountType(uint8_t fileType) {
    switch (fileType) {
    case 0:
        return kAccntBank;
    case 3:
        return kAccntCreditCard;
    case 4:
        return kAccntOtherCurrentLiab;
    default:
        return fileType <= 6 ? int16_t(kAccntOtherCurrentAsset) : int16_t(-1);
    }
}

// Codes 6 and 7 both become monthly. Codes 0, 1 and anything above 10 mean no frequency, which
// putGroups takes as a sign to leave the dates unset.
int16_t mappedFreq(uint32_t code) {
    switch (code) {
    case 2:
        return kMTransFreqWeekly;
    case 3:
        return kMTransFreqTwoWeeks;
    case 4:
        return kMTransFreqTwiceMonthly;
    case 5:
        return kMTransFreqFourWeeks;
    case 6:
    case 7:
        return kMTransFreqMonthly;
    case 8:
        return kMTransFreqQuarterly;
    case 9:
        return kMTransFreqHalfYearly;
    case 10:
        return kMTransFreqYearly;
    default:
        return kMTransFreqNone;
    }
}

// Two flag bits decide the state: neither set gives 1, the 4 bit alone gives 2, and the 2 bit
// gives 0 whether or not the 4 bit is there. Flags 0x24, for instance, reduce to 4 and give 2.
uint8_t clearedOf(uint8_t flags) {
    const int bits = flags & 6;
    return bits == 0 ? 1 : bits == 4 ? 2 : 0;
}

// A date that has no valid QDate comes back unchanged instead of being shifted.
DateType plusDays(DateType d, int days) {
    const QDate q = DateToQDate(d);
    return q.isValid() ? DateFromQDate(q.addDays(days)) : d;
}

} // namespace

// The layout is passed to lists_ here, once, so the data file must already know whether it is in
// the older layout when the import is constructed.
PFImport::PFImport(EdListConnection* connection, PFDataFile& data, const PFResources& resources)
    : company_(connection), data_(data), lists_(resources, data.olderLayout()) {}

PFImport::~PFImport() = default;

// Returns true and raises the abort flag when failAt names this step, so the caller runs through
// its ordinary failure path. With any other value it changes nothing.
bool PFImport::fail(const char* stepName) {
    if (failAt == QLatin1String(stepName)) {
        company_.abort = true;
        return true;
    }
    return false;
}

// The result is false on purpose, so that a caller can report, abort and leave with a single
// return statement.
bool PFImport::readFailed(int32_t what) {
    TF_ERROR(kPFReadFailed, what, 1);
    company_.abort = true;
    return false;
}

// Without an advance callback the import simply goes on. A callback that answers false is a
// cancel, which sets stopped_ besides the abort flag so the two outcomes can be told apart
// afterwards.
bool PFImport::progress(qint64 by) {
    if (questions.advance && !questions.advance(by)) {
        stopped_ = true;
        company_.abort = true;
        return false;
    }
    return true;
}

// The end callback runs after a failed body too, so a begin is matched by its end when the body
// returns false.
bool PFImport::step(const char* titleKey, qint64 total, const std::function<bool()>& body) {
    if (questions.begin)
        questions.begin(QString::fromLatin1(titleKey), total);
    // The result of the body is not enough by itself: helpers such as acct2CatRef can raise the
    // abort flag and still return an ordinary value.
    const bool ok = body() && !company_.abort;
    if (questions.end)
        questions.end();
    return ok;
}

// Progress is advanced before the callback sees the record, so skipped records count as well. The
// span comes straight from the list, and the callbacks check its size themselves before they use
// it.
bool PFImport::eachRecord(uint32_t type, const char* titleKey,
                          const std::function<bool(uint16_t, std::span<const uint8_t>)>& each) {
    const std::optional<std::vector<uint16_t>> index = lists_.index(type);
    if (!index)
        return true; // the file keeps no such list
    return step(titleKey, qint64(index->size()), [&] {
        for (uint16_t n : *index) {
            if (!progress(1) || !each(n, lists_.record(type, n)))
                return false;
        }
        return true;
    });
}

bool PFImport::run() {
    if (!data_.readDirectory(directory_))
        return readFailed(31);
    if (!data_.readAccountIndex(accountIndex_))
        return readFailed(1);
    // Marks are indexed by record serial and have to be sized before the first transaction is
    // examined; callers compare a serial with the same count before asking for its mark.
    marked_.assign(data_.header().transcount, false);
    // The order matters. Categories find their parents through the table that accounts start,
    // receivable types must be settled before transactions choose names and line order by them,
    // and classes must exist before transactions refer to them. Groups precede the plain memorized
    // transactions, which skip the members that groups have used. The first step that fails ends
    // the chain.
    return putAccounts() && putCategories() && putReceivables() && putClasses() && putBudgets() &&
           putTransactions() && putCheckCounters() && putGroups() && putMemorized() && putScheduled();
}

// ---- Id tables

std::span<const uint8_t> PFImport::category(uint16_t number) const {
    return lists_.record(kMCAT, number);
}

// Turns a category number into the key of the account it stands for, with the account type in the
// high byte and the number in the low byte: type 3, number 2 gives 0x0302, or 770. Income and
// expense categories (kinds 1 and 2) stand for no account and give 0. Callers read a key from 1 to
// 4095 as an account reference.
uint16_t PFImport::cat2AcctRef(uint16_t cat) const {
    if (cat == 0)
        return 0;
    const std::span<const uint8_t> c = category(cat);
    if (c.empty())
        return 0;
    const uint8_t kind = PFGet8(c, 8) & 0x0F;
    if (kind == 1 || kind == 2)
        return 0;
    return uint16_t(PFGet8(c, 98) << 8 | PFGet8(c, 97));
}

// The reverse of cat2AcctRef: scans the category list for the first account entry with this number
// and type. It returns 0 both when nothing fits and when the index is missing, and in the second
// case the abort flag is raised too.
uint16_t PFImport::acct2CatRef(uint8_t number, uint8_t type) {
    const std::optional<std::vector<uint16_t>> index = lists_.index(kMCAT);
    if (!index) {
        company_.abort = true;
        return 0;
    }
    for (uint16_t n : *index) {
        const std::span<const uint8_t> c = category(n);
        if (c.empty())
            continue;
        const uint8_t kind = PFGet8(c, 8) & 0x0F;
        if (kind != 1 && kind != 2 && PFGet8(c, 97) == number && PFGet8(c, 98) == type)
            return n;
    }
    // Accounts without an entry in the category list may still be known from putAccounts, which
    // stores a category under the account's key.
    bool found = false;
    const uint32_t v = acct2CatTable_.MapKey2ValueH(uint32_t(type) << 8 | number, found);
    return found ? uint16_t(v) : uint16_t(0);
}

// accntTable_ is keyed by category number and holds accounts as well as income and expense
// categories. An unknown category that is not an account reference falls back to
// company_.special(1), so its line still gets an account. A result of 0 means there was no
// category, or an account reference that the table does not hold.
int16_t PFImport::acct2Pelora(uint16_t cat) {
    if (cat == 0)
        return 0;
    bool found = false;
    const uint32_t v = accntTable_.MapKey2ValueH(cat, found);
    if (found)
        return int16_t(v);
    const uint16_t key = cat2AcctRef(cat);
    if (key >= 1 && key <= 4095)
        return 0; // an account that was not imported
    return company_.special(1);
}

// An unknown class gives 0, the same as no class, so a reference to a missing class does not stop
// the import.
int16_t PFImport::proj2Pelora(uint16_t clas) const {
    if (clas == 0)
        return 0;
    bool found = false;
    const uint32_t v = projTable_.MapKey2ValueH(clas, found);
    return found ? int16_t(v) : int16_t(0);
}

// ---- Lists

bool PFImport::putAccounts() {
    qint64 total = 0;
    while (size_t(total) < directory_.size() && !directory_[size_t(total)].empty())
        ++total;
    return step("WS_QCONVACCNTS", total, [&] {
        for (const PFDirEntry& d : directory_) {
            if (d.empty())
                continue;
            PFRecord r;
            // The record number comes from the file, so it is compared with the header's count
            // before it is used for reading.
            if (d.record >= data_.header().transcount || !data_.readRecord(d.record, r))
                return readFailed(32);
            if (fail("accounts"))
                return false;
            const int16_t type = mappedAccountType(r.acctType);
            if (type < 0) {
                company_.abort = true;
                return false;
            }
            // A blank name is replaced by one made from the account key, so type 3, number 2
            // becomes "Account 770".
            QString name = EdListCutText(r.name, 31);
            if (name.trimmed().isEmpty())
                name = QStringLiteral("Account %1").arg(int(r.key()));
            const int16_t rec = company_.UCreateAccnt(name, lists_.dictString(r.descNum), type);
            if (!rec) {
                company_.abort = true;
                return false;
            }
            // Both 0 and 0xFFFF mean that the record names no category, and the category list is
            // searched by account number and type instead.
            uint16_t cat = r.category;
            if (cat == 0 || cat == 0xFFFF)
                cat = acct2CatRef(r.acctNum, r.acctType);
            // Fills both directions: category number to the new account for acct2Pelora, and
            // account key to category number for the fallback in acct2CatRef.
            if (!accntTable_.AddToTableH(cat, uint32_t(rec)) || !acct2CatTable_.AddToTableH(r.key(), cat)) {
                company_.abort = true;
                return false;
            }
            if (!progress(1))
                return false;
        }
        return true;
    });
}

// Adds income and expense categories as accounts. Entries of other kinds are passed over because
// they stand for accounts, which putAccounts has already created from the directory.
bool PFImport::putCategories() {
    const std::optional<std::vector<uint16_t>> index = lists_.index(kMCAT);
    if (!index) {
        company_.abort = true;
        return false;
    }
    return step("WS_QCONVCATS", qint64(index->size()), [&] {
        for (uint16_t n : *index) {
            const std::span<const uint8_t> c = category(n);
            if (!progress(1))
                return false;
            if (c.empty())
                continue;
            const uint8_t kind = PFGet8(c, 8) & 0x0F;
            if (kind != 1 && kind != 2)
                continue;
            // The parent is looked up in the same table this loop fills, so a parent has to come
            // before its children in the index.
            int16_t parent = 0;
            if (const uint16_t p = PFGet16(c, 6)) {
                parent = acct2Pelora(p);
                // Counts the levels from the parent up to the top. If the parent is already at
                // level five, the new account goes under the parent's own parent and lands on
                // level five beside it. The bound of 8 ends the walk even if the parents formed a
                // loop.
                int depth = 0;
                for (int16_t a = parent; a > 0 && depth < 8; a = company_.accountParent(a))
                    ++depth;
                if (depth >= 5)
                    parent = company_.accountParent(parent);
            }
            const int16_t rec = fail("categories")
                                    ? int16_t(0)
                                    : company_.addAccount(EdListCutText(PFGetText(c, 9, 31), 31),
                                                          EdListCutText(PFGetText(c, 42, 29), 29),
                                                          kind == 1 ? kAccntIncome : kAccntExpense, parent,
                                                          int16_t(PFGet16(c, 100) >> 4), false);
            // A simulated failure yields record 0, just like an account that could not be added,
            // so both end here.
            if (!rec || !accntTable_.AddToTableH(n, uint32_t(rec))) {
                company_.abort = true;
                return false;
            }
        }
        return true;
    });
}

namespace {

// The criteria list of the receivables question: its views are the asset types it offers, each a type
// plus one.
constexpr int16_t kPFReceivablesCrit = 3019;

// If the resource does not load, the list stays empty, and putReceivables then finds no candidates
// and asks nothing.
std::vector<int16_t> receivableCandidateTypes() {
    EdListResCritType crit;
    std::vector<int16_t> types;
    if (crit.loadCritResource(kPFReceivablesCrit, kEdListCritLoadNoNames))
        for (const int16_t view : crit.critViews())
            types.push_back(int16_t(view - 1));
    return types;
}

} // namespace

// Lets the user turn some of the imported asset accounts into receivable accounts. The choice
// affects later steps: putNameAddress insists on a name for a receivable line, twoSided puts such
// a line first, and putCheckCounters handles these accounts along with bank accounts.
bool PFImport::putReceivables() {
    const std::vector<int16_t> types = receivableCandidateTypes();
    std::vector<std::pair<int16_t, QString>> assets;
    for (int16_t a : company_.accounts())
        if (std::find(types.begin(), types.end(), company_.accountType(a)) != types.end())
            assets.emplace_back(a, company_.accountName(a));
    if (assets.empty() || !questions.receivableAccounts)
        return true;
    std::vector<int16_t> chosen;
    // A false answer is a cancel of the whole import, whereas an empty choice leaves the accounts
    // as they are and goes on.
    if (!questions.receivableAccounts(assets, chosen)) {
        stopped_ = true;
        company_.abort = true;
        return false;
    }
    for (int16_t a : chosen)
        if (!company_.setAccountType(a, kAccntAR))
            return false;
    return true;
}

bool PFImport::putClasses() {
    return eachRecord(kMCLS, "WS_QCONVCLASS", [&](uint16_t n, std::span<const uint8_t> c) {
        if (c.empty())
            return true;
        QString name = PFGetText(c, 9, 31);
        const QString desc = PFGetText(c, 42, 31);
        // The description is appended only if some of it can show within 31 characters: a name of
        // 26 plus three spaces leaves room for two.
        if (!desc.isEmpty() && name.size() <= 26)
            name = (name + QStringLiteral("   ") + desc).left(31);
        // A parent class that has not been added yet gives 0, so the class then becomes a
        // top-level one.
        int16_t parent = proj2Pelora(PFGet16(c, 6));
        if (parent) {
            // The same limit of five levels as for categories: under a parent on level five, the
            // class moves up to sit beside that parent.
            int depth = 0;
            for (int16_t p = parent; p > 0 && depth < 8; p = company_.classParent(p))
                ++depth;
            if (depth >= 5)
                parent = company_.classParent(parent);
        }
        const int16_t rec = fail("classes") ? int16_t(0) : company_.addClass(name, parent);
        if (!rec || !projTable_.AddToTableH(n, uint32_t(rec))) {
            company_.abort = true;
            return false;
        }
        classes_.push_back(n);
        return true;
    });
}

bool PFImport::putBudgets() {
    return eachRecord(kMHBD, "WS_QCONVBUDGETS", [&](uint16_t, std::span<const uint8_t> b) {
        // Twelve monthly amounts of four bytes starting at offset 58 end at 106, so a shorter
        // record cannot hold a full year and is skipped.
        if (b.size() < 106)
            return true;
        // Budgets of another kind, and those whose byte 13 is zero, are left out without an error.
        // The bits in notices_ keep a trace of it for the caller.
        if (PFGet8(b, 9) != 3) {
            notices_ |= kPFBudgetKindSkipped;
            return true;
        }
        if (PFGet8(b, 13) == 0) {
            notices_ |= kPFBudgetFlagSkipped;
            return true;
        }
        BudAmountsType40 budget;
        // The year is that of the current system date and is not taken from the record.
        budget.year = int16_t(GetSystemDate().GetYear());
        budget.account = acct2Pelora(PFGet16(b, 56));
        // Income amounts change sign on the way in, so 50000 cents become -50000, while other
        // accounts keep theirs. Widening to 64 bits first keeps the negation from overflowing.
        const bool income = company_.accountType(budget.account) == kAccntIncome;
        for (int m = 0; m < 12; ++m) {
            const auto cents = int32_t(PFGet32(b, 58 + 4 * size_t(m)));
            budget.monthAmounts[m] = UAmt2PeloraBal(income ? -int64_t(cents) : cents);
        }
        store::TFCoreDataAccess* a = company_.access();
        // A budget whose category gives no account stops the import here; it is not skipped like
        // the two cases above.
        if (!budget.account || !a || fail("budgets") || !PutBudget(*a, &budget)) {
            company_.abort = true;
            return false;
        }
        return true;
    });
}

// Visits the directory entries ahead of the first empty one. It runs after putReceivables, so it
// sees the final account types.
bool PFImport::putCheckCounters() {
    qint64 total = 0;
    while (size_t(total) < directory_.size() && !directory_[size_t(total)].empty())
        ++total;
    return step("WS_QCONVSETDOCNOS", total, [&] {
        for (qint64 i = 0; i < total; ++i) {
            const PFDirEntry& d = directory_[size_t(i)];
            bool found = false;
            // The new account is found by way of the category, since accntTable_ is keyed by
            // category number and not by account key.
            const auto rec = int16_t(accntTable_.MapKey2ValueH(acct2CatRef(d.number, d.type), found));
            if (!found)
                continue;
            const int16_t type = company_.accountType(rec);
            if (type != kAccntBank && type != kAccntAR)
                continue;
            int32_t hand = 0, print = 0;
            if (!data_.readCheckCounters(d.record, hand, print))
                return readFailed(31);
            // The file keeps the next number to use and the company the last one used, so 1001
            // becomes 1000. Zero and negative values pass through unchanged.
            const auto last = [](int32_t next) { return QString::number(next > 0 ? next - 1 : next); };
            if (!company_.setCheckCounters(rec, last(hand), last(print)) || !progress(1))
                return false;
        }
        return true;
    });
}

// ---- Transactions

bool PFImport::putTransactions() {
    const uint32_t count = data_.header().transcount;
    return step("WS_QCONVTRANS", qint64(count) * 10, [&] {
        for (uint32_t n = 0; n < count; ++n) {
            PFRecord r;
            if (!data_.readRecord(n, r))
                return readFailed(4);
            // Type 1 records start a transaction; getSplits follows the type 3 records that
            // continue one. A marked serial was already written with its transfer partner, the
            // serial is bounded before it indexes the marks, and account type and number both zero
            // mean no account.
            if (r.type == 1 && r.serial < count && !isMarked(r.serial) && (r.acctType != 0 || r.acctNum != 0))
                if (!oneTransaction(n, r))
                    return false;
            // The abort flag is tested separately because findX can raise it on a failed read and
            // still let the current transaction finish with a true result.
            if (company_.abort || !progress(UGetAdjustedInc(count, 10, n + 1)))
                return false;
        }
        return true;
    });
}

// Chooses how to write a record. Split records go to putParent and investment records to
// putInvestment; what is left has two sides, and a partner record is looked for when its category
// stands for another account.
bool PFImport::oneTransaction(uint32_t, const PFRecord& r) {
    if (fail("transactions"))
        return false;
    if (r.isMoney() && r.isSplit())
        return putParent(r);
    if (!r.isMoney())
        return putInvestment(r);
    if (!hasTransfer(r))
        return twoSided(r, nullptr);
    PFRecord other;
    switch (getTransX(r, other)) {
    case 0:
        return false;
    case 1:
    case 2:
        // A split or investment partner holds more detail, so the transaction is written from its
        // side. This record is not marked here; the search made from the partner's side is what
        // comes back to it and marks it.
        if (other.isMoney() && other.isSplit())
            return putParent(other);
        if (!other.isMoney())
            return putInvestment(other);
        mark(other.serial);
        return twoSided(r, &other);
    case 3:
        // The matching partners are all used up, so the other side has been posted already. Only
        // this record's own account still needs the amount, balanced against company_.special(1).
        if (!compensate(ownCategory(r), r.amount, r, 1))
            return false;
        mark(r.serial);
        return true;
    case 5:
        // No partner exists, so the register of the other account does not contain this amount.
        // With an amount of -5000, twoSided puts +5000 into the other account; compensate puts
        // -5000 there and +5000 into company_.special(1), so the other account comes out even.
        notices_ |= kPFCompensated;
        if (!compensate(r.otherCategory(), r.amount, r, 2))
            return false;
        return twoSided(r, nullptr);
    default:
        return twoSided(r, nullptr);
    }
}

// A category that points back to the record's own account does not count as a transfer, since
// there is no second register to search.
bool PFImport::hasTransfer(const PFRecord& r) {
    const uint16_t key = cat2AcctRef(r.otherCategory());
    return key >= 1 && key <= 4095 && key != r.key();
}

// Describes r as its partner would see it; the amount in the query is r's own, and findX looks for
// the opposite one. For a money record with an action the amount is made up of trade, transfer and
// income, added in 64 bits.
int PFImport::getTransX(const PFRecord& r, PFRecord& other) {
    XQuery q;
    q.ownCategory = ownCategory(r);
    q.amount = r.isMoney() ? (r.action ? int64_t(r.buySell) + r.xferAmt + r.incAmt : r.amount) : r.xferAmt;
    q.key = cat2AcctRef(r.otherCategory());
    q.clas = r.isMoney() ? r.splits[0].clas : r.xferClass;
    q.tag = r.tag;
    q.date = r.date;
    return findX(q, other);
}

// Finds the record that holds the other half of a transfer. Results: 1 is a free match, 2 a free
// match found after passing used ones, 3 means that matches exist but are all marked, 4 is a match
// accepted for a repeated split regardless of marks, 5 means none, and 0 that the splits could not
// be read. The record in other is valid for 1, 2 and 4.
int PFImport::findX(const XQuery& q, PFRecord& other) {
    const auto account = std::find_if(accountIndex_.begin(), accountIndex_.end(), [&](const PFIndexEntry& e) {
        return e.type == (q.key >> 8) && e.number == (q.key & 0xFF);
    });
    if (account == accountIndex_.end())
        return 5;
    // Transfer entries are kept per account key, so an account that takes part in many transfers
    // has its entries read once.
    auto cached = xEntries_.find(q.key);
    if (cached == xEntries_.end()) {
        std::vector<PFXEntry> entries;
        if (!data_.readTransferEntries(*account, entries)) {
            // The flag raised by readFailed is what ends the import; the 5 only gives the caller
            // an ordinary result to return with.
            readFailed(0);
            return 5;
        }
        cached = xEntries_.emplace(q.key, std::move(entries)).first;
    }
    const std::vector<PFXEntry>& entries = cached->second;
    // Entries of a day follow one another: the search stays within the day.
    auto it =
        std::find_if(entries.begin(), entries.end(), [&](const PFXEntry& e) { return e.date == q.date; });
    const bool investment = (q.key >> 8) == 5 || (q.key >> 8) == 6;
    int result = 5;
    bool passed = false;
    // The entry is tested first, so a record is read only when its entry passes. Outside
    // investment accounts, an entry with flag 0x20 is not compared by amount, category or class
    // and goes straight to the record tests.
    for (; it != entries.end() && it->date == q.date; ++it) {
        const PFXEntry& e = *it;
        if (investment) {
            const uint8_t a = e.action;
            if ((a == 31 || a == 33 || a == 35) && e.amount != -q.amount)
                continue;
            if ((a == 32 || a == 34 || a == 36 || a == 37) && e.amount != q.amount)
                continue;
            if (!isTransferAction(a) || ((a == 22 || a == 23) && e.amount != -q.amount))
                continue;
        } else if (!(e.flags & 0x20) &&
                   (e.amount != -q.amount || e.category != q.ownCategory || e.clas != q.clas)) {
            continue;
        }
        PFRecord cand;
        if (e.record >= data_.header().transcount || !data_.readRecord(e.record, cand) || cand.type != 1)
            continue;
        if (cand.tag != q.tag)
            continue;
        // An investment record has to point back: its transfer category is the asking account, the
        // class agrees and the amount is the opposite.
        if (!cand.isMoney() && !cand.cashAction() &&
            (cand.xferCat != q.ownCategory || cand.xferClass != q.clas || cand.xferAmt != -q.amount))
            continue;
        // Several splits may go to the same account while that account holds one record for them,
        // so they are compared as a sum. Splits of 3000 and 2000 match a query amount of -5000.
        if (cand.isMoney() && cand.isSplit()) {
            std::vector<PFSplit> splits;
            if (!getSplits(cand, splits))
                return 0;
            int64_t sum = 0;
            int matches = 0;
            for (const PFSplit& s : splits)
                if (s.category == q.ownCategory && s.clas == q.clas) {
                    sum += s.amount;
                    ++matches;
                }
            if (matches == 0 || sum != -q.amount)
                continue;
        }
        // An earlier split with the same category and class has already marked the partner, so the
        // mark must not rule it out here.
        if (q.repeat) {
            other = cand;
            return 4;
        }
        if (!isMarked(cand.serial)) {
            other = cand;
            return passed ? 2 : 1;
        }
        passed = true;
        result = 3;
    }
    return result;
}

// Collects the splits of the head record and of the continuation records chained to it. A chain
// that cannot be followed further ends the list and keeps what was gathered so far.
bool PFImport::getSplits(const PFRecord& r, std::vector<PFSplit>& out) {
    out.assign(r.splits.begin(), r.splits.end());
    // The chain is bounded by the records there are, and visits each at most once.
    std::set<uint16_t> visited;
    for (uint16_t next = r.next; next != kPFNoRecord && next < data_.header().transcount;) {
        if (!visited.insert(next).second)
            break;
        PFRecord c;
        if (!data_.readRecord(next, c) || c.type != 3)
            break;
        out.insert(out.end(), c.more.begin(), c.more.end());
        next = c.next;
    }
    // Unused trailing splits are dropped, but one split is kept even if it is blank.
    while (out.size() > 1 && out.back().blank())
        out.pop_back();
    return true;
}

// Prepares a transaction with two empty lines, dated and addressed from one of the two records.
// The partner supplies both if it has an address, or if it alone has a check text. On failure the
// abort flag is set and the result is null.
std::unique_ptr<TEditType> PFImport::newEdit(const PFRecord& r, const PFRecord* other) {
    std::unique_ptr<TEditType> e = NewTEditType();
    if (!e || !e->newT || !e->newT->SetTotTargets(1)) {
        company_.abort = true;
        return nullptr;
    }
    e->recMode = 0;
    // Address numbers 0 and 0xFFFF both stand for no line.
    const auto hasAddress = [](const PFRecord& x) {
        return std::any_of(x.addr.begin(), x.addr.end(), [](uint16_t a) { return a >= 1 && a <= 0xFFFE; });
    };
    // A check text made up of spaces over the full field width counts as empty; the field has 5
    // characters in the older layout and 8 otherwise.
    const QString blank(data_.olderLayout() ? 5 : 8, QLatin1Char(' '));
    const auto isBlank = [&](const QString& s) {
        return s.isEmpty() || s.compare(blank, Qt::CaseInsensitive) == 0;
    };
    const PFRecord& source =
        other && (hasAddress(*other) || (!isBlank(other->checkText) && isBlank(r.checkText))) ? *other : r;
    TransType& t = *e->newT;
    t.date = source.date.IsZero() ? GetSystemDate() : source.date;
    for (size_t i = 0; i < 5; ++i)
        t.addr[i] = EdListCutText(lists_.dictString(source.addr[i]).trimmed(), 42);
    return e;
}

// Finds or creates the name for a line. True with a name of 0 means the line needs none; false
// means that creating the name failed.
bool PFImport::putNameAddress(int16_t& name, const PFRecord& r, int16_t account) {
    name = 0;
    QString payee = EdListCutText(r.payee.trimmed(), 40);
    if (payee.compare(PFCompany::msg(11), Qt::CaseInsensitive) == 0)
        payee.clear();
    // The VOID prefix is not part of the name, so "VOID City Water" is looked up as "City Water".
    // fillRegLine keeps the prefix by putting it in front of the memo.
    if (payee.left(4).compare(QLatin1String("VOID"), Qt::CaseInsensitive) == 0)
        payee = EdListCutText(payee.mid(4).trimmed(), 36);
    const bool receivable = account > 0 && company_.accountType(account) == kAccntAR;
    if (payee.isEmpty()) {
        // A receivable line may not go without a name, so an empty payee gets a standard one there
        // and leaves other lines nameless.
        if (!receivable)
            return true;
        payee = PFCompany::msg(12);
    }
    // Done before the lookup, so that a payee with a colon finds the name created for it earlier
    // instead of adding another.
    payee.replace(QLatin1Char(':'), QLatin1Char(';'));
    if ((name = company_.findName(payee)))
        return true;
    std::vector<QString> addr;
    // Address lines are passed to a new name only when the check text starts with four question
    // marks.
    if (r.checkText.startsWith(QLatin1String("????")))
        for (uint16_t a : r.addr)
            if (a)
                addr.push_back(EdListCutText(lists_.dictString(a), 42));
    name = company_.newName(payee, receivable ? 0 : 3, addr);
    return name != 0;
}

// Fills line i with a money record as its own account shows it, keeping the record's sign. The
// line must already exist, so callers set the number of lines first.
bool PFImport::fillRegLine(TEditType& e, int16_t i, const PFRecord& r) {
    Target& l = e.newT->targs[size_t(i)];
    l.amount = UAmt2PeloraBal(r.action ? int64_t(r.buySell) + r.xferAmt + r.incAmt : r.amount);
    l.accnt = acct2Pelora(ownCategory(r));
    l.clas = proj2Pelora(r.splits[0].clas);
    if (!putNameAddress(l.name, r, l.accnt))
        return false;
    l.document = UCopyChknum(r.checkText, data_.olderLayout() ? 5 : 8);
    l.toPrint = r.checkNum == -1;
    l.cleared = clearedOf(r.flags);
    const QString memo = EdListCutText(r.memo.trimmed(), 55);
    // Keeps the payee's own spelling of the prefix, since putNameAddress removes it from the name.
    l.memo = r.payee.left(4).compare(QLatin1String("VOID"), Qt::CaseInsensitive) == 0 ? r.payee.left(4) + memo
                                                                                      : memo;
    if (r.checkText.left(5) == QLatin1String(">>>>>"))
        notices_ |= kPFCheckMarkSeen;
    return true;
}

// Writes a plain transaction of two lines. With a partner, each line comes from its own record;
// without one, the second line is built from this record's category with the opposite amount.
bool PFImport::twoSided(const PFRecord& r, const PFRecord* other) {
    std::unique_ptr<TEditType> e = newEdit(r, other);
    if (!e || !fillRegLine(*e, 0, r))
        return false;
    TransType& t = *e->newT;
    if (other) {
        if (!fillRegLine(*e, 1, *other))
            return false;
    } else {
        Target& l = t.targs[1];
        const uint16_t cat = r.otherCategory();
        const uint16_t key = cat2AcctRef(cat);
        // A transfer of an account to itself would put both lines into one account, so the second
        // line goes to company_.special(1) instead.
        l.accnt = key == r.key() && key != 0 ? company_.special(1) : acct2Pelora(cat);
        l.clas = proj2Pelora(r.splits[0].clas);
        l.amount = BalNegate(t.targs[0].amount);
        l.memo = lists_.dictString(r.splits[0].memo);
        // No record on the other side supplies flags, so an account line gets the cleared state 2
        // directly.
        if (key >= 1 && key <= 4095)
            l.cleared = 2;
    }
    // Whole lines are exchanged, so this has to wait until both are filled in.
    if (t.targs[1].accnt > 0 && company_.accountType(t.targs[1].accnt) == kAccntAR)
        std::swap(t.targs[0], t.targs[1]);
    if (!company_.CMRecordTrans(*e, r.payee))
        return false;
    mark(r.serial);
    if (other)
        mark(other->serial);
    return true;
}

bool PFImport::putParent(const PFRecord& r) {
    std::vector<PFSplit> splits;
    std::unique_ptr<TEditType> e = newEdit(r, nullptr);
    if (!e || !getSplits(r, splits) || !fillRegLine(*e, 0, r))
        return false;
    TransType& t = *e->newT;
    const uint16_t own = ownCategory(r);
    for (size_t k = 0; k < splits.size(); ++k) {
        const PFSplit& s = splits[k];
        const uint16_t key = cat2AcctRef(s.category);
        PFRecord other;
        bool haveOther = false;
        if (key >= 1 && key <= 4095 && key != r.key()) {
            XQuery q;
            q.ownCategory = own;
            // The other account may hold one record for several splits, so the query uses the sum
            // of those with the same category and class. Splits of 3000 and 2000 search with 5000,
            // which fits a partner of -5000.
            for (const PFSplit& x : splits)
                if (x.category == s.category && x.clas == s.clas)
                    q.amount += x.amount;
            q.key = key;
            q.clas = s.clas;
            q.tag = r.tag;
            q.date = r.date;
            // From the second such split on, the partner has been marked by the first, and findX
            // is told to accept it anyway.
            q.repeat = std::any_of(splits.begin(), splits.begin() + ptrdiff_t(k), [&](const PFSplit& x) {
                return x.category == s.category && x.clas == s.clas;
            });
            switch (findX(q, other)) {
            case 0:
                return false;
            case 1:
            case 2:
            case 4:
                haveOther = true;
                mark(other.serial);
                break;
            case 5:
                // Splits that cancel to zero do not change the other account, so nothing has to be
                // made good. Otherwise each split corrects its own amount, which adds up to the
                // whole.
                if (q.amount != 0) {
                    notices_ |= kPFCompensated;
                    if (!compensate(s.category, s.amount, r, 2))
                        return false;
                }
                break;
            default:
                break;
            }
        }
        const auto line = int16_t(k + 1);
        if (!t.SetTotTargets(line)) {
            company_.abort = true;
            return false;
        }
        // getSplits leaves a blank last split only when it is the sole one. Its line has been
        // created but stays empty.
        if (s.blank() && k + 1 == splits.size())
            continue;
        Target& l = t.targs[size_t(line)];
        if (haveOther) {
            if (!fillRegLine(*e, line, other))
                return false;
            Target& filled = t.targs[size_t(line)];
            // The partner's amount may cover several splits, so each line takes its own share:
            // -3000 and -2000 instead of -5000 twice. The memo comes from the split too.
            filled.amount = UAmt2PeloraBal(-int64_t(s.amount));
            filled.memo = lists_.dictString(s.memo);
        } else {
            l.amount = UAmt2PeloraBal(-int64_t(s.amount));
            l.accnt = key == r.key() && key != 0 ? company_.special(1) : acct2Pelora(s.category);
            l.clas = proj2Pelora(s.clas);
            l.memo = lists_.dictString(s.memo);
            if (key >= 1 && key <= 4095)
                l.cleared = 2;
        }
    }
    company_.QCoddleAR(t);
    mark(r.serial);
    return company_.CMRecordTrans(*e, QString());
}

void PFImport::invXLine(Target& l, const PFRecord& r, bool ownSide) {
    // The own side keeps the amount in the record's own account; the other side moves it to the
    // transfer category's account.
    const uint16_t key = cat2AcctRef(r.xferCat);
    l.amount = UAmt2PeloraBal(ownSide ? int64_t(r.xferAmt) : -int64_t(r.xferAmt));
    l.accnt = ownSide                      ? acct2Pelora(ownCategory(r))
              : key == r.key() && key != 0 ? company_.special(1)
                                           : acct2Pelora(r.xferCat);
    l.clas = proj2Pelora(r.xferClass);
    l.cleared = clearedOf(r.flags);
    // The message follows the sign of this line, so the two sides of a transfer get different
    // texts. The amount has to be set before this.
    l.memo = PFCompany::msg(PFCents(l.amount) > 0 ? 9 : 8) + QLatin1Char(' ') + r.invMemo;
}

bool PFImport::putInvRest(const PFRecord& r, bool withTransferLine) {
    std::unique_ptr<TEditType> e = newEdit(r, nullptr);
    if (!e)
        return false;
    TransType& t = *e->newT;
    int16_t last = 0;
    if (withTransferLine) {
        invXLine(t.targs[1], r, false);
        last = 1;
    }
    if (r.incAmt != 0) {
        if (!t.SetTotTargets(++last))
            return false;
        Target& l = t.targs[size_t(last)];
        const uint16_t key = cat2AcctRef(r.incCat);
        l.accnt = key == r.key() && key != 0 ? company_.special(1) : acct2Pelora(r.incCat);
        l.clas = proj2Pelora(r.incClass);
        l.amount = UAmt2PeloraBal(-int64_t(r.incAmt));
    }
    if (r.buySell != 0) {
        const int16_t adj = company_.QGetInvAdjAccount();
        if (!adj || !t.SetTotTargets(int16_t(last + 2)))
            return false;
        Target& buy = t.targs[size_t(last + 1)];
        buy.accnt = adj;
        buy.amount = UAmt2PeloraBal(r.buySell);
        buy.memo = PFCompany::msg(r.buySell > 0 ? 5 : 6);
        Target& back = t.targs[size_t(last + 2)];
        back.accnt = adj;
        back.amount = UAmt2PeloraBal(-int64_t(r.buySell));
        back.memo = PFCompany::msg(r.buySell > 0 ? 6 : 5);
        last = int16_t(last + 2);
    }
    // With no part to write there is no transaction, and that counts as success.
    if (last == 0)
        return true;
    int64_t sum = 0;
    for (int16_t i = 1; i <= last; ++i)
        sum += PFCents(t.targs[size_t(i)].amount);
    Target& l0 = t.targs[0];
    l0.accnt = acct2Pelora(ownCategory(r));
    l0.cleared = clearedOf(r.flags);
    // The message number depends on the action, so action 4 uses message 204.
    l0.memo = PFCompany::msg(r.action + 200) + QLatin1Char(' ') + r.invMemo;
    l0.amount = UAmt2PeloraBal(-sum);
    return company_.CMRecordTrans(*e, QString());
}

// Writes the transfer of an investment record and then its income and trade. Mode 2 leaves out the
// transfer, for a partner whose transfer part is written from the first record's side.
bool PFImport::putInvXTrans(const PFRecord& r, const PFRecord* other, int mode) {
    // A record with no amounts at all counts as a transfer, so it still leaves a transaction
    // behind.
    const bool transferPart = r.xferAmt != 0 || (r.incAmt == 0 && r.buySell == 0);
    if (mode != 2 && transferPart) {
        std::unique_ptr<TEditType> e = newEdit(r, nullptr);
        if (!e)
            return false;
        TransType& t = *e->newT;
        invXLine(t.targs[0], r, true);
        if (!other) {
            invXLine(t.targs[1], r, false);
            const uint16_t key = cat2AcctRef(r.xferCat);
            if (key >= 1 && key <= 4095)
                t.targs[1].cleared = 2;
        } else if (!other->isMoney() && !other->cashAction()) {
            // The partner is an investment record as well, so its own side is used, with its own
            // account, cleared state and memo.
            invXLine(t.targs[1], *other, true);
        } else if (!fillRegLine(*e, 1, *other)) {
            return false;
        }
        if (!company_.CMRecordTrans(*e, QString()))
            return false;
    }
    // The rest of the record (its income and its trade) as a transaction of its own.
    return r.incAmt == 0 && r.buySell == 0 ? true : putInvRest(r, false);
}

bool PFImport::putInvestment(const PFRecord& r) {
    // These actions have no partner to look for, so the record becomes one transaction including
    // any transfer amount. The condition passed on again lets a record without amounts through.
    if (!isTransferAction(r.action)) {
        mark(r.serial);
        return putInvRest(r, r.xferAmt != 0 || (r.incAmt == 0 && r.buySell == 0));
    }
    PFRecord other;
    bool haveOther = false;
    if (hasTransfer(r)) {
        switch (getTransX(r, other)) {
        case 0:
            return false;
        case 1:
        case 2:
            if (other.isMoney() && other.isSplit())
                return putParent(other);
            mark(other.serial);
            haveOther = true;
            // The partner is marked and will not come up again in the main loop, so its income and
            // trade have to be written now. Its transfer part is covered by the transaction
            // written for r below.
            if (!other.isMoney() && !other.cashAction() && !putInvXTrans(other, nullptr, 2))
                return false;
            break;
        case 3:
            mark(r.serial);
            return compensate(ownCategory(r), r.xferAmt, r, 1);
        case 5:
            notices_ |= kPFCompensated;
            // As for money records, the other account is evened out first; the transfer line
            // written below then brings its total back to what the file shows.
            if (!compensate(r.xferCat, r.xferAmt, r, 2))
                return false;
            break;
        default:
            break;
        }
    }
    mark(r.serial);
    return putInvXTrans(r, haveOther ? &other : nullptr, 1);
}

// Writes a correction: the amount goes to the account behind cat and its opposite to
// company_.special(1). Both lines share the name, the memo and the cleared state 2.
bool PFImport::compensate(uint16_t cat, int32_t amount, const PFRecord& r, int memoIndex) {
    bool found = false;
    const auto account = int16_t(accntTable_.MapKey2ValueH(cat, found));
    // The category has no account in the company, so there is no balance to correct and the import
    // goes on.
    if (!found)
        return true;
    std::unique_ptr<TEditType> e = NewTEditType();
    if (!e || !e->newT || !e->newT->SetTotTargets(1)) {
        company_.abort = true;
        return false;
    }
    TransType& t = *e->newT;
    t.date = r.date.IsZero() ? GetSystemDate() : r.date;
    int16_t name = 0;
    if (!putNameAddress(name, r, account))
        return false;
    t.targs[0].accnt = account;
    t.targs[0].amount = UAmt2PeloraBal(amount);
    t.targs[1].accnt = company_.special(1);
    t.targs[1].amount = UAmt2PeloraBal(-int64_t(amount));
    for (Target* l : {&t.targs[0], &t.targs[1]}) {
        l->name = name;
        l->memo = PFCompany::msg(memoIndex);
        l->cleared = 2;
    }
    return company_.CMRecordTrans(*e, QString());
}

// ---- Memorized and scheduled transactions

bool PFImport::readMemTx(std::span<const uint8_t> rec, MemTx& m) const {
    // Reads by fixed offsets, which shift with the layout: the check text is 5 bytes wide in the
    // older one and 8 otherwise, which moves payee and memo by three. Splits are appended to m, so
    // the caller has to pass a fresh one.
    if (rec.size() < 6)
        return false;
    const bool o = data_.olderLayout();
    m.length = rec.size();
    m.sourceCat = PFGet16(rec, 6);
    m.checkNum = int32_t(PFGet32(rec, 8));
    m.flags = PFGet8(rec, 16);
    m.address = PFGet16(rec, 18);
    m.checkText = PFGetText(rec, 20, o ? 5 : 8);
    m.payee = PFGetText(rec, o ? 25 : 28, 40);
    m.memo = PFGetText(rec, o ? 65 : 68, 55);
    const size_t base = o ? 122 : 126;
    // Each split takes 64 bytes after the base. In the newer layout three splits need 126 + 192 =
    // 318 bytes, and a shorter record is read as having one.
    size_t count = PFGet16(rec, o ? 120 : 124);
    // A count the record cannot hold gives one split.
    if (rec.size() < count * 64 + base)
        count = 1;
    for (size_t k = 0; k < count; ++k) {
        const size_t at = base + 64 * k;
        // Splits and memos are filled in step, so the same index serves both in memTrans.
        m.splits.push_back({PFGet16(rec, at), PFGet16(rec, at + 2), 0, int32_t(PFGet32(rec, at + 60))});
        m.memos.push_back(PFGetText(rec, at + 4, 54));
    }
    return true;
}

std::unique_ptr<TEditType> PFImport::memTrans(const MemTx& m) {
    std::unique_ptr<TEditType> e = NewTEditType();
    if (!e || !e->newT || !e->newT->SetTotTargets(int16_t(m.splits.size()))) {
        company_.abort = true;
        return nullptr;
    }
    TransType& t = *e->newT;
    t.date = GetSystemDate();
    Target& l0 = t.targs[0];
    l0.name = company_.UPutName(EdListCutText(m.payee, 40), 3, false);
    if (company_.abort)
        return nullptr;
    if (m.address) {
        const std::span<const uint8_t> a = lists_.record(kMADR, m.address);
        if (a.empty() && data_.olderLayout())
            return nullptr;
        // The address lines start at offset 10 and are 55 bytes apart, so the second one is at 65.
        for (size_t i = 0; i < 5 && !a.empty(); ++i)
            t.addr[i] = EdListCutText(PFGetText(a, 10 + 55 * i, 55), 41);
    }
    // An entry without a source account gets the first bank account. If no account results from
    // either way, the first account of the listed types is taken.
    l0.accnt = m.sourceCat ? acct2Pelora(m.sourceCat) : company_.firstAccountOf({kAccntBank});
    if (!l0.accnt)
        l0.accnt = company_.firstAccountOf({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    l0.toPrint = m.checkNum == -1;
    l0.memo = m.memo;
    l0.document = m.checkText.left(data_.olderLayout() ? 6 : 4).trimmed();
    int64_t sum = 0;
    for (size_t k = 0; k < m.splits.size(); ++k) {
        Target& l = t.targs[k + 1];
        l.accnt = acct2Pelora(m.splits[k].category);
        l.clas = proj2Pelora(m.splits[k].clas);
        l.amount = UAmt2PeloraBal(-int64_t(m.splits[k].amount));
        l.memo = m.memos[k];
        sum += -int64_t(m.splits[k].amount);
    }
    l0.amount = UAmt2PeloraBal(-sum);
    company_.QSetView(*e, m.payee);
    if (!company_.QFinalTouchUpTrans(*e) || !company_.CMFinalTouchUpTransMac(*e)) {
        company_.abort = true;
        return nullptr;
    }
    for (int16_t i = 0; i <= t.lastTarg; ++i)
        t.targs[size_t(i)].isSource = i == 0;
    // The header's address is the memorized transaction's own, not one taken from the name.
    e->nameInfo[0].changed = true;
    return e;
}

// Saves one entry of the memorized list. Without an edit the entry carries no transaction, which
// is how putGroups creates a group. The callback runs last, so what it sets overrides the
// frequency and entry type given here.
bool PFImport::saveMemorized(const QString& name, TEditType* edit, int16_t freq, int16_t enterType,
                             const std::function<void(MTransEdit&)>& more, int16_t parent, int16_t* saved) {
    MTransEdit m;
    if (edit && !MTransStartFromTransaction(m, name, edit)) {
        company_.abort = true;
        return false;
    }
    m.name = EdListCutTypedName(name, 31);
    m.freq = freq;
    m.enterType = enterType;
    if (parent) {
        m.parent = parent;
        m.subLevel = 1;
    }
    if (more)
        more(m);
    const int16_t rec = fail("memorized")
                            ? int16_t(0)
                            : EdListSave(company_.connection(), gpMTransList(), 0, &m, nullptr, false);
    if (rec <= 0) {
        company_.abort = true;
        return false;
    }
    if (saved)
        *saved = rec;
    return true;
}

// Saves each group with its members, or a lone member directly. Members are noted in usedMemTrans_
// so that putMemorized does not save them a second time.
bool PFImport::putGroups() {
    return eachRecord(kMGRP, "WS_QCONVMEMTRANS", [&](uint16_t, std::span<const uint8_t> g) {
        if (g.size() < 40)
            return true;
        const QString name = PFGetText(g, 6, 20);
        // The count is limited to the member numbers that fit: a record of 46 bytes holds three at
        // most. The size check above keeps the subtraction from wrapping around.
        const size_t count = std::min<size_t>(PFGet16(g, 28), (g.size() - 40) / 2);
        const uint16_t word = PFGet16(g, 30);
        const int16_t freq = mappedFreq(word & 0x0F);
        // The low four bits of the word are the frequency code and 0x10 asks for automatic entry,
        // so 0x13 is automatic every two weeks. Without a frequency the dates are left alone.
        const auto settings = [&](MTransEdit& m) {
            m.freq = freq;
            if (word & 0x10) {
                m.enterType = kMTransAutomatic;
                if (freq == 0)
                    return;
            } else {
                m.enterType = freq ? kMTransRemind : kMTransDontRemind;
                if (freq == 0)
                    return;
            }
            m.nextDate = PFDate(PFGet32(g, 32));
            m.subseqDate = plusDays(m.nextDate, 14);
            m.origDay = PFGet8(g, 36);
            m.subseqOrigDay = PFGet8(g, 37);
        };
        // A group with one member that is still free is saved as a single transaction under the
        // group's name and schedule, with no group entry around it.
        if (count == 1 && !usedMemTrans_.IsInArrayH(PFGet16(g, 40))) {
            const uint16_t member = PFGet16(g, 40);
            MemTx m;
            if (!readMemTx(lists_.record(kMMTX, member), m))
                return true;
            std::unique_ptr<TEditType> e = memTrans(m);
            if (!e || !saveMemorized(name, e.get(), freq, 0, settings) ||
                !usedMemTrans_.AddToArrayH(member)) {
                company_.abort = true;
                return false;
            }
            return true;
        }
        int16_t group = 0;
        // The group entry is saved first because its members need its record number as their
        // parent.
        if (!saveMemorized(
                name, nullptr, freq, 0,
                [&](MTransEdit& m) {
                    settings(m);
                    m.isGroup = true;
                },
                0, &group))
            return false;
        for (size_t k = 0; k < count; ++k) {
            const uint16_t member = PFGet16(g, 40 + 2 * k);
            // A member listed in more than one group stays with the first one that used it.
            if (usedMemTrans_.IsInArrayH(member))
                continue;
            MemTx m;
            if (!readMemTx(lists_.record(kMMTX, member), m))
                continue;
            std::unique_ptr<TEditType> e = memTrans(m);
            // Members have no frequency of their own; their entry type ties them to the group's
            // schedule.
            if (!e || !saveMemorized(EdListCutText(m.payee, 31), e.get(), 0, kMTransWithGroup, {}, group) ||
                !usedMemTrans_.AddToArrayH(member)) {
                company_.abort = true;
                return false;
            }
        }
        return true;
    });
}

// Saves what the groups did not use, and of that only the records whose lowest flag bit is set.
// These entries have neither schedule nor reminder.
bool PFImport::putMemorized() {
    return eachRecord(kMMTX, "WS_QCONVMEMTRANS", [&](uint16_t n, std::span<const uint8_t> record) {
        if (usedMemTrans_.IsInArrayH(n))
            return true;
        MemTx m;
        if (!readMemTx(record, m) || !(m.flags & 1))
            return true;
        std::unique_ptr<TEditType> e = memTrans(m);
        if (!e || !saveMemorized(EdListCutText(m.payee, 31), e.get(), 0, kMTransDontRemind, {}))
            return false;
        return true;
    });
}

bool PFImport::putScheduled() {
    // A scheduled record starts with its schedule, and the transaction follows at this offset in
    // the same form as a memorized one, so readMemTx can read it from there.
    const size_t inner = data_.olderLayout() ? 38 : 42;
    return eachRecord(kMSCD, "WS_QCONVSCHEDTRANS", [&](uint16_t, std::span<const uint8_t> s) {
        // Guarantees that the part after the offset exists and is long enough for readMemTx to
        // accept.
        if (s.size() <= inner + 6)
            return true;
        MemTx m;
        if (!readMemTx(s.subspan(inner), m))
            return true;
        std::unique_ptr<TEditType> e = memTrans(m);
        const uint16_t remaining = PFGet16(s, 14);
        const auto settings = [&](MTransEdit& x) {
            // Counts up to 999 are kept, so 12 stays 12, while 1000 or more is stored as no limit.
            x.numLeft = remaining <= 999 ? int16_t(remaining) : kMTransNoLimit;
            x.daysInAdvance = int16_t(PFGet16(s, 18));
            x.nextDate = PFDate(PFGet32(s, 8));
            x.subseqDate = plusDays(x.nextDate, 14);
            // The two day bytes are at 12 and 13 in the older layout and at 38 and 39 otherwise,
            // still ahead of the embedded transaction.
            x.origDay = PFGet8(s, data_.olderLayout() ? 12 : 38);
            x.subseqOrigDay = PFGet8(s, data_.olderLayout() ? 13 : 39);
        };
        if (!e || !saveMemorized(EdListCutText(m.payee, 31), e.get(), mappedFreq(PFGet16(s, 6)),
                                 kMTransAutomatic, settings))
            return false;
        return true;
    });
}

} // namespace exchange
