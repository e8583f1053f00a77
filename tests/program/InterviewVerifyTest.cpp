// A company fresh from the interview passes File ▸ Verify Data, and stays sound once an employee is saved
// from the name window with the initials the user typed over the ones filled from the name.

#include "FileMenuRebuild.h"
#include "ProgramWalk.h"

#include "app/document/CompanyFiles.h"
#include "centers/listwindows/ui/ListWindowOpeners.h"
#include "centers/listwindows/ui/NameListWindows.h"
#include "core/base/DebugLog.h"
#include "entries/ui/NameEditWindow.h"

#include <QFile>
#include <QPointer>

namespace {

using centers::NameListWindowController;
using entries::NameEditWindow;
using programtest::turn;

// Drives a company made by the interview through its own menus and windows, and judges it by what
// the user was told and by what the verify run adds to the debug log. One test verifies the new
// company at once; the other first saves two employees through the employee list and the name
// window, reads their initials back from the company file, and then verifies. The list of shown
// alerts is shared by the steps and cleared between them, so a message must be read before the
// next step empties it.
class InterviewVerifyTest : public programtest::ProgramCompany {
protected:
    void SetUp() override {
        ProgramCompany::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // checked here before going on.
        ASSERT_FALSE(HasFatalFailure());
        TFCompanyFiles::setDocumentsFolder(dir.filePath(QStringLiteral("Documents")));
        ASSERT_TRUE(walk::newCompanyByInterview(
            [this] { program.delegate().newCompany(); }, QStringLiteral("Harbor Design"),
            {QStringLiteral("Harbor Design"), QStringLiteral("4 Elm Road"),
             QStringLiteral("Baltimore, MD 21201")}));
        failShown();
    }
    void TearDown() override {
        // The folder was set through a static call, so without this reset the next test would
        // inherit a path under this test's directory.
        TFCompanyFiles::setDocumentsFolder({});
        ProgramCompany::TearDown();
    }

