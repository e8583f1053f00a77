// The weekly timecard as the user reaches it: the program's start-up, a new company with time tracking
// and the weekly timesheet chosen, Lists ▸ Employee List, an employee selected and Record Time. Hours are
// typed into the grid by keys; a fresh connection reads what was stored. Under the virtual display (the
// tests labelled screenshot) a picture of the window is written.

#include "../../support/ProgramCompany.h"
#include "../../support/Screenshot.h"

#include "centers/listwindows/NameListLogic.h"
#include "centers/listwindows/ui/ListWindowOpeners.h"
#include "centers/listwindows/ui/NameListWindows.h"
#include "controls/FODrawn.h"
#include "controls/FOTable.h"
#include "controls/LineItemTable.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "core/values/DateExt.h"
#include "forms/FormMgr.h"
#include "forms/FormWin.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListEdit.h"
#include "lists/engine/EdListMerge.h"
#include "lists/engine/EdListTypes.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/EdListItems.h"
#include "lists/kinds/EdListName.h"
#include "prefs/Prefs.h"
#include "printing/engine/DrawShapes.h"
#include "records/AccountRecords.h"
#include "records/RecordEntity.h"
#include "store/Context.h"
#include "store/TFCoreDataAccessHelper.h"
#include "timejobs/time/TimeActivity.h"
#include "timejobs/time/TimeActivityRecords.h"
#include "timejobs/time/TimecardData.h"
#include "timejobs/time/TimecardForm.h"
#include "users/TFVeravorAvida.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <limits>
#include <set>

namespace {

using namespace centers;
using programtest::turn;

class TimecardWindowTest : public programtest::ProgramCompanyBase {
protected:
    void SetUp() override {
        ProgramCompanyBase::SetUp();
        if (HasFatalFailure())
            return;
        showMain(1200, 760);
        doc = TFCompanyFileDoc::currentCompanyDoc();
        PrefGetPref()->setIsTimeTrackingActive(true);
        PrefGetPref()->setDefaultTimeSheetType(1);
        dana = writeName("Dana Reyes", 2, 3);
        acme = writeName("Acme Corp", 0, 1);
        Item design;
        design.type = 0;
        design.name = QStringLiteral("Design");
        design.postAccnt = addAccount("Design Income", 10);
        this->design = write(gpItemList(), 1, design);
        ASSERT_TRUE(dana > 0 && acme > 0 && this->design > 0);
    }
    static int16_t writeName(const char* text, int16_t type, int16_t view) {
        Name n(type);
        n.type = type;
        n.name = QString::fromLatin1(text);
        return write(EdListTypeToList(kNamesListID), view, n);
    }
    void run(const char* action) {
        QAction* a = main().menuBar()->findChild<QAction*>(QString::fromLatin1(action));
        ASSERT_NE(a, nullptr) << action;
        a->trigger();
        turn();
    }
    // Lists ▸ Employee List, the employee clicked, Record Time from the window's action menu.
    FormWinType* recordTime(const QString& employee) {
        run("command125");
        auto* w = FindListWindow<NameListWindowController>(
            doc, [](const NameListWindowController& n) { return n.kind() == NameListKind::Employees; });
        EXPECT_NE(w, nullptr);
        if (!w)
            return nullptr;
        QTreeView* tree = w->outline();
        const QModelIndexList found =
            tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole, employee, 1, Qt::MatchExactly);
        EXPECT_FALSE(found.isEmpty());
        if (found.isEmpty())
            return nullptr;
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(found.front()).center());
        turn();
        QMenu* menu = w->contextMenuAt(QPoint(-10, -10), false);
        QAction* item = nullptr;
        for (QAction* a : menu->actions())
            if (a->objectName() == QStringLiteral("command%1").arg(ListOwnCmd::RecordTime))
                item = a;
        EXPECT_TRUE(item && item->isEnabled());
        if (!item)
            return nullptr;
        item->trigger();
        turn();
        FormWinType* form = TimecardOpenForm();
        if (form) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(qobject_cast<QWidget*>(FormWinGetWindow(form))));
        }
        return form;
    }
    static PeloraTable* grid(FormWinType* form) {
        auto* t = form ? dynamic_cast<FOTable*>(FormWinGetObj(form, kTimecardGridID)) : nullptr;
        return t ? t->peloraTable() : nullptr;
    }
    static void typeCell(PeloraTable* g, int32_t row, int16_t column, const QString& text) {
        ASSERT_TRUE(g);
        ASSERT_TRUE(g->selectRow(row, true, column)) << row;
        turn();
        FormObj* editor = TableGetObj(g, column);
        ASSERT_TRUE(editor) << column;
        QLineEdit* line = testsupport::LineEditOf(editor);
        ASSERT_TRUE(line) << column;
        line->setFocus();
        line->selectAll();
        if (text.isEmpty())
            QTest::keyClick(line, Qt::Key_Delete);
        QTest::keyClicks(line, text);
        QTest::keyClick(line, Qt::Key_Tab);
        turn();
    }
    // Row 0 for Acme Corp's design work with hours on one day.
    static void typeJobRow(PeloraTable* g, int day, const QString& hours) {
        typeCell(g, 0, 0, QStringLiteral("Acme Corp"));
        typeCell(g, 0, 1, QStringLiteral("Design"));
        typeCell(g, 0, int16_t(kTimecardFirstDayColumn + day), hours);
    }
    void shoot(FormWinType* form, const QString& name) {
        QWidget* w = qobject_cast<QWidget*>(FormWinGetWindow(form));
        turn();
        const QString folder = qEnvironmentVariable("TF_SCREENSHOT_DIR");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        EXPECT_TRUE(testsupport::SaveScreenshot(w, {}, folder + QLatin1Char('/') + name, true));
    }
    // The person's stored activities as a fresh connection reads them: "M/D hours job item status".
    QStringList stored(int16_t person) {
        auto fresh = store::TFCoreDataAccessHelper::newEditConnection();
        QStringList out;
        TimeRecordTraverse(
            *fresh,
            [&](store::TFCoreDataAccess&, int32_t, FTimeActivityFType& a, void*) {
                if (a.employee == person)
                    out << QStringLiteral("%1/%2 %3 %4 %5 %6")
                               .arg(a.date.GetMonth())
                               .arg(a.date.GetDay())
                               .arg(Bal2Double(a.duration))
                               .arg(a.job)
                               .arg(a.item)
                               .arg(TActStatus(a.bits));
                return int(kTimeVisitGoOn);
            },
            nullptr, false);
        return out;
    }
    // An activity of the person for Acme Corp's design work on a day of weekStart's week, stored through
    // another connection as another window would.
    int32_t storeActivity(int16_t person, int dayOffset, uint32_t hours, uint8_t status, int16_t job = 0) {
        auto other = store::TFCoreDataAccessHelper::newEditConnection();
        store::TFCoreDataAccessHelper::beginTransactionWithConnection(*other);
        FTimeActivityFType a;
        a.employee = person;
        a.job = job ? job : acme;
        a.item = design;
        a.date = DateAdd(weekStart, dayOffset);
        a.duration = QntyCreate(kBalPositive, hours, 0, false);
        TActSetStatus(a.bits, status);
        const int32_t rec = FTimeActWrite(*other, 0, a);
        EXPECT_FALSE(store::TFCoreDataAccessHelper::endTransactionWithConnection(*other, true).isSet());
        turn();
        return rec;
    }
    // A click on the billing picture of a row, as the user toggles it.
    static void clickBill(FormWinType* form, int32_t row) {
        PeloraTable* g = grid(form);
        ASSERT_TRUE(g);
        QWidget* surface = nullptr;
        for (QWidget* c : qobject_cast<QWidget*>(FormWinGetWindow(form))->findChildren<QWidget*>())
            if (QByteArray(c->metaObject()->className()) == "FormsBase" && c->isVisible())
                surface = c;
        ASSERT_TRUE(surface);
        ASSERT_TRUE(g->selectRow(row, false, kTimecardBillColumn));
        turn();
        const QRectF cell = g->fields()[size_t(kTimecardBillColumn)].curRect;
        ASSERT_FALSE(cell.isEmpty());
        QTest::mouseClick(surface, Qt::LeftButton, {}, cell.center().toPoint());
        turn();
    }
    // Edit Single Activity on a day cell of a row: the editor runs over the timecard; it stores the hours
    // given with OK, or is cancelled without them.
    bool editSingleActivity(FormWinType* form, int32_t row, int dayOffset, const char* hours) {
        return withModalForm(
            [&] {
                ASSERT_TRUE(grid(form)->selectRow(row, true, int16_t(kTimecardFirstDayColumn + dayOffset)));
                turn();
                click(form, kTimecardEditActivityObj);
            },
            [&](FormWinType* single) {
                ASSERT_FALSE(TimeActivityEditors().empty());
                EXPECT_EQ(TimeActivityEditors().back()->current().date, DateAdd(weekStart, dayOffset));
                EXPECT_EQ(TimeActivityEditors().back()->current().employee, dana);
                // Its timesheet button would restart the timecard under it.
                FormObj* timesheet = FormWinGetObj(single, kTActObjTimecard);
                EXPECT_TRUE(timesheet && !timesheet->isEnabled());
                if (hours) {
                    type(single, kTActObjDuration, QString::fromLatin1(hours));
                    click(single, kOKButtonID);
                } else {
                    click(single, kCancelButtonID);
                }
            });
    }
    // The activities as the company file holds them, read by sqlite3.
    QString sqlite(const QString& query) {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {companyFile(), query});
        EXPECT_TRUE(p.waitForFinished(10000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    QString storedRows() { return sqlite(QStringLiteral("SELECT * FROM ZACTIVITIES ORDER BY ZRECNUM;")); }
    QString day(int offset, const char* rest) const {
        const DateType d = DateAdd(weekStart, offset);
        return QStringLiteral("%1/%2 ").arg(d.GetMonth()).arg(d.GetDay()) + QString::fromLatin1(rest);
    }

    TFCompanyFileDoc* doc = nullptr;
    int16_t dana = 0, acme = 0, design = 0;
    DateType weekStart;
};

} // namespace

