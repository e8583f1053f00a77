/*
 * Runs the single window that records or edits a customer payment. The pay_ state holds the
 * payment and its invoice rows; edits go into it through handlers and the AppPay functions, and
 * the refresh methods copy it back to the widgets. load() starts pay_ over for a new or recorded
 * payment and must succeed before the window is shown, while save() checks and stores it. The
 * refreshing_ flag keeps widget updates from being taken for user edits, and saving_ and
 * generation_ keep store notices from rebuilding the window at the wrong time.
 */
#include "sales/ui/ReceivePaymentsWindow.h"

#include "app/MenuCommands.h"
#include "core/AmountText.h"
#include "core/CarbonResourceMgr.h"
#include "core/DateExt.h"
#include "core/Messages.h"
#include "core/NotificationBus.h"
#include "kit/TFAttachedWindow.h"
#include "kit/TFDateField.h"
#include "lists/EdList.h"
#include "lists/EdListDocument.h"
#include "lists/EdListTypes.h"
#include "prefs/Prefs.h"
#include "records/AccountRecords.h"
#include "records/ListRecords.h"
#include "records/SpecialAccounts.h"
#include "sales/PaymentDiscount.h"
#include "sales/PaymentRecord.h"
#include "sales/ui/ListChoices.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/TransEdit.h"
#include "transactions/TransIO.h"
#include "transactions/TransLists.h"
#include "transactions/TransServices.h"
#include "transactions/TransType.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace {

const QString kNibName = QStringLiteral("ReceivePaymentsWindow");
// Title strings are fetched with GetIndNSString by list number and entry; the two entries below
// separate a new payment from a recorded one.
constexpr int16_t kTitles = 4500;
constexpr int16_t kNewTitle = 24;
constexpr int16_t kRecordedTitle = 25;
constexpr int16_t kPaymentView = 7;
constexpr int16_t kInvoiceView = 4;
constexpr int32_t kOpenFromList = 132;
constexpr int16_t kNothingToPrint = 254;
constexpr uint8_t kUndepositedKind = 5;

// The order is the grid's column order and must match the header labels in build(). kColumns comes
// last so that it equals the number of columns, 10 here.
enum Column { kPaid, kDate, kType, kNumber, kJob, kTotal, kDiscDate, kDue, kPayment, kDisc, kColumns };

// A QPointer goes null by itself when the controller is destroyed, so a closed and deleted window
// cannot be handed out again.
QPointer<ReceivePaymentsWindow>& current() {
    static QPointer<ReceivePaymentsWindow> window;
    return window;
}

// An empty amount shows as a blank cell, which typedMoney() reads back as zero.
QString money(const BalType& amount) {
    return amount.IsEmpty() ? QString() : Money2NSString(amount, 0);
}

QString dateText(DateType date) {
    return date.Get() != 0 ? DateToNSString(date) : QString();
}

// Leaves out the editable flag, so the user can select the cell but not type in it. The Payment
// column uses a plain item instead, and the first column a checkable one.
QTableWidgetItem* fixed(const QString& text, bool right = false) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setTextAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    return item;
}

using salesui::ChosenEntry;
using salesui::FillChoice;
using salesui::ShowChoice;

// Blank or all-space text counts as zero dollars, so clearing a payment cell or the amount field
// means "nothing paid" and no empty text reaches NSString2Bal.
BalType typedMoney(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        BalType z;
        z.SetZeroDollar();
        return z;
    }
    return NSString2Bal(t);
}

} // namespace

// A window that is closed but not yet destroyed still sits in current(), hence the extra
// isClosed() test.
ReceivePaymentsWindow* ReceivePaymentsWindow::openWindow() {
    ReceivePaymentsWindow* w = current().data();
    return w && !w->isClosed() ? w : nullptr;
}

// Reuses the open window if there is one, after saving its changes. Returns nullptr when the
// payment could not be loaded; a window made only for this call is closed again in that case.
ReceivePaymentsWindow* ReceivePaymentsWindow::open(std::shared_ptr<TEditType>, uint32_t masterRecNum) {
    ReceivePaymentsWindow* w = openWindow();
    const bool made = !w;
    if (made) {
        w = new ReceivePaymentsWindow();
        // No caller here keeps ownership of the new controller, so it is told to release itself
        // when its window closes.
        w->setReleasedWhenClosed(true);
    } else if (w->pay_.isDirty && !w->save()) {
        // The changed payment could not be saved, so it stays on screen for the user to finish.
        // The window returned then still shows that payment, not masterRecNum.
        w->showWindow();
        return w;
    }
    if (!w->load(masterRecNum)) {
        if (made)
            w->close();
        return nullptr;
    }
    w->showWindow();
    if (made)
        NoteOpenedController(w);
    return w;
}

