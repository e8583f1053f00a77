#include "purchases/ui/PayBillsWindow.h"
#include "kit/LockedCompanyWindow.h"
#include "purchases/PayDiscountForm.h"
#include "purchases/PoSelect.h"

#include "app/MenuCommands.h"
#include "app/TFCompanyFileDoc.h"
#include "core/AlertSounds.h"
#include "core/AmountText.h"
#include "core/CarbonResourceMgr.h"
#include "core/DateExt.h"
#include "core/DateType.h"
#include "core/Messages.h"
#include "entries/TFEdListComboBoxDataSource.h"
#include "entries/ui/TFComboBox.h"
#include "kit/TFAttachedWindow.h"
#include "kit/TFDateField.h"
#include "lists/EdListDocument.h"
#include "lists/EdListIndex.h"
#include "purchases/PayBillRecord.h"
#include "purchases/PurchPoReceive.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/TransLists.h"
#include "users/UsersMgr.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString kNibName = QStringLiteral("PayBillsWindow");
constexpr int32_t kPayBillLock = 137;

enum Column { kPaid, kDue, kVendor, kRefNo, kBillAmt, kAmtDue, kDiscDate, kPay, kColumns };

QPointer<PayBillsWindowController>& current() {
    static QPointer<PayBillsWindowController> window;
    return window;
}

QString money(BalType amount) {
    return Money2NSString(amount, 0);
}

QString dateText(DateType date) {
    return date.Get() != 0 ? DateToNSString(date) : QString();
}

QString nameOf(store::TFCoreDataAccess& connection, int16_t name) {
    const Name* n = name > 0 ? TransName(connection, name) : nullptr;
    return n ? n->name : QString();
}

QTableWidgetItem* fixed(const QString& text, bool right = false) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setTextAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    return item;
}

} // namespace

PayBillsWindowController* PayBillsWindowController::openWindow() {
    return current().data();
}

PayBillsWindowController* PayBillsWindowController::doPayBill(bool showAll) {
    return kit::OpenLockedCompanyWindow<PayBillsWindowController>(
        openWindow(), kPayBillLock, {},
        [showAll](TFCompanyFileDoc* doc, kit::LockedWindowConnection connection) {
            return new PayBillsWindowController(doc, PayBillNew(std::move(connection), showAll));
        });
}

PayBillsWindowController::PayBillsWindowController(TFCompanyFileDoc*, std::unique_ptr<PayBill> state)
    : TFRegisteredWindowController(std::make_unique<QWidget>(), kNibName), state_(std::move(state)) {
    current() = this;
    build();
    refreshRows();
}

PayBillsWindowController::~PayBillsWindowController() {
    if (account_) {
        account_->setDataSource(nullptr);
    }
}

void PayBillsWindowController::buildHeader(QWidget* window, QVBoxLayout* layout) {
    auto* header = new QGridLayout();
    layout->addLayout(header);
    dueOnOrBefore_ = new QRadioButton(QStringLiteral("Due on or before"), window);
    dueOnOrBefore_->setObjectName(QStringLiteral("dueOnOrBefore"));
    showAll_ = new QRadioButton(QStringLiteral("Show all bills"), window);
    showAll_->setObjectName(QStringLiteral("showAllBills"));
    auto* shown = new QButtonGroup(window);
    shown->addButton(dueOnOrBefore_);
    shown->addButton(showAll_);
    dueDate_ = new TFDateField(window);
    dueDate_->setObjectName(QStringLiteral("dueDate"));
    sort_ = new QComboBox(window);
    sort_->setObjectName(QStringLiteral("sortBy"));
    sort_->addItems({QStringLiteral("Due Date"), QStringLiteral("Discount Date"), QStringLiteral("Vendor"),
                     QStringLiteral("Amount Due")});
    header->addWidget(new QLabel(QStringLiteral("Show bills"), window), 0, 0);
    header->addWidget(dueOnOrBefore_, 0, 1);
    header->addWidget(dueDate_, 0, 2);
    header->addWidget(showAll_, 1, 1);
    header->addWidget(new QLabel(QStringLiteral("Sort bills by"), window), 0, 3);
    header->addWidget(sort_, 0, 4);
    header->setColumnStretch(5, 1);
    connect(dueOnOrBefore_, &QRadioButton::toggled, this, [this](bool on) {
        if (!refreshing_ && on == state_->showAllBills) {
            state_->showAllBills = !on;
            rebuildList();
        }
    });
    connect(dueDate_, &QLineEdit::editingFinished, this, [this] {
        const DateType date = DateExt::dateType(dueDate_->date());
        if (date.Get() != 0 && date.Get() != state_->dueDate.Get()) {
            state_->dueDate = date;
            rebuildList();
        }
    });
    connect(sort_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!refreshing_ && index >= 0) {
            state_->sortBy = int16_t(index);
            PayBillResort(*state_);
            refreshRows();
        }
    });
}

