// The grid's footer: a small form of labels, fields and check boxes under the rows, built from a 'TFTR'
// resource and bound to the owner's footer record, placed under columns or by offsets, its messages turned
// into the grid's, and the focus moving between body and footer.

#include "controls/LineItemTable.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/ErrorHandler.h"
#include "forms/TableResources.h"

#include <algorithm>
#include <cmath>

namespace {

// Objects are made before their place is known. They start with this rectangle, and
// TablePlaceFooterFields moves them from the entries in ftrFields.
const QRectF kPlaceholderRect(0, 0, 50, 17);
constexpr int16_t kFooterFormOffset = 50;
constexpr int16_t kCheckBoxKind = 6;

// Resource units: eighths of the font height down, fifths of the average character width across.
int16_t down(int16_t v) {
    // Widened to 32 bits before the product, then cut towards zero: with a font height of 13, 10
    // units give 130 / 8 = 16 pixels and -10 give -16.
    return static_cast<int16_t>(int32_t(v) * PeloraTable::metrics().height / 8);
}
int16_t across(int16_t v) {
    return static_cast<int16_t>(int32_t(v) * PeloraTable::metrics().avgWidth / 5);
}

// Command 0 marks an entry tied to a grid column. The column id stays unscaled, since
// GetFieldIndex looks it up at placement, and row counts down from the footer's top. A width of 0
// there means the column's whole width.
template <class R>
TableFtrField byColumn(const R& r) {
    TableFtrField f;
    f.command = 0;
    f.col = r.col;
    f.row = down(r.row);
    f.width = across(r.width);
    f.height = down(r.height);
    f.just = r.just;
    return f;
}

// Command 1 marks an entry placed by offsets, from the footer itself when field is -1 and
// otherwise from the footer object with that index. The signs of the offsets survive the scaling,
// because placement chooses the edge to measure from by them.
template <class R>
TableFtrField byField(const R& r) {
    TableFtrField f;
    f.command = 1;
    f.field = r.field;
    f.xOffset = across(r.xOffset);
    f.yOffset = down(r.yOffset);
    f.width = across(r.width);
    f.height = down(r.height);
    f.just = 0;
    return f;
}

int16_t labelStyle(int16_t just) {
    return just == 1 ? 512 : (just == 2 || just == 3) ? 256 : 0;
}

bool placedAgainstOther(const TableFtrField& f) {
    // Such an entry needs the other object's rectangle first, so it waits for the second placement
    // pass.
    return f.command == 1 && f.field >= 0;
}

// The footer object that has the focus; -1 when the focus is elsewhere (a cell editor shares the window).
int16_t footerCurrent(const PeloraTable* t) {
    FormMgr* fm = t->hFooterForm.get();
    // Ids alone do not tell the two apart: a cell editor in column 2 and footer object 2 share a
    // number. The id is looked up in the footer's form and must lead back to the very same object.
    FormObj* object = fm ? FormMgrGetCurObj(fm) : nullptr;
    return object && FormMgrGetObj(fm, object->objID()) == object ? object->objID() : kNoFormObj;
}

bool needFooter(const PeloraTable* t, int16_t id) {
    if (t && t->hFooterForm)
        return true;
    TF_ERROR(TableError::kNoFooter, id, 1);
    return false;
}

} // namespace

