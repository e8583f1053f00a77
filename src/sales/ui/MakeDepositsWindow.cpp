/*
 * Runs the single deposit window on a working copy, edit_->newT, whose targs[0] is the deposit
 * itself and whose later entries are its lines. editDeposit() opens or reuses the window and
 * load() fills edit_; the field and grid handlers then write into newT, and where totals or rows
 * can change they call refresh(), which retotals and redraws everything from it. The handlers use
 * edit_ without a check, so load() has to succeed before the user can work in the window. Three
 * members keep the flow in order: refreshing_ mutes the grid's own signals, saving_ holds back
 * notices during a save, and generation_ folds a burst of notices into one.
 */
#include "sales/ui/MakeDepositsWindow.h"

#include "app/MenuCommands.h"
#include "app/MenuModel.h"
#include "app/TFCompanyFileDoc.h"
#include "app/WinGlue.h"
#include "core/AmountText.h"
#include "core/CarbonResourceMgr.h"
#include "core/DateExt.h"
#include "core/Messages.h"
#include "core/NotificationBus.h"
#include "kit/LockedCompanyWindow.h"
#include "kit/TFAttachedWindow.h"
#include "kit/TFDateField.h"
#include "lists/EdList.h"
#include "lists/EdListDocument.h"
#include "lists/EdListTypes.h"
#include "prefs/Prefs.h"
#include "printing/PrintEngineView.h"
#include "records/AccountRecords.h"
#include "records/SpecialAccounts.h"
#include "sales/Deposit.h"
#include "sales/DepositPrint.h"
#include "sales/PayToDepForm.h"
#include "sales/ui/ListChoices.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/SalesHooks.h"
#include "transactions/TransLists.h"
#include "transactions/TransType.h"
#include "transactions/TransVoid.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kNibName = QStringLiteral("MakeDepositsWindow");
constexpr int32_t kDepositLock = 134;
// The account found under this kind is kept out of the Deposit To and cash-back choices in
// build().
constexpr uint8_t kUndepositedKind = 5;
constexpr int16_t kCountFormat = 25;

// The order matches the header labels set in build(). kColumns stays last so that its value, 6, is
// the number of columns.
enum Column { kName, kAccnt, kMemo, kNumber, kMethod, kAmount, kColumns };

constexpr int32_t kMemorizeCommand = 118;
// Print (the slip or the summary), E-mail and Save as Text go to the deposit printing when it is there.
constexpr int32_t kPrintCommands[] = {9, 852, 853};

// Gives the window first refusal on menu commands. Returning 1 ends the command here; everything
// the window does not answer goes on to the procedure that was passed in, or gives 0 when there is
// none.
WinWord depositWindowProc(TFWindowRef window, int16_t message, WinWord wParam, WinWord lParam,
                          TFDefWindowProc def) {
    auto* self = dynamic_cast<MakeDepositsWindow*>(TFWindowController::controllerOf(window));
    if (self && message == kWMCommand && self->handleMenuCommand(int32_t(lParam)))
        return 1;
    if (self && message == kWMValidateMenu && lParam) {
        // For this message lParam carries a pointer to the menu item. An answer of 0 means the
        // command is not the window's, so it falls through to the default procedure; 1 and -1 are
        // returned as they are.
        if (const int8_t answer =
                self->validateMenuCommand(reinterpret_cast<TFValidatedItem*>(lParam)->tag()))
            return answer;
    }
    return def ? def(window, message, wParam, lParam) : 0;
}

// The QPointer turns null by itself when the window is destroyed, so no destructor has to reset
// it.
QPointer<MakeDepositsWindow>& current() {
    static QPointer<MakeDepositsWindow> window;
    return window;
}

// An empty amount becomes blank text instead of being formatted as a number.
QString money(const BalType& amount) {
    return amount.IsEmpty() ? QString() : Money2NSString(amount, 0);
}

// Blank text gives an empty DollarType without going through the parser, the counterpart of
// money() showing an empty amount as blank.
BalType typed(const QString& text) {
    if (text.trimmed().isEmpty())
        return DollarType();
    return NSString2Bal(text.trimmed());
}

// Both kinds of cell can be selected; only the editable flag decides whether the user can type in
// it.
QTableWidgetItem* cell(const QString& text, bool editable, bool right = false) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(editable ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                            : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setTextAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    return item;
}

