/*
 * Stores the transaction held in an edit buffer, either as a new record or over the one it was
 * read from. The work runs inside a store transaction: old links and dropped lines go first, then
 * the lines are written in chain order, then the header, then the links again. Account and name
 * balances are corrected line by line, old effect out and new effect in. A failure before the
 * commit rolls the store back and restores the buffer from a copy taken at the start. Defaults for
 * the next transaction, follow-up updates and notices wait until the commit has succeeded.
 */
#include "transactions/TransRecord.h"

#include "core/AmountText.h"
#include "core/AppServices.h"
#include "core/CarbonResourceMgr.h"
#include "core/Messages.h"
#include "core/NotificationBus.h"
#include "core/NotifyNames.h"
#include "core/Progress.h"
#include "lists/EdListDocument.h"
#include "lists/EdListIndex.h"
#include "prefs/Prefs.h"
#include "transactions/DocNumbers.h"
#include "transactions/LineCompute.h"
#include "transactions/Links.h"
#include "transactions/Relink.h"
#include "transactions/TransGuessView.h"
#include "transactions/TransLists.h"
#include "transactions/TransRecordConvert.h"
#include "transactions/TransRipple.h"
#include "transactions/TransServices.h"
#include "transactions/TransValidate.h"
#include "transactions/TransValidate.h"
#include "transactions/TransView.h"
#include "users/TFUserMO.h"
#include "users/UsersMgr.h"