void PayBillsWindowController::buildFooter(QWidget* window, QVBoxLayout* layout) {
    auto* totals = new QHBoxLayout();
    layout->addLayout(totals);
    selectAll_ = new QPushButton(window);
    selectAll_->setObjectName(QStringLiteral("selectAllButton"));
    discount_ = new QPushButton(QStringLiteral("Set Discount/Credits..."), window);
    discount_->setObjectName(QStringLiteral("discountButton"));
    totalAmount_ = new QLabel(window);
    amtDue_ = new QLabel(window);
    amtPaid_ = new QLabel(window);
    amtPaid_->setObjectName(QStringLiteral("amtPaid"));
    totals->addWidget(selectAll_);
    totals->addWidget(discount_);
    totals->addStretch(1);
    totals->addWidget(new QLabel(QStringLiteral("Totals"), window));
    totals->addWidget(totalAmount_);
    totals->addWidget(amtDue_);
    totals->addWidget(amtPaid_);

    auto* payment = new QGridLayout();
    layout->addLayout(payment);
    byCheck_ = new QRadioButton(QStringLiteral("Check"), window);
    byCheck_->setObjectName(QStringLiteral("byCheck"));
    byCard_ = new QRadioButton(QStringLiteral("Credit Card"), window);
    byCard_->setObjectName(QStringLiteral("byCard"));
    auto* method = new QButtonGroup(window);
    method->addButton(byCheck_);
    method->addButton(byCard_);
    toPrint_ = new QRadioButton(QStringLiteral("To be printed"), window);
    toPrint_->setObjectName(QStringLiteral("printChecks"));
    assign_ = new QRadioButton(QStringLiteral("Assign check no."), window);
    assign_->setObjectName(QStringLiteral("assignNumbers"));
    auto* numbering = new QButtonGroup(window);
    numbering->addButton(toPrint_);
    numbering->addButton(assign_);
    checkDate_ = new TFDateField(window);
    checkDate_->setObjectName(QStringLiteral("checkDate"));
    account_ = new entries::TFComboBox(window);
    account_->setObjectName(QStringLiteral("accnt"));
    accountSource_ = std::make_unique<entries::TFEdListComboBoxDataSource>();
    accountSource_->setEdList(EdListTypeToList(kAccntsListID), 0);
    accountSource_->setAccountTypes({0, 6});
    account_->setDataSource(accountSource_.get());
    accountSource_->registerForNotifications();
    checkBalLabel_ = new QLabel(window);
    checkBal_ = new QLabel(window);
    checkBal_->setObjectName(QStringLiteral("checkBal"));
    payment->addWidget(new QLabel(QStringLiteral("Payment Date"), window), 0, 0);
    payment->addWidget(checkDate_, 1, 0);
    payment->addWidget(new QLabel(QStringLiteral("Method"), window), 0, 1);
    payment->addWidget(byCheck_, 1, 1);
    payment->addWidget(byCard_, 2, 1);
    payment->addWidget(toPrint_, 1, 2);
    payment->addWidget(assign_, 2, 2);
    payment->addWidget(new QLabel(QStringLiteral("Pay From Account"), window), 0, 3);
    payment->addWidget(account_, 1, 3);
    payment->addWidget(checkBalLabel_, 0, 4);
    payment->addWidget(checkBal_, 1, 4);
    payment->setColumnStretch(3, 2);

    auto* buttons = new QHBoxLayout();
    layout->addLayout(buttons);
    pay_ = new QPushButton(QStringLiteral("Pay Selected Bills"), window);
    pay_->setObjectName(QStringLiteral("payButton"));
    payAndStay_ = new QPushButton(QStringLiteral("Pay && Stay"), window);
    payAndStay_->setObjectName(QStringLiteral("payAndStayButton"));
    cancel_ = new QPushButton(QStringLiteral("Cancel"), window);
    cancel_->setObjectName(QStringLiteral("cancelButton"));
    for (QPushButton* b : {selectAll_, discount_, pay_, payAndStay_, cancel_}) {
        b->setAutoDefault(false);
    }
    buttons->addStretch(1);
    buttons->addWidget(pay_);
    buttons->addWidget(payAndStay_);
    buttons->addWidget(cancel_);
}

