/*
 * Prints a single check and records whether it came out right. PurchasePrintCheck takes the
 * feature lock, runs the print view and, once the job is done, calls PostPrintCheckConfirmation,
 * which asks the user and passes the answer to PostPrintCheckRecord. The number to confirm travels
 * between them in the print manager's checkNoForConfirmation, where 0 means there is nothing to
 * ask. PostPrintCheckRecord changes the edit buffer first and the store second, so each failure
 * path has to undo both. CheckPrintThisCheck prints without asking for confirmation.
 */
#include "purchases/PostPrintCheck.h"

#include "app/document/TFCompanyFileDoc.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/DateType.h"
#include "core/base/Messages.h"
#include "core/base/StringExt.h"
#include "forms/FormWin.h"
#include "prefs/Prefs.h"
#include "printing/checks/CheckPrinting.h"
#include "printing/checks/PrintChecks.h"
#include "printing/engine/PrintDestinationScope.h"
#include "printing/engine/PrintEngineView.h"
#include "printing/engine/PrintMgr.h"
#include "purchases/PurchEditState.h"
#include "purchases/PurchaseForm.h"
#include "purchases/PurchaseRules.h"
#include "transactions/actions/KeptEdit.h"
#include "transactions/engine/DocNumbers.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransType.h"

namespace {

constexpr int16_t kWarnings = 2000;
constexpr int16_t kNotRecorded = 1996;
constexpr int16_t kNotSaved = 1997;
constexpr int16_t kViewBillPayment = 14;
constexpr int16_t kViewCheck = 3;
constexpr int16_t kViewPaycheck = 20;
constexpr int16_t kToPrintBox = 306;

using KeptCheck = KeptEditWithState<PurchEditState, PurchState>;

// The number, mark and date come from the print code's saved state, so they are those of the last
// check it saved. Only the buffer is written, as nothing has reached the store at this point.
void restoreSaved(TEditType& edit) {
    const SavedCheckState& saved = PrintSavedCheckState();
    Target& source = edit.newT->targs[0];
    source.document = saved.docNo;
    source.toPrint = saved.toPrint;
    edit.newT->date = saved.date;
}

// Abandons the outer store transaction and puts the buffer back.
CheckConfirmResult giveUp(TFConnection& connection, KeptCheck& kept, bool ended, const QString& why) {
    // A failed commit has already ended the store transaction, so that caller passes true and it
    // is not ended twice.
    if (!ended)
        TransEndStoreTransaction(connection, false);
    // Store and buffer are both put back before the message appears, so the form behind it already
    // holds the old values.
    connection.rollback();
    kept.restore();
    WarnMsg(why);
    return CheckConfirmResult::Kept;
}

} // namespace

CheckConfirmResult PostPrintCheckRecord(TFConnection& connection, TEditType& edit, bool printedRight,
                                        bool* newCheck) {
    const int32_t n = gPrintMgr ? gPrintMgr->checkNoForConfirmation : 0;
    // Cleared at the start, so the early returns and failures all leave it false.
    if (newCheck)
        *newCheck = false;
    if (n == 0 || !edit.newT || edit.newT->lastTarg < 0)
        return CheckConfirmResult::Nothing;
    if (!printedRight) {
        restoreSaved(edit);
        return CheckConfirmResult::Restored;
    }
    // The copy must be taken before the next lines alter the number, mark and date, or restoring
    // it would bring back the changed values.
    KeptCheck kept(edit);
    Target& source = edit.newT->targs[0];
    source.document = QString::number(n);
    source.toPrint = false;
    const Prefs* prefs = PrefGetPref();
    if (prefs && prefs->printedCheckDate())
        edit.newT->date = GetSystemDate();
    edit.changed = true;
    store::BeginTransaction(connection);
    // The account's print record is updated ahead of the save but inside the same transaction, so
    // a later refusal takes it back too.
    if (!PrintComputeAccntFirstToPrintDate(connection, source.accnt, n))
        return giveUp(connection, kept, false, GetIndNSString(kWarnings, kNotRecorded));
    if (edit.view == kViewBillPayment && !MarkBillCreditLinks(connection, 0, &edit, true))
        return giveUp(connection, kept, false, GetIndNSString(kWarnings, kNotRecorded));
    // Validation runs on the buffer with its new number and date, which is why it comes after
    // those changes. This path repeats the undo of giveUp without a second message.
    if (!PurchaseValidate(connection, edit)) {
        // The refusal was shown by the check itself.
        TransEndStoreTransaction(connection, false);
        connection.rollback();
        kept.restore();
        return CheckConfirmResult::Kept;
    }
    const int32_t master = PurchaseSaveTrans(connection, edit);
    if (master < 0)
        return giveUp(connection, kept, false, GetIndNSString(kWarnings, kNotRecorded));
    if (!TransCommitStoreTransactionQuietly(connection)) {
        // The reason is read before giveUp rolls the connection back.
        const QString why = connection.commitError().description();
        return giveUp(
            connection, kept, true,
            StringExt::stringFromParamString(GetIndNSString(kWarnings, kNotSaved), {why}).trimmed());
    }
    // The form's restart can then load the record just saved. PostPrintCheckConfirmation sets this
    // back to 0 when a new check is wanted.
    edit.restartRecNum = uint32_t(master);
    // The check made from a discount line is followed by a new one.
    if (newCheck)
        *newCheck = edit.newT->targs[0].isDiscount;
    return CheckConfirmResult::Recorded;
}

