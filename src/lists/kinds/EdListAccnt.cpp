/*
 * Makes the chart of accounts one kind of the list engine, which drives it by sending numbered
 * messages to proc. An edit is filled from its record by GetAccnt, checked by AccntValidate,
 * copied back by EditToRecord and, once the record has its number, completed by OpeningBalance.
 * Two members carry state between messages: balancingAccnt_ from EditToRecord to OpeningBalance,
 * and payrollBeforeMerge_ from the merge to MergeEnded. The criteria part turns choice codes into
 * sets of accounts and works out what two choices have in common.
 */
#include "lists/kinds/EdListAccnt.h"

#include "core/base/AppServices.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/ErrorHandler.h"
#include "core/base/Messages.h"
#include "core/base/StringExt.h"
#include "core/values/AmountText.h"
#include "core/values/DateExt.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListCrit.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListEdit.h"
#include "lists/engine/EdListMerge.h"
#include "lists/engine/EdListPopup.h"
#include "lists/engine/EdListSearch.h"
#include "lists/engine/EdListServices.h"
#include "lists/kinds/AccntRules.h"
#include "lists/kinds/AccntServices.h"
#include "prefs/PrefUpkeep.h"
#include "prefs/Prefs.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"
#include "records/SpecialAccounts.h"
#include "users/UsersMgr.h"

#include <algorithm>
#include <bit>

namespace {

constexpr int16_t kSingularNames = 800;
constexpr int16_t kPluralNames = 850;
constexpr int16_t kListNameIndex = 2;
constexpr int16_t kWarnTooDeep = 156;
constexpr int16_t kWarnParentRetained = 270;
constexpr int16_t kWarnNoRegisterRetained = 93;
constexpr int16_t kWarnNoRegister = 271;

// Relation names of the account record as the store knows them; they are passed as text, so they
// must match the store's spelling exactly.
const QString kMemTxnTargets = QStringLiteral("memTxnTargets");
const QString kTargets = QStringLiteral("targets");
const QString kSiblingTargets = QStringLiteral("siblingTargets");

// The em dash between number and name, as typed and as shown.
const QByteArray kEmDash = QByteArrayLiteral("\xE2\x80\x94");
// A typed separator counts only within the first bytes of the text.
constexpr int kTypedSepBytes = 6;

template <class T>
T* arg(intptr_t p) {
    // Nothing is checked here: the message alone decides what a parameter points to, so each case
    // must name the type its sender passed.
    return reinterpret_cast<T*>(p);
}

// The number is read back as the base pointer first and only then narrowed, so zero or an edit
// buffer of another list kind gives null, which the callers test for.
AEdit* editOf(intptr_t p) {
    return dynamic_cast<AEdit*>(reinterpret_cast<EdListViewEditBase*>(p));
}

Accnt* recordOf(intptr_t p) {
    return dynamic_cast<Accnt*>(reinterpret_cast<EdListItemHdrType*>(p));
}

QString typeText(int16_t type) {
    return GetIndNSString(kAccntTypeNames, uint16_t(type));
}

// ---- Criteria choices ----------------------------------------------------------------------------------

// Choice codes: 0 all, 1 selected, 2 and 40 separators, 3..39 type choices, from 41 single accounts.
constexpr int16_t kFirstTypeChoice = 3;
constexpr int16_t kLastTypeChoice = 39;
constexpr int16_t kSecondSeparator = 40;
// A single account's code is its record number plus kSecondSeparator: code 41 is record 1 and code
// 52 is record 12.
constexpr int16_t kFirstSingleChoice = 41;
constexpr int16_t kChoiceCashFlow = 29;
constexpr int16_t kChoicePayroll = 33;
constexpr int16_t kChoiceBankUF = 34;
constexpr int16_t kChoiceAPSalesTax = 35;
constexpr int16_t kErrTypeChoice = 153;
constexpr int16_t kErrCritAnd = 292;

// The type criterion (a type 0..15 or a group from 16) of a type choice's position.
int16_t choiceGroup(int16_t position) {
    // Indexed by choice code minus 3: code 3 gives group 17, code 6 gives type 0 and code 29, at
    // position 26, gives group 28. The order follows the choices in the menu, so an entry added in
    // the middle shifts every code after it.
    static constexpr int16_t groups[] = {17, 18, 19, 0,  1,  2,  3,  4,  20, 21, 22, 5,  6,
                                         7,  8,  23, 9,  24, 25, 26, 10, 11, 12, 27, 13, 14,
                                         28, 29, 30, 32, 33, 34, 35, 31, 36, 15, 37};
    if (position < 0 || size_t(position) >= std::size(groups)) {
        // The fallback 0 is itself a valid type, so a caller cannot tell this failure from the
        // choice of type 0; the error report is the only sign.
        TF_ERROR(kErrTypeChoice, position, 1);
        return 0;
    }
    return groups[size_t(position)];
}

bool isTypeChoice(int16_t code) {
    return code >= kFirstTypeChoice && code <= kLastTypeChoice;
}

bool typeMatches(int16_t type, int16_t group) {
    if (type < 0 || type >= kAccntTypeCount || group < 0) {
        return false;
    }
    // Numbers below kAccntTypeCount are account types and match only themselves; larger ones are
    // groups, which the registered matcher resolves.
    if (group < kAccntTypeCount) {
        return type == group;
    }
    const auto match = EdListTypeMatch().accounts;
    // Until a matcher is registered, no type belongs to any group.
    return match && match(type, group);
}

// The account types a group stands for when two groups are compared.
uint16_t groupTypes(int16_t group) {
    switch (group) {
    case 16:
        return 0x7FFF;
    case 33:
        return uint16_t((1u << 7) | (1u << 12) | (1u << 14));
    case 34:
        return uint16_t((1u << 0) | (1u << 2));
    case 35:
        return uint16_t((1u << 5) | (1u << 7));
    default:
        break;
    }
    // Bit t stands for account type t, so two groups can be compared with plain bit operations:
    // types 0 and 2 together give 5.
    uint16_t bits = 0;
    for (int16_t t = 0; t < kAccntTypeCount; ++t) {
        if (typeMatches(t, group)) {
            bits = uint16_t(bits | (1u << t));
        }
    }
    return bits;
}

// 0 when the groups share no type, 2 when b holds fewer types than a, else 1.
int groupsMatch(int16_t a, int16_t b) {
    const uint16_t ta = groupTypes(a);
    const uint16_t tb = groupTypes(b);
    if ((ta & tb) == 0) {
        return 0;
    }
    // Only the number of types is compared once an overlap is known. With a = types 0, 1, 2 and b
    // = type 1 the result is 2, so the caller keeps b; equal counts give 1 and keep a.
    return std::popcount(tb) < std::popcount(ta) ? 2 : 1;
}

} // namespace

