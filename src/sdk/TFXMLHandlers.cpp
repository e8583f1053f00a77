/*
 * Carries out account and customer Add, Mod and Query requests on the store and routes each
 * request name to its handlers. A request's first handler checks the user's right to the list,
 * opens a connection and leaves it with the entries concerned in the processor; its second handler
 * builds the answer from those entries. Changes are made and checked in the connection's context
 * first, and the store transaction opens only when they pass. A failure at any of these steps
 * rolls the connection back, so no half-written entry is left.
 */
#include "sdk/TFXMLHandlers.h"

#include "core/base/AlertService.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/values/DateExt.h"
#include "lists/kinds/EdListAccnt.h"
#include "objects/AddressParser.h"
#include "records/AccountRecords.h"
#include "records/RecordConverters.h"
#include "records/SpecialAccounts.h"
#include "sdk/TFXMLDerived.h"
#include "sdk/TFXMLLookups.h"
#include "sdk/TFXMLValues.h"
#include "store/Context.h"
#include "store/StoreValues.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransRecordConvert.h"
#include "users/UserRights.h"
#include "users/UsersMgr.h"

#include <QScopedValueRollback>

#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>

using store::TFCoreDataAccessHelper;
using namespace objects;

namespace {

// The numbers of the two lists as userHasAccessToEdlist takes them.
constexpr int kAccountsList = 1;
constexpr int kNamesList = 2;
constexpr int kInvoiceView = 4;
// These three select the account that FindSpecialAccnt looks up for the other side of an opening
// balance.
constexpr uint8_t kSpecialOpeningBalEquity = 1;
constexpr uint8_t kSpecialReceivables = 2;
constexpr uint8_t kSpecialIncome = 6;
constexpr int16_t kCreditCardType = 6;

// The text of the last alert answered while a request ran.
QString& lastAlertText() {
    // One text for the whole program: each alert overwrites the one before, and
    // takeSuppressedAlertText empties it.
    static QString text;
    return text;
}

// Every dialog that would come up while a request runs answers as cancelled: a program outside never
// confirms a question for the user.
class CancellingPresenter : public AlertPresenter {
public:
    AlertResponse present(const AlertRequest& request) override {
        // The informative text is preferred and the message stands in when there is none. Only the
        // last alert of a run is kept.
        lastAlertText() = request.hasInformativeText && !request.informativeText.isEmpty()
                              ? request.informativeText
                              : request.message;
        // The escape button is the answer whatever the alert asks, so the code that raised it
        // takes its cancel path.
        return {request.escapeButton, false};
    }
    bool canBeSheeted(TFWindowRef) const override { return false; }
    int runModal(TFWindowRef, TFWindowRef, int) override { return 0; }
};

// What a request set changes about the program while it runs, restored after it also when it throws.
class RequestRunScope {
public:
    // The presenter is in place before passwords are disabled. On the way out passwords are
    // enabled first and the presenter goes after that.
    RequestRunScope() : m_alerts(&m_presenter) { UsersMgr::sharedInstance().passwordDisable(); }
    ~RequestRunScope() { UsersMgr::sharedInstance().passwordEnable(); }
    // A copy would enable passwords a second time, while the first scope is still running.
    RequestRunScope(const RequestRunScope&) = delete;
    RequestRunScope& operator=(const RequestRunScope&) = delete;

private:
    // Must stay declared before m_alerts, which is given its address: members are built in this
    // order and destroyed in reverse, so the presenter outlives its use.
    CancellingPresenter m_presenter;
    ScopedAlertPresenter m_alerts;
};

// A connection whose refused writes come back as errors instead of alerts.
TFCoreDataAccessHelper::Ptr requestConnection() {
    TFCoreDataAccessHelper::Ptr c = TFCoreDataAccessHelper::newEditConnectionWithRetainedObjects();
    // Callers turn the null into error 1000 and must test for it before they touch the context.
    if (!c || !c->managedObjectContext())
        return nullptr;
    // Set before the connection is handed out, so that they hold from its first write on.
    c->managedObjectContext()->userInfo().insert(store::kShouldFailSilentlyKey, true);
    c->managedObjectContext()->userInfo().insert(store::kShouldAckCommitsKey, true);
    return c;
}

// Ends the open store transaction; a refused commit is the request's error.
std::optional<TFXMLError> endTransaction(TFCoreDataAccessHelper& connection, bool commit) {
    // Called after beginTransactionWithConnection, once for each transaction. With `commit` false
    // the result is ignored, since the caller already has an error of its own to report.
    const store::Error error = TFCoreDataAccessHelper::endTransactionWithConnection(connection, commit);
    if (!commit) {
        connection.rollback();
        return std::nullopt;
    }
    if (error.isSet()) {
        // A refused commit leaves the changes in the context; they are dropped here so that
        // nothing later can save them.
        connection.rollback();
        return mappedTFXMLError(error);
    }
    return std::nullopt;
}

// ---- Text limits of the list records

struct TextLimit {
    // `key` is the property in the store and `element` the request's name for it, used in the
    // error. `chars` counts characters, not UTF-16 units.
    const char* key;
    const char* element;
    int chars;
    bool refuse; // cutting it could make two entries alike: refused instead
};

// Name and number are refused when too long because checkUnique compares them; the other two are
// only text and are cut.
constexpr TextLimit kAccountLimits[] = {
    {"name", "Name", kAccntNameChars, true},
    {"number", "AccountNumber", kAccntNumberChars, true},
    {"desc", "Desc", kAccntDescChars, false},
    {"bankNum", "BankNumber", kAccntBankNumChars, false},
};

// Only the name has to be unique here, so only the name is refused when it is too long.
constexpr TextLimit kNameLimits[] = {
    {"name", "Name", 41, true},
    {"companyName", "CompanyName", 41, false},
    {"first", "FirstName", 15, false},
    {"mi", "MiddleName", 5, false},
    {"last", "LastName", 25, false},
    {"salutation", "Salutation", 15, false},
    {"contact1", "Contact", 41, false},
    {"contact2", "AltContact", 41, false},
    {"tel1", "Phone", 21, false},
    {"tel2", "AltPhone", 21, false},
    {"faxNum", "Fax", 21, false},
    {"email", "Email", 99, false},
    {"resaleNum", "ResaleNumber", 15, false},
    {"noteOrAccNum", "AccountNumber", 99, false},
};

// A text cut to n characters, never inside a character outside the basic plane.
QString cutAtCharacter(const QString& text, int n) {
    // `kept` counts characters and `at` the UTF-16 units they take. With n = 2, a text of one
    // letter, one surrogate pair and another letter moves `at` to 1 and then to 3, so the pair
    // stays whole. A lone surrogate counts as one character.
    qsizetype at = 0;
    for (int kept = 0; kept < n && at < text.size(); ++kept)
        at +=
            text.at(at).isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate() ? 2 : 1;
    return text.left(at);
}

// A company name of 42 characters is cut to 41, while a name of 42 gives error 3210 with the full
// text. The walk stops at the first refusal, when earlier fields may already be cut, so the caller
// has to roll back.
template <size_t N>
std::optional<TFXMLError> applyLimits(store::Object& object, const TextLimit (&limits)[N]) {
    for (const TextLimit& l : limits) {
        const QString key = QString::fromLatin1(l.key);
        const QString text = object.value(key).toString();
        if (cutAtCharacter(text, l.chars) == text)
            continue;
        if (l.refuse)
            return TFXMLError::make(kTFXMLInvalidValue, QString::fromLatin1(l.element), text);
        object.setValue(key, cutAtCharacter(text, l.chars));
    }
    return std::nullopt;
}

// Another live entry of the entity with the same text under the key (and, for names of a tree, the
// same parent): the store does not refuse it itself, the lists do.
bool textInUse(store::Object& object, const QString& key, bool sameParent) {
    // Empty texts never collide: many accounts may have no number.
    const QString text = object.value(key).toString();
    if (text.isEmpty())
        return false;
    // Deleted entries stay in the store with tfdeleted set, so without this term their names could
    // not be used again.
    QList<store::Predicate> terms{store::Predicate::format(QStringLiteral("%K == %@"), {key, text}),
                                  store::Predicate::format(QStringLiteral("tfdeleted == NO"))};
    // Two accounts may share a name under different parents. Entries at the top level have no
    // parent and are compared with one another through the nil test.
    if (sameParent) {
        const store::ObjectPtr parent = object.toOne(u"parentMO");
        terms << (parent ? store::Predicate::format(QStringLiteral("parentMO == %@"),
                                                    {QVariant::fromValue(parent)})
                         : store::Predicate::format(QStringLiteral("parentMO == nil")));
    }
    // The entry being checked can be among the results, since it holds the same text. It is told
    // apart by its address, which is why the fetch runs in the entry's own context.
    for (const store::ObjectPtr& other :
         object.context()->fetch(store::FetchRequest(object.entity().name, store::Predicate::andOf(terms))))
        if (other.get() != &object)
            return true;
    return false;
}

// Names of accounts are unique among the children of one parent, names of other entities across
// the whole entity. A number is unique across the whole entity, whatever the parent.
std::optional<TFXMLError> checkUnique(store::Object& object, bool withNumber) {
    if (textInUse(object, QStringLiteral("name"), object.entity().name == QLatin1String("accounts")))
        return TFXMLError::make(kTFXMLNameInUse, std::nullopt, object.value(u"name").toString());
    if (withNumber && textInUse(object, QStringLiteral("number"), false))
        return TFXMLError::make(kTFXMLNameInUse, std::nullopt, object.value(u"number").toString());
    return std::nullopt;
}

// ---- The opening balance of an Add

struct OpenBalance {
    // Empty when the request gives no opening balance; the date has a meaning only when an amount
    // is set.
    std::optional<BalType> amount;
    DateType date;
};

// Only reads the request and writes nothing to the store, so it can run before the transaction
// opens. Without an OpenBalance element the date element is not looked at either.
std::optional<TFXMLError> readOpenBalance(const xmlNode* add, OpenBalance& out) {
    const xmlNode* amount = tfxml::firstChild(add, "OpenBalance");
    if (!amount)
        return std::nullopt;
    const QString text = tfxml::nodeText(amount);
    out.amount = tfxml::requestAmount(text, kBalDollar);
    if (!out.amount)
        return TFXMLError::make(kTFXMLBadAmount, QStringLiteral("OpenBalance"), text);
    // Today is the date unless the request names one.
    out.date = GetSystemDate();
    if (const xmlNode* date = tfxml::firstChild(add, "OpenBalanceDate")) {
        const std::optional<DateType> day = tfxml::requestDate(tfxml::nodeText(date));
        if (!day)
            return TFXMLError::make(kTFXMLBadDate, QStringLiteral("OpenBalanceDate"), tfxml::nodeText(date));
        out.date = *day;
    }
    return std::nullopt;
}

// Writes a new entry of the Add element: record number, the request's leaves through the template, the
// text limits. The connection's store transaction is not open yet.
std::optional<TFXMLError> fillNewEntry(store::Object& entry, const char* entityName, xmlNode* add,
                                       xmlDoc* requestTemplate) {
    // The record number and the delete count come as a pair from one call and are both stored,
    // before the request's own values are written.
    quint32 recNum = 0, delCount = 0;
    if (!TFCoreDataAccessHelper::getRecNum(&recNum, &delCount, QString::fromLatin1(entityName)))
        return TFXMLError::make(kTFXMLInternalError);
    entry.setValue(u"recNum", qint64(recNum));
    entry.setValue(u"delCount", qint64(delCount));
    // A request without its Add element and one whose Add element has no leaves end alike, with
    // error 3150.
    const std::vector<xmlNode*> leaves = add ? tfxml::leafElements(add) : std::vector<xmlNode*>();
    if (leaves.empty())
        return TFXMLError::make(kTFXMLMissingElement, QStringLiteral("name"));
    return tfxml::updateWithValuesFromElements(entry, leaves, requestTemplate);
}

// ---- Accounts

void presetNewAccount(store::Object& account) {
    // Runs before fillNewEntry, so a value the request gives for one of these properties replaces
    // the preset.
    account.setValue(u"firstOpenDate", store::dates::fromStoreSeconds(63113904000.0));
    account.setValue(u"lastHandDoc", QString());
    account.setValue(u"lastPrintDoc", QString());
    account.setValue(u"serviceChargeDate", store::dates::distantPast());
    account.setValue(u"interestDate", store::dates::distantPast());
    account.setValue(u"endingBal", QVariant::fromValue(store::Decimal::fromInt(0)));
}

// Needs the type, so it runs after the request's leaves are written. The colour follows the type
// alone and overwrites what the three properties held.
void setDefaultAccountColor(store::Object& account) {
    const RGBColor colour = AccntTypeGetColor(int16_t(account.value(u"type").toInt()));
    account.setValue(u"color_red", int(colour.red));
    account.setValue(u"color_green", int(colour.green));
    account.setValue(u"color_blue", int(colour.blue));
}

std::optional<TFXMLError> accountAdd(TFXMLRequestProcessor& processor, xmlNode* request, xmlDoc* tmpl) {
    if (!UsersMgr::sharedInstance().userHasAccessToEdlist(kAccountsList))
        return tfxml::accessError();
    const TFCoreDataAccessHelper::Ptr c = requestConnection();
    if (!c)
        return TFXMLError::make(kTFXMLInternalError);
    // The processor keeps the connection, and with it the new account, alive until the answer is
    // built.
    processor.currentConnection = c;
    const store::ObjectPtr account = c->managedObjectContext()->insert(QStringLiteral("accounts"));
    processor.currentMos = {account};
    presetNewAccount(*account);
    xmlNode* add = tfxml::firstChild(request, "AccountAdd");
    OpenBalance opening;
    // Each step runs only if those before it passed. The limits come before the uniqueness test so
    // that the test sees the text that will be stored.
    std::optional<TFXMLError> error = fillNewEntry(*account, "accounts", add, tmpl);
    if (!error)
        error = applyLimits(*account, kAccountLimits);
    if (!error)
        error = checkUnique(*account, true);
    if (!error)
        error = readOpenBalance(add, opening);
    if (error) {
        c->rollback();
        return error;
    }
    setDefaultAccountColor(*account);
    TFCoreDataAccessHelper::beginTransactionWithConnection(*c);
    const int type = account->value(u"type").toInt();
    // An opening balance is written only for a nonzero amount and for types up to 9 other than 1
    // and 5. Type 6 with 100.00 gets a transaction; with 0.00, or for type 5, the account is saved
    // without one and no error is given.
    if (opening.amount && !IsZero(*opening.amount) && type <= 9 && type != 1 && type != 5 &&
        !tfxml::createAccountOpenBalance(*c, *account, *opening.amount, opening.date)) {
        // Ending without a commit takes the new account back too: it is not kept without the
        // balance that was asked for.
        endTransaction(*c, false);
        return TFXMLError::make(kTFXMLInternalError);
    }
    // Account and opening balance are committed together.
    return endTransaction(*c, true);
}

// A Mod request's entry changed in an edit connection; `after` adds the entity's own steps.
std::optional<TFXMLError> listMod(TFXMLRequestProcessor& processor, xmlNode* request, xmlDoc* tmpl,
                                  const char* entityName,
                                  const std::function<std::optional<TFXMLError>(store::Object&)>& after) {
    // The caller has to check the user's right to the list first; nothing here does.
    const TFCoreDataAccessHelper::Ptr c = requestConnection();
    if (!c)
        return TFXMLError::make(kTFXMLInternalError);
    processor.currentConnection = c;
    store::ObjectPtr entry;
    std::optional<TFXMLError> error = tfxml::processListModRequest(
        request, tmpl, QString::fromLatin1(entityName), *c->managedObjectContext(), entry);
    if (entry)
        processor.currentMos = {entry};
    // `after` sees the entry with the request's changes already made and can still refuse them,
    // because no store transaction is open yet.
    if (!error && entry)
        error = after(*entry);
    if (error) {
        c->rollback();
        return error;
    }
    TFCoreDataAccessHelper::beginTransactionWithConnection(*c);
    return endTransaction(*c, true);
}

std::optional<TFXMLError> accountMod(TFXMLRequestProcessor& processor, xmlNode* request, xmlDoc* tmpl) {
    if (!UsersMgr::sharedInstance().userHasAccessToEdlist(kAccountsList))
        return tfxml::accessError();
    // The same checks as for a new account. An unchanged name passes, because textInUse skips the
    // entry itself.
    return listMod(processor, request, tmpl, "accounts", [](store::Object& account) {
        std::optional<TFXMLError> error = applyLimits(account, kAccountLimits);
        return error ? error : checkUnique(account, true);
    });
}

// The live entries a query fetches: its filters, the entity's own condition and MaxReturned.
std::vector<store::ObjectPtr> fetchListQuery(store::Context& context, const char* entityName,
                                             xmlNode* request, QList<store::Predicate> terms) {
    terms << store::Predicate::format(QStringLiteral("tfdeleted == NO"));
    store::FetchRequest fetch(QString::fromLatin1(entityName), store::Predicate::andOf(terms));
    // Text that is not a number reads as 0, and a negative number is raised to 0.
    if (const xmlNode* max = tfxml::firstChild(request, "MaxReturned"))
        fetch.limit = std::max(0, tfxml::nodeText(max).trimmed().toInt());
    return context.fetch(fetch);
}

// A query runs in a context of its own, kept until the answer is built.
store::Context* queryContext(TFXMLRequestProcessor& processor) {
    // The processor owns the connection; the returned pointer is valid only as long as
    // currentConnection holds it.
    const TFCoreDataAccessHelper::Ptr c = requestConnection();
    processor.currentConnection = c;
    return c ? c->managedObjectContext() : nullptr;
}

// The common start of a list query: the user's right to the list, a context of its own, the query's
// filters read. Answers an error, or nothing with `context` set.
std::optional<TFXMLError> startListQuery(TFXMLRequestProcessor& processor, xmlNode* request, int list,
                                         const QString& entity, store::Context*& context,
                                         tfxml::ListQuery& query) {
    // The right is checked first, so a refused user causes no connection to be opened.
    if (!UsersMgr::sharedInstance().userHasAccessToEdlist(list))
        return tfxml::accessError();
    context = queryContext(processor);
    if (!context)
        return TFXMLError::make(kTFXMLInternalError);
    return tfxml::processListQueryRequest(request, entity, *context, query);
}

std::optional<TFXMLError> accountQuery(TFXMLRequestProcessor& processor, xmlNode* request, xmlDoc*) {
    store::Context* context = nullptr;
    tfxml::ListQuery query;
    if (std::optional<TFXMLError> error =
            startListQuery(processor, request, kAccountsList, QStringLiteral("accounts"), context, query))
        return error;
    // When the request names its entries they are the answer as they stand: neither AccountType
    // nor MaxReturned is applied to them.
    if (query.named) {
        processor.currentMos = query.objects;
        return std::nullopt;
    }
    QList<store::Predicate> terms{query.predicate};
    // One condition per AccountType, joined with OR; a text the table lacks meets nothing.
    QList<store::Predicate> types;
    for (const xmlNode* e : tfxml::childElements(request, "AccountType")) {
        const std::optional<int> type = tfxml::accountTypeForTFXMLTypeString(tfxml::nodeText(e).trimmed());
        // An unknown type has to add a false condition instead of being skipped. If it were the
        // only one given, skipping it would leave `types` empty and the query would return
        // accounts of all types.
        types << (type ? store::Predicate::keyEquals(QStringLiteral("type"), *type)
                       : store::Predicate::falsePredicate());
    }
    // An empty OR is not added, so a query without AccountType is not narrowed by type.
    if (!types.isEmpty())
        terms << store::Predicate::orOf(types);
    processor.currentMos = fetchListQuery(*context, "accounts", request, terms);
    return std::nullopt;
}

void mappedResponse(TFXMLRequestProcessor& processor, xmlNode* request, xmlNode* response) {
    tfxml::buildMappedResponse(request, response, processor.currentMos, tfxml::derivedValue);
}

// Every entry's balance with its descendants', from one fetch of the list: a query answers many entries
// and their trees are not walked one fetch each.
class TotalBalances {
public:
    // Each entry adds its own balance to itself and to every ancestor the walk reaches. With a
    // parent of 10, its child of 5 and a grandchild of 2, the totals are 17, 7 and 2.
    TotalBalances(store::Context& context, const QString& entity)
        : m_all(context.fetch(
              store::FetchRequest(entity, store::Predicate::format(QStringLiteral("tfdeleted == NO"))))) {
        for (const store::ObjectPtr& entry : m_all) {
            const store::Decimal own = entry->value(u"endingBal").value<store::Decimal>();
            int depth = 0;
            // A parent chain that runs back on itself ends the walk.
            for (store::ObjectPtr up = entry; up && depth < 100; up = up->toOne(u"parentMO"), ++depth) {
                // The total starts at zero on first sight, as a child can come before its parent
                // in the fetch.
                store::Decimal& total =
                    m_totals.try_emplace(up.get(), store::Decimal::fromInt(0)).first->second;
                // A balance that is not a number is left out, so it cannot spoil the totals of the
                // ancestors.
                if (!own.isNaN())
                    total = total.plus(own);
            }
        }
    }
    // The lookup is by address, so the entry must come from the context the totals were fetched
    // in. One that was not met, such as a deleted entry, counts as zero.
    store::Decimal of(const store::Object& entry) const {
        const auto it = m_totals.find(&entry);
        return it == m_totals.end() ? store::Decimal::fromInt(0) : it->second;
    }
    // The returned function points back to this object, which has to outlive it. Keys other than
    // totalBalance, and entries without a total, go on to the general derivedValue.
    tfxml::DerivedValues derived() const {
        return [this](const store::Object& object, const QString& key) -> std::optional<QVariant> {
            if (key == QLatin1String("totalBalance") && m_totals.count(&object))
                return QVariant::fromValue(of(object));
            return tfxml::derivedValue(object, key);
        };
    }

private:
    // Holds the fetched entries so that the addresses used as keys below stay theirs.
    std::vector<store::ObjectPtr> m_all;
    std::unordered_map<const store::Object*, store::Decimal> m_totals;
};

void queryResponse(TFXMLRequestProcessor& processor, xmlNode* request, xmlNode* response) {
    // True means the answer has been given as metadata and no entries are to be written.
    if (tfxml::metaDataResponse(request, response, qsizetype(processor.currentMos.size())))
        return;
    // Must come before front(), which is undefined on an empty list.
    if (processor.currentMos.empty()) {
        mappedResponse(processor, request, response);
        return;
    }
    store::Object& first = *processor.currentMos.front();
    // One fetch serves the whole answer, taken from the first entry's context and entity; the
    // entries of one query share both.
    const TotalBalances totals(*first.context(), first.entity().name);
    tfxml::buildMappedResponse(request, response, processor.currentMos, totals.derived());
}

// ---- Customers

std::optional<TFXMLError> customerChecks(store::Object& customer) {
    // Shared by Add and Mod. The limits go first so that the address work and the uniqueness test
    // use the stored texts.
    std::optional<TFXMLError> error = applyLimits(customer, kNameLimits);
    if (error)
        return error;
    // A customer with a tax item is always taxable, even if the request said otherwise.
    if (customer.value(u"taxItem").toInt() != 0)
        customer.setValue(u"taxable", true);
    tfxml::updateAddressProperties(customer);
    return checkUnique(customer, false);
}

std::optional<TFXMLError> customerAdd(TFXMLRequestProcessor& processor, xmlNode* request, xmlDoc* tmpl) {
    if (!UsersMgr::sharedInstance().userHasAccessToEdlist(kNamesList))
        return tfxml::accessError();
    const TFCoreDataAccessHelper::Ptr c = requestConnection();
    if (!c)
        return TFXMLError::make(kTFXMLInternalError);
    processor.currentConnection = c;
    const store::ObjectPtr customer = c->managedObjectContext()->insert(QStringLiteral("names"));
    processor.currentMos = {customer};
    // Type 0 marks a customer among the names; customerQuery and customerMod test for the same
    // value.
    customer->setValue(u"type", 0);
    xmlNode* add = tfxml::firstChild(request, "CustomerAdd");
    OpenBalance opening;
    std::optional<TFXMLError> error = fillNewEntry(*customer, "names", add, tmpl);
    if (!error)
        error = customerChecks(*customer);
    if (!error)
        error = readOpenBalance(add, opening);
    if (error) {
        c->rollback();
        return error;
    }
    TFCoreDataAccessHelper::beginTransactionWithConnection(*c);
    // Unlike an account's, this balance depends on no type: each nonzero amount is written. If
    // that fails, the customer is taken back as well.
    if (opening.amount && !IsZero(*opening.amount) &&
        !tfxml::createCustomerOpenBalance(*c, *customer, *opening.amount, opening.date)) {
        endTransaction(*c, false);
        return TFXMLError::make(kTFXMLInternalError);
    }
    return endTransaction(*c, true);
}

std::optional<TFXMLError> customerMod(TFXMLRequestProcessor& processor, xmlNode* request, xmlDoc* tmpl) {
    if (!UsersMgr::sharedInstance().userHasAccessToEdlist(kNamesList))
        return tfxml::accessError();
    // Only a customer is changed here: another kind of name is not found by this request.
    const xmlNode* mod = tfxml::firstChild(request, "CustomerMod");
    // The probe has a connection of its own, so looking at the type leaves nothing in the one
    // listMod edits with. A request without an ID, or with one that finds nothing, goes on to
    // listMod.
    if (const xmlNode* id = mod ? tfxml::firstChild(mod, "ListID") : nullptr) {
        const TFCoreDataAccessHelper::Ptr probe = requestConnection();
        const std::vector<store::ObjectPtr> found =
            probe ? tfxml::objectsForListIDs(*probe->managedObjectContext(), QStringLiteral("names"),
                                             {tfxml::nodeText(id)})
                  : std::vector<store::ObjectPtr>();
        if (!found.empty() && found.front()->value(u"type").toInt() != 0)
            return TFXMLError::make(kTFXMLObjectNotFound, std::nullopt, tfxml::nodeText(id));
    }
    return listMod(processor, request, tmpl, "names", customerChecks);
}

std::optional<TFXMLError> customerQuery(TFXMLRequestProcessor& processor, xmlNode* request, xmlDoc*) {
    store::Context* context = nullptr;
    tfxml::ListQuery query;
    if (std::optional<TFXMLError> error =
            startListQuery(processor, request, kNamesList, QStringLiteral("names"), context, query))
        return error;
    if (query.named) {
        processor.currentMos = query.objects;
        return std::nullopt;
    }
    std::vector<store::ObjectPtr> found = fetchListQuery(
        *context, "names", request, {store::Predicate::format(QStringLiteral("type == 0")), query.predicate});
    // The balance counts the jobs' too, so it is compared after the fetch (MaxReturned counts before).
    if (const xmlNode* filter = tfxml::firstChild(request, "TotalBalanceFilter")) {
        const xmlNode* op = tfxml::firstChild(filter, "Operator");
        const xmlNode* amount = tfxml::firstChild(filter, "Amount");
        bool ok = false;
        const store::Decimal limit =
            store::Decimal::fromString(amount ? tfxml::nodeText(amount).trimmed() : QString(), &ok);
        const QString how = op ? tfxml::nodeText(op).trimmed() : QString();
        // Uses the context that `found` was fetched from, because totals are looked up by address.
        const TotalBalances totals(*context, QStringLiteral("names"));
        std::erase_if(found, [&](const store::ObjectPtr& name) {
            // With an amount that cannot be read no comparison holds, so the answer is empty and
            // not unfiltered.
            if (!ok || limit.isNaN())
                return true;
            const int c = store::Decimal::compare(totals.of(*name), limit);
            // For a total of 150 and a limit of 100 the comparison is positive: GreaterThan keeps
            // the name and LessThanEqual drops it. A missing or unknown operator works as "greater
            // than or equal".
            const bool keep = how == QLatin1String("LessThan")        ? c < 0
                              : how == QLatin1String("LessThanEqual") ? c <= 0
                              : how == QLatin1String("Equal")         ? c == 0
                              : how == QLatin1String("GreaterThan")   ? c > 0
                                                                      : c >= 0;
            return !keep;
        });
    }
    processor.currentMos = std::move(found);
    return std::nullopt;
}

// ---- The address blocks of a name

struct AddressKeys {
    // The store keys of one address block. `set` is the block's index in the street arrays of the
    // Name record, 0 for billing and 1 for shipping.
    const char* lines[5];
    const char* streets[4];
    const char* city;
    const char* region;
    const char* postalCode;
    const char* country;
    const char* note;
    int set;
};

constexpr AddressKeys kBilling{{"addr0", "addr1", "addr2", "addr3", "addr4"},
                               {"street10", "street20", "street30", "street40"},
                               "city0",
                               "region0",
                               "postalCode0",
                               "country0",
                               "note",
                               0};
constexpr AddressKeys kShipping{{"shipTo0", "shipTo1", "shipTo2", "shipTo3", "shipTo4"},
                                {"street11", "street21", "street31", "street41"},
                                "city1",
                                "region1",
                                "postalCode1",
                                "country1",
                                "shipToNote",
                                1};

QString text(const store::Object& o, const char* key) {
    return o.value(QString::fromLatin1(key)).toString();
}

// The name's own part in place of the parsed one.
void copyPart(char* field, size_t size, const QString& own) {
    // The UTF-8 bytes are a temporary that lives until the end of this statement, so the view must
    // not be kept beyond the call.
    if (!own.isEmpty())
        SetAddrField(field, size, std::string_view(own.toUtf8()));
}

// The reverse of copyPart: here the name's own value wins and the parsed one only fills a gap.
void fillEmpty(store::Object& name, const char* key, const char* parsed) {
    if (text(name, key).isEmpty() && parsed[0] != '\0')
        name.setValue(QString::fromLatin1(key), QString::fromUtf8(parsed));
}

// Parses the five stored lines, lets the name's own parts replace the parsed ones, composes the
// lines anew and stores them, then derives the streets and fills parts still empty. The steps
// depend on one another through `detail`, which each of them changes.
void updateAddressBlock(store::Object& name, const AddressKeys& keys) {
    AddressDetailType detail;
    detail.Clear();
    for (size_t i = 0; i < 5; ++i)
        detail.setBlockLine(i, text(name, keys.lines[i]));
    AddressBlockParser parser(detail.blockLines);
    parser.Parse(detail, true);
    // The parser's result before the name's own parts go in. Composing needs it next to the
    // changed detail, and the gaps are filled from it at the end.
    const AddressDetailType kept = detail;
    for (size_t i = 0; i < 4; ++i)
        SetAddrField(detail.editLines[i], kAddrLineSize, detail.street[i]);
    copyPart(detail.city, sizeof detail.city, text(name, keys.city));
    copyPart(detail.state, sizeof detail.state, text(name, keys.region));
    copyPart(detail.postalCode, sizeof detail.postalCode, text(name, keys.postalCode));
    copyPart(detail.country, sizeof detail.country, text(name, keys.country));
    copyPart(detail.note, sizeof detail.note, text(name, keys.note));
    // The parts are the parsed ones unless the name gave its own; composing from them always keeps the
    // parser's own leftovers (a city's trailing comma) out of the lines.
    detail.changed = 1;
    // The composer gets the streets in both sets of lines.
    for (size_t i = 0; i < 4; ++i)
        SetAddrField(detail.blockLines[i], kAddrLineSize, detail.editLines[i]);
    parser.ComposeAddressBlock(detail, &kept);
    // After composing, editLines hold the finished block and no longer the streets put there
    // above.
    for (size_t i = 0; i < 5; ++i)
        name.setValue(QString::fromLatin1(keys.lines[i]), QString::fromUtf8(detail.editLines[i]));
    // Converted only now, so that the record is built from the new lines.
    Name record(int16_t(name.value(u"type").toInt()));
    Entity2Object(name, record);
    CopyStreetsAndSkipNames(record, detail, keys.set);
    // Pointers into `record`, chosen by the block's index, so that one loop can store four
    // separate members.
    const QString* streets[4] = {&record.street1[size_t(keys.set)], &record.street2[size_t(keys.set)],
                                 &record.street3[size_t(keys.set)], &record.street4[size_t(keys.set)]};
    for (size_t i = 0; i < 4; ++i)
        name.setValue(QString::fromLatin1(keys.streets[i]), *streets[i]);
    fillEmpty(name, keys.city, kept.city);
    fillEmpty(name, keys.region, kept.state);
    fillEmpty(name, keys.postalCode, kept.postalCode);
    fillEmpty(name, keys.country, kept.country);
    fillEmpty(name, keys.note, kept.note);
    // Only the billing block supplies a telephone. It goes to tel1 if that is empty, else to tel2,
    // and is dropped when both are filled.
    if (keys.set == 0 && kept.telephone[0] != '\0') {
        if (text(name, "tel1").isEmpty())
            name.setValue(u"tel1", QString::fromUtf8(kept.telephone));
        else if (text(name, "tel2").isEmpty())
            name.setValue(u"tel2", QString::fromUtf8(kept.telephone));
    }
}

} // namespace