ReceivePaymentsWindow::ReceivePaymentsWindow()
    : TFRegisteredWindowController(std::make_unique<QWidget>(), kNibName),
      connection_(store::TFCoreDataAccessHelper::newEditConnectionWithRetainedObjects()) {
    // The order matters: pay_ is initialized before build() wires the widgets to it, and notices
    // are observed last, when there are widgets to refresh.
    current() = this;
    AppPayInit(pay_);
    build();
    observeChanges();
}

// Both the observers and pay_.refresh hold lambdas that capture this, so they are dropped before
// the members go away.
ReceivePaymentsWindow::~ReceivePaymentsWindow() {
    for (uint64_t t : observers_)
        NotificationCenter::defaultCenter().removeObserver(t);
    pay_.refresh = nullptr;
}

// List changes only need the combo boxes refilled, while changes to transactions or their links
// can also alter what is owed, so those ask for the rows too.
void ReceivePaymentsWindow::observeChanges() {
    NotificationCenter& center = NotificationCenter::defaultCenter();
    observers_.push_back(
        center.addObserver(NOTIFY_EDLISTCHANGED, [this](const TFNotice&) { rebuildLater(false); }));
    for (QStringView name :
         {NOTIFY_TRANSADDED, NOTIFY_TRANSDELETED, NOTIFY_TRANSCHANGED, NOTIFY_TRANSLINKCHANGED})
        observers_.push_back(center.addObserver(name, [this](const TFNotice&) { rebuildLater(true); }));
}

// Puts the rebuild off to the event loop and merges a burst of notices into one. Each call raises
// generation_, and a queued call runs only if its number is still the latest: after three notices
// numbered 5, 6 and 7, only 7 does the work.
void ReceivePaymentsWindow::rebuildLater(bool rows) {
    if (saving_ || pay_.deaf)
        return;
    // Kept across merged calls, so a list notice arriving after a transaction notice does not
    // cancel the request for new rows.
    rowsPending_ = rowsPending_ || rows;
    const uint64_t mine = ++generation_;
    // Passing this as the context object makes Qt drop the call if the window is destroyed first.
    QTimer::singleShot(0, this, [this, mine] {
        if (mine != generation_ || saving_ || isClosed())
            return;
        // Read and cleared in one step, so notices that arrive during the rebuild start a fresh
        // request.
        const bool rows = std::exchange(rowsPending_, false);
        // The recorded payment shown was deleted elsewhere: the user is told and a new payment starts.
        const uint32_t shown = pay_.isNew || !pay_.edit || !pay_.edit->newT ? 0 : pay_.edit->newT->readRecNum;
        // A new payment has shown as 0 and skips this lookup, since it has no record that could
        // have disappeared.
        Master master;
        if (shown != 0 && !MasterForRecNum(*connection_, shown, master, true)) {
            TransServices().presentError(
                QStringLiteral("The payment no longer exists. Another user may have deleted it."));
            pay_.isDirty = false;
            load(0);
            return;
        }
        fillChoices();
        // Rows the user is working on stay as typed; an untouched payment shows the store's rows.
        if (rows && !pay_.isDirty && pay_.name != 0)
            AppPayInitList(pay_, *connection_);
        refreshAll();
    });
}

