/*
 * Runs customer statements to the printer or to e-mail. RunStatements gathers the customers, makes
 * sure at least one has a statement, settles the stored style, and then mails each statement
 * separately or prints them as one run. Printing makes passes over the same customers: a counting
 * pass fills a shared page table, and a drawing pass looks up its page there and prints only the
 * statement it belongs to. The print manager carries the page counts between passes, and
 * PrepareStatement refills one StmtPrintInfo for each customer. Charges are dated once their
 * statements have gone out.
 */
#include "sales/statements/StatementRun.h"

#include "app/document/FormwrightServer.h"
#include "app/document/TFCompanyFileDoc.h"
#include "core/base/AlertService.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/Progress.h"
#include "core/base/UserDefaults.h"
#include "lists/kinds/EdListName.h"
#include "lists/kinds/FormStyles.h"
#include "prefs/Prefs.h"
#include "printing/engine/PrintEngineView.h"
#include "printing/engine/PrintFailure.h"
#include "printing/engine/PrintGeneric.h"
#include "printing/engine/PrintJob.h"
#include "printing/engine/PrintMgr.h"
#include "printing/engine/PrintRecords.h"
#include "printing/layouts/EmailMessages.h"
#include "records/AccountRecords.h"
#include "sales/statements/MultiFormPrint.h"
#include "sales/styles/StylePrint.h"
#include "transactions/engine/TransEdit.h"

#include <QtEndian>

#include <algorithm>
#include <limits>

namespace {

constexpr int32_t kStatementsMode = 4;
constexpr int32_t kEmailStatementMode = 19;
constexpr int16_t kNoStatementProduced = 108;
// Label lines of the statement's layout name the style field they title: kind = 100 + field.
constexpr int16_t kFieldLabelBase = 100;

const Name* nameOf(int16_t recNum) {
    NamesEdList* list = gpNameList();
    // A record number of 0 or below, a missing list and a record of another type all give nullptr.
    return list && recNum > 0 ? dynamic_cast<const Name*>(list->GetElement(recNum)) : nullptr;
}

// The statement on the page: the style's layout (13203, or the fixed 13206) with its titles and print
// flags, the header values and the table rows of one statement.
class StatementForm : public PrintGeneric {
public:
    // The form keeps references to the style and the info, so both must outlive it. The layout
    // settings are copied here, so a later change to them in the style does not reach this form.
    StatementForm(CStatementStyle& style, StmtPrintInfo& info) : style_(style), info_(info) {
        mResID = style.mResID;
        mDocTag = 4;
        mSubDoc = style.mSubDoc;
        mPrinterKind = 3;
        mJobFormName = 55;
        mResFlag = style.mResFlag;
    }

protected:
    int BuildFieldDataToPrint(QByteArray& values, TEditType*) override {
        const std::array<QString, 29> header = style_.HeaderValues(info_);
        std::vector<std::pair<uint16_t, QString>> items;
        // A header value goes out under the id 2 * f + 1, so field 3 has id 7. Fields 8 to 14 are
        // the table's columns and are sent with the rows instead. Empty values are left out.
        for (int f = 0; f < 29; ++f)
            if (f != 7 && f != 21 && (f < 8 || f > 14) && !header[size_t(f)].isEmpty())
                items.emplace_back(uint16_t(2 * f + 1), header[size_t(f)]);
        // A template places the company's name, address and telephone itself.
        if (const StylePrintSource* company = StylePrintSourceOf(); company && gPrintMgr->templateBasedJob)
            for (const int id : {83, 85, 87})
                if (const QString value = company->companyValue(id); !value.isEmpty())
                    items.emplace_back(uint16_t(id), value);
        values = PackTexts(items);
        return int(items.size());
    }
    bool PrintTableData(QByteArray&, TEditType*, CUSTOM_FORM_INFO& info) override {
        // The flag is on while the rows go out. A failed row breaks out of the loop instead of
        // returning, so the flag is cleared in that case too.
        gPrintMgr->printingTableData = true;
        gPrintMgr->lastTableItem = false;
        info.tableNum = 1;
        bool ok = true;
        for (const StatementRow& row : style_.TableRows(info_)) {
            const QString* cells[] = {&row.date, &row.description, &row.item,   &row.quantity,
                                      &row.rate, &row.amount,      &row.balance};
            std::vector<std::pair<uint16_t, QString>> items;
            // Column c goes out under the even id 2 * (8 + c): the date is 16 and the balance 28,
            // the range that CustomizeFieldFormat tests for.
            for (int c = 0; c < 7; ++c)
                if (!cells[c]->isEmpty())
                    items.emplace_back(uint16_t(2 * (8 + c)), *cells[c]);
            // A blank line still takes its row.
            if (items.empty())
                items.emplace_back(uint16_t(2 * 9), QStringLiteral(" "));
            // Each row is a form record of its own, and the first one that fails to print ends the
            // table.
            CUSTOM_FORM_INFO r;
            r.tag = kTagLineItem;
            r.verNum = 1;
            r.seqno = 1001;
            r.subDoc = info.subDoc;
            r.tableNum = 1;
            r.numData = int32_t(items.size());
            r.data = std::make_shared<PrintTextBuffer>();
            r.data->setBytes(PackTexts(items));
            if (PR_PrintForm(&r, kStampNone) != 1) {
                ok = false;
                break;
            }
        }
        gPrintMgr->printingTableData = false;
        gPrintMgr->lastTableItem = true;
        return ok;
    }
    bool IsToPrint(const PrintGenericRes& line, int16_t) override {
        // Finds the field a line belongs to: id 7 is the value of field 3, id 16 the column of
        // field 8, and a label of kind 103 also belongs to field 3.
        const int f = line.fieldID >= 0 ? line.fieldID / 2 : line.kind - kFieldLabelBase;
        // Lines tied to no field, with a negative id and a kind below 100, print regardless of the
        // style. Ids and label kinds past field 28 do not print.
        if (f < 0 || f >= 29)
            return line.fieldID < 0 && line.kind < kFieldLabelBase;
        // The aging band shows whole or not at all.
        if (f >= 15 && f <= 19 && !style_.GetShowAging())
            return false;
        return style_.field(f).print != 0;
    }
    QString GetLabelString(const PrintGenericRes& line, int16_t index) override {
        // Headings and labels take their text from the style, so a title the user changed appears
        // without a change to the layout. Other lines keep the base class's text.
        if (line.kind == 2)
            return style_.field(line.fieldID / 2).title;
        if (line.kind >= kFieldLabelBase && line.kind < kFieldLabelBase + 29)
            return style_.field(line.kind - kFieldLabelBase).title;
        return PrintGeneric::GetLabelString(line, index);
    }
    // A column's heading prints its title; its cells sit under the heading.
    void CustomizeFieldFormat(CFField& f) override {
        if (f.fieldID < 16 || f.fieldID > 28 || f.fieldID % 2 != 0)
            return;
        // Positions here are in 500ths of a point, so the cells move down by 16 * 500 = 8000,
        // which is 16 points and clears the heading.
        if (f.text)
            f.type = 6;
        else
            f.y += kHeadingHeight * 500;
    }
    static constexpr int32_t kHeadingHeight = 16;

