/*
 * Loads, recalculates, checks and saves two item forms that share one AdjustItem record: stock
 * adjustments, kept as a transaction, and sales price changes, written to the item list. For an
 * adjustment, ItemAdjLoad takes the header from the edit buffer and InitItemAdj builds the rows;
 * cell edits and UpdateTableQtys keep them current, ItemAdjValidate checks them and ItemAdjSave
 * turns them into transaction lines. A row's targIndex ties it to its line in the buffer, with 0
 * meaning no line yet. Prices go from AdjustPricesSetType through AdjustPricesCompute to
 * AdjustPricesSave.
 */
#include "purchases/ItemAdj.h"

#include "core/base/AppServices.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/Progress.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListTypes.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/EdListItems.h"
#include "lists/kinds/ItemHistHooks.h"
#include "prefs/PrefGroups.h"
#include "prefs/Prefs.h"
#include "prefs/StorePrefsConnection.h"
#include "records/RecordObjects.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/actions/TransVoid.h"
#include "transactions/engine/AccntTypeGroups.h"
#include "transactions/engine/DocNumbers.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransType.h"

#include <algorithm>
#include <optional>

namespace {

constexpr int16_t kMemoList = 6450;
constexpr int16_t kMemoAdjusted = 1;
constexpr int16_t kSpecialOpeningEquity = 1;

// Empty means nothing was entered and is kept apart from zero: buildLines skips an unlinked row
// whose two differences are empty, but not one that holds zeros.
BalType emptyQty() {
    return QuantityType();
}
BalType zeroQty() {
    BalType b;
    b.SetZeroQty();
    return b;
}
// Lets arithmetic and comparisons read an empty balance as zero; anything else passes through with
// its kind unchanged.
BalType orZero(const BalType& b) {
    return b.IsEmpty() ? zeroQty() : b;
}

EdListType* itemList() {
    return EdListTypeToList(kItemsListID);
}

// Whether the memo begins with the mark voiding puts in front of it (compared without its last
// character).
bool isVoided(const QString& memo) {
    QString prefix = VoidMemoMarker();
    if (prefix.size() > 1) {
        prefix.chop(1);
    }
    return !prefix.isEmpty() && memo.startsWith(prefix);
}

TransType* transOf(const TEditType* edit) {
    return edit && edit->newT ? edit->newT.get() : nullptr;
}

// Gives the index of the first row for the item, or -1 when the item has no row, so the result
// must be tested before it is used as an index.
int rowOfItem(const AdjustItem& record, int16_t item) {
    for (size_t i = 0; i < record.itemRows.size(); ++i) {
        if (record.itemRows[i].itemRef == item) {
            return int(i);
        }
    }
    return -1;
}

struct AsOf {
    BalType qty, value, avgCost;
};

// Empty quantity and value are turned into zero here, while the average cost is passed on just as
// it was fetched.
AsOf asOf(store::TFCoreDataAccess& connection, int16_t item, DateType date) {
    AsOf f;
    ItemHistInvDataOn(connection, item, date, nullptr, &f.qty, &f.value, &f.avgCost);
    f.value = Qnty2Bal(orZero(f.value));
    f.qty = orZero(f.qty);
    return f;
}

// The buffer's line of the row backed out of the as-of figures: the row shows the state before it.
void backOutLine(AdjustItemData& row, const Target& line) {
    const BalType lineQty = orZero(Bal2Qnty(line.quantity));
    // With 12 on hand worth 120.00 and a line of +2 for 30.00, the row goes back to 10 worth
    // 90.00, and the average cost becomes 9.00.
    row.oldQty = BalSubtract(row.oldQty, lineQty);
    row.oldValue = Qnty2Bal(BalSubtract(Bal2Qnty(row.oldValue), Bal2Qnty(orZero(line.amount))));
    // A zero quantity cannot be divided by, so the fetched average cost stays in that case.
    if (!IsZero(row.oldQty)) {
        row.avgCost = BalDivide(Bal2Qnty(row.oldValue), row.oldQty);
    }
}

} // namespace