void ReceivePaymentsWindow::buildHeader(QWidget* window, QVBoxLayout* layout) {
    title_ = new QLabel(window);
    title_->setObjectName(QStringLiteral("title"));
    QFont big = title_->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    title_->setFont(big);
    layout->addWidget(title_);
    auto* header = new QGridLayout();
    layout->addLayout(header);
    customer_ = new QComboBox(window);
    customer_->setObjectName(QStringLiteral("customer"));
    accntLabel_ = new QLabel(QStringLiteral("A/R Account"), window);
    accnt_ = new QComboBox(window);
    accnt_->setObjectName(QStringLiteral("arAccount"));
    amount_ = new QLineEdit(window);
    amount_->setObjectName(QStringLiteral("amount"));
    amount_->setAlignment(Qt::AlignRight);
    date_ = new TFDateField(window);
    date_->setObjectName(QStringLiteral("date"));
    method_ = new QComboBox(window);
    method_->setObjectName(QStringLiteral("payMethod"));
    number_ = new QLineEdit(window);
    number_->setObjectName(QStringLiteral("payNumber"));
    memo_ = new QLineEdit(window);
    memo_->setObjectName(QStringLiteral("memo"));
    balance_ = new QLabel(window);
    balance_->setObjectName(QStringLiteral("customerBalance"));
    header->addWidget(new QLabel(QStringLiteral("Received From"), window), 0, 0);
    header->addWidget(customer_, 0, 1);
    header->addWidget(new QLabel(QStringLiteral("Customer Balance"), window), 0, 2);
    header->addWidget(balance_, 0, 3);
    header->addWidget(accntLabel_, 1, 0);
    header->addWidget(accnt_, 1, 1);
    header->addWidget(new QLabel(QStringLiteral("Amount"), window), 2, 0);
    header->addWidget(amount_, 2, 1);
    header->addWidget(new QLabel(QStringLiteral("Date"), window), 2, 2);
    header->addWidget(date_, 2, 3);
    header->addWidget(new QLabel(QStringLiteral("Pmt. Method"), window), 3, 0);
    header->addWidget(method_, 3, 1);
    header->addWidget(new QLabel(QStringLiteral("Check #"), window), 3, 2);
    header->addWidget(number_, 3, 3);
    header->addWidget(new QLabel(QStringLiteral("Memo"), window), 4, 0);
    header->addWidget(memo_, 4, 1, 1, 3);
    header->setColumnStretch(1, 2);
    header->setColumnStretch(3, 1);
}

void ReceivePaymentsWindow::buildFooter(QWidget* window, QVBoxLayout* layout) {
    auto* row = new QHBoxLayout();
    layout->addLayout(row);
    autoApply_ = new QPushButton(window);
    autoApply_->setObjectName(QStringLiteral("autoApply"));
    discount_ = new QPushButton(QStringLiteral("Discount && Credits..."), window);
    discount_->setObjectName(QStringLiteral("discount"));
    creditMemo_ = new QPushButton(QStringLiteral("Print Credit Memo"), window);
    creditMemo_->setObjectName(QStringLiteral("printCreditMemo"));
    totals_ = new QLabel(window);
    totals_->setObjectName(QStringLiteral("gridTotals"));
    row->addWidget(autoApply_);
    row->addWidget(discount_);
    row->addWidget(creditMemo_);
    row->addStretch(1);
    row->addWidget(new QLabel(QStringLiteral("Totals"), window));
    row->addWidget(totals_);

    auto* amounts = new QGridLayout();
    layout->addLayout(amounts);
    credits_ = new QLabel(window);
    credits_->setObjectName(QStringLiteral("existingCredits"));
    applyCredits_ = new QCheckBox(QStringLiteral("Apply existing credits?"), window);
    applyCredits_->setObjectName(QStringLiteral("applyCredits"));
    toApply_ = new QLabel(window);
    toApply_->setObjectName(QStringLiteral("toApply"));
    unapplied_ = new QLabel(window);
    unapplied_->setObjectName(QStringLiteral("unapplied"));
    undeposited_ = new QRadioButton(QStringLiteral("Group with other undeposited funds"), window);
    undeposited_->setObjectName(QStringLiteral("groupUndeposited"));
    depositTo_ = new QRadioButton(QStringLiteral("Deposit To"), window);
    depositTo_->setObjectName(QStringLiteral("depositTo"));
    // The group makes the two buttons exclusive, so one toggled handler on the first is enough to
    // follow both.
    auto* group = new QButtonGroup(window);
    group->addButton(undeposited_);
    group->addButton(depositTo_);
    depositAccnt_ = new QComboBox(window);
    depositAccnt_->setObjectName(QStringLiteral("depositAccount"));
    amounts->addWidget(undeposited_, 0, 0);
    amounts->addWidget(depositTo_, 1, 0);
    amounts->addWidget(depositAccnt_, 1, 1);
    amounts->addWidget(new QLabel(QStringLiteral("Existing Credits"), window), 0, 2);
    amounts->addWidget(credits_, 0, 3);
    amounts->addWidget(applyCredits_, 1, 2, 1, 2);
    amounts->addWidget(new QLabel(QStringLiteral("Amount to Apply"), window), 2, 2);
    amounts->addWidget(toApply_, 2, 3);
    amounts->addWidget(new QLabel(QStringLiteral("Unapplied Amount"), window), 3, 2);
    amounts->addWidget(unapplied_, 3, 3);
    amounts->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout();
    layout->addLayout(buttons);
    saveClose_ = new QPushButton(QStringLiteral("Save && Close"), window);
    saveClose_->setObjectName(QStringLiteral("saveClose"));
    saveNew_ = new QPushButton(QStringLiteral("Save && New"), window);
    saveNew_->setObjectName(QStringLiteral("saveNew"));
    cancel_ = new QPushButton(QStringLiteral("Cancel"), window);
    cancel_->setObjectName(QStringLiteral("cancel"));
    // Keeps Return, pressed to finish a field, from also clicking one of these buttons where the
    // window acts as a dialog.
    for (QPushButton* b : {autoApply_, discount_, creditMemo_, saveClose_, saveNew_, cancel_})
        b->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(saveClose_);
    buttons->addWidget(saveNew_);
    buttons->addWidget(cancel_);
}

