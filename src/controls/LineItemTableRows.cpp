// Editing the grid's rows: opening, validating, storing and closing the one open row, the focus moving
// into, through and out of the grid, keys and clicks, inserting and deleting rows, and the procedures of
// the cell editors and of the list part.
//
// A row's edits are stored only by leaving it with validation (messages 13 and 8). Every way to another
// row goes through that, the list's own selection changes included; a row that fails keeps the focus.

#include "controls/LineItemTable.h"

#include "core/base/ErrorHandler.h"

#include <algorithm>

namespace {

FormWord ptr(const void* p) {
    return reinterpret_cast<FormWord>(p);
}

bool viewHidden(const PeloraTable* t) {
    return t->view && t->view->isHidden();
}

FormObj* editorAt(PeloraTable* t, int16_t index) {
    return TableGetObj(t, index);
}

FormObj* focusedEditor(PeloraTable* t) {
    return t->focusedField >= 0 ? editorAt(t, t->focusedField) : nullptr;
}

// Keeps the body colour numbers across a change of the list that draws.
class ColourScope {
public:
    // The numbers are read before the device is set up, so when both were 0 the scope works with
    // an initialised device and its end puts the zeros back.
    explicit ColourScope(PeloraTable* t) : t_(t), brush_(t->brushColorID), text_(t->textColorID) {
        if (brush_ == 0 && text_ == 0)
            TableInitDevice(t);
    }
    ~ColourScope() {
        t_->brushColorID = brush_;
        t_->textColorID = text_;
    }
    ColourScope(const ColourScope&) = delete;
    ColourScope& operator=(const ColourScope&) = delete;

private:
    PeloraTable* t_;
    int16_t brush_, text_;
};

// Raises a flag for the length of a scope and then restores its former value rather than false. A
// nested scope thus leaves the outer one's flag up, and an early return cannot leave it raised.
class Flag {
public:
    explicit Flag(bool& f) : f_(f), old_(f) { f_ = true; }
    ~Flag() { f_ = old_; }
    Flag(const Flag&) = delete;
    Flag& operator=(const Flag&) = delete;

private:
    bool& f_;
    bool old_;
};

bool closeForwards(PeloraTable* t) {
    // Direction 1 offers the focus to the footer first; only without a taker there does it leave
    // the grid.
    return PeloraTableClose(t, true, 1, kFocusTypeMove);
}

bool closeBackwards(PeloraTable* t) {
    // From the body, direction -1 leaves the grid at once, since nothing lies above the rows.
    return PeloraTableClose(t, true, -1, kFocusTypeMove);
}

// The same column of the new row, else its first selectable one.
void keepColumn(PeloraTable* t, int16_t column) {
    if (!TableSelectField(t, column, 0, kFocusTypeMove, true))
        TableSelectField(t, TableGetFirstField(t), kSelectForward, kFocusTypeMove, true);
}

// Opens the row and keeps the column; false when the row cannot be opened.
bool openKeeping(PeloraTable* t, int32_t row, int16_t column) {
    // A negative row is refused here because selectRow takes -1 as "stay on the current row" and
    // would answer true.
    if (row < 0 || !t->selectRow(row, false, -1))
        return false;
    keepColumn(t, column);
    return true;
}

int32_t visibleItems(const PeloraTable* t) {
    // Rows on show divided by the rows of one item: 10 rows with items 3 high give 3. Both limits
    // of 1 matter, one against division by zero, the other so that a page is never empty.
    return std::max(1, ListGetVisibleRows(*t) / std::max<int16_t>(1, t->itemHeight));
}

// The row after the last: the last itself when it is empty.
int32_t rowAfterLast(PeloraTable* t) {
    // The row is read into the spare buffer, so the open row's edits are untouched. With 5 rows
    // the answer is 4 if row 4 is empty, else 5, an index past the end for which selectRow asks
    // the owner to add a row.
    if (t->totalItems > 0 && TableRowEmpty(t, t->totalItems - 1))
        return t->totalItems - 1;
    return t->totalItems;
}

FormWord navigate(PeloraTable* t, uint16_t key) {
    const int16_t n = t->columns();
    // Column and row are noted first, because a successful exitRow resets both focusedField and
    // textRow.
    const int16_t c = t->focusedField >= 0 ? t->focusedField : t->lastActiveFieldNumber;
    const int32_t row = t->textRow;
    switch (key) {
    case FormKey::kTab:
    case FormKey::kReturn:
    case FormKey::kRightArrow: {
        // The rest of the row comes first; it is validated only when no later column takes the
        // focus.
        for (int16_t j = int16_t(c + 1); j < n; ++j)
            if (TableSelectField(t, j, kSelectForward, kFocusTypeMove, true))
                return 0;
        if (!t->exitRow(true)) {
            // A refused exit leaves the row open, so its editors can still take the focus, here
            // the one in column 0.
            if (!TableSelectField(t, 0, kSelectForward, kFocusTypeMove, true))
                TF_ERROR(TableError::kColumnZeroRefused, row, 1);
            return 0;
        }
        // An empty last row is the new row already, the first one of lines that have none too: Tab goes on
        // past the lines rather than adding another blank one.
        const bool leftNewRow = row + 1 >= t->totalItems && TableRowEmpty(t, row);
        if (!leftNewRow && t->selectRow(row + 1, false, -1)) {
            for (int16_t j = 0; j < n; ++j)
                if (TableSelectField(t, j, kSelectForward, kFocusTypeMove, true))
                    return 0;
        }
        // Also reached when the owner refuses the new row or no column in it takes the focus.
        closeForwards(t);
        return 0;
    }
    case FormKey::kBackTab:
    case FormKey::kBackReturn:
    case FormKey::kLeftArrow: {
        for (int16_t j = int16_t(c - 1); j >= 0; --j)
            if (TableSelectField(t, j, kSelectBackward, kFocusTypeMove, true))
                return 0;
        if (!t->exitRow(true)) {
            // The failed row keeps the focus, as on Tab: nothing is lost and nothing moves.
            TableSelectField(t, c, kSelectBackward, kFocusTypeMove, false);
            return 1;
        }
        // Going back enters the row above at its last column that takes the focus; from row 0 the
        // focus leaves the grid.
        if (row > 0 && t->selectRow(row - 1, false, -1)) {
            for (int16_t j = int16_t(n - 1); j >= 0; --j)
                if (TableSelectField(t, j, kSelectBackward, kFocusTypeMove, true))
                    return 0;
        }
        closeBackwards(t);
        return 0;
    }
    case FormKey::kHome:
        if (!t->exitRow(true))
            return 1;
        if (!openKeeping(t, 0, c))
            closeBackwards(t);
        return 0;
    case FormKey::kEnd:
        if (!t->exitRow(true))
            return 1;
        // The last row is looked at after the exit, so a row just filled in is judged by what has
        // been stored.
        if (!openKeeping(t, rowAfterLast(t), c))
            closeForwards(t);
        return 0;
    case FormKey::kUpArrow:
        if (!t->exitRow(true))
            return 1;
        if (row <= 0 || !openKeeping(t, row - 1, c))
            closeBackwards(t);
        return 0;
    case FormKey::kDownArrow:
        if (!t->exitRow(true))
            return 1;
        // On the last row this is one past the end, so selectRow asks the owner for another row; a
        // refusal moves the focus on forwards.
        if (!openKeeping(t, row + 1, c))
            closeForwards(t);
        return 0;
    case 0xF72C: { // page up
        const int32_t top = ListTopVisibleItem(*t);
        if (!t->exitRow(true))
            return 1;
        // The first press goes to the top of the page, the next turns it with one row of overlap.
        // With 10 rows on show from 20, row 25 goes to 20 and row 20 to 11.
        const int32_t target = row == top ? std::max(0, row - visibleItems(t) + 1) : top;
        if (row <= 0 || !openKeeping(t, target, c))
            closeBackwards(t);
        return 0;
    }
    case 0xF72D: { // page down
        const int32_t bottom = ListTopVisibleItem(*t) + visibleItems(t) - 1;
        if (!t->exitRow(true))
            return 1;
        // With rows 20 to 29 on show, row 25 goes to 29 and row 29 to 38.
        const int32_t target = row == bottom ? row + visibleItems(t) - 1 : bottom;
        if (!openKeeping(t, target, c))
            closeForwards(t);
        return 0;
    }
    default:
        return 0;
    }
}

bool takesKey(FormWord key) {
    // These are the keys claimed without asking the owner. Left and right arrow are not among them
    // although navigate handles both, so message 30 passes them to the owner.
    switch (uint16_t(key)) {
    case FormKey::kTab:
    case FormKey::kReturn:
    case FormKey::kBackTab:
    case FormKey::kBackReturn:
    case FormKey::kHome:
    case FormKey::kEnd:
    case FormKey::kUpArrow:
    case FormKey::kDownArrow:
    case 0xF72C:
    case 0xF72D:
        return true;
    default:
        return false;
    }
}

// A click passed to the open row: to the editor under it, else the first field (or message 17).
void clickInRow(PeloraTable* t, const FormEvent* event, bool outsideClick) {
    const QPointF p = event->location;
    for (int16_t i = 0; i < t->columns(); ++i) {
        const PeloraTableField& f = t->fields()[size_t(i)];
        if (!f.colVisible() || !f.curRect.contains(p))
            continue;
        // An editor that is disabled or does not accept the point gets no click; the focus then
        // goes to the row's first field.
        if (f.formObj && f.formObj->isEnabled() && f.formObj->formObjAtPoint(p, false)) {
            f.formObj->click(event);
            return;
        }
        TableSelectField(t, TableGetFirstField(t), kSelectForward, kFocusTypeMove, true);
        return;
    }
    // When the click itself has just opened the row, outsideClick is false and the first field
    // takes the focus, so the new row is not left open without one.
    if (outsideClick)
        t->tell(TableMsg::kClickOutsideCells, TablePart::kBody, t->textRow);
    else
        TableSelectField(t, TableGetFirstField(t), kSelectForward, kFocusTypeMove, true);
}

} // namespace

