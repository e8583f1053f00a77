/*
 * Lets the user choose whose mailing labels to print, and offers the label settings as a separate
 * accessory widget. The dialog gathers its choices in one LabelEdit: the Select buttons write
 * chosen sets into it at once, while the other controls are copied in only on OK, just before
 * PrintLabels runs. The accessory writes each change straight to its model instead. At most one
 * dialog is tracked at a time, and the install function connects the menu, the forms window and
 * the sheet start to this code.
 */
#include "printing/ui/LabelsWindow.h"

#include "printing/layouts/LabelForm.h"

#include "app/document/MenuCommands.h"
#include "core/base/Messages.h"
#include "lists/engine/EdList.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListSelect.h"
#include "lists/engine/EdListTypes.h"
#include "printing/layouts/LabelForm.h"
#include "printing/ui/BatchWindowParts.h"
#include "printing/ui/MultipleFormsWindow.h"
#include "printing/ui/PrintableViews.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The QPointer turns null when the dialog is destroyed, so closing needs no extra bookkeeping
// here.
QPointer<PrintLabelsWindowController>& openDialog() {
    static QPointer<PrintLabelsWindowController> d;
    return d;
}

// A list that cannot be found counts as empty.
bool namesListEmpty() {
    EdListType* list = EdListTypeToList(kNamesListID);
    return !list || list->HighestUsedRecNum() <= 0;
}

} // namespace

PrintLabelsWindowController* PrintLabelsWindowController::openWindow() {
    return openDialog().data();
}

// A visible dialog is raised with its choices and title as they are; `title` applies only to a new
// one. A dialog that was closed may still exist, hidden, until its deferred deletion runs, so it
// is deleted here before a new one takes its place.
PrintLabelsWindowController* PrintLabelsWindowController::openOrRaise(const QString& title) {
    PrintLabelsWindowController* d = openWindow();
    if (!d || !d->isVisible()) {
        delete d;
        d = new PrintLabelsWindowController(QApplication::activeWindow());
        d->setAttribute(Qt::WA_DeleteOnClose);
        d->setWindowTitle(title);
        openDialog() = d;
    }
    d->show();
    d->raise();
    d->activateWindow();
    return d;
}

// Fills a record with the given names and shows it in the dialog, replacing the choices of one
// already open. Names 12 and 40, for example, become the items {12, 0, 0} and {40, 0, 0}. The kind
// 5 is the index of "Selected names" in the names pop-up.
PrintLabelsWindowController* PrintLabelsWindowController::labelsForNames(const std::vector<int16_t>& names) {
    const bool fresh = !openWindow() || !openWindow()->isVisible();
    PrintLabelsWindowController* d = openOrRaise(QStringLiteral("Mailing Labels to Print"));
    LabelEdit edit;
    edit.namesKind = 5;
    for (int16_t n : names)
        edit.names.items.push_back({n, 0, 0});
    d->setMLabelEdit(edit);
    // Must follow setMLabelEdit(), because it sets the controls from the stored record.
    d->resetUIOptions();
    if (!fresh)
        d->setWindowTitle(d->windowTitle());
    return d;
}

PrintLabelsWindowController::PrintLabelsWindowController(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("labelsDialog"));
    setWindowFlag(Qt::Window);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    whose_ = new QButtonGroup(this);
    const QStringList titles{QStringLiteral("Names"), QStringLiteral("Customers of type"),
                             QStringLiteral("Vendors of type")};
    names_ = new QComboBox(this);
    names_->setObjectName(QStringLiteral("namesPopUp"));
    // The index is stored as namesKind on OK, and index 5 is what enables the Select button, so
    // the order matters.
    for (const char* t : {"All names", "Customers", "Vendors", "Employees", "Other names", "Selected names"})
        names_->addItem(QString::fromLatin1(t));
    customerTypes_ = new QComboBox(this);
    vendorTypes_ = new QComboBox(this);
    // Index 1, "Selected types", is the one popupRules() tests for.
    for (QComboBox* types : {customerTypes_, vendorTypes_}) {
        types->addItem(QStringLiteral("All types"));
        types->addItem(QStringLiteral("Selected types"));
    }
    namesSelect_ = new QPushButton(QStringLiteral("Select\u2026"), this);
    customerTypesSelect_ = new QPushButton(QStringLiteral("Select\u2026"), this);
    vendorTypesSelect_ = new QPushButton(QStringLiteral("Select\u2026"), this);
    QComboBox* pops[] = {names_, customerTypes_, vendorTypes_};
    QPushButton* selects[] = {namesSelect_, customerTypesSelect_, vendorTypesSelect_};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QRadioButton(titles[i], this);
        // The id 0, 1 or 2 is the tag used throughout: names, customer types, vendor types.
        whose_->addButton(b, i);
        grid->addWidget(b, i, 0);
        grid->addWidget(pops[i], i, 1);
        grid->addWidget(selects[i], i, 2);
        // activated comes only from the user's choice, not from setCurrentIndex(), so code that
        // changes an index has to set the Select buttons itself.
        connect(pops[i], &QComboBox::activated, this, [this](int) { popupRules(); });
        connect(selects[i], &QPushButton::clicked, this, [this, i] { selectClicked(i); });
    }
    layout->addLayout(grid);
    withZip_ = new QCheckBox(QStringLiteral("Only ZIP codes starting with"), this);
    zip_ = new QLineEdit(this);
    zip_->setObjectName(QStringLiteral("zipCode"));
    auto* zipRow = new QHBoxLayout;
    zipRow->addWidget(withZip_);
    zipRow->addWidget(zip_);
    layout->addLayout(zipRow);
    const auto [cancel, ok] = batchwindow::addOkCancelButtons(this, layout);
    ok_ = ok;
    connect(whose_, &QButtonGroup::idClicked, this, &PrintLabelsWindowController::printLabelsFor);
    connect(withZip_, &QCheckBox::toggled, zip_, &QLineEdit::setEnabled);
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
    connect(ok_, &QPushButton::clicked, this, &PrintLabelsWindowController::printSelectedLabels);
    // Without a labels job OK stays disabled for the life of this dialog, since nothing here
    // enables it later.
    ok_->setEnabled(bool(labelJob()));
    if (!labelJob())
        ok_->setToolTip(QStringLiteral("Labels cannot be printed yet."));
    resetUIOptions();
}

