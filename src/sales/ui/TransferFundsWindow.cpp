/*
 * Shows one transfer between two accounts of the current company and records it, steps through it
 * by date, deletes it or memorizes it. Loading copies a TEditType buffer into the fields;
 * recording reads the fields into a TransferEntry, writes that into the buffer, checks it and
 * commits it through the window's own edit connection. Flags for loading, changed and closing
 * decide whether an edit counts, whether leaving asks first and whether the window may go. Menu
 * commands and close requests arrive through the window procedure, and list notices and other
 * connections' saves refresh the balances. InstallMoneyMoveWindows ties the window to the
 * program's hooks.
 */
#include "sales/ui/TransferFundsWindow.h"

#include "app/base/MenuModel.h"
#include "app/document/MenuCommands.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/document/WinGlue.h"
#include "core/base/AlertSounds.h"
#include "core/base/Messages.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "core/base/StoredArchive.h"
#include "core/values/AmountText.h"
#include "core/values/DateExt.h"
#include "entries/TFEdListComboBoxDataSource.h"
#include "entries/ui/TFComboBox.h"
#include "kit/TFAttachedWindow.h"
#include "kit/TFDateField.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListIndex.h"
#include "prefs/Prefs.h"
#include "records/RecNumLookup.h"
#include "sales/other/GenJrnl.h"
#include "sales/other/PayTax.h"
#include "sales/other/PayTaxForm.h"
#include "store/Context.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/actions/TransStep.h"
#include "transactions/actions/TransVoid.h"
#include "transactions/engine/SalesHooks.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransType.h"
#include "users/TFUserMO.h"
#include "users/UsersMgr.h"

#include <QCborMap>
#include <QCborValue>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace {

const QString kNibName = QStringLiteral("TransferFunds");
// The string is written into each stored command and compared when one is read, so changing it
// makes commands already stored unreadable to initWithCoder.
const QString kStoredCommandClass = QStringLiteral("TransferFundsDisplayWindowStoredCommand");
// The tags arrive as the lParam of kWMCommand and also name the menu actions: retitleMenus looks
// for the object name command116 to find New, so tags and names have to agree.
constexpr int32_t kNewCommand = 116;
constexpr int32_t kDeleteCommand = 117;
constexpr int32_t kMemorizeCommand = 118;

// Offers the controller menu commands, close requests and menu validation first. What it does not
// take goes to the default procedure, or is answered with 0 when there is none.
WinWord transferWindowProc(TFWindowRef window, int16_t message, WinWord wParam, WinWord lParam,
                           TFDefWindowProc def) {
    auto* self = dynamic_cast<TransferFundsWindowController*>(TFWindowController::controllerOf(window));
    if (self && message == kWMCommand && self->handleMenuCommand(int32_t(lParam))) {
        return 1;
    }
    // Closing every window (closing the company, reverting): nonzero when the user kept it open.
    if (self && message == kWMSaveAndClose) {
        return self->saveAndClose(wParam != 0) ? 0 : 1;
    }
    // For validation lParam carries a pointer to the item instead of a number, so zero is ruled
    // out before the cast.
    if (self && message == kWMValidateMenu && lParam) {
        auto* item = reinterpret_cast<TFValidatedItem*>(lParam);
        if (self->validatesMenuCommand(item->tag())) {
            return 1;
        }
    }
    return def ? def(window, message, wParam, lParam) : 0;
}

QLabel* label(const QString& text, QWidget* parent) {
    return new QLabel(text, parent);
}

} // namespace

// ---- Opening ---------------------------------------------------------------------------------------------

TransferFundsWindowController*
TransferFundsWindowController::showTransferFundsWindowWithTEdit(const TEditType* edit, uint32_t masterRec) {
    // Without a company and its store there is nothing to read balances from or to record into, so
    // no window is made.
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    if (!doc || !doc->store()) {
        return nullptr;
    }
    // An open window is reused, and it reloads only for a nonzero record number: with masterRec 0
    // it comes forward with the entry in progress untouched. Controllers that are closed but still
    // listed are passed over.
    for (WindowControllerInfo* c : doc->windowControllers()) {
        if (auto* mine = dynamic_cast<TransferFundsWindowController*>(c); mine && !mine->isClosed()) {
            if (masterRec != 0) {
                mine->updateWindowContentWithTEdit(edit, masterRec);
            }
            mine->showWindow();
            return mine;
        }
    }
    auto* made = new TransferFundsWindowController(doc, edit, masterRec);
    // Nothing here keeps the pointer for a later delete, so the controller is set to be released
    // when its window closes.
    made->setReleasedWhenClosed(true);
    made->showWindow();
    NoteOpenedController(made);
    return made;
}