    // The statement on the page's printable area (points): the date moved down from a low top edge, the
    // address and the bands narrowed to the width, the table down to the aging band, the aging band at the
    // table's bottom, and the columns shared out. The fixed layout keeps its places but for the date and
    // the aging band.
    void ResizeForm(std::vector<PrintGenericRes>& lines) override {
        PR_PAGEMETRIC m;
        const bool metrics = PR_PageMetrics(&m) == 1 && m.wh1.x > 0 && m.wh1.y > 0;
        // Page metrics come in 500ths of a point: 306000 becomes 612. The page is used below only
        // when the metrics were read and have a positive size.
        const StatementPage page{m.lmtm.x / 500, m.lmtm.y / 500, m.wh1.x / 500, m.wh1.y / 500};
        if (metrics)
            PlaceStatementDate(lines, page, mResFlag);
        if (metrics && !mResFlag) {
            // Narrowing goes before aligning, because the alignment measures each band's right
            // edge from the widths that narrowing leaves.
            NarrowStatementFields(lines, page, [this](const PrintGenericRes& l) { return IsToPrint(l, 0); });
            AlignStatementBands(lines, page);
        }
        // The table is placed before the aging band, which hangs from the bottom edge returned
        // here.
        const int32_t tableBottom =
            PlaceStatementTable(lines, metrics ? &page : nullptr, mResFlag,
                                [this](const PrintGenericRes& l) { return IsToPrint(l, 0); });
        PlaceStatementAgingBand(lines, tableBottom);
        // Comes after the table has its final width, since that width is what the columns share.
        if (!mResFlag)
            placeColumns(lines);
    }
    // The columns share the table by their weights (a header cell's x), each up to its largest width
    // (its width); what is left goes from the first column on. Then they sit edge to edge from 0.
    void placeColumns(std::vector<PrintGenericRes>& lines) {
        for (size_t t = 0; t < lines.size(); ++t) {
            if (lines[t].kind != 1)
                continue;
            std::vector<size_t> cols;
            // A table's cells follow it directly, so the run ends at the first line of another
            // kind. Columns that do not print are left out and their room goes to the others.
            for (size_t c = t + 1; c < lines.size() && lines[c].kind == 2; ++c)
                if (IsToPrint(lines[c], 0))
                    cols.push_back(c);
            std::vector<int32_t> weights, largest;
            // A cell's x is a weight up to here and a position afterwards. The weights are
            // therefore gathered before the first write, and the same lines must not be sent
            // through this twice.
            for (size_t c : cols) {
                weights.push_back(lines[c].x);
                largest.push_back(lines[c].width);
            }
            const std::vector<int32_t> width = StatementColumnWidths(weights, largest, lines[t].width);
            // Widths of 60, 200 and 40 give positions 0, 60 and 260.
            int32_t x = 0;
            for (size_t i = 0; i < cols.size(); ++i) {
                lines[cols[i]].x = int16_t(x);
                lines[cols[i]].width = int16_t(width[i]);
                x += width[i];
            }
        }
    }

private:
    CStatementStyle& style_;
    StmtPrintInfo& info_;
};

bool notStarted(int result) {
    return result == -1 || result == -2 || result == -3;
}

// One statement in a job of its own; true when the job ended printed.
bool printStatementJob(CStatementStyle& style, StmtPrintInfo& info, int32_t templateRecNum) {
    StatementForm form(style, info);
    std::unique_ptr<CUSTOM_JOB_INFO> header = form.JobHeader();
    // Template numbers up to 15 are passed as -1, so a template is asked for only from 16 up.
    const int started = form.StartCustomPrintJob(*header, templateRecNum > 15 ? templateRecNum : -1, true);
    // A job that did not start has nothing to end, so this leaves before the closing calls.
    if (notStarted(started))
        return false;
    info.printJob = uint16_t(started);
    const bool printed = form.PrintJob(nullptr);
    // Reached after a failed print as well, with printed false, so a job that was started is also
    // ended and its template job closed.
    const int16_t ended = form.EndCustomPrintJob(printed, nullptr);
    if (CustomFormRegistration().unregisterForm)
        CustomFormRegistration().unregisterForm(1);
    form.EndTemplateJob();
    header->data.reset();
    // Takes the finished job's number out of the info, which the caller uses again for the next
    // customer.
    info.printJob = 0xFFFF;
    // 2 (nothing left pending) also ends a printed job.
    return printed && ended != 0;
}

// Fills the working record for the customer; false when the customer is skipped or filtered out.
} // namespace