// ---- Rows -------------------------------------------------------------------------------------------------

bool PeloraTable::selectRow(int32_t row, bool selectField, int16_t whatField) {
    // For -1 or the row already open, the change of row is skipped and only the steps at the end
    // run: showing the editors and choosing a field.
    if (row != -1 && row != textRow) {
        if (row >= totalItems) {
            // With 5 rows, a request for row 7 asks the owner for 7 - 5 + 1 = 3 more. An answer of
            // 0 refuses, and neither the list nor the open row has changed.
            const int32_t added = row - totalItems + 1;
            if (tell(TableMsg::kAddRows, TablePart::kBody, totalItems, added) == 0)
                return false;
            // Tells TableListProc that selection changes now come from the growing list and not
            // from the user.
            Flag adjusting(adjustingList);
            ListObjItemAdded(*this, totalItems, added, false);
        }
        {
            // Moving the selection makes TableListProc leave the old row with validation. The flag
            // keeps it from opening the new one as well, which is done below.
            Flag own(selectingRow);
            ListSelectItem(*this, row);
        }
        // The open row refused to be left: it keeps the focus.
        if (textRow != -1 && textRow != row)
            return false;
        // The order matters from here: the fields are placed for the new row, the owner reads it
        // into the buffer, and only then are the editors refreshed. Refreshed earlier, they would
        // show the previous row.
        textRow = row;
        AdjustTableFields(this);
        tell(TableMsg::kRowOpened, TablePart::kBody, row);
        if (hElementData)
            tell(TableMsg::kReadRow, TablePart::kBody, row, bufferWord(hElementData.get()));
        TableFillFields(this);
    }
    if (!curRowIsOpen)
        ShowEditFields(this);
    if (selectField) {
        // The result is not passed on: the row counts as open even when no field takes the focus.
        const int16_t c = whatField == -1 ? TableGetFirstField(this) : whatField;
        TableSelectField(this, c, kSelectForward, kFocusTypeMove, true);
    }
    return true;
}

