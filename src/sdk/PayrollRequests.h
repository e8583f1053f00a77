#pragma once

// The request sets of the online payroll service and their responses: the message, the two list queries
// with their answer elements, and the additions of accounts, classes, employees, vendors, checks and
// journal entries. Each request reads its children and hands the values to the company writer, which
// does every write; the queries build the response elements.

#include "sdk/PayrollXML.h"

#include <QDateTime>

namespace payrollxml {

using Text = std::optional<QString>;

class TFXMLMsgsRq : public TFXMLElement {
public:
    static QString xmlName() { return QStringLiteral("TFXMLMsgsRq"); }
    explicit TFXMLMsgsRq(const QString& name, const Attributes& attributes = {});
    bool isMessage() const override { return true; }
    bool continueOnError() const { return continueOnError_; }
    void executeWithAccountsInterface(TFWageloopAccountsInterface& writer,
                                      TFXMLElement* responseParent) override;
    // The response document; the header and the empty response set when nothing was queried.
    QString processRequest() override;
    TFXMLElement& response();

private:
    bool continueOnError_ = true;
    ElementPtr response_;
};

// A request of the message: its requestID is taken from the attribute when the element is made.
class TFXMLRequest : public TFXMLElement {
public:
    TFXMLRequest(const QString& name, const Attributes& attributes);
    const Text& requestID() const { return requestID_; }

protected:
    // The children of that name, in document order.
    std::vector<TFXMLElement*> childrenNamed(const QString& name) const;

private:
    Text requestID_;
};

class TFXMLQueryRq : public TFXMLRequest {
public:
    using TFXMLRequest::TFXMLRequest;
    // "MaxReturned" is accepted and not applied.
    std::optional<BalType> maxReturned() const { return childValueAsAmount(QStringLiteral("MaxReturned")); }

protected:
    // The query's response element under the response parent, with its four attributes.
    TFXMLElement& makeResponse(const QString& name, TFXMLElement* responseParent);
    TFXMLElement* response_ = nullptr;
    // A response made without a parent is kept here, so that the reference handed out stays valid.
    ElementPtr ownResponse_;
};

class TFXMLAccountQueryRq : public TFXMLQueryRq {
public:
    static QString xmlName() { return QStringLiteral("AccountQueryRq"); }
    using TFXMLQueryRq::TFXMLQueryRq;
    void executeWithAccountsInterface(TFWageloopAccountsInterface& writer,
                                      TFXMLElement* responseParent) override;
};

class TFXMLClassQueryRq : public TFXMLQueryRq {
public:
    static QString xmlName() { return QStringLiteral("ClassQueryRq"); }
    using TFXMLQueryRq::TFXMLQueryRq;
    void executeWithAccountsInterface(TFWageloopAccountsInterface& writer,
                                      TFXMLElement* responseParent) override;
};

// The answer lines of one account or class; written, never read.
class TFXMLRet : public TFXMLElement {
public:
    using TFXMLElement::TFXMLElement;
    QString listID;
    QDateTime timeCreated, timeModified;
    int editSequence = 0;
    QString name, fullName;
    bool isActive = true;
    int sublevel = 0;
    void makeExecutionContentOutput(QString& out) const override;

protected:
    virtual void typeAndBalanceLines(QString&) const {}
};

class TFXMLAccountRet : public TFXMLRet {
public:
    TFXMLAccountRet() : TFXMLRet(QStringLiteral("AccountRet")) {}
    QString accountType;
    int accountTypeAsInt = 0;
    QString balance;
    Text totalBalance;

protected:
    void typeAndBalanceLines(QString& out) const override;
};

class TFXMLClassRet : public TFXMLRet {
public:
    TFXMLClassRet() : TFXMLRet(QStringLiteral("ClassRet")) {}
};

class TFXMLAccountAdd : public TFXMLElement {
public:
    static QString xmlName() { return QStringLiteral("AccountAdd"); }
    using TFXMLElement::TFXMLElement;
    Text accountName() const { return childValue(QStringLiteral("Name")); }
    Text accountType() const { return childValue(QStringLiteral("AccountType")); }
    Text accountDesc() const { return childValue(QStringLiteral("Desc")); }
    bool nameIncludesParent() const { return accountName().value_or(QString()).contains(QLatin1Char(':')); }
    QStringList getParentAndChildNames() const {
        return accountName().value_or(QString()).split(QLatin1Char(':'));
    }
    void addAccountTo(TFWageloopAccountsInterface& writer) const;
};

class TFXMLAccountAddRq : public TFXMLRequest {
public:
    static QString xmlName() { return QStringLiteral("AccountAddRq"); }
    using TFXMLRequest::TFXMLRequest;
    void executeWithAccountsInterface(TFWageloopAccountsInterface& writer,
                                      TFXMLElement* responseParent) override;
};

class TFXMLClassAdd : public TFXMLElement {
public:
    static QString xmlName() { return QStringLiteral("ClassAdd"); }
    using TFXMLElement::TFXMLElement;
    Text requestedClassName() const { return childValue(QStringLiteral("Name")); }
    bool isActive() const { return childValue(QStringLiteral("IsActive")) == QStringLiteral("true"); }
    Text parentName() const { return childPathValue({"ParentRef", "FullName"}); }
};

class TFXMLClassAddRq : public TFXMLRequest {
public:
    static QString xmlName() { return QStringLiteral("ClassAddRq"); }
    using TFXMLRequest::TFXMLRequest;
    void executeWithAccountsInterface(TFWageloopAccountsInterface& writer,
                                      TFXMLElement* responseParent) override;
};

// The person and address fields an employee or vendor addition carries.
struct PersonFields {
    Text fullName, firstName, middleName, lastName, printName, taxID, email, hiredDate;
    Text addr1, addr2, addr3, city, state, postalCode, country;
};

class TFXMLEmployeeAdd : public TFXMLElement {
public:
    static QString xmlName() { return QStringLiteral("EmployeeAdd"); }
    using TFXMLElement::TFXMLElement;
    PersonFields fields() const;
};

class TFXMLEmployeeAddRq : public TFXMLRequest {
public:
    static QString xmlName() { return QStringLiteral("EmployeeAddRq"); }
    using TFXMLRequest::TFXMLRequest;
    void executeWithAccountsInterface(TFWageloopAccountsInterface& writer,
                                      TFXMLElement* responseParent) override;
};

class TFXMLVendorAdd : public TFXMLElement {
public:
    static QString xmlName() { return QStringLiteral("VendorAdd"); }
    using TFXMLElement::TFXMLElement;
    // printName holds the name on check, taxID the vendor's tax ident.
    PersonFields fields() const;
};

class TFXMLVendorAddRq : public TFXMLRequest {
public:
    static QString xmlName() { return QStringLiteral("VendorAddRq"); }
    using TFXMLRequest::TFXMLRequest;
    void executeWithAccountsInterface(TFWageloopAccountsInterface& writer,
                                      TFXMLElement* responseParent) override;
};

class TFXMLAddress : public TFXMLElement {
public:
    static QString xmlName() { return QStringLiteral("Address"); }
    using TFXMLElement::TFXMLElement;
};

class TFXMLExpenseLineAdd : public TFXMLElement {
public:
    static QString xmlName() { return QStringLiteral("ExpenseLineAdd"); }
    using TFXMLElement::TFXMLElement;
    virtual Text accountRefFullName() const { return childPathValue({"AccountRef", "FullName"}); }
    // The signed amount; none when missing, the error value when not a number.
    virtual std::optional<BalType> amount() const { return childValueAsAmount(QStringLiteral("Amount")); }
    Text memo() const { return childValue(QStringLiteral("Memo")); }
    Text customerRefFullName() const { return childPathValue({"CustomerRef", "FullName"}); }
    Text classRefFullName() const { return childPathValue({"ClassRef", "FullName"}); }
};

class TFXMLJournalDebitCreditAdd : public TFXMLExpenseLineAdd {
public:
    using TFXMLExpenseLineAdd::TFXMLExpenseLineAdd;
};

class TFXMLJournalDebitAdd : public TFXMLJournalDebitCreditAdd {
public:
    static QString xmlName() { return QStringLiteral("JournalDebitLine"); }
    using TFXMLJournalDebitCreditAdd::TFXMLJournalDebitCreditAdd;
};

class TFXMLJournalCreditAdd : public TFXMLJournalDebitCreditAdd {
public:
    static QString xmlName() { return QStringLiteral("JournalCreditLine"); }
    using TFXMLJournalDebitCreditAdd::TFXMLJournalDebitCreditAdd;
    std::optional<BalType> amount() const override;
};

class TFXMLCheckAdd : public TFXMLElement {
public:
    static QString xmlName() { return QStringLiteral("CheckAdd"); }
    using TFXMLElement::TFXMLElement;
    virtual Text accountRefFullName() const { return childPathValue({"AccountRef", "FullName"}); }
    virtual Text payeeEntityRefFullName() const { return childPathValue({"PayeeEntityRef", "FullName"}); }
    Text refNumber() const { return childValue(QStringLiteral("RefNumber")); }
    Text txnDate() const { return childValue(QStringLiteral("TxnDate")); }
    Text memo() const { return childValue(QStringLiteral("Memo")); }
    bool isToBePrinted() const {
        return childValue(QStringLiteral("IsToBePrinted")) == QStringLiteral("true");
    }
    TFXMLElement* address() const { return childElementNamed(QStringLiteral("Address")); }
    int countOfExpenseLineAdds() const;
    TFXMLExpenseLineAdd* expenseLineAddAt(int n) const;
    // The payee's name split into first, middle initial and last and joined again.
    QString payeeNameAsFirstMidInitialLast() const;
};

class TFXMLCheckAddRq : public TFXMLRequest {
public:
    static QString xmlName() { return QStringLiteral("CheckAddRq"); }
    using TFXMLRequest::TFXMLRequest;
    void executeWithAccountsInterface(TFWageloopAccountsInterface& writer,
                                      TFXMLElement* responseParent) override;
};

class TFXMLJournalEntryAdd : public TFXMLCheckAdd {
public:
    static QString xmlName() { return QStringLiteral("JournalEntryAdd"); }
    using TFXMLCheckAdd::TFXMLCheckAdd;
    // Of the first debit line, else of the first credit line.
    Text accountRefFullName() const override;
    Text payeeEntityRefFullName() const override;

private:
    const TFXMLElement* firstLine() const;
};

class TFXMLJournalEntryAddRq : public TFXMLRequest {
public:
    static QString xmlName() { return QStringLiteral("JournalEntryAddRq"); }
    using TFXMLRequest::TFXMLRequest;
    void executeWithAccountsInterface(TFWageloopAccountsInterface& writer,
                                      TFXMLElement* responseParent) override;
};

// The account type names of the service, by stored type; "Uncategorized Account" for any other.
QString AccountTypeName(int type);

} // namespace payrollxml
