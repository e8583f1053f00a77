/*
 * Edits the stored printer setup of one form at a time in a modal dialog opened from the File
 * menu. Choosing a form loads its values into the fields, and OK reads them back, checks them and
 * stores them under that form's code. The combo box and the list of forms share their indexes, as
 * do the margin fields, their names and the stored margins, so these orders must stay in step. The
 * window closes on OK only if the save succeeded.
 */
#include "printing/ui/PrinterSetupWindow.h"

#include "app/document/TFCompanyFileDoc.h"
#include "core/base/Messages.h"
#include "printing/engine/PrintUnits.h"
#include "printing/engine/ValueFormat.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace {

// A margin as it is typed back: inches with up to three decimals.
QString inches(int32_t dim) {
    PR_VAL v;
    // A dimension has 36000 units to the inch. The whole inches go into one part and the rest into
    // the other as hundred-thousandths: 45000 gives 1 and 25000, which is 1.25 inches. Negative
    // dimensions show as 0.
    v.dollars = uint32_t(std::max(dim, 0)) / 36000;
    // The product can reach 35999 times 100000, too much for 32 bits, so it is computed in 64.
    v.fractions = uint32_t(int64_t(std::max(dim, 0)) % 36000 * 100000 / 36000);
    Fmt f;
    f.decimals = 3;
    f.showZero = true;
    std::string text = Bal_To_St(v, f);
    // Strips the zeros after the decimals and then a decimal separator left at the end: "2.000"
    // becomes "2." and then "2". This relies on the three decimals asked for above, since a bare
    // "10" would lose its zero.
    while (text.size() > 1 && text.back() == '0')
        text.pop_back();
    if (!text.empty() && !std::isdigit(uint8_t(text.back())))
        text.pop_back();
    return QString::fromStdString(text) + QStringLiteral(" in");
}

const char* const kSideNames[4] = {"Left margin", "Right margin", "Top margin", "Bottom margin"};

} // namespace

PrinterSetupWindow::PrinterSetupWindow(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Printer Setup"));
    setObjectName(QStringLiteral("printerSetupWindow"));
    auto* layout = new QFormLayout(this);
    form_ = new QComboBox(this);
    form_->setObjectName(QStringLiteral("formName"));
    forms_ = PrinterSetupForms();
    for (const PrinterSetupForm& f : forms_)
        form_->addItem(f.name, int(f.code));
    layout->addRow(QStringLiteral("Form Name:"), form_);
    for (int side = 0; side < 4; ++side) {
        auto* field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("margin%1").arg(side));
        margins_[size_t(side)] = field;
        layout->addRow(QString::fromLatin1(kSideNames[side]) + QLatin1Char(':'), field);
    }
    orientation_ = new QComboBox(this);
    orientation_->setObjectName(QStringLiteral("orientation"));
    orientation_->addItems({QStringLiteral("Portrait"), QStringLiteral("Landscape")});
    layout->addRow(QStringLiteral("Orientation:"), orientation_);
    fit_ = new QCheckBox(QStringLiteral("Fit report to page width"), this);
    fit_->setObjectName(QStringLiteral("fitToPage"));
    layout->addRow(fit_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    layout->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &PrinterSetupWindow::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connected only now because adding the first form already changes the current index, and
    // showForm() would then have used margin fields not yet created. The call below fills the
    // fields for the initial choice.
    connect(form_, &QComboBox::currentIndexChanged, this, &PrinterSetupWindow::showForm);
    showForm(form_->currentIndex());
}

// Without a valid form, or when no values can be loaded for it, the fields show the defaults and
// the margins are disabled. Switching forms overwrites whatever was typed for the previous one.
void PrinterSetupWindow::showForm(int index) {
    const bool known = index >= 0 && size_t(index) < forms_.size();
    const std::optional<PrinterSetupValues> values =
        known ? LoadPrinterSetupValues(forms_[size_t(index)].code) : std::nullopt;
    const PrinterSetupValues v = values.value_or(PrinterSetupValues{});
    for (int side = 0; side < 4; ++side) {
        margins_[size_t(side)]->setText(inches(v.margins[size_t(side)]));
        margins_[size_t(side)]->setEnabled(values.has_value());
    }
    fit_->setChecked(v.fitToPage);
    orientation_->setCurrentIndex(v.landscape ? 1 : 0);
}

// Nothing is stored until every field has been parsed and the whole set has passed its check, so a
// refused entry leaves the stored setup as it was.
bool PrinterSetupWindow::save() {
    const int index = form_->currentIndex();
    if (index < 0 || size_t(index) >= forms_.size())
        return false;
    PrinterSetupValues v;
    for (int side = 0; side < 4; ++side) {
        int32_t dim = 0;
        if (!dimf_parse(margins_[size_t(side)]->text().toStdString(), &dim)) {
            TFWarnMsg(
                QStringLiteral("The %1 \"%2\" is not a length: type a number and a unit such as in, cm, "
                               "mm or pt.")
                    .arg(QString::fromLatin1(kSideNames[side]).toLower(), margins_[size_t(side)]->text()),
                nullptr);
            // Parsing stops at the first bad margin and puts the cursor there, so the user gets
            // one message at a time.
            margins_[size_t(side)]->setFocus();
            return false;
        }
        v.margins[size_t(side)] = dim;
    }
    v.fitToPage = fit_->isChecked();
    v.landscape = orientation_->currentIndex() == 1;
    // An empty text means the values are acceptable; otherwise it is the message to show. This
    // check sees all the values together, after each margin has parsed on its own.
    if (const QString problem = CheckPrinterSetupValues(v); !problem.isEmpty()) {
        TFWarnMsg(problem, nullptr);
        return false;
    }
    // 0xFFFF is the result that reports failure.
    if (SavePrinterSetupValues(forms_[size_t(index)].code, v) == 0xFFFF) {
        TFWarnMsg(QStringLiteral("The printer setup could not be saved."), nullptr);
        return false;
    }
    return true;
}

// The OK button arrives here. When save() refuses, the base class is not called and the dialog
// stays open with the user's entries; Cancel goes straight to reject().
void PrinterSetupWindow::accept() {
    if (save())
        QDialog::accept();
}

void InstallPrinterSetupMenu(QMainWindow& window) {
    QMenu* file = window.menuBar()->findChild<QMenu*>(QStringLiteral("fileMenu"));
    if (!file)
        return;
    auto* item = new QAction(QStringLiteral("Printer Setup\u2026"), file);
    item->setObjectName(QStringLiteral("printerSetup"));
    // Before the separator above Quit.
    const QList<QAction*> actions = file->actions();
    // The loop keeps the last separator it meets. In a menu without separators this stays null,
    // and insertAction() then appends the item at the end.
    QAction* before = nullptr;
    for (QAction* a : actions)
        if (a->isSeparator())
            before = a;
    file->insertAction(before, item);
    // The enabled state is refreshed only when the menu is about to open, which is why the handler
    // below asks again before showing the dialog.
    QObject::connect(file, &QMenu::aboutToShow, item, [item] { item->setEnabled(SystemIsOpen()); });
    QObject::connect(item, &QAction::triggered, &window, [&window] {
        if (!SystemIsOpen())
            return;
        auto* dialog = new PrinterSetupWindow(&window);
        // open() returns at once, so the dialog has to outlive this handler; it deletes itself
        // when closed.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    });
}