// Reads the view numbered type + 1, so type 1 uses view 2. The view's items start one position
// after the value taken from EdListFirstInView: a first of 5 and a size of 3 give positions 6, 7
// and 8. Positions without a positive item number are skipped, so the result can be shorter than
// the view.
std::vector<int16_t> AdjustItemViewItems(int16_t type) {
    std::vector<int16_t> items;
    EdListType* list = itemList();
    if (!list) {
        return items;
    }
    const int16_t view = int16_t(type + 1);
    const int16_t first = std::max<int16_t>(EdListFirstInView(list, view), 0);
    const int16_t n = EdListViewSize(list, view);
    items.reserve(size_t(std::max<int16_t>(n, 0)));
    for (int16_t p = int16_t(first + 1); p <= first + n; ++p) {
        if (const int16_t item = EdListIndexToItem(list, p, kEdListMainIndex); item > 0) {
            items.push_back(item);
        }
    }
    return items;
}

// Rebuilds all rows, dropping what was typed in them. With an edit buffer the rows get their
// figures as of record.date and the buffer's lines are then laid over them; without one only the
// item numbers are set. An item that cannot be found ends the load with false and leaves the later
// rows unfilled.
bool InitItemAdj(store::TFCoreDataAccess& connection, AdjustItem& record, const TEditType* edit) {
    record.saving = false;
    const std::vector<int16_t> items = AdjustItemViewItems(record.type);
    record.itemRows.assign(items.size(), AdjustItemData());
    WorkingScope working(true, qint64(items.size()), 0,
                         AppServices::localizedString(QStringLiteral("WS_LOADINGITEM")));
    bool ok = true;
    for (size_t i = 0; i < items.size(); ++i) {
        AdjustItemData& row = record.itemRows[i];
        row.itemRef = items[i];
        if (edit) {
            if (!ListItem(items[i])) {
                ok = false;
                break;
            }
            const AsOf f = asOf(connection, items[i], record.date);
            row.oldQty = f.qty;
            row.oldValue = f.value;
            row.avgCost = f.avgCost;
        }
        Percent(1);
    }
    record.editValue = false;
    record.total = DollarType(0, 0, true);
    const TransType* trans = transOf(edit);
    if (!ok || !trans) {
        return ok;
    }
    for (int16_t j = 1; j <= trans->lastTarg; ++j) {
        const Target& line = trans->targs[size_t(j)];
        const int at = line.item > 0 ? rowOfItem(record, line.item) : -1;
        if (at < 0) {
            continue;
        }
        AdjustItemData& row = record.itemRows[size_t(at)];
        row.qtyDiff = orZero(Bal2Qnty(line.quantity));
        // The fetched figures are taken to include this line, so they are the new state, and both
        // new fields must be copied before backOutLine turns the old fields into the state before
        // the line.
        row.newQty = row.oldQty;
        row.valueDiff = Bal2Qnty(orZero(line.amount));
        row.newValue = row.oldValue;
        backOutLine(row, line);
        row.targIndex = j;
        record.total = Qnty2Bal(BalAdd(Bal2Qnty(record.total), row.valueDiff));
        // A single line marked as a value adjustment puts the whole form into value mode.
        if (line.isValAdj) {
            record.editValue = true;
        }
    }
    return true;
}

// Fills the record from the buffer, header first, because InitItemAdj needs record.date and
// record.type. A non-zero recMode takes account, name and class from the source line. With zero
// the record keeps its own account or falls back on the one in the preferences, and that account
// is also put into the buffer. Returns false when there is no transaction or no source line.
bool ItemAdjLoad(store::TFCoreDataAccess& connection, AdjustItem& record, TEditType& edit) {
    TransType* trans = transOf(&edit);
    if (!trans || trans->lastTarg < 0) {
        return false;
    }
    Target& source = trans->targs[0];
    record.date = trans->date;
    record.memo = source.memo.left(4095);
    if (edit.recMode != 0) {
        record.accnt = source.accnt;
        record.name = source.name;
        record.proj = source.clas;
    } else {
        if (record.accnt == 0) {
            const Prefs* prefs = PrefGetPref();
            record.accnt = prefs ? prefs->inventoryAdjustAccnt() : int16_t(0);
        }
        source.accnt = record.accnt;
        MaybeGetNextDoc(connection, edit);
    }
    // Read after MaybeGetNextDoc, so that a number it puts into the buffer also reaches the
    // record.
    record.docNo = source.document.left(11);
    record.type = 1;
    return InitItemAdj(connection, record, &edit);
}

