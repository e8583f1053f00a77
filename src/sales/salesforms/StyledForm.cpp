// The styled transaction form: the style applied to the sales form's objects and grid when the form loads,
// and the header fields laid out again when it changes size.

#include "app/document/FormwrightServer.h"
#include "app/document/TFCompanyFileDoc.h"
#include "controls/FOTable.h"
#include "controls/LineItemTable.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/ErrorHandler.h"
#include "forms/FormMgr.h"
#include "forms/FormObj.h"
#include "forms/FormWin.h"
#include "lists/kinds/FormStyles.h"
#include "records/CustomStyle.h"
#include "sales/salesforms/InvoiceForm.h"
#include "sales/salesforms/SalesStyles.h"
#include "sales/salesforms/SalesTemplates.h"
#include "sales/styles/FormStyle.h"
#include "transactions/engine/TransType.h"

#include <map>
#include <vector>

namespace {

constexpr int16_t kStyleNameErr = 291;
constexpr int16_t kStyleTitles = 9950;
constexpr uint16_t kOtherColumnTitle = 91;
constexpr int16_t kTitleObj = 608;

enum ScreenKind : int16_t { kHeaderRow = 0, kColumn = 1, kFooter = 5, kSpecial = 6 };

// The objects of a header or footer field on the sales forms, its label first. The forms place each label
// apart from its field, so the objects are listed rather than counted from the first.
const std::vector<int16_t>& objectsOf(int field) {
    static const std::map<int, std::vector<int16_t>> objects = [] {
        std::map<int, std::vector<int16_t>> m = {
            {StyleField::kDate, {609, 610}},
            {StyleField::kNumber, {611, 612}},
            {StyleField::kBillTo, {613, 615, 616, 617, 618, 619}},
            {StyleField::kShipTo, {620, 622, 623, 624, 625, 626}},
            {StyleField::kPONumber, {651, 628}},
            {StyleField::kTerms, {652, 630}},
            {StyleField::kDueDate, {654, 678}},
            {StyleField::kRep, {664, 632}},
            {StyleField::kShipDate, {668, 634}},
            {StyleField::kVia, {669, 635}},
            {StyleField::kFOB, {670, 637}},
            {StyleField::kTitle, {kTitleObj}},
        };
        return m;
    }();
    static const std::vector<int16_t> none;
    const auto it = objects.find(field);
    return it == objects.end() ? none : it->second;
}

// The footer objects of the message and the total: their label first.
std::vector<int16_t> footerObjectsOf(int field) {
    // These ids belong to the table's footer, not to the form, so they go to the TableFtr calls. A
    // field other than these two gets an empty list, and m_Create then shows, hides and titles
    // nothing for it.
    if (field == StyleField::kMessage)
        return {0, 1};
    if (field == StyleField::kTotal)
        return {7, 8};
    return {};
}

PeloraTable* gridOf(FormWinType* form, int16_t id) {
    // An object that is not an FOTable gives nullptr through the dynamic cast, so callers check
    // the grid before they use it.
    auto* object = dynamic_cast<FOTable*>(FormWinGetObj(form, id));
    return object ? object->peloraTable() : nullptr;
}

TEditType* editOf(FormWinType* form) {
    // The reference value is cast without a check, so a form using these styles has to keep its
    // edit buffer there.
    return static_cast<TEditType*>(FormWinGetRefCon(form));
}

bool isShown(FormWinType* form, int16_t id) {
    // A missing object counts as hidden, which lets the row layout pass over fields the form does
    // not have.
    const FormObj* o = FormWinGetObj(form, id);
    return o && !o->isHidden();
}

// Labels are not sizeable objects: the place is set directly.
void place(FormMgr* fm, int16_t id, double x, double width) {
    if (FormObj* object = FormMgrGetObj(fm, id)) {
        // The y and height are read back from the object, so a label and its field stay on their
        // own rows while they share one x and width.
        const QRectF r = object->rect();
        object->setPosition(QRectF(x, r.y(), width, r.height()));
    }
}

} // namespace

