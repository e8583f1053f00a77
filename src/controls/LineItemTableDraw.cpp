// The grid's geometry and drawing: its header, body and footer bands, the column widths, where each cell
// lies, the frame, header, rows and footer band it paints, the cursor over it, and showing, hiding, moving
// and retitling columns.

#include "controls/LineItemTable.h"

#include "controls/FODrawn.h"
#include "controls/FOEdit.h"
#include "core/base/WindowGlue.h"
#include "forms/PickList.h"
#include "printing/engine/DrawContext.h"
#include "printing/engine/DrawShapes.h"
#include "printing/engine/DrawText.h"
#include "printing/engine/DrawingObjects.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace {

// Colours are passed around as numbers and turned into a QColor only at the moment of painting, by
// CQ_colorWithPeloraColor.
constexpr int16_t kFrameColor = 1;
constexpr int16_t kWhiteColorNumber = 6;
constexpr int16_t kTextColorNumber = 7;
constexpr int16_t kDisabledTextColor = 10;
constexpr int16_t kRowBorderStyle = 11;
constexpr uint32_t kEditTypeAheadStyle = EditStyle::kTypeAhead;

// The static sits inside the function, so it is built on first use, and it is handed out by
// reference so that the setter and the reader share one object.
std::optional<TableFontMetrics>& pinnedMetrics() {
    static std::optional<TableFontMetrics> m;
    return m;
}

// A grid with no view counts as not hidden, so callers that test only this go on without one.
bool viewHidden(const PeloraTable* t) {
    return t->view && t->view->isHidden();
}

// Does nothing outside a paint, when there is no current context, so callers need not check for
// one.
void fill(const QRectF& r, int16_t color) {
    if (DrawContext* c = CurrentDrawContext(); c && !r.isEmpty())
        c->painter->fillRect(r, CQ_colorWithPeloraColor(color));
}

// The owner's colour number for the message, else the default.
int16_t askColor(PeloraTable* t, int16_t message, int16_t part, int16_t fallback) {
    int16_t color = fallback;
    // The handler writes its colour through the address sent in the last word. Only an answer of 1
    // accepts that colour; for other answers the default is put back, in case the handler wrote to
    // the variable and then declined.
    if (t->tell(message, part, reinterpret_cast<FormWord>(&color)) != 1)
        color = fallback;
    return color;
}

// The index of the last visible column and whether column i comes before it.
bool beforeLastVisible(const PeloraTable* t, size_t i) {
    return int(i) < t->lastVisField();
}

std::optional<QFont> plainFont() {
    return CQ_fontWithPeloraID(CQ_GetPeloraFontPlain());
}

void invalidate(PeloraTable* t, const QRectF& r) {
    if (t->view)
        t->view->setNeedsDisplay(r);
}

// The regions, widths and cell rects are settled before AdjustTableFields runs, and the repaint is
// asked for last.
void recompute(PeloraTable* t) {
    t->calcTableRegions(t->tableRect, true);
    AdjustTableFields(t);
    if (!viewHidden(t))
        invalidate(t, t->tableRect);
}

} // namespace

// The reference points at shared storage: the next call overwrites the live values, and unpinning
// destroys the pinned ones. Copy what must outlast either.
const TableFontMetrics& PeloraTable::metrics() {
    static TableFontMetrics fromLayer;
    if (pinnedMetrics())
        return *pinnedMetrics();
    const FontMetricsRec& m = FontMetricsPlain();
    fromLayer = TableFontMetrics{m.height, m.ascent, m.leading, m.avgWidth};
    return fromLayer;
}

// Passing nullopt drops the pinned values, and metrics() reads the plain font again.
void PeloraTable::setMetricsForTesting(std::optional<TableFontMetrics> m) {
    pinnedMetrics() = m;
}

void PeloraTable::setListRect(const QRectF& rect) {
    ListObj::setListRect(rect);
    if (hVScroll) {
        const double w = hVScroll->scrollerWidth();
        const QRectF joined = rect.united(titleRect);
        // The scroller takes its height from the list but its right edge from the wider of list
        // and title. With a list ending at 290, a title ending at 300 and a scroller 15 wide, it
        // starts at 285.
        hVScroll->setFrame(QRectF(joined.right() - w, rect.top(), w, rect.height()));
    }
}

// ---- Geometry ---------------------------------------------------------------------------------------------

