/*
 * Shows the reconciliation of one account and turns what the user types, picks and ticks into
 * changes to the ReconData the window owns. Two table models read that data's lists directly; a
 * tick goes through ReconMarkTrans, and its dataChanged signal leads to refresh, which rewrites
 * the totals and brings both views up to date. Typed amounts pass through readFields and a new
 * account through accountChosen, and both end in refresh too. Balances of an account with
 * isCCAccnt set are stored with the opposite sign from the one shown, so code that moves a balance
 * between field and data must turn it round.
 */
#include "forms/ui/ReconWindow.h"

#include "core/AmountText.h"
#include "core/CarbonResourceMgr.h"
#include "core/DateType.h"
#include "lists/EdList.h"
#include "lists/EdListDocument.h"
#include "records/AccountRecords.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// The rows of one list of the reconciliation: mark, date, number, name, memo, amount.
class ReconListModel : public QAbstractTableModel {
public:
    // The model keeps a reference to the data, not a copy, so the data must exist whenever the
    // view asks for a cell.
    ReconListModel(ReconData& data, ReconSide side, QObject* parent)
        : QAbstractTableModel(parent), data_(data), side_(side) {}

    int rowCount(const QModelIndex& parent) const override {
        TxList* list = data_.list(side_);
        // The table is flat: a valid parent has no rows below it. A list that doesn't exist counts
        // as empty.
        return parent.isValid() || !list ? 0 : int(list->count);
    }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 5; }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        static const char* const titles[] = {"", "Date", "Number", "Name", "Amount"};
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section > 4)
            return {};
        return QString::fromLatin1(titles[section]);
    }
    QVariant data(const QModelIndex& index, int role) const override {
        TxList* list = data_.list(side_);
        // The list can shrink before the view hears of it, so the row is checked against the count
        // of this moment.
        if (!list || !index.isValid() || uint32_t(index.row()) >= list->count)
            return {};
        Target line;
        // Each request reads the line anew and nothing is cached, so a repaint is enough to show a
        // changed mark. A line that can't be read gives an empty cell.
        if (!TxListTargRead(list, uint32_t(index.row()), line))
            return {};
        // The first column has a check box and no text. Any state other than kReconMarked shows as
        // unticked.
        if (index.column() == 0 && role == Qt::CheckStateRole)
            return line.cleared == kReconMarked ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::TextAlignmentRole && index.column() == 4)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole)
            return {};
        switch (index.column()) {
        case 1:
            return DateToNSString(line.date);
        case 2:
            return line.document;
        case 3: {
            // A line without a positive name number skips the lookup and shows an empty name.
            EdListType* names = line.name > 0 ? EdListTypeToList(kNamesListID) : nullptr;
            return names ? EdListGetNSString(names, line.name) : QString();
        }
        case 4:
            return Money2NSString(line.amount, 0);
        default:
            return {};
        }
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = QAbstractTableModel::flags(index);
        if (index.column() == 0)
            f |= Qt::ItemIsUserCheckable;
        return f;
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (role != Qt::CheckStateRole || index.column() != 0)
            return false;
        const bool on = value.toInt() == Qt::Checked;
        // If the mark is refused, no signal goes out and the totals stay as they are.
        if (!ReconMarkTrans(data_, side_, index.row(), on))
            return false;
        // The window listens to this signal and recalculates its labels from it.
        Q_EMIT dataChanged(index, index);
        return true;
    }
    // Makes the view read everything again even if the list and its count are the same, a case
    // sync doesn't notice.
    void reset() {
        beginResetModel();
        endResetModel();
    }
    // Goes before a change that may replace the list, with endReset after it, so the view doesn't
    // read rows while they are being exchanged.
    void beginReset() { beginResetModel(); }
    void endReset() {
        endResetModel();
        noteShown();
    }
    // The list was made again or grew or shrank since the view last heard: the view reads it afresh.
    bool sync() {
        TxList* list = data_.list(side_);
        // The list's address and length stand for its content: 12 rows remembered and 13 present
        // cause a reset, while a changed mark alone doesn't.
        if (list == shownList_ && (list ? list->count : 0) == shownCount_)
            return false;
        beginResetModel();
        endResetModel();
        noteShown();
        return true;
    }

private:
    void noteShown() {
        shownList_ = data_.list(side_);
        shownCount_ = shownList_ ? shownList_->count : 0;
    }

    ReconData& data_;
    ReconSide side_;
    // Kept for comparing with the current list, so sync must not read through it: the list it
    // names may be gone.
    TxList* shownList_ = nullptr;
    uint32_t shownCount_ = 0;
};