// Order matters: build has to make the widgets before updateWindowContentWithTEdit fills them, and
// the connection exists before either runs.
TransferFundsWindowController::TransferFundsWindowController(TFCompanyFileDoc* doc, const TEditType* edit,
                                                             uint32_t masterRec)
    : TFRegisteredWindowController(std::make_unique<QWidget>(), kNibName), doc_(doc),
      connection_(store::TFCoreDataAccessHelper::newEditConnectionWithRetainedObjects()) {
    build();
    auto extra = std::make_unique<WinExtra>();
    extra->proc = transferWindowProc;
    // Closed with the other form windows when every window closes.
    extra->windowType = kWinTypeForm;
    AttachWinExtra(widget(), std::move(extra));
    setFrameAutosaveName(windowFrameAutosaveNameKey());
    // With this as the context object the connection ends with the controller, so a save cannot
    // call into a destroyed window.
    connect(&store::ContextSaveHub::instance(), &store::ContextSaveHub::didSave, this,
            [this](const store::SaveNotice& notice) { handleContextSave(notice); });
    // A changed, deleted or merged list entry may alter what the labels show, so both balances are
    // read again. The lambda holds this, which is why the tokens are kept for the destructor to
    // remove.
    for (QStringView name : {NOTIFY_EDLISTCHANGED, NOTIFY_EDLISTDELETE, NOTIFY_EDLISTMERGED}) {
        observers_.push_back(NotificationCenter::defaultCenter().addObserver(
            name, [this](const TFNotice&) { updateBothBalances(); }));
    }
    updateWindowContentWithTEdit(edit, masterRec);
    // Menu tracking waits for the event loop, by which time the constructor has returned.
    QTimer::singleShot(0, this, [this] { trackMainMenus(); });
}

// Members are destroyed before the base class, which was given the widget and with it the combo
// boxes. Each box is detached from its data source here, or it would outlive the source and hold a
// dangling pointer.
TransferFundsWindowController::~TransferFundsWindowController() {
    for (NotificationCenter::Token token : observers_) {
        NotificationCenter::defaultCenter().removeObserver(token);
    }
    if (fromBox_) {
        fromBox_->setDataSource(nullptr);
    }
    if (toBox_) {
        toBox_->setDataSource(nullptr);
    }
}

// The frame is remembered per user: a user with UUID U gets the key TransferFunds:WindowFrame:U,
// and without a current user the key ends at the last colon.
QString TransferFundsWindowController::windowFrameAutosaveNameKey() const {
    const std::shared_ptr<TFUserMO> user = UsersMgr::sharedInstance().currentUser();
    return kNibName + QStringLiteral(":WindowFrame:") + (user ? user->userUUID : QString());
}

