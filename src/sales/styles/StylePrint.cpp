/*
 * Fits a style's print layout to the page and collects the transaction values that go onto it.
 * StyleBuildLayout copies the layout's label and data pairs, lets ResizeForm adjust them to the
 * page metrics, then outputs fields and tables in printing units. StyleBuildDataToPrint and
 * StylePrintTableData gather values under the same identifiers that the layout's fields carry, so
 * the numbering has to agree on both sides. The layout steps pass results on through the style's
 * own members (placements, page metric, table height, footer position), so they depend on running
 * in ResizeForm's order. Names that come from lists, and the company values, are read from the
 * installed print source.
 */
#include "sales/styles/StylePrint.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "forms/FormWin.h"
#include "printing/checks/PrintModule.h"
#include "printing/engine/PrintMgr.h"
#include "sales/styles/FormStyle.h"
#include "transactions/engine/TransType.h"

#include <algorithm>
#include <numeric>

namespace {

constexpr int16_t kKindTable = 1;
constexpr int16_t kKindColumn = 2;
constexpr int16_t kPlaceColumn = 1;
constexpr int16_t kMessageLabel = 74, kMessageData = 75, kTotalData = 81, kBillToData = 5, kShipToData = 7;

// Layout 13200, in points. Header fields: label 2J, data 2J + 1; columns: header 2J + 1, data 2J; the
// message 74/75 and the total 80/81 sit under the table.
std::vector<PrctLine> buildLayout() {
    std::vector<PrctLine> l;
    // Later steps address a label at index p and its data at p + 1, so lines may only be added two
    // at a time, even where one of them is never output.
    const auto pair = [&l](PrctLine label, PrctLine data) {
        l.push_back(label);
        l.push_back(data);
    };
    const auto header = [&](int j, int16_t x, int16_t labelY, int16_t dataY, int16_t w, int16_t dataH) {
        pair({int16_t(2 * j), x, labelY, w, 12, 1}, {int16_t(2 * j + 1), x, dataY, w, dataH, 0});
    };
    header(0, 0, 40, 56, 80, 14);
    header(1, 0, 40, 56, 80, 14);
    header(2, 36, 100, 116, 250, 70);
    header(3, 0, 100, 116, 250, 70);
    const int16_t rowWidths[] = {70, 70, 60, 40, 60, 60, 50, 80, 60, 60, 60, 60, 60, 60, 60, 60};
    for (int j = 4; j <= 19; ++j)
        header(j, 0, 225, 241, rowWidths[j - 4], 14);
    // The table's pair has to stand before the columns, because StyleBuildLayout hangs each column
    // on the table it met last. Its rectangle stays zero here and is worked out from the page
    // later.
    pair({-1, 0, 0, 0, 0, 0}, {-1, 0, 0, 0, 0, kKindTable});
    for (int j = 20; j <= 44; ++j)
        pair({int16_t(2 * j + 1), 0, 0, 60, 14, 1}, {int16_t(2 * j), 0, 0, 60, 14, kKindColumn});
    // The title's data line has the even number, 2 * 45 = 90, since its value is added under the
    // identifier itself and not under identifier + 1. Label 91 has kind 0 and is not output.
    pair({91, 0, 0, 0, 0, 0}, {90, 0, 0, 220, 30, 0});
    pair({kMessageLabel, 0, 4, 300, 12, 1}, {kMessageData, 0, 18, 300, 40, 0});
    header(47, 0, 0, 0, 150, 20);
    header(48, 0, 0, 0, 150, 20);
    pair({80, 0, 0, 150, 20, 1}, {kTotalData, 0, 0, 150, 20, 0});
    return l;
}

int32_t dim(int v) {
    return int32_t(v) * kDimPerPoint;
}

// Numbers outside the field table give -1, which matches no placement, so such lines are left
// where the layout put them.
int16_t placementOf(const FormStyle& s, int field) {
    return field >= 0 && field < kStyleFieldCount ? s.entry(field).placement() : int16_t(-1);
}

bool prints(const FormStyle& s, int field) {
    return field >= 0 && field < kStyleFieldCount && s.field(field).print != 0;
}

// The pairs as indexes of their label lines, from the last.
std::vector<size_t> pairsFromLast(const std::vector<PrctLine>& lines) {
    // Last pair first matters to CalcFieldPositions, which fills rows from the right edge
    // leftward: the pair that comes last in the layout ends up rightmost. The table pair is left
    // out because it holds no style field.
    std::vector<size_t> out;
    for (size_t k = lines.size() / 2; k-- > 0;)
        if (lines[2 * k + 1].kind != kKindTable)
            out.push_back(2 * k);
    return out;
}

// Takes a point off both lines of the pairs in turn until the excess is gone or no width is left.
void shrink(std::vector<PrctLine>& lines, const std::vector<size_t>& pairs, int excess) {
    // Taking one point per pair and round spreads the loss evenly: an excess of 5 over three pairs
    // costs them 2, 2 and 1 points. A zero or negative excess changes nothing, and a round that
    // takes nothing ends the loop, which also covers an empty list.
    while (excess > 0) {
        bool took = false;
        for (size_t p : pairs) {
            if (excess <= 0)
                break;
            if (lines[p + 1].w <= 0)
                continue;
            --lines[p].w;
            --lines[p + 1].w;
            --excess;
            took = true;
        }
        if (!took)
            return;
    }
}

} // namespace

