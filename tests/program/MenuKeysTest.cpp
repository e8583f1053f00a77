// Every menu shortcut with a window of the area in front and the keyboard in one of its text fields: the
// key reaches its one command, never two at once ("ambiguous"), and a text field's own keys stay the
// field's (Ctrl+A selects the field's text, also in a report's date field).

#include "UserBooks.h"

#include "app/document/WinGlue.h"
#include "core/base/WindowGlue.h"
#include "kit/CompanyWindowArea.h"

#include <QMenuBar>
#include <QtMessageHandler>

namespace {

using namespace usertest;

QStringList& warnings() {
    static QStringList seen;
    return seen;
}

void noteWarning(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtWarningMsg)
        warnings() << text;
}

class MenuKeysTest : public UserBooks {
protected:
    void SetUp() override {
        UserBooks::SetUp();
        previous = qInstallMessageHandler(noteWarning);
        warnings().clear();
    }
    void TearDown() override {
        qInstallMessageHandler(previous);
        UserBooks::TearDown();
    }
    // Closes every window of the area.
    static void closeAll() {
        for (QWidget* w : CompanyWindowArea::frontToBack())
            if (w->isVisible())
                CompanyWindowArea::frameOf(w)->close();
        turn();
    }
    QtMessageHandler previous = nullptr;
};

TEST_F(MenuKeysTest, EveryMenuShortcutReachesItsCommandWithAWindowAndAFieldFocused) {
    // The commands whose windows run modally or end the program are left out of the walk.
    const QStringList modal = {QStringLiteral("Ctrl+O"), QStringLiteral("Ctrl+Q"), QStringLiteral("Ctrl+P")};
    int walked = 0;
    for (QAction* action : main().menuBar()->findChildren<QAction*>()) {
        const QKeySequence key = action->shortcut();
        const QString text = key.toString(QKeySequence::PortableText);
        if (key.isEmpty() || modal.contains(text) || action->menu())
            continue;
        SCOPED_TRACE(text.toStdString() + " " + action->text().toStdString());
        // The check window in front, the keyboard in its payee.
        TransWindowController* w = open(138, TransKind::Check);
        ASSERT_TRUE(w);
        QLineEdit* payee = line(w, PurchObj::kPayee);
        ASSERT_TRUE(payee);
        payee->setFocus();
        turn();
        for (QMenu* menu : main().menuBar()->findChildren<QMenu*>())
            Q_EMIT menu->aboutToShow();
        int triggered = 0;
        const QMetaObject::Connection counting =
            QObject::connect(action, &QAction::triggered, [&triggered] { ++triggered; });
        warnings().clear();
        const bool enabled = action->isEnabled();
        QTest::keySequence(payee, key);
        turn();
        QObject::disconnect(counting);
        for (const QString& w : warnings()) {
            EXPECT_FALSE(w.contains(QStringLiteral("Ambiguous"))) << w.toStdString();
        }
        if (text == QStringLiteral("Ctrl+A")) {
            EXPECT_EQ(triggered, 0) << "Ctrl+A in a text field selects its text";
        } else if (enabled && !action->isCheckable()) {
            EXPECT_EQ(triggered, 1);
        }
        alerts.shown.clear();
        closeAll();
        alerts.shown.clear();
        ++walked;
    }
    EXPECT_GE(walked, 5);
}

TEST_F(MenuKeysTest, CtrlAInAReportsDateFieldSelectsItsText) {
    ASSERT_TRUE(DoMenuCommand(172, nullptr)); // Reports > Profit & Loss
    turn();
    QWidget* report = nullptr;
    for (QWidget* w : CompanyWindowArea::frontToBack())
        if (w->isVisible() && GetWindowType(w) == kWinTypeReport)
            report = w;
    ASSERT_TRUE(report);
    QLineEdit* date = nullptr;
    for (QLineEdit* field : report->findChildren<QLineEdit*>())
        if (field->isVisible() && field->text().contains(u'/'))
            date = field;
    ASSERT_TRUE(date) << "the filter bar's date";
    date->setFocus();
    date->deselect();
    turn();
    QTest::keySequence(date, QKeySequence(QStringLiteral("Ctrl+A")));
    turn();
    EXPECT_TRUE(date->hasSelectedText() && date->selectedText() == date->text());
    for (QWidget* w : CompanyWindowArea::frontToBack()) {
        EXPECT_FALSE(w->isVisible() && w->windowTitle().contains(QStringLiteral("Chart of Accounts")));
    }
}