void PeloraTable::calcTableRegions(const QRectF& r, bool columnWidths) {
    const TableFontMetrics& m = metrics();
    // The bands are cut from the outside in: a one-pixel frame, the title from the top, the footer
    // from the bottom, and the body from what is left. For a 400 by 200 rect at 0,0 with one title
    // line, height 12, leading 2 and a footer of 20, the title runs from 1 to 19, the body from 20
    // to 179 and the footer from 179 to 199.
    tableRect = r;
    const QRectF inner = r.adjusted(1, 1, -1, -1);
    const double x = std::trunc(inner.x()), right = std::trunc(x + inner.width());
    const double top = std::trunc(inner.y());
    titleRect = QRectF(x, top, right - x, double(numTitleLines) * m.height + 2.0 * m.leading + 2);
    const double h = TableFooterHeight(this);
    const double bottom = std::trunc(std::trunc(inner.y()) + inner.height());
    const double footerTop = inner.y() + inner.height() - h;
    footerRect = QRectF(x, footerTop, right - x, bottom - footerTop);
    // The pixel between title and body belongs to neither band.
    const double bodyTop = titleRect.bottom() + 1;
    bodyRect = QRectF(x, bodyTop, right - x, footerTop - bodyTop);
    // The widths depend on bodyRect and the cell rects below depend on the widths, so this call
    // has to stand between them. With false the widths of the last pass are kept.
    if (columnWidths)
        calcColumnWidths();

    double left = std::trunc(bodyRect.x());
    const int16_t lastVisible = lastVisField();
    for (size_t i = 0; i < peloraTableFields_.size(); ++i) {
        PeloraTableField& f = peloraTableFields_[i];
        if (!f.colVisible()) {
            // A hidden column keeps its vertical place but has no width, and the running left edge
            // does not move for it.
            f.curRect = QRectF(0, f.curRect.top(), 0, f.curRect.height());
            continue;
        }
        const auto* edit = dynamic_cast<const FOEdit*>(f.formObj.get());
        // A column at 1 with width 80 gets a cell from 2 to 79, or to 80 if it is the last visible
        // one. An editor with the type-ahead style reaches two pixels further right.
        double cellRight = left + f.width + (edit && (edit->style() & kEditTypeAheadStyle) ? 1 : -1);
        if (int(i) < lastVisible)
            cellRight -= 1;
        f.curRect = QRectF(left + 1, f.curRect.top(), cellRight - left - 1, f.curRect.height());
        // The step is the whole-number part of the width, so a column of 80.7 moves the next one
        // by 80. The header, the rows and the erasing step the same way; changing it in one place
        // alone would put titles, dividers and cells out of line.
        left += std::trunc(f.width);
    }
    if (!ftrFields.empty() && !peloraTableFields_.empty())
        TablePlaceFooterFields(this);
}

// Fixed columns (least width equal to greatest) are served first, then the flexible ones share the
// remainder in proportion to their least widths, and what the limits leave over is handed out from
// the left. With 300 available, a fixed 60 and flexible columns of 50 to 70 and 100 to 400, the
// shares of 240 are 80, cut to 70, and 160; the remaining 10 go to the last column, making 170.
// bodyRect must be set beforehand.
void PeloraTable::calcColumnWidths() {
    const double available = bodyRect.width() - (hVScroll ? hVScroll->scrollerWidth() : 0);
    double fixedSum = 0, minSum = 0;
    for (PeloraTableField& f : peloraTableFields_) {
        if (!f.colVisible())
            f.width = 0;
        else if (f.minWidth == f.maxWidth) {
            f.width = f.minWidth;
            fixedSum += f.width;
        } else
            minSum += f.minWidth;
    }
    const double share = std::trunc(available - fixedSum);
    double used = fixedSum;
    for (PeloraTableField& f : peloraTableFields_) {
        if (!f.colVisible() || f.minWidth == f.maxWidth)
            continue;
        // The test of minSum avoids a division by zero when the least widths are all 0.
        f.width = minSum > 0 ? std::min(f.maxWidth, f.minWidth * share / minSum) : f.minWidth;
        // When the fixed columns alone exceed the room, share is negative and this lifts the width
        // back to its least. The columns may then be wider than the body together.
        f.width = std::max(f.width, f.minWidth);
        used += f.width;
    }
    double rest = available - used;
    for (PeloraTableField& f : peloraTableFields_) {
        // Fixed columns already stand at their greatest width, so this test passes over them too.
        if (!f.colVisible() || f.width >= f.maxWidth || rest <= 0)
            continue;
        const double grow = std::min(f.maxWidth - f.width, rest);
        f.width += grow;
        rest -= grow;
    }
    // A negative remainder, from columns that overflow the body, counts as no spare room there.
    fitColumnsToContent(rest);
}

namespace {

// The room a cell's drawing leaves around its text: the cell's frame pixels, the divider, and two pixels of
// margin each side.
constexpr double kCellTextRoom = 7;
// Rows past these are not measured: a long grid's first rows stand for it.
constexpr int32_t kMeasuredRows = 400;

} // namespace

// The widths the rows' texts ask of each column; 0 for a column showing no text.
std::vector<double> PeloraTable::contentWidths() {
    std::vector<double> needed(peloraTableFields_.size(), 0);
    const std::optional<QFont> font = plainFont();
    // Closed rows are read through hTempData, so without it, or without a font to measure with, no
    // column asks for width.
    if (!font || !hTempData)
        return needed;
    const QFontMetricsF m(*font);
    const int32_t rows = std::min(totalItems, kMeasuredRows);
    for (int32_t row = 0; row < rows; ++row) {
        // The same buffer may come back for the next row, so each row is measured before the next
        // is read. No mask of blank cells is asked for, so a cell that is left blank when drawn
        // still counts with its text.
        TableRowBuffer* record = TableShownRecord(this, row, nullptr);
        if (!record)
            break;
        for (size_t i = 0; i < peloraTableFields_.size(); ++i) {
            const PeloraTableField& f = peloraTableFields_[i];
            if (!f.colVisible() || f.isCheck())
                continue;
            // The text width is rounded up before the margin is added: a text of 41.2 asks for 42
            // + 7 = 49.
            if (const std::optional<QString> text = TableCellShownText(this, row, i, record);
                text && !text->isEmpty())
                needed[i] = std::max(needed[i], std::ceil(m.horizontalAdvance(*text)) + kCellTextRoom);
        }
    }
    return needed;
}