namespace {

constexpr int16_t kLineTable = 1;
constexpr int32_t kTitleBlockTop = 61;
constexpr int32_t kAgingValueDrop = 23;

bool isHeaderBand(int field) {
    return (field >= 3 && field <= 7) || (field >= 22 && field <= 28);
}
bool isAgingBand(int field) {
    return field >= 15 && field <= 21;
}
// The value line and the label line of a statement field (nullptr when the layout has none).
PrintGenericRes* valueLine(std::vector<PrintGenericRes>& lines, int field) {
    // The first match is taken. For field 15 the value line has id 31, and its label line has a
    // negative id and kind 115.
    for (PrintGenericRes& l : lines)
        if (l.kind == 0 && l.fieldID == 2 * field + 1)
            return &l;
    return nullptr;
}
PrintGenericRes* labelLine(std::vector<PrintGenericRes>& lines, int field) {
    for (PrintGenericRes& l : lines)
        if (l.fieldID < 0 && l.kind == kFieldLabelBase + field)
            return &l;
    return nullptr;
}

// Takes a point from each printed field of the band, last line first, until the band fits.
void narrowBand(std::vector<PrintGenericRes>& lines, int32_t width, const StatementLinePrints& prints,
                bool (*inBand)(int)) {
    // Only fields that print are gathered, so hidden ones neither count toward the width nor lose
    // any. Labels are not added to the sum.
    std::vector<int> fields;
    int32_t sum = 0;
    for (const PrintGenericRes& l : lines)
        if (l.kind == 0 && l.fieldID > 0 && l.fieldID % 2 == 1 && inBand(l.fieldID / 2) && prints(l)) {
            fields.push_back(l.fieldID / 2);
            sum += l.width;
        }
    // Ends the loop when a whole pass could take nothing, which happens once every field is down
    // to a width of 1, even if the band is still too wide.
    bool narrowed = true;
    while (sum > width && narrowed) {
        narrowed = false;
        // Printed widths of 543 on a page of 540 take one point from each of the last three
        // fields. A larger excess starts another pass, which spreads the loss over the band.
        for (auto f = fields.rbegin(); f != fields.rend() && sum > width; ++f) {
            // Cannot be null, since the field number was collected from such a line above.
            PrintGenericRes* value = valueLine(lines, *f);
            if (value->width <= 1)
                continue;
            // One less in width and one more in x keep the right edge in place; the label is moved
            // the same way to stay over its value.
            value->width = int16_t(value->width - 1);
            value->x = int16_t(value->x + 1);
            if (PrintGenericRes* label = labelLine(lines, *f); label && label->width > 1) {
                label->width = int16_t(label->width - 1);
                label->x = int16_t(label->x + 1);
            }
            --sum;
            narrowed = true;
        }
    }
}

} // namespace

