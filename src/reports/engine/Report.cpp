/*
 * Turns a report's row and column trees into the flat lists of rows and columns that make up its
 * spreadsheet, and answers questions about single cells of it. BuildSpreadsheet sets the date
 * formats first, because label lookups use them, then walks the row tree and finally the columns,
 * which come from the column tree in a summary report and from the transaction dictionary in the
 * other kinds. Entries keep the id of their node and an index into the cell table, through which
 * FindBalVal finds a balance and GetFlipSign decides on its sign. RepViewReallocData sizes that
 * table with the same column stride that the column walk uses for its indexes.
 */
#include "reports/engine/Report.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "core/values/DateText.h"
#include "prefs/Prefs.h"
#include "reports/engine/ReportRecalc.h"
#include "reports/engine/ReportStrings.h"

#include <algorithm>

namespace {

constexpr int16_t kReportWarnings = 25000;
constexpr int16_t kNegativeLineCount = 14;
constexpr int16_t kAccountAxis = 12;

// Returns null for an index out of range, so callers can pass a link or operand of -1 without
// testing it first.
const Node* NodeAt(const Node* nodes, int32_t count, int32_t i) {
    return nodes && i >= 0 && i < count ? &nodes[i] : nullptr;
}

bool HasLabel(const RepLabel& l) {
    return l.kind != kLabelNone;
}

bool IsDateLabel(int32_t kind) {
    return kind == 3 || kind == 4 || kind == 9 || kind == 10;
}

// The walk over the row axis: one entry per row of the report.
struct RowWalk {
    Report* r;
    Node* nodes;
    int32_t count;
    bool trans;   // transaction report, not an inventory summary
    bool invSmry; // inventory summary

    void setRow(Node& node, const RepLabel* label, EntryType kind) {
        RowEntry e;
        e.kind = kind;
        e.nodeId = node.index;
        if (label && HasLabel(*label)) {
            // A date label with an empty end has no range to format. A heading then gets a single
            // space, so its label is still a string, and the other row kinds load string 2.
            if (IsDateLabel(label->kind) && (IsDateEmpty(label->from) || IsDateEmpty(label->to))) {
                StringBucket* s = r->strings();
                e.label = !s                      ? StringBucket::kNullStrID
                          : kind == kEntryHeading ? s->AddString(&r->hRowStrings, " ")
                                                  : s->Load(&r->hRowStrings, 2);
            } else {
                e.label = LabelLookUp(r, &r->hRowStrings, label, nullptr, label->kind, r->rowFormat);
            }
        }
        e.signClass1 = node.flip == 1;
        e.signClass2 = node.flip == 2;
        // The class stops at 4, so a node at level 7 is classed like one at level 4, while indent
        // is passed on unlimited.
        e.indentClass = int16_t(std::clamp<int>(node.level, 0, 4));
        e.indent = node.indent;
        e.selectable = !node.noZoom;
        e.partialUnderline = node.partialUnderline;
        e.spaceAfter = node.spaceAfter;
        e.dataIndex = node.cellIndex;
        if (kind == kEntryHeading) {
            // A heading shows no figures: the index -1 makes FindBalVal return an empty balance
            // for its row.
            e.dataIndex = -1;
            e.selectable = 0;
        }
        // Taken before the push, so it is the index of the new row. A node that produces a
        // heading, lines and a total ends up with the position of its total, the last one written.
        node.rowPosition = int32_t(r->rows.size());
        r->rows.push_back(e);
    }

    // Adds one row entry that stands for the node's whole group of transactions; BuildRowEntries
    // later gives each line its own place in hVRows. Nothing is added when the node suppresses its
    // detail lines.
    void lineGroup(Node& node) {
        int32_t lines = int32_t(node.txCount);
        if (node.noDetailLines)
            return;
        if (lines < 0) {
            WarnMsg(kReportWarnings, kNegativeLineCount);
            return;
        }
        setRow(node, nullptr, kEntryLines);
        r->rows.back().lineCount = lines;
    }

