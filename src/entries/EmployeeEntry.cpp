/*
 * Implements employee and other-name entries: pay item rows, initials, person names, checks,
 * merging and saving. The payroll record stores the salary apart from the hourly rows, but the
 * window edits it as the first of them, so loading adds that row and saving takes it out again on
 * a copy. Both save overrides write the name before the payroll, on the same connection, and stop
 * at the first failure. The form arguments and settings services are shared through setters and
 * getters over function-local statics.
 */
#include "entries/NameKinds.h"

#include "entries/EdListItemEditWindow.h"
#include "lists/engine/EdList.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListStore.h"
#include "lists/engine/EdListTypes.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/EdListName.h"
#include "lists/kinds/NEdit.h"
#include "lists/kinds/NameHooks.h"
#include "lists/kinds/NameParse.h"
#include "objects/TFName.h"
#include "prefs/Prefs.h"
#include "records/AccountRecords.h"
#include "records/ListTextLimits.h"

#include <QCoreApplication>

#include <algorithm>

namespace entries {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("TFEmployee", text);
}

// Inclusive limit: 41 characters pass and 42 fail, as the error text says.
constexpr qsizetype kLongestEmployeeName = 41;
constexpr int kLastInitialsSuffix = 8;

// Also null when the element is not a Name, so callers test the result before using it.
const Name* nameAt(EdListType* list, int16_t rec) {
    return list ? dynamic_cast<const Name*>(list->GetElement(rec)) : nullptr;
}

} // namespace

namespace {
// A function-local static is built on first use, so a setter may run during start-up whatever the
// order of other initialisation.
PayItemsFormArgs& payItemsFormArgs() {
    static PayItemsFormArgs args;
    return args;
}

// A row that names a pay item is kept even with a zero amount. An unset limit and a limit of zero
// count alike.
bool blankRow(const TFEmpPayItem& row) {
    return row.payItem == 0 && IsZero(row.amount) && (row.limit.IsEmpty() || IsZero(row.limit));
}

// Closes the gaps in place and keeps the order: A, blank, B with a count of 3 becomes A, B with a
// count of 2, and the third slot is reset. The test against N keeps a too large count inside the
// array.
template <size_t N>
void dropBlank(TFEmpPayItem (&rows)[N], int16_t& count) {
    int16_t kept = 0;
    for (int16_t k = 0; k < count && k < int16_t(N); ++k)
        if (!blankRow(rows[k]))
            rows[kept++] = rows[k];
    for (int16_t k = kept; k < count && k < int16_t(N); ++k)
        rows[k] = TFEmpPayItem();
    count = kept;
}
} // namespace

void SetPayItemsFormArgs(PayItemsFormArgs args) {
    payItemsFormArgs() = std::move(args);
}

const PayItemsFormArgs& GetPayItemsFormArgs() {
    return payItemsFormArgs();
}

namespace {
EmpSettingsServices& empSettingsServices() {
    static EmpSettingsServices services;
    return services;
}
} // namespace

void SetEmpSettingsServices(EmpSettingsServices services) {
    empSettingsServices() = std::move(services);
}

const EmpSettingsServices& GetEmpSettingsServices() {
    return empSettingsServices();
}

namespace {
// Answers 0 when no service is installed; both callers take 0 or less as no salary item and leave
// the payroll untouched.
int16_t salaryItem() {
    const auto& find = GetEmpSettingsServices().salaryItem;
    return find ? find() : int16_t(0);
}
} // namespace

void ShowSalaryAsPayItemRow(TFPEmpType& p) {
    const int16_t salary = salaryItem();
    const int16_t count = std::clamp<int16_t>(p.numHourlyPayItems, 0, 8);
    if (salary <= 0 || p.salary.IsEmpty() || IsZero(p.salary) || count >= 8)
        return;
    // Shifting from the end copies each row before it is overwritten. With two rows they move to
    // slots 1 and 2, the salary takes slot 0 and the count becomes 3. Since count is below 8 here,
    // the highest slot written is 7.
    for (int16_t k = count; k > 0; --k)
        p.hourlyPayItems[k] = p.hourlyPayItems[k - 1];
    p.hourlyPayItems[0] = TFEmpPayItem{salary, p.salary, BalType()};
    p.numHourlyPayItems = int16_t(count + 1);
}