namespace {

// String lists for the calendar event: this one is indexed by the view, the next by the name's
// type.
constexpr int16_t kReminderKinds = 12950;
constexpr int16_t kNameKinds = 1300;
// The name-information pairs of the two addresses.
constexpr size_t kNameInfoBillTo = 0;
constexpr size_t kNameInfoShipTo = 1;
// The custom-field columns a name kind can show.
constexpr int16_t kNameCustomColumns = 7;
// The currency symbol before the digits (the time bit steers only entry).
constexpr uint32_t kReminderMoneyFormat = kAmtCurrency | kAmtNegativeTime;

// For these views a line that is still to be printed loses its document number in RecordTrans.
bool isPrintableCheckView(int16_t view) {
    switch (view) {
    case 3:
    case 11:
    case 12:
    case 13:
    case 14:
    case 16:
    case 20:
    case 21:
        return true;
    default:
        return false;
    }
}

// Says whether recording may move the account's last document number on. The listed views answer
// at once; the others ask their view object, and a view without one answers no.
bool updatesDocNo(int16_t view) {
    switch (view) {
    case 3:
    case 4:
    case 6:
    case 13:
    case 14:
    case 16:
    case 17:
    case 18:
    case 20:
    case 21:
        return true;
    default: {
        TransView* object = TransViewGet(view);
        return object && object->UpdateDocNo();
    }
    }
}

// Counts the digits 0 to 9 alone: "A12" passes, while "EFT" or an empty text does not and so never
// becomes an account's last number.
bool hasDigit(const QString& text) {
    for (QChar c : text) {
        if (c >= u'0' && c <= u'9') {
            return true;
        }
    }
    return false;
}

// An empty quantity stands for 1, so a line without a quantity is not mistaken for a zero one,
// which would count as received.
BalType qtyOrOne(const BalType& q) {
    return q.IsEmpty() ? QntyCreate(kBalPositive, 1, 0, false) : q;
}

// What recording changes in the buffer, to be put back when the recording is abandoned.
struct KeptBuffer {
    // Copies the buffer by value. RecordTrans takes it after the view has been guessed and before
    // anything is numbered or compressed, so a restored buffer keeps the guessed view.
    explicit KeptBuffer(const TEditType& edit)
        : newT(*edit.newT), view(edit.view), masterMO(edit.masterMO), newToOld(edit.newToOld),
          voidPending(edit.voidPending), dropLinks(edit.dropLinks), voided(edit.voided),
          needsRelink(edit.needsRelink), transNum(PrefGetPref()->transNum()) {}
    // Assigns into the existing transaction instead of swapping the pointer, so references to
    // *edit.newT stay valid. The number counter in the preferences goes back too; otherwise an
    // abandoned recording would use up a number.
    void restore(TEditType& edit) const {
        *edit.newT = newT;
        edit.view = view;
        edit.masterMO = masterMO;
        edit.newToOld = newToOld;
        edit.voidPending = voidPending;
        edit.dropLinks = dropLinks;
        edit.voided = voided;
        edit.needsRelink = needsRelink;
        PrefGetPref()->setTransNum(transNum);
    }
    TransType newT;
    int16_t view;
    store::ObjectPtr masterMO;
    std::vector<int16_t> newToOld;
    bool voidPending;
    bool dropLinks;
    bool voided;
    bool needsRelink;
    uint32_t transNum;
};

// The per-view defaults a new transaction leaves for the next one.
void rememberDefaults(int16_t view, const Target& source) {
    Prefs* p = PrefGetPref();
    // Views 1 and 11 share one remembered account, as do 2 and 3, and 9 and 12. A view that is not
    // listed leaves no defaults.
    switch (view) {
    case 1:
    case 11:
        p->setCcardAccnt(source.accnt);
        break;
    case 2:
        p->setCheckingAccnt(source.accnt);
        break;
    case 3:
        p->setCheckingAccnt(source.accnt);
        p->setCheckToPrint(source.toPrint);
        break;
    case 4:
        p->setInvoiceAccnt(source.accnt);
        p->setInvoiceToPrint(source.toPrint);
        p->setInvoiceToEmail(source.toEmail);
        break;
    case 5:
        p->setCashSaleToPrint(source.toPrint);
        p->setCashSaleToEmail(source.toEmail);
        break;
    case 6:
        p->setCreditMemoAccnt(source.accnt);
        p->setCreditMemoToPrint(source.toPrint);
        p->setCreditMemoToEmail(source.toEmail);
        break;
    case 9:
    case 12:
        p->setEnterBillAccnt(source.accnt);
        break;
    case 13:
        p->setRefundAccnt(source.accnt);
        break;
    case 14:
        p->setBillCheckAccnt(source.accnt);
        p->setBillCheckToPrint(source.toPrint);
        break;
    case 15:
        p->setBillCCardAccnt(source.accnt);
        break;
    case 17:
        p->setPurchaseOrderToPrint(source.toPrint);
        p->setPurchaseOrderToEmail(source.toEmail);
        break;
    case 20:
        p->setPayrollAccnt(source.accnt);
        break;
    case 24:
        p->setEstimateToEmail(source.toEmail);
        break;
    default:
        break;
    }
}

// The calendar event of a transaction whose source line asks for a reminder; without the ask, an event
// made earlier goes. A calendar that does not take the event clears the ask.
void calendarReminder(TFConnection& connection, TransType& t, int16_t view) {
    // Runs before the lines are written, so an ask cleared here is also what gets stored with the
    // source line.
    TransEngineServices& services = TransServices();
    Target& source = t.targs[0];
    if (!source.addToiCal) {
        if (services.calendarHasEvent(t.transNum)) {
            services.deleteCalendarEvent(t.transNum);
        }
        return;
    }
    const DateType when = source.dueDate.IsZero() ? t.date : source.dueDate;
    // The lines take the buffer's view only when they are written.
    const QString label = GetIndNSString(kReminderKinds, uint16_t(view));
    QString kind;
    QString customer;
    QString project;
    if (source.name != 0) {
        if (const std::optional<int16_t> type = TransNameType(connection, source.name)) {
            kind = GetIndNSString(kNameKinds, uint16_t(*type)) + u'\t';
        }
        customer = EdListItemToNSString(EdListTypeToList(kNamesListID), source.name);
        // Splits at the first colon: "Smith:Kitchen:Tile" gives the customer "Smith" and the
        // project "Kitchen:Tile". With nothing after the colon there is no project line.
        if (const qsizetype colon = customer.indexOf(u':'); colon >= 0) {
            const QString rest = customer.mid(colon + 1);
            customer.truncate(colon);
            if (!rest.isEmpty()) {
                project = QStringLiteral("project\t%1\r").arg(rest);
            }
        }
    }
    const QString lowered = label.toLower();
    QString document;
    // The label "Check" and the document "1042" give "check", a tab and "1042"; if one of the two
    // is missing, the other stands alone without a tab.
    if (!lowered.isEmpty() && !source.document.isEmpty()) {
        document = lowered + u'\t' + source.document;
    } else {
        document = lowered.isEmpty() ? source.document : lowered;
    }
    BalType amount = source.amount;
    // Views 8 and 10 keep the sign; elsewhere -250.00 is shown as 250.00.
    if (view != 8 && view != 10 && amount.IsNegative()) {
        amount = BalNegate(amount);
    }
    const QVariantMap event{
        {QStringLiteral("eventType"), 101},
        {QStringLiteral("transNum"), t.transNum},
        {QStringLiteral("eventTitle"), label.isEmpty() ? customer : label + u':' + customer},
        {QStringLiteral("eventDescription"), kind + customer + u'\r' + project + document +
                                                 QStringLiteral("\ramount\t") +
                                                 Money2NSString(amount, kReminderMoneyFormat)},
        {QStringLiteral("reminderDate"), when.ToNormalizedNSDate()},
        {QStringLiteral("occurrences"), 1},
        {QStringLiteral("frequency"), 15},
    };
    if (!services.handleCalendarEvent(event, connection)) {
        source.addToiCal = false;
    }
}

// The header's custom fields that the form showed go to the name: the columns the names list keeps for
// the name's kind, each naming its field.
void copyCustomFields(const TEditType& edit, Name& name) {
    EdListType* list = EdListTypeToList(kNamesListID);
    // Types 0 to 2 become the kinds 1 to 3 that the names list uses for its columns.
    const int16_t kind = int16_t(name.type + 1);
    if (!list || kind < 1 || kind > 3) {
        return; // other names have no custom fields
    }
    const TransType& t = *edit.newT;
    for (int16_t column = 0; column < kNameCustomColumns; ++column) {
        // A column's position is not the field's index, so the list translates it. The result is
        // checked against both arrays, because it is used to read one and write the other.
        const int16_t entry = list->GetCustomFieldTrueIndex(column, kind);
        if (entry < 0 || size_t(entry) >= name.customField.size() ||
            size_t(entry) >= t.custFieldData.size()) {
            continue;
        }
        // A field the form did not show is left alone, so the name keeps its own value there.
        if (TransServices().formShowsNameCustomField(edit, entry, kind)) {
            name.customField[size_t(entry)] = t.custFieldData[size_t(entry)];
        }
    }
}

// The name's stored information from the header, when the form changed it and the user wants it kept.
// False when the name's entry could not store the addresses.
bool storeNameInformation(TFConnection& connection, TEditType& edit, bool isNew) {
    // Decides in three steps: no change means nothing to do, a change not yet stored is put to the
    // user, and only then is the name written. Declining counts as success, because the
    // transaction itself still gets recorded.
    TransType& t = *edit.newT;
    const int16_t nameNum = t.targs[0].name;
    bool unstored = false;
    bool anyChanged = false;
    for (size_t i = 0; i < edit.nameInfo.size(); ++i) {
        const NameInfoFlags& f = edit.nameInfo[i];
        if (i == kNameInfoShipTo && edit.view == 17) {
            continue; // the ship-to address of a purchase order is the company's own
        }
        anyChanged = anyChanged || f.changed;
        // A change already marked as stored does not raise the question, but it still leads to the
        // fields below being copied to the name.
        unstored = unstored || (f.changed && !f.stored);
    }
    if (!anyChanged) {
        return true;
    }
    if (unstored) {
        TFStandardCautionAlert alert(
            QStringLiteral("You've changed some information associated with this name.  "
                           "Would you like these changes to be permanently stored with "
                           "the name?"),
            QString(), QStringLiteral("Name information changed"));
        alert.SetOKButtonString(QStringLiteral("Permanent"));
        alert.SetCancelButtonString(QStringLiteral("One time"));
        alert.SetCancelButton(2);
        // Any answer other than the first button means "One time": the name stays untouched and
        // recording goes on.
        if (alert.DoDialog() != 1) {
            return true;
        }
    }
    const NameInfoFlags& billTo = edit.nameInfo[kNameInfoBillTo];
    const NameInfoFlags& shipTo = edit.nameInfo[kNameInfoShipTo];
    if ((billTo.changed && !billTo.stored) || (shipTo.changed && !shipTo.stored && edit.view != 17) ||
        isNew) {
        // The name's own entry keeps both addresses and gives them back in its own form.
        if (!TransServices().storeNameAddresses(connection, nameNum, t.addr, t.shipTo)) {
            return false;
        }
    }
    Name* name = TransName(connection, nameNum);
    // A name without an entry is no failure here; the fields below simply have nowhere to go.
    if (!name) {
        return true;
    }
    name->taxItem = t.taxItem;
    name->taxable = t.nameIsTaxable;
    copyCustomFields(edit, *name);
    name->tel1 = t.custPhone;
    name->faxNum = t.custFax;
    name->tel2 = t.custAltPhone;
    name->contact1 = t.custContact;
    name->contact2 = t.custAltContact;
    name->email = t.custEmail;
    name->ccEmail = t.custCcEmail;
    TransNameDirty(connection, nameNum);
    int16_t top = nameNum;
    // Climbs to the topmost parent: name 30 under 20 under 10 ends at 10. A name that is its own
    // parent stops the climb, and the limit of eight steps ends one that runs in a circle.
    for (int guard = 0; guard < 8; ++guard) {
        const Name* n = TransName(connection, top);
        if (!n || n->parent <= 0 || n->parent == top) {
            break;
        }
        top = n->parent;
    }
    // Terms and rep are kept on the topmost name, the tax item on both. For a name without a
    // parent this is the same entry as above.
    if (Name* root = TransName(connection, top)) {
        root->terms = t.terms;
        root->rep = t.rep;
        root->taxItem = t.taxItem;
        TransNameDirty(connection, top);
    }
    return true;
}

} // namespace