void PlaceStatementDate(std::vector<PrintGenericRes>& lines, const StatementPage& page, bool fixedLayout) {
    // A top edge within 36 points leaves the date where the layout has it.
    if (page.top <= 36)
        return;
    PrintGenericRes* value = valueLine(lines, 1);
    PrintGenericRes* label = labelLine(lines, 1);
    const int32_t labelHeight = label ? label->height : 0;
    // The fixed layout sets the label at 43 and the value directly below it: a label 12 high puts
    // the value at 55. Without a label the value itself goes to 43.
    if (fixedLayout) {
        if (label)
            label->y = 43;
        if (value)
            value->y = int16_t(43 + labelHeight);
        return;
    }
    if (value)
        value->y = int16_t(kTitleBlockTop);
    // Here the value's top is fixed and the label ends where it begins, so a label 12 high starts
    // at 49.
    if (label)
        label->y = int16_t(kTitleBlockTop - labelHeight);
}

void NarrowStatementFields(std::vector<PrintGenericRes>& lines, const StatementPage& page,
                           const StatementLinePrints& prints) {
    if (PrintGenericRes* address = valueLine(lines, 2)) {
        const int32_t over = address->x + address->width - (page.left + page.width);
        if (over > 0) {
            const int32_t cut = (over + 1) / 2;
            address->width = int16_t(std::max<int32_t>(1, address->width - cut));
            if (PrintGenericRes* label = labelLine(lines, 2))
                label->width = int16_t(std::max<int32_t>(1, label->width - cut));
        }
    }
    // Each band is measured by itself against the full page width, so a wide aging band does not
    // narrow the header fields.
    narrowBand(lines, page.width, prints, isHeaderBand);
    narrowBand(lines, page.width, prints, isAgingBand);
}

void AlignStatementBands(std::vector<PrintGenericRes>& lines, const StatementPage& page) {
    // The statement field a header value or a label shows; -1 for the table and its columns.
    const auto fieldOf = [](const PrintGenericRes& l) {
        // Odd ids are header values and even ids are columns. The -1 given for other lines lies in
        // none of the bands, so the table and its columns are not moved.
        if (l.kind == 0 && l.fieldID > 0 && l.fieldID % 2 == 1)
            return l.fieldID / 2;
        return l.fieldID < 0 && l.kind >= kFieldLabelBase ? l.kind - kFieldLabelBase : -1;
    };
    const int32_t right = page.left + page.width;
    // The title and date, the header band and the aging band each move as one.
    for (bool (*inBand)(int) : {+[](int f) { return f == 0 || f == 1; }, isHeaderBand, isAgingBand}) {
        // The band's rightmost edge, counting lines that do not print as well. The smallest
        // integer stays in place when the layout has no line of the band, which is then skipped.
        int32_t reach = std::numeric_limits<int32_t>::min();
        for (const PrintGenericRes& l : lines)
            if (inBand(fieldOf(l)))
                reach = std::max<int32_t>(reach, l.x + l.width);
        if (reach == std::numeric_limits<int32_t>::min())
            continue;
        // The band moves as a block, so its inner spacing is kept. A reach of 560 against a right
        // edge of 576 adds 16 to each x; a band that reaches past the edge moves left.
        for (PrintGenericRes& l : lines)
            if (inBand(fieldOf(l)))
                l.x = int16_t(l.x + right - reach);
    }
}

