/*
 * Runs the sales-side transaction windows around a sales form: a shared controller adds buttons to
 * the bar according to the window's kind, and the sales receipt controller adds the card-charge
 * box. A restart, a change of the shown transaction or a change of the customer field leads to
 * methods that read the shown edit buffer again and set the stamp and button states from it.
 * Button clicks go the other way, posting a command, changing the buffer and recalculating it, or
 * building an invoice from a stored estimate. Buttons that a kind doesn't get stay null, so the
 * update methods test the pointers rather than the kind.
 */
#include "centers/transwindows/ui/TransWindowSalesKinds.h"

#include "centers/transwindows/ui/TransWindowPayment.h"

#include "app/document/MenuCommands.h"
#include "app/document/TFCompanyFileDoc.h"
#include "centers/transwindows/TransWindowExtensions.h"
#include "controls/FOTable.h"
#include "controls/LineItemTable.h"
#include "core/base/AlertService.h"
#include "core/base/OneTimeMsg.h"
#include "forms/FormMgr.h"
#include "forms/FormWin.h"
#include "prefs/Prefs.h"
#include "purchases/POStatus.h"
#include "sales/salesforms/InvoiceCommands.h"
#include "sales/salesforms/InvoiceForm.h"
#include "sales/salesforms/InvoiceTables.h"
#include "sales/salesforms/Merchant.h"
#include "sales/salesforms/SalesEditState.h"
#include "sales/salesforms/SalesGrid.h"
#include "sales/salesforms/SalesTax.h"
#include "store/Context.h"
#include "timejobs/estimates/EstimateCalc.h"
#include "timejobs/estimates/EstimateForm.h"
#include "timejobs/estimates/EstimateInvoice.h"
#include "timejobs/estimates/EstimateTables.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransRecordConvert.h"
#include "transactions/engine/TransType.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QToolButton>

