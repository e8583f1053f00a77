/*
 * Runs a payroll message against the company writer and builds the response from the query
 * answers. The importer's table creates an element for each known name; executing the message runs
 * its child requests in turn, handing each one the response set. Queries read lists through the
 * writer and append a response element with one row per account or class, while additions turn
 * their children into writer calls and put nothing in the response. processRequest then writes out
 * the response tree, so it has to follow the execution to carry any answers.
 */
#include "sdk/PayrollRequests.h"

#include "entries/NameKinds.h"
#include "records/AccountRecords.h"
#include "sdk/PayrollCompanyWriter.h"

namespace payrollxml {

namespace {

// Pairs an element name with a factory for its class. Kind needs a static xmlName() and a
// constructor taking the name and the attributes; the lambda captures nothing, so the rows can
// live in a static table.
template <class Kind>
std::pair<QString, TFXMLImporter::Factory> row() {
    return {Kind::xmlName(), [](const QString& name, const Attributes& attributes) -> ElementPtr {
                return std::make_unique<Kind>(name, attributes);
            }};
}

// Converts to UTC before formatting, which is what makes the fixed "+0000" true: 14:05:09 at two
// hours ahead of UTC is written as 12:05:09+0000.
QString stamp(const QDateTime& at) {
    return at.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QStringLiteral("+0000");
}

// The account types a query leaves out: receivables, other current and fixed and other assets, equity,
// cost of goods sold and non-posting accounts.
bool listedInQuery(int type) {
    // The numbers are positions in AccountTypeName's table, so the two must change together. Types
    // 0, 5 to 8, 10 and 12 to 14 stay listed, from Bank to OtherExpense. A type outside the table
    // is listed too, under the fallback name.
    switch (type) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 9:
    case 11:
    case 15:
        return false;
    default:
        return true;
    }
}

// Keeps doWorking and endWorking paired for the length of a scope, through early exits and
// exceptions as well. It has to be a named local, since an unnamed temporary would end at once,
// and the writer must outlive it. Copying is off because a copy would call endWorking a second
// time.
class Progress {
public:
    Progress(TFWageloopAccountsInterface& w, int count) : w_(w) { w_.doWorking(count); }
    ~Progress() { w_.endWorking(); }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

private:
    TFWageloopAccountsInterface& w_;
};

} // namespace

const QMap<QString, TFXMLImporter::Factory>& TFXMLImporter::classTable() {
    // Built on first use and shared afterwards. The names are the keys, so two classes with the
    // same xmlName() would leave one row, the later one. A new element class needs a row here to
    // be created from its name.
    static const QMap<QString, Factory> table = {
        row<TFXMLMsgsRq>(),           row<TFXMLAccountQueryRq>(),
        row<TFXMLAccountAddRq>(),     row<TFXMLAccountAdd>(),
        row<TFXMLAddress>(),          row<TFXMLCheckAdd>(),
        row<TFXMLCheckAddRq>(),       row<TFXMLClassAdd>(),
        row<TFXMLClassAddRq>(),       row<TFXMLClassQueryRq>(),
        row<TFXMLEmployeeAddRq>(),    row<TFXMLEmployeeAdd>(),
        row<TFXMLVendorAddRq>(),      row<TFXMLVendorAdd>(),
        row<TFXMLExpenseLineAdd>(),   row<TFXMLJournalEntryAddRq>(),
        row<TFXMLJournalEntryAdd>(),  row<TFXMLJournalDebitAdd>(),
        row<TFXMLJournalCreditAdd>(),
    };
    return table;
}

QString AccountTypeName(int type) {
    // The position in this list is the account's stored type number, so 0 gives "Bank" and 12
    // gives "Expense". Reordering or inserting a name would mislabel accounts and put
    // listedInQuery out of step; the bound of 16 below has to match the length.
    static const char* const names[] = {"Bank",
                                        "AccountsReceivable",
                                        "OtherCurrentAsset",
                                        "FixedAsset",
                                        "OtherAsset",
                                        "AccountsPayable",
                                        "CreditCard",
                                        "OtherCurrentLiability",
                                        "LongTermLiability",
                                        "Equity",
                                        "Income",
                                        "CostOfGoodsSold",
                                        "Expense",
                                        "OtherIncome",
                                        "OtherExpense",
                                        "NonPosting"};
    return type >= 0 && type < 16 ? QString::fromLatin1(names[type])
                                  : QStringLiteral("Uncategorized Account");
}

// ---- The message