bool PeloraTable::validateRow(bool validate, bool copyData) {
    // No open row means nothing to refuse. The second test stops recursion: a message sent during
    // validation may lead back here, and that inner call answers true without checking again.
    if (textRow == -1 || validatingRow)
        return true;
    Flag once(validatingRow);
    // The cell being edited goes first; if it refuses, the owner is not asked about the row as a
    // whole.
    if (FormObj* editor = focusedEditor(this); editor && !editor->validate(validate, copyData))
        return false;
    const FormWord buffer = bufferWord(hElementData.get());
    // The high part tells the owner whether to validate, the low part is the row: row 7 arrives as
    // 65543 with validation and as 7 without. An answer of 0 means valid.
    const bool valid = tell(TableMsg::kValidateRow, TablePart::kBody,
                            FormWord(validate ? 1 : 0) * 65536 + textRow, buffer) == 0;
    if (valid && copyData)
        tell(TableMsg::kStoreRow, TablePart::kBody, textRow, buffer);
    return valid;
}

// Without validation the row is closed and its unstored edits are dropped. On false the row is
// still open with its editors, which the callers need to put the focus back.
bool PeloraTable::exitRow(bool validate) {
    // Validation with copying has stored the row; closing does not store it a second time.
    if (validate && !validateRow(true, true))
        return false;
    closeRow(false);
    return true;
}

void PeloraTable::closeRow(bool store) {
    if (textRow == -1)
        return;
    HideEditFields(this);
    // Has to come before textRow is reset, since the owner is told by it which row to store.
    if (store)
        tell(TableMsg::kStoreRow, TablePart::kBody, textRow, bufferWord(hElementData.get()));
    textRow = -1;
    // The last active column is kept in lastActiveFieldNumber, where navigate looks when no field
    // has the focus.
    focusedField = -1;
}

// Gives -1 when no column qualifies. TableSelectField refuses that index, so callers hand the
// result on unchecked.
int16_t TableGetFirstField(PeloraTable* t) {
    for (int16_t i = 0; i < t->columns(); ++i) {
        const PeloraTableField& f = t->fields()[size_t(i)];
        if (f.colVisible() && f.isVisible && f.formObj && f.formObj->isSelectable())
            return i;
    }
    return -1;
}

bool TableSelectField(PeloraTable* t, int16_t index, int16_t a, int16_t b, bool select) {
    if (index < 0 || index >= t->columns())
        return false;
    const PeloraTableField& f = t->fields()[size_t(index)];
    if (!f.colVisible() || !f.isVisible || !f.formObj)
        return false;
    // The first way selects the field, the second only gives it the focus, as when a refused exit
    // returns to it. The row is scrolled into view only after success, so a refused attempt does
    // not move the list.
    const bool ok = select ? f.formObj->select(a, b) : f.formObj->setFocus(a, b);
    if (ok)
        ScrollTableRowIntoView(t);
    return ok;
}