int32_t PlaceStatementTable(std::vector<PrintGenericRes>& lines, const StatementPage* page, bool fixedLayout,
                            const StatementLinePrints& prints) {
    PrintGenericRes* table = nullptr;
    for (PrintGenericRes& l : lines)
        if (l.kind == kLineTable) {
            table = &l;
            break;
        }
    // The 0 tells PlaceStatementAgingBand that there is no table to hang from, and it leaves its
    // lines alone.
    if (!table)
        return 0;
    if (fixedLayout || !page)
        return table->y + table->height;
    // The height to keep free below the table: the tallest value and label together among the
    // printed fields. With none printed it stays 0 and the table runs to the page's bottom.
    int32_t footer = 0;
    for (int f = 15; f <= 20; ++f) {
        PrintGenericRes* value = valueLine(lines, f);
        if (!value || !prints(*value))
            continue;
        const PrintGenericRes* label = labelLine(lines, f);
        footer = std::max<int32_t>(footer, value->height + (label ? label->height : 0));
    }
    // A page top of 18, a height of 756 and a footer of 40 give a bottom of 734; a table starting
    // at 200 then becomes 534 high.
    const int32_t bottom = page->top + page->height - footer;
    // No room is left below the table's top, so the table keeps its layout size instead of getting
    // a height of zero or less.
    if (bottom <= table->y)
        return table->y + table->height;
    table->x = int16_t(page->left);
    table->width = int16_t(page->width);
    table->height = int16_t(bottom - table->y);
    return bottom;
}

void PlaceStatementAgingBand(std::vector<PrintGenericRes>& lines, int32_t tableBottom) {
    if (tableBottom <= 0)
        return;
    // Both lines are set from the table's bottom: at 734 the label goes to 734 and the value to
    // 757. Lines that do not print are moved as well.
    for (int f = 15; f <= 21; ++f) {
        if (PrintGenericRes* label = labelLine(lines, f))
            label->y = int16_t(tableBottom);
        if (PrintGenericRes* value = valueLine(lines, f))
            value->y = int16_t(tableBottom + kAgingValueDrop);
    }
}

bool PrepareStatement(CStatementStyle& style, const StmtEdit& edit, StmtPrintInfo& info, int16_t customer) {
    TxLists* lists = style.mCustLists() ? style.mCustLists()->find(customer) : nullptr;
    if (!lists)
        return false;
    const bool open = edit.kind == 1;
    // An open-transaction statement needs at least one new entry. The other kinds go on with an
    // empty list and leave the choice to the filters.
    if (open && lists->newList.empty())
        return false;
    style.SortNewList(*lists);
    info.statementDate = edit.statementDate;
    // The last day before the period: a range starting on the first of a month gives the last day
    // of the month before.
    info.dayBefore = DateAdd(edit.from, -1);
    info.customer = customer;
    // Callers use one info for many customers, so the balance left by the previous one must be
    // reset here.
    info.runningBalance = kStmtZero;
    // Both pointers lead into the style's own lists, so the info is usable only while the style
    // and those lists exist.
    info.oldList = lists->oldList ? &*lists->oldList : nullptr;
    info.newList = &lists->newList;
    info.noZeroBalance = edit.suppressZero;
    info.showDetails = edit.showDetail;
    info.openTransactions = open;
    info.printDueDates = edit.dueDates;
    // These two need the fields set above and so run last. A false answer makes the callers pass
    // over this customer.
    style.CalcAgingBals(info);
    return style.ApplyAdditionalFilters(edit, info);
}

StmtPrintInfo NewStatementInfo(StmtEdit& edit) {
    StmtPrintInfo info;
    const Prefs* prefs = PrefGetPref();
    info.fixedLayout = prefs && prefs->stmtType() == 3;
    // A reversed range is swapped in the caller's edit itself, so the PrepareStatement calls that
    // follow see the dates in order. Call this before them.
    if (edit.to < edit.from)
        std::swap(edit.from, edit.to);
    // Ages count from the statement date for open transactions and from the end of the range
    // otherwise.
    InitAgeDates(edit.kind == 1 ? edit.statementDate : edit.to, &info.ageDates);
    return info;
}