// Works out the other cells of a row from the one just typed; clearing a cell empties its
// counterpart too. With 10 on hand worth 100.00 at a cost of 10.00, typing 12 as the new quantity
// gives a quantity difference of 2, a value difference of 20.00 and a new value of 120.00.
void AdjustItemCellChanged(AdjustItem& record, size_t at, int column, const BalType& typed) {
    if (at >= record.itemRows.size()) {
        return;
    }
    AdjustItemData& r = record.itemRows[at];
    const BalType a = orZero(r.oldQty);
    const BalType v = Bal2Qnty(orZero(r.oldValue));
    const BalType c = orZero(r.avgCost);
    // Must be taken before the switch, which overwrites the fields it reads.
    const BalType previous = column == kAdjColValueDiff ? BalSubtract(Bal2Qnty(orZero(r.newValue)), v)
                                                        : (r.valueDiff.IsEmpty() ? zeroQty() : r.valueDiff);
    // A quantity edit also replaces the value side, even if a value was entered earlier, by
    // pricing the quantity difference at the average cost.
    auto valueFromQty = [&] {
        r.valueDiff = r.qtyDiff.IsEmpty() ? emptyQty() : BalMultiplyQnty(r.qtyDiff, c);
        r.newValue = r.qtyDiff.IsEmpty() ? BalType(DollarType()) : Qnty2Bal(BalAdd(v, r.valueDiff));
    };
    switch (column) {
    case kAdjColNewQty:
        // Remembers which cell of the pair was typed. UpdateTableQtys holds on to that one and
        // recalculates the other when the old quantity changes.
        r.newQtyTyped = true;
        r.newQty = typed.IsEmpty() ? emptyQty() : Bal2Qnty(typed);
        r.qtyDiff = typed.IsEmpty() ? emptyQty() : BalSubtract(r.newQty, a);
        valueFromQty();
        break;
    case kAdjColQtyDiff:
        r.newQtyTyped = false;
        r.qtyDiff = typed.IsEmpty() ? emptyQty() : Bal2Qnty(typed);
        r.newQty = typed.IsEmpty() ? emptyQty() : BalAdd(a, r.qtyDiff);
        valueFromQty();
        break;
    case kAdjColNewValue:
        // The same memory for the value pair, used by UpdateTableQtys for rows without a quantity
        // difference.
        r.newValueTyped = true;
        r.newValue = typed.IsEmpty() ? BalType(DollarType()) : Qnty2Bal(typed);
        r.valueDiff = typed.IsEmpty() ? emptyQty() : BalSubtract(Bal2Qnty(typed), v);
        break;
    case kAdjColValueDiff:
        r.newValueTyped = false;
        r.valueDiff = typed.IsEmpty() ? emptyQty() : Bal2Qnty(typed);
        r.newValue = typed.IsEmpty() ? BalType(DollarType()) : Qnty2Bal(BalAdd(v, Bal2Qnty(typed)));
        break;
    case kAdjColNewPrice:
        r.newPrice = typed;
        // A price plays no part in the adjustment total, so the total is not touched.
        return;
    default:
        return;
    }
    const BalType now = r.valueDiff.IsEmpty() ? zeroQty() : r.valueDiff;
    record.total = Qnty2Bal(BalAdd(BalSubtract(Bal2Qnty(orZero(record.total)), previous), now));
}

