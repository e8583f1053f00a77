/*
 * Reads the open company's accounts and classes for a payroll exchange and writes the accounts,
 * classes, vendors, employees, checks and journal entries that come back. A new list entry is
 * first looked up by name, and one already there is left as it is; otherwise the record is built,
 * its texts are cut to their limits, and saveNew stores it in its own transaction. Checks and
 * journal entries name their account, classes and payee by full name, so those entries must be in
 * the lists before newTransaction runs. Failures to save or record go to refuse and the call
 * returns, so one bad item does not undo entries stored earlier.
 */
#include "sdk/PayrollCompanyWriter.h"

#include "core/base/AlertSounds.h"
#include "core/base/AppServices.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "core/base/Progress.h"
#include "core/base/StringExt.h"
#include "core/values/DateText.h"
#include "entries/NameKinds.h"
#include "lists/engine/EdList.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListMerge.h"
#include "lists/engine/EdListQualified.h"
#include "lists/engine/EdListStore.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/EdListAccnt.h"
#include "lists/kinds/EdListName.h"
#include "lists/kinds/NameHooks.h"
#include "objects/AddressParser.h"
#include "records/AccountRecords.h"
#include "records/ListRecords.h"
#include "records/PayrollDefaults.h"
#include "transactions/engine/CheckAddress.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransType.h"
#include "transactions/engine/TransValidate.h"
#include "users/UsersMgr.h"

#include <QRegularExpression>