void TakeSalaryFromPayItemRows(TFPEmpType& p) {
    const int16_t salary = salaryItem();
    if (salary <= 0)
        return;
    // Starts from zero, so rows without the salary item give a zero salary.
    p.salary = BalCreate(kBalPositive, 0, 0);
    int16_t kept = 0;
    const int16_t count = std::clamp<int16_t>(p.numHourlyPayItems, 0, 8);
    for (int16_t k = 0; k < count; ++k) {
        // Every row with the salary item is taken out; if there are several, the last amount
        // counts, without its sign. The other rows close up in order.
        if (p.hourlyPayItems[k].payItem == salary)
            p.salary = BalAbs(p.hourlyPayItems[k].amount);
        else
            p.hourlyPayItems[kept++] = p.hourlyPayItems[k];
    }
    for (int16_t k = kept; k < count; ++k)
        p.hourlyPayItems[k] = TFEmpPayItem();
    p.numHourlyPayItems = kept;
}

void DropBlankPayItemRows(TFPEmpType& payroll) {
    dropBlank(payroll.hourlyPayItems, payroll.numHourlyPayItems);
    dropBlank(payroll.customPayItems, payroll.numCustomPayItems);
}

// Blank parts are skipped and the case is kept: "jo", " " and "Dean" give "jD".
QString InitialsOf(const QString& first, const QString& middle, const QString& last) {
    QString out;
    for (const QString& part : {first, middle, last})
        if (!part.trimmed().isEmpty())
            out += part.trimmed().front();
    return out;
}

// `taken` must hold upper-case initials, as EmployeeInitials returns them. With "JAD" taken it
// tries "JD", then "JD2" to "JD8". If all are used, the original comes back although it is taken,
// and validate() reports the clash.
QString UniqueInitials(const QString& initials, const QSet<QString>& taken) {
    if (!taken.contains(initials.toUpper()))
        return initials;
    const QString shortForm = initials.size() > 2 ? QString(initials[0]) + initials[2] : initials;
    if (!taken.contains(shortForm.toUpper()))
        return shortForm;
    for (int n = 2; n <= kLastInitialsSuffix; ++n) {
        const QString candidate = shortForm + QString::number(n);
        if (!taken.contains(candidate.toUpper()))
            return candidate;
    }
    return initials;
}

// Collects the initials of employees (type 2) that are not deleted, upper-cased for comparison
// without case. `except` leaves out the entry being edited; a new entry's -1 matches no record, so
// nobody is left out.
QSet<QString> EmployeeInitials(int16_t except) {
    QSet<QString> out;
    EdListType* list = EdListTypeToList(kNamesListID);
    for (int16_t rec = 1; list && rec < list->GetElementsSize(); ++rec) {
        const Name* n = nameAt(list, rec);
        if (rec != except && n && n->type == 2 && !n->deleted && !n->initials.isEmpty())
            out.insert(n->initials.toUpper());
    }
    return out;
}

// ---- Names joined and split
// -----------------------------------------------------------------------------------------------

QString TFEmployee::joinFirst(const QString& first, const QString& middle, const QString& last) {
    // The middle name appears only behind a first name: "", "Q", "Dean" gives "Dean".
    QString out = first;
    if (!first.isEmpty() && !middle.isEmpty())
        out += u' ' + middle;
    if (!last.isEmpty()) {
        if (!out.isEmpty())
            out += u' ';
        out += last;
    }
    return out;
}

QString TFEmployee::joinFirstWithPeriod(const QString& first, const QString& middle, const QString& last) {
    // The empty test comes first because front() needs at least one character; "Quinn" becomes
    // "Q.".
    return joinFirst(first, middle.isEmpty() ? QString() : QString(middle.front()) + u'.', last);
}

// Without keepMiddle the middle name is cut to its first character, with no period added.
TFEmployee::Parts TFEmployee::splitName(const QString& full, bool keepMiddle) {
    Parts p;
    NameSplit(full, &p.first, &p.middle, &p.last);
    if (!keepMiddle && p.middle.size() > 1)
        p.middle.truncate(1);
    return p;
}

