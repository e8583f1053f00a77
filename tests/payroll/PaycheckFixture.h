/*
 * Gives paycheck tests a known starting point and ways to look at the result. SetUp puts the fake
 * tax table in place of the real one, then makes accounts, items and the employee in that order,
 * because items carry account numbers; the record numbers stay in members. A test scripts the
 * table's answers, pays through paid(), then reads the table's recorded calls, the employee's
 * stored record or the company file itself. TearDown takes the table out again before the company
 * goes.
 */
#pragma once

// A company made by the program with the payroll items a paycheck needs, an employee, and a recording
// stand-in for the tax table that keeps the givens of each calculation and answers scripted results.

#include "lists/engine/EdListCompanyStore.h"
#include "lists/kinds/EdListName.h"
#include "lists/kinds/NameHooks.h"
#include "payroll/items/EmpData.h"
#include "payroll/items/PayItemList.h"
#include "payroll/paychecks/PaidEmployee.h"
#include "payroll/paychecks/PayrollTaxes.h"
#include "payroll/tax/PayMath.h"
#include "prefs/Prefs.h"
#include "support/ProgramCompany.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransRecord.h"

#include <QProcess>

#include <map>
#include <string>
#include <vector>

namespace paytest {

// Amounts are given in cents: Money(5200000) is 52,000.00. Cents() below turns one back for
// comparing.
inline BalType Money(int64_t cents) {
    return PayFromCents(cents);
}

// QntyCreate takes the sign apart from an unsigned size, so -8 is passed as negative and 8.
inline BalType Hours(int hours) {
    return QntyCreate(hours < 0 ? kBalNegative : kBalPositive, uint32_t(hours < 0 ? -hours : hours), 0,
                      false);
}

// The fraction is passed on in hundred-thousandths: 6.2 is Percent(6, 200), which hands over 6 and
// 20000. The sign comes from the whole part alone, so thousandths must not be negative.
inline BalType Percent(int whole, int thousandths = 0) {
    return QntyCreate(whole < 0 ? kBalNegative : kBalPositive, uint32_t(whole < 0 ? -whole : whole),
                      uint32_t(thousandths) * 100, true);
}

inline int64_t Cents(BalType b) {
    return PayCents(b);
}

// One calculation as the table saw it.
struct TaxCall {
    std::string kind; // "wh", "fica", "medi", "futa", "sdi"
    // A copy of the whole map at the time of the call. Nothing clears the map between
    // calculations, so values from earlier ones show up here too.
    std::map<int, int32_t> givens;
    QString rateBox, amountBox, miscBox;
};

// Inputs and results share one numbered map, givens: callers set values, a calculation writes its
// results into the same map, and Given() reads them back.
class FakeTaxTable : public PayrollTaxTable {
public:
    bool Open(bool&) override { return open; }
    void SetGiven(int index, int32_t value) override { givens[index] = value; }
    // Looks up with find so that reading an unset number gives 0 without adding an entry that
    // later recorded calls would show.
    int32_t Given(int index) const override {
        const auto it = givens.find(index);
        return it == givens.end() ? 0 : it->second;
    }
    int Status() const override { return status; }
    // The number is the slot for the first result; the second goes into the slot after it.
    // Withholding thus fills 43 and 44, and CalcFICA then writes its own result into 44.
    int32_t CalcWithholding() override { return run("wh", 43); }
    void CalcFICA() override { run("fica", 44); }
    void CalcMedicare() override { run("medi", 48); }
    void CalcFUTA() override { run("futa", 52); }
    void CalcSDI() override { run("sdi", 56); }
    void SetRateBox(const QString& text) override { rateBox = text; }
    void SetAmountBox(const QString& text) override { amountBox = text; }
    void SetMiscBox(const QString& text) override { miscBox = text; }
    // Has one law per type: n = 0 is answered and any higher n gives false, which ends a caller's
    // count.
    bool StateLaw(int32_t lawType, int16_t, int32_t n, TaxBase::TaxInfo* info) override {
        if (n != 0 || !hasStateLaws)
            return false;
        info->law = lawType == 1 ? 72 : 67;
        info->payer = employeePayer ? 2 : 1;
        return true;
    }
    // Keeps the date it was asked for, so a test can check which day the limit was looked up for.
    bool LawLimit(int32_t, BalType* limit, int32_t date) override {
        limitDate = date;
        *limit = suiLimit;
        return true;
    }

    // Scripted answers by kind: the result given and the one after it (the wage base).
    std::map<std::string, std::pair<int32_t, int32_t>> answers;
    bool open = true;
    int status = 0;
    int32_t outOfDate = 0;
    bool hasStateLaws = true;
    bool employeePayer = false;
    BalType suiLimit = PayZero();
    int32_t limitDate = 0;
    std::vector<TaxCall> calls;
    std::map<int, int32_t> givens;
    QString rateBox, amountBox, miscBox;

private:
    // Records the call before writing results, so the copy holds what this calculation was given.
    // With answers["fica"] = {100, 500}, slot 44 becomes 100, slot 45 becomes 500 and 100 is
    // returned; a kind without a script gives zeros.
    int32_t run(const char* kind, int result) {
        calls.push_back({kind, givens, rateBox, amountBox, miscBox});
        const auto it = answers.find(kind);
        const int32_t value = it == answers.end() ? 0 : it->second.first;
        givens[result] = value;
        givens[result + 1] = it == answers.end() ? 0 : it->second.second;
        givens[42] = outOfDate;
        return value;
    }
};

class PaycheckTest : public programtest::ProgramCompanyBase {
protected:
    // The paychecks are dated in 2026, whatever the day the tests run on.
    programtest::ClockFrom clock{programtest::booksYearNow()};