const std::vector<PrctLine>& StyleLayoutResource() {
    // Built once and shared, so it must stay unchanged. ReadPrintResource hands out a copy, and
    // the layout steps alter that copy.
    static const std::vector<PrctLine> lines = buildLayout();
    return lines;
}

int16_t StyleFieldOfLine(const FormStyle& style, const PrctLine& data) {
    if (data.kind == kKindColumn)
        return int16_t(data.field / 2);
    // Clearing the lowest bit gives label and data the same number, which is then looked up in the
    // resource map. Halving alone would not do for the footer: 75 becomes 74, and 74 / 2 = 37 is a
    // column's field number, not the message's 46.
    const int16_t even = int16_t(data.field & ~1);
    for (int i = 0; i < kStyleFieldCount; ++i)
        if (style.entry(i).placement() != kPlaceColumn && style.entry(i).fieldNumber() == even)
            return int16_t(i);
    return int16_t(data.field / 2);
}

// ---- Layout steps ---------------------------------------------------------------------------------------

void FormStyle::NormalizePageMetric() {
    // Divides in place, so it may run only once on each newly assigned metric; ResizeForm assigns
    // a fresh one just before the call.
    mPageMetric.wh1.x /= kDimPerPoint;
    mPageMetric.wh1.y /= kDimPerPoint;
    mPageMetric.lmtm.x /= kDimPerPoint;
    mPageMetric.lmtm.y /= kDimPerPoint;
}

void FormStyle::CalcSpecialFieldPositions(std::vector<PrctLine>& lines) {
    const int16_t shift = mHeaderShift;
    const bool large = mPageMetric.lmtm.y > shift;
    // When the printable area starts no more than the header shift from the top, number goes to
    // the right edge (placement 3) and date to its left (placement 4). The placements are written
    // to this style's own map and steer the width and position steps that follow.
    if (!large && mCustomizable == 1) {
        mResMap[StyleField::kNumber].w[12] = 3;
        mResMap[StyleField::kDate].w[12] = 4;
    }
    for (size_t p : pairsFromLast(lines)) {
        PrctLine& label = lines[p];
        PrctLine& data = lines[p + 1];
        const int16_t f = StyleFieldOfLine(*this, data);
        if (placementOf(*this, f) == kPlaceColumn)
            continue;
        if (!large) {
            label.y = int16_t(label.y + shift);
            data.y = int16_t(data.y + shift);
        } else if (f == StyleField::kTitle) {
            if (mCustomizable == 1)
                field(f).print = 0;
        } else if (f == StyleField::kDate || f == StyleField::kNumber) {
            // With a larger top offset, date and number join the row of placement 0. With the
            // default members the label lands at 248 - 23 + 36 = 261, level with the row labels at
            // 225 + 36, and the data at 36 + 248 = 284.
            if (mCustomizable == 1) {
                mResMap[size_t(f)].w[12] = 0;
                data.y = int16_t(shift + mTitleBlockTop);
                label.y = int16_t(mTitleBlockTop - mLabelHeight + shift);
            }
        } else {
            label.y = int16_t(label.y + shift);
            data.y = int16_t(data.y + shift);
        }
    }
}