// Sets the controls from edit_ and drops any ZIP filter, in the record as well as on screen. It
// needs all controls to exist, so the constructor calls it last.
void PrintLabelsWindowController::resetUIOptions() {
    // Caps the tag at the last button: a stored 7 would check button 2.
    whose_->button(std::min<int>(edit_.whoseNames, 2))->setChecked(true);
    names_->setEnabled(true);
    if (edit_.namesKind != 0) {
        names_->setCurrentIndex(5);
        namesSelect_->setEnabled(true);
        SetLabelPreference(QStringLiteral("prLabelJobs"), 1);
    } else {
        namesSelect_->setEnabled(false);
    }
    customerTypes_->setEnabled(false);
    customerTypesSelect_->setEnabled(false);
    vendorTypes_->setEnabled(false);
    vendorTypesSelect_->setEnabled(false);
    edit_.zip.clear();
    edit_.withZip = false;
    withZip_->setChecked(false);
    zip_->clear();
    // Needed besides the unchecking above: a box that was already unchecked sends no toggled
    // signal, and the field would stay enabled.
    zip_->setEnabled(false);
}

// Leaves only the chosen row's pop-up enabled. The Select buttons are all switched off first, and
// popupRules() then turns on the one that applies, if any.
void PrintLabelsWindowController::printLabelsFor(int tag) {
    if (tag < 0 || tag > 2)
        return;
    names_->setEnabled(tag == 0);
    customerTypes_->setEnabled(tag == 1);
    vendorTypes_->setEnabled(tag == 2);
    namesSelect_->setEnabled(false);
    customerTypesSelect_->setEnabled(false);
    vendorTypesSelect_->setEnabled(false);
    popupRules();
}

// A Select button works only when its row is checked and its pop-up stands on the "Selected"
// entry. With tag 1 and customer type index 1 only the customer button is on; at index 0 none is.
// With no row checked the id is -1 and all three are off.
void PrintLabelsWindowController::popupRules() {
    const int tag = whose_->checkedId();
    namesSelect_->setEnabled(tag == 0 && names_->currentIndex() == 5);
    customerTypesSelect_->setEnabled(tag == 1 && customerTypes_->currentIndex() == 1);
    vendorTypesSelect_->setEnabled(tag == 2 && vendorTypes_->currentIndex() == 1);
}

void PrintLabelsWindowController::selectClicked(int tag) {
    // Checking a button in code does not send idClicked, so printLabelsFor() is called by hand to
    // bring the pop-ups in line.
    whose_->button(tag)->setChecked(true);
    printLabelsFor(tag);
    if (namesListEmpty())
        return;
    // Both arrays are indexed by the tag and must keep the same order as the radio buttons.
    const int16_t lists[] = {kNamesListID, kCustomerTypesListID, 9};
    EdListSelType* selections[] = {&edit_.names, &edit_.customerTypes, &edit_.vendorTypes};
    EdListResCritType crit;
    // If the criterion cannot be loaded, the earlier selection stays as it was.
    if (!crit.loadDefaultCritResource(lists[tag], 0))
        return;
    int16_t outcome = 0;
    *selections[tag] =
        EdListSelectMulti(crit, this, *selections[tag], QStringLiteral("Select Label Names"),
                          QStringLiteral("Select the names whose labels you want to print"), &outcome, false);
}

// Copies the controls into edit_ and prints. Only the kind of the checked row is updated; the
// other two keep their last values. The chosen sets are already in the record from
// selectClicked().
void PrintLabelsWindowController::printSelectedLabels() {
    // checkedId() is -1 when no button is checked, which becomes 0, names.
    edit_.whoseNames = uint8_t(std::max(0, whose_->checkedId()));
    if (edit_.whoseNames == 0)
        edit_.namesKind = int16_t(names_->currentIndex());
    else if (edit_.whoseNames == 1)
        edit_.customerTypesKind = int16_t(customerTypes_->currentIndex());
    else
        edit_.vendorTypesKind = int16_t(vendorTypes_->currentIndex());
    edit_.withZip = withZip_->isChecked();
    edit_.zip = CutZipText(zip_->text());
    TakeLabelPreferences(edit_);
    const PrintDisposition done = PrintLabels(edit_, this);
    // Any other result, or a nonzero alignment mode preference, leaves the dialog open with its
    // choices for another print.
    if (done == PrintDisposition::Spooled && !LabelPreference(QStringLiteral("prLabelAlignMode")))
        close();
}

