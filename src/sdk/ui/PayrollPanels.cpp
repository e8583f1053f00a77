/*
 * Provides the file panels for payroll requests: InstallPayrollPanels stores two functions in the
 * shared request file hooks, and each of them builds a panel, runs it once and returns the path it
 * gives.
 */
#include "sdk/ui/PayrollPanels.h"

#include "app/ui/SavePanel.h"
#include "core/base/AppServices.h"
#include "sdk/PayrollRequestFile.h"

#include <QFileDialog>
#include <QFileInfo>

namespace payrollxml {

namespace {

QString loc(const char* key) {
    return AppServices::localizedString(QString::fromLatin1(key));
}

QString chooseRequestFile() {
    std::unique_ptr<TFSavePanelHelper> helper = TFSavePanelHelper::savePanel(
        loc("Process Payroll Request File"), QString(), QString(), 0, QString(), true);
    QFileDialog* panel = helper->panel();
    panel->setProperty("panelId", QStringLiteral("tfPR"));
    // The helper is made through savePanel, so the accept mode and file mode turn its dialog into
    // one that opens a single existing file.
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setNameFilters({loc("Payroll Requests (*.xml *.XML)")});
    return helper->doOnceAndReturnURL();
}

QString chooseResponseFile(const QString& proposed) {
    const QFileInfo info(proposed);
    std::unique_ptr<TFSavePanelHelper> helper = TFSavePanelHelper::savePanel(
        loc("Save Payroll Response"), QString(), info.fileName(), 0, QStringLiteral("xml"), false);
    helper->panel()->setProperty("panelId", QStringLiteral("tfPS"));
    // The proposed path is used in two parts: its file name goes to the helper above, its folder
    // to the panel.
    helper->panel()->setDirectory(info.absolutePath());
    return helper->doOnceAndReturnURL();
}

} // namespace

void InstallPayrollPanels() {
    requestFileHooks().chooseRequestFile = chooseRequestFile;
    requestFileHooks().chooseResponseFile = chooseResponseFile;
}

} // namespace payrollxml
