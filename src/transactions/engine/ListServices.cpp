/*
 * Answers the engine's questions about accounts, items and names from the company's lists, and
 * passes other requests to functions that other areas register. Each registration sits in a
 * function-local static, in the sales hook table or behind one of the accessors here, and a setter
 * replaces what was there before. Where nothing is registered, a method gives either the base
 * class's answer or a neutral one (true, false, null or no action), so check the fallback method
 * by method before relying on it. The engine reaches all this through the one instance that
 * InstallCompanyListServices hands over.
 */
#include "transactions/engine/ListServices.h"

#include "records/AccountRecords.h"
#include "records/RecordIO.h"
#include "records/TransactionRecords.h"
#include "transactions/engine/AccntTypeGroups.h"
#include "transactions/engine/SalesHooks.h"
#include "transactions/engine/TransLists.h"

#include <algorithm>
#include <map>

// Gives an upper bound for account numbers, not a tally: entries 3, 7 and 5 give 8, so every
// number in the index is below the result. An empty index gives 0.
int32_t CompanyListServices::accountCount() const {
    int32_t highest = 0;
    // Index positions count from 1, so the loop includes size itself.
    const int32_t size = SortedIndexSize(kAccntsListID);
    for (int32_t i = 1; i <= size; ++i) {
        highest = std::max<int32_t>(highest, SortedIndexEntry(kAccntsListID, i));
    }
    return highest > 0 ? highest + 1 : 0;
}

// An empty result means that there is no such account, which a caller can tell apart from an
// account whose type is 0.
std::optional<int16_t> CompanyListServices::accountType(int16_t accnt) const {
    if (const Accnt* a = accnt > 0 ? ListAccnt(accnt) : nullptr) {
        return a->type;
    }
    return std::nullopt;
}

bool CompanyListServices::accountTypesMatch(int16_t type, int16_t group) const {
    return DoAccntTypesMatch(type, group);
}

// The first match in index order wins; 0 means that no account has the kind.
int16_t CompanyListServices::findSpecialAccnt(int16_t kind) const {
    const int32_t size = SortedIndexSize(kAccntsListID);
    for (int32_t i = 1; i <= size; ++i) {
        const int16_t recNum = SortedIndexEntry(kAccntsListID, i);
        const Accnt* a = recNum > 0 ? ListAccnt(recNum) : nullptr;
        if (a && a->special == kind) {
            return recNum;
        }
    }
    return 0;
}

// Unlike accountType, a missing account can't be told from one whose special value is 0.
int16_t CompanyListServices::accountSpecial(int16_t accnt) const {
    const Accnt* a = accnt > 0 ? ListAccnt(accnt) : nullptr;
    return a ? a->special : 0;
}

// The built-in item, numbers of zero or less and items the list doesn't find are left to the base
// class.
int16_t CompanyListServices::itemType(int16_t item) const {
    if (const Item* i = item > 0 && item != kBuiltInItemRecNum ? ListItem(item) : nullptr) {
        return i->type;
    }
    return TransEngineServices::itemType(item);
}

bool CompanyListServices::itemIsGroup(int16_t item) const {
    const Item* i = item > 0 ? ListItem(item) : nullptr;
    return i && i->isGroup;
}

// Only 0 is refused here; a negative number goes on to itemType, which hands it to the base class.
bool CompanyListServices::itemIsReceivable(int16_t item) const {
    return item != 0 && IsAcctgItemType(itemType(item));
}

std::optional<int16_t> CompanyListServices::nameType(int16_t name) const {
    if (const Name* n = name > 0 ? ListName(name) : nullptr) {
        return n->type;
    }
    return std::nullopt;
}

// The table is built on the first call, so another file's static initialiser can register a hook
// whatever the order of initialisation.
SalesHookTable& SalesHooks() {
    static SalesHookTable table;
    return table;
}

// A negative answer from the hook is raised to 0, so -1 comes back as 0; the base class's answer
// is passed on unchanged.
int16_t CompanyListServices::findFirstTaxTarg(const TransType& trans) const {
    if (const auto& hook = SalesHooks().findFirstTaxTarg) {
        return std::max<int16_t>(hook(trans), 0);
    }
    return TransEngineServices::findFirstTaxTarg(trans);
}

// Without a hook the invoice passes; the base class isn't asked.
bool CompanyListServices::validateInvoice(TEditType& edit, bool warn) {
    const auto& hook = SalesHooks().validateInvoice;
    return !hook || hook(edit, warn);
}