// A column whose rows' texts are wider than it ("Federal Unemployment") takes the width they ask: from the
// room the grid has to spare, then from the columns wider than their texts and titles (a flexible column
// keeps its least width). A check column shows no text but its title, which it asks room for. A grid whose
// texts all fit keeps its widths.
void PeloraTable::fitColumnsToContent(double spare) {
    // With no rows only the check columns, through their titles, can ask for more width.
    std::vector<double> needed =
        totalItems > 0 ? contentWidths() : std::vector<double>(peloraTableFields_.size(), 0);
    const std::optional<QFont> font = plainFont();
    const QFontMetricsF m(font.value_or(QFont()));
    // How narrow each column may become to give room: its texts, its title and a flexible one's least width.
    std::vector<double> floor(peloraTableFields_.size(), 0);
    double missing = 0, slack = 0;
    for (size_t i = 0; i < peloraTableFields_.size(); ++i) {
        const PeloraTableField& f = peloraTableFields_[i];
        if (!f.colVisible())
            continue;
        double title = 0;
        // A title may be broken into several lines; its widest line decides.
        for (const QString& line : f.identifier.split(u'\n'))
            title = std::max(title, std::ceil(m.horizontalAdvance(line)) + kCellTextRoom);
        if (f.isCheck())
            needed[i] = title;
        // A fixed column without checks may be narrowed below its set width, as far as its texts
        // and title allow: one of 100 with texts needing 60 and a title needing 70 has a floor of
        // 70 and gives up to 30. Flexible and check columns stop at their least width.
        floor[i] = std::max({needed[i], title, f.minWidth == f.maxWidth && !f.isCheck() ? 0.0 : f.minWidth});
        if (needed[i] > f.width)
            missing += needed[i] - f.width;
        else
            slack += std::max(0.0, f.width - floor[i]);
    }
    if (missing <= 0)
        return;
    // All the room that can be found is the spare width plus what wide columns can lose. If it is
    // less than what is missing, columns are served from the left and the later ones stay too
    // narrow.
    double give = std::max(0.0, spare) + slack;
    double taken = 0;
    for (size_t i = 0; i < peloraTableFields_.size() && give > 0; ++i) {
        PeloraTableField& f = peloraTableFields_[i];
        if (!f.colVisible() || needed[i] <= f.width)
            continue;
        const double grow = std::min(needed[i] - f.width, give);
        f.width += grow;
        give -= grow;
        taken += grow;
    }
    // What the spare room did not cover comes from the wide columns.
    double owed = taken - std::max(0.0, spare);
    for (size_t i = 0; i < peloraTableFields_.size() && owed > 0; ++i) {
        PeloraTableField& f = peloraTableFields_[i];
        // Passes over the columns just widened and those still too narrow, so only columns wider
        // than their texts pay.
        if (!f.colVisible() || needed[i] >= f.width)
            continue;
        const double shrink = std::min(std::max(0.0, f.width - floor[i]), owed);
        f.width -= shrink;
        owed -= shrink;
    }
}

void TableFitColumnsToRows(PeloraTable* t) {
    // An empty rect or a grid without columns has nothing to lay out yet.
    if (!t || t->tableRect.isEmpty() || t->fields().empty())
        return;
    std::vector<double> before;
    for (const PeloraTableField& f : t->fields())
        before.push_back(f.width);
    // Widths are worked out afresh from the current rows and compared with the old ones. Only a
    // difference leads to the full layout and repaint, so calling this when nothing changed does
    // not make the grid flicker.
    t->calcColumnWidths();
    bool changed = false;
    for (size_t i = 0; i < before.size(); ++i)
        changed = changed || before[i] != t->fields()[i].width;
    if (changed)
        recompute(t);
}

void TableSize(PeloraTable* t, const QRectF& rect) {
    if (!t)
        return;
    // The list is sized to bodyRect, which is only right once the regions have been computed for
    // the new rect.
    t->calcTableRegions(rect, true);
    ListSize(*t, t->bodyRect);
    AdjustTableFields(t);
    invalidate(t, t->footerRect);
    if (t->hFooterForm)
        FormMgrInval(t->hFooterForm.get());
}

void TableInval(PeloraTable* t) {
    if (!t)
        return;
    invalidate(t, t->tableRect);
    ListInval(*t);
    // The footer is a form of its own and has to be marked separately from the grid's view.
    if (t->hFooterForm)
        FormMgrInval(t->hFooterForm.get());
}

void TableShow(PeloraTable* t) {
    if (!t || !t->view || !t->view->isHidden())
        return;
    // The view is made visible before its parts; list, editors and footer follow. The editors come
    // back only if there is a current row.
    t->view->setHidden(false);
    ListShow(*t);
    if (t->textRow != -1)
        ShowEditFields(t);
    if (t->hFooterForm)
        ShowFM(t->hFooterForm.get(), true);
    invalidate(t, t->tableRect);
}

