// File ▸ Export for Other Edition… from the program's start-up: the save panel answered, the round-trip
// password typed twice, the result alert, the files beside each other and the company open again.

#include "support/ConvertFixtures.h"
#include "support/ProgramCompany.h"
#include "support/Screenshot.h"
#include "support/TestPaths.h"

#include "app/ui/TFMainWindow.h"
#include "controls/LegacyToolbar.h"
#include "convert/legacy/LegacyFileAccess.h"
#include "convert/legacy/LegacyLibrary.h"
#include "convert/legacy/LegacyRecords.h"
#include "convert/ui/ExportToOtherEditionUI.h"
#include "core/ui/QtAlertPresenter.h"
#include "dict/gen/OthereditionLayouts.h"
#include "dict/gen/OtherprefsLayouts.h"
#include "kit/CompanyWindowArea.h"
#include "lists/kinds/EdListName.h"
#include "payroll/items/EmpData.h"
#include "prefs/PrefGroups.h"
#include "prefs/Prefs.h"
#include "records/DBBuf.h"
#include "reports/engine/Report.h"
#include "reports/ui/MemRptMemorize.h"

#include <QDir>
#include <QFileDialog>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTimeZone>

#include <deque>

namespace {

using programtest::turn;

// Answers the modal windows of the command as they come, one action per window, in order.
class Answers {
public:
    using Action = std::function<void(QWidget*)>;
    // A modal window runs its own event loop, and the call that opened it does not return until it
    // closes. The timer keeps firing inside that loop, so the answers can be given from there.
    Answers() {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                // A window of another kind than the one expected is left alone and the queue
                // waits. The window answered last is passed over too, as it can stay visible for a
                // while after its answer.
                if (!w->isVisible() || w == m_last || m_actions.empty() || !m_actions.front().first(w))
                    continue;
                m_last = w;
                // The action is moved out and removed from the queue before it runs, because a key
                // press in it may open the next window and let the timer fire again inside this
                // call.
                Action act = std::move(m_actions.front().second);
                m_actions.pop_front();
                act(w);
                // The loop must not go on: the action may have closed and deleted windows that are
                // still in the list.
                return;
            }
        });
        m_timer.start();
    }
    // Matches by qobject_cast, so a window of a derived class is answered as well.
    template <class Window>
    void then(Action a) {
        m_actions.emplace_back([](QWidget* w) { return qobject_cast<Window*>(w) != nullptr; }, std::move(a));
    }
    // True as soon as the last action has been taken from the queue, which can be before that
    // action has finished.
    bool done() const { return m_actions.empty(); }

private:
    QTimer m_timer;
    std::deque<std::pair<std::function<bool(QWidget*)>, Action>> m_actions;
    // A QPointer becomes null when its window is deleted, so a new window that happens to get the
    // same address is not mistaken for the one answered last.
    QPointer<QWidget> m_last;
};

class ExportProgram : public programtest::ProgramCompany {
protected:
    // The base class opens the company first, since the accounts are added to it. The two accounts
    // give the export something to carry over.
    void SetUp() override {
        ProgramCompany::SetUp();
        // The command's alerts as the user sees them, answered by key.
        SetAlertPresenter(&qtAlerts);
        ASSERT_GT(addAccount("Operating Bank", 0), 0);
        ASSERT_GT(addAccount("Office Supplies", 14), 0);
    }
    // The other presenter is put back before the company is taken down, as qtAlerts lives only as
    // long as this fixture.
    void TearDown() override {
        SetAlertPresenter(&alerts);
        ProgramCompany::TearDown();
    }
    QString folder() const { return QFileInfo(companyFile()).absolutePath(); }

