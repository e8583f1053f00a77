// The payroll service's requests executed against a company made by the program: the two queries, the
// additions and what the writer leaves out, checks and journal entries recorded through the transaction
// engine, and Employees > Process Payroll Request File… through its panels.

#include "app/ui/SavePanel.h"
#include "core/values/DateText.h"
#include "exchange/ImportStorage.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/EdListName.h"
#include "lists/kinds/NameHooks.h"
#include "records/AccountRecords.h"
#include "records/ListRecords.h"
#include "records/PayrollDefaults.h"
#include "sdk/PayrollCompanyWriter.h"
#include "sdk/PayrollRequestFile.h"
#include "sdk/ui/PayrollPanels.h"
#include "support/ProgramCompany.h"
#include "transactions/engine/TransQueries.h"
#include "transactions/engine/TransRecord.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include <sqlite3.h>

using namespace payrollxml;
using programtest::turn;

namespace {

// The envelope around one or more request elements. The text goes in unescaped, so callers write
// entities such as &amp; themselves.
QByteArray message(const QByteArray& requests) {
    return "<?xml version=\"1.0\"?>\n<TFXML><TFXMLMsgsRq onError=\"continueOnError\">" + requests +
           "</TFXMLMsgsRq></TFXML>";
}

// One expense or journal line; kind is the element's own name, used for both its opening and
// closing tag. extra goes after the amount, which is how a ClassRef is attached.
QByteArray line(const char* kind, const char* account, const char* amount, const char* extra = "") {
    return QByteArray("<") + kind + "><AccountRef><FullName>" + account + "</FullName></AccountRef><Amount>" +
           amount + "</Amount>" + extra + "</" + kind + ">";
}

// One line of a recorded transaction as the file holds it.
struct StoredLine {
    // The value of ZMASTERMO, shared by the lines of one transaction, so it serves as the key for
    // grouping them.
    int master;
    QString account, name;
    double amount;
};

} // namespace

class PayrollBridge : public programtest::ProgramCompanyBase {
protected:
    // Sends requests through the text entry point, so each test covers parsing as well as
    // execution. turn() comes before the return, so callers look at the books only after it.
    RequestRun run(const QByteArray& requests) {
        RequestRun r = ExecuteRequestText(message(requests));
        turn();
        return r;
    }
    static EdListType* list(int16_t id) { return EdListTypeToList(id); }
    // Gives the record number for a full path such as "Payroll Expenses:Wages"; the tests expect 0
    // for a path that is not there. For names the view picks the kind: the tests pass 2 for
    // vendors and 3 for employees.
    static int16_t find(int16_t listId, const QString& fullName, int16_t view = 0) {
        return exchange::ImportStorage::Existing(list(listId), view, fullName);
    }
    template <class Rec>
    static const Rec& entry(int16_t listId, int16_t rec) {
        // The cast is unchecked: Rec must be the record type of that list, and rec must be a
        // number already tested to be above 0.
        return *static_cast<const Rec*>(list(listId)->GetElement(rec));
    }
    // The level is fixed at 1, so parent has to be the record number of a top-level account.
    static int16_t addSubAccount(const char* name, int16_t type, int16_t parent) {
        Accnt a;
        a.name = QString::fromLatin1(name);
        a.type = type;
        a.parent = parent;
        a.subLevel = 1;
        return write(gpAccntList(), 0, a);
    }
    // The view written to is the kind plus one, because names of all kinds share one list and are
    // told apart by view.
    static int16_t addName(const char* name, int16_t kind, const char* first = "", const char* mi = "",
                           const char* last = "") {
        Name n(kind);
        n.name = QString::fromLatin1(name);
        n.first = QString::fromLatin1(first);
        n.mi = QString::fromLatin1(mi);
        n.last = QString::fromLatin1(last);
        return write(list(kNamesListID), int16_t(kind + 1), n);
    }
    // The lines of every recorded transaction, in the order they were recorded.
    std::vector<StoredLine> storedLines() {
        // Reads the company file over a connection of its own, opened read-only, so the tests
        // compare what reached the file and not what the lists hold in memory.
        std::vector<StoredLine> out;
        sqlite3* db = nullptr;
        // EXPECT and not ASSERT, because a fatal assertion needs a function returning void. After
        // a failure the code runs on with st null, and the result is an empty vector.
        EXPECT_EQ(sqlite3_open_v2(companyFile().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr),
                  SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        // Left joins keep a line that has no account or no name. Inner joins would drop it, and
        // the sums per master would then be wrong.
        EXPECT_EQ(
            sqlite3_prepare_v2(db,
                               "SELECT t.ZMASTERMO, a.ZNAME, n.ZNAME, CAST(t.ZAMOUNT AS REAL) FROM ZTARGS t "
                               "LEFT JOIN ZACCOUNTS a ON a.Z_PK = t.ZACCNTMO "
                               "LEFT JOIN ZNAMES n ON n.Z_PK = t.ZNAMEMO ORDER BY t.ZMASTERMO, t.ZRECNUM",
                               -1, &st, nullptr),
            SQLITE_OK)
            << sqlite3_errmsg(db);
        // A NULL column becomes an empty QString. The text is copied at once, since SQLite's
        // pointer is valid only until the next step.
        const auto text = [&](int c) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
            return t ? QString::fromUtf8(t) : QString();
        };
        while (st && sqlite3_step(st) == SQLITE_ROW)
            out.push_back({sqlite3_column_int(st, 0), text(1), text(2), sqlite3_column_double(st, 3)});
        // The statement goes first: sqlite3_close refuses to close a connection that still has an
        // unfinalized statement.
        sqlite3_finalize(st);
        sqlite3_close(db);
        return out;
    }
    // Every master's lines sum to zero.
    void expectBalancedBooks() {
        // Amounts are read as floating point, so the sums are compared within half a cent. A file
        // without lines passes too, which is why the callers also check the number of
        // transactions.
        std::map<int, double> sums;
        for (const StoredLine& l : storedLines())
            sums[l.master] += l.amount;
        for (const auto& [master, sum] : sums)
            EXPECT_NEAR(sum, 0.0, 0.005) << "master " << master;
    }
};

