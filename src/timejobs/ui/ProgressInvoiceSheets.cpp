/*
 * Shows the three modal dialogs used to turn an estimate into a progress invoice: choosing an
 * estimate, choosing how much of it to bill, and setting amounts item by item. One object,
 * registered by InstallProgressInvoiceSheets, answers the estimates code by building a dialog on
 * the stack, running it and reading the result before it goes. The first two dialogs hand their
 * result back through accessors. The third edits a ProgressItemTable through a Qt model and calls
 * its writeBack on OK, so Cancel leaves those edits unused.
 */
#include "timejobs/ui/ProgressInvoiceSheets.h"

#include "app/document/TFCompanyFileDoc.h"
#include "core/base/Messages.h"
#include "core/base/UserDefaults.h"
#include "core/values/AmountText.h"
#include "entries/TFEdListComboBoxDataSource.h"
#include "entries/ui/TFComboBox.h"
#include "kit/KeyWindowActivation.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/EdListItems.h"
#include "lists/kinds/EdListName.h"
#include "prefs/Prefs.h"
#include "timejobs/estimates/EstimateInvoice.h"
#include "transactions/engine/TransType.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <functional>

namespace timejobs {

namespace {

constexpr int16_t kOverInvoicedWarning = 942;
constexpr int16_t kBadPercentWarning = 950;
// Sorting has a role of its own, apart from the shown text and from Qt::UserRole, which carries
// the estimate's number.
constexpr int kSortRole = Qt::UserRole + 1;
// These texts are keys of stored user defaults; changing one would forget the user's earlier
// choice.
const char* const kShowQtyAndRateKey = "showQtyAndRate";
const char* const kShowPercentageKey = "showPercentage";

// The top-level window a dialog should belong to, or null when the application has no active
// window. Callers pass null on as the parent and mostly choose the modality by it.
QWidget* sheetParent() {
    if (QWidget* key = GlueKeyWindow())
        return key->window();
    return QApplication::activeWindow();
}

bool userDefault(const char* key) {
    const UserDefaults& d = UserDefaults::standardUserDefaults();
    const QString k = QString::fromLatin1(key);
    // A setting that was never stored counts as on, so both groups of columns show the first time.
    return d.hasStoredValue(k) ? d.boolForKey(k) : true;
}

// Wires Cancel but leaves OK to the caller, since the dialogs differ in what must happen before
// they accept.
QPushButton* addButtons(QDialog* dialog, QVBoxLayout* layout) {
    auto* row = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    row->addStretch();
    row->addWidget(cancel);
    row->addWidget(ok);
    layout->addLayout(row);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return ok;
}

// Null when no company is open; callers test it before use.
store::TFCoreDataAccess* companyConnection() {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    return doc ? &doc->connection() : nullptr;
}

} // namespace

// ---- Available estimates -------------------------------------------------------------------------------

AvailableEstimatesDialog::AvailableEstimatesDialog(store::TFCoreDataAccess& connection, int16_t customer,
                                                   QWidget* parent)
    : QDialog(parent), connection_(connection), customer_(customer) {
    setObjectName(QStringLiteral("availableEstimates"));
    setWindowTitle(QStringLiteral("Available Estimates"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Customer:Job"), this));
    customerBox_ = new entries::TFComboBox(this);
    customerBox_->setObjectName(QStringLiteral("customerJob"));
    // Owned by this dialog, while the combo box is handed a bare pointer; the destructor undoes
    // that link.
    customerSource_ = std::make_unique<entries::TFEdListComboBoxDataSource>();
    customerSource_->setEdList(gpNameList(), 1);
    customerBox_->setDataSource(customerSource_.get());
    // The dialog opens on the customer it was called for, already selected in the list and shown
    // in the box.
    const QString name = EdListItemToNSString(gpNameList(), customer);
    customerSource_->selectItemWithEdlistItemString(name);
    customerSource_->loadComboList();
    customerBox_->setText(name);
    top->addWidget(customerBox_, 1);
    layout->addLayout(top);
    layout->addWidget(new QLabel(QStringLiteral("Select an estimate to invoice"), this));
    model_ = new QStandardItemModel(0, 4, this);
    model_->setSortRole(kSortRole);
    model_->setHorizontalHeaderLabels({QStringLiteral("Date"), QStringLiteral("Amount"),
                                       QStringLiteral("Customer:Job"), QStringLiteral("Est. No.")});
    table_ = new QTableView(this);
    table_->setObjectName(QStringLiteral("estimatesTable"));
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSortingEnabled(true);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    table_->setMinimumSize(480, 180);
    layout->addWidget(table_);
    ok_ = addButtons(this, layout);
    // Off until a row is selected, so OK cannot be pressed with no estimate chosen.
    ok_->setEnabled(false);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(table_, &QTableView::doubleClicked, this, [this](const QModelIndex& at) {
        if (at.isValid())
            accept();
    });
    // Connected after setModel, because setting a model gives the view a new selection model and
    // an earlier connection would watch the old one.
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { ok_->setEnabled(table_->selectionModel()->hasSelection()); });
    // Typing a name and picking one from the list arrive as separate signals. Both lead to
    // customerChosen, which ignores a customer already shown, so getting both for one choice does
    // no harm.
    connect(customerBox_, &entries::TFComboBox::editingAccepted, this,
            &AvailableEstimatesDialog::customerChosen);
    connect(customerBox_, &entries::TFComboBox::popUpRowPicked, this,
            &AvailableEstimatesDialog::customerChosen);
    // Comes last because it uses the model, the table and the OK button made above.
    rebuild();
}

AvailableEstimatesDialog::~AvailableEstimatesDialog() {
    // Members are destroyed before QDialog deletes its child widgets, so the box would otherwise
    // outlive its data source and still point to it.
    customerBox_->setDataSource(nullptr);
}

// Reads the estimates of the current customer and fills the list anew, in the sort order the user
// last chose in the header.
void AvailableEstimatesDialog::rebuild() {
    rows_ = AvailableEstimateRows(connection_, customer_);
    // Removes the rows but keeps the column headings, which clearing the model would drop as well.
    model_->setRowCount(0);
    table_->setSortingEnabled(false);
    for (const AvailableEstimateRow& r : rows_) {
        QList<QStandardItem*> cells;
        // Dates and amounts sort by their values, not their texts.
        auto* date = new QStandardItem(r.date);
        // The estimate's number rides on the date cell, so it moves with its row when the list is
        // sorted; chosenEstimate reads it from column 0.
        date->setData(r.master, Qt::UserRole);
        date->setData(qlonglong(r.dateWord), kSortRole);
        auto* amount = new QStandardItem(Money2NSString(r.amount, 0));
        amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Sorted as a number: as texts, 1000.00 would come before 200.00.
        amount->setData(Bal2Double(r.amount), kSortRole);
        auto* name = new QStandardItem(r.name);
        name->setData(r.name, kSortRole);
        auto* num = new QStandardItem(r.num);
        num->setData(r.num, kSortRole);
        cells << date << amount << name << num;
        model_->appendRow(cells);
    }
    // Switching sorting back on makes the view sort at once by the current column, which puts the
    // new rows in order.
    table_->setSortingEnabled(true);
    // Emptying the list dropped the selection, so OK goes off until a row of the new list is
    // picked.
    ok_->setEnabled(table_->selectionModel()->hasSelection());
}

void AvailableEstimatesDialog::customerChosen() {
    const int32_t chosen = customerSource_->lastSelectedEdListItemIndex();
    // Zero or less means that nothing in the list was matched. Choosing the same customer again
    // keeps the list and its selected row.
    if (chosen <= 0 || chosen == customer_)
        return;
    customer_ = int16_t(chosen);
    rebuild();
}

// Returns 0 when no row is selected, which the caller takes as no choice. It can still be asked
// after exec, while the dialog exists.
uint32_t AvailableEstimatesDialog::chosenEstimate() const {
    const QModelIndexList chosen = table_->selectionModel()->selectedRows(0);
    return chosen.isEmpty() ? 0 : model_->data(chosen.front(), Qt::UserRole).toUInt();
}

// ---- Transfer options ----------------------------------------------------------------------------------

TransferOptionsDialog::TransferOptionsDialog(int16_t choice, bool remaining, QWidget* parent)
    : QDialog(parent), choice_(choice), percentage_(BalCreate(kBalPositive, 100, 0)) {
    setObjectName(QStringLiteral("progressInvoiceTransferOptions"));
    setWindowTitle(QStringLiteral("Create Progress Invoice Based On Estimate"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Specify what to include on the invoice."), this));
    options_ = new QButtonGroup(this);
    const QString titles[] = {
        remaining ? QStringLiteral("Remaining amounts on the estimate")
                  : QStringLiteral("Create invoice for the entire estimate (100%)."),
        QStringLiteral("Create invoice for a percentage of the entire estimate."),
        QStringLiteral("Create invoice for selected items or for different percentages of "
                       "each item.")};
    auto* percentRow = new QHBoxLayout;
    percent_ = new QLineEdit(this);
    percent_->setObjectName(QStringLiteral("percentValue"));
    percent_->setMaximumWidth(90);
    // The button ids 0, 1 and 2 are the values of choice_ itself, so the order of the titles must
    // not change alone.
    for (int tag = 0; tag < 3; ++tag) {
        auto* b = new QRadioButton(titles[tag], this);
        b->setObjectName(QStringLiteral("transferOption%1").arg(tag));
        options_->addButton(b, tag);
        layout->addWidget(b);
        // The percentage field goes directly under the second option, the one it belongs to.
        if (tag == 1) {
            percentRow->addSpacing(24);
            percentRow->addWidget(new QLabel(QStringLiteral("% of estimate"), this));
            percentRow->addWidget(percent_);
            percentRow->addStretch();
            layout->addLayout(percentRow);
        }
    }
    // A choice outside 0 to 2 falls back to the first option: 5 checks button 0, and okClicked
    // then reads 0 from the group.
    if (QAbstractButton* b = options_->button(choice_ >= 0 && choice_ <= 2 ? choice_ : 0))
        b->setChecked(true);
    // Left blank on purpose of the check in okClicked: with the second option the user has to type
    // a percentage.
    percent_->clear();
    percent_->setEnabled(choice_ == 1);
    // The signal comes from user clicks and not from setChecked above, which is why the field's
    // first state is set by hand.
    connect(options_, &QButtonGroup::idClicked, this, [this](int tag) {
        choice_ = int16_t(tag);
        percent_->setEnabled(tag == 1);
    });
    ok_ = addButtons(this, layout);
    connect(ok_, &QPushButton::clicked, this, &TransferOptionsDialog::okClicked);
}

// Settles the choice and the percentage, and accepts only when they can be used. Options 0 and 2
// give 100 whatever was typed in the field.
void TransferOptionsDialog::okClicked() {
    choice_ = int16_t(options_->checkedId() < 0 ? 0 : options_->checkedId());
    // Reset on each try, so a percentage from an earlier press of OK cannot linger after the user
    // switches options.
    percentage_ = BalCreate(kBalPositive, 100, 0);
    if (choice_ == 1) {
        BalType typed;
        switch (ReadTransferPercent(percent_->text(), typed)) {
        case TransferPercent::NotANumber:
        case TransferPercent::NotPositive:
            WarnMsg(2000, kBadPercentWarning, this);
            // Returning without accept keeps the dialog open, with the cursor back in the field to
            // correct.
            percent_->setFocus();
            return;
        case TransferPercent::AboveHundred:
            // As over-invoicing a line: the user is told and the percentage stands.
            WarnMsg(2000, kOverInvoicedWarning, this);
            break;
        case TransferPercent::Ok:
            break;
        }
        // Reached for a good percentage and for one above 100 alike: 150 brings the warning and is
        // then stored as 150.
        percentage_ = typed;
    }
    accept();
}

// ---- Item selection ------------------------------------------------------------------------------------

class ProgressItemModel : public QAbstractTableModel {
public:
    // Holds the caller's table by reference and keeps no copy, so the table must outlive the
    // model.
    explicit ProgressItemModel(ProgressItemTable& rows) : rows_(rows) {}
    int rowCount(const QModelIndex& parent = {}) const override {
        // A flat table: cells have no children, so a valid parent gives 0 rows.
        return parent.isValid() ? 0 : int(rows_.rows().size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : ProgressItemTable::ColumnCount;
    }
    QVariant data(const QModelIndex& at, int role) const override {
        if (!at.isValid())
            return {};
        const auto column = ProgressItemTable::Column(at.column());
        // The editor starts from the same text the cell shows.
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return rows_.text(at.row(), column);
        if (role == Qt::TextAlignmentRole && column != ProgressItemTable::Item)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex& at) const override {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (at.isValid() && ProgressItemTable::editable(ProgressItemTable::Column(at.column())))
            f |= Qt::ItemIsEditable;
        return f;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        // Indexed by column number, so the titles must stay in the order of
        // ProgressItemTable::Column and cover every value below ColumnCount.
        static const char* const titles[] = {"Item",      "Est. Qty", "Est. Rate", "Est. Amt", "Prior Qty",
                                             "Prior Amt", "Prior %",  "Qty",       "Rate",     "Amount",
                                             "Curr %",    "Total %",  "Tax"};
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
            section < ProgressItemTable::ColumnCount)
            return QString::fromLatin1(titles[section]);
        return {};
    }
    // Passes typed text to the table and refreshes what depends on it. The edit is already in the
    // table when the over-invoiced warning appears, so the warning informs and does not undo.
    bool setData(const QModelIndex& at, const QVariant& value, int role) override {
        if (!at.isValid() || role != Qt::EditRole)
            return false;
        const Prefs* prefs = PrefGetPref();
        // Without preferences the automatic decimal point counts as off.
        const bool over = rows_.edit(at.row(), ProgressItemTable::Column(at.column()), value.toString(),
                                     prefs && prefs->autoDecimal());
        // Announces the whole row and not just the edited cell, so other cells of the row that the
        // edit altered are drawn again too.
        Q_EMIT dataChanged(index(at.row(), 0), index(at.row(), ProgressItemTable::ColumnCount - 1));
        if (over)
            WarnMsg(2000, kOverInvoicedWarning);
        if (changed)
            changed();
        return true;
    }
    // Called after each edit when set; the dialog uses it to keep the total up to date.
    std::function<void()> changed;

private:
    ProgressItemTable& rows_;
};

namespace {

// Return moves on to the next cell while the preference makes it a Tab.
class ReturnMovesDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        auto* editor = qobject_cast<QWidget*>(object);
        if (editor && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // The preference is asked at each key press, so a change to it applies at once. When
            // it is off, the base class handles Return.
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && crIsTab()) {
                // Commits before closing, while the editor still holds the text. EditNextItem then
                // makes the view call moveCursor with MoveNext, so Return follows the same path as
                // Tab.
                Q_EMIT commitData(editor);
                Q_EMIT closeEditor(editor, QAbstractItemDelegate::EditNextItem);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }
};

} // namespace

// Tab stops run from here to lastEnabledColumn. With the quantity columns hidden they start at
// Amount, which applyColumns never hides.
int TableThatTabs::firstEnabledColumn() const {
    return isColumnHidden(ProgressItemTable::Qty) ? ProgressItemTable::Amount : ProgressItemTable::Qty;
}

int TableThatTabs::lastEnabledColumn() const {
    return isColumnHidden(ProgressItemTable::TotalPerc) ? ProgressItemTable::Amount
                                                        : ProgressItemTable::TotalPerc;
}

// Keeps Tab and Backtab within the stretch between the first and last enabled columns and wraps
// them from row to row. Without a current cell the base class decides.
QModelIndex TableThatTabs::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const QModelIndex at = currentIndex();
    if (!at.isValid() || !model())
        return QTableView::moveCursor(action, modifiers);
    const int rows = model()->rowCount();
    const int first = firstEnabledColumn();
    const int last = lastEnabledColumn();
    // Steps at least once, then on past hidden columns. It can run off either end, giving -1 or
    // ColumnCount, so callers limit the result.
    const auto nextShown = [this](int column, int step) {
        do
            column += step;
        while (column >= 0 && column < ProgressItemTable::ColumnCount && isColumnHidden(column));
        return column;
    };
    switch (action) {
    case MoveNext:
        // At the very last cell the index stays as it is; Tab does not wrap to the top.
        if (at.column() >= last)
            return at.row() + 1 < rows ? model()->index(at.row() + 1, first) : at;
        // The max skips the estimate and prior columns: from Item, column 0, the next shown is 1,
        // and max(7, 1) lands on Qty, column 7.
        return model()->index(at.row(), std::max(first, nextShown(at.column(), 1)));
    case MovePrevious:
        if (at.column() <= first)
            return at.row() > 0 ? model()->index(at.row() - 1, last) : at;
        // The min covers a start right of the last stop: with percentages hidden, going back from
        // Tax, column 12, skips 11 and 10 and lands on Amount, column 9.
        return model()->index(at.row(), std::min(last, nextShown(at.column(), -1)));
    case MoveDown:
        return at.row() + 1 < rows ? model()->index(at.row() + 1, at.column()) : at;
    case MoveUp:
        return at.row() > 0 ? model()->index(at.row() - 1, at.column()) : at;
    default:
        return QTableView::moveCursor(action, modifiers);
    }
}

// The dialog and its model both work directly on the caller's table, which must stay alive until
// the dialog is gone.
EstimateItemSelectionDialog::EstimateItemSelectionDialog(ProgressItemTable& table, int16_t customer,
                                                         QWidget* parent)
    : QDialog(parent), rows_(table), model_(std::make_unique<ProgressItemModel>(table)) {
    setObjectName(QStringLiteral("estimateItemSelection"));
    setWindowTitle(QStringLiteral("Specify Invoice Amounts for Items on Estimate"));
    auto* layout = new QVBoxLayout(this);
    auto* customerJob = new QLabel(EdListItemToNSString(gpNameList(), customer), this);
    customerJob->setObjectName(QStringLiteral("customerJob"));
    layout->addWidget(customerJob);
    title_ = new QLabel(
        QStringLiteral("Specify Invoice Amounts for Items on Estimate No. %1.").arg(table.estimateNumber()),
        this);
    title_->setObjectName(QStringLiteral("estimateNumText"));
    layout->addWidget(title_);
    auto* boxes = new QHBoxLayout;
    showQtyAndRate_ = new QCheckBox(QStringLiteral("Show Quantity and Rate"), this);
    showQtyAndRate_->setObjectName(QStringLiteral("showQtyAndRate"));
    showPercentage_ = new QCheckBox(QStringLiteral("Show Percentage"), this);
    showPercentage_->setObjectName(QStringLiteral("showPercentage"));
    boxes->addWidget(showQtyAndRate_);
    boxes->addWidget(showPercentage_);
    boxes->addStretch();
    layout->addLayout(boxes);
    table_ = new TableThatTabs(this);
    table_->setObjectName(QStringLiteral("estimatesTable"));
    table_->setModel(model_.get());
    // The view does not take ownership of a delegate, so the table is made its parent and deletes
    // it.
    table_->setItemDelegate(new ReturnMovesDelegate(table_));
    // Cells open for editing as soon as they become current, so moving with Tab or Return goes
    // from editor to editor.
    table_->setEditTriggers(QAbstractItemView::AllEditTriggers);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setTabKeyNavigation(true);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setSectionResizeMode(ProgressItemTable::Item, QHeaderView::Stretch);
    table_->horizontalHeader()->setDefaultSectionSize(76);
    table_->horizontalHeader()->setMinimumSectionSize(40);
    table_->setColumnWidth(ProgressItemTable::Tax, 40);
    table_->setMinimumSize(1100, 200);
    layout->addWidget(table_);
    auto* totalRow = new QHBoxLayout;
    totalRow->addStretch();
    totalRow->addWidget(new QLabel(QStringLiteral("Total (w/ taxes)"), this));
    total_ = new QLabel(this);
    total_->setObjectName(QStringLiteral("totalField"));
    total_->setMinimumWidth(90);
    total_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    totalRow->addWidget(total_);
    layout->addLayout(totalRow);
    ok_ = addButtons(this, layout);
    connect(ok_, &QPushButton::clicked, this, [this] {
        // Pressing Return on the default button can leave a cell editor focused. Moving the focus
        // to the table makes the editor commit its text first; otherwise writeBack would miss the
        // last value typed.
        if (QWidget* editor = QApplication::focusWidget(); editor && table_->isAncestorOf(editor))
            table_->setFocus();
        rows_.writeBack();
        accept();
    });
    model_->changed = [this] { updateTotal(); };
    // Set before the toggled connections are made, so restoring the boxes does not store a default
    // the user never chose.
    showQtyAndRate_->setChecked(userDefault(kShowQtyAndRateKey));
    showPercentage_->setChecked(userDefault(kShowPercentageKey));
    const auto remember = [this](const char* key, QCheckBox* box) {
        // The key is captured as a pointer, which is good for the dialog's life because the keys
        // are string constants.
        connect(box, &QCheckBox::toggled, this, [this, key](bool on) {
            UserDefaults::standardUserDefaults().setObject(QString::fromLatin1(key), on);
            applyColumns();
        });
    };
    remember(kShowQtyAndRateKey, showQtyAndRate_);
    remember(kShowPercentageKey, showPercentage_);
    // Needed once by hand, as checking the boxes above happened before anything listened to them.
    applyColumns();
    updateTotal();
}

EstimateItemSelectionDialog::~EstimateItemSelectionDialog() {
    // The model is a member and dies before QDialog deletes the child table, so the table lets go
    // of it first.
    table_->setModel(nullptr);
}

// Hides or shows two groups of columns. Item, Amount, Tax and the estimated and prior amounts
// belong to neither and stay visible, which lets Amount stand in as a Tab stop.
void EstimateItemSelectionDialog::applyColumns() {
    const bool qty = showQtyAndRate_->isChecked();
    const bool perc = showPercentage_->isChecked();
    for (int c : {ProgressItemTable::EstQty, ProgressItemTable::EstRate, ProgressItemTable::PriorQty,
                  ProgressItemTable::Qty, ProgressItemTable::Rate})
        table_->setColumnHidden(c, !qty);
    for (int c : {ProgressItemTable::PriorPerc, ProgressItemTable::Perc, ProgressItemTable::TotalPerc})
        table_->setColumnHidden(c, !perc);
}

void EstimateItemSelectionDialog::updateTotal() {
    total_->setText(Money2NSString(rows_.total(), 0));
}

// ---- The sheets for the estimates code -------------------------------------------------------------------

namespace {

class QtProgressInvoiceSheets : public ProgressInvoiceSheets {
public:
    // Returns the chosen estimate's number, or 0 when there is no company, nothing to offer, or
    // the user cancels.
    uint32_t availableEstimate(int16_t customer) override {
        store::TFCoreDataAccess* c = companyConnection();
        // Most customers have no estimate to offer: no window is made for them.
        if (!c || AvailableEstimateRows(*c, customer).empty())
            return 0;
        QWidget* parent = sheetParent();
        AvailableEstimatesDialog sheet(*c, customer, parent);
        if (sheet.empty())
            return 0;
        // With a parent only that window is blocked; without one the whole application has to be.
        sheet.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
        return sheet.exec() == QDialog::Accepted ? sheet.chosenEstimate() : 0;
    }
    // Writes choice and percentage only after OK; on Cancel both keep the values the caller passed
    // in.
    bool transferOptions(const TransType&, int16_t& choice, BalType& percentage, bool remaining) override {
        QWidget* parent = sheetParent();
        TransferOptionsDialog sheet(choice, remaining, parent);
        sheet.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
        if (sheet.exec() != QDialog::Accepted)
            return false;
        choice = sheet.choice();
        percentage = sheet.percentage();
        return true;
    }
    bool itemSelection(TransType& trans, int16_t formType, int16_t customer) override {
        store::TFCoreDataAccess* c = companyConnection();
        // Local to this call, so after Cancel the edits vanish with it; on OK the dialog has
        // called writeBack before exec returns.
        ProgressItemTable table;
        // The connection is tested first, since load needs it. A failed load shows no dialog and
        // reads as Cancel to the caller.
        if (!c || !table.load(*c, trans, formType))
            return false;
        EstimateItemSelectionDialog window(table, customer, sheetParent());
        window.setWindowModality(Qt::ApplicationModal);
        return window.exec() == QDialog::Accepted;
    }
};

} // namespace

void InstallProgressInvoiceSheets() {
    // Static because only its address is handed over: it has to exist for as long as the estimates
    // code may call it. A second call registers the same object again.
    static QtProgressInvoiceSheets sheets;
    SetProgressInvoiceSheets(&sheets);
}

} // namespace timejobs