bool CompanyListServices::enteredAgainstOrder(const TransType& trans) {
    const auto& hook = SalesHooks().enteredAgainstOrder;
    return hook ? hook(trans) : TransEngineServices::enteredAgainstOrder(trans);
}

QString CompanyListServices::genJrlGetNextDoc() {
    const auto& hook = SalesHooks().genJrlGetNextDoc;
    return hook ? hook() : TransEngineServices::genJrlGetNextDoc();
}

QString CompanyListServices::finChrgGetNextDoc() {
    const auto& hook = SalesHooks().finChrgGetNextDoc;
    return hook ? hook() : TransEngineServices::finChrgGetNextDoc();
}

void CompanyListServices::finChrgIncDoc() {
    if (const auto& hook = SalesHooks().finChrgIncDoc) {
        hook();
    }
}

// Null when no hook is set. opensFormForView tests the same hook for view 26, so a caller can ask
// beforehand.
TFWindowRef CompanyListServices::editTransfer(TEditType& edit, uint32_t masterRecNum) {
    const auto& hook = SalesHooks().editTransfer;
    return hook ? hook(edit, masterRecNum) : nullptr;
}

TFWindowRef CompanyListServices::editEstimate(TEditType& edit, uint32_t masterRecNum) {
    const auto& hook = SalesHooks().editEstimate;
    return hook ? hook(edit, masterRecNum) : nullptr;
}

bool CompanyListServices::validateEstimate(TEditType& edit, bool warn) {
    const auto& hook = SalesHooks().validateEstimate;
    return hook ? hook(edit, warn) : true;
}

namespace {
std::map<int16_t, OtherFormOpener>& otherFormOpeners() {
    static std::map<int16_t, OtherFormOpener> openers;
    return openers;
}
} // namespace

// An empty opener is erased, not stored: opensFormForView goes by the key alone, and openOtherForm
// calls what it finds without testing it.
void SetOtherFormOpener(int16_t view, OtherFormOpener opener) {
    if (opener) {
        otherFormOpeners()[view] = std::move(opener);
    } else {
        otherFormOpeners().erase(view);
    }
}

// The view's own opener comes first, then the deposit hook for view 2, then the base class. The
// buffer is moved into whichever is chosen, so each branch has to return at once.
TFWindowRef CompanyListServices::openOtherForm(int16_t view, std::shared_ptr<TEditType> edit,
                                               uint32_t masterRecNum) {
    if (const auto it = otherFormOpeners().find(view); it != otherFormOpeners().end())
        return it->second(view, std::move(edit), masterRecNum);
    const auto& hook = SalesHooks().editDeposit;
    if (view == 2 && hook) {
        return hook(std::move(edit), masterRecNum);
    }
    return TransEngineServices::openOtherForm(view, std::move(edit), masterRecNum);
}

// Keep this in step with openOtherForm and editTransfer: a form that can be opened there but isn't
// reported here looks unavailable to the caller. View 26 is settled by its hook alone and never
// reaches the base class.
bool CompanyListServices::opensFormForView(int16_t view) {
    if (otherFormOpeners().count(view)) {
        return true;
    }
    if (view == 26) {
        return bool(SalesHooks().editTransfer);
    }
    if (view == 2 && SalesHooks().editDeposit) {
        return true;
    }
    return TransEngineServices::opensFormForView(view);
}

namespace {
NameAddressStore& nameAddressStore() {
    static NameAddressStore store;
    return store;
}
} // namespace

void SetNameAddressStore(NameAddressStore store) {
    nameAddressStore() = std::move(store);
}

// Without a registered store this succeeds and leaves both address arrays as they came.
bool CompanyListServices::storeNameAddresses(store::TFCoreDataAccess& connection, int16_t name,
                                             std::array<QString, 5>& billTo, std::array<QString, 5>& shipTo) {
    const NameAddressStore& store = nameAddressStore();
    return store ? store(connection, name, billTo, shipTo) : true;
}

namespace {
TransactionWindowOpener& transactionWindowOpener() {
    static TransactionWindowOpener opener;
    return opener;
}
} // namespace

void SetTransactionWindowOpener(TransactionWindowOpener opener) {
    transactionWindowOpener() = std::move(opener);
}

// For view 7 the registered windows take precedence, and the payment hook steps in only when they
// don't serve it. Other views go straight to show, whatever serves says.
TFWindowRef CompanyListServices::showTransactionWindow(int16_t view, std::shared_ptr<TEditType> edit,
                                                       uint32_t masterRecNum, int32_t menuCommand) {
    const TransactionWindowOpener& opener = transactionWindowOpener();
    // Either function of the opener may be empty, and calling an empty std::function throws, so
    // each is tested before its call.
    const bool served = opener.serves && opener.serves(view);
    if (view == 7 && !served && SalesHooks().editPayment) {
        return SalesHooks().editPayment(std::move(edit), masterRecNum);
    }
    return opener.show ? opener.show(view, std::move(edit), masterRecNum, menuCommand) : nullptr;
}