// One transaction gives two accounts opposite balances; the answer is then compared as text, down
// to its double spaces and line breaks, because the exact layout is part of what is tested.
TEST_F(PayrollBridge, AccountQueryListsPostingAccountsWithPathsAndBalances) {
    const int16_t checking = addAccount("Checking", kAccntBank);
    addAccount("Payroll Liabilities", 7);
    // Added only if the lookup finds none. The account has to exist, or its absence from the
    // answer below would prove nothing.
    if (find(kAccntsListID, QStringLiteral("Opening Balance Equity")) <= 0)
        addAccount("Opening Balance Equity", kAccntEquity);
    const int16_t expenses = addAccount("Payroll Expenses", kAccntExpense);
    const int16_t taxes = addSubAccount("Taxes", kAccntExpense, expenses);
    ASSERT_GT(taxes, 0);
    DateType day;
    ASSERT_TRUE(StringToDate(day, "2026-12-15", true));
    {
        // The connection lasts for this block only, so it is gone before the request runs.
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        // The amount is given as whole dollars and cents: 1234 and 5 make 1234.05, not 1234.50. It
        // raises Checking and lowers Taxes by the same sum.
        ASSERT_GT(CreateSimpleTrans(*EdListStoreAccess(c.get()), 8, day, checking, taxes,
                                    BalCreate(kBalPositive, 1234, 5), 0, QString(), 0, 0),
                  0);
        turn();
    }
    // Execution passes through an element of an unknown name.
    const RequestRun r =
        run("<Foo><AccountQueryRq requestID=\"5\"><MaxReturned>1</MaxReturned></AccountQueryRq></Foo>"
            "<ClassQueryRq/>");
    ASSERT_TRUE(r.executed);
    const QString& doc = r.response;
    EXPECT_TRUE(
        doc.startsWith(QStringLiteral("<?xml version=\"1.0\" ?>\n<TFXML>\n<TFXMLMsgsRs>\n<AccountQueryRs  "
                                      "requestID=\"5\"  statusCode=\"1\"  statusMessage=\"Status OK\"  "
                                      "statusSeverity=\"Info\" >\n<AccountRet>\n")))
        << doc.toStdString();
    // A query without a requestID answers an empty one.
    EXPECT_TRUE(doc.contains(QStringLiteral("<ClassQueryRs  requestID=\"\"  statusCode=\"1\"")));
    // Name and FullName agree for a top-level account, whose Sublevel is 1. MaxReturned was 1 in
    // the request, yet this account, the Taxes account and a liability account are all expected.
    EXPECT_TRUE(
        doc.contains(QStringLiteral("    <Name>Checking</Name>\n    <FullName>Checking</FullName>\n    "
                                    "<IsActive>true</IsActive>\n    <Sublevel>1</Sublevel>\n    <AccountType>"
                                    "Bank</AccountType>\n    <Balance>1234.05</Balance>\n    <TotalBalance>"
                                    "1234.05</TotalBalance>\n")))
        << doc.toStdString();
    // The stored subLevel of 1 is answered as 2, since the answer counts from 1. The balance is
    // the other side of the same transaction.
    EXPECT_TRUE(doc.contains(
        QStringLiteral("<FullName>Payroll Expenses:Taxes</FullName>\n    <IsActive>true</IsActive>"
                       "\n    <Sublevel>2</Sublevel>\n    <AccountType>Expense</AccountType>\n    "
                       "<Balance>-1234.05</Balance>")));
    // This is the account added above with type 7.
    EXPECT_TRUE(doc.contains(QStringLiteral("<AccountType>OtherCurrentLiability</AccountType>")));
    EXPECT_FALSE(doc.contains(QStringLiteral("Opening Balance Equity")));
    EXPECT_FALSE(doc.contains(QStringLiteral("<AccountType>Equity</AccountType>")));
    // Responses follow the order of the requests, so the class answer closes last.
    EXPECT_TRUE(doc.endsWith(QStringLiteral("</ClassQueryRs>\n</TFXMLMsgsRs>\n</TFXML>\n")));
    // The sign is handed over apart from the digits. For -3 the dollars are 0 and the cents 3, so
    // "-0.03" comes out right only if the sign is not taken from the dollar part.
    const struct {
        int cents;
        const char* text;
    } balances[] = {{123405, "1234.05"}, {-3, "-0.03"}, {0, "0.00"}, {-100, "-1.00"}};
    for (const auto& b : balances)
        EXPECT_EQ(TFWageloopAccountsInterface::balTypeAsDollarString(
                      BalCreate(b.cents < 0 ? kBalNegative : kBalPositive, uint32_t(std::abs(b.cents) / 100),
                                unsigned(std::abs(b.cents) % 100))),
                  QString::fromLatin1(b.text));
}