// The entry of the list whose name is the text, 0 for none.
int16_t listEntry(int16_t listId, const QString& text) {
    // Blank text counts as a deliberate "none" and gives 0, the same as a list that cannot be
    // found.
    EdListType* list = EdListTypeToList(listId);
    if (!list || text.trimmed().isEmpty())
        return 0;
    // Record numbers start at 1 and may have gaps or deleted entries, which are skipped. The
    // comparison ignores case and outer spaces, and the lowest record number wins when two names
    // are equal.
    for (int16_t r = 1; r <= list->HighestUsedRecNum(); ++r)
        if (const auto* e = list->GetElement(r); e && !e->GetDeleted())
            if (EdListOwnName(list, r).compare(text.trimmed(), Qt::CaseInsensitive) == 0)
                return r;
    // Text that names no entry gives -1, apart from the 0 for blank text; cellChanged() raises
    // both to 0.
    return -1;
}

// The leading empty item holds record 0, so real accounts start at index 1; load() relies on this
// when it picks a default account.
void fillAccounts(QComboBox* box, const std::function<bool(const Accnt&)>& wanted) {
    salesui::FillChoice<Accnt>(box, kAccntsListID, wanted, true);
}

using salesui::ChosenEntry;
using salesui::EntryName;
using salesui::ShowChoice;

} // namespace

// ---- Make Deposits
// -----------------------------------------------------------------------------------------

MakeDepositsWindow* MakeDepositsWindow::openWindow() {
    MakeDepositsWindow* w = current().data();
    // A closed window can still exist as an object for a while, so it is treated as not open.
    return w && !w->isClosed() ? w : nullptr;
}

// The first argument is ignored, since load() builds its own edit from the record number. Record
// number 0 stands for a new deposit.
MakeDepositsWindow* MakeDepositsWindow::editDeposit(std::shared_ptr<TEditType>, uint32_t masterRecNum) {
    if (MakeDepositsWindow* open = openWindow()) {
        open->showWindow();
        // With a window already open, 0 only brings it forward. Another deposit is loaded only
        // after unsaved changes have been saved; if that save fails, the present deposit stays and
        // its window is still returned.
        if (masterRecNum != 0 && (!TEditHasChanged(open->edit()) || open->save()))
            open->load(masterRecNum);
        return open;
    }
    // The helper hands over the connection together with the lock, and the new window keeps that
    // connection for all its reading and writing.
    MakeDepositsWindow* made = kit::OpenLockedCompanyWindow<MakeDepositsWindow>(
        nullptr, kDepositLock, {}, [](TFCompanyFileDoc*, kit::LockedWindowConnection connection) {
            return new MakeDepositsWindow(std::move(connection));
        });
    if (!made)
        return nullptr;
    // A window without a deposit must not stay open, because its handlers would use a null edit_.
    if (!made->load(masterRecNum)) {
        made->close();
        return nullptr;
    }
    if (masterRecNum == 0) {
        // A new deposit asks for its payments as soon as it shows; silently when none wait.
        QPointer<MakeDepositsWindow> w(made);
        // The zero timer waits for the event loop, so this function has returned before the
        // payments dialog can come up. The window may be closed or destroyed in between, hence the
        // QPointer and the isClosed() test.
        QTimer::singleShot(0, made, [w] {
            if (w && !w->isClosed())
                w->choosePayments(false);
        });
    }
    return made;
}

MakeDepositsWindow::MakeDepositsWindow(std::shared_ptr<store::TFCoreDataAccessHelper> connection)
    : TFRegisteredWindowController(std::make_unique<QWidget>(), kNibName),
      connection_(std::move(connection)) {
    current() = this;
    // If the widget already has its extra record, only the procedure in it is replaced; otherwise
    // a new record is attached and the widget's side takes ownership.
    if (WinExtra* extra = GetWinExtra(widget())) {
        extra->proc = depositWindowProc;
    } else {
        auto made = std::make_unique<WinExtra>();
        made->proc = depositWindowProc;
        AttachWinExtra(widget(), std::move(made));
    }
    // build() already needs connection_, to look up an account, but neither call needs a deposit:
    // edit_ is still null here.
    build();
    observeChanges();
}