FormWinType* FormStyle::m_Show(TEditType& edit, uint32_t recNum, FormsDelegate* delegate) {
    return SalesFormShow(edit, recNum, delegate);
}

FormWord FormStyle::m_StyleInvoiceProc(FormWinType* form, int16_t message, FormObj*, int16_t, FormWord d1,
                                       FormWord) {
    // Loading applies the style, a restart lays out the header row again only when d1 is -1, and a
    // reposition does both. Other messages are answered with 0.
    switch (message) {
    case kFMLoadData:
        return m_Create(form);
    case kFMRestart:
        m_Restart(form, d1);
        return 0;
    case kFWRepositioned:
        m_Reposition(form);
        return 0;
    default:
        return 0;
    }
}

namespace {

// A template the user designed decides what its forms print: its print settings are taken into the stored
// style of the kind (made from the defaults when there is none). The screen settings stay as the user
// customized them: the stored style is shared by every template of the kind, and a template lays out the
// printed page only, so the window keeps its fields whichever template is chosen.
void convertUserTemplate(FormStyle& style, int32_t templateRecNum) {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    TFFormwrightServer* server = doc ? doc->formwrightServer() : nullptr;
    CustomStylesEdList* list = gpCustomStyleList();
    // Built-in templates, numbered below 1000, leave the stored style alone, and so does a missing
    // document, server or style list.
    if (templateRecNum < kFirstUserTemplate || !server || !list)
        return;
    const QString name = style.m_GetStyleName();
    const int16_t rec = CustomStyleFind(name);
    CustomStyle record;
    if (rec > 0) {
        // The record is a copy, so the list's own entry stays as it is until CustomStyleRemember
        // at the end.
        record = *list->GetElement(rec);
    } else {
        // This loads the defaults into the style object itself and overwrites its fields. m_Create
        // makes that good by calling m_Read after this function.
        style.m_Read(QStringLiteral("use_default_settings"), true);
        style.m_StyleToCustomStyle(record, name);
        record.printBits = record.printBits2 = record.custFieldPrintBits = ~0u;
    }
    // The conversion writes to a second copy. If it fails, nothing is remembered; if it succeeds,
    // the screen settings in that copy are dropped with it.
    CustomStyle converted = record;
    if (!server->convertTemplate(templateRecNum, converted))
        return;
    record.printBits2 = converted.printBits2;
    record.custFieldPrintBits = converted.custFieldPrintBits;
    record.custInfoPrintBits = converted.custInfoPrintBits;
    record.progInvPrintBits = converted.progInvPrintBits;
    CustomStyleRemember(record);
}

} // namespace