// Five accounts go in: one that exists, one that needs a parent made for it, one whose type is
// spelled loosely, one of an unknown type and one with too long a name.
TEST_F(PayrollBridge, AccountAndClassAdditionsSkipWhatExistsAndReportUnknownTypes) {
    // A top-level account with the same last name as the path added below, to show that matching
    // goes by the full path.
    const int16_t wages = addAccount("Wages", kAccntExpense);
    const int before = list(kAccntsListID)->count;
    // The type "cost of goods-sold" is matched despite its lower case, spaces and hyphen. In the
    // accented name the hex escapes end correctly because a "t" or a space follows; a following
    // letter from a to f would be read as part of the escape.
    const RequestRun r = run(
        "<AccountAddRq requestID=\"1\">"
        "<AccountAdd><Name>Wages</Name><AccountType>Expense</AccountType></AccountAdd>"
        "<AccountAdd><Name>Payroll Expenses:Wages</Name><AccountType>Expense</AccountType><Desc>Gross "
        "pay</Desc>"
        "</AccountAdd>"
        "<AccountAdd><Name>Cost Of-Goods sold</Name><AccountType>cost of "
        "goods-sold</AccountType></AccountAdd>"
        "<AccountAdd><Name>Payroll Clearing</Name><AccountType>Liability</AccountType></AccountAdd>"
        "<AccountAdd><Name>Accrued \xC3\xA9t\xC3\xA9 Wages For The Long Period Of</Name>"
        "<AccountType>OtherCurrentLiability</AccountType></AccountAdd>"
        "</AccountAddRq>"
        "<ClassAddRq><ClassAdd><Name>East</Name><ParentRef><FullName>Region</FullName></ParentRef></ClassAdd>"
        "<ClassAdd><Name>east</Name><ParentRef><FullName>region</FullName></ParentRef></ClassAdd>"
        "<ClassAdd><Name>R&amp;D</Name></ClassAdd></ClassAddRq><ClassQueryRq requestID=\"9\"/>");
    ASSERT_TRUE(r.executed);
    // The old Wages account stays at the top level: the longer path made a new child and did not
    // move it.
    EXPECT_EQ(entry<Accnt>(kAccntsListID, wages).parent, 0);
    const int16_t parent = find(kAccntsListID, QStringLiteral("Payroll Expenses"));
    const int16_t child = find(kAccntsListID, QStringLiteral("Payroll Expenses:Wages"));
    ASSERT_GT(parent, 0);
    ASSERT_GT(child, 0);
    EXPECT_NE(child, wages);
    // A parent made on the way to a child gets no description; the request's Desc belongs to the
    // last part of the path.
    EXPECT_EQ(entry<Accnt>(kAccntsListID, parent).desc, QString());
    EXPECT_EQ(entry<Accnt>(kAccntsListID, child).desc, QStringLiteral("Gross pay"));
    EXPECT_EQ(entry<Accnt>(kAccntsListID, child).parent, parent);
    EXPECT_TRUE(entry<Accnt>(kAccntsListID, child).isPayrollAccount);
    const int16_t cogs = find(kAccntsListID, QStringLiteral("Cost Of-Goods sold"));
    ASSERT_GT(cogs, 0);
    EXPECT_EQ(entry<Accnt>(kAccntsListID, cogs).type, 11);
    // An unknown type is left out and named in the summary, never made an account of no type.
    EXPECT_EQ(find(kAccntsListID, QStringLiteral("Payroll Clearing")), 0);
    // Fatal, because the next line indexes the list. The skipped Wages account is not counted
    // here: what already exists is no refusal.
    ASSERT_EQ(r.notWritten.size(), 1) << r.notWritten.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(r.notWritten[0].contains(QStringLiteral("Payroll Clearing")));
    // A name longer than 31 bytes is cut at a character boundary.
    bool cut = false;
    // The stored name is shorter than the one sent, so the records are walked by prefix. The cast
    // is checked because it may meet an empty slot, for which it gives null.
    for (int16_t rec = 1; rec < list(kAccntsListID)->GetElementsSize(); ++rec)
        if (const auto* a = dynamic_cast<const Accnt*>(list(kAccntsListID)->GetElement(rec));
            a && a->name.startsWith(QStringLiteral("Accrued"))) {
            cut = true;
            EXPECT_LE(a->name.toUtf8().size(), 31);
            // Each accented letter takes two bytes in UTF-8, so these 29 characters fill exactly
            // 31 bytes.
            EXPECT_EQ(a->name, QString::fromUtf8("Accrued \xC3\xA9t\xC3\xA9 Wages For The Lon"));
        }
    // Without this flag the test would pass even if no such account had been made.
    EXPECT_TRUE(cut);
    // The four are Payroll Expenses, its child Wages, Cost Of-Goods sold and the shortened Accrued
    // account.
    EXPECT_EQ(list(kAccntsListID)->count, before + 4);
    // Classes: the path made once (case ignored), escaped in the answer.
    const int16_t east = find(kClassesListID, QStringLiteral("Region:East"));
    ASSERT_GT(east, 0);
    EXPECT_TRUE(
        r.response.contains(QStringLiteral("<Name>R&amp;D</Name>\n    <FullName>R&amp;D</FullName>")));
    // A class one level down is answered with Sublevel 1, where an account at the same depth gets
    // 2.
    EXPECT_TRUE(
        r.response.contains(QStringLiteral("<FullName>Region:East</FullName>\n    <IsActive>true</IsActive>\n"
                                           "    <Sublevel>1</Sublevel>\n</ClassRet>")))
        << r.response.toStdString();
    EXPECT_EQ(r.response.count(QStringLiteral("<Name>East</Name>")), 1);
}