    void walk(int32_t first) {
        // Follows the sibling chain through next and recurses for text rows and children. A link
        // of -1, or one past the table, ends the chain.
        for (int32_t n = first; n >= 0 && n < count; n = nodes[n].next) {
            Node& node = nodes[n];
            // A hidden node keeps -1, meaning it has no row, and its children are skipped with it.
            node.rowPosition = -1;
            if (node.hidden)
                continue;
            const bool hasTotal = HasLabel(node.totalLabel);
            const int32_t lines = int32_t(node.txCount);
            // Such a node yields at most its heading; its children, lines and total are left out.
            if (node.leafState == 2) {
                if (HasLabel(node.headerLabel))
                    setRow(node, &node.headerLabel, kEntryHeading);
                continue;
            }
            if (node.firstChild >= 0) {
                if (!node.collapsed) {
                    if (HasLabel(node.headerLabel))
                        setRow(node, &node.headerLabel, kEntryHeading);
                    walk(node.firstTextRow);
                    walk(node.firstChild);
                    // A top-level node without lines gets a closing row even when it has no total
                    // label, in which case the row's label stays unset.
                    if (hasTotal || (node.parent < 0 && lines == 0))
                        setRow(node, &node.totalLabel, kEntryTotal);
                } else if (trans && lines != 0) {
                    // Collapsed, but with transactions of its own: the children are skipped and
                    // the node is laid out like a leaf.
                    setRow(node, &node.headerLabel, kEntryHeading);
                    lineGroup(node);
                    if (hasTotal)
                        setRow(node, &node.totalLabel, kEntryTotal);
                } else if (hasTotal) {
                    // A collapsed node shrinks to one total row, titled by its header label if it
                    // has one, so the reader sees the group's name beside its sum.
                    setRow(node, HasLabel(node.headerLabel) ? &node.headerLabel : &node.totalLabel,
                           kEntryTotal);
                }
                // Spacing belongs after the whole group, so it is put on the last row written so
                // far, which may be a child's row.
                markSpaceAfter(node);
                continue;
            }
            if (trans) {
                setRow(node, &node.headerLabel, kEntryHeading);
                walk(node.firstTextRow);
                if (lines != 0)
                    lineGroup(node);
                if (hasTotal)
                    setRow(node, &node.totalLabel, kEntryTotal);
                continue;
            }
            setRow(node, &node.headerLabel, invSmry ? kEntryLines : kEntryData);
            walk(node.firstTextRow);
            markSpaceAfter(node);
        }
    }

    void markSpaceAfter(const Node& node) {
        if (!r->rows.empty())
            r->rows.back().spaceAfter = node.spaceAfter;
    }
};

// The walk over the column axis.
struct ColWalk {
    Report* r;
    Node* nodes;
    int32_t count;
    Node* subs;
    int32_t subCount;

    void setCol(Node& node, const RepLabel* label, EntryType kind) {
        ColEntry e;
        e.kind = kind;
        e.selectable = !node.noZoom;
        e.nodeId = node.index;
        if (label)
            e.titles[0] = LabelLookUp(r, &r->hColStrings, label, nullptr, label->kind, r->colFormat);
        int16_t extra = 0;
        for (int i = 0; i < 2; ++i) {
            const RepLabel& t = node.extraLabels[i];
            e.titles[size_t(i) + 1] = LabelLookUp(r, &r->hColStrings, &t, nullptr, t.kind, r->colFormat);
            extra += StringBucket::StrIDIsNull(e.titles[size_t(i) + 1]) ? 0 : 1;
        }
        // The number of title rows is set by the column with the most titles: a main title and one
        // filled extra give 2. Columns with fewer do not lower it.
        r->totSubTitleRows = std::max<int16_t>(r->totSubTitleRows, int16_t(1 + extra));
        e.noUnderline = node.noUnderline;
        e.shown = !node.hidden;
        e.signClass1 = node.flip == 1;
        e.signClass3 = node.flip == 3;
        e.signClass2 = node.flip == 2;
        e.subIndex = -1;
        e.dataIndex = node.cellIndex;
        node.rowPosition = int32_t(r->cols.size());
        r->cols.push_back(e);
    }

