/*
 * Builds a bar whose button hands the window's report to HandleExportToExcel; the report is read
 * from the window at the moment of the click, so nothing about it is stored here.
 */
#include "reports/ui/ReportExportBar.h"

#include "app/WinGlue.h"
#include "core/CarbonResourceMgr.h"
#include "reports/ReportDef.h"
#include "reports/SpreadsheetExport.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QToolButton>
#include <QWidget>

namespace {
constexpr int16_t kExportStrings = 12895;
constexpr uint16_t kExportTitle = 10;
constexpr uint16_t kExportToolTip = 11;
} // namespace

QWidget* MakeReportExportBar(QWidget* window) {
    auto* bar = new QWidget(window);
    bar->setObjectName(QStringLiteral("reportExportBar"));
    bar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(6, 3, 6, 3);
    auto* button = new QToolButton(bar);
    button->setObjectName(QStringLiteral("exportButton"));
    button->setText(GetIndNSString(kExportStrings, kExportTitle));
    button->setToolTip(GetIndNSString(kExportStrings, kExportToolTip));
    // Asked once, while the bar is built; the button keeps this state afterwards.
    button->setEnabled(TFExcel::HaveExcel());
    layout->addWidget(button);
    layout->addStretch(1);
    // Becomes null when the window is destroyed, so a late click finds no target and does nothing.
    QPointer<QWidget> target(window);
    QObject::connect(button, &QToolButton::clicked, bar, [target] {
        if (target)
            HandleExportToExcel(static_cast<ReportDefType*>(WinGetRefCon(target.data())), false);
    });
    return bar;
}
