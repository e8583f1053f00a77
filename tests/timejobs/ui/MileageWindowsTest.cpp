// The mileage windows as the user reaches them: the program's start-up, a new company, then Company ▸
// Mileage Rates, Lists ▸ Vehicle List and Company ▸ Enter Vehicle Mileage from the menu bar. Cells and
// fields are typed by keys; sqlite3 reads what the company file holds. Under the virtual display (the
// tests labelled screenshot) pictures of the windows are written.
#include "../../reports/ui/ModifyDialogSupport.h"
#include "../../support/ProgramCompany.h"
#include "../../support/RecordedSounds.h"
#include "../../support/Screenshot.h"
#include "app/document/WinGlue.h"
#include "centers/listwindows/ui/ListWindowOpeners.h"
#include "centers/listwindows/ui/VehicleListWindow.h"
#include "controls/FOList.h"
#include "core/base/AlertSounds.h"
#include "core/base/SystemMetrics.h"
#include "core/values/AmountText.h"
#include "core/values/DateExt.h"
#include "core/values/DateText.h"
#include "dict/TagBuf.h"
#include "entries/TFVehicle.h"
#include "entries/ui/TFComboBox.h"
#include "entries/ui/VehicleEditWindow.h"
#include "forms/FormMgr.h"
#include "forms/ListObj.h"
#include "kit/CompanyWindowArea.h"
#include "kit/TFAttachedWindow.h"
#include "kit/TFDateField.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListSearch.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/EdListItems.h"
#include "lists/kinds/EdListName.h"
#include "lists/kinds/EdListVehicle.h"
#include "objects/ObjectsMgr.h"
#include "prefs/Prefs.h"
#include "records/AccountRecords.h"
#include "records/ByteOrder.h"
#include "records/RecordEntity.h"
#include "reports/axes/ReportToolbarEdit.h"
#include "reports/center/TxLayout.h"
#include "reports/engine/AxisTree.h"
#include "reports/engine/Report.h"
#include "reports/engine/ReportCells.h"
#include "reports/engine/ReportManager.h"
#include "reports/engine/ReportPeriods.h"
#include "reports/output/ReportDraw.h"
#include "reports/output/ReportLayout.h"
#include "reports/output/ReportView.h"
#include "reports/ui/MemRptMemorize.h"
#include "reports/ui/ReportFiltersWindow.h"
#include "reports/ui/ReportView.h"
#include "reports/ui/ReportWindow.h"
#include "search/SearchSession.h"
#include "search/ui/SearchWindowController.h"
#include "timejobs/mileage/VehicleTrips.h"
#include "timejobs/reports/MileageReports.h"
#include "timejobs/ui/MileageRatesWindow.h"
#include "timejobs/ui/VehicleTripWindow.h"
#include "transactions/txlist/TCrit.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTreeView>

#include <QAction>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using programtest::turn;
using namespace timejobs;

// Puts a point where the system's decimal character stands, so a shown figure can be compared with
// a fixed text such as 0.500 whatever the system settings are. The text is taken by value, so the
// cell it came from is not changed.
QString dot(QString text) {
    return text.replace(QLatin1Char(TFGetSystemMets()->decimalChar()), QLatin1Char('.'));
}

// The fixture for the tests below: menu commands and window openers, helpers that type as a user
// does, helpers that store records straight into the company file, and readers that turn what a
// window or the file holds into plain text. Googletest builds a fresh fixture for each test, so
// neither records nor recorded sounds carry over in its members.
class MileageWindowsTest : public programtest::ProgramCompany {
protected:
    // Finds the menu action by its object name, not its title, and triggers it. The assertions end
    // this helper alone, not the test that calls it, so callers still check for the window they
    // expect.
    void run(const char* action) {
        QAction* a = main().menuBar()->findChild<QAction*>(QString::fromLatin1(action));
        ASSERT_NE(a, nullptr) << action;
        ASSERT_TRUE(a->isEnabled()) << action;
        a->trigger();
        turn();
    }
    // Asks a separate sqlite3 process, which sees what has been committed to the file and not what
    // a window still holds. Columns come back joined by | and rows by line breaks, with the outer
    // white space trimmed. If the program cannot be started or takes more than ten seconds, the
    // expectation fails and the text may be empty.
    QString sqlite(const QString& query) {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {companyFile(), query});
        EXPECT_TRUE(p.waitForFinished(10000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    // Does nothing but let the program settle when TF_SCREENSHOT_DIR is unset or empty, so the
    // tests run the same with and without pictures. Pop-ups are handed over separately because
    // they are windows of their own and not part of the widget.
    void shoot(QWidget* w, const QString& name, const std::vector<QWidget*>& popUps = {}) {
        turn();
        const QString folder = qEnvironmentVariable("TF_SCREENSHOT_DIR");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        EXPECT_TRUE(testsupport::SaveScreenshot(w, popUps, folder + QLatin1Char('/') + name, true));
    }
    static QWidget* focus() { return QApplication::focusWidget(); }
    // Types into the cell being edited and ends the edit with the key.
    static void typeCell(const QString& text, Qt::Key end) {
        // The cell's editor is whichever line edit holds the focus, so the call depends on the
        // step before having left a cell in edit. An empty text types nothing over the selection:
        // the cell keeps its value and just the ending key counts, which is how the tests step
        // through the table.
        auto* editor = qobject_cast<QLineEdit*>(focus());
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, text);
        // Backtab is sent with Shift held, as a keyboard sends it.
        QTest::keyClick(editor, end, end == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        turn();
    }
    // Gives the row and column of the cell being edited, or (-1, -1) when none is. The focused
    // line edit must lie inside the table's viewport; otherwise a focused field elsewhere would be
    // taken for a cell and the table's current cell reported for it.
    static std::pair<int, int> editing(MileageRatesWindowController& w) {
        auto* editor = qobject_cast<QLineEdit*>(focus());
        const bool edits = editor && w.view()->viewport()->isAncestorOf(editor);
        return edits ? std::pair{w.view()->currentRow(), w.view()->currentColumn()} : std::pair{-1, -1};
    }
    // Opens the rates window through the menu and then fetches it with openWindow(), which gives
    // null once the window is closed. It waits until the window is exposed, because the key
    // presses that follow depend on the focus being there.
    MileageRatesWindowController* openRates() {
        run("command931");
        MileageRatesWindowController* w = MileageRatesWindowController::openWindow();
        EXPECT_NE(w, nullptr);
        if (w) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(w->widget()));
        }
        return w;
    }
    // Takes the month first and the full year, while DateType takes the day first and counts years
    // from 1900: d(7, 1, 2026) makes DateType(1, 7, 126). The result has the form in which the
    // program shows dates, so it can be compared with a cell.
    static QString d(int month, int day, int year) {
        return DateToNSString(DateType(day, month, year - 1900));
    }

    centers::VehicleListWindowController* openVehicles() {
        run("command930");
        auto* w = centers::FindListWindow<centers::VehicleListWindowController>(
            TFCompanyFileDoc::currentCompanyDoc());
        EXPECT_NE(w, nullptr);
        return w;
    }
    // Looks among the application's widgets for a vehicle window that is visible, so one that has
    // been closed but not yet destroyed is passed over. Null means that none is open.
    static entries::VehicleEditWindow* editWindow() {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* e = dynamic_cast<entries::VehicleEditWindow*>(w); e && e->isVisible())
                return e;
        return nullptr;
    }
    // Looks the name up in the vehicle list and gives the record number; the tests take a result
    // above 0 as found.
    static int16_t vehicleNamed(const QString& name) {
        return EdListFindDuplicate(gpVehicleList(), 0, name, 0, 0);
    }
    // A vehicle made through the list window's New: name and description typed, then OK.
    int16_t newVehicle(centers::VehicleListWindowController& list, const QString& name, const QString& desc) {
        list.logic().handleMenuCommand(centers::ListCmd::New);
        turn();
        entries::VehicleEditWindow* e = editWindow();
        EXPECT_NE(e, nullptr);
        if (!e)
            return 0;
        e->nameField()->setFocus();
        QTest::keyClicks(e->nameField(), name);
        e->descField()->setFocus();
        const QStringList lines = desc.split(QLatin1Char('\n'));
        // The description is typed line by line with Return between the lines, so the breaks reach
        // the field as key presses, as a user would enter them.
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(e->descField(), Qt::Key_Return);
            QTest::keyClicks(e->descField(), lines[i]);
        }
        QTest::mouseClick(e->okButton(), Qt::LeftButton);
        turn();
        // The colon is left out of the name looked up because the name field does not keep it:
        // what was typed as Van:A is found as VanA.
        return vehicleNamed(QString(name).remove(QLatin1Char(':')));
    }
    // ---- Trips
    void SetUp() override {
        ProgramCompany::SetUp();
        // A fatal failure in the base class's SetUp returns from that function alone, so it is
        // asked for here before more is set up on a company that did not open.
        if (HasFatalFailure())
            return;
        // Alert sounds go to the recorder instead of being played, which lets the tests count
        // them.
        TFAlerts::setAudio(sounds);
    }
    void TearDown() override {
        // The audio set in TFAlerts is not owned by the fixture alone, so it is taken out before
        // the company is closed; otherwise this test's recorder would still be set when the next
        // test starts.
        TFAlerts::setAudio(nullptr);
        ProgramCompany::TearDown();
    }
    static int16_t addVehicle(const char* name) {
        Vehicle v;
        v.vehicleName = QString::fromLatin1(name);
        return write(gpVehicleList(), 0, v);
    }
    static int16_t addCustomer(const char* name) {
        Name n(0);
        n.type = 0;
        n.name = QString::fromLatin1(name);
        return write(EdListTypeToList(kNamesListID), 1, n);
    }
    // Makes a service item with an income account of its own to post to. The price is given in
    // cents and split for the amount: 60 becomes 0 whole and 60 hundredths, 160 would become 1 and
    // 60.
    static int16_t addService(const char* name, uint32_t cents) {
        Item item;
        item.type = 0;
        item.name = QString::fromLatin1(name);
        item.desc = QStringLiteral("Miles driven");
        item.salesPrice = RecordAmounts::make(BalCreate(kBalPositive, cents / 100, cents % 100));
        item.postAccnt = addAccount("Mileage Income", 10);
        return write(gpItemList(), 1, item);
    }
    // A trip stored as another window would have left it.
    int32_t storeTrip(int16_t vehicle, DateType end, int start, int finish, int32_t status = kTripNotBillable,
                      int16_t customer = 0) {
        // Start and end date are the same day, and the total is worked out here as finish less
        // start. The difference is cast to an unsigned number, so finish must not be below start.
        // Years in the dates count from 1900: DateType(1, 3, 126) is 1 March 2026.
        VehicleTrip t;
        t.vehicle = vehicle;
        t.customer = customer;
        t.startDate = end.ToNormalizedNSDate();
        t.endDate = end.ToNormalizedNSDate();
        // An amount is made from whole units and hundredths and then turned into a quantity, the
        // kind in which the trip window stores odometer figures and miles.
        t.odomStart = Bal2Qnty(BalCreate(kBalPositive, uint32_t(start), 0));
        t.odomEnd = Bal2Qnty(BalCreate(kBalPositive, uint32_t(finish), 0));
        t.totalMiles = Bal2Qnty(BalCreate(kBalPositive, uint32_t(finish - start), 0));
        t.billingStatus = status;
        t.timeStamp = uint32_t(GetTFSystemTime());
        // Writes through a connection of its own, so an open window meets the trip as a change
        // made elsewhere. Record number 0 asks for a new record, and the number given comes back
        // as the result.
        auto c = store::TFCoreDataAccessHelper::newEditConnectionWithRetainedObjects();
        store::BeginTransaction(*c);
        const int32_t recNum = VehicleTripDBWrite(*c, 0, t);
        // The transaction is kept only when the write gave a record number. The turn afterwards
        // lets the windows take in the change before the test goes on.
        EXPECT_FALSE(store::EndTransaction(*c, recNum > 0).isSet());
        turn();
        return recNum;
    }
    timejobs::VehicleTripWindowController* openTrips() {
        run("command932");
        timejobs::VehicleTripWindowController* w = timejobs::VehicleTripWindowController::openWindow();
        EXPECT_NE(w, nullptr);
        if (w) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(w->widget()));
        }
        return w;
    }
    // Replaces the field's text and leaves it with Tab. Leaving matters: the window then looks up
    // a typed name, rounds a figure or asks about an unknown vehicle, so the checks after a call
    // see the finished entry and not the bare text.
    static void typeInto(QLineEdit* field, const QString& text) {
        field->setFocus(Qt::OtherFocusReason);
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Tab);
        turn();
    }
    // The warning numbers shown since the last look, as their texts say.
    QStringList shownTexts() {
        // Joins each alert's message and informative text with | and empties the list, so the next
        // call reports just what was shown after this one. Tests that count alerts clear the list
        // beforehand for the same reason.
        QStringList out;
        for (const AlertRequest& r : alerts.shown)
            out << r.message + QLatin1Char('|') + r.informativeText;
        alerts.shown.clear();
        return out;
    }
    // Shared with TFAlerts, which holds it while a test runs; the tests read and clear its list of
    // played sounds directly.
    std::shared_ptr<testsupport::RecordedSounds> sounds = std::make_shared<testsupport::RecordedSounds>();

    // Gives the list's object for a vehicle record, the form in which the list window takes its
    // selection.
    static objects::EdListItemPtr gpVehicleEntry(int16_t recNum) {
        return objects::CurrentObjectsMgr()->lookupObjectOfClass(objects::ProxyClass::TFVehicle, recNum);
    }
    // Reads the rows from the window's model, so a search in force shows in the result. A vehicle
    // without a description still has the separator and its blank at the end, as in "Truck 50% |
    // ".
    static QStringList rows(centers::VehicleListWindowController& list) {
        QStringList out;
        QAbstractItemModel* m = list.outline()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 0).data().toString() + QStringLiteral(" | ") +
                       m->index(r, 1).data().toString();
        return out;
    }
};

} // namespace