// The widgets are children of the window, which deletes them, so the member pointers are plain and
// are not deleted by this class.
void TransferFundsWindowController::build() {
    QWidget* window = widget();
    window->setWindowTitle(QStringLiteral("Transfer Funds"));
    window->setObjectName(QStringLiteral("transferFundsWindow"));
    auto* layout = new QVBoxLayout(window);
    auto* grid = new QGridLayout();
    layout->addLayout(grid);

    date_ = new TFDateField(window);
    date_->setObjectName(QStringLiteral("datePickerField"));
    grid->addWidget(label(QStringLiteral("Date"), window), 0, 0);
    grid->addWidget(date_, 0, 1);

    // These account type numbers limit what both boxes offer. A chosen account is still put to
    // TransferAccountIsValid in accountChosen.
    const QList<int16_t> types{0, 2, 3, 4, 6, 7, 8, 9};
    // Builds one account row and hands its parts back through the reference parameters, so the two
    // rows cannot differ in setup. The label's object name derives from the box's:
    // fromAccountComboBox gives fromAccountComboBoxBal.
    auto account = [&](int row, const QString& title, entries::TFComboBox*& box,
                       std::unique_ptr<entries::TFEdListComboBoxDataSource>& source, QLabel*& balance,
                       const QString& name) {
        box = new entries::TFComboBox(window);
        box->setObjectName(name);
        source = std::make_unique<entries::TFEdListComboBoxDataSource>();
        source->setEdList(EdListTypeToList(kAccntsListID), 0);
        source->setAccountTypes(types);
        // The box gets a bare pointer to a source that already has its list and types; ownership
        // stays with fromSource_ and toSource_.
        box->setDataSource(source.get());
        source->registerForNotifications();
        balance = new QLabel(window);
        balance->setObjectName(name + QStringLiteral("Bal"));
        balance->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(label(title, window), row, 0);
        grid->addWidget(box, row, 1);
        grid->addWidget(label(QStringLiteral("Account Balance"), window), row, 2);
        grid->addWidget(balance, row, 3);
    };
    account(1, QStringLiteral("Transfer Funds From"), fromBox_, fromSource_, fromBal_,
            QStringLiteral("fromAccountComboBox"));
    account(2, QStringLiteral("Transfer Funds To"), toBox_, toSource_, toBal_,
            QStringLiteral("toAccountComboBox"));

    amount_ = new QLineEdit(window);
    amount_->setObjectName(QStringLiteral("transferAmountField"));
    amount_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(label(QStringLiteral("Transfer Amount $"), window), 3, 2);
    grid->addWidget(amount_, 3, 3);
    memo_ = new QLineEdit(window);
    memo_->setObjectName(QStringLiteral("memoField"));
    grid->addWidget(label(QStringLiteral("Memo"), window), 4, 0);
    grid->addWidget(memo_, 4, 1, 1, 3);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(3, 1);

    auto* buttons = new QHBoxLayout();
    layout->addStretch(1);
    layout->addLayout(buttons);
    auto button = [&](const QString& title, const QString& name) {
        auto* b = new QPushButton(title, window);
        b->setObjectName(name);
        b->setAutoDefault(false);
        return b;
    };
    previous_ = button(QStringLiteral("Previous"), QStringLiteral("previousButton"));
    next_ = button(QStringLiteral("Next"), QStringLiteral("nextButton"));
    // A doubled ampersand is drawn as one; a single one would turn the next character into a
    // shortcut.
    ok_ = button(QStringLiteral("Save && Close"), QStringLiteral("okButton"));
    cancel_ = button(QStringLiteral("Clear"), QStringLiteral("cancelButton"));
    ok_->setDefault(true);
    buttons->addWidget(previous_);
    buttons->addWidget(next_);
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);

    connect(ok_, &QPushButton::clicked, this, &TransferFundsWindowController::okButtonClicked);
    connect(cancel_, &QPushButton::clicked, this, &TransferFundsWindowController::cancelButtonClicked);
    connect(previous_, &QPushButton::clicked, this, &TransferFundsWindowController::previousButtonClicked);
    connect(next_, &QPushButton::clicked, this, &TransferFundsWindowController::nextButtonClicked);
    // QLineEdit sends textEdited for typing but not for setText, so filling the fields from code
    // does not mark the transfer changed. The loading_ test covers a signal that still comes while
    // the fields are being filled.
    auto touched = [this] {
        if (!loading_) {
            dirty_ = true;
        }
    };
    for (QLineEdit* field : {static_cast<QLineEdit*>(date_), amount_, memo_,
                             static_cast<QLineEdit*>(fromBox_), static_cast<QLineEdit*>(toBox_)}) {
        connect(field, &QLineEdit::textEdited, this, touched);
    }
    // The amount is reformatted when editing ends and not on each keystroke, so the text does not
    // change under the cursor.
    connect(amount_, &QLineEdit::editingFinished, this, &TransferFundsWindowController::amountEditingEnded);
    connect(fromBox_, &entries::TFComboBox::editingAccepted, this, [this] { accountChosen(0); });
    connect(toBox_, &entries::TFComboBox::editingAccepted, this, [this] { accountChosen(1); });
    window->resize(640, 260);
}

// ---- Loading -------------------------------------------------------------------------------------------