namespace {

QString money(BalType amount) {
    return Money2NSString(amount, 0);
}

QTableView* makeList(ReconListModel* model, QWidget* parent) {
    auto* view = new QTableView(parent);
    // The model goes in first, because the header has no columns to size until it has one.
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->verticalHeader()->hide();
    view->setColumnWidth(0, 24);
    view->setColumnWidth(1, 72);
    view->setColumnWidth(2, 60);
    view->setColumnWidth(4, 84);
    view->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    return view;
}

} // namespace

ReconWindow::ReconWindow(std::unique_ptr<ReconData> data, QWidget* parent)
    : QWidget(parent), data_(std::move(data)) {
    // Lets code that holds only the data find its window.
    data_->formWin = this;
    auto* top = new QGridLayout;
    openBal_ = new QLabel(this);
    endBal_ = new QLineEdit(this);
    endBal_->setObjectName(QStringLiteral("endBal"));
    sCharge_ = new QLineEdit(this);
    sCharge_->setObjectName(QStringLiteral("sCharge"));
    interest_ = new QLineEdit(this);
    interest_->setObjectName(QStringLiteral("interest"));
    accnt_ = new QComboBox(this);
    accnt_->setObjectName(QStringLiteral("accnt"));
    scAccnt_ = new QComboBox(this);
    intAccnt_ = new QComboBox(this);
    top->addWidget(new QLabel(QStringLiteral("Account"), this), 0, 0);
    top->addWidget(accnt_, 0, 1);
    top->addWidget(new QLabel(QStringLiteral("Opening Balance"), this), 0, 2);
    top->addWidget(openBal_, 0, 3);
    top->addWidget(new QLabel(QStringLiteral("Ending Balance"), this), 1, 2);
    top->addWidget(endBal_, 1, 3);
    top->addWidget(new QLabel(QStringLiteral("Service Charge"), this), 2, 0);
    top->addWidget(sCharge_, 2, 1);
    top->addWidget(scAccnt_, 2, 2, 1, 2);
    top->addWidget(new QLabel(QStringLiteral("Interest Earned"), this), 3, 0);
    top->addWidget(interest_, 3, 1);
    top->addWidget(intAccnt_, 3, 2, 1, 2);

    creditModel_ = new ReconListModel(*data_, ReconSide::Credits, this);
    debitModel_ = new ReconListModel(*data_, ReconSide::Debits, this);
    // Notes the lists as they are now, so that the first refresh doesn't take them for new ones.
    creditModel_->sync();
    debitModel_->sync();
    credits_ = makeList(creditModel_, this);
    debits_ = makeList(debitModel_, this);
    // Key presses reach eventFilter before the tables handle them.
    credits_->installEventFilter(this);
    debits_->installEventFilter(this);
    creditTotals_ = new QLabel(this);
    debitTotals_ = new QLabel(this);
    cleared_ = new QLabel(this);
    difference_ = new QLabel(this);
    difference_->setObjectName(QStringLiteral("difference"));

    auto* lists = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Deposits and Other Credits"), this));
    // In the account's own books a deposit is a debit, so the debit list stands under a heading
    // that speaks of credits. The other column is crossed in the same way.
    left->addWidget(debits_);
    left->addWidget(debitTotals_);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Checks and Payments"), this));
    right->addWidget(credits_);
    right->addWidget(creditTotals_);
    lists->addLayout(left);
    lists->addLayout(right);

    auto* buttons = new QHBoxLayout;
    auto* markAll = new QPushButton(QStringLiteral("Mark All"), this);
    auto* unmarkAll = new QPushButton(QStringLiteral("Unmark All"), this);
    auto* leave = new QPushButton(QStringLiteral("Leave"), this);
    auto* now = new QPushButton(QStringLiteral("Reconcile Now"), this);
    now->setObjectName(QStringLiteral("reconcileNow"));
    buttons->addWidget(markAll);
    buttons->addWidget(unmarkAll);
    buttons->addStretch();
    buttons->addWidget(cleared_);
    buttons->addWidget(difference_);
    buttons->addWidget(leave);
    buttons->addWidget(now);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(lists);
    layout->addLayout(buttons);

    connect(endBal_, &QLineEdit::editingFinished, this, [this] { readFields(); });
    connect(sCharge_, &QLineEdit::editingFinished, this, [this] { readFields(); });
    connect(interest_, &QLineEdit::editingFinished, this, [this] { readFields(); });
    fillAccounts();
    // The activated signal comes only from a choice by the user, so showAccount can set the boxes
    // from code without starting these handlers.
    connect(accnt_, &QComboBox::activated, this, [this] { accountChosen(); });
    connect(scAccnt_, &QComboBox::activated, this, [this] {
        const int16_t a = int16_t(scAccnt_->currentData().toInt());
        if (const int16_t warning = ReconCheckOtherAccnt(a)) {
            if (ReconHost* host = GetReconHost())
                host->warn(warning, kReconSCAccntObj);
            // The box already shows the refused account; this puts back the one still in the data.
            showAccount();
            return;
        }
        data_->scAccnt = a;
    });
    connect(intAccnt_, &QComboBox::activated, this, [this] {
        const int16_t a = int16_t(intAccnt_->currentData().toInt());
        if (const int16_t warning = ReconCheckOtherAccnt(a)) {
            if (ReconHost* host = GetReconHost())
                host->warn(warning, kReconIntAccntObj);
            showAccount();
            return;
        }
        data_->intAccnt = a;
    });
    connect(creditModel_, &QAbstractItemModel::dataChanged, this, [this] { refresh(); });
    connect(debitModel_, &QAbstractItemModel::dataChanged, this, [this] { refresh(); });
    connect(markAll, &QPushButton::clicked, this, [this] {
        // This changes the data without going through the models, so no dataChanged follows and
        // refresh has to be called here.
        ReconToggleAll(*data_, true);
        refresh();
    });
    connect(unmarkAll, &QPushButton::clicked, this, [this] {
        ReconToggleAll(*data_, false);
        refresh();
    });
    connect(leave, &QPushButton::clicked, this, [this] {
        // Comes before close, which may have the window deleted and the data with it.
        ReconLeave(*data_);
        close();
    });
    connect(now, &QPushButton::clicked, this, [this] { reconcileNow(); });
    // A double click opens the line's transaction.
    for (auto [view, side] : {std::pair{credits_, ReconSide::Credits}, std::pair{debits_, ReconSide::Debits}})
        connect(view, &QTableView::doubleClicked, this, [this, side](const QModelIndex& index) {
            // The list is fetched at the time of the click, since it may have been replaced after
            // the signal was connected.
            TxList* list = data_->list(side);
            if (!list || index.row() < 0 || uint32_t(index.row()) >= list->count)
                return;
            if (ReconHost* host = GetReconHost())
                host->editTransaction(list->item(uint32_t(index.row())).recNum(), 10);
        });
    resize(760, 520);
    // These two come last because they write to widgets and models made above.
    showAccount();
    refresh();
}