// Goes round the rates table by keyboard before saving. Nothing is written until OK: the file
// starts with two rates, two more are typed, and the four are counted by sqlite3 once the window
// has closed.
TEST_F(MileageWindowsTest, RatesAreTypedTabbedAcrossAndSavedWhole) {
    // A new company starts with the two default rates.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZMILEAGERATES;")), QStringLiteral("2"));
    MileageRatesWindowController* w = openRates();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->view()->rowCount(), 2);
    EXPECT_EQ(w->view()->item(0, 0)->text(), d(1, 1, 2010));
    EXPECT_FALSE(w->removeButton()->isEnabled());

    // Add puts the new row at the top with today's date and a rate of zero and opens its date
    // cell, so the typing below can start without a click. The two rows that were there move down.
    QTest::mouseClick(w->addButton(), Qt::LeftButton);
    turn();
    ASSERT_EQ(w->view()->rowCount(), 3);
    EXPECT_EQ(dot(w->view()->item(0, 1)->text()), QStringLiteral("0.000"));
    EXPECT_EQ(w->view()->item(0, 0)->text(), DateToNSString(GetSystemDate()));
    EXPECT_EQ(editing(*w), std::pair(0, 0));
    typeCell(QStringLiteral("01/01/26"), Qt::Key_Tab);
    EXPECT_EQ(editing(*w), std::pair(0, 1));
    typeCell(QStringLiteral("0.5"), Qt::Key_Tab);
    // From a rate to the next row's date; 0.5 shows 0.500 once the selection left its row.
    EXPECT_EQ(editing(*w), std::pair(1, 0));
    EXPECT_EQ(dot(w->view()->item(0, 1)->text()), QStringLiteral("0.500"));
    // Backtab from a date goes back to the row above's rate, from the first row to the last.
    typeCell(QString(), Qt::Key_Backtab);
    EXPECT_EQ(editing(*w), std::pair(0, 1));
    typeCell(QString(), Qt::Key_Backtab);
    EXPECT_EQ(editing(*w), std::pair(0, 0));
    typeCell(QString(), Qt::Key_Backtab);
    EXPECT_EQ(editing(*w), std::pair(2, 1));
    // Tab from the last rate wraps to the first date.
    typeCell(QString(), Qt::Key_Tab);
    EXPECT_EQ(editing(*w), std::pair(0, 0));
    // A date that is not one is refused and edited again.
    alerts.shown.clear();
    typeCell(QStringLiteral("14/40/26"), Qt::Key_Tab);
    EXPECT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(editing(*w), std::pair(0, 0));
    EXPECT_EQ(w->view()->item(0, 0)->text(), d(1, 1, 2026));
    alerts.shown.clear();
    // A valid date ends the refused edit, so the Add that follows starts from a table with no bad
    // cell open.
    typeCell(QStringLiteral("01/01/26"), Qt::Key_Tab);

    QTest::mouseClick(w->addButton(), Qt::LeftButton);
    turn();
    typeCell(QStringLiteral("07/01/26"), Qt::Key_Tab);
    typeCell(QStringLiteral("0.55"), Qt::Key_Tab);
    shoot(w->widget(), QStringLiteral("mileage-rates.png"));
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    turn();
    failShown();
    EXPECT_EQ(MileageRatesWindowController::openWindow(), nullptr);
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZMILEAGERATES;")), QStringLiteral("4"));
    // Sorted by date with the newest first, the two typed rates lead the older defaults: 0.55 from
    // July 2026, then 0.5 from January 2026. The file keeps them as text with five decimals.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT ZRATE FROM ZMILEAGERATES ORDER BY ZDATE DESC LIMIT 2;")),
              QStringLiteral("0.55000\n0.50000"));
}

// A new company is given two default rates. This test removes both and opens the company again, to
// see that an empty table is kept as the user left it and not filled with the defaults a second
// time.
TEST_F(MileageWindowsTest, AnEmptiedTableStaysEmptyAtTheNextOpen) {
    MileageRatesWindowController* w = openRates();
    ASSERT_NE(w, nullptr);
    for (int i = 0; i < 2; ++i) {
        // Row 0 is chosen both times, because the row below moves up once the first is removed.
        // Remove is enabled by the selection, so the turn comes before the check.
        w->view()->selectRow(0);
        turn();
        ASSERT_TRUE(w->removeButton()->isEnabled());
        QTest::mouseClick(w->removeButton(), Qt::LeftButton);
        turn();
    }
    // Return in the table saves as OK does.
    w->view()->setFocus();
    QTest::keyClick(w->view(), Qt::Key_Return);
    turn();
    EXPECT_EQ(MileageRatesWindowController::openWindow(), nullptr);
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZMILEAGERATES;")), QStringLiteral("0"));
    ASSERT_TRUE(reopenWithDesktop());
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZMILEAGERATES;")), QStringLiteral("0"));
    failShown();
}

// Follows two vehicles from the edit window into the list: how a typed name and description are
// kept, how the list shows them, and how the search treats a percent sign.
TEST_F(MileageWindowsTest, VehiclesAreMadeInTheListWindowAndShowTheirDescriptionOnOneLine) {
    centers::VehicleListWindowController* list = openVehicles();
    ASSERT_NE(list, nullptr);
    EXPECT_GE(list->widget()->minimumWidth(), 275);
    EXPECT_GE(list->widget()->minimumHeight(), 300);
    // Qt holds a resize to the widget's minimum size, so asking for 100 by 100 shows that the
    // minimum is really in force.
    list->widget()->resize(100, 100);
    EXPECT_GE(list->widget()->width(), 275);
    EXPECT_GE(list->widget()->height(), 300);
    // A typed colon never reaches the name.
    const int16_t van =
        newVehicle(*list, QStringLiteral("Van:A"), QStringLiteral(" Blue van \nLadder rack\n  2019 "));
    ASSERT_GT(van, 0);
    failShown();
    EXPECT_EQ(sqlite(QStringLiteral("SELECT ZVEHICLENAME FROM ZVEHICLES;")), QStringLiteral("VanA"));
    // The description was typed on three lines with stray blanks. The list is expected to show
    // them on one line, without each line's outer blanks and with two spaces between the lines.
    EXPECT_EQ(rows(*list), QStringList{QStringLiteral("VanA | Blue van  Ladder rack  2019")});
    // The search matches the name's text as it stands.
    ASSERT_GT(newVehicle(*list, QStringLiteral("Truck 50%"), QString()), 0);
    list->searchField()->setText(QStringLiteral("50%"));
    turn();
    EXPECT_EQ(rows(*list), QStringList{QStringLiteral("Truck 50% | ")});
    // Taken as a wildcard, a lone percent sign would match both vehicles. Taken as text it matches
    // just Truck 50%, so one row is expected.
    list->searchField()->setText(QStringLiteral("%"));
    turn();
    EXPECT_EQ(rows(*list).size(), 1);
    list->searchField()->clear();
    turn();
    shoot(list->widget(), QStringLiteral("vehicle-list.png"));
    // File > Print prints the list through its pop-up's columns.
    EXPECT_TRUE(list->canPrintContents());
    // Opened for its picture and then cancelled, so no third vehicle is made.
    list->logic().handleMenuCommand(centers::ListCmd::New);
    turn();
    entries::VehicleEditWindow* e = editWindow();
    ASSERT_NE(e, nullptr);
    shoot(e, QStringLiteral("vehicle-edit.png"));
    e->cancelAction();
    turn();
}

// Checks the name rules on vehicles that are made and validated but not saved, so the accepted
// ones do not become duplicates for later cases. The edit window is then used for the rules that
// depend on a stored vehicle and on typing.
TEST_F(MileageWindowsTest, VehicleNamesFollowTheirRules) {
    centers::VehicleListWindowController* list = openVehicles();
    ASSERT_NE(list, nullptr);
    ASSERT_GT(newVehicle(*list, QStringLiteral("Van"), QString()), 0);
    // Pairs a name with the code of the error expected first. The two cases of blanks fix the
    // order of the checks: 41 blanks are reported as too long, 40 as blank, so the length is
    // looked at before the content.
    const struct {
        QString name;
        int code; // 0: accepted
    } cases[] = {
        {QString(40, QLatin1Char('x')), 0},
        {QString(41, QLatin1Char('x')), entries::kVehicleNameTooLong},
        {QString(41, QLatin1Char(' ')), entries::kVehicleNameTooLong},
        {QString(40, QLatin1Char(' ')), entries::kVehicleNameBlank},
        {QString(), entries::kVehicleNameBlank},
        {QStringLiteral("Van"), entries::kVehicleNameDuplicate},
        // Forty characters outside the basic plane are forty, not eighty.
        {QString::fromUcs4(std::u32string(40, U'\U0001F697').c_str(), 40), 0},
    };
    for (const auto& k : cases) {
        auto v = entries::TFVehicle::makeNew(k.name);
        QVariantMap errors;
        const bool ok = v->validate(errors);
        EXPECT_EQ(ok, k.code == 0) << k.name.toStdString();
        // An empty map has no first entry to read, so an accepted name is turned into code 0
        // before the comparison.
        EXPECT_EQ(errors.isEmpty() ? 0 : errors.first().toInt(), k.code) << k.name.toStdString();
    }
    // A vehicle keeps its own name when saved again.
    auto* e = entries::VehicleEditWindow::openFor(vehicleNamed(QStringLiteral("Van")));
    ASSERT_NE(e, nullptr);
    QVariantMap errors;
    EXPECT_TRUE(e->vehicle()->validate(errors));
    // The description stops at 255 characters; Tab leaves it instead of typing a tab.
    e->descField()->setFocus();
    // Of the 260 characters typed the field must keep 255, so the last five key presses have no
    // effect.
    QTest::keyClicks(e->descField(), QString(260, QLatin1Char('d')));
    EXPECT_EQ(e->descField()->toPlainText().size(), entries::kVehicleDescMaxChars);
    QTest::keyClick(e->descField(), Qt::Key_Tab);
    EXPECT_FALSE(e->descField()->toPlainText().contains(QLatin1Char('\t')));
    EXPECT_FALSE(e->descField()->hasFocus());
    // The pop-up cuts at a character, never inside one.
    EXPECT_EQ(VehicleCutUtf8(QStringLiteral("abc\u00e9\u00e9"), 4), QStringLiteral("abc"));
    EXPECT_EQ(VehicleCutUtf8(QString(35, QLatin1Char('a')), 30), QString(30, QLatin1Char('a')));
    e->cancelAction();
    turn();
}

// Takes one trip the whole way: typed into the window, refused while its billing part is
// incomplete, completed, saved, read back by sqlite3 and finally priced by the mileage list.
TEST_F(MileageWindowsTest, ABillableTripIsRecordedFromTheCompanyMenu) {
    const int16_t van = addVehicle("Van");
    const int16_t lee = addCustomer("Lee");
    const int16_t miles = addService("Mileage", 60);
    ASSERT_TRUE(van > 0 && lee > 0 && miles > 0);
    timejobs::VehicleTripWindowController* w = openTrips();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->widget()->windowTitle(), QStringLiteral("Enter Mileage"));
    EXPECT_TRUE(w->isNew());
    EXPECT_FALSE(w->okButton()->isEnabled());
    typeInto(w->vehicleComboBox(), QStringLiteral("Van"));
    EXPECT_EQ(w->vehicle(), van);
    EXPECT_TRUE(w->okButton()->isEnabled());
    typeInto(w->odomStartField(), QStringLiteral("1,000"));
    typeInto(w->odomEndField(), QStringLiteral("1,012.96"));
    // The figure is rounded to one decimal: 1,012.96 becomes 1013.0, shown as 1013, and less the
    // start of 1000 it gives the 13 miles checked next. The thousands separator is removed because
    // it follows the system settings.
    EXPECT_EQ(w->odomEndField()->text().remove(TFGetSystemMets()->thouSep()), QStringLiteral("1013"));
    EXPECT_EQ(w->odomTotalField()->text(), QStringLiteral("13"));
    // Billable opens the billing part, which the next window keeps open.
    EXPECT_FALSE(w->extraBox()->isVisible());
    QTest::mouseClick(w->billableButton(), Qt::LeftButton);
    turn();
    EXPECT_TRUE(w->extraBox()->isVisible());
    // The window stores whether the billing part is open as a user default, which is where a later
    // window finds it.
    EXPECT_TRUE(UserDefaults::standardUserDefaults().boolForKey(timejobs::kTripDisclosureStateKey));
    // Billable without a customer:job and an item is refused.
    alerts.shown.clear();
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    turn();
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_TRUE(shownTexts().front().contains(QStringLiteral("customer:job and an item")));
    typeInto(w->customerComboBox(), QStringLiteral("Lee"));
    typeInto(w->itemComboBox(), QStringLiteral("Mileage"));
    EXPECT_EQ(w->customer(), lee);
    EXPECT_EQ(w->item(), miles);
    // The item's help bubble shows while the mouse is over its icon.
    w->showHelpWindow();
    ASSERT_NE(w->helpBubble(), nullptr);
    shoot(w->widget(), QStringLiteral("vehicle-trip.png"));
    // The bubble is a window of its own: the main window shows where it sits.
    shoot(&main(), QStringLiteral("vehicle-trip-help.png"), {w->helpBubble()});
    w->hideHelpWindow();
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    turn();
    failShown();
    EXPECT_EQ(timejobs::VehicleTripWindowController::openWindow(), nullptr);
    // The recorder is not cleared anywhere in this test, so the single sound is counted over the
    // refused OK and the saving one together.
    EXPECT_EQ(sounds->played.size(), 1) << sounds->played.join(QLatin1Char(' ')).toStdString();
    // The quantities are stored as text with a # behind the figure. 1013# shows that the rounded
    // end was saved and not the 1012.96 that was typed; status 2 is a billable trip.
    EXPECT_EQ(
        sqlite(QStringLiteral("SELECT ZVEHICLE, ZBILLINGSTATUS, ZCUSTOMER, ZITEM, ZODOMSTART, ZODOMEND, "
                              "ZTOTALMILES FROM ZVEHICLETRIPS;")),
        QStringLiteral("%1|2|%2|%3|1000#|1013#|13#").arg(van).arg(lee).arg(miles));
    // The rate in effect (0.50 since 2010) prices the deduction; the item's price the billing.
    auto list =
        MileageList::MileageListNew(store::TFCoreDataAccessHelper::newEditConnectionWithRetainedObjects());
    ASSERT_TRUE(list->Create(MileageCrit(), {}, MileageListKind::Keep, kMileageSortDates, 0, nullptr));
    ASSERT_EQ(list->count(), 1);
    // Thirteen miles at 0.50 make the deduction of 6.50, and at the item's price of 60 cents the
    // billing amount of 7.80. Grouping is left out so that the text does not depend on the
    // thousands separator.
    EXPECT_EQ(Money2NSString(list->GetEntry(0).deductibleAmount, kAmtNoGrouping), QStringLiteral("6.50"));
    EXPECT_EQ(Money2NSString(list->GetEntry(0).billingAmount, kAmtNoGrouping), QStringLiteral("7.80"));
    EXPECT_EQ(list->GetEntry(0).description, QStringLiteral("Miles driven"));
}

