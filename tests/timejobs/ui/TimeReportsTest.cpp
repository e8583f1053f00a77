// The time reports on a company the program started: what the module start registers, Time by Job and
// its relatives from the Reports menu against sqlite3's sums of the stored activities, their settings
// memorized and restored, and stored settings that are damaged.
#include "reports/ui/ReportWindowFixture.h"

#include "ModifyDialogSupport.h"

#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "app/document/MenuCommands.h"
#include "app/document/TFCompanyFileDoc.h"
#include "centers/listwindows/ui/SimpleListWindows.h"
#include "centers/transwindows/TransWindowModel.h"
#include "centers/transwindows/ui/TransWindowController.h"
#include "controls/LegacyToolbar.h"
#include "core/base/CarbonResourceMgr.h"
#include "dict/TagBuf.h"
#include "forms/FormMgr.h"
#include "lists/engine/EdListCritBits.h"
#include "lists/kinds/EdListItems.h"
#include "lists/kinds/EdListJobTypes.h"
#include "lists/kinds/EdListName.h"
#include "records/ByteOrder.h"
#include "reports/axes/CompareAxis.h"
#include "reports/axes/NameAxes.h"
#include "reports/axes/ReportToolbarEdit.h"
#include "reports/center/SmryLayout.h"
#include "reports/center/TxLayout.h"
#include "reports/engine/ReportFilterRows.h"
#include "reports/kinds/TransReports.h"
#include "reports/output/ReportDraw.h"
#include "reports/output/ReportView.h"
#include "reports/ui/MemRptMemorize.h"
#include "reports/ui/ReportFilterEditors.h"
#include "reports/ui/ReportFiltersWindow.h"
#include "timejobs/module/TEJModule.h"
#include "timejobs/reports/TEJReports.h"
#include "timejobs/time/TActList.h"
#include "timejobs/time/TimeActivityRecords.h"
#include "transactions/engine/LineFields.h"
#include "transactions/engine/TransRecordConvert.h"
#include "transactions/txlist/TCrit.h"

namespace {

// Turns a plain number of hours into the quantity form an activity stores. The tests read figures
// back as hundredths of an hour, so hours(2.25) comes back as 225 and hours(3) as 300.
BalType hours(double h) {
    return Double2Bal(h, kBalQty, false);
}

// Starts a test with two employees, one customer with two jobs and two items, all written through
// the program's own lists. Tests then add activities, estimates or money lines with the helpers
// below, open a report by its menu command, and compare its cells with sqlite3's sums or with
// figures counted by hand from the same records.
class TimeReportsTest : public ReportWindowTest {
protected:
    void SetUp() override {
        ReportWindowTest::SetUp();
        // An ASSERT that fails in the base SetUp leaves just that function. Without this check the
        // code below would go on to write names and items into a company that may not be open.
        if (HasFatalFailure())
            return;
        // Set before a test opens a report, because the time reports need both. Estimating is not
        // turned on here, so a test that needs it sets that preference itself before opening its
        // report.
        PrefGetPref()->setIsTimeTrackingActive(true);
        PrefGetPref()->setIsCustJobTrackingActive(true);
        dana = name("Dana Reyes", kNameEmployee, 3);
        ravi = name("Ravi Shah", kNameEmployee, 3);
        cafe = name("Harbour Cafe", kNameCustomer, 1);
        kitchen = job("Kitchen", cafe);
        bath = job("Bath", cafe);
        framing = item("Framing");
        design = item("Design");
        // Each of these must be a real record number. Zero means "no job" in an activity and "no
        // item" in a line, so a write that returned 0 would otherwise put later figures on the
        // wrong row and not fail here.
        ASSERT_TRUE(dana > 0 && ravi > 0 && cafe > 0 && kitchen > 0 && bath > 0 && framing > 0 && design > 0);
    }
    // The type goes into the record and the view tells the list which kind of entry is written, so
    // the two have to agree. The callers pair an employee with view 3, a customer with 1 and a
    // vendor with 2.
    int16_t name(const char* text, int16_t type, int16_t view) {
        Name n(type);
        n.type = type;
        n.name = QString::fromLatin1(text);
        return write(gpNameList(), view, n);
    }
    // A job is a customer name one level below its parent, not a record of a list of its own. That
    // is why its number can be used wherever a name number is, as in a charged line or an
    // estimate.
    int16_t job(const char* text, int16_t customer) {
        Name n(kNameCustomer);
        n.name = QString::fromLatin1(text);
        n.parent = customer;
        n.subLevel = 1;
        return write(gpNameList(), 1, n);
    }
    int16_t item(const char* text) {
        Item i;
        // Type 0 is a service item, whose estimated quantity counts as hours. The estimate test
        // sets it against type 1, a part, whose quantity does not.
        i.type = 0;
        i.name = QString::fromLatin1(text);
        i.postAccnt = sales;
        return write(gpItemList(), 1, i);
    }
    // Writes one time activity in its own transaction and returns its record number, or 0 if the
    // write failed. Passing job 0 records time without a job; yearsAgo moves the date into an
    // earlier year for the period and comparison tests.
    int32_t activity(int16_t person, int16_t job, int16_t item, BalType duration, int16_t status,
                     int yearsAgo = 0) {
        FTimeActivityFType a;
        a.employee = person;
        a.job = job;
        a.item = item;
        a.date = GetSystemDate(); // inside the default year to date whatever the clock
        // The cap can just move the day back, so the result is still on or before today's day of
        // that earlier year and falls in its year to date. With one year back, 29 February 2024
        // becomes 28 February 2023, and 31 March becomes 28 March.
        if (yearsAgo)             // the same day of an earlier year (the 28th for the 29th of February)
            a.date.Set(a.date.GetMonth(), std::min(a.date.GetDay(), 28), a.date.GetYear() - yearsAgo);
        a.duration = duration;
        // The status is packed into the bits beside other flags. The test of the billed columns
        // reads it back from the file with (ZBITS & 6) / 2, where 1 is billable and 2 is billed.
        TActSetStatus(a.bits, status);
        auto c = store::TFCoreDataAccessHelper::newEditConnection();
        store::BeginTransaction(*c);
        const int32_t recNum = FTimeActWrite(*c, 0, a);
        // The transaction ends with the write's own success, so a record number of 0 is passed on
        // as a failure.
        store::EndTransaction(*c, recNum != 0);
        turn();
        return recNum;
    }
    // Hundredths of an hour by one grouping of the stored activities, from the sqlite3 program.
    std::map<QString, int64_t> storedHours(const char* groupBy) {
        // Durations are cast to REAL, summed, and rounded once after the multiplication by 100, so
        // fractions are not rounded line by line. The text of groupBy goes in as an SQL
        // expression, not as a quoted value, and arg() fills both places of %1 with it, so a
        // column name or a formula works.
        const QString sql = QStringLiteral("SELECT %1, CAST(ROUND(SUM(CAST(ZDURATION AS REAL)) * 100) AS "
                                           "INTEGER) FROM ZACTIVITIES GROUP BY %1;")
                                .arg(QLatin1String(groupBy));
        QProcess p;
        // The arguments go as a list without a shell, so the path and the query need no quoting.
        // The option -readonly keeps this second reader from changing the file while the program
        // has it open.
        p.start(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), file(), sql});
        // The function returns a value, and gtest's ASSERT macros need a void function, so a
        // timeout is recorded and the function goes on. The caller then finds its groups absent
        // from the map.
        EXPECT_TRUE(p.waitForFinished(30000));
        std::map<QString, int64_t> out;
        // sqlite3 prints one group per line with a bar between the columns, so "5|300" becomes key
        // "5" with 300. The piece after the last newline is empty, has one field and is passed
        // over by the size test.
        for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> f = line.split('|');
            if (f.size() == 2)
                out[QString::fromUtf8(f[0])] = f[1].toLongLong();
        }
        return out;
    }
    // Rounds, because a decimal fraction times 100 can land just below the whole number: 0.29 *
    // 100 gives 28.999999999999996, which a plain cast would cut to 28.
    static int64_t hundredths(const BalType& b) { return int64_t(std::llround(Bal2Double(b) * 100)); }
    // The row of the type and key under the parent (-1 any parent).
    static int32_t row(const ReportDefType* r, int16_t type, int16_t key, int32_t parent = -1) {
        // Returns the first match in node order, or -1 when no row fits. The parent matters for
        // inner levels: with an item level below the jobs, framing can have one row under the
        // kitchen and another under the bath, both with the same type and key.
        for (const Node& n : r->rowTree->nodes)
            if (n.type == type && n.key == key && (parent == -1 || n.parent == parent))
                return n.index;
        return -1;
    }
    static int32_t subColumn(const ReportDefType* r, int16_t type) {
        // A report with a single figure per row may have no sub-column tree, so that counts as "no
        // such column" and not as an error. The index returned is the one GetBalFromArray takes as
        // its last argument.
        if (!r->subColTree)
            return -1;
        for (const Node& n : r->subColTree->nodes)
            if (n.type == type)
                return n.index;
        return -1;
    }
    static std::vector<int32_t> children(const ReportDefType* r, int32_t node) {
        std::vector<int32_t> out;
        // Follows the sibling chain from the first child until -1, so the result keeps the order
        // of the rows. Time by Job's test relies on that order when it takes the last element as
        // the row without a job.
        for (int32_t c = r->rowTree->nodes[size_t(node)].firstChild; c != -1;
             c = r->rowTree->nodes[size_t(c)].next)
            out.push_back(c);
        return out;
    }
    TEJReportDef* openTimeReport(int32_t command) {
        TFWindowRef w = open(command);
        // A failure is recorded here but does not stop the test, since the function returns a
        // pointer. Callers therefore assert the pointer before they use it.
        EXPECT_TRUE(w) << command;
        return TEJReportOf(reportOf(w));
    }
    // The figures as the view shows them once its totals are made.
    static int64_t shown(ReportDefType* r, int32_t rowNode, int32_t sub = 0) {
        // The sub-column defaults to 0, which is the one figure of a report without comparison
        // columns. Once billed, unbilled or previous year columns are on, callers pass the index
        // from subColumn(), because position 0 may then be another figure.
        return hundredths(GetBalFromArray(r, rowNode, 0, sub));
    }
    // A check (view 3) or deposit (2) from checking whose one line goes to the account, charged to the name.
    void chargedLine(int16_t view, int16_t other, int16_t payee, int16_t charged, int64_t cents,
                     int16_t item = 0, DateType date = GetSystemDate()) {
        std::unique_ptr<TEditType> e = NewTEditType();
        // Both views are set alike so that the edit describes one kind of transaction throughout;
        // the same is done for estimates and in recordOf().
        e->view = e->oldView = view;
        TransType& t = *e->newT;
        t.date = date;
        // The count leaves out the source line: asking for 1 gives targs[0] for the bank and
        // targs[1] for the account charged.
        ASSERT_TRUE(t.SetTotTargets(1));
        // The two lines must cancel out. A check of 40000 cents puts -40000 on checking and 40000
        // on the expense account; a deposit of 100000 puts 100000 on checking and -100000 on
        // income. Income is thus stored negative, which is why the tests reverse sqlite3's revenue
        // sums.
        const int64_t bank = view == 3 ? -cents : cents;
        t.targs[0].accnt = checking;
        t.targs[0].amount = Money(bank);
        t.targs[0].name = payee;
        t.targs[1].accnt = other;
        t.targs[1].amount = Money(-bank);
        // The name charged goes on the second line and the payee on the first, so a report that
        // totals by the wrong one of the two shows the vendor, or nobody, in place of the job.
        t.targs[1].name = charged;
        t.targs[1].item = item;
        t.numAccntTargs = 1;
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        // In a void helper a failed ASSERT returns from the helper alone. The test carries on and
        // is still reported as failed.
        ASSERT_GT(RecordTrans(*connection, *e, false), 0);
        turn();
    }
    // Amounts are given as positive cents, the price to the customer and the cost of the whole
    // line. estimate() reverses both when it fills the lines.
    struct EstimateLine {
        int16_t item;
        int64_t cents, costCents;
    };
    // An estimate of the job: each line at the customer's price with its cost total.
    void estimate(int16_t job, const std::vector<EstimateLine>& lines, int yearsAgo = 0) {
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        std::unique_ptr<TEditType> e = NewTEditType();
        // View 24 makes this an estimate, with a source line that carries the customer's total and
        // one further line per item.
        e->view = e->oldView = 24;
        TransType& t = *e->newT;
        t.date = GetSystemDate();
        if (yearsAgo)
            t.date.Set(t.date.GetMonth(), std::min(t.date.GetDay(), 28), t.date.GetYear() - yearsAgo);
        ASSERT_TRUE(t.SetTotTargets(int16_t(lines.size())));
        int64_t total = 0;
        for (size_t i = 0; i < lines.size(); ++i) {
            // Shifted by one because targs[0] is kept for the total, which is known once all lines
            // have been added up.
            Target& l = t.targs[i + 1];
            l.accnt = sales;
            l.item = lines[i].item;
            l.name = job;
            // One unit per line, negative as on a sales line. The test of estimate hours by period
            // depends on this: one service line gives 1 hour, shown as 100 hundredths.
            l.quantity = Double2Bal(-1, kBalQty, false);
            l.amount = Money(-lines[i].cents);
            // The cost total is what the estimated cost columns add up. For a line of {framing,
            // 80000, 50000} the estimated revenue is 800.00 and the estimated cost 500.00.
            l.nomTotal = Money(-lines[i].costCents);
            // Marks the line as one that does not post, so it must not count as actual revenue.
            // postedSums() leaves such lines out by the same flag when it makes the figures to
            // compare with.
            l.noPost = l.isEstimate = true;
            total += lines[i].cents;
        }
        t.targs[0].accnt = int16_t(FindSpecialAccnt(*connection, 14, true));
        t.targs[0].name = job;
        // Balances the negative item lines. Lines of 80000 and 6400 cents are stored as -80000 and
        // -6400, against 86400 here.
        t.targs[0].amount = Money(total);
        t.numAccntTargs = int16_t(lines.size());
        ASSERT_GT(RecordTrans(*connection, *e, false), 0);
        turn();
    }
    // Double-clicks the cell of the row node and sub-column as the view does; the report in front after.
    ReportDefType* zoom(ReportDefType* r, int32_t rowNode, int32_t sub) {
        Report* view = static_cast<Report*>(r->tree->view);
        // The check is repeated as a plain if because an ASSERT cannot be used in a function that
        // returns a pointer, and the view is used right below.
        EXPECT_TRUE(view);
        if (!view)
            return nullptr;
        // Clears any earlier selection first. Otherwise a cell picked by a previous zoom would
        // pass the check below even if this row or column is not on view.
        view->selRow = view->selCol = -1;
        // Goes through the rows as displayed and maps each to its entry in rows, since the
        // position on screen is not the index of the node. A node that is not displayed leaves
        // selRow at -1 and fails the check.
        for (int32_t v = 0; v < view->numVRows; ++v)
            if (view->rows[size_t(MapRow(view->hVRows, v))].nodeId == rowNode)
                view->selRow = v;
        // Columns are matched by the sub-column they draw and not by position, so a hidden
        // sub-column or a column without figures does not shift the choice.
        for (int32_t c = 0; c < int32_t(view->cols.size()); ++c)
            if (view->cols[size_t(c)].subIndex == sub)
                view->selCol = c;
        EXPECT_TRUE(view->selRow >= 0 && view->selCol >= 0) << rowNode << " " << sub;
        // Acts on the selection just set, so both indexes have to be in place before the call. The
        // result is whatever report is in front afterwards; when the zoom ends in an alert or
        // opens a transaction window, no new detail report comes back.
        ZoomthroughReport(view);
        turn();
        return reportOf(frontReport());
    }
    void regenerate(ReportDefType* r) {
        // The tests use this after changing fields of the definition directly, which by itself
        // does not mark the report as out of date. Node and sub-column indexes found before the
        // call may not fit the new trees, so look them up again.
        r->needsRegen = true;
        HandleRptRegenMsg(r);
        turn();
    }

    // Record numbers: the people, the customer and the jobs share the numbering of the name list,
    // the two items have that of the item list. The tests use them as row keys, as positions in
    // the row tree's index and as bit positions in criteria.
    int16_t dana = 0, ravi = 0, cafe = 0, kitchen = 0, bath = 0, framing = 0, design = 0;
};