// Vendors are matched by name and employees by their personal name, and the two kinds store the
// middle initial and the address differently.
TEST_F(PayrollBridge, VendorsAndEmployeesAreStoredInTheirOwnFormsOnce) {
    // The request's "jan Quincy DOE" has to match this entry: case is ignored and Quincy counts
    // only as its initial Q.
    addName("Known Worker", kNameEmployee, "Jan", "Q", "Doe");
    const RequestRun r = run(
        "<VendorAddRq><VendorAdd><Name>Tax "
        "Agency</Name><FirstName>Pat</FirstName><MiddleName>Lee</MiddleName>"
        "<LastName>Smith</LastName><VendorAddress><Addr1>1 Main St</Addr1><City>Springfield</City>"
        "<State>IL</State><PostalCode>62701</PostalCode></VendorAddress></VendorAdd>"
        "<VendorAdd><Name>tax agency</Name></VendorAdd></VendorAddRq>"
        "<EmployeeAddRq><EmployeeAdd><Name>Pat L "
        "Smith</Name><FirstName>Pat</FirstName><MiddleName>Lee</MiddleName>"
        "<LastName>Smith</LastName><SSN>123-45-6789</SSN><HiredDate>2026-03-02</HiredDate><EmployeeAddress>"
        "<Addr1>9 Elm St</Addr1><City>Springfield</City><State>IL</State><PostalCode>62702</PostalCode>"
        "</EmployeeAddress></EmployeeAdd>"
        "<EmployeeAdd><Name>Someone Else</Name><FirstName>jan</FirstName><MiddleName>Quincy</MiddleName>"
        "<LastName>DOE</LastName></EmployeeAdd></EmployeeAddRq>");
    ASSERT_TRUE(r.executed);
    // The second tax agency and Someone Else are passed over without a report, unlike a refused
    // entry.
    EXPECT_TRUE(r.notWritten.isEmpty()) << r.notWritten.join(QLatin1Char('|')).toStdString();
    const int16_t vendor = find(kNamesListID, QStringLiteral("Tax Agency"), 2);
    ASSERT_GT(vendor, 0);
    const Name& v = entry<Name>(kNamesListID, vendor);
    // A vendor's middle name becomes an initial with a period, and its address starts with its own
    // name. An employee gets the bare initial, and the address starts with the street.
    EXPECT_EQ(v.mi, QStringLiteral("L."));
    EXPECT_EQ(v.addr[0], QStringLiteral("Tax Agency"));
    EXPECT_EQ(v.addr[1], QStringLiteral("1 Main St"));
    const int16_t employee = find(kNamesListID, QStringLiteral("Pat L Smith"), 3);
    ASSERT_GT(employee, 0);
    const Name& e = entry<Name>(kNamesListID, employee);
    EXPECT_EQ(e.mi, QStringLiteral("L"));
    EXPECT_EQ(e.addr[0], QStringLiteral("9 Elm St"));
    EXPECT_EQ(e.taxID, QStringLiteral("123-45-6789"));
    TFPEmpType pay;
    std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
    // The hire date is kept with the payroll data and not in the list entry, so it is read
    // separately over a connection.
    NameReadPayroll(c.get(), employee, pay);
    EXPECT_EQ(DateToQDate(pay.hireDate), QDate(2026, 3, 2));
    // The same first, middle initial and last name is the same employee, whatever its Name.
    EXPECT_EQ(find(kNamesListID, QStringLiteral("Someone Else"), 3), 0);
    // Neither SSN nor amounts reach the summary or the response.
    EXPECT_FALSE(r.response.contains(QStringLiteral("123-45")));
}