void ReceivePaymentsWindow::build() {
    QWidget* window = widget();
    window->setObjectName(QStringLiteral("receivePaymentsWindow"));
    window->resize(900, 600);
    auto* layout = new QVBoxLayout(window);
    buildHeader(window, layout);
    grid_ = new QTableWidget(0, kColumns, window);
    grid_->setObjectName(QStringLiteral("invoices"));
    grid_->setHorizontalHeaderLabels({QString::fromUtf8("\u2713"), QStringLiteral("Date"),
                                      QStringLiteral("Type"), QStringLiteral("Number"),
                                      QStringLiteral("Customer:Job"), QStringLiteral("Orig. Amt."),
                                      QStringLiteral("Disc. Date"), QStringLiteral("Amt. Due"),
                                      QStringLiteral("Payment"), QStringLiteral("Disc.")});
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grid_->horizontalHeader()->setSectionResizeMode(kJob, QHeaderView::Stretch);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(grid_, 1);
    buildFooter(window, layout);
    // The combo boxes are filled before their signals are connected, so this first fill does not
    // run the handlers below.
    fillChoices();

    // Lets the AppPay functions ask for a redraw when they change pay_ on their own.
    pay_.refresh = [this](int16_t object) { refreshObject(object); };
    connect(customer_, &QComboBox::currentIndexChanged, this, [this] { customerChosen(); });
    connect(accnt_, &QComboBox::currentIndexChanged, this, [this] {
        pay_.accnt = ChosenEntry(accnt_);
        pay_.isDirty = true;
        // The rows depend on the A/R account. The flag is set before AppPayInitList and tells it
        // whether the account differs from the one the payment was loaded with.
        pay_.forceNewList = pay_.accnt != pay_.origAccnt;
        AppPayInitList(pay_, *connection_);
        refreshAll();
    });
    connect(amount_, &QLineEdit::editingFinished, this, [this] { amountExited(); });
    connect(date_, &QLineEdit::editingFinished, this, [this] { dateExited(); });
    connect(method_, &QComboBox::currentIndexChanged, this, [this] {
        pay_.payMethod = ChosenEntry(method_);
        pay_.isDirty = true;
    });
    // textEdited fires for typing only, not for setText(), so refreshAll() can fill this field and
    // the memo without marking the payment as changed.
    connect(number_, &QLineEdit::textEdited, this, [this](const QString& t) {
        pay_.payNumber = t;
        pay_.isDirty = true;
    });
    connect(memo_, &QLineEdit::textEdited, this, [this](const QString& t) {
        pay_.memo = t;
        pay_.isDirty = true;
    });
    // toggled also fires when refreshAll() sets the box, so the refreshing_ test is what limits
    // this to clicks by the user.
    connect(applyCredits_, &QCheckBox::toggled, this, [this](bool on) {
        if (refreshing_)
            return;
        AppPaySetApplyCredits(pay_, on);
        refreshAll();
    });
    connect(undeposited_, &QRadioButton::toggled, this, [this](bool on) {
        if (refreshing_)
            return;
        // depositType is true for a chosen deposit account and false for undeposited funds, the
        // reverse of this button. The choice is also stored in the preferences, where load() picks
        // it up for the next new payment.
        pay_.depositType = !on;
        pay_.isDirty = true;
        depositAccnt_->setEnabled(!on);
        if (Prefs* p = PrefGetPref())
            p->setRecPmtsDepositType(uint8_t(pay_.depositType ? 1 : 0));
    });
    connect(depositAccnt_, &QComboBox::currentIndexChanged, this, [this] {
        const int16_t accnt = ChosenEntry(depositAccnt_);
        // A nonzero result is the number of the warning to show. The combo box then goes back to
        // the account still held in pay_, and neither pay_ nor the preference changes.
        if (const int16_t warning = AppPayCheckDepositAccnt(*connection_, accnt)) {
            WarnMsg(2000, warning);
            ShowChoice(depositAccnt_, pay_.depositAccnt);
            return;
        }
        pay_.depositAccnt = accnt;
        pay_.isDirty = true;
        if (Prefs* p = PrefGetPref())
            p->setDefaultDepositAccnt(accnt);
    });
    connect(grid_, &QTableWidget::cellChanged, this, &ReceivePaymentsWindow::cellChanged);
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { rowOpened(row); });
    // With no current row the button stays enabled, because currentRow() can fall back on the
    // first ticked row. On a real row it is enabled for just two kinds of view.
    connect(grid_, &QTableWidget::currentCellChanged, this, [this](int row) {
        const bool charge = row >= 0 && size_t(row) < pay_.invoices.size();
        discount_->setEnabled(!charge || pay_.invoices[size_t(row)].view == kInvoiceView ||
                              pay_.invoices[size_t(row)].view == 25);
    });
    connect(autoApply_, &QPushButton::clicked, this, [this] {
        AppPayAutoApplyButton(pay_);
        refreshAll();
    });
    connect(discount_, &QPushButton::clicked, this, [this] { discountClicked(); });
    connect(creditMemo_, &QPushButton::clicked, this, [this] { printCreditMemo(); });
    // save() returns true for an unchanged payment too, so this closes the window without storing
    // anything in that case.
    connect(saveClose_, &QPushButton::clicked, this, [this] {
        if (save())
            close();
    });
    connect(saveNew_, &QPushButton::clicked, this, [this] {
        if (save())
            load(0);
    });
    connect(cancel_, &QPushButton::clicked, this, [this] {
        pay_.isDirty = false;
        close();
    });
}