// Fetches the old figures again for record.date, keeps what was typed and recalculates the rest.
// If 12 was typed as the new quantity and the old one moves from 10 to 9, the difference becomes
// 3; if +2 was typed as the difference, it stays and the new quantity becomes 11. A missing item
// returns false at once, with earlier rows already updated and the total unchanged.
bool UpdateTableQtys(store::TFCoreDataAccess& connection, AdjustItem& record, const TEditType& edit) {
    const TransType* trans = transOf(&edit);
    BalType total = zeroQty();
    for (AdjustItemData& r : record.itemRows) {
        if (!ListItem(r.itemRef)) {
            return false;
        }
        const AsOf f = asOf(connection, r.itemRef, record.date);
        BalType q = f.qty;
        BalType w = Bal2Qnty(f.value);
        BalType k = f.avgCost;
        // A value entered in value mode is kept. Otherwise the value difference follows the
        // quantity difference at the newly fetched cost.
        const bool useCost = !record.editValue || r.valueDiff.IsEmpty();
        // Takes the linked line out of the figures in the same way as backOutLine, again leaving
        // the cost alone when no quantity remains.
        if (r.targIndex != 0 && trans && r.targIndex <= trans->lastTarg) {
            const Target& line = trans->targs[size_t(r.targIndex)];
            q = BalSubtract(q, orZero(Bal2Qnty(line.quantity)));
            w = BalSubtract(w, Bal2Qnty(orZero(line.amount)));
            if (!IsZero(q)) {
                k = BalDivide(w, q);
            }
        }
        r.oldQty = q;
        r.avgCost = k;
        r.oldValue = Qnty2Bal(w);
        if (!r.qtyDiff.IsEmpty()) {
            if (r.newQtyTyped) {
                r.qtyDiff = BalSubtract(r.newQty, q);
            } else {
                r.newQty = BalAdd(q, r.qtyDiff);
            }
            if (useCost) {
                r.valueDiff = BalMultiplyQnty(r.qtyDiff, k);
            }
            r.newValue = Qnty2Bal(BalAdd(w, r.valueDiff));
            total = BalAdd(total, r.valueDiff);
        } else if (!r.valueDiff.IsEmpty()) {
            if (r.newValueTyped) {
                r.valueDiff = BalSubtract(Bal2Qnty(r.newValue), w);
            } else {
                r.newValue = Qnty2Bal(BalAdd(w, r.valueDiff));
            }
            total = BalAdd(total, r.valueDiff);
        }
    }
    record.total = Qnty2Bal(total);
    return true;
}

bool ItemAdjAccountTypeTaken(int16_t accntType) {
    return accntType == 10 || accntType == 12 || accntType == 13 || accntType == 14;
}

// Returns 0 when the adjustment may be saved, 27 without an account, 34 when no row has a
// difference, and -1 when askSigns answers false. The sign question comes up inside the loop, so
// it can be asked for several items and the first refusal ends the check.
int ItemAdjValidate(const AdjustItem& record, const TEditType& edit,
                    const std::function<bool(const QString& itemName)>& askSigns) {
    if (record.accnt == 0) {
        return 27;
    }
    bool allZero = true;
    for (const AdjustItemData& r : record.itemRows) {
        if (IsNonZero(r.qtyDiff) || IsNonZero(r.valueDiff)) {
            allZero = false;
        }
        const bool bothNonZero = IsNonZero(r.newValue) && IsNonZero(r.newQty);
        // A new quantity of 5 with a new value of -20.00 raises the question; if either is zero,
        // it does not. Without a callback the row passes.
        if (bothNonZero && r.newValue.IsNegative() != r.newQty.IsNegative()) {
            const Item* item = ListItem(r.itemRef);
            if (askSigns && !askSigns(item ? item->name : QString())) {
                return -1;
            }
        }
    }
    const TransType* trans = transOf(&edit);
    const QString memo = trans && trans->lastTarg >= 0 ? trans->targs[0].memo : QString();
    // A voided adjustment may consist of zeros alone, so it is let through.
    if (allZero && !isVoided(memo)) {
        return 34;
    }
    return 0;
}