// Pages through two stored trips and past both ends, then checks when the odometer start is filled
// in, and last runs the checks made by OK in one window that stays open until a trip is accepted.
TEST_F(MileageWindowsTest, TripsAreCheckedAndPagedInTripOrder) {
    const int16_t van = addVehicle("Van");
    const int16_t truck = addVehicle("Truck");
    const int32_t first = storeTrip(van, DateType(1, 3, 126), 100, 150);
    const int32_t last = storeTrip(van, DateType(2, 3, 126), 150, 180);
    ASSERT_TRUE(first && last && truck);
    timejobs::VehicleTripWindowController* w = openTrips();
    ASSERT_NE(w, nullptr);
    // Previous from a new trip shows the last trip of all; Next past it sounds and shows a new trip.
    QTest::mouseClick(w->previousButton(), Qt::LeftButton);
    turn();
    EXPECT_EQ(w->recNum(), last);
    EXPECT_EQ(w->odomStartField()->text(), QStringLiteral("150"));
    QTest::mouseClick(w->previousButton(), Qt::LeftButton);
    turn();
    EXPECT_EQ(w->recNum(), first);
    // Cleared here so that the two counts below cover just the two attempts to go past an end:
    // Previous on the first trip, which stays where it is, and Next on the last, which leads to a
    // new trip.
    sounds->played.clear();
    QTest::mouseClick(w->previousButton(), Qt::LeftButton);
    turn();
    EXPECT_EQ(w->recNum(), first);
    EXPECT_EQ(sounds->played.size(), 1);
    QTest::mouseClick(w->nextButton(), Qt::LeftButton);
    turn();
    QTest::mouseClick(w->nextButton(), Qt::LeftButton);
    turn();
    EXPECT_TRUE(w->isNew());
    EXPECT_EQ(sounds->played.size(), 2);

    // Choosing a vehicle with trips fills a start of 0 from its last trip; a typed start stays.
    typeInto(w->odomStartField(), QStringLiteral("12.34"));
    EXPECT_EQ(w->odomStartField()->text().replace(QLatin1Char(TFGetSystemMets()->decimalChar()), u'.'),
              QStringLiteral("12.3"));
    typeInto(w->vehicleComboBox(), QStringLiteral("Van"));
    EXPECT_EQ(w->odomStartField()->text().replace(QLatin1Char(TFGetSystemMets()->decimalChar()), u'.'),
              QStringLiteral("12.3"));
    typeInto(w->odomStartField(), QStringLiteral("0"));
    // Truck has no trips, so the start stays 0. Going by way of Truck makes the choice of Van a
    // real change, and the start is then filled with 180, the end of Van's last trip.
    typeInto(w->vehicleComboBox(), QStringLiteral("Truck"));
    typeInto(w->vehicleComboBox(), QStringLiteral("Van"));
    EXPECT_EQ(w->odomStartField()->text(), QStringLiteral("180"));

    // The checks, first failing one wins; 0 to 90 with a total of 50 passes (both must be above zero).
    const struct {
        const char *start, *end, *total, *warning;
    } cases[] = {
        {"0", "0", "0", "cannot be zero"},
        {"100", "90", nullptr, "cannot be more than the odometer at the end"},
        {"10", "20", "5", "are not the odometer at the end less"},
        {"0", "90", "50", nullptr},
    };
    for (const auto& k : cases) {
        typeInto(w->odomStartField(), QString::fromLatin1(k.start));
        typeInto(w->odomEndField(), QString::fromLatin1(k.end));
        // The total is typed after the start and end because the window works it out from those
        // two; typed earlier, it could be replaced. For 10 to 20 the window's own total would be
        // 10, so the typed 5 brings the warning.
        if (k.total)
            typeInto(w->odomTotalField(), QString::fromLatin1(k.total));
        alerts.shown.clear();
        QTest::mouseClick(w->okButton(), Qt::LeftButton);
        turn();
        const QStringList shown = shownTexts();
        if (k.warning) {
            ASSERT_EQ(shown.size(), 1) << k.start << " " << k.end;
            EXPECT_TRUE(shown.front().contains(QLatin1String(k.warning))) << shown.front().toStdString();
            EXPECT_NE(timejobs::VehicleTripWindowController::openWindow(), nullptr);
        } else {
            EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('\n')).toStdString();
        }
    }
    EXPECT_EQ(timejobs::VehicleTripWindowController::openWindow(), nullptr);
    // The highest record number is the trip just saved. Its total of 50 was kept although the
    // odometer figures differ by 90, and status 1 marks a trip left not billable.
    EXPECT_EQ(
        sqlite(QStringLiteral("SELECT ZODOMSTART, ZODOMEND, ZTOTALMILES, ZBILLINGSTATUS FROM ZVEHICLETRIPS "
                              "ORDER BY ZRECNUM DESC LIMIT 1;")),
        QStringLiteral("0#|90#|50#|1"));
}

// Sets two rates that change on 1 July 2026, then uses one new trip to check New's question, the
// notes limit, the dates that pull each other along, the question about a rate change, and the
// rate that prices the saved trip.
TEST_F(MileageWindowsTest, ATripOverARateChangeAsksAndNewKeepsWhatCancelKept) {
    const int16_t van = addVehicle("Van");
    ASSERT_GT(van, 0);
    {
        // The table is used without its window. addRate() puts the new row at index 0, which is
        // why both rates are filled in through row 0: July is pushed down when January is added.
        MileageRatesTable rates;
        rates.addRate();
        rates.setCell(0, MileageRatesTable::kDateColumn, DateToNSString(DateType(1, 7, 126)));
        rates.setCell(0, MileageRatesTable::kRateColumn, QStringLiteral("0.55"));
        rates.addRate();
        rates.setCell(0, MileageRatesTable::kDateColumn, DateToNSString(DateType(1, 1, 126)));
        rates.setCell(0, MileageRatesTable::kRateColumn, QStringLiteral("0.5"));
        ASSERT_TRUE(rates.save(TFCompanyFileDoc::currentCompanyDoc()->connection(), &NextMileageRateRecNum));
    }
    timejobs::VehicleTripWindowController* w = openTrips();
    ASSERT_NE(w, nullptr);
    typeInto(w->vehicleComboBox(), QStringLiteral("Van"));
    typeInto(w->odomStartField(), QStringLiteral("7"));
    // Cancel in New's question leaves the new trip with what was typed.
    alerts.shown.clear();
    // Answers count the buttons from 1 and the recorded button list from 0, so answer 3 is the
    // Cancel found at index 2; in the same way answer 2 further down is the No at index 1. The
    // answer has to be set before the command that brings up the question.
    alerts.answer(3);
    ASSERT_TRUE(w->handleMenuCommand(116));
    turn();
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown.front().buttons.value(2), QStringLiteral("Cancel"));
    alerts.shown.clear();
    EXPECT_TRUE(w->isNew());
    EXPECT_EQ(w->odomStartField()->text(), QStringLiteral("7"));
    EXPECT_EQ(w->vehicle(), van);

    // The notes stop at 255 characters.
    w->notesField()->setFocus();
    QTest::keyClicks(w->notesField(), QString(260, QLatin1Char('n')));
    EXPECT_EQ(w->notesField()->toPlainText().size(), timejobs::kTripNotesMaxChars);

    // With the start of 7 typed before New was cancelled, this makes a trip of 10 miles, the
    // figure priced at the end of the test.
    typeInto(w->odomEndField(), QStringLiteral("17"));
    // A start after the end moves the end along, and an end before the start the start.
    typeInto(w->endDateField(), DateToNSString(DateType(5, 7, 126)));
    EXPECT_EQ(DateExt::dateType(w->startDateField()->date()), DateType(5, 7, 126));
    typeInto(w->startDateField(), DateToNSString(DateType(10, 7, 126)));
    EXPECT_EQ(DateExt::dateType(w->endDateField()->date()), DateType(10, 7, 126));
    // A trip of two days over the change asks (No keeps the window); a one-day trip never does.
    w->startDateField()->setDate(DateType(30, 6, 126).ToNormalizedNSDate());
    w->endDateField()->setDate(DateType(1, 7, 126).ToNormalizedNSDate());
    alerts.answer(2);
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    turn();
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown.front().buttons.value(1), QStringLiteral("No"));
    QStringList shown = shownTexts();
    EXPECT_TRUE(shown.front().contains(QStringLiteral("overlaps a change in mileage rates")));
    ASSERT_NE(timejobs::VehicleTripWindowController::openWindow(), nullptr);
    w->startDateField()->setDate(DateType(1, 7, 126).ToNormalizedNSDate());
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    turn();
    EXPECT_TRUE(shownTexts().isEmpty());
    EXPECT_EQ(timejobs::VehicleTripWindowController::openWindow(), nullptr);
    auto list =
        MileageList::MileageListNew(store::TFCoreDataAccessHelper::newEditConnectionWithRetainedObjects());
    ASSERT_TRUE(list->Create(MileageCrit(), {}, MileageListKind::Keep, kMileageSortDates, 0, nullptr));
    ASSERT_EQ(list->count(), 1);
    // 10 miles at the rate of the end date; not billable, so no billing amount.
    EXPECT_EQ(Money2NSString(list->GetEntry(0).deductibleAmount, kAmtNoGrouping), QStringLiteral("5.50"));
    EXPECT_TRUE(IsZero(list->GetEntry(0).billingAmount));
}

// Ties the vehicle list to the open trip window: Use sets the trip's vehicle, Delete is refused
// while a stored trip names the vehicle, and a trip deleted through another connection closes the
// window that shows it.
TEST_F(MileageWindowsTest, UseSetsTheVehicleAndATripDeletedElsewhereClosesTheWindow) {
    const int16_t van = addVehicle("Van");
    const int32_t trip = storeTrip(van, DateType(1, 3, 126), 100, 150);
    ASSERT_TRUE(van && trip);
    timejobs::VehicleTripWindowController* w = openTrips();
    ASSERT_NE(w, nullptr);
    centers::VehicleListWindowController* list = openVehicles();
    ASSERT_NE(list, nullptr);
    // Use and the quick report with two vehicles selected do nothing.
    ASSERT_GT(addVehicle("Truck"), 0);
    // Selects the list's two vehicles together. Use and the quick report need exactly one, so both
    // must be disabled, and calling use() directly must still leave the trip without a vehicle,
    // which is number 0.
    list->logic().setSelectedItems(list->logic().context().entries());
    ASSERT_EQ(list->logic().selectedItems().size(), 2u);
    EXPECT_FALSE(list->logic().validateAction(centers::ListAction::Use).enabled);
    list->vehicleLogic().use();
    EXPECT_EQ(w->vehicle(), 0);
    EXPECT_FALSE(list->logic().validateAction(centers::ListAction::QuickReport).enabled);
    list->logic().setSelectedItems({gpVehicleEntry(van)});
    ASSERT_EQ(list->logic().selectedItems().size(), 1u);
    list->vehicleLogic().use();
    turn();
    EXPECT_EQ(w->vehicle(), van);
    EXPECT_EQ(w->vehicleComboBox()->text(), QStringLiteral("Van"));
    // A vehicle a trip uses cannot be deleted.
    alerts.shown.clear();
    // It is the stored trip that holds the vehicle back, not the unsaved one in the window, which
    // merely has Van chosen.
    list->logic().handleMenuCommand(centers::ListCmd::Delete);
    turn();
    const QStringList shown = shownTexts();
    EXPECT_TRUE(shown.join(QLatin1Char(' ')).contains(QStringLiteral("A trip uses this vehicle")))
        << shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_GT(vehicleNamed(QStringLiteral("Van")), 0);

    QTest::mouseClick(w->cancelButton(), Qt::LeftButton);
    turn();
    w = timejobs::VehicleTripWindowController::showVehicleTripWindowWithRecNum(trip);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->recNum(), trip);
    auto other = store::TFCoreDataAccessHelper::newEditConnectionWithRetainedObjects();
    store::BeginTransaction(*other);
    ASSERT_TRUE(VehicleTripDBDelete(*other, trip));
    ASSERT_FALSE(store::EndTransaction(*other, true).isSet());
    // The window hears of the deletion through the event loop and not from the call itself, so the
    // loop is run a few times before the window is expected to be gone.
    for (int i = 0; i < 3; ++i)
        turn();
    EXPECT_EQ(timejobs::VehicleTripWindowController::openWindow(), nullptr);
}