    void superTitle(const Node& node) {
        std::array<StringBucketStrID, 3> ids{};
        const RepLabel& main = HasLabel(node.totalLabel) ? node.totalLabel : node.headerLabel;
        ids[0] = LabelLookUp(r, &r->hColStrings, &main, nullptr, main.kind, r->colFormat);
        for (int i = 0; i < 2; ++i)
            ids[size_t(i) + 1] = LabelLookUp(r, &r->hColStrings, &node.extraLabels[i], nullptr,
                                             node.extraLabels[i].kind, r->colFormat);
        const auto filled =
            std::count_if(ids.begin(), ids.end(), [](auto id) { return !StringBucket::StrIDIsNull(id); });
        r->totTwoTitleRows = std::max<int16_t>(r->totTwoTitleRows, int16_t(filled));
        // Three ids are appended for each group, empty ones included, so the titles of group k
        // start at 3 * k. This relies on superTitle being called once after each subColumns call.
        r->hTwoTitles.insert(r->hTwoTitles.end(), ids.begin(), ids.end());
    }

    // Finds the title of a sub-column. A text label already carries its string and most kinds are
    // looked up as they stand, but kinds 5 to 8 are relative to a period and are first turned into
    // a real date range.
    StringBucketStrID subTitle(const Node& col, const Node& sub) {
        const RepLabel& label = sub.headerLabel;
        if (label.kind == kLabelText)
            return label.strID;
        if (label.kind < 5 || label.kind > 8)
            return LabelLookUp(r, &r->hColStrings, &label, nullptr, label.kind, r->colFormat);
        RepLabel dates;
        dates.kind = kLabelDateRange;
        // A column with dates of its own is the base for the range; a text-labelled or undated
        // column falls back to the report's dates.
        const bool ownDates = col.headerLabel.kind != kLabelText && !IsDateEmpty(col.fromDate);
        dates.from = ownDates ? col.fromDate : r->pTree->dates.from;
        dates.to = ownDates ? col.toDate : r->pTree->dates.to;
        if (label.kind == 8) {
            int month = 1;
            int year = dates.to.GetYear();
            // The year to date starts on 1 January unless the report follows the fiscal calendar.
            // With a fiscal year from July, an end in March 2024 starts on 1 July 2023, since 7 is
            // greater than 3, and an end in September 2024 starts on 1 July 2024.
            if (r->hReport && r->hReport->calendarType == kDateCritFiscal && PrefGetPref()) {
                month = std::clamp<int>(PrefGetPref()->fiscalBegin(), 1, 12);
                if (month > dates.to.GetMonth())
                    --year;
            }
            dates.from = DateType(1, month, year);
        } else if (label.kind == 7) {
            // The callback receives the address of both dates and changes them in place. Without a
            // callback RenderCall does nothing and the range keeps its dates.
            DateType range[2] = {dates.from, dates.to};
            RenderCall(r, kRenderPrevPeriod, reinterpret_cast<intptr_t>(range));
            dates.from = range[0];
            dates.to = range[1];
        } else if (label.kind == 6) {
            SameDayLastYear(dates.from);
            SameDayLastYear(dates.to);
        }
        return LabelLookUp(r, &r->hColStrings, &dates, nullptr, dates.kind, r->colFormat);
    }