void ShowEditFields(PeloraTable* t) {
    if (viewHidden(t))
        return;
    // Set even when the row is scrolled out of sight, so that AdjustTableFields shows the editors
    // once it comes back.
    t->curRowIsOpen = true;
    if (!t->curRowVisible)
        return;
    for (int16_t i = 0; i < t->columns(); ++i) {
        PeloraTableField& f = t->fields()[size_t(i)];
        if (!f.colVisible() || !f.isVisible || !f.formObj)
            continue;
        // Gives the editor its column number, which message 25 reads back when the focus arrives.
        // Grey columns get it too, though their editors are not shown.
        setIsTableField(f.formObj.get(), t, i);
        if (!f.grayColumn)
            f.formObj->show();
    }
}

void HideEditFields(PeloraTable* t) {
    // Cleared before the visibility test, so a row closed while out of sight does not get its
    // editors back on scrolling.
    t->curRowIsOpen = false;
    if (!t->curRowVisible)
        return;
    for (PeloraTableField& f : t->fields())
        if (f.colVisible() && f.isVisible && f.formObj)
            f.formObj->hide();
}

void AdjustTableFields(PeloraTable* t) {
    // An empty rectangle stands for a row out of sight. If it was so last time as well, the
    // editors need no change.
    const QRectF r = ListItemToRect(*t, -1, 1, true);
    if (r.isEmpty() && !t->curRowVisible)
        return;
    const bool wasVisible = t->curRowVisible;
    for (PeloraTableField& f : t->fields()) {
        if (!f.formObj)
            continue;
        if (f.colVisible() && !r.isEmpty()) {
            const double x = std::trunc(f.curRect.left());
            f.curRect = QRectF(x, r.top() + double(f.row) * t->rowHeight, std::trunc(f.curRect.right()) - x,
                               t->rowHeight);
            f.formObj->setPosition(f.curRect);
            if (t->textRow != -1 && f.isVisible && t->curRowIsOpen && !f.grayColumn)
                f.formObj->show();
            if (!wasVisible && !f.formObj->isHidden())
                f.formObj->FormObjInval();
        } else if (f.colVisible()) {
            // A row scrolled away only obscures its editors, whereas a column that is not visible
            // hides its own below.
            if (t->textRow != -1)
                f.formObj->obscure();
        } else if (t->textRow != -1) {
            f.formObj->hide();
        }
    }
    t->curRowVisible = !r.isEmpty();
}

void TableFillFields(PeloraTable* t) {
    for (PeloraTableField& f : t->fields())
        if (f.formObj)
            f.formObj->refresh();
}

bool TableRowEmpty(PeloraTable* t, int32_t row) {
    TableRowBuffer* buffer = t->hElementData.get();
    if (row != -1) {
        buffer = t->hTempData.get();
        // Without the spare buffer the row cannot be looked at and counts as not empty.
        if (!buffer)
            return false;
        // Cleared so that nothing from an earlier read can make the row look filled.
        buffer->clear();
        t->tell(TableMsg::kReadRow, TablePart::kBody, row, t->bufferWord(buffer));
    }
    return t->tell(TableMsg::kRowEmpty, TablePart::kBody, row, t->bufferWord(buffer)) != 0;
}

void TableUndoCurRow(PeloraTable* t) {
    if (!t || t->textRow == -1)
        return;
    // Reads the row from the owner over the edited buffer. Edits not yet stored are lost, and the
    // row stays open.
    t->tell(TableMsg::kReadRow, TablePart::kBody, t->textRow, t->bufferWord(t->hElementData.get()));
    TableFillFields(t);
}

// ---- Focus --------------------------------------------------------------------------------------------

bool PeloraTableOpen(PeloraTable* t, int16_t focusType, int16_t direction) {
    if (!t || viewHidden(t))
        return false;
    // The part that is already active is tried first. On a backward entry the footer comes before
    // the body, since it lies behind the rows.
    if (t->isActive && t->bodyActive)
        return TableOpenBody(t, focusType, direction);
    if (t->footerActive && TableOpenFooter(t, focusType, 0))
        return true;
    if (direction < 0 && TableOpenFooter(t, focusType, direction))
        return true;
    return TableOpenBody(t, focusType, direction);
}

