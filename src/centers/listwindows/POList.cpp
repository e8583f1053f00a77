/*
 * Supplies the purchase-order list with its view filters, command rules, rows and pop-up
 * behaviour. A PoInfo ties the parts together: PoListCreateTxList gives it a transaction list,
 * PoListRows reads that list into rows, and the pop-up procedure finds the PoInfo again through
 * the pop-up's reference value. The PoInfo owns the transaction list but merely points at the
 * rows, so their holder must keep them alive while the pop-up uses them. Both the list's notices
 * and the pop-up keep the PoInfo's address, so it must not move or go away before them.
 */
#include "centers/listwindows/POList.h"

#include "app/document/TFCompanyFileDoc.h"
#include "centers/listwindows/ListWindowLogic.h"
#include "centers/listwindows/MemTxListLogic.h"
#include "centers/transwindows/TransListSource.h"
#include "centers/transwindows/TransWindowExtensions.h"
#include "core/base/AppServices.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/ErrorHandler.h"
#include "core/base/Progress.h"
#include "lists/engine/EdList.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "printing/checks/PrintModule.h"
#include "purchases/PoList.h"
#include "purchases/PoListCrit.h"
#include "records/SpecialAccounts.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/actions/TransVoid.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransRecordConvert.h"
#include "transactions/engine/TransType.h"
#include "users/UsersMgr.h"

#include <QLocale>