    void subColumns(Node& col) {
        const bool underParent = col.firstChild >= 0;
        // At least 1, as in RepViewReallocData; both must use the same factor or the indexes would
        // point at other cells.
        const int32_t subColumns = std::max<int32_t>(1, subCount);
        bool first = true;
        for (int32_t s = 0; s >= 0 && s < subCount; s = subs[s].next) {
            const Node& sub = subs[s];
            ColEntry e;
            switch (sub.computeOp) {
            case kOpNone:
                // Under a node with children the column sums them, so it is marked as a total
                // rather than as plain data.
                e.kind = underParent ? kEntryTotal : kEntryData;
                break;
            case kOpDifference:
                e.kind = kEntryDifference;
                break;
            case kOpPercentage:
                e.kind = kEntryPercent;
                break;
            case kOpCopy:
                e.kind = underParent ? kEntrySubValue : kEntryData;
                break;
            case kOpPercentChange:
                e.kind = kEntryPctChange;
                break;
            case kOpPercentOfTotal:
                e.kind = kEntryPctOfTotal;
                break;
            default:
                e.kind = kEntryData;
                break;
            }
            // Only the first sub-column of each group, and only when the columns are accounts.
            e.reducedPrecision = first && r->pTree->colAxisKind == kAccountAxis;
            first = false;
            e.nodeId = col.index;
            e.subIndex = s;
            e.titles[0] = subTitle(col, sub);
            e.noUnderline = col.noUnderline && sub.noUnderline;
            e.shown = !sub.hidden;
            // A sub-column with flip 2 takes over the flip of its column, so it can carry
            // signClass1 and signClass2 together.
            e.signClass1 = sub.flip == 1 || (col.flip == 1 && sub.flip == 2);
            e.signClass3 = sub.flip == 3;
            e.signClass2 = sub.flip == 2;
            // Sub-columns of one column lie next to each other in the cell table: column cell 3
            // with 4 sub-columns and sub-column cell 2 gives 3 * 4 + 2 = 14.
            e.dataIndex = col.cellIndex * subColumns + sub.cellIndex;
            e.selectable = !col.noZoom && !sub.noZoom;
            r->cols.push_back(e);
        }
        // For a group of sub-columns the position is that of its last one.
        col.rowPosition = int32_t(r->cols.size()) - 1;
    }

    void walk(int32_t first) {
        const bool withSubs = subs && subCount > 0;
        for (int32_t n = first; n >= 0 && n < count; n = nodes[n].next) {
            Node& node = nodes[n];
            node.rowPosition = -1;
            if (node.hidden)
                continue;
            if (node.collapsed || node.firstChild < 0) {
                if (!withSubs) {
                    // A collapsed node without a header label is titled by its total label.
                    const RepLabel* label =
                        node.collapsed && !HasLabel(node.headerLabel) ? &node.totalLabel : &node.headerLabel;
                    setCol(node, label, node.collapsed ? kEntryTotal : kEntryData);
                } else {
                    subColumns(node);
                    superTitle(node);
                }
                continue;
            }
            // Children come first, which places the parent's total to the right of the columns it
            // sums.
            walk(node.firstChild);
            if (withSubs) {
                subColumns(node);
                superTitle(node);
            } else if (HasLabel(node.totalLabel)) {
                setCol(node, &node.totalLabel, kEntryTotal);
            }
        }
    }
};

void AddRowHeaderColumns(Report* r, const RowHeaderAnswer& answer, bool selectable) {
    for (int16_t i = 0; i < answer.count; ++i) {
        ColEntry e;
        e.kind = kEntryHeading;
        e.shown = 1;
        e.selectable = selectable;
        // The answer may hold fewer titles than columns; the rest get the null string.
        e.titles[0] = i < int16_t(answer.titles.size()) ? answer.titles[size_t(i)] : StringBucket::kNullStrID;
        r->cols.push_back(e);
    }
}

} // namespace

bool IsSummaryReport(const Report* r) {
    return r && r->pTree && r->pTree->treeKind == 0;
}
// The tree kind decides the layout: 0 is a summary, 1 to 4 list transactions, and of these 2 to 4
// are inventory reports, with 2 and 3 as summaries and 4 as the transaction form.
bool IsTransReport(const Report* r) {
    return r && r->pTree && r->pTree->treeKind >= 1 && r->pTree->treeKind <= 4;
}
bool IsInvReport(const Report* r) {
    return r && r->pTree && r->pTree->treeKind >= 2 && r->pTree->treeKind <= 4;
}
bool IsInvSmryReport(const Report* r) {
    return r && r->pTree && (r->pTree->treeKind == 2 || r->pTree->treeKind == 3);
}
bool IsInvTransReport(const Report* r) {
    return r && r->pTree && r->pTree->treeKind == 4;
}
int32_t FirstTransCol(const Report* r, int32_t c) {
    // An inventory summary has its row header columns in front, so transaction column c is shifted
    // by their number.
    return IsInvSmryReport(r) ? c + r->rowHeaders : c;
}
int32_t NumRows(const Report* r) {
    return r ? int32_t(r->rows.size()) : 0;
}
int32_t NumCols(const Report* r) {
    return r ? int32_t(r->cols.size()) : 0;
}
int32_t NumRowHdrs(const Report* r) {
    return r ? r->rowHeaders : 0;
}
int32_t NumSubCols(const Report* r) {
    return r && r->pTree && r->pTree->subColNodes ? r->pTree->subColCount : 0;
}