void TableHide(PeloraTable* t) {
    if (!t || !t->view || t->view->isHidden())
        return;
    t->view->setHidden(true);
    // With the row no longer open, TableShownRecord reads it from the owner through hTempData like
    // the others, not from hElementData.
    t->curRowIsOpen = false;
    HideEditFields(t);
    ListHide(*t);
    if (t->hFooterForm)
        HideFM(t->hFooterForm.get(), true);
    invalidate(t, t->tableRect);
}

void ScrollTableRowIntoView(PeloraTable* t) {
    // A textRow of -1 means there is no current row to scroll to, and an answer of 2 from the list
    // needs no scrolling.
    if (!t || viewHidden(t) || t->textRow == -1 || ListItemIsVisible(*t, t->textRow) == 2)
        return;
    ListMakeSelectionVisible(*t, 1);
    // The row has moved with the scrolling, so the editors are placed again.
    AdjustTableFields(t);
}

// ---- Columns ----------------------------------------------------------------------------------------------

void TableShowColumn(PeloraTable* t, int16_t fieldId) {
    const int16_t i = GetFieldIndex(t, fieldId);
    if (i < 0)
        return;
    PeloraTableField& f = t->fields()[size_t(i)];
    if (!f.hidden)
        return;
    f.hidden = false;
    // Two switches decide whether the editor appears: hidden belongs to the column, isVisible to
    // the field. A field switched off by TableHideField stays off when its column comes back.
    if (f.isVisible && t->textRow != -1 && f.formObj)
        f.formObj->show();
    recompute(t);
}

void TableHideColumn(PeloraTable* t, int16_t fieldId) {
    const int16_t i = GetFieldIndex(t, fieldId);
    if (i < 0)
        return;
    PeloraTableField& f = t->fields()[size_t(i)];
    if (f.hidden)
        return;
    // Noted now, and acted on only after the new layout, so the focus is moved in a grid that
    // already lacks this column.
    const bool wasCurrent = t->focusedField == i;
    f.hidden = true;
    if (f.formObj && t->textRow != -1)
        f.formObj->hide();
    recompute(t);
    if (wasCurrent) {
        // The focus is cleared first, so focusedField no longer names the hidden column when
        // another field is selected.
        t->focusedField = -1;
        TableSelectField(t, TableGetFirstField(t), kSelectForward, kFocusTypeMove, true);
    }
}

bool TableColumnIsVisible(const PeloraTable* t, int16_t fieldId) {
    const int16_t i = GetFieldIndex(t, fieldId);
    return i >= 0 && t->fields()[size_t(i)].colVisible();
}

bool TableSetColumnPosition(PeloraTable* t, int16_t fieldId, int16_t index) {
    if (!t || t->columns() == 0)
        return false;
    const int16_t from = GetFieldIndex(t, fieldId);
    // An unknown column or a target outside the grid leaves the order untouched and answers false.
    if (from < 0 || index < 0 || index >= t->columns())
        return false;
    if (from == index)
        return true;
    auto& f = t->fields();
    // The index is the place the column has afterwards, because the insertion happens with the
    // column already taken out: moving A to 2 in A B C D gives B C D, then B C A D. The field is
    // moved, not copied, and takes its editor with it.
    PeloraTableField moved = std::move(f[size_t(from)]);
    f.erase(f.begin() + from);
    f.insert(f.begin() + index, std::move(moved));
    // Each editor is told its column number. A move shifts all columns between the two places, so
    // the numbers are handed out again for the whole grid.
    for (int16_t k = 0; k < t->columns(); ++k)
        if (f[size_t(k)].formObj)
            f[size_t(k)].formObj->setIsTableField(true, k, t->formObj);
    recompute(t);
    return true;
}

void TableSetColumnTitle(PeloraTable* t, int16_t fieldId, const QString& title) {
    const int16_t i = GetFieldIndex(t, fieldId);
    if (i < 0)
        return;
    // Only the header is repainted. The title also counts towards the column's floor, which takes
    // effect at the next calcColumnWidths.
    t->fields()[size_t(i)].identifier = title;
    invalidate(t, t->titleRect);
}

void TableSetColumnTitleIcon(PeloraTable* t, int16_t fieldId, int16_t iconID) {
    const int16_t i = GetFieldIndex(t, fieldId);
    if (i < 0)
        return;
    PeloraTableField& f = t->fields()[size_t(i)];
    // An icon number of 0 takes the picture away, and the header shows the text title again, which
    // was kept in identifier.
    f.hasImage = iconID != 0;
    f.imageID = iconID;
    invalidate(t, t->titleRect);
}

void TableDisableColumn(PeloraTable* t, int16_t fieldId, bool gray) {
    const int16_t i = GetFieldIndex(t, fieldId);
    if (i < 0)
        return;
    PeloraTableField& f = t->fields()[size_t(i)];
    if (f.formObj)
        f.formObj->disable();
    // Cells also turn grey when the editor reports itself disabled. This flag does more: it works
    // for a column without an editor, and in the open row it makes TableDrawLine write grey text
    // instead of letting the editor draw.
    f.grayColumn = gray;
}

void TableEnableColumn(PeloraTable* t, int16_t fieldId) {
    const int16_t i = GetFieldIndex(t, fieldId);
    if (i < 0)
        return;
    PeloraTableField& f = t->fields()[size_t(i)];
    if (f.formObj)
        f.formObj->enable();
    f.grayColumn = false;
}

