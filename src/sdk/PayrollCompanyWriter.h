#pragma once

// The one object through which the payroll service's requests read and change the open company: list
// questions about the chart of accounts and the class list, accounts, classes, vendors and employees
// created unless they exist, checks and journal entries recorded through the transaction engine. Each
// creation and each transaction commits in a store transaction of its own. What it leaves out (an account
// of an unknown type or under a missing parent, a refused transaction) is collected by name for the one
// summary the caller shows; amounts and tax numbers are never collected or logged.

#include "core/values/BalType.h"
#include "sdk/PayrollRequests.h"
#include "transactions/engine/DocNumbers.h"

#include <QStringList>

#include <optional>
#include <vector>

class Accnt;
class Name;

namespace payrollxml {

class TFWageloopAccountsInterface {
public:
    TFWageloopAccountsInterface();
    ~TFWageloopAccountsInterface();
    TFWageloopAccountsInterface(const TFWageloopAccountsInterface&) = delete;
    TFWageloopAccountsInterface& operator=(const TFWageloopAccountsInterface&) = delete;

    // ---- The chart of accounts
    int getNumAccounts() const;
    // The account at that 1-based position of the account list's display order; 0 when none.
    int16_t listItemIndexFor(int position) const;
    const Accnt* readAccountRecord(int16_t item) const;
    BalType getAccountEndingBalanceAtItem(int16_t item) const;
    static QString balTypeAsDollarString(BalType amount);
    static QString getAccountTypeFromInt(int type) { return AccountTypeName(type); }
    // The type whose name matches the text without case, spaces or hyphens (the account type list or the
    // service's names); none when none does.
    static std::optional<int16_t> findAccountType(const QString& text);

    // ---- The class list
    int getNumClasses() const;
    int16_t classItemCount() const;
    bool claxsIsActiveAt(int16_t item) const;
    int claxsSubLevelAt(int16_t item) const;
    Text claxsNameAt(int16_t item) const;
    Text claxsFullNameAt(int16_t item) const;
    // The first active class whose full name equals the text ignoring case; -1 when none.
    int16_t findClassRef(const QString& fullName) const;

    void doWorking(int count);
    void endWorking();

    // ---- Creation
    void newAccount(const Text& name, const Text& type, const Text& desc);
    void newAccount(const Text& name, const Text& type, const Text& desc, const QString& parents);
    void newClass(const Text& name, bool isActive, const Text& parentName);
    void newVendor(const PersonFields& v);
    bool vendorExistsNamed(const QString& name) const;
    void newEmployee(const PersonFields& e);
    bool employeeExistsNamed(const Text& full, const Text& first, const Text& middle, const Text& last) const;
    // The employee whose first name, middle initial with a period and last name, joined by spaces, are the
    // name ignoring case; 0 when none.
    static int16_t findFullNameForWageloop(const QString& name);
    void newTransaction(const TFXMLCheckAdd& element, const std::vector<const TFXMLExpenseLineAdd*>& lines,
                        bool forGenJournal = false);

    // What was not written, one line each, by name.
    const QStringList& notWritten() const { return notWritten_; }

private:
    void newAccountUnder(const QString& name, const Text& type, const Text& desc, int16_t parent,
                         const QString& fullName);
    bool saveName(Name& record, int16_t view, const QString& fullName, const Text& hiredDate);
    void refuse(const QString& why) { notWritten_ << why; }

    QStringList notWritten_;
    int working_ = 0;
    // The set's checks and journal entries are looked up for duplicate numbers without a search each.
    DupDocScope dupDocs_;
};

} // namespace payrollxml