TFXMLMsgsRq::TFXMLMsgsRq(const QString& name, const Attributes& attributes)
    : TFXMLElement(name, attributes),
      continueOnError_(attribute(QStringLiteral("onError")).value_or(QStringLiteral("continueOnError")) ==
                       QStringLiteral("continueOnError")) {}

// Builds the skeleton on first call: a TFXML root holding one TFXMLMsgsRs. Execution relies on
// that set being child 0, and processRequest called with no run before it still writes this
// skeleton, without answers.
TFXMLElement& TFXMLMsgsRq::response() {
    if (!response_) {
        response_ = std::make_unique<TFXMLElement>(QStringLiteral("TFXML"));
        response_->addChildElement(std::make_unique<TFXMLElement>(QStringLiteral("TFXMLMsgsRs")));
    }
    return *response_;
}

void TFXMLMsgsRq::executeWithAccountsInterface(TFWageloopAccountsInterface& writer, TFXMLElement*) {
    // Drops the tree of an earlier run, so running the message twice does not answer each query
    // twice. Pointers into the old tree are dead from here on.
    response_.reset();
    TFXMLElement* set = response().childElements().objectAtIndex(0);
    // Every request runs whatever onError says; none reports into the response.
    childElements().executeWithAccountsInterfaceAndResponseParent(writer, set);
}

QString TFXMLMsgsRq::processRequest() {
    QString out = QStringLiteral("<?xml version=\"1.0\" ?>\n");
    response().makeExecutionOutput(out);
    return out;
}

// ---- Requests

TFXMLRequest::TFXMLRequest(const QString& name, const Attributes& attributes)
    : TFXMLElement(name, attributes), requestID_(attribute(QStringLiteral("requestID"))) {}

// Collects direct children alone, in document order. The pointers are borrowed: the request still
// owns the elements and has to outlive the list.
std::vector<TFXMLElement*> TFXMLRequest::childrenNamed(const QString& name) const {
    std::vector<TFXMLElement*> out;
    for (const ElementPtr& e : childElements())
        if (e->elementName() == name)
            out.push_back(e.get());
    return out;
}

TFXMLElement& TFXMLQueryRq::makeResponse(const QString& name, TFXMLElement* responseParent) {
    // A query without a requestID answers an empty one: the service reads the attribute always.
    const Attributes attributes = {{QStringLiteral("requestID"), requestID().value_or(QString())},
                                   {QStringLiteral("statusCode"), QStringLiteral("1")},
                                   {QStringLiteral("statusSeverity"), severityForStatusCode(1)},
                                   {QStringLiteral("statusMessage"), statusString()}};
    auto made = std::make_unique<TFXMLElement>(name, attributes);
    setStatusCode(1);
    // Without a parent the query keeps the response itself in ownResponse_ and clears response_,
    // so no pointer to an earlier parent's tree remains. With a parent the tree owns the element,
    // and response_ merely points at it.
    if (!responseParent) {
        response_ = nullptr;
        ownResponse_ = std::move(made);
        return *ownResponse_;
    }
    response_ = responseParent->addChildElement(std::move(made));
    return *response_;
}

void TFXMLAccountQueryRq::executeWithAccountsInterface(TFWageloopAccountsInterface& w, TFXMLElement* parent) {
    // The answer exists only inside the response set, so without one the lists are not read at
    // all.
    if (!parent)
        return;
    TFXMLElement& rs = makeResponse(QStringLiteral("AccountQueryRs"), parent);
    const int n = w.getNumAccounts();
    Progress progress(w, n);
    // Taken once, so each row of one answer carries the same time. It is the time of the query,
    // given for both creation and modification.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 1; i <= n; ++i) {
        // Two numberings meet here: i is the place in display order, item is the account's index
        // in the list. With item 12 at place 5, ListID is 5 while the record and the balance are
        // read with 12.
        const int16_t item = w.listItemIndexFor(i);
        const Accnt* a = item > 0 ? w.readAccountRecord(item) : nullptr;
        // The type filter applies to the row itself. An account of a left-out type still appears
        // by name in the full names of listed accounts below it.
        if (!a || !listedInQuery(a->type))
            continue;
        auto ret = std::make_unique<TFXMLAccountRet>();
        ret->listID = QString::number(i);
        ret->timeCreated = ret->timeModified = now;
        ret->editSequence = 1;
        ret->name = a->name;
        ret->fullName = a->name;
        ret->sublevel = 1;
        // Up the parents, bounded by the list's size so a damaged chain cannot loop.
        const Accnt* at = a;
        // Each step puts one more ancestor in front and counts one level. For Wages under Payroll
        // under Expenses, the name grows from "Wages" to "Payroll:Wages" to
        // "Expenses:Payroll:Wages" and the sublevel from 1 to 3. A parent that cannot be read ends
        // the walk and leaves the path built so far.
        for (int steps = 0; at->parent > 0 && steps < n; ++steps) {
            at = w.readAccountRecord(at->parent);
            if (!at)
                break;
            ret->fullName = at->name + QLatin1Char(':') + ret->fullName;
            ++ret->sublevel;
        }
        ret->accountTypeAsInt = a->type;
        ret->accountType = AccountTypeName(a->type);
        ret->balance =
            TFWageloopAccountsInterface::balTypeAsDollarString(w.getAccountEndingBalanceAtItem(item));
        rs.addChildElement(std::move(ret));
    }
}