void TransferFundsWindowController::updateWindowContentWithTEdit(const TEditType* edit, uint32_t masterRec) {
    // Loads one of three things: the stored transfer masterRec, a new transfer copied from edit,
    // or a blank one with the accounts last used. A nonzero masterRec wins over edit. holds_ tells
    // the first two from the third, and masterRec_ stays 0 unless a stored transfer was read; the
    // buttons take 0 as the sign of a new transfer.
    masterRec_ = 0;
    holds_ = false;
    edit_ = NewTEditType();
    if (!edit_ || !connection_) {
        return;
    }
    if (masterRec != 0) {
        // A record that cannot be read counts as none: masterRec_ returns to 0 and the window
        // shows a blank transfer.
        holds_ = FillTEditBuffer(*connection_, masterRec, *edit_, 1, false);
        masterRec_ = holds_ ? masterRec : 0;
    } else if (edit && edit->newT && edit->newT->lastTarg >= 1) {
        // A new transfer the caller filled (a memorized one being entered).
        TEditCopy(*edit_, *edit);
        // The copy drops these states of the caller's buffer and starts as a new entry, with
        // masterRec_ still 0. The branch asks for lastTarg of at least 1 because the to-account
        // sits in target 1.
        edit_->prefilled = false;
        edit_->refetchPending = false;
        edit_->recMode = 0;
        holds_ = true;
    }
    // A failed fill may have left something in the buffer, so a fresh one takes its place.
    if (!holds_) {
        edit_ = NewTEditType();
    }
    TransType& t = *edit_->newT;
    if (holds_) {
        // Target 0 is the from side and target 1 the to side. A buffer with a single target has no
        // to-account, hence the 0.
        from_ = t.targs[0].accnt;
        to_ = t.lastTarg >= 1 ? t.targs[1].accnt : int16_t(0);
    } else {
        from_ = lastUsedFromAccount();
        to_ = lastUsedToAccount();
        // A blank transfer begins with target 0 alone, already holding the suggested from-account.
        // The to-account waits in to_ until entry() picks it up for TransferWrite.
        t.SetTotTargets(0);
        t.lastTarg = 0;
        t.targs[0].accnt = from_;
    }
    // These are set after the branches, because the buffer may have been replaced or copied over
    // on the way here.
    edit_->view = kTransferView;
    edit_->connection = connection_;
    updateWindowContent();
}

void TransferFundsWindowController::updateWindowContent() {
    // loading_ brackets the filling so that accountChosen and the edit signals do not mark the
    // transfer changed. At the end dirty_ is cleared too, so whatever was just shown counts as
    // unchanged.
    loading_ = true;
    const bool holds = holds_;
    const TransType& t = *edit_->newT;
    date_->setDateType(holds ? t.date : GetSystemDate());
    // Amount and memo are read from target 0, the from side; a blank transfer leaves both fields
    // empty.
    amount_->setText(holds ? Money2NSString(t.targs[0].amount, 1028) : QString());
    // The account is selected in the data source before the box gets its text, so accountChosen
    // later finds the two in agreement. An account number of 0 or less gives an empty name and so
    // an empty box.
    auto show = [](entries::TFComboBox* box, entries::TFEdListComboBoxDataSource& source, int16_t accnt) {
        const QString name =
            accnt > 0 ? EdListItemToNSString(EdListTypeToList(kAccntsListID), accnt) : QString();
        source.selectItemWithEdlistItemString(name);
        source.loadComboList();
        box->setText(name);
    };
    show(fromBox_, *fromSource_, from_);
    show(toBox_, *toSource_, to_);
    updateBothBalances();
    memo_->setText(holds ? t.targs[0].memo : QString());
    loading_ = false;
    dirty_ = false;
}

void TransferFundsWindowController::updateBothBalances() {
    updateBalance(true);
    updateBalance(false);
}

void TransferFundsWindowController::updateBalance(bool fromSide) {
    const int16_t accnt = fromSide ? from_ : to_;
    QLabel* field = fromSide ? fromBal_ : toBal_;
    // An account number of 0 or less means none is chosen; the label is emptied so that it does
    // not keep another account's balance.
    if (!connection_ || accnt <= 0) {
        field->clear();
        return;
    }
    // Balances as stored, not this window's pending copy.
    TransDropListCopies(*connection_);
    field->setText(TransferBalanceText(*connection_, accnt));
}