bool TableOpenBody(PeloraTable* t, int16_t focusType, int16_t entry) {
    if (t->columns() == 0)
        return false;
    int32_t row = 0;
    // Entering from behind starts at the empty last row or one past the end, entry 0 returns to
    // the open row, and otherwise row 0 is used.
    if (entry == -1)
        row = t->totalItems == 0 ? 0 : rowAfterLast(t);
    else if (entry == 0 && t->textRow != -1)
        row = t->textRow;
    const int16_t moveType = focusType != 0 ? kFocusTypeMove : 0;
    // A row that cannot be opened, or in which nothing takes the focus, gives way to the one
    // above. With 5 filled rows and the owner refusing a sixth, a backward entry ends in row 4.
    for (; row >= 0; --row) {
        const bool wasOpen = row == t->textRow;
        if (!wasOpen && !t->selectRow(row, false, -1))
            continue;
        if (ListItemIsVisible(*t, -1) != 2)
            ScrollTableRowIntoView(t);
        const int16_t current = t->focusedField >= 0 ? t->focusedField : -1;
        int16_t first = -1;
        bool taken = false;
        // A row that was open all along gets its old column back by focus alone, without a new
        // selection.
        if (wasOpen && current >= 0) {
            first = current;
            taken = TableSelectField(t, first, 0, focusType != 0 ? 1 : 0, false);
        } else {
            first = TableGetFirstField(t);
            taken = TableSelectField(t, first, kSelectForward, moveType, true);
        }
        for (int16_t j = int16_t(first + 1); !taken && first >= 0 && j < t->columns(); ++j)
            taken = TableSelectField(t, j, kSelectForward, moveType, true);
        // Wraps round to the columns before the first try: with 5 columns and a start at 3, the
        // order is 3, 4 and then 0 to 2. When no field is selectable first is -1 and neither loop
        // runs.
        for (int16_t j = std::max<int16_t>(0, TableGetFirstField(t)); !taken && j < first; ++j)
            taken = TableSelectField(t, j, kSelectForward, moveType, true);
        if (taken) {
            t->bodyActive = t->isActive = true;
            t->footerActive = false;
            return true;
        }
    }
    return false;
}

bool PeloraTableClose(PeloraTable* t, bool validate, int16_t direction, int16_t focusType) {
    if (!t)
        return true;
    if (!t->isActive) {
        // Closing an inactive grid succeeds in any case, but asking to move on from it in a
        // direction is reported.
        if (direction != 0)
            TF_ERROR(TableError::kCloseInactive, direction, 1);
        return true;
    }
    // Noted before the closing calls, which clear these very flags.
    const bool fromBody = t->bodyActive, fromFooter = t->footerActive;
    if (fromBody) {
        if (!TableCloseBody(t, validate))
            return false;
    } else if (fromFooter) {
        if (!TableCloseFooter(t, validate))
            return false;
    } else {
        TF_ERROR(TableError::kNoActivePart, 2, 1);
    }
    // True here means the part was left, not that the grid is inactive: the focus may have passed
    // from body to footer, or, in the next test, back from the footer to the last row.
    if (fromBody && direction == 1 && t->hFooterForm && TableOpenFooter(t, focusType, 1))
        return true;
    if (fromFooter && direction == -1 && TableOpenBody(t, focusType, -1))
        return true;
    t->footerActive = t->bodyActive = t->isActive = false;
    t->focusedField = -1;
    // The owner learns which way the focus went: 9 for forwards, 25 for backwards and 0 for a
    // close without direction.
    t->tell(TableMsg::kFocusLeft, TablePart::kBody, direction == 1 ? 9 : direction == -1 ? 25 : 0);
    return true;
}

bool TableCloseBody(PeloraTable* t, bool validate) {
    if (t->textRow == -1) {
        t->bodyActive = false;
        return true;
    }
    FormObj* editor = focusedEditor(t);
    // Noted before the editor is asked to leave, so that a refusal can return to this column.
    const int16_t column = t->focusedField;
    // The cell comes before the row, and a cell that refuses spares the owner the check of the
    // whole row. When either fails, the focus goes back and the body stays active.
    const bool ok = (!editor || editor->exit(validate, 0)) && t->exitRow(validate);
    if (!ok) {
        if (FormObj* again = editorAt(t, column))
            again->setFocus(0, 1);
        return false;
    }
    t->bodyActive = false;
    return true;
}

bool TableValidate(PeloraTable* t, bool validate, bool copyData) {
    // Checks the active part without leaving it; an inactive grid has nothing to check and answers
    // true.
    if (!t || !t->isActive)
        return true;
    if (t->bodyActive)
        return t->validateRow(validate, copyData);
    if (t->footerActive)
        return t->hFooterForm ? FormMgrValidate(t->hFooterForm.get(), validate, copyData) : true;
    TF_ERROR(TableError::kNoActivePart, 3, 1);
    return true;
}

// ---- Keys, clicks and commands ----------------------------------------------------------------------------

bool TableKeyDown(PeloraTable* t, uint16_t key, uint32_t modifiers) {
    if (!t)
        return false;
    if (t->isActive && t->bodyActive) {
        if (FormObj* editor = focusedEditor(t))
            return editor->key(key, modifiers);
        // Handed on as the editors hand theirs: the address of the record's address.
        FormKeyRecord record{key, modifiers};
        // Both the record and this pointer live on the stack, so the owner may use them only
        // during the call.
        FormKeyRecord* held = &record;
        return t->tell(TableMsg::kKey, TablePart::kBody, -1, ptr(&held)) != 0;
    }
    if (t->isActive && t->footerActive) {
        // Not taken here, so the caller can deal with Tab itself.
        if (key == FormKey::kTab || key == FormKey::kBackTab)
            return false;
        return t->hFooterForm && FormMgrKeyDown(t->hFooterForm.get(), key, modifiers);
    }
    return false;
}

