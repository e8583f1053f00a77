/*
 * Carries out menu commands on a transaction's edit buffer, decides which of them are enabled, and
 * keeps an open buffer right when transactions or list entries change elsewhere. The commands and
 * the notice handling share one table of hooks, through which a window layer supplies or replaces
 * steps; a missing hook leads to a fallback, a refusal or no action. Notices are matched to the
 * buffer by its header record number, while list changes are applied line by line to the buffer's
 * transaction copies. Where a form has to close, restart or redraw and no hook can do it, the wish
 * is returned as an action string for the caller to carry out. The rest starts reports and works
 * out keyboard movement between address fields.
 */
#include "transactions/actions/TransCommands.h"

#include "transactions/actions/TransVoid.h"

#include "core/base/Messages.h"
#include "transactions/actions/TransHistory.h"
#include "transactions/actions/TransVoid.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransGuessView.h"
#include "transactions/engine/TransRead.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransView.h"

#include <utility>

namespace {

// These are the list numbers that arrive in list notices and list calls; fieldForList maps each to
// the line field that holds its entries.
enum ListId : int16_t {
    kAccntList = 1,
    kNameList = 2,
    kItemList = 3,
    kClassList = 4,
    kPayMethList = 11,
    kPayrollItemList = 18
};
// Lines with this item number are emptied when the group item above them is deleted.
constexpr int16_t kPlaceholderItem = 32001;
constexpr int16_t kChangeKindGroupItem = 8;

TEditCommandHooks& hooks() {
    return tEditCommandHooks();
}

// The buffer whose form is deleting its own transaction: the delete's notice is no news to that form.
const TEditType* gDeletingBuffer = nullptr;

// A view of 0 means the buffer does not know its view yet, so it is guessed from the contents.
int16_t viewOf(TEditType& edit) {
    return edit.view != 0 ? edit.view : TEditGuessView(edit.connection.get(), edit);
}

bool stored(const TEditType& edit) {
    return edit.recMode == 1;
}

// Gives null for a buffer without a transaction or without lines. The account and name readers
// below turn that into 0, which their callers treat as no entry.
const Target* line0(const TEditType& edit) {
    return edit.newT && edit.newT->lastTarg >= 0 && !edit.newT->targs.empty() ? &edit.newT->targs[0]
                                                                              : nullptr;
}

int16_t line0Accnt(const TEditType& edit) {
    const Target* t = line0(edit);
    return t ? t->accnt : 0;
}

int16_t line0Name(const TEditType& edit) {
    const Target* t = line0(edit);
    return t ? t->name : 0;
}

// The header's record number of the transaction in the buffer; 0 for a new one.
uint32_t headerOf(const TEditType& edit) {
    // The current copy is asked first; the old copy helps out when the current one has no record
    // number.
    if (edit.newT && edit.newT->readRecNum != 0)
        return edit.newT->readRecNum;
    return edit.oldT ? edit.oldT->readRecNum : 0;
}

uint32_t firstLineOf(const TEditType& edit) {
    return edit.newT ? uint32_t(edit.newT->firstTarg) : 0;
}

// The hook acts at once when there is a window; otherwise the caller gets the action string,
// provided it passed somewhere to put it. Restart and redraw below follow the same pattern.
void abortForm(TFWindowRef window, QString* action) {
    if (window && hooks().formAbort)
        hooks().formAbort(window);
    else if (action)
        *action = QString::fromLatin1(kFormWinAbort);
}

void restartForm(TFWindowRef window, QString* action) {
    if (window && hooks().formRestart)
        hooks().formRestart(window);
    else if (action)
        *action = QString::fromLatin1(kFormWinRestart);
}

void redrawForm(TFWindowRef window, void* object, QString* action) {
    if (window && hooks().formRedraw)
        hooks().formRedraw(window, object);
    else if (action)
        *action = QString::fromLatin1(kFormWinRefresh);
}

template <typename Fn>
void forEachLine(TransType* trans, Fn&& fn) {
    if (!trans)
        return;
    for (int16_t i = 0; i <= trans->lastTarg && i < int16_t(trans->targs.size()); ++i)
        fn(trans->targs[std::size_t(i)], i);
}

// The line's field that refers to entries of the list; nullptr for a list lines do not refer to.
int16_t* fieldForList(Target& line, int16_t list) {
    switch (list) {
    case kAccntList:
        return &line.accnt;
    case kNameList:
        return &line.name;
    case kItemList:
        return &line.item;
    case kClassList:
        return &line.clas;
    case kPayMethList:
        return &line.payMeth;
    case kPayrollItemList:
        return &line.payItem;
    default:
        return nullptr;
    }
}

// The history command needs a view with a history and a way to show it.
bool historyAvailable(int16_t view) {
    const TEditCommandHooks& h = hooks();
    // A hook's answer replaces the built-in test entirely.
    const bool available = h.historyAvailable ? h.historyAvailable(view) : THistAvailable(view);
    return available && (h.transHistory || tHistWindowHooks().openWindow);
}

bool viewCanGotoTransfer(int16_t view) {
    // Views 20 to 23 are refused before their view object is asked; elsewhere a view without an
    // object counts as able.
    if (view >= 20 && view <= 23)
        return false;
    TransView* object = TransViewGet(view);
    return object ? object->CanGotoTransfer() : true;
}

bool duplicableView(int16_t view) {
    switch (view) {
    case 3:
    case 4:
    case 5:
    case 8:
    case 9:
    case 17:
    case 24:
        return true;
    default:
        return false;
    }
}

// Moves the references of the transaction's lines from the old entry to the surviving one; true when
// anything changed.
bool mergeInto(TransType* trans, int16_t view, int16_t list, int16_t oldEntry, int16_t survivor) {
    if (!trans)
        return false;
    bool changed = false;
    bool nameMoved = false;
    TransView* object = TransViewGet(view);
    forEachLine(trans, [&](Target& line, int16_t) {
        // The field is compared and replaced in place, so lines that refer to other entries stay
        // untouched.
        if (int16_t* field = fieldForList(line, list); field && *field == oldEntry) {
            *field = survivor;
            changed = true;
            if (list == kNameList)
                nameMoved = true;
            // A payroll line's account follows from its item, so it is looked up again for the
            // survivor.
            if (list == kPayrollItemList && hooks().payrollLiabilityAccount)
                line.accnt = hooks().payrollLiabilityAccount(survivor);
        }
        // The view may hold something derived from the entry that the line fields do not show, so
        // it is asked for each line, after the replacement, and can request a redraw by itself.
        if (object && object->EdListMergeNeedsRefresh(list, oldEntry, survivor, &line))
            changed = true;
    });
    // The addresses are fetched once after all lines are done, and just when a name was replaced.
    // Without a nameAddress hook the same address serves for billing and shipping, and an address
    // that is not found leaves the old text in place.
    if (nameMoved) {
        auto address = [survivor](bool shipTo) -> std::optional<std::array<QString, 5>> {
            if (hooks().nameAddress)
                return hooks().nameAddress(survivor, shipTo);
            return TransServices().nameAddress(survivor);
        };
        if (const auto billTo = address(false))
            trans->addr = *billTo;
        // A purchase order ships to the company, not to the name.
        if (const auto shipTo = address(true); shipTo && view != 17)
            trans->shipTo = *shipTo;
    }
    return changed;
}

} // namespace

