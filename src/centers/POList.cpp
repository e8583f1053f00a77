/*
 * Supplies the purchase order list: its two views, the rows fetched from the store, command
 * validation, the popup used to show and print it, and the calls that open or delete an order.
 * Rows carry two record numbers that must not be mixed up: the line number opens an order and the
 * master number deletes it. The popup does not own its data; it reaches the rows through a PoInfo
 * whose address is kept as its reference value. Access to the purchase order view is checked
 * before rows are fetched.
 */
#include "centers/POList.h"

#include "centers/ListWindowLogic.h"
#include "centers/MemTxListLogic.h"
#include "centers/TransListSource.h"
#include "centers/TransWindowExtensions.h"
#include "core/AppServices.h"
#include "core/CarbonResourceMgr.h"
#include "printing/PrintModule.h"
#include "purchases/PoList.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/TransEdit.h"
#include "transactions/TransType.h"
#include "transactions/TransVoid.h"
#include "users/UsersMgr.h"

#include <QLocale>

namespace centers {

namespace {

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

// Used for both reading and writing the view choice, so the two cannot drift to different keys.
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
constexpr int16_t kGoToView = 10;

} // namespace

// The positions matter: the stored view selection is an index into this list, 0 for all and 1 for
// open orders. The first filter has no predicate and so lets everything through.
std::vector<Filter> PurchaseOrderViewFilters() {
    std::vector<Filter> filters(2);
    filters[0].name = loc("All Purchase Orders");
    filters[1].name = loc("Open Purchase Orders");
    filters[1].predicate = store::Predicate::format(QStringLiteral("received == NO"), {});
    return filters;
}

unsigned PurchaseOrderViewSelection(const QString& companyUUID) {
    // Clamps the stored number to the two views, so a saved 7 is read as 1 and remains a valid
    // index.
    return std::min(ListWindowSettings::viewSelection(viewKeys(), companyUUID), 1u);
}

void SetPurchaseOrderViewSelection(const QString& companyUUID, unsigned index) {
    ListWindowSettings::setViewSelection(viewKeys(), companyUUID, std::min(index, 1u));
}

// The access check returns a value when the view is refused, so an empty result means the user may
// see it.
bool PurchaseOrdersViewable() {
    return !UsersMgr::sharedInstance().userHasAccessToView(kPurchaseOrderView).has_value();
}

std::vector<PurchaseOrderRow> FetchPurchaseOrderRows(store::Context& context, const Filter& filter,
                                                     const QString& search) {
    std::vector<PurchaseOrderRow> rows;
    const TransKindInfo* kind = TransKindForView(kPurchaseOrderView);
    // An unknown kind or a user without access gets an empty list, not an error.
    if (!kind || !PurchaseOrdersViewable())
        return rows;
    for (const store::ObjectId& id : FetchTransList(context, *kind, search, false, filter.predicate)) {
        const store::ObjectPtr line = context.existingObject(id);
        // An object that can no longer be found under its ID is skipped, so there may be fewer
        // rows than IDs.
        if (!line)
            continue;
        PurchaseOrderRow r;
        r.lineRecNum = line->value(u"recNum").toInt();
        const store::ObjectPtr master = line->toOne(u"masterMO");
        // A line without a master gets 0, a number PoListDeleteTrans turns away.
        r.masterRecNum = master ? master->value(u"recNum").toInt() : 0;
        r.received = line->value(u"received").toBool();
        r.date = line->value(u"date").toDateTime();
        r.document = line->value(u"document").toString();
        if (const store::ObjectPtr vendor = line->toOne(u"nameMO"))
            r.vendor = vendor->value(u"name").toString();
        // The stored sign is flipped for display, so a line amount of -250 appears as 250.
        r.amount = AmountText(DecimalOf(line->value(u"amount")).negated());
        rows.push_back(std::move(r));
    }
    return rows;
}

// Depends just on its arguments apart from the localized titles, so the caller must pass the
// current selection count and access. Edit and delete need exactly one selected row. Unknown tags
// set passedOn to show they were not decided here, while Resort is decided here and keeps the
// defaults.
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

// Detaches the popup's data without freeing it, since info merely points at the rows. Later
// messages then find no rows and take their empty paths.
void PoListDestroy(PoInfo& info) {
    info.rows = nullptr;
    info.selected = -1;
}

// The meaning of a and b changes with the message: a typed character and a number for type-ahead,
// a QString pointer in a for the name, a row index and a PopUpRow pointer for cells. A null popup
// or reference value is tolerated throughout.
intptr_t PoListPopupProc(PopUpList* popup, int16_t message, intptr_t a, intptr_t b) {
    auto* info = popup ? reinterpret_cast<PoInfo*>(PopupGetRefCon(popup)) : nullptr;
    const std::vector<PurchaseOrderRow>* rows = info ? info->rows : nullptr;
    switch (message) {
    case kPopupEditRow:
        if (rows) {
            // Both ends are checked because the selection may be -1 or lie past the end of the
            // rows; in that case 0 is passed on in place of a record number.
            const bool selected = info->selected >= 0 && size_t(info->selected) < rows->size();
            PoListOpenSelection(selected ? uint32_t((*rows)[size_t(info->selected)].lineRecNum) : 0);
        }
        return 0;
    case kPopupTypeAhead:
        // Answers -1 because 0 is itself a row index.
        if (!rows)
            return -1;
        // Matching runs on the vendor text, read by row index from the vector that info points at.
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
        // The sign test comes before the cast, which would turn -1 into a huge index.
        if (!rows || !cells || a < 0 || size_t(a) >= rows->size())
            return 0;
        const PurchaseOrderRow& r = (*rows)[size_t(a)];
        // The cells follow the column order of the fallback in PreparePurchaseOrderPopUp: vendor,
        // date, number.
        BuildPopUpStrings(popup, *cells,
                          {CutToCharacters(r.vendor, kNameChars), ListDateText(r.date),
                           CutToCharacters(r.document, kNumberChars)});
        return 0;
    }
    default:
        return 0;
    }
}