// Returns 0 when the footer is built and 1 on failure. The bindings are used up in record order by
// edit fields and check boxes only, so a label followed by a field gives the field the first
// binding.
int16_t TableInitFooter(PeloraTable* t, FormDataRef data, int16_t resID,
                        const std::vector<TableBinding>& bindings) {
    t->hFooterData = data;
    const CarbonResourceMgr::Resource at(CarbonResourceMgr::fourCC("TFTR"), resID);
    if (!at.Exists()) {
        TF_ERROR(TableError::kMissingResource, resID, 1);
        return 1;
    }
    const std::optional<TableFooterRes> res = ReadTableFooter(at);
    if (!res)
        return 1;
    // Only records that make an object count here; the number also sizes ftrFields, which holds
    // one entry per object.
    const auto objects = std::count_if(res->records.begin(), res->records.end(), TableFooterMakesObject);
    if (objects == 0) {
        // Once the out-of-memory stop; the compiler refuses such a footer.
        TF_ERROR(TableError::kRefusedItem, resID, 1);
        return 1;
    }
    std::unique_ptr<FormMgr> fm = FormMgrCreate(t->form ? FormMgrGetConnection(t->form) : nullptr,
                                                int16_t(t->tableID + kFooterFormOffset), t->window, nullptr,
                                                data, 0, false, TableFooterProc);
    if (!fm)
        return 1;
    // TableFooterProc finds the grid through this reference and answers 0 without one, so it is
    // set before objects are added that may send messages.
    FormMgrSetRefCon(fm.get(), t);
    t->ftrFields.clear();
    t->ftrFields.reserve(size_t(objects));
    // From here on the grid owns the form, so a later return of 1 leaves it in place with the
    // objects made so far.
    t->hFooterForm = std::move(fm);
    FormMgr* footer = t->hFooterForm.get();

    size_t next = 0;
    auto takeBinding = [&]() -> TableBinding {
        // When the list runs out, a default binding is handed over rather than reading past the
        // end.
        return next < bindings.size() ? bindings[next++] : TableBinding{};
    };
    for (const TableFooterRecord& record : res->records) {
        if (const auto* border = std::get_if<TableFtrBorderStyleRes>(&record)) {
            // A border record takes neither an id nor a binding, so the numbering of the objects
            // is unaffected. With several of them the last one counts.
            t->footerBorderStyle = border->border;
            continue;
        }
        // The id is the entry's index in ftrFields, read before the branch below appends its one
        // entry. Placement and the calls taking an id depend on this match: border, label, field
        // gives the label 0 and the field 1.
        const auto id = static_cast<int16_t>(t->ftrFields.size());
        FOColor color;
        // The owner gets the address of the colour and may fill it in; it is asked anew for each
        // object.
        t->tell(TableMsg::kNewColor, TablePart::kFooter, reinterpret_cast<FormWord>(&color));
        std::shared_ptr<FormObj> object;
        // Takes exactly one binding even when the kind is wrong, so the later objects still get
        // theirs. A mismatch is reported, but the binder is used all the same.
        auto bind = [&](int32_t expected) {
            TableBinding b = takeBinding();
            if (b.binder)
                b.binder->setData(data);
            if (b.kind != expected)
                TF_ERROR(TableError::kBindingMismatch, id, 1);
            return b.binder;
        };
        auto editArgs = [](int16_t dataSize, int16_t just, int16_t border) {
            return std::vector<FormArg>{FormArg(int32_t(dataSize)), FormArg(int32_t(-1)),
                                        FormArg(int32_t(just)), FormArg(std::any{}),
                                        FormArg(int32_t(border))};
        };
        if (const auto* r = std::get_if<TableFtrFieldByColRes>(&record)) {
            auto binder = bind(r->fieldType);
            t->ftrFields.push_back(byColumn(*r));
            object = footer->state->addObject(kFOEdit, id, uint16_t(r->fieldType), kPlaceholderRect, color, 0,
                                              binder, editArgs(r->dataSize, r->just, r->border));
        } else if (const auto* r = std::get_if<TableFtrFieldByFieldRes>(&record)) {
            auto binder = bind(r->fieldType);
            t->ftrFields.push_back(byField(*r));
            object = footer->state->addObject(kFOEdit, id, uint16_t(r->fieldType), kPlaceholderRect, color, 0,
                                              binder, editArgs(r->dataSize, 0, r->border));
        } else if (const auto* r = std::get_if<TableFtrCheckBoxByColRes>(&record)) {
            auto binder = bind(kCheckBoxKind);
            t->ftrFields.push_back(byColumn(*r));
            object = footer->state->addObject(kFOCheckBox, id, 4, kPlaceholderRect, color, 0, binder,
                                              {FormArg(r->label)});
        } else if (const auto* r = std::get_if<TableFtrCheckBoxByFieldRes>(&record)) {
            auto binder = bind(kCheckBoxKind);
            t->ftrFields.push_back(byField(*r));
            object = footer->state->addObject(kFOCheckBox, id, 4, kPlaceholderRect, color, 0, binder,
                                              {FormArg(r->label)});
        } else if (const auto* r = std::get_if<TableFtrLabelByColRes>(&record)) {
            t->ftrFields.push_back(byColumn(*r));
            object = footer->state->addObject(kFOLabel, id, uint16_t(labelStyle(r->just)), kPlaceholderRect,
                                              color, 0, nullptr, {FormArg(r->label)});
        } else if (const auto* r = std::get_if<TableFtrLabelByFieldRes>(&record)) {
            t->ftrFields.push_back(byField(*r));
            object = footer->state->addObject(kFOLabel, id, 0, kPlaceholderRect, color, 0, nullptr,
                                              {FormArg(r->label)});
        }
        // Reached with no object when the form could not make one or when no branch knew the
        // record.
        if (!object)
            return 1;
    }
    return 0;
}