namespace {

void setEmailFields(int16_t customer) {
    TFPrintMgr& m = *gPrintMgr;
    NamesEdList* list = gpNameList();
    // Mail for a job goes to the customer at the root of its hierarchy. Without a list, or when no
    // root above 0 is found, the customer's own record is used.
    const int16_t root = list ? EdListGetParentRoot(list, 1, customer) : customer;
    const int16_t to = root > 0 ? root : customer;
    m.addEmailText = UserDefaults::standardUserDefaults().boolForKey(kEmailAddTextKey);
    m.saveEmailsAsDrafts = UserDefaults::standardUserDefaults().boolForKey(kEmailAsDraftsKey);
    // Each customer's own addresses: none carried over from the one before.
    m.emailRecipientAddress.clear();
    m.emailCcRecipientAddress.clear();
    SetupEmailFieldNames(EmailSourceOf(nameOf(to), to, true));
}

// One customer's statement as its own mail; true when it was handed over.
bool emailOneStatement(CStatementStyle& style, StmtEdit& edit, StmtPrintInfo& info, int16_t customer) {
    setEmailFields(customer);
    gPrintMgr->singleJobEmail = true;
    gPrintMgr->showPrintProgress = false;
    std::unique_ptr<PrintEngineView> view = PrintEngineView::create(kEmailStatementMode, kPrintDestEmailPdf);
    if (!view)
        return false;
    const int32_t templateRecNum = edit.templateRecNum;
    view->setFormTemplate(templateRecNum);
    // The mail's view makes no counting pass: the statement's pages are counted first.
    gPrintMgr->countPagesOnly = true;
    // The total starts from 0 for the counting job. That job's result is not looked at; the real
    // job below decides whether the statement was printed.
    gPrintMgr->totalPageRange = 0;
    printStatementJob(style, info, templateRecNum);
    const int32_t pages = std::max<int32_t>(gPrintMgr->totalPageRange, 1);
    // Counting must be off again before the view runs, or the second job would count pages too.
    // The total is then handed on, and is at least 1.
    gPrintMgr->countPagesOnly = false;
    gPrintMgr->totalPageRange = pages;
    bool printed = true;
    // An earlier failure is kept if the view runs this work more than once.
    view->setWork([&] { printed = printStatementJob(style, info, templateRecNum) && printed; });
    const PrintDisposition done = view->run(nullptr);
    // Both are needed: the view may finish its PDF although a job inside it failed.
    return done == PrintDisposition::SavedPdf && printed;
}

QString customerName(int16_t customer) {
    // The job's full text is preferred; the plain name is the fallback, and an unknown record
    // gives an empty string.
    const QString job = JobToString(customer);
    if (!job.isEmpty())
        return job;
    const Name* n = nameOf(customer);
    return n ? n->name : QString();
}

bool emailAll(CStatementStyle& style, StmtEdit& edit, StatementRunResult& result) {
    StmtPrintInfo info = NewStatementInfo(edit);
    // The customers are gathered first so that the progress text knows the total, as in "statement
    // 2 of 5".
    std::vector<int16_t> customers;
    int16_t rec = 0;
    for (bool more = style.mCustIter()->First(&rec); more; more = style.mCustIter()->Next(&rec))
        if (PrepareStatement(style, edit, info, rec))
            customers.push_back(rec);
    if (customers.empty())
        return false;
    const bool single = edit.whoseStatements == 2;
    WorkingScope progress(!single, qint64(customers.size()), 89, QStringLiteral("Emailing Statements"));
    if (!single)
        Percent(0, QStringLiteral("Preparing statements for email..."));
    for (size_t i = 0; i < customers.size(); ++i) {
        if (!single) {
            Percent(1, QStringLiteral("Processing statement %1 of %2").arg(i + 1).arg(customers.size()));
            if (UserAborted())
                break;
        }
        // Prepared a second time because the shared info was overwritten by the customers gathered
        // after this one.
        PrepareStatement(style, edit, info, customers[i]);
        // Taken while the info still points at this customer's lists, and before the mail goes
        // out, so the dates are at hand once it succeeds.
        const CStatementStyle::ChargeDates dates = style.ChargesOf(info);
        if (emailOneStatement(style, edit, info, customers[i])) {
            ++result.sent;
            result.produced[customers[i]] = dates;
            // Each statement's charges are dated once its mail was handed over.
            CStatementStyle::UpdateTxDates({dates});
        } else {
            result.failed << customerName(customers[i]);
        }
    }
    return true;
}

} // namespace

