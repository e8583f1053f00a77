// The File menu's backup commands as a user meets them: the Back Up panel opens in the folder where the
// company's backups go, not wherever the program was started from; the company and its windows stay as
// the user had them until the moment a command must close them, and come back after it.

#include "UserBooks.h"

#include "app/ui/SavePanel.h"
#include "kit/CompanyWindowArea.h"
#include "maintenance/Backup.h"
#include "maintenance/Squash.h"
#include "store/Store.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QMenuBar>

namespace {

using namespace usertest;

class FileMenuPanelsTest : public UserBooks {
protected:
    void TearDown() override {
        TFSavePanelHelper::setRunObserver({});
        UserBooks::TearDown();
    }
    QAction* fileCommand(const char* name) {
        QAction* action = main().menuBar()->findChild<QAction*>(QString::fromLatin1(name));
        if (auto* menu = action ? qobject_cast<QMenu*>(action->parent()) : nullptr)
            Q_EMIT menu->aboutToShow();
        EXPECT_TRUE(action && action->isEnabled()) << name;
        return action;
    }
    // The titles of the company's windows, front to back.
    static QStringList windows() {
        QStringList titles;
        for (QWidget* w : CompanyWindowArea::frontToBack())
            if (w->isVisible())
                titles << w->windowTitle();
        return titles;
    }
    // Each panel that comes up is seen by `see` (its id, the folder it shows) and answered with the next
    // path: a file typed and confirmed, or empty to cancel.
    void answerPanels(QStringList answers, std::function<void(const QString&, const QString&)> see = {}) {
        TFSavePanelHelper::setRunObserver([answers, see](QFileDialog& panel) mutable {
            if (see)
                see(panel.property("panelId").toString(), panel.directory().absolutePath());
            const QString answer = answers.isEmpty() ? QString() : answers.takeFirst();
            if (answer.isEmpty()) {
                panel.reject();
                return;
            }
            panel.setDirectory(QFileInfo(answer).absolutePath());
            panel.selectFile(QFileInfo(answer).fileName());
            auto* box = panel.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
            ASSERT_TRUE(box);
            box->button(panel.acceptMode() == QFileDialog::AcceptOpen ? QDialogButtonBox::Open
                                                                      : QDialogButtonBox::Save)
                ->click();
        });
    }
    QString path(const char* name) const {
        return QFileInfo(companyFile()).dir().filePath(QString::fromLatin1(name));
    }
};

TEST_F(FileMenuPanelsTest, BackUpOpensItsPanelInTheCompanysFolder) {
    showMain(1200, 800);
    QAction* backUp = main().menuBar()->findChild<QAction*>(QStringLiteral("command326"));
    ASSERT_TRUE(backUp);
    if (auto* menu = qobject_cast<QMenu*>(backUp->parent()))
        Q_EMIT menu->aboutToShow();
    ASSERT_TRUE(backUp->isEnabled());
    QString folder, name;
    bool shown = false;
    TFSavePanelHelper::setRunObserver([&](QFileDialog& panel) {
        shown = true;
        folder = panel.directory().absolutePath();
        const QStringList chosen = panel.selectedFiles();
        name = chosen.isEmpty() ? QString() : chosen.front();
        panel.reject();
    });
    alerts.shown.clear();
    backUp->trigger();
    turn();
    TFSavePanelHelper::setRunObserver({});
    ASSERT_TRUE(shown);
    const QString companyFolder = QFileInfo(companyFile()).absolutePath();
    EXPECT_EQ(folder, companyFolder);
    EXPECT_EQ(QFileInfo(name).absolutePath(), companyFolder);
    EXPECT_TRUE(name.endsWith(QStringLiteral(".tfmb"))) << name.toStdString();
    // Cancelled: nothing said, the company still open.
    EXPECT_TRUE(alerts.shown.isEmpty()) << alertTexts().toStdString();
    EXPECT_TRUE(TFCompanyFileDoc::currentCompanyDoc());
}

// Back Up copies the open company without closing it: the windows the user had open stay open as they were,
// with what was typed and not saved yet, nothing asks about them, and the company is the same document on
// the same store throughout. The archive holds the company as its file holds it.
TEST_F(FileMenuPanelsTest, BackUpLeavesTheCompanyAndItsWindowsOpen) {
    TransWindowController* invoice = open(132, TransKind::Invoice);
    ASSERT_TRUE(invoice);
    typeInto(line(invoice, 603), QStringLiteral("Greenway Dental PC"));
    const QStringList before = windows();
    ASSERT_GE(before.size(), 2) << before.join(u", ").toStdString();
    const std::weak_ptr<store::Store> openStore = doc->store();
    bool openWhileAsked = false;
    answerPanels({path("Acme.tfmb")}, [&](const QString&, const QString&) {
        openWhileAsked = TFCompanyFileDoc::currentCompanyDoc() && windows() == before;
    });
    alerts.shown.clear();
    fileCommand("command326")->trigger();
    for (int i = 0; i < 4; ++i)
        turn();
    EXPECT_TRUE(openWhileAsked);
    EXPECT_EQ(alertTexts(), QStringLiteral("Information/The backup is complete."));
    EXPECT_TRUE(isSquashFile(path("Acme.tfmb")));
    EXPECT_EQ(TFCompanyFileDoc::currentCompanyDoc(), doc);
    EXPECT_FALSE(openStore.expired());
    EXPECT_EQ(doc->store(), openStore.lock());
    EXPECT_EQ(windows(), before);
    EXPECT_TRUE(isOpen(invoice, TransKind::Invoice));
    EXPECT_EQ(line(invoice, 603)->text(), QStringLiteral("Greenway Dental PC"));
    alerts.shown.clear();

    const QString restored = path("Restored.tf2012");
    QFile(restored).open(QIODevice::WriteOnly);
    QString reason;
    ASSERT_TRUE(ExtractArchiveTo(path("Acme.tfmb"), restored, &reason)) << reason.toStdString();
    EXPECT_TRUE(StoreFileIsSound(restored));
    QProcess names;
    names.start(QStringLiteral("sqlite3"),
                {restored, QStringLiteral("SELECT ZNAME FROM ZNAMES ORDER BY ZNAME")});
    ASSERT_TRUE(names.waitForFinished(10000));
    EXPECT_EQ(QString::fromUtf8(names.readAllStandardOutput()).trimmed(),
              QStringLiteral("Acme Paper Supply\nGreenway Dental PC"));
}

// Restore from Backup leaves the open company as it is while the user chooses the archive and where the
// restored file goes (the Desktop, or without one the company's own folder, never the Documents folder);
// cancelled, nothing changes. Only then is the company closed; a restore that fails opens it again.
TEST_F(FileMenuPanelsTest, RestoreClosesTheCompanyOnlyOnceTheUserHasChosen) {
    ASSERT_TRUE(open(132, TransKind::Invoice));
    const QStringList before = windows();
    answerPanels({path("Acme.tfmb")});
    fileCommand("command326")->trigger();
    for (int i = 0; i < 4; ++i)
        turn();
    ASSERT_TRUE(isSquashFile(path("Acme.tfmb")));
    ASSERT_EQ(windows(), before);
    // A home of the test's own, without a Desktop folder.
    const QByteArray home = qgetenv("HOME");
    const QString ownHome = dir.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(ownHome));
    qputenv("HOME", QFile::encodeName(ownHome));
    struct HomeBack {
        QByteArray home;
        ~HomeBack() { qputenv("HOME", home); }
    } homeBack{home};