TEST_F(TimecardWindowTest, HoursTypedOnRecordTimesTimecardAreStoredAsActivitiesOfTheWeek) {
    FormWinType* form = recordTime(QStringLiteral("Dana Reyes"));
    ASSERT_TRUE(form);
    TimecardData* header = TimecardOpenHeader();
    CTimecardData* data = TimecardOpenData();
    ASSERT_TRUE(header && data);
    EXPECT_EQ(header->employee, dana);
    // Today's week.
    EXPECT_EQ(data->header().endDate, PeriodEndForDate(GetSystemDate()));
    weekStart = data->header().startDate;
    EXPECT_EQ(FormWinGetObjTitle(form, kTimecardHeadingObj),
              TimecardHeading(weekStart, data->header().endDate));

    PeloraTable* g = grid(form);
    typeJobRow(g, 0, QStringLiteral("8"));
    typeCell(g, 0, kTimecardFirstDayColumn + 1, QStringLiteral("7.5"));
    ASSERT_EQ(data->rowCount(), 1);
    EXPECT_EQ(Bal2Double(data->row(0).itemRecTotalHrs), 15.5);
    EXPECT_EQ(Bal2Double(header->periodTotalHrs), 15.5);
    EXPECT_EQ(Bal2Double(header->dayTotalHrs[1]), 7.5);
    // More than a day holds is refused and the cell keeps what it had.
    typeCell(g, 0, kTimecardFirstDayColumn + 2, QStringLiteral("25"));
    ASSERT_EQ(alerts.shown.size(), 1u);
    alerts.shown.clear();
    EXPECT_TRUE(data->row(0).days[2].hours.IsEmpty());
    // The footer shows the day and week totals.
    ASSERT_TRUE(g->hFooterForm);
    QLineEdit* weekTotal = testsupport::LineEditOf(FormMgrGetObj(g->hFooterForm.get(), 8));
    ASSERT_TRUE(weekTotal);
    EXPECT_EQ(weekTotal->text(), QStringLiteral("15.50"));
    shoot(form, QStringLiteral("timecard.png"));

    click(form, kOKButtonID);
    turn();
    failShown();
    EXPECT_EQ(TimecardOpenForm(), nullptr);
    const QString job = QStringLiteral(" %1 %2 1").arg(acme).arg(design);
    EXPECT_EQ(stored(dana), (QStringList{day(0, "8") + job, day(1, "7.5") + job}));

    // Opened again the week reads back; a cleared cell deletes its activity, a changed one rewrites it.
    form = recordTime(QStringLiteral("Dana Reyes"));
    ASSERT_TRUE(form);
    data = TimecardOpenData();
    ASSERT_EQ(data->rowCount(), 1);
    EXPECT_NE(data->row(0).days[0].recNum, 0u);
    EXPECT_FALSE(data->IsDirty(false));
    typeCell(grid(form), 0, kTimecardFirstDayColumn, QString());
    typeCell(grid(form), 0, kTimecardFirstDayColumn + 1, QStringLiteral("6"));
    click(form, kOKButtonID);
    turn();
    failShown();
    EXPECT_EQ(stored(dana), (QStringList{day(1, "6") + job}));
}

// A row without a customer is not billable, so Save & Close stores a week of hours typed into it; a
// customer typed into the row later makes it billable as the person's rows are.
TEST_F(TimecardWindowTest, ARowWithoutACustomerIsNotBillable) {
    FormWinType* form = recordTime(QStringLiteral("Dana Reyes"));
    ASSERT_TRUE(form);
    CTimecardData* data = TimecardOpenData();
    weekStart = data->header().startDate;
    for (int d = 0; d < 5; ++d)
        typeCell(grid(form), 0, int16_t(kTimecardFirstDayColumn + d), QStringLiteral("8"));
    ASSERT_EQ(data->rowCount(), 1);
    EXPECT_EQ(data->row(0).billInfo, kTimeNotBillable);
    click(form, kOKButtonID);
    turn();
    failShown();
    EXPECT_EQ(TimecardOpenForm(), nullptr) << "saved and closed";
    QStringList week;
    for (int d = 0; d < 5; ++d)
        week << day(d, "8 0 0 0");
    EXPECT_EQ(stored(dana), week);

    form = recordTime(QStringLiteral("Dana Reyes"));
    ASSERT_TRUE(form);
    typeCell(grid(form), 0, 0, QStringLiteral("Acme Corp"));
    failShown();
    EXPECT_EQ(TimecardOpenData()->row(0).billInfo, kTimeBillable);
    typeCell(grid(form), 0, 0, QString());
    failShown();
    EXPECT_EQ(TimecardOpenData()->row(0).billInfo, kTimeNotBillable) << "the customer taken away";
    FormWinAbort(form);
    turn();
}