// Walks the class list by item index from 1, not by display position, so ListID here is the item
// index itself. Inactive classes are passed over, which is why a row can state isActive as true
// outright.
void TFXMLClassQueryRq::executeWithAccountsInterface(TFWageloopAccountsInterface& w, TFXMLElement* parent) {
    if (!parent)
        return;
    TFXMLElement& rs = makeResponse(QStringLiteral("ClassQueryRs"), parent);
    Progress progress(w, w.getNumClasses());
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int16_t item = 1; item <= w.classItemCount(); ++item) {
        if (!w.claxsIsActiveAt(item))
            continue;
        auto ret = std::make_unique<TFXMLClassRet>();
        ret->listID = QString::number(item);
        ret->timeCreated = ret->timeModified = now;
        // A name the writer cannot give becomes an empty element; the row is still answered.
        ret->name = w.claxsNameAt(item).value_or(QString());
        ret->fullName = w.claxsFullNameAt(item).value_or(QString());
        ret->isActive = true;
        ret->sublevel = w.claxsSubLevelAt(item);
        rs.addChildElement(std::move(ret));
    }
}

// Writes the elements in a fixed order and leaves the end to typeAndBalanceLines, so an account
// row adds its own lines after the common ones. An empty value still gets its pair of tags.
void TFXMLRet::makeExecutionContentOutput(QString& out) const {
    const auto line = [&out](const char* tag, const QString& text) {
        // Both values go into one arg call, which substitutes in a single pass. With two chained
        // calls, a name containing "%1" or "%2" could be taken for a placeholder.
        out += QStringLiteral("    <%1>%2</%1>\n").arg(QLatin1String(tag), text);
    };
    line("ListID", listID);
    line("TimeCreated", stamp(timeCreated));
    line("TimeModified", stamp(timeModified));
    line("EditSequence", QString::number(editSequence));
    // The two names are free text and so go through stringToParsedXmlCharacters; line itself
    // writes a value as it stands. The other values here are numbers, time stamps or fixed words.
    line("Name", stringToParsedXmlCharacters(name));
    line("FullName", stringToParsedXmlCharacters(fullName));
    line("IsActive", isActive ? QStringLiteral("true") : QStringLiteral("false"));
    line("Sublevel", QString::number(sublevel));
    typeAndBalanceLines(out);
}

void TFXMLAccountRet::typeAndBalanceLines(QString& out) const {
    out += QStringLiteral("    <AccountType>%1</AccountType>\n").arg(accountType);
    out += QStringLiteral("    <Balance>%1</Balance>\n").arg(balance);
    // The account query sets no total, so its rows repeat the balance here: a balance text of
    // 120.50 appears in both elements.
    out += QStringLiteral("    <TotalBalance>%1</TotalBalance>\n").arg(totalBalance.value_or(balance));
}

// ---- Additions

void TFXMLAccountAdd::addAccountTo(TFWageloopAccountsInterface& w) const {
    // A plain name needs one call. A name with parents is created from the top down, because the
    // writer leaves out an account whose parent is missing.
    if (!nameIncludesParent()) {
        w.newAccount(accountName(), accountType(), accountDesc());
        return;
    }
    const QStringList parts = getParentAndChildNames();
    w.newAccount(parts.first(), accountType(), QString());
    // For the parts Expenses, Payroll and Wages, Expenses was created above; k = 1 adds Payroll
    // under "Expenses" and k = 2 adds Wages under "Expenses:Payroll". Each level gets the
    // requested type, but the description goes to the last one alone. Levels that already exist
    // are left to the writer, which creates an account only when it is not there.
    for (qsizetype k = 1; k < parts.size(); ++k) {
        const QString parents = parts.mid(0, k).join(QLatin1Char(':'));
        w.newAccount(parts[k], accountType(), k + 1 == parts.size() ? accountDesc() : Text(QString()),
                     parents);
    }
}

