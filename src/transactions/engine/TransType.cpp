#include "transactions/engine/TransType.h"

#include "core/base/Memory.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransView.h"

#include <QHash>

#include <algorithm>
#include <memory>
#include <new>

// ---- TargLines

namespace {
// While true, resize builds added lines at once instead of leaving them unbuilt. The switch is
// shared by all line arrays and is read only when one grows.
bool gMakeAllAtOnce = false;
} // namespace

void TargLines::setMakeAllAtOnce(bool on) {
    gMakeAllAtOnce = on;
}

TargLines::~TargLines() {
    release();
}

// Only the first made_ slots hold constructed lines, so those alone are destroyed, while the whole
// capacity_ is handed back. With everything zeroed, a second call does nothing.
void TargLines::release() {
    std::destroy(lines_, lines_ + made_);
    if (lines_) {
        std::allocator<Target>().deallocate(lines_, capacity_);
    }
    lines_ = nullptr;
    size_ = capacity_ = made_ = 0;
}

// Slots below made_ are constructed; those from made_ up to size_ are raw memory. A line built
// late still gets blankUser_, the editor noted when the array grew, not whoever is editing now.
void TargLines::makeUpTo(size_t n) const {
    for (; made_ < n; ++made_) {
        Target* line = std::construct_at(lines_ + made_);
        if (line->lastEditByMO != blankUser_) {
            line->lastEditByMO = blankUser_;
        }
    }
}

// Shrinking destroys the built lines from n on but keeps the memory. Growing reserves room and
// raises size_, leaving the added lines unbuilt unless gMakeAllAtOnce is set. If the allocation or
// a copy throws, the existing lines stay in place.
void TargLines::resize(size_t n) {
    if (n <= size_) {
        std::destroy(lines_ + std::min(n, made_), lines_ + made_);
        made_ = std::min(made_, n);
        size_ = n;
        return;
    }
    // The lines not yet made share one editor: make them before new ones come for another.
    TFUserRef user = RecordHooks::currentEditUser();
    if (made_ < size_ && user != blankUser_) {
        makeAll();
    }
    if (n > capacity_) {
        // A vector's growth step; it copies its lines when it moves them (a line has no move), so that
        // each moved line's workCount starts again at 0.
        const size_t capacity = size_ + std::max(size_, n - size_);
        // With 13 lines, asking for 20 reserves 13 + 13 = 26, and asking for 40 reserves 13 + 27 =
        // 40.
        Target* lines = std::allocator<Target>().allocate(capacity);
        size_t copied = 0;
        try {
            for (; copied < made_; ++copied) {
                std::construct_at(lines + copied, lines_[copied]);
            }
        } catch (...) {
            std::destroy(lines, lines + copied);
            std::allocator<Target>().deallocate(lines, capacity);
            throw;
        }
        // release() zeroes size_ and needs the old capacity_ to free the old block, so the size is
        // saved first and the new values are stored only afterwards.
        const size_t size = size_;
        release();
        lines_ = lines;
        capacity_ = capacity;
        made_ = copied;
        size_ = size;
    }
    size_ = n;
    blankUser_ = std::move(user);
    if (gMakeAllAtOnce) {
        makeAll();
    }
}

void TargLines::blank(size_t from, size_t to) {
    to = std::min(to, size_);
    if (from >= to) {
        return;
    }
    // Unbuilt lines are blank already, but under blankUser_. When someone else is editing they are
    // built here, so that the loop below can overwrite them with a freshly created line; for the
    // same user they can stay unbuilt.
    if (to > made_ && RecordHooks::currentEditUser() != blankUser_) {
        makeUpTo(to);
    }
    if (from >= made_) {
        return;
    }
    const Target line;
    for (size_t i = from; i < std::min(to, made_); ++i) {
        lines_[i] = line;
    }
}

// ---- TransType

TransType::TransType() {
    SetTotTargets(0);
}

TransType::TransType(const TransType& other) : Master(other) {
    copyFrom(other);
}

TransType& TransType::operator=(const TransType& other) {
    if (this == &other) {
        return *this;
    }
    Master::operator=(other);
    taxTargs.reset();
    copyFrom(other);
    return *this;
}