// The tagged records of a settings buffer, in order.
std::vector<uint16_t> tagsOf(std::vector<uint8_t> bytes) {
    // The reader gets a pointer into bytes, which is a copy of its own here, so the caller's
    // buffer is untouched. The byte order is fixed, so pass buffers that were built little-endian.
    UTagBufReader reader(bytes.data(), bytes.size(), kByteOrderLittle);
    std::vector<uint16_t> tags;
    UTag tag;
    while (reader.GetNextTag(tag)) {
        tags.push_back(tag.tag);
        // A record with data must be read past before the next tag can be found. A setting that is
        // simply on is stored as a header without data, and then there is nothing to skip.
        if (tag.dataSize)
            reader.GetNextRecord();
    }
    return tags;
}

} // namespace

// Opens no report, so what it finds comes from the start alone. The three lookups cover the
// reports, the axes they are built on and the callbacks of their summary style.
TEST_F(TimeReportsTest, TheModuleStartRegistersItsReportsBeforeACompanyIsUsed) {
    for (int16_t id : {kTEJTimeByName, kTEJTimeByJob, kTEJTimeByItem, kTEJProgressBilling})
        EXPECT_NE(RptListGetCopy(id), nullptr) << id;
    EXPECT_NE(RptAxisListGetCopy(kTEJTimeAxis), nullptr);
    EXPECT_NE(RptAxisListGetCopy(kTEJCompareAxis), nullptr);
    EXPECT_NE(RptCallBackListGetCopy(kTEJSummaryStyle), nullptr);
    struct Case {
        int16_t id;
        bool supported;
    };
    // Both answers are expected within one list, so a function that gave the same answer for every
    // id would fail on some case.
    for (const Case& c :
         {Case{119, false}, Case{123, false}, Case{135, false}, Case{120, true}, Case{134, true}})
        EXPECT_EQ(IsReportSupported(c.id), c.supported) << c.id;
}

// The kitchen gets two activities, the bath one and one has no job, so the expected totals are
// 450, 225 and 400 hundredths. The grouping is checked against the file and the grand total by
// hand.
TEST_F(TimeReportsTest, TimeByJobTotalsEachJobAsTheFileHoldsIt) {
    activity(dana, kitchen, framing, hours(3), kTActBilled);
    activity(dana, kitchen, design, hours(1.50), kTActBillable);
    activity(ravi, bath, framing, hours(2.25), kTActNotBillable);
    activity(ravi, 0, design, hours(4), kTActNotBillable);
    TEJReportDef* r = openTimeReport(809);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->reportDefType, kTEJTimeByJob);
    EXPECT_TRUE(r->format->flags[ReportFormat::kHoursAmounts]);
    const std::map<QString, int64_t> byJob = storedHours("ZJOB");
    // Four activities but three groups: the kitchen's two fall together, and time without a job
    // forms a group of its own under 0.
    ASSERT_EQ(byJob.size(), 3u);
    // Format 1: customer:job, then item under it.
    const int32_t k = row(r, kTEJJobRow, kitchen);
    const int32_t b = row(r, kTEJJobRow, bath);
    // Time without a job has a row of its own with key 0, so it stays in the total and is not
    // dropped.
    const int32_t none = row(r, kTEJJobRow, 0);
    ASSERT_TRUE(k >= 0 && b >= 0 && none >= 0);
    EXPECT_EQ(shown(r, k), byJob.at(QString::number(kitchen)));
    EXPECT_EQ(shown(r, b), byJob.at(QString::number(bath)));
    EXPECT_EQ(shown(r, none), byJob.at(QStringLiteral("0")));
    // Adds to 1075, which also shows that no activity is counted both on its item row and again on
    // its job row.
    EXPECT_EQ(shown(r, r->totalNode), 300 + 150 + 225 + 400);
    EXPECT_EQ(children(r, k).size(), 2u) << "framing and design under the kitchen";
    // The kitchen's row is given as parent because design also has a row under the time without a
    // job, with 400 instead of 150.
    EXPECT_EQ(shown(r, row(r, kTEJItemRow, design, k)), 150);
    // The activity without a job comes after every named job.
    const std::vector<int32_t> jobs = children(r, r->totalNode);
    ASSERT_EQ(jobs.size(), 3u);
    EXPECT_EQ(jobs.back(), none);
    EXPECT_EQ(NodeLabelText(r->rowTree.get(), r->rowTree->nodes[size_t(none)].headerLabel),
              GetIndNSString(kTEJReportTexts, 30));
}

// Uses one job and one item with three different statuses, so the columns are the one thing that
// can separate the hours.
TEST_F(TimeReportsTest, BilledAndUnbilledColumnsSplitTheHoursByBillingStatus) {
    activity(dana, kitchen, framing, hours(3), kTActBilled);
    activity(dana, kitchen, framing, hours(2), kTActBillable);
    activity(dana, kitchen, framing, hours(5), kTActNotBillable);
    TEJReportDef* r = openTimeReport(809);
    ASSERT_TRUE(r);
    // Set straight in the definition instead of through the dialog, so regenerate() has to follow
    // before the columns exist.
    r->billedCol = r->unbilledCol = 1;
    regenerate(r);
    // Asking for more than the plain hours makes the report build its sub-columns on the module's
    // comparison axis.
    ASSERT_EQ(r->subColAxis, kTEJCompareAxis);
    const int32_t billed = subColumn(r, kTEJBilledCol), unbilled = subColumn(r, kTEJUnbilledCol);
    const int32_t total = subColumn(r, kSubAmount);
    ASSERT_TRUE(billed >= 0 && unbilled >= 0 && total >= 0);
    // A column that was not asked for is absent from the tree, not merely empty or hidden.
    EXPECT_EQ(subColumn(r, kTEJUnbillableCol), -1);
    const int32_t k = row(r, kTEJJobRow, kitchen);
    // The activity that is not billable counts only in the total hours.
    EXPECT_EQ(shown(r, k, billed), 300);
    EXPECT_EQ(shown(r, k, unbilled), 200);
    // The total is 10 hours while billed and unbilled make 5: the other 5 are the activity that is
    // not billable, which has no column here.
    EXPECT_EQ(shown(r, k, total), 1000);
    // Groups by the status inside the bits: 4 gives 2 for billed, 2 gives 1 for billable. Masking
    // with 6 first keeps the other bits from splitting the groups.
    const std::map<QString, int64_t> byStatus = storedHours("(ZBITS & 6) / 2");
    EXPECT_EQ(shown(r, r->totalNode, billed), byStatus.at(QStringLiteral("2")));
    EXPECT_EQ(shown(r, r->totalNode, unbilled), byStatus.at(QStringLiteral("1")));
}

// Covers both ends of the format choice: three nested levels on one report and a single level on
// another. Two activities of Dana's share job and item, so rows have to merge and not just nest.
TEST_F(TimeReportsTest, RowLevelsFollowTheReportAndItsFormat) {
    activity(dana, kitchen, framing, hours(1), kTActBillable);
    activity(dana, kitchen, framing, hours(2), kTActBillable);
    activity(ravi, kitchen, framing, hours(4), kTActBillable);
    // Time by item in format 3: item, customer:job, person.
    TEJReportDef* r = openTimeReport(810);
    ASSERT_TRUE(r);
    r->timeFormat = 3;
    regenerate(r);
    const int32_t f = row(r, kTEJItemRow, framing);
    ASSERT_GE(f, 0);
    ASSERT_EQ(children(r, f).size(), 1u) << "both of Dana's activities under one job row";
    const int32_t k = children(r, f)[0];
    EXPECT_EQ(r->rowTree->nodes[size_t(k)].key, kitchen);
    // One row for each person, though there are three activities.
    EXPECT_EQ(children(r, k).size(), 2u);
    // The job row got its footer with the second person.
    EXPECT_NE(r->rowTree->nodes[size_t(k)].totalLabel.kind, kLabelNone);
    // Dana's 1 and 2 hours meet in one row of 300. With Ravi's 4 hours the job row above comes to
    // 700.
    EXPECT_EQ(shown(r, row(r, kTEJPersonRow, dana, k)), 300);
    EXPECT_EQ(shown(r, k), 700);
    // Time by name in format 0: one row per person.
    TEJReportDef* byName = openTimeReport(808);
    ASSERT_TRUE(byName);
    byName->timeFormat = 0;
    regenerate(byName);
    // With no level below the person, the rows under the total are the people themselves.
    EXPECT_EQ(children(byName, byName->totalNode).size(), 2u);
    EXPECT_EQ(shown(byName, row(byName, kTEJPersonRow, ravi)), 400);
}

TEST_F(TimeReportsTest, ANewActivityRegeneratesTheOpenReportOnce) {
    activity(dana, kitchen, framing, hours(1), kTActBillable);
    TEJReportDef* r = openTimeReport(809);
    ASSERT_TRUE(r);
    int regenerations = 0;
    // Wraps the report's callback to count the starts of a regeneration and passes each message
    // on, so the report still does its normal work. A wrapper that kept the messages to itself
    // would change what is being tested.
    const ReportClientProc before = RptSetCallback(r, [&](ReportDefType* rep, int16_t m, long a, long b) {
        if (m == kRptMsgRegenStarts)
            ++regenerations;
        TEJRptMsgProc(rep, m, a, b);
    });
    activity(ravi, bath, design, hours(2), kTActBillable);
    // activity() has already run one turn. This second one gives a further regeneration the chance
    // to happen, so that the count of 1 below means once and not merely "once so far".
    turn();
    EXPECT_EQ(regenerations, 1);
    EXPECT_EQ(shown(r, r->totalNode), 300);
    // The wrapper holds a reference to the local counter. Left in place, a later message to the
    // report would write to a variable that no longer exists once the test has returned.
    RptSetCallback(r, before);
}

// Checks the round trip in both byte orders, then damages a good buffer in four ways. A failed
// restore has to report failure, and what it read before the damage stays in the definition.
TEST_F(TimeReportsTest, SettingsSurviveMemorizingAndDamagedOnesFail) {
    activity(dana, kitchen, framing, hours(1), kTActBillable);
    TEJReportDef* r = openTimeReport(809);
    ASSERT_TRUE(r);
    // Every flag clear: the three fixed records, then the criteria.
    std::vector<uint8_t> plain;
    // This exact list fixes which records are written and in what order. The damage further down
    // is placed by that order, so a record added near the start means the offsets there have to be
    // worked out anew.
    ASSERT_TRUE(BuildTMMemorizeBuf(*r, plain, kByteOrderLittle));
    EXPECT_EQ(tagsOf(plain), (std::vector<uint16_t>{11, 12, 23, 13, 14, 15, 16, 17, 18, 19, 20, 22}));
    r->billedCol = r->estCost = r->revenuePct = 1;
    r->timeFormat = 3;
    r->critEdit->billingChoice = 2;
    r->critEdit->tactAmount = hours(2.50);
    // A criterion counts the fixed choices first and then the entries by record number. With 5
    // fixed choices, for example, record 4 is 5 + 4 - 1 = 8.
    r->critEdit->tactName2Crit.crit = int16_t(EdListCritFixedCount(gpNameList(), 0) + kitchen - 1);
    for (int32_t order : {kByteOrderLittle, kByteOrderBig}) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(BuildTMMemorizeBuf(*r, bytes, order));
        TEJReportDef back;
        // The restore is given a definition that already has its report type and a set of
        // criteria, as the records are read into these.
        back.reportDefType = kTEJTimeByJob;
        back.critEdit = TCritEditNew();
        back.profitPct = 1; // cleared by the restore
        ASSERT_TRUE(UseTMMemorizeBuf(back, bytes, order)) << order;
        EXPECT_EQ(back.billedCol, 1);
        EXPECT_EQ(back.estCost, 1);
        EXPECT_EQ(back.revenuePct, 1);
        EXPECT_EQ(back.profitPct, 0);
        EXPECT_EQ(back.timeFormat, 3);
        EXPECT_EQ(back.critEdit->billingChoice, 2);
        EXPECT_EQ(back.critEdit->tactAmount, hours(2.50));
        // Compared with the original's value and not a constant, because the number depends on how
        // many fixed choices the name list has.
        EXPECT_EQ(back.critEdit->tactName2Crit.crit, r->critEdit->tactName2Crit.crit);
    }
    std::vector<uint8_t> good;
    ASSERT_TRUE(BuildTMMemorizeBuf(*r, good, kByteOrderLittle));
    // A record of an unknown tag after the billed flag: what came before is kept, the restore fails.
    std::vector<uint8_t> unknown(good.begin(), good.begin() + kTagBufHdrSize + kTagRecHdrSize);
    const uint8_t tag30[] = {0x05, 0x07, 30, 0, 0, 0, 1, 0};
    unknown.insert(unknown.end(), std::begin(tag30), std::end(tag30));
    unknown.insert(unknown.end(), good.begin() + kTagBufHdrSize + kTagRecHdrSize, good.end());
    const uint16_t total = uint16_t(unknown.size());
    // Bytes 6 and 7 hold the length of the whole buffer, low byte first. Without the new length
    // the restore could fail on the size and would not show what it does with the unknown tag.
    unknown[6] = uint8_t(total), unknown[7] = uint8_t(total >> 8);
    struct Damage {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Takes three bytes off the end while the header still claims the full length.
    std::vector<uint8_t> cut(good.begin(), good.end() - 3);
    std::vector<uint8_t> longRecord = good;
    // The time format record's size word claims more than the buffer holds.
    longRecord[kTagBufHdrSize + kTagRecHdrSize * 3 + 4] = 0xFF;
    longRecord[kTagBufHdrSize + kTagRecHdrSize * 3 + 5] = 0x7F;
    for (const Damage& d : {Damage{"cut short", cut}, Damage{"record past the end", longRecord},
                            Damage{"tag 30 in the middle", unknown}, Damage{"empty", {}}}) {
        TEJReportDef back;
        back.reportDefType = kTEJTimeByJob;
        back.critEdit = TCritEditNew();
        EXPECT_FALSE(UseTMMemorizeBuf(back, d.bytes, kByteOrderLittle)) << d.what;
        if (std::string(d.what) == "tag 30 in the middle") {
            // The billed flag stood before the unknown record and was taken over. The time format
            // stood after it, so it keeps its initial 0 although 3 was stored.
            EXPECT_EQ(back.billedCol, 1);
            EXPECT_EQ(back.timeFormat, 0);
        }
    }
}