int16_t TransferFundsWindowController::lastUsedFromAccount() {
    // Without a connection the answer is 0, which updateWindowContent shows as an empty box.
    return connection_ ? TransferLastUsedFrom(*connection_, doc_->companyUUID()) : int16_t(0);
}

int16_t TransferFundsWindowController::lastUsedToAccount() const {
    return TransferLastUsedTo(doc_->companyUUID());
}

void TransferFundsWindowController::saveLastUsedAccounts() const {
    TransferSaveLastUsed(doc_->companyUUID(), from_, to_);
}

// ---- Editing -------------------------------------------------------------------------------------------

void TransferFundsWindowController::amountEditingEnded() {
    // Works in two steps: TransferAmountText turns the typed text into amount text, taking the
    // automatic decimal preference into account, and an amount that can be read is then formatted.
    const Prefs* prefs = PrefGetPref();
    QString text = TransferAmountText(amount_->text(), prefs && prefs->autoDecimal());
    // An amount that reads shows as amounts do ("2,000.00"); text that does not read stays for the
    // check at recording.
    if (const BalType amount = TransferAmount(text);
        !text.trimmed().isEmpty() && !amount.IsError() && !amount.IsEmpty())
        text = Money2NSString(amount, kAmtMinTwoDecimals);
    // Setting the text only on a difference leaves cursor and selection alone when nothing
    // changed, which matters because recording runs this method again.
    if (text != amount_->text()) {
        amount_->setText(text);
    }
}

// Takes the account the data source last selected for this side. A 0, or the account the side
// already has, needs no new check and no new balance.
void TransferFundsWindowController::accountChosen(int side) {
    entries::TFEdListComboBoxDataSource& source = side == 0 ? *fromSource_ : *toSource_;
    const int16_t chosen = int16_t(source.lastSelectedEdListItemIndex());
    int16_t& current = side == 0 ? from_ : to_;
    if (!loading_) {
        dirty_ = true;
    }
    if (chosen == 0 || chosen == current) {
        return;
    }
    // The choice is kept even when it is refused below; TransferCheck can still turn the transfer
    // down with kTransferBadType at recording.
    current = chosen;
    if (TransferAccountIsValid(*connection_, chosen)) {
        updateBalance(side == 0);
        return;
    }
    TransferWarn(kTransferBadType, side);
    entries::TFComboBox* box = side == 0 ? fromBox_ : toBox_;
    // The focus returns to the box once the event in progress is over. With the box as context the
    // call is dropped if the box is destroyed first.
    QTimer::singleShot(0, box, [box] { box->setFocus(); });
}

// Reads the fields into a plain value and leaves from_ and to_ alone: an emptied box yields
// kTransferNoAccount here while the member still remembers its account.
TransferEntry TransferFundsWindowController::entry() const {
    TransferEntry e;
    e.date = DateExt::dateType(date_->date());
    e.amountText = amount_->text();
    // A field emptied by the user has no account chosen.
    e.from = fromBox_->text().isEmpty() ? kTransferNoAccount : from_;
    e.to = toBox_->text().isEmpty() ? kTransferNoAccount : to_;
    e.memo = memo_->text();
    return e;
}

// The fields are written into the buffer before the check, so a refused transfer is already in the
// buffer, but nothing is committed until record calls TransferRecord. With validate false the
// answer is true without a check.
bool TransferFundsWindowController::updateTransactionAndValidate(bool validate) {
    // A line edit that loses the focus finishes its edit. The amount is handled by a direct call
    // as well, so reading it does not depend on the focus having moved.
    widget()->setFocus();
    amountEditingEnded();
    const TransferEntry e = entry();
    TransferWrite(*edit_, e);
    if (!validate) {
        return true;
    }
    int side = 0;
    const TransferRefusal refusal = TransferCheck(*connection_, e, &side);
    if (refusal == kTransferOK) {
        return true;
    }
    TransferWarn(refusal, side);
    // For a wrong account type the focus goes to the box that side names, 0 for from and 1 for to.
    if (refusal == kTransferBadType) {
        (side == 0 ? fromBox_ : toBox_)->setFocus();
    }
    return false;
}