// Keeps the address of info, so info must outlive the popup's use of it. PoListPopupProc casts the
// value back to PoInfo, and another type stored there would be misread.
void AttachPurchaseOrderPopUp(PopUpList& popup, PoInfo& info) {
    popup.proc = PoListPopupProc;
    popup.window = info.window;
    popup.popupId = kPurchaseOrderListPopUpResID;
    PopupSetRefCon(&popup, reinterpret_cast<intptr_t>(&info));
}

void PreparePurchaseOrderPopUp(PopUpList& popup, PoInfo& info) {
    AttachPurchaseOrderPopUp(popup, info);
    popup.columns = LoadPopUpResource(kPurchaseOrderListPopUpResID).columns;
    // When the resource yields no columns, three are built here so that the list can still be laid
    // out.
    if (popup.columns.empty()) {
        for (const char* title : {"Vendor", "Date", "Number"}) {
            PopUpColumn c;
            c.title = loc(title);
            c.maxSize = 41;
            // Room for 20 average characters plus 4; at an average width of 7 that is 144.
            c.minWidth = int16_t(PopupAverageCharWidth() * 20 + 4);
            popup.columns.push_back(c);
        }
    }
}

void NewPurchaseOrder() {
    // Record number 0 together with the purchase order view starts a new order.
    EditTrans(0, 0, kPurchaseOrderView, nullptr, kOpenMode, 0, nullptr);
}

void EditPurchaseOrder(int32_t lineRecNum) {
    // Zero would be taken as a new transaction, and a negative number would become a huge one in
    // the unsigned cast.
    if (lineRecNum > 0)
        EditTrans(0, uint32_t(lineRecNum), kGoToView, nullptr, kOpenMode, 0, nullptr);
}

// Expects the master record number, not the line number that EditPurchaseOrder takes. Returns
// false if the transaction cannot be loaded, otherwise what DeleteTrans reports.
bool PoListDeleteTrans(int32_t masterRecNum, TFWindowRef window) {
    if (masterRecNum <= 0)
        return false;
    std::shared_ptr<TFConnection> connection = store::TFCoreDataAccessHelper::newEditConnection();
    auto edit = NewTEditType();
    // The order of the tests matters, as connection and edit are dereferenced in the last one.
    if (!connection || !edit || !FillTEditBuffer(*connection, uint32_t(masterRecNum), *edit, 1, false))
        return false;
    return DeleteTrans(*connection, *edit, false, window);
}

} // namespace centers