QString TFEmployee::getFullNameForDisplay() const {
    const Name* n = name_();
    return n ? JoinPersonName(n->first, n->mi, n->last) : QString();
}

QString TFEmployee::getFullNameForWageloop() const {
    const Name* n = name_();
    return n ? joinFirstWithPeriod(n->first, n->mi, n->last) : QString();
}

// ---- Payroll record and initials
// ------------------------------------------------------------------------------------------

void TFEmployee::initPayrollData(EdListConnection* connection) {
    m_payroll = TFPEmpType();
    // A new employee starts from the company's employee defaults.
    if (itemID() > 0)
        NameReadPayroll(connection, itemID(), m_payroll);
    else
        TFPFillFromEmpTemplate(m_payroll);
    // Runs for stored and new employees alike, so from here on m_payroll is in the window's form
    // and save() has to convert it back.
    ShowSalaryAsPayItemRow(m_payroll);
}

// Replaces initials already present. The set should leave out this entry, or its own initials
// would count as used.
void TFEmployee::setUniqueInitialsUsingSet(const QSet<QString>& taken) {
    if (Name* n = name_())
        n->initials = UniqueInitials(InitialsOf(n->first, n->mi, n->last), taken);
}

// Answers the record number of another employee with these initials, ignoring case, or 0 when they
// are free or blank.
int16_t TFEmployee::employeeWithInitials(const QString& initials) const {
    const QString wanted = initials.trimmed().toUpper();
    EdListType* list = EdListTypeToList(kNamesListID);
    for (int16_t rec = 1; list && !wanted.isEmpty() && rec < list->GetElementsSize(); ++rec) {
        const Name* n = nameAt(list, rec);
        if (rec != itemID() && n && n->type == 2 && !n->deleted && n->initials.toUpper() == wanted)
            return rec;
    }
    return 0;
}

// ---- Checks, merging and saving
// -------------------------------------------------------------------------------------------

bool TFEmployee::validate(QVariantMap& errors) {
    // Each check returns at its first failure, so at most one of the errors below is added. The
    // message is the key and the code its value, which JoinErrorsByCode sorts by.
    if (!NameEditEntry::validate(errors))
        return false;
    Name* n = name_();
    if (getFullNameForDisplay().size() > kLongestEmployeeName) {
        errors.insert(tr("An employee's name must be shorter than 42 characters."), -10969);
        return false;
    }
    if (n->initials.trimmed().isEmpty()) {
        errors.insert(tr("An employee's initials cannot be blank."), -10890);
        return false;
    }
    if (n->initials.size() > listlimits::kNameInitials) {
        errors.insert(
            tr("An employee's initials can be at most %1 characters.").arg(listlimits::kNameInitials),
            -10891);
        return false;
    }
    if (const int16_t other = employeeWithInitials(n->initials)) {
        const Name* o = nameAt(getEdList(), other);
        errors.insert(tr("The initials %1 are already used by %2.").arg(n->initials, o ? o->name : QString()),
                      -10880);
        return false;
    }
    const Prefs* prefs = PrefGetPref();
    // The name is rebuilt from its parts only after all checks have passed; a blank result leaves
    // the old name in place.
    const QString merged = NameMerge(n->first, n->mi, n->last, prefs && prefs->sortEmpByLastName());
    if (!merged.trimmed().isEmpty())
        n->name = merged;
    return true;
}

// False for an entry not yet stored and when no hook is installed.
bool TFEmployee::hasPayChecks() const {
    const auto& ask = NameHooks().hasPayChecksAnyYear;
    if (!ask || itemID() <= 0)
        return false;
    // The edit window's connection; a fresh one without a window.
    const auto window = std::dynamic_pointer_cast<EdListItemEditWindowController>(editWindowController());
    if (window && window->connection())
        return ask(window->connection(), itemID());
    EdListDocumentStore* store = EdListCurrentStore();
    // `own` keeps the fresh connection alive until the hook has answered; without a store the hook
    // gets a null connection.
    std::unique_ptr<EdListConnection> own = store ? store->newEditConnection() : nullptr;
    return ask(own.get(), itemID());
}

bool TFEmployee::isNameMergeable() const {
    // The type is tested first, so the pay check question is asked only for employees.
    if (getIsNew() || (nameType() == 2 && hasPayChecks()))
        return false;
    return NameEditEntry::isNameMergeable();
}

