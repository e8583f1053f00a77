/*
 * Stores an open report in the memorized list, either over the entry it is linked to or as a new
 * one. RptMemorize settles the choice first, packs the report second and writes last, so a
 * cancelled question ends before anything is packed. The new-entry path loops on the name dialog
 * until the store accepts a name or the user cancels. InstallMemorizedReports puts RptMemorize
 * into the handler slot through which the command is reached.
 */
#include "reports/ui/MemRptMemorize.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "reports/center/MemRptStore.h"
#include "reports/engine/ReportDef.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

namespace {

constexpr int16_t kMemorizeStrings = 7200;
constexpr uint16_t kReplaceTitle = 6, kReplaceButton = 7, kNewButton = 8, kCancelButton = 9;
constexpr uint16_t kReplaceQuestion = 10, kNameTitle = 95, kNameLabel = 96;

enum class Choice { kReplace, kNew, kCancel };

QString text(uint16_t index) {
    return GetIndNSString(kMemorizeStrings, index);
}

// While a script runs the alert answers its first button: replace.
Choice askReplace(ReportDefType* report) {
    TFStandardNoteAlert alert(text(kReplaceQuestion), QString(), text(kReplaceTitle));
    alert.SetOKButtonString(text(kReplaceButton));
    // The alert's Cancel slot holds the New button and its Other slot holds Cancel. Escape is
    // therefore mapped to Other, so that it drops the command instead of answering New.
    alert.SetCancelButtonString(text(kNewButton));
    alert.SetOtherButtonString(text(kCancelButton));
    alert.MapEscapeKeyToOtherButton(true);
    alert.SetSheetParent(report->window);
    switch (alert.DoDialog()) {
    case 1:
        return Choice::kReplace;
    case 2:
        return Choice::kNew;
    default:
        return Choice::kCancel;
    }
}

// Yields null for a null window or one that is no widget; the name dialog then simply has no
// parent.
QWidget* widgetOf(TFWindowRef window) {
    return qobject_cast<QWidget*>(window);
}

} // namespace

MemRptNameDialog::MemRptNameDialog(const QString& proposed, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("memorizeReportDialog"));
    setWindowTitle(text(kNameTitle));
    auto* form = new QFormLayout(this);
    name_ = new QLineEdit(proposed, this);
    name_->setObjectName(QStringLiteral("memorizedReportName"));
    // QLineEdit cuts text that is already in the field to this limit, so a longer proposal is
    // shortened too.
    name_->setMaxLength(kMemRptNameChars);
    name_->selectAll();
    form->addRow(text(kNameLabel), name_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QString MemRptNameDialog::name() const {
    return name_->text();
}

void RptMemorize(ReportDefType* report) {
    if (!report)
        return;
    // A report without a link to a memorized entry skips the question and goes straight to the
    // name dialog.
    Choice choice = Choice::kNew;
    if (RptMemCheckLink(report))
        choice = askReplace(report);
    if (choice == Choice::kCancel)
        return;
    const std::shared_ptr<MemRptType> mem = RptMemPackForMemorize(report);
    if (!mem)
        return;
    if (choice == Choice::kReplace) {
        RptMemReplaceEntry(int16_t(report->memRptRec), *mem);
        return;
    }
    // The dialog asks again after a name the list refused (empty, or a duplicate not to be replaced).
    MemRptNameDialog dialog(QString::fromUtf8(mem->header.name), widgetOf(report->window));
    // The same dialog object is run again, so a refused name is still in the field to be
    // corrected. Only a positive result counts as saved; cancelling leaves the list without a new
    // entry.
    while (dialog.exec() == QDialog::Accepted) {
        if (RptMemSaveNewEntry(dialog.name(), mem, report->window) > 0)
            return;
    }
}

void InstallMemorizedReports() {
    RptMemInstall();
    RptMemorizeHandler() = &RptMemorize;
}