// There is one table for the whole program, built at the first call. Callers get a reference to
// it, so an entry replaced there takes effect for later commands and notices.
TEditCommandHooks& tEditCommandHooks() {
    // The transaction's own steps start as the engine's; a window layer may put its own in their place.
    static TEditCommandHooks hooks = [] {
        TEditCommandHooks h;
        h.deleteTrans = [](TFWindowRef window, TEditType& edit) {
            return edit.connection && DeleteTrans(*edit.connection, edit, false, window);
        };
        // A result of 2 counts as not memorized; other results count as done.
        h.memorizeTrans = [](TFWindowRef, TEditType& edit) { return TEditMemorizeTrans(edit) != 2; };
        h.voidTrans = [](TFWindowRef window, TEditType& edit) { return TEditVoidTrans(window, edit); };
        h.duplicateTrans = [](TFWindowRef, TEditType& edit) {
            return edit.connection && DuplicateTrans(edit.connection, edit) != nullptr;
        };
        return h;
    }();
    return hooks;
}

// The result says whether the command was taken, not whether its step succeeded: most cases ignore
// what the hook returns.
bool TEditDoMenuCommand(int32_t command, TFWindowRef window, TEditType& edit) {
    TEditCommandHooks& h = hooks();
    switch (command) {
    case 116: {
        // The new transaction may open in another view than the current one: 15 leads to 1, 14 to
        // 3, and otherwise the view object can name an alternate. An alternate of 0 keeps the
        // view.
        int16_t view = viewOf(edit);
        if (view == 15)
            view = 1;
        else if (view == 14)
            view = 3;
        else if (TransView* object = TransViewGet(view); object && object->AlternateNewView() != 0)
            view = object->AlternateNewView();
        const TFWindowRef opened = h.newTrans ? h.newTrans(view) : EditTransFromMenu(view, 116);
        return opened == nullptr;
    }
    case 117:
        if (stored(edit)) {
            // A delete that fails (or is refused) leaves the form open; the delete says why.
            if (h.deleteTrans) {
                // While the delete runs, TEditDefNotifyProc ignores transaction notices for this
                // buffer. The previous value is put back afterwards, so a delete started inside
                // another does not end the outer one's protection.
                const TEditType* outer = std::exchange(gDeletingBuffer, &edit);
                h.deleteTrans(window, edit);
                gDeletingBuffer = outer;
            }
        } else if (h.undoFormChanges) {
            // A new transaction has nothing stored to delete, so its entries are undone: by the
            // hook if there is one, otherwise by a revert that redraws the form when it reports
            // success.
            h.undoFormChanges(window, edit);
        } else if (TEditRevert(edit)) {
            redrawForm(window, nullptr, nullptr);
        }
        return true;
    case 118:
        if (h.memorizeTrans)
            h.memorizeTrans(window, edit);
        return true;
    case 119:
        if (h.notepad)
            h.notepad(line0Name(edit));
        return true;
    case 120:
        if (h.colorPanel)
            h.colorPanel(line0Accnt(edit), window);
        return true;
    case 121:
        // The same two conditions enable the item in the menu, but they are tested again because a
        // command can arrive without that check.
        if (!stored(edit) || !historyAvailable(viewOf(edit)))
            return false;
        if (h.transHistory)
            h.transHistory(firstLineOf(edit));
        else if (edit.connection)
            DoTransHistory(*edit.connection, firstLineOf(edit), window);
        return true;
    case 141:
        if (h.reconcile)
            h.reconcile(line0Accnt(edit));
        return true;
    case 142:
        // The register opens on the first line's account, so an account of 0 is refused here as
        // well.
        if (!ViewCanOpenRegister(viewOf(edit)) || line0Accnt(edit) == 0 || !h.regAccnt)
            return false;
        h.regAccnt(line0Accnt(edit));
        return true;
    case 209:
    case 916:
        // Both reports use the name on the first line, so the field being edited has to validate
        // first. If it does not, the command still counts as handled and no report opens.
        if (!h.currentFieldValidates || h.currentFieldValidates(window)) {
            if (command == 209 && h.rptGlance)
                h.rptGlance(23, line0Name(edit));
            else if (command == 916 && h.rptGlanceBal)
                h.rptGlanceBal(line0Name(edit));
        }
        return true;
    case 216:
        if (h.voidTrans)
            h.voidTrans(window, edit);
        return true;
    case 257:
        // Both report commands, 257 and 298, work from stored data, so an unsaved transaction is
        // refused.
        if (!stored(edit) || !edit.connection)
            return false;
        TEditDoTransJournal(*edit.connection, firstLineOf(edit));
        return true;
    case 298:
        if (!stored(edit) || !edit.newT)
            return false;
        TEditDoTransHistoryReport(edit.newT->transNum);
        return true;
    case 1170:
        if (h.duplicateTrans)
            h.duplicateTrans(window, edit);
        return true;
    default:
        return false;
    }
}