void PayBillsWindowController::build() {
    QWidget* window = widget();
    window->setWindowTitle(QStringLiteral("Pay Bills"));
    window->setObjectName(QStringLiteral("payBillsWindow"));
    auto* layout = new QVBoxLayout(window);
    buildHeader(window, layout);
    grid_ = new QTableWidget(0, kColumns, window);
    grid_->setObjectName(QStringLiteral("grid"));
    grid_->setHorizontalHeaderLabels({QString::fromUtf8("\u2713"), QStringLiteral("Date Due"),
                                      QStringLiteral("Vendor"), QStringLiteral("Ref. No."),
                                      QStringLiteral("Bill Amt."), QStringLiteral("Amt. Due"),
                                      QStringLiteral("Disc. Date"), QStringLiteral("Amt. To Pay")});
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setSectionResizeMode(kVendor, QHeaderView::Stretch);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(grid_, 1);
    buildFooter(window, layout);

    connect(grid_, &QTableWidget::cellChanged, this, &PayBillsWindowController::cellChanged);
    connect(selectAll_, &QPushButton::clicked, this, [this] {
        PayBillSelectAll(*state_);
        refreshTotals();
    });
    connect(discount_, &QPushButton::clicked, this, [this] {
        PayBillDiscount(*state_, grid_->currentRow());
        refreshTotals();
    });
    connect(byCheck_, &QRadioButton::toggled, this, [this](bool on) {
        if (refreshing_ || on == (state_->accntType == 0)) {
            return;
        }
        state_->accntType = on ? 0 : 1;
        PayBillSetAccnt(*state_);
        PayBillRecalcCheckBal(*state_);
        refreshOptions();
    });
    connect(toPrint_, &QRadioButton::toggled, this, [this](bool on) {
        if (!refreshing_) {
            state_->printChecks = on;
        }
    });
    connect(account_, &entries::TFComboBox::editingAccepted, this, &PayBillsWindowController::accountChosen);
    connect(checkDate_, &QLineEdit::editingFinished, this, [this] {
        const DateType date = DateExt::dateType(checkDate_->date());
        if (date.Get() != 0 && date.Get() != state_->checkDate.Get()) {
            state_->checkDate = date;
            state_->dateAllowed = false;
        }
    });
    connect(pay_, &QPushButton::clicked, this, &PayBillsWindowController::payClicked);
    connect(payAndStay_, &QPushButton::clicked, this, &PayBillsWindowController::payAndStayClicked);
    connect(cancel_, &QPushButton::clicked, this, [this] { close(); });
    window->resize(860, 480);
}

void PayBillsWindowController::refreshOptions() {
    refreshing_ = true;
    PayBill& s = *state_;
    const QString accountName =
        s.accnt > 0 ? EdListItemToNSString(EdListTypeToList(kAccntsListID), s.accnt) : QString();
    accountSource_->selectItemWithEdlistItemString(accountName);
    accountSource_->loadComboList();
    account_->setText(accountName);
    checkDate_->setDateType(s.checkDate);
    dueDate_->setDateType(s.dueDate);
    dueDate_->setEnabled(!s.showAllBills);
    (s.showAllBills ? showAll_ : dueOnOrBefore_)->setChecked(true);
    (s.accntType == 1 ? byCard_ : byCheck_)->setChecked(true);
    (s.printChecks ? toPrint_ : assign_)->setChecked(true);
    // Card payments are neither printed nor numbered here.
    toPrint_->setEnabled(s.accntType == 0);
    assign_->setEnabled(s.accntType == 0);
    checkBalLabel_->setText(GetIndNSString(4500, s.accntType == 1 ? 20 : 19));
    sort_->setCurrentIndex(s.sortBy);
    refreshing_ = false;
    refreshTotals();
}

void PayBillsWindowController::refreshRows() {
    refreshing_ = true;
    PayBill& s = *state_;
    grid_->setRowCount(int(s.rows.size()));
    for (int r = 0; r < int(s.rows.size()); ++r) {
        const PayBillRow& row = s.rows[size_t(r)];
        auto* paid = new QTableWidgetItem();
        paid->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        grid_->setItem(r, kPaid, paid);
        grid_->setItem(r, kDue, fixed(dateText(row.dueDate)));
        grid_->setItem(r, kVendor, fixed(nameOf(*s.connection, row.vendor)));
        grid_->setItem(r, kRefNo, fixed(row.billNo));
        grid_->setItem(r, kBillAmt, fixed(money(-row.billAmt), true));
        grid_->setItem(r, kAmtDue, fixed(QString(), true));
        grid_->setItem(r, kDiscDate, fixed(dateText(row.discDate)));
        auto* pay = new QTableWidgetItem();
        pay->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid_->setItem(r, kPay, pay);
    }
    refreshing_ = false;
    refreshOptions();
}