// The estimate box depends on the chosen format, so the dialog has to change the box whenever the
// format changes. The test moves through three formats and checks the box on the way, then the
// report after OK.
TEST_F(TimeReportsTest, ModifyReportTurnsOnTheHoursColumnsAndKeepsTheEstimateBoxConsistent) {
    activity(dana, kitchen, framing, hours(3), kTActBilled);
    activity(ravi, kitchen, framing, hours(2), kTActBillable);
    PrefGetPref()->setIsEstimatingActive(true);
    TEJReportDef* r = openTimeReport(809);
    ASSERT_TRUE(r);
    // The first function opens the dialog and does not return until it closes; the second works
    // its controls while it is up. What is asserted on the report itself therefore comes after
    // this call.
    ASSERT_TRUE(withModalForm([&] { DoLayoutDialog(r); },
                              [&](FormWinType* form) {
                                  EXPECT_EQ(FormWinGetMgr(form)->formID, 16600);
                                  // Format 1 of time by job with estimating on: the estimate box is offered.
                                  EXPECT_TRUE(isEnabled(form, 633));
                                  // Turned on first, so that the next choice of format can be seen
                                  // to clear it and not just to disable it.
                                  click(form, 633);
                                  choose(form, 634, 2);
                                  EXPECT_FALSE(isEnabled(form, 633));
                                  EXPECT_FALSE(isChecked(form, 633)) << "format 2 clears the estimate flag";
                                  choose(form, 634, 0);
                                  click(form, 630);
                                  click(form, 631);
                                  // Control 51 accepts the dialog and 52 cancels it, here and in
                                  // the other layout tests.
                                  click(form, 51);
                              }));
    turn();
    EXPECT_EQ(r->timeFormat, 0);
    // The box was cleared by format 2 and not turned on again, so the report is left without
    // estimate hours.
    EXPECT_EQ(r->estimateCol, 0);
    ASSERT_EQ(r->billedCol, 1);
    ASSERT_EQ(r->unbilledCol, 1);
    const int32_t k = row(r, kTEJJobRow, kitchen);
    ASSERT_GE(k, 0);
    EXPECT_TRUE(children(r, k).empty()) << "format 0: one row per job";
    EXPECT_EQ(shown(r, k, subColumn(r, kTEJBilledCol)), 300);
    EXPECT_EQ(shown(r, k, subColumn(r, kTEJUnbilledCol)), 200);
    // Both activities are billed or billable, so here the total equals the two columns together,
    // 300 + 200.
    EXPECT_EQ(shown(r, k, subColumn(r, kSubAmount)), 500);
    // Time by name never offers estimate hours.
    TEJReportDef* byName = openTimeReport(808);
    ASSERT_TRUE(byName);
    ASSERT_TRUE(withModalForm([&] { DoLayoutDialog(byName); },
                              [&](FormWinType* form) {
                                  EXPECT_FALSE(isEnabled(form, 633));
                                  click(form, 52);
                              }));
}

// Makes two pictures for a person to look at. It checks that the windows and the dialog exist, not
// the figures drawn, which the other tests cover with the same activities.
TEST_F(TimeReportsTest, ThePicturesOfTimeByJobAndItsDialog) {
    activity(dana, kitchen, framing, hours(3), kTActBilled);
    activity(dana, kitchen, design, hours(1.5), kTActBillable);
    activity(ravi, bath, framing, hours(2.25), kTActNotBillable);
    activity(ravi, 0, design, hours(4), kTActNotBillable);
    TFWindowRef window = open(809);
    TEJReportDef* r = TEJReportOf(reportOf(window));
    ASSERT_TRUE(r);
    ASSERT_TRUE(withModalForm([&] { DoLayoutDialog(r); },
                              [&](FormWinType* form) {
                                  for (int16_t box : {630, 631, 632})
                                      click(form, box);
                                  auto* dialog = qobject_cast<QWidget*>(FormWinGetWindow(form));
                                  ASSERT_TRUE(dialog);
                                  turn();
                                  testsupport::SaveScreenshot(
                                      dialog, {}, screenshotPath("time_summary_layout.png"), true);
                                  click(form, 51);
                              }));
    turn();
    QWidget* w = qobject_cast<QWidget*>(window);
    // The size of a report window is set on the subwindow frame around it, so the parents are
    // searched for that frame. A fixed size keeps the pictures comparable from run to run.
    for (QWidget* frame = w; frame; frame = frame->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(frame)) {
            sub->resize(1000, 460);
            break;
        }
    turn();
    // Draws the window at its new size before the picture is taken, so that the picture does not
    // show the old layout.
    w->repaint();
    turn();
    testsupport::SaveScreenshot(&main(), {}, screenshotPath("time_by_job_hours.png"), true);
}

// Goes the whole way through the program's own controls: layout dialog, Memorize, closing the
// report, and the entry in the Reports menu. The replayed report has nothing to take its columns
// from but what was stored.
TEST_F(TimeReportsTest, AMemorizedTimeReportReplaysWithItsColumnsFromTheCompanyFile) {
    activity(dana, kitchen, framing, hours(3), kTActBilled);
    activity(ravi, bath, design, hours(2), kTActBillable);
    TFWindowRef window = open(809);
    TEJReportDef* r = TEJReportOf(reportOf(window));
    ASSERT_TRUE(r);
    ASSERT_TRUE(withModalForm([&] { DoLayoutDialog(r); },
                              [&](FormWinType* form) {
                                  choose(form, 634, 0);
                                  click(form, 630);
                                  click(form, 631);
                                  click(form, 51);
                              }));
    turn();
    ASSERT_EQ(r->billedCol, 1);
    // Edit > Memorize, the name typed into its dialog.
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<MemRptNameDialog*>(QApplication::activeModalWidget())) {
            // Selects the text already in the field so that typing replaces it; otherwise the
            // entry would carry both names and not be found in the menu.
            dialog->nameField()->selectAll();
            QTest::keyClicks(dialog->nameField(), QStringLiteral("Job hours"));
            QTest::keyClick(dialog->nameField(), Qt::Key_Return);
        }
    });
    ASSERT_TRUE(DoMenuCommand(118, nullptr));
    turn();
    failShown();
    if (auto* w = qobject_cast<QWidget*>(window))
        w->close();
    turn();
    // Makes sure that the first report is gone. If it were still in front, the checks below could
    // read its columns and pass without a replay.
    ASSERT_EQ(frontReport(), nullptr);
    // Reports > Memorized Reports > the entry.
    QAction* entry = nullptr;
    // Entries that a menu builds when it is about to open do not exist before then, so each menu
    // is told that it opens and closes. The search follows in a loop of its own, with a fresh list
    // that also holds menus made in this one.
    for (QMenu* menu : main().menuBar()->findChildren<QMenu*>()) {
        Q_EMIT menu->aboutToShow();
        Q_EMIT menu->aboutToHide();
    }
    for (QMenu* menu : main().menuBar()->findChildren<QMenu*>())
        for (QAction* a : menu->actions())
            if (a->text() == QStringLiteral("Job hours"))
                entry = a;
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    turn();
    failShown();
    TEJReportDef* replayed = TEJReportOf(reportOf(frontReport()));
    ASSERT_TRUE(replayed);
    EXPECT_GT(replayed->memRptRec, 0) << "replayed from its entry";
    EXPECT_EQ(replayed->reportDefType, kTEJTimeByJob);
    EXPECT_EQ(replayed->timeFormat, 0);
    EXPECT_EQ(replayed->billedCol, 1);
    EXPECT_EQ(replayed->unbilledCol, 1);
    // A column that was off when memorized must come back off, not just the chosen ones on.
    EXPECT_EQ(replayed->unbillableCol, 0);
    const int32_t k = row(replayed, kTEJJobRow, kitchen);
    EXPECT_EQ(shown(replayed, k, subColumn(replayed, kTEJBilledCol)), 300);
    // The bath's 2 hours are billable, so they are in the unbilled column, while the kitchen's 3
    // are in the billed one.
    EXPECT_EQ(shown(replayed, row(replayed, kTEJJobRow, bath), subColumn(replayed, kTEJUnbilledCol)), 200);
}

TEST_F(TimeReportsTest, EstimatesByJobAndUnbilledCostsByJobOpenFromTheirMenuItems) {
    PrefGetPref()->setIsEstimatingActive(true);
    ReportDefType* estimates = reportOf(open(821));
    ASSERT_TRUE(estimates);
    EXPECT_EQ(estimates->reportDefType, 249);
    EXPECT_EQ(estimates->rowAxis, 13);
    // The mask has a single bit set, so no other kind of transaction can come into the report.
    EXPECT_EQ(uint32_t(estimates->critEdit->viewMask), 1u << 22) << "estimates only";
    EXPECT_EQ(estimates->critEdit->postingFilter, 0) << "posting or not";
    ReportDefType* costs = reportOf(open(819));
    ASSERT_TRUE(costs);
    EXPECT_EQ(costs->reportDefType, 237);
    EXPECT_EQ(costs->critEdit->billingChoice, 2) << "billable, not yet billed";
    // Every account but the income accounts.
    const EdListCritType& accounts = costs->critEdit->accntCrit;
    // "Every account but" has no fixed choice of its own; it is held as a list of chosen accounts.
    // The test therefore looks for two that must be in the list and one income account that must
    // not.
    ASSERT_EQ(accounts.crit, kEdListCritSeveral);
    std::vector<int16_t> chosen;
    for (const EdListSelItemType& i : accounts.selection->items)
        chosen.push_back(i.item);
    EXPECT_NE(std::find(chosen.begin(), chosen.end(), rent), chosen.end());
    EXPECT_NE(std::find(chosen.begin(), chosen.end(), checking), chosen.end());
    EXPECT_EQ(std::find(chosen.begin(), chosen.end(), sales), chosen.end());
}

// Reports > Jobs > Progress Invoicing lists the estimates under the rows of their customers:jobs, named,
// and no row of a name without an estimate nor of lines without a name.
TEST_F(TimeReportsTest, ProgressInvoicingListsEstimatesFromItsMenuItem) {
    PrefGetPref()->setIsEstimatingActive(true);
    PrefGetPref()->setIsProgressInvoiceActive(true);
    // One estimate of one line, at 500.00 with a cost of 300.00, so the kitchen's row is expected
    // to hold exactly one line.
    estimate(kitchen, {{design, 50000, 30000}});
    ReportDefType* r = reportOf(open(826));
    ASSERT_TRUE(r);
    const int32_t kitchenRow = row(r, kNodeNameEntry, kitchen);
    ASSERT_GE(kitchenRow, 0);
    EXPECT_EQ(r->rowTree->nodes[size_t(kitchenRow)].txCount, 1u);
    auto* view = static_cast<Report*>(r->tree->view);
    ASSERT_TRUE(view);
    // Collects the nodes of the rows on display. The tree may hold nodes for names that are not
    // drawn, so looking through the tree alone would not show what the user sees.
    std::set<int32_t> shown;
    for (int32_t v = 0; v < view->numVRows; ++v)
        shown.insert(view->rows[size_t(MapRow(view->hVRows, v))].nodeId);
    EXPECT_TRUE(shown.count(kitchenRow));
    for (const int32_t id : shown) {
        const Node& n = r->rowTree->nodes[size_t(id)];
        EXPECT_NE(n.type, kNodeNoName) << "a row of lines without a name";
        if (n.type == kNodeNameEntry) {
            // The customer may appear although it has no estimate itself, because it is the parent
            // row of the kitchen.
            EXPECT_TRUE(n.key == cafe || n.key == kitchen) << "a row of name " << n.key;
        }
    }
    EXPECT_EQ(r->reportDefType, kTEJProgressBilling);
    EXPECT_EQ(r->rowAxis, 13);
    EXPECT_EQ(uint32_t(r->critEdit->viewMask), 0x400000u) << "estimates only";
    EXPECT_EQ(r->critEdit->srcFilter, 1) << "one line per estimate";
    ASSERT_TRUE(r->transDict);
    EXPECT_FALSE(r->transDict->entries[61].unavailable);
    EXPECT_FALSE(r->transDict->entries[62].unavailable);
}