// Answers whether a menu item is enabled and, on the way, writes the transaction kind into its
// title. The title is set before the answer, so a disabled item also shows the right kind.
bool TEditNS::validateUserInterfaceItem(TEditType& edit, TFValidatedItem& item) {
    TEditCommandHooks& h = hooks();
    // While a modal window is up, all items are disabled and their titles are left as they were.
    if (h.modalWindowIsUp && h.modalWindowIsUp())
        return false;
    const int16_t view = viewOf(edit);
    const QString viewName = GetTransViewString(view);
    auto title = [&](int16_t text, const QString& name) {
        if (item.canTakeTitle())
            item.setTitle(MenuItemNSString(text, name));
    };
    switch (item.tag()) {
    case 9:
        title(200, viewName);
        return TEditCanPrint(edit);
    case 14: {
        // Pasting needs a copied transaction of the very view in the buffer. The title names the
        // copied kind if there is one, otherwise the buffer's own.
        const int16_t scrapView = h.scrapTransView ? h.scrapTransView() : 0;
        title(202, scrapView != 0 ? GetTransViewString(scrapView) : viewName);
        return scrapView != 0 && scrapView == edit.view;
    }
    case 110:
        return TEditHasChanged(edit);
    case 114:
        title(206, viewName);
        return false;
    case 116:
        title(208, viewName);
        return TEditCanNew(edit);
    case 117:
        title(209, viewName);
        // A stored transaction is deleted through the delete step; a new one has its changes undone.
        return stored(edit) && bool(h.deleteTrans);
    case 118:
        title(211, viewName);
        return TEditCanBeMemorized(edit) && bool(h.memorizeTrans);
    case 119:
        return line0Name(edit) != 0 && bool(h.notepad);
    case 120:
        return line0Accnt(edit) != 0 && bool(h.colorPanel);
    case 121:
        return stored(edit) && historyAvailable(view);
    case 141:
        // With a reconcileItem hook the menu item itself is handed over and the hook decides;
        // without it the plain account test is used. Either way the reconcile step must exist.
        if (h.reconcileItem)
            return h.reconcileItem(line0Accnt(edit), item) && bool(h.reconcile);
        return h.canReconcile && h.canReconcile(line0Accnt(edit)) && bool(h.reconcile);
    case 142:
        return ViewCanOpenRegister(view) && bool(h.regAccnt);
    case 216:
        title(210, viewName);
        return TEditCanVoid(edit) && bool(h.voidTrans);
    case 253:
        title(212, viewName);
        return TEditCanBeMemorized(edit) && bool(h.memorizeTrans);
    case 257:
        // The journal is sent out through makeReport, so without that hook the item stays
        // disabled.
        return stored(edit) && bool(h.makeReport);
    case 852:
        title(236, viewName);
        return TEditCanPrint(edit);
    case 910:
        return viewCanGotoTransfer(view);
    case 209:
        return bool(h.rptGlance);
    case 916:
        return bool(h.rptGlanceBal);
    case 1170:
        title(240, viewName);
        return stored(edit) && duplicableView(view) && bool(h.duplicateTrans);
    default:
        return false;
    }
}