double TableFooterHeight(const PeloraTable* t) {
    // Worked out from the entries alone, without the objects' rectangles, so the height can be
    // asked for before anything is placed.
    if (t->ftrFields.empty())
        return 0;
    int32_t bottom = 0;
    for (const TableFtrField& f : t->ftrFields) {
        if (f.command == 0) {
            bottom = std::max(bottom, int32_t(f.row) + f.height);
        } else if (f.field == -1) {
            bottom = std::max(bottom, int32_t(f.yOffset) + f.height);
        } else if (f.yOffset < 0 && f.field >= 0 && size_t(f.field) < t->ftrFields.size()) {
            // A negative vertical offset hangs the object below the other one. With the other at
            // row 0 and 16 high, an offset of -4 and a height of 12 give 0 + 16 + 4 + 12 = 32.
            const TableFtrField& o = t->ftrFields[size_t(f.field)];
            const int32_t otherTop = o.command == 0 ? o.row : o.yOffset;
            bottom = std::max(bottom, otherTop + o.height - f.yOffset + f.height);
        }
    }
    // Placement pushes the objects down by 3, so 6 leaves the same 3 under the lowest: a bottom of
    // 32 gives a height of 38, with the object ending at 35.
    return 6 + bottom;
}

// Works in two passes. The first places what hangs on the footer or on a column; the second places
// what hangs on another object and reads the rectangles the first has set.
void TablePlaceFooterFields(PeloraTable* t) {
    FormMgr* fm = t->hFooterForm.get();
    if (!fm)
        return;
    const double top = t->footerRect.top();
    const auto n = static_cast<int16_t>(t->ftrFields.size());
    for (int16_t id = 0; id < n; ++id) {
        const TableFtrField& f = t->ftrFields[size_t(id)];
        FormObj* object = FormMgrGetObj(fm, id);
        if (!object)
            continue;
        if (f.command == 1 && f.field == -1) {
            object->setPosition(QRectF(f.xOffset, top + f.yOffset + 3, f.width, f.height));
        } else if (f.command == 0) {
            // An object whose column is not in the grid keeps the rectangle it has.
            const int16_t column = GetFieldIndex(t, f.col);
            if (column < 0)
                continue;
            const QRectF& cell = t->fields()[size_t(column)].curRect;
            // Whole pixels, as AdjustTableFields uses for the cells: a column from 10.6 to 90.4
            // counts as 10 to 90.
            const double l = std::trunc(cell.left()), r = std::trunc(cell.right());
            double left = l, width = r - l;
            if (f.width > 0) {
                width = f.width;
                // In a column from 10 to 90, an object 30 wide starts at 35 when centred (1), at
                // 60 when set right (2) and at 10 otherwise.
                left = f.just == 1 ? std::trunc((l + r - f.width) / 2) : f.just == 2 ? r - f.width : l;
            }
            object->setPosition(QRectF(left, top + f.row + 3, width, f.height));
        }
    }
    for (int16_t id = 0; id < n; ++id) {
        const TableFtrField& f = t->ftrFields[size_t(id)];
        if (!placedAgainstOther(f))
            continue;
        // The other object must exist, must not be this one and must have been placed in the first
        // pass. A chain of such objects is refused, since its result would depend on the order of
        // the ids.
        if (f.field >= n || f.field == id || placedAgainstOther(t->ftrFields[size_t(f.field)])) {
            TF_ERROR(TableError::kOtherNonEntry, id, 1);
            continue;
        }
        FormObj* object = FormMgrGetObj(fm, id);
        if (!object)
            continue;
        const QRectF q = FormMgrGetObjRect(fm, f.field);
        // A positive offset counts from the right edge, zero or a negative one from the left.
        // Beside an object from 100 to 150, 8 gives 158, 0 gives 100 and -8 gives 92.
        const double left = f.xOffset > 0 ? q.right() + f.xOffset : q.left() + f.xOffset;
        // The sign runs against the screen's: for an object from 20 to 37, an offset of 5 gives
        // 15, above its top, and -5 gives 42, below its bottom.
        const double top2 = f.yOffset >= 0 ? q.top() - f.yOffset : q.bottom() - f.yOffset;
        object->setPosition(QRectF(left, top2, f.width, f.height));
    }
}

