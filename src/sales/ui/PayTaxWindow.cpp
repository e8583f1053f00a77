/*
 * Shows the sales tax that is due in a checkable grid and pays the chosen rows. The PayTax object
 * in state_ holds the rows, dates, account and totals; the handlers pass each change to the PayTax
 * functions and then show the result again, so the widgets are only a view of it. refreshRows()
 * rebuilds the grid when the list itself changes, while refreshTotals() updates check marks,
 * amounts and totals in place. Both raise refreshing_, so that cellChanged() does not take their
 * writes for the user's.
 */
#include "sales/ui/PayTaxWindow.h"

#include "app/MenuCommands.h"
#include "app/TFCompanyFileDoc.h"
#include "core/AmountText.h"
#include "core/CarbonResourceMgr.h"
#include "core/DateExt.h"
#include "entries/TFEdListComboBoxDataSource.h"
#include "entries/ui/TFComboBox.h"
#include "kit/LockedCompanyWindow.h"
#include "kit/TFAttachedWindow.h"
#include "kit/TFDateField.h"
#include "lists/EdListDocument.h"
#include "lists/EdListIndex.h"
#include "records/RecNumLookup.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/TransLists.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString kNibName = QStringLiteral("PayTaxWindow");
constexpr int32_t kPayTaxCommand = 254;

// The order matches the header labels in build(), and the grid there is created with the same 5
// columns.
enum Column { kPaid, kItem, kVendor, kDue, kPay };

// Set by the constructor and cleared by the QPointer itself when the window is destroyed.
QPointer<PayTaxWindowController>& current() {
    static QPointer<PayTaxWindowController> window;
    return window;
}

QString money(BalType amount) {
    return Money2NSString(amount, 0);
}

// Gives blank text when the record number is 0 or below or when no such name is found, so the
// vendor cell stays empty.
QString nameOf(store::TFCoreDataAccess& connection, int16_t name) {
    const Name* n = name > 0 ? TransName(connection, name) : nullptr;
    return n ? n->name : QString();
}

} // namespace

PayTaxWindowController* PayTaxWindowController::openWindow() {
    return current().data();
}

PayTaxWindowController* PayTaxWindowController::doPayTax() {
    // The window already open, or null, is passed along so the helper knows of it; the callback
    // builds a new one. The connection moves into the PayTax state, which the window then owns.
    return kit::OpenLockedCompanyWindow<PayTaxWindowController>(
        openWindow(), kPayTaxCommand, {}, [](TFCompanyFileDoc* doc, kit::LockedWindowConnection connection) {
            return new PayTaxWindowController(doc, PayTaxNew(std::move(connection)));
        });
}

PayTaxWindowController::PayTaxWindowController(TFCompanyFileDoc*, std::unique_ptr<PayTax> state)
    : TFRegisteredWindowController(std::make_unique<QWidget>(), kNibName), state_(std::move(state)) {
    // build() has to come first, as refreshRows() fills the widgets it makes. state_ is already
    // set by the initializer list, so both can use it.
    current() = this;
    build();
    refreshRows();
}

PayTaxWindowController::~PayTaxWindowController() {
    if (account_) {
        // accountSource_ is a member and is destroyed before the base class, which was given the
        // widget holding the box. Without this the box would be left pointing to a deleted source.
        account_->setDataSource(nullptr);
    }
}