std::vector<StmtPage>& StmtPageTable() {
    // One table serves the whole program: a counting pass fills it and the drawing passes read it.
    static std::vector<StmtPage> table;
    return table;
}

bool PrintOneStatement(CStatementStyle& style, StmtPrintInfo& info, int32_t templateRecNum) {
    // An info that was not prepared has nothing to print, which does not count as a failure.
    if (!info.newList)
        return true;
    return printStatementJob(style, info, templateRecNum);
}

bool ConvertStatementTemplate(const CStatementStyle& style, int32_t templateRecNum) {
    if (templateRecNum <= 0)
        return false;
    const QString name = style.m_GetStyleName();
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    TFFormwrightServer* link = doc ? doc->formwrightServer() : nullptr;
    CustomStylesEdList* list = gpCustomStyleList();
    if (name.isEmpty() || !link || !list)
        return false;
    const int16_t rec = CustomStyleFind(name);
    // The conversion works on a copy, or on a fresh record when none is stored, so a failure
    // leaves the stored style as it was.
    CustomStyle stored = rec > 0 && list->GetElement(rec) ? *list->GetElement(rec) : CustomStyle();
    stored.name = name;
    if (!link->convertTemplate(templateRecNum, stored))
        return false;
    return CustomStyleRemember(stored).recNum > 0;
}

bool PrintAllStatements(CStatementStyle& style, StmtEdit& edit, StatementRunResult& result) {
    if (!style.mCustIter() || !gPrintMgr)
        return false;
    StmtPrintInfo info = NewStatementInfo(edit);
    // The print manager decides which pass this is. The flag is read once, before any job can
    // change it, and the whole function follows that reading.
    const bool counting = gPrintMgr->countPagesOnly;
    std::vector<StmtPage>& table = StmtPageTable();
    // Pages of an earlier run must not mix with the new count.
    if (counting)
        table.clear();
    // The view numbers pages from 0 and the table from 1, hence the drawn + 1 below.
    const int32_t drawn = gPrintMgr->printView ? gPrintMgr->printView->mPageNumber : 0;
    const int32_t total = gPrintMgr->totalPageRange;
    int32_t pages = 0;
    int32_t produced = 0;
    bool ok = true;
    int16_t index = 0;
    int16_t rec = 0;
    // The index counts every customer the iterator gives, skipped ones too, so the same customer
    // has the same index in both passes. It advances in the loop's own step, so a continue does
    // not lose count.
    for (bool more = style.mCustIter()->First(&rec); more && ok;
         more = style.mCustIter()->Next(&rec), ++index) {
        if (!counting) {
            // The page being drawn belongs to one statement: only that one prints, at its page.
            int32_t nth = -1, n = 0;
            // If index 0 has two pages, index 1 is skipped and index 2 has one page, the table
            // holds pages 1 and 2 for index 0 and page 3 for index 2. Drawing view page 2 looks
            // for page 3 and finds it as page 0 of index 2.
            for (const StmtPage& p : table) {
                if (p.index != index)
                    continue;
                if (p.pageno == drawn + 1) {
                    nth = n;
                    break;
                }
                ++n;
            }
            if (nth < 0)
                continue;
            gPrintMgr->printNthFormPage = nth;
            gPrintMgr->printCurrentPage = true;
        }
        if (!PrepareStatement(style, edit, info, rec))
            continue;
        if (counting) {
            // Cleared for each statement, so that the total read after the job is this statement's
            // own.
            gPrintMgr->totalPageRange = 0;
            gPrintMgr->countPagesOnly = true;
        }
        gPrintMgr->resetForNextUnregisteredJob();
        ok = PrintOneStatement(style, info, edit.templateRecNum);
        if (!ok)
            break;
        ++produced;
        ++info.done;
        if (counting) {
            // A statement takes at least one page. Page numbers run on through the whole run, so a
            // two-page statement after three pages gets 4 and 5.
            const int32_t count = std::max<int32_t>(gPrintMgr->totalPageRange, 1);
            for (int32_t p = 1; p <= count; ++p)
                table.push_back({index, pages + p, rec});
            pages += count;
            // Noted in the counting pass only; RunStatements writes these dates after the view has
            // finished.
            result.produced[rec] = style.ChargesOf(info);
        } else {
            // The page belongs to a single statement, so the remaining customers need not be
            // visited.
            break;
        }
    }
    if (counting) {
        gPrintMgr->countPagesOnly = true;
        gPrintMgr->totalPageRange = pages;
    } else {
        // Each statement's own job set the page count to its own: the run's stays.
        gPrintMgr->totalPageRange = total;
    }
    // A counting pass that produced nothing fails. A drawing pass that found no statement for its
    // page still succeeds.
    return ok && (produced > 0 || !counting);
}