// Edit > Search… finds a vehicle's trip by the vehicle's name, and a double-click on the mileage hit opens
// that trip in the trip window.
TEST_F(MileageWindowsTest, AMileageHitOfTheSearchWindowOpensItsTrip) {
    const int16_t van = addVehicle("Van");
    const int16_t truck = addVehicle("Truck");
    const int32_t vanTrip = storeTrip(van, DateType(1, 3, 126), 100, 150);
    const int32_t truckTrip = storeTrip(truck, DateType(5, 3, 126), 2000, 2042);
    ASSERT_TRUE(vanTrip > 0 && truckTrip > 0);
    QMenu* edit = main().menuBar()->findChild<QMenu*>(QStringLiteral("editMenu"));
    ASSERT_NE(edit, nullptr);
    // The menu is not opened on screen, so the signal is sent by hand. What the program does as
    // the menu opens has then been done before the action is looked up and its state read.
    Q_EMIT edit->aboutToShow();
    QAction* item = edit->findChild<QAction*>(QStringLiteral("handleSearch:"));
    ASSERT_TRUE(item && item->isEnabled());
    item->trigger();
    turn();
    search::SearchWindowController* w = search::SearchWindowController::openWindow();
    ASSERT_NE(w, nullptr);
    QTest::keyClicks(w->searchField(), QStringLiteral("Truck"));
    w->search();
    // The search goes on after search() returns, so events are processed until neither a fetch nor
    // the session is busy. After twenty seconds the loop gives up, and the count checked next
    // fails instead of the test hanging.
    QDeadlineTimer deadline(20000);
    while ((w->fetchPending() || w->session().isRunning()) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    turn();
    ASSERT_EQ(w->shownCount(search::ResultKind::Mileage), 1);
    w->showKind(search::ResultKind::Mileage);
    QTableView* trips = w->table(search::ResultKind::Mileage);
    ASSERT_TRUE(trips && trips->isVisible());
    ASSERT_EQ(trips->model()->rowCount(), 1);
    const QRect r = trips->visualRect(trips->model()->index(0, 0));
    // A single click comes first, as it does in a real double-click, so the row is selected when
    // the double-click arrives. The points are in the viewport's coordinates, which is what
    // visualRect() gives.
    QTest::mouseClick(trips->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(trips->viewport(), Qt::LeftButton, {}, r.center());
    turn();
    timejobs::VehicleTripWindowController* trip = timejobs::VehicleTripWindowController::openWindow();
    ASSERT_NE(trip, nullptr) << "the trip window opens";
    EXPECT_EQ(trip->recNum(), truckTrip);
    EXPECT_FALSE(trip->isNew());
    EXPECT_EQ(trip->vehicle(), truck);
    EXPECT_EQ(trip->vehicleComboBox()->text(), QStringLiteral("Truck"));
    EXPECT_EQ(trip->odomTotalField()->text(), QStringLiteral("42"));
    failShown();
    QTest::mouseClick(trip->cancelButton(), Qt::LeftButton);
    w->close();
    turn();
}

// Stores four trips whose record order, date order and vehicle order all differ, then checks the
// sort, the billing amounts and two criteria on one mileage list.
TEST_F(MileageWindowsTest, TheTripListSortsByVehicleAndPricesOnlyBillableTrips) {
    const int16_t zed = addVehicle("Zed");
    const int16_t able = addVehicle("Able");
    const int16_t lee = addCustomer("Lee");
    const int16_t miles = addService("Mileage", 60);
    // Reads the trip back and writes it under its own number, so its dates and miles stay as
    // stored while customer, item and status are set. The assertions leave just the lambda, as it
    // is a function of its own.
    const auto billTo = [&](int32_t recNum, int32_t status) {
        auto c = store::TFCoreDataAccessHelper::newEditConnectionWithRetainedObjects();
        VehicleTrip t;
        ASSERT_TRUE(VehicleTripDBRead(*c, nullptr, recNum, t));
        t.customer = lee;
        t.item = miles;
        t.billingStatus = status;
        store::BeginTransaction(*c);
        ASSERT_EQ(VehicleTripDBWrite(*c, recNum, t), recNum);
        ASSERT_FALSE(store::EndTransaction(*c, true).isSet());
    };
    const int32_t z2 = storeTrip(zed, DateType(5, 3, 126), 0, 10);
    const int32_t a2 = storeTrip(able, DateType(4, 3, 126), 0, 20);
    const int32_t z1 = storeTrip(zed, DateType(1, 3, 126), 0, 30);
    const int32_t a1 = storeTrip(able, DateType(2, 3, 126), 0, 40);
    billTo(z2, kTripNotBillable);
    billTo(a2, kTripBillable);
    auto list =
        MileageList::MileageListNew(store::TFCoreDataAccessHelper::newEditConnectionWithRetainedObjects());
    ASSERT_TRUE(list->Create(MileageCrit(), {}, MileageListKind::Keep, kMileageSortDates, 130, nullptr));
    EXPECT_EQ(list->slotSize(), 256);
    list->Sort(kMileageSortVehicles);
    std::vector<int32_t> order;
    for (int32_t i = 0; i < list->count(); ++i)
        order.push_back(list->GetEntry(i).recNum);
    // By date alone the order would be z1, a1, a2, z2. Sorted by vehicle, Able's trips come before
    // Zed's, and within a vehicle the earlier date comes first.
    EXPECT_EQ(order, (std::vector<int32_t>{a1, a2, z1, z2}));
    // The item has a price, but a trip that is not billable bills nothing.
    EXPECT_TRUE(IsZero(list->GetEntry(3).billingAmount));
    // Able's later trip covers 20 miles, and at 60 cents a mile that is 12.00.
    EXPECT_EQ(Money2NSString(list->GetEntry(1).billingAmount, kAmtNoGrouping), QStringLiteral("12.00"));
    // Criteria: only billable trips, and only more than 25 miles.
    MileageCrit billable;
    billable.billingStatus = kTripBillable;
    // Create() can be called again on the same list: the earlier trips are replaced and not added
    // to, which the count of 1 shows.
    ASSERT_TRUE(list->Create(billable, {}, MileageListKind::Keep, kMileageSortDates, 0, nullptr));
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->GetEntry(0).recNum, a2);
    MileageCrit longTrips;
    longTrips.milesTest = kMileageGreater;
    longTrips.milesAmount = Bal2Qnty(BalCreate(kBalPositive, 25, 0));
    // Of 10, 20, 30 and 40 miles just the last two are above 25.
    ASSERT_TRUE(list->Create(longTrips, {}, MileageListKind::Keep, kMileageSortDates, 0, nullptr));
    EXPECT_EQ(list->count(), 2);
}

// A billed trip is guarded twice: when Billable is cleared and when New would leave a change
// behind. The test then closes and reopens the company to see that its windows come back, and
// deletes the trip.
TEST_F(MileageWindowsTest, ABilledTripAsksBeforeItChangesAndTheWindowsComeBackWithTheDesktop) {
    const int16_t van = addVehicle("Van");
    const int16_t lee = addCustomer("Lee");
    const int16_t miles = addService("Mileage", 60);
    const int32_t billed = storeTrip(van, DateType(1, 3, 126), 100, 150, kTripBilled);
    ASSERT_TRUE(van && lee && miles && billed);
    timejobs::VehicleTripWindowController* w =
        timejobs::VehicleTripWindowController::showVehicleTripWindowWithRecNum(billed);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isBilled());
    EXPECT_EQ(w->billedStatusField()->text(), QStringLiteral("Status: Billed"));
    // Clearing Billable on a billed trip asks; No keeps it billed.
    alerts.answer(2);
    QTest::mouseClick(w->billableButton(), Qt::LeftButton);
    turn();
    EXPECT_EQ(shownTexts().size(), 1);
    EXPECT_TRUE(w->billableButton()->isChecked());
    EXPECT_TRUE(w->isBilled());
    // A change of a billed trip asks before New; No keeps the trip and its change.
    typeInto(w->odomEndField(), QStringLiteral("160"));
    alerts.answer(2);
    // The end was changed to 160 but not saved. The answer No must keep both the trip and the
    // typed figure in the window, which the next checks read.
    ASSERT_TRUE(w->handleMenuCommand(116));
    turn();
    EXPECT_EQ(shownTexts().size(), 1);
    EXPECT_EQ(w->recNum(), billed);
    EXPECT_EQ(w->odomEndField()->text(), QStringLiteral("160"));
    // Yes makes it billable again.
    QTest::mouseClick(w->billableButton(), Qt::LeftButton);
    turn();
    EXPECT_FALSE(w->isBilled());
    EXPECT_EQ(w->billedStatusField()->text(), QStringLiteral("Status: Not Billed"));
    // Leaves the window without OK, so neither the 160 nor the changed status is stored and the
    // record is still there to be deleted at the end.
    w->cancelButtonClicked();
    turn();

    // Both windows are kept with the desktop and come back with the company.
    ASSERT_NE(timejobs::VehicleTripWindowController::showVehicleTripWindowWithRecNum(0), nullptr);
    ASSERT_NE(openVehicles(), nullptr);
    alerts.shown.clear();
    ASSERT_TRUE(reopenWithDesktop());
    EXPECT_NE(timejobs::VehicleTripWindowController::openWindow(), nullptr);
    EXPECT_NE(
        centers::FindListWindow<centers::VehicleListWindowController>(TFCompanyFileDoc::currentCompanyDoc()),
        nullptr);
    // Delete asks, then the trip goes and the window closes.
    w = timejobs::VehicleTripWindowController::showVehicleTripWindowWithRecNum(billed);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->handleMenuCommand(117));
    turn();
    EXPECT_EQ(timejobs::VehicleTripWindowController::openWindow(), nullptr);
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZVEHICLETRIPS;")), QStringLiteral("0"));
}

// First reads picture files without a window, then passes the same files to the vehicle window and
// follows the picture into the record and out again.
TEST_F(MileageWindowsTest, APictureIsReadUnderItsLimitsAndDeleteInTheWellPutsTheDefaultBack) {
    const QString big = dir.filePath(QStringLiteral("big.png"));
    QImage(1000, 500, QImage::Format_RGB32).save(big);
    const QString junk = dir.filePath(QStringLiteral("junk.png"));
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture at all");
    }
    const QString huge = dir.filePath(QStringLiteral("huge.png"));
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Resizing makes the file one byte larger than the limit without writing a picture into
        // it, so the refusal has to come from the size. The reason is cleared before this file is
        // read, as the text left by the unreadable one would otherwise still be there.
        ASSERT_TRUE(f.resize(entries::kVehiclePictureMaxBytes + 1));
    }
    QString reason;
    // A picture is scaled to fit 512 pixels with its proportions kept: 1000 by 500 becomes 512 by
    // 256.
    EXPECT_EQ(entries::ReadVehiclePicture(big, &reason).size(), QSize(512, 256));
    EXPECT_TRUE(entries::ReadVehiclePicture(junk, &reason).isNull());
    EXPECT_FALSE(reason.isEmpty());
    reason.clear();
    EXPECT_TRUE(entries::ReadVehiclePicture(huge, &reason).isNull());
    EXPECT_TRUE(reason.contains(QStringLiteral("20 MB")));
    EXPECT_TRUE(RecordEntity::PngImage(QByteArray("junk bytes")).isNull());

    centers::VehicleListWindowController* list = openVehicles();
    ASSERT_NE(list, nullptr);
    list->logic().handleMenuCommand(centers::ListCmd::New);
    turn();
    entries::VehicleEditWindow* e = editWindow();
    ASSERT_NE(e, nullptr);
    typeInto(e->nameField(), QStringLiteral("Van"));
    // An unreadable picture is refused with a message and the well keeps what it had.
    alerts.shown.clear();
    e->takePicture(entries::ReadVehiclePicture(junk, &reason), reason);
    EXPECT_EQ(alerts.shown.size(), 1);
    alerts.shown.clear();
    EXPECT_TRUE(e->imageWell()->picture().isNull());
    e->takePicture(entries::ReadVehiclePicture(big, &reason), reason);
    QTest::mouseClick(e->okButton(), Qt::LeftButton);
    turn();
    failShown();
    const int16_t van = vehicleNamed(QStringLiteral("Van"));
    ASSERT_GT(van, 0);
    EXPECT_EQ(sqlite(QStringLiteral("SELECT LENGTH(ZVEHICLEIMAGEDATA) > 0 FROM ZVEHICLES;")),
              QStringLiteral("1"));
    EXPECT_EQ(gpVehicleList()->GetElement(van)->vehicleImage.size(), QSize(512, 256));

    e = entries::VehicleEditWindow::openFor(van);
    ASSERT_NE(e, nullptr);
    // windowTitle() gives the title with Qt's [*] in it, the place where the mark for unsaved
    // changes is shown.
    EXPECT_EQ(e->windowTitle(), QStringLiteral("Edit Vehicle[*]"));
    // Opening a stored vehicle must not count as a change; just the Delete key below makes the
    // window dirty.
    EXPECT_FALSE(e->controller()->getIsDirty());
    e->imageWell()->setFocus();
    QTest::keyClick(e->imageWell(), Qt::Key_Delete);
    EXPECT_TRUE(e->imageWell()->picture().isNull());
    EXPECT_TRUE(e->controller()->getIsDirty());
    // Inactive goes through the list's active state.
    QTest::mouseClick(e->inactiveBox(), Qt::LeftButton);
    QTest::mouseClick(e->okButton(), Qt::LeftButton);
    turn();
    failShown();
    EXPECT_TRUE(gpVehicleList()->GetElement(van)->vehicleImage.isNull());
    // A removed picture is stored as NULL and not as empty data, and the vehicle made inactive has
    // 1 in its hidden column.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT ZHIDDEN, ZVEHICLEIMAGEDATA IS NULL FROM ZVEHICLES;")),
              QStringLiteral("1|1"));
}