// Five checks and one journal entry go in together, and only the first check and the journal entry
// are recorded. The refusals in between must not stop what follows them.
TEST_F(PayrollBridge, ChecksAndJournalEntriesRecordBalancedAndRefusalsAreReported) {
    addAccount("Checking", kAccntBank);
    addAccount("Payroll Expenses", kAccntExpense);
    addAccount("Payroll Liabilities", 7);
    // The payee text equals this vendor's name exactly, but it also fits the first name, initial
    // and last name of the employee added next.
    addName("Pat L. Smith", kNameVendor);
    const int16_t employee = addName("Pat Smith", kNameEmployee, "Pat", "L", "Smith");
    const int64_t before = GetTotalTransactions();
    const auto check = [](const char* payee, const QByteArray& lines, const char* account = "Checking") {
        return QByteArray("<CheckAdd><AccountRef><FullName>") + account +
               "</FullName></AccountRef><PayeeEntityRef><FullName>" + payee +
               "</FullName></PayeeEntityRef><RefNumber>1001</RefNumber><TxnDate>2026-12-15</TxnDate>"
               "<Memo>Pay period</Memo>" +
               lines + "</CheckAdd>";
    };
    // The unknown class "Nowhere" does not refuse its check: the line of 50.25 is still expected
    // in the books.
    const RequestRun r = run(
        "<CheckAddRq requestID=\"3\">" +
        check("Pat L. Smith", line("ExpenseLineAdd", "Payroll Expenses", "100.00") +
                                  line("ExpenseLineAdd", "Payroll Expenses", "50.25",
                                       "<ClassRef><FullName>Nowhere"
                                       "</FullName></ClassRef>")) +
        check("Pat L. Smith", QByteArray()) +
        check("Nobody", line("ExpenseLineAdd", "Payroll Expenses", "10.00"), "No Such Bank") +
        check("Nobody", line("ExpenseLineAdd", "Payroll Expenses", "ten")) +
        check("Nobody", line("ExpenseLineAdd", "Unknown Account", "10.00")) +
        "</CheckAddRq><JournalEntryAddRq><JournalEntryAdd><RefNumber>J1</RefNumber><TxnDate>2026-12-15</"
        "TxnDate>" +
        line("JournalDebitLine", "Payroll Expenses", "100") +
        line("JournalCreditLine", "Payroll Liabilities", "100") + "</JournalEntryAdd></JournalEntryAddRq>");
    ASSERT_TRUE(r.executed);
    // The second check has no lines. It is neither recorded nor listed among the refusals, which
    // is why five checks give one recorded and three refused.
    EXPECT_EQ(GetTotalTransactions(), before + 2);
    // Three checks refused: the missing bank account, the amount that is no number, the line without an
    // account; the caution alert named the missing account.
    EXPECT_EQ(r.notWritten.size(), 3) << r.notWritten.join(QLatin1Char('|')).toStdString();
    // Other alerts may have been shown as well, so the loop looks for one match among them.
    bool namedAccount = false;
    for (const AlertRequest& a : alerts.shown)
        namedAccount |= a.informativeText == QStringLiteral("Can't find account 'No Such Bank'");
    EXPECT_TRUE(namedAccount);
    // The reasons may name accounts but must not carry pay amounts.
    for (const QString& why : r.notWritten)
        EXPECT_FALSE(why.contains(QStringLiteral("10.00")));
    const std::vector<StoredLine> lines = storedLines();
    std::vector<std::tuple<QString, QString, double>> got;
    // Lines come sorted by master, so the first line belongs to the check and the last to the
    // journal entry. front() and back() are reached only when there is at least one line.
    for (const StoredLine& l : lines)
        if (l.master == lines.front().master || l.master == lines.back().master)
            got.emplace_back(l.account, l.name, l.amount);
    const QString pat = entry<Name>(kNamesListID, employee).name;
    // The check's first line carries the total with its sign turned: 100.00 and 50.25 give -150.25
    // on the bank account.
    const std::vector<std::tuple<QString, QString, double>> want = {
        {QStringLiteral("Checking"), pat, -150.25},
        {QStringLiteral("Payroll Expenses"), QString(), 100.0},
        {QStringLiteral("Payroll Expenses"), QString(), 50.25},
        // The journal entry: source line on the first debit's account, then credits, then debits.
        {QStringLiteral("Payroll Expenses"), QString(), 0.0},
        {QStringLiteral("Payroll Liabilities"), QString(), -100.0},
        {QStringLiteral("Payroll Expenses"), QString(), 100.0},
    };
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(std::get<0>(got[i]), std::get<0>(want[i])) << i;
        // Only the payee of the check's first line is compared; the empty names in the other rows
        // are not.
        if (i == 0) {
            EXPECT_EQ(std::get<1>(got[i]), std::get<1>(want[i])) << "the employee wins over the vendor";
        }
        EXPECT_NEAR(std::get<2>(got[i]), std::get<2>(want[i]), 0.001) << i;
    }
    expectBalancedBooks();
}

