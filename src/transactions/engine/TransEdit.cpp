#include "transactions/engine/TransEdit.h"

#include "core/base/AppServices.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/ErrorHandler.h"
#include "core/base/Messages.h"
#include "lists/engine/EdListDocument.h"
#include "prefs/Prefs.h"
#include "records/RecordIO.h"
#include "store/Context.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/Relink.h"
#include "transactions/engine/TransGuessView.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransQueries.h"
#include "transactions/engine/TransRead.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransView.h"
#include "users/UserRights.h"
#include "users/UsersMgr.h"

namespace {

// The multi-user domain's "record not found" for a header or line that is gone.
const QString kRecordGone =
    QStringLiteral("The transaction no longer exists. Another user may have deleted it.");

// Shows the refusal itself, so a caller that gets false just returns without a second message.
bool mayOpenView(int16_t view) {
    if (std::optional<UsersError> error = UsersMgr::sharedInstance().userHasAccessToView(view)) {
        TransServices().presentError(error->description);
        return false;
    }
    return true;
}

std::shared_ptr<TEditType> newBuffer(int16_t view, const TEditType* given,
                                     const std::shared_ptr<TFConnection>& connection) {
    std::shared_ptr<TEditType> edit = NewTEditType();
    if (!edit) {
        return nullptr;
    }
    edit->view = view;
    if (given) {
        // The view is set again after the copy so that the requested one wins over whatever the
        // given buffer brings. refetchPending makes FillTEditBuffer keep the copied contents
        // instead of reading or starting a transaction.
        TEditCopy(*edit, *given);
        edit->view = view;
        edit->refetchPending = true;
    }
    edit->connection = connection;
    return edit;
}

} // namespace

// Both EditTrans and EditTransFromMenuOpens route by this list. A view added here goes to
// showTransactionWindow, and EditTrans no longer tries a legacy form or the TransView object for
// it.
bool TViewHasTransWindow(int16_t view) {
    switch (view) {
    case 1:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
    case 17:
    case 19:
    case 20:
    case 21:
    case 24:
        return true;
    default:
        return false;
    }
}

TFWindowRef EditTrans(uint32_t master, uint32_t target, int16_t view, const TEditType* given,
                      int16_t openMode, int32_t menuCommand, std::shared_ptr<TFConnection> connection) {
    if (!connection) {
        connection = store::TFCoreDataAccessHelper::newEditConnectionWithRetainedObjects();
        if (!connection) {
            return nullptr;
        }
    }
    TFConnection& c = *connection;
    if (master != 0 && !(target != 0 && view == 10)) {
        const store::ObjectPtr header = MasterMOForRecNum(c, master);
        if (!header) {
            TransServices().presentError(kRecordGone);
            return nullptr;
        }
        // View 10 stands for a view still to be found. The first line's view must replace it
        // before the access check, which would otherwise test 10 itself.
        if (view == 10) {
            if (store::ObjectPtr first = header->toOne(u"firstTargMO")) {
                view = int16_t(first->value(u"view").toInt());
            }
        }
        if (!mayOpenView(view)) {
            return nullptr;
        }
    } else if (master == 0 && target == 0) {
        if (!mayOpenView(view)) {
            return nullptr;
        }
    } else if (target != 0) {
        Target line;
        if (!TargetForRecNum(c, target, line, true)) {
            TransServices().presentError(kRecordGone);
            return nullptr;
        }
        // A user without access to the view may still open the line when either of its accounts is
        // a payroll account and the user has the payroll role.
        if (std::optional<UsersError> error = UsersMgr::sharedInstance().userHasAccessToView(line.view)) {
            const Accnt* a = TransAccnt(c, line.accnt);
            const Accnt* s = TransAccnt(c, line.siblingAccnt);
            const bool payroll = (a && a->isPayrollAccount) || (s && s->isPayrollAccount);
            if (!payroll || !UsersMgr::sharedInstance().checkCurrentUserForRole(kPayrollRoleType)) {
                TransServices().presentError(error->description);
                return nullptr;
            }
        }
        master = uint32_t(line.master);
        view = line.view;
        // The line itself can hold view 10. The guess works on a whole buffer, so the transaction
        // is read into a scratch one that is dropped afterwards.
        if (view == 10 && !given && line.accnt != 0) {
            if (auto scratch = NewTEditType()) {
                ReadTrans(c, master, *scratch->newT, false);
                view = TEditGetGuessedView(&c, *scratch);
            }
        }
        TransView* object = TransViewGet(view);
        // Mode 1 tries the register for any line, mode 2 only for view 16 or a view that prefers
        // it. When the register does not take the line, the opening goes on towards a form.
        if (openMode == 1 || (openMode == 2 && view == 16) ||
            (openMode == 2 && object && object->PrefersRegisterEdit())) {
            if (TransServices().regGotoAccntTarg(line.accnt, target)) {
                return nullptr;
            }
        }
    }
    // No form is opened for view 16, so what the register did not take ends with a warning.
    if (view == 16) {
        TFWarnMsg(181);
        return nullptr;
    }
    std::shared_ptr<TEditType> edit = newBuffer(view, given, connection);
    if (!edit) {
        return nullptr;
    }
    // A new transaction the caller filled (a register's line) is shown as filled.
    edit->prefilled = given && master == 0;
    if (TViewHasTransWindow(view)) {
        return TransServices().showTransactionWindow(view, edit, master, menuCommand);
    }
    const int32_t form = TViewToForm(view);
    if (TFWindowRef open = form != 0 ? TransServices().findLegacyForm(form) : nullptr) {
        // An open legacy form is reused. Its current transaction is dealt with first, and a false
        // answer stops here, before the restart replaces that form's buffer.
        if (!TransServices().legacyFormSave(open)) {
            return nullptr;
        }
        TransServices().legacyFormRestart(open, edit, master);
        return open;
    }
    switch (view) {
    case 2:
    case 18:
    case 22:
    case 23:
        return TransServices().openOtherForm(view, edit, master);
    default:
        if (TransView* object = TransViewGet(view)) {
            return object->EditTrans(edit.get(), master);
        }
        return nullptr;
    }
}

