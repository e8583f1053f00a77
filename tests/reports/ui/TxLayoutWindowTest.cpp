// The transaction reports' modify dialogs from the program's start-up: the general ledger's Modify Report
// button brings up its dialog, whose column list is driven by clicks and drags; accepted changes re-lay the
// report out or make it again; the total-by, collections and per-kind dialogs by their controls.

#include "ModifyDialogSupport.h"
#include "ReportWindowFixture.h"

#include "controls/FOList.h"
#include "controls/FOPick.h"
#include "core/base/CarbonResourceMgr.h"
#include "entries/DefineCustomFields.h"
#include "forms/FormMgr.h"
#include "forms/FormWin.h"
#include "forms/ListObj.h"
#include "forms/PickList.h"
#include "reports/axes/ReportToolbarEdit.h"
#include "reports/center/SmryLayout.h"
#include "reports/center/TxLayout.h"
#include "reports/engine/ReportUtil.h"
#include "reports/kinds/TransReports.h"
#include "reports/kinds/TxColumns.h"
#include "support/FormEngineUI.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/txlist/IncomeTax.h"
#include "transactions/txlist/TCrit.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QTimer>

namespace {

// These two are command numbers handed to open(), not the kinds kept in reportDefType. The ageing
// detail opens by 184, for example, while its reportDefType is 13.
constexpr int16_t kGeneralLedger = 215;
constexpr int16_t kAgingDetail = 184;
// A colID of the transaction dictionary, not a row of the list. It is kept apart from the other
// columns because showing it before its balances are worked out makes the report read its lines
// again.
constexpr int16_t kOpenBalanceColumn = 25;

// The static helpers look straight into the open dialog's edit record and the report's dictionary,
// so a test can drive the real controls and compare the state behind them after each click.
class TxLayoutWindowTest : public ReportWindowTest {
public:
    // Set by the typed-date case and compared with the report once all the cases have run. It is
    // public because that case reaches it through a plain TxLayoutWindowTest pointer, and C++ does
    // not let a derived test class use a protected member that way.
    DateType typedTo;

protected:
    // Null when the window is not a widget or has no button of that object name. The tests click
    // the result without a check, so the name must match the toolbar's.
    static QAbstractButton* button(TFWindowRef window, const char* name) {
        QWidget* w = qobject_cast<QWidget*>(window);
        return w ? w->findChild<QAbstractButton*>(QString::fromLatin1(name)) : nullptr;
    }
    // A reference to the dialog's live record, not a copy: mapCount and the date criteria read
    // through it follow the controls as they are worked. It is valid only for a form whose data is
    // a TxLayoutEdit, and only while that dialog is open.
    static TxLayoutEdit& editOf(FormWinType* form) {
        return *static_cast<TxLayoutEdit*>(FormWinGetData(form).ptr);
    }
    static ReportDefType* reportOfDialog(FormWinType* form) {
        return static_cast<ReportDefType*>(FormWinGetRefCon(form));
    }
    // The collections dialog keeps its columns under another object number and passes it here. The
    // result is null when the object is missing or is not a list.
    static FOList* listOf(FormWinType* form, int16_t id = kTxColumnsObj) {
        return dynamic_cast<FOList*>(FormWinGetObj(form, id));
    }
    // The list row that shows the dictionary column, or -1.
    static int32_t rowOf(FormWinType* form, int16_t columnID) {
        // List rows and dictionary entries are numbered separately, since the list leaves out
        // columns that are not on offer. Each row is therefore mapped to its entry and compared by
        // colID. The paid column, 57, gives -1 on accrual for this reason.
        const TxLayoutEdit& edit = editOf(form);
        for (int32_t row = 0; row < edit.mapCount; ++row)
            if (const TransDictEntry* e = TxLayoutEntryOfRow(reportOfDialog(form), edit, row);
                e && e->colID == columnID)
                return row;
        return -1;
    }
    // Flags in dictionary order, so two snapshots of one report can be compared position by
    // position.
    static std::vector<bool> visibility(const ReportDefType* report) {
        std::vector<bool> out;
        for (const TransDictEntry& e : report->transDict->entries)
            out.push_back(e.visible);
        return out;
    }
    // The alert shows the report warning of the index.
    static bool says(const AlertRequest& shown, uint16_t index) {
        // The text may stand in either part of the alert, so both are compared, and only a whole
        // match counts.
        const QString text = GetIndNSString(25000, index);
        return shown.message == text || shown.informativeText == text;
    }
    // The first hidden column of the list other than the open balance, or 0.
    static int16_t firstHidden(FormWinType* form) {
        // The search begins at row 1, so the lead row is never the answer. The open balance is
        // passed over because showing it would force a new read and spoil a test that expects
        // none.
        const TxLayoutEdit& edit = editOf(form);
        for (int32_t row = 1; row < edit.mapCount; ++row) {
            const TransDictEntry* e = TxLayoutEntryOfRow(reportOfDialog(form), edit, row);
            if (!e->visible && e->colID != kOpenBalanceColumn)
                return e->colID;
        }
        return 0;
    }
    // Reads the report's dictionary, not the drawn window. A column the dictionary lacks gives
    // false, the same as a hidden one.
    static bool shown(ReportDefType* report, int16_t columnID) {
        for (const TransDictEntry& e : report->transDict->entries)
            if (e.colID == columnID)
                return e.visible;
        return false;
    }
    // The point of a row in the list's view, the row scrolled into sight first as the user would.
    static QPoint rowPoint(FOList* list, int32_t row) {
        // The scroll distance is relative to the top visible row: with row 3 on top, row 12
        // scrolls by 9 and row 1 by -2. Pending events are run before the rectangle is read, so
        // that the point matches the list after scrolling.
        ListObj& l = *list->listObj();
        if (!ListItemIsVisible(l, row))
            ListScrollRows(l, row - ListTopVisibleItem(l));
        QApplication::processEvents();
        EXPECT_NE(ListItemIsVisible(l, row), 0) << row;
        // Mouse events take positions inside the widget, so the frame's corner is taken off. A row
        // centred at (50, 120) in a frame starting at (10, 100) is clicked at (40, 20).
        return (ListItemToRect(l, row, 1, true).center() - list->frameRect().topLeft()).toPoint();
    }
    static QWidget* viewOf(FOList* list) { return qobject_cast<QWidget*>(list->viewer()); }
    static void clickRow(FOList* list, int32_t row) {
        // Catches the -1 that rowOf gives for a column not on offer. The assertion leaves this
        // helper only; the calling test runs on with the failure recorded.
        ASSERT_GE(row, 0);
        QTest::mouseClick(viewOf(list), Qt::LeftButton, {}, rowPoint(list, row));
        QApplication::processEvents();
    }
    // A press on the first row held while the pointer passes the others, released on the last.
    static void dragRows(FOList* list, int32_t first, int32_t last) {
        // The rows are passed downwards one by one, so the last must lie below the first.
        ASSERT_LT(first, last);
        QWidget* view = viewOf(list);
        QTest::mousePress(view, Qt::LeftButton, {}, rowPoint(list, first));
        // One move for each row, so that the list sees the pointer on all of them. A single jump
        // to the last row would test only the end of the drag.
        for (int32_t row = first + 1; row <= last; ++row)
            QTest::mouseMove(view, rowPoint(list, row));
        QTest::mouseRelease(view, Qt::LeftButton, {}, rowPoint(list, last));
        QApplication::processEvents();
    }
    // The count of times a report read its lines.
    static int32_t populates() { return ReportRefreshCounters().populates; }
    // The collections report's kind is not registered yet: the receivables ageing detail, an as-of report
    // of the same columns, stands in for it with its kind, and its layout function is run directly.
    ReportDefType* collections() {
        ReportDefType* report = reportOf(open(kAgingDetail));
        // The kind is changed only when it is 13, so a test that writes 13 back afterwards
        // restores exactly what was there.
        if (report && report->reportDefType == 13)
            report->reportDefType = kCollectionsReportID;
        return report;
    }
    // Runs the report's modify dialog with `answer` on it.
    bool modify(ReportDefType* report, const std::function<void(FormWinType*)>& answer) {
        return withModalForm([&] { DoLayoutDialog(report); }, answer);
    }
};

TEST_F(TxLayoutWindowTest, ModifyReportOnTheGeneralLedgerRefusesNoColumnsAndShowsAColumnWithoutReadingAgain) {
    TFWindowRef window = open(kGeneralLedger);
    ReportDefType* report = reportOf(window);
    ASSERT_TRUE(report && report->transDict);
    const std::vector<bool> columns = visibility(report);
    // The counter runs on across reports, so tests compare it with a value taken beforehand and
    // never with a fixed number.
    const int32_t before = populates();
    bool warnedAndStayed = false;
    const bool seen = withModalForm([&] { button(window, "modifyReportButton")->click(); },
                                    [&](FormWinType* form) {
                                        EXPECT_EQ(FormWinGetMgr(form)->formID, 6300);
                                        FOList* list = listOf(form);
                                        ASSERT_NE(list, nullptr);
                                        QString lead;
                                        bool checked = false;
                                        // Asks the form about row 0 of the column list. The
                                        // addresses of the two locals travel as FormWord values
                                        // and are written through, so both must stay alive for the
                                        // whole call.
                                        FormMgrObjToForm(list)->send(kFMObjMsg14, list, kTxColumnsObj, 0,
                                                                     reinterpret_cast<FormWord>(&lead),
                                                                     reinterpret_cast<FormWord>(&checked));
                                        EXPECT_EQ(lead, GetIndNSString(7200, 1));
                                        // A hidden column clicked on, then every shown column clicked off: OK
                                        // warns and the dialog stays.
                                        clickRow(list, rowOf(form, firstHidden(form)));
                                        // A click flips a row, so only rows shown at that moment
                                        // are clicked. The column just switched on is switched off
                                        // again here too, which leaves nothing shown.
                                        for (int32_t row = 0; row < editOf(form).mapCount; ++row)
                                            if (TxLayoutEntryOfRow(report, editOf(form), row)->visible)
                                                clickRow(list, row);
                                        // No alert may have come from the clicks themselves, so
                                        // that the single one counted below belongs to OK.
                                        ASSERT_TRUE(alerts.shown.isEmpty());
                                        click(form, kDialogOK);
                                        ASSERT_EQ(alerts.shown.size(), 1);
                                        EXPECT_TRUE(says(alerts.shown[0], 13));
                                        alerts.shown.clear();
                                        // Comparing with the same form tells a dialog that stayed
                                        // open from one that closed, or from another in its place.
                                        warnedAndStayed = modalForm() == form;
                                        // Cancel puts every column back.
                                        click(form, 52);
                                    });
    ASSERT_TRUE(seen);
    EXPECT_TRUE(warnedAndStayed);
    // The clicks changed the report's own dictionary while the dialog was up, so Cancel has to
    // restore it and not merely drop an edited copy.
    EXPECT_EQ(visibility(report), columns) << "cancelled clicks are undone";

    // Then one more column, accepted.
    int16_t column = 0;

    ASSERT_TRUE(withModalForm([&] { button(window, "modifyReportButton")->click(); },
                              [&](FormWinType* form) {
                                  // Kept outside the answer because the column is checked again
                                  // after the dialog has gone.
                                  column = firstHidden(form);
                                  ASSERT_GT(column, 0);
                                  clickRow(listOf(form), rowOf(form, column));
                                  EXPECT_TRUE(shown(report, column)) << "a click shows at once";
                                  if (QWidget* w = qobject_cast<QWidget*>(FormWinGetWindow(form)))
                                      testsupport::SaveScreenshot(
                                          w, {}, screenshotPath("report_modify_transactions.png"), true);
                                  click(form, kDialogOK);
                              }));
    turn();
    failShown();
    EXPECT_TRUE(shown(report, column));
    EXPECT_TRUE(report->memTxDict && report->txDictMemorized);
    // Holds only because firstHidden passes over the open balance; every other column can be shown
    // from lines already read.
    EXPECT_EQ(populates(), before) << "a column alone is laid out, not read again";
    EXPECT_FALSE(report->needsRegen);
}

// A custom field the customers use is offered by its label and, once shown, titles its column with it.
TEST_F(TxLayoutWindowTest, ACustomFieldColumnIsTitledByTheFieldsLabel) {
    CustNameFieldMap fields{};
    // Only the first slot is filled. The rest stay zeroed, and the second serves below as the
    // field that must not be offered.
    fields[0] = {QStringLiteral("Region"), 1, 0, 0};
    ASSERT_TRUE(entries::SaveCustomFields(fields, nullptr));
    TFWindowRef window = open(kGeneralLedger);
    ReportDefType* report = reportOf(window);
    ASSERT_TRUE(report && report->transDict);
    // Custom fields take consecutive column numbers from here: slot 0 is column 68 and slot 1 is
    // column 69.
    constexpr int16_t kFirstCustomField = 68;
    ASSERT_TRUE(withModalForm([&] { button(window, "modifyReportButton")->click(); },
                              [&](FormWinType* form) {
                                  const int32_t row = rowOf(form, kFirstCustomField);
                                  ASSERT_GE(row, 0) << "the field in use is offered";
                                  EXPECT_LT(rowOf(form, kFirstCustomField + 1), 0) << "an unused one is not";
                                  clickRow(listOf(form), row);
                                  click(form, kDialogOK);
                              }));
    turn();
    failShown();
    ASSERT_TRUE(shown(report, kFirstCustomField));
    // Titles are looked up in the report's own strings, since the label was typed by a user and is
    // not a fixed resource.
    const Report* r = static_cast<const Report*>(report->tree->view);
    ASSERT_TRUE(r && r->strings());
    QStringList titles;
    for (const TransDictEntry& e : report->transDict->entries)
        if (e.visible)
            titles << r->strings()->GetNSString(e.title);
    EXPECT_TRUE(titles.contains(QStringLiteral("Region"))) << titles.join(u',').toStdString();
    EXPECT_FALSE(titles.contains(QStringLiteral("Custom 1")));
    // A second empty title would mean that a shown column had lost its text, which the two checks
    // above would miss.
    EXPECT_EQ(titles.count(QString()), 1) << "only the lead column goes untitled";
}

// The Rep column shows the initials of the header's sales rep, a name of the names list.
TEST_F(TxLayoutWindowTest, TheRepColumnShowsTheSalesRepsInitials) {
    // A customer first, so that the rep's name record is not the first employee's entry.
    Name customer(0);
    // These initials differ from the rep's, so a lookup that took the wrong name record could not
    // pass by accident.
    customer.name = QStringLiteral("Harbour Cafe");
    customer.initials = QStringLiteral("HC");
    {
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        ASSERT_GT(EdListWriteElement(c.get(), EdListTypeToList(kNamesListID), 1, 0, customer), 0);
        ASSERT_TRUE(c->endTransaction(true));
        turn();
    }
    Name rep(2);
    rep.name = QStringLiteral("Smith, Jo");
    // The middle letter does not occur in the name. Finding JQS in a cell therefore proves that
    // the stored initials were used, not letters picked out of "Smith, Jo".
    rep.initials = QStringLiteral("JQS");
    std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
    c->beginTransaction();
    // The positive result is the rep's record number, which the transaction below stores as its
    // reference to the rep.
    const int32_t repRec = EdListWriteElement(c.get(), EdListTypeToList(kNamesListID), 3, 0, rep);
    ASSERT_GT(repRec, 0);
    ASSERT_TRUE(c->endTransaction(true));
    turn();
    {
        std::unique_ptr<TEditType> e = NewTEditType();
        e->recMode = 0;
        e->view = e->oldView = 2;
        TransType& t = *e->newT;
        t.date = firstOfMonth();
        t.rep = int16_t(repRec);
        // The targets must be sized before they are filled. The two amounts, 4200 and -4200, add
        // up to zero, so the transaction balances.
        ASSERT_TRUE(t.SetTotTargets(1));
        t.targs[0].accnt = checking;
        t.targs[0].amount = Money(4200);
        t.targs[1].accnt = owner;
        t.targs[1].amount = Money(-4200);
        t.numAccntTargs = 1;
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        ASSERT_GT(RecordTrans(*connection, *e, false), 0);
        turn();
    }
    TFWindowRef window = open(kGeneralLedger);
    ReportDefType* report = reportOf(window);
    ASSERT_TRUE(report && report->transDict);
    constexpr int16_t kRepColumn = 18;
    ASSERT_TRUE(withModalForm([&] { button(window, "modifyReportButton")->click(); },
                              [&](FormWinType* form) {
                                  clickRow(listOf(form), rowOf(form, kRepColumn));
                                  click(form, kDialogOK);
                              }));
    turn();
    failShown();
    ASSERT_TRUE(shown(report, kRepColumn));
    ASSERT_TRUE(RptStabalize(report));
    // Every line of the report as the window draws it.
    int reps = 0;
    for (const Node& n : report->rowTree->nodes) {
        // Only nodes without children are asked for lines; a node with a child is passed over. A
        // negative firstChild means there is none.
        if (n.firstChild >= 0)
            continue;
        for (int32_t i = 0; i < int32_t(n.txCount); ++i) {
            TransFill fill;
            // A line is addressed by its node and its position within that node, counted from 0,
            // not by a running number over the report.
            fill.nodeId = n.index;
            fill.lineIndex = i;
            TransLine line;
            ASSERT_TRUE(FillInTransLine(report->tree.get(), fill, line));
            const TransCell* cell = line.cell(kRepColumn);
            // A line may have no cell for the column, so the pointer is tested first. The
            // condition then adds 1 or 0.
            reps += cell && cell->text == QLatin1String("JQS");
        }
    }
    // The deposit has a target in each of two accounts, so the initials may turn up more than
    // once. The test asks only for one.
    EXPECT_GE(reps, 1) << "the deposit's lines name the rep";
}

// One change made in an open dialog before OK is clicked. The text names the case in a failure,
// and the flag says whether accepting it must make the report read its lines again.
struct AcceptCase {
    const char* what;
    std::function<void(TxLayoutWindowTest*, FormWinType*)> change;
    bool reads;
};

TEST_F(TxLayoutWindowTest, AcceptedSettingsMakeTheReportAgainAndColumnsOnlyWhenUncomputed) {
    TFWindowRef window = open(kGeneralLedger);
    ReportDefType* report = reportOf(window);
    ASSERT_TRUE(report && report->transDict);
    // The first case depends on this: with the balances already worked out, showing their column
    // would need no new read.
    ASSERT_FALSE(report->specifics.tx.openBalColCalcd);
    // The order matters, because all cases work on one report and each starts from what the last
    // one accepted. The typed date builds on last month's range, and the return to accrual undoes
    // the cash basis.
    const AcceptCase cases[] = {
        {"the open-balance column, never worked out",
         [](TxLayoutWindowTest*, FormWinType* form) {
             clickRow(listOf(form), rowOf(form, kOpenBalanceColumn));
         },
         true},
        {"a named date range",
         [](TxLayoutWindowTest*, FormWinType* form) { choose(form, kTxDatesPopObj, kDTCritLastMonth); },
         true},
        {"a typed date",
         [](TxLayoutWindowTest* t, FormWinType* form) {
             // Counted from the start of the range the previous case left, so that the end really
             // changes and a new read is due.
             t->typedTo = DateAdd(editOf(form).dateCrit.from, 20);
             type(form, kTxToObj, DateToNSString(t->typedTo));
             // Typing a date by hand replaces the code of the named range with 13.
             EXPECT_EQ(editOf(form).dateCrit.code, 13);
         },
         true},
        {"the cash basis",
         [](TxLayoutWindowTest*, FormWinType* form) {
             // Taken before the click, since switching the basis changes the live count at once.
             const int16_t rows = editOf(form).mapCount;
             click(form, kTxCashObj);
             // The paid column is offered and shown at once, the amount column titled for it.
             EXPECT_EQ(editOf(form).mapCount, rows + 1);
             // The list control keeps a count of its own, which must follow the map or the new row
             // could not be reached.
             EXPECT_EQ(listOf(form)->listObj()->totalItems, rows + 1);
             EXPECT_TRUE(shown(reportOfDialog(form), 57));
         },
         true},
        {"back to accrual",
         [](TxLayoutWindowTest*, FormWinType* form) {
             click(form, kTxAccrualObj);
             EXPECT_EQ(rowOf(form, 57), -1) << "no paid column on accrual";
         },
         true},
        {"nothing", [](TxLayoutWindowTest*, FormWinType*) {}, false},
    };
    for (const AcceptCase& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t before = populates();
        ASSERT_TRUE(modify(report, [&](FormWinType* form) {
            c.change(this, form);
            click(form, kDialogOK);
        }));
        turn();
        failShown();
        // Checked both ways: a case marked false fails if the report reads its lines even once.
        EXPECT_EQ(populates() > before, c.reads);
    }
    EXPECT_EQ(report->basis, 0);
    // The typed date must have survived the two basis changes and the empty case that came after
    // it.
    EXPECT_EQ(report->dateCrit.to, typedTo);
    // Turns colID 30, the amount column, into its place in the dictionary's entries. The title was
    // changed for the cash basis, so index 40 shows that going back to accrual changed it back.
    const int16_t amount = StdTxColumnIndex(30);
    EXPECT_EQ(report->transDict->entries[size_t(amount)].titleIndex, 40);
}

TEST_F(TxLayoutWindowTest, ATotalByAxisDimsTheNoTotalObjectsAndRegroupsTheReport) {
    TFWindowRef window = open(194); // custom transaction detail: one list, no total
    ReportDefType* report = reportOf(window);
    ASSERT_TRUE(report);
    ASSERT_EQ(report->rowAxis, 0);
    const int32_t before = populates();
    ASSERT_TRUE(modify(report, [&](FormWinType* form) {
        // The program has two forms of this dialog, and the income tax setting decides which one
        // opens.
        EXPECT_EQ(FormWinGetMgr(form)->formID, IsIncomeTaxOn() ? 5400 : 5450);
        EXPECT_TRUE(isEnabled(form, kTxNoTotalObj));
        EXPECT_TRUE(isEnabled(form, kTxNoTotalObj2));
        EXPECT_TRUE(isEnabled(form, kTxTotalByObj));
        choose(form, kTxTotalByObj, 12);
        EXPECT_FALSE(isEnabled(form, kTxNoTotalObj));
        EXPECT_FALSE(isEnabled(form, kTxNoTotalObj2));
        // Going back to no axis must enable the objects again. This shows that the dimming follows
        // the choice both ways, before the axis is set once more for the accepted change.
        choose(form, kTxTotalByObj, 0);
        EXPECT_TRUE(isEnabled(form, kTxNoTotalObj));
        choose(form, kTxTotalByObj, 12);
        click(form, kDialogOK);
    }));
    turn();
    failShown();
    EXPECT_EQ(report->rowAxis, 12);
    EXPECT_GT(populates(), before);
    ASSERT_TRUE(report->rowTree);
    EXPECT_GE(report->rowTree->index.size(), size_t(supplies)) << "grouped by account";

    // The billables report keeps its customer grouping: its total-by is off from the start. Its kind is
    // not registered yet, so the detail report stands in for it, through the kind's layout function.
    report->reportDefType = kStdRepProjBillables;
    ASSERT_TRUE(withModalForm([&] { DoTxRptLayout(report); },
                              [&](FormWinType* form) {
                                  EXPECT_FALSE(isEnabled(form, kTxTotalByObj));
                                  EXPECT_FALSE(isEnabled(form, kTxTotalByLabelObj));
                                  click(form, 52);
                              }));
    // The report stays open after this dialog, so it must not keep the borrowed kind.
    report->reportDefType = 23;
}

TEST_F(TxLayoutWindowTest, DraggingAcrossColumnRowsGivesThemTheFirstRowsStateExceptInTheCollections) {
    TFWindowRef window = open(kGeneralLedger);
    ReportDefType* report = reportOf(window);
    ASSERT_TRUE(report);
    ASSERT_TRUE(modify(report, [&](FormWinType* form) {
        FOList* list = listOf(form);
        // Three hidden rows in a row: the press shows the first, the drag the next two.
        TxLayoutEdit& edit = editOf(form);
        // Looks the state up afresh on each call, so it always reflects the clicks made so far.
        auto hidden = [&](int32_t row) { return !TxLayoutEntryOfRow(report, edit, row)->visible; };
        int32_t first = -1;
        // The bound leaves room for all three rows: with 10 rows the last start tried is 7,
        // covering 7, 8 and 9. The loop ends at the first run found.
        for (int32_t row = 1; row + 2 < edit.mapCount && first < 0; ++row)
            if (hidden(row) && hidden(row + 1) && hidden(row + 2))
                first = row;
        ASSERT_GE(first, 0);
        dragRows(list, first, first + 2);
        for (int32_t row = first; row <= first + 2; ++row)
            EXPECT_TRUE(TxLayoutEntryOfRow(report, edit, row)->visible) << row;
        click(form, 52);
    }));

    ReportDefType* collect = collections();
    ASSERT_TRUE(collect);
    ASSERT_TRUE(withModalForm(
        [&] { DoCollectLayout(collect); },
        [&](FormWinType* form) {
            EXPECT_EQ(FormWinGetMgr(form)->formID, 4400);
            FOList* list = listOf(form, kCollectColumnsObj);
            ASSERT_NE(list, nullptr);
            TxLayoutEdit& edit = editOf(form);
            // Two rows of one state: a drag from the first would give the second the first's new state.
            int32_t row = 1;
            // With row 1 shown and rows 2 and 3 hidden, the search stops at row 2. Had the pair
            // differed, the second row would already hold the state the press gives the first, and
            // an ignored drag would look the same as one that worked.
            while (row + 1 < edit.mapCount && TxLayoutEntryOfRow(collect, edit, row)->visible !=
                                                  TxLayoutEntryOfRow(collect, edit, row + 1)->visible)
                ++row;
            ASSERT_LT(row + 1, edit.mapCount);
            const bool before = TxLayoutEntryOfRow(collect, edit, row)->visible;
            dragRows(list, row, row + 1);
            EXPECT_NE(TxLayoutEntryOfRow(collect, edit, row)->visible, before) << "the press still counts";
            EXPECT_EQ(TxLayoutEntryOfRow(collect, edit, row + 1)->visible, before) << "the drag does not";
            click(form, 52);
        }));
    collect->reportDefType = 13;
}

TEST_F(TxLayoutWindowTest, TheCollectionsDaysPastDueReachTheReportAndItsCriteriaWithinTheirBounds) {
    ReportDefType* report = collections();
    ASSERT_TRUE(report && report->critEdit);
    // Cleared first, so that the 2 found at the end can only have been set by the accepted dialog.
    report->critEdit->dueMode = 0;
    bool stayed = false;
    ASSERT_TRUE(withModalForm([&] { DoCollectLayout(report); },
                              [&](FormWinType* form) {
                                  // A value past the upper bound: OK must warn and keep the dialog
                                  // open. The same field then takes 15 in the same dialog, which
                                  // shows that a refused entry can be corrected without starting
                                  // again.
                                  type(form, kCollectDaysObj, QStringLiteral("5000"));
                                  click(form, kDialogOK);
                                  ASSERT_EQ(alerts.shown.size(), 1);
                                  EXPECT_TRUE(says(alerts.shown[0], 30));
                                  alerts.shown.clear();
                                  stayed = modalForm() == form;
                                  type(form, kCollectDaysObj, QStringLiteral("15"));
                                  click(form, kDialogOK);
                              }));
    EXPECT_TRUE(stayed);
    // The accepted number has to arrive in two places, the report's own settings and the criteria
    // that choose its transactions.
    EXPECT_EQ(report->specifics.collect.daysPastDue, 15);
    EXPECT_EQ(report->critEdit->agingDays, 15);
    EXPECT_EQ(report->critEdit->dueMode, 2) << "made again: what fell due at least that many days ago";
    // The kind goes back before turn(), so whatever work runs there finds the report under its
    // usual kind.
    report->reportDefType = 13;
    turn();
    failShown();
}

TEST_F(TxLayoutWindowTest, TheDetailSwitchMakesTheReportAgain) {
    TFWindowRef window = open(199);
    ReportDefType* report = reportOf(window);
    ASSERT_TRUE(report);
    // The starting state is remembered, not assumed, so the test holds whichever way the switch
    // stood.
    const bool detail = report->showDetail;
    const int32_t before = populates();
    // The history's position set shows the switch the journals' set hides.
    ASSERT_TRUE(withModalForm([&] { DoJournalLayout(report, 6691); },
                              [&](FormWinType* form) {
                                  EXPECT_TRUE(isShown(form, 2112));
                                  EXPECT_FALSE(isShown(form, kTxCashObj));
                                  click(form, 2112);
                                  click(form, kDialogOK);
                              }));
    turn();
    failShown();
    EXPECT_NE(report->showDetail, detail);
    EXPECT_GT(populates(), before);
}

TEST_F(TxLayoutWindowTest, TheAuditTrailDialogTakesModificationDatesAndDeletedTransactions) {
    // The audit trail's kind is not registered yet: the ledger stands in, through the layout function.
    ReportDefType* report = reportOf(open(kGeneralLedger));
    ASSERT_TRUE(report);
    // The click on 2124 below flips a switch, so the report must start without deleted
    // transactions for the click to turn them on.
    ASSERT_FALSE(report->showDeleted);
    ASSERT_TRUE(withModalForm([&] { DoAuditTrailLayout(report); },
                              [&](FormWinType* form) {
                                  EXPECT_EQ(FormWinGetMgr(form)->formID, 12100);
                                  TxLayoutEdit& edit = editOf(form);
                                  choose(form, kTxModDatesPopObj, kDTCritLastMonth);
                                  EXPECT_EQ(edit.modDateCrit.code, kDTCritLastMonth);
                                  // Choosing a named range must also write its dates into the
                                  // fields, as the next step types over one of them.
                                  EXPECT_EQ(field(form, kTxModFromObj)->text(),
                                            DateToNSString(edit.modDateCrit.from));
                                  type(form, kTxModToObj, DateToNSString(DateAdd(edit.modDateCrit.from, 3)));
                                  EXPECT_EQ(edit.modDateCrit.code, 13);
                                  // The dialog holds two sets of dates, and changing the
                                  // modification dates must not touch the other.
                                  EXPECT_EQ(edit.dateCrit.code, report->dateCrit.code)
                                      << "the transaction dates stay";
                                  click(form, 2124);
                                  click(form, kDialogOK);
                              }));
    EXPECT_TRUE(report->showDeleted);
    EXPECT_EQ(report->modDateCrit.code, 13);
    EXPECT_EQ(report->modDateCrit.to, DateAdd(report->modDateCrit.from, 3));
    turn();
    failShown();
}

// What a dialog must look like for a report opened by its command: the form's number, then whether
// the cash basis control and the detail switch, object 2112, are shown.
struct KindCase {
    int32_t command;
    int16_t form;
    bool basisShown;
    bool detailShown;
};

TEST_F(TxLayoutWindowTest, EachKindOpensItsOwnDialogLaidOutForIt) {
    const KindCase cases[] = {
        {kGeneralLedger, 6300, true, false},
        {199, 6600, false, false},                                           // the journal: no basis
        {kAgingDetail, 4300, false, false},                                  // receivables ageing detail
        {219, IsIncomeTaxOn() ? int16_t(2100) : int16_t(2150), true, false}, // sales by customer detail
        {222, 8600, false, false}, // open invoices: one date, no basis
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.command);
        TFWindowRef window = open(c.command);
        ReportDefType* report = reportOf(window);
        ASSERT_TRUE(report);
        // Alerts raised while the window was opening are dropped, so that failShown() below
        // reports only those of the dialog.
        alerts.shown.clear();
        ASSERT_TRUE(modify(report, [&](FormWinType* form) {
            EXPECT_EQ(FormWinGetMgr(form)->formID, c.form);
            EXPECT_EQ(isShown(form, kTxCashObj), c.basisShown);
            EXPECT_EQ(isShown(form, 2112), c.detailShown);
            if (QWidget* w = qobject_cast<QWidget*>(FormWinGetWindow(form)))
                testsupport::SaveScreenshot(
                    w, {}, screenshotPath(qPrintable(QStringLiteral("report_modify_%1.png").arg(c.form))),
                    true);
            // Each dialog is cancelled, so the cases test only how it opens and leave the report's
            // settings as they were.
            click(form, 52);
        }));
        failShown();
    }
}

} // namespace