// Runs the additions in document order, so a parent account listed before its child exists when
// the child is added. Children of another class are skipped, though they count towards the
// progress total.
void TFXMLAccountAddRq::executeWithAccountsInterface(TFWageloopAccountsInterface& w, TFXMLElement*) {
    Progress progress(w, childElements().count());
    for (const ElementPtr& e : childElements())
        if (const auto* add = dynamic_cast<const TFXMLAccountAdd*>(e.get()))
            add->addAccountTo(w);
}

void TFXMLClassAddRq::executeWithAccountsInterface(TFWageloopAccountsInterface& w, TFXMLElement*) {
    Progress progress(w, childElements().count());
    // Document order matters here as well, since a class names its parent by text.
    for (const ElementPtr& e : childElements())
        if (const auto* add = dynamic_cast<const TFXMLClassAdd*>(e.get()))
            w.newClass(add->requestedClassName(), add->isActive(), add->parentName());
}

// Gathers the employee's values without checking them. The address parts sit one level down, under
// EmployeeAddress, and are read by path.
PersonFields TFXMLEmployeeAdd::fields() const {
    PersonFields f;
    f.fullName = childValue(QStringLiteral("Name"));
    f.firstName = childValue(QStringLiteral("FirstName"));
    f.middleName = childValue(QStringLiteral("MiddleName"));
    f.lastName = childValue(QStringLiteral("LastName"));
    f.printName = childValue(QStringLiteral("PrintAs"));
    f.taxID = childValue(QStringLiteral("SSN"));
    f.email = childValue(QStringLiteral("Email"));
    f.hiredDate = childValue(QStringLiteral("HiredDate"));
    f.addr1 = childPathValue({"EmployeeAddress", "Addr1"});
    f.addr2 = childPathValue({"EmployeeAddress", "Addr2"});
    f.addr3 = childPathValue({"EmployeeAddress", "Addr3"});
    f.city = childPathValue({"EmployeeAddress", "City"});
    f.state = childPathValue({"EmployeeAddress", "State"});
    f.postalCode = childPathValue({"EmployeeAddress", "PostalCode"});
    f.country = childPathValue({"EmployeeAddress", "Country"});
    return f;
}

void TFXMLEmployeeAddRq::executeWithAccountsInterface(TFWageloopAccountsInterface& w, TFXMLElement*) {
    Progress progress(w, childElements().count());
    for (const ElementPtr& e : childElements())
        if (const auto* add = dynamic_cast<const TFXMLEmployeeAdd*>(e.get()))
            w.newEmployee(add->fields());
}

// Fills the same structure as an employee from other element names: the print name comes from
// NameOnCheck, the tax number from VendorTaxIdent and the address from VendorAddress. hiredDate is
// not set, as a vendor request has none to read here.
PersonFields TFXMLVendorAdd::fields() const {
    PersonFields f;
    f.fullName = childValue(QStringLiteral("Name"));
    f.firstName = childValue(QStringLiteral("FirstName"));
    f.middleName = childValue(QStringLiteral("MiddleName"));
    f.lastName = childValue(QStringLiteral("LastName"));
    f.printName = childValue(QStringLiteral("NameOnCheck"));
    f.taxID = childValue(QStringLiteral("VendorTaxIdent"));
    f.email = childValue(QStringLiteral("Email"));
    f.addr1 = childPathValue({"VendorAddress", "Addr1"});
    f.addr2 = childPathValue({"VendorAddress", "Addr2"});
    f.addr3 = childPathValue({"VendorAddress", "Addr3"});
    f.city = childPathValue({"VendorAddress", "City"});
    f.state = childPathValue({"VendorAddress", "State"});
    f.postalCode = childPathValue({"VendorAddress", "PostalCode"});
    f.country = childPathValue({"VendorAddress", "Country"});
    return f;
}

void TFXMLVendorAddRq::executeWithAccountsInterface(TFWageloopAccountsInterface& w, TFXMLElement*) {
    Progress progress(w, childElements().count());
    for (const ElementPtr& e : childElements())
        if (const auto* add = dynamic_cast<const TFXMLVendorAdd*>(e.get()))
            w.newVendor(add->fields());
}