void PostPrintCheckConfirmation(FormWinType* window, TEditType& edit) {
    const int32_t n = gPrintMgr ? gPrintMgr->checkNoForConfirmation : 0;
    if (n == 0 || !edit.connection)
        return;
    const bool yes = YesNoMsg(QStringLiteral("Print Check Confirmation"),
                              QStringLiteral("Did check #%1 print correctly?").arg(n), QString(), true,
                              window ? FormWinGetWindow(window) : nullptr);
    bool newCheck = false;
    const CheckConfirmResult result = PostPrintCheckRecord(*edit.connection, edit, yes, &newCheck);
    // After a refused save the form is left as it stands, with the user's entries. Without a
    // window the record is still made, but there is nothing to redraw.
    if (!window || result == CheckConfirmResult::Kept || result == CheckConfirmResult::Nothing)
        return;
    // Both a yes and a no can alter the number and mark, so the fields are updated before the two
    // cases part.
    SetDocField(window, PurchObj::kDocument, kToPrintBox, edit.newT->targs[0].toPrint);
    if (result != CheckConfirmResult::Recorded)
        return;
    if (newCheck) {
        // Record 0 together with the check view makes the restart open an empty check in place of
        // the saved one.
        edit.restartRecNum = 0;
        edit.view = kViewCheck;
    }
    FormWinRestart(window, 0);
}

bool PurchasePrintCheck(FormWinType* window, TEditType& edit, uint32_t destination) {
    constexpr int32_t kSingleCheckMode = 14;
    if (!edit.connection || !edit.newT || edit.newT->lastTarg < 0)
        return false;
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    const QString lock = doc ? doc->requestFeatureLockName(QStringLiteral("Check Printing")) : QString();
    // An empty lock name from an open company means refusal. With no company document there is no
    // lock to take and printing goes on.
    if (doc && lock.isEmpty())
        return false;
    // The lock is the job's: it goes back once the job is over, however it ends.
    struct Held {
        TFCompanyFileDoc* doc;
        QString lock;
        // The destructor covers every return below, including a missing view and an unfinished
        // job.
        ~Held() {
            if (doc && !lock.isEmpty())
                doc->returnFeatureLock(lock);
        }
    } held{doc, lock};
    InitTFPrintMgr();
    const PrintDestinationScope destinationForThisJob{int32_t(destination)};
    std::unique_ptr<PrintEngineView> view =
        PrintEngineView::create(kSingleCheckMode, destination == 1 ? kPrintDestEmailPdf : kPrintDestPrinter);
    if (!view)
        return false;
    std::shared_ptr<TFConnection> connection = edit.connection;
    // The check options show the account's next number; the user may change it to the form loaded.
    gPrintMgr->checkNoForConfirmation =
        int32_t(CheckNumberValue(GetNextDoc(*connection, edit.newT->targs[0].accnt, false)));
    // The work shares ownership of the connection but refers to edit directly, so edit must live
    // until the view has run. The result of PrintOneCheck is dropped here, and the view's
    // disposition decides success.
    view->setWork([connection, &edit] { PrintOneCheck(*connection, edit); });
    const PrintDisposition done = view->run(window ? FormWinGetWindow(window) : nullptr);
    view.reset();
    if (done != PrintDisposition::Spooled && done != PrintDisposition::SavedPdf)
        return false;
    PostPrintCheckConfirmation(window, edit);
    // True says that the check was printed or saved as PDF, even if the user answers no or the
    // recording is refused.
    return true;
}

bool CheckPrintThisCheck(FormWinType*, TEditType& edit, bool dirty) {
    constexpr int16_t kPrintAction = 28;
    if (!edit.connection || !edit.newT || edit.newT->lastTarg < 0)
        return false;
    // Permission is asked only for unsaved changes; an unchanged check prints without it.
    if (dirty && !TEditTransAvailable(edit, kPrintAction))
        return false;
    // An unset hook makes a paycheck report false and never lets it print as an ordinary check.
    if (edit.view == kViewPaycheck)
        return PurchPrintHooks().printPaycheck && PurchPrintHooks().printPaycheck(*edit.connection, edit);
    return PrintOneCheck(*edit.connection, edit);
}

// The static inside the function is built on first use, so another module can fill the hook during
// start-up whatever the order of initialization.
PurchPrintHookSet& PurchPrintHooks() {
    static PurchPrintHookSet hooks;
    return hooks;
}