    // A log that cannot be opened reads as empty, so its size counts as 0.
    static QString debugLog() {
        QFile f(DebugLogPath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // File ▸ Verify Data: the lines its run added to the log, and what it told the user.
    QString verifyFromTheMenu(QString* told) {
        // Counted in decoded characters, as mid() counts below: with 1200 before the run and 1500
        // after, the last 300 are returned.
        const qsizetype before = debugLog().size();
        alerts.shown.clear();
        QAction* verify = programtest::fileCommand(main(), "command408");
        EXPECT_TRUE(verify && verify->isEnabled()) << "File > Verify Data";
        if (!verify)
            return QString();
        verify->trigger();
        for (int i = 0; i < 5; ++i)
            turn();
        for (const AlertRequest& shown : alerts.shown)
            *told += shown.message + u' ' + shown.informativeText + u'\n';
        alerts.shown.clear();
        return debugLog().mid(before);
    }
    // Employees ▸ Employee List.
    NameListWindowController* employeeList() {
        QAction* list = main().menuBar()->findChild<QAction*>(QStringLiteral("command125"));
        EXPECT_TRUE(list) << "Employees > Employee List";
        if (!list)
            return nullptr;
        list->trigger();
        turn();
        return centers::FindListWindow<NameListWindowController>(
            TFCompanyFileDoc::currentCompanyDoc(),
            [](const NameListWindowController& n) { return n.kind() == centers::NameListKind::Employees; });
    }
    // New (Ctrl+N) in the employee list.
    static NameEditWindow* newEmployee(NameListWindowController& employees) {
        // The shortcut is sent to the outline, so its window is made active and the outline
        // focused first.
        employees.widget()->activateWindow();
        employees.outline()->setFocus();
        QTest::keyClick(employees.outline(), Qt::Key_N, Qt::ControlModifier);
        turn();
        // Takes the first visible name window, so the one from an earlier employee must be closed
        // before this is called again.
        for (QWidget* w : QApplication::allWidgets())
            if (auto* n = dynamic_cast<NameEditWindow*>(w); n && n->isVisible())
                return n;
        ADD_FAILURE() << "New Employee";
        return nullptr;
    }
    static QLineEdit* line(QWidget* w, const char* name) {
        auto* found = w->findChild<QLineEdit*>(QLatin1String(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    // Selecting everything makes the text replace the old content; Tab then leaves the field, as a
    // user would on finishing it.
    static void typeAndTab(QLineEdit* field, const QString& text) {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Tab);
        turn();
    }
    // The stored initials of the employee whose name holds `last`, read from the company file.
    QString storedInitials(const QString& last) const {
        // Only %1 is replaced, so "Dale" gives LIKE '%Dale%'. Each employee in a test needs a
        // distinct last name, or several rows would match.
        return walk::sqlite(
                   companyFileNow(),
                   QStringLiteral("SELECT ZINITIALS FROM ZNAMES WHERE ZTYPE = 2 AND ZNAME LIKE '%%1%'")
                       .arg(last))
            .trimmed();
    }
    static QString companyFileNow() { return TFCompanyFileDoc::currentCompanyDoc()->fileURL(); }
};

TEST_F(InterviewVerifyTest, AFreshCompanyIsSound) {
    QString told;
    const QString log = verifyFromTheMenu(&told);
    EXPECT_FALSE(told.contains(QStringLiteral("lost integrity"))) << told.toStdString();
    // Shows that the run reached its end; a run that never started would also log no complaint.
    EXPECT_TRUE(log.contains(QStringLiteral("Verify Completed"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("too long"))) << log.toStdString();
}

// The initials filled from the name are a proposal: what the user types there replaces them, wherever the
// cursor stood. Initials longer than the field allows are not saved.
TEST_F(InterviewVerifyTest, TypedInitialsReplaceTheFilledOnesAndTheCompanyStaysSound) {
    struct Case {
        const char* first;
        const char* last;
        bool clickAtTheEnd; // the field entered by a click after the filled initials, else by Tab
        const char* typed;
        const char* stored;
    } cases[] = {
        {"Cory", "Dale", true, "CD", "CD"},
        {"Ivy", "Marsh", false, "IVM", "IVM"},
    };
    NameListWindowController* employees = employeeList();
    ASSERT_TRUE(employees);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last);
        NameEditWindow* w = newEmployee(*employees);
        ASSERT_TRUE(w);
        typeAndTab(line(w, "firstName"), QString::fromLatin1(c.first));
        typeAndTab(line(w, "lastName"), QString::fromLatin1(c.last));
        QLineEdit* initials = line(w, "initials");
        ASSERT_TRUE(initials);
        // With an empty field, replacing and appending would look the same.
        ASSERT_FALSE(initials->text().isEmpty()) << "filled from the name";
        if (c.clickAtTheEnd) {
            QTest::mouseClick(initials, Qt::LeftButton, {},
                              QPoint(initials->width() - 4, initials->height() / 2));
            initials->end(false);
        } else {
            initials->setFocus(Qt::TabFocusReason);
            // Focus by Tab selects the whole text in a line edit, and typing over a selection
            // replaces it anyway. Dropping the selection puts the replacing to the test.
            initials->deselect();
            initials->end(false);
        }
        // The first key must replace the filled text and the later ones add to it: C, then CD.
        QTest::keyClicks(initials, QString::fromLatin1(c.typed));
        EXPECT_EQ(initials->text(), QString::fromLatin1(c.stored));
        QTest::keyClick(initials, Qt::Key_Tab);
        turn();
        typeAndTab(line(w, "SSNumber"), QStringLiteral("123-45-6789"));
        auto* save = w->findChild<QAbstractButton*>(QStringLiteral("save"));
        ASSERT_TRUE(save);
        // Saving may destroy the window; the guarded pointer then turns null where w would dangle.
        const QPointer<QWidget> window = w;
        QTest::mouseClick(save, Qt::LeftButton);
        turn();
        alerts.shown.clear();
        EXPECT_EQ(storedInitials(QString::fromLatin1(c.last)), QString::fromLatin1(c.stored));
        if (window && window->isVisible())
            window->close();
        turn();
    }
    QString told;
    const QString log = verifyFromTheMenu(&told);
    // One run covers both employees, since it comes after the loop.
    EXPECT_FALSE(told.contains(QStringLiteral("lost integrity"))) << told.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("initials"), Qt::CaseInsensitive)) << log.toStdString();
}

} // namespace