void FormStyle::CalcFieldWidths(std::vector<PrctLine>& lines) {
    const int32_t W = mPageMetric.wh1.x;
    const std::vector<size_t> pairs = pairsFromLast(lines);
    // Returns the index of the pair's label line, or lines.size() when there is no such field;
    // callers test for that before indexing.
    const auto findData = [&](int16_t number) -> size_t {
        for (size_t p : pairs)
            if (lines[p + 1].field == number && lines[p + 1].kind != kKindColumn)
                return p;
        return lines.size();
    };
    if (mCustomizable == 1) {
        const size_t bill = findData(kBillToData), ship = findData(kShipToData);
        if (bill < lines.size() && ship < lines.size() &&
            prints(*this, StyleFieldOfLine(*this, lines[bill + 1])) &&
            prints(*this, StyleFieldOfLine(*this, lines[ship + 1]))) {
            // Both addresses give up a point per pass until they fit side by side. With the
            // layout's x of 36 and widths of 250, a page 500 wide needs 36 + 250 + 250 - 500 = 36
            // points, so after 18 passes each is 232 wide.
            while (lines[bill + 1].x + lines[bill + 1].w + lines[ship + 1].w > W && lines[bill + 1].w > 0 &&
                   lines[ship + 1].w > 0) {
                for (size_t p : {bill, ship}) {
                    --lines[p].w;
                    --lines[p + 1].w;
                }
            }
        }
    }
    std::vector<size_t> row;
    // Starting from minus the page width leaves just the overhang: printed widths of 560 on a page
    // of 540 give 20, while a row that fits gives a negative number and shrink leaves it alone.
    int excess = -W;
    for (size_t p : pairs) {
        const int16_t f = StyleFieldOfLine(*this, lines[p + 1]);
        if (lines[p + 1].kind != kKindColumn && placementOf(*this, f) == 0 && prints(*this, f)) {
            row.push_back(p);
            excess += lines[p + 1].w;
        }
    }
    shrink(lines, row, excess);
    if (mCustomizable != 1)
        return;
    std::vector<size_t> footer;
    excess = -W;
    for (size_t p : pairs) {
        const int16_t f = StyleFieldOfLine(*this, lines[p + 1]);
        if (!prints(*this, f))
            continue;
        // Message and total together decide the overhang, but only pairs with placement 8 are
        // narrowed for it. Only data lines are compared, since column headers use the odd numbers
        // too: column 37's header is also 75.
        if (lines[p + 1].field == kMessageData || lines[p + 1].field == kTotalData)
            excess += lines[p + 1].w;
        if (placementOf(*this, f) == 8)
            footer.push_back(p);
    }
    shrink(lines, footer, excess);
}

void FormStyle::CalcFieldPositions(std::vector<PrctLine>& lines) {
    const auto W = int16_t(mPageMetric.wh1.x);
    const auto R = int16_t(mPageMetric.wh1.x + mPageMetric.lmtm.x);
    // Both stacks and the cursor start from the right edge R. Placements 0 and 5 have a stack
    // each, so the two rows do not push each other; placements 3, 4 and 7 share the cursor and
    // rowWidth.
    int16_t stackA = R, stackB = R, cursor = 0, rowWidth = 0;
    for (size_t p : pairsFromLast(lines)) {
        PrctLine& label = lines[p];
        PrctLine& data = lines[p + 1];
        if (data.kind == kKindColumn)
            continue;
        const int16_t f = StyleFieldOfLine(*this, data);
        const bool printed = prints(*this, f);
        switch (placementOf(*this, f)) {
        case 0:
            if (printed) {
                // With R at 576, a field 60 wide goes to x = 516 and the next, 70 wide, to 446.
                // Fields that do not print take no room, so the row closes up.
                stackA = int16_t(stackA - data.w);
                data.x = stackA;
            }
            break;
        case 2:
        case 8:
            if (printed)
                data.x = int16_t(mPageMetric.lmtm.x);
            break;
        case 3:
        case 7:
            data.x = int16_t(R - data.w);
            if (printed) {
                cursor = data.x;
                rowWidth = data.w;
            } else {
                // Zero marks the right edge as free, so a following field of placement 4 starts
                // from R instead of leaving a gap.
                cursor = 0;
            }
            break;
        case 4:
            if (cursor == 0)
                cursor = R;
            if (!printed)
                break;
            if (rowWidth + data.w > W) {
                // The field takes only what is left of the row: with W = 540 and 500 already used,
                // a width of 80 is cut to 40.
                data.w = int16_t(W - rowWidth);
                rowWidth = W;
            } else {
                rowWidth = int16_t(rowWidth + data.w);
            }
            cursor = int16_t(cursor - data.w);
            data.x = cursor;
            break;
        case 5:
            if (printed) {
                stackB = int16_t(stackB - data.w);
                data.x = stackB;
            }
            break;
        default:
            break;
        }
        // The label takes over its data's final x and width, so this has to come after the switch,
        // where the width may still be cut.
        if (printed) {
            label.x = data.x;
            label.w = data.w;
        }
    }
}