bool TableClick(PeloraTable* t, const FormEvent* event) {
    // The answer says whether the click was used up, not whether it changed anything. A click in
    // the body counts as used even when a row or the footer refuses to be left.
    if (!t || !event || viewHidden(t))
        return false;
    const QPointF p = event->location;
    if (!t->bodyRect.contains(p)) {
        if (t->footerRect.contains(p) && t->hFooterForm)
            return FormMgrClick(t->hFooterForm.get(), event);
        return false;
    }
    const bool wasInactive = !t->isActive;
    if (t->isActive) {
        if (t->footerActive && !TableCloseFooter(t, true))
            return true;
    } else if (t->tell(TableMsg::kWantsFocus, TablePart::kBody, -1, -1) != 0) {
        return true;
    }
    const int16_t column = TablePoint2Column(t, p);
    if (column < 0)
        return true;
    const PeloraTableField& f = t->fields()[size_t(column)];
    // A cell that cannot be edited reports the click to the owner, with 1 for a double click, and
    // the open row is not left.
    if (f.grayColumn || !f.formObj || !f.formObj->isEditable()) {
        t->tell(42, TablePart::kBody, ptr(&p), event->clickCount > 1 ? 1 : 0);
        return true;
    }
    const int32_t item = ListPointToItem(*t, p);
    if (item == -1) {
        // Both are needed if the owner refuses a new row, because exitRow has reset them by then.
        const int32_t oldRow = t->textRow;
        const int16_t oldColumn = t->focusedField;
        if (t->exitRow(true)) {
            if (t->selectRow(t->totalItems, false, -1)) {
                // The list has grown, so the point below the old last row may now lie on the new
                // one and the click can go to its cell.
                if (ListPointToItem(*t, p) >= 0)
                    clickInRow(t, event, true);
                else
                    TableSelectField(t, TableGetFirstField(t), kSelectForward, kFocusTypeMove, true);
            } else if (oldRow != -1 && oldColumn != -1 && t->selectRow(oldRow, false, -1)) {
                TableSelectField(t, oldColumn, kSelectForward, kFocusTypeMove, true);
            }
        }
    } else if (item == t->textRow) {
        clickInRow(t, event, true);
    } else {
        // Read before exitRow, which clears it. Without a focus before the click, selectRow puts
        // it in the first field before the click is passed on.
        const bool hadFocus = t->focusedField >= 0;
        if (t->exitRow(true)) {
            // With the old row closed, textRow is -1 and TableListProc ignores this change of
            // selection; the row is opened by the next line.
            ListContentClick(*t, p, event->clickCount, false);
            if (t->selection >= 0 && t->selectRow(t->selection, !hadFocus, -1))
                clickInRow(t, event, false);
        }
    }
    // Catches up when no editor's focus message has marked the grid active, so that the owner
    // still hears of it.
    if (wasInactive && t->totalItems > 0 && !t->isActive) {
        t->tell(TableMsg::kActivated, TablePart::kBody, t->textRow, -1);
        t->bodyActive = t->isActive = true;
        t->footerActive = false;
    }
    return true;
}

bool TableDoCommand(PeloraTable* t, int32_t command, bool fromUser) {
    // Inserting and deleting lines are the grid's own: left to the form window, they reach its rows.
    if (command == kTableNewLineCommand || command == kTableDeleteLineCommand)
        return false;
    // Commands go to the focused cell editor of an open row; without one they are left to the
    // caller.
    FormObj* editor = t && t->textRow != -1 ? focusedEditor(t) : nullptr;
    if (!editor)
        return false;
    editor->doMenuCommand(command, fromUser);
    return true;
}

bool TableValidateUserInterfaceItem(PeloraTable* t, const FormMenuItem& item) {
    FormObj* editor = t && t->textRow != -1 ? focusedEditor(t) : nullptr;
    if (!editor)
        return false;
    // The two line commands are decided by the grid's style bit, not by the editor, but the grid
    // answers for them only while a cell has the focus.
    if (item.tag == kTableNewLineCommand || item.tag == kTableDeleteLineCommand)
        return (t->style & 1) != 0;
    return editor->validateUserInterfaceItem(item);
}

// ---- Inserting and deleting rows ------------------------------------------------------------------------