// Follows the routing of EditTrans for a new transaction without opening anything, so the two must
// be changed together.
bool EditTransFromMenuOpens(int16_t view) {
    if (TViewHasTransWindow(view)) {
        return TransServices().hasTransactionWindow(view);
    }
    switch (view) {
    case 2:
    case 18:
    case 22:
    case 23:
    case 24:
    case 25:
    case 26:
        // Their windows are opened by the services, whatever view objects the engine has.
        return TransServices().opensFormForView(view);
    default:
        return TransViewGet(view) != nullptr;
    }
}

// The answer is null as well when the register shows the line instead of a form.
TFWindowRef EditTransOfLine(uint32_t target) {
    // View 10 finds the line's own view; mode 2 opens the stored transaction.
    return EditTrans(0, target, 10, nullptr, 2, 0, nullptr);
}

TFWindowRef EditTransFromMenu(int16_t view, int32_t menuCommand) {
    if (view == 17 && !PrefGetPref()->inventory()) {
        TFWarnMsg(AppServices::localizedString(QStringLiteral("PurchaseOrderInactiveMessageText")));
        return nullptr;
    }
    const int32_t form = TViewToForm(view);
    // An open legacy form is returned as it stands, whereas EditTrans would save it and restart it
    // with a new buffer.
    if (TFWindowRef open = form != 0 ? TransServices().findLegacyForm(form) : nullptr) {
        return open;
    }
    if (view == 25) {
        return TransServices().regCreateCustomerUseMemorized(nullptr);
    }
    return EditTrans(0, 0, view, nullptr, 0, menuCommand, nullptr);
}

// While the context has unsaved changes, a read through it can show them, so the stored state is
// read over a separate connection and becomes oldT. If any step fails, oldT stays as it was.
void TEditReadStoredCopy(TFConnection& connection, TEditType& edit, uint32_t master) {
    const store::Context* context = connection.managedObjectContext();
    if (!context || !context->hasChanges())
        return;
    const auto stored = store::TFCoreDataAccessHelper::newEditConnection();
    std::unique_ptr<TEditType> read = NewTEditType();
    if (stored && read && FillTEditBuffer(*stored, master, *read, 1, false) && read->newT)
        edit.oldT = std::make_shared<TransType>(*read->newT);
}