TEST_F(TimecardWindowTest, ADeletedRowsActivitiesGoOnlyWhenTheTimecardIsSaved) {
    FormWinType* form = recordTime(QStringLiteral("Dana Reyes"));
    ASSERT_TRUE(form);
    weekStart = TimecardOpenData()->header().startDate;
    PeloraTable* g = grid(form);
    typeJobRow(g, 3, QStringLiteral("2"));
    click(form, kOKButtonID);
    turn();
    failShown();
    ASSERT_EQ(stored(dana).size(), 1);

    form = recordTime(QStringLiteral("Dana Reyes"));
    ASSERT_TRUE(form);
    CTimecardData* data = TimecardOpenData();
    ASSERT_TRUE(TableDeleteRows(grid(form), 0, 1));
    turn();
    // The grid keeps an open row: an empty one.
    EXPECT_FALSE(data->HasNonEmptyRow());
    EXPECT_EQ(data->deletedCache().size(), 1u);
    EXPECT_EQ(Bal2Double(TimecardOpenHeader()->periodTotalHrs), 0.0);
    EXPECT_EQ(stored(dana).size(), 1); // nothing deleted before the save
    click(form, kOKButtonID);
    turn();
    failShown();
    EXPECT_TRUE(stored(dana).isEmpty());
}

TEST_F(TimecardWindowTest, NextWeekSavesAndCopyLastSheetBringsLastWeeksTimeAsNewEntries) {
    PrefGetPref()->setWarnOnEdit(false);
    FormWinType* form = recordTime(QStringLiteral("Dana Reyes"));
    ASSERT_TRUE(form);
    CTimecardData* data = TimecardOpenData();
    weekStart = data->header().startDate;
    const DateType firstEnd = data->header().endDate;
    PeloraTable* g = grid(form);
    typeJobRow(g, 2, QStringLiteral("4"));
    // Next week: saved without a question, the next week shown empty.
    click(form, kTimecardNextWeekObj);
    turn();
    failShown();
    ASSERT_EQ(TimecardOpenForm(), form);
    EXPECT_EQ(data->header().endDate, DateAdd(firstEnd, 7));
    EXPECT_FALSE(data->HasNonEmptyRow());
    const QString job = QStringLiteral(" %1 %2 1").arg(acme).arg(design);
    EXPECT_EQ(stored(dana), (QStringList{day(2, "4") + job}));
    EXPECT_EQ(FormWinGetObjTitle(form, kTimecardHeadingObj),
              TimecardHeading(DateAdd(weekStart, 7), DateAdd(firstEnd, 7)));

    // Copy Last Sheet: last week's time entered as new, unsaved entries of this week.
    click(form, kTimecardRecallObj);
    turn();
    failShown();
    ASSERT_GE(data->rowCount(), 1);
    EXPECT_EQ(data->row(0).days[2].recNum, 0u);
    EXPECT_EQ(Bal2Double(data->row(0).days[2].hours), 4.0);
    EXPECT_TRUE(data->IsDirty(false));
    click(form, kOKButtonID);
    turn();
    failShown();
    EXPECT_EQ(stored(dana), (QStringList{day(2, "4") + job, day(9, "4") + job}));
}