bool TableInsertRows(PeloraTable* t, int32_t row, int32_t count) {
    if (!t || row == -1)
        return false;
    // The new rows push the open one down, so it is validated, stored and closed first. A row that
    // refuses stops the insertion.
    const bool atOpenRow = row == t->textRow;
    if (atOpenRow && !t->exitRow(true))
        return false;
    if (t->tell(TableMsg::kInsertRows, TablePart::kBody, row, count) == 0) {
        // The owner refused, so the row closed for the insertion is opened again at its unchanged
        // index.
        if (atOpenRow)
            t->selectRow(row, true, -1);
        return false;
    }
    {
        ColourScope colours(t);
        Flag adjusting(t->adjustingList);
        ListObjItemAdded(*t, row, count, false);
    }
    if (atOpenRow) {
        // The index now belongs to the first inserted row, so that one is opened, not the row that
        // stood there before.
        t->selectRow(row, true, -1);
    } else if (t->textRow != -1 && row < t->textRow) {
        // An open row further down keeps its edits and only changes its number: two rows inserted
        // at 3 turn open row 5 into 7.
        t->textRow += count;
        AdjustTableFields(t);
    }
    return true;
}

bool TableDeleteRows(PeloraTable* t, int32_t row, int32_t count) {
    if (!t || row == -1)
        return false;
    const int32_t oldTotal = t->totalItems;
    count = std::min(count, oldTotal);
    // The owner deletes first; on refusal neither the list nor the open row is touched.
    if (t->tell(TableMsg::kDeleteRows, TablePart::kBody, row, count) == 0)
        return false;
    const int32_t open = t->textRow;
    {
        ColourScope colours(t);
        Flag adjusting(t->adjustingList);
        ListObjItemDeleted(*t, row, count);
    }
    if (open == -1 || (open >= row && open < row + count)) {
        // The open row is gone (or there was none): open one afresh from the owner's rows.
        t->closeRow(false);
        // With 5 rows, deleting open row 2 opens the row that moved up to 2. Deleting open row 4
        // gives 4 again, one past the four that remain, and selectRow asks the owner for a new
        // row.
        const int32_t target = open == -1 ? 0 : std::min(open, oldTotal - count);
        t->selectRow(target, true, -1);
    } else if (open >= row + count) {
        // Deleting two rows at 3 turns open row 7 into 5, its edits kept.
        t->textRow -= count;
        AdjustTableFields(t);
    }
    return true;
}

bool TableReinit(PeloraTable* t) {
    if (!t)
        return false;
    // Unstored edits are dropped without validation. The row is closed before the count changes,
    // so the list's messages find no open row to validate.
    t->closeRow(false);
    ListSetTotalItems(*t, static_cast<int32_t>(t->tell(TableMsg::kRowCount, TablePart::kBody)));
    t->closeRow(false);
    TableFitColumnsToRows(t);
    if (t->isActive) {
        t->selectRow(0, false, -1);
    } else if (t->columns() > 0) {
        // An inactive grid opens no row; its cell rectangles are only lined up with the item at
        // their old horizontal place.
        const QRectF r = ListItemToRect(*t, -1, 1, false);
        for (PeloraTableField& f : t->fields())
            f.curRect = QRectF(f.curRect.x(), r.top() + double(f.row) * t->rowHeight, f.curRect.width(),
                               t->rowHeight);
    }
    if (t->hFooterForm)
        return FormMgrRefresh(t->hFooterForm.get());
    return true;
}

void TableDataChanged(PeloraTable* t, int16_t fieldId) {
    if (!t || viewHidden(t))
        return;
    // A hidden editor is passed over; selectRow refreshes the editors anyway when it opens a row.
    if (FormObj* editor = editorAt(t, GetFieldIndex(t, fieldId)); editor && !editor->isHidden())
        editor->refresh();
}

void TableNotifyObjs(PeloraTable* t, int16_t notice, const FormNotify* data) {
    if (!t)
        return;
    for (PeloraTableField& f : t->fields())
        if (f.formObj)
            f.formObj->notify(notice, data);
    // The footer's objects belong to their own form and are not among the fields, so they are
    // notified separately.
    if (t->hFooterForm)
        FormMgrNotifyObjs(t->hFooterForm.get(), notice, data);
}

void TableWindowKeynessChanged(PeloraTable* t) {
    if (!t)
        return;
    ListWindowKeynessChanged(*t);
    for (PeloraTableField& f : t->fields())
        if (f.formObj)
            f.formObj->windowKeynessChanged();
    if (t->hFooterForm)
        WindowKeynessChanged(t->hFooterForm.get());
}

// ---- The procedures --------------------------------------------------------------------------------------