bool TEditDefNotifyProc(TFWindowRef window, TEditType& edit, const TEditNotice& notice, QString* action) {
    const uint32_t header = headerOf(edit);
    // A transaction notice concerns this form when it names the stored header in the buffer and
    // did not come from this buffer's own change or delete. Without the last two tests a form
    // would close or restart because of its own save or delete.
    const bool ours = stored(edit) && header != 0 && uint32_t(notice.lData1) == header &&
                      notice.changingBuffer != &edit && gDeletingBuffer != &edit;
    switch (notice.number) {
    case 14:
        if (!ours)
            return false;
        // Another client's delete is shown in the open form, which stays open.
        if (notice.remote && window && hooks().presentMultiUserError)
            hooks().presentMultiUserError(window, 9);
        else
            abortForm(window, action);
        return true;
    case 15:
    case 16:
        // A header that the hook reports as gone cannot be read again, so the notice is passed
        // over.
        if (!ours || (hooks().headerExists && !hooks().headerExists(header)))
            return false;
        // A change made in a buffer of another view means this form no longer fits the
        // transaction, so it closes. With the same view, or no buffer given, it restarts.
        if (notice.number == 15 && notice.changingBuffer && notice.changingBuffer->view != edit.view)
            abortForm(window, action);
        else
            restartForm(window, action);
        return true;
    case 23: {
        // Two numbers are packed into lData1: the list in the low 16 bits and the old entry in the
        // high 16. With lData1 0x00070002 and lData2 12, entry 7 of list 2, the names, is replaced
        // by entry 12.
        const int16_t list = int16_t(notice.lData1 & 0xFFFF);
        const int16_t oldEntry = int16_t((uint32_t(notice.lData1) >> 16) & 0xFFFF);
        const int16_t survivor = int16_t(notice.lData2);
        const int16_t view = viewOf(edit);
        // Both copies, so that a later revert keeps the merged entry.
        bool changed = mergeInto(edit.newT.get(), view, list, oldEntry, survivor);
        // The merge call stands before the or, so it runs even when the first copy already
        // changed. When both pointers share one transaction, a second pass is skipped.
        if (edit.oldT != edit.newT)
            changed = mergeInto(edit.oldT.get(), view, list, oldEntry, survivor) || changed;
        if (changed)
            redrawForm(window, nullptr, action);
        return false;
    }
    case 24: {
        if (!stored(edit))
            return false;
        // The low 16 bits of lData1 are the item, bit 16 marks a new income account and bit 17 a
        // new purchase account. So 0x00010005 gives the lines of item 5 the account in lData2 when
        // the buffer's view is a sale, and leaves purchases alone.
        const int16_t item = int16_t(notice.lData1 & 0xFFFF);
        const bool income = (notice.lData1 & (1 << 16)) != 0;
        const bool purchase = (notice.lData1 & (1 << 17)) != 0;
        const int16_t view = viewOf(edit);
        const bool saleView = TEditViewIsSale(view);
        const bool purchaseView = TEditViewIsPurchase(view);
        auto move = [&](TransType* trans) {
            forEachLine(trans, [&](Target& line, int16_t) {
                if (line.item == item && ((saleView && income) || (purchaseView && purchase)))
                    line.accnt = int16_t(notice.lData2);
            });
        };
        // Both copies move together, so the new account does not look like an edit by the user and
        // survives a revert.
        move(edit.newT.get());
        if (edit.oldT != edit.newT)
            move(edit.oldT.get());
        return false;
    }
    default:
        return false;
    }
}