void FormStyle::CalcFormHeight(std::vector<PrctLine>& lines) {
    mTableHeight = 383;
    // Must be cleared on each run, since the loop below adds to it.
    mFooterExtra = 0;
    mTableBottom = int16_t(mTableTop + mHeaderShift + 383);
    // The footer under the grid holds the fields stacked up from the page's bottom (the total and the
    // amounts beside it) and the message, whichever reaches further down.
    int stacked = 0, message = 0;
    if (mCustomizable == 1) {
        for (size_t p : pairsFromLast(lines)) {
            const PrctLine& data = lines[p + 1];
            if ((data.field == kMessageData || data.field == kTotalData) &&
                prints(*this, StyleFieldOfLine(*this, data))) {
                // The search runs from the last pair and stops at the first hit, so the total is
                // found before the message. In the standard layout that gives 20 when the total
                // prints and 40 when only the message does. AddPrinterField uses the result as the
                // message's height.
                mFooterExtra = int16_t(mFooterExtra + data.h);
                break;
            }
        }
    }
    for (size_t p : pairsFromLast(lines)) {
        const PrctLine& label = lines[p];
        const PrctLine& data = lines[p + 1];
        const int16_t f = StyleFieldOfLine(*this, data);
        if (data.kind == kKindColumn || !prints(*this, f))
            continue;
        // The header shift was added to this line earlier and is taken off again, since the value
        // is measured from the footer's start: 54 - 36 + 20 = 38 with a total of height 20.
        if (data.field == kMessageData && mCustomizable == 1)
            message = data.y - mHeaderShift + mFooterExtra;
        else if (const int16_t place = placementOf(*this, f); (place == 7 || place == 8) && label.kind >= 1)
            stacked += label.h;
    }
    const int footer = std::max({int(mFooterExtra), stacked, message});
    // The grid's rectangle is 5 points taller than its rows; the footer starts a little under its bottom
    // line and ends at the printable area's bottom. The footer's lines came down by the header's shift
    // with the rest, so their base stands that much higher.
    constexpr int kGridExtra = 5, kFooterGap = 3;
    const int printableBottom = mPageMetric.wh1.y + mPageMetric.lmtm.y;
    // Worked through with a printable bottom of 756 and a footer of 38: the height is 756 - 293 -
    // 36 - 38 - 5 - 3 = 381 and the base below is 293 + 381 + 8 = 682. A message line at y = 54
    // then prints at 736 and, 20 high, ends exactly at 756.
    mTableHeight = int16_t(printableBottom - mTableTop - mHeaderShift - footer - kGridExtra - kFooterGap);
    mTableBottom = int16_t(mTableTop + mTableHeight + kGridExtra + kFooterGap);
    // AddPrinterField counts this down as it stacks the footer, so every layout pass needs it set
    // afresh here.
    mFooterY = int16_t(footer);
}

void FormStyle::ResizeForm(std::vector<PrctLine>& lines, const PR_PAGEMETRIC& metrics) {
    mPageMetric = metrics;
    NormalizePageMetric();
    // With the flag set the lines keep their resource positions; only the metric has been stored
    // and converted to points.
    if (mResFlag)
        return;
    // Each step builds on the one before: placements select which widths are shrunk, final widths
    // give the x positions, and the shifted y values enter the footer's height.
    CalcSpecialFieldPositions(lines);
    CalcFieldWidths(lines);
    CalcFieldPositions(lines);
    CalcFormHeight(lines);
}

QString FormStyle::GetLabelString(const PrctLine& label, int styleField) const {
    // In a customizable style the message's label is output as a field with empty text; every
    // other label takes its style field's title.
    if (label.field == kMessageLabel && mCustomizable == 1)
        return QString();
    return styleField >= 0 && styleField < kStyleFieldCount ? field(styleField).title : QString();
}

StylePrintField FormStyle::AddPrinterField(const PrctLine& line, bool label, const QString& text) {
    PrctLine l = line;
    const int16_t f = StyleFieldOfLine(*this, line);
    const int16_t place = placementOf(*this, f);
    if ((l.field == kMessageLabel || l.field == kMessageData) && mCustomizable == 1) {
        l.y = int16_t(l.y + mTableBottom);
        l.h = mFooterExtra;
    } else if (place == 7 || place == 8) {
        // Stacks from the page's bottom upward. Only the label moves mFooterY, so the data must be
        // added before its label for both to stand on the same level; the next pair then goes
        // above them.
        l.y = int16_t(l.y + mTableBottom + mFooterY - l.h);
        if (label)
            mFooterY = int16_t(mFooterY - l.h);
    }
    if (l.field == kTotalData && mCustomizable == 1) {
        // Insets the total's value inside its box while the right and bottom edges stay put: a box
        // 150 wide and 20 high leaves 100 by 19 for the value.
        l.x = int16_t(l.x + 50);
        l.w = int16_t(l.w - 50);
        l.y = int16_t(l.y + 1);
        l.h = int16_t(l.h - 1);
    }
    // Everything before this is in points; the conversion to printing units happens once, on the
    // way out.
    return {l.field, {dim(l.x), dim(l.y), dim(l.w), dim(l.h)}, label, text};
}