// An unknown name typed into the trip window leads to a question. Truck is added straight away,
// while Bus goes through the vehicle window, which then runs modally inside the trip window's
// field.
TEST_F(MileageWindowsTest, ANewVehicleTypedIntoTheTripWindowIsAddedOrSetUp) {
    timejobs::VehicleTripWindowController* w = openTrips();
    ASSERT_NE(w, nullptr);
    // Quick Add.
    typeInto(w->vehicleComboBox(), QStringLiteral("Truck"));
    const int16_t truck = vehicleNamed(QStringLiteral("Truck"));
    ASSERT_GT(truck, 0);
    EXPECT_EQ(w->vehicle(), truck);
    alerts.shown.clear();
    // Set Up opens the vehicle window modally with the typed name; its OK saves and chooses the vehicle.
    alerts.answer(3);
    bool seen = false;
    // typeInto() does not return while the modal window is open, so the checks on that window and
    // its OK have to come from a timer started beforehand, which the window's own event loop
    // serves. The timer asks again every 20 milliseconds until the window is there.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        entries::VehicleEditWindow* e = editWindow();
        // Once the window has been dealt with, later ticks are ignored; a second OK on the same
        // window would otherwise be possible.
        if (!e || seen)
            return;
        seen = true;
        poll.stop();
        EXPECT_TRUE(e->isModal() || e->windowModality() != Qt::NonModal);
        EXPECT_EQ(e->nameField()->text(), QStringLiteral("Bus"));
        EXPECT_FALSE(e->nextButton()->isVisible());
        e->descField()->setPlainText(QStringLiteral("School bus"));
        e->okAction();
    });
    poll.start();
    typeInto(w->vehicleComboBox(), QStringLiteral("Bus"));
    poll.stop();
    // Without this check the expectations inside the timer would be skipped unnoticed if the
    // vehicle window did not open.
    EXPECT_TRUE(seen);
    const int16_t bus = vehicleNamed(QStringLiteral("Bus"));
    ASSERT_GT(bus, 0);
    EXPECT_EQ(w->vehicle(), bus);
    EXPECT_EQ(gpVehicleList()->GetElement(bus)->vehicleDesc, QStringLiteral("School bus"));
}

namespace {

// Goes through the company's windows from the front and gives the report of the first visible
// report window, so other windows lying over it do not matter. A window's reference constant holds
// its report. Null means that no report is open.
ReportDefType* frontReport() {
    for (QWidget* w : CompanyWindowArea::frontToBack())
        if (w->isVisible() && GetWindowType(w) == kWinTypeReport)
            return static_cast<ReportDefType*>(WinGetRefCon(w));
    return nullptr;
}

// Keeps the digits alone, so 1,120 reads 1120 whatever the separator is. A decimal point goes as
// well, which makes it fit for whole figures only: 12.5 would read 125.
QString digits(QString text) {
    return text.remove(QRegularExpression(QStringLiteral("[^0-9]")));
}

// The same walk as frontReport(), but it gives the window, which a test needs in order to tell two
// open reports apart or to click in one.
TFWindowRef frontReportWindow() {
    for (QWidget* w : CompanyWindowArea::frontToBack())
        if (w->isVisible() && GetWindowType(w) == kWinTypeReport)
            return w;
    return nullptr;
}

// The line's cells of a detail report as text: miles, deductible and billing amounts, vehicle.
QString lineText(ReportDefType* report, int32_t node, int32_t line) {
    TransFill fill;
    fill.nodeId = node;
    fill.lineIndex = line;
    TransLine out;
    if (!timejobs::FillInVehicleTripLine(report, fill, out))
        return QStringLiteral("none");
    QStringList cells;
    // Takes text cells that are not empty and three kinds of figures, the latter with two
    // decimals; cells of other kinds are left out. That is why a line showing an end date still
    // reads "Van 100.00 0.50 50.00", and a trip without a vehicle starts with its miles. A line
    // that cannot be filled gives "none".
    for (const TransCell& c : out.cells) {
        if (c.kind == 0 && !c.text.isEmpty())
            cells << c.text;
        else if (c.kind == 2 || c.kind == 3 || c.kind == 6)
            cells << QString::number(Bal2Double(c.bal), 'f', 2);
    }
    return cells.join(QLatin1Char(' '));
}

QString footerText(ReportDefType* report, int32_t node) {
    TransFill fill;
    fill.nodeId = node;
    TransLine out;
    timejobs::FillInVehicleTripFooter(report, fill, out);
    QStringList cells;
    // Takes fewer kinds of cells than lineText(): a footer is read for its sums, so Van's comes
    // out as "120.00 60.00", miles and deduction without a rate.
    for (const TransCell& c : out.cells)
        if (c.kind == 2 || c.kind == 3)
            cells << QString::number(Bal2Double(c.bal), 'f', 2);
    return cells.join(QLatin1Char(' '));
}

// Double-clicks the view's row of a node: its line (lineIndex >= 0) or its total row.
bool doubleClickRow(TFWindowRef window, int32_t node, int32_t line) {
    ReportWindowController* c = ReportWindowController::of(window);
    ReportView* view = c ? c->reportView() : nullptr;
    Report* r = view ? view->report() : nullptr;
    if (!r)
        return false;
    // Paints the view at once, so that the rows and rectangles read below are those of the report
    // as it now stands.
    view->repaint();
    for (int32_t v = 0; v < r->numVRows; ++v) {
        // View rows and row entries are numbered separately. One entry of lines stands for several
        // view rows, so MapRow() finds the entry and MapTrans() the line within it; a total row is
        // told by its kind alone.
        const RowEntry& e = r->rows[size_t(MapRow(r->hVRows, v))];
        const bool wanted =
            line >= 0 ? e.kind == kEntryLines && MapTrans(r->hVRows, v) == line : e.kind == kEntryTotal;
        if (e.nodeId != node || !wanted)
            continue;
        BigRect cell;
        // The first column after the row headers is used. When the row has no rectangle, or no row
        // matches, the result is false and nothing is clicked.
        if (!GetRowColRect(r, v, r->rowHeaders, &cell))
            return false;
        const QPoint centre(int((cell.left + cell.right) / 2), int((cell.top + cell.bottom) / 2));
        // The pointer is moved to the spot first, as a hand would do it, so the view has seen the
        // mouse there before the double-click arrives.
        QTest::mouseMove(view, centre);
        QTest::mouseDClick(view, Qt::LeftButton, {}, centre);
        turn();
        return true;
    }
    return false;
}

// A cell's figure; -1 when the report has no such cell.
double cell(ReportDefType* report, int32_t row, DateType date, int16_t measureNode) {
    // A figure is found by three positions: the row given, the date's column and the measure's
    // column within it. Because a missing one gives -1, an expected 0 also proves that the row and
    // its columns exist.
    const int32_t col = FindDateInDateAxis(report->colTree.get(), date);
    const int32_t sub = FindNodeInAxis(report->subColTree.get(), measureNode);
    if (row < 0 || col < 0 || sub < 0)
        return -1;
    return Bal2Double(GetBalFromArray(report, row, col, sub));
}

// False means hidden or not in the report's column list at all; the two are not told apart.
bool columnVisibleIn(const ReportDefType* report, int16_t id) {
    for (const TransDictEntry& e : report->transDict->entries)
        if (e.colID == id)
            return e.visible;
    return false;
}

// The record tags of a settings buffer in their order.
std::vector<uint16_t> tagsOf(std::vector<uint8_t> bytes) {
    UTagBufReader reader(bytes.data(), bytes.size(), kByteOrderLittle);
    std::vector<uint16_t> tags;
    UTag tag;
    // After a tag the reader stands at the record's data, which has to be consumed before the next
    // tag can be read. A record without data has nothing to pass over.
    while (reader.GetNextTag(tag)) {
        tags.push_back(tag.tag);
        if (tag.dataSize)
            reader.GetNextRecord();
    }
    return tags;
}

// A little-endian buffer with one more record at its end, its total size mended.
std::vector<uint8_t> withRecord(std::vector<uint8_t> bytes, uint16_t tag, std::vector<uint8_t> data) {
    // The tag is written low byte first, and the data's size has a single byte, so the data must
    // stay under 256 bytes. One byte of data makes the buffer nine longer, eight for the header
    // and one for the data, and the total in bytes 6 and 7 is rewritten to match.
    const uint8_t header[] = {0x05, 0x07, uint8_t(tag), uint8_t(tag >> 8), uint8_t(data.size()), 0, 1, 0};
    bytes.insert(bytes.end(), std::begin(header), std::end(header));
    bytes.insert(bytes.end(), data.begin(), data.end());
    bytes[6] = uint8_t(bytes.size()), bytes[7] = uint8_t(bytes.size() >> 8);
    return bytes;
}

} // namespace

// Trips of this year under their vehicles (and one without a vehicle) against the sums sqlite3 reads.
TEST_F(MileageWindowsTest, MileageByVehicleSummaryAddsTheYearsTripsUnderTheirVehicles) {
    const int16_t van = addVehicle("Van");
    const int16_t truck = addVehicle("Truck");
    ASSERT_GT(truck, 0);
    const DateType today = GetSystemDate();
    // The year of a DateType counts from 1900, so it is passed on as it is. This trip lies outside
    // the report's first period and comes into view once the dates are widened.
    const DateType lastYear = DateType(1, 6, int16_t(today.GetYear() - 1));
    {
        MileageRatesTable rates;
        rates.addRate();
        // The rate starts with January of last year, so it covers today's trips as well as the one
        // of last June.
        rates.setCell(0, MileageRatesTable::kDateColumn, DateToNSString(DateType(1, 1, lastYear.GetYear())));
        rates.setCell(0, MileageRatesTable::kRateColumn, QStringLiteral("0.5"));
        ASSERT_TRUE(rates.save(TFCompanyFileDoc::currentCompanyDoc()->connection(), &NextMileageRateRecNum));
    }
    storeTrip(van, today, 1000, 1100, kTripBillable);
    storeTrip(van, today, 1100, 1120);
    storeTrip(truck, today, 10, 40);
    storeTrip(0, today, 0, 5);
    storeTrip(van, lastYear, 0, 700);

    run("command822");
    failShown();
    ReportDefType* report = frontReport();
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->reportDefType, timejobs::kMileageByVehicleSummary);
    ASSERT_TRUE(report->rowTree && report->colTree && report->subColTree);
    const NodeTreeType& rows = *report->rowTree;
    // The total, the vehicles in the list's order (by name), then the trips without a vehicle.
    ASSERT_EQ(rows.count(), 4);
    // Van was added first, but Truck comes before it by name, so row 1 is Truck and row 2 is Van.
    // Row 3 has no vehicle record and is told by its node type.
    EXPECT_EQ(rows.nodes[1].key, truck);
    EXPECT_EQ(rows.nodes[2].key, van);
    EXPECT_EQ(rows.nodes[3].type, timejobs::kNoVehicleNode);
    const int16_t miles = 518, deductible = 519;
    EXPECT_EQ(FindNodeInAxis(report->subColTree.get(), 520), -1);

    const QString year = QString::number(today.GetYear() + 1900);
    // Stored dates count seconds from the start of 2001; 978307200 is the Unix time of that
    // moment, so the sum can be read as a Unix date. The # is trimmed before the miles are added.
    // Van has 100 and 20 miles, Truck 30, and 5 belong to no vehicle.
    const QString sums = sqlite(
        QStringLiteral("SELECT ZVEHICLE, SUM(CAST(rtrim(ZTOTALMILES, '#') AS INTEGER)) FROM ZVEHICLETRIPS "
                       "WHERE strftime('%Y', "
                       "ZENDDATE + 978307200, 'unixepoch') = '%1' GROUP BY ZVEHICLE ORDER BY ZVEHICLE;")
            .arg(year));
    EXPECT_EQ(sums, QStringLiteral("0|5\n%1|120\n%2|30").arg(van).arg(truck)) << sums.toStdString();
    EXPECT_DOUBLE_EQ(cell(report, 2, today, miles), 120);
    EXPECT_DOUBLE_EQ(cell(report, 2, today, deductible), 60.00);
    EXPECT_DOUBLE_EQ(cell(report, 1, today, miles), 30);
    EXPECT_DOUBLE_EQ(cell(report, 3, today, miles), 5);
    EXPECT_DOUBLE_EQ(cell(report, 3, today, deductible), 2.50);
    // The total row adds 120, 30 and 5 miles to 155, which at 0.50 a mile gives the deduction of
    // 77.50. The 700 miles of last year are not in it.
    EXPECT_DOUBLE_EQ(cell(report, 0, today, miles), 155);
    EXPECT_DOUBLE_EQ(cell(report, 0, today, deductible), 77.50);
    shoot(qobject_cast<QWidget*>(frontReportWindow()), QStringLiteral("mileage-by-vehicle-summary.png"));

    // All dates by period: the open ends are the first and last trips' dates, not the books'.
    report->dateCrit.code = kDTCritAll;
    report->colAxis = 6;
    // Changing the report's fields does not change what it shows; the axes and figures follow when
    // the report is generated again.
    ASSERT_TRUE(RptReGen(report));
    EXPECT_EQ(report->colTree->firstDate, lastYear);
    EXPECT_DOUBLE_EQ(cell(report, 2, lastYear, miles), 700);
}