// Check numbers already in use are asked about within a set as well: one stored before the set and one the
// set itself recorded earlier; the same number on another account is no duplicate.
TEST_F(PayrollBridge, ASetsCheckNumbersAreFoundInUseInTheBooksAndInTheSet) {
    addAccount("Checking", kAccntBank);
    addAccount("Savings", kAccntBank);
    addAccount("Payroll Expenses", kAccntExpense);
    // Each check has one expense line, as a check without lines would not be recorded.
    const auto check = [](const char* bank, const char* number) {
        return QByteArray("<CheckAdd><AccountRef><FullName>") + bank + "</FullName></AccountRef><RefNumber>" +
               number + "</RefNumber><TxnDate>2026-12-15</TxnDate>" +
               line("ExpenseLineAdd", "Payroll Expenses", "10.00") + "</CheckAdd>";
    };
    ASSERT_TRUE(run("<CheckAddRq>" + check("Checking", "1001") + "</CheckAddRq>").executed);
    // No alert yet, so each one seen after the next run comes from the second set.
    ASSERT_TRUE(alerts.shown.isEmpty());
    const int64_t before = GetTotalTransactions();
    // In turn: 1001 is in the books and asks; 1002 is new; 1002 on Savings is another account;
    // 1002 on Checking now repeats the set's own check and asks; 1003 is new.
    const RequestRun r = run("<CheckAddRq>" + check("Checking", "1001") + check("Checking", "1002") +
                             check("Savings", "1002") + check("Checking", "1002") +
                             check("Checking", "1003") + "</CheckAddRq>");
    ASSERT_TRUE(r.executed);
    QStringList asked;
    for (const AlertRequest& a : alerts.shown)
        asked << a.informativeText;
    alerts.shown.clear();
    EXPECT_EQ(asked, QStringList({QStringLiteral("The check number 1001 is already in use."),
                                  QStringLiteral("The check number 1002 is already in use.")}));
    // Kept as the user answered.
    EXPECT_EQ(GetTotalTransactions(), before + 5);
}