bool FillTEditBuffer(TFConnection& connection, uint32_t master, TEditType& edit, int16_t mode,
                     bool askOnSave) {
    if (edit.prefilled || edit.refetchPending) {
        // The caller filled the buffer: it is shown as it is, its objects read again.
        edit.prefilled = false;
        // Both flags serve one fill only: the next call reads or starts a transaction. On this
        // path recMode also stays as the caller set it, whatever the mode argument says.
        edit.refetchPending = false;
        if (store::Context* context = connection.managedObjectContext()) {
            for (const store::ObjectId& id : edit.refetchList) {
                context->existingObject(id);
            }
        }
    } else {
        edit.afterRecord = nullptr;
        edit.formRef.reset();
        edit.isCopy = false;
        // What the form that had to record its transaction asked for goes with that transaction.
        edit.mustRecord = false;
        edit.recMode = mode;
        // Taken before newT is replaced. When a buffer goes on to another new transaction, the
        // account of the previous one carries over and GetNewSourceAccnt is not asked.
        const int16_t accnt = edit.newT && edit.newT->lastTarg >= 0 ? edit.newT->targs[0].accnt : int16_t(0);
        edit.newT = NewTransType();
        if (!edit.newT) {
            return false;
        }
        TransType& t = *edit.newT;
        if (mode == 1) {
            store::ObjectPtr header;
            if (ReadTrans(connection, master, t, false, &header) != 1) {
                return false;
            }
            edit.masterMO = header;
            edit.view = t.lastTarg >= 0 ? t.targs[0].view : edit.view;
            TEditGuessView(&connection, edit);
        } else {
            t.date = TransServices().newTransDate();
            if (TEditViewIsSale(edit.view) || edit.view == 17) {
                t.shipDate = t.date;
            }
            int16_t source = accnt;
            if (source == 0) {
                source = GetNewSourceAccnt(connection, edit.view);
            }
            if (source == 0) {
                TransView* object = TransViewGet(edit.view);
                // Without a view object, only views 8 and 17 may start with no source account.
                const bool must = object ? object->MustHaveSourceAccnt() : edit.view != 8 && edit.view != 17;
                if (must) {
                    return false;
                }
            }
            edit.masterMO.reset();
            // The argument is the index of the last line, so 0 gives one line, the source line.
            if (!t.SetTotTargets(0)) {
                return false;
            }
            t.targs[0].accnt = source;
            t.lastTarg = 0;
            t.numAccntTargs = 0;
            t.numItemTargs = 0;
        }
    }
    if (edit.newT) {
        // A copy rather than a share of newT, as edits to newT must not reach the state they are
        // compared with.
        edit.oldT = std::make_shared<TransType>(*edit.newT);
    }
    edit.oldView = edit.view;
    edit.relinkConfirmed = false;
    edit.askOnNewSave = edit.recMode == 0 && askOnSave;
    edit.formShort2 = 0;
    return true;
}