    QStringList seen;
    const auto see = [&](const QString& id, const QString& folder) {
        seen << id + QLatin1Char(' ') + folder;
        EXPECT_EQ(CurDataURL(), companyFile()) << "the company is open while " << id.toStdString() << " asks";
        EXPECT_EQ(windows(), before);
    };
    const QString companyFolder = QFileInfo(companyFile()).absolutePath();
    // Cancelled where the restored file would go: nothing changes and nothing is said.
    alerts.shown.clear();
    answerPanels({path("Acme.tfmb"), QString()}, see);
    fileCommand("restoreFileFromDisk")->trigger();
    for (int i = 0; i < 4; ++i)
        turn();
    ASSERT_EQ(seen.size(), 2) << seen.join(u", ").toStdString();
    EXPECT_TRUE(seen[0].startsWith(u"tfRS"));
    EXPECT_EQ(seen[1], QStringLiteral("tfRD ") + companyFolder);
    EXPECT_TRUE(alerts.shown.isEmpty()) << alertTexts().toStdString();
    ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc());
    EXPECT_EQ(CurDataURL(), companyFile());
    EXPECT_EQ(windows(), before);

    // A damaged archive is told before anything is asked or closed.
    QFile whole(path("Acme.tfmb"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    QByteArray cut = whole.readAll();
    cut.truncate(cut.size() / 2);
    QFile damaged(path("Cut.tfmb"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(cut);
    damaged.close();
    const auto restore = [&](const char* from, const char* to) {
        seen.clear();
        answerPanels({path(from), path(to)}, see);
        fileCommand("restoreFileFromDisk")->trigger();
        for (int i = 0; i < 6; ++i)
            turn();
    };
    restore("Cut.tfmb", "Cut restored");
    EXPECT_EQ(seen.size(), 1) << seen.join(u", ").toStdString();
    EXPECT_FALSE(alerts.shown.isEmpty()) << "the damage is told";
    alerts.shown.clear();
    EXPECT_EQ(CurDataURL(), companyFile());
    // A restore that fails once the company has closed (the disk full) opens it again.
    const RestoreConverter converter = restoreConverter();
    restoreConverter() = [](const QString&, const QString&, const QString&, QString* reason) {
        *reason = QStringLiteral("The disk is full.");
        return false;
    };
    restore("Acme.tfmb", "Full restored");
    restoreConverter() = converter;
    EXPECT_EQ(seen.size(), 2) << seen.join(u", ").toStdString();
    EXPECT_TRUE(alertTexts().contains(u"The disk is full.")) << alertTexts().toStdString();
    alerts.shown.clear();
    ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc());
    EXPECT_EQ(CurDataURL(), companyFile());
    EXPECT_FALSE(QFileInfo::exists(path("Full restored.tf2012")));

    // With a Desktop, the restored file is proposed there; chosen, the restored company opens.
    ASSERT_TRUE(QDir().mkpath(ownHome + QStringLiteral("/Desktop")));
    restore("Acme.tfmb", "Acme restored");
    ASSERT_EQ(seen.size(), 2) << seen.join(u", ").toStdString();
    EXPECT_EQ(seen[1], QStringLiteral("tfRD ") + ownHome + QStringLiteral("/Desktop"));
    ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc());
    EXPECT_EQ(CurDataURL(), path("Acme restored.tf2012"));
    alerts.shown.clear();
}

// Verify closes the company's windows while it runs, as it says it will, and opens them again after.
TEST_F(FileMenuPanelsTest, VerifyGivesBackTheWindowsItClosed) {
    ASSERT_TRUE(open(132, TransKind::Invoice));
    const QStringList before = windows();
    ASSERT_GE(before.size(), 2) << before.join(u", ").toStdString();
    alerts.shown.clear();
    fileCommand("command408")->trigger();
    for (int i = 0; i < 4; ++i)
        turn();
    EXPECT_EQ(alerts.shown.size(), 2u) << alertTexts().toStdString(); // windows close; nothing found
    alerts.shown.clear();
    EXPECT_EQ(windows(), before);
}

// File > Import's panel opens a file: its name field is labelled as an open panel's, not "Save As:".
TEST_F(FileMenuPanelsTest, ImportsPanelLabelsItsNameFieldForAFileToOpen) {
    showMain(1200, 800);
    QAction* import = main().menuBar()->findChild<QAction*>(QStringLiteral("command106"));
    ASSERT_TRUE(import);
    if (auto* menu = qobject_cast<QMenu*>(import->parent()))
        Q_EMIT menu->aboutToShow();
    ASSERT_TRUE(import->isEnabled());
    QString label;
    bool opening = false;
    TFSavePanelHelper::setRunObserver([&](QFileDialog& panel) {
        opening = panel.acceptMode() == QFileDialog::AcceptOpen;
        label = panel.labelText(QFileDialog::FileName);
        panel.reject();
    });
    import->trigger();
    turn();
    TFSavePanelHelper::setRunObserver({});
    EXPECT_TRUE(opening);
    EXPECT_EQ(label, QStringLiteral("File:"));
    alerts.shown.clear();
}

} // namespace