void TableSetDefaultColumnView(PeloraTable* t, int16_t fieldId, int16_t view) {
    const int16_t i = GetFieldIndex(t, fieldId);
    if (i >= 0)
        if (const auto& editor = t->fields()[size_t(i)].formObj)
            editor->setDefaultView(view);
}

void TableChangeColumnView(PeloraTable* t, int16_t fieldId, int16_t view) {
    const int16_t i = GetFieldIndex(t, fieldId);
    if (i >= 0)
        if (const auto& editor = t->fields()[size_t(i)].formObj)
            editor->changeView(view);
}

void TableShowField(PeloraTable* t, int16_t index) {
    if (!t || viewHidden(t) || index < 0 || index >= t->columns())
        return;
    PeloraTableField& f = t->fields()[size_t(index)];
    if (f.isVisible)
        return;
    // Sets the field's own switch and leaves the column's hidden flag alone. Nothing is laid out
    // again here, so the columns keep their widths.
    f.isVisible = true;
    if (f.colVisible() && t->textRow != -1 && f.formObj)
        f.formObj->show();
}

void TableHideField(PeloraTable* t, int16_t index) {
    if (!t || index < 0 || index >= t->columns())
        return;
    PeloraTableField& f = t->fields()[size_t(index)];
    if (!f.isVisible)
        return;
    f.isVisible = false;
    if (f.colVisible() && t->textRow != -1 && f.formObj) {
        f.formObj->hide();
        // The place the editor covered has to be painted again from the row's data.
        invalidate(t, f.curRect);
    }
}

// ---- Drawing ----------------------------------------------------------------------------------------------

void TableInitDevice(PeloraTable* t) {
    // Overwrites the grid's two body colours with the owner's answers. TableDraw keeps the old
    // ones and puts them back after the rows are drawn.
    t->brushColorID = askColor(t, TableMsg::kBackColor, TablePart::kBody, kWhiteColorNumber);
    t->textColorID = askColor(t, TableMsg::kTextColor, TablePart::kBody, kTextColorNumber);
}

double TableHeaderTextTop(const PeloraTable* t, int lines) {
    const TableFontMetrics& m = PeloraTable::metrics();
    // Short titles sit at the bottom of the band. With two title lines, height 12, leading 2 and
    // the band at 1, a one-line title starts at 15 and a two-line one at 3. A title with more
    // lines than numTitleLines starts above the band.
    return double(t->numTitleLines - lines) * m.height + t->titleRect.top() + m.leading;
}

std::vector<TableTitleLine> TableHeaderLayout(const PeloraTable* t) {
    std::vector<TableTitleLine> out;
    const TableFontMetrics& m = PeloraTable::metrics();
    const std::optional<QFont> font = plainFont();
    double x = std::trunc(t->titleRect.x());
    for (size_t i = 0; i < t->fields().size(); ++i) {
        const PeloraTableField& f = t->fields()[i];
        if (!f.colVisible())
            continue;
        const QStringList lines = f.identifier.split(QLatin1Char('\n'));
        const double top = TableHeaderTextTop(t, int(lines.size()));
        const double left = x + 1;
        const double right = x + f.width - 1 - (beforeLastVisible(t, i) ? 1 : 0);
        for (qsizetype k = 0; k < lines.size(); ++k) {
            TableTitleLine line;
            line.column = int16_t(i);
            line.text = lines[k];
            line.rect = QRectF(left, top + double(k) * m.height, right - left, m.height + 2);
            // A one-line title too wide for its column, say 90 in 77, gets 0 instead of 1. The
            // lines of a broken title keep 1 whatever their width.
            line.just =
                lines.size() == 1 && CQ_StringExtent(lines[k], font, std::nullopt).width() > right - left
                    ? int16_t(0)
                    : int16_t(1);
            out.push_back(line);
        }
        x += std::trunc(f.width);
    }
    return out;
}

void DrawTableHeader(PeloraTable* t) {
    DrawContext* c = CurrentDrawContext();
    if (!c)
        return;
    const int16_t back = askColor(t, TableMsg::kBackColor, TablePart::kHeader, kWhiteColorNumber);
    const int16_t text = askColor(t, TableMsg::kTextColor, TablePart::kHeader, kTextColorNumber);
    const QRectF& tr = t->titleRect;
    const double x0 = std::trunc(tr.x()), x1 = std::trunc(tr.right());
    // The background stops one pixel short, leaving the last row of the band to the frame line.
    fill(QRectF(x0, tr.top(), x1 - x0, tr.height() - 1), back);
    fill(QRectF(x0, tr.bottom() - 1, x1 - x0, 1), kFrameColor);
    const std::optional<QFont> font = plainFont();
    const QColor textColor = CQ_colorWithPeloraColor(text);
    double x = x0;
    for (size_t i = 0; i < t->fields().size(); ++i) {
        const PeloraTableField& f = t->fields()[i];
        if (!f.colVisible())
            continue;
        if (f.hasImage) {
            const QImage icon = CQ_LoadIcon(f.imageID);
            const double left = x + 1, right = x + f.width - 1;
            const double top = TableHeaderTextTop(t, 1), bottom = top + PeloraTable::metrics().height + 2;
            // The icon is centred as a 32 by 32 picture around the lowest title line. Between 82
            // and 160 it starts at (242 - 32) / 2 = 105, with 23 pixels free on each side.
            c->painter->drawImage(
                QPointF(std::trunc((left + right - 32) / 2), std::trunc((top + bottom - 32) / 2)), icon);
        } else {
            // The divider falls on the first pixel of the next column, which is why texts and
            // cells begin one pixel in. A column with an icon gets no divider.
            fill(QRectF(x + f.width, tr.top(), 1, tr.height() - 1), kFrameColor);
        }
        x += std::trunc(f.width);
    }
    // Texts are drawn in a second pass, after all fills, so no background or divider can cover
    // them.
    for (const TableTitleLine& line : TableHeaderLayout(t))
        if (!t->fields()[size_t(line.column)].hasImage)
            CQ_TextInBox(line.rect, line.just, line.text, font, std::nullopt, textColor);
}