// Most views give a preferred account, an account type and a question number. The account of the
// window behind replaces the preferred one when its type is exactly the wanted type. The preferred
// account is used if it fits, else the first account that fits, else the user may be offered a new
// one. The answer is 0 when none is found; FillTEditBuffer then fails for views that must have a
// source account.
int16_t GetNewSourceAccnt(TFConnection& connection, int16_t view) {
    Prefs* prefs = PrefGetPref();
    int16_t preferred = 0;
    int16_t type = -1;
    int16_t question = 0;
    const auto companyOr = [view](int16_t fallback) {
        const int16_t own = TransServices().companyDefaultAccount(view);
        return own != 0 ? own : fallback;
    };
    switch (view) {
    case 1:
    case 11:
        preferred = prefs->ccardAccnt();
        type = kAccntTypeCreditCard;
        question = 11;
        break;
    case 2: {
        const int16_t own = TransServices().companyDefaultAccount(2);
        // A company default brings its own type along, so it passes the type test below even when
        // it is not a bank account. The checking account is held to the bank type.
        preferred = own != 0 ? own : prefs->checkingAccnt();
        type = own != 0 ? TransAccntType(connection, own).value_or(kAccntTypeBank) : int16_t(kAccntTypeBank);
        question = 9;
        break;
    }
    case 3:
    case 21:
        preferred = companyOr(prefs->checkingAccnt());
        type = kAccntTypeBank;
        question = 9;
        break;
    case 4:
    case 7:
        preferred = prefs->invoiceAccnt() != 0 ? prefs->invoiceAccnt() : TransServices().findSpecialAccnt(2);
        type = kAccntTypeAR;
        break;
    case 5:
        preferred = prefs->defaultDepositAccnt();
        type = 2;
        break;
    case 6:
        preferred =
            prefs->creditMemoAccnt() != 0 ? prefs->creditMemoAccnt() : TransServices().findSpecialAccnt(2);
        type = kAccntTypeAR;
        break;
    case 8:
        return 0;
    case 9:
    case 12:
    case 19:
        preferred =
            prefs->enterBillAccnt() != 0 ? prefs->enterBillAccnt() : TransServices().findSpecialAccnt(3);
        type = kAccntTypeAP;
        break;
    case 13:
        preferred = prefs->refundAccnt();
        type = kAccntTypeBank;
        question = 9;
        break;
    case 14:
        preferred = companyOr(prefs->billCheckAccnt());
        type = kAccntTypeBank;
        question = 9;
        break;
    case 15:
        preferred = prefs->billCCardAccnt();
        type = kAccntTypeCreditCard;
        question = 11;
        break;
    case 16:
        preferred = companyOr(prefs->checkingAccnt());
        type = kAccntTypeBank;
        question = 9;
        break;
    case 17:
        preferred = TransServices().findSpecialAccnt(kSpecialPurchaseOrders);
        type = kAccntTypeNonPosting;
        break;
    case 20:
        // Paychecks are drawn on the company's checking account until another is chosen for them.
        preferred = prefs->payrollAccnt() != 0 ? prefs->payrollAccnt() : companyOr(prefs->checkingAccnt());
        type = kAccntTypeBank;
        question = 9;
        break;
    default: {
        TransView* object = TransViewGet(view);
        NewSourceAccnt out;
        if (!object || !object->GetNewSourceAccnt(&connection, &out)) {
            return 0;
        }
        preferred = out.accnt;
        type = out.accntType;
        question = out.questionIndex;
        break;
    }
    }
    if (const int16_t behind = TransServices().accountOfWindowBehind(type);
        behind != 0 && TransAccntType(connection, behind) == std::optional<int16_t>(type)) {
        preferred = behind;
    }
    // The preferred account is tested like any other candidate, so a preference of 0, a deleted
    // account or one of another type falls through to the search.
    const auto fits = [&](int16_t a) {
        const std::optional<int16_t> t = TransAccntType(connection, a);
        return a > 0 && t && (*t == type || TransServices().accountTypesMatch(*t, type)) &&
               !TransAccntDeleted(connection, a);
    };
    if (fits(preferred)) {
        return preferred;
    }
    const auto firstOfType = [&]() -> int16_t {
        // When there is an accounts list, its main order decides which account comes first, and
        // finding nothing there ends the search. Record numbers are tried, from 1 to
        // accountCount() - 1, only without a list.
        if (EdListType* list = EdListTypeToList(kAccntsListID)) {
            for (int16_t recNum : list->Index(kEdListMainIndex)) {
                if (recNum > 0 && fits(recNum)) {
                    return recNum;
                }
            }
            return 0;
        }
        for (int16_t a = 1; a < TransServices().accountCount(); ++a) {
            if (fits(a)) {
                return a;
            }
        }
        return 0;
    };
    int16_t found = firstOfType();
    // A type with question 0 never offers a new account. The others use two neighbouring strings:
    // question 9 takes 9 and 10, question 11 takes 11 and 12.
    if (found == 0 && question != 0 &&
        YesNoMsg(4900, question, GetIndNSString(4900, uint16_t(question + 1)), true)) {
        TransServices().newAccountDialog(type);
        // The dialog's outcome is not reported here, so the search runs again: it finds the
        // account just made, or gives 0 if there still is none.
        found = firstOfType();
    }
    return found;
}