// Returns the header's record number, or -1 when nothing was recorded. The steps depend on their
// order: lines are compressed before they are matched with the old ones, numbered before they are
// written, and written before the header that points at the first of them.
int32_t RecordTrans(TFConnection& connection, TEditType& edit, bool beep) {
    if (!edit.newT) {
        return -1;
    }
    // The steps below read the old transaction without checking the pointer, so a new one gets an
    // empty stand-by.
    if (!edit.oldT) {
        edit.oldT = std::make_shared<TransType>();
    }
    // Nothing that leaves the books out of balance is stored, whichever path it came by.
    if (QString why; !TransBooksBalance(connection, *edit.newT, &why)) {
        WarnMsg(why + QStringLiteral(" The transaction was not recorded."));
        return -1;
    }
    edit.recording = true;
    TEditGuessView(&connection, edit);
    // Must come before the first change to the buffer, since abandon() can give back only what is
    // copied here.
    const KeptBuffer kept(edit);
    store::BeginTransaction(connection);
    bool progress = false;
    // The way out for failures up to the commit. It closes the progress display if it was opened,
    // rolls the store back and then restores the buffer, so memory and store agree again.
    const auto abandon = [&]() -> int32_t {
        if (progress) {
            EndWorking();
        }
        TransEndStoreTransaction(connection, false);
        kept.restore(edit);
        edit.recording = false;
        return -1;
    };
    TransType& t = *edit.newT;
    TransType& o = *edit.oldT;
    TransEngineServices& services = TransServices();
    const bool singleUser = !services.isMultiUser();
    Prefs* prefs = PrefGetPref();
    bool isNew = false;
    // A record number of 0 marks a transaction that was never stored. It gets its number and an
    // inserted header object now, because the lines need the number as their master.
    uint32_t master = t.readRecNum;
    if (master != 0) {
        edit.masterMO = MasterMOForRecNum(connection, master);
    } else {
        master = TransNextRecNum();
        if (master == 0) {
            return abandon();
        }
        isNew = true;
        t.readRecNum = master;
        store::Context* context = connection.managedObjectContext();
        store::ObjectPtr header = context ? context->insert(QStringLiteral("masters")) : nullptr;
        if (!header) {
            return abandon();
        }
        header->setValue(u"recNum", qint64(master));
        edit.masterMO = header;
    }
    // The audit gets the old transaction before any of it is overwritten. New transactions and
    // pure mark changes are not audited here, and a failed audit entry stops the recording.
    if (!isNew && !edit.marksOnly && prefs->auditEnabled() && singleUser &&
        !services.auditRecordTransaction(connection, edit.masterMO, o, false)) {
        return abandon();
    }
    TEditCompressTargs(t);
    // Set after compressing, so the stored count matches the lines that are left. ReadTrans splits
    // item and account lines by it.
    t.numItemTargets = t.numItemTargs;
    if (isNew) {
        t.timeStamp = int32_t(GetTFSystemTime());
    }
    if (singleUser) {
        // The counter is raised first and then used: from 41 the transaction gets 42. If recording
        // is abandoned, the kept copy puts 41 back.
        if (t.transNum == 0) {
            prefs->setTransNum(prefs->transNum() + 1);
            t.transNum = int32_t(prefs->transNum());
        }
        calendarReminder(connection, t, edit.view);
        t.modTime = int32_t(GetTFSystemTime());
    }
    if (t.lastTarg < 0) {
        return abandon();
    }
    if (!edit.leaveName && t.targs[0].name != 0 && !storeNameInformation(connection, edit, isNew)) {
        return abandon();
    }
    // Pairs each buffer line with its old one by index, so it has to follow the compressing, which
    // can shift the lines.
    if (!SetupNewToOldArray(edit)) {
        return abandon();
    }
    bool ok = true;
    std::shared_ptr<LinkList> relink;
    // A transaction never stored has no links of its own to re-create.
    if (NeedsRelinked(connection, edit) && o.readRecNum != 0) {
        // Read before DeleteTEditLinks removes them; ReLinkTransaction later rebuilds from this
        // list.
        ReadLinksForRelinking(connection, o.readRecNum, relink);
    }
    const QString title = AppServices::localizedString(QStringLiteral("WS_RECORDTRANS"));
    if (relink) {
        // One step for each line after the source, two more per link for each of these lines, and
        // one extra: 4 such lines and 3 links give 4 * 7 + 1 = 29.
        DoWorking(qint64(t.lastTarg) * (2 * qint64(relink->size()) + 1) + 1, 1, title);
        // A failure is only noted in ok here. The write loop then does not start, and the check
        // after it abandons the recording.
        ok = DeleteTEditLinks(connection, edit, relink.get());
    } else {
        DoWorking(t.lastTarg, 1, title);
    }
    progress = true;
    if (!isNew) {
        for (int16_t j = 0; j <= o.lastTarg; ++j) {
            const Target& old = o.targs[size_t(j)];
            const int32_t number = TargOwnRecNum(old);
            bool stillThere = false;
            for (int16_t i = 0; i <= t.lastTarg && !stillThere; ++i) {
                stillThere = TargOwnRecNum(t.targs[size_t(i)]) == number;
            }
            if (stillThere || number == 0) {
                continue;
            }
            if (old.accnt != 0) {
                RippleOutMemTarg(connection, old);
            }
            TargAffectNameBal(connection, old, o.date, false);
            // The delete stands before ok in the expression, so it is still carried out after an
            // earlier failure.
            ok = TargDelete(connection, uint32_t(number)) && ok;
        }
    }
    TEditUpdateTargNames(connection, edit);
    const std::shared_ptr<TFUserMO> user = UsersMgr::sharedInstance().currentUser();
    const TFUserRef editor = user && user->userID ? user : nullptr;
    t.lastEditByMO = editor;
    // Three or more lines make a split, except in view 7.
    const bool split = t.lastTarg >= 2 && edit.view != 7;
    // The source line needs its number before the loop starts, as each pass reserves the number of
    // the following line only.
    if (TargOwnRecNum(t.targs[0]) == 0) {
        const uint32_t n = TransNextRecNum();
        if (n == 0) {
            return abandon();
        }
        TargOwnRecNum(t.targs[0]) = int32_t(n);
    }
    // Kept as it was before the loop rewrites the line; the finance charge test after the commit
    // reads it.
    const Target source0 = t.targs[0];
    for (int16_t i = 0; i <= t.lastTarg && ok; ++i) {
        // Each pass works on a copy and puts it back at the end. From the second pass on, source
        // is therefore the finished first line, and the others inherit its final account, name and
        // due date.
        Target w = t.targs[size_t(i)];
        const int16_t mapped = size_t(i) < edit.newToOld.size() ? edit.newToOld[size_t(i)] : kNoOldTarg;
        const Target* old = !isNew && mapped != kNoOldTarg && mapped >= 0 && mapped <= o.lastTarg
                                ? &o.targs[size_t(mapped)]
                                : nullptr;
        const Target& source = t.targs[0];
        w.view = edit.view;
        w.master = int32_t(master);
        w.lastEditByMO = editor;
        // Open amounts start at the full quantity and amount, and only when the transaction is
        // new; a later change must not reset what has been used since.
        if (edit.view == 24) {
            if (isNew) {
                w.openQty = w.quantity;
                w.openBalance = w.amount;
            }
        } else {
            w.isActive = true;
        }
        // A null document also keeps the line out of the step below that updates the account's
        // last number.
        if (w.toPrint && isPrintableCheckView(edit.view)) {
            w.document = QString();
        }
        if (edit.view == 25) {
            w.usesBilledDate = true;
        }
        uint32_t next = 0;
        // A line is stored with its successor's number, so that number must exist before the
        // successor is written. The last line stores 0, which ends the chain.
        if (i < t.lastTarg) {
            Target& following = t.targs[size_t(i + 1)];
            if (TargOwnRecNum(following) == 0) {
                const uint32_t n = TransNextRecNum();
                if (n == 0) {
                    return abandon();
                }
                TargOwnRecNum(following) = int32_t(n);
            }
            next = uint32_t(TargOwnRecNum(following));
        }
        if (edit.view == 2 || edit.view == 8 || edit.view == 22 || edit.view == 23) {
            w.toPrint = false;
            w.toEmail = false;
        }
        w.isItemRcpt = edit.view == 19;
        w.isPurchOrd = edit.view == 17;
        w.isPurchase = w.item != 0 && TEditViewIsPurchase(edit.view);
        w.isSale = w.item != 0 && TEditViewIsSale(edit.view);
        if (i == 0) {
            w.isSource = true;
            w.siblingAccnt = t.lastTarg >= 1 ? t.targs[1].accnt : int16_t(0);
            w.siblingName = t.lastTarg >= 1 ? t.targs[1].name : int16_t(0);
        } else {
            w.isSource = false;
            w.siblingAccnt = source.accnt;
            w.siblingName = source.name;
            w.dueDate = source.dueDate;
            if (edit.view == 16) {
                w.name = source.name;
            }
            if (TEditViewPropDoc2SalesTax(edit.view) &&
                TransItemType(connection, w.item) == kItemTypeSalesTax) {
                w.document = source.document;
                TEditTaxDueDate(w, t);
            }
        }
        w.isSplit = split;
        const bool undeposited = TransAccntSpecial(connection, w.accnt) == kSpecialUndepositedFunds;
        if (undeposited) {
            w.isReimb = 3;
        }
        // A zero amount counts as paid. Going from 0 to 50 opens the line again, while going from
        // 50 to 80 leaves the paid flag as it was, since links may have set it.
        if (IsZero(w.amount)) {
            w.paid = true;
            if (undeposited) {
                w.cleared = 2;
            }
        } else if (old && IsZero(old->amount)) {
            w.paid = false;
            if (undeposited) {
                w.cleared = 0;
            }
        }
        // The same rule for quantities, with an empty one counting as 1. If the item changed from
        // a receivable one to another kind, the received mark is dropped.
        const bool receivable = w.item != 0 && services.itemIsReceivable(w.item);
        if (receivable) {
            if (IsZero(qtyOrOne(w.quantity)) || w.manuallyClosed) {
                w.received = true;
            } else if (old && IsZero(qtyOrOne(old->quantity))) {
                w.received = false;
            }
        } else if (old && old->item != 0 && services.itemIsReceivable(old->item)) {
            w.received = false;
        }
        Target stored = w;
        stored.date = t.date;
        stored.master = int32_t(master);
        const uint32_t own = uint32_t(TargOwnRecNum(w));
        // The stored line carries its successor here; the buffer line gets its own number back at
        // the end of the pass.
        stored.nextTarg = int32_t(next);
        const uint32_t written = TargWrite(connection, own, stored, true);
        if (written == 0) {
            return abandon();
        }
        w = stored;
        w.thisTarg = int32_t(written);
        // The old amount leaves the old account before the new one enters: 100 changed to 120
        // moves a balance by 20, and a changed account corrects both accounts.
        if (old && old->accnt != 0) {
            RippleOutMemTarg(connection, *old);
        }
        if (w.accnt != 0) {
            RippleIn(connection, w);
        }
        if (singleUser && w.accnt != 0 && !w.document.isNull()) {
            if (Accnt* account = TransAccnt(connection, w.accnt)) {
                // The source line alone can move the last number on, and only for a new entry
                // whose document has a digit and is not barred by noIncDoc.
                if (i == 0 && (isNew || edit.recMode == 0) && updatesDocNo(edit.view) &&
                    hasDigit(w.document) && !t.noIncDoc && account->lastHandDoc != w.document) {
                    account->lastHandDoc = w.document;
                    TransAccntDirty(connection, w.accnt);
                }
            }
        }
        // The old effect is taken back under the old date and the new one is added under the new
        // date, so moving a transaction in time is accounted for.
        if (old) {
            TargAffectNameBal(connection, *old, o.date, false);
        }
        TargAffectNameBal(connection, w, t.date, true);
        if (singleUser && w.name != 0 && !w.paid) {
            if (Name* name = TransName(connection, w.name)) {
                // The date only moves back: an open line of 3 May replaces 10 May, but not 1 May.
                if (name->firstOpenDate.IsZero() || name->firstOpenDate > t.date) {
                    name->firstOpenDate = t.date;
                    TransNameDirty(connection, w.name);
                }
            }
        }
        TargOwnRecNum(w) = int32_t(written);
        t.targs[size_t(i)] = w;
        Percent(1);
    }
    if (!ok) {
        return abandon();
    }
    t.firstTarg = TargOwnRecNum(t.targs[0]);
    // A new multi-user transaction keeps the header's document as it is, unless the source line is
    // to be printed; then the document blanked above replaces it.
    if (singleUser || !isNew) {
        t.sourceDoc = t.targs[0].document;
    } else if (t.targs[0].toPrint && isPrintableCheckView(edit.view)) {
        t.sourceDoc = t.targs[0].document;
    }
    t.lastEditByMO = editor;
    if (!MasterWrite(connection, master, t, t.targs[0].name)) {
        return abandon();
    }
    if (!ReLinkTransaction(connection, edit, relink.get())) {
        return abandon();
    }
    EndWorking();
    progress = false;
    // abandon() is not used here: the store transaction and the progress display are both closed
    // already, so only the buffer is left to restore.
    if (!TransEndStoreTransaction(connection, true)) {
        kept.restore(edit);
        edit.recording = false;
        return -1;
    }
    // Stored: what is remembered for the next transaction follows only now.
    if (isNew) {
        services.setNewTransDate(t.date);
        rememberDefaults(edit.view, t.targs[0]);
        if (edit.view == 5) {
            prefs->setLastCashSaleDocNo(t.targs[0].document);
        }
        if (source0.isFinChrg) {
            services.finChrgIncDoc();
        }
    }
    // The follow-up has a store transaction of its own. If it fails, that is reported, but the
    // recorded transaction stays and its number is still returned.
    store::BeginTransaction(connection);
    bool followUp = true;
    if (!t.targs[0].isEstimate) {
        followUp = services.itemHistTransUpdate(connection, edit, edit.masterMO);
    }
    edit.newToOld.clear();
    if (edit.afterRecord) {
        edit.afterRecord(connection, edit);
    }
    if (!TransEndStoreTransaction(connection, followUp)) {
        services.recordFollowUpFailed(master);
    }
    if (beep && !connection.dontSave()) {
        services.playRecordSound();
    }
    // Sent before TEditResetOldT below, so the edit passed along still holds the previous state as
    // well.
    NotifyAll(true, isNew ? NOTIFY_TRANSMAYADD : NOTIFY_TRANSMAYCHANGE, kNotificationSourceLocal,
              qint64(master), NoticeValue::pointer(&edit), NoticeValue::pointer(&connection));
    if (edit.mtxBump != 0 || edit.mtxEntry != 0 || edit.mtxValue != 0) {
        services.mtransBumpNextDate(connection, edit.mtxBump, edit.mtxEntry, edit.mtxValue);
        // Cleared so that recording the same buffer again does not move the next date a second
        // time.
        edit.mtxBump = 0;
        edit.mtxEntry = 0;
        edit.mtxValue = 0;
    }
    if (!connection.dontSave()) {
        TEditResetOldT(edit);
        // The buffer now holds a stored transaction: recording it again changes that one.
        edit.recMode = 1;
    }
    edit.recording = false;
    connection.setIsCopiedTransaction(edit.isCopy);
    return int32_t(master);
}