QString AccntOpeningBalanceMemo() {
    return AppServices::localizedString(QStringLiteral("Account Opening Balance"));
}

// Compares field by field, so a field added to AEdit has no part in equality until it is named
// here too.
bool AEdit::operator==(const AEdit& o) const {
    return type == o.type && number == o.number && name == o.name && bankNum == o.bankNum && desc == o.desc &&
           balance == o.balance && balDate == o.balDate && color == o.color &&
           isNewAccount == o.isNewAccount && isSubAccnt == o.isSubAccnt && parent == o.parent &&
           isReimb == o.isReimb && isPayrollAccount == o.isPayrollAccount && reimbAccnt == o.reimbAccnt &&
           special == o.special && mayEnterOpeningBal == o.mayEnterOpeningBal && taxLineID == o.taxLineID &&
           mIsHidden == o.mIsHidden && fiBID == o.fiBID && fiAccountNumber == o.fiAccountNumber &&
           fiRoutingNumber == o.fiRoutingNumber && fiDownloadMethod == o.fiDownloadMethod &&
           fiAccountType == o.fiAccountType && onlineInfoShown == o.onlineInfoShown &&
           dropDownloadsBID == o.dropDownloadsBID;
}

// Builds the layout's resource number from three independent choices worth 2, 4 and 1, so each
// combination has its own number. An expense account that may take an opening balance, with
// reimbursement tracked and account numbers off, gets kAccntFormPositions + 7.
int16_t GetAccntRectResID(const AEdit& edit) {
    int16_t id = kAccntFormPositions;
    if (edit.mayEnterOpeningBal) {
        id = int16_t(id + 2);
    }
    const Prefs* prefs = PrefGetPref();
    if ((edit.type == kAccntExpense || edit.type == kAccntOtherExpense) && prefs &&
        prefs->trackReimbAccnts()) {
        id = int16_t(id + 4);
    }
    if (!EdListAccountSettings().useANumbers) {
        id = int16_t(id + 1);
    }
    return id;
}

// The comparison with kAccntEquity relies on the order of the type numbers. OpeningBalance applies
// the same type limits again when it posts, so a change to them belongs in both places.
bool AccntShowsOpeningBal(const AEdit& edit) {
    return edit.mayEnterOpeningBal && edit.special != kAccntSpecialSalesTaxPayable &&
           edit.special != kAccntSpecialUndepFunds && edit.type <= kAccntEquity && edit.type != kAccntAR &&
           edit.type != kAccntAP;
}

// ---- Names and typed text -------------------------------------------------------------------------------

QString BuildAccntString(const Accnt& account, bool withNumber) {
    // Number "1010" and name "Checking" give "1010 — Checking". With an empty name the dash is
    // left out, and with numbers switched off only the name remains.
    if (withNumber && EdListAccountSettings().useANumbers && !account.number.isEmpty()) {
        if (account.name.isEmpty()) {
            return account.number;
        }
        return account.number + QStringLiteral(" \u2014 ") + account.name;
    }
    return account.name;
}

// The first em dash, moved back onto a space that stands before it; without one, a trailing space.
int FindAccntSep(const QByteArray& utf8) {
    // Positions are counted in UTF-8 bytes, where the em dash takes three. In "12 — Cash" the dash
    // is at 3 and the space before it moves the result to 2, so the number is cut without a
    // trailing space.
    const int dash = int(utf8.indexOf(kEmDash));
    if (dash >= 0) {
        return dash > 0 && utf8[dash - 1] == ' ' ? dash - 1 : dash;
    }
    if (!utf8.isEmpty() && utf8.back() == ' ') {
        return int(utf8.size()) - 1;
    }
    return -1;
}

// Just after the first em dash and a space that follows it.
int SkipAccntSep(const QByteArray& utf8) {
    const int dash = int(utf8.indexOf(kEmDash));
    if (dash < 0) {
        return -1;
    }
    // For "12 — Cash" this gives 3 + 3 = 6, and the space there moves it to 7, the first byte of
    // the name.
    int at = dash + int(kEmDash.size());
    if (at < utf8.size() && utf8[at] == ' ') {
        ++at;
    }
    return at;
}

void AccntParseTypedName(const QString& text, bool useNumbers, QString& number, QString& name) {
    // Text that does not begin with a digit is a name as a whole; number then keeps whatever the
    // caller had in it.
    if (!useNumbers || text.isEmpty() || !text.front().isDigit()) {
        name = EdListCutTypedName(text, kAccntNameChars);
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    // Only a separator wholly inside the first bytes counts: the cut never splits the em dash into one.
    const int sep = FindAccntSep(utf8.left(kTypedSepBytes));
    // "12 — Cash" has its whole dash within the first six bytes, so sep is 2 and the number is
    // "12". The name is then cut from the full text, not from those six bytes.
    if (sep >= 0) {
        number = EdListCutText(QString::fromUtf8(utf8.left(sep)), kAccntNumberChars);
        const int after = SkipAccntSep(utf8);
        name = after >= 0 ? EdListCutText(QString::fromUtf8(utf8.mid(after)), kAccntNameChars) : QString();
        return;
    }
    // Without a separator the number is the leading run of digits, with hyphens allowed after the
    // first character, up to kAccntNumberChars. "1010 Cash" gives "1010" and "Cash".
    qsizetype i = 0;
    while (i < text.size() && i < kAccntNumberChars &&
           (text[i].isDigit() || (i > 0 && text[i] == QLatin1Char('-')))) {
        ++i;
    }
    number = text.left(i);
    // Digits beyond the length limit are dropped here along with the spaces, so the tail of an
    // overlong number does not turn up in the name.
    while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i].isDigit())) {
        ++i;
    }
    name = EdListCutTypedName(text.mid(i), kAccntNameChars);
}

// ---- The list -------------------------------------------------------------------------------------------

