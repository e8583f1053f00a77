/*
 * Keeps the eleven special payroll items in being and finds the accounts they use. A static table
 * describes the items and also caches the account numbers, so its state is shared by the functions
 * here and lasts until TFPayAccntsReset clears it. SetStartupPayItem either makes missing items
 * or, when none is missing, fills in missing accounts, inside one transaction. In both cases
 * CreatePayrollAccount must put an account into the table before it is copied into a buffer.
 */
#include "payroll/editors/PayItemSpecial.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/ErrorHandler.h"
#include "core/base/Messages.h"
#include "core/base/Progress.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListEdit.h"
#include "payroll/editors/PayItemEditor.h"
#include "payroll/items/PayItem.h"
#include "payroll/items/PayItemList.h"
#include "records/SpecialAccounts.h"

#include <QDebug>

#include <array>

namespace {

constexpr int16_t kNames = 10060;
constexpr int16_t kWarnings = 10200;
constexpr int16_t kWarnInUse = 43;
constexpr int16_t kErrBadKind = 315;
constexpr uint8_t kPayrollLiabilities = 11;
constexpr uint8_t kPayrollExpenses = 12;

// One special item's setup. The members up to w2Tracking are fixed; the two accounts at the end
// are a cache, where 0 means not found yet.
struct StartupPayItem {
    int16_t nameIndex;
    int16_t typeStrId;
    int16_t kind;
    bool wantsExpense;
    bool wantsLiability;
    int16_t special;
    int16_t titleIndex;
    int16_t w2Tracking;
    int16_t expenseAccount = 0;
    int16_t liabilityAccount = 0;
};

// Position and special code are different numbers: code 5 is at index 0 and code 1 at index 4.
// CreatePayrollAccount takes the index, while FillFromStartupRecord and PayStartupAccount take the
// code.
std::array<StartupPayItem, 11>& startup() {
    static std::array<StartupPayItem, 11> table = {{
        {1, 7, 6, false, true, 5, 1, 18},
        {2, 7, 6, true, true, 2, 5, 40},
        {3, 7, 6, false, true, 4, 5, 19},
        {4, 7, 6, true, true, 6, 2, 44},
        {5, 7, 6, true, true, 1, 3, 41},
        {6, 7, 6, false, true, 3, 3, 20},
        {7, 1, 0, true, false, 7, 4, 1},
        {8, 1, 0, true, false, 8, 4, 1},
        {9, 1, 0, true, false, 9, 4, 1},
        {12, 2, 1, true, false, 10, 10, 1},
        {13, 2, 1, true, false, 11, 10, 1},
    }};
    return table;
}

// The pointer leads into the static table, so it stays valid and shows later changes. Codes
// outside 1 to 11 give null.
StartupPayItem* recordOf(int16_t special) {
    for (StartupPayItem& r : startup()) {
        if (r.special == special) {
            return &r;
        }
    }
    return nullptr;
}

// Quiet saves borrow view 0's record number, so that an open edit window keeps its own.
class BorrowedRecNum {
public:
    explicit BorrowedRecNum(EdListView* v) : v_(v), recNum_(v->editRecNum), saved_(v->lastSavedRecNum) {}
    // Restoring in the destructor covers every way out of the scope. The view must outlive this
    // object.
    ~BorrowedRecNum() {
        v_->editRecNum = recNum_;
        v_->lastSavedRecNum = saved_;
    }
    BorrowedRecNum(const BorrowedRecNum&) = delete;
    BorrowedRecNum& operator=(const BorrowedRecNum&) = delete;

private:
    EdListView* v_;
    int16_t recNum_;
    int16_t saved_;
};

// A recNum of 0 stores a new record, another number rewrites that one. Both record numbers of view
// 0 may change, so the caller holds a BorrowedRecNum.
bool saveQuiet(EdListConnection* c, PayItemsEdList* list, PayItemEdit& edit, int16_t recNum) {
    EdListView* v = list->View(0);
    v->editRecNum = recNum;
    return EdListSave(c, list, 0, &edit, nullptr, false) > 0;
}

// Every special item exists: the accounts its setup record wants and it lacks are filled.
bool fillMissingAccounts(EdListConnection* c, PayItemsEdList* list) {
    bool ok = true;
    for (int index = 0; index < int(startup().size()); ++index) {
        const StartupPayItem& r = startup()[size_t(index)];
        const int16_t item = FindSpecialPayItem(r.special);
        const PayItemType* e = list->Entry(item, c);
        if (!e) {
            continue;
        }
        // An account counts as missing only if the setup wants it and the item has none; one
        // already entered is never replaced.
        const bool expense = r.wantsExpense && e->expenseAccount == 0;
        const bool liability = r.wantsLiability && e->liabilityAccount == 0;
        if (!expense && !liability) {
            continue;
        }
        // Both kinds can be asked for without a test, since CreatePayrollAccount returns at once
        // for an account that is not wanted or already known.
        CreatePayrollAccount(index, c, kPayrollExpenses);
        CreatePayrollAccount(index, c, kPayrollLiabilities);
        PayItemEdit q;
        q.isQuiet = true;
        // The buffer is filled from the stored record first, so that the save carries its other
        // values along. An item that cannot be read is passed over without failing the run.
        if (!FillPayItem(list, 0, false, item, q, c)) {
            continue;
        }
        if (expense) {
            q.expenseAccount = startup()[size_t(index)].expenseAccount;
        }
        if (liability) {
            q.liabilityAccount = startup()[size_t(index)].liabilityAccount;
        }
        // The save stands before the &&, so it runs even after an earlier failure, and a failure
        // once noted remains.
        ok = saveQuiet(c, list, q, item) && ok;
    }
    return ok;
}

bool makeMissingItems(EdListConnection* c, PayItemsEdList* list) {
    bool ok = true;
    for (int index = 0; index < int(startup().size()); ++index) {
        const int16_t special = startup()[size_t(index)].special;
        if (FindSpecialPayItem(special) != 0) {
            continue;
        }
        // The lookup comes before FillFromStartupRecord, which copies whatever account numbers the
        // table holds at that moment.
        CreatePayrollAccount(index, c, kPayrollExpenses);
        CreatePayrollAccount(index, c, kPayrollLiabilities);
        PayItemEdit q;
        q.isQuiet = true;
        FillFromStartupRecord(q, special);
        ok = saveQuiet(c, list, q, 0) && ok;
    }
    return ok;
}

} // namespace