// ---- The accessory
// -----------------------------------------------------------------------------------------

LabelAccessoryWidget::LabelAccessoryWidget(LabelAccessoryModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("labelAccessory"));
    setWindowTitle(QStringLiteral("Labels"));
    auto* form = new QFormLayout(this);
    format_ = new QComboBox(this);
    format_->setObjectName(QStringLiteral("labelFormat"));
    for (const LabelStock& s : LabelStocks())
        format_->addItem(QString::fromLatin1(s.name));
    // The model's format is a position in LabelStocks(), as the pop-up is filled in that order.
    format_->setCurrentIndex(model.labelFormat());
    form->addRow(QStringLiteral("Label format:"), format_);
    auto* orderRow = new QHBoxLayout;
    order_ = new QButtonGroup(this);
    for (int i = 0; i < 2; ++i) {
        auto* b = new QRadioButton(i == 0 ? QStringLiteral("Row by row") : QStringLiteral("Column by column"),
                                   this);
        // The id is the print order itself: 0 row by row, 1 column by column.
        order_->addButton(b, i);
        orderRow->addWidget(b);
    }
    order_->button(model.printOrder())->setChecked(true);
    form->addRow(QStringLiteral("Print direction:"), orderRow);
    row_ = new StepperTextField(this);
    column_ = new StepperTextField(this);
    for (StepperTextField* f : {row_, column_})
        f->setRange(1, 99);
    row_->setValue(model.rowNum());
    column_->setValue(model.colNum());
    form->addRow(QStringLiteral("Starting row #:"), row_);
    form->addRow(QStringLiteral("Starting column #:"), column_);
    sort_ = new QComboBox(this);
    sort_->addItem(QStringLiteral("Name"), 0);
    sort_->addItem(QStringLiteral("ZIP code"), 1);
    // Any nonzero sort value shows as ZIP code. The item positions equal their data, so the index
    // passed on below is the sort value.
    sort_->setCurrentIndex(model.labelSortBy() != 0 ? 1 : 0);
    form->addRow(QStringLiteral("Sort by:"), sort_);
    shipTo_ = new QCheckBox(QStringLiteral("Print ship-to addresses"), this);
    inactive_ = new QCheckBox(QStringLiteral("Print labels for inactive names"), this);
    jobs_ = new QCheckBox(QStringLiteral("Print labels for jobs"), this);
    shipTo_->setChecked(model.labelShipTo());
    inactive_->setChecked(model.labelInactive());
    jobs_->setChecked(model.labelJobs());
    form->addRow(shipTo_);
    form->addRow(inactive_);
    form->addRow(jobs_);
    // Connected after the controls hold the model's values, because valueChanged and toggled also
    // fire on changes made in code and would write back while the widget is being built.
    connect(format_, &QComboBox::activated, this, [this](int tag) { model_.setLabelFormat(tag); });
    connect(order_, &QButtonGroup::idClicked, this, [this](int tag) { model_.setPrintOrder(tag); });
    connect(row_, &QSpinBox::valueChanged, this, [this](int v) { model_.setRowNum(v); });
    connect(column_, &QSpinBox::valueChanged, this, [this](int v) { model_.setColNum(v); });
    connect(sort_, &QComboBox::activated, this, [this](int tag) { model_.setLabelSortBy(tag); });
    connect(shipTo_, &QCheckBox::toggled, this, [this](bool on) { model_.setLabelShipTo(on); });
    connect(inactive_, &QCheckBox::toggled, this, [this](bool on) { model_.setLabelInactive(on); });
    connect(jobs_, &QCheckBox::toggled, this, [this](bool on) { model_.setLabelJobs(on); });
}

// Has to run before the menu command, the forms window's Labels and the label start source can
// reach this code.
void InstallLabelsWindow() {
    MenuCommandHandlers::shared().setHandler(QStringLiteral("PrintLabelsWindow"),
                                             [](int32_t) { PrintLabelsWindowController::openOrRaise(); });
    FormLabelsHook() = [](const std::vector<int16_t>& names) {
        PrintLabelsWindowController::labelsForNames(names);
    };
    // The sheets start where the label accessory's choices say.
    SetLabelStartSource([] {
        LabelStart start;
        // Read each time a start is asked for, so later changes count. A row or column of 0 or
        // less becomes 1, the first position.
        start.row = std::max(1, LabelPreference(QStringLiteral("prLabelRowNum")));
        start.column = std::max(1, LabelPreference(QStringLiteral("prLabelColNum")));
        start.downColumns = LabelPreference(QStringLiteral("prLabelColOrder")) != 0;
        return start;
    });
}