void FormStyle::SortPrintColumns() {
    std::vector<int> printed;
    for (int i = mFirstColumn; i <= mLastColumn; ++i)
        if (field(i).print)
            printed.push_back(i);
    // Equal orders keep field order.
    std::stable_sort(printed.begin(), printed.end(),
                     [this](int a, int b) { return field(a).order < field(b).order; });
    // Positions count from 0 without gaps, whatever the order numbers are: orders 2, 5 and 9
    // become 0, 1 and 2. Columns that do not print keep their former position, so it means
    // something only for printed ones.
    for (size_t k = 0; k < printed.size(); ++k)
        field(printed[k]).printPos = int16_t(k);
}

void FormStyle::CalcColumnWidths(StylePrintTable* table) {
    if (!table)
        return;
    // Percentages in 1/100,000.
    const auto percentOf = [this](const StylePrintColumn& c) {
        // Whole and fraction are joined into one integer, so 12.5 percent becomes 1,250,000 and
        // the sums stay exact.
        uint32_t whole = 0, fraction = 0;
        field(c.styleField).width.GetQty(&whole, &fraction);
        return int64_t(whole) * 100000 + fraction;
    };
    int64_t sum = 0;
    for (const StylePrintColumn& c : table->columns)
        sum += percentOf(c);
    // Without any percentage there is nothing to divide by, and the widths stay as they were.
    if (sum == 0 || table->columns.empty())
        return;
    const int64_t T = table->rect.w;
    // The unit kept to five decimals, as a quantity, rounded half up.
    const int64_t unit = (T * 100000 * 100000 * 2 + sum) / (2 * sum);
    int64_t total = 0;
    StylePrintColumn* highest = &table->columns.front();
    for (StylePrintColumn& c : table->columns) {
        c.width = int32_t((unit * percentOf(c) + 5000000000LL) / 10000000000LL);
        total += c.width;
        if (c.styleField > highest->styleField)
            highest = &c;
    }
    // What rounding left over, 1 in the example of 333 * 3 = 999, goes to the column with the
    // highest style field number, which need not be the rightmost. The widths then add up to
    // exactly the table's.
    highest->width = int32_t(highest->width + (T - total));
}

StyleFormLayout StyleBuildLayout(FormStyle& style, const PR_PAGEMETRIC& metrics) {
    std::vector<PrctLine> lines = style.ReadPrintResource();
    style.ResizeForm(lines, metrics);
    StyleFormLayout out;
    // Fields, then the tables, in the layout's order.
    for (size_t p = 0; p + 1 < lines.size(); p += 2) {
        const PrctLine& label = lines[p];
        const PrctLine& data = lines[p + 1];
        if (data.kind == kKindTable || data.kind == kKindColumn)
            continue;
        const int16_t f = StyleFieldOfLine(style, data);
        if (!prints(style, f))
            continue;
        // The data goes first because adding a footer label moves the stacking position.
        if (data.field != -1)
            out.fields.push_back(style.AddPrinterField(data, false, QString()));
        if (label.kind >= 1)
            out.fields.push_back(style.AddPrinterField(label, true, style.GetLabelString(label, f)));
    }
    for (size_t p = 0; p + 1 < lines.size(); p += 2) {
        const PrctLine& label = lines[p];
        const PrctLine& data = lines[p + 1];
        if (data.kind == kKindTable) {
            StylePrintTable t;
            t.rect = {dim(data.x), dim(data.y), dim(data.w), dim(data.h)};
            // Only the first table of an adjustable layout gets the computed rectangle; it is 5
            // points taller than its rows, the same 5 that CalcFormHeight set aside. Other tables
            // keep the rectangle of their line.
            if (!style.mResFlag && out.tables.empty())
                t.rect = {dim(style.mPageMetric.lmtm.x), dim(style.mTableTop + style.mHeaderShift),
                          dim(style.mPageMetric.wh1.x), dim(style.mTableHeight + 5)};
            out.tables.push_back(t);
        } else if (data.kind == kKindColumn && !out.tables.empty()) {
            const int16_t f = StyleFieldOfLine(style, data);
            if (prints(style, f))
                out.tables.back().columns.push_back({f, label.field, data.field, style.field(f).title, 0, 0});
        }
    }
    // Columns in their printed order, sized by their percentages, edge to edge.
    style.SortPrintColumns();
    for (StylePrintTable& t : out.tables)
        std::stable_sort(t.columns.begin(), t.columns.end(), [&style](const auto& a, const auto& b) {
            return style.field(a.styleField).printPos < style.field(b.styleField).printPos;
        });
    style.CalcColumnWidths(out.tables.empty() ? nullptr : &out.tables.front());
    for (StylePrintTable& t : out.tables) {
        // Column positions are relative to the table's left edge. As the first table's widths add
        // up to its own width once percentages are set, its last column ends on the right border.
        int32_t x = 0;
        for (StylePrintColumn& c : t.columns) {
            c.x = x;
            x += c.width;
        }
    }
    return out;
}