namespace tfxml {

// Reading also clears the text, so an alert of one request is not reported again for the next.
QString takeSuppressedAlertText() {
    return std::exchange(lastAlertText(), QString());
}

// Its domain is not the interface's own, so isTFXML() is false and tfxmlErrorMessage answers with
// its general text without looking at the code.
TFXMLError accessError() {
    TFXMLError error;
    error.domain = QStringLiteral("com.norvane.Tallyfold.UserValidationDomain");
    error.code = 1;
    return error;
}

// Nothing is returned for text that is no number, for NaN, and for a value the conversion to
// BalType marks as an error.
std::optional<BalType> requestAmount(const QString& text, BalKind kind) {
    bool ok = false;
    const store::Decimal value = store::Decimal::fromString(text.trimmed(), &ok);
    if (!ok || value.isNaN())
        return std::nullopt;
    const BalType amount = DecimalToBal(value, kind);
    if (amount.IsError())
        return std::nullopt;
    return amount;
}

std::optional<DateType> requestDate(const QString& text) {
    const QDateTime when = DateExt::dateFromTFXMLDate(text.trimmed());
    if (!when.isValid())
        return std::nullopt;
    // Converted there and back: if the two days differ, the date did not fit.
    const DateType day = DateFromQDate(when.date());
    // A day the books' dates cannot hold is refused rather than moved.
    if (DateToQDate(day) != when.date())
        return std::nullopt;
    return day;
}

// Accepts a null node, so lookups can be chained. Of several children with the name the first
// counts.
xmlNode* firstChild(const xmlNode* node, const char* name) {
    const std::vector<xmlNode*> found = node ? childElements(node, name) : std::vector<xmlNode*>();
    return found.empty() ? nullptr : found.front();
}

bool createAccountOpenBalance(store::TFCoreDataAccess& connection, const store::Object& account,
                              BalType amount, DateType date) {
    // As the account window asks: a date on or before the closing date is refused (no password is asked
    // while a request runs).
    if (!PasswordTransAvailable(kTransActionEdit, 0, QDate(), DateToQDate(date)))
        return false;
    // For a type whose sign is -1 the amount is turned round before the view is chosen, so the
    // view depends on the turned amount.
    const int16_t type = int16_t(account.value(u"type").toInt());
    if (GetATypeSign(type) == -1)
        amount.Negate();
    // Zero is never treated as negative, even if it carries a sign.
    const bool negative = amount.IsNegative() && !IsZero(amount);
    // After the sign step, -50 gives view 1 for a credit card and 3 for another type; 50 gives 11
    // and 2.
    const int16_t view = type == kCreditCardType ? (negative ? 1 : 11) : (negative ? 3 : 2);
    // Both opening balance functions are called inside the caller's open transaction and only
    // report failure; ending it is left to the caller.
    const int32_t equity = FindSpecialAccnt(connection, kSpecialOpeningBalEquity, true);
    if (equity <= 0)
        return false;
    return CreateSimpleTrans(connection, view, date, int16_t(account.value(u"recNum").toInt()),
                             int16_t(equity), amount, 0, AccntOpeningBalanceMemo(), 2, 0) > 0;
}

bool createCustomerOpenBalance(store::TFCoreDataAccess& connection, const store::Object& customer,
                               BalType amount, DateType date) {
    if (!PasswordTransAvailable(kTransActionPayment, 0, DateToQDate(date), DateToQDate(date)))
        return false;
    const int32_t receivable = FindSpecialAccnt(connection, kSpecialReceivables, true);
    const int32_t income = FindSpecialAccnt(connection, kSpecialIncome, true);
    // Both accounts are needed, one for each side of the transaction.
    if (receivable <= 0 || income <= 0)
        return false;
    // The memo the name entries' own opening balance writes (entry 4 of the group marks voided lines).
    return CreateSimpleTrans(connection, kInvoiceView, date, int16_t(receivable), int16_t(income), amount,
                             int16_t(customer.value(u"recNum").toInt()), GetIndNSString(600, 1), 2, 0) > 0;
}

// Billing goes first and is the only one of the two that can fill the telephone fields.
void updateAddressProperties(store::Object& name) {
    updateAddressBlock(name, kBilling);
    updateAddressBlock(name, kShipping);
}

// Each name has the function that does the work and the one that writes the answer. The table is
// built on the first call and lives until the program ends, so the reference stays valid.
const TFXMLRequestProcessor::HandlerTable& companyHandlers() {
    static const TFXMLRequestProcessor::HandlerTable table{
        {"AccountAddRq", {accountAdd, mappedResponse}},
        {"AccountModRq", {accountMod, mappedResponse}},
        {"AccountQueryRq", {accountQuery, queryResponse}},
        {"CustomerAddRq", {customerAdd, mappedResponse}},
        {"CustomerModRq", {customerMod, mappedResponse}},
        {"CustomerQueryRq", {customerQuery, queryResponse}},
        {"InvoiceAddRq", {invoiceAddRequest, invoiceAddResponse}},
    };
    return table;
}

QString executeCompanyRequestSet(const QString& requestText) {
    // One set at a time: a set that arrives while another runs (a nested loop) is not started.
    static bool running = false;
    // Returns before the scope below is set up, so a refused set leaves alerts and passwords as
    // the running one needs them.
    if (running)
        return QStringLiteral("fail:error = Another request set is being processed.");
    // Resets the flag however the function is left, also by an exception; otherwise no later set
    // could start.
    const QScopedValueRollback<bool> guard(running, true);
    // Declared after the guard and so destroyed before it: alerts and passwords are back to normal
    // before another set can begin.
    const RequestRunScope scope;
    return executeTFXMLCommand(requestText, companyHandlers());
}

} // namespace tfxml