bool CompanyListServices::hasTransactionWindow(int16_t view) const {
    const TransactionWindowOpener& opener = transactionWindowOpener();
    if (view == 7 && SalesHooks().editPayment) {
        return true;
    }
    return opener.serves && opener.serves(view);
}

bool CompanyListServices::depositHasPayments(const TransType& trans) {
    const auto& hook = SalesHooks().depositHasPayments;
    return hook ? hook(trans) : TransEngineServices::depositHasPayments(trans);
}

bool CompanyListServices::formShowsNameCustomField(const TEditType& edit, int16_t entry, int16_t nameKind) {
    const auto& hook = SalesHooks().formShowsNameCustomField;
    return hook ? hook(edit, entry, nameKind)
                : TransEngineServices::formShowsNameCustomField(edit, entry, nameKind);
}

namespace {
TransCalendar& transCalendar() {
    static TransCalendar calendar;
    return calendar;
}
} // namespace

void SetTransCalendar(TransCalendar calendar) {
    transCalendar() = std::move(calendar);
}

const TransCalendar& RegisteredTransCalendar() {
    return transCalendar();
}

namespace {
// A second slot of the same type as the company calendar. Setting one leaves the other alone, and
// calendarHasEvent and deleteCalendarEvent ask only the company calendar.
TransCalendar& transCalendarLink() {
    static TransCalendar link;
    return link;
}
} // namespace

void SetTransCalendarLink(TransCalendar link) {
    transCalendarLink() = std::move(link);
}

const TransCalendar& RegisteredTransCalendarLink() {
    return transCalendarLink();
}

bool CompanyListServices::calendarHasEvent(int32_t transNum) {
    const TransCalendar& calendar = transCalendar();
    return calendar.holds && calendar.holds(transNum);
}

void CompanyListServices::deleteCalendarEvent(int32_t transNum) {
    if (const TransCalendar& calendar = transCalendar(); calendar.remove)
        calendar.remove(transNum);
}

namespace {
std::function<bool(const QVariantMap&)>& transCalendarEventHandler() {
    static std::function<bool(const QVariantMap&)> handler;
    return handler;
}
} // namespace

void SetTransCalendarEventHandler(std::function<bool(const QVariantMap& event)> handler) {
    transCalendarEventHandler() = std::move(handler);
}

// The handler gets the event but not the connection. With no handler the event counts as not
// taken, whereas a missing year-to-date adjuster or audit recorder counts as success.
bool CompanyListServices::handleCalendarEvent(const QVariantMap& event, store::TFCoreDataAccess&) {
    const auto& handler = transCalendarEventHandler();
    return handler && handler(event);
}

namespace {
PayItemYTDAdjuster& payItemYTDAdjuster() {
    static PayItemYTDAdjuster adjuster;
    return adjuster;
}
} // namespace

void SetPayItemYTDAdjuster(PayItemYTDAdjuster adjuster) {
    payItemYTDAdjuster() = std::move(adjuster);
}

// The line's siblingName is passed as the employee, narrowed to 16 bits. Without an adjuster the
// result is true, so recording goes on when payroll hasn't registered.
bool CompanyListServices::adjustPayItemYTD(store::TFCoreDataAccess& connection, const Target& line,
                                           DateType date, bool in) {
    const PayItemYTDAdjuster& adjust = payItemYTDAdjuster();
    return !adjust || adjust(connection, int16_t(line.siblingName), line, date, in);
}

namespace {
TransAuditRecorder& transAuditRecorder() {
    static TransAuditRecorder recorder;
    return recorder;
}
} // namespace

void SetTransAuditRecorder(TransAuditRecorder recorder) {
    transAuditRecorder() = std::move(recorder);
}

bool CompanyListServices::auditRecordTransaction(store::TFCoreDataAccess& connection,
                                                 const store::ObjectPtr& header, const TransType& trans,
                                                 bool deleting) {
    const TransAuditRecorder& record = transAuditRecorder();
    return !record || record(connection, header, trans, deleting);
}

// The engine keeps a pointer to this object, so it's static and outlives the call; calling again
// hands over the same one.
void InstallCompanyListServices() {
    static CompanyListServices services;
    SetTransServices(&services);
}