FormWord FormStyle::m_Create(FormWinType* form) {
    PeloraTable* grid = gridOf(form, mTableObjID);
    TEditType* edit = editOf(form);
    const QString name = m_GetStyleName();
    if (name.isEmpty()) {
        TF_ERROR(kStyleNameErr, mStyleType, 0);
        return 0;
    }
    // Without a transaction the template number is 0, which selects the default settings at m_Read
    // below.
    const int32_t t = edit && edit->newT ? edit->newT->template_ : 0;
    // Has to come before m_Read: it may rewrite the stored style, and it may leave default
    // settings in this object. The read then loads the settled result.
    convertUserTemplate(*this, t);
    // Hidden before the fields are applied, so a style field on column 12 or 16 still has the last
    // word in the loop below.
    if (mHideGridExtras && grid) {
        TableHideColumn(grid, 12);
        TableHideColumn(grid, 16);
    }
    m_Read(t < 1 ? QStringLiteral("use_default_settings") : name, true);
    m_ReorderColumns(grid);
    for (int i = 0; i < mFieldCount; ++i) {
        const StyleResourceEntry& e = entry(i);
        const StyleFieldRecord& f = field(i);
        const bool shown = f.screen != 0;
        switch (e.screenKind()) {
        case kColumn: {
            // A negative screen object means the field has no column in the grid.
            if (!grid || e.screenObject() < 0)
                break;
            const int16_t column = e.screenObject();
            if (!shown) {
                TableHideColumn(grid, column);
                break;
            }
            // A blank title is replaced by a resource text with the column number put in for %d,
            // so column 7 gets a heading containing 7 instead of an empty one.
            const QString title = f.title.trimmed().isEmpty()
                                      ? GetIndNSString(kStyleTitles, kOtherColumnTitle)
                                            .replace(QStringLiteral("%d"), QString::number(column))
                                      : f.title;
            TableSetColumnTitle(grid, column, title);
            TableShowColumn(grid, column);
            break;
        }
        case kFooter:
            if (!grid)
                break;
            for (int16_t id : footerObjectsOf(i)) {
                if (shown)
                    TableFtrShow(grid, id);
                else
                    TableFtrHide(grid, id);
            }
            // The front id is the label. A blank title leaves the text the label already has.
            if (shown && !footerObjectsOf(i).empty() && !f.title.trimmed().isEmpty())
                TableSetFtrFieldTitle(grid, footerObjectsOf(i).front(), f.title);
            break;
        case kSpecial:
            // This case only hides: a field that is shown leaves the title object in its present
            // state.
            if (!shown && mHideGridExtras && FormWinValidObjID(form, kTitleObj))
                FormWinHideObj(form, kTitleObj);
            break;
        default: {
            const std::vector<int16_t>& objects = objectsOf(i);
            // The first object decides. If the form lacks it the whole field is skipped, while
            // other missing objects are passed over one at a time below.
            if (objects.empty() || !FormWinValidObjID(form, objects.front()))
                break;
            // Takes the label's present width as the field's normal width, which m_Resize compares
            // against. A width that is already set is kept.
            if (e.screenKind() == kHeaderRow && field(i).screenWidth == 0)
                field(i).screenWidth =
                    int16_t(FormMgrGetObjRect(FormWinGetMgr(form), objects.front()).width());
            for (int16_t id : objects) {
                if (!FormWinValidObjID(form, id))
                    continue;
                if (shown)
                    FormWinShowObj(form, id);
                else
                    FormWinHideObj(form, id);
            }
            if (shown && !f.title.trimmed().isEmpty())
                FormWinSetObjTitle(form, objects.front(), f.title);
            break;
        }
        }
    }
    // Comes last because it asks which header objects are still shown.
    m_RepositionObjs(form);
    return 0;
}

void FormStyle::m_ReorderColumns(PeloraTable* grid) {
    if (!grid)
        return;
    // Maps the wanted order to the field. Orders start at 1 and grid positions at 0, so order 3
    // goes to position 2. With orders 1 and 3 only, positions 0 and 2 are set and nothing is
    // placed at 1. An order outside 1 to mColumnCount is not looked up, and its column is not
    // moved.
    std::map<int16_t, int> slots;
    for (int i = mFirstColumn; i <= mLastColumn; ++i)
        if (entry(i).screenObject() >= 0 && field(i).screen)
            slots[field(i).order] = i; // the later field takes a shared order
    for (int16_t j = 0; j < mColumnCount; ++j) {
        const auto it = slots.find(int16_t(j + 1));
        if (it != slots.end())
            TableSetColumnPosition(grid, entry(it->second).screenObject(), j);
    }
}