// Recalls an earlier transaction with the same name and source account into newT. View 0 searches
// every view and, outside keepAmountOnFill, takes over the view of the one found. On false newT is
// unchanged, whether the preference is off, the role is missing, nothing matches or the user
// declines.
bool AutoFill(TFConnection& connection, TEditType& edit, int16_t sign, bool fillLines, int16_t view,
              int16_t options) {
    TransType& t = *edit.newT;
    if (t.lastTarg < 0 || t.targs[0].name == 0 || !PrefGetPref()->autoRecall()) {
        return false;
    }
    const Target source = t.targs[0];
    UsersMgr& users = UsersMgr::sharedInstance();
    // For view 3, a name of type 2 is recalled only for a user with the admin or the payroll role.
    if (view == 3 && TransNameType(connection, source.name) == std::optional<int16_t>(2) &&
        !users.checkCurrentUserForRole(kAdminRoleType) && !users.checkCurrentUserForRole(kPayrollRoleType)) {
        return false;
    }
    DatabaseDBKeyWithRecNum cursor(connection, QStringLiteral("targs"));
    cursor.predicates << store::Predicate::format(QStringLiteral("isSource == YES"))
                      << store::Predicate::format(QStringLiteral("nameMO.recNum == %d"), {int(source.name)})
                      << store::Predicate::format(QStringLiteral("accntMO.recNum == %d"),
                                                  {int(source.accnt)});
    if (view != 0) {
        cursor.predicates << store::Predicate::format(QStringLiteral("view == %d"), {int(view)});
    }
    SetTargOrder(cursor, kTargOrderName, false);
    std::unique_ptr<TransType> found = NewTransType();
    if (!found) {
        TF_ERROR(80, 0, 1);
        return false;
    }
    bool have = false;
    // The first candidate in the cursor's order that passes every test is used. One that cannot be
    // read is skipped and does not end the search.
    while (!have && cursor.Step() == 0) {
        Target line;
        if (!TargetForRecNum(connection, cursor.GetRecNum(), line, true)) {
            continue;
        }
        // An amount that is not negative counts as 1, zero included: with sign -1 a line of 0.00
        // is passed over, with sign 1 it stays a candidate, and sign 0 accepts both.
        if (sign != 0 && (line.amount.IsNegative() ? -1 : 1) != sign) {
            continue;
        }
        found->Clear();
        if (ReadTrans(connection, uint32_t(line.master), *found, false) != 1 || found->lastTarg < 0) {
            continue;
        }
        const Target& s0 = found->targs[0];
        const int16_t v = s0.view;
        TransView* object = TransViewGet(v);
        // The options are bits: 1 refuses transactions with items, 2 refuses views 14 and 15, 4
        // refuses view 21. Options 5 therefore refuse view 21 and anything with items, but not a
        // view 14 transaction without items. The other tests apply whatever the options.
        if (s0.memo == GetIndNSString(600, 4) ||
            (TEditViewIsPurchase(v) && TransServices().enteredAgainstOrder(*found)) ||
            ((options & 1) && TEditTransContainsItems(*found)) || ((options & 2) && (v == 14 || v == 15)) ||
            s0.isFinChrg || v == 20 || v == 22 || v == 23 || ((options & 4) && v == 21) ||
            (object && !object->ShouldAutoFill(found.get(), options))) {
            continue;
        }
        have = true;
    }
    if (!have) {
        return false;
    }
    if (fillLines) {
        for (int16_t i = 1; i <= t.lastTarg; ++i) {
            const Target& l = t.targs[size_t(i)];
            if (l.accnt != 0 || l.item != 0 || l.name != 0) {
                const Name* name = TransName(connection, source.name);
                const QString text = GetIndNSString(4900, 56).arg(name ? name->name : QString());
                if (!YesNoMsg(4900, 55, text, true)) {
                    return false;
                }
                break;
            }
        }
    }
    const auto copyLines = [&] {
        const Target keep = t.targs[0];
        t.SetTotTargets(found->lastTarg);
        for (int16_t i = 0; i <= found->lastTarg; ++i) {
            t.targs[size_t(i)] = found->targs[size_t(i)];
        }
        t.targs[0] = keep;
        t.links = found->links;
        t.numItemTargs = found->numItemTargets;
        t.numAccntTargs = uint16_t(std::max<int>(found->lastTarg - found->numItemTargets, 0));
        t.numItemTargets = found->numItemTargets;
        TEditResetTargs(t);
    };
    if (edit.keepAmountOnFill) {
        // The entered amount can be kept only when a single line stands against the source line;
        // with several there would be no telling how to divide it.
        if (found->lastTarg != 1) {
            return false;
        }
        const Target saved = t.targs[0];
        if (fillLines) {
            copyLines();
        }
        t.targs[0].amount = saved.amount;
        t.targs[0].document = saved.document;
        return true;
    }
    // These header fields are taken over even when fillLines is false.
    t.via = found->via;
    t.refDoc = found->refDoc;
    t.fob = found->fob;
    t.custPhone = found->custPhone;
    t.custFax = found->custFax;
    t.custAltPhone = found->custAltPhone;
    t.custContact = found->custContact;
    t.custAltContact = found->custAltContact;
    t.custEmail = found->custEmail;
    t.custCcEmail = found->custCcEmail;
    const Target saved = t.targs[0];
    if (fillLines) {
        copyLines();
    }
    if (view == 0) {
        edit.view = found->targs[0].view;
    }
    // What was already entered on the source line is put back once the lines are copied and reset,
    // and the line starts uncleared.
    Target& s = t.targs[0];
    s.accnt = saved.accnt;
    s.name = saved.name;
    s.toPrint = saved.toPrint;
    s.toEmail = saved.toEmail;
    s.document = saved.document;
    s.cleared = 0;
    return true;
}