bool TFEmployee::isMergeCandidate(QVariantMap& errors) {
    if (nameType() == 2 && hasPayChecks()) {
        errors.insert(tr("An employee who has been paid cannot be merged."), -10378);
        return false;
    }
    const Name* n = name_();
    // On success the map carries the record to merge with instead of an error; -1 stands for an
    // entry without a name record.
    errors.insert(kMergeCandidateKey, n ? validateNotDuplicateName(n->name.trimmed()) : int16_t(-1));
    return true;
}

bool TFEmployee::save(EdListConnection* connection) {
    // While inNameSave() is true only the base's save runs, and the payroll steps are skipped.
    if (inNameSave())
        return NameEditEntry::save(connection);
    // The name goes first because the payroll is written under itemID(), which for a new entry is
    // no usable record number until the name is stored.
    if (!NameEditEntry::save(connection))
        return false;
    DropBlankPayItemRows(m_payroll);
    if (!m_hasPayroll)
        return true;
    // The salary row is taken out of a copy, so m_payroll keeps the form the window shows.
    TFPEmpType stored = m_payroll;
    TakeSalaryFromPayItemRows(stored);
    return NameWritePayroll(connection, stored, itemID());
}

// ---- Other names
// ----------------------------------------------------------------------------------------------------

std::vector<TFPayee::OrderedPayee> TFPayee::orderedPayees() {
    std::vector<OrderedPayee> out;
    NamesEdList* list = gpNameList();
    if (!list)
        return out;
    // The view number is the name type plus one.
    const int16_t view = int16_t(kNameOther + 1);
    const int16_t count = EdListViewSize(list, view);
    out.reserve(size_t(std::max<int16_t>(count, 0)));
    // Positions count from 1. Each one is turned into an index and then into a record number, so
    // the result follows the view's display order; positions without a record are skipped.
    for (int16_t n = 1; n <= count; ++n) {
        const int16_t recNum =
            EdListIndexToItem(list, EdListViewToIndex(list, n, view, false), kEdListDisplayIndex);
        if (const Name* name = recNum > 0 ? list->GetElement(recNum) : nullptr)
            out.push_back({name->name, recNum});
    }
    return out;
}

// An unknown type or the present one is ignored and leaves the dirtiness alone. Otherwise the view
// changes along with the type, and save() later writes the entry under that view.
void TFPayee::setNameType(int16_t type) {
    Name* n = name_();
    if (!n || type < 0 || type > 3 || n->type == type)
        return;
    setView(objects::TFName::viewAfterTypeChange(getView(), type));
    n->type = type;
    checkDirtiness();
}

void TFPayee::prepareAsEmployee() {
    Name* n = name_();
    if (!n || n->type != 2)
        return;
    // The name is split only when all three parts are empty, so parts already entered survive. The
    // initials are worked out afresh either way.
    if (n->first.isEmpty() && n->mi.isEmpty() && n->last.isEmpty()) {
        const TFEmployee::Parts p = TFEmployee::splitName(n->name, false);
        n->first = p.first;
        n->mi = p.middle;
        n->last = p.last;
    }
    n->initials = UniqueInitials(InitialsOf(n->first, n->mi, n->last), EmployeeInitials(itemID()));
}

// A name that changed its kind moves to the new kind's view; an employee gets a fresh payroll record.
bool TFPayee::save(EdListConnection* connection) {
    // A new entry, or one that is still an other name (type 3), has no move to make and takes the
    // ordinary save.
    if (inNameSave() || getIsNew() || nameType() == 3)
        return NameEditEntry::save(connection);
    Name* n = name_();
    EdListType* list = getEdList();
    if (!n || !list)
        return false;
    // Trimmed before prepareAsEmployee, which may split this text into the name parts.
    n->name = n->name.trimmed();
    prepareAsEmployee();
    if (EdListWriteElementViewChanged(connection, list, getView(), 4, itemID(), *n) < 1)
        return false;
    // Reached only after the move succeeded. Customers and vendors are done here; an employee also
    // needs its empty payroll record written for the save to succeed.
    return n->type != 2 || NameWritePayroll(connection, TFPEmpType(), itemID());
}

} // namespace entries