// When the header row has no visible field, the grid is stretched upward over the empty row. With
// even one field visible nothing moves.
void FormStyle::m_RepositionObjs(FormWinType* form) {
    FormMgr* fm = FormWinGetMgr(form);
    if (!fm || !FormWinValidObjID(form, mTableObjID))
        return;
    bool anyShown = false;
    double anchorTop = -1;
    bool anchored = false;
    for (int i = 0; i < mFieldCount; ++i) {
        if (entry(i).screenKind() != kHeaderRow)
            continue;
        const std::vector<int16_t>& objects = objectsOf(i);
        if (objects.empty() || !FormWinValidObjID(form, objects.front()))
            continue;
        anyShown = anyShown || isShown(form, objects.front());
        // Hidden fields are measured too, because the row's top is needed exactly when none of
        // them is visible.
        const double top = FormMgrGetObjRect(fm, objects.front()).y();
        // The P.O. number marks the header row; a form without it takes the row's first field.
        if (!anchored && (i == mHeaderAnchorField || anchorTop < 0)) {
            anchorTop = top;
            anchored = i == mHeaderAnchorField;
        }
    }
    if (anyShown || anchorTop < 0)
        return;
    const QRectF grid = FormMgrGetObjRect(fm, mTableObjID);
    // With the anchor at 120 and the grid at 160, dy is -40: the grid moves up 40 and grows by 40,
    // so its bottom edge stays. On a second call dy is 0 and the function returns before moving
    // it.
    const double dy = anchorTop - grid.y();
    if (dy >= 0)
        return;
    FMOffsetObjRect(fm, mTableObjID, 0, dy);
    FMResizeObjRect(fm, mTableObjID, 0, -dy);
}

void FormStyle::m_Resize(FormWinType* form, int16_t dx, int16_t, bool force) {
    FormMgr* fm = FormWinGetMgr(form);
    if (!fm || !FormWinValidObjID(form, mTableObjID))
        return;
    // The form engine has already stretched the grid and moved what lies beside and below it.
    const QRectF grid = FormMgrGetObjRect(fm, mTableObjID);
    const auto left = int16_t(grid.x());
    const auto right = int16_t(grid.x() + grid.width());
    if (dx != 0 || force) {
        // The row is laid out from the grid's present edges, so this part gives a result even when
        // dx is 0 and the call is forced.
        std::vector<int> row;
        // The width left in the row once the visible labels and a gap of one for each are taken
        // off. A grid 500 wide with four labels of 100 leaves 96; a row that is too wide gives a
        // negative number.
        int16_t free = int16_t(right - left);
        for (int i = 0; i < mFieldCount; ++i) {
            const std::vector<int16_t>& objects = objectsOf(i);
            if (entry(i).screenKind() != kHeaderRow || objects.empty() || !isShown(form, objects.front()))
                continue;
            row.push_back(i);
            free = int16_t(free - (FormMgrGetObjRect(fm, objects.front()).width() + 1));
        }
        const auto n = int16_t(row.size());
        int16_t cursor = right;
        // Goes from the last field to the first, each ending where the next begins. With no
        // visible field the loop does not run, so n is not used as a divisor when it is 0.
        for (auto it = row.rbegin(); it != row.rend(); ++it) {
            const std::vector<int16_t>& objects = objectsOf(*it);
            const auto w = int16_t(FormMgrGetObjRect(fm, objects.front()).width());
            auto x = int16_t(cursor - w);
            // A negative free moves x right and narrows the field; spare width moves it left and
            // widens it. With free 96 and n 4, a field of 100 below its normal width becomes 124.
            // A field already at its width leaves its share to those before it: free becomes 120
            // and the share 30.
            if (free < 0 || w < field(*it).screenWidth)
                x = int16_t(x - free / n);
            else
                free = int16_t(free + free / n);
            if (x < left)
                x = left;
            // The label's width stands for the whole field, so the objects under it are given the
            // same x and width.
            for (int16_t id : objects)
                if (FormWinValidObjID(form, id))
                    place(fm, id, x, cursor - x);
            // Leaves the gap of one that was counted into free above.
            cursor = int16_t(x - 1);
        }
    }
    // The blocks that follow the right edge, and the custom fields beside them.
    if (dx != 0) {
        // These blocks are shifted by the change in width, not placed anew, so each change may
        // reach them only once. A forced layout with dx 0 leaves them where they are.
        for (int i = mFieldCount - 1; i >= 0; --i) {
            if (entry(i).screenKind() != 3 && entry(i).screenKind() != 4)
                continue;
            for (int16_t id : objectsOf(i))
                if (FormWinValidObjID(form, id))
                    FMOffsetObjRect(fm, id, dx, 0);
        }
        for (int slot = 0; slot < 7; ++slot)
            for (auto id : {int16_t(6831 + slot), int16_t(682 + 2 * slot)})
                if (FormWinValidObjID(form, id))
                    FMOffsetObjRect(fm, id, dx, 0);
    }
    FormWinInval(form);
}