void TableDraw(PeloraTable* t, const QRectF& update) {
    if (!t || viewHidden(t) || !CurrentDrawContext())
        return;
    const QRectF& r = t->tableRect;
    const double left = std::trunc(r.left()), top = std::trunc(r.top());
    const double bottom = t->footerBorderStyle != 0 ? r.bottom() : t->footerRect.top();
    // The frame colour is laid down first and the bands go on top, so the pixels they leave
    // uncovered become the frame. Without a footer border this ground ends where the footer
    // begins.
    fill(QRectF(left, top, std::trunc(r.right()) - left, bottom - top), kFrameColor);
    // A null or empty update rect means the whole grid.
    const bool all = update.isNull() || update.isEmpty();
    if (all || update.intersects(t->titleRect))
        DrawTableHeader(t);
    if (all || update.intersects(t->bodyRect)) {
        // TableDrawLine takes its colours from these two members, so they hold the owner's answers
        // only while the rows are drawn.
        const int16_t brush = t->brushColorID, text = t->textColorID;
        TableInitDevice(t);
        ListDraw(*t, update, false);
        t->brushColorID = brush;
        t->textColorID = text;
    }
    if (all || update.intersects(t->footerRect)) {
        if (t->eraseFooterBackground)
            fill(t->footerRect, askColor(t, TableMsg::kBackColor, TablePart::kFooter, kWhiteColorNumber));
        if (t->hFooterForm)
            FormMgrPaint(t->hFooterForm.get(), update);
        // The line above the footer comes last, so that neither the background nor the footer form
        // covers it.
        if (t->footerRect.height() > 0)
            fill(QRectF(t->footerRect.left(), t->footerRect.top(), t->footerRect.width(), 1), kFrameColor);
    }
}

// The open row is held in hElementData with its edits; other rows are read from the owner into the
// one shared hTempData. A record is therefore good only until the next call for another row.
TableRowBuffer* TableShownRecord(PeloraTable* t, int32_t row, uint32_t* blank) {
    const bool open = row == t->textRow && t->curRowIsOpen;
    TableRowBuffer* record = open ? t->hElementData.get() : t->hTempData.get();
    if (blank)
        *blank = 0;
    // The open row is returned as it stands: the owner is not asked for it, and its blank mask
    // stays 0.
    if (!record || open)
        return record;
    // Cleared so that nothing of the row read before remains where the owner fills in no value.
    record->clear();
    const FormWord flags = t->tell(TableMsg::kReadRow, TablePart::kBody, row, t->bufferWord(record));
    // The mask is fetched by a second message, sent only when the caller wants it and the owner
    // said the row has blank cells.
    if (blank && (flags & TableMsg::kRowHasBlankCells))
        t->tell(TableMsg::kBlankCells, TablePart::kBody, reinterpret_cast<FormWord>(blank),
                t->bufferWord(record));
    return record;
}

std::optional<QString> TableCellShownText(PeloraTable* t, int32_t row, size_t index, TableRowBuffer* record) {
    // The record must already hold this row; row itself only tells the owner which cell is meant.
    if (!record || index >= t->fields().size())
        return std::nullopt;
    const PeloraTableField& f = t->fields()[index];
    FormObj* editor = f.formObj.get();
    if (f.isCheck() || !editor || !editor->dataBinder())
        return std::nullopt;
    FieldFormat format;
    format.fieldType = f.fieldType;
    // The owner is asked for the format only when the editor cannot supply it. An answer of -1
    // means the cell shows no text.
    if (!editor->getMoreData(&format)) {
        const FormWord flags = t->tell(TableMsg::kCellFormat, TablePart::kBody, row, FormWord(index));
        if (flags == -1)
            return std::nullopt;
        format.flags = uint32_t(flags);
    }
    const auto v = editor->dataBinder()->value(record->ref());
    return v ? BuildTypedFieldString(*v, format) : std::nullopt;
}

int32_t TableCellCheckState(const PeloraTableField& f, TableRowBuffer* record) {
    FormObj* editor = f.formObj.get();
    if (!f.isCheck() || !record || !editor || !editor->dataBinder())
        return 0;
    const auto v = editor->dataBinder()->value(record->ref());
    const int32_t* state = v ? std::get_if<int32_t>(&*v) : nullptr;
    const bool* flag = v ? std::get_if<bool>(&*v) : nullptr;
    // A whole number is passed on as it is, so a third state of 2 survives; a bool becomes 0 or 1,
    // and a missing value or another type gives 0.
    return state ? *state : flag && *flag ? 1 : 0;
}