// The detail lists each vehicle's trips with its footer; a line opens the trip, a row a narrower detail.
TEST_F(MileageWindowsTest, MileageByVehicleDetailListsTripsUnderTheirVehiclesAndDrillsIntoThem) {
    const int16_t van = addVehicle("Van");
    const int16_t truck = addVehicle("Truck");
    ASSERT_GT(truck, 0);
    const DateType today = GetSystemDate();
    {
        MileageRatesTable rates;
        rates.addRate();
        rates.setCell(0, MileageRatesTable::kDateColumn,
                      DateToNSString(DateType(1, 1, int16_t(today.GetYear() - 1))));
        // One rate from last January on keeps the arithmetic plain: the deduction is half of the
        // miles on each line.
        rates.setCell(0, MileageRatesTable::kRateColumn, QStringLiteral("0.5"));
        ASSERT_TRUE(rates.save(TFCompanyFileDoc::currentCompanyDoc()->connection(), &NextMileageRateRecNum));
    }
    storeTrip(van, today, 1000, 1100);
    storeTrip(van, today, 1100, 1120);
    storeTrip(truck, today, 10, 40);
    storeTrip(0, today, 0, 5);

    run("command823");
    failShown();
    TFWindowRef window = frontReportWindow();
    ReportDefType* report = window ? static_cast<ReportDefType*>(WinGetRefCon(window)) : nullptr;
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->reportDefType, timejobs::kMileageByVehicleDetail);
    const NodeTreeType& rows = *report->rowTree;
    ASSERT_EQ(rows.count(), 4);
    EXPECT_EQ(rows.nodes[2].key, van);
    EXPECT_EQ(rows.nodes[2].txCount, 2u);
    EXPECT_EQ(rows.nodes[1].txCount, 1u);
    EXPECT_EQ(rows.nodes[3].txCount, 1u);
    // Visible by default: vehicle, end date, miles, rate and deductible amount.
    EXPECT_EQ(lineText(report, 2, 0), QStringLiteral("Van 100.00 0.50 50.00"));
    EXPECT_EQ(lineText(report, 2, 1), QStringLiteral("Van 20.00 0.50 10.00"));
    // The trip without a vehicle has no name to show, so its line begins with its 5 miles at 0.50.
    EXPECT_EQ(lineText(report, 3, 0), QStringLiteral("5.00 0.50 2.50"));
    EXPECT_EQ(footerText(report, 2), QStringLiteral("120.00 60.00"));
    EXPECT_EQ(footerText(report, 0), QStringLiteral("155.00 77.50"));
    shoot(qobject_cast<QWidget*>(window), QStringLiteral("mileage-by-vehicle-detail.png"));

    // A line opens the trip window on its trip; a second line shows its trip in the same window.
    ASSERT_TRUE(doubleClickRow(window, 2, 1));
    timejobs::VehicleTripWindowController* trips = timejobs::VehicleTripWindowController::openWindow();
    ASSERT_NE(trips, nullptr);
    EXPECT_EQ(digits(trips->odomEndField()->text()), QStringLiteral("1120"));
    ASSERT_TRUE(doubleClickRow(window, 2, 0));
    EXPECT_EQ(timejobs::VehicleTripWindowController::openWindow(), trips);
    EXPECT_EQ(digits(trips->odomEndField()->text()), QStringLiteral("1100"));
    trips->cancelButtonClicked();
    turn();

    // The no-vehicle row's total opens a detail of those trips alone, which keeps them when made again.
    ASSERT_TRUE(doubleClickRow(window, 3, -1));
    TFWindowRef narrow = frontReportWindow();
    ASSERT_NE(narrow, window);
    ReportDefType* narrowed = static_cast<ReportDefType*>(WinGetRefCon(narrow));
    ASSERT_NE(narrowed, nullptr);
    EXPECT_EQ(narrowed->reportDefType, timejobs::kMileageByVehicleDetail);
    EXPECT_EQ(narrowed->rowTree->nodes[0].txCount, 1u);
    // The narrowing has to live in the report's criteria to survive this: generated again, the
    // detail must still hold the one trip and not go back to four.
    ASSERT_TRUE(RptReGen(narrowed));
    EXPECT_EQ(narrowed->rowTree->nodes[0].txCount, 1u);
    EXPECT_EQ(footerText(narrowed, 0), QStringLiteral("5.00 2.50"));
    EXPECT_EQ(timejobs::VehicleRptSource(narrowed), timejobs::kMileageByVehicleDetail);
    // The narrowing is the detail's own vehicle filter, as its filters window shows it.
    EXPECT_EQ(narrowed->critEdit->nameCrit.blankOnly, 1);
    // The van's row: the van's two trips and no other.
    ASSERT_TRUE(doubleClickRow(window, 2, -1));
    ReportDefType* vanOnly = static_cast<ReportDefType*>(WinGetRefCon(frontReportWindow()));
    ASSERT_NE(vanOnly, narrowed);
    // The other rows stay in the narrowed detail with no trips in them, so the row numbers are the
    // same as before.
    EXPECT_EQ(vanOnly->rowTree->nodes[2].txCount, 2u);
    EXPECT_EQ(vanOnly->rowTree->nodes[1].txCount, 0u);
    EXPECT_EQ(vanOnly->rowTree->nodes[3].txCount, 0u);

    // An end date without its day runs the detail to its last trip.
    storeTrip(truck, DateType(15, 8, today.GetYear()), 40, 45);
    report->dateCrit.code = kDTCritCustom;
    report->dateCrit.from = DateType(1, 1, today.GetYear());
    report->dateCrit.to = DateType(0, 6, today.GetYear());
    ASSERT_TRUE(RptReGen(report));
    EXPECT_EQ(report->rowTree->nodes[1].txCount, 2u);
    failShown();
}

// A summary cell of Mileage by Job opens the job's detail for that period; billed miles count status 3.
TEST_F(MileageWindowsTest, AMileageByJobSummaryCellOpensTheJobsDetail) {
    const int16_t van = addVehicle("Van");
    const int16_t lee = addCustomer("Lee");
    const int16_t kim = addCustomer("Kim");
    ASSERT_GT(kim, 0);
    const DateType today = GetSystemDate();
    const int32_t billed = storeTrip(van, today, 0, 40, kTripBillable);
    storeTrip(van, today, 40, 50, kTripBillable);
    storeTrip(van, today, 50, 57);
    {
        // The trips' customers, as the trip window would have stored them.
        auto c = store::TFCoreDataAccessHelper::newEditConnectionWithRetainedObjects();
        store::BeginTransaction(*c);
        bool ok = true;
        int16_t n = 0;
        // The three trips were stored one after another and are reached by consecutive record
        // numbers. The first two go to Lee and the third to Kim, and the first is also marked as
        // billed, which storeTrip() had left billable.
        for (int32_t rec : {billed, billed + 1, billed + 2}) {
            VehicleTrip t;
            ok = ok && VehicleTripDBRead(*c, nullptr, rec, t);
            t.customer = n++ == 2 ? kim : lee;
            if (rec == billed)
                t.billingStatus = 3;
            ok = ok && VehicleTripDBWrite(*c, rec, t) == rec;
        }
        // A failed read or write leaves ok false, and the whole change is then given up instead of
        // being stored in part.
        ASSERT_FALSE(store::EndTransaction(*c, ok).isSet());
        ASSERT_TRUE(ok);
        turn();
    }
    run("command824");
    failShown();
    TFWindowRef window = frontReportWindow();
    ReportDefType* report = window ? static_cast<ReportDefType*>(WinGetRefCon(window)) : nullptr;
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->reportDefType, timejobs::kMileageByJobSummary);
    // The row tree's index leads from a customer's record number to its row. It is checked for
    // length first, as a number beyond its end would have no entry.
    const int32_t leeRow =
        report->rowTree->index.size() > size_t(lee) ? report->rowTree->index[size_t(lee)] : -1;
    ASSERT_GE(leeRow, 0);
    // Lee's two trips make 40 and 10 miles; Kim's 7 are in another row. The measures switched on
    // below split the same 50 into 40 billed and 10 not yet billed.
    EXPECT_DOUBLE_EQ(cell(report, leeRow, today, 518), 50);
    // Billed and unbilled miles once their measures are on.
    report->compareCols.tripBilledMiles = report->compareCols.tripUnbilledMiles = true;
    ASSERT_TRUE(RptReGen(report));
    EXPECT_DOUBLE_EQ(cell(report, leeRow, today, 521), 40);
    EXPECT_DOUBLE_EQ(cell(report, leeRow, today, 522), 10);

    // The cell of Lee's miles opens Mileage by Job Detail on Lee's trips of that period.
    ReportWindowController* c = ReportWindowController::of(window);
    Report* r = c ? c->reportView()->report() : nullptr;
    ASSERT_NE(r, nullptr);
    c->reportView()->repaint();
    const int32_t col = FindDateInDateAxis(report->colTree.get(), today);
    int32_t vrow = -1, vcol = -1;
    for (int32_t v = 0; v < r->numVRows; ++v)
        if (r->rows[size_t(MapRow(r->hVRows, v))].nodeId == leeRow)
            vrow = v;
    // Several measures share one date's node, so the first match is kept: it is the miles column,
    // the one the test means to click.
    for (int32_t k = r->rowHeaders; k < NumCols(r); ++k)
        if (r->cols[size_t(k)].nodeId == col && vcol < 0)
            vcol = k;
    ASSERT_GE(vrow, 0);
    ASSERT_GE(vcol, 0);
    // The summary holds a drill-down setting of its memorized entry, which its details take over.
    std::vector<uint8_t> settings;
    ASSERT_TRUE(timejobs::BuildVehicleMemorizeBuf(*report, settings, kByteOrderLittle));
    // The record is appended by hand because building a settings buffer does not write it; it can
    // only come from a buffer that is read.
    ASSERT_TRUE(timejobs::UseVehicleMemorizeBuf(*report, withRecord(settings, 12, {4}), kByteOrderLittle));
    BigRect rect;
    ASSERT_TRUE(GetRowColRect(r, vrow, vcol, &rect));
    const QPoint centre(int((rect.left + rect.right) / 2), int((rect.top + rect.bottom) / 2));
    QTest::mouseMove(c->reportView(), centre);
    QTest::mouseDClick(c->reportView(), Qt::LeftButton, {}, centre);
    turn();
    TFWindowRef detailWindow = frontReportWindow();
    ASSERT_NE(detailWindow, window);
    ReportDefType* detail = static_cast<ReportDefType*>(WinGetRefCon(detailWindow));
    EXPECT_EQ(detail->reportDefType, timejobs::kMileageByJobDetail);
    EXPECT_EQ(detail->rowTree->nodes[0].txCount, 2u);
    EXPECT_EQ(timejobs::VehicleRptSource(detail), timejobs::kMileageByJobSummary);
    EXPECT_EQ(timejobs::VehicleRptDrillSetting(detail), 4);
    // A criterion for one record counts on from the list's fixed choices: with F of them, record 1
    // is F, record 2 is F + 1, and so on, hence the record number less 1.
    EXPECT_EQ(detail->critEdit->tactName2Crit.crit, EdListCritFixedCount(gpNameList(), 0) + lee - 1);
    EXPECT_EQ(detail->critEdit->nameCrit.crit, kEdListCritAll) << "every vehicle";
    const int32_t detailLee = detail->rowTree->index[size_t(lee)];
    ASSERT_GE(detailLee, 0);
    // Default columns: vehicle, end date, status, item, miles, billing rate and amount.
    EXPECT_TRUE(lineText(detail, detailLee, 0).startsWith(QStringLiteral("Van 40.00 Billed")))
        << lineText(detail, detailLee, 0).toStdString();

    // Filters opens the report filters window on the mileage filters.
    reports::OpenReportFilters(detail);
    turn();
    ASSERT_NE(reports::ReportFiltersWindowController::current(), nullptr);
    EXPECT_EQ(reports::ReportFiltersWindowController::current()->reportFiltersGroup(),
              reports::kFiltersMileage);
    reports::ReportFiltersWindowController::current()->close();
    turn();

    // The billable filter keeps only the trips still to bill.
    detail->critEdit->billingChoice = kTripBillable;
    ASSERT_TRUE(RptReGen(detail));
    EXPECT_EQ(detail->rowTree->nodes[0].txCount, 1u);
    EXPECT_TRUE(lineText(detail, detail->rowTree->index[size_t(lee)], 0)
                    .startsWith(QStringLiteral("Van 10.00 Billable")));
    // A miles filter of more than 20 leaves none of them.
    detail->critEdit->listRule1 = 3;
    detail->critEdit->listAmount1 = QntyCreate(kBalPositive, 20, 0, false);
    ASSERT_TRUE(RptReGen(detail));
    EXPECT_EQ(detail->rowTree->nodes[0].txCount, 0u);
    // Both filters are taken off again, because the drill-down below expects Lee's two trips.
    detail->critEdit->listRule1 = 0;
    detail->critEdit->billingChoice = 0;
    ASSERT_TRUE(RptReGen(detail));

    // Lee's row opens a detail of Lee alone that still names the summary as its origin; the detail it came
    // from lists its trips when made again.
    ASSERT_TRUE(doubleClickRow(detailWindow, detail->rowTree->index[size_t(lee)], -1));
    TFWindowRef rowWindow = frontReportWindow();
    ASSERT_NE(rowWindow, detailWindow);
    ReportDefType* byRow = static_cast<ReportDefType*>(WinGetRefCon(rowWindow));
    EXPECT_EQ(byRow->rowTree->nodes[0].txCount, 2u);
    // The origin is handed on from detail to detail: this report was opened from a detail, yet it
    // still names the summary and has the setting 4 that the summary was given above.
    EXPECT_EQ(timejobs::VehicleRptSource(byRow), timejobs::kMileageByJobSummary);
    EXPECT_EQ(timejobs::VehicleRptDrillSetting(byRow), 4);
    ASSERT_TRUE(RptReGen(detail));
    EXPECT_EQ(detail->rowTree->nodes[0].txCount, 2u);
    failShown();
}