    // The panel answered with the name typed into its field.
    void answerPanel(const QString& name) {
        // The field is found by the object name that Qt's own file dialog gives it, so this works
        // with that dialog and not with a native panel.
        answers.then<QFileDialog>([name](QWidget* w) {
            auto* field = w->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_TRUE(field);
            field->selectAll();
            QTest::keyClicks(field, name);
            // Return is pressed from the event loop once this action has returned, and not at all
            // if the field has been deleted by then.
            QTimer::singleShot(0, field, [field] { QTest::keyClick(field, Qt::Key_Return); });
        });
    }
    void answerPanelCancel() {
        answers.then<QFileDialog>([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    }
    // The password and its confirmation typed by key; OK is refused while they differ.
    void answerPassword(const QString& password, bool ok) {
        // Follows the OK button through each state: enabled with both fields empty, refused with
        // only the first filled, refused with the last character missing, enabled when both agree.
        // For "pw" the second field holds "p" and then "pw". With ok false the sheet is left by
        // Escape although the passwords match.
        answers.then<convert::RoundTripPasswordWindowController>([password, ok](QWidget* w) {
            auto* first = w->findChild<QLineEdit*>(QStringLiteral("password"));
            auto* second = w->findChild<QLineEdit*>(QStringLiteral("confirmation"));
            auto* okButton = w->findChild<QPushButton*>(QStringLiteral("ok"));
            ASSERT_TRUE(first && second && okButton);
            EXPECT_TRUE(okButton->isEnabled()) << "two empty fields match";
            QTest::keyClicks(first, password);
            EXPECT_FALSE(okButton->isEnabled());
            QTest::keyClicks(second, password.left(password.size() - 1));
            EXPECT_FALSE(okButton->isEnabled());
            QTest::keyClicks(second, password.right(1));
            EXPECT_TRUE(okButton->isEnabled());
            shoot(w, "export-password-sheet.png");
            QTest::keyClick(second, ok ? Qt::Key_Return : Qt::Key_Escape);
        });
    }
    // Collects the text of each box in seen, which must outlive the answer, and closes the box
    // with its default button. The text is checked inside the action, so a box with the wrong
    // words still gets closed and the test goes on.
    void answerBox(const QString& saying, QStringList* seen, const char* picture = nullptr) {
        answers.then<QMessageBox>([saying, seen, picture](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            *seen << box->text() + QLatin1Char(' ') + box->informativeText();
            EXPECT_TRUE(seen->back().contains(saying)) << seen->back().toStdString();
            if (picture)
                shoot(w, picture);
            QTest::keyClick(w, Qt::Key_Return);
        });
    }
    // The answers must be queued before this is called, in the order in which the windows come.
    // Returns whether each of them was used.
    bool runExport() {
        QAction* command = main().menuBar()->findChild<QAction*>(QStringLiteral("command349"));
        EXPECT_TRUE(command);
        if (!command)
            return false;
        EXPECT_EQ(command->text(), QStringLiteral("Export for Other Edition…"));
        // Windows may come during this call or only later from the event loop; the wait below
        // covers the second case.
        command->trigger();
        (void)QTest::qWaitFor(
            [&] {
                // The result of the wait is dropped, because done() at the end tells the same:
                // after a minute without the expected window an answer is still queued.
                turn();
                return answers.done();
            },
            60000);
        // The queue is empty when the last action starts, so a few more turns let the command
        // finish what follows its last window.
        for (int i = 0; i < 5; ++i)
            turn();
        return answers.done();
    }
    // Takes pictures only on the xcb platform and once the window is exposed; elsewhere it does
    // nothing, and no test depends on the picture.
    static void shoot(QWidget* w, const char* name) {
        if (QGuiApplication::platformName() == QLatin1String("xcb") && QTest::qWaitForWindowExposed(w))
            testsupport::SaveScreenshot(w, {}, testsupport::BesideTest(QString::fromLatin1(name)), true);
    }
    // Lists what the export left beside the company file, hidden files included, so a leftover
    // working file whose name starts with Acme would be found. QDir sorts by name, which puts
    // "Acme Instructions.pdf" before "Acme.tfb".
    QStringList exported() const {
        QStringList files = QDir(folder()).entryList({QStringLiteral("Acme*")}, QDir::Files | QDir::Hidden);
        files.removeAll(QStringLiteral("Acme.tf2012"));
        return files;
    }

    QtAlertPresenter qtAlerts;
    Answers answers;
};

TEST_F(ExportProgram, TheCompanyGoesOutAsAnArchiveWithItsInstructionsAndIsOpenAgain) {
    // Set to true so that a changed value would show after the export.
    PrefGetPref()->setRemindOnStart(true);
    answerPanel(QStringLiteral("Acme.tfb"));
    answerPassword(QStringLiteral("sesame"), true);
    QStringList seen;
    answerBox(QStringLiteral(".tfb file"), &seen, "export-result-alert.png");
    ASSERT_TRUE(runExport());
    EXPECT_EQ(exported(), (QStringList{"Acme Instructions.pdf", "Acme.tfb"}));
    ASSERT_EQ(seen.size(), 1);
    EXPECT_TRUE(seen[0].contains(QStringLiteral("restore"))) << "an archive is restored in the other edition";
    ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc()) << "the company is open again";
    EXPECT_EQ(CurDataURL(), companyFile());
    EXPECT_TRUE(PrefGetPref()->remindOnStart()) << "the start-up preference is back";
    // The archive is the other edition's backup: a file well beyond the empty archive's size.
    EXPECT_GT(QFileInfo(QDir(folder()).filePath(QStringLiteral("Acme.tfb"))).size(), 30000);
}

TEST_F(ExportProgram, AnotherExtensionReceivesTheFileItselfBesideInstructionsAlreadyThere) {
    const QString instructions = QDir(folder()).filePath(QStringLiteral("Acme Instructions.pdf"));
    // Known bytes, so that the check below can tell the user's file from a newly written one.
    converttest::writeBytes(instructions, "the user's own");
    answerPanel(QStringLiteral("Acme.dat"));
    answerPassword(QStringLiteral("pw"), true);
    QStringList seen;
    answerBox(QStringLiteral(".dat file"), &seen);
    ASSERT_TRUE(runExport());
    EXPECT_EQ(exported(), (QStringList{"Acme Instructions.pdf", "Acme.dat"}));
    EXPECT_EQ(converttest::readBytes(instructions), QByteArray("the user's own"));
    ASSERT_EQ(seen.size(), 1);
    EXPECT_TRUE(seen[0].contains(QStringLiteral("restore"))) << "only a .tfw file is opened there";
    // Shows by its content that the .dat file is the database itself and not an archive. The same
    // number selects the index list when exported files are opened in the tests below.
    EXPECT_EQ(convert::versionIfCindex(QDir(folder()).filePath(QStringLiteral("Acme.dat")), true), 469);
    EXPECT_TRUE(TFCompanyFileDoc::currentCompanyDoc());

    // Both files are removed so that the second export has to write its own instructions; their
    // size is checked at the end.
    QFile::remove(QDir(folder()).filePath(QStringLiteral("Acme.dat")));
    QFile::remove(instructions);
    answerPanel(QStringLiteral("Acme.tfw"));
    answerPassword(QStringLiteral("pw"), true);
    answerBox(QStringLiteral(".tfw file"), &seen);
    ASSERT_TRUE(runExport());
    // The list still holds the first export's alert, so the new one is the second entry.
    ASSERT_EQ(seen.size(), 2);
    EXPECT_TRUE(seen[1].contains(QStringLiteral("open it there"))) << seen[1].toStdString();
    EXPECT_GT(QFileInfo(instructions).size(), 0);
}

TEST_F(ExportProgram, ACancelledPanelOrPasswordSheetWritesNothing) {
    PrefGetPref()->setPutStandingOnStart(true);
    // No alert is expected after a cancelled panel, so none is queued. Cancelling the password
    // sheet, further down, does end with an alert.
    answerPanelCancel();
    ASSERT_TRUE(runExport());
    EXPECT_TRUE(exported().isEmpty());
    EXPECT_TRUE(TFCompanyFileDoc::currentCompanyDoc());
    EXPECT_TRUE(PrefGetPref()->putStandingOnStart());

    answerPanel(QStringLiteral("Acme.tfw"));
    // The passwords match here, so only the Escape key stops the export.
    answerPassword(QStringLiteral("pw"), false);
    QStringList seen;
    answerBox(QStringLiteral("could not be saved"), &seen);
    ASSERT_TRUE(runExport());
    EXPECT_TRUE(exported().isEmpty());
    ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc()) << "the company is open again";
    EXPECT_TRUE(PrefGetPref()->putStandingOnStart());
}