// Reports whether the buffer's lines refer to the changed entry, and redraws the form if so.
// Payroll items are passed over, so for that list the answer is false.
bool TEditEdListChanged(int16_t list, int16_t entry, TFWindowRef window, void* formObject, TEditType& edit) {
    if (!edit.newT)
        return false;
    const int16_t view = viewOf(edit);
    bool uses = false;
    forEachLine(edit.newT.get(), [&](Target& line, int16_t) {
        if (list == kPayrollItemList)
            return;
        if (int16_t* field = fieldForList(line, list); field && *field == entry)
            uses = true;
    });
    // Lines of an unsaved transaction take the item's current account; a stored one keeps the
    // account it was recorded with. The second argument asks for the purchase account, and a view
    // that counts as both sale and purchase gets the sale account.
    if (uses && list == kItemList && !stored(edit) && hooks().itemAccount) {
        const bool sale = TEditViewIsSale(view);
        const bool purchase = TEditViewIsPurchase(view);
        if (sale || purchase)
            forEachLine(edit.newT.get(), [&](Target& line, int16_t) {
                if (line.item == entry)
                    line.accnt = hooks().itemAccount(entry, purchase && !sale);
            });
    }
    if (uses && window && hooks().formRedraw)
        hooks().formRedraw(window, formObject);
    return uses;
}

// Removes a deleted entry from the buffer's current lines. References become 0, which stands for
// no entry, and the form is redrawn if something was cleared.
void TEditEdListDeleted(int16_t list, int16_t entry, TFWindowRef window, void* formObject, TEditType& edit,
                        int16_t changeKind, QString* action) {
    if (!edit.newT)
        return;
    // The first line's account carries the whole form, so its deletion is not patched over: the
    // form closes, or in multi-user mode a message is shown when there is a window and a hook for
    // it. The lines stay unchanged in both cases.
    if (list == kAccntList && line0Accnt(edit) == entry && entry != 0) {
        const bool multiUser = hooks().isMultiUser && hooks().isMultiUser();
        if (multiUser && window && hooks().presentMultiUserError)
            hooks().presentMultiUserError(window, 14);
        else
            abortForm(window, action);
        return;
    }
    bool cleared = false;
    int16_t firstItemLine = -1;
    forEachLine(edit.newT.get(), [&](Target& line, int16_t i) {
        if (list == kPayrollItemList)
            return;
        int16_t* field = fieldForList(line, list);
        // The test for entry 0 keeps empty fields from being taken for references to the deleted
        // entry.
        if (!field || *field != entry || entry == 0)
            return;
        *field = 0;
        // The account came with the item, so it is cleared too. The first such line is remembered
        // as the start for the group handling below.
        if (list == kItemList) {
            line.accnt = 0;
            if (firstItemLine < 0)
                firstItemLine = i;
        }
        cleared = true;
    });
    // A deleted group item takes the lines of its group with it.
    if (firstItemLine >= 0 && changeKind == kChangeKindGroupItem)
        forEachLine(edit.newT.get(), [&](Target& line, int16_t i) {
            if (i <= firstItemLine)
                return;
            if (line.item == kPlaceholderItem) {
                line.item = 0;
                line.amount = DollarType();
                line.memo = QString();
            } else {
                line.dontPrintTarg = false;
            }
        });
    if (cleared)
        redrawForm(window, formObject, action);
}