MakeDepositsWindow::~MakeDepositsWindow() {
    // The callbacks capture this, so they have to be removed before the object is gone.
    for (uint64_t t : observers_)
        NotificationCenter::defaultCenter().removeObserver(t);
}

void MakeDepositsWindow::observeChanges() {
    NotificationCenter& center = NotificationCenter::defaultCenter();
    for (QStringView name : {NOTIFY_TRANSDELETED, NOTIFY_TRANSCHANGED}) {
        // Each notice takes a new number and queues a zero timer. After three notices in a row the
        // timers hold 1, 2 and 3 while generation_ is 3, so only the last one does the work.
        observers_.push_back(center.addObserver(name, [this](const TFNotice&) {
            // The newest request wins: a pending one is dropped.
            const uint64_t mine = ++generation_;
            QTimer::singleShot(0, this, [this, mine] {
                // The state is tested when the timer fires, not when the notice arrives, because a
                // save, a close or the first load() can lie between the two.
                if (mine != generation_ || saving_ || isClosed() || !edit_)
                    return;
                // Redrawing only on a true result keeps unrelated notices from overwriting text
                // the user is still typing.
                if (DepositDropVanishedPayments(*connection_, *edit_->newT))
                    refresh();
            });
        }));
    }
}

// Builds both groups one below the other; refreshSpecial() later shows exactly one of them.
void MakeDepositsWindow::buildSpecial(QWidget* window, QVBoxLayout* layout) {
    cashBackGroup_ = new QWidget(window);
    auto* cb = new QGridLayout(cashBackGroup_);
    cashBackAccnt_ = new QComboBox(cashBackGroup_);
    cashBackAccnt_->setObjectName(QStringLiteral("cashBackAccount"));
    cashBackMemo_ = new QLineEdit(cashBackGroup_);
    cashBackMemo_->setObjectName(QStringLiteral("cashBackMemo"));
    cashBack_ = new QLineEdit(cashBackGroup_);
    cashBack_->setObjectName(QStringLiteral("cashBackAmount"));
    cashBack_->setAlignment(Qt::AlignRight);
    cb->addWidget(new QLabel(QStringLiteral("Cash back goes to"), cashBackGroup_), 0, 0);
    cb->addWidget(new QLabel(QStringLiteral("Cash back memo"), cashBackGroup_), 0, 1);
    cb->addWidget(new QLabel(QStringLiteral("Cash back amount"), cashBackGroup_), 0, 2);
    cb->addWidget(cashBackAccnt_, 1, 0);
    cb->addWidget(cashBackMemo_, 1, 1);
    cb->addWidget(cashBack_, 1, 2);
    layout->addWidget(cashBackGroup_);

    feesGroup_ = new QWidget(window);
    auto* fg = new QGridLayout(feesGroup_);
    bankTotal_ = new QLineEdit(feesGroup_);
    bankTotal_->setObjectName(QStringLiteral("bankTotal"));
    bankTotal_->setAlignment(Qt::AlignRight);
    // The fee is a label because it is not typed: refreshSpecial() shows it from ccFeeAmt, while
    // the user enters the bank total beside it.
    fee_ = new QLabel(feesGroup_);
    fee_->setObjectName(QStringLiteral("fee"));
    feeAccnt_ = new QComboBox(feesGroup_);
    feeAccnt_->setObjectName(QStringLiteral("feeAccount"));
    feeMemo_ = new QLineEdit(feesGroup_);
    feeMemo_->setObjectName(QStringLiteral("feeMemo"));
    fg->addWidget(new QLabel(QStringLiteral("Bank total"), feesGroup_), 0, 0);
    fg->addWidget(new QLabel(QStringLiteral("Card fees"), feesGroup_), 0, 1);
    fg->addWidget(new QLabel(QStringLiteral("Fee account"), feesGroup_), 0, 2);
    fg->addWidget(new QLabel(QStringLiteral("Fee memo"), feesGroup_), 0, 3);
    fg->addWidget(bankTotal_, 1, 0);
    fg->addWidget(fee_, 1, 1);
    fg->addWidget(feeAccnt_, 1, 2);
    fg->addWidget(feeMemo_, 1, 3);
    layout->addWidget(feesGroup_);
}

