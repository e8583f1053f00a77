#include "transactions/engine/TransRecord.h"

#include "core/base/AppServices.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "core/base/Progress.h"
#include "core/values/AmountText.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListIndex.h"
#include "prefs/Prefs.h"
#include "store/Context.h"
#include "store/Store.h"
#include "store/StoreEnvironment.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/DocNumbers.h"
#include "transactions/engine/LineCompute.h"
#include "transactions/engine/Links.h"
#include "transactions/engine/Relink.h"
#include "transactions/engine/TransGuessView.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransRecordConvert.h"
#include "transactions/engine/TransRipple.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransValidate.h"
#include "transactions/engine/TransView.h"
#include "users/TFUserMO.h"
#include "users/UsersMgr.h"

#include <algorithm>

namespace {

constexpr int16_t kReminderKinds = 12950;
constexpr int16_t kNameKinds = 1300;
// The name-information pairs of the two addresses.
constexpr size_t kNameInfoBillTo = 0;
constexpr size_t kNameInfoShipTo = 1;
// The custom-field columns a name kind can show.
constexpr int16_t kNameCustomColumns = 7;
// The currency symbol before the digits (the time bit steers only entry).
constexpr uint32_t kReminderMoneyFormat = kAmtCurrency | kAmtNegativeTime;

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

bool hasDigit(const QString& text) {
    for (QChar c : text) {
        if (c >= u'0' && c <= u'9') {
            return true;
        }
    }
    return false;
}

BalType qtyOrOne(const BalType& q) {
    return q.IsEmpty() ? QntyCreate(kBalPositive, 1, 0, false) : q;
}

// What recording changes in the buffer, to be put back when the recording is abandoned.
struct KeptBuffer {
    explicit KeptBuffer(const TEditType& edit)
        : newT(*edit.newT), view(edit.view), masterMO(edit.masterMO), newToOld(edit.newToOld),
          voidPending(edit.voidPending), dropLinks(edit.dropLinks), voided(edit.voided),
          needsRelink(edit.needsRelink), transNum(PrefGetPref()->transNum()) {}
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
// made earlier goes (a transaction numbered only now has none). A calendar that does not take the event
// clears the ask.
void calendarReminder(TFConnection& connection, TransType& t, int16_t view, bool numberedNow) {
    TransEngineServices& services = TransServices();
    Target& source = t.targs[0];
    if (!source.addToiCal) {
        if (!numberedNow && services.calendarHasEvent(t.transNum)) {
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
    if (!lowered.isEmpty() && !source.document.isEmpty()) {
        document = lowered + u'\t' + source.document;
    } else {
        document = lowered.isEmpty() ? source.document : lowered;
    }
    BalType amount = source.amount;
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
    const int16_t kind = int16_t(name.type + 1);
    if (!list || kind < 1 || kind > 3) {
        return; // other names have no custom fields
    }
    const TransType& t = *edit.newT;
    for (int16_t column = 0; column < kNameCustomColumns; ++column) {
        const int16_t entry = list->GetCustomFieldTrueIndex(column, kind);
        if (entry < 0 || size_t(entry) >= name.customField.size() ||
            size_t(entry) >= t.custFieldData.size()) {
            continue;
        }
        if (TransServices().formShowsNameCustomField(edit, entry, kind)) {
            name.customField[size_t(entry)] = t.custFieldData[size_t(entry)];
        }
    }
}

// The name's stored information from the header, when the form changed it and the user wants it kept.
// False when the name's entry could not store the addresses.
bool storeNameInformation(TFConnection& connection, TEditType& edit, bool isNew) {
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
    for (int guard = 0; guard < 8; ++guard) {
        const Name* n = TransName(connection, top);
        if (!n || n->parent <= 0 || n->parent == top) {
            break;
        }
        top = n->parent;
    }
    if (Name* root = TransName(connection, top)) {
        root->terms = t.terms;
        root->rep = t.rep;
        root->taxItem = t.taxItem;
        TransNameDirty(connection, top);
    }
    return true;
}

// One recording, in the order its steps run. A step answering false abandons the recording: the
// store transaction is rolled back and the buffer is put back as it was.
class Recording {
public:
    Recording(TFConnection& connection, TEditType& edit)
        : m_connection(connection), m_edit(edit), m_kept(edit), m_t(*edit.newT), m_o(*edit.oldT),
          m_services(TransServices()), m_singleUser(!m_services.isMultiUser()), m_prefs(PrefGetPref()) {}

    int32_t run(bool beep);

private:
    int32_t abandon();
    bool assignMaster();
    bool prepareHeader();
    void startRelinking();
    void deleteDroppedLines();
    bool prepareLines();
    bool writeLine(int16_t i);
    void setLineFlags(Target& w, int16_t i, const Target* old) const;
    bool afterLineWritten(int16_t i, const Target& w, const Target* old);
    bool writeMaster();
    bool writeLinesAndMaster();
    void rememberForNext();
    void followUp(bool beep);

    TFConnection& m_connection;
    TEditType& m_edit;
    const KeptBuffer m_kept;
    TransType& m_t;
    TransType& m_o;
    TransEngineServices& m_services;
    const bool m_singleUser;
    Prefs* m_prefs;
    bool m_progress = false;
    bool m_isNew = false;
    bool m_ok = true;
    bool m_split = false;
    uint32_t m_master = 0;
    // Line numbers this recording took from the pool: nothing is stored under them yet.
    std::vector<uint32_t> m_newLines;
    std::shared_ptr<LinkList> m_relink;
    TFUserRef m_editor;
    Target m_source0;
};

int32_t Recording::abandon() {
    if (m_progress) {
        EndWorking();
    }
    TransEndStoreTransaction(m_connection, false);
    m_kept.restore(m_edit);
    m_edit.recording = false;
    return -1;
}

// A stored transaction keeps its header; a new one gets a record number and a header record.
bool Recording::assignMaster() {
    m_master = m_t.readRecNum;
    if (m_master != 0) {
        m_edit.masterMO = MasterMOForRecNum(m_connection, m_master);
        return true;
    }
    m_master = TransNextRecNum();
    if (m_master == 0) {
        return false;
    }
    m_isNew = true;
    m_t.readRecNum = m_master;
    store::Context* context = m_connection.managedObjectContext();
    store::ObjectPtr header = context ? context->insert(QStringLiteral("masters")) : nullptr;
    if (!header) {
        return false;
    }
    header->setValue(u"recNum", qint64(m_master));
    m_edit.masterMO = header;
    return true;
}

// The audit of the old state, the header's numbers and times, the reminder and the name's information.
bool Recording::prepareHeader() {
    if (!m_isNew && !m_edit.marksOnly && m_prefs->auditEnabled() && m_singleUser &&
        !m_services.auditRecordTransaction(m_connection, m_edit.masterMO, m_o, false)) {
        return false;
    }
    TEditCompressTargs(m_t);
    m_t.numItemTargets = m_t.numItemTargs;
    if (m_isNew) {
        m_t.timeStamp = int32_t(GetTFSystemTime());
    }
    if (m_singleUser) {
        const bool numberedNow = m_t.transNum == 0;
        if (numberedNow) {
            m_prefs->setTransNum(m_prefs->transNum() + 1);
            m_t.transNum = int32_t(m_prefs->transNum());
        }
        calendarReminder(m_connection, m_t, m_edit.view, numberedNow);
        m_t.modTime = int32_t(GetTFSystemTime());
    }
    if (m_t.lastTarg < 0) {
        return false;
    }
    if (!m_edit.leaveName && m_t.targs[0].name != 0 && !storeNameInformation(m_connection, m_edit, m_isNew)) {
        return false;
    }
    return SetupNewToOldArray(m_edit);
}

// The links to re-create are read and removed first; the progress window opens here.
void Recording::startRelinking() {
    // A transaction never stored has no links of its own to re-create.
    if (NeedsRelinked(m_connection, m_edit) && m_o.readRecNum != 0) {
        ReadLinksForRelinking(m_connection, m_o.readRecNum, m_relink);
    }
    const QString title = AppServices::localizedString(QStringLiteral("WS_RECORDTRANS"));
    if (m_relink) {
        DoWorking(qint64(m_t.lastTarg) * (2 * qint64(m_relink->size()) + 1) + 1, 1, title);
        m_ok = DeleteTEditLinks(m_connection, m_edit, m_relink.get());
    } else {
        DoWorking(m_t.lastTarg, 1, title);
    }
    m_progress = true;
}

// Lines of the stored transaction the edit removed: out of the balances, then deleted.
void Recording::deleteDroppedLines() {
    if (m_isNew) {
        return;
    }
    for (int16_t j = 0; j <= m_o.lastTarg; ++j) {
        const Target& old = m_o.targs[size_t(j)];
        const int32_t number = TargOwnRecNum(old);
        bool stillThere = false;
        for (int16_t i = 0; i <= m_t.lastTarg && !stillThere; ++i) {
            stillThere = TargOwnRecNum(m_t.targs[size_t(i)]) == number;
        }
        if (stillThere || number == 0) {
            continue;
        }
        if (old.accnt != 0) {
            RippleOutMemTarg(m_connection, old);
        }
        TargAffectNameBal(m_connection, old, m_o.date, false);
        m_ok = TargDelete(m_connection, uint32_t(number)) && m_ok;
    }
}

// Names carried to the lines, the editing user, and the source line's record number.
bool Recording::prepareLines() {
    TEditUpdateTargNames(m_connection, m_edit);
    const std::shared_ptr<TFUserMO> user = UsersMgr::sharedInstance().currentUser();
    m_editor = user && user->userID ? user : nullptr;
    m_t.lastEditByMO = m_editor;
    m_split = m_t.lastTarg >= 2 && m_edit.view != 7;
    if (TargOwnRecNum(m_t.targs[0]) == 0) {
        const uint32_t n = TransNextRecNum();
        if (n == 0) {
            return false;
        }
        TargOwnRecNum(m_t.targs[0]) = int32_t(n);
        m_newLines.push_back(n);
    }
    m_source0 = m_t.targs[0];
    return true;
}

// The flags a line takes from the transaction's kind, its source line and its old state.
void Recording::setLineFlags(Target& w, int16_t i, const Target* old) const {
    const Target& source = m_t.targs[0];
    const int16_t view = m_edit.view;
    w.view = view;
    w.master = int32_t(m_master);
    w.lastEditByMO = m_editor;
    if (view == 24) {
        if (m_isNew) {
            w.openQty = w.quantity;
            w.openBalance = w.amount;
        }
    } else {
        w.isActive = true;
    }
    if (w.toPrint && isPrintableCheckView(view)) {
        w.document = QString();
    }
    if (view == 25) {
        w.usesBilledDate = true;
    }
    if (view == 2 || view == 8 || view == 22 || view == 23) {
        w.toPrint = false;
        w.toEmail = false;
    }
    w.isItemRcpt = view == 19;
    w.isPurchOrd = view == 17;
    w.isPurchase = w.item != 0 && TEditViewIsPurchase(view);
    w.isSale = w.item != 0 && TEditViewIsSale(view);
    if (i == 0) {
        w.isSource = true;
        w.siblingAccnt = m_t.lastTarg >= 1 ? m_t.targs[1].accnt : int16_t(0);
        w.siblingName = m_t.lastTarg >= 1 ? m_t.targs[1].name : int16_t(0);
    } else {
        w.isSource = false;
        w.siblingAccnt = source.accnt;
        w.siblingName = source.name;
        w.dueDate = source.dueDate;
        if (view == 16) {
            w.name = source.name;
        }
        if (TEditViewPropDoc2SalesTax(view) && TransItemType(m_connection, w.item) == kItemTypeSalesTax) {
            w.document = source.document;
            TEditTaxDueDate(w, m_t);
        }
    }
    w.isSplit = m_split;
    const bool undeposited = TransAccntSpecial(m_connection, w.accnt) == kSpecialUndepositedFunds;
    if (undeposited) {
        w.isReimb = 3;
    }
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
    const bool receivable = w.item != 0 && m_services.itemIsReceivable(w.item);
    if (receivable) {
        if (IsZero(qtyOrOne(w.quantity)) || w.manuallyClosed) {
            w.received = true;
        } else if (old && IsZero(qtyOrOne(old->quantity))) {
            w.received = false;
        }
    } else if (old && old->item != 0 && m_services.itemIsReceivable(old->item)) {
        w.received = false;
    }
}

// Balances moved by a written line: ripple, the account's last document number, name balances. False
// when a paycheck line's year-to-date figures could not be stored.
bool Recording::afterLineWritten(int16_t i, const Target& w, const Target* old) {
    if (old && old->accnt != 0) {
        RippleOutMemTarg(m_connection, *old);
    }
    if (w.accnt != 0) {
        RippleIn(m_connection, w);
    }
    if (m_singleUser && w.accnt != 0 && !w.document.isNull()) {
        if (Accnt* account = TransAccnt(m_connection, w.accnt)) {
            if (i == 0 && (m_isNew || m_edit.recMode == 0) && updatesDocNo(m_edit.view) &&
                hasDigit(w.document) && !m_t.noIncDoc && account->lastHandDoc != w.document) {
                account->lastHandDoc = w.document;
                TransAccntDirty(m_connection, w.accnt);
            }
        }
    }
    bool ok = true;
    if (old) {
        ok = TargAffectNameBal(m_connection, *old, m_o.date, false);
    }
    ok = TargAffectNameBal(m_connection, w, m_t.date, true) && ok;
    if (m_singleUser && w.name != 0 && !w.paid) {
        if (Name* name = TransName(m_connection, w.name)) {
            if (name->firstOpenDate.IsZero() || name->firstOpenDate > m_t.date) {
                name->firstOpenDate = m_t.date;
                TransNameDirty(m_connection, w.name);
            }
        }
    }
    return ok;
}

// One line written in its chain (the following line's number is given out first) and rippled.
bool Recording::writeLine(int16_t i) {
    Target w = m_t.targs[size_t(i)];
    const int16_t mapped = size_t(i) < m_edit.newToOld.size() ? m_edit.newToOld[size_t(i)] : kNoOldTarg;
    const Target* old = !m_isNew && mapped != kNoOldTarg && mapped >= 0 && mapped <= m_o.lastTarg
                            ? &m_o.targs[size_t(mapped)]
                            : nullptr;
    uint32_t next = 0;
    if (i < m_t.lastTarg) {
        Target& following = m_t.targs[size_t(i + 1)];
        if (TargOwnRecNum(following) == 0) {
            const uint32_t n = TransNextRecNum();
            if (n == 0) {
                return false;
            }
            TargOwnRecNum(following) = int32_t(n);
            m_newLines.push_back(n);
        }
        next = uint32_t(TargOwnRecNum(following));
    }
    setLineFlags(w, i, old);
    Target stored = w;
    stored.date = m_t.date;
    stored.master = int32_t(m_master);
    const uint32_t own = uint32_t(TargOwnRecNum(w));
    stored.nextTarg = int32_t(next);
    const bool isNew = std::find(m_newLines.begin(), m_newLines.end(), own) != m_newLines.end();
    const uint32_t written =
        TargWrite(m_connection, own, stored, true, isNew ? LineWrite::New : LineWrite::Lookup);
    if (written == 0) {
        return false;
    }
    w = stored;
    w.thisTarg = int32_t(written);
    const bool rippled = afterLineWritten(i, w, old);
    TargOwnRecNum(w) = int32_t(written);
    m_t.targs[size_t(i)] = w;
    Percent(1);
    return rippled;
}

// The header, written after its lines, then the links re-created.
bool Recording::writeMaster() {
    m_t.firstTarg = TargOwnRecNum(m_t.targs[0]);
    if (m_singleUser || !m_isNew) {
        m_t.sourceDoc = m_t.targs[0].document;
    } else if (m_t.targs[0].toPrint && isPrintableCheckView(m_edit.view)) {
        m_t.sourceDoc = m_t.targs[0].document;
    }
    m_t.lastEditByMO = m_editor;
    // The header keeps the marks of its source line, so that the two are stored in step.
    m_t.toPrint = m_t.targs[0].toPrint;
    m_t.toEmail = m_t.targs[0].toEmail;
    m_t.isActive = m_t.targs[0].isActive;
    // A new transaction's header is the object inserted for its fresh number.
    const bool written = m_isNew
                             ? MasterWriteNew(m_connection, m_master, m_t, m_t.targs[0].name, m_edit.masterMO)
                             : MasterWrite(m_connection, m_master, m_t, m_t.targs[0].name);
    if (!written) {
        return false;
    }
    return ReLinkTransaction(m_connection, m_edit, m_relink.get());
}

// The lines in their chain, then the header. Each account and name the lines move is written back once, at
// the end, however many lines it has (the copies hold the balances meanwhile).
bool Recording::writeLinesAndMaster() {
    const ListWritesAtEnd balances(m_connection);
    for (int16_t i = 0; i <= m_t.lastTarg && m_ok; ++i) {
        if (!writeLine(i)) {
            return false;
        }
    }
    return m_ok && writeMaster();
}

// What is remembered for the next transaction follows only once the store holds this one: at the commit
// of the outermost store transaction, which a caller's own may hold open past this recording. The
// finance-charge number moves at once: the next charge of the same batch takes the next one, and the
// batch puts it back when its commit fails.
void Recording::rememberForNext() {
    if (!m_isNew) {
        return;
    }
    if (m_source0.isFinChrg) {
        m_services.finChrgIncDoc();
    }
    m_connection.afterCommit([date = m_t.date, view = m_edit.view, source = m_t.targs[0]] {
        TransServices().setNewTransDate(date);
        rememberDefaults(view, source);
        if (view == 5) {
            PrefGetPref()->setLastCashSaleDocNo(source.document);
        }
    });
}

// The follow-up in its own store transaction (item histories, the after-record step), then the
// sound, the notice, memorised transactions and the buffer made the stored state.
void Recording::followUp(bool beep) {
    store::BeginTransaction(m_connection);
    bool followUpOk = true;
    if (!m_t.targs[0].isEstimate) {
        followUpOk = m_services.itemHistTransUpdate(m_connection, m_edit, m_edit.masterMO);
    }
    m_edit.newToOld.clear();
    if (m_edit.afterRecord) {
        m_edit.afterRecord(m_connection, m_edit);
    }
    if (!TransEndStoreTransaction(m_connection, followUpOk)) {
        m_services.recordFollowUpFailed(m_master);
    }
    if (beep && !m_connection.dontSave()) {
        m_services.playRecordSound();
    }
    NotifyAll(true, m_isNew ? NOTIFY_TRANSMAYADD : NOTIFY_TRANSMAYCHANGE, kNotificationSourceLocal,
              qint64(m_master), NoticeValue::pointer(&m_edit), NoticeValue::pointer(&m_connection));
    if (m_edit.mtxBump != 0 || m_edit.mtxEntry != 0 || m_edit.mtxValue != 0) {
        m_services.mtransBumpNextDate(m_connection, m_edit.mtxBump, m_edit.mtxEntry, m_edit.mtxValue);
        m_edit.mtxBump = 0;
        m_edit.mtxEntry = 0;
        m_edit.mtxValue = 0;
    }
    if (!m_connection.dontSave()) {
        TEditResetOldT(m_edit);
        // The buffer now holds a stored transaction: recording it again changes that one.
        m_edit.recMode = 1;
    }
}

int32_t Recording::run(bool beep) {
    if (!assignMaster() || !prepareHeader()) {
        return abandon();
    }
    startRelinking();
    deleteDroppedLines();
    if (!prepareLines()) {
        return abandon();
    }
    if (!writeLinesAndMaster()) {
        return abandon();
    }
    EndWorking();
    m_progress = false;
    rememberForNext();
    if (!TransEndStoreTransaction(m_connection, true)) {
        m_kept.restore(m_edit);
        m_edit.recording = false;
        return -1;
    }
    followUp(beep);
    m_edit.recording = false;
    m_connection.setIsCopiedTransaction(m_edit.isCopy);
    return int32_t(m_master);
}

} // namespace

namespace {

// The reads of a whole recording, its checks before the store transaction included, share one SQLite
// read transaction instead of taking the file's shared lock at every statement; writes end it first, as
// in a store transaction. Not in a multi-user session, whose server writes the file.
class RecordingReads {
public:
    explicit RecordingReads(TFConnection& connection) {
        store::Context* context = connection.managedObjectContext();
        store::StoreEnvironment* env = store::storeEnvironment();
        if (context && !(env && env->isMultiUserSession())) {
            m_store = context->storePtr();
            m_store->holdReads();
        }
    }
    ~RecordingReads() {
        if (m_store) {
            m_store->releaseReads();
        }
    }
    RecordingReads(const RecordingReads&) = delete;
    RecordingReads& operator=(const RecordingReads&) = delete;

private:
    std::shared_ptr<store::Store> m_store;
};

} // namespace

bool TEditStoredTransGone(TFConnection& connection, const TEditType& edit) {
    if (edit.recMode == 0 || !edit.newT || edit.newT->readRecNum == 0) {
        return false;
    }
    store::Context* context = connection.managedObjectContext();
    if (!context) {
        return false;
    }
    store::ObjectPtr header = edit.masterMO;
    if (!header || !header->isValid()) {
        header = MasterMOForRecNum(connection, edit.newT->readRecNum);
    }
    if (!header) {
        return true;
    }
    // The file is asked, not the context: a delete another connection committed has not reached it.
    return !header->objectId().isTemporary() &&
           store::objectIDIsDeletedInPersistentStore(*context, header->objectId());
}

bool TEditWarnStoredTransGone(TFConnection& connection, const TEditType& edit) {
    if (!TEditStoredTransGone(connection, edit)) {
        return false;
    }
    WarnMsg(AppServices::localizedString(QStringLiteral("TransDeletedBeforeSave")));
    return true;
}

int32_t RecordTrans(TFConnection& connection, TEditType& edit, bool beep) {
    if (!edit.newT) {
        return -1;
    }
    // A transaction deleted elsewhere is never recorded again as a new one.
    if (TEditStoredTransGone(connection, edit)) {
        return -1;
    }
    const RecordingReads reads(connection);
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
    // The store transaction opens after the buffer is kept, as every abandon rolls it back.
    Recording recording(connection, edit);
    store::BeginTransaction(connection);
    const int32_t recorded = recording.run(beep);
    if (recorded > 0) {
        DupDocScope::noteRecorded(*edit.newT, edit.view);
    }
    return recorded;
}

int32_t RecordTransKeepDefDate(TFConnection& connection, TEditType& edit, bool beep) {
    const DateType saved = TransServices().newTransDate();
    const int32_t result = RecordTrans(connection, edit, beep);
    TransServices().setNewTransDate(saved);
    // The recording moves the date at the commit of a store transaction the caller holds open: it is put
    // back after that too.
    connection.afterCommit([saved] { TransServices().setNewTransDate(saved); });
    return result;
}

int32_t CreateSimpleTrans(TFConnection& connection, int16_t view, DateType date, int16_t accnt0,
                          int16_t accnt1, const BalType& amount, int16_t name, const QString& memo,
                          uint8_t cleared, int32_t templateNum) {
    std::unique_ptr<TEditType> edit = NewTEditType();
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