void ReceivePaymentsWindow::fillChoices() {
    // Only top-level customers are offered, as n.parent must be 0; jobs appear in the grid's
    // Customer:Job column instead.
    FillChoice<Name>(
        customer_, kNamesListID, [](const Name& n) { return n.type == 0 && n.parent == 0; }, true);
    FillChoice<Accnt>(accnt_, kAccntsListID, [](const Accnt& a) { return a.type == 1; });
    FillChoice<PayMeth>(
        method_, kPayMethodsListID, [](const PayMeth&) { return true; }, true);
    // The undeposited funds account is left out of the deposit list because it has its own radio
    // button. Type 1 is left out as well, being the type that fills the A/R combo box above.
    const int16_t funds = int16_t(SpecialAccntExists(*connection_, kUndepositedKind));
    FillChoice<Accnt>(
        depositAccnt_, kAccntsListID,
        [funds](const Accnt& a) { return a.recNum != funds && a.type != 1 && a.type <= 2; }, true);
    // With a single A/R account there is nothing to choose, so the combo box and its label are
    // hidden.
    const bool several = accnt_->count() > 1;
    accnt_->setVisible(several);
    accntLabel_->setVisible(several);
}

// Loads a recorded payment, or starts a new one for customer when masterRecNum is 0. Returns false
// when the edit buffer or the invoice rows cannot be filled.
bool ReceivePaymentsWindow::load(uint32_t masterRecNum, int16_t customer) {
    // Read before AppPayInit() starts pay_ over. A new payment takes them on, so payments entered
    // one after another keep the same date and A/R account.
    const DateType keptDate = pay_.date;
    const int16_t keptAccnt = pay_.accnt;
    AppPayInit(pay_);
    pay_.refresh = [this](int16_t object) { refreshObject(object); };
    std::shared_ptr<TEditType> edit = NewTEditType();
    edit->view = kPaymentView;
    edit->connection = connection_;
    pay_.edit = edit;
    fillChoices();
    const Prefs* prefs = PrefGetPref();
    const int16_t funds = int16_t(SpecialAccntExists(*connection_, kUndepositedKind));
    if (masterRecNum != 0) {
        if (!FillTEditBuffer(*connection_, masterRecNum, *edit, 1, false))
            return false;
        const TransType& t = *edit->newT;
        const Target& source = t.targs[0];
        pay_.isNew = false;
        // The first target normally carries the deposit side, which leaves the A/R account in
        // targs[1]. If the first target is a discount, or is the only one (lastTarg below 1), its
        // own account is taken.
        pay_.accnt = source.isDiscount || t.lastTarg < 1 ? source.accnt : t.targs[1].accnt;
        pay_.date = t.date;
        pay_.name = pay_.origName = source.name;
        // A discount in the first target is not money received, so the amount starts at zero.
        pay_.amountRecvd = source.isDiscount ? typedMoney(QString()) : source.amount;
        pay_.memo = source.memo;
        pay_.payMethod = source.payMeth;
        pay_.payNumber = source.document;
        // Anything other than the undeposited funds account counts as a direct deposit. For
        // undeposited funds the combo box still gets the preferred account, ready if the user
        // switches over.
        pay_.depositType = source.accnt != funds;
        pay_.depositAccnt = pay_.depositType ? source.accnt : (prefs ? prefs->defaultDepositAccnt() : 0);
    } else {
        if (!FillTEditBuffer(*connection_, 0, *edit, 0, false))
            return false;
        pay_.isNew = true;
        pay_.date = keptDate.Get() != 0 ? keptDate : GetSystemDate();
        int32_t first = 0;
        // Supplies the first A/R account for a new payment when no earlier account was kept.
        AccntTypeHasMult(*connection_, 1, 0, &first, false);
        pay_.accnt = keptAccnt != 0 ? keptAccnt : int16_t(first);
        pay_.name = pay_.origName = customer;
        pay_.depositType = prefs && prefs->recPmtsDepositType() != 0;
        pay_.depositAccnt = prefs ? prefs->defaultDepositAccnt() : 0;
    }
    // The starting point that the A/R account handler compares against to set forceNewList.
    pay_.origAccnt = pay_.accnt;
    if (pay_.name != 0 && !AppPayInitList(pay_, *connection_))
        return false;
    // Follows the row listing, as the discount check works on the rows and the payment date.
    AppPayCheckDiscounts(pay_);
    pay_.applyShowing = IsZero(pay_.totPayments);
    // Cleared after the setup calls, so a payment just loaded does not count as edited.
    pay_.isDirty = false;
    refreshAll();
    return true;
}