AccntsEdList::AccntsEdList()
    : EdListNamedTemplate(QStringLiteral("accounts"), kAccntsListID, 1, 228, 41, 41, AViewCompare,
                          ANameCompare, ANumCompare) {}

QString AccntsEdList::ListName(bool plural) const {
    return GetIndNSString(plural ? kPluralNames : kSingularNames, kListNameIndex);
}

// Gives null for a number of 0 or less, for a missing record and for one marked deleted.
// GetElement gives deleted records too, so use this one wherever only live accounts may count.
// Without a connection the list's own is used.
const Accnt* AccntsEdList::Account(int16_t recNum, EdListConnection* c) {
    if (recNum <= 0) {
        return nullptr;
    }
    const Accnt* a = GetElement(recNum, c ? c : connection);
    return a && !a->GetDeleted() ? a : nullptr;
}

void AccntsEdList::SetMergeConfirmed(int16_t recNum, bool on) {
    if (on) {
        mergeConfirmed_.insert(recNum);
    } else {
        mergeConfirmed_.erase(recNum);
    }
}

void AccntsEdList::MergeEnded(int16_t from, int16_t, bool committed) {
    if (!committed) {
        // Empty when the merge ended before kEdProcMerge took its copy; the preferences were not
        // touched then and stay as they are.
        if (payrollBeforeMerge_) {
            PrefGetPref()->payrollAccnts() = *payrollBeforeMerge_;
        }
        // A merge declined or failed after its check lets no later deletion through unasked.
        SetMergeConfirmed(from, false);
    }
    // Dropped after success as well as failure, so that a later merge which ends early cannot
    // bring back this older copy.
    payrollBeforeMerge_.reset();
}

bool AccntsEdList::MTransTargUsesItem(EdListConnection* c, int16_t recNum) {
    return c && c->entryHasRelated(*this, recNum, kMemTxnTargets);
}

// Points the memorized transaction lines of one account at another by changing their relation in
// the connection's context. Nothing is saved here, so the change lasts only if the caller commits
// it. A connection that is not a company's is left alone.
void AccntsEdList::MTransUpdateItemInTargs(EdListConnection* c, int16_t from, int16_t to) {
    auto* company = dynamic_cast<EdListCompanyConnection*>(c);
    if (!company) {
        return;
    }
    store::TFCoreDataAccess& access = company->access();
    store::Context& context = *access.managedObjectContext();
    const store::ObjectPtr target =
        store::TFCoreDataAccessHelper::moForTableID(cAccountsTableID, to, context);
    const store::FetchRequest request(
        cMemTxnTargsTableID,
        store::Predicate::format(QStringLiteral("accntMO.recNum == %d"), {qint64(from)}));
    for (const store::ObjectPtr& line : context.fetch(request)) {
        line->setToOne(u"accntMO", target);
    }
}

void AccntsEdList::GetAccnt(EdListConnection* c, int16_t recNum, int16_t preFillRec, AEdit& edit) {
    // The buffer is cleared first because the branches below fill only some of its fields;
    // leftovers of an earlier edit would otherwise be saved with this account.
    edit = AEdit();
    edit.balDate = GetSystemDate();
    // A record number that is missing or deleted falls through to the new-account branch rather
    // than failing.
    if (const Accnt* a = recNum > 0 ? Account(recNum, c) : nullptr) {
        edit.name = EdListCutText(a->name, kAccntNameChars);
        edit.number = EdListCutText(a->number, kAccntNumberChars);
        edit.bankNum = EdListCutText(a->bankNum, kAccntBankNumChars);
        edit.desc = EdListCutText(a->desc, kAccntDescChars);
        edit.fiAccountNumber = EdListCutText(a->fiAccountNumber, kAccntFiNumberChars);
        edit.fiRoutingNumber = EdListCutText(a->fiRoutingNumber, kAccntFiNumberChars);
        edit.fiAccountType = EdListCutText(a->fiAccountType, kAccntFiTypeChars);
        edit.type = a->type;
        edit.special = a->special;
        edit.reimbAccnt = a->reimbAccnt;
        edit.isReimb = a->isReimb;
        edit.isPayrollAccount = a->isPayrollAccount;
        edit.color = a->color;
        edit.taxLineID = a->taxLineID;
        edit.mIsHidden = a->GetIsHidden();
        edit.fiBID = a->fiBID;
        edit.fiDownloadMethod = a->fiDownloadMethod;
        edit.parent = a->parent;
        edit.isSubAccnt = a->parent != 0;
        edit.balance = a->endingBal ? a->endingBal->bal() : BalType();
        edit.isNewAccount = false;
        // An existing account may still be given an opening balance as long as no transaction line
        // refers to it.
        edit.mayEnterOpeningBal = !AccntHasTargets(c, recNum);
        return;
    }
    edit.isNewAccount = true;
    // Only the type is taken from the model account; name, number, parent and the rest start
    // empty.
    if (const Accnt* model = preFillRec > 0 ? Account(preFillRec, c) : nullptr) {
        edit.type = model->type;
    }
    edit.mayEnterOpeningBal = true;
}