// Turns a credit into a signed amount, so that debits and credits can go to the writer in one
// list: a credit of 250.00 comes back as -250.00. A missing amount stays missing, and an error
// value is passed on without being negated.
std::optional<BalType> TFXMLJournalCreditAdd::amount() const {
    std::optional<BalType> a = TFXMLJournalDebitCreditAdd::amount();
    if (a && !a->IsError())
        a = BalNegate(*a);
    return a;
}

int TFXMLCheckAdd::countOfExpenseLineAdds() const {
    return childElements().countMatchingNames(QStringLiteral("ExpenseLineAdd"));
}

// Counts matching children only, from 0 up to countOfExpenseLineAdds() - 1, so other elements
// between the lines do not shift n. The result is null when the element found is not an expense
// line.
TFXMLExpenseLineAdd* TFXMLCheckAdd::expenseLineAddAt(int n) const {
    return dynamic_cast<TFXMLExpenseLineAdd*>(
        childElements().findNthWithName(n, QStringLiteral("ExpenseLineAdd")));
}

// Splits the payee's full name into parts and joins them again with the first name in front. A
// check without a payee goes through as empty text.
QString TFXMLCheckAdd::payeeNameAsFirstMidInitialLast() const {
    const entries::TFEmployee::Parts parts =
        entries::TFEmployee::splitName(payeeEntityRefFullName().value_or(QString()), false);
    return entries::TFEmployee::joinFirst(parts.first, parts.middle, parts.last);
}

void TFXMLCheckAddRq::executeWithAccountsInterface(TFWageloopAccountsInterface& w, TFXMLElement*) {
    const std::vector<TFXMLElement*> checks = childrenNamed(QStringLiteral("CheckAdd"));
    Progress progress(w, int(checks.size()));
    for (TFXMLElement* e : checks) {
        const auto* check = dynamic_cast<const TFXMLCheckAdd*>(e);
        std::vector<const TFXMLExpenseLineAdd*> lines;
        // The test on check covers an element that is not a TFXMLCheckAdd: it collects no lines,
        // so the emptiness test below also keeps the null pointer from being dereferenced.
        for (int i = 0; check && i < check->countOfExpenseLineAdds(); ++i)
            lines.push_back(check->expenseLineAddAt(i));
        // A check without expense lines is left out.
        if (!lines.empty())
            w.newTransaction(*check, lines, false);
    }
}

// A journal entry has no account or payee of its own to offer, so both are taken from one line:
// the first debit line or, when there is none, the first credit line. An entry with neither gives
// null, and the two readers below then answer no value.
const TFXMLElement* TFXMLJournalEntryAdd::firstLine() const {
    if (const TFXMLElement* debit = childElementNamed(QStringLiteral("JournalDebitLine")))
        return debit;
    return childElementNamed(QStringLiteral("JournalCreditLine"));
}

Text TFXMLJournalEntryAdd::accountRefFullName() const {
    const TFXMLElement* line = firstLine();
    return line ? line->childPathValue({"AccountRef", "FullName"}) : std::nullopt;
}

Text TFXMLJournalEntryAdd::payeeEntityRefFullName() const {
    const TFXMLElement* line = firstLine();
    return line ? line->childPathValue({"EntityRef", "FullName"}) : std::nullopt;
}

// Journal entries go through the same newTransaction call as checks, with the last argument set to
// true. Unlike a check, an entry without lines is not dropped here but handed to the writer with
// an empty list.
void TFXMLJournalEntryAddRq::executeWithAccountsInterface(TFWageloopAccountsInterface& w, TFXMLElement*) {
    const std::vector<TFXMLElement*> entries = childrenNamed(QStringLiteral("JournalEntryAdd"));
    Progress progress(w, int(entries.size()));
    for (TFXMLElement* e : entries) {
        const auto* entry = dynamic_cast<const TFXMLJournalEntryAdd*>(e);
        if (!entry)
            continue;
        // Credit lines first, then debit lines, each in document order.
        std::vector<const TFXMLExpenseLineAdd*> lines;
        // One pass over the children for each kind gives the grouping: lines in the order debit A,
        // credit B, debit C, credit D reach the writer as B, D, A, C. The entry keeps ownership of
        // the lines; the list holds borrowed pointers for the one call.
        for (const char* kind : {"JournalCreditLine", "JournalDebitLine"})
            for (const ElementPtr& line : entry->childElements())
                if (line->elementName() == QLatin1String(kind))
                    if (const auto* l = dynamic_cast<const TFXMLExpenseLineAdd*>(line.get()))
                        lines.push_back(l);
        w.newTransaction(*entry, lines, true);
    }
}

} // namespace payrollxml