bool RunStatements(StmtEdit& edit, uint32_t destination, QObject* window) {
    // Owns the customer lists that each info points into, so it has to live until the whole run is
    // over.
    CStatementStyle style;
    if (!style.PreparePrintStatements(edit))
        return false;
    InitTFPrintMgr();
    // Nothing would print: said before a job starts, so no empty page goes out.
    {
        StmtPrintInfo probe = NewStatementInfo(edit);
        bool any = false;
        int16_t rec = 0;
        // Stops at the first customer with a statement. The probe is an info of its own, so
        // nothing of it carries over into the real run.
        for (bool more = style.mCustIter()->First(&rec); more && !any; more = style.mCustIter()->Next(&rec))
            any = PrepareStatement(style, edit, probe, rec);
        if (!any) {
            PrintFailMsg(2000, kNoStatementProduced);
            return false;
        }
    }
    // A chosen template decides the stored style's fields before the style is read.
    ConvertStatementTemplate(style, edit.templateRecNum);
    // The fixed layout prints the defaults; else the stored style, its aging titles reset.
    style.m_Read(style.m_GetStyleName(), true);
    StatementRunResult result;
    if (destination == 1) {
        emailAll(style, edit, result);
        // A run for a single customer ends without this message.
        if (edit.whoseStatements != 2) {
            AlertRequest request;
            request.kind = 1;
            request.message = result.failed.isEmpty()
                                  ? QStringLiteral("The statements have been sent to your email application.")
                                  : QStringLiteral("%1 of %2 statements were sent to your email application.")
                                        .arg(result.sent)
                                        .arg(result.sent + result.failed.size());
            if (!result.failed.isEmpty()) {
                request.informativeText =
                    QStringLiteral("Not sent: %1. Their statement charges keep their dates.")
                        .arg(result.failed.join(QStringLiteral(", ")));
                request.hasInformativeText = true;
            }
            request.buttons = {QStringLiteral("OK")};
            TFAlertPresenter().present(request);
        }
        // One failed customer makes the answer false even though other statements were sent and
        // their charges dated.
        return result.failed.isEmpty() && result.sent > 0;
    }
    gPrintMgr->printMode = kStatementsMode;
    std::unique_ptr<PrintEngineView> view = PrintEngineView::create(kStatementsMode, kPrintDestPrinter);
    if (!view)
        return false;
    PrintJobNames names;
    names.windowTitle = QStringLiteral("Create Statements");
    view->setNames(names);
    view->setFormTemplate(edit.templateRecNum);
    // The lambda holds references to locals of this function, which are still in scope because
    // run() is called below.
    view->setWork([&] { result.ok = PrintAllStatements(style, edit, result); });
    const PrintDisposition done = view->run(window);
    // Any other ending leaves before the dates are written, so the charges of a run that did not
    // go out stay as they were.
    if (done != PrintDisposition::Spooled && done != PrintDisposition::SavedPdf)
        return false;
    std::vector<CStatementStyle::ChargeDates> dates;
    for (const auto& [customer, d] : result.produced)
        dates.push_back(d);
    CStatementStyle::UpdateTxDates(dates);
    return true;
}

bool StatementRegisterFormForPrinter(CStatementStyle& style, int32_t templateRecNum) {
    // The style is read before the form is made, because the form copies the layout settings in
    // its constructor. The empty info is there only for the form to refer to.
    style.m_Read(style.m_GetStyleName(), true);
    StmtPrintInfo info;
    StatementForm form(style, info);
    return form.RegisterFormForPrinter(templateRecNum);
}

void InstallStatementRuns() {
    StyleProcRegister(&StatementStyleProc, 4);
    // The style made here is gone when the hook returns, so RunStatements prepares its own; what
    // carries over is what was written to the edit.
    statementJob().prepare = [](StmtEdit& edit) {
        CStatementStyle style;
        return style.PreparePrintStatements(edit);
    };
    statementJob().print = [](StmtEdit& edit, uint32_t destination, QObject* window) {
        return RunStatements(edit, destination, window);
    };
}