// Takes the whole path a user would: the menu command, the panel for the request, the panel for
// the response, and then the file on disk.
TEST_F(PayrollBridge, RequestFileFromTheEmployeesMenuWritesTheCheckAndTheResponseBeside) {
    addAccount("Checking", kAccntBank);
    addAccount("Rent", kAccntExpense);
    const QString request = dir.filePath(QStringLiteral("payday.xml"));
    {
        // The block closes the file, so its contents are written out before the command reads it.
        QFile f(request);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(message("<CheckAddRq><CheckAdd><AccountRef><FullName>Checking</FullName></AccountRef>"
                        "<TxnDate>2026-12-15</TxnDate>" +
                        line("ExpenseLineAdd", "Rent", "75.10") +
                        "</CheckAdd></CheckAddRq><AccountQueryRq requestID=\"1\"/>"));
    }
    EXPECT_EQ(ProposedResponsePath(request), dir.filePath(QStringLiteral("paydayResponse.xml")));
    QStringList panels, proposed;
    // One answer for each panel, in the order they should appear. If the list runs out, the
    // observer rejects the panel, so an unexpected extra one is cancelled and does not wait for
    // input.
    QStringList answers = {request, dir.filePath(QStringLiteral("paydayResponse.xml"))};
    TFSavePanelHelper::setRunObserver([&](QFileDialog& panel) {
        panels << panel.property("panelId").toString();
        // Noted before the observer selects a file itself, so it holds what the program proposed.
        proposed << panel.selectedFiles().value(0);
        const QString answer = answers.isEmpty() ? QString() : answers.takeFirst();
        if (answer.isEmpty()) {
            panel.reject();
            return;
        }
        panel.setDirectory(QFileInfo(answer).absolutePath());
        panel.selectFile(QFileInfo(answer).fileName());
        auto* box = panel.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        // A failure here leaves only the observer, not the test.
        ASSERT_TRUE(box);
        // Clicking the real button sends the choice through the dialog's own acceptance.
        box->button(panel.acceptMode() == QFileDialog::AcceptOpen ? QDialogButtonBox::Open
                                                                  : QDialogButtonBox::Save)
            ->click();
    });
    QMenu* employees = main().menuBar()->findChild<QMenu*>(QStringLiteral("employeesMenu"));
    ASSERT_TRUE(employees);
    // The menu is not opened on screen, so the signal is sent by hand; whatever prepares its
    // commands on opening has then run before the command is looked up.
    Q_EMIT employees->aboutToShow();
    QAction* command = main().menuBar()->findChild<QAction*>(QStringLiteral("wageloopImport:"));
    ASSERT_TRUE(command);
    EXPECT_TRUE(command->isEnabled());
    const int64_t before = GetTotalTransactions();
    command->trigger();
    turn();
    // The observer refers to local variables, so it is removed before they go out of scope.
    TFSavePanelHelper::setRunObserver({});
    EXPECT_EQ(panels, (QStringList{QStringLiteral("tfPR"), QStringLiteral("tfPS")}));
    EXPECT_TRUE(proposed.value(1).endsWith(QStringLiteral("paydayResponse.xml")))
        << proposed.join(u'|').toStdString();
    EXPECT_EQ(GetTotalTransactions(), before + 1);
    QFile response(dir.filePath(QStringLiteral("paydayResponse.xml")));
    ASSERT_TRUE(response.open(QIODevice::ReadOnly));
    const QByteArray text = response.readAll();
    EXPECT_TRUE(text.contains("<Name>Checking</Name>"));
    // The query stands after the check in the same file and already sees it: a balance of 0 less
    // 75.10.
    EXPECT_TRUE(text.contains("<Balance>-75.10</Balance>")) << text.toStdString();
    failShown();
    expectBalancedBooks();
}