// A report filtered to one vehicle drills into a customer:job row with that filter kept: the detail it
// opens lists the row's trips in that vehicle only.
TEST_F(MileageWindowsTest, ADrillDownKeepsTheReportsVehicleFilter) {
    const int16_t van = addVehicle("Van");
    const int16_t truck = addVehicle("Truck");
    const int16_t lee = addCustomer("Lee");
    ASSERT_TRUE(van > 0 && truck > 0 && lee > 0);
    const DateType today = GetSystemDate();
    storeTrip(van, today, 0, 40, kTripNotBillable, lee);
    storeTrip(truck, today, 0, 25, kTripNotBillable, lee);
    run("command825");
    failShown();
    TFWindowRef window = frontReportWindow();
    ReportDefType* report = window ? static_cast<ReportDefType*>(WinGetRefCon(window)) : nullptr;
    ASSERT_NE(report, nullptr);
    ASSERT_EQ(report->reportDefType, timejobs::kMileageByJobDetail);
    EXPECT_EQ(report->rowTree->nodes[0].txCount, 2u);
    // The vehicle's place in the criteria list: the fixed choices come first, then the vehicles by
    // record number from 1.
    const auto onlyVan = int16_t(EdListCritFixedCount(gpVehicleList(), 0) + van - 1);
    // Starts from an empty criterion, so nothing of an earlier vehicle choice is left beside the
    // new one.
    report->critEdit->nameCrit = EdListCritType();
    report->critEdit->nameCrit.crit = onlyVan;
    ASSERT_TRUE(RptReGen(report));
    ASSERT_EQ(report->rowTree->nodes[0].txCount, 1u);
    const int32_t leeRow = report->rowTree->index[size_t(lee)];
    ASSERT_GE(leeRow, 0);
    ASSERT_TRUE(doubleClickRow(window, leeRow, -1));
    TFWindowRef drilled = frontReportWindow();
    ASSERT_NE(drilled, window);
    ReportDefType* byRow = static_cast<ReportDefType*>(WinGetRefCon(drilled));
    // Drilling adds Lee as the customer but must not drop the vehicle. Without it the new detail
    // would list both of Lee's trips, 40 miles and 25, instead of the van's one.
    EXPECT_EQ(byRow->critEdit->nameCrit.crit, onlyVan) << "the vehicle filter of the report drilled from";
    EXPECT_EQ(byRow->critEdit->tactName2Crit.crit, EdListCritFixedCount(gpNameList(), 0) + lee - 1);
    EXPECT_EQ(byRow->rowTree->nodes[0].txCount, 1u) << "the van's trip alone";
    ASSERT_TRUE(RptReGen(byRow));
    EXPECT_EQ(byRow->rowTree->nodes[0].txCount, 1u) << "and so at its next generation";
    failShown();
}

// The vehicle list's Quick Report is the mileage summary of the chosen vehicle alone.
TEST_F(MileageWindowsTest, TheVehicleListsQuickReportSummarisesOneVehicle) {
    const int16_t van = addVehicle("Van");
    const int16_t truck = addVehicle("Truck");
    const DateType today = GetSystemDate();
    storeTrip(van, today, 0, 12);
    storeTrip(truck, today, 0, 30);
    centers::VehicleListWindowController* list = openVehicles();
    ASSERT_NE(list, nullptr);
    list->logic().setSelectedItems({gpVehicleEntry(van)});
    ASSERT_TRUE(list->logic().validateAction(centers::ListAction::QuickReport).enabled);
    list->logic().handleMenuCommand(centers::ListCmd::QuickReport);
    turn();
    failShown();
    ReportDefType* report = frontReport();
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->reportDefType, timejobs::kMileageByVehicleSummary);
    // The total row is read, so 12 shows that the truck's 30 miles are left out of the report and
    // not merely placed in another row.
    EXPECT_DOUBLE_EQ(cell(report, 0, today, 518), 12);
    const int32_t truckRow = timejobs::FindTripInVehicleAxis(report->rowTree.get(), truck);
    // The truck still has a row, with nothing in it; had the row been missing, cell() would have
    // given -1.
    EXPECT_DOUBLE_EQ(cell(report, truckRow, today, 518), 0);
}

// Each row of Mileage by Job Detail totals its own trips and its jobs' as sqlite3 sums them, whether the
// trips' figures are all of their usual kinds or one was left as an amount of money by another writer.
TEST_F(MileageWindowsTest, MileageByJobDetailTotalsAgreeWithTheStoresSums) {
    const int16_t van = addVehicle("Van");
    const int16_t lee = addCustomer("Lee");
    const int16_t kim = addCustomer("Kim");
    Name job(0);
    job.name = QStringLiteral("Kitchen");
    // Makes Kitchen a job of Lee: the parent names the customer's record and the level is one
    // below it. Its trips then have their own row and also count in Lee's total.
    job.parent = lee;
    job.subLevel = 1;
    const int16_t kitchen = write(gpNameList(), 1, job);
    const int16_t miles = addService("Mileage", 50);
    ASSERT_TRUE(lee > 0 && kim > 0 && kitchen > 0 && miles > 0);
    const DateType today = GetSystemDate();
    // Takes the miles as a ready amount so that the caller chooses its kind, a quantity or money.
    // The start is 0, which lets the same figure serve as odometer end and as total.
    const auto trip = [&](int16_t who, BalType total, int32_t status) {
        VehicleTrip t;
        t.vehicle = van;
        t.customer = who;
        t.item = miles;
        t.startDate = t.endDate = today.ToNormalizedNSDate();
        t.odomStart = Bal2Qnty(BalCreate(kBalPositive, 0, 0));
        t.odomEnd = t.totalMiles = total;
        t.billingStatus = status;
        auto c = store::TFCoreDataAccessHelper::newEditConnectionWithRetainedObjects();
        store::BeginTransaction(*c);
        const int32_t recNum = VehicleTripDBWrite(*c, 0, t);
        EXPECT_FALSE(store::EndTransaction(*c, recNum > 0).isSet());
        turn();
    };
    const auto qty = [](uint32_t whole, uint32_t cents) {
        return Bal2Qnty(BalCreate(kBalPositive, whole, cents));
    };
    trip(lee, qty(12, 30), kTripBillable);
    trip(lee, qty(0, 0), kTripBillable);
    trip(kitchen, qty(7, 70), kTripBilled);
    trip(kitchen, qty(100, 5), kTripNotBillable);
    trip(kim, qty(3, 0), kTripBillable);

    run("command825");
    failShown();
    ReportDefType* report = frontReport();
    ASSERT_NE(report, nullptr);
    ASSERT_EQ(report->reportDefType, timejobs::kMileageByJobDetail);
    // Miles and billing amount (every trip but the not billable ones at 0.50) of a customer, its jobs
    // included, and of all.
    const auto sums = [&](const QString& where) {
        // Brings the stored texts to figures by trimming either mark, # or $, and counts a trip of
        // status 1 as 0 in the billing sum. Both sums have two decimals and a blank between them,
        // the same form as footerText().
        return sqlite(
            QStringLiteral("SELECT printf('%.2f %.2f', SUM(m), SUM(CASE WHEN ZBILLINGSTATUS = 1 THEN 0 "
                           "ELSE m * 0.5 END)) FROM (SELECT CAST(rtrim(ZTOTALMILES, '#$') AS REAL) AS m, "
                           "ZBILLINGSTATUS, ZCUSTOMER FROM ZVEHICLETRIPS) WHERE %1;")
                .arg(where));
    };
    const auto expectTotals = [&] {
        const NodeTreeType& rows = *report->rowTree;
        EXPECT_EQ(footerText(report, rows.index[size_t(kitchen)]),
                  sums(QStringLiteral("ZCUSTOMER = %1").arg(kitchen)));
        // Lee's own trips have a row of their own beside the job's, under Lee's.
        EXPECT_EQ(footerText(report, rows.index[size_t(lee)]),
                  sums(QStringLiteral("ZCUSTOMER = %1").arg(lee)));
        // Lee's index entry leads to the row of Lee's own trips. The row that includes the job is
        // reached as the parent of Kitchen's row, and it must equal the sum over both customers.
        EXPECT_EQ(footerText(report, rows.nodes[size_t(rows.index[size_t(kitchen)])].parent),
                  sums(QStringLiteral("ZCUSTOMER IN (%1, %2)").arg(lee).arg(kitchen)));
        EXPECT_EQ(footerText(report, rows.index[size_t(kim)]),
                  sums(QStringLiteral("ZCUSTOMER = %1").arg(kim)));
        EXPECT_EQ(footerText(report, 0), sums(QStringLiteral("1")));
    };
    expectTotals();
    // Miles: 12.30 + 0 + 7.70 + 100.05 + 3.00 = 123.05. The 100.05 are not billable, which leaves
    // 23.00 miles at 0.50, or 11.50.
    EXPECT_EQ(footerText(report, 0), QStringLiteral("123.05 11.50"));

    // Miles kept as money add up all the same.
    trip(kim, BalCreate(kBalPositive, 4, 25), kTripBillable);
    ASSERT_TRUE(RptReGen(report));
    expectTotals();
    EXPECT_EQ(footerText(report, 0), QStringLiteral("127.30 13.63"));
    failShown();
}

// The mileage filters and the detail's columns travel with a memorized report in either byte order; the
// drill-down records are read back; a damaged buffer fails its restore.
TEST_F(MileageWindowsTest, MileageSettingsTravelInEitherByteOrderAndDamagedOnesFail) {
    const int16_t lee = addCustomer("Lee");
    run("command825");
    failShown();
    ReportDefType* r = frontReport();
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->reportDefType, timejobs::kMileageByJobDetail);
    TCritEditType& c = *r->critEdit;
    c.listRule1 = 3;
    c.listAmount1 = QntyCreate(kBalPositive, 20, 50, false);
    c.listRule2 = 1;
    c.listAmount2 = BalCreate(kBalPositive, 12, 34);
    c.billingChoice = kTripBillable;
    c.tactName2Crit.crit = int16_t(EdListCritFixedCount(gpNameList(), 0) + lee - 1);
    std::vector<uint8_t> good;
    ASSERT_TRUE(timejobs::BuildVehicleMemorizeBuf(*r, good, kByteOrderLittle));
    // Fixes the records and their order, so a change to what is memorized shows up here before the
    // contents are compared.
    EXPECT_EQ(tagsOf(good), (std::vector<uint16_t>{2, 3, 4, 5, 6, 7}));
    // Each order is written and read back into a fresh report, so a value can only match if it
    // travelled through the buffer.
    for (int32_t order : {kByteOrderLittle, kByteOrderBig}) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(timejobs::BuildVehicleMemorizeBuf(*r, bytes, order));
        VehicleReportDef back;
        back.reportDefType = timejobs::kMileageByJobDetail;
        back.critEdit = TCritEditNew();
        ASSERT_TRUE(timejobs::UseVehicleMemorizeBuf(back, bytes, order)) << order;
        EXPECT_EQ(back.critEdit->listRule1, 3);
        EXPECT_EQ(back.critEdit->listAmount1, c.listAmount1);
        EXPECT_EQ(back.critEdit->listRule2, 1);
        EXPECT_EQ(back.critEdit->listAmount2, c.listAmount2);
        EXPECT_EQ(back.critEdit->billingChoice, kTripBillable);
        EXPECT_EQ(back.critEdit->tactName2Crit.crit, c.tactName2Crit.crit);
    }
    // The source report and the drill-down setting are read, never written.
    {
        VehicleReportDef back;
        back.critEdit = TCritEditNew();
        // The source takes two bytes, low byte first, so {252, 0} is 252; the drill-down setting
        // takes a single byte.
        const std::vector<uint8_t> drilled = withRecord(withRecord(good, 11, {252, 0}), 12, {5});
        ASSERT_TRUE(timejobs::UseVehicleMemorizeBuf(back, drilled, kByteOrderLittle));
        EXPECT_EQ(timejobs::VehicleRptSource(&back), 252);
        EXPECT_EQ(timejobs::VehicleRptDrillSetting(&back), 5);
    }
    std::vector<uint8_t> wrongSize = good;
    // The miles comparison (third record header's size word) claims two bytes.
    const size_t thirdSize = kTagBufHdrSize + kTagRecHdrSize + 6 + 4;
    // Makes sure the offset still points at the size to be changed. If the layout moved, the test
    // stops here instead of damaging some other byte and passing for the wrong reason.
    ASSERT_EQ(wrongSize[thirdSize], 1);
    wrongSize[thirdSize] = 2;
    struct Damage {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Five ways for a buffer to be wrong: its last three bytes missing, a record whose size does
    // not match its data, a tag that is not known, a source of one byte instead of two, and
    // nothing at all. Each is read into a new report, so one failure cannot affect the next.
    for (const Damage& d :
         {Damage{"cut short", {good.begin(), good.end() - 3}}, Damage{"a record of another size", wrongSize},
          Damage{"an unknown tag", withRecord(good, 8, {1})},
          Damage{"the source in one byte", withRecord(good, 11, {1})}, Damage{"empty", {}}}) {
        VehicleReportDef back;
        back.critEdit = TCritEditNew();
        EXPECT_FALSE(timejobs::UseVehicleMemorizeBuf(back, d.bytes, kByteOrderLittle)) << d.what;
    }
}