// Called through pay_.refresh. A request made while widgets are being filled is ignored, since
// that fill already reads pay_.
void ReceivePaymentsWindow::refreshObject(int16_t object) {
    if (refreshing_)
        return;
    if (object == kAppPayGridObj)
        refreshRows();
    else
        refreshTotals();
}

// Copies all of pay_ to the widgets. It leaves refreshing_ false instead of restoring it, so it
// must not be called from within refreshRows() or refreshTotals().
void ReceivePaymentsWindow::refreshAll() {
    refreshing_ = true;
    widget()->setWindowTitle(GetIndNSString(kTitles, pay_.isNew ? kNewTitle : kRecordedTitle));
    title_->setText(QStringLiteral("Customer Payment"));
    ShowChoice(customer_, pay_.name);
    ShowChoice(accnt_, pay_.accnt);
    ShowChoice(method_, pay_.payMethod);
    ShowChoice(depositAccnt_, pay_.depositAccnt);
    number_->setText(pay_.payNumber);
    memo_->setText(pay_.memo);
    date_->setDateType(pay_.date);
    undeposited_->setChecked(!pay_.depositType);
    depositTo_->setChecked(pay_.depositType);
    depositAccnt_->setEnabled(pay_.depositType);
    applyCredits_->setChecked(pay_.applyCredits);
    const Name* n = pay_.name ? TransName(*connection_, pay_.name) : nullptr;
    balance_->setText(n && n->endingBal ? money(n->endingBal->bal()) : QString());
    refreshing_ = false;
    refreshRows();
}