// Call this ahead of the size change and resized() after it: the difference between the two sizes
// is what m_Resize receives.
void FormStyle::noteSizeBeforeResize(FormWinType* form) {
    if (FormMgr* fm = FormWinGetMgr(form)) {
        const QSizeF size = FormMgrGetSize(fm);
        mWidthBefore = size.width();
        mHeightBefore = size.height();
    }
}

void FormStyle::resized(FormWinType* form) {
    FormMgr* fm = FormWinGetMgr(form);
    // A negative width means that no size was noted, so there is nothing to compare with.
    if (!fm || mWidthBefore < 0)
        return;
    const QSizeF size = FormMgrGetSize(fm);
    const auto dx = int16_t(size.width() - mWidthBefore);
    const auto dy = int16_t(size.height() - mHeightBefore);
    // Cleared before the layout, so a second call without a newly noted size does nothing.
    mWidthBefore = mHeightBefore = -1;
    if (dx != 0 || dy != 0)
        m_Resize(form, dx, dy, false);
}

void FormStyle::m_Restart(FormWinType* form, FormWord p2) {
    // Unless p2 is -1 the row keeps its layout and the form is merely redrawn, since dx is 0.
    m_Resize(form, 0, 0, p2 == -1);
}

void FormStyle::m_Reposition(FormWinType* form) {
    // Applying the style may show or hide header fields, which changes how the row is shared. It
    // is therefore laid out by force although the width did not change.
    m_Create(form);
    m_Resize(form, 0, 0, true);
}

// ---- The kinds ------------------------------------------------------------------------------------------

namespace {

// The footer row the form does not show: the one-time message (the purchase order's vendor message is
// kept in the message row).
void hideFooterRow(FormWinType* form, int16_t tableObj, int16_t footerObj) {
    if (PeloraTable* grid = gridOf(form, tableObj))
        TableFtrHide(grid, footerObj);
}

} // namespace

FormWord InvoiceStyle::m_Create(FormWinType* form) {
    // The shared setup runs first because it shows and hides columns from the style; run later, it
    // could undo the progress columns set below.
    FormStyle::m_Create(form);
    hideFooterRow(form, mTableObjID, 2);
    // A progress invoice keeps its percent columns whatever the template shows.
    InvoiceShowProgressColumns(form);
    return 0;
}

FormWord CreditMemoStyle::m_Create(FormWinType* form) {
    FormStyle::m_Create(form);
    hideFooterRow(form, mTableObjID, 2);
    return 0;
}

FormWord CashSaleStyle::m_Create(FormWinType* form) {
    FormStyle::m_Create(form);
    hideFooterRow(form, mTableObjID, 2);
    return 0;
}

FormWord PurchaseOrderStyle::m_Create(FormWinType* form) {
    FormStyle::m_Create(form);
    hideFooterRow(form, mTableObjID, 2);
    // A recorded order shows its Close button and the received and closed columns.
    const bool recorded = FormWinGetRecNo(form) != 0;
    if (FormWinValidObjID(form, 656)) {
        if (recorded)
            FormWinShowObj(form, 656);
        else
            FormWinHideObj(form, 656);
    }
    if (PeloraTable* grid = gridOf(form, mTableObjID)) {
        for (int16_t column : {12, 16}) {
            if (recorded)
                TableShowColumn(grid, column);
            else
                TableHideColumn(grid, column);
        }
    }
    return 0;
}