// With today in 2030, a report memorized with that year's dates cannot go to the other edition: the
// export names it before it reports the file saved.
class ExportProgramLaterYear : public ExportProgram {
protected:
    // Set in the constructor, so the date is in place before SetUp starts the company.
    ExportProgramLaterYear() { clockStart = QDateTime(QDate(2030, 6, 14), QTime(12, 0), QTimeZone::utc()); }
    // Announces each menu as if it were opened and closed, so that entries made or enabled at that
    // moment are up to date. The search is recursive and covers submenus too. Returns null if no
    // action has the name.
    QAction* menuAction(const QString& name) {
        for (QMenu* menu : main().menuBar()->findChildren<QMenu*>()) {
            Q_EMIT menu->aboutToShow();
            Q_EMIT menu->aboutToHide();
        }
        return main().menuBar()->findChild<QAction*>(name);
    }
    // Returns the visible report window nearest the front, or null. The window type must be
    // checked before the cast, since the pointer kept with a window is untyped.
    static ReportDefType* frontReport() {
        for (QWidget* w : CompanyWindowArea::frontToBack())
            if (w->isVisible() && GetWindowType(w) == kWinTypeReport)
                return static_cast<ReportDefType*>(WinGetRefCon(w));
        return nullptr;
    }
    // Types a date as a user would and leaves the field by Tab, so that the report takes it over.
    // A failed ASSERT ends only this helper and not the test, so the caller has to check the
    // report's dates itself.
    static void typeDate(ReportDefType* report, int16_t id, const DateType& date) {
        QLineEdit* line = testsupport::LineEditOf(ToolbarGetObj(report->toolbar.get(), id));
        ASSERT_NE(line, nullptr) << id;
        FormMgrSelectObj(ToolbarGetMgr(report->toolbar.get()), id, kSelectForward, kFocusTypeMove);
        line->setFocus();
        line->selectAll();
        QTest::keyClicks(line, DateToNSString(date));
        QTest::keyClick(line, Qt::Key_Tab);
        turn();
    }
};