// Replaces the grid's items with new ones; the table deletes the old items. The earlier
// refreshing_ value is restored at the end, so the method can run inside another refresh.
void ReceivePaymentsWindow::refreshRows() {
    const bool was = refreshing_;
    refreshing_ = true;
    grid_->setRowCount(int(pay_.invoices.size()));
    for (int r = 0; r < int(pay_.invoices.size()); ++r) {
        const AppPayInvoiceRow& row = pay_.invoices[size_t(r)];
        auto* paid = new QTableWidgetItem();
        paid->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        paid->setCheckState(row.paid ? Qt::Checked : Qt::Unchecked);
        grid_->setItem(r, kPaid, paid);
        grid_->setItem(r, kDate, fixed(dateText(row.date)));
        grid_->setItem(r, kType, fixed(row.transType));
        grid_->setItem(r, kNumber, fixed(row.doc));
        const Name* job = TransName(*connection_, row.name);
        grid_->setItem(r, kJob, fixed(job ? job->name : QString()));
        grid_->setItem(r, kTotal, fixed(money(row.invoiceTotal), true));
        grid_->setItem(r, kDiscDate, fixed(dateText(row.discDate)));
        grid_->setItem(r, kDue, fixed(money(row.amountDue), true));
        auto* payment = new QTableWidgetItem(money(row.payment));
        payment->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid_->setItem(r, kPayment, payment);
        grid_->setItem(r, kDisc, fixed(row.discIndicator));
    }
    refreshing_ = was;
    refreshTotals();
}

// Updates the existing cells in place and creates none, which lets cellChanged() call it while the
// table is still reporting a change to one of them.
void ReceivePaymentsWindow::refreshTotals() {
    const bool was = refreshing_;
    refreshing_ = true;
    amount_->setText(money(pay_.amountRecvd));
    credits_->setText(money(pay_.existingCred));
    toApply_->setText(money(pay_.toApply));
    unapplied_->setText(money(pay_.unapplied));
    totals_->setText(QStringLiteral("%1    %2").arg(money(pay_.totBalance), money(pay_.totPayments)));
    autoApply_->setText(AppPayAutoApplyTitle(pay_));
    // Bounded by both counts, because pay_ may have gained or lost rows since the grid was last
    // built.
    for (int r = 0; r < grid_->rowCount() && r < int(pay_.invoices.size()); ++r) {
        const AppPayInvoiceRow& row = pay_.invoices[size_t(r)];
        if (QTableWidgetItem* paid = grid_->item(r, kPaid))
            paid->setCheckState(row.paid ? Qt::Checked : Qt::Unchecked);
        if (QTableWidgetItem* p = grid_->item(r, kPayment))
            p->setText(money(row.payment));
        if (QTableWidgetItem* d = grid_->item(r, kDue))
            d->setText(money(row.amountDue));
        if (QTableWidgetItem* d = grid_->item(r, kDisc))
            d->setText(row.discIndicator);
    }
    refreshing_ = was;
}

// Compares with origName, so choosing the loaded customer again does nothing. A changed recorded
// payment is saved first, and if that fails the combo box returns to its customer.
void ReceivePaymentsWindow::customerChosen() {
    const int16_t name = ChosenEntry(customer_);
    if (name == pay_.origName)
        return;
    // Another customer always starts a new payment.
    if (pay_.isDirty && !pay_.isNew && !save()) {
        ShowChoice(customer_, pay_.name);
        return;
    }
    load(0, name);
}

void ReceivePaymentsWindow::amountExited() {
    if (refreshing_)
        return;
    BalType amount = typedMoney(amount_->text());
    // A payment cannot be negative, so such input becomes zero.
    if (amount.IsNegative())
        amount.SetZeroDollar();
    // An unchanged amount is only reformatted, so "100" typed over a stored 100.00 leaves the rows
    // alone. Text starting with a minus goes on even if the stored amount is zero: "-5" becomes 0
    // and is set again below.
    if (BalCompare(amount, pay_.amountRecvd) == 0 &&
        !amount_->text().trimmed().startsWith(QLatin1Char('-'))) {
        refreshTotals();
        return;
    }
    AppPaySetAmountReceived(pay_, amount);
    // A zero amount lets the amount be calculated automatically again, while a typed one such as
    // 50.00 turns that off.
    pay_.autoCalculateAmountEnabled = IsZero(pay_.amountRecvd);
    refreshRows();
}