// The flag goes unchanged to TransferRecord. When the answer is false dirty_ stays set, so callers
// must stop there and neither load another transfer nor close.
bool TransferFundsWindowController::record(bool flag) {
    if (!updateTransactionAndValidate(true)) {
        return false;
    }
    edit_->changed = true;
    const int32_t master = TransferRecord(*connection_, *edit_, flag);
    // A negative result means failure, so the sign is tested before the number is turned into an
    // unsigned record number.
    if (master < 0) {
        return false;
    }
    // recorded_ keeps the number for previousButtonClicked, and masterRec_ makes a transfer that
    // was new count as stored from here on.
    recorded_ = uint32_t(master);
    masterRec_ = recorded_;
    holds_ = true;
    TFAlerts::TFBeep(AlertSound::kRecord);
    dirty_ = false;
    // This comes after the commit, so a refused or failed transfer does not change the accounts
    // suggested next time.
    saveLastUsedAccounts();
    return true;
}

// ---- Buttons -------------------------------------------------------------------------------------------

void TransferFundsWindowController::okButtonClicked() {
    // While the window waits to close further clicks are ignored, so they neither record again nor
    // cut the wait short.
    if (closingAfterRecord_) {
        return;
    }
    if (!dirty_) {
        close();
        return;
    }
    if (!record(false)) {
        return;
    }
    updateBothBalances();
    // The new balances stay in sight for a second before the window goes.
    closingAfterRecord_ = true;
    QTimer::singleShot(1000, this, [this] { close(); });
}

void TransferFundsWindowController::cancelButtonClicked() {
    // With dirty_ cleared first, windowShouldClose has nothing to ask and the entry is dropped.
    dirty_ = false;
    close();
}

int16_t TransferFundsWindowController::askLeaving() {
    return SaveDontSaveCancelMsg(
        QStringLiteral("Leaving Transaction"),
        QStringLiteral("You have changed the transaction. Do you want to record the changes?"), QString(),
        true);
}

// A cancel or a failed recording gives false and leaves the window open. Otherwise dirty_ is
// cleared before close, so the question is not put a second time.
bool TransferFundsWindowController::saveAndClose(bool ask) {
    if (ask && !windowShouldClose()) {
        return false;
    }
    dirty_ = false;
    close();
    return true;
}

bool TransferFundsWindowController::windowShouldClose() {
    if (!dirty_ || closingAfterRecord_) {
        return true;
    }
    // Answer 1 lets the window go only if recording succeeds; a refused transfer keeps it open
    // with the entry still there to correct. Answers other than 1 and 0 count as cancel.
    switch (askLeaving()) {
    case 1:
        return record(false);
    case 0:
        dirty_ = false;
        return true;
    default:
        return false;
    }
}

void TransferFundsWindowController::loadRecord(uint32_t masterRec) {
    // The buffer is released first, then uncommitted changes are rolled back and the list copies
    // dropped, so the next transfer is filled from stored data. Callers settle dirty_ beforehand,
    // because the entry on screen is lost here.
    edit_.reset();
    connection_->rollback();
    TransDropListCopies(*connection_);
    updateWindowContentWithTEdit(nullptr, masterRec);
}

void TransferFundsWindowController::newFundsTransfer() {
    // Unlike Previous and Next, this asks even about a transfer that was never stored. A cancel or
    // a refused recording leaves the entry on screen.
    if (dirty_) {
        switch (askLeaving()) {
        case 2:
            return;
        case 0:
            dirty_ = false;
            break;
        default:
            if (!record(true)) {
                return;
            }
        }
    }
    loadRecord(0);
}

