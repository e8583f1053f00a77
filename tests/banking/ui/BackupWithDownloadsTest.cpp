// File > Back Up... while the register and the downloaded-transactions window are open, a downloaded line
// just added through the register and another row clicked: the backup copies the open company without
// closing anything, so nothing asks about the matched rows, the windows and the company stay as they were,
// and the archive restores to a whole file holding the added line.

#include "DLTWindowFixture.h"

#include "app/ui/SavePanel.h"
#include "maintenance/Backup.h"
#include "maintenance/Squash.h"
#include "store/Store.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMenu>

namespace {

using namespace bankingtest;

class BackupWithDownloadsTest : public DLTWindowCompany {
protected:
    void TearDown() override {
        TFSavePanelHelper::setRunObserver({});
        DLTWindowCompany::TearDown();
    }
    // B1 added through the register, as the user finishes a row without a rule, then B2 clicked; the window.
    DLTWindowController* addB1AndClickB2() {
        download("B1", -4500, QDate(2024, 2, 8), "BEAN CO 123");
        download("B2", -700, QDate(2024, 2, 9), "HARDWARE CITY");
        DLTWindowController* w = openWindow();
        EXPECT_NE(w, nullptr);
        if (!w)
            return nullptr;
        chooseAccount(*w, QStringLiteral("Checking"));
        typeInCell(*w, "B1", DLTRowsModel::kAccountColumn, QStringLiteral("Groceries"));
        clickRow(*w, "B1");
        press(w->addToRegisterButton());
        QLineEdit* payee = registerField(checking, kRegFieldPayee);
        EXPECT_NE(payee, nullptr);
        if (!payee)
            return nullptr;
        QTest::mouseClick(payee, Qt::LeftButton);
        payee->selectAll();
        QTest::keyClicks(payee, QStringLiteral("Bean Co"));
        QTest::keyClick(payee, Qt::Key_Tab);
        if (QLineEdit* account = registerField(checking, kRegFieldAccount);
            account && account->text().isEmpty()) {
            QTest::mouseClick(account, Qt::LeftButton);
            QTest::keyClicks(account, QStringLiteral("Groceries"));
            QTest::keyClick(account, Qt::Key_Tab);
        }
        QAbstractButton* recordButton = registerButton(checking, kRegObjRecord);
        EXPECT_NE(recordButton, nullptr);
        if (!recordButton)
            return nullptr;
        QTest::mouseClick(recordButton, Qt::LeftButton);
        settle();
        EXPECT_EQ(rowOf(w->model(), "B1")->matchStatus, kDLTMatched);
        EXPECT_TRUE(QTest::qWaitFor([this] { return !alerts.shown.isEmpty(); }, 10000)); // the rules' note
        alerts.shown.clear();
        clickRow(*w, "B2");
        return w;
    }
    // File > Back Up..., the panel answered with the archive and Save.
    void backUpTo(const QString& archive) {
        TFSavePanelHelper::setRunObserver([archive](QFileDialog& panel) {
            panel.setDirectory(QFileInfo(archive).absolutePath());
            panel.selectFile(QFileInfo(archive).fileName());
            auto* box = panel.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
            ASSERT_TRUE(box && box->button(QDialogButtonBox::Save));
            box->button(QDialogButtonBox::Save)->click();
        });
        QMenu* file = main().menuBar()->findChild<QMenu*>(QStringLiteral("fileMenu"));
        ASSERT_NE(file, nullptr);
        Q_EMIT file->aboutToShow();
        QAction* backUp = menuItem("command326");
        ASSERT_TRUE(backUp && backUp->isEnabled());
        backUp->trigger();
        settle();
        TFSavePanelHelper::setRunObserver({});
    }
};

TEST_F(BackupWithDownloadsTest, TheBackupLeavesTheRegisterAndTheDownloadsOpenAndRestoresWhole) {
    DLTWindowController* w = addB1AndClickB2();
    ASSERT_NE(w, nullptr);
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    ASSERT_NE(doc, nullptr);
    const std::weak_ptr<store::Store> openStore = doc->store();
    FormWinType* registerWindow = RegFindWindow(false, checking);
    RegObj* reg = RegGetRegObjForAccount(checking);
    ASSERT_TRUE(registerWindow && reg);
    const QString archive = QFileInfo(companyFile()).dir().filePath(QStringLiteral("Acme.tfmb"));
    backUpTo(archive);
    picture("backup-with-downloads-open.png");

    // Said done, and nothing asked about the matched rows: nothing closed.
    QStringList said;
    for (const AlertRequest& a : alerts.shown)
        said << a.informativeText;
    alerts.shown.clear();
    EXPECT_EQ(said, QStringList({"The backup is complete."}));
    EXPECT_EQ(TFCompanyFileDoc::currentCompanyDoc(), doc);
    EXPECT_FALSE(openStore.expired()) << "the company's store was never closed";
    EXPECT_EQ(doc->store(), openStore.lock());
    EXPECT_EQ(DLTWindowController::existingInstance(), w);
    EXPECT_EQ(RegFindWindow(false, checking), registerWindow);
    EXPECT_EQ(RegGetRegObjForAccount(checking), reg);
    const DLTTransaction* selected = w->model().getCurrentlySelectedTransaction();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->fitid, QStringLiteral("B2"));
    EXPECT_EQ(count("ZOLBTRANSACTIONS", "ZDELETED = 1"), QStringLiteral("0"));