FormWord TableFormObjProc(FormObj* editor, int16_t message, FormWord p, FormWord q, FormWord) {
    auto* t = editor ? static_cast<PeloraTable*>(editor->refCon()) : nullptr;
    if (!t)
        return 0;
    // The cell editors are numbered by column, so the id serves as the index into the fields
    // below.
    const int16_t i = editor->objID();
    switch (message) {
    // An editor asks whether it may take the focus: 0 allows it, 1 refuses. An inactive grid
    // leaves the answer to the owner; otherwise the footer or the other focused editor must first
    // be left with validation.
    case 0:
        if (!t->isActive)
            return t->tell(TableMsg::kWantsFocus, TablePart::kBody, t->textRow, i);
        if (t->footerActive)
            return TableCloseFooter(t, true) ? 0 : 1;
        if (FormObj* focused = focusedEditor(t); focused && focused != editor)
            return focused->exit(true, 0) ? 0 : 1;
        return 0;
    case 2:
        // The row may have been scrolled away while it kept the focus, so it is brought back
        // before the key is reported.
        if (!t->curRowVisible)
            ScrollTableRowIntoView(t);
        return t->tell(TableMsg::kKey, TablePart::kBody, i, q);
    case 4:
        return t->tell(TableMsg::kEditorMsg4, TablePart::kBody, i, q);
    case 5: {
        const PeloraTableField* f = i >= 0 && i < t->columns() ? &t->fields()[size_t(i)] : nullptr;
        if (f && f->isCheck())
            return t->tell(TableMsg::kCheckToggled, TablePart::kBody, i,
                           t->bufferWord(t->hElementData.get()));
        return 0;
    }
    case 9:
        t->tell(TableMsg::kValueChanged, TablePart::kBody, t->textRow, i);
        return 0;
    case 15:
        // (editor id, key), as every object reports a key it leaves with.
        return navigate(t, uint16_t(q));
    case 17:
        return t->tell(TableMsg::kBackColor, TablePart::kBody, q, ptr(editor));
    case 18:
        return t->tell(TableMsg::kSecondBackColor, TablePart::kBody, q, ptr(editor));
    case 19:
        return t->tell(TableMsg::kTextColor, TablePart::kBody, q, 0);
    case 25:
        // The focus has arrived. The owner is told of an activation before the flags are set,
        // because afterwards the grid would no longer look inactive.
        if (t->textRow != -1) {
            if (!t->isActive)
                t->tell(TableMsg::kActivated, TablePart::kBody, t->textRow, i);
            t->bodyActive = t->isActive = true;
            t->footerActive = false;
            t->focusedField = editor->isTableField() ? editor->tableFieldNumber() : i;
            // Outlives the closing of the row, which resets focusedField, so navigation still has
            // a column to start from.
            t->lastActiveFieldNumber = t->focusedField;
            t->tell(TableMsg::kEditorFocused, TablePart::kBody, i);
        }
        return 0;
    case kNotifyCursorRgnRemoveHidden:
        if (const auto* r = reinterpret_cast<const QRectF*>(p))
            RemoveFromTableIBeamRgn(t, *r);
        return 0;
    case kNotifyCursorRgnMoved:
        // The old area goes before the new one is added; the other way round, the part where they
        // overlap would be cut out again.
        if (const auto* r = reinterpret_cast<const QRectF*>(p))
            RemoveFromTableIBeamRgn(t, *r);
        if (const auto* r = reinterpret_cast<const QRectF*>(q))
            AddToTableIBeamRgn(t, *r);
        return 0;
    case kNotifyCursorRgnAddShown:
        if (const auto* r = reinterpret_cast<const QRectF*>(p))
            AddToTableIBeamRgn(t, *r);
        return 0;
    case 30:
        return takesKey(p) ? 1 : t->tell(TableMsg::kOtherKey, TablePart::kBody, p, q);
    case 31:
        // Only the low 16 bits of p are kept, above the column: p = 2 in column 1 gives 131073,
        // and a negative p cannot turn the word negative.
        return t->tell(TableMsg::kValidateChoice, TablePart::kBody, (p & 0xFFFF) * 65536 + i, q);
    default:
        return 0;
    }
}

FormWord TableListProc(ListObj* list, int16_t message, FormWord a, FormWord b, FormWord) {
    // The list part sends its first messages while the grid is still being made.
    auto* t = dynamic_cast<PeloraTable*>(list);
    if (!t)
        return 0;
    switch (message) {
    case kListDrawItem:
        return TableDrawLine(t, *reinterpret_cast<const ListObjDrawHelper*>(a)) ? 1 : 0;
    case kListEraseItem:
        if (const auto* r = reinterpret_cast<const QRectF*>(b))
            TableEraseArea(t, *r);
        return 0;
    case kListWillChange:
        TableInitDevice(t);
        return 0;
    case kListSelectionChanged: {
        // Only a selection the user moved concerns the rows; the grid shifts indexes itself.
        if (t->adjustingList || b != kListSelectionMade || t->textRow == -1 || a == t->textRow)
            return 0;
        if (!t->exitRow(true)) {
            // The failed row keeps the focus, and the selection goes back to it.
            t->selection = t->textRow;
            ListInvalItemRange(*t, 0, t->totalItems);
            if (FormObj* editor = focusedEditor(t))
                editor->setFocus(0, 1);
            return 0;
        }
        // When selectRow started the change it opens the row itself. Otherwise the newly selected
        // row is opened here with its first field, provided the body has the focus.
        if (!t->selectingRow && t->isActive && t->bodyActive && a != -1)
            t->selectRow(int32_t(a), true, -1);
        return 0;
    }
    case kListScrolled:
        // The editors are separate objects over the list and do not scroll with it, so they are
        // moved to the open row's new place.
        AdjustTableFields(t);
        return 0;
    default:
        return 0;
    }
}