void MakeDepositsWindow::build() {
    QWidget* window = widget();
    window->setObjectName(QStringLiteral("makeDepositsWindow"));
    window->setWindowTitle(QStringLiteral("Make Deposits"));
    window->resize(860, 560);
    auto* layout = new QVBoxLayout(window);
    auto* header = new QGridLayout();
    layout->addLayout(header);
    depositTo_ = new QComboBox(window);
    depositTo_->setObjectName(QStringLiteral("depositTo"));
    date_ = new TFDateField(window);
    date_->setObjectName(QStringLiteral("date"));
    memo_ = new QLineEdit(window);
    memo_->setObjectName(QStringLiteral("memo"));
    header->addWidget(new QLabel(QStringLiteral("Deposit To"), window), 0, 0);
    header->addWidget(depositTo_, 0, 1);
    header->addWidget(new QLabel(QStringLiteral("Date"), window), 0, 2);
    header->addWidget(date_, 0, 3);
    header->addWidget(new QLabel(QStringLiteral("Memo"), window), 0, 4);
    header->addWidget(memo_, 0, 5);
    header->setColumnStretch(1, 1);
    header->setColumnStretch(5, 1);
    layout->addWidget(
        new QLabel(QStringLiteral("Click Payments to select customer payments that you have received. "
                                  "List any other amounts to deposit below."),
                   window));
    grid_ = new QTableWidget(0, kColumns, window);
    grid_->setObjectName(QStringLiteral("lines"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("Received From"), QStringLiteral("From Account"),
                                      QStringLiteral("Memo"), QStringLiteral("Chk No."),
                                      QStringLiteral("Pmt Meth."), QStringLiteral("Amount")});
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The memo takes the spare width; the other columns fit their contents.
    grid_->horizontalHeader()->setSectionResizeMode(kMemo, QHeaderView::Stretch);
    layout->addWidget(grid_, 1);
    auto* sub = new QHBoxLayout();
    layout->addLayout(sub);
    subtotal_ = new QLabel(window);
    subtotal_->setObjectName(QStringLiteral("subtotal"));
    sub->addStretch(1);
    sub->addWidget(new QLabel(QStringLiteral("Deposit Subtotal"), window));
    sub->addWidget(subtotal_);
    buildSpecial(window, layout);
    auto* totalRow = new QHBoxLayout();
    layout->addLayout(totalRow);
    total_ = new QLabel(window);
    total_->setObjectName(QStringLiteral("depositTotal"));
    totalRow->addStretch(1);
    totalRow->addWidget(new QLabel(QStringLiteral("Deposit Total"), window));
    totalRow->addWidget(total_);
    auto* buttons = new QHBoxLayout();
    layout->addLayout(buttons);
    payments_ = new QPushButton(QStringLiteral("Payments..."), window);
    payments_->setObjectName(QStringLiteral("payments"));
    print_ = new QPushButton(QStringLiteral("Print..."), window);
    print_->setObjectName(QStringLiteral("print"));
    // The button's state is settled once, here, while validateMenuCommand() asks again each time.
    print_->setEnabled(bool(depositPrinting().run));
    if (!depositPrinting().run)
        print_->setToolTip(QStringLiteral("Printing is not available"));
    // The button takes the same route as the menu command with tag 9, validation included.
    connect(print_, &QPushButton::clicked, this, [this] { handleMenuCommand(9); });
    saveClose_ = new QPushButton(QStringLiteral("Save && Close"), window);
    saveClose_->setObjectName(QStringLiteral("saveClose"));
    saveNew_ = new QPushButton(QStringLiteral("Save && New"), window);
    saveNew_->setObjectName(QStringLiteral("saveNew"));
    cancel_ = new QPushButton(QStringLiteral("Cancel"), window);
    cancel_->setObjectName(QStringLiteral("cancel"));
    for (QPushButton* b : {payments_, print_, saveClose_, saveNew_, cancel_})
        b->setAutoDefault(false);
    buttons->addWidget(payments_);
    buttons->addWidget(print_);
    buttons->addStretch(1);
    buttons->addWidget(saveClose_);
    buttons->addWidget(saveNew_);
    buttons->addWidget(cancel_);

    // The undeposited funds account is where waiting payments sit, so offering it as the target or
    // for cash back would move money in a circle.
    const int16_t funds = int16_t(SpecialAccntExists(*connection_, kUndepositedKind));
    // The tests use raw account type numbers: Deposit To takes types up to 2, cash back takes all
    // but type 1, and the fee takes type 12 alone.
    fillAccounts(depositTo_, [funds](const Accnt& a) { return a.type <= 2 && a.recNum != funds; });
    fillAccounts(cashBackAccnt_, [funds](const Accnt& a) { return a.recNum != funds && a.type != 1; });
    fillAccounts(feeAccnt_, [](const Accnt& a) { return a.type == 12; });

    // ShowChoice() blocks the box's signals, so this runs for a choice made by the user and not
    // when refresh() sets the box.
    connect(depositTo_, &QComboBox::currentIndexChanged, this, [this] { depositToChosen(); });
    connect(date_, &QLineEdit::editingFinished, this, [this] {
        const DateType d = DateExt::dateType(date_->date());
        // A date that reads as 0 is not stored, so the deposit keeps its last usable date.
        if (d.Get() != 0)
            edit_->newT->date = d;
    });
    // textEdited comes only from typing, not from setText(), so refresh() cannot trigger it. The
    // memo goes to targs[0], the deposit's own entry.
    connect(memo_, &QLineEdit::textEdited, this,
            [this](const QString& t) { edit_->newT->targs[0].memo = t; });
    // This signal also fires while refresh() puts items into the grid; cellChanged() tells the two
    // apart by refreshing_.
    connect(grid_, &QTableWidget::cellChanged, this, &MakeDepositsWindow::cellChanged);
    connectSpecial();
    connect(payments_, &QPushButton::clicked, this, [this] { choosePayments(true); });
    connect(saveClose_, &QPushButton::clicked, this, [this] {
        if (save())
            close();
    });
    // A fresh deposit is loaded only if the present one was saved, and its payments are then
    // offered without a warning when there are none.
    connect(saveNew_, &QPushButton::clicked, this, [this] {
        if (save() && load(0))
            choosePayments(false);
    });
    connect(cancel_, &QPushButton::clicked, this, [this] { close(); });
}