namespace centers {

namespace {

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

ListWindowSettings::Keys viewKeys() {
    ListWindowSettings::Keys keys;
    keys.viewSelection = QString::fromLatin1(kPurchaseOrderListViewSelectionKey);
    return keys;
}

constexpr int16_t kOpenMode = 2;
// The list's singular name in the list names.
constexpr int16_t kListNamesStrings = 800;
constexpr int16_t kPurchaseOrderListName = 17;
// The longest vendor and number texts of a row.
constexpr int kNameChars = 209;
constexpr int kNumberChars = 11;
// The view that opens a stored line's transaction in the window of its own kind.
constexpr int16_t kPoListErrNoCriteria = 199;
constexpr int16_t kPoListErrNoList = 200;

} // namespace

// The position in this vector is the stored view selection: 0 shows everything, having no
// predicate, and 1 the orders not yet received. The two selection functions below clamp to 1, so a
// third filter needs both limits raised.
std::vector<Filter> PurchaseOrderViewFilters() {
    std::vector<Filter> filters(2);
    filters[0].name = loc("All Purchase Orders");
    filters[1].name = loc("Open Purchase Orders");
    filters[1].predicate = store::Predicate::format(QStringLiteral("received == NO"), {});
    return filters;
}

// A stored value beyond the last filter falls back to it, so 5 reads as 1 and the result can index
// the filters directly.
unsigned PurchaseOrderViewSelection(const QString& companyUUID) {
    return std::min(ListWindowSettings::viewSelection(viewKeys(), companyUUID), 1u);
}

void SetPurchaseOrderViewSelection(const QString& companyUUID, unsigned index) {
    ListWindowSettings::setViewSelection(viewKeys(), companyUUID, std::min(index, 1u));
}

// The access check answers with an optional, and a value in it counts as a refusal; an empty one
// means the list may be viewed.
bool PurchaseOrdersViewable() {
    return !UsersMgr::sharedInstance().userHasAccessToView(kPurchaseOrderView).has_value();
}

// Works from its arguments alone, so the caller supplies the selection count and the access
// result. Titles are set even for disabled commands. Edit and Delete want exactly one order, so 0
// or 2 selected disables them. Resort is settled here with the defaults, while an unknown tag is
// marked passedOn to tell the caller that this function did not decide it.
PurchaseOrderValidation ValidatePurchaseOrderCommand(int tag, size_t selected, bool viewable) {
    PurchaseOrderValidation v;
    switch (tag) {
    case ListCmd::Edit:
        v.enabled = viewable && selected == 1;
        v.title = loc("Edit Purchase Order");
        break;
    case ListCmd::New:
        v.enabled = viewable;
        v.title = loc("New Purchase Order");
        break;
    case ListCmd::Delete:
        v.enabled = viewable && selected == 1;
        v.title = loc("Delete Purchase Order");
        break;
    case ListCmd::Resort:
        break;
    case ListCmd::EmailAsPDF:
        v.enabled = viewable;
        v.title = loc("Email Purchase Order List as PDF...");
        break;
    case ListCmd::SaveAsText:
        v.enabled = viewable;
        v.title = loc("Save Purchase Order List as Text...");
        break;
    case kPurchaseOrderPrintCommand:
        v.enabled = viewable;
        v.title = loc("Print Purchase Order List...");
        break;
    default:
        v.passedOn = true;
        break;
    }
    return v;
}

// Releases the list and forgets the rows without freeing them. Clearing the pointer matters: the
// pop-up procedure takes a null one as no rows. A selection of -1 stands for none.
void PoListDestroy(PoInfo& info) {
    info.txList.reset();
    info.rows = nullptr;
    info.selected = -1;
}

namespace {

// A line added, removed or changed only keeps the selection inside the list.
int32_t poListNotice(PoInfo& info, TxList& list, int16_t message) {
    switch (message) {
    case kTxListMsgAdd:
    case kTxListMsgRemove:
    case kTxListMsgUpdate:
        // With a count of 4 and a selection of 4 the selection becomes 3; with a count of 0 it
        // becomes -1, the same value that stands for no selection.
        if (info.selected >= int32_t(list.count))
            info.selected = int32_t(list.count) - 1;
        if (info.changed)
            info.changed(false);
        return 0;
    case kTxListMsgRegen:
        // The flag separates the two cases for the listener: true for a regenerated list, false
        // for a change to single lines.
        if (info.changed)
            info.changed(true);
        return 0;
    default:
        return 0;
    }
}

} // namespace

// The old list goes first, so after any failure the PoInfo holds none. A missing company document
// returns false with no error raised, whereas a failed allocation or list creation raises one.
bool PoListCreateTxList(PoInfo& info) {
    info.txList.reset();
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    if (!doc)
        return false;
    TFConnection& connection = doc->connection();
    // The nothrow form returns null when memory runs out; a plain new would throw and the check
    // below would not be reached.
    std::unique_ptr<TCritType> crit(new (std::nothrow) TCritType);
    if (!crit) {
        TF_ERROR(kPoListErrNoCriteria, 0, 1);
        return false;
    }
    PoListFillCrit(*crit, 0, info.includeReceived,
                   int16_t(SpecialAccntExists(connection, kPurchaseOrdersSpecial)));
    // The notice procedure captures this bare pointer and lives as long as the list does. Copying
    // or moving the PoInfo would leave it pointing at the old object.
    PoInfo* self = &info;
    TxListProc notify = [self](TxList& list, int16_t message, TxUpdate*, int32_t) -> int32_t {
        return poListNotice(*self, list, message);
    };
    info.txList = CreateTxList(connection, *crit, std::move(notify), {}, {}, &info, 0, 0, nullptr, {});
    // A list missing because the user cancelled is no error, so the caller gets false without a
    // message.
    if (!info.txList && !UserAborted())
        TF_ERROR(kPoListErrNoList, 0, 1);
    return info.txList != nullptr;
}

// The reference value is cast unchecked, so the pop-up must be one set up by
// AttachPurchaseOrderPopUp. No pop-up or no PoInfo gives false.
bool PoListShowOnlyOpenPOs(PopUpList* popup) {
    const auto* info = popup ? reinterpret_cast<const PoInfo*>(PopupGetRefCon(popup)) : nullptr;
    return info && !info->includeReceived;
}

std::vector<PurchaseOrderRow> PoListRows(PoInfo& info, const QString& search) {
    std::vector<PurchaseOrderRow> rows;
    if (!info.txList)
        return rows;
    rows.reserve(info.txList->count);
    EdListType* names = EdListTypeToList(kNamesListID);
    TxList* list = info.txList.get();
    TxListRead(
        list,
        [&](Target& line, uint32_t index, const uint8_t*, void*, void*) {
            PurchaseOrderRow r;
            // Both numbers are kept because they serve different calls: EditPurchaseOrder takes
            // the line's number, PoListDeleteTrans the master's.
            r.lineRecNum = int32_t(list->item(index).recNum());
            r.masterRecNum = line.master;
            r.received = line.received;
            r.date = line.date.ToNormalizedNSDate();
            r.document = line.document;
            r.vendor = names && line.name ? EdListOwnName(names, line.name) : QString();
            // The sign is turned for display, so a stored -250 reads as a positive 250 in the row.
            r.amount = AmountText(BalToDecimal(line.amount).negated());
            // The search runs over the finished texts, so an amount is matched as it is displayed.
            // A memo can match too, which keeps a row whose visible cells do not contain the
            // search text. The row is moved only after these tests, since they still read it.
            if (search.isEmpty() || r.vendor.contains(search, Qt::CaseInsensitive) ||
                r.document.contains(search, Qt::CaseInsensitive) ||
                line.memo.contains(search, Qt::CaseInsensitive) || r.amount.contains(search))
                rows.push_back(std::move(r));
            return true;
        },
        nullptr, nullptr);
    return rows;
}

// The meaning of a and b depends on the message: a may be a key, a row index or a pointer to a
// string, and b a pointer to the row's cells. Without a PoInfo or rows, type-ahead answers -1 for
// no row and the other messages 0.
intptr_t PoListPopupProc(PopUpList* popup, int16_t message, intptr_t a, intptr_t b) {
    auto* info = popup ? reinterpret_cast<PoInfo*>(PopupGetRefCon(popup)) : nullptr;
    const std::vector<PurchaseOrderRow>* rows = info ? info->rows : nullptr;
    switch (message) {
    case kPopupEditRow:
        if (rows && info->txList) {
            // The selection is checked against the rows as they are now; when it lies outside
            // them, 0 is passed in place of a record number.
            const bool selected = info->selected >= 0 && size_t(info->selected) < rows->size();
            PoListOpenSelection(selected ? uint32_t((*rows)[size_t(info->selected)].lineRecNum) : 0);
        }
        return 0;
    case kPopupTypeAhead:
        if (!rows)
            return -1;
        return PoListTypeAhead::shared().key(QChar(char16_t(a)), uint32_t(b), int32_t(rows->size()),
                                             [rows](int32_t row) { return (*rows)[size_t(row)].vendor; });
    case kPopupClosing:
        if (info)
            PoListDestroy(*info);
        return 0;
    case kPopupName:
        if (auto* title = reinterpret_cast<QString*>(a))
            *title = GetIndNSString(kListNamesStrings, kPurchaseOrderListName);
        return 0;
    case kPopupRowCount:
        return rows ? intptr_t(rows->size()) : 0;
    case kPopupRowCells: {
        auto* cells = reinterpret_cast<PopUpRow*>(b);
        // The negative test comes before the cast, which would turn -1 into a huge index.
        if (!rows || !cells || a < 0 || size_t(a) >= rows->size())
            return 0;
        const PurchaseOrderRow& r = (*rows)[size_t(a)];
        // The cells go in the order vendor, date, number, the same as the fallback columns in
        // PreparePurchaseOrderPopUp; change both together.
        BuildPopUpStrings(popup, *cells,
                          {CutToCharacters(r.vendor, kNameChars), ListDateText(r.date),
                           CutToCharacters(r.document, kNumberChars)});
        return 0;
    }
    default:
        return 0;
    }
}

void AttachPurchaseOrderPopUp(PopUpList& popup, PoInfo& info) {
    popup.proc = PoListPopupProc;
    popup.window = info.window;
    popup.popupId = kPurchaseOrderListPopUpResID;
    PopupSetRefCon(&popup, reinterpret_cast<intptr_t>(&info));
}

void PreparePurchaseOrderPopUp(PopUpList& popup, PoInfo& info) {
    AttachPurchaseOrderPopUp(popup, info);
    popup.columns = LoadPopUpResource(kPurchaseOrderListPopUpResID).columns;
    // Used when the resource yields no columns. The minimum width is 20 average characters plus 4,
    // so an average of 7 gives 144.
    if (popup.columns.empty()) {
        for (const char* title : {"Vendor", "Date", "Number"}) {
            PopUpColumn c;
            c.title = loc(title);
            c.maxSize = 41;
            c.minWidth = int16_t(PopupAverageCharWidth() * 20 + 4);
            popup.columns.push_back(c);
        }
    }
}

void NewPurchaseOrder() {
    EditTrans(0, 0, kPurchaseOrderView, nullptr, kOpenMode, 0, nullptr);
}

void EditPurchaseOrder(int32_t lineRecNum) {
    if (lineRecNum > 0)
        EditTransOfLine(uint32_t(lineRecNum));
}

// Takes the master record number, not the line's number that EditPurchaseOrder wants. The
// transaction is loaded on an edit connection of its own before it is deleted, and false covers a
// bad number, a failed load and a deletion that did not go through.
bool PoListDeleteTrans(int32_t masterRecNum, TFWindowRef window) {
    if (masterRecNum <= 0)
        return false;
    std::shared_ptr<TFConnection> connection = store::TFCoreDataAccessHelper::newEditConnection();
    auto edit = NewTEditType();
    // The order of the tests matters: the connection and the buffer must be known to exist before
    // the last call dereferences them.
    if (!connection || !edit || !FillTEditBuffer(*connection, uint32_t(masterRecNum), *edit, 1, false))
        return false;
    return DeleteTrans(*connection, *edit, false, window);
}

} // namespace centers