namespace {

// Puts the changed rows into the buffer's transaction; true when a row was built.
bool buildLines(AdjustItem& record, TEditType& edit) {
    TransType& t = *edit.newT;
    Target& source = t.targs[0];
    bool built = false;
    for (AdjustItemData& r : record.itemRows) {
        // A row that already has a line is processed even when both differences are empty. That is
        // how clearing a row brings its line to zero, after which dropEmptyLines can remove it.
        if (r.qtyDiff.IsEmpty() && r.valueDiff.IsEmpty() && r.targIndex == 0) {
            continue;
        }
        const BalType amount =
            !r.valueDiff.IsEmpty() ? r.valueDiff : BalMultiplyQnty(r.qtyDiff, orZero(r.avgCost));
        const BalType quantity = r.qtyDiff.IsEmpty() ? zeroQty() : r.qtyDiff;
        if (r.targIndex != 0 && r.targIndex <= t.lastTarg) {
            Target& line = t.targs[size_t(r.targIndex)];
            // Keeps the source line balanced against the item lines by putting the old line amount
            // back before taking the new one off. With a source of -50.00 and a line going from
            // 20.00 to 25.00, it passes through -30.00 and ends at -55.00.
            source.amount = BalAdd(orZero(source.amount), orZero(line.amount));
            line.amount = Qnty2Bal(amount);
            source.amount = BalSubtract(source.amount, line.amount);
            line.quantity = quantity;
            line.isValAdj = record.editValue;
        } else {
            const Item* item = ListItem(r.itemRef);
            if (!item) {
                continue;
            }
            const QString memo =
                (item->name + QLatin1Char(' ') + GetIndNSString(kMemoList, kMemoAdjusted)).left(4095);
            if (!AddTargToQtyTrans(edit, item->invAccnt, Qnty2Bal(amount), quantity, r.itemRef, memo,
                                   record.editValue)) {
                continue;
            }
            // The new line is the last one in the transaction, and linking the row to it makes a
            // later pass update this line instead of adding another.
            r.targIndex = t.lastTarg;
        }
        built = true;
    }
    return built;
}

// Lines with neither quantity nor amount go, unless the adjustment is a voided one.
void dropEmptyLines(TEditType& edit) {
    TransType& t = *edit.newT;
    if (isVoided(t.targs[0].memo)) {
        return;
    }
    // The index moves on only when the line stays, because after a deletion the next line sits at
    // the same index.
    for (int16_t j = 1; j <= t.lastTarg;) {
        const Target& line = t.targs[size_t(j)];
        if (IsZero(orZero(line.quantity)) && IsZero(orZero(line.amount))) {
            t.DeleteTargs(j, 1);
        } else {
            ++j;
        }
    }
}

// The counterpart of the header part of ItemAdjLoad: record.proj goes to the source line's clas,
// and the header fields replace whatever the buffer held.
void copyHeader(const AdjustItem& record, TEditType& edit) {
    TransType& t = *edit.newT;
    t.date = record.date;
    Target& source = t.targs[0];
    source.accnt = record.accnt;
    source.name = record.name;
    source.clas = record.proj;
    source.memo = record.memo;
    source.document = record.docNo;
}

} // namespace

// Returns 3 when recording or committing fails, and 0 both after a successful save and when there
// was nothing to record; recNumOut is set only in the first of those two cases. The adjustment and
// the remembered account are written in one store transaction, so both are kept or neither is.
int ItemAdjSave(store::TFCoreDataAccess& connection, AdjustItem& record, TEditType& edit, uint32_t* recNumOut,
                QString* reason) {
    if (!transOf(&edit) || edit.newT->lastTarg < 0) {
        return 0;
    }
    record.saving = true;
    copyHeader(record, edit);
    TEditType before = edit;
    // Copying the edit buffer copies only the pointer to the transaction. Without this separate
    // copy, buildLines would change the backup as well. The header has been copied by now, so it
    // survives a restore.
    before.newT = std::make_shared<TransType>(*edit.newT);
    store::BeginTransaction(connection);
    const bool built = buildLines(record, edit);
    int32_t recorded = 0;
    Prefs* live = PrefGetPref();
    // The account becomes the default for new adjustments, unless it is the special opening equity
    // account.
    const bool remember =
        built && record.accnt != TransServices().findSpecialAccnt(kSpecialOpeningEquity) && live;
    bool ok = true;
    if (built) {
        edit.newT->shipDate = edit.newT->date;
        dropEmptyLines(edit);
        recorded = RecordTrans(connection, edit, false);
        ok = recorded > 0;
        if (ok && remember && live->inventoryAdjustAccnt() != record.accnt) {
            // The change is made on a copy; the live preferences follow only after the commit, so
            // a failed save leaves them as they were.
            Prefs changed = *live;
            changed.setInventoryAdjustAccnt(record.accnt);
            StorePrefsConnection prefsOnSave(connection);
            ok = PrefsWriteCompanyTo(prefsOnSave, changed);
        }
    }
    // Runs even when no row was built, because the store transaction was begun before that was
    // known.
    const bool committed = TransEndStoreTransaction(connection, ok);
    record.saving = false;
    if (!built) {
        return 0;
    }
    if (!ok || !committed) {
        // The window keeps its rows: the buffer goes back to what it held before the save.
        edit = before;
        for (AdjustItemData& r : record.itemRows) {
            if (r.targIndex > edit.newT->lastTarg) {
                r.targIndex = 0;
            }
        }
        if (reason) {
            *reason = AppServices::localizedString(QStringLiteral("The adjustment could not be recorded."));
        }
        return 3;
    }
    if (recNumOut) {
        *recNumOut = uint32_t(recorded);
    }
    if (remember) {
        live->setInventoryAdjustAccnt(record.accnt);
    }
    return 0;
}

