#pragma once

// The downloaded-transactions window as a user reaches it: the program started, a company with online
// accounts, Banking > Online Banking > Downloaded Transactions chosen from the menu bar; helpers that
// click rows and buttons, type into the rows' cells and the register, and read the store afresh.

#include "DownloadsFixture.h"

#include "../../support/Screenshot.h"

#include "banking/AccountPairing.h"
#include "banking/ui/DLTWindowController.h"
#include "registers/RegEdit.h"
#include "registers/RegFrames.h"
#include "registers/RegObj.h"
#include "registers/RegWindows.h"
#include "transactions/actions/TransVoid.h"
#include "transactions/engine/TransEdit.h"

#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QToolButton>

namespace bankingtest {

using programtest::turn;

class DLTWindowCompany : public DownloadsCompany {
protected:
    void SetUp() override {
        DownloadsCompany::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        showMain(1200, 800);
        alerts.mainWindowRef = &main();
    }
    void TearDown() override {
        if (DLTWindowController* w = DLTWindowController::existingInstance())
            w->close();
        turn();
        DownloadsCompany::TearDown();
    }
    QAction* menuItem(const char* action) {
        return main().menuBar()->findChild<QAction*>(QString::fromLatin1(action));
    }
    // Banking > Online Banking > Downloaded Transactions.
    DLTWindowController* openWindow() {
        QAction* item = menuItem("showDLTWindow:");
        EXPECT_NE(item, nullptr);
        if (!item)
            return nullptr;
        EXPECT_TRUE(item->isEnabled());
        item->trigger();
        turn();
        DLTWindowController* w = DLTWindowController::existingInstance();
        if (w) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(w->widget()));
        }
        return w;
    }
    // The account chosen in the window's accounts menu with the arrow keys.
    static void chooseAccount(DLTWindowController& w, const QString& name) {
        QComboBox* popup = w.accountPopup();
        popup->setFocus();
        for (int i = 0; i < popup->count() && popup->currentText().mid(4) != name; ++i)
            QTest::keyClick(popup, popup->findText(name, Qt::MatchEndsWith) > popup->currentIndex()
                                       ? Qt::Key_Down
                                       : Qt::Key_Up);
        turn();
        EXPECT_EQ(popup->currentText().mid(4), name);
    }
    static int arrangedIndex(DLTWindowController& w, const char* fitid) {
        for (int i = 0; i < w.model().arrayController().rowCount(); ++i)
            if (w.model().getTransactionFromSortedIndex(i)->fitid == QLatin1String(fitid))
                return i;
        return -1;
    }
    static QRect cell(DLTWindowController& w, const char* fitid, int column) {
        return w.tableView()->visualRect(w.model().arrayController().index(arrangedIndex(w, fitid), column));
    }
    // A click on the row's date, with the modifiers given.
    static void clickRow(DLTWindowController& w, const char* fitid, Qt::KeyboardModifiers keys = {}) {
        ASSERT_GE(arrangedIndex(w, fitid), 0) << fitid;
        QTest::mouseClick(w.tableView()->viewport(), Qt::LeftButton, keys,
                          cell(w, fitid, DLTRowsModel::kDateColumn).center());
        turn();
    }
    // Selects the row's cell, F2, the text, then the key that ends the edit.
    static void typeInCell(DLTWindowController& w, const char* fitid, int column, const QString& text,
                           Qt::Key end = Qt::Key_Return) {
        const QModelIndex index = w.model().arrayController().index(arrangedIndex(w, fitid), column);
        w.tableView()->setFocus();
        w.tableView()->setCurrentIndex(index);
        QTest::keyClick(w.tableView(), Qt::Key_F2);
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, nullptr);
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, end);
        turn();
    }
    static void press(QPushButton* button) {
        ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        turn();
    }
    // The register of an account, its grid and the text field of one of its row's fields.
    static QLineEdit* registerField(int16_t account, int16_t field) {
        RegObj* reg = RegGetRegObjForAccount(account);
        FormObj* object = reg && reg->formMgr ? FormMgrGetObj(reg->formMgr.get(), field) : nullptr;
        if (!object || !object->viewer())
            return nullptr;
        if (auto* edit = qobject_cast<QLineEdit*>(object->viewer()))
            return edit;
        return object->viewer()->findChild<QLineEdit*>();
    }
    static QAbstractButton* registerButton(int16_t account, int16_t id) {
        FormWinType* form = RegFindWindow(false, account);
        FormObj* object = form ? FormWinGetObj(form, id) : nullptr;
        return object ? qobject_cast<QAbstractButton*>(object->viewer()) : nullptr;
    }
    static void settle() {
        for (int i = 0; i < 4; ++i)
            turn();
    }
    static void deleteTransaction(uint32_t master) {
        auto other = store::TFCoreDataAccessHelper::newEditConnection();
        TEditType edit;
        edit.connection = other;
        ASSERT_TRUE(FillTEditBuffer(*other, master, edit, 1, false));
        ASSERT_TRUE(DeleteTrans(*other, edit, true, nullptr));
        settle();
    }
    QString count(const char* table, const char* where = "1") const {
        return sql(QStringLiteral("SELECT count(*) FROM %1 WHERE %2")
                       .arg(QLatin1String(table), QLatin1String(where)));
    }
    void picture(const char* name, QWidget* window = nullptr) {
        const QString folder = qEnvironmentVariable("TF_SCREENSHOT_DIR");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        settle();
        EXPECT_TRUE(testsupport::SaveScreenshot(window ? window : &main(), {},
                                                folder + u'/' + QLatin1String(name), true));
    }
    // The note on renaming rules comes from a timer after the save that made them: it is waited for,
    // however long the machine takes, rather than its delay.
    bool waitForRulesNote() {
        return QTest::qWaitFor(
            [this] {
                return std::any_of(alerts.shown.begin(), alerts.shown.end(), [](const AlertRequest& a) {
                    return a.message == QStringLiteral("Renaming rules were created");
                });
            },
            60000);
    }
    QStringList shownMessages() {
        QStringList out;
        for (const AlertRequest& a : alerts.shown)
            out << a.message;
        alerts.shown.clear();
        return out;
    }
};

} // namespace bankingtest