// Starts from a line's record number, reads the whole transaction through the line's header and
// asks for a journal report of it. False when something cannot be read or no report hook is set.
bool TEditDoTransJournal(TFConnection& connection, uint32_t lineRecNum) {
    Target line;
    if (lineRecNum == 0 || !TargetForRecNum(connection, lineRecNum, line, true))
        return false;
    // An opening balance line without an account has no journal to show, so the user gets a
    // message instead.
    if (line.isBeginBal && line.accnt == 0) {
        WarnMsg(2000, 457);
        return false;
    }
    TransType trans;
    if (line.master == 0 || ReadTrans(connection, uint32_t(line.master), trans, false) != 1)
        return false;
    bool hasItems = false;
    for (int16_t i = 1; i <= trans.lastTarg && !hasItems; ++i)
        hasItems = trans.targs[std::size_t(i)].item != 0;
    TEditReportRequest request;
    request.report = hasItems ? 107 : 79;
    request.dateRangeKind = 13;
    // The range is the single day of the line's date, and the transaction number narrows it
    // further.
    request.from = line.date;
    request.to = line.date;
    request.transNum = trans.transNum;
    return hooks().makeReport && hooks().makeReport(request);
}

bool TEditDoTransHistoryReport(int32_t transNum) {
    TEditReportRequest request;
    request.report = 114;
    request.transNum = transNum;
    request.oneTransaction = true;
    return hooks().makeReport && hooks().makeReport(request);
}

// Works out where a key leads from the current field, given two blocks of five address fields and
// the fields before and after each. Returns 0 when the key does not move the focus by these rules.
int32_t SetNextAddrField(int32_t current, int16_t key, int32_t firstField1, int32_t before1, int32_t after1,
                         int32_t firstField2, int32_t before2, int32_t after2, bool enterAtSecond) {
    constexpr int32_t kBlockFields = 5;
    auto inBlock = [current](int32_t first) {
        // With a first field of 20 the block is 20 to 24; a first field of 0 means there is no
        // such block.
        return first != 0 && current >= first && current < first + kBlockFields;
    };
    int32_t next = 0;
    // Tab and back-tab leave the block from whichever of its fields is current. Return goes down
    // one field, 20 to 21, but gives 0 on the last, 24; the previous-field key goes up and gives 0
    // on the first.
    if (inBlock(firstField1)) {
        if (key == kKeyTab)
            next = after1;
        else if (key == kKeyBackTab)
            next = before1;
        else if (key == kKeyReturn && current + 1 < firstField1 + kBlockFields)
            next = current + 1;
        else if (key == kKeyPreviousField && current > firstField1)
            next = current - 1;
    } else if (inBlock(firstField2)) {
        // The second block handles just the two tab keys; Return and the previous-field key give 0
        // here.
        if (key == kKeyTab)
            next = after2;
        else if (key == kKeyBackTab)
            next = before2;
    } else {
        // From outside, a block is entered at its first field or, with enterAtSecond, one further:
        // 21 for a block starting at 20. Back-tab from the field after the block lands on that
        // same field, not on the last one.
        const int32_t entry = enterAtSecond ? 1 : 0;
        if ((key == kKeyTab && current == before1) || (key == kKeyBackTab && current == after1))
            next = firstField1 + entry;
        else if (firstField2 != 0 &&
                 ((key == kKeyTab && current == before2) || (key == kKeyBackTab && current == after2)))
            next = firstField2 + entry;
    }
    // The hook is told of a real target alone, so a result of 0 leaves the exit field as it was.
    if (next != 0 && hooks().setExitField)
        hooks().setExitField(next);
    return next;
}
