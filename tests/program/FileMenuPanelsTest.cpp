// The File menu's backup commands as a user meets them: the Back Up panel opens in the folder where the
// company's backups go, not wherever the program was started from.

#include "UserBooks.h"

#include "app/ui/SavePanel.h"

#include <QDir>
#include <QFileDialog>
#include <QMenuBar>

namespace {

using namespace usertest;

class FileMenuPanelsTest : public UserBooks {};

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