bool TableDrawLine(PeloraTable* t, const ListObjDrawHelper& h) {
    // The answer depends only on the update bounds and is the same on every path, whether or not
    // something is drawn.
    const bool answer = h.updateBounds.isNull();
    DrawContext* c = CurrentDrawContext();
    if (!h.draw || viewHidden(t) || !c)
        return answer;
    const QRectF band = FOGetBorderlessRect(h.lineRect, kRowBorderStyle);
    const bool open = h.element == t->textRow && t->curRowIsOpen;
    uint32_t blank = 0;
    TableRowBuffer* record = TableShownRecord(t, h.element, &blank);
    if (!record)
        return answer;
    const int16_t lastVisible = t->lastVisField();
    double x = band.left();
    const auto& fields = t->fields();
    for (size_t i = 0; i < fields.size(); ++i) {
        const PeloraTableField& f = fields[i];
        if (!f.colVisible())
            continue;
        // Columns can be stacked within one row: with a row height of 16 and the band at 40, a
        // field with row 1 starts at 56.
        const double cellTop = std::trunc(band.top()) + double(f.row) * t->rowHeight;
        const double cellBottom = std::trunc(cellTop + std::min<double>(t->rowHeight, band.height()));
        const double left = x + 1;
        const double right = x + f.width - 1 - (int(i) < lastVisible ? 1 : 0);
        const QRectF cell(left, cellTop, right - left, cellBottom - cellTop);
        FormObj* editor = f.formObj.get();
        // In the open row the editors draw themselves. A grey column is drawn as text even there.
        if (open && editor && !f.grayColumn) {
            editor->draw(t->window, cell);
        } else {
            const std::optional<QString> text = TableCellShownText(t, h.element, i, record);
            if (h.needsErasing) {
                fill(cell, t->brushColorID);
                // The stripe goes over the fresh background and under the text, so it follows the
                // erasing and precedes the drawing.
                DrawStripe(*t, h.element);
            }
            // Bit i blanks column i, so a mask of 5 blanks columns 0 and 2. The mask has 32 bits;
            // the test of i comes first because a longer shift is undefined, and later columns are
            // never blanked.
            const bool blankCell = i < 32 && (blank & (1u << i));
            if ((text || f.isCheck()) && !blankCell) {
                if (f.isCheck()) {
                    const auto* mark = dynamic_cast<const FOClr*>(editor);
                    // A mark with its own pictures draws one for state 0 too, while the plain
                    // marks below leave an unchecked cell empty.
                    if (mark && mark->hasGraphics() && !cell.isEmpty()) {
                        // The mark's own pictures, as its editor draws them in the open row.
                        const int32_t s = TableCellCheckState(f, record);
                        DrawCheckInRect(*c->painter, cell, mark->image(cell, &s));
                    } else if (!cell.isEmpty()) {
                        const int32_t s = TableCellCheckState(f, record);
                        // The style is 1 or 2 for a kCheck column and 3 or 4 for other check
                        // columns; the second of each pair is for state 2, and other nonzero
                        // states take the first.
                        if (s != 0)
                            DrawCheckInRect(*c->painter, cell,
                                            CheckMarkForStyle(int16_t(
                                                (f.op == TableColumnOp::kCheck ? 0 : 2) + (s == 2 ? 2 : 1))));
                    }
                } else {
                    // A cell one only reads (a name, a total) is ordinary text; grey is for a column
                    // switched off or an editor disabled.
                    const bool dim =
                        (t->view && t->view->isHidden()) || f.grayColumn || (editor && !editor->isEnabled());
                    uint16_t flags = kDrawTextSingleLine;
                    // The box is two pixels in from each side and starts two above the cell, but
                    // still ends at the cell's bottom.
                    QRectF box(left + 2, cellTop - 2, right - left - 4, cellBottom - cellTop + 2);
                    if (f.just == 2 || f.just == 3)
                        flags |= kDrawTextRight;
                    else if (f.just == 1)
                        flags |= kDrawTextCentre;
                    const std::optional<QFont> font = plainFont();
                    CQ_DrawText(*text, box, flags, font, std::nullopt,
                                CQ_colorWithPeloraColor(dim ? kDisabledTextColor : t->textColorID));
                }
            }
        }
        if (int(i) < lastVisible) {
            // Hidden columns are skipped to find the real neighbour. If that one sits on another
            // line of the row, the two are not side by side and no divider is drawn.
            size_t next = i + 1;
            while (next < fields.size() && !fields[next].colVisible())
                ++next;
            // right + 2 is x + width here, the same place as the header's divider. The line takes
            // the height of lineRect, not of the band, so it runs through the row border.
            if (next < fields.size() && fields[next].row == f.row)
                fill(QRectF(right + 2, h.lineRect.top(), 1, h.lineRect.height()), kFrameColor);
        }
        x += std::trunc(f.width);
    }
    return answer;
}