void ReceivePaymentsWindow::dateExited() {
    const DateType date = DateExt::dateType(date_->date());
    // A zero date is not taken over, so pay_.date keeps its last good value.
    if (date.Get() == 0 || date == pay_.date)
        return;
    pay_.date = date;
    pay_.isDirty = true;
    // Discounts depend on the payment date, so they are checked again before the rows are redrawn.
    AppPayCheckDiscounts(pay_);
    refreshRows();
}

// Qt sends this for changes made by code as well, so the refreshing_ test comes first. Only the
// check box and Payment columns lead to an action.
void ReceivePaymentsWindow::cellChanged(int row, int column) {
    if (refreshing_ || row < 0 || size_t(row) >= pay_.invoices.size())
        return;
    if (column == kPaid) {
        const bool ticked = grid_->item(row, kPaid)->checkState() == Qt::Checked;
        // HandleInvoiceSelect is not told which state is wanted, so it is called only when the box
        // and the row disagree. The refresh afterwards makes the box show what the row ended up
        // with.
        if (ticked != pay_.invoices[size_t(row)].paid)
            HandleInvoiceSelect(pay_, size_t(row));
        refreshTotals();
        return;
    }
    if (column != kPayment)
        return;
    const BalType typed = typedMoney(grid_->item(row, kPayment)->text());
    // On a warning the row is left as it was, and refreshTotals() writes its old payment back over
    // the rejected text.
    if (const int16_t warning = AppPayCheckRowPayment(pay_, size_t(row), typed)) {
        WarnMsg(2000, warning);
        refreshTotals();
        return;
    }
    AppPaySetRowPayment(pay_, size_t(row), typed);
    refreshTotals();
}

void ReceivePaymentsWindow::rowOpened(int row) {
    if (row < 0 || size_t(row) >= pay_.invoices.size())
        return;
    const AppPayInvoiceRow& r = pay_.invoices[size_t(row)];
    EditTrans(r.invoiceMaster, r.invoiceLine, kInvoiceView, nullptr, 0, kOpenFromList, nullptr);
}

// Picks the grid's current row, else the first ticked one: with no current cell and rows 1 and 2
// ticked, the result is 1. Empty when neither exists.
std::optional<size_t> ReceivePaymentsWindow::currentRow() const {
    const int row = grid_->currentRow();
    if (row >= 0 && size_t(row) < pay_.invoices.size())
        return size_t(row);
    for (size_t i = 0; i < pay_.invoices.size(); ++i)
        if (pay_.invoices[i].paid)
            return i;
    return std::nullopt;
}

void ReceivePaymentsWindow::discountClicked() {
    AppPayDiscountButton(pay_, currentRow(), window());
    refreshRows();
}

void ReceivePaymentsWindow::printCreditMemo() {
    const BalType amount = AppPayCreditMemoAmount(pay_);
    // A zero or negative amount means there is no overpayment to put on a credit memo.
    if (!IsGTZero(amount)) {
        WarnMsg(2000, kNothingToPrint);
        return;
    }
    // The credit memo is printed only; without a printer for it nothing claims it was printed.
    WarnMsg(QStringLiteral("Printing is not available, so the credit memo for %1 cannot be printed. The "
                           "overpayment stays with the payment.")
                .arg(money(amount)));
}

// Returns true when the payment is stored or had no changes, and false when a check, a warning or
// the store stopped it. The callers here follow true with load() or close(), so the saved state is
// not edited further.
bool ReceivePaymentsWindow::save() {
    // Takes the values straight from the widgets before anything is checked. This does not mark
    // the payment as changed; the edit handlers do that.
    pay_.payNumber = number_->text();
    pay_.memo = memo_->text();
    pay_.payMethod = ChosenEntry(method_);
    if (!pay_.isDirty)
        return true;
    if (!AppPayValidate(pay_))
        return false;
    if (!AppPayWarnCreateCredit(pay_))
        return false;
    // Notices that arrive while the payment is being stored are ignored by rebuildLater(), which
    // would otherwise queue a rebuild for the window's own change.
    saving_ = true;
    const int16_t answer = AppPaySave(pay_, *connection_);
    saving_ = false;
    // Cancels a rebuild queued before the save: one waiting with number 7 finds generation_ at 8
    // and returns.
    ++generation_;
    if (answer != 0) {
        // The payment stays open after a failed store, redrawn from pay_ in case the attempt
        // changed it.
        refreshAll();
        return false;
    }
    return true;
}

bool ReceivePaymentsWindow::windowShouldClose() {
    return true;
}