FormWord TableFooterProc(FormMgr* form, int16_t message, FormObj*, int16_t id, FormWord p, FormWord q,
                         FormWord) {
    auto* t = static_cast<PeloraTable*>(FormMgrGetRefCon(form));
    if (!t)
        return 0;
    switch (message) {
    // Here p is the direction and q the focus type. The answer is 1 whether or not the grid could
    // be closed.
    case kFMFocusPastEnd:
        if (t->footerActive)
            PeloraTableClose(t, true, int16_t(p), int16_t(q));
        return 1;
    // The owner hears of the activation before the flags change, and only if the grid was
    // inactive; moving over from the body is not reported as one.
    case kFMFocusEnters:
        if (!t->isActive)
            t->tell(TableMsg::kActivated, TablePart::kFooter, -1, -1);
        t->footerActive = t->isActive = true;
        t->bodyActive = false;
        return 0;
    case kFMGotFocus:
        return t->tell(TableMsg::kEditorFocused, TablePart::kFooter, id, 0);
    case kFMObjMsg7:
        // Two numbers share one word, p above the object id: p = 2 and id 3 give 131075.
        return t->tell(TableMsg::kValidateChoice, TablePart::kFooter, p * 65536 + id, q);
    case kFMObjCommand:
        return t->tell(TableMsg::kFooterCommand, TablePart::kFooter, id, q);
    case kFMObjChanged:
        return t->tell(TableMsg::kValueChanged, TablePart::kFooter, 0, id);
    case kFMSelectFirst:
        return p >= 0 ? 0 : -FormWord(t->ftrFields.size());
    case kFMFocusRequestNoFocus:
        // The open row has to be validated and stored before the footer may take the focus. An
        // answer of 1 refuses it, and TableCloseBody has then put the focus back in the row.
        if (t->isActive && t->bodyActive)
            return TableCloseBody(t, true) ? 0 : 1;
        if (t->isActive) {
            TF_ERROR(TableError::kNoActivePart, 1, 1);
            return 0;
        }
        return t->tell(TableMsg::kWantsFocus, TablePart::kFooter, -1, -1);
    case kFMKey:
        return t->tell(TableMsg::kKey, TablePart::kFooter, id, p);
    case kFMIsMainWindow:
        return t->tell(TableMsg::kIsMainWindow, TablePart::kFooter, 0, 0);
    case 34:
        return 1;
    case kFMInval:
        if (t->view)
            t->view->setNeedsDisplay(t->footerRect);
        return 1;
    default:
        return 0;
    }
}

bool TableOpenFooter(PeloraTable* t, int16_t focusType, int16_t entry) {
    FormMgr* fm = t ? t->hFooterForm.get() : nullptr;
    if (!fm)
        return false;
    const int16_t c = footerCurrent(t);
    // With entry 0, a footer object that already has the focus is selected again and no other is
    // tried.
    if (c != kNoFormObj && entry == 0 && c != int16_t(t->identifier)) {
        FormMgrReselectCurObj(fm, focusType);
    } else if (entry != 0) {
        // From the first object forwards, or the last backwards, the first that takes the focus.
        const auto n = static_cast<int16_t>(t->ftrFields.size());
        for (int16_t k = 0; k < n; ++k) {
            // With three objects, a backward entry tries 2, 1, 0.
            const int16_t id = entry > 0 ? k : int16_t(n - 1 - k);
            FormObj* object = FormMgrGetObj(fm, id);
            if (object && object->isSelectable() &&
                FormMgrSelectObj(fm, id, entry > 0 ? kSelectForward : kSelectBackward, focusType))
                break;
        }
    }
    // What has the focus after the restart decides.
    if (footerCurrent(t) == kNoFormObj)
        return false;
    // Set only once the focus has really arrived, so a failed attempt leaves the grid's state as
    // it was.
    t->footerActive = t->isActive = true;
    t->bodyActive = false;
    return true;
}