void TableEraseArea(PeloraTable* t, const QRectF& area) {
    const int16_t color = askColor(t, TableMsg::kBackColor, TablePart::kBody, kWhiteColorNumber);
    double x = std::trunc(t->bodyRect.x());
    for (const PeloraTableField& f : t->fields()) {
        if (!f.colVisible())
            continue;
        // One pixel more than the width, so the divider's place is erased too.
        fill(QRectF(x, area.top(), f.width + 1, area.height()), color);
        x += std::trunc(f.width);
    }
}

void TableRedrawFields(PeloraTable* t, int32_t, int32_t row) {
    // The current row is left out here; TableRedrawRow sends it through TableUndoCurRow. The
    // unnamed field number has no effect: the whole row is marked.
    if (!t || viewHidden(t) || row == t->textRow)
        return;
    // Drawing happens when the view paints: the row is marked for it.
    ListInvalItemRange(*t, row, 1);
}

void TableRedrawRow(PeloraTable* t, int32_t row) {
    if (!t)
        return;
    if (row == t->textRow)
        TableUndoCurRow(t);
    else
        TableRedrawFields(t, -1, row);
}

// ---- The cursor -----------------------------------------------------------------------------------------

FormObj* TablePoint2FormObj(const PeloraTable* t, const QPointF& p) {
    // Goes by the editors' own rects, unlike TablePoint2Column, which uses the columns' cell
    // rects; where rects overlap, the leftmost column's editor wins.
    for (const PeloraTableField& f : t->fields())
        if (f.formObj && f.formObj->rect().contains(p))
            return f.formObj.get();
    return nullptr;
}

int16_t TablePoint2Column(const PeloraTable* t, const QPointF& p) {
    for (size_t i = 0; i < t->fields().size(); ++i) {
        const PeloraTableField& f = t->fields()[i];
        if (!f.colVisible())
            continue;
        const double left = std::trunc(f.curRect.left()), right = std::trunc(f.curRect.right());
        // Only the horizontal place picks the column: any height from the body's top to the footer
        // counts, even below the last row. The right edge is excluded, and a point in the gap
        // between two cells gives -1.
        if (p.x() >= left && p.x() < right && p.y() >= t->bodyRect.top() && p.y() < t->footerRect.top())
            return int16_t(i);
    }
    return -1;
}

bool TableSetCursor(PeloraTable* t, const QPointF& p) {
    if (!t)
        return false;
    if (FormObj* editor = TablePoint2FormObj(t, p)) {
        const std::optional<QRectF> own = editor->cursorRgn(&p);
        // With no current row the editor's whole rect counts; otherwise the point must also lie in
        // its cursor region. Once an editor is hit, the column, footer and owner are no longer
        // asked, even if it refuses.
        if ((t->textRow == -1 || (own && own->contains(p))) && editor->isEditable())
            return editor->setCursor(p);
        return false;
    }
    if (const int16_t i = TablePoint2Column(t, p); i >= 0) {
        FormObj* editor = TableGetObj(t, i);
        if (editor && editor->isEditable())
            return editor->setCursor(p);
    }
    if (t->footerRect.contains(p) && t->hFooterForm)
        return FormMgrSetCursor(t->hFooterForm.get(), p);
    // The owner receives the address of the caller's point, so it may use it only during the call.
    if (t->bodyRect.contains(p))
        return t->tell(41, TablePart::kBody, reinterpret_cast<FormWord>(&p)) != 0;
    return false;
}

std::optional<QRectF> TableGetCursorRgn(PeloraTable* t, const QPointF* p) {
    if (!t)
        return std::nullopt;
    // Without a point the region is the whole grid above the footer.
    if (!p) {
        const double left = std::trunc(t->tableRect.left()), right = std::trunc(t->tableRect.right());
        return QRectF(left, t->tableRect.top(), right - left, t->footerRect.top() - t->tableRect.top());
    }
    if (t->footerRect.contains(*p))
        return t->hFooterForm ? FormMgrGetCursorRgn(t->hFooterForm.get(), p) : std::nullopt;
    if (FormObj* editor = TablePoint2FormObj(t, *p))
        return editor->cursorRgn(p);
    if (const int16_t i = TablePoint2Column(t, *p); i >= 0) {
        const QRectF& cell = t->fields()[size_t(i)].curRect;
        const double left = std::trunc(cell.left()), right = std::trunc(cell.right());
        // The strip covers the column over the full height of the body, matching the way
        // TablePoint2Column finds it.
        return QRectF(left, t->bodyRect.top(), right - left, t->footerRect.top() - t->bodyRect.top());
    }
    return std::nullopt;
}

void AddToTableIBeamRgn(PeloraTable* t, const QRectF& rect) {
    t->ibeamRgn.push_back(rect);
    // An added rect goes in the last word and a removed one in the word before it, with 0 in the
    // other, so the owner can tell the two apart.
    t->tell(TableMsg::kCursorAreaChanged, TablePart::kBody, 0, reinterpret_cast<FormWord>(&rect));
}

void RemoveFromTableIBeamRgn(PeloraTable* t, const QRectF& rect) {
    // Takes out every equal rect, so one added twice is gone after a single call. The argument
    // must not be a reference into ibeamRgn itself, since erasing shifts the elements while it is
    // still in use.
    std::erase(t->ibeamRgn, rect);
    t->tell(TableMsg::kCursorAreaChanged, TablePart::kBody, reinterpret_cast<FormWord>(&rect), 0);
}