TEST_F(TimecardWindowTest, DeletingTheTimecardAsksAndDeletesEveryShownActivity) {
    PrefGetPref()->setWarnOnDel(true);
    FormWinType* form = recordTime(QStringLiteral("Dana Reyes"));
    ASSERT_TRUE(form);
    weekStart = TimecardOpenData()->header().startDate;
    PeloraTable* g = grid(form);
    typeJobRow(g, 0, QStringLiteral("3"));
    typeCell(g, 0, kTimecardFirstDayColumn + 4, QStringLiteral("5"));
    click(form, kOKButtonID);
    turn();
    ASSERT_EQ(stored(dana).size(), 2);

    form = recordTime(QStringLiteral("Dana Reyes"));
    ASSERT_TRUE(form);
    // No keeps everything; Yes deletes the shown activities at once and shows a blank timecard.
    alerts.answer(2);
    EXPECT_TRUE(FormWinDoCommand(FormWinGetWindow(form), 117, true));
    turn();
    EXPECT_EQ(stored(dana).size(), 2);
    alerts.shown.clear();
    // A delete the file refuses leaves the timecard as it was, and open.
    store::Error error;
    ASSERT_TRUE(doc->store()->exec("CREATE TRIGGER refuse BEFORE DELETE ON ZACTIVITIES "
                                   "BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                                   &error));
    alerts.answer(1);
    EXPECT_TRUE(FormWinDoCommand(FormWinGetWindow(form), 117, true));
    turn();
    EXPECT_EQ(alerts.shown.size(), 2u); // the question, then the refusal
    alerts.shown.clear();
    ASSERT_TRUE(doc->store()->exec("DROP TRIGGER refuse;", &error));
    EXPECT_EQ(stored(dana).size(), 2);
    ASSERT_EQ(TimecardOpenData()->rowCount(), 1);
    EXPECT_EQ(Bal2Double(TimecardOpenData()->row(0).days[4].hours), 5.0);
    EXPECT_EQ(Bal2Double(TimecardOpenHeader()->periodTotalHrs), 8.0);
    EXPECT_EQ(TimecardOpenHeader()->employee, dana);
    EXPECT_FALSE(TimecardOpenData()->IsDirty(true));
    alerts.answer(1);
    EXPECT_TRUE(FormWinDoCommand(FormWinGetWindow(form), 117, true));
    turn();
    ASSERT_EQ(alerts.shown.size(), 1u);
    alerts.shown.clear();
    EXPECT_TRUE(stored(dana).isEmpty());
    ASSERT_EQ(TimecardOpenForm(), form);
    EXPECT_EQ(TimecardOpenHeader()->employee, 0);
    EXPECT_EQ(TimecardOpenData()->header().startDate, weekStart);
}

TEST_F(TimecardWindowTest, ActivitiesSavedAndDeletedElsewhereFollowIntoTheOpenTimecard) {
    FormWinType* form = recordTime(QStringLiteral("Dana Reyes"));
    ASSERT_TRUE(form);
    CTimecardData* data = TimecardOpenData();
    weekStart = data->header().startDate;
    const int16_t lee = writeName("Lee Park", 2, 3);
    auto write = [&](int16_t person, int dayOffset, uint32_t whole, int32_t recNum = 0) {
        auto other = store::TFCoreDataAccessHelper::newEditConnection();
        store::TFCoreDataAccessHelper::beginTransactionWithConnection(*other);
        FTimeActivityFType a;
        a.employee = person;
        a.job = acme;
        a.item = design;
        a.date = DateAdd(weekStart, dayOffset);
        a.duration = QntyCreate(kBalPositive, whole, 0, false);
        TActSetStatus(a.bits, kTActBillable);
        const int32_t rec = FTimeActWrite(*other, recNum, a);
        EXPECT_FALSE(store::TFCoreDataAccessHelper::endTransactionWithConnection(*other, true).isSet());
        turn();
        return rec;
    };
    const int32_t first = write(dana, 3, 2);
    ASSERT_GT(first, 0);
    ASSERT_EQ(data->rowCount(), 1);
    EXPECT_EQ(data->row(0).days[3].recNum, uint32_t(first));
    EXPECT_EQ(Bal2Double(TimecardOpenHeader()->periodTotalHrs), 2.0);
    // Another person's time stays out; changed hours come in as a change of the cell.
    write(lee, 3, 5);
    EXPECT_EQ(data->rowCount(), 1);
    write(dana, 3, 6, first);
    EXPECT_EQ(Bal2Double(data->row(0).days[3].hours), 6.0);
    EXPECT_EQ(Bal2Double(TimecardOpenHeader()->dayTotalHrs[3]), 6.0);
    // Deleted elsewhere: the cell empties and the row without entries goes.
    auto other = store::TFCoreDataAccessHelper::newEditConnection();
    ASSERT_TRUE(FTimeActDelete(*other, DateAdd(weekStart, 3), first));
    turn();
    EXPECT_FALSE(data->HasNonEmptyRow());
    EXPECT_EQ(Bal2Double(TimecardOpenHeader()->periodTotalHrs), 0.0);
    failShown();
}

// The document's own connection deletes (as the time purge and a report do) and a job merge rewrites the
// activities: the open timecard follows both.
TEST_F(TimecardWindowTest, AMainConnectionDeleteAndAJobMergeFollowIntoTheOpenTimecard) {
    FormWinType* form = recordTime(QStringLiteral("Dana Reyes"));
    ASSERT_TRUE(form);
    CTimecardData* data = TimecardOpenData();
    weekStart = data->header().startDate;
    const int16_t birch = writeName("Birch Homes", 0, 1);
    ASSERT_GT(birch, 0);
    auto write = [&](int dayOffset) {
        auto other = store::TFCoreDataAccessHelper::newEditConnection();
        store::TFCoreDataAccessHelper::beginTransactionWithConnection(*other);
        FTimeActivityFType a;
        a.employee = dana;
        a.job = acme;
        a.item = design;
        a.date = DateAdd(weekStart, dayOffset);
        a.duration = QntyCreate(kBalPositive, 3, 0, false);
        TActSetStatus(a.bits, kTActBillable);
        const int32_t rec = FTimeActWrite(*other, 0, a);
        EXPECT_FALSE(store::TFCoreDataAccessHelper::endTransactionWithConnection(*other, true).isSet());
        turn();
        return rec;
    };
    const int32_t first = write(2);
    ASSERT_GT(first, 0);
    ASSERT_EQ(data->rowCount(), 1);
    ASSERT_TRUE(FTimeActDelete(doc->connection(), DateAdd(weekStart, 2), first));
    turn();
    EXPECT_FALSE(data->HasNonEmptyRow());
    EXPECT_EQ(Bal2Double(TimecardOpenHeader()->periodTotalHrs), 0.0);

    const int32_t second = write(4);
    ASSERT_GT(second, 0);
    ASSERT_EQ(data->rowCount(), 1);
    EXPECT_EQ(data->row(0).customer, acme);
    ASSERT_TRUE(EdListDoMerge(nullptr, EdListTypeToList(kNamesListID), 1, acme, birch, 0, nullptr));
    turn();
    ASSERT_EQ(data->rowCount(), 1);
    EXPECT_EQ(data->row(0).customer, birch);
    EXPECT_EQ(data->row(0).days[4].recNum, uint32_t(second));
    EXPECT_EQ(stored(dana), (QStringList{day(4, "3 %1 %2 1").arg(birch).arg(design)}));
    failShown();
}

// The service item and the job of recorded time cannot be deleted from their lists; the user is told
// which list's entry time uses, and the entry stays.
TEST_F(TimecardWindowTest, TheItemAndJobOfRecordedTimeCannotBeDeleted) {
    auto other = store::TFCoreDataAccessHelper::newEditConnection();
    store::TFCoreDataAccessHelper::beginTransactionWithConnection(*other);
    FTimeActivityFType a;
    a.employee = dana;
    a.job = acme;
    a.item = design;
    a.date = DateType(3, 5, 124);
    a.duration = QntyCreate(kBalPositive, 2, 0, false);
    ASSERT_GT(FTimeActWrite(*other, 0, a), 0);
    ASSERT_FALSE(store::TFCoreDataAccessHelper::endTransactionWithConnection(*other, true).isSet());
    turn();
    struct Row {
        const char* what;
        EdListType* list;
        int16_t view;
        int16_t recNum;
        const char* text;
    };
    const Row rows[] = {
        {"the service item", gpItemList(), 0, design,
         "This item is used by a time activity and cannot be deleted."},
        {"the customer:job", EdListTypeToList(kNamesListID), 1, acme,
         "This name is used by a time activity and cannot be deleted."},
    };
    for (const Row& row : rows) {
        alerts.shown.clear();
        EXPECT_FALSE(EdListDoDelete(row.list, row.view, row.recNum, false, false, nullptr, nullptr, nullptr))
            << row.what;
        ASSERT_EQ(alerts.shown.size(), 1) << row.what;
        EXPECT_EQ(alerts.shown[0].informativeText, QString::fromUtf8(row.text)) << row.what;
        EXPECT_NE(row.list->GetElement(row.recNum), nullptr) << row.what;
    }
    alerts.shown.clear();
}

TEST_F(TimecardWindowTest, BilledTimeIsChangedOnlyAfterTheQuestionAndABlankSheetTakesNoRows) {
    weekStart = DateSub(PeriodEndForDate(GetSystemDate()), 6);
    {
        auto other = store::TFCoreDataAccessHelper::newEditConnection();
        store::TFCoreDataAccessHelper::beginTransactionWithConnection(*other);
        FTimeActivityFType a;
        a.employee = dana;
        a.job = acme;
        a.item = design;
        a.date = DateAdd(weekStart, 1);
        a.duration = QntyCreate(kBalPositive, 3, 0, false);
        TActSetStatus(a.bits, kTActBilled);
        ASSERT_GT(FTimeActWrite(*other, 0, a), 0);
        ASSERT_FALSE(store::TFCoreDataAccessHelper::endTransactionWithConnection(*other, true).isSet());
        turn();
    }
    FormWinType* form = recordTime(QStringLiteral("Dana Reyes"));
    ASSERT_TRUE(form);
    CTimecardData* data = TimecardOpenData();
    ASSERT_EQ(data->rowCount(), 1);
    EXPECT_TRUE(data->HasBilledRow());
    const QString billed = GetIndNSString(2300, 19);
    // No keeps the billed hours; Yes takes the new ones.
    alerts.answer(2);
    typeCell(grid(form), 0, kTimecardFirstDayColumn + 1, QStringLiteral("5"));
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].informativeText.isEmpty() ? alerts.shown[0].message
                                                        : alerts.shown[0].informativeText,
              billed);
    EXPECT_EQ(Bal2Double(data->row(0).days[1].hours), 3.0);
    alerts.shown.clear();
    alerts.answer(1);
    typeCell(grid(form), 0, kTimecardFirstDayColumn + 1, QStringLiteral("5"));
    EXPECT_EQ(alerts.shown.size(), 1u);
    alerts.shown.clear();
    EXPECT_EQ(Bal2Double(data->row(0).days[1].hours), 5.0);

    // Clear Sheet: the save question answered No, then a timecard of no one, which takes no rows: the
    // warning comes after the event and the cursor goes to the name field.
    alerts.answer(2);
    click(form, kTimecardBlankObj);
    turn();
    alerts.shown.clear();
    ASSERT_EQ(TimecardOpenForm(), form);
    EXPECT_EQ(TimecardOpenHeader()->employee, 0);
    EXPECT_EQ(data->rowCount(), 0);
    PeloraTable* g = grid(form);
    EXPECT_FALSE(g->selectRow(0, true, 0));
    turn();
    EXPECT_EQ(data->rowCount(), 0);
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].informativeText.isEmpty() ? alerts.shown[0].message
                                                        : alerts.shown[0].informativeText,
              GetIndNSString(1501, 45));
    alerts.shown.clear();
    EXPECT_EQ(FormWinGetCurObj(form), kTimecardNameObj);
    // Nothing of the billed activity changed in the store.
    EXPECT_EQ(stored(dana), (QStringList{day(1, "3") + QStringLiteral(" %1 %2 2").arg(acme).arg(design)}));
}