bool TableCloseFooter(PeloraTable* t, bool validate) {
    // A grid without a footer has nothing to refuse, so it counts as closed.
    if (!t || !t->hFooterForm)
        return true;
    const bool ok = FormMgrExit(t->hFooterForm.get(), validate);
    // On refusal the footer stays the active part. The isActive flag is not touched here, because
    // the focus may only be moving to the body.
    if (ok)
        t->footerActive = false;
    return ok;
}

void TableFtrHide(PeloraTable* t, int16_t id) {
    // The id is the object's index in ftrFields. As in the calls that follow through
    // TableGetFtrFieldObj, a missing footer is reported and the request dropped.
    if (needFooter(t, id))
        FormMgrHideObj(t->hFooterForm.get(), id);
}

void TableFtrShow(PeloraTable* t, int16_t id) {
    if (needFooter(t, id))
        FormMgrShowObj(t->hFooterForm.get(), id);
}

void TableFtrDisable(PeloraTable* t, int16_t id) {
    if (needFooter(t, id))
        FormMgrDisableObj(t->hFooterForm.get(), id);
}

void TableFtrEnable(PeloraTable* t, int16_t id) {
    if (needFooter(t, id))
        FormMgrEnableObj(t->hFooterForm.get(), id);
}

void TableSetFtrFieldTitle(PeloraTable* t, int16_t id, const QString& title) {
    if (needFooter(t, id))
        FormMgrSetObjTitle(t->hFooterForm.get(), id, title);
}

void TableSetFtrFieldFormat(PeloraTable* t, int16_t id, uint32_t flags) {
    if (needFooter(t, id))
        FormMgrSetObjFormat(t->hFooterForm.get(), id, flags);
}

void TableAddFtrFieldFormat(PeloraTable* t, int16_t id, uint32_t flags) {
    if (needFooter(t, id))
        FormMgrAddObjFormat(t->hFooterForm.get(), id, flags);
}

void TableClearFtrFieldFormat(PeloraTable* t, int16_t id, uint32_t flags) {
    if (needFooter(t, id))
        FormMgrClearObjFormat(t->hFooterForm.get(), id, flags);
}

FormObj* TableGetFtrFieldObj(PeloraTable* t, int16_t id) {
    return needFooter(t, id) ? FormMgrGetObj(t->hFooterForm.get(), id) : nullptr;
}

void TableFtrDataChanged(PeloraTable* t, int16_t id) {
    // A missing footer passes without an error here, unlike in the setters above, and a hidden
    // grid is not refreshed.
    if (!t || !t->hFooterForm || (t->view && t->view->isHidden()))
        return;
    FormMgrRefreshObj(t->hFooterForm.get(), id);
}

void TableFtrChangeFieldView(PeloraTable* t, int16_t id, int16_t view) {
    if (!t || !t->hFooterForm)
        return;
    if (FormObj* object = FormMgrGetObj(t->hFooterForm.get(), id))
        object->changeView(view);
}

void TableSelectFtrField(PeloraTable* t, int16_t id) {
    if (t && t->hFooterForm)
        FormMgrSelectObj(t->hFooterForm.get(), id, 0, kFocusTypeMove);
}

bool TableDoAccelerator(PeloraTable* t, uint16_t key) {
    return t && t->hFooterForm && FormMgrDoAccelerator(t->hFooterForm.get(), key);
}

uint16_t TableCheckForAccelerator(PeloraTable* t, uint16_t key) {
    if (!t || !t->hFooterForm)
        return 0xFFFF;
    // Answers with the key itself, not the object's id, when a footer object has it as
    // accelerator. Id 0 is a valid object, hence the test against zero.
    return FormMgrFindAccelObj(t->hFooterForm.get(), key) >= 0 ? key : 0xFFFF;
}