// Each activity besides the two wanted differs in one respect: the 5 hours are the kitchen's but
// unbilled, the 7 are billed but the bath's. A detail that lost one of its conditions would show
// 10 or 12 hours instead of 5.
TEST_F(TimeReportsTest, ADoubleClickedHoursCellOpensTheTimeDetailNarrowedToIt) {
    activity(dana, kitchen, framing, hours(3), kTActBilled);
    activity(ravi, kitchen, design, hours(2), kTActBilled);
    activity(dana, kitchen, framing, hours(5), kTActBillable);
    activity(dana, bath, framing, hours(7), kTActBilled);
    TFWindowRef window = open(809);
    TEJReportDef* r = TEJReportOf(reportOf(window));
    ASSERT_TRUE(r);
    ASSERT_TRUE(withModalForm([&] { DoLayoutDialog(r); },
                              [&](FormWinType* form) {
                                  choose(form, 634, 0);
                                  // Adds the billed column, which gives the cell to double-click.
                                  // Zooming from it has to narrow by status as well as by job.
                                  click(form, 630);
                                  click(form, 51);
                              }));
    turn();
    // The kitchen's billed hours, selected and double-clicked as the view does.
    Report* view = static_cast<Report*>(r->tree->view);
    ASSERT_TRUE(view);
    const int32_t k = row(r, kTEJJobRow, kitchen);
    const int32_t billed = subColumn(r, kTEJBilledCol);
    view->selRow = view->selCol = -1;
    for (int32_t v = 0; v < view->numVRows; ++v)
        if (view->rows[size_t(MapRow(view->hVRows, v))].nodeId == k)
            view->selRow = v;
    for (int32_t c = 0; c < int32_t(view->cols.size()); ++c)
        if (view->cols[size_t(c)].subIndex == billed)
            view->selCol = c;
    // Without a valid row and column there is no cell to open, and the checks below would be made
    // on the wrong report.
    ASSERT_TRUE(view->selRow >= 0 && view->selCol >= 0);
    ZoomthroughReport(view);
    turn();
    TEJReportDef* detail = TEJReportOf(reportOf(frontReport()));
    ASSERT_TRUE(detail);
    ASSERT_EQ(detail->reportDefType, kTEJTimeDetail);
    EXPECT_EQ(detail->sourceReport, kTEJTimeByJob);
    EXPECT_EQ(detail->timeFormat, 0);
    // The kitchen's two billed activities, and nothing of the bath or of the unbilled time.
    ASSERT_TRUE(detail->actLists[0]);
    // Counts the activities the detail collected, before they are placed under rows, so a wrong
    // filter shows up here and a wrong grouping in the checks that follow.
    EXPECT_EQ(detail->actLists[0]->count(), 2);
    const int32_t lines = row(detail, kTEJJobRow, kitchen);
    ASSERT_GE(lines, 0);
    EXPECT_EQ(detail->rowTree->nodes[size_t(lines)].txCount, 2u);
    EXPECT_EQ(row(detail, kTEJJobRow, bath), -1);
    // The two billed activities of 3 and 2 hours.
    EXPECT_EQ(hundredths(GetBalFromArray(detail, lines, 0, 0)), 500);
    EXPECT_EQ(hundredths(GetBalFromArray(detail, 0, 0, 0)), 500) << "the grand total";
    // The customer:job is the row heading, not a column.
    for (const TransDictEntry& e : detail->transDict->entries) {
        if (e.colID == 3) {
            EXPECT_TRUE(e.unavailable && !e.visible);
        }
    }
    QWidget* w = qobject_cast<QWidget*>(detail->window);
    for (QWidget* frame = w; frame; frame = frame->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(frame)) {
            sub->resize(1000, 420);
            break;
        }
    turn();
    testsupport::SaveScreenshot(&main(), {}, screenshotPath("time_detail.png"), true);
    failShown();
}

TEST_F(TimeReportsTest, TimeDetailLinesShowWhatTheirSummaryDoesNotGroupBy) {
    const int16_t supplier = name("Timber Yard", kNameVendor, 2);
    FTimeActivityFType a;
    const int32_t noted = activity(dana, kitchen, framing, hours(2), kTActBillable);
    ASSERT_GT(noted, 0);
    {
        auto c = store::TFCoreDataAccessHelper::newEditConnection();
        // Reads the stored record back by its date and number and then changes two fields, so the
        // write under the same number keeps the rest. Writing with number 0, as for the vendor
        // below, makes a new record.
        ASSERT_TRUE(FTimeActRead(*c, GetSystemDate(), noted, a));
        // The line break is there on purpose: a detail line has one row of text, and the check
        // below expects a space in its place.
        a.actNote = QStringLiteral("Cabinets\nand trim");
        a.pItem = 1;
        store::BeginTransaction(*c);
        ASSERT_EQ(FTimeActWrite(*c, noted, a), noted);
        store::EndTransaction(*c, true);
        turn();
    }
    FTimeActivityFType v;
    v.employee = supplier;
    v.job = kitchen;
    v.item = framing;
    // The vendor's activity gets the same payroll item as Dana's. An empty cell later is therefore
    // the report's decision and not a field that was left unset.
    v.pItem = 1;
    v.date = GetSystemDate();
    v.duration = hours(1);
    {
        auto c = store::TFCoreDataAccessHelper::newEditConnection();
        store::BeginTransaction(*c);
        ASSERT_GT(FTimeActWrite(*c, 0, v), 0);
        store::EndTransaction(*c, true);
        turn();
    }
    // Time by name in format 1, then its detail: person and customer:job are the rows.
    TEJReportDef* byName = openTimeReport(808);
    ASSERT_TRUE(byName);
    ASSERT_EQ(byName->timeFormat, 1);
    // Zooms from the total row with -1 for the sub-column, so the detail is not narrowed to one
    // person or to one column and has both people's time.
    TMRptSmryZoomthrough(byName, byName->totalNode, 0, -1);
    turn();
    TEJReportDef* detail = TEJReportOf(reportOf(frontReport()));
    ASSERT_TRUE(detail);
    ASSERT_EQ(detail->reportDefType, kTEJTimeDetail);
    std::vector<int16_t> shownColumns, unavailable;
    for (const TransDictEntry& e : detail->transDict->entries) {
        if (e.visible)
            shownColumns.push_back(e.colID);
        if (e.unavailable)
            unavailable.push_back(e.colID);
    }
    EXPECT_EQ(shownColumns, (std::vector<int16_t>{1, 2, 5, 7, 8})) << "date, item, status, duration";
    // The two columns that repeat the row headings are taken away, so the user cannot turn them on
    // either. The second list is about availability, the first about what is shown at the start.
    EXPECT_EQ(unavailable, (std::vector<int16_t>{3, 4}));
    // Each line by its row: the note on one line, no payroll item for the vendor.
    ASSERT_TRUE(detail->actLists[0]);
    for (int16_t person : {dana, supplier}) {
        const int32_t personRow = row(detail, kTEJPersonRow, person);
        ASSERT_GE(personRow, 0) << person << " of " << detail->actLists[0]->count() << " lines, "
                                << row(byName, kTEJPersonRow, person);
        // The lines hang on the job row below the person, not on the person's own row. Each person
        // has one job here, so the first child is the one.
        const int32_t leaf = children(detail, personRow).at(0);
        TransFill fill;
        fill.nodeId = leaf;
        fill.lineIndex = 0;
        TransLine line;
        ASSERT_TRUE(FillInTimeLine(*detail, fill, line));
        if (person == dana) {
            // The cells are addressed by column id, so 10 is the note, 7 the status and 6 the
            // payroll item.
            EXPECT_EQ(line.cells[10].text, QStringLiteral("Cabinets and trim"));
            EXPECT_EQ(line.cells[7].text, GetIndNSString(kTEJReportTexts, 12));
        } else {
            EXPECT_TRUE(line.cells[6].text.isEmpty()) << "a vendor's time has no payroll item";
            EXPECT_EQ(line.cells[7].text, GetIndNSString(kTEJReportTexts, 13));
        }
    }
}

TEST_F(TimeReportsTest, EditedCriteriaBecomeTheirWorkingForm) {
    EdListType* names = gpNameList();
    // Entry numbers start right after the fixed choices, so the cases are built from this count
    // and stay right if the list gets more of them.
    const int16_t fixed = EdListCritFixedCount(names, 0);
    struct Case {
        const char* what;
        int16_t crit;
        uint8_t exclusive;
        int16_t single; // the working form's record number
        bool bits;      // a bit set
        uint8_t types;  // its type byte
    };
    // The working form is either one record number or a set of bits. One entry without
    // sub-entries, or one chosen alone, becomes a number; a customer with jobs and a fixed choice
    // need the bits; "all" has neither.
    const Case cases[] = {
        {"all", 0, 0, 0, false, 0},
        {"the first entry alone", fixed, 1, 1, false, 0},
        {"a fixed choice", 3, 0, 0, true, 1},
        {"an entry without sub-entries", int16_t(fixed + dana - 1), 0, dana, false, 0},
        {"a customer with its jobs", int16_t(fixed + cafe - 1), 0, 0, true, 0},
    };
    for (const Case& c : cases) {
        EdListCritType edited;
        edited.crit = c.crit;
        edited.exclusive = c.exclusive;
        // Set in every case to show that the conversion carries it over whatever form the choice
        // ends up in.
        edited.nonBlank = 1;
        const EdListCritType w = EdListCritToBitString(names, 0, edited);
        EXPECT_EQ(w.crit, c.single) << c.what;
        EXPECT_EQ(bool(w.bitMap), c.bits) << c.what;
        EXPECT_EQ(w.types, c.types) << c.what;
        EXPECT_EQ(w.nonBlank, 1) << c.what;
    }
    const EdListCritType jobs = EdListCritToBitString(names, 0, [&] {
        EdListCritType e;
        e.crit = int16_t(fixed + cafe - 1);
        return e;
    }());
    // The bits are numbered by record, so the jobs' own numbers are looked up. An employee in the
    // same list must stay clear, which shows that the set is not simply full.
    EXPECT_TRUE(jobs.bitMap->GetBit(kitchen) && jobs.bitMap->GetBit(bath) && !jobs.bitMap->GetBit(dana));
    // Several chosen of an empty list: one bit.
    EdListCritType several;
    several.crit = kEdListCritSeveral;
    several.selection = std::make_shared<EdListSelType>();
    const EdListCritType none = EdListCritToBitString(EdListTypeToList(kJobTypesListID), 0, several);
    // "Nothing chosen" must still have a bit set, even for an empty list, because "all" is the
    // form without one. Without that difference an empty choice would let everything through.
    ASSERT_TRUE(none.bitMap);
    EXPECT_EQ(none.bitMap->size(), 1);
    // A copy has a bit set of its own.
    EdListCritType copy;
    EdListCritBitStringCopy(&copy, &jobs);
    ASSERT_TRUE(copy.bitMap);
    // The criteria hold their bits by pointer, so a plain copy would share them, and a change to
    // one criterion would change the other.
    EXPECT_NE(copy.bitMap.get(), jobs.bitMap.get());
    EXPECT_TRUE(copy.bitMap->GetBit(kitchen));
}

// The checks go to the vendor while their lines are charged to the kitchen. Costs totalled by
// payee would land on the vendor, and the kitchen's cost would be missing.
TEST_F(TimeReportsTest, JobProfitabilityTotalsCostAndRevenueByTheJobTheyAreChargedTo) {
    const int16_t lumber = name("Timber Yard", kNameVendor, 2);
    // Account type 12 is expense and 10 is income; the sums from sqlite3 below are keyed by these
    // numbers.
    const int16_t materials = account("Job Materials", 12);
    // A check to the lumber yard whose expense line is charged to the kitchen; deposits of the kitchen's
    // and the bath's payments into income.
    const auto recordLine = [&](int16_t view, int16_t other, int16_t payee, int16_t charged, int64_t cents) {
        chargedLine(view, other, payee, charged, cents);
    };
    recordLine(3, materials, lumber, kitchen, 40000);
    recordLine(3, materials, lumber, kitchen, 2550);
    recordLine(2, sales, 0, kitchen, 100000);
    recordLine(2, sales, 0, bath, 30000);
    ReportDefType* report = reportOf(open(813));
    TEJReportDef* r = TEJReportOf(report);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->reportDefType, kTEJJobProfit);
    ASSERT_TRUE(r->subColTree);
    const int32_t cost = subColumn(r, 178), revenue = subColumn(r, 179), profit = subColumn(r, 180);
    ASSERT_TRUE(cost >= 0 && revenue >= 0 && profit >= 0);
    const auto cell = [&](int16_t job, int32_t sub) {
        const NodeTreeType& rows = *r->rowTree;
        // The row tree's index turns a record number into its node, so the row need not be
        // searched for by type and key.
        return Cents(GetBalFromArray(r, rows.index.at(size_t(job)), 0, sub));
    };
    // sqlite3's sums of the lines charged to each job: expense lines as cost, income lines as revenue.
    QProcess p;
    // Each amount is rounded to cents before it is added, so the sums are whole numbers and can be
    // compared exactly. The joins go over the table keys, but the result is keyed by ZRECNUM, the
    // record number the program uses.
    p.start(QStringLiteral("sqlite3"),
            {QStringLiteral("-readonly"), file(),
             QStringLiteral(
                 "SELECT n.ZRECNUM, a.ZTYPE, SUM(CAST(ROUND(CAST(l.ZAMOUNT AS REAL) * 100) AS INTEGER)) "
                 "FROM ZTARGS l JOIN ZACCOUNTS a ON a.Z_PK = l.ZACCNTMO JOIN ZNAMES n ON n.Z_PK = "
                 "l.ZNAMEMO WHERE a.ZTYPE IN (10, 12) GROUP BY n.ZRECNUM, a.ZTYPE;")});
    ASSERT_TRUE(p.waitForFinished(30000));
    std::map<std::pair<int, int>, int64_t> sums;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> f = line.split('|');
        if (f.size() == 3)
            sums[{f[0].toInt(), f[1].toInt()}] = f[2].toLongLong();
    }
    // Three groups are expected: the kitchen's expense and income, and the bath's income.
    // sqlite3's error text is printed with a failure, since a query that did not run looks the
    // same as one without rows.
    ASSERT_EQ(sums.size(), 3u) << p.readAllStandardError().toStdString();
    EXPECT_EQ(cell(kitchen, cost), sums.at({kitchen, 12}));
    // Income lines are stored negative and the report shows revenue as positive, so the sum is
    // reversed. The cost line above is compared as it is.
    EXPECT_EQ(cell(kitchen, revenue), -sums.at({kitchen, 10}));
    EXPECT_EQ(cell(bath, revenue), -sums.at({bath, 10}));
    // 1,000.00 of revenue less costs of 400.00 and 25.50 gives 574.50.
    EXPECT_EQ(cell(kitchen, profit), 100000 - 42550);
    EXPECT_EQ(cell(bath, cost), 0);
    QWidget* w = qobject_cast<QWidget*>(r->window);
    for (QWidget* frame = w; frame; frame = frame->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(frame)) {
            sub->resize(1000, 420);
            break;
        }
    turn();
    testsupport::SaveScreenshot(&main(), {}, screenshotPath("job_profitability.png"), true);
    failShown();
}