// The accounts that may be reconciled for the account field; every account for the other two.
void ReconWindow::fillAccounts() {
    EdListType* accounts = EdListTypeToList(kAccntsListID);
    const int32_t highest = accounts ? accounts->HighestUsedRecNum() : 0;
    // The blank first row carries account 0, meaning none; showAccount falls back on it.
    accnt_->addItem(QString(), 0);
    scAccnt_->addItem(QString(), 0);
    intAccnt_->addItem(QString(), 0);
    // Record numbers start at 1 and must fit 16 bits, so the loop ends at 32767 at the latest.
    // Without an account list the highest number is 0 and the body, which uses the list, doesn't
    // run.
    for (int32_t a = 1; a <= highest && a < 32768; ++a) {
        // The cast gives null for an empty slot as well as for an element of another type, and
        // both are skipped.
        const auto* e = dynamic_cast<const Accnt*>(accounts->GetElement(int16_t(a)));
        if (!e || e->GetDeleted())
            continue;
        const QString name = EdListGetNSString(accounts, int16_t(a));
        if (ReconAccntCanRecon(int16_t(a)))
            accnt_->addItem(name, a);
        // The same test runs again when the user picks an account, so both places must agree on
        // what is allowed.
        if (ReconCheckOtherAccnt(int16_t(a)) == 0) {
            scAccnt_->addItem(name, a);
            intAccnt_->addItem(name, a);
        }
    }
}

void ReconWindow::showAccount() {
    // An account that isn't in the box gives -1, which max turns into 0, the blank row.
    accnt_->setCurrentIndex(std::max(0, accnt_->findData(int(data_->accnt))));
    scAccnt_->setCurrentIndex(std::max(0, scAccnt_->findData(int(data_->scAccnt))));
    intAccnt_->setCurrentIndex(std::max(0, intAccnt_->findData(int(data_->intAccnt))));
    // A credit-balance account records no interest.
    interest_->setEnabled(!data_->isCCAccnt);
    intAccnt_->setEnabled(!data_->isCCAccnt);
    EdListType* accounts = data_->accnt > 0 ? EdListTypeToList(kAccntsListID) : nullptr;
    const QString title = GetIndNSString(7050, data_->isCCAccnt ? 31 : 30);
    setWindowTitle(accounts ? QStringLiteral("%1 - %2").arg(title, EdListGetNSString(accounts, data_->accnt))
                            : title);
}

void ReconWindow::accountChosen() {
    const int16_t a = int16_t(accnt_->currentData().toInt());
    // Both models are put into reset before the account changes, because the change can replace
    // both lists.
    creditModel_->beginReset();
    debitModel_->beginReset();
    ReconChangeAccnt(*data_, a, true);
    creditModel_->endReset();
    debitModel_->endReset();
    // An empty ending balance leaves the field's text alone. With isCCAccnt set, a stored -250.00
    // is shown as 250.00.
    if (!data_->endBal.IsEmpty())
        endBal_->setText(Money2NSString(data_->isCCAccnt ? -data_->endBal : data_->endBal, 0));
    // Shows the account the data holds after the change, whatever was picked in the box.
    showAccount();
    refresh();
}