// Copies the edit into the record and does the work that must succeed along with it: moving
// reimbursement lines, finding the balancing account and dropping pending downloads. False refuses
// the save, and since lines may already have moved by then, the caller must roll back its store
// transaction.
bool AccntsEdList::EditToRecord(EdListConnection* c, const AEdit& edit, Accnt& record, int16_t editRecNum) {
    const bool isNew = editRecNum <= 0;
    if (isNew) {
        record = Accnt();
        const DateType highest = MaxDate();
        record.firstOpenDate = DateExt::dateWithDateType(&highest);
        record.lastHandDoc = record.lastPrintDoc = QStringLiteral("0");
        // A month of 0 marks a date that was not given, and today stands in for it.
        const DateType start = edit.balDate.GetMonth() != 0 ? edit.balDate : GetSystemDate();
        record.serviceChargeDate = record.interestDate = DateExt::dateWithDateType(&start);
    }
    record.name = EdListCutText(edit.name, kAccntNameChars);
    record.number = EdListCutText(edit.number, kAccntNumberChars);
    record.bankNum = EdListCutText(edit.bankNum, kAccntBankNumChars);
    record.desc = EdListCutText(edit.desc, kAccntDescChars);
    record.taxLineID = edit.taxLineID;
    record.fiDownloadMethod = edit.fiDownloadMethod;
    record.fiBID = edit.fiBID;
    record.fiAccountNumber = EdListCutText(edit.fiAccountNumber, kAccntFiNumberChars);
    record.fiRoutingNumber = EdListCutText(edit.fiRoutingNumber, kAccntFiNumberChars);
    record.fiAccountType = EdListCutText(edit.fiAccountType, kAccntFiTypeChars);
    record.SetIsHidden(edit.mIsHidden);
    record.isPayrollAccount = edit.isPayrollAccount;
    if (edit.isSubAccnt && edit.parent > 0) {
        record.parent = edit.parent;
        // The level is derived from the parent on the same connection: a parent at level 2 gives
        // 3, and a parent that cannot be read gives 1.
        const Accnt* parent = Account(edit.parent, c);
        record.subLevel = uint8_t(parent ? parent->subLevel + 1 : 1);
    } else {
        record.parent = 0;
        record.subLevel = 0;
    }
    // Reimbursement belongs to the two expense types only, so changing an account to another type
    // takes the else branch below even if the flag is still set.
    const bool reimbType = edit.type == kAccntExpense || edit.type == kAccntOtherExpense;
    const bool isReimb = reimbType && edit.isReimb;
    if (isReimb) {
        if (edit.reimbAccnt != record.reimbAccnt) {
            // The lines come from the former reimbursement account or, when there was none, from
            // the account itself. If account 12 first chooses 30, lines go from 12 to 30; if it
            // then changes to 31, they go from 30 to 31. A new account has no number and so
            // nothing to move. The stored number must be overwritten only after the move, since it
            // is the source.
            const int16_t from = record.reimbAccnt != 0 ? record.reimbAccnt : int16_t(editRecNum);
            if (from > 0 && !MergeAccnts(c, this, from, edit.reimbAccnt, true)) {
                return false;
            }
            record.reimbAccnt = edit.reimbAccnt;
        }
        record.isReimb = true;
    } else {
        // Switching reimbursement off brings the lines back: an account 12 that used 30 gets them
        // moved from 30 to 12 before the link is cleared.
        if (record.reimbAccnt != 0 && editRecNum > 0 &&
            !MergeAccnts(c, this, record.reimbAccnt, int16_t(editRecNum), true)) {
            return false;
        }
        record.reimbAccnt = 0;
        record.isReimb = false;
    }
    record.type = edit.type;
    record.special = edit.special;
    if (isNew) {
        // Balance and colour are set for a new account only; an existing record keeps the ones it
        // has.
        record.endingBal = RecordAmounts::zeroDollar();
        record.color = AccntTypeGetColor(edit.type);
        // The balancing account must exist before the account is written; the list takes it in only
        // after the commit, so the opening balance reuses the one found here.
        balancingAccnt_ = 0;
        if (!IsZero(edit.balance)) {
            balancingAccnt_ = AccntFindSpecial(c, kAccntSpecialOpeningBalEquity);
            // Refusing here stops the save before the account is written, rather than when its
            // opening balance is due.
            if (balancingAccnt_ <= 0) {
                return false;
            }
        }
    }
    // Downloading switched off in the settings window: the pending downloads go with this save only.
    if (!edit.dropDownloadsBID.isEmpty() &&
        !AccntDropPendingDownloads(c, edit.dropDownloadsBID, edit.fiAccountNumber, edit.fiAccountType)) {
        return false;
    }
    return true;
}

bool AccntsEdList::OpeningBalance(EdListConnection* c, AEdit& edit, int32_t saved) {
    // The low 16 bits carry the record number, and a value of 65536 or more marks a new account:
    // 65593 is new account 57, while 57 alone is an existing one.
    const int16_t recNum = int16_t(saved & 0xFFFF);
    const bool wasNew = saved >= 65536;
    // True here means there is nothing to post, not that something was posted; an existing account
    // that already has lines gets no second opening balance.
    if (recNum <= 0 || (!wasNew && AccntHasTargets(c, recNum))) {
        return true;
    }
    const int16_t type = edit.type;
    if (IsZero(edit.balance) || type > kAccntEquity || type == kAccntAR || type == kAccntAP) {
        return true;
    }
    if (edit.balDate.GetMonth() == 0) {
        edit.balDate = GetSystemDate();
    }
    AccntOpeningBalance ob;
    ob.date = edit.balDate;
    ob.amount = edit.balance;
    // The form takes the balance as the user sees it, so types whose sign is -1 are turned round.
    // An entry of 100.00 on such a type becomes -100.00 and is then treated as negative, which
    // gives view 3, or view 1 for a credit card.
    if (GetATypeSign(type) == -1) {
        ob.amount.Negate();
    }
    const bool negative = ob.amount.IsNegative() && !IsZero(ob.amount);
    if (type == kAccntCreditCard) {
        ob.view = negative ? 1 : 11;
    } else {
        ob.view = negative ? 3 : 2;
    }
    ob.accnt = recNum;
    // For a new account the number found in EditToRecord is used; an existing account did not go
    // through that step and looks its balancing account up now.
    ob.balancingAccnt =
        wasNew && balancingAccnt_ > 0 ? balancingAccnt_ : AccntFindSpecial(c, kAccntSpecialOpeningBalEquity);
    // Cleared once used, so that the next save cannot pick up the number found for this one.
    balancingAccnt_ = 0;
    ob.memo = AccntOpeningBalanceMemo();
    ob.cleared = 2;
    // False makes kEdProcSaved answer with a refusal, both when there is no balancing account and
    // when the posting failed.
    return ob.balancingAccnt > 0 && AccntRecordOpeningBalance(c, ob);
}

QStringList AccntsEdList::RowTexts(int16_t rec) {
    const Accnt* a = Account(rec);
    // A missing account gives an empty list, otherwise there are exactly three texts; a caller
    // that indexes them must check the account first.
    if (!a) {
        return {};
    }
    // The balance with the sub-accounts', for the accounts that show one and a user who may see it.
    QString balance;
    if (a->type <= kAccntEquity && a->special != kAccntSpecialRetainedEarnings &&
        UsersMgr::sharedInstance().userHasAccess({AccessSubject::Kind::Account, rec})) {
        BalType bal;
        EdListGetEndingBal(bal, this, EdListItemToIndex(this, rec, kEdListMainIndex), true);
        // Types with sign -1 are negated for display, the counterpart of what OpeningBalance does
        // with the typed amount.
        if (GetATypeSign(a->type) == -1) {
            bal.Negate();
        }
        balance = Money2NSString(bal, 0);
    }
    return {BuildAccntString(*a, true), typeText(a->type), balance};
}