// The cash-back and card-fee fields write their special line as they are left.
void MakeDepositsWindow::connectSpecial() {
    // Account and memo are copied along with the amount, so DepositSetCashBackLine() finds all
    // three up to date in the transaction. The account from the preferences, or 0 without
    // preferences, is passed beside them.
    connect(cashBack_, &QLineEdit::editingFinished, this, [this] {
        TransType& t = *edit_->newT;
        t.cashBackAmt = typed(cashBack_->text());
        t.cashBackAccnt = ChosenEntry(cashBackAccnt_);
        t.cashBackMemo = cashBackMemo_->text();
        const Prefs* p = PrefGetPref();
        DepositSetCashBackLine(t, p ? p->PDSLCBAccnt() : 0);
        refresh();
    });
    connect(cashBackAccnt_, &QComboBox::currentIndexChanged, this, [this] {
        TransType& t = *edit_->newT;
        t.cashBackAccnt = ChosenEntry(cashBackAccnt_);
        // Index 0 is the deposit itself, so 0 can mean that there is no cash-back line. The choice
        // is then kept only in cashBackAccnt until an amount is entered.
        if (const int16_t at = DepositGetLCBTarg(t))
            t.targs[size_t(at)].accnt = t.cashBackAccnt;
    });
    // A memo changes no totals, so it is written to the transaction and to an existing line
    // without a refresh().
    connect(cashBackMemo_, &QLineEdit::editingFinished, this, [this] {
        TransType& t = *edit_->newT;
        t.cashBackMemo = cashBackMemo_->text();
        if (const int16_t at = DepositGetLCBTarg(t))
            t.targs[size_t(at)].memo = t.cashBackMemo;
    });
    // Works like the cash-back amount: bank total, fee account and memo are stored first, then the
    // fee line is set from them and the window is retotaled.
    connect(bankTotal_, &QLineEdit::editingFinished, this, [this] {
        TransType& t = *edit_->newT;
        t.netDeposit = typed(bankTotal_->text());
        t.ccFeeAccnt = ChosenEntry(feeAccnt_);
        t.ccFeeMemo = feeMemo_->text();
        const Prefs* p = PrefGetPref();
        DepositSetFeesLine(t, p ? p->PDSCCFeesAccnt() : 0);
        refresh();
    });
    // As with cash back, the choice is always kept in the transaction and is copied to the fee
    // line only if there is one.
    connect(feeAccnt_, &QComboBox::currentIndexChanged, this, [this] {
        TransType& t = *edit_->newT;
        t.ccFeeAccnt = ChosenEntry(feeAccnt_);
        if (const int16_t at = DepositGetCCFeesTarg(t))
            t.targs[size_t(at)].accnt = t.ccFeeAccnt;
    });
    connect(feeMemo_, &QLineEdit::editingFinished, this, [this] {
        TransType& t = *edit_->newT;
        t.ccFeeMemo = feeMemo_->text();
        if (const int16_t at = DepositGetCCFeesTarg(t))
            t.targs[size_t(at)].memo = t.ccFeeMemo;
    });
}