// Covers both ways the command can fail, a request that does not parse and a response that cannot
// be saved. Each has to return false and show exactly one alert.
TEST_F(PayrollBridge, ABrokenRequestFileWritesNothingAndSaysSo) {
    addAccount("Checking", kAccntBank);
    addAccount("Rent", kAccntExpense);
    const QString request = dir.filePath(QStringLiteral("cut.xml"));
    {
        // The closing envelope tags take 22 of the 30 bytes removed and the other 8 come off the
        // last "<CheckAdd>", so the file ends in "<C" after a first check that is complete.
        QFile f(request);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Cut in the middle of its second check: the first must not be recorded either.
        f.write(message("<CheckAddRq><CheckAdd><AccountRef><FullName>Checking</FullName></AccountRef>" +
                        line("ExpenseLineAdd", "Rent", "75.10") + "</CheckAdd><CheckAdd>")
                    .chopped(30));
    }
    QStringList asked;
    requestFileHooks().chooseRequestFile = [&] { return request; };
    // Records each call, so an empty list afterwards shows that the request was rejected before a
    // place for the response was asked for.
    requestFileHooks().chooseResponseFile = [&](const QString& p) {
        asked << p;
        return p;
    };
    const int64_t before = GetTotalTransactions();
    EXPECT_FALSE(DoOpenXmlFileAndRespond());
    EXPECT_EQ(GetTotalTransactions(), before);
    EXPECT_TRUE(asked.isEmpty());
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown[0].message, QStringLiteral("The file is not a payroll request."));
    // Cleared so that the count below covers the second failure alone.
    alerts.shown.clear();
    // A response that cannot be written says so.
    {
        QFile f(request);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(message("<AccountQueryRq/>"));
    }
    // The folder does not exist, so the request itself is sound and only the saving fails.
    requestFileHooks().chooseResponseFile = [&](const QString&) {
        return dir.filePath(QStringLiteral("no/such/folder/out.xml"));
    };
    EXPECT_FALSE(DoOpenXmlFileAndRespond());
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown[0].message, QStringLiteral("The payroll response file could not be saved."));
    alerts.shown.clear();
    // The hooks set above refer to this test's local variables and must not stay in place once it
    // returns.
    payrollxml::InstallPayrollPanels();
}