    // The register and the downloads still work on the same company, and paint.
    w->refresh();
    settle();
    EXPECT_EQ(rowOf(w->model(), "B1")->matchStatus, kDLTMatched);
    ASSERT_TRUE(isSquashFile(archive));

    const QString restored = dir.filePath(QStringLiteral("restored.tf2012"));
    QFile(restored).open(QIODevice::WriteOnly);
    QString reason;
    ASSERT_TRUE(ExtractArchiveTo(archive, restored, &reason)) << reason.toStdString();
    EXPECT_TRUE(StoreFileIsSound(restored));
    QVariantMap metadata;
    store::Error error;
    EXPECT_TRUE(store::Store::readMetadata(restored, &metadata, &error)) << error.description().toStdString();
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {restored, QStringLiteral("SELECT count(*) FROM ZMASTERS WHERE "
                                                                      "ZFITID = 'B1'")});
    ASSERT_TRUE(sqlite.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(sqlite.readAllStandardOutput()).trimmed(), QStringLiteral("1"));
}

// The company closed by File > Close Company with the same windows, the matched rows accepted as the close
// asks, then opened again: accepting them opens no register of the closing company, and no window left of
// it is drawn or told anything once it has gone.
TEST_F(BackupWithDownloadsTest, ClosingWithTheMatchedRowsAcceptedLeavesNoRegisterOfTheClosedCompany) {
    ASSERT_NE(addB1AndClickB2(), nullptr);
    // The register closed by hand: the rows the close accepts move the selection, which opens it again.
    FormWinType* registerWindow = RegFindWindow(false, checking);
    ASSERT_NE(registerWindow, nullptr);
    WinClose(FormWinGetWindow(registerWindow));
    settle();
    ASSERT_EQ(RegFindWindow(false, checking), nullptr);
    QMenu* file = main().menuBar()->findChild<QMenu*>(QStringLiteral("fileMenu"));
    ASSERT_NE(file, nullptr);
    Q_EMIT file->aboutToShow();
    QAction* close = menuItem("closeCompany");
    ASSERT_TRUE(close && close->isEnabled());
    alerts.answer(1); // Accept Matched
    close->trigger();
    settle();
    ASSERT_FALSE(TFCompanyFileDoc::currentCompanyDoc());
    EXPECT_EQ(shownMessages(), QStringList({"Add the matched transactions to the register?"}));
    EXPECT_EQ(RegFindWindow(false, checking), nullptr);
    EXPECT_EQ(sql(QStringLiteral("SELECT ZFITID FROM ZOLBTRANSACTIONS WHERE ZDELETED = 1")),
              QStringLiteral("B1"));

    program.delegate().applicationOpenFile(companyFile());
    settle();
    ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc());
    main().repaint();
    settle();
    // A register shown now reads the company opened again.
    RegObj* reg = RegGetRegObjForAccount(checking);
    EXPECT_TRUE(!reg || reg->connection == &TFCompanyFileDoc::currentCompanyDoc()->connection());
}

} // namespace