// The estimate has one service line and one part. Just the first may reach the estimate column,
// since a count of tiles is not a number of hours.
TEST_F(TimeReportsTest, EstimateHoursOfServiceItemsFillTheEstimateColumn) {
    PrefGetPref()->setIsEstimatingActive(true);
    activity(dana, kitchen, framing, hours(3), kTActBillable);
    const int16_t parts = [&] {
        Item i;
        i.type = 1; // an inventory part: its quantity is not hours
        i.name = QStringLiteral("Tiles");
        i.postAccnt = sales;
        return write(gpItemList(), 2, i);
    }();
    ASSERT_GT(parts, 0);
    {
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        // Built by hand because estimate() gives every line a quantity of one, while this test
        // needs different quantities to tell the two lines apart.
        std::unique_ptr<TEditType> e = NewTEditType();
        e->view = e->oldView = 24;
        TransType& t = *e->newT;
        t.date = GetSystemDate();
        ASSERT_TRUE(t.SetTotTargets(2));
        t.targs[0].accnt = int16_t(FindSpecialAccnt(*connection, 14, true));
        t.targs[0].name = kitchen;
        // The total of both item lines, 80000 and 20000, so that the estimate balances.
        t.targs[0].amount = Money(100000);
        const auto line = [&](Target& l, int16_t item, int whole, int64_t cents) {
            l.accnt = sales;
            l.item = item;
            l.name = kitchen;
            // The 8 hours are stored as -8 and have to come out of the report as 800 hundredths,
            // positive.
            l.quantity = Double2Bal(-whole, kBalQty, false);
            l.amount = Money(-cents);
            l.noPost = l.isEstimate = true;
        };
        line(t.targs[1], framing, 8, 80000);
        line(t.targs[2], parts, 20, 20000);
        t.numAccntTargs = 2;
        ASSERT_GT(RecordTrans(*connection, *e, false), 0);
        turn();
    }
    TEJReportDef* r = openTimeReport(809);
    ASSERT_TRUE(r);
    ASSERT_TRUE(withModalForm([&] { DoLayoutDialog(r); },
                              [&](FormWinType* form) {
                                  click(form, 633);
                                  click(form, 51);
                              }));
    turn();
    ASSERT_EQ(r->estimateCol, 1);
    const int32_t estimate = subColumn(r, kTEJEstimateCol), total = subColumn(r, kSubAmount);
    ASSERT_TRUE(estimate >= 0 && total >= 0);
    const int32_t k = row(r, kTEJJobRow, kitchen);
    const int32_t f = row(r, kTEJItemRow, framing, k);
    ASSERT_GE(f, 0);
    EXPECT_EQ(shown(r, f, estimate), 800);
    // The 3 hours worked stay in their own column. Estimated hours must not be added to the total.
    EXPECT_EQ(shown(r, f, total), 300);
    EXPECT_EQ(row(r, kTEJItemRow, parts, k), -1) << "an inventory line leaves the estimate column alone";
    failShown();
}

TEST_F(TimeReportsTest, HistoryAndJournalCommandsAreTheModulesInItsReportWindows) {
    activity(dana, kitchen, framing, hours(1), kTActBillable);
    TFWindowRef window = open(809);
    ASSERT_TRUE(TEJReportOf(reportOf(window)));
    // A true result means that the module has handled the command itself. The two calls at the end
    // check the opposite: false for another report's window and for no window at all.
    for (int32_t command : {121, 257, 298})
        EXPECT_TRUE(TEJDoCommand(command, window)) << command;
    // Another report's window is left to the report manager.
    TFWindowRef ledger = open(215);
    ASSERT_TRUE(reportOf(ledger));
    EXPECT_FALSE(TEJDoCommand(298, ledger));
    EXPECT_FALSE(TEJDoCommand(298, nullptr));
}

TEST_F(TimeReportsTest, TheTimeDetailsColumnChoicesTravelWithItsSettings) {
    activity(dana, kitchen, framing, hours(2), kTActBilled);
    TEJReportDef* summary = openTimeReport(809);
    ASSERT_TRUE(summary);
    TMRptSmryZoomthrough(summary, summary->totalNode, 0, -1);
    turn();
    TEJReportDef* detail = TEJReportOf(reportOf(frontReport()));
    ASSERT_TRUE(detail && detail->reportDefType == kTEJTimeDetail);
    // The note column shown: the memorized dictionary keeps it.
    for (TransDictEntry& e : detail->transDict->entries)
        if (e.colID == 10)
            e.visible = true;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(BuildTMMemorizeBuf(*detail, bytes, kByteOrderLittle));
    const std::vector<uint16_t> tags = tagsOf(bytes);
    ASSERT_FALSE(tags.empty());
    EXPECT_EQ(tags.back(), kTMTagDictionary);
    // Restores a buffer into a fresh definition and hands back both the result and the definition,
    // so that the good and the damaged buffer are treated in the same way.
    const auto restored = [&](const std::vector<uint8_t>& b) {
        auto back = std::make_unique<TEJReportDef>();
        back->reportDefType = kTEJTimeDetail;
        back->critEdit = TCritEditNew();
        const bool ok = UseTMMemorizeBuf(*back, b, kByteOrderLittle);
        return std::make_pair(ok, std::move(back));
    };
    auto [ok, back] = restored(bytes);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(back->memTxDict);
    EXPECT_TRUE(back->memTxDict->entries.at(9).visible) << "the note column";
    EXPECT_EQ(back->sourceReport, kTEJTimeByJob);
    // The dictionary's own length word claims more than its record holds: the restore fails.
    size_t at = kTagBufHdrSize;
    // Steps from record to record: the tag is at offset 2 of a header and the size of the data at
    // offset 4, both low byte first. With 4 bytes of data, the next record begins 4 bytes after
    // the end of this header.
    while (at + kTagRecHdrSize <= bytes.size() && (bytes[at + 2] | (bytes[at + 3] << 8)) != kTMTagDictionary)
        at += kTagRecHdrSize + size_t(bytes[at + 4] | (bytes[at + 5] << 8));
    // Confirms that the dictionary record was found and that its first data bytes are inside the
    // buffer before one of them is changed.
    ASSERT_LT(at + kTagRecHdrSize + 1, bytes.size());
    std::vector<uint8_t> lying = bytes;
    // Raises the length inside the data by 6 and leaves the record's own size as it was. The outer
    // structure is still sound, so the failure has to come from reading the dictionary itself.
    lying[at + kTagRecHdrSize] = uint8_t(lying[at + kTagRecHdrSize] + 6);
    EXPECT_FALSE(restored(lying).first);
}

namespace {

// sqlite3's sums of the posting lines by a key and account type (10 income, 12 expense), in cents.
std::map<std::pair<int, int>, int64_t> postedSums(const QString& file, const char* keyJoin, const char* key) {
    QProcess p;
    // keyJoin is the SQL that reaches the table to group by, and key is the column in it, so one
    // query serves jobs and items alike. Lines that do not post are left out, which keeps
    // estimates from counting as actual amounts.
    p.start(
        QStringLiteral("sqlite3"),
        {QStringLiteral("-readonly"), file,
         QStringLiteral("SELECT %2, a.ZTYPE, SUM(CAST(ROUND(CAST(l.ZAMOUNT AS REAL) * 100) AS INTEGER)) "
                        "FROM ZTARGS l JOIN ZACCOUNTS a ON a.Z_PK = l.ZACCNTMO %1 WHERE a.ZTYPE IN (10, 12) "
                        "AND l.ZNOPOST = 0 GROUP BY %2, a.ZTYPE;")
             .arg(QLatin1String(keyJoin), QLatin1String(key))});
    EXPECT_TRUE(p.waitForFinished(30000));
    std::map<std::pair<int, int>, int64_t> sums;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> f = line.split('|');
        if (f.size() == 3)
            sums[{f[0].toInt(), f[1].toInt()}] = f[2].toLongLong();
    }
    // An empty result is reported as a failure here, with sqlite3's message. A query that did not
    // run would otherwise be noticed later, as an exception from at().
    EXPECT_FALSE(sums.empty()) << p.readAllStandardError().toStdString();
    return sums;
}

void widen(ReportDefType* r) {
    // Climbs from the report's own widget to the subwindow frame, which is what can be resized,
    // and stops at the first one. A report that is not inside such a frame is left as it is.
    for (QWidget* frame = qobject_cast<QWidget*>(r->window); frame; frame = frame->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(frame)) {
            sub->resize(1060, 420);
            break;
        }
    turn();
}

} // namespace

TEST_F(TimeReportsTest, JobEstimatesVersusActualsSetsTheEstimateBesideWhatHappened) {
    PrefGetPref()->setIsEstimatingActive(true);
    const int16_t lumber = name("Timber Yard", kNameVendor, 2);
    const int16_t materials = account("Job Materials", 12);
    const int16_t tax = [&] {
        Item i;
        i.type = 10; // sales tax: not the customer's price of the work
        i.name = QStringLiteral("State Tax");
        i.postAccnt = sales;
        return write(gpItemList(), 11, i);
    }();
    ASSERT_GT(tax, 0);
    // The estimate comes to 864.00 with its tax, but the report must show 800.00, as the tax line
    // is not revenue from the work.
    estimate(kitchen, {{framing, 80000, 50000}, {tax, 6400, 0}});
    chargedLine(3, materials, lumber, kitchen, 42550);
    chargedLine(2, sales, 0, kitchen, 100000);
    chargedLine(2, sales, 0, bath, 30000);
    TEJReportDef* r = TEJReportOf(reportOf(open(815)));
    ASSERT_TRUE(r);
    ASSERT_EQ(r->reportDefType, kTEJJobEstimates);
    // Estimated cost, actual cost, cost difference, estimated revenue, actual revenue, revenue difference.
    const int32_t estCost = subColumn(r, 182), actCost = subColumn(r, 178), costDiff = subColumn(r, 184),
                  estRevenue = subColumn(r, 183), actRevenue = subColumn(r, 179),
                  revenueDiff = subColumn(r, 186);
    // The sub-column indexes are compared with 0 to 5, so this checks the order of the columns and
    // at the same time that all six are there.
    EXPECT_EQ(std::vector<int32_t>({estCost, actCost, costDiff, estRevenue, actRevenue, revenueDiff}),
              std::vector<int32_t>({0, 1, 2, 3, 4, 5}));
    const auto cell = [&](int16_t job, int32_t sub) {
        return Cents(GetBalFromArray(r, r->rowTree->index.at(size_t(job)), 0, sub));
    };
    const auto sums = postedSums(file(), "JOIN ZNAMES n ON n.Z_PK = l.ZNAMEMO", "n.ZRECNUM");
    EXPECT_EQ(cell(kitchen, estCost), 50000);
    EXPECT_EQ(cell(kitchen, estRevenue), 80000) << "the estimate's tax line is not revenue";
    EXPECT_EQ(cell(kitchen, actCost), sums.at({kitchen, 12}));
    EXPECT_EQ(cell(kitchen, actRevenue), -sums.at({kitchen, 10}));
    // Differences are actual less estimate: the cost is 74.50 below the estimate, and so negative,
    // while the revenue is 200.00 above it.
    EXPECT_EQ(cell(kitchen, costDiff), 42550 - 50000);
    EXPECT_EQ(cell(kitchen, revenueDiff), 100000 - 80000);
    EXPECT_EQ(cell(bath, actRevenue), -sums.at({bath, 10}));
    EXPECT_EQ(cell(bath, estRevenue), 0);
    widen(r);
    testsupport::SaveScreenshot(&main(), {}, screenshotPath("job_estimates_vs_actuals.png"), true);
    failShown();

    // The bath has no estimate to open.
    zoom(r, r->rowTree->index.at(size_t(bath)), estCost);
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].informativeText, QStringLiteral("There is no estimate for this job."));
    // The expected alert is taken off the list before the next step, so that the later check for
    // unexpected ones does not find it.
    alerts.shown.clear();
    // The kitchen's opens in the estimate window.
    zoom(r, r->rowTree->index.at(size_t(kitchen)), estRevenue);
    EXPECT_TRUE(centers::TransWindowController::windowOfKind(TFCompanyFileDoc::currentCompanyDoc(),
                                                             centers::TransKind::Estimate));
    failShown();

    // With only the cost percentage the difference it is made from stays, hidden, before it.
    r->costDiff = 0;
    r->costPct = 1;
    regenerate(r);
    ASSERT_TRUE(r->subColTree);
    EXPECT_EQ(subColumn(r, 184), 2);
    EXPECT_TRUE(r->subColTree->nodes[2].hidden);
    EXPECT_EQ(subColumn(r, 185), 3);
    EXPECT_EQ(subColumn(r, 183), 4);
    EXPECT_EQ(cell(kitchen, 4), 80000);
    failShown();
}