TEST_F(TimecardWindowTest, AnotherPersonAsksWithBothNamesAndADateInAnotherWeekMovesThere) {
    const int16_t lee = writeName("Lee Park", 2, 3);
    FormWinType* form = recordTime(QStringLiteral("Dana Reyes"));
    ASSERT_TRUE(form);
    CTimecardData* data = TimecardOpenData();
    weekStart = data->header().startDate;
    PeloraTable* g = grid(form);
    typeJobRow(g, 0, QStringLiteral("1"));
    alerts.answer(1); // save Dana's timecard
    type(form, kTimecardNameObj, QStringLiteral("Lee Park"));
    turn();
    ASSERT_EQ(alerts.shown.size(), 1u);
    const QString asked = alerts.shown[0].informativeText + QLatin1Char('|') + alerts.shown[0].message;
    EXPECT_TRUE(asked.contains(QStringLiteral("Dana Reyes")) && asked.contains(QStringLiteral("Lee Park")))
        << asked.toStdString();
    alerts.shown.clear();
    EXPECT_EQ(data->header().employee, lee);
    EXPECT_FALSE(data->HasNonEmptyRow());
    EXPECT_EQ(stored(dana).size(), 1);

    // Set Date: a date of the shown week does nothing; one three weeks on moves there.
    const auto chooseDate = [&](DateType date) {
        return withModalForm([&] { click(form, kTimecardSetDateObj); },
                             [&](FormWinType* dialog) {
                                 type(dialog, 942, DateToNSString(date));
                                 click(dialog, kOKButtonID);
                             });
    };
    const DateType end = data->header().endDate;
    ASSERT_TRUE(chooseDate(DateAdd(weekStart, 2)));
    EXPECT_EQ(data->header().endDate, end);
    ASSERT_TRUE(chooseDate(DateAdd(weekStart, 23)));
    turn();
    EXPECT_EQ(data->header().endDate, DateAdd(end, 21));
    EXPECT_EQ(data->header().employee, lee);
    failShown();
}

// A day cell never holds more than 24 hours; a day's total over 24 is only warned about.
TEST_F(TimecardWindowTest, ACellOver24HoursIsRefusedAndADayOver24IsWarnedAbout) {
    FormWinType* form = recordTime(QStringLiteral("Dana Reyes"));
    ASSERT_TRUE(form);
    CTimecardData* data = TimecardOpenData();
    PeloraTable* g = grid(form);
    typeJobRow(g, 0, QStringLiteral("20"));
    typeCell(g, 1, 0, QStringLiteral("Acme Corp"));
    typeCell(g, 1, 3, QStringLiteral("second visit"));
    failShown();
    struct Case {
        const char* what;
        int32_t row;
        const char* typed;
        int16_t warning;
        double kept; // -1: the cell stays empty
        double dayTotal;
    };
    const Case cases[] = {
        {"25 in an empty cell", 1, "25", 26, -1, 20},
        {"10 on a day already at 20", 1, "10", 27, 10, 30},
    };
    for (const Case& c : cases) {
        typeCell(g, c.row, kTimecardFirstDayColumn, QString::fromLatin1(c.typed));
        ASSERT_EQ(alerts.shown.size(), 1u) << c.what;
        const AlertRequest& warned = alerts.shown[0];
        EXPECT_EQ(warned.informativeText.isEmpty() ? warned.message : warned.informativeText,
                  GetIndNSString(1501, uint16_t(c.warning)))
            << c.what;
        alerts.shown.clear();
        ASSERT_GT(data->rowCount(), c.row) << c.what;
        const BalType h = data->row(c.row).days[0].hours;
        EXPECT_EQ(h.IsEmpty() ? -1.0 : Bal2Double(h), c.kept) << c.what;
        EXPECT_EQ(Bal2Double(TimecardOpenHeader()->dayTotalHrs[0]), c.dayTotal) << c.what;
    }
}

// Copy Last Sheet copies the week of the person's latest earlier activity into this one, shifted by
// whole weeks; with none it says so with the person's name.
TEST_F(TimecardWindowTest, CopyLastSheetShiftsTheLatestEarlierWeekOrSaysThereIsNone) {
    const DateType end = PeriodEndForDate(GetSystemDate());
    weekStart = DateSub(end, 6);
    struct Case {
        const char* what;
        int daysBeforeEnd; // of the activity stored first; 0: none
        int copiedDay;     // -1: nothing copied
    };
    const Case cases[] = {
        {"no earlier activity", 0, -1},
        {"fourteen days before the period end", 14, 6},
        {"nine days before the period end", 9, 4},
    };
    for (const Case& c : cases) {
        if (c.daysBeforeEnd != 0) {
            ASSERT_GT(storeActivity(dana, 6 - c.daysBeforeEnd, 3, kTActBillable), 0) << c.what;
        }
        FormWinType* form = recordTime(QStringLiteral("Dana Reyes"));
        ASSERT_TRUE(form) << c.what;
        CTimecardData* data = TimecardOpenData();
        click(form, kTimecardRecallObj);
        turn();
        if (c.copiedDay < 0) {
            ASSERT_EQ(alerts.shown.size(), 1u) << c.what;
            QString text = GetIndNSString(1501, 55);
            text.replace(QLatin1String("%1"), QStringLiteral("Dana Reyes"));
            EXPECT_TRUE((alerts.shown[0].message + alerts.shown[0].informativeText).contains(text)) << c.what;
            alerts.shown.clear();
            EXPECT_FALSE(data->HasNonEmptyRow()) << c.what;
        } else {
            failShown();
            ASSERT_EQ(data->rowCount(), 1) << c.what;
            for (int d = 0; d < kTimecardDays; ++d)
                EXPECT_EQ(data->row(0).days[d].hours.IsEmpty(), d != c.copiedDay) << c.what << " day " << d;
            EXPECT_EQ(data->row(0).days[c.copiedDay].recNum, 0u) << c.what;
        }
        FormWinAbort(form);
        turn();
        ASSERT_EQ(TimecardOpenForm(), nullptr) << c.what;
    }
}

