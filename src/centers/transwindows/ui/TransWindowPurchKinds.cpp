/*
 * Gives the check, bill and credit card windows their coloured panel, balance colour, menu
 * commands and switches. The account of the first target line drives the shared part:
 * accountChanged runs after the form is set up, loaded or restarted and after the account field
 * changes, and the check window extends it with a list filter. In the bill and card windows a
 * restart sets the switch from the buffer's view, while a click goes the other way and runs a
 * command of the form. The bill window also keeps the receipt memo and the payables account field
 * up to date.
 */
#include "centers/transwindows/ui/TransWindowPurchKinds.h"

#include "centers/transwindows/ui/TransBackgrounds.h"

#include "app/document/ErrorPresentation.h"
#include "app/document/TFCompanyFileDoc.h"
#include "core/base/Messages.h"
#include "core/base/NotifyNames.h"
#include "forms/FormMgr.h"
#include "forms/FormObj.h"
#include "prefs/Prefs.h"
#include "prefs/PrefsWindowService.h"
#include "purchases/PurchaseForm.h"
#include "records/AccountRecords.h"
#include "records/RGBColor.h"
#include "records/SpecialAccounts.h"
#include "store/Context.h"
#include "transactions/engine/TransType.h"
#include "users/MultiUser.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>

namespace centers {

namespace {

constexpr int16_t kAccountField = 304;
constexpr int16_t kAccountLabel = 303;
constexpr int16_t kBalanceLabel = 332;
constexpr int16_t kSelectPO = 345;
constexpr int16_t kPayablesType = 5;
constexpr int32_t kPayBills = 137, kUseRegister = 142, kPaySalesTax = 254, kCreatePO = 260;
constexpr int kPurchaseFormsPane = 17;

// Gives null for a missing form, an id the form does not have or an object whose viewer is no
// widget, so callers need only test the result.
QWidget* viewerOf(FormWinType* form, int16_t id) {
    FormObj* o = form && FormWinValidObjID(form, id) ? FormWinGetObj(form, id) : nullptr;
    return o ? qobject_cast<QWidget*>(o->viewer()) : nullptr;
}

} // namespace

// ---- Shared ---------------------------------------------------------------------------------------------

PurchTransWindow::PurchTransWindow(const TransKindInfo& kind, uint32_t recNum)
    : FlagsTransWindow(kind, recNum) {
    panel_ = new PanelBackgroundView(kind.kind == TransKind::Check  ? PanelBackgroundView::Style::Check
                                     : kind.kind == TransKind::Bill ? PanelBackgroundView::Style::Bill
                                                                    : PanelBackgroundView::Style::CreditCard,
                                     formPane());
    // The colour is used as the notice brings it, without reading the account again, and only when
    // the notice concerns the account shown now.
    colourObserver_ =
        NotificationCenter::defaultCenter().addObserver(NOTIFY_ACOLORCHANGE, [this](const TFNotice& n) {
            intptr_t account = 0, colour = 0;
            GetNotifyParms(n, &account, &colour);
            // The value is read as 32 bits with alpha in the top byte: 0xFFFF0000 gives an opaque
            // red, while a zero top byte would give a fully transparent colour.
            if (ColorNoticeConcernsAccount(account, sourceAccount()))
                updateAccountColor(QColor::fromRgba(QRgb(uint32_t(colour))));
        });
}

PurchTransWindow::~PurchTransWindow() {
    // The handler captures this and must not outlive the window.
    NotificationCenter::defaultCenter().removeObserver(colourObserver_);
}

// Answers 0 when no transaction is shown; the callers treat 0 as no account.
int16_t PurchTransWindow::sourceAccount() const {
    const TEditType* edit = shownEdit();
    return edit ? edit->newT->targs[0].accnt : int16_t(0);
}

// With a colour given, the stored one is not read. Without one, light grey remains when there is
// no account, no connection or no chosen colour.
void PurchTransWindow::updateAccountColor(std::optional<QColor> colour) {
    QColor c = colour.value_or(QColor(Qt::lightGray));
    if (!colour) {
        const int16_t account = sourceAccount();
        // An account whose colour was never chosen holds none (all zero): the panel stays grey.
        const RGBColor stored =
            account != 0 && model().connection() ? AccntGetColor(*model().connection(), account) : RGBColor{};
        if (!(stored == RGBColor{}))
            c = tfColorWithRGBColor(stored);
    }
    panelColor_ = c;
    panel_->setBackgroundColor(c);
}

void PurchTransWindow::showBalanceColour() {
    const TEditType* edit = shownEdit();
    auto* label = qobject_cast<QLabel*>(viewerOf(formWin(), kBalanceLabel));
    if (!label || !edit)
        return;
    QPalette p = label->palette();
    // The normal colour comes from the pane, since the label's own palette may still hold the red
    // of the last transaction.
    p.setColor(QPalette::WindowText, BalanceShowsRed(edit->newT->transBal)
                                         ? QColor(Qt::red)
                                         : formPane()->palette().color(QPalette::WindowText));
    label->setPalette(p);
}

void PurchTransWindow::accountChanged() {
    updateAccountColor();
    showBalanceColour();
}

bool PurchTransWindow::initFormsSystem(TEditType& edit, uint32_t recNum) {
    if (!FlagsTransWindow::initFormsSystem(edit, recNum))
        return false;
    // Runs only once the form has been built. The call is virtual, so in a check window it sets
    // the list filter too.
    accountChanged();
    return true;
}

void PurchTransWindow::formsDidProcessCommand(FormWinType* form, int16_t cmd, FormObj* object, int16_t id,
                                              FormWord d1, FormWord d2, FormWord d3) {
    FlagsTransWindow::formsDidProcessCommand(form, cmd, object, id, d1, d2, d3);
    // A load or restart can bring in a transaction with another source account without any change
    // of the account field being reported.
    if (shownEdit() && (cmd == kFMRestart || cmd == kFMLoadData))
        accountChanged();
}

void PurchTransWindow::fieldChanged(int16_t id) {
    if (id == kAccountField)
        accountChanged();
}

// ---- Checks ---------------------------------------------------------------------------------------------

CheckWindowController::CheckWindowController(const TransKindInfo& kind, uint32_t recNum)
    : PurchTransWindow(kind, recNum) {
    addMenuCommand("payBills", QStringLiteral("Pay Bills"), kPayBills);
    addMenuCommand("paySalesTax", QStringLiteral("Pay Sales Tax"), kPaySalesTax);
    addMenuCommand("useRegister", QStringLiteral("Use Register"), kUseRegister);
}

// Without a shown transaction the default CheckCommands are returned, and restarted sets the two
// buttons from those.
CheckCommands CheckWindowController::commands() const {
    const TEditType* edit = shownEdit();
    // The table of bills to pay comes with bill payments; until then it never shows.
    return edit ? CheckCommandsFor(tviewType(), false) : CheckCommands{};
}

void CheckWindowController::accountChanged() {
    PurchTransWindow::accountChanged();
    const int16_t account = sourceAccount();
    // The list follows the check's account: for account 12 the filter reads accntMO.recNum == 12.
    // With no account the false predicate leaves the list empty rather than unfiltered.
    model().setListFilter(
        account != 0 ? store::Predicate::format(QStringLiteral("accntMO.recNum == %d"), {int(account)})
                     : store::Predicate::falsePredicate());
}

void CheckWindowController::restarted() {
    FormWinType* form = formWin();
    const CheckCommands c = commands();
    // Sets the state both ways, so a button disabled for one check is enabled again for the next.
    // An id the form lacks is passed over.
    const auto enable = [form](int16_t id, bool on) {
        if (!FormWinValidObjID(form, id))
            return;
        if (on)
            FormWinEnableObj(form, id);
        else
            FormWinDisableObj(form, id);
    };
    enable(PurchObj::kRecalc, c.isRecalcEnabled);
    enable(PurchObj::kClearSplits, c.isClearSplitsEnabled);
}

QWidget* CheckWindowController::initialMainViewResponder() const {
    const Prefs* prefs = PrefGetPref();
    // The preference decides whether typing starts in the payee; if it is off, or the payee has no
    // widget, the base class chooses.
    if (prefs && prefs->startPayee())
        if (QWidget* payee = viewerOf(formWin(), PurchObj::kPayee))
            return payee;
    return TransWindowController::initialMainViewResponder();
}

// ---- Bills ----------------------------------------------------------------------------------------------

BillWindowController::BillWindowController(const TransKindInfo& kind, uint32_t recNum)
    : PurchTransWindow(kind, recNum) {
    // The order of the titles fixes the segments, Bill 0 and Credit 1, on which restarted and
    // switchClicked rely. The switch must exist before followBillReceived first runs, as that goes
    // through its buttons without a null test.
    addSwitch(QStringLiteral("Bill"), QStringLiteral("Credit"));
    addHistoryButton();
    addMenuCommand("payBills", QStringLiteral("Pay Bills"), kPayBills);
    addMenuCommand("createPurchaseOrder", QStringLiteral("Create Purchase Orders"), kCreatePO);
    addMenuCommand("useRegister", QStringLiteral("Use Register"), kUseRegister);
    addWindowCommand(
        "format", QStringLiteral("Purchase Forms Preferences..."), [this] { format(); },
        [] { return PreferencesWindowInstalled(); });
    // Any buffer change may alter billReceived, on which both the switch and the receipt memo
    // depend.
    connect(this, &TransWindowController::tEditChanged, this, [this] {
        followBillReceived();
        applyReceiptMemo();
    });
}

void BillWindowController::format() {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    // In a shared company the preferences stay closed and the user gets an error instead; with no
    // current document this test lets the command through.
    if (doc && doc->isMultiUser()) {
        TFError error;
        error.domain = ErrorDomain(UserValidationErrorDomain);
        error.code = kUserNotAllowedWhenSharedError;
        PresentError(error);
        return;
    }
    ShowPreferencesInTab(kPurchaseFormsPane, 0);
}

void BillWindowController::followBillReceived() {
    const TEditType* edit = shownEdit();
    // Bill and credit can be swapped only while the bill is marked as received; with no
    // transaction shown both buttons are disabled.
    for (QAbstractButton* b : switchControl()->buttons())
        b->setEnabled(edit && edit->newT->billReceived);
}

void BillWindowController::applyReceiptMemo() {
    TEditType* edit = shownEdit();
    if (!edit)
        return;
    // No value means that the memo stays as it is. Together with the equality test below this
    // makes repeated calls harmless: once the memo is in place, the next buffer change writes
    // nothing.
    const std::optional<QString> memo =
        ItemReceiptMemo(edit->newT->billReceived, edit->newT->targs[0].memo, GetIndNSString(1000, 186));
    if (!memo || *memo == edit->newT->targs[0].memo)
        return;
    // The receipt's own memo on a new form is no change of the user's: a blank form stays unchanged.
    TransType* old = edit->recMode == 0 ? edit->oldT.get() : nullptr;
    // Must run before the new memo is written, because equal memos show that the user has not
    // typed one. If both hold A, both become B and still match; if the user typed C over A, the
    // old copy stays A and the difference remains.
    if (old && old->lastTarg >= 0 && old->targs[0].memo == edit->newT->targs[0].memo)
        old->targs[0].memo = *memo;
    edit->newT->targs[0].memo = *memo;
    // The memo was written straight into the buffer, so the form has to be told to draw it again.
    FormWinRefreshObj(formWin(), PurchObj::kMemo);
}

void BillWindowController::restarted() {
    TEditType* edit = shownEdit();
    if (!edit)
        return;
    // A view without a segment leaves the switch and the purchase order button as they were.
    if (const std::optional<int> segment = BillSwitchSegment(edit->view)) {
        if (QAbstractButton* b = switchControl()->button(*segment))
            b->setChecked(true);
        // A credit takes no purchase order, so the button is off in segment 1. The other branch is
        // needed because the same form may have shown a credit before.
        if (*segment == 1)
            FormWinDisableObj(formWin(), kSelectPO);
        else
            FormWinEnableObj(formWin(), kSelectPO);
    }
    followBillReceived();
    applyReceiptMemo();
}

void BillWindowController::switchClicked(int segment) {
    // The change of view is left to the form's own command; only the purchase order button is set
    // here, by the same rule as in restarted.
    runObjectCommand(segment == 0 ? PurchObj::kCharge : PurchObj::kCredit);
    if (segment == 1)
        FormWinDisableObj(formWin(), kSelectPO);
    else
        FormWinEnableObj(formWin(), kSelectPO);
}

void BillWindowController::noticeArrived(FormWord number, FormWord data) {
    static const FormWord kListChanged = GetNotifyEnum(u"NOTIFY_EDLISTCHANGED");
    static const FormWord kListDeleted = GetNotifyEnum(u"NOTIFY_EDLISTDELETE");
    TEditType* edit = shownEdit();
    // The cast by itself reads nothing; n is used only after the test below has matched one of the
    // two list notices, as other notices may carry different data.
    const auto* n = reinterpret_cast<const FormNotify*>(data);
    store::Context* context = model().context();
    if (!edit || !n || !context || (number != kListChanged && number != kListDeleted))
        return;
    const store::FetchRequest payables(
        QStringLiteral("accounts"),
        store::Predicate::format(QStringLiteral("type == %d"), {int(kPayablesType)}));
    const int count = int(context->count(payables));
    // lData1 packs two 16-bit values, passed on low half first: 0x00050003 gives 3 and then 5. The
    // number of payables accounts and the bill's own account go into the decision as well.
    const std::optional<PayablesField> field =
        PayablesFieldAfterNotice(edit->recording, number == kListDeleted, int16_t(n->lData1 & 0xFFFF),
                                 int16_t((n->lData1 >> 16) & 0xFFFF), count, edit->newT->targs[0].accnt);
    // Label and field are shown or hidden together, so neither stands alone. With no answer from
    // the rule both stay as they are.
    if (field == PayablesField::Show) {
        FormWinShowMultObj(formWin(), {kAccountLabel, kAccountField});
        FormWinRefreshObj(formWin(), kAccountField);
    } else if (field == PayablesField::Hide) {
        FormWinHideMultObj(formWin(), {kAccountLabel, kAccountField});
    }
}

QWidget* BillWindowController::initialMainViewResponder() const {
    // Unlike checks and card charges, a bill starts in the vendor field whatever the payee
    // preference says.
    if (QWidget* vendor = viewerOf(formWin(), PurchObj::kPayee))
        return vendor;
    return TransWindowController::initialMainViewResponder();
}

// ---- Credit cards --------------------------------------------------------------------------------------

CreditCardWindowController::CreditCardWindowController(const TransKindInfo& kind, uint32_t recNum)
    : PurchTransWindow(kind, recNum) {
    // Segment 0 is the charge and segment 1 the credit; switchClicked picks the form's command by
    // these numbers.
    addSwitch(QStringLiteral("Purchase/Charge"), QStringLiteral("Refund/Credit"));
    addMenuCommand("payBills", QStringLiteral("Pay Bills"), kPayBills);
    addMenuCommand("useRegister", QStringLiteral("Use Register"), kUseRegister);
}

void CreditCardWindowController::restarted() {
    const TEditType* edit = shownEdit();
    if (!edit)
        return;
    // A view that belongs to neither segment leaves the switch where it was.
    if (const std::optional<int> segment = CardSwitchSegment(edit->view))
        if (QAbstractButton* b = switchControl()->button(*segment))
            b->setChecked(true);
}

void CreditCardWindowController::switchClicked(int segment) {
    runObjectCommand(segment == 0 ? PurchObj::kCharge : PurchObj::kCredit);
}

QWidget* CreditCardWindowController::initialMainViewResponder() const {
    const Prefs* prefs = PrefGetPref();
    // Follows the same preference as the check window, with the base class's choice when the payee
    // field cannot be reached.
    if (prefs && prefs->startPayee())
        if (QWidget* payee = viewerOf(formWin(), PurchObj::kPayee))
            return payee;
    return TransWindowController::initialMainViewResponder();
}

} // namespace centers