// The period the toolbar's dates give is the one the lines are read for: last year's range takes last
// year's lines only, as sqlite3 sums the lines of those days.
TEST_F(TimeReportsTest, JobProfitabilityReadsOnlyTheLinesOfItsPeriod) {
    const int16_t lumber = name("Timber Yard", kNameVendor, 2);
    const int16_t materials = account("Job Materials", 12);
    const DateType today = GetSystemDate();
    const auto year = int16_t(today.GetYear() - 1);
    // The middle of last year is well inside the typed range, so the result does not depend on how
    // the edges are treated.
    const DateType lastYear(15, 6, year);
    chargedLine(3, materials, lumber, kitchen, 40000);
    chargedLine(3, materials, lumber, kitchen, 7000, 0, lastYear);
    chargedLine(2, sales, 0, kitchen, 100000);
    chargedLine(2, sales, 0, kitchen, 25000, 0, lastYear);
    TEJReportDef* r = TEJReportOf(reportOf(open(813)));
    ASSERT_TRUE(r && r->toolbar);
    const int32_t cost = subColumn(r, 178), revenue = subColumn(r, 179);
    const auto cell = [&](int32_t sub) {
        return Cents(GetBalFromArray(r, r->rowTree->index.at(size_t(kitchen)), 0, sub));
    };
    const DateType from(1, 1, year), to(31, 12, year);
    // The bar's field 2 is the start of the range and field 3 its end. They are typed one after
    // the other, and leaving each field with Tab puts its date into force.
    for (const auto& [id, date] : {std::pair{int16_t(2), from}, std::pair{int16_t(3), to}}) {
        QLineEdit* line = testsupport::LineEditOf(ToolbarGetObj(r->toolbar.get(), id));
        ASSERT_TRUE(line) << id;
        // Selects the field in the form's own manager as well as giving the line edit Qt's focus,
        // so that the form knows which field is being left when Tab comes.
        FormMgrSelectObj(ToolbarGetMgr(r->toolbar.get()), id, kSelectForward, kFocusTypeMove);
        line->setFocus();
        line->selectAll();
        QTest::keyClicks(line, DateToNSString(date));
        QTest::keyClick(line, Qt::Key_Tab);
        turn();
    }
    // Checked before the figures, so that a date that was not accepted is told apart from lines
    // read for the wrong period.
    ASSERT_EQ(r->dateCrit.from, from);
    ASSERT_EQ(r->dateCrit.to, to);
    // sqlite3's sums of the kitchen's lines dated inside the range, by account type.
    QProcess p;
    // The file counts seconds from 1 January 2001 and Qt from 1970, so 978307200 is taken off both
    // dates. The upper bound is midnight of the last day plus 86400 seconds and is not included,
    // so the whole of 31 December counts.
    p.start(QStringLiteral("sqlite3"),
            {QStringLiteral("-readonly"), file(),
             QStringLiteral(
                 "SELECT a.ZTYPE, SUM(CAST(ROUND(CAST(l.ZAMOUNT AS REAL) * 100) AS INTEGER)) FROM "
                 "ZTARGS l JOIN ZACCOUNTS a ON a.Z_PK = l.ZACCNTMO JOIN ZNAMES n ON n.Z_PK = l.ZNAMEMO "
                 "JOIN ZMASTERS m ON m.Z_PK = l.ZMASTERMO WHERE n.ZRECNUM = %1 AND a.ZTYPE IN (10, 12) "
                 "AND m.ZDATE >= %2 AND m.ZDATE < %3 GROUP BY a.ZTYPE;")
                 .arg(kitchen)
                 .arg(DateToStore(from).toSecsSinceEpoch() - 978307200)
                 .arg(DateToStore(to).toSecsSinceEpoch() - 978307200 + 86400)});
    ASSERT_TRUE(p.waitForFinished(30000));
    std::map<int, int64_t> sums;
    for (const QByteArray& row : p.readAllStandardOutput().split('\n'))
        if (const QList<QByteArray> f = row.split('|'); f.size() == 2)
            sums[f[0].toInt()] = f[1].toLongLong();
    ASSERT_EQ(sums.size(), 2u) << p.readAllStandardError().toStdString();
    EXPECT_EQ(cell(cost), sums.at(12));
    EXPECT_EQ(cell(revenue), -sums.at(10));
    // The same cells again with figures known by hand. This catches a query and a report that are
    // wrong in the same way, such as both taking this year's 400.00 as well.
    EXPECT_EQ(cell(cost), 7000);
    EXPECT_EQ(cell(revenue), 25000);
    failShown();
}

TEST_F(TimeReportsTest, AProfitabilityCellOpensTheLinesBehindIt) {
    const int16_t lumber = name("Timber Yard", kNameVendor, 2);
    const int16_t materials = account("Job Materials", 12);
    chargedLine(3, materials, lumber, kitchen, 30000, framing);
    chargedLine(3, materials, lumber, kitchen, 1250, design);
    chargedLine(2, sales, 0, kitchen, 90000, framing);
    chargedLine(2, sales, 0, bath, 10000, design);
    // One case is one cell to open: the row and column chosen, and the detail expected with its
    // kind, its number of lines and its title.
    struct Case {
        int32_t command;
        int16_t report, detail;
        int16_t row; // a job or an item
        int16_t column;
        int16_t kind;
        uint32_t lines;
        const char* title;
    };
    const Case cases[] = {
        {813, kTEJJobProfit, kTEJJobDetail, kitchen, 179, 2, 1, "Actual Revenue Detail"},
        {813, kTEJJobProfit, kTEJJobDetail, kitchen, 178, 1, 2, "Actual Cost Detail"},
        {817, kTEJItemProfit, kTEJItemDetail, framing, 179, 2, 1, "Actual Revenue Detail"},
        {817, kTEJItemProfit, kTEJItemDetail, design, 180, 0, 2, "Revenue and Cost Detail"},
    };
    const auto byItem = postedSums(file(), "JOIN ZITEMS i ON i.Z_PK = l.ZITEMMO", "i.ZRECNUM");
    // Both sums are made once before the loop. The cases open reports and zoom but record nothing,
    // so the figures hold for all of them.
    const auto byJob = postedSums(file(), "JOIN ZNAMES n ON n.Z_PK = l.ZNAMEMO", "n.ZRECNUM");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        TEJReportDef* r = TEJReportOf(reportOf(open(c.command)));
        ASSERT_TRUE(r);
        ASSERT_EQ(r->reportDefType, c.report);
        if (c.report == kTEJItemProfit) {
            // The item rows against sqlite3's sums by item.
            const int32_t framingRow = r->rowTree->index.at(size_t(framing));
            // In this report sub-column 0 is the cost and 1 the revenue, with the revenue reversed
            // as in the job report.
            EXPECT_EQ(Cents(GetBalFromArray(r, framingRow, 0, 0)), byItem.at({framing, 12}));
            EXPECT_EQ(Cents(GetBalFromArray(r, framingRow, 0, 1)), -byItem.at({framing, 10}));
        }
        TEJReportDef* detail =
            TEJReportOf(zoom(r, r->rowTree->index.at(size_t(c.row)), subColumn(r, c.column)));
        ASSERT_TRUE(detail);
        ASSERT_EQ(detail->reportDefType, c.detail);
        EXPECT_EQ(detail->detailKind, c.kind);
        EXPECT_EQ(detail->format->texts[ReportFormat::kDefaultTitleText], QString::fromLatin1(c.title));
        // A row that is not in the tree is turned into -1, so the test stops at the next check
        // instead of reading a node that does not exist.
        const int32_t node = detail->rowTree->valid(detail->rowTree->index.at(size_t(c.row)))
                                 ? detail->rowTree->index.at(size_t(c.row))
                                 : -1;
        ASSERT_GE(node, 0);
        EXPECT_EQ(detail->rowTree->nodes[size_t(node)].txCount, c.lines);
        // The node's total against sqlite3's sum of the same lines, and the sign the kind shows it with:
        // a job's revenue reversed, its cost as stored; an item's revenue and its profit lines as stored.
        const auto& sums = c.report == kTEJJobProfit ? byJob : byItem;
        const auto sum = [&](int type) {
            // A missing group counts as zero. at() would throw for a row that has just income or
            // just expense lines.
            const auto it = sums.find({c.row, type});
            return it == sums.end() ? int64_t(0) : it->second;
        };
        // Kind 1 is the cost side, 2 the revenue and 0 both together. For design's profit that is
        // -10000 of income and 1250 of expense, -8750 in all, in stored signs.
        const int64_t expected = c.kind == 1 ? sum(12) : c.kind == 2 ? sum(10) : sum(10) + sum(12);
        EXPECT_EQ(Cents(GetBalFromArray(detail, node, 0, 0)), expected);
        // The two details reverse opposite kinds: the job detail all but its cost, the item detail
        // its cost alone. The stored total above is the same either way, so the sign needs a check
        // of its own.
        EXPECT_EQ(detail->negateAmounts, c.report == kTEJJobProfit ? c.kind != 1 : c.kind == 1);
        if (c.command == 813 && c.kind == 2) {
            widen(detail);
            testsupport::SaveScreenshot(&main(), {}, screenshotPath("job_detail_revenue.png"), true);
            // Its lines are transactions: the journal is the report manager's, which asks for a line.
            failShown();
            EXPECT_TRUE(TEJDoCommand(257, detail->window));
            ASSERT_EQ(alerts.shown.size(), 1u);
            EXPECT_EQ(alerts.shown[0].informativeText, GetIndNSString(2000, 431));
            // Cleared so that the expected alert does not make failShown() or a later case fail.
            alerts.shown.clear();
        }
        failShown();
    }
}

// The job summaries read their lines by the fields they declare: a field read but not declared would
// change a cell when the fields left unread start from odd values.
TEST_F(TimeReportsTest, TheJobSummariesReadOnlyTheLineFieldsTheyDeclare) {
    const int16_t lumber = name("Timber Yard", kNameVendor, 2);
    const int16_t materials = account("Job Materials", 12);
    chargedLine(3, materials, lumber, kitchen, 30000, framing);
    chargedLine(3, materials, kitchen, lumber, 4100, design); // charged through the payee
    chargedLine(2, sales, 0, kitchen, 90000, framing);
    chargedLine(2, sales, 0, bath, 10000, design);
    // A line with neither a name nor an item, so the path for lines that belong to no row is run
    // as well.
    chargedLine(2, sales, 0, 0, 700);
    // Flattens the whole report into one list, all rows by all sub-columns, so that a change in
    // any cell shows up in a single comparison.
    const auto cells = [](TEJReportDef* r) {
        std::vector<int64_t> out;
        for (int32_t row = 0; row < r->rowTree->count(); ++row)
            for (int32_t sub = 0; sub < r->subColTree->count(); ++sub)
                out.push_back(Cents(GetBalFromArray(r, row, 0, sub)));
        return out;
    };
    for (const int32_t command : {813, 817}) {
        TEJReportDef* r = TEJReportOf(reportOf(open(command)));
        ASSERT_TRUE(r && r->rowTree && r->subColTree) << command;
        const std::vector<int64_t> plain = cells(r);
        // Two reports full of zeros would be equal whatever was read, so at least one figure has
        // to be there before the comparison means anything.
        ASSERT_TRUE(std::any_of(plain.begin(), plain.end(), [](int64_t c) { return c != 0; })) << command;
        for (int check : {1, 2}) {
            // The setting is global, so it is on for the regeneration alone and put back to 0 at
            // once. Left on, it would affect what other code reads, including the report opened
            // next.
            LineFieldsCheck() = check;
            regenerate(r);
            LineFieldsCheck() = 0;
            EXPECT_EQ(cells(r), plain) << command << " check " << check;
        }
        failShown();
    }
}

TEST_F(TimeReportsTest, ModifyReportOfTheJobSummariesChoosesTheirColumns) {
    PrefGetPref()->setIsEstimatingActive(true);
    estimate(kitchen, {{framing, 80000, 50000}});
    chargedLine(2, sales, 0, kitchen, 100000);
    // Estimates vs. actuals: a difference needs both of its sides.
    TEJReportDef* r = TEJReportOf(reportOf(open(815)));
    ASSERT_TRUE(r);
    ASSERT_TRUE(withModalForm([&] { DoLayoutDialog(r); },
                              [&](FormWinType* form) {
                                  EXPECT_EQ(FormWinGetMgr(form)->formID, 630);
                                  EXPECT_TRUE(isEnabled(form, 642) && isChecked(form, 642));
                                  // Turns the actual cost off. The difference and the percentage
                                  // are made from it, so the dialog has to clear and disable both,
                                  // or the report would be asked for a column without one of its
                                  // sides.
                                  click(form, 640);
                                  EXPECT_FALSE(isEnabled(form, 642) || isEnabled(form, 643));
                                  EXPECT_FALSE(isChecked(form, 642));
                                  click(form, 645);
                                  auto* dialog = qobject_cast<QWidget*>(FormWinGetWindow(form));
                                  ASSERT_TRUE(dialog);
                                  turn();
                                  testsupport::SaveScreenshot(dialog, {},
                                                              screenshotPath("estimates_layout.png"), true);
                                  click(form, 51);
                              }));
    turn();
    EXPECT_EQ(r->actCost, 0);
    EXPECT_EQ(r->costDiff, 0);
    EXPECT_EQ(r->revenuePct, 1);
    EXPECT_EQ(r->datePickID, 1514) << "the report keeps its own date ranges";
    ASSERT_TRUE(r->subColTree);
    // The column that was turned off is still in the tree with a hidden mark, which is why
    // subColumn() finds it here.
    EXPECT_TRUE(r->subColTree->nodes[size_t(subColumn(r, 178))].hidden);
    const int32_t pct = subColumn(r, 187);
    ASSERT_GE(pct, 0);
    // Revenue 1,000.00 against 800.00 estimated: 25 % more (the engine keeps the fraction).
    EXPECT_NEAR(Bal2Double(GetBalFromArray(r, r->rowTree->index.at(size_t(kitchen)), 0, pct)), 0.25, 1e-6);

    // Profitability: the percentage column, and Cancel keeps the report as it was.
    TEJReportDef* profit = TEJReportOf(reportOf(open(813)));
    ASSERT_TRUE(profit);
    ASSERT_TRUE(withModalForm([&] { DoLayoutDialog(profit); },
                              [&](FormWinType* form) {
                                  EXPECT_EQ(FormWinGetMgr(form)->formID, 590);
                                  // Changes the actual revenue box and then cancels. The report's
                                  // own setting has to be still 1 afterwards, so the dialog must
                                  // not write to the report before OK.
                                  click(form, 641);
                                  click(form, 52);
                              }));
    EXPECT_EQ(profit->actRevenue, 1);
    ASSERT_TRUE(withModalForm([&] { DoLayoutDialog(profit); },
                              [&](FormWinType* form) {
                                  click(form, 647);
                                  click(form, 51);
                              }));
    turn();
    EXPECT_EQ(profit->profitPct, 1);
    // The percentage was not among the report's columns to begin with, so finding it shows that OK
    // both stored the choice and rebuilt the columns.
    EXPECT_GE(subColumn(profit, 187), 0);
    failShown();
}