TransType::~TransType() = default;

void TransType::copyFrom(const TransType& o) {
    srcTarg = o.srcTarg;
    readRecNum = o.readRecNum;
    links = o.links ? std::make_shared<LinkList>(*o.links) : nullptr;
    plusQtys = o.plusQtys;
    memTrans = o.memTrans;
    transBal = o.transBal;
    formAmt1 = o.formAmt1;
    formAmt2 = o.formAmt2;
    formAmt3 = o.formAmt3;
    calcDate = o.calcDate;
    purchFlag = o.purchFlag;
    poClosed = o.poClosed;
    nameTaxable = o.nameTaxable;
    numTaxTargs = o.numTaxTargs;
    taxTargs = o.taxTargs ? std::make_unique<TaxTargBlock>(*o.taxTargs) : nullptr;
    taxItem = o.taxItem;
    taxTargsBal = o.taxTargsBal;
    numAccntTargs = o.numAccntTargs;
    numItemTargs = o.numItemTargs;
    depositToAccntFlag = o.depositToAccntFlag;
    depositToAccnt = o.depositToAccnt;
    taxTotal = o.taxTotal;
    discountDate = o.discountDate;
    billReceived = o.billReceived;
    payTotals = o.payTotals;
    const int16_t n = std::max<int16_t>(o.lastTarg, 0);
    if (SetTotTargets(n)) {
        for (int16_t i = 0; i <= n; ++i) {
            targs[size_t(i)] = o.targs[size_t(i)];
        }
        lastTarg = o.lastTarg;
    }
}

void TransType::clearDepositExtension() {
    depositSubtotal.SetZeroDollar();
    cashBackAccnt = 0;
    cashBackMemo.clear();
    cashBackAmt = DollarType();
    netDeposit = DollarType();
    ccFeeAmt.SetZeroDollar();
    ccFeeAccnt = 0;
    ccFeeMemo.clear();
}

// Assignment skips the deposit extension, hence the separate call. The line array keeps its size,
// and lines from 1 up to the old lastTarg may stay filled until the next SetTotTargets blanks
// them.
void TransType::Clear() {
    const TransType empty;
    *this = empty;
    clearDepositExtension();
}

bool TransType::SetTotTargets(int16_t n) {
    if (n < 0) {
        n = 0;
    }
    // Lines the vector gains are blank already: only those it had are blanked again.
    size_t blankBefore = targs.size();
    // A first call with n = 0 makes 13 lines and sets maxTargs to 12, the highest index. Asking
    // for n = 12 then grows to 25 lines and maxTargs 24. The 32-bit sum cannot wrap before the
    // test, which makes 32754 the largest n that can grow.
    if (targs.empty() || n >= maxTargs) {
        const int32_t lines = int32_t(n) + 13;
        if (lines > INT16_MAX) {
            MemFailContinue();
            return false;
        }
        try {
            targs.resize(size_t(lines));
        } catch (const std::bad_alloc&) {
            MemFailContinue();
            return false;
        }
        maxTargs = static_cast<int16_t>(n + 12);
    }
    blankBefore = std::min(blankBefore, size_t(std::max<int16_t>(maxTargs, 0)));
    targs.blank(size_t(std::max(lastTarg + 1, 0)), blankBefore);
    lastTarg = n;
    return true;
}

void TransType::ClearTargets(int16_t start, int16_t count) {
    const int from = std::max<int16_t>(start, 0);
    const int to = start + count;
    if (to > from) {
        targs.blank(size_t(from), size_t(to));
    }
}

bool TransType::InsertTargs(int16_t at, int16_t n) {
    if (n <= 0) {
        return true;
    }
    const int16_t oldLast = lastTarg;
    if (!SetTotTargets(static_cast<int16_t>(lastTarg + n))) {
        return false;
    }
    // Runs from the end down so that no line is overwritten before it has been moved.
    for (int i = oldLast; i >= at; --i) {
        targs[size_t(i + n)] = targs[size_t(i)];
    }
    ClearTargets(at, n);
    return true;
}