// Each message gives p1 to p3 and the return value its own meaning, so read both per case.
// Validation answers 1 for yes, while kEdProcEditToRecord answers 0 for success and kEdProcRefused
// for failure.
intptr_t AccntsEdList::proc(int16_t view, int16_t message, intptr_t p1, intptr_t p2, intptr_t p3) {
    // The edit being worked on belongs to the first view, whichever view the message names; before
    // the views exist this is null.
    EdListView* v0 = views.empty() ? nullptr : views[0].get();
    switch (message) {
    case kEdProcPreFillEdit:
        if (AEdit* edit = editOf(p3)) {
            const auto* preFill = arg<CEdListPreFill>(p1);
            GetAccnt(connection, int16_t(p2), preFill ? int16_t(preFill->GetPreFillRec()) : int16_t(0),
                     *edit);
        }
        return 0;
    case kEdProcValidateEdit: {
        if (!v0) {
            return 0;
        }
        auto* edit = dynamic_cast<AEdit*>(v0->editItem);
        if (!edit) {
            return 0;
        }
        const auto* asRead = dynamic_cast<const AEdit*>(v0->editItemAsRead);
        return AccntValidate(arg<EdListConnection>(p3), this, *edit, asRead, arg<QObject>(p1), edit->parent,
                             v0->editRecNum > 0 ? v0->editRecNum : int16_t(0))
                   ? 1
                   : 0;
    }
    case kEdProcEditToRecord: {
        AEdit* edit = editOf(p1);
        Accnt* record = recordOf(p2);
        if (!edit || !record) {
            return 0;
        }
        // Cleared in the buffer as well, so that it agrees with the record EditToRecord is about
        // to fill.
        if (edit->type != kAccntExpense && edit->type != kAccntOtherExpense) {
            edit->isReimb = false;
        }
        return EditToRecord(connection, *edit, *record, v0 ? v0->editRecNum : int16_t(0)) ? 0
                                                                                          : kEdProcRefused;
    }
    case kEdProcPopupRow: {
        // The position travels in the upper half of p1: 5 * 65536 means position 5 of the display
        // index.
        const int16_t position = int16_t(p1 >> 16);
        const int16_t rec = EdListIndexToItem(this, position, kEdListDisplayIndex);
        auto* row = arg<PopUpRow>(p2);
        if (!row || !Account(rec)) {
            return 0;
        }
        const QStringList texts = RowTexts(rec);
        BuildPopUpStrings(arg<PopUpList>(p3), *row, {texts[0], texts[1], texts[2]});
        return 0;
    }
    case kEdProcRowAttributes: {
        // The list window hands over the record of its row.
        if (!Account(int16_t(p2))) {
            return 0;
        }
        // The texts are kept in a member because only their address is returned. The next request
        // overwrites them, so the caller must be done with one row before asking for another.
        rowBuffer_ = StringExt::bufferWithNULLSeparatedStrings(RowTexts(int16_t(p2)));
        return reinterpret_cast<intptr_t>(&rowBuffer_);
    }
    case kEdProcSetKeyName: {
        // Record 0 serves as the search key. Its name and number both get the text, so the key
        // works with either comparison; a p2 of -1 asks for the highest possible name, the upper
        // end of a range.
        Accnt* key = GetElement(0);
        const QString text = p2 == -1 ? EdListMaxName() : *arg<const QString>(p2);
        key->name = text;
        key->number = text;
        key->type = int16_t(p3);
        return 0;
    }
    case kEdProcClearKeyName:
        *GetElement(0) = Accnt();
        return 0;
    case kEdProcGetName:
        if (auto* text = arg<QString>(p2)) {
            // Read with GetElement rather than Account, so an account already marked deleted can
            // still be named.
            const Accnt* a = GetElement(int16_t(p1));
            *text = BuildAccntString(*a, p3 != 0);
        }
        return 0;
    case kEdProcCanDelete:
        // The answer is inverted: AccntInUse says true for an account that must stay, and this
        // message wants 1 for one that may go.
        return AccntInUse(arg<EdListConnection>(p3), this, int16_t(p1), true, arg<QObject>(p2)) ? 0 : 1;
    case kEdProcWillDelete:
        if (const auto& remove = AccntServices().removeBudget) {
            remove(arg<EdListConnection>(p2), int16_t(p1));
        }
        return 0;
    case kEdProcDidDelete:
        PrefAccntDeleted(int16_t(p1));
        return 0;
    case kEdProcSetNewItemName: {
        AEdit* edit = editOf(p1);
        const auto* text = arg<const QString>(p2);
        if (!edit || !text) {
            return 1;
        }
        const int16_t editing = v0 && v0->editRecNum > 0 ? v0->editRecNum : int16_t(0);
        // The buffer is filled from the stored account, or reset for a new one, before the typed
        // text is parsed into it; the other way round the typed name would be lost.
        GetAccnt(connection, editing, 0, *edit);
        AccntParseTypedName(*text, EdListAccountSettings().useANumbers, edit->number, edit->name);
        // Views 1 and up each stand for one type, so view 3 gives type 2; a view outside that
        // range gives type 0.
        edit->type = view >= 1 && view <= kAccntNonPosting ? int16_t(view - 1) : int16_t(0);
        if (p3 > 0) {
            edit->parent = int16_t(p3);
            edit->isSubAccnt = true;
        } else {
            edit->parent = 0;
            edit->isSubAccnt = false;
        }
        return 0;
    }
    case kEdProcGetEditName:
        if (const AEdit* edit = editOf(p1); edit && p2) {
            *arg<QString>(p2) = edit->name;
        }
        return 0;
    case kEdProcMerge:
        // The copy must be taken before MergeAccnts runs, because the merge can change the payroll
        // preferences, and MergeEnded needs the earlier state if it does not go through.
        payrollBeforeMerge_ = PrefGetPref()->prWage();
        return MergeAccnts(arg<EdListConnection>(p3), this, int16_t(p1), int16_t(p2), false) ? 1 : 0;
    case kEdProcInitViews:
        if (v0) {
            v0->windowId = kAccntStringGroup;
            v0->formId = kAccntEditForm;
            v0->popupListId = kAccntStringGroup;
            v0->critResId = kAccntCritResource;
            v0->hasSubs = true;
            v0->allowsSetUp = false;
        }
        return 0;
    case kEdProcSetEditType:
        if (AEdit* edit = editOf(p1)) {
            edit->type = int16_t(p2);
        }
        return 0;
    case kEdProcSetEditParent:
        if (AEdit* edit = editOf(p1)) {
            edit->parent = int16_t(p2);
            edit->isSubAccnt = p2 != 0;
        }
        return 0;
    case kEdProcSetEditName:
        if (AEdit* edit = editOf(p1); edit && p2) {
            edit->name = EdListCutText(*arg<const QString>(p2), kAccntNameChars);
        }
        return 0;
    case kEdProcSetNewFlag:
        if (AEdit* edit = editOf(p1)) {
            edit->isNewAccount = p2 != 0;
        }
        return 0;
    case kEdProcChooseNewItemView:
        // A given account decides the view, its type plus 1; with no account the view offered in
        // p3 stands.
        return p2 != 0 ? AccntGet(int16_t(p2)) + 1 : p3;
    case kEdProcSaved:
        if (AEdit* edit = editOf(p1)) {
            // This waits for the saved message because the posting needs the account's record
            // number, which a new account gets only when it is written.
            if (!OpeningBalance(connection, *edit, int32_t(p3))) {
                TFWarnMsg(AppServices::localizedString(QStringLiteral(
                    "The opening balance could not be recorded, so the account was not saved.")));
                return kEdProcRefused;
            }
        }
        return 0;
    case kEdProcGetBalance:
        if (auto* balance = arg<BalType>(p2)) {
            const Accnt* a = Account(int16_t(p1));
            *balance = a && a->endingBal ? a->endingBal->bal() : BalType();
        }
        return 0;
    case kEdProcListMenuId:
        return kAccntStringGroup;
    case kEdProcGetDropString:
        if (auto* text = arg<QString>(p2)) {
            const Accnt* a = GetElement(int16_t(p1));
            *text = BuildAccntString(*a, true) + QLatin1Char('\t') + typeText(a->type);
        }
        return 0;
    case kEdProcSetTimeStamp:
        if (Accnt* record = recordOf(p1)) {
            record->timeStamp = uint32_t(p2);
        }
        return 0;
    case kEdProcIsEditDirty:
        if (auto* dirty = arg<bool>(p2)) {
            // Needs both the buffer and the copy taken when it was read; without either the edit
            // counts as unchanged.
            const EdListView* v = View(view);
            *dirty = v && v->editItem && v->editItemAsRead && !ItemsAreEqual(v->editItem, v->editItemAsRead);
        }
        return 1;
    case kEdProcCanHaveSubs:
    case kEdProcTypeAllowsSubs:
        return 1;
    // Views are numbered type plus 1, which leaves view 0 for the list of all accounts.
    case kEdProcGetItemView:
        // p2 1: the entry numbered p1; 2: the edit buffer p1; otherwise the record p1.
        if (p2 == 1) {
            const Accnt* a = GetElement(int16_t(p1));
            return a->type + 1;
        }
        if (p2 == 2) {
            const AEdit* edit = editOf(p1);
            return edit ? edit->type + 1 : 0;
        }
        if (const Accnt* a = recordOf(p1)) {
            return a->type + 1;
        }
        return 0;
    case kEdProcGetNumberText:
        if (auto* text = arg<QString>(p2)) {
            // p3 decides what p1 is: a record number when it is set, otherwise the address of an
            // edit buffer.
            if (p3 != 0) {
                *text = GetElement(int16_t(p1))->number;
            } else if (const AEdit* edit = editOf(p1)) {
                *text = edit->number;
            }
        }
        return 0;
    case kEdProcNewSubTooDeep: {
        const int16_t parent = int16_t(p2);
        const Accnt* a = Account(parent);
        // This is the level the new account would get, one below its parent: under a parent at
        // level 2 it is 3, and without a parent to read it is 1.
        const int level = a ? a->subLevel + 1 : 1;
        if (EdListSubLevelTooDeep(this, 0, int16_t(level))) {
            TFWarnMsg(kWarnTooDeep, nullptr);
            return 1;
        }
        if (a && a->special == kAccntSpecialRetainedEarnings) {
            TFWarnMsg(kWarnParentRetained, nullptr);
            return 1;
        }
        return 0;
    }
    case kEdProcGetItemType: {
        const Accnt* a = GetElement(int16_t(p1), arg<EdListConnection>(p2));
        return a->type;
    }
    case kEdProcMarkUsed:
        if (auto* purges = arg<std::vector<EdListPurge>>(p2)) {
            return AccntMarkAccntUsed(this, arg<EdListConnection>(p3), int16_t(p1), *purges) ? 1 : 0;
        }
        // With no vector to fill, the scan is told to go on; 0 would stop it. kEdProcMarkUses
        // below counts the other way, and its 0 means the scan was not stopped.
        return 1;
    case kEdProcShowListWindow:
        EdListOpenListWindow(listId);
        return 1;
    case kEdProcMarkUses:
        if (auto* purges = arg<std::vector<EdListPurge>>(p1)) {
            return AccntMarkUses(this, arg<EdListConnection>(p3), *purges);
        }
        return 0;
    case kEdProcMergeCheck:
        return AccntMergeCheck(this, int16_t(p1), int16_t(p2));
    case kEdProcSetRecordDeleted:
        if (auto* record = arg<EdListItemHdrType>(p1)) {
            record->SetDeleted(p2 != 0);
        }
        // Totals are cached, and a record that goes or comes back changes them, so the cache is
        // dropped with every such change.
        InvalidateTotCache();
        return 0;
    case kEdProcGetDescription:
        if (auto* text = arg<QString>(p2)) {
            *text = GetElement(int16_t(p1))->desc;
        }
        return 0;
    case kEdProcEditIsActive:
        if (const AEdit* edit = editOf(p1)) {
            return edit->mIsHidden ? 0 : 1;
        }
        return 0;
    case kEdProcOpenEditForm:
    case kEdProcFormObjectChanged:
    case kEdProcFormCommand:
    case kEdProcFormCreated:
    case kEdProcFormNotice:
    case kEdProcFormReset:
        // Form messages go to the registered form layer unchanged; until there is one they are
        // answered with 0 and no form opens.
        if (const auto& form = AccntServices().formProc) {
            return form(view, message, p1, p2, p3);
        }
        return 0;
    case kEdProcCritChoiceCount:
    case kEdProcCritChoiceName:
    case kEdProcCritAnd:
    case kEdProcCritToBits:
    case kEdProcItemNotInView:
    case kEdProcCritResourceId:
        return CritProc(view, message, p1, p2, p3);
    default:
        return NamedProc(view, message, p1, p2, p3);
    }
}