void PayBillsWindowController::refreshTotals() {
    refreshing_ = true;
    PayBill& s = *state_;
    for (int r = 0; r < grid_->rowCount() && r < int(s.rows.size()); ++r) {
        const PayBillRow& row = s.rows[size_t(r)];
        grid_->item(r, kPaid)->setCheckState(row.paid ? Qt::Checked : Qt::Unchecked);
        grid_->item(r, kAmtDue)->setText(money(-row.amtDue));
        grid_->item(r, kPay)->setText(money(-row.amtPaid));
    }
    totalAmount_->setText(money(s.totalAmount));
    amtDue_->setText(money(s.amtDue));
    amtPaid_->setText(money(s.amtPaid));
    checkBal_->setText(money(s.accntType == 1 ? -s.checkBal : s.checkBal));
    checkBal_->setVisible(s.checkBalShown);
    checkBalLabel_->setVisible(s.checkBalShown);
    selectAll_->setText(PayBillSelectButtonTitle(s));
    refreshing_ = false;
}

void PayBillsWindowController::cellChanged(int row, int column) {
    if (refreshing_ || row < 0 || size_t(row) >= state_->rows.size()) {
        return;
    }
    if (column == kPaid) {
        const bool checked = grid_->item(row, kPaid)->checkState() == Qt::Checked;
        if (checked != state_->rows[size_t(row)].paid) {
            PayBillToggleRow(*state_, size_t(row));
        }
    } else if (column == kPay) {
        QString text = grid_->item(row, kPay)->text().trimmed();
        long error = 0;
        const BalType amount = text.isEmpty()                       ? DollarType(0, 0, true)
                               : LegalAmount(text, 0, true, &error) ? NSString2Bal(text)
                                                                    : DollarType();
        if (!amount.IsEmpty()) {
            PayBillSetAmountPaid(*state_, size_t(row), amount, true);
        }
    }
    refreshTotals();
}

void PayBillsWindowController::accountChosen() {
    const int16_t chosen = int16_t(accountSource_->lastSelectedEdListItemIndex());
    if (chosen != state_->accnt) {
        state_->accnt = chosen;
        PayBillRecalcCheckBal(*state_);
        refreshTotals();
    }
}

void PayBillsWindowController::rebuildList() {
    PayBillInitList(*state_);
    PayBillRecalcCheckBal(*state_);
    refreshRows();
}

bool PayBillsWindowController::save() {
    accountChosen();
    if (!PayBillValidate(*state_)) {
        refreshTotals();
        return false;
    }
    if (state_->accntType == 0 && !state_->printChecks) {
        bool any = false;
        if (!AssignCheckNumbers(*state_, &any)) {
            return false;
        }
    }
    if (PayBillSave(*state_) != 0) {
        refreshTotals();
        return false;
    }
    return true;
}

void PayBillsWindowController::payClicked() {
    if (!PayBillIsDirty(*state_)) {
        close();
        return;
    }
    if (save()) {
        close();
    }
}

void PayBillsWindowController::payAndStayClicked() {
    if (!PayBillIsDirty(*state_)) {
        TFAlerts::TFBeep(AlertSound::kTiny);
        return;
    }
    if (save()) {
        state_->userAssignsNumbers = false;
        rebuildList();
    }
}

void InstallPayBillsWindow() {
    InstallPurchPoServices();
    // Select PO on a bill and Set Discount in Pay Bills open their dialogs.
    PurchPoSelectHook() = [](int16_t& vendor, TFSet& orders, bool& error) {
        return PoSelect(vendor, orders, error);
    };
    PayBillDiscountDialogHook() = [](PayBill& state, size_t row) {
        const PayBillsWindowController* open = PayBillsWindowController::openWindow();
        return PayBillDiscountDialog(row, state.rows, open ? open->window() : nullptr);
    };
    MenuCommandHandlers::shared().setHandler(QStringLiteral("DoPayBill"), [](int32_t showAll) {
        PayBillsWindowController::doPayBill(showAll != 0);
    });
}