TEST_F(TimeReportsTest, TheItemReportsOfOneJobAskForTheJob) {
    const int16_t lumber = name("Timber Yard", kNameVendor, 2);
    const int16_t materials = account("Job Materials", 12);
    chargedLine(3, materials, lumber, kitchen, 30000, framing);
    chargedLine(2, sales, 0, kitchen, 90000, framing);
    // The bath's payment is for the same item as the kitchen's, so the job chosen in the form is
    // all that tells the cases apart: 90000 for the kitchen, 100000 for the whole customer with
    // both jobs.
    chargedLine(2, sales, 0, bath, 10000, framing);
    struct Case {
        const char* typed; // into the job choice (empty: the first customer it offers); null: Cancel
        const char* title;
        int64_t framingRevenue;
    };
    const Case cases[] = {
        {"Harbour Cafe:Kitchen", "Job Profitability Detail for Harbour Cafe:Kitchen", 90000},
        {"", "Job Profitability Detail for Harbour Cafe", 100000},
        {nullptr, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title ? c.title : "cancelled");
        TFWindowRef window = nullptr;
        // The form comes up while the report is being opened, so open() returns after the form has
        // been answered, and window holds nothing until then.
        ASSERT_TRUE(withModalForm([&] { window = open(814); },
                                  [&](FormWinType* form) {
                                      EXPECT_EQ(FormWinGetMgr(form)->formID, 670);
                                      if (!c.typed) {
                                          click(form, 52);
                                          return;
                                      }
                                      if (*c.typed)
                                          type(form, 673, QString::fromLatin1(c.typed));
                                      click(form, 51);
                                  }));
        turn();
        TEJReportDef* r = c.typed ? TEJReportOf(reportOf(window)) : nullptr;
        if (!c.typed) {
            // Cancelling gives up the report altogether; there is no default job to fall back on.
            EXPECT_FALSE(window) << "no report without a job";
            continue;
        }
        ASSERT_TRUE(r);
        ASSERT_EQ(r->reportDefType, kTEJJobProfitDetail);
        EXPECT_EQ(r->format->texts[ReportFormat::kDefaultTitleText].toStdString(), c.title);
        EXPECT_EQ(Cents(GetBalFromArray(r, r->rowTree->index.at(size_t(framing)), 0, 1)), c.framingRevenue);
        // Every customer, as a memorized report may hold it.
        EdListCritType all;
        all.crit = 3;
        // Calls the title function directly, because the form in this test does not offer a choice
        // of all customers. The existing report just serves to take the title.
        SetItemProfEstRptTitle(all, r);
        EXPECT_EQ(r->format->texts[ReportFormat::kDefaultTitleText],
                  QStringLiteral("Job Profitability Detail for All Customers"));
        // Closed before the next case, so that the next command starts from no open report and has
        // to ask again.
        WinClose(window);
        turn();
    }
    failShown();
}

TEST_F(TimeReportsTest, FiltersOpensTheFiltersOfTheReportsKind) {
    PrefGetPref()->setIsEstimatingActive(true);
    // The pairs cover three groups of filters. Two job reports next to each other differ: the one
    // with estimates has the time standard group, profitability the standard one.
    for (const auto& [command, group] :
         {std::pair{809, reports::kFiltersTime}, std::pair{811, reports::kFiltersTime},
          std::pair{815, reports::kFiltersTimeStandard}, std::pair{813, reports::kFiltersStandard}}) {
        SCOPED_TRACE(command);
        ReportDefType* r = reportOf(open(command));
        ASSERT_TRUE(r);
        reports::OpenReportFilters(r);
        turn();
        ASSERT_NE(reports::ReportFiltersWindowController::current(), nullptr);
        EXPECT_EQ(reports::ReportFiltersWindowController::current()->reportFiltersGroup(), group);
        // current() is the window last opened, so it is closed after each report. Otherwise the
        // next check could read the group of the report before.
        reports::ReportFiltersWindowController::current()->close();
        turn();
    }
    failShown();
}

TEST_F(TimeReportsTest, AJobTypesQuickReportListsTheLinesOfItsCustomersAndJobs) {
    JobTypeDisk type;
    type.name = QStringLiteral("Residential");
    const int16_t residential = write(gpJobTypeList(), 0, type);
    ASSERT_GT(residential, 0);
    // Written out instead of using job(), because this job needs a job type as well. The kitchen
    // has none and has to stay out of the report.
    Name n(kNameCustomer);
    n.name = QStringLiteral("Porch");
    n.parent = cafe;
    n.subLevel = 1;
    n.jobType = residential;
    const int16_t porch = write(gpNameList(), 1, n);
    ASSERT_GT(porch, 0);
    chargedLine(2, sales, 0, porch, 50000);
    chargedLine(2, sales, 0, porch, 7000);
    chargedLine(2, sales, 0, kitchen, 30000);
    // Lists > Job Type List, Residential, QuickReport.
    ASSERT_TRUE(DoMenuCommand(922, nullptr));
    turn();
    centers::SimpleListWindowController* w = nullptr;
    // The document lists windows of many kinds, so each is tested for being a simple list window
    // and for showing the job type list.
    for (WindowControllerInfo* c : TFCompanyFileDoc::currentCompanyDoc()->windowControllers())
        if (auto* s = dynamic_cast<centers::SimpleListWindowController*>(c);
            s && s->kind().listId == kJobTypesListID)
            w = s;
    ASSERT_TRUE(w);
    // Looks for the entry by its exact displayed text and takes the first hit. value(0) gives an
    // invalid index when there is none, which the next check catches.
    const QModelIndex row = w->model()
                                ->match(w->model()->index(0, 0), Qt::DisplayRole,
                                        QStringLiteral("Residential"), 1, Qt::MatchExactly)
                                .value(0);
    ASSERT_TRUE(row.isValid());
    // Clicks the entry so that it is the selected one; the menu command works on the selection.
    QTest::mouseClick(w->outline()->viewport(), Qt::LeftButton, {}, w->outline()->visualRect(row).center());
    // The menu is told that it is opening before the command is looked up, as its entries may be
    // made or enabled at that moment.
    Q_EMIT w->actionMenu()->aboutToShow();
    QAction* quick = w->actionMenu()->findChild<QAction*>(QStringLiteral("command209"));
    ASSERT_TRUE(quick);
    quick->trigger();
    Q_EMIT w->actionMenu()->aboutToHide();
    turn();
    ReportDefType* r = reportOf(frontReport());
    ASSERT_TRUE(r);
    ASSERT_EQ(r->reportDefType, kTEJJobTypeGlance);
    EXPECT_EQ(r->critEdit->jobType, residential);
    const auto sums = postedSums(file(), "JOIN ZNAMES n ON n.Z_PK = l.ZNAMEMO", "n.ZRECNUM");
    // In this report the rows are indexed by job type, so the type's number is looked up and not a
    // name's.
    const int32_t node = r->rowTree->index.at(size_t(residential));
    ASSERT_GE(node, 0);
    EXPECT_EQ(r->rowTree->nodes[size_t(node)].txCount, 2u) << "the porch's two lines, not the kitchen's";
    // The amount keeps the sign of the stored income lines, so the sum is not reversed here: both
    // give -57000 for the two lines of 500.00 and 70.00.
    EXPECT_EQ(Cents(GetBalFromArray(r, node, kTxSlotAmount, 0)), sums.at({porch, 10}));
    failShown();
}

TEST_F(TimeReportsTest, TheTimeDetailsLayoutShowsColumnsOnOkAndPutsThemBackOnCancel) {
    activity(dana, kitchen, framing, hours(3), kTActBilled);
    TEJReportDef* r = openTimeReport(811);
    ASSERT_TRUE(r);
    const auto noteShown = [&] { return r->transDict->entries[9].visible; };
    ASSERT_FALSE(noteShown());
    // The row of the note column (id 10), pressed once: shown at once, put back by Cancel.
    const auto pressNote = [](FormWinType* form) {
        // The form carries its working state in its data and the report in its reference value.
        // The press goes through the same function as a click in the column list.
        auto& edit = *static_cast<TxLayoutEdit*>(FormWinGetData(form).ptr);
        auto* report = static_cast<ReportDefType*>(FormWinGetRefCon(form));
        // The rows of the list are mapped to dictionary entries, so the note is found by its
        // column id and not by a fixed row.
        for (int32_t row = 0; row < edit.mapCount; ++row)
            if (const TransDictEntry* e = TxLayoutEntryOfRow(report, edit, row); e && e->colID == 10) {
                EXPECT_EQ(TxLayoutRowTitle(report, edit, row), GetIndNSString(346, 10))
                    << "the time columns' title";
                ClickInTxLayoutColumnList(form, row, true);
                return true;
            }
        return false;
    };
    // Cancel comes first and OK second. The second pass needs the column hidden again for its
    // press to show it, so it also depends on Cancel having put it back.
    for (const int16_t button : {52, 51}) {
        SCOPED_TRACE(button);
        ASSERT_TRUE(withModalForm([&] { DoLayoutDialog(r); },
                                  [&](FormWinType* form) {
                                      EXPECT_EQ(FormWinGetMgr(form)->formID, 640);
                                      EXPECT_TRUE(pressNote(form));
                                      // The report's own dictionary changes as soon as the row is
                                      // pressed, before OK. Cancel therefore has to restore the
                                      // earlier state and cannot just discard a copy.
                                      EXPECT_TRUE(noteShown());
                                      if (button == 51) {
                                          turn();
                                          testsupport::SaveScreenshot(
                                              qobject_cast<QWidget*>(FormWinGetWindow(form)), {},
                                              screenshotPath("time_detail_layout.png"), true);
                                      }
                                      click(form, button);
                                  }));
        turn();
        EXPECT_EQ(noteShown(), button == 51);
    }
    ASSERT_TRUE(r->memTxDict);
    EXPECT_TRUE(r->memTxDict->entries[9].visible) << "kept with the report's settings";
    failShown();
}

// Last year has 5 billed and 1 billable hours, and 2 more lie three years back. Those 2 belong to
// neither group, so they show whether the previous year means exactly one year or everything
// earlier.
TEST_F(TimeReportsTest, PreviousYearColumnsSetLastYearsHoursBesideThisYears) {
    activity(dana, kitchen, framing, hours(3), kTActBilled);
    activity(dana, kitchen, framing, hours(5), kTActBilled, 1);
    activity(ravi, kitchen, design, hours(1), kTActBillable, 1);
    activity(ravi, kitchen, design, hours(2), kTActBillable, 3);
    struct Case {
        const char* what;
        int16_t dateRange; // row of the dates pop-up: 0 all dates, -1 as the report opens
        bool columns;
    };
    for (const Case& c : {Case{"year to date", -1, true}, Case{"all dates", 0, false}}) {
        SCOPED_TRACE(c.what);
        TEJReportDef* r = openTimeReport(809);
        ASSERT_TRUE(r);
        ASSERT_TRUE(withModalForm([&] { DoLayoutDialog(r); },
                                  [&](FormWinType* form) {
                                      choose(form, 634, 0);
                                      // Row 0 of the dates is a real choice, all dates, so -1
                                      // marks the case that leaves the report's own range alone.
                                      if (c.dateRange >= 0)
                                          choose(form, 2001, c.dateRange);
                                      click(form, 630);
                                      click(form, 2007);
                                      click(form, 2008);
                                      click(form, 51);
                                  }));
        turn();
        const int32_t k = row(r, kTEJJobRow, kitchen);
        ASSERT_GE(k, 0);
        const int32_t lastYear = subColumn(r, kSubPrevYear), diff = subColumn(r, kSubDifference);
        if (!c.columns) {
            // A range without a start has no year before it, so the columns are left out although
            // both boxes were clicked. The one total then takes in all four activities, 3 + 5 + 1
            // + 2 hours.
            EXPECT_EQ(lastYear, -1) << "no previous year of all dates";
            EXPECT_EQ(shown(r, k, subColumn(r, kSubAmount)), 1100);
            continue;
        }
        ASSERT_TRUE(lastYear >= 0 && diff >= 0);
        EXPECT_EQ(shown(r, k, subColumn(r, kSubAmount)), 300);
        EXPECT_EQ(shown(r, k, subColumn(r, kTEJBilledCol)), 300);
        // Last year's billed hours in their own column; the activity of three years ago in neither.
        EXPECT_EQ(shown(r, k, lastYear), 600);
        // The previous year's columns have the type of this year's plus 8, so billed time of last
        // year is found apart from this year's. It is 500, since the other hour of last year was
        // not billed.
        EXPECT_EQ(shown(r, k, subColumn(r, kTEJBilledCol + 8)), 500);
        // This year less last year, so fewer hours than last year give a negative figure, -300.
        EXPECT_EQ(shown(r, k, diff), 300 - 600);
        widen(r);
        testsupport::SaveScreenshot(&main(), {}, screenshotPath("time_by_job_previous_year.png"), true);
        // Last year's billed cell opens the time detail of last year's billed hours.
        TEJReportDef* detail = TEJReportOf(zoom(r, k, subColumn(r, kTEJBilledCol + 8)));
        ASSERT_TRUE(detail);
        ASSERT_EQ(detail->reportDefType, kTEJTimeDetail);
        // The 5 billed hours of last year alone. If the detail took over the column but not its
        // period, it would show this year's 3 hours.
        EXPECT_EQ(hundredths(GetBalFromArray(detail, 0, 0, 0)), 500);
        failShown();
    }
}

TEST_F(TimeReportsTest, ADateTypedInTheTimeSummarysBarMakesTheRangeCustomAndRegenerates) {
    activity(dana, kitchen, framing, hours(3), kTActBilled);
    activity(dana, kitchen, framing, hours(5), kTActBilled, 1);
    TEJReportDef* r = openTimeReport(809);
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->toolbar);
    const int32_t k = row(r, kTEJJobRow, kitchen);
    ASSERT_GE(k, 0);
    EXPECT_EQ(shown(r, k, 0), 300) << "this year to date";
    // From the first of last year: the custom range, and last year's hours at once.
    DateType from = GetSystemDate();
    // Starting on 1 January of last year takes in the activity of one year ago on whatever day the
    // test runs.
    from.Set(1, 1, from.GetYear() - 1);
    QLineEdit* line = testsupport::LineEditOf(ToolbarGetObj(r->toolbar.get(), 2));
    ASSERT_TRUE(line);
    // The form's manager and Qt both have to regard the field as the active one before the typing
    // starts, so that Tab commits the date.
    FormMgrSelectObj(ToolbarGetMgr(r->toolbar.get()), 2, kSelectForward, kFocusTypeMove);
    line->setFocus();
    line->selectAll();
    QTest::keyClicks(line, DateToNSString(from));
    QTest::keyClick(line, Qt::Key_Tab);
    turn();
    EXPECT_EQ(r->dateCrit.code, kDTCritCustom);
    EXPECT_EQ(r->dateCrit.from, from);
    // The row is looked up again because the regeneration made a new tree, and the index found
    // before belongs to the old one. 300 of this year and 500 of last year make 800.
    EXPECT_EQ(shown(r, row(r, kTEJJobRow, kitchen), 0), 800);
    failShown();
}