bool TransType::DeleteTargs(int16_t at, int16_t n) {
    if (at == lastTarg && TargIsBlank(*this, at)) {
        return true;
    }
    for (int i = at; i + n <= lastTarg; ++i) {
        targs[size_t(i)] = targs[size_t(i + n)];
    }
    return SetTotTargets(static_cast<int16_t>(lastTarg - n));
}

std::unique_ptr<TransType> NewTransType() {
    try {
        return std::make_unique<TransType>();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Drops the tax block and links that the assignment copied and trims blank lines, so dst can end
// with a smaller lastTarg than src. numTaxTargs is not reset along with the block.
void TEditTransCopy(TransType& dst, const TransType& src) {
    dst = src;
    dst.taxTargs.reset();
    TEditCompressTargs(dst);
    dst.links.reset();
}

// ---- Tests and utilities on lines

bool TargIsBlank(const TransType& trans, int16_t i) {
    const Target& t = trans.targs[size_t(i)];
    // Quantity and unit price are not tested, so a line holding nothing but a quantity counts as
    // blank and compression may drop it.
    return t.item == 0 && t.accnt == 0 && t.name == 0 && t.memo.isEmpty() && t.payItem == 0 && t.clas == 0 &&
           IsZero(t.amount) && t.serviceDate.IsZero() && t.other2.isEmpty() && t.other3.isEmpty();
}

bool TEditTransContainsItems(const TransType& trans) {
    for (int i = 1; i <= trans.lastTarg; ++i) {
        if (trans.targs[size_t(i)].item != 0) {
            return true;
        }
    }
    return false;
}

bool TEditContainsItems(const TEditType& edit) {
    return TEditTransContainsItems(*edit.newT);
}

bool TransHasAccnt(const TransType& trans, int16_t accnt) {
    for (int i = 0; i <= trans.lastTarg; ++i) {
        if (trans.targs[size_t(i)].accnt == accnt) {
            return true;
        }
    }
    return false;
}

// Judged by the view alone: the lines are not looked at.
bool TEditHasPayrollItems(const TEditType& edit) {
    return edit.view >= 20 && edit.view <= 23;
}

int16_t TEditGetTargName(const TEditType& edit, int16_t i) {
    const Target& t = edit.newT->targs[size_t(i)];
    return (i == 0 || t.isSource || t.name != 0) ? t.name : t.siblingName;
}

bool FTargIsReceivable(const Target& target) {
    return target.view == 17 && TransServices().itemIsReceivable(target.item);
}

bool TargIsReceivable(const TransType& trans, int16_t i) {
    return TransServices().itemIsReceivable(trans.targs[size_t(i)].item);
}

bool HasSalesTaxLineItems(const TransType& trans) {
    for (int i = 0; i <= trans.lastTarg; ++i) {
        const int16_t item = trans.targs[size_t(i)].item;
        if (item != 0 && TransServices().itemType(item) == kItemTypeSalesTax) {
            return true;
        }
    }
    return false;
}

int16_t AlreadyInGroup(const TransType& trans, int16_t i) {
    for (int j = std::min<int>(i, trans.lastTarg); j >= 1; --j) {
        const int16_t item = trans.targs[size_t(j)].item;
        const int16_t type = TransServices().itemType(item);
        if (type == kItemTypeGroup) {
            return item;
        }
        if (type == kItemTypeEndOfGroup) {
            return 0;
        }
    }
    return 0;
}

bool TransHasSeperator(const TransType& trans) {
    const int16_t k = TransServices().findFirstTaxTarg(trans);
    return k > 0 && TargIsBlank(trans, static_cast<int16_t>(k - 1));
}

// Returns the total without storing it. Group, subtotal and end-of-group lines are skipped: lines
// of 10 and 20 followed by a subtotal of 30 give 30, not 60.
BalType SetBalance(const TransType& trans) {
    BalType total;
    total.SetZeroDollar();
    const TransEngineServices& services = TransServices();
    for (int i = 1; i <= trans.lastTarg; ++i) {
        const Target& t = trans.targs[size_t(i)];
        if (t.item != 0) {
            const int16_t type = services.itemType(t.item);
            if (services.itemIsGroup(t.item) || type == kItemTypeSubtotal || type == kItemTypeEndOfGroup) {
                continue;
            }
        }
        total = BalAdd(total, t.amount);
    }
    // TEditTransCopy can leave numTaxTargs above 0 with no tax block, so the pointer is tested as
    // well as the count.
    if (trans.taxTargs && trans.numTaxTargs > 0) {
        total = BalAdd(total, trans.taxTargsBal);
    }
    return total;
}

// Returns the stored quantity unless it is empty on a line with a service, inventory,
// non-inventory or other-charge item and no percent price. Such a line counts as 1 or -1.
BalType RealTargQty(const Target& t) {
    if (t.item < 1 || !t.quantity.IsEmpty() || t.unitPrice.IsPercent()) {
        return t.quantity;
    }
    const int16_t type = TransServices().itemType(t.item);
    if (type != kItemTypeService && type != kItemTypeInventory && type != kItemTypeNonInventory &&
        type != kItemTypeOtherCharge) {
        return t.quantity;
    }
    // The quantity is negative when exactly one of price and amount is: price 5 with amount -5
    // gives -1, and -5 with -5 gives 1. A zero value counts as not negative. With neither set, a
    // line marked as sale but not purchase gives -1.
    bool negative;
    if (IsNonZero(t.unitPrice) || IsNonZero(t.amount)) {
        const bool priceNegative = IsNonZero(t.unitPrice) && t.unitPrice.IsNegative();
        const bool amountNegative = IsNonZero(t.amount) && t.amount.IsNegative();
        negative = priceNegative != amountNegative;
    } else {
        negative = t.isSale && !t.isPurchase;
    }
    return QntyCreate(negative ? kBalNegative : kBalPositive, 1, 0, false);
}

// The unit price keeps its sign, so quantity times price still matches the amount: 2 at 5 for 10
// becomes -2 at 5 for -10.
void TEditFlipSign(TransType& trans) {
    for (int i = 0; i <= trans.lastTarg; ++i) {
        Target& t = trans.targs[size_t(i)];
        t.quantity = BalNegate(t.quantity);
        t.amount = BalNegate(t.amount);
        t.openBalance = BalNegate(t.openBalance);
    }
}

void TEditResetTargs(TransType& trans) {
    Target& source = trans.targs[0];
    const int16_t view = source.view;
    if (view == 9) {
        source.dueDate = DateAdd(trans.date, TransServices().billDueDateDelay());
    }
    const bool saleView = TEditViewIsSale(view);
    TransView* viewObject = TransViewGet(view);
    for (int i = 0; i <= trans.lastTarg; ++i) {
        Target& t = trans.targs[size_t(i)];
        TargOwnRecNum(t) = 0;
        t.master = 0;
        TargWorkLong(t) = 0;
        t.linkMaster = 0;
        t.workShort = 0;
        t.openBalance.SetZeroDollar();
        t.openQty.SetZeroQty();
        t.paid = false;
        t.received = false;
        t.cleared = 0;
        t.isDeposited = false;
        if (t.isReimb == 1) {
            t.isReimb = 0;
        }
        t.isSale = t.item != 0 && saleView;
        // The view's own reset comes after the common one, so it can override those values. recNum
        // and thisTarg are zeroed after it, so it still sees the old ones and cannot keep them.
        if (viewObject) {
            viewObject->ResetTarget(t);
        }
        t.recNum = 0;
        t.thisTarg = 0;
    }
}

// ---- Compression of blank lines

void TEditCompressTargs(TransType& trans, int16_t* removedAccnt, int16_t* removedItem) {
    int16_t accntRemoved = 0;
    int16_t itemRemoved = 0;
    const int last = std::max<int>(trans.lastTarg, 0);
    if (trans.numItemTargs > last) {
        trans.numItemTargs = uint16_t(last);
    }
    if (trans.numItemTargs + trans.numAccntTargs != last) {
        trans.numAccntTargs = uint16_t(last - trans.numItemTargs);
    }
    // Needed only when item lines follow, because they must move forward. It also means the
    // deleted line is never the last one, a case in which DeleteTargs would leave lastTarg alone.
    if (trans.numItemTargs > 0) {
        while (trans.numAccntTargs > 0 && TargIsBlank(trans, int16_t(trans.numAccntTargs))) {
            trans.DeleteTargs(int16_t(trans.numAccntTargs), 1);
            --trans.numAccntTargs;
            ++accntRemoved;
        }
    }
    while (trans.lastTarg > 0 && TargIsBlank(trans, trans.lastTarg)) {
        --trans.lastTarg;
        if (trans.numItemTargs > 0) {
            --trans.numItemTargs;
            ++itemRemoved;
        } else {
            if (trans.numAccntTargs > 0) {
                --trans.numAccntTargs;
            }
            ++accntRemoved;
        }
    }
    if (removedAccnt) {
        *removedAccnt = accntRemoved;
    }
    if (removedItem) {
        *removedItem = itemRemoved;
    }
}

// Undoes the removal by putting blank lines back at the end of each part. Account lines go first
// because the item position is worked out from the updated numAccntTargs.
void TEditRestoreBlankTargs(TransType& trans, int16_t nAccnt, int16_t nItem) {
    if (nAccnt > 0 && trans.InsertTargs(int16_t(trans.numAccntTargs + 1), nAccnt)) {
        trans.numAccntTargs = uint16_t(trans.numAccntTargs + nAccnt);
    }
    if (nItem > 0 && trans.InsertTargs(int16_t(trans.numAccntTargs + trans.numItemTargs + 1), nItem)) {
        trans.numItemTargs = uint16_t(trans.numItemTargs + nItem);
    }
}

// Lowers lastTarg only, leaving the lines and the counts alone, so a caller can undo it by putting
// the old lastTarg back.
void TEditStripTargs(TransType& trans) {
    while (trans.lastTarg > 0 && TargIsBlank(trans, trans.lastTarg)) {
        --trans.lastTarg;
    }
}

int16_t TEditSetTargetCounts(TEditType& edit) {
    TransType& t = *edit.newT;
    int first = t.lastTarg + 1;
    for (int i = 1; i <= t.lastTarg; ++i) {
        if (t.targs[size_t(i)].item != 0) {
            first = i;
            break;
        }
    }
    t.numAccntTargs = uint16_t(first - 1);
    t.numItemTargs = uint16_t(t.lastTarg - (first - 1));
    return int16_t(t.numAccntTargs);
}

// ---- Quantity transactions

void SetQtyBaseTrans(TEditType& edit, int16_t view, DateType date, int16_t accnt, int16_t name,
                     const QString& memo, uint8_t cleared) {
    // Clearing keeps the buffer's old view, so the view must be set after this call.
    TEditClearBuffer(edit);
    edit.recMode = 0;
    edit.view = view;
    TransType& t = *edit.newT;
    t.date = date;
    t.SetTotTargets(0);
    Target& source = t.targs[0];
    source = Target();
    source.view = view;
    source.date = date;
    source.accnt = accnt;
    source.name = name;
    source.amount.SetZeroDollar();
    source.memo = memo;
    source.cleared = cleared;
    if (view == 9) {
        source.dueDate = date;
    }
}

bool AddTargToQtyTrans(TEditType& edit, int16_t accnt, BalType amount, BalType qty, int16_t item,
                       const QString& memo, bool flag) {
    TransType& t = *edit.newT;
    if (!t.SetTotTargets(int16_t(t.lastTarg + 1))) {
        return false;
    }
    // Taken only after SetTotTargets, which may move the lines to new memory and would leave an
    // earlier reference dangling.
    Target& line = t.targs[size_t(t.lastTarg)];
    line.view = t.targs[0].view;
    line.date = t.date;
    line.accnt = accnt;
    line.amount = amount;
    line.quantity = qty;
    line.memo = memo;
    line.cleared = 2;
    if (item != 0) {
        line.item = item;
    }
    if (edit.view == 18) {
        line.isValAdj = flag;
    } else {
        line.isPurchase = flag;
    }
    t.targs[0].amount = BalSubtract(t.targs[0].amount, amount);
    return true;
}

// ---- Edit buffer

TEditType::TEditType() : newT(std::make_shared<TransType>()), oldT(std::make_shared<TransType>()) {}

std::unique_ptr<TEditType> NewTEditType() {
    try {
        return std::make_unique<TEditType>();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void TEditClearBuffer(TEditType& edit) {
    std::shared_ptr<TransType> newT = edit.newT;
    std::shared_ptr<TransType> oldT = edit.oldT;
    std::shared_ptr<TxList> txList = edit.txList;
    const int16_t view = edit.view;
    std::shared_ptr<FormStyle> formStyle = edit.formStyle;
    std::shared_ptr<store::TFCoreDataAccess> connection = edit.connection;
    const bool keptFlag = edit.keptFlag;
    const bool liabCheck = edit.liabCheck;
    const int16_t accnt = newT ? newT->targs[0].accnt : 0;

    if (newT) {
        newT->taxTargs.reset();
    }
    edit = TEditType();
    if (newT) {
        newT->Clear();
        newT->targs[0].accnt = accnt;
        edit.newT = std::move(newT);
    }
    if (oldT) {
        oldT->Clear();
        edit.oldT = std::move(oldT);
    }
    edit.txList = std::move(txList);
    edit.view = view;
    edit.formStyle = std::move(formStyle);
    edit.connection = std::move(connection);
    edit.keptFlag = keptFlag;
    edit.liabCheck = liabCheck;
}

// Returns a reference to the one shared copier, so assigning to the result installs it. While it
// is unset, TEditCopy leaves the copy without a txList.
TEditListCopier& TEditListCopy() {
    static TEditListCopier copier;
    return copier;
}

// Plain assignment would make both buffers share src's transactions, so dst's own objects are set
// aside, put back and then filled by TEditTransCopy. dst also keeps its own form style. Both
// buffers need non-null newT and oldT.
void TEditCopy(TEditType& dst, const TEditType& src) {
    if (&dst == &src) {
        return;
    }
    std::shared_ptr<TransType> newT = dst.newT;
    std::shared_ptr<TransType> oldT = dst.oldT;
    std::shared_ptr<FormStyle> formStyle = dst.formStyle;
    dst.txList.reset();
    dst = src;
    dst.newT = std::move(newT);
    dst.oldT = std::move(oldT);
    dst.formStyle = std::move(formStyle);
    // The copied line map belongs to src's numbering, which trimming blank lines in the copies
    // below can change.
    dst.newToOld.clear();
    TEditTransCopy(*dst.newT, *src.newT);
    TEditTransCopy(*dst.oldT, *src.oldT);
    if (src.txList && TEditListCopy())
        dst.txList = TEditListCopy()(*src.txList, &src, &dst);
    dst.isCopy = true;
}

// Room is made first because the copy itself reports no failure: when false is returned, newT's
// fields have not been overwritten yet.
bool TEditRevert(TEditType& edit) {
    if (!edit.newT->SetTotTargets(std::max<int16_t>(edit.oldT->lastTarg, 0))) {
        return false;
    }
    TEditTransCopy(*edit.newT, *edit.oldT);
    edit.isCopy = false;
    edit.voided = false;
    edit.voidPending = false;
    TransType& t = *edit.newT;
    const int last = std::max<int>(t.lastTarg, 0);
    t.numItemTargs = uint16_t(std::min<int>(t.numItemTargets, last));
    t.numAccntTargs = uint16_t(last - t.numItemTargs);
    // An oldView of 0 means that no earlier view was recorded, so the current one stays.
    if (edit.oldView != 0) {
        edit.view = edit.oldView;
    }
    return true;
}

// Takes a full copy, tax block and links included, unlike TEditTransCopy, so that later
// comparisons start from the present state.
void TEditResetOldT(TEditType& edit) {
    *edit.oldT = *edit.newT;
    edit.oldView = edit.view;
}

// Maps each new line to the old line with the same own record number, or to kNoOldTarg. Old
// numbers 10, 11, 12 and new numbers 10, 12, 0 give 0, 2 and kNoOldTarg. With recMode 0 nothing is
// matched.
bool SetupNewToOldArray(TEditType& edit) {
    const TransType& newT = *edit.newT;
    try {
        edit.newToOld.assign(size_t(std::max<int>(newT.lastTarg + 1, 0)), kNoOldTarg);
    } catch (const std::bad_alloc&) {
        MemFailContinue();
        return false;
    }
    if (edit.recMode == 0) {
        return true;
    }
    const TransType& oldT = *edit.oldT;
    QHash<int32_t, int16_t> oldIndex;
    oldIndex.reserve(oldT.lastTarg + 1);
    // Goes from the last line down because QHash::insert replaces an earlier entry for the same
    // key.
    for (int j = oldT.lastTarg; j >= 0; --j) {
        const int32_t recNum = TargOwnRecNum(oldT.targs[size_t(j)]);
        if (recNum != 0) {
            oldIndex.insert(recNum, int16_t(j)); // the first line with the number wins
        }
    }
    for (int i = 0; i <= newT.lastTarg; ++i) {
        const int32_t recNum = TargOwnRecNum(newT.targs[size_t(i)]);
        if (recNum != 0) {
            edit.newToOld[size_t(i)] = oldIndex.value(recNum, kNoOldTarg);
        }
    }
    return true;
}

namespace {

// Line 0 differs from the old line 0 only in its to-print and to-e-mail marks.
bool SourceDiffersOnlyInMarks(Target& now, const Target& old) {
    // Borrows the old marks for the comparison and puts the real ones back before returning, which
    // is why the line is passed as non-const.
    const bool toPrint = now.toPrint;
    const bool toEmail = now.toEmail;
    now.toPrint = old.toPrint;
    now.toEmail = old.toEmail;
    const bool onlyMarks = !now.IsDirtyComparedTo(old);
    now.toPrint = toPrint;
    now.toEmail = toEmail;
    return onlyMarks;
}

} // namespace

// Gives three outcomes: no change returns false; a change of marks alone returns true with changed
// false and marksOnly true; any other change returns true with changed true. Both transactions are
// altered during the comparison and restored at the end, so a return added in between would leave
// them trimmed.
bool TEditHasChanged(TEditType& edit) {
    TransType& newT = *edit.newT;
    TransType& oldT = *edit.oldT;
    edit.changed = true;
    edit.marksOnly = false;
    int16_t removedAccnt = 0;
    int16_t removedItem = 0;
    TEditCompressTargs(newT, &removedAccnt, &removedItem);
    const int16_t oldLast = oldT.lastTarg;
    TEditStripTargs(oldT);

    bool result = false;
    if (edit.recMode != 0 && (edit.view != edit.oldView || newT.Master::IsDirtyComparedTo(oldT))) {
        result = true;
    } else if (newT.lastTarg != oldT.lastTarg) {
        result = true;
    } else {
        bool fullComparison = edit.recMode != 0;
        if (edit.recMode == 0 && edit.view == 8) {
            TransView* object = TransViewGet(8);
            fullComparison = !object || object->CheckAllTargsOnNewTx();
        }
        if (!fullComparison) {
            const Target& now = newT.targs[0];
            const Target& old = oldT.targs[0];
            if (edit.view == 25) {
                result = now.item != old.item || BalCompare(now.amount, old.amount) != 0;
            } else {
                result =
                    now.name != old.name || BalCompare(now.amount, old.amount) != 0 || now.memo != old.memo;
            }
        } else {
            // A change of line 0's marks alone is told apart, so that saving the marks need not rewrite
            // the transaction; any other changed line still counts as a full change.
            bool marksChanged = false;
            for (int i = 0; i <= newT.lastTarg; ++i) {
                if (!newT.targs[size_t(i)].IsDirtyComparedTo(oldT.targs[size_t(i)])) {
                    continue;
                }
                result = true;
                if (i == 0 && SourceDiffersOnlyInMarks(newT.targs[0], oldT.targs[0])) {
                    marksChanged = true;
                    continue;
                }
                marksChanged = false;
                break;
            }
            // The calendar mark lives in memory only, so the line comparison misses it: changed alone,
            // it is a marks-only change, and recording it adds or takes away the reminder.
            if (!result && newT.lastTarg >= 0 && newT.targs[0].addToiCal != oldT.targs[0].addToiCal) {
                result = true;
                marksChanged = true;
            }
            if (marksChanged) {
                edit.changed = false;
                edit.marksOnly = true;
            }
        }
    }

    TEditRestoreBlankTargs(newT, removedAccnt, removedItem);
    oldT.lastTarg = oldLast;
    if (!result) {
        edit.changed = false;
    }
    return result;
}