void TransferFundsWindowController::previousButtonClicked() {
    uint32_t target = TEditPrevByDate(*edit_, false);
    bool recorded = false;
    if (dirty_) {
        // A new transfer with changes is recorded without a question, as if the answer had been 1;
        // a stored one asks.
        const int16_t answer = masterRec_ == 0 ? int16_t(1) : askLeaving();
        if (answer == 2) {
            return;
        }
        if (answer == 1) {
            if (!record(true)) {
                return;
            }
            recorded = true;
            // Recording may have changed the date or made a new record, so the neighbour is looked
            // up again from the transfer as recorded.
            target = TEditPrevByDate(*edit_, false);
        }
        dirty_ = false;
    }
    // On unchanged transfer 12 with none before it, target is 0: a beep and a blank transfer. If
    // 12 was just recorded and the lookup gives 12 again, it beeps and target becomes 0, so the
    // same transfer is not shown twice. If it was just recorded and none precedes it, the blank
    // transfer comes without a beep.
    const uint32_t self = recorded ? recorded_ : masterRec_;
    if ((!recorded && target == 0) || (target != 0 && target == self)) {
        TFAlerts::TFBeep(AlertSound::kTiny);
        if (target == self) {
            target = 0;
        }
    }
    loadRecord(target);
}

void TransferFundsWindowController::nextButtonClicked() {
    // Taken before record runs, since record sets masterRec_ and a new transfer would then look
    // like a stored one.
    const bool isNew = masterRec_ == 0;
    uint32_t target = TEditNextByDate(*edit_, false);
    bool recorded = false;
    if (dirty_) {
        const int16_t answer = isNew ? int16_t(1) : askLeaving();
        if (answer == 2) {
            return;
        }
        if (answer == 1) {
            if (!record(false)) {
                return;
            }
            recorded = true;
            target = TEditNextByDate(*edit_, false);
        }
        dirty_ = false;
    }
    // The beep is for an unchanged new transfer with nothing after it. From stored transfer 12
    // with none later, target 0 simply leads on to a blank transfer.
    if (isNew && target == 0 && !recorded) {
        TFAlerts::TFBeep(AlertSound::kTiny);
    }
    loadRecord(target);
}

void TransferFundsWindowController::deleteFundsTransfer() {
    // A transfer that is not stored has no record to delete. If DeleteTrans answers false the
    // window stays as it is.
    if (masterRec_ == 0) {
        return;
    }
    if (DeleteTrans(*connection_, *edit_, false, widget())) {
        dirty_ = false;
        close();
    }
}

void TransferFundsWindowController::memorizeFundsTransfer() {
    if (masterRec_ != 0) {
        TEditMemorizeTrans(*edit_);
    }
}

// ---- Menus ---------------------------------------------------------------------------------------------

bool TransferFundsWindowController::validatesMenuCommand(int32_t tag) const {
    // These are the tags handleMenuCommand takes; a tag added there has to be added here too, or
    // the window will not claim its menu item.
    return tag == kNewCommand || tag == kDeleteCommand || tag == kMemorizeCommand;
}

// True means the command was taken, even when the action did nothing, as Delete does on a new
// transfer. That keeps it from going on to the default procedure.
bool TransferFundsWindowController::handleMenuCommand(int32_t tag) {
    switch (tag) {
    case kNewCommand:
        newFundsTransfer();
        return true;
    case kDeleteCommand:
        deleteFundsTransfer();
        return true;
    case kMemorizeCommand:
        memorizeFundsTransfer();
        return true;
    default:
        return false;
    }
}

void TransferFundsWindowController::trackMainMenus() {
    trackMainMenuBar([this] { retitleMenus(); });
}

void TransferFundsWindowController::retitleMenus() {
    // The main menu does not belong to this window, so its items are retitled only while this
    // window is the key one.
    if (KeyGlueWindow() != widget()) {
        return;
    }
    const std::pair<int32_t, const char*> titles[] = {{kMemorizeCommand, "Memorize Funds Transfer"},
                                                      {kDeleteCommand, "Delete Funds Transfer"},
                                                      {kNewCommand, "New Funds Transfer"}};
    for (const QPointer<QMenu>& menu : trackedMenus()) {
        for (const auto& [tag, title] : titles) {
            for (QAction* action : menu->actions()) {
                if (action->objectName() == QStringLiteral("command%1").arg(tag)) {
                    updateMenuItem(action, QString::fromLatin1(title));
                    action->setEnabled(true);
                }
            }
        }
    }
}

// ---- Saves of other connections ------------------------------------------------------------------------