// Edit Single Activity runs the single-activity editor modally over the timecard, in one store
// transaction of its own; the cell then shows what the editor stored.
TEST_F(TimecardWindowTest, EditSingleActivityRunsOverTheTimecardAndItsCellShowsWhatItStored) {
    weekStart = DateSub(PeriodEndForDate(GetSystemDate()), 6);
    const int32_t thursday = storeActivity(dana, 3, 3, kTActBillable);
    ASSERT_GT(thursday, 0);
    FormWinType* form = recordTime(QStringLiteral("Dana Reyes"));
    ASSERT_TRUE(form);
    CTimecardData* data = TimecardOpenData();
    PeloraTable* g = grid(form);
    ASSERT_EQ(data->rowCount(), 1);
    const auto hours = [&](int d) {
        const BalType h = data->row(0).days[d].hours;
        return h.IsEmpty() ? -1.0 : Bal2Double(h);
    };

    // Cancel leaves a typed cell as it was and stores nothing.
    typeCell(g, 0, kTimecardFirstDayColumn + 4, QStringLiteral("2"));
    ASSERT_TRUE(editSingleActivity(form, 0, 4, nullptr));
    failShown();
    EXPECT_EQ(hours(4), 2.0);
    EXPECT_EQ(data->row(0).days[4].recNum, 0u);
    EXPECT_EQ(data->currentRow(), -1);
    const QString job = QStringLiteral(" %1 %2 1").arg(acme).arg(design);
    EXPECT_EQ(stored(dana), (QStringList{day(3, "3") + job}));

    // OK with 4 hours on the empty Wednesday: one activity, shown once, in that very cell.
    ASSERT_TRUE(editSingleActivity(form, 0, 2, "4"));
    failShown();
    EXPECT_EQ(stored(dana), (QStringList{day(2, "4") + job, day(3, "3") + job}));
    ASSERT_EQ(data->rowCount(), 1);
    EXPECT_EQ(hours(2), 4.0);
    EXPECT_NE(data->row(0).days[2].recNum, 0u);
    EXPECT_EQ(Bal2Double(TimecardOpenHeader()->periodTotalHrs), 9.0);

    // A changed cell of a stored activity: the editor starts from the typed hours, and what it stores
    // replaces them.
    typeCell(g, 0, kTimecardFirstDayColumn + 3, QStringLiteral("5"));
    ASSERT_TRUE(editSingleActivity(form, 0, 3, "6"));
    failShown();
    EXPECT_EQ(hours(3), 6.0);
    EXPECT_EQ(data->row(0).days[3].recNum, uint32_t(thursday));
    EXPECT_EQ(Bal2Double(TimecardOpenHeader()->dayTotalHrs[3]), 6.0);

    // The timecard's save writes only the typed Friday: three activities, none twice.
    click(form, kOKButtonID);
    turn();
    failShown();
    EXPECT_EQ(TimecardOpenForm(), nullptr);
    EXPECT_EQ(stored(dana), (QStringList{day(2, "4") + job, day(3, "6") + job, day(4, "2") + job}));
}

// Customers ▸ Enter Time ▸ Use Weekly Timesheet: a timecard of no one, the employee typed, hours keyed
// into a billable row, a billed row's picture clicked (asked, then billable), Wednesday's hours stored
// through Edit Single Activity, and Save & Close.
TEST_F(TimecardWindowTest, TheCustomersMenusWeeklyTimesheetStoresTypedAndEditedTimeAndRebillsABilledRow) {
    weekStart = DateSub(PeriodEndForDate(GetSystemDate()), 6);
    ASSERT_GT(storeActivity(dana, 3, 2, kTActBilled), 0);
    // The item sits under Customers ▸ Enter Time and is on while time tracking is.
    const auto itemOf = [](QMenu* menu, const QString& title) -> QAction* {
        for (QAction* a : menu ? menu->actions() : QList<QAction*>())
            if (a->text().remove(QLatin1Char('&')) == title)
                return a;
        return nullptr;
    };
    QMenu* customers = nullptr;
    for (QAction* top : main().menuBar()->actions())
        if (top->text().remove(QLatin1Char('&')) == QStringLiteral("Customers"))
            customers = top->menu();
    QAction* enterTime = itemOf(customers, QStringLiteral("Enter Time"));
    ASSERT_TRUE(enterTime && enterTime->menu());
    Q_EMIT enterTime->menu()->aboutToShow();
    QAction* weekly = itemOf(enterTime->menu(), QStringLiteral("Use Weekly Timesheet"));
    ASSERT_TRUE(weekly);
    EXPECT_EQ(weekly->objectName(), QStringLiteral("command806"));
    EXPECT_TRUE(weekly->isEnabled());
    run("command806");
    FormWinType* form = TimecardOpenForm();
    ASSERT_TRUE(form);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(qobject_cast<QWidget*>(FormWinGetWindow(form))));
    EXPECT_EQ(TimecardOpenHeader()->employee, 0);
    type(form, kTimecardNameObj, QStringLiteral("Dana Reyes"));
    turn();
    failShown();
    CTimecardData* data = TimecardOpenData();
    ASSERT_EQ(data->header().employee, dana);
    ASSERT_EQ(data->rowCount(), 1);
    EXPECT_EQ(data->row(0).billInfo, kTimeBilled);

    PeloraTable* g = grid(form);
    typeCell(g, 1, 0, QStringLiteral("Acme Corp"));
    typeCell(g, 1, 1, QStringLiteral("Design"));
    typeCell(g, 1, kTimecardFirstDayColumn, QStringLiteral("8"));
    typeCell(g, 1, kTimecardFirstDayColumn + 1, QStringLiteral("8"));
    failShown();
    ASSERT_EQ(data->rowCount(), 2);
    EXPECT_EQ(data->row(1).billInfo, kTimeBillable); // a new row of an employee is billable

    // The billed row's picture: asked first; Yes makes it billable, not non-billable.
    alerts.answer(1);
    clickBill(form, 0);
    ASSERT_EQ(alerts.shown.size(), 1u);
    const AlertRequest asked = alerts.shown[0];
    EXPECT_EQ(asked.informativeText.isEmpty() ? asked.message : asked.informativeText,
              GetIndNSString(2300, 15));
    alerts.shown.clear();
    EXPECT_EQ(data->row(0).billInfo, kTimeBillable);

    ASSERT_TRUE(editSingleActivity(form, 1, 2, "4"));
    failShown();
    EXPECT_EQ(Bal2Double(data->row(1).days[2].hours), 4.0);
    EXPECT_EQ(Bal2Double(TimecardOpenHeader()->periodTotalHrs), 22.0);

    click(form, kOKButtonID);
    turn();
    failShown();
    EXPECT_EQ(TimecardOpenForm(), nullptr);
    const QString job = QStringLiteral(" %1 %2 1").arg(acme).arg(design);
    EXPECT_EQ(stored(dana),
              (QStringList{day(0, "8") + job, day(1, "8") + job, day(2, "4") + job, day(3, "2") + job}));
}