bool chartWindowOpen() {
    for (QWidget* w : CompanyWindowArea::frontToBack())
        if (w->isVisible() && w->windowTitle().contains(QStringLiteral("Chart of Accounts")))
            return true;
    return false;
}

// The report's From and To fields take clicks and keys as any text field does: a click puts the cursor
// in, Backspace takes the character before it, and the typed date is the report's range.
TEST_F(MenuKeysTest, AReportsDateFieldsTakeClicksAndTyping) {
    showMain(1400, 900);
    ASSERT_TRUE(DoMenuCommand(172, nullptr)); // Reports > Profit & Loss
    turn();
    QWidget* report = nullptr;
    for (QWidget* w : CompanyWindowArea::frontToBack())
        if (w->isVisible() && GetWindowType(w) == kWinTypeReport)
            report = w;
    ASSERT_TRUE(report);
    std::vector<QLineEdit*> dates;
    for (QLineEdit* field : report->findChildren<QLineEdit*>())
        if (field->isVisible() && field->text().contains(u'/'))
            dates.push_back(field);
    ASSERT_EQ(dates.size(), 2u) << "the filter bar's From and To";
    for (QLineEdit* date : dates) {
        QTest::mouseClick(date, Qt::LeftButton, {}, date->rect().center());
        turn();
        EXPECT_TRUE(date->hasFocus());
        date->end(false);
        const QString before = date->text();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        turn();
        EXPECT_EQ(date->text(), before.chopped(1));
        QTest::keySequence(QApplication::focusWidget(), QKeySequence(QStringLiteral("Ctrl+A")));
        turn();
        EXPECT_EQ(date->selectedText(), date->text());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("12/15/26"));
        turn();
        EXPECT_EQ(date->text(), QStringLiteral("12/15/26"));
    }
    EXPECT_FALSE(chartWindowOpen());
}

// A title shows each "&" it holds; a single "&" only marks the title's one key letter.
TEST_F(MenuKeysTest, MenuTitlesShowTheirAmpersands) {
    QStringList shown;
    for (QAction* action : main().menuBar()->findChildren<QAction*>()) {
        const QString text = action->text();
        QString seen;
        int marks = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] != u'&') {
                seen += text[i];
            } else if (i + 1 < text.size() && text[i + 1] == u'&') {
                seen += text[++i];
            } else {
                ++marks;
                EXPECT_TRUE(i + 1 < text.size() && text[i + 1].isLetterOrNumber()) << text.toStdString();
            }
        }
        EXPECT_LE(marks, 1) << text.toStdString();
        if (action->menu())
            shown << seen;
    }
    EXPECT_TRUE(shown.contains(QStringLiteral("Jobs, Time & Mileage"))) << shown.join(u',').toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Employees & Payroll")));
}

// Help > Help for This Window with no help book installed says so plainly, naming no setting.
TEST_F(MenuKeysTest, HelpWithoutAHelpBookSaysWhatIsMissing) {
    TransWindowController* w = open(138, TransKind::Check);
    ASSERT_TRUE(w);
    alerts.shown.clear();
    ASSERT_TRUE(DoMenuCommand(149, nullptr));
    turn();
    ASSERT_EQ(alerts.shown.size(), 1);
    const QString said = alerts.shown[0].message + alerts.shown[0].informativeText;
    EXPECT_TRUE(said.contains(QStringLiteral("help"), Qt::CaseInsensitive)) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("TFHelpBookURL")) || said.contains(QStringLiteral(".ini")))
        << said.toStdString();
    alerts.shown.clear();
}

} // namespace