void PayTaxWindowController::build() {
    QWidget* window = widget();
    window->setWindowTitle(QStringLiteral("Pay Sales Tax"));
    window->setObjectName(QStringLiteral("payTaxWindow"));
    auto* layout = new QVBoxLayout(window);
    auto* header = new QGridLayout();
    layout->addLayout(header);

    account_ = new entries::TFComboBox(window);
    account_->setObjectName(QStringLiteral("accnt"));
    accountSource_ = std::make_unique<entries::TFEdListComboBoxDataSource>();
    // The list and the type filter are set before the box gets the source. Only accounts of the
    // raw types 0 and 6 are offered.
    accountSource_->setEdList(EdListTypeToList(kAccntsListID), 0);
    accountSource_->setAccountTypes({0, 6});
    account_->setDataSource(accountSource_.get());
    accountSource_->registerForNotifications();
    checkDate_ = new TFDateField(window);
    checkDate_->setObjectName(QStringLiteral("checkDate"));
    taxDate_ = new TFDateField(window);
    taxDate_->setObjectName(QStringLiteral("taxDate"));
    toPrint_ = new QCheckBox(QStringLiteral("To be printed"), window);
    toPrint_->setObjectName(QStringLiteral("printChecks"));
    header->addWidget(new QLabel(QStringLiteral("Pay From Account"), window), 0, 0);
    header->addWidget(account_, 1, 0);
    header->addWidget(new QLabel(QStringLiteral("Check Date"), window), 0, 1);
    header->addWidget(checkDate_, 1, 1);
    header->addWidget(new QLabel(QStringLiteral("Show sales tax due through"), window), 0, 2);
    header->addWidget(taxDate_, 1, 2);
    header->addWidget(toPrint_, 1, 3);
    header->setColumnStretch(0, 2);

    grid_ = new QTableWidget(0, 5, window);
    grid_->setObjectName(QStringLiteral("grid"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("Pay"), QStringLiteral("Item"), QStringLiteral("Vendor"),
                                      QStringLiteral("Amt. Due"), QStringLiteral("Amt. Paid")});
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setSectionResizeMode(kVendor, QHeaderView::Stretch);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(grid_, 1);

    auto* totals = new QHBoxLayout();
    layout->addLayout(totals);
    checkBalLabel_ = new QLabel(QStringLiteral("Ending Bank Balance"), window);
    checkBal_ = new QLabel(window);
    checkBal_->setObjectName(QStringLiteral("checkBal"));
    amtDue_ = new QLabel(window);
    amtDue_->setObjectName(QStringLiteral("amtDue"));
    amtPaid_ = new QLabel(window);
    amtPaid_->setObjectName(QStringLiteral("amtPaid"));
    totals->addWidget(checkBalLabel_);
    totals->addWidget(checkBal_);
    totals->addStretch(1);
    totals->addWidget(new QLabel(QStringLiteral("Totals"), window));
    totals->addWidget(amtDue_);
    totals->addWidget(amtPaid_);

    auto* buttons = new QHBoxLayout();
    layout->addLayout(buttons);
    // Has no title here, because it depends on the state; refreshTotals() sets it.
    selectAll_ = new QPushButton(window);
    selectAll_->setObjectName(QStringLiteral("selectAllButton"));
    ok_ = new QPushButton(QStringLiteral("OK"), window);
    ok_->setObjectName(QStringLiteral("okButton"));
    cancel_ = new QPushButton(QStringLiteral("Cancel"), window);
    cancel_->setObjectName(QStringLiteral("cancelButton"));
    for (QPushButton* b : {selectAll_, ok_, cancel_}) {
        b->setAutoDefault(false);
    }
    buttons->addWidget(selectAll_);
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);

    connect(selectAll_, &QPushButton::clicked, this, &PayTaxWindowController::selectAllClicked);
    connect(ok_, &QPushButton::clicked, this, &PayTaxWindowController::okButtonClicked);
    connect(cancel_, &QPushButton::clicked, this, [this] { close(); });
    // Fires for changes made by the program too, which is why cellChanged() looks at refreshing_
    // first.
    connect(grid_, &QTableWidget::cellChanged, this, &PayTaxWindowController::cellChanged);
    connect(account_, &entries::TFComboBox::editingAccepted, this, &PayTaxWindowController::accountChosen);
    connect(taxDate_, &QLineEdit::editingFinished, this, &PayTaxWindowController::taxDateChanged);
    connect(checkDate_, &QLineEdit::editingFinished, this, [this] {
        const DateType date = DateExt::dateType(checkDate_->date());
        // editingFinished also comes when the field is left unchanged. Only a different date
        // clears dateAllowed, so the flag does not carry over from one date to another.
        if (date.Get() != state_->checkDate.Get()) {
            state_->checkDate = date;
            state_->dateAllowed = false;
        }
    });
    connect(toPrint_, &QCheckBox::toggled, this, [this](bool on) { state_->printChecks = on; });
    window->resize(720, 420);
}

void PayTaxWindowController::refreshRows() {
    refreshing_ = true;
    PayTax& s = *state_;
    // An account number of 0 or below shows as blank text in the box.
    const QString accountName =
        s.accnt > 0 ? EdListItemToNSString(EdListTypeToList(kAccntsListID), s.accnt) : QString();
    accountSource_->selectItemWithEdlistItemString(accountName);
    accountSource_->loadComboList();
    account_->setText(accountName);
    checkDate_->setDateType(s.checkDate);
    taxDate_->setDateType(s.taxDate);
    // This may fire toggled, whose handler only writes the same value back into the state.
    toPrint_->setChecked(s.printChecks);
    grid_->setRowCount(int(s.rows.size()));
    for (int r = 0; r < int(s.rows.size()); ++r) {
        const PayTaxRow& row = s.rows[size_t(r)];
        auto* paid = new QTableWidgetItem();
        // The cell can be checked but not edited, so the only change a user can make to it is its
        // check mark.
        paid->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        paid->setCheckState(row.paid ? Qt::Checked : Qt::Unchecked);
        grid_->setItem(r, kPaid, paid);
        const auto fixed = [](const QString& text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
            auto* item = new QTableWidgetItem(text);
            // Enabled without the editable flag, so item, vendor and amount due are for reading
            // only.
            item->setFlags(Qt::ItemIsEnabled);
            item->setTextAlignment(align);
            return item;
        };
        grid_->setItem(r, kItem, fixed(row.itemName));
        grid_->setItem(r, kVendor, fixed(nameOf(*s.connection, row.taxVendor)));
        grid_->setItem(r, kDue, fixed(money(row.amtDue), Qt::AlignRight | Qt::AlignVCenter));
        // Keeps the default flags, which include editing: this is the one column the user types
        // in.
        auto* pay = new QTableWidgetItem(money(row.amtPaid));
        pay->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid_->setItem(r, kPay, pay);
    }
    // refreshTotals() raises and lowers the same flag, so it is called only after the rows are
    // finished; called earlier, it would end the protection too soon.
    refreshing_ = false;
    refreshTotals();
}