// ---- Criteria -------------------------------------------------------------------------------------------

intptr_t AccntsEdList::CritProc(int16_t view, int16_t message, intptr_t p1, intptr_t p2, intptr_t p3) {
    switch (message) {
    case kEdProcCritChoiceCount:
        // Codes count from 0, so 41 covers 0 to 40 with the second separator last. An empty list
        // gets 40, which leaves that separator out because no single accounts follow it.
        return EdListGetTot(this, view, kEdListTotAll) > 0 ? kFirstSingleChoice : kSecondSeparator;
    case kEdProcCritChoiceName:
        if (auto* text = arg<QString>(p2)) {
            // Codes 0 and 1 read strings 7 and 8, and the type choices 3 to 39 read strings 48 to
            // 84.
            if (p1 == 0 || p1 == 1) {
                *text = GetIndNSString(kAccntCritNames, uint16_t(7 + p1));
            } else if (p1 == 2 || p1 == kSecondSeparator) {
                *text = QStringLiteral("-");
            } else if (isTypeChoice(int16_t(p1))) {
                *text = GetIndNSString(kAccntCritNames, uint16_t(p1 + 45));
            } else {
                text->clear();
            }
        }
        return 0;
    case kEdProcCritResourceId:
        return kAccntCritResource;
    case kEdProcItemNotInView:
        // View 0 holds every account. Any other view holds one type, so an account of type 2 is in
        // view 3 and reported as missing from view 4.
        return view != 0 && !typeMatches(GetElement(int16_t(p1))->type, int16_t(view - 1)) ? 1 : 0;
    case kEdProcCritToBits: {
        auto* bits = arg<TFBitMap>(p1);
        const auto* crit = arg<const EdListCritType>(p2);
        if (!bits || !crit) {
            return 0;
        }
        const int16_t code = crit->crit;
        const int32_t highest = std::min<int32_t>(HighestUsedRecNum(), kEdListMaxRecNum);
        // Sets a bit for each live account that passes the test, numbered by its record number. It
        // only adds bits, so whatever the caller's map already held stays in it.
        auto setIf = [&](auto&& pred) {
            for (int32_t r = 1; r <= highest; ++r) {
                if (const Accnt* a = Account(int16_t(r)); a && pred(*a)) {
                    bits->SetBit(r);
                }
            }
        };
        const Prefs* prefs = PrefGetPref();
        switch (code) {
        // Undeposited funds is recognised by its special kind, which a test of the type alone
        // would not show.
        case kChoiceCashFlow:
            setIf([](const Accnt& a) {
                return typeMatches(a.type, 28) || a.special == kAccntSpecialUndepFunds;
            });
            break;
        case kChoicePayroll:
            // The payroll choice follows the preferences, not the account type; empty entries and
            // deleted accounts are passed over.
            for (int16_t a : prefs->prWage()) {
                if (a > 0 && Account(a)) {
                    bits->SetBit(a);
                }
            }
            break;
        case kChoiceBankUF:
            setIf(
                [](const Accnt& a) { return a.type == kAccntBank || a.special == kAccntSpecialUndepFunds; });
            break;
        case kChoiceAPSalesTax:
            setIf([](const Accnt& a) {
                return a.type == kAccntAP || a.special == kAccntSpecialSalesTaxPayable;
            });
            break;
        default:
            if (isTypeChoice(code)) {
                // Code 6 is position 3, which is type 0. Other codes, such as the separators and
                // single accounts, set no bits here.
                const int16_t group = choiceGroup(int16_t(code - kFirstTypeChoice));
                const auto& index = Index(kEdListMainIndex);
                for (int q = 1; q <= count && size_t(q) < index.size(); ++q) {
                    const Accnt* a = Account(index[size_t(q)]);
                    if (a && typeMatches(a->type, group)) {
                        bits->SetBit(a->recNum);
                    }
                }
            }
            break;
        }
        return 0;
    }
    // Works out one criterion for the accounts that two choices share. The cases run from exact to
    // approximate: same code, types, single accounts, a bit-by-bit comparison, and last the tables
    // of fixed pairs. Their order matters, since later cases count on the earlier pairs being
    // gone.
    case kEdProcCritAnd: {
        const auto [result, first, second] = EdListCritAndArgs(p1, p2, p3);
        if (!result) {
            return 1;
        }
        const int16_t f = first->crit;
        const int16_t e = second->crit;
        auto give = [target = result](const EdListCritType& c) { return EdListCritTake(*target, c); };
        constexpr intptr_t none = 1;
        const bool fSingle = f >= kFirstSingleChoice;
        const bool eSingle = e >= kFirstSingleChoice;
        // Codes 3 to 28 stand for plain sets of types, so two of them can be compared by type
        // alone; the choices from 29 up need the cases further down.
        auto narrowType = [](int16_t c) { return c >= kFirstTypeChoice && c <= 28; };
        auto singleType = [&](int16_t c) { return GetElement(int16_t(c - kSecondSeparator))->type; };
        auto groupOf = [](int16_t c) { return choiceGroup(int16_t(c - kFirstTypeChoice)); };
        auto isIn = [](int16_t c, std::initializer_list<int16_t> set) {
            return std::find(set.begin(), set.end(), c) != set.end();
        };
        if (f == e) {
            return give(*first);
        }
        // Of two overlapping sets of types the smaller is kept, and groupsMatch says which one
        // that is.
        if (narrowType(f) && narrowType(e)) {
            switch (groupsMatch(groupOf(f), groupOf(e))) {
            case 2:
                return give(*second);
            case 1:
                return give(*first);
            default:
                return none;
            }
        }
        if (fSingle && eSingle) {
            const int16_t fa = int16_t(f - kSecondSeparator);
            const int16_t ea = int16_t(e - kSecondSeparator);
            // A parent's criterion takes in its sub-accounts unless it is exclusive, so of a
            // parent and its sub-account the sub-account is what they share. Two accounts with no
            // such tie share nothing.
            if (EdListItemIsChild(this, 0, ea, fa)) {
                return first->exclusive ? none : give(*second);
            }
            if (EdListItemIsChild(this, 0, fa, ea)) {
                return second->exclusive ? none : give(*first);
            }
            return none;
        }
        // A single account either belongs to the group and is the whole result, or there is no
        // result.
        if (narrowType(f) && eSingle) {
            return typeMatches(singleType(e), groupOf(f)) ? give(*second) : none;
        }
        if (narrowType(e) && fSingle) {
            return typeMatches(singleType(f), groupOf(e)) ? give(*first) : none;
        }
        if (isIn(f, {30, 31, 32}) && eSingle) {
            return typeMatches(singleType(e), groupOf(f)) ? give(*second) : none;
        }
        if (isIn(e, {30, 31, 32, 36, 37, 39}) && fSingle) {
            return typeMatches(singleType(f), groupOf(e)) ? give(*first) : none;
        }
        // These choices depend on preferences or special accounts, which types cannot express, so
        // the accounts themselves are compared. The test must stand before the tables below, which
        // have no entries for these codes.
        if (isIn(f, {29, 33, 34, 35}) || isIn(e, {29, 33, 34, 35})) {
            return EdListCritAndBits(this, view, *result, *first, *second) ? 0 : none;
        }
        auto pick =
            [&, target = result](
                int16_t key,
                std::initializer_list<std::pair<std::initializer_list<int16_t>, int16_t>> rules) -> intptr_t {
            // Looks up the partner of the key code, whichever side it came from, and the first set
            // holding it gives the result: 30 with 22 becomes 23, and 30 with 18 stays 30. The
            // result is a plain type choice, so any selection left in it is dropped.
            const int16_t other = f == key ? e : f;
            for (const auto& [set, to] : rules) {
                if (isIn(other, set)) {
                    target->crit = to;
                    target->selection.reset();
                    return 0;
                }
            }
            return none;
        };
        // The first key that appears decides. Choices 30 and 31 together are looked up under 30,
        // where 31 has no entry, and so share nothing.
        if (f == 30 || e == 30) {
            return pick(30, {{{21, 22, 23}, 23}, {{18, 20}, 30}, {{26, 27}, 27}});
        }
        if (f == 31 || e == 31) {
            return pick(31, {{{21, 25, 36}, 25}, {{18, 20}, 31}, {{26, 28}, 28}});
        }
        if (f == 32 || e == 32) {
            return pick(32, {{{3, 12, 13}, 32}, {{14}, 14}, {{15}, 15}});
        }
        if (f == 36 || e == 36) {
            return pick(36, {{{18, 20, 21, 25, 31}, 25}, {{3, 4, 5, 8}, 8}});
        }
        // Both choices are packed into one number for the report, the first in the upper half: 37
        // with 38 gives 34 * 65536 + 35.
        TF_ERROR(kErrCritAnd, int32_t((f - kFirstTypeChoice) * 65536 + (e - kFirstTypeChoice)), 1);
        return none;
    }
    default:
        return 0;
    }
}

