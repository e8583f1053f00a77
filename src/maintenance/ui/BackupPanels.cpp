/*
 * Runs the file dialogs of the backup and restore commands through the save-panel helper;
 * InstallBackupPanels stores both functions in backupPanels(), so they are reached through its
 * hooks and not called by name.
 */
#include "maintenance/ui/BackupPanels.h"

#include "app/ui/SavePanel.h"
#include "maintenance/Backup.h"
#include "prefs/Prefs.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {

QString runSavePanel(const BackupPanelRequest& request) {
    const QFileInfo proposed(request.proposedPath);
    std::unique_ptr<TFSavePanelHelper> helper = TFSavePanelHelper::savePanel(
        request.title, request.message, proposed.fileName(), request.refusalMessage,
        request.requiredExtension, request.allowOtherExtensions);
    helper->setCheckFileCallBack(request.check);
    QFileDialog* panel = helper->panel();
    panel->setProperty("panelId", request.panelId);
    // A proposed folder that does not exist is passed over, and the dialog keeps its own start
    // folder.
    if (proposed.dir().exists())
        panel->setDirectory(proposed.dir());
    return helper->doOnceAndReturnURL();
}

QString runOpenPanel(const QString& title, const QString& message) {
    std::unique_ptr<TFSavePanelHelper> helper =
        TFSavePanelHelper::savePanel(title, message, QString(), 0, QString(), true);
    QFileDialog* panel = helper->panel();
    panel->setProperty("panelId", QStringLiteral("tfRS"));
    // The helper builds a save panel, so its dialog is switched here to one that picks a file
    // already on disk.
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setNameFilters({QStringLiteral("Backup Files (*.tfmb *.tfb *.TFB)"), QStringLiteral("*")});
    panel->setLabelText(QFileDialog::FileName, QStringLiteral("File:"));
    // A start folder for archives wins; the folder of the last backup is tried only when there is
    // none, and used only if its URL is a local one.
    if (const QString start = restoreStartFolders().archives; !start.isEmpty())
        panel->setDirectory(start);
    else if (const QUrl folder = NSURLFromDDF(PrefGetPref()->lastBackupDDF()); folder.isLocalFile())
        panel->setDirectory(folder.toLocalFile());
    return helper->doOnceAndReturnURL();
}

} // namespace

void InstallBackupPanels() {
    BackupPanels& panels = backupPanels();
    panels.save = runSavePanel;
    panels.chooseArchive = runOpenPanel;
}