bool MakeDepositsWindow::load(uint32_t masterRecNum) {
    // The new edit is filled on the side and replaces edit_ only after DepositLoad() succeeds, so
    // a failed load leaves the deposit in the window untouched.
    std::shared_ptr<TEditType> edit = NewTEditType();
    edit->connection = connection_;
    if (!DepositLoad(*connection_, *edit, masterRecNum, &showFees_))
        return false;
    edit_ = edit;
    TransType& t = *edit_->newT;
    // findData() is below 0 when the account is not among those offered. The replacement is the
    // default from the preferences, else the first real account; that is item 1, as item 0 is the
    // empty one, and a count of 1 means there are no accounts at all.
    if (t.targs[0].accnt == 0 || depositTo_->findData(int(t.targs[0].accnt)) < 0) {
        if (const Prefs* p = PrefGetPref(); p && p->defaultDepositAccnt() != 0)
            t.targs[0].accnt = p->defaultDepositAccnt();
        else if (depositTo_->count() > 1)
            t.targs[0].accnt = int16_t(depositTo_->itemData(1).toInt());
    }
    // The old copy gets the same account, so a default filled in here does not make the two copies
    // differ. The lastTarg test ensures that the old copy has an entry 0.
    if (edit_->oldT && edit_->oldT->lastTarg >= 0)
        edit_->oldT->targs[0].accnt = t.targs[0].accnt;
    refresh();
    return true;
}

void MakeDepositsWindow::refreshSpecial() {
    const TransType& t = *edit_->newT;
    // Fees are shown if a fee line exists, or if there is at least one row and all payment methods
    // are card methods. A deposit with no rows therefore shows the cash-back group.
    showFees_ = DepositGetCCFeesTarg(t) > 0 || (DepositRowCount(t) > 0 && AllCCPayMethods(t));
    feesGroup_->setVisible(showFees_);
    cashBackGroup_->setVisible(!showFees_);
    ShowChoice(cashBackAccnt_, t.cashBackAccnt);
    cashBackMemo_->setText(t.cashBackMemo);
    cashBack_->setText(money(t.cashBackAmt));
    bankTotal_->setText(money(t.netDeposit));
    fee_->setText(money(t.ccFeeAmt));
    ShowChoice(feeAccnt_, t.ccFeeAccnt);
    feeMemo_->setText(t.ccFeeMemo);
}

void MakeDepositsWindow::refresh() {
    // Held until the end, because every setItem() below fires cellChanged, which would otherwise
    // take the redraw for typing and call refresh() again.
    refreshing_ = true;
    TransType& t = *edit_->newT;
    // Must come before the drawing, since the subtotal and total shown below are read from the
    // transaction.
    DepositRetotal(t);
    ShowChoice(depositTo_, t.targs[0].accnt);
    date_->setDateType(t.date);
    memo_->setText(t.targs[0].memo);
    const int rows = DepositRowCount(t);
    // The extra row at the bottom is blank and takes a new line. With 3 lines the grid has 4 rows,
    // and row 3 is the blank one.
    grid_->setRowCount(rows + 1);
    for (int r = 0; r <= rows; ++r) {
        const bool line = r < rows;
        const Target blank;
        // Grid row r belongs to targs[r + 1], because entry 0 is the deposit itself: row 0 shows
        // targs[1].
        const Target& l = line ? t.targs[size_t(r + 1)] : blank;
        // A line that comes from a payment keeps its name, account, method and amount locked; only
        // memo and number can be changed.
        const bool fromPayment = line && DepositPaymentLineOf(l) != 0;
        grid_->setItem(r, kName, cell(EntryName(kNamesListID, l.name), !fromPayment));
        grid_->setItem(r, kAccnt, cell(EntryName(kAccntsListID, l.accnt), !fromPayment));
        grid_->setItem(r, kMemo, cell(l.memo, true));
        grid_->setItem(r, kNumber, cell(l.document, true));
        grid_->setItem(r, kMethod, cell(EntryName(kPayMethodsListID, l.payMeth), !fromPayment));
        // Lines are stored with the opposite sign of the deposit, so a stored -50.00 shows as
        // 50.00.
        grid_->setItem(r, kAmount, cell(line ? money(-l.amount) : QString(), !fromPayment, true));
    }
    subtotal_->setText(money(t.depositSubtotal));
    total_->setText(money(t.targs[0].amount));
    refreshSpecial();
    refreshing_ = false;
}