// Memorized from its window and replayed from Reports > Memorized Reports, a mileage detail lists the
// trips its filters and columns chose.
TEST_F(MileageWindowsTest, AMemorizedMileageDetailReplaysWithItsFiltersFromTheCompanyFile) {
    const int16_t van = addVehicle("Van");
    const int16_t lee = addCustomer("Lee");
    const int16_t kim = addCustomer("Kim");
    const DateType today = GetSystemDate();
    const int32_t first = storeTrip(van, today, 0, 40, kTripBillable);
    storeTrip(van, today, 40, 50, kTripBillable);
    storeTrip(van, today, 50, 90, kTripBillable);
    storeTrip(van, today, 90, 150);
    {
        auto conn = store::TFCoreDataAccessHelper::newEditConnectionWithRetainedObjects();
        store::BeginTransaction(*conn);
        bool ok = true;
        // Relies on the four trips having consecutive record numbers. The third goes to Kim and
        // the others to Lee, so the filters below each have a trip to leave out: 10 miles are too
        // few, Kim is another customer, and the 60 miles are not billable. The first trip remains.
        for (int32_t rec = first; rec < first + 4; ++rec) {
            VehicleTrip t;
            ok = ok && VehicleTripDBRead(*conn, nullptr, rec, t);
            t.customer = rec == first + 2 ? kim : lee;
            ok = ok && VehicleTripDBWrite(*conn, rec, t) == rec;
        }
        ASSERT_FALSE(store::EndTransaction(*conn, ok).isSet());
        ASSERT_TRUE(ok);
        turn();
    }
    run("command825");
    failShown();
    TFWindowRef window = frontReportWindow();
    ReportDefType* r = window ? static_cast<ReportDefType*>(WinGetRefCon(window)) : nullptr;
    ASSERT_NE(r, nullptr);
    // Lee's billable trips over 20 miles, with the notes shown and the item hidden.
    r->critEdit->billingChoice = kTripBillable;
    r->critEdit->listRule1 = 3;
    r->critEdit->listAmount1 = QntyCreate(kBalPositive, 20, 0, false);
    r->critEdit->tactName2Crit.crit = int16_t(EdListCritFixedCount(gpNameList(), 0) + lee - 1);
    // Column 9 is switched off and 12 on; the other columns keep their state.
    for (TransDictEntry& e : r->transDict->entries)
        if (e.colID == 9 || e.colID == 12)
            e.visible = e.colID == 12;
    ASSERT_TRUE(RptReGen(r));
    ASSERT_EQ(r->rowTree->nodes[0].txCount, 1u);

    // The memorize command waits in a modal dialog, so the typing is queued before the command is
    // given and runs inside the dialog's event loop. Should another window be the active one,
    // nothing is typed and the check of the menu further down fails.
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<MemRptNameDialog*>(QApplication::activeModalWidget())) {
            dialog->nameField()->selectAll();
            QTest::keyClicks(dialog->nameField(), QStringLiteral("Lee long trips"));
            QTest::keyClick(dialog->nameField(), Qt::Key_Return);
        }
    });
    ASSERT_TRUE(DoMenuCommand(118, nullptr));
    turn();
    failShown();
    // The original is closed so that the report found later can only be the one made from the
    // memorized entry.
    if (auto* w = qobject_cast<QWidget*>(window))
        w->close();
    turn();
    ASSERT_EQ(frontReport(), nullptr);

    QAction* entry = nullptr;
    // Menus are filled as they open, so each is told that it opens and closes before the search
    // begins. Searching in a second pass also reaches menus that were created during the first.
    for (QMenu* menu : main().menuBar()->findChildren<QMenu*>()) {
        Q_EMIT menu->aboutToShow();
        Q_EMIT menu->aboutToHide();
    }
    for (QMenu* menu : main().menuBar()->findChildren<QMenu*>())
        for (QAction* a : menu->actions())
            if (a->text() == QStringLiteral("Lee long trips"))
                entry = a;
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    turn();
    failShown();
    ReportDefType* replayed = frontReport();
    ASSERT_NE(replayed, nullptr);
    // A record number above 0 shows that the report came from a memorized entry and not from the
    // plain menu command.
    EXPECT_GT(replayed->memRptRec, 0);
    EXPECT_EQ(replayed->reportDefType, timejobs::kMileageByJobDetail);
    EXPECT_EQ(replayed->critEdit->billingChoice, kTripBillable);
    EXPECT_EQ(replayed->critEdit->listRule1, 3);
    EXPECT_EQ(replayed->rowTree->nodes[0].txCount, 1u);
    const int32_t leeRow = replayed->rowTree->index[size_t(lee)];
    EXPECT_TRUE(lineText(replayed, leeRow, 0).startsWith(QStringLiteral("Van 40.00 Billable")))
        << lineText(replayed, leeRow, 0).toStdString();
    EXPECT_FALSE(columnVisibleIn(replayed, 9));
    EXPECT_TRUE(columnVisibleIn(replayed, 12));
}

namespace {

// The row of the modify dialog's column list that shows the column, or -1.
int32_t columnRow(FormWinType* form, int16_t columnID) {
    // The form carries the layout being edited as its data and the report as its reference. List
    // rows and dictionary entries are numbered separately, so the row is found by asking for the
    // entry of each one.
    const auto& edit = *static_cast<TxLayoutEdit*>(FormWinGetData(form).ptr);
    auto* report = static_cast<ReportDefType*>(FormWinGetRefCon(form));
    for (int32_t row = 0; row < edit.mapCount; ++row)
        if (const TransDictEntry* e = TxLayoutEntryOfRow(report, edit, row); e && e->colID == columnID)
            return row;
    return -1;
}

// A click on the column's row of the list, scrolled into sight first.
void clickColumn(FormWinType* form, int16_t columnID) {
    auto* list = dynamic_cast<FOList*>(FormWinGetObj(form, kTxColumnsObj));
    const int32_t row = columnRow(form, columnID);
    ASSERT_NE(list, nullptr);
    ASSERT_GE(row, 0) << columnID;
    ListObj& l = *list->listObj();
    // A row out of sight has no place to click, so the list is scrolled until the row is its top
    // one, and the events are processed before its rectangle is read.
    if (!ListItemIsVisible(l, row))
        ListScrollRows(l, row - ListTopVisibleItem(l));
    QApplication::processEvents();
    // The row's rectangle and the list's frame use the same coordinates; taking off the frame's
    // corner gives the point inside the list's own widget, where the click is sent.
    const QPoint at = (ListItemToRect(l, row, 1, true).center() - list->frameRect().topLeft()).toPoint();
    QTest::mouseClick(qobject_cast<QWidget*>(list->viewer()), Qt::LeftButton, {}, at);
    QApplication::processEvents();
}

QAbstractButton* modifyButton(TFWindowRef window) {
    QWidget* w = qobject_cast<QWidget*>(window);
    return w ? w->findChild<QAbstractButton*>(QStringLiteral("modifyReportButton")) : nullptr;
}

} // namespace

// Modify Report on a mileage detail lists the trip columns by their own titles: a click shows a column at
// once, OK keeps it and Cancel puts the columns back. On a summary it sets the dates and the columns.
TEST_F(MileageWindowsTest, ModifyReportListsTheTripColumnsAndSetsASummarysColumns) {
    const int16_t van = addVehicle("Van");
    const DateType today = GetSystemDate();
    storeTrip(van, today, 0, 12);
    run("command823");
    failShown();
    TFWindowRef window = frontReportWindow();
    ReportDefType* report = window ? static_cast<ReportDefType*>(WinGetRefCon(window)) : nullptr;
    ASSERT_NE(report, nullptr);
    ASSERT_NE(modifyButton(window), nullptr);
    ASSERT_FALSE(columnVisibleIn(report, 12));
    // The first function opens the dialog and the second works in it while it is up; the call
    // comes back after the dialog has closed. Button 51 is OK and 52 is Cancel.
    ASSERT_TRUE(withModalForm([&] { modifyButton(window)->click(); },
                              [&](FormWinType* form) {
                                  EXPECT_EQ(FormWinGetMgr(form)->formID, 6599);
                                  const auto& edit = *static_cast<TxLayoutEdit*>(FormWinGetData(form).ptr);
                                  EXPECT_EQ(TxLayoutRowTitle(report, edit, columnRow(form, 12)),
                                            QStringLiteral("Notes"));
                                  EXPECT_EQ(TxLayoutRowTitle(report, edit, columnRow(form, 14)),
                                            QStringLiteral("Tax Deductible Amount"));
                                  clickColumn(form, 12);
                                  EXPECT_TRUE(columnVisibleIn(report, 12)) << "a click shows at once";
                                  shoot(qobject_cast<QWidget*>(FormWinGetWindow(form)),
                                        QStringLiteral("mileage-detail-modify.png"));
                                  click(form, 51);
                              }));
    turn();
    EXPECT_TRUE(columnVisibleIn(report, 12));
    ASSERT_TRUE(RptReGen(report));
    EXPECT_TRUE(columnVisibleIn(report, 12)) << "kept for the next generation";
    ASSERT_TRUE(withModalForm([&] { modifyButton(window)->click(); },
                              [&](FormWinType* form) {
                                  // The rate column is shown by default, so the click hides it in
                                  // the report straight away. Cancel therefore has to undo a
                                  // change already made, not merely skip one.
                                  clickColumn(form, 13);
                                  EXPECT_FALSE(columnVisibleIn(report, 13));
                                  click(form, 52);
                              }));
    EXPECT_TRUE(columnVisibleIn(report, 13)) << "Cancel puts the rate back";
    failShown();

    run("command822");
    failShown();
    TFWindowRef summaryWindow = frontReportWindow();
    ReportDefType* summary =
        summaryWindow ? static_cast<ReportDefType*>(WinGetRefCon(summaryWindow)) : nullptr;
    ASSERT_NE(summary, nullptr);
    ASSERT_EQ(summary->reportDefType, timejobs::kMileageByVehicleSummary);
    ASSERT_TRUE(withModalForm([&] { modifyButton(summaryWindow)->click(); },
                              [&](FormWinType* form) {
                                  EXPECT_EQ(FormWinGetMgr(form)->formID, 1999);
                                  // The choice sets the report's column axis, and the 6 picked
                                  // here is the value read back from the report after OK.
                                  choose(form, 2016, 6);
                                  shoot(qobject_cast<QWidget*>(FormWinGetWindow(form)),
                                        QStringLiteral("mileage-summary-modify.png"));
                                  click(form, 51);
                              }));
    turn();
    turn();
    EXPECT_EQ(summary->colAxis, 6);
    // One column per month: this month's holds the trip.
    EXPECT_DOUBLE_EQ(cell(summary, 1, today, 518), 12);
    failShown();

    // With the preference to modify reports as they open, a detail reads its trips once OK is clicked.
    PrefGetPref()->setCustomizeOnStart(true);
    // Starts at a value that no count can have, so the later comparison with 0 also shows that the
    // dialog was really reached.
    int32_t linesBeforeOK = -1;
    ASSERT_TRUE(withModalForm([&] { run("command823"); },
                              [&](FormWinType* form) {
                                  EXPECT_EQ(FormWinGetMgr(form)->formID, 6599);
                                  auto* opening = static_cast<ReportDefType*>(FormWinGetRefCon(form));
                                  // While the dialog is open the report has its rows but no trips
                                  // yet. Van's row counts 0 here and 1 after OK.
                                  linesBeforeOK = int32_t(opening->rowTree->nodes[1].txCount);
                                  click(form, 51);
                              }));
    // Switched off as soon as the dialog is done, so that no report opened afterwards waits for an
    // answer.
    PrefGetPref()->setCustomizeOnStart(false);
    turn();
    EXPECT_EQ(linesBeforeOK, 0);
    ReportDefType* opened = frontReport();
    ASSERT_NE(opened, nullptr);
    ASSERT_NE(opened, report);
    EXPECT_EQ(opened->rowTree->nodes[1].txCount, 1u);
    failShown();
}