// Translates a visible row into an index in rows. An entry of 0 or more is that index; a negative
// one is the distance back to the first line of its group. In the map 0, 1, -1, -2, 2, visible row
// 3 holds -2, so entry 1 is read and gives row 1.
int32_t MapRow(const std::vector<int32_t>& map, int32_t v) {
    if (map.empty() || v < 0 || v >= int32_t(map.size()))
        return v;
    const int32_t e = map[size_t(v)];
    return e >= 0 ? e : map[size_t(v + e)];
}

// The counterpart of MapRow: the line's number within its group, counted from 0. In the map 0, 1,
// -1, -2, 2, visible row 3 gives 2, and the first line of a group gives 0.
int32_t MapTrans(const std::vector<int32_t>& map, int32_t v) {
    if (map.empty() || v < 0 || v >= int32_t(map.size()))
        return 0;
    const int32_t e = map[size_t(v)];
    return e >= 0 ? 0 : -e;
}

// Returns 0 without touching the arguments when the tree has no callback, so callers must give
// their answer variables a usable value beforehand.
int32_t RenderCall(const Report* r, int16_t message, intptr_t a, intptr_t b) {
    if (!r || !r->pTree || !r->pTree->callback)
        return 0;
    return r->pTree->callback(r->pTree, message, a, b);
}

bool IsDateEmpty(const DateType& d) {
    return d.GetMonth() == 0 || d.GetDay() == 0 || d.GetYear() == 0;
}

void SetReportDateFormats(Report* r) {
    const DateCritType& dates = r->pTree->dates;
    r->reportSpan = DateSpan(dates.from, dates.to);
    r->rowFormat = 0;
    // A start of 1 January in year 1 or earlier counts as no date, just like an empty one. The
    // column format is then 8 and the subtitle format 9, otherwise 0 and 1.
    const bool noDates =
        r->pTree->undated || IsDateEmpty(dates.from) ||
        (dates.from.GetMonth() == 1 && dates.from.GetDay() == 1 && dates.from.GetYear() <= 1);
    r->colFormat = r->subColFormat = noDates ? 8 : 0;
    r->subTitleFormat = int16_t(r->colFormat + 1);
}

void DropSpreadsheet(Report* r) {
    r->rows.clear();
    r->hVRows.clear();
    r->cols.clear();
    r->hTwoTitles.clear();
    r->numVRows = 0;
    if (StringBucket* s = r->strings()) {
        if (r->hRowStrings)
            s->FreeBucket(r->hRowStrings);
        if (r->hColStrings)
            s->FreeBucket(r->hColStrings);
    }
    // The handles are zeroed after the entries and their strings are gone, since 0 is what marks a
    // bucket as not there and keeps it from being freed twice.
    r->hRowStrings = r->hColStrings = 0;
}

bool WalkTransDict(Report* r) {
    const TransDict* dict = r->pTree->transDict;
    if (!dict)
        return true;
    RowHeaderAnswer headers;
    // Only the count is filled in, so the header columns get empty titles. They still have to be
    // there for FirstTransCol to lead to the right column.
    headers.count = int16_t(r->rowHeaders);
    AddRowHeaderColumns(r, headers, true);
    for (const TransDictEntry& d : dict->entries) {
        if (!d.visible)
            continue;
        ColEntry e;
        e.dataId = uint16_t(d.colID);
        e.titles[0] = d.title;
        e.kind = d.type;
        e.selectable = 1;
        e.shown = 1;
        e.begBalance = d.begBalance;
        e.endBalance = d.endBalance;
        e.width = d.width;
        // A width set in the dictionary wins; the default is worked out only for a new report that
        // has none.
        if (r->newreport && e.width == 0)
            e.width = DefaultTransColumnWidth(r, d);
        e.noTitleUnderline = d.noTitleUnderline;
        e.noUnderline = !d.underline;
        e.underlineText = d.underlineText;
        r->cols.push_back(e);
    }
    r->actionsApplied = false;
    return true;
}