// The full check runs until the buffer has passed it once; a refusal leaves availChecked unset, so
// the next call repeats it. Afterwards only the date check runs, since the new date can still
// change during the edit. Without oldT the record number is 0 and the old date is invalid.
bool TEditTransAvailable(TEditType& edit, int16_t action) {
    const QDate oldDate = edit.oldT ? DateToQDate(edit.oldT->date) : QDate();
    const QDate newDate = edit.newT ? DateToQDate(edit.newT->date) : QDate();
    const int master = edit.oldT ? int(edit.oldT->readRecNum) : 0;
    if (!edit.availChecked) {
        if (!PasswordTransAvailable(action, master, oldDate, newDate)) {
            return false;
        }
        edit.availChecked = true;
        return true;
    }
    return PasswordDateTransAvailable(action, master, oldDate, newDate);
}

// Answers 1 to save, 0 not to save and 2 to cancel. An unavailable transaction or a failed
// SetupNewToOldArray also counts as cancel.
int16_t TEditOkToEdit(TFConnection& connection, TEditType& edit, bool askToSave, bool closing, TFWindowRef) {
    if (!TEditTransAvailable(edit, 5) || !SetupNewToOldArray(edit)) {
        return 2;
    }
    int16_t removedAccnt = 0;
    int16_t removedItem = 0;
    // Lines taken out here are put back by TEditRestoreBlankTargs below. A return added between
    // the two would leave the form without them.
    TEditCompressTargs(*edit.newT, &removedAccnt, &removedItem);
    int16_t result = 1;
    bool shown = false;
    if (edit.recMode == 1) {
        result = ConfirmRelink(connection, edit, false, &shown);
    }
    // An alert shown by ConfirmRelink has already settled the matter, so the user is not asked a
    // second time.
    if (!shown) {
        Prefs* prefs = PrefGetPref();
        const int16_t v = edit.view;
        // With the warning preference on, a new transaction is asked about if askOnNewSave is set
        // or the form is closing, and a stored one unless it is a copy in a listed view: a copy of
        // view 4 gets no question here even on closing. With askToSave or the preference off, only
        // closing asks. Where nothing asks, result keeps its earlier value, which is 1 for a new
        // transaction.
        if (askToSave && prefs->warnOnEdit()) {
            if (edit.recMode == 0 && edit.askOnNewSave) {
                result = SaveDontSaveCancelMsg(4900, 1, 80, true);
            } else if (edit.recMode == 0) {
                if (closing) {
                    result = SaveDontSaveCancelMsg(4900, 1, 2, true);
                }
            } else if (!(edit.isCopy && (v == 3 || v == 4 || v == 5 || v == 9 || v == 17 || v == 24))) {
                result = SaveDontSaveCancelMsg(4900, 1, 2, true);
            }
        } else if (closing) {
            result = SaveDontSaveCancelMsg(4900, 1, 2, true);
        }
    }
    TEditRestoreBlankTargs(*edit.newT, removedAccnt, removedItem);
    return result == 0 ? 0 : result == 2 ? 2 : 1;
}

// Only answer 1 lets the caller go on; Don't Save and Cancel both give false. If
// SetupNewToOldArray fails, the answer is false without ConfirmRelink being called.
bool TEditOkToRelink(TFConnection& connection, TEditType& edit) {
    bool shown = false;
    return SetupNewToOldArray(edit) && ConfirmRelink(connection, edit, true, &shown) == 1;
}