// ---- Values ---------------------------------------------------------------------------------------------

namespace {

constexpr int16_t kFormTitles = 4500;
constexpr int16_t kToPrintObj = 653;
constexpr int16_t kToEmailObj = 665;

// The pointer is borrowed, so whoever installs a source must keep it alive while it is installed.
// While it is null, the values that need it are left out.
const StylePrintSource*& printSource() {
    static const StylePrintSource* s = nullptr;
    return s;
}

// A template prints the columns it has; the style's own layout those the style prints.
bool printsOnTemplate() {
    return gPrintMgr && gPrintMgr->templateBasedJob;
}

QString joined(const std::array<QString, 5>& lines) {
    // Empty address lines keep their place, so the five lines are joined by four separators in
    // every case.
    QStringList parts;
    for (const QString& l : lines)
        parts << l;
    return parts.join(QChar(13));
}

} // namespace

uint16_t StyleDefaultTitleIndex(int16_t view) {
    switch (view) {
    case 4:
        return 3;
    case 5:
        return 4;
    case 6:
        return 5;
    case 17:
        return 6;
    case 24:
        return 7;
    default:
        // Zero stands for no default title; the caller tests for it before reading the string
        // list.
        return 0;
    }
}

void SetStylePrintSource(const StylePrintSource* source) {
    printSource() = source;
}

const StylePrintSource* StylePrintSourceOf() {
    return printSource();
}

void FormStyle::AddDataToPrint(StyleDataBuffer& out, int16_t id, int16_t type, StylePrintValue value) const {
    // Only empty text is dropped. Dates and amounts give a null pointer here and are added
    // whatever their value.
    if (const QString* text = std::get_if<QString>(&value); text && text->isEmpty())
        return;
    out.push_back({id, type, std::move(value)});
}

void FormStyle::AddAmount(StyleDataBuffer& out, int16_t id, int field, const BalType& amount,
                          bool noBlank) const {
    AddDataToPrint(out, id, entry(field).dataType(), PeloraBalToPrintBal(amount, noBlank));
}

void FormStyle::AddDate(StyleDataBuffer& out, int16_t id, const DateType& date) const {
    if (!date.IsZero())
        AddDataToPrint(out, id, kValueDate, PeloraDateToPrintDate(date));
}