void BuildRowEntries(Report* r) {
    Tree& t = *r->pTree;
    r->rows.clear();
    // The old labels are freed before the walk, which fills the bucket again; the rows that
    // referred to them were cleared just above.
    if (StringBucket* s = r->strings(); s && r->hRowStrings) {
        s->FreeBucket(r->hRowStrings);
        r->hRowStrings = 0;
    }
    RowWalk rows{r, t.rowNodes, t.rowCount, IsTransReport(r) && !IsInvSmryReport(r), IsInvSmryReport(r)};
    rows.walk(0);
    r->hVRows.clear();
    r->hVRows.reserve(r->rows.size());
    for (size_t i = 0; i < r->rows.size(); ++i) {
        // Each row takes one entry with its own index, and a group of lines adds one for each
        // further line. Rows 0, 1 and 2 with three lines in row 1 give 0, 1, -1, -2, 2, the form
        // MapRow and MapTrans read.
        r->hVRows.push_back(int32_t(i));
        if (r->rows[i].kind == kEntryLines)
            for (int32_t k = 1; k < r->rows[i].lineCount; ++k)
                r->hVRows.push_back(-k);
    }
    r->numVRows = int32_t(r->hVRows.size());
    // A map of sorted lines belongs to the rows it was made for.
    r->mSortedVRows.clear();
}

bool BuildSpreadsheet(Report* r) {
    if (!r || !r->pTree)
        return false;
    Tree& t = *r->pTree;
    SetReportDateFormats(r);
    if (ReportFormat* f = r->format()) {
        QString subtitle;
        // The audit trail of every transaction date lists the changes of its filter bar's days: they
        // title it, not "All Dates".
        const bool byChanges =
            t.report && t.report->reportClass == 5 && IsDateEmpty(t.dates.from) && IsDateEmpty(t.dates.to);
        const DateCritType& dates = byChanges ? t.report->modDateCrit : t.dates;
        if (IsDateEmpty(dates.from) && IsDateEmpty(dates.to)) {
            subtitle = GetIndNSString(kLabelStringList, 1);
        } else {
            // A balance report is as of its end date: its range's start does not title it.
            const bool asOf = t.report && t.report->balanceReport && !IsDateEmpty(dates.to);
            char buffer[256] = {};
            // Passing the end date as both ends makes the formatter see a single day.
            DateRangeFormat(buffer, sizeof buffer, asOf ? dates.to : dates.from, dates.to,
                            uint32_t(r->subTitleFormat));
            subtitle = CutToChars(QString::fromUtf8(buffer), 79);
        }
        f->texts[ReportFormat::kDefaultSubtitleText] = subtitle;
    }

    BuildRowEntries(r);
    r->actionsApplied = false;

    r->totSubTitleRows = 1;
    r->totTwoTitleRows = 0;
    t.rowHeaderCount = 0;
    r->rowHeaders = 0;
    r->cols.clear();
    r->hTwoTitles.clear();
    if (t.treeKind != 0) {
        // The header count must be known before WalkTransDict runs, since it adds that many
        // columns in front of the dictionary's.
        if (IsInvSmryReport(r)) {
            RowHeaderAnswer answer;
            RenderCall(r, kRenderRowHeaders, reinterpret_cast<intptr_t>(&answer));
            r->rowHeaders = t.rowHeaderCount = answer.count;
        }
        // Cleared first, so that a callback that sets nothing leaves no dictionary from an earlier
        // build; WalkTransDict then adds no columns.
        t.transDict = nullptr;
        RenderCall(r, kRenderTransDict, reinterpret_cast<intptr_t>(&t.transDict));
        return WalkTransDict(r);
    }
    RowHeaderAnswer answer;
    RenderCall(r, kRenderRowHeaders, reinterpret_cast<intptr_t>(&answer));
    r->rowHeaders = t.rowHeaderCount = answer.count;
    // The header columns go in before the walk, so the positions that the column nodes receive
    // already include them.
    AddRowHeaderColumns(r, answer, false);
    r->twotitles = t.subColNodes && t.subColCount > 0;
    ColWalk cols{r, t.colNodes, t.colCount, t.subColNodes, t.subColNodes ? t.subColCount : 0};
    cols.walk(0);
    return true;
}