ReconWindow::~ReconWindow() = default;

QTableView* ReconWindow::list(ReconSide side) const {
    return side == ReconSide::Credits ? credits_ : debits_;
}

void ReconWindow::readFields() {
    const QString ending = endBal_->text().trimmed();
    // An empty ending balance keeps the stored one, unlike the charge and interest below, where an
    // empty field counts as zero. Text that can't be read as an amount changes nothing in any of
    // the three.
    if (!ending.isEmpty()) {
        BalType b = NSString2Bal(ending);
        if (!b.IsError())
            ReconSetEndBal(*data_, data_->isCCAccnt ? -b : b);
    }
    const QString charge = sCharge_->text().trimmed();
    BalType c = charge.isEmpty() ? DollarType(0, 0, true) : NSString2Bal(charge);
    if (!c.IsError()) {
        // A charge is always money going out.
        if (IsGTZero(c))
            c = -c;
        // Typing 12.50 or -12.50 both stores -12.50. The update call takes only the data, so the
        // new charge must be in place first.
        data_->sCharge = c;
        ReconUpdateSCharge(*data_);
    }
    // The interest field is disabled for these accounts, so its text is not read.
    if (!data_->isCCAccnt) {
        const QString earned = interest_->text().trimmed();
        BalType i = earned.isEmpty() ? DollarType(0, 0, true) : NSString2Bal(earned);
        if (!i.IsError()) {
            if (i.IsNegative())
                i = -i;
            // Interest is money coming in, so the sign is forced the other way: -3.20 is stored as
            // 3.20.
            data_->interest = i;
            ReconUpdateInterest(*data_);
        }
    }
    refresh();
}

void ReconWindow::refresh() {
    // A credit-balance account shows its balances with the opposite sign: what is owed reads positive.
    const auto shown = [this](BalType b) { return money(data_->isCCAccnt ? -b : b); };
    openBal_->setText(shown(data_->openBal));
    // The list totals and the difference keep their stored sign; only the opening and cleared
    // balances are turned round.
    creditTotals_->setText(QStringLiteral("%1 items  %2").arg(data_->creditCnt).arg(money(data_->credits)));
    debitTotals_->setText(QStringLiteral("%1 items  %2").arg(data_->debitCnt).arg(money(data_->debits)));
    cleared_->setText(QStringLiteral("Cleared Balance %1").arg(shown(data_->cleared)));
    difference_->setText(QStringLiteral("Difference %1").arg(money(data_->difference)));
    for (auto [view, model] : {std::pair{credits_, creditModel_}, std::pair{debits_, debitModel_}}) {
        // Taken before sync, because a reset makes the view forget its current row. It is restored
        // only if it still exists: row 5 is dropped when 5 rows remain, as they end at row 4.
        const int row = view->currentIndex().row();
        if (model->sync() && row >= 0 && row < model->rowCount(QModelIndex()))
            view->setCurrentIndex(model->index(row, 1));
        // Marks can change without a signal from the model, so the rows are repainted even when
        // sync found nothing new.
        view->viewport()->update();
    }
}

void ReconWindow::toggleCurrent(ReconSide side) {
    QTableView* view = list(side);
    const QModelIndex current = view->currentIndex();
    if (!current.isValid())
        return;
    // The current cell can be in any column, but the mark belongs to the first. Setting it through
    // the model takes the same path as a mouse click, including the refresh.
    const QModelIndex box = view->model()->index(current.row(), 0);
    const bool on = box.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    view->model()->setData(box, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

bool ReconWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && (watched == credits_ || watched == debits_)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
            toggleCurrent(watched == credits_ ? ReconSide::Credits : ReconSide::Debits);
            // Returning true stops the key here, so the table doesn't act on it a second time.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool ReconWindow::reconcileNow() {
    // A field still being edited may not have reported its end, since a button doesn't take the
    // focus on every platform, so the texts are read once more before the check.
    readFields();
    int16_t object = 0;
    if (const int16_t warning = ReconValidate(*data_, &object)) {
        if (ReconHost* host = GetReconHost())
            host->warn(warning, object);
        return false;
    }
    if (ReconFinish(*data_) != 0) {
        // The window stays open when finishing returns anything but zero. The lists may have
        // changed without a change in length, so both are read afresh unconditionally.
        creditModel_->reset();
        debitModel_->reset();
        refresh();
        return false;
    }
    // The window may be deleted after this, so no member should be used from here on.
    close();
    return true;
}
