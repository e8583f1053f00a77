/*
 * Builds the sheet that asks for the report preferences and connects it to PrefsChecker, which
 * holds the values and decides when the sheet opens and closes. install hands show and close to
 * the checker; show fills the controls from it, and each choice goes straight back into it. Save
 * and Cancel only call the checker, and the dialog deletes itself once closed. One guarded
 * pointer, shared by show, close and openSheet, names the current sheet.
 */
#include "reports/ui/ReportsPrefsSheet.h"

#include "core/base/AppServices.h"
#include "core/base/Messages.h"
#include "reports/engine/PrefsChecker.h"
#include "reports/ui/ReportCenterWindow.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace ReportsPrefsSheet {

namespace {

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

// A QPointer turns null by itself when the dialog is deleted, also when its parent window takes it
// along, so no caller gets a dangling sheet.
QPointer<QDialog>& current() {
    static QPointer<QDialog> sheet;
    return sheet;
}

// The index counts from 0 for January, so 3 selects April; the checker's month indexes have to use
// the same count.
QComboBox* monthCombo(QWidget* parent, const char* name, int index) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    for (const char* month : {"January", "February", "March", "April", "May", "June", "July", "August",
                              "September", "October", "November", "December"})
        combo->addItem(loc(month));
    combo->setCurrentIndex(index);
    return combo;
}

// The sheet goes with the window it asks on.
class ParentWatch : public QObject {
public:
    // The sheet is the watcher's parent, so the watcher goes with it and Qt then drops the event
    // filter from the window.
    explicit ParentWatch(QDialog* sheet) : QObject(sheet), m_sheet(sheet) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Closing hides the window (a minimized window's hide comes from the system).
        if (event->type() == QEvent::Hide && !event->spontaneous() && m_sheet)
            QTimer::singleShot(0, m_sheet, [sheet = m_sheet] {
                // Checked one turn of the event loop later, so a window that is hidden and shown
                // again at once keeps its sheet. With the sheet as the timer's context, nothing
                // runs if it is deleted in between.
                if (sheet && !(sheet->parentWidget() && sheet->parentWidget()->isVisible()))
                    PrefsChecker::sharedChecker().cancelPrefs();
            });
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QDialog> m_sheet;
};

bool show(PrefsChecker& checker) {
    auto* parent = qobject_cast<QWidget*>(checker.parentWindow());
    // Without a widget to sit on no sheet is made, and false tells the checker so.
    if (!parent)
        return false;
    auto* sheet = new QDialog(parent);
    sheet->setObjectName(QStringLiteral("ReportCenterPrefsSheet"));
    // Closing deletes the dialog, which sends the destroyed signal handled further down.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setWindowTitle(loc("Report Preferences"));
    auto* layout = new QVBoxLayout(sheet);
    auto* intro = new QLabel(loc("Reports use these settings of your company. Please check them before "
                                 "your first report."),
                             sheet);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto* form = new QFormLayout;
    QComboBox* fiscal = monthCombo(sheet, "fiscalYearStart", checker.indexOfFiscalYearStart());
    QComboBox* tax = monthCombo(sheet, "taxYearStart", checker.indexOfTaxYearStart());
    form->addRow(loc("First month of fiscal year:"), fiscal);
    form->addRow(loc("First month of income tax year:"), tax);
    // Both radio buttons end up with the sheet as parent, which makes them exclusive: checking one
    // unchecks the other.
    auto* accrual = new QRadioButton(loc("Accrual"), sheet);
    accrual->setObjectName(QStringLiteral("accrualBasis"));
    auto* cash = new QRadioButton(loc("Cash"), sheet);
    cash->setObjectName(QStringLiteral("cashBasis"));
    (checker.cashBasis() ? cash : accrual)->setChecked(true);
    auto* basisRow = new QHBoxLayout;
    basisRow->addWidget(accrual);
    basisRow->addWidget(cash);
    basisRow->addStretch(1);
    form->addRow(loc("Summary reports basis:"), basisRow);
    auto* type = new QComboBox(sheet);
    type->setObjectName(QStringLiteral("companyType"));
    type->addItems({loc("Services only"), loc("Products, or products and services")});
    type->setCurrentIndex(checker.companyTypeRow());
    form->addRow(loc("Company type:"), type);
    auto* inventoryInfo = new QLabel(checker.inventoryInfoText(), sheet);
    inventoryInfo->setObjectName(QStringLiteral("inventoryInfoText"));
    auto* taxInfo = new QLabel(checker.taxInfoText(), sheet);
    taxInfo->setObjectName(QStringLiteral("taxInfoText"));
    form->addRow(QString(), taxInfo);
    form->addRow(QString(), inventoryInfo);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, sheet);
    layout->addWidget(buttons);

    // activated comes only from the user's own choice, not from setCurrentIndex, so filling the
    // controls writes nothing back to the checker.
    QObject::connect(fiscal, &QComboBox::activated, sheet,
                     [&checker](int index) { checker.setIndexOfFiscalYearStart(index); });
    QObject::connect(tax, &QComboBox::activated, sheet,
                     [&checker](int index) { checker.setIndexOfTaxYearStart(index); });
    // Connecting one button is enough: choosing Accrual unchecks Cash, which arrives here as
    // false.
    QObject::connect(cash, &QRadioButton::toggled, sheet, [&checker](bool on) { checker.setCashBasis(on); });
    QObject::connect(type, &QComboBox::activated, sheet, [&checker, inventoryInfo, taxInfo](int row) {
        // The checker has to take the new type first, because both texts are then read again from
        // it.
        checker.selectCompanyType(row);
        inventoryInfo->setText(checker.inventoryInfoText());
        taxInfo->setText(checker.taxInfoText());
    });
    // The company type chosen on the sheet is also the user's answer about sales tax.
    auto typeChosen = std::make_shared<bool>(false);
    // Picking the row that was already selected counts as an answer too. The flag is shared by two
    // handlers and lives as long as either connection does.
    QObject::connect(type, &QComboBox::activated, sheet, [typeChosen](int) { *typeChosen = true; });
    QObject::connect(buttons, &QDialogButtonBox::accepted, sheet, [&checker, sheet, typeChosen] {
        QString error;
        // A failed save shows its reason and leaves the sheet open for another try. This handler
        // does not close the sheet after a success; that is left to the checker.
        if (!checker.savePrefs(&error, *typeChosen))
            WarnMsg(error, sheet);
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, sheet, [&checker] { checker.cancelPrefs(); });
    // Closed with its window, or by the window manager: no answer.
    QObject::connect(sheet, &QObject::destroyed, [&checker] {
        // An answered sheet is destroyed as well, so the checker is told only if it still counts
        // the sheet as open.
        if (checker.sheetIsOpen())
            checker.sheetGone();
    });
    parent->installEventFilter(new ParentWatch(sheet));
    current() = sheet;
    sheet->open();
    return true;
}

void close() {
    if (QDialog* sheet = current()) {
        // Cleared before closing, so a nested call finds no sheet and does nothing.
        current() = nullptr;
        sheet->close();
    }
}

} // namespace

void install() {
    PrefsChecker& checker = PrefsChecker::sharedChecker();
    checker.sheet = {show, close};
    // The report center reaches the checker through this hook and passes the window the sheet
    // should sit on.
    ReportCenterPrefsChecker() = [](QWidget* window) {
        PrefsChecker::sharedChecker().checkReportsPrefs(window);
    };
}

QDialog* openSheet() {
    return current();
}

} // namespace ReportsPrefsSheet