void MakeDepositsWindow::cellChanged(int row, int column) {
    if (refreshing_ || row < 0)
        return;
    TransType& t = *edit_->newT;
    const int rows = DepositRowCount(t);
    const QString text = grid_->item(row, column)->text();
    if (row >= rows) {
        // A typed line: it is added before the special line.
        if (text.trimmed().isEmpty())
            return;
        // A special line has to stay behind the ordinary ones. With lines at 1 to 3 and a fee at
        // 4, the new line goes in at 4 and the fee moves to 5; with no special line, lastTarg is 3
        // and the new line is again 4. Either way it matches grid row 3.
        const int16_t special = std::max(DepositGetLCBTarg(t), DepositGetCCFeesTarg(t));
        const int16_t at = special > 0 ? special : int16_t(t.lastTarg + 1);
        // If no line can be added, the redraw clears the typed text again.
        if (!t.InsertTargs(at, 1)) {
            refresh();
            return;
        }
    }
    // Taken only after InsertTargs(), which changes what stands at each index.
    Target& l = t.targs[size_t(row + 1)];
    // The change is tried on this copy, with the amount in the sign the user sees, so the line
    // itself stays as it was if the check fails.
    DepositRowValue v{l.name, l.accnt, l.payMeth, -l.amount};
    switch (column) {
    // Memo and number are stored at once and skip DepositCheckRow().
    case kMemo:
        l.memo = text;
        refresh();
        return;
    case kNumber:
        l.document = text;
        refresh();
        return;
    case kName:
        // Unknown text (-1) and blank text (0) both go into the check as 0, no entry.
        v.name = std::max<int16_t>(listEntry(kNamesListID, text), 0);
        break;
    case kAccnt:
        v.accnt = std::max<int16_t>(listEntry(kAccntsListID, text), 0);
        break;
    case kMethod:
        v.payMeth = std::max<int16_t>(listEntry(kPayMethodsListID, text), 0);
        break;
    case kAmount:
        v.amount = typed(text);
        break;
    default:
        return;
    }
    // The check takes the grid row, counted from 0, while DeleteTargs() takes the line's index,
    // which is one higher.
    if (const int16_t warning = DepositCheckRow(*connection_, t, int16_t(row), v)) {
        WarnMsg(2000, warning);
        // Takes back the line inserted above, so a refused entry leaves no blank line behind. For
        // an existing line the redraw alone restores the old text.
        if (row >= rows)
            t.DeleteTargs(int16_t(row + 1), 1);
        refresh();
        return;
    }
    l.name = v.name;
    l.accnt = v.accnt;
    l.payMeth = v.payMeth;
    // Turns the sign back for storing: a typed 50.00 becomes -50.00. An empty amount is not
    // negated but ends up as a zero dollar amount.
    l.amount = v.amount.IsEmpty() ? BalType(DollarType()) : -v.amount;
    if (l.amount.IsEmpty())
        l.amount.SetZeroDollar();
    refresh();
}

void MakeDepositsWindow::depositToChosen() {
    const int16_t accnt = ChosenEntry(depositTo_);
    if (const int16_t warning = DepositCheckToAccnt(*connection_, accnt)) {
        WarnMsg(2000, warning);
        // The box already shows the refused account; the redraw sets it back to the one still in
        // targs[0].
        refresh();
        return;
    }
    edit_->newT->targs[0].accnt = accnt;
}