// The single activity window's timesheet button opens the weekly timesheet of its worker and date.
TEST_F(TimecardWindowTest, TheSingleActivityWindowsTimesheetButtonOpensTheWorkersWeek) {
    run("command805");
    ASSERT_FALSE(TimeActivityEditors().empty());
    FormWinType* single = TimeActivityEditors().back()->window();
    ASSERT_TRUE(single);
    type(single, kTActObjWorker, QStringLiteral("Dana Reyes"));
    turn();
    failShown();
    click(single, kTActObjTimecard);
    turn();
    failShown();
    ASSERT_TRUE(TimecardOpenForm());
    EXPECT_EQ(TimecardOpenHeader()->employee, dana);
    EXPECT_EQ(TimecardOpenData()->header().endDate, PeriodEndForDate(GetSystemDate()));
}

// A save that fails (no record number for a new activity; a delete the file refuses) stores nothing of
// the timecard, says so and keeps the window open and dirty with every hour; once the fault is gone the
// next save stores it all.
TEST_F(TimecardWindowTest, AFailedSaveStoresNothingAndKeepsEveryHourOnScreen) {
    weekStart = DateSub(PeriodEndForDate(GetSystemDate()), 6);
    const int16_t birch = writeName("Birch Homes", 0, 1);
    ASSERT_GT(storeActivity(dana, 0, 3, kTActBillable), 0);
    ASSERT_GT(storeActivity(dana, 2, 2, kTActBillable, birch), 0);
    FormWinType* form = recordTime(QStringLiteral("Dana Reyes"));
    ASSERT_TRUE(form);
    CTimecardData* data = TimecardOpenData();
    PeloraTable* g = grid(form);
    ASSERT_EQ(data->rowCount(), 2);
    const int32_t acmeRow = data->row(0).customer == acme ? 0 : 1;
    typeCell(g, acmeRow, kTimecardFirstDayColumn, QStringLiteral("5"));
    typeCell(g, acmeRow, kTimecardFirstDayColumn + 1, QStringLiteral("8"));
    ASSERT_TRUE(TableDeleteRows(g, 1 - acmeRow, 1));
    turn();
    failShown();
    ASSERT_EQ(data->rowCount(), 1);
    ASSERT_EQ(data->deletedCache().size(), 1u);
    QString before = storedRows();
    ASSERT_FALSE(before.isEmpty());
    double total = 13;

    const QString notSaved = GetIndNSString(1501, 60).section(QLatin1String("%1"), 0, 0);
    const auto saveFails = [&](const char* what) {
        click(form, kOKButtonID);
        turn();
        ASSERT_EQ(alerts.shown.size(), 1u) << what;
        const AlertRequest warned = alerts.shown[0];
        alerts.shown.clear();
        EXPECT_TRUE((warned.message + warned.informativeText).contains(notSaved)) << what;
        EXPECT_EQ(storedRows(), before) << what;
        ASSERT_EQ(TimecardOpenForm(), form) << what;
        EXPECT_TRUE(data->IsDirty(true)) << what;
        EXPECT_EQ(Bal2Double(data->row(0).days[0].hours), 5.0) << what;
        EXPECT_EQ(Bal2Double(data->row(0).days[1].hours), 8.0) << what;
        EXPECT_EQ(data->deletedCache().size(), 1u) << what;
        EXPECT_EQ(Bal2Double(TimecardOpenHeader()->periodTotalHrs), total) << what;
    };
    // The record-number pool answers 0: Tuesday's new activity cannot be written.
    doc->updateNextFreeRecNumTo(std::numeric_limits<int32_t>::max(), kBillableRecordsKey);
    saveFails("a write");
    ASSERT_TRUE(doc->buildRecNumSetsUsingConnection(doc->connection(), nullptr));
    // The open timecard still follows time saved elsewhere.
    const int32_t saturday = storeActivity(dana, 5, 1, kTActBillable);
    ASSERT_GT(saturday, 0);
    EXPECT_EQ(data->row(0).days[5].recNum, uint32_t(saturday));
    before = storedRows();
    total = 14;
    // The file refuses the cached delete of the removed row.
    store::Error error;
    ASSERT_TRUE(doc->store()->exec("CREATE TRIGGER refuse BEFORE DELETE ON ZACTIVITIES "
                                   "BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                                   &error))
        << error.description().toStdString();
    saveFails("a delete");
    ASSERT_TRUE(doc->store()->exec("DROP TRIGGER refuse;", &error)) << error.description().toStdString();

    click(form, kOKButtonID);
    turn();
    failShown();
    EXPECT_EQ(TimecardOpenForm(), nullptr);
    const QString job = QStringLiteral(" %1 %2 1").arg(acme).arg(design);
    EXPECT_EQ(stored(dana), (QStringList{day(0, "5") + job, day(1, "8") + job, day(5, "1") + job}));
}

// A stored activity whose duration cannot be read shows an empty cell and stays as it is stored when
// other cells of its row are saved.
TEST_F(TimecardWindowTest, AnActivityWithAnUnreadableDurationShowsEmptyAndIsNotWrittenBack) {
    weekStart = DateSub(PeriodEndForDate(GetSystemDate()), 6);
    const int32_t monday = storeActivity(dana, 0, 3, kTActBillable);
    ASSERT_GT(storeActivity(dana, 1, 2, kTActBillable), 0);
    store::Error error;
    ASSERT_TRUE(doc->store()->exec(
        QStringLiteral("UPDATE ZACTIVITIES SET ZDURATION = 'abc' WHERE ZRECNUM = %1;").arg(monday).toUtf8(),
        &error))
        << error.description().toStdString();
    const QString unreadable =
        sqlite(QStringLiteral("SELECT * FROM ZACTIVITIES WHERE ZRECNUM = %1;").arg(monday));
    FormWinType* form = recordTime(QStringLiteral("Dana Reyes"));
    ASSERT_TRUE(form);
    CTimecardData* data = TimecardOpenData();
    ASSERT_EQ(data->rowCount(), 1);
    EXPECT_TRUE(data->row(0).days[0].hours.IsEmpty());
    EXPECT_EQ(data->row(0).days[0].recNum, uint32_t(monday));
    typeCell(grid(form), 0, kTimecardFirstDayColumn + 1, QStringLiteral("4"));
    typeCell(grid(form), 0, 3, QStringLiteral("on site")); // the row's note changes too
    click(form, kOKButtonID);
    turn();
    failShown();
    EXPECT_EQ(TimecardOpenForm(), nullptr);
    EXPECT_EQ(sqlite(QStringLiteral("SELECT * FROM ZACTIVITIES WHERE ZRECNUM = %1;").arg(monday)),
              unreadable);
    EXPECT_EQ(stored(dana).size(), 2);
}

TEST_F(TimecardWindowTest, TheClassColumnFollowsThePreferenceAndTheWorkWeekKeepsTheOpenWeek) {
    PrefGetPref()->setUseClasses(false);
    FormWinType* form = recordTime(QStringLiteral("Dana Reyes"));
    ASSERT_TRUE(form);
    PeloraTable* g = grid(form);
    EXPECT_FALSE(TableColumnIsVisible(g, 4));
    EXPECT_FALSE(TableColumnIsVisible(g, 2)); // the payroll item never shows
    // The notice carries the preferences before and after the change, as closing the preferences does.
    const auto change = [](const std::function<void(Prefs&)>& edit) {
        auto before = std::make_shared<Prefs>(*PrefGetPref());
        edit(*PrefGetPref());
        NotifyAll(true, NOTIFY_PREFSCHANGED, {}, NoticeValue::holding(before),
                  NoticeValue::holding(PrefSharedPref()));
        turn();
    };
    change([](Prefs& p) { p.setUseClasses(true); });
    EXPECT_TRUE(TableColumnIsVisible(g, 4));
    EXPECT_FALSE(TableColumnIsVisible(g, 2));
    failShown();
    // Another first day of the work week: told, and the open timecard keeps its week.
    const DateType end = TimecardOpenData()->header().endDate;
    change([](Prefs& p) { p.setFirstDayOfWorkWeek(int16_t((p.firstDayOfWorkWeek() + 1) % 7)); });
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_TRUE(
        (alerts.shown[0].message + alerts.shown[0].informativeText).contains(GetIndNSString(2400, 3)));
    alerts.shown.clear();
    EXPECT_EQ(TimecardOpenData()->header().endDate, end);
    // Other preferences leave the timecard alone.
    change([](Prefs& p) { p.setWarnOnDel(!p.warnOnDel()); });
    failShown();
    EXPECT_TRUE(TableColumnIsVisible(g, 4));
    change([](Prefs& p) { p.setUseClasses(false); });
    EXPECT_FALSE(TableColumnIsVisible(g, 4));
    failShown();
}

// The billing column's pictures: not billable, billed and billable rows each show their own, drawn by
// the grid; the column's title is a picture too.
TEST_F(TimecardWindowTest, BilledBillableAndNotBillableRowsShowTheirPictures) {
    weekStart = DateSub(PeriodEndForDate(GetSystemDate()), 6);
    ASSERT_GT(storeActivity(dana, 0, 6, kTActBilled), 0);
    ASSERT_GT(storeActivity(dana, 1, 7, kTActBillable), 0);
    ASSERT_GT(storeActivity(dana, 2, 5, kTActNotBillable), 0);
    FormWinType* form = recordTime(QStringLiteral("Dana Reyes"));
    ASSERT_TRUE(form);
    CTimecardData* data = TimecardOpenData();
    PeloraTable* g = grid(form);
    ASSERT_EQ(data->rowCount(), 3);
    auto* mark = dynamic_cast<FOClr*>(TableGetObj(g, kTimecardBillColumn));
    ASSERT_TRUE(mark);
    // Grid values 0, 1, 2: not billable, billed, billable.
    const int16_t pictures[] = {2400, 2401, 2402};
    for (int32_t value = 0; value < 3; ++value) {
        const QImage shown = mark->image(QRectF(), &value);
        ASSERT_FALSE(shown.isNull()) << value;
        EXPECT_EQ(shown, CQ_LoadIcon(pictures[value])) << value;
    }
    EXPECT_TRUE(g->fields()[size_t(kTimecardBillColumn)].hasImage);
    EXPECT_FALSE(CQ_LoadIcon(g->fields()[size_t(kTimecardBillColumn)].imageID).isNull());
    // The rows in the grid's encoding.
    std::set<uint8_t> shownValues;
    for (int32_t r = 0; r < data->rowCount(); ++r) {
        TimecardTableData row;
        data->GetStrings(r, row);
        shownValues.insert(row.billInfo);
    }
    EXPECT_EQ(shownValues, (std::set<uint8_t>{0, 1, 2}));
    // The footer shows the week read at opening.
    ASSERT_TRUE(g->hFooterForm);
    QLineEdit* weekTotal = testsupport::LineEditOf(FormMgrGetObj(g->hFooterForm.get(), 8));
    ASSERT_TRUE(weekTotal);
    EXPECT_EQ(weekTotal->text(), QStringLiteral("18.00"));
    ASSERT_TRUE(g->selectRow(2, false, 0));
    turn();
    shoot(form, QStringLiteral("timecard-billing.png"));
    failShown();
}

TEST_F(TimecardWindowTest, TheSavedDesktopReopensAnEmptyTimecardForTodaysWeek) {
    FormWinType* form = recordTime(QStringLiteral("Dana Reyes"));
    ASSERT_TRUE(form);
    ASSERT_TRUE(reopenWithDesktop());
    form = TimecardOpenForm();
    ASSERT_TRUE(form);
    EXPECT_EQ(TimecardOpenHeader()->employee, 0);
    EXPECT_EQ(TimecardOpenData()->header().endDate, PeriodEndForDate(GetSystemDate()));
    EXPECT_FALSE(TimecardOpenData()->HasNonEmptyRow());
}

// The sheet opened from the menu has the keyboard in Name; the person typed, Tab goes into the grid's
// first row. An empty Name has no rows to go into: Tab passes the grid by.
TEST_F(TimecardWindowTest, TabFromTheNameGoesIntoTheGridOnceItHasRows) {
    run("command806");
    FormWinType* form = TimecardOpenForm();
    ASSERT_TRUE(form);
    QWidget* window = qobject_cast<QWidget*>(FormWinGetWindow(form));
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QLineEdit* name = testsupport::LineEditOf(FormWinGetObj(form, kTimecardNameObj));
    ASSERT_TRUE(name);
    ASSERT_EQ(QApplication::focusWidget(), name);
    // Empty: Tab leaves for the button after the grid.
    QTest::keyClick(name, Qt::Key_Tab);
    turn();
    failShown();
    PeloraTable* g = grid(form);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->textRow, -1) << "an empty sheet's grid took the keyboard";
    EXPECT_EQ(QApplication::focusWidget(),
              qobject_cast<QWidget*>(FormWinGetObj(form, kTimecardSetDateObj)->viewer()));
    // Back in Name, the person typed: Tab goes to the first row's first cell.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    turn();
    ASSERT_EQ(QApplication::focusWidget(), name);
    QTest::keyClicks(name, QStringLiteral("Dana Reyes"));
    QTest::keyClick(name, Qt::Key_Tab);
    turn();
    failShown();
    EXPECT_EQ(TimecardOpenHeader()->employee, dana);
    EXPECT_EQ(g->textRow, 0);
    EXPECT_EQ(g->focusedField, 0);
    // Typed into and left by Tab, the row's cells follow in their order.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Acme Corp"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    turn();
    failShown();
    EXPECT_EQ(g->textRow, 0);
    EXPECT_EQ(g->focusedField, 1);
    ASSERT_EQ(TimecardOpenData()->rowCount(), 1);
    EXPECT_EQ(TimecardOpenData()->row(0).customer, acme);
}