// ---- Making it ------------------------------------------------------------------------------------------

std::unique_ptr<EdListType> makeAccntList() {
    return std::make_unique<AccntsEdList>();
}

void EdListRegisterAccntKind() {
    EdListRegisterMaker(kAccntsListID, makeAccntList);
}

AccntsEdList* gpAccntList() {
    return dynamic_cast<AccntsEdList*>(EdListTypeToList(kAccntsListID));
}

// Returns the account's type, not the account. Without a record number or a list the answer is 0,
// which is also a valid type, so callers who need to know must check the number themselves.
int16_t AccntGet(int16_t recNum) {
    if (recNum <= 0) {
        return 0;
    }
    AccntsEdList* list = gpAccntList();
    return list ? list->GetElement(recNum)->type : int16_t(0);
}

bool IsSpecialAccnt(EdListType* list, int16_t recNum, uint8_t kind) {
    if (!list || recNum <= 0) {
        return false;
    }
    // The cast lets any list be passed: records of another kind give null and count as not
    // special.
    const auto* a = dynamic_cast<const Accnt*>(list->GetElement(recNum));
    return a && a->special == kind;
}

bool AccntHasTargets(EdListConnection* c, int16_t recNum) {
    AccntsEdList* list = gpAccntList();
    if (!c || !list || recNum <= 0) {
        return false;
    }
    // An account counts as used when lines are posted to it or name it as their sibling. The
    // answer is also false without a connection or list, so false alone does not prove that no
    // lines exist.
    return c->entryHasRelated(*list, recNum, kTargets) || c->entryHasRelated(*list, recNum, kSiblingTargets);
}