TEST_F(ExportProgramLaterYear, AReportWithDatesOf2030IsNamedAsLeftOut) {
    QAction* profitAndLoss = menuAction(QStringLiteral("command172"));
    ASSERT_TRUE(profitAndLoss);
    profitAndLoss->trigger();
    turn();
    ReportDefType* report = frontReport();
    ASSERT_TRUE(report && report->toolbar);
    // DateType takes day, month and the year counted from 1900, so 130 is 2030.
    typeDate(report, 2, DateType(1, 1, 130));
    typeDate(report, 3, DateType(31, 12, 130));
    ASSERT_EQ(report->dateCrit.to, DateType(31, 12, 130));
    bool named = false;
    // Triggering the command blocks while the name dialog is open, so its answer is queued
    // beforehand and runs in the dialog's own event loop. Nothing between here and the trigger may
    // process events, or the timer would fire with no dialog up.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<MemRptNameDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        named = true;
        dialog->nameField()->selectAll();
        QTest::keyClicks(dialog->nameField(), QStringLiteral("P&L 2030"));
        QTest::keyClick(dialog->nameField(), Qt::Key_Return);
    });
    QAction* memorize = menuAction(QStringLiteral("command118"));
    ASSERT_TRUE(memorize && memorize->isEnabled());
    memorize->trigger();
    turn();
    // An ASSERT inside the lambda leaves only the lambda, so the test stops here if the dialog
    // never came.
    ASSERT_TRUE(named);

    answerPanel(QStringLiteral("Acme.tfw"));
    answerPassword(QStringLiteral("pw"), true);
    QStringList seen;
    // The order counts: the alert about what was left out has to come before the one that reports
    // the saved file.
    answerBox(QStringLiteral("left out"), &seen, "export-left-out-alert.png");
    answerBox(QStringLiteral(".tfw file"), &seen);
    ASSERT_TRUE(runExport());
    ASSERT_EQ(seen.size(), 2);
    // The memorized report by its name, and the report window the saved desktop keeps by its title.
    for (const char* name : {"P&L 2030", "Profit & Loss (a report window of the saved desktop)"})
        EXPECT_TRUE(
            seen[0].contains(QString::fromUtf8(name) +
                             QStringLiteral(": The date 12/31/2030 cannot be kept in the other edition: "
                                            "it holds no date after 12/31/2027.")))
            << seen[0].toStdString();
    // What cannot be carried over does not stop the export; both files are still written.
    EXPECT_EQ(exported(), (QStringList{"Acme Instructions.pdf", "Acme.tfw"}));
    EXPECT_TRUE(TFCompanyFileDoc::currentCompanyDoc());
}