// Looks up the balance of a displayed cell. A position outside the sheet, a row or column without
// data, or a cell beyond the table gives an empty balance instead of an error.
BalType FindBalVal(const Report* r, int32_t row, int32_t col) {
    BalType empty;
    empty.SetEmptyDollar();
    if (!r || row < 0 || col < 0 || row >= NumRows(r) || col >= NumCols(r) || !r->hReport)
        return empty;
    const int32_t ri = r->rows[size_t(row)].dataIndex;
    const int32_t ci = r->cols[size_t(col)].dataIndex;
    if (ri < 0 || ci < 0)
        return empty;
    // The table is stored row by row: with 12 data columns, row index 2 and column index 5 lead to
    // cell 2 * 12 + 5 = 29.
    const size_t at = size_t(ri) * size_t(std::max(1, r->numColsData)) + size_t(ci);
    return at < r->hReport->cells.size() ? r->hReport->cells[at].bal : empty;
}

bool GetFlipFromTrees(const Report* r, int32_t rowNode, int32_t colNode, int32_t subColumn) {
    const Tree* t = r ? r->pTree : nullptr;
    if (!t)
        return false;
    const Node* row = NodeAt(t->rowNodes, t->rowCount, rowNode);
    const Node* col = NodeAt(t->colNodes, t->colCount, colNode);
    if (!row || !col)
        return false;
    const Node* sub = NodeAt(t->subColNodes, t->subColCount, subColumn);
    if (sub && sub->computeOp == uint32_t(kOpPercentOfTotal)) {
        const bool byRow = sub->rowOperand;
        const Node* mine = byRow ? row : col;
        const Node* operand = byRow ? NodeAt(t->rowNodes, t->rowCount, sub->operandB)
                                    : NodeAt(t->colNodes, t->colCount, sub->operandB);
        // A percentage divides two figures, so two flipped signs cancel out: it is flipped only
        // when exactly one of the two nodes is. An operand that is not found counts as not
        // flipped.
        return (mine->flip == 1) != (operand && operand->flip == 1);
    }
    return row->flip == 1 || col->flip == 1;
}

// Tells whether a cell is shown with its sign reversed. The column comes before the row here, the
// other way round from FindBalVal.
bool GetFlipSign(const Report* r, int32_t col, int32_t row) {
    if (!r || row < 0 || col < 0 || row >= NumRows(r) || col >= NumCols(r))
        return false;
    const ColEntry& c = r->cols[size_t(col)];
    const RowEntry& e = r->rows[size_t(row)];
    // signClass3 leaves the decision to the trees, where a percentage can also look at its
    // operand; it is tested first and overrides the other classes.
    if (c.signClass3)
        return GetFlipFromTrees(r, e.nodeId, c.nodeId, c.subIndex);
    if ((c.signClass1 && (e.signClass1 || e.signClass2)) || (e.signClass1 && c.signClass2))
        return true;
    // When both sides are of the second class, the report format's own setting decides.
    if (c.signClass2 && e.signClass2) {
        const ReportFormat* f = r->format();
        return f && f->flags[ReportFormat::kFlipSign];
    }
    return false;
}

bool RepViewReallocData(Report* r) {
    if (!r || !r->hReport || !r->pTree)
        return false;
    const Tree& t = *r->pTree;
    const int32_t subs = std::max<int32_t>(1, NumSubCols(r));
    // FindBalVal multiplies by this number, so it has to be set together with the table's size.
    r->numColsData = t.colCount * subs;
    const size_t cells = size_t(std::max(0, t.rowCount)) * size_t(std::max(0, r->numColsData));
    std::vector<CellType>& table = r->hReport->cells;
    const size_t old = table.size();
    // Cells already there keep their content by their place in the flat table, not by row and
    // column; the added ones start out empty.
    table.resize(cells);
    for (size_t i = old; i < cells; ++i)
        table[i] = CellType{};
    return true;
}