void PayTaxWindowController::refreshTotals() {
    refreshing_ = true;
    PayTax& s = *state_;
    // All rows are written again, not just the changed one, because select-all changes many at
    // once. The double bound covers a grid and a list of different length.
    for (int r = 0; r < grid_->rowCount() && r < int(s.rows.size()); ++r) {
        grid_->item(r, kPaid)->setCheckState(s.rows[size_t(r)].paid ? Qt::Checked : Qt::Unchecked);
        grid_->item(r, kPay)->setText(money(s.rows[size_t(r)].amtPaid));
    }
    amtDue_->setText(money(s.amtDue));
    amtPaid_->setText(money(s.amtPaid));
    checkBal_->setText(money(s.checkBal));
    // The balance and its label appear and disappear together.
    checkBal_->setVisible(s.checkBalShown);
    checkBalLabel_->setVisible(s.checkBalShown);
    selectAll_->setText(PayTaxSelectButtonTitle(s));
    refreshing_ = false;
}

void PayTaxWindowController::cellChanged(int row, int column) {
    // Besides the program's own writes, this drops a row index that the list no longer covers.
    if (refreshing_ || row < 0 || size_t(row) >= state_->rows.size()) {
        return;
    }
    if (column == kPaid) {
        const bool checked = grid_->item(row, kPaid)->checkState() == Qt::Checked;
        // The signal reports any change to the cell, so the row is toggled only if its check mark
        // really differs from the state; otherwise a payment could be switched the wrong way.
        if (checked != state_->rows[size_t(row)].paid) {
            PayTaxToggleRow(*state_, size_t(row));
        }
    } else if (column == kPay) {
        QString text = grid_->item(row, kPay)->text();
        long error = 0;
        // Blank text is taken as DollarType(0, 0, true), while text that is not a legal amount
        // gives a plain DollarType(). An amount that is empty is not passed on.
        const BalType amount = text.trimmed().isEmpty()
                                   ? DollarType(0, 0, true)
                                   : (LegalAmount(text, 0, true, &error) ? NSString2Bal(text) : DollarType());
        if (!amount.IsEmpty()) {
            PayTaxSetAmountPaid(*state_, size_t(row), amount, true);
        }
    }
    // Runs for refused input as well, so the cell goes back to the stored amount.
    refreshTotals();
}

void PayTaxWindowController::accountChosen() {
    const int16_t chosen = int16_t(accountSource_->lastSelectedEdListItemIndex());
    // The balance depends on the account, so it is worked out again, but only when the account is
    // really another one. okButtonClicked() can therefore call this freely.
    if (chosen != state_->accnt) {
        state_->accnt = chosen;
        PayTaxRecalcCheckBal(*state_);
        refreshTotals();
    }
}

void PayTaxWindowController::taxDateChanged() {
    const DateType date = DateExt::dateType(taxDate_->date());
    // Leaving the field without a change must not rebuild the list, and a date that reads as 0 is
    // ignored.
    if (date.Get() == 0 || date.Get() == state_->taxDate.Get()) {
        return;
    }
    // The date is stored first because the list is built from the state. The number of rows can
    // change, so the full refreshRows() is needed here and not just refreshTotals().
    state_->taxDate = date;
    PayTaxInitList(*state_);
    PayTaxRecalcCheckBal(*state_);
    refreshRows();
}

void PayTaxWindowController::selectAllClicked() {
    PayTaxSelectAll(*state_);
    refreshTotals();
}

void PayTaxWindowController::okButtonClicked() {
    // Picks up an account selected in the box whose editing was not yet accepted, so that
    // validation sees the current choice.
    accountChosen();
    // On failure the window stays open with the cursor in the account box.
    if (!PayTaxValidate(*state_)) {
        account_->setFocus();
        return;
    }
    // 0 means the payment was saved. With any other result the window stays open and keeps the
    // user's entries.
    if (PayTaxSave(*state_) == 0) {
        close();
    }
}