// The company's dates of 2030 (its start date, the last statement date and the closing date) are kept beside
// the preference record's 16-bit fields; the other edition's fields hold the full year.
TEST_F(ExportProgramLaterYear, ThePreferencesDatesOf2030GoWithTheirYear) {
    Prefs& prefs = *PrefGetPref();
    const DateType start(1, 1, 130);
    prefs.setStartDate(start);
    prefs.setLastStmtDate(DateType(31, 5, 130));
    prefs.setDatePswdDate(DateType(31, 3, 130));
    // Written to the company's file before the export starts.
    ASSERT_TRUE(PrefsWriteAll(0));
    answerPanel(QStringLiteral("Acme.tfw"));
    answerPassword(QStringLiteral("pw"), true);
    QStringList seen;
    answerBox(QStringLiteral(".tfw file"), &seen);
    ASSERT_TRUE(runExport());
    ASSERT_EQ(seen.size(), 1) << seen.join(" / ").toStdString();

    using namespace convert;
    std::vector<uint8_t> buffer(kLegacyMaxRecord);
    // The exported file is opened with the legacy library itself, so the checks below see what is
    // stored and not what this program would make of it.
    ASSERT_EQ(CIdbopen(PDataFile(), QDir(folder()).filePath(QStringLiteral("Acme.tfw")), buffer.data(),
                       int(buffer.size()), 0, 2, GetIndexList(469)),
              kCiFound);
    // Returns the raw bytes of one record, or an empty array if it cannot be read. The buffer of
    // 30000 bytes stays below 32767, so a size can be passed on as an int16_t without overflow.
    const auto record = [](int16_t index, int32_t key, uint32_t recNum) {
        std::vector<char> bytes(30000);
        NoFlipRecordBuffer in(bytes.data(), uint16_t(bytes.size()));
        DBRecord r(PDataFile(), index, key, recNum);
        return r.Read(in) == kIORead ? QByteArray(bytes.data(), in.bytesRead()) : QByteArray();
    };
    const QByteArray company = record(6, 0, 3);
    const QByteArray dynamic = record(6, 0, 62);
    // Closed before the ASSERTs on the records, which could otherwise leave the test with the file
    // still open.
    cidclose(PDataFile());
    OtherPref1DiskType general{};
    ASSERT_FALSE(company.isEmpty());
    // Unpacks the stored bytes into the structure, whose fields start as zero, so a date that was
    // not stored cannot match by chance.
    Pref1DiskType_DD()->DiskToMem(1, kHostByteOrder, &general, company.constData(), int16_t(company.size()),
                                  0, false);
    OtherDynamicPrefsDiskType dyn{};
    ASSERT_FALSE(dynamic.isEmpty());
    DynPrefsDataInfo_DD()->DiskToMem(1, kHostByteOrder, &dyn, dynamic.constData(), int16_t(dynamic.size()), 0,
                                     false);
    EXPECT_EQ(GetDate(general.startDate), start);
    // GetDate brings the year back to the count from 1900, which is 130. The field itself must
    // hold the full 2030.
    EXPECT_EQ(general.startDate.year, 2030);
    EXPECT_EQ(GetDate(general.OBSOLETE_datePswdDate), DateType(31, 3, 130));
    EXPECT_EQ(GetDate(dyn.lastStmtDate), DateType(31, 5, 130));
}

