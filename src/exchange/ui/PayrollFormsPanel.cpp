// The chooser of the payroll-forms program: an open panel over executable files.

#include "exchange/ui/PayrollFormsPanel.h"

#include "core/base/AppServices.h"
#include "exchange/PayrollForms.h"

#include <QApplication>
#include <QFileDialog>

namespace exchange {

namespace {

QString choose() {
    QFileDialog dialog(QApplication::activeWindow(),
                       AppServices::localizedString(QStringLiteral("Pay_ChooseAppTitle")));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setFilter(QDir::Files | QDir::Executable | QDir::AllDirs | QDir::NoDotAndDotDot);
    dialog.setLabelText(QFileDialog::FileName,
                        AppServices::localizedString(QStringLiteral("Pay_ChooseAppMsg")));
    dialog.setOptions(QFileDialog::ReadOnly);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().front();
}

} // namespace

void InstallPayrollFormsPanel() {
    TFVellumPayrollProcessor::sharedInstance().chooseProgram = choose;
}

} // namespace exchange
