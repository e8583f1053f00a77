#pragma once

// The four kinds of names as their edit windows work on them: customers with their jobs, vendors,
// employees with their payroll record, and other names. Each is the edit copy of the kind's entry, with
// the kind's own fields, checks before it is stored, merge rule and save (a new customer's or vendor's
// opening balance recorded in the same store transaction).

#include "core/base/DateType.h"
#include "core/values/BalType.h"
#include "entries/NameEditEntry.h"
#include "forms/FormBuild.h"
#include "records/PayrollDefaults.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class EdListConnection;

namespace entries {

// Lookups by the text a combo box shows (ignoring case): the record number, 0 when none.
int16_t FindEntryByName(int16_t listId, int16_t view, const QString& text);
QString EntryNameOf(int16_t listId, int16_t recNum);

// An opening balance as typed: a money amount, refused unless it reads as one.
std::optional<BalType> ParseMoney(const QString& text);

// The as-of dates an opening balance may carry.
bool IsOpeningBalanceDate(DateType date);

// Records a new customer's or vendor's opening balance as typed, inside the caller's store transaction;
// nothing for zero. False when it could not be recorded.
bool RecordOpeningBalance(EdListConnection* connection, const Name& record, int16_t recNum, BalType typed,
                          DateType asOf);

// The writer of job and payroll dates: a date before 1930 clears a real date and leaves a field
// without one alone.
void SetPayrollStyleDate(DateType& field, DateType date);

class Customer : public NameEditEntry {
public:
    using NameEditEntry::NameEditEntry;

    DateType asOfDate = GetSystemDate();
    BalType openingBalance = BalCreate(kBalPositive, 0, 0);

    bool getIsCustomer() const;
    // A customer that is new or has no jobs: its own job fields are in use.
    bool getIsCustomerAndJob() const;

    QString getTermsName() const;
    // Unmatched or empty: no terms.
    void setTermsName(const QString& text);
    QString getCustomerTypeName() const;
    void setCustomerTypeName(const QString& text);
    QString getJobTypeName() const;
    // Unmatched or empty: no job type.
    void setJobTypeName(const QString& text);
    // None when the employee is missing; the record is left as it is.
    QString getRepInitials() const;
    void setRepInitials(const QString& text);
    QString getTaxItemName() const;
    void setTaxItemName(const QString& text);
    QString getParentName() const;
    // Unmatched or empty: a top-level entry.
    void setParentName(const QString& text);
    void setJobStart(DateType date);
    void setJobProjectedEnd(DateType date);
    void setJobEnd(DateType date);

    // What the customer's printed notes show: who the customer is and how to reach it, then the notes.
    QString notesPrintString(const QString& notes) const;

    // The customer's balance with those of all its jobs.
    BalType endingHierarchicalBalance() const;
    // Copies the bill-to address over the ship-to one; a filled ship-to is replaced only when `replace`
    // agrees. False when nothing was copied.
    bool copyBillToToShipTo(const std::function<bool()>& replace);

    int16_t validateNotDuplicateName(const QString& text) const override;
    bool validate(QVariantMap& errors) override;
    bool isMergeCandidate(QVariantMap& errors) override;
    bool save(EdListConnection* connection) override;
    bool saveOpeningBalance(EdListConnection* connection);

    // Asks whether a zero credit limit is meant (one-time message); the window answers it.
    static inline std::function<bool()> confirmZeroLimit;
};

class Vendor : public NameEditEntry {
public:
    using NameEditEntry::NameEditEntry;

    DateType asOfDate = GetSystemDate();

    // Shown as typed, held negated.
    BalType getOpeningBalance() const { return BalNegate(m_openingBalance); }
    void setOpeningBalance(BalType typed) { m_openingBalance = BalNegate(typed); }
    BalType storedOpeningBalance() const { return m_openingBalance; }

    // The credit limit as the user sees it (the record holds it negated); none when empty.
    std::optional<BalType> getCreditLimit() const;
    void setCreditLimit(std::optional<BalType> limit);

    QString getTermsName() const;
    // Unmatched: the terms are kept.
    void setTermsName(const QString& text);
    QString getVendorTypeName() const;
    // Unmatched or empty: no vendor type.
    void setVendorTypeName(const QString& text);

    bool validate(QVariantMap& errors) override;
    bool save(EdListConnection* connection) override;
    bool saveOpeningBalance(EdListConnection* connection);

    static inline std::function<bool()> confirmZeroLimit;
    // The question of a 1099 vendor without a taxpayer ID: true when the user says it must have one.
    static inline std::function<bool()> askMissingTaxID;

private:
    BalType m_openingBalance = BalCreate(kBalPositive, 0, 0);
};

class TFEmployee : public NameEditEntry {
public:
    using NameEditEntry::NameEditEntry;

    // Name parts joined (a middle initial only after a first name) or split.
    static QString joinFirst(const QString& first, const QString& middle, const QString& last);
    static QString joinFirstWithPeriod(const QString& first, const QString& middle, const QString& last);
    struct Parts {
        QString first, middle, last;
    };
    static Parts splitName(const QString& full, bool keepMiddle);

    QString getFullNameForDisplay() const;
    QString getFullNameForWageloop() const;