// The payroll template's hire and release dates of 2030 ride beside its 16-bit fields, and an employee's
// of 2029 and 2030 are in his record: the other edition's fields hold them with their year.
TEST_F(ExportProgramLaterYear, PayrollHireAndReleaseDatesAfter2027GoWithTheirYear) {
    const DateType hired(1, 3, 130), released(31, 12, 130);
    Prefs& prefs = *PrefGetPref();
    // These are the defaults for new employees and go out with the payroll settings; the employee
    // below has dates in a record of his own.
    prefs.empTemplate().hireDate = hired;
    prefs.empTemplate().releaseDate = released;
    ASSERT_TRUE(PrefsWriteAll(0));
    Name dana(kNameEmployee);
    dana.name = dana.addr[0] = QStringLiteral("Dana Reyes");
    // The number returned here is used three times: to read and write the payroll data, and to
    // find the name in the exported file, where it must have kept its number.
    const int16_t employee = write(gpNameList(), 3, dana);
    ASSERT_GT(employee, 0);
    store::TFCoreDataAccess& connection = TFCompanyFileDoc::currentCompanyDoc()->connection();
    TFPEmpType record;
    // Read first, so that writing the record back changes nothing but the two dates.
    TFPReadEmpData(connection, record, employee);
    // June 2029 differs from the template's hire date of March 2030, so a template date that ended
    // up in the employee's record would be noticed.
    record.hireDate = DateType(15, 6, 129);
    record.releaseDate = released;
    ASSERT_TRUE(TFPWriteEmpData(connection, &record, employee));

    answerPanel(QStringLiteral("Acme.tfw"));
    answerPassword(QStringLiteral("pw"), true);
    QStringList seen;
    answerBox(QStringLiteral(".tfw file"), &seen);
    ASSERT_TRUE(runExport());
    ASSERT_EQ(seen.size(), 1) << seen.join(" / ").toStdString();

    using namespace convert;
    std::vector<uint8_t> buffer(kLegacyMaxRecord);
    ASSERT_EQ(CIdbopen(PDataFile(), QDir(folder()).filePath(QStringLiteral("Acme.tfw")), buffer.data(),
                       int(buffer.size()), 0, 2, GetIndexList(469)),
              kCiFound);
    std::vector<char> bytes(30000);
    NoFlipRecordBuffer in(bytes.data(), uint16_t(bytes.size()));
    DBRecord r(PDataFile(), 6, 0, 7);
    const bool read = r.Read(in) == kIORead;
    // A failed read gives an empty array, which is only checked after the file has been closed.
    const QByteArray payroll(bytes.data(), read ? in.bytesRead() : 0);
    LegacyDataList names(NameDataListInfo());
    CompressedRecordBuffer nameIn(names, nullptr, PDataFile());
    CEDCallback scramble;
    DBRecord nameRecord(PDataFile(), 1, 1, uint32_t(employee));
    // The callback has to be installed before the name is read; the settings record above is read
    // without one. It is declared before nameRecord, which is given its address, and so is
    // destroyed after it.
    nameRecord.InstallCallbacks(&scramble);
    const bool nameRead = nameRecord.Read(nameIn) == kIORead;
    cidclose(PDataFile());

    ASSERT_FALSE(payroll.isEmpty());
    OtherPref3DiskType settings{};
    Pref3DiskType_DD()->DiskToMem(1, kHostByteOrder, &settings, payroll.constData(), int16_t(payroll.size()),
                                  0, false);
    EXPECT_EQ(GetDate(settings.hireDate), hired);
    EXPECT_EQ(settings.hireDate.year, 2030);
    EXPECT_EQ(GetDate(settings.releaseDate), released);
    ASSERT_TRUE(nameRead);
    // The name record is read field by field and not as one structure, so the employee's dates are
    // looked up by field name. A missing field would give an invalid date, which equals neither of
    // the expected ones.
    const QVariantMap fields = nameIn.fieldMap();
    EXPECT_EQ(fields.value(QStringLiteral("pEmpData0_hireDate")).toDateTime().date(), QDate(2029, 6, 15));
    EXPECT_EQ(fields.value(QStringLiteral("pEmpData0_releaseDate")).toDateTime().date(), QDate(2030, 12, 31));
}

} // namespace