bool PayStartupItemsExist() {
    for (const StartupPayItem& r : startup()) {
        if (FindSpecialPayItem(r.special) == 0) {
            return false;
        }
    }
    return true;
}

bool SetStartupPayItem() {
    PayItemsEdList* list = gpPayItemList();
    EdListDocumentStore* store = EdListCurrentStore();
    EdListView* v = list ? list->View(0) : nullptr;
    // View 0 is required because the quiet saves go through it.
    if (!v || !store) {
        return false;
    }
    std::unique_ptr<EdListConnection> c = store->newEditConnection();
    if (!c) {
        return false;
    }
    WorkingScope working(true, qint64(startup().size()), 1, QString());
    BorrowedRecNum borrowed(v);
    EdListConnection* previous = list->connection;
    // The list's own code works with this member, so it must point to the connection that has the
    // transaction. It is put back before c is destroyed, or it would be left dangling.
    list->connection = c.get();
    c->beginTransaction();
    // Accounts of existing items are looked at only when no item is missing; a run that makes
    // items leaves the others as they are.
    const bool ok =
        PayStartupItemsExist() ? fillMissingAccounts(c.get(), list) : makeMissingItems(c.get(), list);
    // Called after a failure too, with false, so that the transaction is closed either way.
    const bool committed = c->endTransaction(ok);
    list->connection = previous;
    if (!ok || !committed) {
        qWarning() << "PayItemSpecial: the special payroll items could not be stored";
        return false;
    }
    return true;
}

// The account found goes into the startup table, not back to the caller. A wrong kind is reported
// as an error, while an index outside the table is ignored.
void CreatePayrollAccount(int index, EdListConnection* c, int16_t kind) {
    if (kind != kPayrollExpenses && kind != kPayrollLiabilities) {
        TF_ERROR(kErrBadKind, kind, 1);
        return;
    }
    if (index < 0 || index >= int(startup().size())) {
        return;
    }
    StartupPayItem& r = startup()[size_t(index)];
    const bool expense = kind == kPayrollExpenses;
    int16_t& account = expense ? r.expenseAccount : r.liabilityAccount;
    // A cached account ends the call here. A lookup that yields 0 leaves the entry open for
    // another try.
    if (!(expense ? r.wantsExpense : r.wantsLiability) || account != 0) {
        return;
    }
    if (store::TFCoreDataAccess* access = EdListStoreAccess(c)) {
        account = int16_t(FindSpecialAccnt(*access, uint8_t(kind), false));
    }
}

int16_t PayStartupAccount(int16_t special, bool liability, EdListConnection* c) {
    const StartupPayItem* r = recordOf(special);
    if (!r) {
        return 0;
    }
    // Forgotten at each company open: found again in the chart when a connection is given.
    if (c && (liability ? r->liabilityAccount : r->expenseAccount) == 0) {
        // The distance from the start of the table turns the record into the index needed: code 1
        // gives 4. r points into the same table, so the return below sees the new number.
        CreatePayrollAccount(int(r - startup().data()), c,
                             liability ? kPayrollLiabilities : kPayrollExpenses);
    }
    return liability ? r->liabilityAccount : r->expenseAccount;
}

void TFPayAccntsReset() {
    for (StartupPayItem& r : startup()) {
        r.expenseAccount = 0;
        r.liabilityAccount = 0;
    }
}

// An unknown code leaves the buffer as it was. Code 3, for example, gives kind 6, no expense
// account and an employee record; its liability account is 0 unless it was looked up before.
void FillFromStartupRecord(PayItemEdit& e, int16_t special) {
    const StartupPayItem* r = recordOf(special);
    if (!r) {
        return;
    }
    e.name = GetIndNSString(kNames, uint16_t(r->nameIndex));
    e.payItemType = r->kind;
    e.typeStrId = r->typeStrId;
    e.expenseAccount = r->expenseAccount;
    e.liabilityAccount = r->liabilityAccount;
    e.special = r->special;
    e.w2Tracking = r->w2Tracking;
    e.isEmployeeRec = special == 3 || special == 4;
    e.locality = 1;
    e.limitIsAnnual_Ee = true;
}

int16_t PayStartupTitleIndex(int16_t special) {
    const StartupPayItem* r = recordOf(special);
    return r ? r->titleIndex : int16_t(0);
}

bool TFPayLiabAccntInUse(int16_t account, bool* warn) {
    PayItemsEdList* list = gpPayItemList();
    if (account == 0 || !list) {
        return false;
    }
    // Record numbers start at 1, and numbers without an entry are skipped. The counter is wider
    // than a record number, so it can pass 32767 and end the loop.
    for (int32_t r = 1; r <= list->HighestUsedRecNum(); ++r) {
        if (const PayItemType* e = list->Entry(int16_t(r)); e && e->liabilityAccount == account) {
            // warn works both ways: true asks for a message, and it is cleared once shown, so a
            // caller checking several accounts with the same flag warns once.
            if (warn && *warn) {
                WarnMsg(kWarnings, kWarnInUse);
                *warn = false;
            }
            return true;
        }
    }
    return false;
}