void TransferFundsWindowController::handleContextSave(const store::SaveNotice& notice) {
    // The window's own saves need no answer, contexts of another kind are ignored, and a new
    // transfer has no stored master that could be deleted.
    if (!notice.context || !connection_ || notice.context == connection_->managedObjectContext() ||
        !store::TFCoreDataAccessHelper::isTFContext(notice.context) || !edit_ || masterRec_ == 0) {
        return;
    }
    const bool remote = notice.context->userInfo().value(store::kRemoteCommitContextKey).toBool();
    // A remote commit does not disturb a transfer the user is in the middle of changing.
    if (remote && dirty_) {
        return;
    }
    const store::ObjectPtr master = edit_->masterMO;
    for (const store::SavedObject& gone : notice.deleted) {
        if (master && gone.id == master->objectId()) {
            // The shown transfer itself was deleted. For a remote commit the window stays and
            // presents an error; for another local connection the changes are dropped and the
            // window closes, once the notice has been dealt with and not in the middle of it.
            if (remote) {
                TFError error;
                error.domain = ErrorDomains::veravorAvidaMultiUser();
                error.code = 9;
                presentError(error);
            } else {
                dirty_ = false;
                QTimer::singleShot(0, this, [this] { close(); });
            }
            return;
        }
    }
    updateBothBalances();
}

// ---- Stored command and start-up -----------------------------------------------------------------------

void TransferFundsDisplayWindowStoredCommand::execute() {
    TransferFundsWindowController::showTransferFundsWindowWithTEdit(nullptr, 0);
}

// The class name is all there is to store, because execute passes no record number.
QByteArray TransferFundsDisplayWindowStoredCommand::encodeWithCoder() const {
    QCborMap archive;
    archive.insert(QStringLiteral("$class"), kStoredCommandClass);
    return archive.toCborValue().toCbor();
}

// An archive of another class gives nullptr, so it cannot turn into a command that opens this
// window.
std::unique_ptr<TransferFundsDisplayWindowStoredCommand>
TransferFundsDisplayWindowStoredCommand::initWithCoder(const QByteArray& archive) {
    if (StoredArchiveClass(archive) != kStoredCommandClass) {
        return nullptr;
    }
    return std::make_unique<TransferFundsDisplayWindowStoredCommand>();
}

void InstallMoneyMoveWindows() {
    // A second run would add another desktop observer, so the first call sets the flag and later
    // ones return at once.
    static bool installed = false;
    if (installed) {
        return;
    }
    installed = true;
    SalesHookTable& hooks = SalesHooks();
    hooks.editTransfer = [](TEditType& edit, uint32_t masterRec) -> TFWindowRef {
        TransferFundsWindowController* shown =
            TransferFundsWindowController::showTransferFundsWindowWithTEdit(&edit, masterRec);
        return shown ? shown->window() : nullptr;
    };
    // Without an open company the next number is an empty string.
    hooks.genJrlGetNextDoc = [] {
        TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
        store::Context* context = doc ? doc->managedObjectContext() : nullptr;
        return context ? GenJrlNextNumber(*context) : QString();
    };
    MenuCommandHandlers& handlers = MenuCommandHandlers::shared();
    handlers.setHandler(QStringLiteral("DoPayTax"), [](int32_t) { DoPayTax(); });
    handlers.salesTaxValidate = [](TFMenuItem& item) -> int8_t {
        return SalesTaxMenuValidate(item, PayTaxFindWindow() != nullptr);
    };
    SalesTaxInitMod();
    RegisterStoredCommandClass(kStoredCommandClass,
                               [](const QByteArray& archive) -> std::unique_ptr<StoredCommand> {
                                   return TransferFundsDisplayWindowStoredCommand::initWithCoder(archive);
                               });
    // The observer captures nothing and its token is not kept: it looks up the current company
    // each time it runs. Closed controllers are left out, or a window the user had closed would
    // come back with the desktop.
    NotificationCenter::defaultCenter().addObserver(NOTIFY_SAVEDESKTOP, [](const TFNotice&) {
        TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
        if (!doc) {
            return;
        }
        for (WindowControllerInfo* c : doc->windowControllers()) {
            if (auto* mine = dynamic_cast<TransferFundsWindowController*>(c); mine && !mine->isClosed()) {
                SaveWindowRestoreInfoWithStoredCommand(mine->widget(),
                                                       TransferFundsDisplayWindowStoredCommand());
            }
        }
    });
}