namespace payrollxml {

namespace {

QString loc(const char* key) {
    return AppServices::localizedString(QString::fromLatin1(key));
}

// Type names compared without case, spaces or hyphens.
QString typeKey(const QString& text) {
    // For example "Other-Current Asset" and "other current asset" both become "othercurrentasset".
    // The result is only for comparing, not for display.
    QString out;
    for (const QChar c : text)
        if (!c.isSpace() && c != QLatin1Char('-'))
            out += c;
    return out.toCaseFolded();
}

// Absent and empty texts count as the same here; code that must tell them apart tests the optional
// itself, as newClass does with its name.
bool present(const Text& t) {
    return t && !t->isEmpty();
}

// A year-month-day date ("2026-12-15"); the null date otherwise.
DateType dayOf(const Text& text) {
    DateType day;
    // The pattern checks only the shape, four, two and two digits with nothing around them;
    // whether the month and day exist is left to StringToDate.
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (!text || !form.match(*text).hasMatch())
        return day;
    // A failed conversion returns a fresh DateType, so whatever StringToDate may have left in day
    // does not reach the caller.
    if (!StringToDate(day, text->toLatin1().constData(), true))
        return DateType();
    return day;
}

// Null when there is no list or when the record is not a Name; deleted records still come back, so
// callers test the deleted flag themselves.
const Name* nameAt(EdListType* list, int32_t rec) {
    return list ? dynamic_cast<const Name*>(list->GetElement(int16_t(rec))) : nullptr;
}

// Record number 0 means "none" in this code, so zero and negative numbers give null without asking
// the list. A record of another type gives null too, through the dynamic_cast.
template <class Record>
const Record* recordAt(EdListType* list, int16_t rec) {
    return list && rec > 0 ? dynamic_cast<const Record*>(list->GetElement(rec)) : nullptr;
}

// Commits one new entry under its full name in a store transaction of its own; its record number, 0
// when nothing was stored.
int16_t saveNew(EdListType* list, int16_t view, EdListItemHdrType& record, const QString& fullName,
                const std::function<bool(EdListConnection*, int16_t)>& alsoWrite = {}) {
    std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
    if (!c)
        return 0;
    c->beginTransaction();
    // The entry's number is needed before alsoWrite can run, because the extra record is stored
    // under it.
    int16_t rec = EdListSaveQualifiedName(c.get(), list, view, record, fullName);
    // The extra write shares the entry's transaction. When it fails, rec becomes 0 and
    // endTransaction is told the work failed, so an employee is not kept without the payroll
    // record.
    if (rec > 0 && alsoWrite && !alsoWrite(c.get(), rec))
        rec = 0;
    if (!c->endTransaction(rec > 0))
        return 0;
    return rec;
}

// The first character of a middle name, with or without its period.
QString initialOf(const Text& middle, bool period) {
    // "Marie" gives "M." with the period and "M" without; an absent or empty middle name gives an
    // empty string, with no lone period.
    if (!present(middle))
        return {};
    return QString(middle->front()) + (period ? QStringLiteral(".") : QString());
}

// An absent or empty value leaves the field as it was. The text is cut twice: for 25 characters
// first to 75 UTF-8 bytes, then to 25 QChars, so accented text is not shortened merely because its
// letters take more than one byte.
void setIf(QString& field, const Text& value, int maxChars) {
    if (present(value))
        field = StringExt::CutUtf8Bytes(*value, maxChars * 3).left(maxChars);
}

} // namespace

TFWageloopAccountsInterface::TFWageloopAccountsInterface() = default;

TFWageloopAccountsInterface::~TFWageloopAccountsInterface() {
    // Closes each progress display still open when the object goes away. The loop ends because
    // endWorking lowers working_ on each pass.
    while (working_ > 0)
        endWorking();
}

// ---- The chart of accounts

int TFWageloopAccountsInterface::getNumAccounts() const {
    return gpAccntList() ? EdListGetTot(gpAccntList(), 0, kEdListTotAll) : 0;
}

// Turns a position in the display order into a record number, which is what the other account
// methods take; 0 when there is no list or no such position.
int16_t TFWageloopAccountsInterface::listItemIndexFor(int position) const {
    const int16_t rec =
        gpAccntList() ? EdListIndexToItem(gpAccntList(), int16_t(position), kEdListDisplayIndex) : 0;
    return rec > 0 ? rec : int16_t(0);
}

// A deleted account reads as missing, so callers need only a null test.
const Accnt* TFWageloopAccountsInterface::readAccountRecord(int16_t item) const {
    const Accnt* a = recordAt<Accnt>(gpAccntList(), item);
    return a && !a->deleted ? a : nullptr;
}

BalType TFWageloopAccountsInterface::getAccountEndingBalanceAtItem(int16_t item) const {
    BalType balance = BalCreate(kBalPositive, 0, 0);
    if (gpAccntList())
        EdListGetEndingBal(balance, gpAccntList(), item, false);
    return balance;
}

// The sign is taken from the amount and put in front of the extracted parts. A negative amount
// with whole 12 and fraction 5 gives "-12.05"; without the padding to two digits it would read
// "-12.5".
QString TFWageloopAccountsInterface::balTypeAsDollarString(BalType amount) {
    uint32_t whole = 0, fraction = 0, limit = 0;
    BalKind kind{};
    ExtractBal(&amount, &whole, &fraction, &limit, &kind);
    return (amount.IsNegative() ? QStringLiteral("-") : QString()) + QString::number(whole) +
           QLatin1Char('.') + QStringLiteral("%1").arg(fraction, 2, 10, QLatin1Char('0'));
}

std::optional<int16_t> TFWageloopAccountsInterface::findAccountType(const QString& text) {
    const QString wanted = typeKey(text);
    if (wanted.isEmpty())
        return std::nullopt;
    // Type codes run from 0 to 15. Each is compared with two spellings, the indexed string and
    // AccountTypeName, and the lowest matching code wins.
    for (int16_t t = 0; t < 16; ++t)
        if (typeKey(GetIndNSString(1250, uint16_t(t))) == wanted || typeKey(AccountTypeName(t)) == wanted)
            return t;
    return std::nullopt;
}

// ---- The class list

int TFWageloopAccountsInterface::getNumClasses() const {
    // Counts active classes only, so the result can be smaller than classItemCount. Item numbers
    // have gaps where classes are deleted or hidden; use classItemCount, not this count, as the
    // bound when walking the items.
    int n = 0;
    for (int16_t item = 1; item <= classItemCount(); ++item)
        n += claxsIsActiveAt(item) ? 1 : 0;
    return n;
}

// The highest item number, not a count of live classes. Item 0 holds no class, hence the minus
// one: a list of 8 elements has items 1 to 7. The cap keeps the value inside int16_t.
int16_t TFWageloopAccountsInterface::classItemCount() const {
    EdListType* list = EdListTypeToList(kClassesListID);
    return list ? int16_t(std::min<int32_t>(list->GetElementsSize() - 1, 32767)) : int16_t(0);
}

// Hidden classes count as inactive along with deleted ones. The level, name and full name getters
// all ask this first, so those classes give 0 or no text there.
bool TFWageloopAccountsInterface::claxsIsActiveAt(int16_t item) const {
    const Proj* p = recordAt<Proj>(EdListTypeToList(kClassesListID), item);
    return p && !p->deleted && !p->isHidden;
}

int TFWageloopAccountsInterface::claxsSubLevelAt(int16_t item) const {
    // The dereference relies on claxsIsActiveAt having just found the same record; without that
    // test recordAt could return null here.
    return claxsIsActiveAt(item) ? recordAt<Proj>(EdListTypeToList(kClassesListID), item)->subLevel : 0;
}

Text TFWageloopAccountsInterface::claxsNameAt(int16_t item) const {
    if (!claxsIsActiveAt(item))
        return std::nullopt;
    return EdListGetNSString(EdListTypeToList(kClassesListID), item);
}

Text TFWageloopAccountsInterface::claxsFullNameAt(int16_t item) const {
    if (!claxsIsActiveAt(item))
        return std::nullopt;
    EdListType* list = EdListTypeToList(kClassesListID);
    QString full = EdListGetNSString(list, item);
    const Proj* at = recordAt<Proj>(list, item);
    // Climbs from the class to the top, putting each parent's name in front: "Rent" under "West"
    // becomes "West:Rent". The step limit ends the climb if the parent links ever form a circle,
    // and a parent that cannot be read ends it too. Only the starting class has to be active; a
    // hidden parent still gives its name.
    for (int steps = 0; at && at->parent > 0 && steps < classItemCount(); ++steps) {
        const int16_t parent = at->parent;
        at = recordAt<Proj>(list, parent);
        if (at)
            full = EdListGetNSString(list, parent) + QLatin1Char(':') + full;
    }
    return full;
}

// Compares the rebuilt full path without case, so "west:rent" finds "West:Rent" but "Rent" alone
// does not. Not found is -1, not 0; callers test for a number above 0.
int16_t TFWageloopAccountsInterface::findClassRef(const QString& fullName) const {
    for (int16_t item = 1; item <= classItemCount(); ++item)
        if (const Text full = claxsFullNameAt(item);
            full && full->compare(fullName, Qt::CaseInsensitive) == 0)
            return item;
    return -1;
}

void TFWageloopAccountsInterface::doWorking(int count) {
    DoWorking(count + 1, 9, loc("WS_EXPORT"));
    // Counts the open displays, so that endWorking and the destructor can match each DoWorking
    // with one EndWorking.
    ++working_;
}

void TFWageloopAccountsInterface::endWorking() {
    // A call with nothing open does nothing, which keeps EndWorking from being called more often
    // than DoWorking.
    if (working_ > 0) {
        --working_;
        EndWorking();
    }
}

// ---- Accounts and classes

void TFWageloopAccountsInterface::newAccount(const Text& name, const Text& type, const Text& desc) {
    if (!present(name))
        return;
    // Parent 0 means top level, and the full name is then just the name.
    newAccountUnder(*name, type, desc, 0, *name);
}

void TFWageloopAccountsInterface::newAccount(const Text& name, const Text& type, const Text& desc,
                                             const QString& parents) {
    if (!present(name))
        return;
    if (parents.isEmpty()) {
        newAccountUnder(*name, type, desc, 0, *name);
        return;
    }
    // The parent account must already exist: it is not created here, unlike a class's missing
    // parents. Requests therefore have to bring parents before their children.
    const int16_t parent = gpAccntList() ? EdListFullPath2ItemID(gpAccntList(), parents, 0) : int16_t(0);
    if (parent <= 0) {
        refuse(loc("Account \"%1\": its parent \"%2\" is missing.").arg(*name, parents));
        return;
    }
    newAccountUnder(*name, type, desc, parent, parents + QLatin1Char(':') + *name);
}

void TFWageloopAccountsInterface::newAccountUnder(const QString& name, const Text& type, const Text& desc,
                                                  int16_t parent, const QString& fullName) {
    AccntsEdList* list = gpAccntList();
    // An account already at this full name ends the call without a report, so sending the same
    // request twice adds nothing and changes nothing.
    if (!list || EdListFullPath2ItemID(list, fullName, 0) > 0)
        return;
    // An account of no known type would be one the books cannot post to: left out and reported.
    const std::optional<int16_t> kind = findAccountType(type.value_or(QString()));
    if (!kind) {
        refuse(loc("Account \"%1\": the type \"%2\" is not an account type.")
                   .arg(fullName, type.value_or(QString())));
        return;
    }
    Accnt a;
    a.isPayrollAccount = true;
    a.name = StringExt::CutUtf8Bytes(name, 31);
    if (present(desc))
        a.desc = StringExt::CutUtf8Bytes(*desc, 29);
    a.type = *kind;
    // The level follows the parent's: under a parent at level 1 the new account gets level 2. A
    // top-level account keeps the record's default.
    if (parent > 0) {
        a.parent = parent;
        if (const Accnt* p = readAccountRecord(parent))
            a.subLevel = uint8_t(p->subLevel + 1);
    }
    if (saveNew(list, 0, a, fullName) <= 0)
        refuse(loc("Account \"%1\" could not be saved.").arg(fullName));
}

void TFWageloopAccountsInterface::newClass(const Text& name, bool, const Text& parentName) {
    if (!name)
        return;
    // Parent "West" and name "Rent" give "West:Rent". An empty name adds no colon, so the path is
    // the parent alone; an absent name has already ended the call.
    QString path = parentName.value_or(QString());
    if (present(parentName) && !name->isEmpty())
        path += QLatin1Char(':');
    // Cut before the lookup, so that findClassRef is asked for the same path that would be saved.
    path = StringExt::CutUtf8Bytes(path + *name, 255);
    if (path.isEmpty() || findClassRef(path) > 0)
        return;
    EdListType* list = EdListTypeToList(kClassesListID);
    if (!list)
        return;
    // Added under its colon path, the missing parents with it; a new class is always active.
    Proj p;
    // The record's own name is only the last part of the path; the parents are carried by the path
    // given to saveNew.
    p.name = StringExt::CutUtf8Bytes(EdListGetUnqualifiedName(path), 31);
    if (saveNew(list, 0, p, path) <= 0)
        refuse(loc("Class \"%1\" could not be saved.").arg(path));
}

// ---- Vendors and employees

bool TFWageloopAccountsInterface::vendorExistsNamed(const QString& name) const {
    return entries::FindEntryByName(kNamesListID, int16_t(kNameVendor + 1), name) > 0;
}

void TFWageloopAccountsInterface::newVendor(const PersonFields& v) {
    // The full name is required because the entry is stored under it. An existing vendor is not
    // updated from the request.
    if (!present(v.fullName) || vendorExistsNamed(*v.fullName))
        return;
    Name n(kNameVendor);
    setIf(n.first, v.firstName, 25);
    n.mi = initialOf(v.middleName, true);
    setIf(n.last, v.lastName, 25);
    n.name = StringExt::CutUtf8Bytes(*v.fullName, 41);
    setIf(n.taxID, v.taxID, 15);
    setIf(n.email, v.email, 200);
    // A vendor's address block starts with its name; the request's lines follow.
    n.street1[0] = n.name;
    setIf(n.street2[0], v.addr1, 41);
    setIf(n.street3[0], v.addr2, 41);
    setIf(n.street4[0], v.addr3, 41);
    setIf(n.city[0], v.city, 31);
    setIf(n.region[0], v.state, 21);
    setIf(n.country[0], v.country, 31);
    setIf(n.postalCode[0], v.postalCode, 13);
    saveName(n, int16_t(kNameVendor + 1), n.name, std::nullopt);
}

int16_t TFWageloopAccountsInterface::findFullNameForWageloop(const QString& name) {
    EdListType* list = EdListTypeToList(kNamesListID);
    // Scans the names in record order and returns the first live employee whose joined first name,
    // initial and last name equal the text, ignoring case. An empty name finds no one and gives 0.
    for (int32_t rec = 1; list && !name.isEmpty() && rec < list->GetElementsSize(); ++rec) {
        const Name* n = nameAt(list, rec);
        if (n && !n->deleted && n->type == kNameEmployee &&
            entries::TFEmployee::joinFirstWithPeriod(n->first, n->mi, n->last)
                    .compare(name, Qt::CaseInsensitive) == 0)
            return int16_t(rec);
    }
    return 0;
}

bool TFWageloopAccountsInterface::employeeExistsNamed(const Text& full, const Text& first, const Text& middle,
                                                      const Text& last) const {
    // Two tests in turn: the full name against the joined names, then the separate parts. The
    // second still finds an employee when the request writes the full name in another way.
    if (present(full) && findFullNameForWageloop(*full) > 0)
        return true;
    EdListType* list = EdListTypeToList(kNamesListID);
    const QString initial = initialOf(middle, false);
    for (int32_t rec = 1; list && rec < list->GetElementsSize(); ++rec) {
        const Name* n = nameAt(list, rec);
        if (!n || n->deleted || n->type != kNameEmployee)
            continue;
        // Only the first character of the stored initial is compared, so "M" and "M." are equal.
        // An absent part of the request counts as empty and matches only an empty field.
        if (n->first.compare(first.value_or(QString()), Qt::CaseInsensitive) == 0 &&
            n->mi.left(1).compare(initial, Qt::CaseInsensitive) == 0 &&
            n->last.compare(last.value_or(QString()), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void TFWageloopAccountsInterface::newEmployee(const PersonFields& e) {
    if (!present(e.fullName) || employeeExistsNamed(e.fullName, e.firstName, e.middleName, e.lastName))
        return;
    Name n(kNameEmployee);
    setIf(n.first, e.firstName, 25);
    // Stored without a period, unlike a vendor's initial.
    n.mi = initialOf(e.middleName, false);
    setIf(n.last, e.lastName, 25);
    n.name = StringExt::CutUtf8Bytes(*e.fullName, 41);
    setIf(n.taxID, e.taxID, 15);
    setIf(n.email, e.email, 200);
    setIf(n.street1[0], e.addr1, 41);
    setIf(n.street2[0], e.addr2, 41);
    setIf(n.city[0], e.city, 31);
    setIf(n.region[0], e.state, 21);
    setIf(n.postalCode[0], e.postalCode, 13);
    saveName(n, int16_t(kNameEmployee + 1), n.name, e.hiredDate);
}

bool TFWageloopAccountsInterface::saveName(Name& n, int16_t view, const QString& fullName,
                                           const Text& hiredDate) {
    EdListType* list = EdListTypeToList(kNamesListID);
    if (!list)
        return false;
    const int16_t state = objects::GetStateTypeFromString(n.region[0]);
    // The address block is composed from the separate fields, so these must be filled before
    // saveName is called. The region goes in both as a state code and as its text.
    n.addr = objects::ComposeAddrBlockFromAddrFields(
        QString(), QString(), QString(), QString(), QString(), n.street1[0], n.street2[0], n.street3[0],
        n.street4[0], n.city[0], state, n.postalCode[0], n.country[0], QString(), n.region[0]);
    QString path = fullName;
    // A colon separates levels in a qualified name. With the replacement "Lee: Sons" is saved as
    // the single entry "Lee; Sons" and not as "Sons" under a parent "Lee".
    path.replace(QLatin1Char(':'), QLatin1Char(';'));
    // Stays empty for a vendor, and saveNew then skips the extra write. For an employee it runs
    // inside saveNew before that returns, so holding hiredDate by reference is enough.
    std::function<bool(EdListConnection*, int16_t)> payroll;
    if (n.type == kNameEmployee) {
        payroll = [&hiredDate](EdListConnection* c, int16_t rec) {
            TFPEmpType p;
            // A missing or malformed hire date becomes the null date and does not stop the
            // employee from being saved.
            p.hireDate = dayOf(hiredDate);
            return NameWritePayroll(c, p, rec);
        };
    }
    if (saveNew(list, view, n, path, payroll) > 0)
        return true;
    refuse(loc("\"%1\" could not be saved.").arg(fullName));
    return false;
}

// ---- Checks and journal entries

namespace {

QString transactionLabel(const TFXMLCheckAdd& e, bool journal) {
    const QString payee = e.payeeEntityRefFullName().value_or(QString());
    const QString ref = e.refNumber().value_or(QString());
    if (journal)
        return ref.isEmpty() ? loc("A journal entry") : loc("Journal entry %1").arg(ref);
    // With number 1042 and payee Ann Lee the label reads "Check 1042 to Ann Lee". Passing both
    // texts in one arg call keeps a "%1" inside the first from being filled with the second.
    if (!payee.isEmpty())
        return ref.isEmpty() ? loc("The check to %1").arg(payee) : loc("Check %1 to %2").arg(ref, payee);
    return ref.isEmpty() ? loc("A check") : loc("Check %1").arg(ref);
}

int16_t payeeOf(const TFXMLCheckAdd& e) {
    const QString full = e.payeeEntityRefFullName().value_or(QString());
    // Employees are searched only when the request gives the payee's name in parts, and they then
    // come before vendors of the same name. No match gives 0, and the transaction goes on without
    // a payee.
    if (!e.payeeNameAsFirstMidInitialLast().isEmpty())
        if (const int16_t employee = TFWageloopAccountsInterface::findFullNameForWageloop(full); employee > 0)
            return employee;
    if (!full.isEmpty())
        if (const int16_t vendor = entries::FindEntryByName(kNamesListID, int16_t(kNameVendor + 1), full);
            vendor > 0)
            return vendor;
    return 0;
}

} // namespace

void TFWageloopAccountsInterface::newTransaction(const TFXMLCheckAdd& e,
                                                 const std::vector<const TFXMLExpenseLineAdd*>& lines,
                                                 bool journal) {
    const QString label = transactionLabel(e, journal);
    const int16_t payee = payeeOf(e);
    const Text accountName = e.accountRefFullName();
    AccntsEdList* accounts = gpAccntList();
    // An absent account name and an unknown one both give 0 and end in the same refusal, before
    // any edit is started.
    const int16_t account =
        accounts && present(accountName) ? EdListFullPath2ItemID(accounts, *accountName, 0) : int16_t(0);
    if (account <= 0) {
        TFStandardCautionAlert(loc("Cannot enter transaction"),
                               loc("Can't find account '%1'").arg(accountName.value_or(QString())))
            .DoDialog();
        refuse(loc("%1: its account is missing.").arg(label));
        return;
    }
    const Accnt* a = readAccountRecord(account);
    // The type must be one of the codes 0 to 15, the same range findAccountType gives out. An
    // account that cannot be read is shown with type -1 in the message.
    if (!a || a->type < 0 || a->type >= 16) {
        TFStandardCautionAlert(
            loc("Cannot enter transaction on improper account type"),
            loc("Account '%1' has type '%2'").arg(*accountName, AccountTypeName(a ? a->type : -1)))
            .DoDialog();
        refuse(loc("%1: its account cannot take it.").arg(label));
        return;
    }
    // Nothing is stored until RecordTrans at the end; the returns before it simply drop the edit.
    // The access pointer is obtained from this connection, so c has to live as long as access is
    // used.
    std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
    store::TFCoreDataAccess* access = c ? EdListStoreAccess(c.get()) : nullptr;
    std::unique_ptr<TEditType> edit = NewTEditType();
    if (!access || !edit) {
        refuse(loc("%1 was not recorded.").arg(label));
        return;
    }
    edit->recMode = 0;
    edit->view = edit->oldView = int16_t(journal ? 8 : 3);
    if (!FillTEditBuffer(*access, 0, *edit, 0, false) || !edit->newT ||
        !edit->newT->SetTotTargets(int16_t(lines.size()))) {
        refuse(loc("%1 was not recorded.").arg(label));
        return;
    }
    edit->availChecked = true;
    edit->changed = true;
    TransType& t = *edit->newT;
    // Target 0 is the source side, the account the transaction is drawn on. Request line k goes
    // into target k + 1, so three lines fill targets 1 to 3.
    Target& l0 = t.targs[0];
    l0.isSource = true;
    l0.toPrint = e.isToBePrinted();
    l0.accnt = account;
    l0.name = payee;
    l0.cleared = 0;
    l0.amount = BalCreate(kBalPositive, 0, 0);
    l0.thisTarg = l0.nextTarg = 0;
    CheckFillAddr(*edit, payee > 0 ? nameAt(EdListTypeToList(kNamesListID), payee) : nullptr);
    // Without a date in the request, t.date keeps what FillTEditBuffer left there. It must be
    // settled before the loop, since the source and every line copy it.
    if (const Text date = e.txnDate(); present(date))
        t.date = dayOf(date);
    l0.date = t.date;
    if (const Text memo = e.memo(); present(memo))
        l0.memo = StringExt::CutUtf8Bytes(*memo, 99);
    for (size_t k = 0; k < lines.size(); ++k) {
        const TFXMLExpenseLineAdd& in = *lines[k];
        Target& l = t.targs[k + 1];
        l.thisTarg = l.nextTarg = 0;
        l.date = t.date;
        const Text lineAccount = in.accountRefFullName();
        // An unknown account leaves the line without one; the validation refuses it when it has an amount.
        const int16_t item =
            present(lineAccount) ? EdListFullPath2ItemID(accounts, *lineAccount, 0) : int16_t(0);
        l.accnt = item > 0 ? item : int16_t(0);
        const std::optional<BalType> amount = in.amount();
        // One amount that cannot be read refuses the whole transaction, as leaving out a single
        // line would change its total. An absent amount counts as zero.
        if (amount && amount->IsError()) {
            refuse(loc("%1: an amount is not a number.").arg(label));
            return;
        }
        l.amount = amount.value_or(BalCreate(kBalPositive, 0, 0));
        // The source starts at zero and takes the opposite of each line, which keeps the
        // transaction balanced: lines of 100.00 and 25.50 leave -125.50 on the source.
        l0.amount = BalSubtract(l0.amount, l.amount);
        if (const Text memo = in.memo(); present(memo))
            l.memo = StringExt::CutUtf8Bytes(*memo, 99);
        const Text clas = in.classRefFullName();
        const int16_t classItem = present(clas) ? findClassRef(*clas) : int16_t(-1);
        // An unknown class does not refuse the transaction: the -1 from findClassRef becomes 0 and
        // the line is entered without a class.
        l.clas = classItem > 0 ? classItem : int16_t(0);
    }
    if (const Text ref = e.refNumber(); present(ref))
        l0.document = StringExt::CutUtf8Bytes(*ref, 11);
    // The lower bound keeps a negative lastTarg from wrapping when made unsigned: -1 would turn
    // into 65535.
    t.numAccntTargs = uint16_t(std::max<int16_t>(t.lastTarg, 0));
    const QDate day = DateToQDate(t.date);
    // The order matters: validation first, then the password check for the transaction's own day,
    // and RecordTrans only when both pass. Whichever step fails, the same refusal is given.
    if (!ValidateTrans(*access, *edit, true) || !PasswordTransAvailable(7, 0, day, day) ||
        RecordTrans(*access, *edit, true) <= 0)
        refuse(loc("%1 was not recorded.").arg(label));
}

} // namespace payrollxml