int32_t RecordTransKeepDefDate(TFConnection& connection, TEditType& edit, bool beep) {
    // Recording a new transaction makes its date the default for the next one; the earlier default
    // is put back whether or not recording succeeded.
    const DateType saved = TransServices().newTransDate();
    const int32_t result = RecordTrans(connection, edit, beep);
    TransServices().setNewTransDate(saved);
    return result;
}

// Builds a balanced pair: an amount of 75.00 goes to accnt0 and -75.00 to accnt1. Returns 0 when
// the buffer cannot be set up, otherwise the result of RecordTrans, which is -1 on failure. The
// name is set on the first line alone.
int32_t CreateSimpleTrans(TFConnection& connection, int16_t view, DateType date, int16_t accnt0,
                          int16_t accnt1, const BalType& amount, int16_t name, const QString& memo,
                          uint8_t cleared, int32_t templateNum) {
    std::unique_ptr<TEditType> edit = NewTEditType();
    // The argument is the highest line index, so 1 makes two lines.
    if (!edit || !edit->newT->SetTotTargets(1)) {
        return 0;
    }
    edit->recMode = 0;
    edit->view = view;
    TransType& t = *edit->newT;
    t.date = date;
    if (templateNum != 0) {
        t.template_ = templateNum;
    }
    Target& l0 = t.targs[0];
    l0.accnt = accnt0;
    l0.amount = amount;
    l0.name = name;
    l0.cleared = cleared;
    l0.memo = memo;
    Target& l1 = t.targs[1];
    l1.accnt = accnt1;
    l1.amount = BalNegate(amount);
    l1.memo = memo;
    if (view == 4 || view == 9) {
        l0.dueDate = date;
    }
    t.numAccntTargs = 1;
    return RecordTrans(connection, *edit, false);
}