TEST_F(TimeReportsTest, AnItemsEstimatedCostOpensItsEstimateLinesWithTheirCostTotals) {
    PrefGetPref()->setIsEstimatingActive(true);
    estimate(kitchen, {{framing, 80000, 50000}, {design, 20000, 12000}});
    estimate(bath, {{framing, 30000, 21000}});
    // An actual sale of the same item that must stay out of the detail of estimated costs. With it
    // the detail would have three lines instead of two.
    chargedLine(2, sales, 0, kitchen, 90000, framing);
    TEJReportDef* r = TEJReportOf(reportOf(open(818)));
    ASSERT_TRUE(r);
    ASSERT_EQ(r->reportDefType, kTEJItemEstimates);
    const int32_t framingRow = r->rowTree->index.at(size_t(framing));
    // Framing is on both estimates: costs of 50000 and 21000 make 71000, and prices of 80000 and
    // 30000 make 110000. The design line belongs to another row.
    EXPECT_EQ(Cents(GetBalFromArray(r, framingRow, 0, subColumn(r, 182))), 71000);
    EXPECT_EQ(Cents(GetBalFromArray(r, framingRow, 0, subColumn(r, 183))), 110000);
    TEJReportDef* detail = TEJReportOf(zoom(r, framingRow, subColumn(r, 182)));
    ASSERT_TRUE(detail);
    ASSERT_EQ(detail->reportDefType, kTEJItemDetail);
    EXPECT_EQ(detail->detailKind, 3);
    // The same estimate lines carry a price and a cost, so this flag decides which of the two the
    // detail adds up. With the price, the total would be 110000.
    EXPECT_TRUE(detail->useNominalTotal) << "the lines' cost totals";
    const int32_t node = detail->rowTree->index.at(size_t(framing));
    ASSERT_GE(node, 0);
    EXPECT_EQ(detail->rowTree->nodes[size_t(node)].txCount, 2u) << "the two estimate lines, not the invoice";
    // Compared without its sign, because the point here is which amounts are added up; the signs
    // of the detail kinds have a test of their own.
    EXPECT_EQ(std::llabs(Cents(GetBalFromArray(detail, node, kTxSlotAmount, 0))), 71000);
    failShown();
}

TEST_F(TimeReportsTest, ARestoredDetailTakesItsKindsEffectsAgain) {
    struct Case {
        int16_t report, kind;
        bool negated, estimatesOnly;
    };
    // The sign rule differs between the two reports: the job detail leaves just its cost kind
    // unreversed, the item detail reverses just that kind. The estimate kinds, 4 for the job and 3
    // for the item, also limit the report to estimates.
    const Case cases[] = {
        {kTEJJobDetail, 1, false, false}, {kTEJJobDetail, 2, true, false},   {kTEJJobDetail, 4, true, true},
        {kTEJItemDetail, 1, true, false}, {kTEJItemDetail, 2, false, false}, {kTEJItemDetail, 3, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.report << " kind " << c.kind);
        TEJReportDef made;
        made.reportDefType = c.report;
        made.critEdit = TCritEditNew();
        // The kind is the one setting made here; the sign and the limit to estimates are left
        // alone. That both are right afterwards shows that the restore works them out from the
        // kind.
        made.detailKind = c.kind;
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(BuildTMMemorizeBuf(made, bytes, kByteOrderLittle));
        TEJReportDef back;
        back.reportDefType = c.report;
        back.critEdit = TCritEditNew();
        ASSERT_TRUE(UseTMMemorizeBuf(back, bytes, kByteOrderLittle));
        EXPECT_EQ(back.detailKind, c.kind);
        EXPECT_EQ(back.negateAmounts, c.negated);
        EXPECT_EQ(uint32_t(back.critEdit->viewMask) == kEstimatesOnlyMask, c.estimatesOnly);
    }
}

TEST_F(TimeReportsTest, EachComparisonGroupGetsTheEstimateHoursOfItsOwnDates) {
    PrefGetPref()->setIsEstimatingActive(true);
    activity(dana, kitchen, framing, hours(3), kTActBilled);
    estimate(kitchen, {{framing, 80000, 50000}});
    // The same estimate again, but dated a year back, so that each of the two periods has one of
    // its own.
    estimate(kitchen, {{framing, 20000, 10000}}, 1);
    // The helper's estimate lines are one hour each.
    TEJReportDef* r = openTimeReport(809);
    ASSERT_TRUE(r);
    ASSERT_TRUE(withModalForm([&] { DoLayoutDialog(r); },
                              [&](FormWinType* form) {
                                  click(form, 633);
                                  click(form, 2007);
                                  click(form, 51);
                              }));
    turn();
    // The item row is looked up below the kitchen's row, because estimate hours are entered at the
    // lowest level of this format.
    const int32_t f = row(r, kTEJItemRow, framing, row(r, kTEJJobRow, kitchen));
    ASSERT_GE(f, 0);
    const int32_t now = subColumn(r, kTEJEstimateCol), lastYear = subColumn(r, kTEJEstimateCol + 8);
    ASSERT_TRUE(now >= 0 && lastYear > now);
    // One hour in each column. If both estimates were counted for both periods, each of the two
    // would show 200.
    EXPECT_EQ(shown(r, f, now), 100);
    EXPECT_EQ(shown(r, f, lastYear), 100);
    EXPECT_EQ(shown(r, f, subColumn(r, kSubPrevYear)), 0) << "estimates are no hours worked";
    failShown();
}

namespace {

// Records a transaction of the view dated today: the source line and one line per {account, cents, item,
// quantity}, every line of the name.
void recordOf(int16_t view, int16_t name,
              const std::vector<std::tuple<int16_t, int64_t, int16_t, double>>& lines) {
    auto connection = store::TFCoreDataAccessHelper::newEditConnection();
    std::unique_ptr<TEditType> e = NewTEditType();
    e->view = e->oldView = view;
    TransType& t = *e->newT;
    t.date = GetSystemDate();
    // The list includes the source line but the count asked for does not, so one is taken off. The
    // list must have at least one entry, and its amounts, with their signs, must add up to zero.
    ASSERT_TRUE(t.SetTotTargets(int16_t(lines.size() - 1)));
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto& [accnt, cents, item, quantity] = lines[i];
        Target& l = t.targs[i];
        l.accnt = accnt;
        l.amount = Money(cents);
        l.name = name;
        l.item = item;
        // A quantity of 0 means that the line has none, as on the bank or receivables line, and
        // the field keeps its initial value.
        if (quantity != 0)
            l.quantity = Double2Bal(quantity, kBalQty, false);
    }
    t.numAccntTargs = uint16_t(lines.size() - 1);
    ASSERT_GT(RecordTrans(*connection, *e, false), 0);
    programtest::turn();
}

// The amounts of the detail's lines under the row of the entry, as shown, sorted.
std::vector<int64_t> DetailLines(ReportDefType* report, int16_t entry) {
    std::vector<int64_t> out;
    const NodeTreeType& rows = *report->rowTree;
    // An entry beyond the index or without a row gives an empty list, so the comparison in the
    // test fails with readable values instead of reading outside the tree.
    if (size_t(entry) >= rows.index.size() || rows.index[size_t(entry)] < 0)
        return out;
    const Node& n = rows.nodes[size_t(rows.index[size_t(entry)])];
    for (int32_t i = 0; i < int32_t(n.txCount); ++i) {
        TransFill fill;
        fill.nodeId = n.index;
        fill.lineIndex = i;
        TransLine line;
        // Fetches each line the way the report does when it draws it, so the amounts have the
        // report's signs and include lines it derives itself.
        EXPECT_TRUE(FillInTransLine(report->tree.get(), fill, line));
        const TransCell* amount = line.cell(30);
        // A line without an amount cell is entered as 0, so it still counts as a line and cannot
        // go unnoticed.
        out.push_back(amount ? Cents(amount->bal) : 0);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// An invoice of the kitchen sells three tiles bought at 4.00 and an hour of design. The revenue details
// list the invoice's lines and the tiles' cost side, never their asset side; filtered to the sales
// account, the job detail keeps its kind's signs, while the item detail's signs follow its filters.
TEST_F(TimeReportsTest, TheDetailsLeaveOutTheAssetSideAndOnlyTheItemDetailReadsItsFiltersSigns) {
    const int16_t asset = account("Inventory Asset", 2), cogs = account("Cost of Goods Sold", 11);
    const int16_t fees = account("Design Fees", 10);
    Item i;
    i.type = 1;
    i.name = QStringLiteral("Tile");
    i.postAccnt = sales;
    i.invAccnt = asset;
    i.cogsAccnt = cogs;
    const int16_t tile = write(gpItemList(), 2, i);
    ASSERT_GT(tile, 0);
    const int16_t lumber = name("Timber Yard", kNameVendor, 2);
    // Ten tiles bought for 40.00, so one costs 4.00. The purchase has to be recorded before the
    // invoice, which takes its cost from the stock.
    recordOf(3, lumber, {{checking, -4000, 0, 0}, {asset, 4000, tile, 10}});
    auto c = store::TFCoreDataAccessHelper::newEditConnection();
    const int16_t receivables = int16_t(FindSpecialAccnt(*c, 2, true));
    // The income accounts differ, sales for the tiles and fees for the design. That lets the
    // filter on one account further down separate the two lines of the same invoice.
    recordOf(4, kitchen, {{receivables, 8000, 0, 0}, {sales, -3000, tile, -3}, {fees, -5000, design, -1}});

    // sqlite3: the kitchen's income lines and the tiles' stored cost.
    QProcess p;
    // The cost of the goods is stored on the income line itself and has no line of its own in the
    // file. Both amounts are multiplied by -100 to become positive cents, and ifnull gives the
    // design line, which has no stock, a cost of 0.
    p.start(QStringLiteral("sqlite3"),
            {QStringLiteral("-readonly"), file(),
             QStringLiteral(
                 "SELECT a.ZRECNUM, CAST(ROUND(-100 * l.ZAMOUNT) AS INTEGER), CAST(ROUND(-100 * "
                 "ifnull(l.ZCOGSAMOUNT, 0)) AS INTEGER) FROM ZTARGS l JOIN ZACCOUNTS a ON a.Z_PK = "
                 "l.ZACCNTMO JOIN ZNAMES n ON n.Z_PK = l.ZNAMEMO WHERE a.ZTYPE = 10 AND n.ZRECNUM = %1 "
                 "ORDER BY a.ZRECNUM;")
                 .arg(kitchen)});
    ASSERT_TRUE(p.waitForFinished(30000));
    std::map<int, std::pair<int64_t, int64_t>> income; // account: revenue, cost
    for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
        if (const QList<QByteArray> f = line.split('|'); f.size() == 3)
            income[f[0].toInt()] = {f[1].toLongLong(), f[2].toLongLong()};
    ASSERT_EQ(income.size(), 2u);
    const int64_t tileCost = income.at(sales).second;
    // Three tiles at 4.00. Checked here so that a wrong cost is seen before the lines of the
    // details are compared with it.
    ASSERT_EQ(tileCost, 1200);

    struct Case {
        int32_t command;
        int16_t row;
        bool filtersSetSign;
    };
    for (const Case& k : {Case{813, kitchen, false}, Case{817, tile, true}}) {
        SCOPED_TRACE(k.command);
        TEJReportDef* r = TEJReportOf(reportOf(open(k.command)));
        ASSERT_TRUE(r);
        const int32_t row = r->rowTree->index.at(size_t(k.row));
        // The job row has both income lines, 3000 and 5000, while the row of the tile has the 3000
        // of its own sales.
        const int64_t revenue =
            k.command == 813 ? income.at(sales).first + income.at(fees).first : income.at(sales).first;
        EXPECT_EQ(Cents(GetBalFromArray(r, row, 0, subColumn(r, 179))), revenue);
        ReportDefType* detail = zoom(r, row, subColumn(r, 179));
        ASSERT_TRUE(detail && TEJReportOf(detail)->detailKind == 2);
        // The income lines and the tiles' cost side (a derived line of kind 3); no asset side.
        std::vector<int64_t> expected{income.at(sales).first, tileCost};
        if (k.command == 813)
            expected.push_back(income.at(fees).first);
        std::sort(expected.begin(), expected.end());
        std::vector<int64_t> shown = DetailLines(detail, k.row);
        // The cost side may have the opposite sign to the revenue, so this step compares sizes
        // alone: 1200, 3000 and 5000 for the job, 1200 and 3000 for the item. An asset line would
        // be one amount too many.
        for (int64_t& cents : shown)
            cents = std::abs(cents);
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, expected);

        // The sales account alone, through the Filters window's account row.
        reports::OpenReportFilters(detail);
        turn();
        reports::ReportFiltersWindowController* filters = reports::ReportFiltersWindowController::current();
        ASSERT_TRUE(filters);
        // A function and not a stored number, because the rows can be arranged anew once the
        // filter is switched on. It is asked again for the editor.
        const auto accountRow = [filters] {
            for (size_t n = 0; n < filters->arrangedRows().size(); ++n)
                if (filters->arrangedRows()[n]->filterType() == 8) // Account
                    return int(n);
            return -1;
        };
        ASSERT_GE(accountRow(), 0);
        // Switches the account filter on first; its editor is fetched after the turn that follows.
        filters->rowsView()->rowSwitch(accountRow())->click();
        turn();
        auto* editor = dynamic_cast<reports::EdListFilterEditor*>(filters->rowsView()->editor(accountRow()));
        ASSERT_TRUE(editor);
        QLineEdit* line = editor->comboBox();
        line->setFocus();
        line->selectAll();
        QTest::keyClicks(line, QStringLiteral("Sales"));
        turn();
        QTest::mouseClick(filters->applyButton(), Qt::LeftButton);
        turn();
        filters->close();
        turn();
        // The account's number after the fixed choices, which shows that the typed name was taken
        // as the Sales account and not as one of those choices.
        ASSERT_EQ(detail->critEdit->accntCrit.crit, sales + EdListCritFixedCount(gpAccntList(), 0) - 1);
        EXPECT_EQ(detail->format->flags[ReportFormat::kFlipSign], k.filtersSetSign);
        // The job detail's sales line keeps its kind's sign: revenue shown as earned.
        if (k.command == 813) {
            // The cost line has gone with the filter, as it belongs to another account, and just
            // the tiles' 3000 are left. No sign is removed here: the amount has to be positive as
            // it is.
            EXPECT_EQ(DetailLines(detail, k.row), std::vector<int64_t>{income.at(sales).first});
        }
    }
    failShown();
}

} // namespace