bool FormStyle::BuildFormDataToPrint(TEditType& edit, const Target* line, int16_t id, StyleDataBuffer& out,
                                     int16_t) {
    const StylePrintSource* src = printSource();
    const TransType* t = edit.newT.get();
    if (!t || t->lastTarg < 0)
        return false;
    const size_t before = out.size();
    // Identifiers come in pairs per field. For a transaction line the value goes under the even
    // one, the column's data line; for the header it goes under the odd one after it, so number 1
    // is asked for as 2 and answered as 3.
    const int J = id / 2;
    const bool custom = mCustomizable == 1;
    const auto text = [&](int16_t item, const QString& value) {
        AddDataToPrint(out, item, kValueString, value);
    };
    if (line) {
        if (J >= mFirstItemCustom && J <= mLastItemCustom) {
            const int16_t c = itemSlotField(J - mFirstItemCustom);
            if (c >= 0)
                text(id, line->custFieldData[size_t(c)]);
        } else if (custom) {
            switch (J) {
            case StyleField::kServiceDate:
                AddDate(out, id, line->serviceDate);
                break;
            case StyleField::kItem: {
                const int16_t type = src ? src->itemType(line->item) : int16_t(0);
                // Lines with item types 6, 10, 11 or 12 get no item name, and without a source no
                // name can be looked up.
                if (src && type != 6 && type != 10 && type != 11 && type != 12)
                    text(id, src->itemName(line->item));
                break;
            }
            case StyleField::kDescription: {
                // A sales-tax line without a text of its own prints its tax item's name, and so does any
                // other line when the style prints no item column (the end of a group names nothing).
                const bool named =
                    line->isTransTax || (field(StyleField::kItem).print == 0 && !printsOnTemplate() && src &&
                                         src->itemType(line->item) != 12);
                // A memo of nothing but spaces counts as blank for the fallback; otherwise the
                // memo goes out untrimmed.
                text(id,
                     line->memo.trimmed().isEmpty() && named && src ? src->itemName(line->item) : line->memo);
                break;
            }
            case StyleField::kClass:
                if (src)
                    text(id, src->className(line->clas));
                break;
            case StyleField::kOther1:
                // The numbering is offset: the header's field takes other1, so the two columns
                // take other2 and other3.
                text(id, line->other2);
                break;
            case StyleField::kOther2:
                text(id, line->other3);
                break;
            case StyleField::kRate:
                AddAmount(out, id, J, line->unitPrice, false);
                break;
            // Quantity and amount end up here and add nothing; the method is virtual, so a style
            // for one kind of form can supply them.
            default:
                break;
            }
        }
        return out.size() > before;
    }
    // The first target holds the header's values. The lastTarg test at the top guarantees that it
    // exists.
    const Target& source = t->targs[0];
    const auto item = int16_t(id + 1);
    // These identifiers lie beyond the style fields and index the contact list directly: 108 gives
    // entry 0 and 120 entry 6. The list ends there, so 122 adds nothing.
    if (id >= 108 && id <= 122) {
        const QString* contact[] = {&t->custContact, &t->custAltContact, &t->custPhone,  &t->custAltPhone,
                                    &t->custEmail,   &t->custFax,        &t->custCcEmail};
        if (custom && id <= 120)
            text(item, *contact[(id - 108) / 2]);
        return out.size() > before;
    }
    if (J >= mFirstHeaderCustom && J <= mLastHeaderCustom) {
        const int16_t c = headerSlotField(J - mFirstHeaderCustom);
        if (c >= 0)
            text(item, t->custFieldData[size_t(c)]);
        return out.size() > before;
    }
    if (!custom)
        return false;
    switch (J) {
    case StyleField::kDate:
        AddDate(out, item, t->date);
        break;
    case StyleField::kNumber:
        text(item, source.document);
        break;
    case StyleField::kBillTo:
        text(item, joined(t->addr));
        break;
    case StyleField::kShipTo:
        text(item, joined(t->shipTo));
        break;
    case StyleField::kPONumber:
        text(item, t->refDoc);
        break;
    case StyleField::kDueDate:
        AddDate(out, item, source.dueDate);
        break;
    case StyleField::kRep:
        if (src)
            text(item, src->repInitials(t->rep));
        break;
    case StyleField::kShipDate:
        AddDate(out, item, t->shipDate);
        break;
    case StyleField::kVia:
        if (src)
            text(item, src->shipMethodName(t->via));
        break;
    case StyleField::kFOB:
        text(item, t->fob);
        break;
    case StyleField::kProject:
        if (src)
            text(item, src->jobName(source.name));
        break;
    case StyleField::kOther:
        text(item, t->other1);
        break;
    case StyleField::kTitle:
        // Under its own identifier: the one after it is the company's e-mail.
        AddDataToPrint(out, id, kValueString,
                       t->invTitle.isEmpty() && StyleDefaultTitleIndex(edit.view)
                           ? GetIndNSString(kFormTitles, StyleDefaultTitleIndex(edit.view))
                           : t->invTitle);
        break;
    default:
        break;
    }
    return out.size() > before;
}