    void SetUp() override {
        ProgramCompanyBase::SetUp();
        // A failed ASSERT in the base returns from the base's SetUp alone, so the failure has to
        // be looked for here.
        ASSERT_FALSE(HasFatalFailure());
        PrefGetPref()->YTDRefs().fill({});
        SetPayrollTaxesForTests(&table);
        bank = addAccount("Checking", 0);
        expense = addAccount("Payroll Expenses", 13);
        liability = addAccount("Payroll Liabilities", 7);
        salary = addItem("Salary", 0, 7, expense, 0);
        hourly = addItem("Hourly Wage", 1, 0, expense, 0);
        withholding = addItem("Federal Withholding", 6, 5, 0, liability);
        // The company's share has an expense and a liability account; the employee's share below
        // has no expense account, given as 0.
        medicareCo = addItem("Medicare Company", 6, 1, expense, liability);
        medicareEe = addItem("Medicare Employee", 6, 3, 0, liability);
        Name n(kNameEmployee);
        n.name = QStringLiteral("Robin Park");
        n.addr[0] = QStringLiteral("Robin Park");
        n.addr[1] = QStringLiteral("1 Main Street");
        n.taxID = QStringLiteral("123-45-6789");
        robin = write(gpNameList(), 0, n);
        ASSERT_GT(robin, 0);
    }
    void TearDown() override {
        // The table is a member of this fixture, so the program must let go of its address before
        // the fixture is destroyed.
        SetPayrollTaxesForTests(nullptr);
        ProgramCompanyBase::TearDown();
    }
    int16_t addItem(const char* name, int16_t kind, int16_t special, int16_t expenseAccount,
                    int16_t liabilityAccount, const std::function<void(PayItemType&)>& more = {}) {
        PayItemType p;
        p.name = QString::fromLatin1(name);
        p.payItemType = kind;
        p.special = special;
        p.expenseAccount = expenseAccount;
        p.liabilityAccount = liabilityAccount;
        // True here for the withholding (5) and the employee's Medicare (3), not for the company's
        // (1). It is set before `more` runs, so a test can override it.
        p.isEmployeeRec = special == 3 || special == 4 || special == 5;
        if (more)
            more(p);
        return write(gpPayItemList(), 0, p);
    }
    store::TFCoreDataAccess& connection() { return TFCompanyFileDoc::currentCompanyDoc()->connection(); }
    // Reads, changes and writes back the whole record, so fields the change leaves alone keep
    // their stored values.
    void setRecord(const std::function<void(TFPEmpType&)>& change) {
        TFPEmpType r;
        TFPReadEmpData(connection(), r, robin);
        change(r);
        ASSERT_TRUE(TFPWriteEmpData(connection(), &r, robin));
    }
    TFPEmpType stored() {
        TFPEmpType r;
        EXPECT_EQ(TFPReadEmpData(connection(), r, robin), kEmpDataFound);
        return r;
    }
    // A separate process sees what has been committed to the file, not what an open transaction
    // still holds. Only standard output is read, so a query that fails gives an empty text.
    QString sqlite(const QString& query) {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {companyFile(), query});
        EXPECT_TRUE(p.waitForFinished(10000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    // An employee being paid on a connection of its own, for the week ending 6/14/2026, dated 6/15.
    std::unique_ptr<CPaidEmployee> paid(std::shared_ptr<store::TFCoreDataAccess>& c) {
        // The employee gets a bare pointer to the connection. It is handed out through c so that
        // the caller keeps it alive for as long as the employee is used.
        c = store::TFCoreDataAccessHelper::newEditConnection();
        auto e = std::make_unique<CPaidEmployee>(c.get());
        e->SetCurEmp(robin);
        e->bankAccnt = bank;
        // Day, month, then the year counted from 1900: 126 is 2026.
        e->checkDate = DateType(15, 6, 126);
        e->SetEndDate(DateType(14, 6, 126));
        return e;
    }
    // Lines of the stored transaction: amount and account, in line order.
    QString storedLines(int32_t master) {
        // Gives text such as "3:-500 7:500". The number passed in is the transaction's ZRECNUM,
        // which the innermost select turns into the key its lines refer to.
        return sqlite(
            QStringLiteral("SELECT group_concat(ZACCNTMO || ':' || ZAMOUNT, ' ') FROM (SELECT ZACCNTMO, "
                           "ZAMOUNT FROM ZTARGS WHERE ZMASTERMO = (SELECT Z_PK FROM ZMASTERS WHERE "
                           "ZRECNUM = %1) ORDER BY ZRECNUM);")
                .arg(master));
    }

    FakeTaxTable table;
    int16_t bank = 0, expense = 0, liability = 0;
    int16_t salary = 0, hourly = 0, withholding = 0, medicareCo = 0, medicareEe = 0;
    int16_t robin = 0;
};

} // namespace paytest