// Checks the buffer against its old transaction, then the prices, then each row against its line.
// A row without a line counts as changed once either difference is filled in, even with zero, but
// only when there is an edit buffer.
bool IsAdjustItemFormDirty(const AdjustItem& record, const TEditType* edit) {
    if (edit && edit->newT && edit->oldT && TEditHasChanged(const_cast<TEditType&>(*edit))) {
        return true;
    }
    if (AdjustPricesDirty(record)) {
        return true;
    }
    const TransType* trans = transOf(edit);
    for (const AdjustItemData& r : record.itemRows) {
        if (r.targIndex != 0 && trans && r.targIndex <= trans->lastTarg) {
            const Target& line = trans->targs[size_t(r.targIndex)];
            if (line.isValAdj != record.editValue ||
                BalCompare(orZero(line.quantity), orZero(r.qtyDiff)) != 0 ||
                BalCompare(Bal2Qnty(orZero(line.amount)), orZero(r.valueDiff)) != 0) {
                return true;
            }
        } else if (edit && (!r.qtyDiff.IsEmpty() || !r.valueDiff.IsEmpty())) {
            return true;
        }
    }
    return false;
}

// ---- Price changes ------------------------------------------------------------------------------------

namespace {

BalType priceOf(const Item& item) {
    return item.salesPrice ? item.salesPrice->bal() : BalType(DollarType(0, 0, true));
}
BalType costOf(const Item& item) {
    return item.unitCost ? item.unitCost->bal() : BalType(DollarType());
}

} // namespace

// Gives each marked row a new price worked out from the stored item and not from an earlier
// result, so running it twice does not add the markup twice. On a base of 50.00, a markup of 10
// percent gives 55.00 and an amount of 10.00 gives 60.00. A source other than 0 or 1 changes
// nothing.
void AdjustPricesCompute(AdjustItem& record) {
    const bool percentage = record.markupAmt.IsPercent();
    for (AdjustItemData& r : record.itemRows) {
        if (!r.markup) {
            continue;
        }
        const Item* item = ListItem(r.itemRef);
        if (!item) {
            continue;
        }
        BalType base;
        if (record.source == 0) {
            base = priceOf(*item);
        } else if (record.source == 1) {
            base = costOf(*item);
            // An item with no cost is marked up from its sales price, except when isPassedThru is
            // set; then the empty or zero cost remains the base.
            if (!item->isPassedThru && (base.IsEmpty() || IsZero(base))) {
                base = priceOf(*item);
            }
        } else {
            return;
        }
        // The kind of the base is noted before the arithmetic strips it, so that a percentage
        // price comes out as a percentage again.
        const bool wasQty = base.IsQty();
        const bool wasPercent = base.IsPercent();
        base.SetPercent(false);
        base = Bal2Qnty(orZero(base));
        const BalType markup = record.markupAmt.IsEmpty() ? zeroQty() : record.markupAmt;
        // A percent operand counts as its fraction in the product.
        const BalType price0 =
            percentage ? BalAdd(base, BalMultiplyQnty(base, markup)) : BalAdd(base, Bal2Qnty(markup));
        BalType price = price0;
        if (wasQty) {
            price = Bal2Qnty(price);
        }
        price.SetPercent(wasPercent);
        r.newPrice = price;
    }
}