StyleDataBuffer StyleBuildDataToPrint(FormStyle& style, TEditType& edit, const Target* line,
                                      int16_t lineNum) {
    StyleDataBuffer out;
    // A template numbers 90 and 91 as the company e-mail's label and value and prints its own title text,
    // so only the style's own layout takes the title there.
    const bool onTemplate = printsOnTemplate();
    // Steps by two because each call covers an identifier pair; BuildFormDataToPrint picks the
    // even or the odd one itself.
    for (int16_t i = 0; i < style.mPrintIDLimit; i += 2) {
        // The company and balance identifiers; the form title among them is asked for itself.
        if (i >= 82 && i <= 107 && (line || onTemplate || i != 2 * StyleField::kTitle))
            continue;
        style.BuildFormDataToPrint(edit, line, i, out, lineNum);
    }
    const StylePrintSource* src = printSource();
    if (src)
        for (int id : {83, 85, 87, 89, 91, 93})
            style.AddDataToPrint(out, int16_t(id), kValueString, src->companyValue(id));
    if (edit.newT && edit.newT->lastTarg >= 0) {
        BalType due = src ? src->openBalance(edit) : BalType();
        if (due.IsEmpty())
            due.SetZeroDollar();
        // Besides adding values this stores the open balance in the transaction being printed; an
        // empty balance is stored as zero dollars.
        edit.newT->transBal = due;
        // What has been paid is the total less the open balance, and it prints negated: a total of
        // 100 with 30 open gives -70 under 99 and 30 under 101.
        const BalType paid = edit.newT->targs[0].amount - due;
        style.AddDataToPrint(out, 101, kValueBalance, PeloraBalToPrintBal(due, true));
        style.AddDataToPrint(out, 99, kValueBalance, PeloraBalToPrintBal(BalNegate(paid), true));
    }
    return out;
}

bool StylePrintTableData(FormStyle& style, TEditType& edit,
                         const std::function<bool(const StyleDataBuffer&)>& print) {
    const StylePrintSource* src = printSource();
    TransType* t = edit.newT.get();
    if (!t)
        return true;
    if (gPrintMgr) {
        // Both flags are put back after the loop, and a failed print only ends the loop, so no
        // path leaves them set. Keep it so when adding an early return.
        gPrintMgr->printingTableData = true;
        gPrintMgr->lastTableItem = false;
    }
    const bool dropZero =
        src && src->progressInvoicing() && src->isProgressInvoice(edit) && src->doNotPrintZero();
    bool result = true;
    bool inGroup = false;
    int16_t groupItem = 0;
    BalType groupQty;
    // Starts at 1 because target 0 is the header. The first callback that returns false ends the
    // run, and that false is returned.
    for (int16_t i = 1; i <= t->lastTarg && result; ++i) {
        // A copy, so the quantity, item and price changes below affect the printed row only and
        // not the transaction.
        Target line = t->targs[size_t(i)];
        const int16_t type = src ? src->itemType(line.item) : int16_t(0);
        if (type == 7) {
            // The group's quantity is saved before the hidden-line test, because a group whose
            // first line is hidden still needs it at its end line.
            groupQty = line.quantity;
            line.quantity.SetEmptyQty();
        }
        if (line.dontPrintTarg) {
            if (type == 7) {
                inGroup = true;
                groupItem = line.item;
            }
            continue;
        }
        if (dropZero && IsZero(line.amount))
            continue;
        if (type == 12) {
            if (inGroup) {
                BalType q = groupQty;
                // A group without a quantity counts as one, signed to suit the transaction, which
                // also keeps the division below from dividing by zero.
                if (q.IsEmpty() || IsZero(q))
                    q = QntyCreate(t->plusQtys ? kBalPositive : kBalNegative, 1, 0, false);
                // The end line now stands for the whole hidden group. With a group quantity of 4
                // and an amount of 200 it prints the group's item, 4 and a unit price of 50.
                line.item = groupItem;
                line.quantity = q;
                line.unitPrice = Qnty2Bal(BalDivide(line.amount, q));
                inGroup = false;
            } else {
                line.quantity.SetEmptyQty();
            }
        }
        const StyleDataBuffer buffer = StyleBuildDataToPrint(style, edit, &line, i);
        if (!buffer.empty())
            result = print(buffer);
    }
    if (gPrintMgr) {
        gPrintMgr->lastTableItem = true;
        gPrintMgr->printingTableData = false;
    }
    return result;
}

void StylePostPrintFormConfirmation(bool printed, FormWinType* window, TEditType* edit, int destination) {
    if (window && printed && edit && edit->newT && edit->newT->lastTarg >= 0) {
        Target& source = edit->newT->targs[0];
        // Only the mark of the destination just used is cleared: printing leaves a pending e-mail
        // mark alone, and the other way round. The check box is redrawn only if the window has
        // one.
        const int16_t box = destination == 1 ? kToEmailObj : kToPrintObj;
        (destination == 1 ? source.toEmail : source.toPrint) = false;
        if (FormWinValidObjID(window, box))
            FormWinRefreshObj(window, box);
    }
    // Sent whether the job printed or not, and also without a window, so listeners hear of a
    // cancelled job too.
    NotifyAll(true, NOTIFY_PRINTING_DID_COMPLETE_OR_CANCEL);
}