bool OpenRegisterForAccnt(EdListType* list, int16_t recNum) {
    const auto* a = list && recNum > 0 ? dynamic_cast<const Accnt*>(list->GetElement(recNum)) : nullptr;
    if (!a || a->GetDeleted()) {
        return false;
    }
    // Tested before the type, so that this account gets its own warning rather than the general
    // one.
    if (a->special == kAccntSpecialRetainedEarnings) {
        TFWarnMsg(kWarnNoRegisterRetained, nullptr);
        return false;
    }
    if (a->type > kAccntEquity) {
        TFWarnMsg(kWarnNoRegister, nullptr);
        return false;
    }
    if (const auto& open = AccntServices().openRegister) {
        return open(recNum);
    }
    TFWarnMsg(AppServices::localizedString(QStringLiteral("Registers are not available yet.")), nullptr);
    return false;
}

void SetAccntRegisterView(EdListConnection* c, int16_t recNum, bool oneLine) {
    // Any list of account records will do: the line mode is a field of the record.
    EdListType* list = EdListTypeToList(kAccntsListID);
    auto* account = list && recNum > 0 ? dynamic_cast<Accnt*>(list->GetElement(recNum, c)) : nullptr;
    if (!account) {
        return;
    }
    account->isOneLine = oneLine;
    // The field is changed directly in the list's record, so the list must be told on the same
    // connection that the record needs writing.
    list->SetDirtyBit(c, recNum);
}