void SelectItems(AdjustItem& record, bool on) {
    for (AdjustItemData& r : record.itemRows) {
        r.markup = on;
    }
}

// An empty new price means the row was not touched, and entering the price the item already has is
// no change either.
bool AdjustPricesDirty(const AdjustItem& record) {
    for (const AdjustItemData& r : record.itemRows) {
        if (r.newPrice.IsEmpty()) {
            continue;
        }
        const Item* item = ListItem(r.itemRef);
        if (item && BalCompare(priceOf(*item), r.newPrice) != 0) {
            return true;
        }
    }
    return false;
}

// Discards marks and unsaved new prices along with the rows, so a caller that wants to keep them
// has to ask AdjustPricesDirty first.
void AdjustPricesSetType(AdjustItem& record, int16_t type) {
    record.type = type;
    record.itemRows.clear();
    const std::vector<int16_t> items = AdjustItemViewItems(type);
    record.itemRows.assign(items.size(), AdjustItemData());
    for (size_t i = 0; i < items.size(); ++i) {
        record.itemRows[i].itemRef = items[i];
    }
}

// Writes the changed prices, and a changed finance charge rate in the preferences, in one
// transaction. Returns 0 after the commit and 3 otherwise; after a failure the rows still hold
// their new prices.
int AdjustPricesSave(EdListConnection& lists, AdjustItem& record, QString* reason) {
    EdListType* list = itemList();
    store::TFCoreDataAccess* access = EdListStoreAccess(&lists);
    Prefs* live = PrefGetPref();
    if (!list || !access) {
        return 3;
    }
    record.saving = true;
    WorkingScope working(true, qint64(record.itemRows.size()), 0,
                         AppServices::localizedString(QStringLiteral("WS_SAVINGPRICES")));
    lists.beginTransaction();
    bool ok = true;
    std::optional<BalType> rate;
    for (const AdjustItemData& r : record.itemRows) {
        Percent(1);
        // Once a write has failed, the remaining rows are not looked up or written; they only move
        // the progress on.
        const Item* stored = ok && !r.newPrice.IsEmpty() ? ListItem(r.itemRef) : nullptr;
        if (!stored || BalCompare(priceOf(*stored), r.newPrice) == 0) {
            continue;
        }
        Item changed = *stored;
        BalType price = r.newPrice;
        // The price of a finance charge item is a percentage, and it is remembered here because
        // the preferences hold the same rate.
        if (changed.special == kItemSpecialFinanceCharge) {
            price.SetPercent(true);
            rate = price;
        }
        changed.salesPrice = RecordAmounts::make(price);
        // Uses the same step from type to view as AdjustItemViewItems. A result of zero or less
        // makes the whole save fail.
        ok = EdListWriteElement(&lists, list, int16_t(record.type + 1), r.itemRef, changed) > 0;
    }
    if (ok && rate && live) {
        Prefs prefs = *live;
        prefs.setPercentageRate(TFBalType::tfbalTypeWithBalType(*rate));
        StorePrefsConnection prefsOnSave(*access);
        ok = PrefsWriteCompanyTo(prefsOnSave, prefs);
    }
    // endTransaction stands first in the condition so that it also runs, and closes the
    // transaction, when ok is false.
    const bool committed = lists.endTransaction(ok) && ok;
    record.saving = false;
    if (!committed) {
        if (reason) {
            *reason = AppServices::localizedString(QStringLiteral("The prices could not be saved."));
        }
        return 3;
    }
    if (rate && live) {
        live->setPercentageRate(TFBalType::tfbalTypeWithBalType(*rate));
    }
    for (AdjustItemData& r : record.itemRows) {
        // Emptying the saved prices keeps the rows from counting as changed or being written
        // again.
        r.newPrice = emptyQty();
    }
    return 0;
}