namespace centers {

namespace {
constexpr int16_t kPayMethodField = 663;
constexpr int16_t kSaveButton = 54;
constexpr int16_t kCustomerField = 603;
constexpr int16_t kUnbilledMessage = 2090;
constexpr int32_t kTimeCostsCommand = 427;
constexpr int16_t kInvoiceView = 4;
constexpr int16_t kLineTableID = 641;
} // namespace

// Builds the bar for one kind. Each insertWidget at count() - 1 puts the new button just before
// the bar's last item, so that item stays last and the buttons stand in the order they are added
// here: for an invoice Receive Payments, then Time/Costs, then Progress Invoice.
SalesTransWindow::SalesTransWindow(const TransKindInfo& kind, uint32_t recNum)
    : FlagsTransWindow(kind, recNum) {
    if (kind.kind != TransKind::SalesReceipt && kind.kind != TransKind::Estimate)
        addHistoryButton();
    if (kind.kind == TransKind::Invoice) {
        auto* b = new QToolButton(bar()->parentWidget());
        b->setText(QStringLiteral("Receive Payments"));
        b->setObjectName(QStringLiteral("receivePayments"));
        b->setFocusPolicy(Qt::NoFocus);
        // Starts disabled because no transaction has been looked at yet; restarted() and the
        // tEditChanged handler below decide the real state.
        b->setEnabled(false);
        bar()->insertWidget(bar()->count() - 1, b);
        payments_ = b;
        connect(b, &QToolButton::clicked, this, [this] { DoPaymentsForInvoice(*this); });
    }
    if (kind.kind == TransKind::PurchaseOrder) {
        addMenuCommand("itemList", QStringLiteral("Item List"), 126);
        addMenuCommand("enterBillForReceiveItems", QStringLiteral("Enter Bill for Received Items"), 261);
        addMenuCommand("receiveItemsAndEnterBill", QStringLiteral("Receive Items & Enter Bill"), 263);
        addMenuCommand("receiveItems", QStringLiteral("Receive Items"), 265);
        addMenuCommand("purchasesByItemReport", QStringLiteral("Purchases by Item Report"), 274);
        addMenuCommand("openPOsReport", QStringLiteral("Open Purchase Orders Report"), 279);
    }
    if (kind.kind == TransKind::Invoice || kind.kind == TransKind::SalesReceipt) {
        auto* b = new QToolButton(bar()->parentWidget());
        b->setText(QStringLiteral("Time/Costs"));
        b->setObjectName(QStringLiteral("timeCosts"));
        b->setFocusPolicy(Qt::NoFocus);
        // Unlike the payments button this one is not refreshed on tEditChanged, only by
        // restarted() and by a change of the customer field.
        b->setEnabled(false);
        bar()->insertWidget(bar()->count() - 1, b);
        timeCosts_ = b;
        connect(b, &QToolButton::clicked, this, [this] { showTimeExpense(); });
    }
    if (kind.kind == TransKind::Invoice) {
        auto* b = new QToolButton(bar()->parentWidget());
        b->setText(QStringLiteral("Progress Invoice"));
        b->setObjectName(QStringLiteral("progressInvoice"));
        b->setFocusPolicy(Qt::NoFocus);
        b->setEnabled(false);
        bar()->insertWidget(bar()->count() - 1, b);
        progress_ = b;
        connect(b, &QToolButton::clicked, this, [this] { doProgressInvoice(); });
    }
    if (kind.kind == TransKind::Estimate) {
        auto* b = new QToolButton(bar()->parentWidget());
        b->setText(QStringLiteral("Create Invoice"));
        b->setObjectName(QStringLiteral("createInvoice"));
        b->setFocusPolicy(Qt::NoFocus);
        bar()->insertWidget(bar()->count() - 1, b);
        createInvoice_ = b;
        connect(b, &QToolButton::clicked, this, [this] { createInvoice(); });
    }
    connect(this, &TransWindowController::tEditChanged, this, [this] {
        updateStamp();
        updatePaymentsButton();
    });
}

// Needs an invoice on show, an open connection and the preference switched on. The cheap tests
// come first, so IsProgressInvoice is asked only when its arguments can be dereferenced.
bool SalesTransWindow::isProgressEnabled() const {
    const TEditType* edit = shownEdit();
    const Prefs* prefs = PrefGetPref();
    store::TFCoreDataAccess* c = model().connection().get();
    return kind().kind == TransKind::Invoice && edit && edit->newT && c && prefs &&
           prefs->isProgressInvoiceActive() && IsProgressInvoice(*c, *edit->newT);
}

// Hands the shown transaction to the item-selection sheet, which may change it in place. A false
// answer from the sheet leaves without recalculating or redrawing.
void SalesTransWindow::doProgressInvoice() {
    TEditType* edit = shownEdit();
    ProgressInvoiceSheets* sheets = ProgressInvoiceSheetsInstalled();
    // lastTarg is the index of the last line, so a negative value means there are none; testing it
    // first keeps targs[0] from being read in an empty transaction.
    if (!edit || !edit->newT || edit->newT->lastTarg < 0 || !sheets ||
        !sheets->itemSelection(*edit->newT, int16_t(kInvoiceView), edit->newT->targs[0].name))
        return;
    // The totals must be figured before the table is touched, because the redraw below shows what
    // is in the buffer.
    RecalcInvoice(*edit, nullptr);
    FormWinType* form = formWin();
    // The cast gives null when the form has no such object or it is of another class; the row
    // redraw is then skipped, while the object is still invalidated and the bound values updated.
    auto* object = form ? dynamic_cast<FOTable*>(FormWinGetObj(form, kLineTableID)) : nullptr;
    if (PeloraTable* table = object ? object->peloraTable() : nullptr) {
        InvoiceRecalcShown(*edit, table);
        for (int32_t row = 0; row < TableGetTotRows(table); ++row)
            TableRedrawRow(table, row);
    }
    if (form)
        FormWinInvalObj(form, kLineTableID);
    updateBoundValues();
}

// The invoice is made from the stored estimate, so unsaved edits would be missing from it. With a
// dirty form the user must agree to record first; a clean form goes straight on.
void SalesTransWindow::createInvoice() {
    if (model().isFormDirty()) {
        AlertRequest request;
        request.style = AlertRequest::Style::Warning;
        request.message =
            QStringLiteral("The changes to this transaction must be recorded before continuing.");
        request.informativeText = QStringLiteral("Do you want to record your changes now?");
        request.hasInformativeText = true;
        request.buttons = {QStringLiteral("OK"), QStringLiteral("Cancel")};
        request.escapeButton = 2;
        request.sheetParent = window();
        // Button 1 is OK. The save runs only after OK, and either a cancel or a failed save ends
        // here with no invoice made.
        if (TFAlertPresenter().present(request).button != 1 || !doSaveAndSelect())
            return;
    }
    createInvoiceFromEstimate();
}

// Reads the record again into a local buffer, so the shown one is not used as the source. A record
// number of 0 means nothing is stored to build from, and the method returns.
void SalesTransWindow::createInvoiceFromEstimate() {
    store::TFCoreDataAccess* c = model().connection().get();
    const TEditType* shown = shownEdit();
    const uint32_t recNum = shown && shown->newT ? shown->newT->readRecNum : 0;
    if (!c || recNum == 0)
        return;
    TEditType estimate;
    estimate.view = 24;
    if (!FillTEditBuffer(*c, recNum, estimate, 1, false) || !estimate.newT)
        return;
    Est2InvCreate(*c, *estimate.newT);
}

bool SalesTransWindow::isTimeCostsEnabled() const {
    const TEditType* edit = shownEdit();
    store::TFCoreDataAccess* c = model().connection().get();
    if (!edit || !edit->newT || edit->newT->lastTarg < 0 || !c || !c->managedObjectContext())
        return false;
    const int16_t customer = edit->newT->targs[0].name;
    const store::ObjectPtr name =
        customer > 0 ? RecNumToObject(QStringLiteral("names"), *c->managedObjectContext(), customer)
                     : nullptr;
    return name && NameHasBillableRecords(name);
}

// Posts the command to the form's window instead of opening anything directly; without a form
// nothing happens.
void SalesTransWindow::showTimeExpense() {
    if (FormWinType* form = formWin())
        PostCommand(kTimeCostsCommand, FormWinGetWindow(form));
}

void SalesTransWindow::fieldChanged(int16_t id) {
    if (id != kCustomerField)
        return;
    if (timeCosts_)
        timeCosts_->setEnabled(isTimeCostsEnabled());
    // The zero timer puts the checks off until control is back in the event loop, after the field
    // change has been handled. Passing this as context drops the call if the window is destroyed
    // first. The estimate check goes first because it may replace the whole transaction, which the
    // unbilled check then reads.
    if (kind().kind == TransKind::Invoice)
        QTimer::singleShot(0, this, [this] {
            checkAndCreateProgressInvoiceFromEstimate();
            checkUnbilledExpenses();
        });
}

// Offers an estimate only while nothing would be lost by it: the edit must have recMode 0 and its
// lines must be blank.
void SalesTransWindow::checkAndCreateProgressInvoiceFromEstimate() {
    TEditType* edit = shownEdit();
    store::TFCoreDataAccess* c = model().connection().get();
    if (!edit || !edit->newT || edit->recMode != 0 || !c || edit->newT->lastTarg < 0)
        return;
    TransType& t = *edit->newT;
    for (int16_t i = 1; i <= t.lastTarg; ++i)
        if (t.targs[size_t(i)].item != 0 || !t.targs[size_t(i)].amount.IsEmpty())
            return;
    std::shared_ptr<TEditType> made;
    if (!GetCustomerInvoiceFromEstimateIfAny(*c, t.targs[0].name, &made) || !made || !made->newT)
        return;
    // The shown form holds its tax lines apart from its lines, and so must the invoice it takes: otherwise
    // the estimate's tax line would show as an item line and the tax would never be figured.
    PrepareTaxTargs(made.get(), kTaxLinesInCache);
    const bool toPrint = t.targs[0].toPrint;
    t = *made->newT;
    t.targs[0].toPrint = toPrint;
    edit->prefilled = true;
    model().updateSelectionWithObject(std::nullopt, true);
    InvoiceShowProgressColumns(formWin());
}

void SalesTransWindow::checkUnbilledExpenses() {
    const TEditType* edit = shownEdit();
    if (edit && edit->newT && edit->newT->lastTarg >= 0 && edit->newT->targs[0].name != 0 &&
        InvoiceHasUnBilledExpenses(*edit))
        OneTimeMessage(kUnbilledMessage, FormWinGetWindow(formWin()));
}

// An order without a stamp of its own gives an empty string, an invoice without one falls through
// to the base class, and sales receipts and credit memos go straight to the base class.
QString SalesTransWindow::statusStamp() const {
    TEditType* edit = shownEdit();
    // An estimate never posts: it is not pending.
    if (!edit || kind().kind == TransKind::Estimate)
        return {};
    std::optional<QString> stamp;
    if (kind().kind == TransKind::PurchaseOrder)
        stamp = POStatusStamp(*edit, DeterminePOStatus(*edit));
    else if (kind().kind == TransKind::Invoice)
        stamp = InvoiceStatusStamp(*edit, FormWinGetRecNo(formWin()));
    // The order's stamps are its own; the other kinds fall back on the pending stamp.
    if (kind().kind == TransKind::PurchaseOrder)
        return stamp.value_or(QString());
    return stamp ? *stamp : TransWindowController::statusStamp();
}

bool SalesTransWindow::isPaymentEnabled() const {
    const TEditType* edit = shownEdit();
    return edit && kind().kind == TransKind::Invoice && InvoiceIsPaymentEnabled(edit->newT->transBal);
}

void SalesTransWindow::updateStamp() {
    updateBoundValues();
    // An order received in full cannot be closed by hand.
    if (kind().kind == TransKind::PurchaseOrder && flagsControl())
        if (QAbstractButton* closed = flagsControl()->button(3))
            if (TEditType* edit = shownEdit())
                closed->setEnabled(TransFlagSegmentEnabled(kind().kind, 3, DeterminePOStatus(*edit)));
}

void SalesTransWindow::updatePaymentsButton() {
    if (payments_)
        payments_->setEnabled(isPaymentEnabled());
    if (progress_)
        progress_->setEnabled(isProgressEnabled());
}

// Brings everything that depends on the shown transaction up to date after the form has started
// again.
void SalesTransWindow::restarted() {
    updateStamp();
    updatePaymentsButton();
    if (timeCosts_)
        timeCosts_->setEnabled(isTimeCostsEnabled());
}

// Other kinds ignore a template change here.
void SalesTransWindow::updateTemplateLayout() {
    TEditType* edit = shownEdit();
    if (kind().kind == TransKind::Estimate && edit && edit->newT)
        EstimateStyleDidChange(formWin(), *edit, edit->newT->template_);
}

// Carries out what a click on a flags segment asks for once the flag itself has been handled.
void SalesTransWindow::segmentFollowUp(SegmentFollowUp followUp) {
    TEditType* edit = shownEdit();
    if (!edit)
        return;
    switch (followUp) {
    // Estimates have their own calculation and grid; the remaining kinds share the invoice's. The
    // tax lines' print status is set last, on the recalculated lines.
    case SegmentFollowUp::RecalcAndTaxPrint:
        if (kind().kind == TransKind::Estimate) {
            RecalcEstimate(*edit, nullptr);
            EstimateRecalcShown(*edit, EstimateGridOf(formWin()));
        } else {
            RecalcInvoice(*edit, nullptr);
        }
        SetTaxTargsPrintStatus(*edit->newT);
        break;
    case SegmentFollowUp::ClosePO:
        ClosePO(*edit);
        break;
    case SegmentFollowUp::None:
        break;
    }
}

// ---- Sales receipts ------------------------------------------------------------------------------------

SalesReceiptWindowController::SalesReceiptWindowController(const TransKindInfo& kind, uint32_t recNum)
    : SalesTransWindow(kind, recNum) {
    chargeOnClose_ = new QCheckBox(QStringLiteral("Charge card on save"), bar()->parentWidget());
    chargeOnClose_->setObjectName(QStringLiteral("chargeOnClose"));
    // Hidden until showCardControls() has an answer from card_, which holds the state the box and
    // the Save button's title are drawn from.
    chargeOnClose_->hide();
    bar()->addWidget(chargeOnClose_);
    // A click changes card_ first and then redraws from it, so the Save title follows the box.
    connect(chargeOnClose_, &QCheckBox::toggled, this, [this](bool on) {
        card_.setProcessCC(on);
        showCardControls();
    });
}

void SalesReceiptWindowController::updateMASControls() {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    TEditType* edit = shownEdit();
    if (!doc || !edit)
        return;
    // A form without a record number holds a receipt that is not stored yet.
    const bool isNew = FormWinGetRecNo(formWin()) == 0;
    card_.update(doc->MASActive(), isNew, Merchant().masEnabled(edit->newT->targs[0].payMeth));
    showCardControls();
}

void SalesReceiptWindowController::showCardControls() {
    chargeOnClose_->setVisible(card_.shown());
    {
        // setChecked would otherwise emit toggled, whose handler writes to card_ and calls this
        // method again.
        const QSignalBlocker quiet(chargeOnClose_);
        chargeOnClose_->setChecked(card_.processCC());
    }
    // The id is checked first because not every form need have the Save button.
    if (FormWinType* form = formWin(); form && FormWinValidObjID(form, kSaveButton))
        FormWinSetObjTitle(form, kSaveButton, card_.saveButtonTitle());
}

void SalesReceiptWindowController::restarted() {
    SalesTransWindow::restarted();
    updateMASControls();
    updateTimeCost();
}

// Only stores the answer. restarted() calls this too, so reopening a receipt updates the flag
// without bringing up the billable window; that happens in fieldChanged() alone.
void SalesReceiptWindowController::updateTimeCost() {
    const TEditType* edit = shownEdit();
    const FormMgr* fm = formWin() ? FormWinGetMgr(formWin()) : nullptr;
    hasTimeCost_ = edit && edit->newT && edit->newT->lastTarg >= 0 && edit->newT->targs[0].name != 0 &&
                   !(fm && fm->formID == kCreditMemoFormID) && InvoiceHasUnBilledExpenses(*edit);
}

void SalesReceiptWindowController::fieldChanged(int16_t id) {
    SalesTransWindow::fieldChanged(id);
    if (id == kPayMethodField)
        updateMASControls();
    if (id == kCustomerField) {
        // The flag must be renewed before it is tested below, or the previous customer's answer
        // would decide.
        updateTimeCost();
        // The billable window comes up by itself for a customer with something to bill.
        if (hasTimeCost_)
            showTimeExpense();
    }
}

} // namespace centers