    TFPEmpType& payrollData() { return m_payroll; }
    const TFPEmpType& payrollData() const { return m_payroll; }
    bool hasPayrollData() const { return m_hasPayroll; }
    // Reads the stored payroll record (defaults when none).
    void initPayrollData(EdListConnection* connection);
    DateType hireDate() const { return m_payroll.hireDate; }
    DateType releaseDate() const { return m_payroll.releaseDate; }
    void setHireDate(DateType date) { SetPayrollStyleDate(m_payroll.hireDate, date); }
    void setReleaseDate(DateType date) { SetPayrollStyleDate(m_payroll.releaseDate, date); }

    // The initials of the name's parts, made unique among `taken` (compared in upper case).
    void setUniqueInitialsUsingSet(const QSet<QString>& taken);
    // Another employee with these initials; 0 when none.
    int16_t employeeWithInitials(const QString& initials) const;

    bool validate(QVariantMap& errors) override;
    bool isNameMergeable() const override;
    bool isMergeCandidate(QVariantMap& errors) override;
    bool save(EdListConnection* connection) override;

private:
    bool hasPayChecks() const;

    TFPEmpType m_payroll;
    bool m_hasPayroll = true;
};

class TFPayee : public NameEditEntry {
public:
    using NameEditEntry::NameEditEntry;

    struct OrderedPayee {
        QString name;
        int16_t itemID = 0; // record number in the names list
    };
    // The other names (neither customers, vendors nor employees) in the names list's display order.
    static std::vector<OrderedPayee> orderedPayees();

    // Moves the name to another kind (0-3).
    void setNameType(int16_t type);
    // Before a name that became an employee is stored: its parts and unique initials.
    void prepareAsEmployee();
    bool save(EdListConnection* connection) override;
};

// The form of an employee's pay-item grids, shown on the employee window's payroll tab over the edit
// copy's payroll record. Payroll gives the build arguments of its two grids at start-up; until it does
// the tab shows no pay items.
inline constexpr int16_t kPayItemsFormID = 32520;
using PayItemsFormArgs = std::function<FormBuildArgs()>;
void SetPayItemsFormArgs(PayItemsFormArgs args);
const PayItemsFormArgs& GetPayItemsFormArgs();
// Drops the rows left without an item, amount or limit (a Tab past the last cell opens one).
void DropBlankPayItemRows(TFPEmpType& payroll);

// The withholding settings of the employee window's payroll tab and of the employee defaults. Payroll
// checks them against the tax table and finds the state payroll items; it fills these in at start-up.
enum class EmpSetting {
    FedFilingStatus,
    FedAllowances,
    FedExtra,
    StateWorked,
    StateLived,
    StateFilingStatus,
    StateAllowances,
    StateExtra,
};
// What the state's withholding law reads of the employee besides the allowances and the extra amount.
struct StateWithholdingInputs {
    bool known = false;            // false: no table or no law to ask; every choice is offered
    std::vector<int16_t> statuses; // the filing statuses (0-3) the law has
    QStringList codes;             // the withholding codes it reads in the state setting instead of them
    QString setting;               // what it reads in the state setting otherwise; empty: nothing
    bool allowances = true;        // whether it reads the employee's allowances
};
struct EmpSettingsServices {
    // Why the record's value of the setting is refused; empty when it is acceptable.
    std::function<QString(const TFPEmpType&, EmpSetting)> refusal;
    // The company's payroll item of a state tax kind (7 withholding, 8 disability, 9 unemployment); 0 none.
    std::function<int16_t(int16_t kind, int16_t state)> statePayItem;
    // The salary item; 0 none.
    std::function<int16_t()> salaryItem;
    // Whether the state has a tax of the kind (8 disability, 9 unemployment) an employee working there is
    // subject to.
    std::function<bool(int16_t kind, int16_t state)> stateHasTax;
    // What the state's withholding law reads.
    std::function<StateWithholdingInputs(int16_t state)> stateInputs;
    // Before the employee named is saved: the record's states get their payroll items (made from the tax
    // table where the company has none of a state). What is to be said of a state the table has no law
    // of; empty when nothing.
    std::function<QString(TFPEmpType&, const QString& name)> prepareStates;
};
// The annual salary as a row of the salary item at the top of the earnings rows, as the window shows it
// (nothing when there is no salary, no salary item or no free row), and back: the salary item's row is
// the salary (none: no salary).
void ShowSalaryAsPayItemRow(TFPEmpType& payroll);
void TakeSalaryFromPayItemRows(TFPEmpType& payroll);
void SetEmpSettingsServices(EmpSettingsServices services);
const EmpSettingsServices& GetEmpSettingsServices();

// The upper-case initials of every employee but `except`.
QSet<QString> EmployeeInitials(int16_t except);
// The initials of a person's parts: first letters of first, middle and last.
QString InitialsOf(const QString& first, const QString& middle, const QString& last);
// Unique initials among `taken`: as they are, else the first and third letter, then that with 2 to 8.
QString UniqueInitials(const QString& initials, const QSet<QString>& taken);

// Makes the kinds' edit copies (once at start-up).
void NameKindEntriesInstall();

} // namespace entries