void MakeDepositsWindow::choosePayments(bool warnWhenEmpty) {
    // Payments deleted in the meantime leave first, so the list is built from a deposit that holds
    // only existing ones.
    DepositDropVanishedPayments(*connection_, *edit_->newT);
    // The dialog is passed in as a callback, so DepositGetTxList() decides whether to run it. The
    // redraw follows whatever the outcome.
    DepositGetTxList(*connection_, *edit_, warnWhenEmpty,
                     [this](SelPayToDep& sel) { return PayToDepRunDialog(sel, widget()); });
    refresh();
}

// Wraps saveNow() so that saving_ is lowered again on each of its return paths.
bool MakeDepositsWindow::save() {
    saving_ = true;
    const bool saved = saveNow();
    saving_ = false;
    return saved;
}

bool MakeDepositsWindow::saveNow() {
    // Read again from the field, since a save can start before the date field has reported the end
    // of editing.
    const DateType d = DateExt::dateType(date_->date());
    if (d.Get() != 0)
        edit_->newT->date = d;
    DepositDropVanishedPayments(*connection_, *edit_->newT);
    // Retotaling comes last because dropping payments and stripping lines both change what there
    // is to add up.
    TEditStripTargs(*edit_->newT);
    DepositRetotal(*edit_->newT);
    // With no entry beyond targs[0] nothing is stored, and the result is still true, so Save &
    // Close closes the window and Save & New goes on.
    if (edit_->newT->lastTarg < 1)
        return true;
    // DepositSave() runs only after validation passes, and any result but 0 is a failure. The
    // redraw then shows the deposit as the steps above left it.
    if (!DepositValidate(*connection_, *edit_) || DepositSave(*connection_, *edit_) != 0) {
        refresh();
        return false;
    }
    return true;
}

int8_t MakeDepositsWindow::validateMenuCommand(int32_t tag) const {
    // Memorize is enabled even for a deposit with payments; memorize() refuses that case with a
    // warning.
    if (tag == kMemorizeCommand)
        return 1;
    for (int32_t print : kPrintCommands)
        if (tag == print)
            return depositPrinting().run && (tag != 852 || PrintEngineView::HasMailHandOff()) ? 1 : -1;
    return 0;
}

bool MakeDepositsWindow::handleMenuCommand(int32_t tag) {
    // A disabled command counts as handled, so it stops here and does not reach the default
    // procedure.
    if (validateMenuCommand(tag) < 0)
        return true;
    if (std::find(std::begin(kPrintCommands), std::end(kPrintCommands), tag) != std::end(kPrintCommands)) {
        bool openPayments = false;
        // The print code can ask for the payments dialog through the flag; it is opened only after
        // run() has returned.
        depositPrinting().run(*edit_->newT, tag, window(), &openPayments);
        if (openPayments)
            choosePayments(false);
        return true;
    }
    if (tag != kMemorizeCommand)
        return false;
    memorize();
    return true;
}

// A deposit of waiting payments is not memorized: the payments can be deposited only once.
void MakeDepositsWindow::memorize() {
    // Payments that no longer exist are dropped first, so they cannot be the reason for the
    // refusal below.
    DepositDropVanishedPayments(*connection_, *edit_->newT);
    if (DepositHasPayments(*connection_, *edit_->newT)) {
        WarnMsg(2000, kWarnDepMemorize);
        return;
    }
    TEditMemorizeTrans(*edit_);
}

void InstallPaymentWindows() {
    SalesHookTable& hooks = SalesHooks();
    // Gives the engine a way in without knowing the window class. The result is null when no
    // window could be opened or its deposit could not be loaded.
    hooks.editDeposit = [](std::shared_ptr<TEditType> edit, uint32_t masterRecNum) -> TFWindowRef {
        MakeDepositsWindow* w = MakeDepositsWindow::editDeposit(std::move(edit), masterRecNum);
        return w ? w->window() : nullptr;
    };
    hooks.depositHasPayments = [](const TransType& trans) {
        // Uses a connection of its own, because the question can come while no deposit window is
        // open. Without a connection the answer is false.
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        return connection && DepositHasPayments(*connection, trans);
    };
}
