// The interchange import through the program: lists, item groups, transactions and budgets stored in a
// company made by File ▸ New Company, the errors by code, severity and line, and the criteria.

#include "ExchangeFixture.h"

#include "core/base/AlertService.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListStore.h"
#include "lists/kinds/EdListItems.h"
#include "lists/kinds/EdListName.h"
#include "lists/kinds/NameHooks.h"
#include "payroll/items/EmpData.h"
#include "payroll/items/PayItemList.h"
#include "prefs/Prefs.h"
#include "records/RecordIO.h"
#include "records/SettingsRecords.h"
#include "reports/axes/Budgets.h"
#include "transactions/engine/TransQueries.h"
#include "transactions/engine/TransRead.h"
#include "transactions/engine/TransType.h"
#include "users/UsersMgr.h"

#include <QProcess>

using namespace exchangetest;
using exchange::kImportRead;
using exchange::kImportStopped;

namespace {

// Runs small interchange files through the import into a company and checks what ends up stored. A
// test builds its file with an LxfBuilder, where a line is a type number followed by pairs of
// field number and text, imports it, and reads the result back through find, entry and count or
// straight from the store. Errors arrive in the reporter as code, severity and line next to their
// message texts, and its answers decide whether the import goes on after a question. Files are
// read from top to bottom, so the order of the lines matters: headers open transactions, item
// groups and employee records, and end lines close them.
class InterchangeImport : public ExchangeCompany {};

TEST_F(InterchangeImport, ListsAreAddedOrLeftAlone) {
    LxfBuilder b = builder();
    b.raw("; lists of a small shop")
        .line(5, {{9, "Checking"}, {12, "BANK"}, {13, "Main account"}})
        .line(5, {{9, "Sales"}, {12, "INCOME"}, {14, "4000"}})
        .line(5, {{9, "Expenses:Office:Paper"}, {12, "EXPENSE"}})
        .line(7, {{9, "East"}})
        .line(10, {{9, "Retail"}})
        .line(17, {{9, "Net 30"}, {84, "30"}})
        .line(18, {{9, "Truck"}})
        .line(19, {{9, "Visa"}})
        .line(20, {{9, "Thank you"}})
        .line(9, {{9, "A:B:C:D:E:F"}, {75, "Retail"}, {45, "Net 30"}, {76, "555-0100"}})
        .line(11, {{9, "Smith: Sons"}, {40, "1 Mill Road"}, {41, "Springfield, IL 62701"}})
        .line(15, {{9, "Design"}, {58, "SERVICE"}, {59, "50.00"}, {23, "Sales"}})
        .line(65, {{13, "Call: the bank"}})
        .line(65, {{13, "Call: the bank"}})
        .line(66, {{174, "Van"}, {175, "White"}})
        .line(66, {{174, "Van"}, {175, "White"}});
    // Taken before the import, so the check further down measures what the two to-do lines add and
    // not what the company already held.
    const int todos = count(kToDoListID);
    ASSERT_EQ(import(b), kImportRead) << reporter.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(reporter.raised.empty());

    const int16_t checking = find(kAccntsListID, QStringLiteral("Checking"));
    // find gives a record number above zero, or 0 when the list has no such entry. The ASSERT ends
    // the test before a missing record is handed to entry.
    ASSERT_GT(checking, 0);
    EXPECT_EQ(entry<Accnt>(kAccntsListID, checking).desc, QStringLiteral("Main account"));
    EXPECT_EQ(entry<Accnt>(kAccntsListID, find(kAccntsListID, QStringLiteral("Sales"))).number,
              QStringLiteral("4000"));
    // The file has no line for Expenses or for Expenses:Office. The colon path alone must be
    // enough for the account to be stored and found again under its full name.
    const int16_t paper = find(kAccntsListID, QStringLiteral("Expenses:Office:Paper"));
    ASSERT_GT(paper, 0);
    EXPECT_EQ(entry<Accnt>(kAccntsListID, paper).type, kAccntExpense);
    EXPECT_GT(find(kClassesListID, QStringLiteral("East")), 0);
    EXPECT_EQ(entry<Term>(kTermsListID, find(kTermsListID, QStringLiteral("Net 30"))).dueDays, 30);
    EXPECT_GT(find(kShipListID, QStringLiteral("Truck")), 0);
    EXPECT_GT(find(kPayMethodsListID, QStringLiteral("Visa")), 0);
    EXPECT_GT(find(kMemosListID, QStringLiteral("Thank you")), 0);
    // A six-part name keeps five parts; the parents are customers too.
    const int16_t job = find(kNamesListID, QStringLiteral("A:B:C:D:E"), 1);
    ASSERT_GT(job, 0);
    EXPECT_EQ(entry<Name>(kNamesListID, job).tel1, QStringLiteral("555-0100"));
    // Terms and customer type arrive as names but are stored as record numbers in their own lists,
    // so the expected values are looked up with find. Both lines stand earlier in the file than
    // the customer that uses them.
    EXPECT_EQ(entry<Name>(kNamesListID, job).terms, find(kTermsListID, QStringLiteral("Net 30")));
    EXPECT_EQ(entry<Name>(kNamesListID, job).nameType, find(kCustomerTypesListID, QStringLiteral("Retail")));
    // In the names list the last argument of find picks the kind of name: 1 for customers, 2 for
    // vendors and 3 for employees. The same text can be absent under one kind and present under
    // another.
    EXPECT_GT(find(kNamesListID, QStringLiteral("A"), 1), 0);
    // A vendor's colon becomes a semicolon.
    const int16_t vendor = find(kNamesListID, QStringLiteral("Smith; Sons"), 2);
    ASSERT_GT(vendor, 0);
    EXPECT_EQ(entry<Name>(kNamesListID, vendor).addr[0], QStringLiteral("1 Mill Road"));
    // The block is parsed into its fields.
    EXPECT_EQ(entry<Name>(kNamesListID, vendor).city[0], QStringLiteral("Springfield"));
    // Field 41 held "Springfield, IL 62701". The city is the part before the comma and the postal
    // code the part at the end, while the street line from field 40 stays in addr[0].
    EXPECT_EQ(entry<Name>(kNamesListID, vendor).postalCode[0], QStringLiteral("62701"));
    const int16_t design = find(kItemsListID, QStringLiteral("Design"));
    ASSERT_GT(design, 0);
    EXPECT_EQ(entry<Item>(kItemsListID, design).type, kItemService);
    EXPECT_EQ(entry<Item>(kItemsListID, design).postAccnt, find(kAccntsListID, QStringLiteral("Sales")));
    // A to-do twice is two to-dos and keeps its colon; a vehicle twice is one.
    EXPECT_EQ(count(kToDoListID), todos + 2);
    ASSERT_TRUE(list(kVehiclesListID));
    // The second Van line matches the entry the first one made, where the identical to-do lines
    // above are not matched with each other.
    EXPECT_EQ(count(kVehiclesListID), 1);
    const int16_t van = find(kVehiclesListID, QStringLiteral("Van"));
    ASSERT_GT(van, 0);
    EXPECT_EQ(entry<Vehicle>(kVehiclesListID, van).vehicleDesc, QStringLiteral("White"));
}

TEST_F(InterchangeImport, ExistingEntriesAreUpdatedOrKept) {
    addAccount("Savings", kAccntBank);
    // Harbour is written straight into the names list as a vendor, without the import, so that a
    // customer line with that name later meets an entry of another kind.
    ASSERT_GT(write(gpNameList(), 2,
                    [] {
                        Name n(kNameVendor);
                        n.name = QStringLiteral("Harbour");
                        return n;
                    }()),
              0);
    LxfBuilder first = builder();
    // Gives Cafe a telephone number and an address in a first import. Without these values the
    // later check that they become empty would prove nothing.
    first.line(9, {{9, "Cafe"}, {76, "555-0100"}, {63, "2 Quay"}});
    ASSERT_EQ(import(first), kImportRead);
    // Only the name column: the customer's other fields become empty. A customer line naming a vendor adds
    // nothing. An account of another kind stops the import after its other fields were written.
    LxfBuilder b = builder();
    b.define(9, {9}).line(9, {{9, "Cafe"}}).line(9, {{9, "Harbour"}});
    b.line(5, {{9, "Savings"}, {12, "INCOME"}, {13, "Rainy days"}, {14, "1010"}});
    b.line(5, {{9, "After the stop"}, {12, "BANK"}});
    // Counted after the first import, so Cafe and Harbour are both included. The second import
    // must leave the number as it is: Cafe is matched, and Harbour is not added again as a
    // customer.
    const int names = count(kNamesListID);
    EXPECT_EQ(import(b), kImportStopped);
    const Name& cafe = entry<Name>(kNamesListID, find(kNamesListID, QStringLiteral("Cafe"), 1));
    EXPECT_TRUE(cafe.tel1.isEmpty());
    EXPECT_TRUE(cafe.addr[0].isEmpty());
    EXPECT_EQ(count(kNamesListID), names);
    EXPECT_EQ(find(kNamesListID, QStringLiteral("Harbour"), 1), 0);
    ASSERT_EQ(reporter.raised.size(), 1u);
    // Error 19 is the refused change of account kind. It is fatal, so the import ends without an
    // answer being set in the reporter.
    EXPECT_EQ(std::get<0>(reporter.raised[0]), 19);
    EXPECT_EQ(std::get<1>(reporter.raised[0]), exchange::kSeverityFatal);
    const Accnt& savings = entry<Accnt>(kAccntsListID, find(kAccntsListID, QStringLiteral("Savings")));
    // Description and number come from the same line that stopped the import. They are written
    // before the kind is compared and are not taken back, while the type stays kAccntBank.
    EXPECT_EQ(savings.desc, QStringLiteral("Rainy days"));
    EXPECT_EQ(savings.number, QStringLiteral("1010"));
    EXPECT_EQ(savings.type, kAccntBank);
    // This account is on the line after the fatal error, so its absence shows that reading ended
    // there.
    EXPECT_EQ(find(kAccntsListID, QStringLiteral("After the stop")), 0);
}

TEST_F(InterchangeImport, ErrorsByCodeSeverityAndLine) {
    LxfBuilder b = builder();
    b.raw("; errors")                                  // 1
        .define(5, {12})                               // 2
        .line(5, {{12, "BANK"}})                       // 3: no name column
        .define(5, {9, 12})                            // 4
        .line(5, {{9, "Petty Cash"}, {12, "BANK"}})    // 5
        .line(22, {{23, "Sales"}, {24, "10.00"}})      // 6: a split before a header
        .line(65, {{13, "Too late"}, {7, "1/5/2100"}}) // 7: out of range
        .raw(QByteArray(8191, 'x'))                    // 8: too long
        .line(5, {{9, "Last"}, {12, "BANK"}});         // 9 (the cut line's rest is line 9)
    EXPECT_EQ(import(b), kImportRead);
    const std::vector<Raised> expected{{12, 4, 3}, {9, 4, 0}, {23, 4, 7}, {16, 4, 8}};
    EXPECT_EQ(reporter.raised, expected);
    EXPECT_TRUE(reporter.messages[0].startsWith(QStringLiteral("Error on Line 3: ")));
    EXPECT_GT(find(kAccntsListID, QStringLiteral("Petty Cash")), 0);
    EXPECT_GT(find(kAccntsListID, QStringLiteral("Last")), 0);
    // The date in 2100 is refused together with its whole line, so no to-do is stored without a
    // date.
    EXPECT_EQ(count(kToDoListID), 0);
}

TEST_F(InterchangeImport, NoStopsAndKeepsWhatWasStored) {
    LxfBuilder b = builder();
    b.line(5, {{9, "Kept"}, {12, "BANK"}})
        .line(22, {{23, "Sales"}, {24, "1"}})
        .line(5, {{9, "Never"}, {12, "BANK"}});
    // The split on the second line has no header before it, which raises a question. This false
    // answers No and ends the import there: Kept is already stored and stays, while Never comes
    // later and is not read. With no answer set, the same error lets the import go on.
    reporter.answers = {false};
    EXPECT_EQ(import(b), kImportStopped);
    EXPECT_GT(find(kAccntsListID, QStringLiteral("Kept")), 0);
    EXPECT_EQ(find(kAccntsListID, QStringLiteral("Never")), 0);
}

TEST_F(InterchangeImport, CommentsAndDefinitionsOnlyReadToTheEnd) {
    const int accounts = count(kAccntsListID);
    LxfBuilder b = builder("\r");
    // The second raw line has no semicolon; it begins with a space and is passed over as well. Its
    // comma must not make it a data line, or an error would be raised.
    b.raw("; nothing but").define(5, {9, 12}).raw(" an indented comment, with commas").define(9, {9});
    // A file without a single data line still counts as read to its end, so the result is
    // kImportRead and not kImportNothingRead.
    EXPECT_EQ(import(b), kImportRead);
    EXPECT_EQ(count(kAccntsListID), accounts);
    EXPECT_TRUE(reporter.raised.empty());
}

TEST_F(InterchangeImport, CommaFilesAndLineEndsReadAlike) {
    int n = 0;
    for (const QByteArray& end : {QByteArray("\r"), QByteArray("\r\n"), QByteArray("\n")}) {
        for (const char delimiter : {'\t', ','}) {
            // Three line ends times two delimiters make six files. The running number gives each
            // its own account, "Account 1" to "Account 6", so a pass cannot succeed by finding an
            // account that an earlier pass stored.
            const QByteArray name = "Account " + QByteArray::number(++n);
            LxfBuilder b = builder(end, delimiter);
            // The quotes keep the comma in "Hardware, Tools" from ending the field in a comma
            // file. Tab files carry the same quotes, and there too they must be gone from the
            // stored description.
            b.define(5, {9, 12, 13}).line(5, {{9, name}, {12, "BANK"}, {13, "\"Hardware, Tools\""}});
            ASSERT_EQ(import(b, QStringLiteral("f%1.lxf").arg(n)), kImportRead);
            const int16_t rec = find(kAccntsListID, QString::fromLatin1(name));
            ASSERT_GT(rec, 0) << name.constData();
            EXPECT_EQ(entry<Accnt>(kAccntsListID, rec).desc, QStringLiteral("Hardware, Tools"));
        }
    }
}

TEST_F(InterchangeImport, CriteriaSelectLinesAndNames) {
    LxfBuilder b = builder();
    b.line(5, {{9, "Only Accounts"}, {12, "BANK"}}).line(7, {{9, "No Class"}});
    b.line(9, {{9, "Wanted"}}).line(9, {{9, "Other"}}).line(4, {{2, "a header has no name"}});
    ASSERT_TRUE(b.save(dir.filePath(QStringLiteral("c.lxf"))));
    // Uses the reader directly because the criteria have to be set on it before ImportFromFile is
    // called. Each call opens a fresh edit connection and a fresh reader on the same saved file,
    // so criteria from one run do not reach the next.
    auto run = [&](auto setUp) {
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        exchange::CImportLXF reader;
        reader.SetShowProgress(false);
        setUp(reader);
        int result = -1;
        reader.ImportFromFile(c.get(), dir.filePath(QStringLiteral("c.lxf")), &result);
        programtest::turn();
        return result;
    };
    // With line type 5 as the criterion the account is read, and the class and customer lines of
    // the same file are skipped without an error.
    EXPECT_EQ(run([](exchange::CImportLXF& r) { r.SetLineTypeCrit(5); }), kImportRead);
    EXPECT_GT(find(kAccntsListID, QStringLiteral("Only Accounts")), 0);
    EXPECT_EQ(find(kClassesListID, QStringLiteral("No Class")), 0);
    EXPECT_EQ(find(kNamesListID, QStringLiteral("Wanted"), 1), 0);
    // The name criterion lets through the line whose name is Wanted. The type 4 line has no name
    // field, and skipping it must not count as an error.
    EXPECT_EQ(run([](exchange::CImportLXF& r) { r.SetNameCrit("Wanted"); }), kImportRead);
    EXPECT_GT(find(kNamesListID, QStringLiteral("Wanted"), 1), 0);
    EXPECT_EQ(find(kNamesListID, QStringLiteral("Other"), 1), 0);
    EXPECT_TRUE(reporter.raised.empty());
}

TEST_F(InterchangeImport, ItemGroupsKeepTheirMembers) {
    LxfBuilder b = builder();
    // A GROUP line opens a group, and the item lines after it become its members until an end line
    // closes it. Kit gets 25 members, more than the 20 a group keeps.
    b.line(15, {{9, "Kit"}, {58, "GROUP"}});
    for (int i = 1; i <= 25; ++i)
        b.line(15, {{9, "Member " + QByteArray::number(i)}, {58, "SERVICE"}});
    b.line(16, {});
    // Two headers in a row: the first closes with the kind that the second header's type gives.
    b.line(15, {{9, "Tax Set"}, {58, "GROUP"}}).line(15, {{9, "Member 1"}, {58, "SERVICE"}});
    // This header arrives while Tax Set is still open. It closes Tax Set, and because its own type
    // is TAXGROUP, Tax Set is stored as a sales tax group although its line said GROUP.
    b.line(15, {{9, "Big Kit"}, {58, "TAXGROUP"}});
    for (int i = 1; i <= 31; ++i)
        b.line(15, {{9, "Piece " + QByteArray::number(i)}, {58, "SALESTAX"}});
    // Type 29 closes Big Kit here, where type 16 closed Kit above.
    b.line(29, {});
    ASSERT_EQ(import(b), kImportRead);
    const Item& kit = entry<Item>(kItemsListID, find(kItemsListID, QStringLiteral("Kit")));
    EXPECT_EQ(kit.type, kItemGroup);
    EXPECT_EQ(kit.subCount, 20);
    EXPECT_EQ(kit.subItems[0], find(kItemsListID, QStringLiteral("Member 1")));
    // subItems counts from 0, so index 19 is the twentieth and last member kept. Members 21 to 25
    // are left out of the group.
    EXPECT_EQ(kit.subItems[19], find(kItemsListID, QStringLiteral("Member 20")));
    // Items beyond the limit are still added to the item list in their own right; what they lose
    // is their place in the group.
    EXPECT_GT(find(kItemsListID, QStringLiteral("Member 25")), 0);
    EXPECT_EQ(entry<Item>(kItemsListID, find(kItemsListID, QStringLiteral("Tax Set"))).type,
              kItemSalesTaxGroup);
    const Item& big = entry<Item>(kItemsListID, find(kItemsListID, QStringLiteral("Big Kit")));
    EXPECT_EQ(big.type, kItemSalesTaxGroup);
    EXPECT_EQ(big.subCount, 20);
    EXPECT_GT(find(kItemsListID, QStringLiteral("Piece 31")), 0);
}

TEST_F(InterchangeImport, TransactionsAreRecordedWhole) {
    LxfBuilder b = builder();
    // Type 21 opens a transaction, 22 adds a split and 23 records it. The amounts of a transaction
    // add up to zero: here 150.00 - 100.00 - 50.00. Cafe, Design and Unknown Income have no list
    // lines of their own and must come from the transaction itself.
    b.line(5, {{9, "Receivables"}, {12, "AR"}}).line(5, {{9, "Sales"}, {12, "INCOME"}});
    b.line(21,
           {{35, "INVOICE"}, {7, "3/4/12"}, {23, "Receivables"}, {9, "Cafe"}, {24, "150.00"}, {36, "101"}});
    b.line(22, {{23, "Sales"}, {24, "-100.00"}, {57, "Design"}, {56, "2"}, {59, "50.00"}});
    b.line(22, {{23, "Unknown Income"}, {24, "-50.00"}});
    b.line(23, {});
    // Two headers in a row: only the second is recorded. A journal entry is view 8.
    b.line(21, {{35, "INVOICE"}, {7, "3/5/12"}, {23, "Receivables"}, {9, "Cafe"}, {24, "999.00"}});
    b.line(21, {{35, "JOURNAL"}, {7, "3/6/12"}, {23, "Sales"}, {24, "-20.00"}});
    b.line(22, {{23, "Receivables"}, {24, "20.00"}, {9, "Cafe"}});
    b.line(23, {});
    // A header left open at the end of the file is not recorded.
    b.line(21, {{35, "INVOICE"}, {7, "3/7/12"}, {23, "Receivables"}, {9, "Cafe"}, {24, "5.00"}});
    const int64_t before = GetTotalTransactions();
    ASSERT_EQ(import(b), kImportRead);
    EXPECT_TRUE(reporter.raised.empty());
    // Four headers give two recorded transactions: the invoice for 150.00 and the journal entry
    // for 20.00. The one for 999.00 is dropped when the next header arrives, the one for 5.00 at
    // the end of the file, and neither raises an error.
    EXPECT_EQ(GetTotalTransactions(), before + 2);
    const int16_t unknown = find(kAccntsListID, QStringLiteral("Unknown Income"));
    ASSERT_GT(unknown, 0);
    // An account known from a split alone is created as a bank account, whatever its name
    // suggests. Receivables and Sales avoid this by having account lines before the first
    // transaction.
    EXPECT_EQ(entry<Accnt>(kAccntsListID, unknown).type, kAccntBank);
    const int16_t design = find(kItemsListID, QStringLiteral("Design"));
    ASSERT_GT(design, 0);
    EXPECT_EQ(entry<Item>(kItemsListID, design).type, kItemService);
    EXPECT_GT(find(kNamesListID, QStringLiteral("Cafe"), 1), 0);
}

// Splits keep their cleared status ("Y" reconciled, "P" cleared, "N" not); a new name on a receivables
// split becomes a customer, on a payables split a vendor; a purchase order is stored as an order that
// does not post.
TEST_F(InterchangeImport, SplitsClearedStatusNewNamesAndAPurchaseOrder) {
    LxfBuilder b = builder();
    b.line(5, {{9, "Checking"}, {12, "BANK"}})
        .line(5, {{9, "Receivables"}, {12, "AR"}})
        .line(5, {{9, "Payables"}, {12, "AP"}})
        .line(5, {{9, "Supplies"}, {12, "EXPENSE"}})
        .line(5, {{9, "Purchase Orders"}, {12, "NONPOSTING"}});
    // The head has no field 38, so the cleared status is given on the splits. Both journal entries
    // balance: 40.00 - 10.00 - 30.00 and 20.00 - 20.00.
    b.line(21, {{35, "JOURNAL"}, {7, "3/4/12"}, {23, "Checking"}, {24, "40.00"}, {37, "head"}});
    b.line(22, {{23, "Receivables"}, {24, "-10.00"}, {9, "Brand New Customer"}, {37, "pending"}, {38, "P"}});
    b.line(22, {{23, "Supplies"}, {24, "-30.00"}, {37, "not cleared"}, {38, "N"}});
    b.line(23, {});
    b.line(21, {{35, "JOURNAL"}, {7, "3/4/12"}, {23, "Checking"}, {24, "20.00"}, {37, "head"}});
    b.line(22, {{23, "Payables"}, {24, "-20.00"}, {9, "Brand New Vendor"}, {37, "reconciled"}, {38, "Y"}});
    b.line(23, {});
    b.line(21, {{35, "PURCHASEORDER"},
                {7, "3/5/12"},
                {23, "Purchase Orders"},
                {9, "Brand New Vendor"},
                {24, "-40.00"},
                {37, "order"}});
    b.line(22, {{23, "Supplies"}, {24, "40.00"}, {37, "order line"}});
    b.line(23, {});
    const int64_t before = GetTotalTransactions();
    ASSERT_EQ(import(b), kImportRead);
    // Reports each unexpected error with its code and line, so a failure shows which line of the
    // built file was at fault.
    for (const auto& raised : reporter.raised)
        ADD_FAILURE() << "error " << std::get<0>(raised) << " on line " << std::get<2>(raised);
    EXPECT_EQ(GetTotalTransactions(), before + 3);
    const int16_t customer = find(kNamesListID, QStringLiteral("Brand New Customer"), 1);
    const int16_t vendor = find(kNamesListID, QStringLiteral("Brand New Vendor"), 2);
    ASSERT_GT(customer, 0);
    ASSERT_GT(vendor, 0);
    EXPECT_EQ(entry<Name>(kNamesListID, customer).type, kNameCustomer);
    EXPECT_EQ(entry<Name>(kNamesListID, vendor).type, kNameVendor);
    // Queries the company file with the sqlite3 command line program, which therefore has to be on
    // the path. The output is trimmed because the program ends it with a newline, which would
    // break the comparison.
    const auto sql = [this](const QString& query) {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {companyFile(), query});
        EXPECT_TRUE(p.waitForFinished(20000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    };
    // The inner SELECT sorts by ZRECNUM so that the joined text follows the order of the records.
    // "P" is stored as 1, "N" as 0 and "Y" as 2.
    EXPECT_EQ(
        sql(QStringLiteral("SELECT group_concat(ZMEMO || ':' || ZCLEARED, ' ') FROM (SELECT ZMEMO, "
                           "ZCLEARED FROM ZTARGS WHERE ZMEMO IN ('pending', 'reconciled', 'not cleared') "
                           "ORDER BY ZRECNUM)")),
        QStringLiteral("pending:1 not cleared:0 reconciled:2"));
    // The pattern matches the memo of the head, "order", and that of the split, "order line". The
    // result therefore has two rows, both with view 17 and marked as not posting.
    EXPECT_EQ(sql(QStringLiteral("SELECT group_concat(ZVIEW || ':' || ZNOPOST, ' ') FROM (SELECT ZVIEW, "
                                 "ZNOPOST FROM ZTARGS WHERE ZMEMO LIKE 'order%' ORDER BY ZRECNUM)")),
              QStringLiteral("17:1 17:1"));
}

TEST_F(InterchangeImport, ATransactionInTheClosedPeriodIsRefusedAndTheRestRecorded) {
    UsersMgr& users = UsersMgr::sharedInstance();
    ASSERT_TRUE(users.setClosingDate(QDate(2012, 3, 10), QStringLiteral("closing")));
    LxfBuilder b = builder();
    b.line(5, {{9, "Receivables"}, {12, "AR"}}).line(5, {{9, "Sales"}, {12, "INCOME"}});
    // The period is closed up to 10 March 2012. The invoice of 4 March falls inside it and the one
    // of 15 March after it; apart from the date they are the same.
    for (const char* date : {"3/4/12", "3/15/12"}) {
        b.line(21, {{35, "INVOICE"}, {7, date}, {23, "Receivables"}, {9, "Cafe"}, {24, "10.00"}});
        b.line(22, {{23, "Sales"}, {24, "-10.00"}});
        b.line(23, {});
    }
    const int64_t before = GetTotalTransactions();
    const int result = import(b);
    // The closing date belongs to the shared UsersMgr, so it is removed directly after the import.
    // The ASSERT below could end the test early, and a later removal would then be skipped.
    EXPECT_TRUE(users.setClosingDate(QDate(), QString()));
    EXPECT_EQ(result, kImportRead);
    ASSERT_EQ(reporter.raised.size(), 1u);
    EXPECT_EQ(std::get<0>(reporter.raised[0]), 22);
    // The refusal is a question and not a fatal error. No answer is set, so the import goes on and
    // records the second invoice.
    EXPECT_EQ(std::get<1>(reporter.raised[0]), exchange::kSeverityAsk);
    EXPECT_EQ(GetTotalTransactions(), before + 1);
}

TEST_F(InterchangeImport, BudgetsAreSetAndCleared) {
    LxfBuilder b = builder();
    std::vector<QByteArray> amounts(12, "10.00");
    // One budget line holds the account, twelve amounts in repeated field 24, and a date that
    // gives the year.
    b.lineRepeated(6, {{23, {"Rent"}}, {24, amounts}, {27, {"1/1/2012"}}});
    ASSERT_EQ(import(b), kImportRead);
    const int16_t rent = find(kAccntsListID, QStringLiteral("Rent"));
    ASSERT_GT(rent, 0);
    BudAmountsType40 key;
    key.account = rent;
    // Years count from 1900, so 2012 is 112.
    key.year = 112;
    ASSERT_TRUE(ReadBudget(&key));
    // Dec is the last of the twelve amounts, so it shows that the whole row was taken. Both sides
    // are turned into text with WriteAmount and compared in the form the file uses.
    EXPECT_EQ(exchange::WriteAmount(key.Dec), exchange::WriteAmount(exchange::ConvertAmount("10.00", false)));
    LxfBuilder clear = builder();
    // Twelve empty amounts remove the budget instead of storing zeros, which is why ReadBudget
    // finds nothing afterwards. The date has a two-digit year this time and must still lead to the
    // same budget.
    clear.lineRepeated(6, {{23, {"Rent"}}, {24, std::vector<QByteArray>(12, "")}, {27, {"1/1/12"}}});
    ASSERT_EQ(import(clear, QStringLiteral("clear.lxf")), kImportRead);
    BudAmountsType40 again;
    again.account = rent;
    again.year = 112;
    EXPECT_FALSE(ReadBudget(&again));
}

} // namespace

namespace {

TEST_F(InterchangeImport, HeaderAndLinkLinesChangeNothingAMarkedSplitTakesTheReservedItem) {
    LxfBuilder b = builder();
    // The list lines for Kit and Design stand between the head of the invoice and its splits. They
    // must not disturb the open transaction, which still balances at 4.00 - 4.00 with two splits
    // of zero.
    b.line(4, {{2, "Tallyfold"}, {5, "1"}, {7, "12/31/12"}})
        .line(24, {{33, "1"}, {34, "2"}, {90, "PAYMENT"}, {7, "1/1/12"}, {24, "1.00"}})
        .define(24, {33, 34})
        .line(24, {{33, "1"}, {34, "2"}}) // 4: a link without its type, date and amount
        .line(21, {{35, "JOURNAL"}, {7, "5/1/12"}, {23, "Cash Box"}, {24, "3.00"}})
        .line(22, {{23, "Other Income"}, {24, "-3.00"}})
        .line(23, {})
        .line(5, {{9, "Receivables"}, {12, "AR"}})
        .line(21, {{35, "INVOICE"}, {7, "5/2/12"}, {23, "Receivables"}, {9, "Cafe"}, {24, "4.00"}})
        .line(15, {{9, "Kit"}, {58, "GROUP"}})
        .line(15, {{9, "Design"}, {58, "SERVICE"}})
        .line(16, {})
        .line(22, {{23, "Other Income"}, {24, "0"}, {57, "Kit"}})
        .line(22, {{23, "Other Income"}, {24, "-4.00"}, {57, "Design"}})
        .line(22, {{23, "Other Income"}, {24, "0"}, {57, "Painting"}, {92, "GROUPENDLINE"}})
        .line(23, {});
    const int64_t before = GetTotalTransactions();
    ASSERT_EQ(import(b), kImportRead);
    ASSERT_EQ(reporter.raised.size(), 1u) << reporter.messages.join(QLatin1Char('|')).toStdString();
    // Code 12 is also what an account line without its name column gets. The complete link line
    // before this one raises nothing.
    EXPECT_EQ(reporter.raised[0], Raised(12, 4, 4));
    EXPECT_EQ(GetTotalTransactions(), before + 2);
    // The marked line names the reserved item, not the item the file gave.
    EXPECT_EQ(find(kItemsListID, QStringLiteral("Painting")), 0);
    std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
    store::TFCoreDataAccess* access = EdListStoreAccess(c.get());
    ASSERT_TRUE(access);
    DatabaseDBKeyWithRecNum cursor(*access, QStringLiteral("masters"));
    std::vector<int16_t> views;
    bool reserved = false;
    // Step returns 0 as long as there is another record. Each transaction is read back whole, and
    // the view is taken from its first entry.
    while (cursor.Step() == 0) {
        TransType t;
        ASSERT_EQ(ReadTrans(*access, cursor.GetRecNum(), t, false), 1);
        views.push_back(t.targs[0].view);
        // Looks through the entries of all transactions, since the reserved item is known by its
        // record number and not by a name in the item list.
        for (int16_t i = 0; i < t.NumTargs(); ++i)
            reserved = reserved || t.targs[size_t(i)].item == kItemGroupEndRecNum;
    }
    // The comparison is exact, so the company must hold no transactions besides the two imported
    // ones.
    EXPECT_EQ(views, (std::vector<int16_t>{8, 4})); // a journal entry, an invoice
    EXPECT_TRUE(reserved);
}

TEST_F(InterchangeImport, PayrollAccountListsTakeEachAccountOnceAndTenAtMost) {
    LxfBuilder b = builder();
    for (int i = 1; i <= 11; ++i)
        b.line(54, {{284, "WITHHOLDING"}, {9, "Tax " + QByteArray::number(i)}});
    // The repeated Tax 1 must not take a second slot. The UNKNOWN line names another account, so
    // it can be told apart in the wage list.
    b.line(54, {{284, "WITHHOLDING"}, {9, "Tax 1"}}).line(54, {{284, "UNKNOWN"}, {9, "Wages"}});
    ASSERT_EQ(import(b), kImportRead);
    const Prefs& prefs = *PrefGetPref();
    std::vector<int16_t> withholding;
    // Reads every slot of the withholding list. The last one holds Tax 10, so Tax 11 found no
    // room, and that did not stop the import.
    for (int i = 0; i < Prefs::kPayrollAccntsPerKind; ++i)
        withholding.push_back(prefs.prWH(i));
    EXPECT_EQ(withholding.front(), find(kAccntsListID, QStringLiteral("Tax 1")));
    EXPECT_EQ(withholding.back(), find(kAccntsListID, QStringLiteral("Tax 10")));
    EXPECT_EQ(std::count(withholding.begin(), withholding.end(), withholding.front()), 1);
    // An unknown selector counts as the wage list.
    EXPECT_EQ(prefs.prWage()[0], find(kAccntsListID, QStringLiteral("Wages")));
}

TEST_F(InterchangeImport, PayrollItemsAreMatchedAndEmployeeRecordsWrittenAtTheirEnd) {
    LxfBuilder b = builder();
    b.line(59, {{9, "Hourly Wage"}, {285, "HOURLY"}, {286, "20.00"}, {288, "Payroll Expenses"}});
    // The same name and special code again rewrites the item.
    b.line(59, {{9, "Hourly Wage"}, {285, "HOURLY"}, {286, "22.50"}, {288, "Payroll Expenses"}});
    // The tax effects count only for an item that changes gross pay; an unknown text sets the first.
    b.line(59, {{9, "Health"},
                {285, "DEDUCTION"},
                {289, "Health Payable"},
                {292, "Blue Care"},
                {294, "Y"},
                {295, "EFFECT1|EFFECT3|OTHER"}});
    b.line(59, {{9, "Dues"}, {285, "DEDUCTION"}, {295, "EFFECT2"}});
    // Type 60 opens an employee record and type 64 writes it. The lines between add pay items:
    // type 62 to the hourly ones and type 61 to the custom ones.
    b.line(60, {{9, "Dana Lee"},
                {300, "0.00"},
                {301, "WEEKLY"},
                {317, "MARRIED"},
                {318, "2"},
                {320, "VT"},
                {313, "03/01/2024"},
                {330, "Y"},
                {346, "Y"}});
    b.line(62, {{334, "Hourly Wage"}, {286, "22.50"}});
    b.line(61, {{334, "No Such Item"}, {286, "5.00"}});
    b.line(61, {{334, "Health"}, {286, "-40.00"}});
    b.line(64, {});
    // A record without its end line stores nothing; a line outside a record changes nothing.
    b.line(62, {{334, "Hourly Wage"}, {286, "9.00"}});
    b.line(60, {{9, "Sam Open"}, {301, "MONTHLY"}});
    ASSERT_EQ(import(b), kImportRead) << reporter.messages.join(u'\n').toStdString();

    PayItemsEdList* items = gpPayItemList();
    ASSERT_TRUE(items);
    const int16_t wage = FindPayItemName(QStringLiteral("Hourly Wage"));
    ASSERT_GT(wage, 0);
    int named = 0;
    // Walks the list by position, from 1 to count, and turns each position into an item before
    // reading it. Looking up the name would return one item even if the second line had added a
    // duplicate.
    for (int16_t p = 1; p <= items->count; ++p)
        if (const PayItemType* e = items->Entry(EdListIndexToItem(items, p, kEdListMainIndex)))
            named += e->name == QStringLiteral("Hourly Wage");
    EXPECT_EQ(named, 1);
    const PayItemType& w = *items->Entry(wage);
    EXPECT_EQ(w.payItemType, kPayKindHourly);
    // The amount is that of the second line, 22.50, and no longer the 20.00 of the first.
    EXPECT_EQ(w.defaultAmount, BalCreate(kBalPositive, 22, 50));
    EXPECT_EQ(w.expenseAccount, find(kAccntsListID, QStringLiteral("Payroll Expenses")));
    EXPECT_EQ(w.w2Tracking, 1);
    const PayItemType& health = *items->Entry(FindPayItemName(QStringLiteral("Health")));
    EXPECT_EQ(health.payItemType, kPayKindDeduction);
    // EFFECT1 sets bit 1, EFFECT3 sets bit 3 and the unknown OTHER sets bit 0, which makes 2 + 8 +
    // 1 = 11. Dues lacks the "Y" in field 294, so its EFFECT2 is dropped and the value stays 0.
    EXPECT_EQ(health.taxEffects, (1 << 0) | (1 << 1) | (1 << 3));
    EXPECT_EQ(health.liabilityAccount, find(kAccntsListID, QStringLiteral("Health Payable")));
    EXPECT_EQ(health.taxAuthority, find(kNamesListID, QStringLiteral("Blue Care"), 2));
    EXPECT_EQ(items->Entry(FindPayItemName(QStringLiteral("Dues")))->taxEffects, 0);

    // Dana Lee was added at the end line, with the record the lines built.
    const int16_t dana = find(kNamesListID, QStringLiteral("Dana Lee"), 3);
    ASSERT_GT(dana, 0);
    EXPECT_EQ(find(kNamesListID, QStringLiteral("Sam Open")), 0);
    std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
    store::TFCoreDataAccess* access = EdListStoreAccess(c.get());
    ASSERT_TRUE(access);
    TFPEmpType record;
    ASSERT_EQ(TFPReadEmpData(*access, record, dana), kEmpDataFound);
    // WEEKLY becomes 52 pay periods a year.
    EXPECT_EQ(record.payPeriod, 52);
    EXPECT_EQ(record.fedFilingStatus, 1);
    EXPECT_EQ(record.fedAllowances, 2);
    EXPECT_EQ(record.stateSWH, 0) << "a state without its payroll item is cleared";
    // The file writes the month first, 03/01/2024. DateType takes the day, the month and the year
    // since 1900, hence 1, 3, 124.
    EXPECT_EQ(record.hireDate, DateType(1, 3, 124));
    // The two fields answered with "Y", 330 and 346, set bits 0 and 8.
    EXPECT_EQ(record.taxes, (1u << 0) | (1u << 8));
    // The hourly line with 9.00 comes after the end line, so it must not show up as a second item.
    ASSERT_EQ(record.numHourlyPayItems, 1);
    EXPECT_EQ(record.hourlyPayItems[0].payItem, wage);
    ASSERT_EQ(record.numCustomPayItems, 1) << "an item not found adds nothing";
    EXPECT_EQ(record.customPayItems[0].amount, BalCreate(kBalNegative, 40, 0));
}

TEST_F(InterchangeImport, NewEmployeesTakeTheTemplateAndTheLastNameOrder) {
    Prefs& prefs = *PrefGetPref();
    // Both preferences are set before the import because it uses them when it creates the
    // employee. The line itself has no pay period, so the 12 found later can come from the
    // template alone.
    prefs.setSortEmpByLastName(true);
    prefs.empTemplate().payPeriod = 12;
    LxfBuilder b = builder();
    b.line(13, {{9, "Dana Lee"}, {103, "Dana"}, {105, "Lee"}});
    ASSERT_EQ(import(b), kImportRead) << reporter.messages.join(u'\n').toStdString();
    EXPECT_EQ(find(kNamesListID, QStringLiteral("Dana Lee"), 3), 0);
    // The stored name is built from the last name in field 105 and the first name in field 103,
    // not from field 9. That is why the search for "Dana Lee" finds nothing.
    const int16_t dana = find(kNamesListID, QStringLiteral("Lee, Dana"), 3);
    ASSERT_GT(dana, 0);
    std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
    TFPEmpType record;
    ASSERT_EQ(TFPReadEmpData(*EdListStoreAccess(c.get()), record, dana), kEmpDataFound);
    EXPECT_EQ(record.payPeriod, 12);
}

TEST_F(InterchangeImport, SpecialChargeLinesUpdateTheOneSpecialItem) {
    const int before = count(kItemsListID);
    LxfBuilder b = builder();
    b.line(15, {{9, "Late Fee"}, {58, "SPECIALCHARGE"}, {59, "5.00"}});
    b.line(15, {{9, "Handling"}, {58, "SPECIALCHARGE"}, {59, "7.50"}, {177, "Handling fee"}});
    // Subtotals stay items of their own: the writer writes every subtotal item with this type.
    b.line(15, {{9, "Sub A"}, {58, "SUBTOTAL"}}).line(15, {{9, "Sub B"}, {58, "SUBTOTAL"}});
    ASSERT_EQ(import(b), kImportRead) << reporter.messages.join(u'\n').toStdString();
    // Late Fee adds the special item and Handling rewrites it with a new name, price and
    // description. Sub A and Sub B add one item each, so four lines make three items.
    EXPECT_EQ(count(kItemsListID), before + 3);
    EXPECT_EQ(find(kItemsListID, QStringLiteral("Late Fee")), 0);
    const int16_t special = find(kItemsListID, QStringLiteral("Handling"));
    ASSERT_GT(special, 0);
    const Item& handling = entry<Item>(kItemsListID, special);
    EXPECT_EQ(handling.special, 2);
    EXPECT_EQ(handling.desc, QStringLiteral("Handling fee"));
    // salesPrice is a pointer, so it is checked before the price is read through it.
    ASSERT_TRUE(handling.salesPrice);
    EXPECT_EQ(handling.salesPrice->bal(), BalCreate(kBalPositive, 7, 50));
    EXPECT_GT(find(kItemsListID, QStringLiteral("Sub A")), 0);
    EXPECT_GT(find(kItemsListID, QStringLiteral("Sub B")), 0);
}

TEST_F(InterchangeImport, SilentSuccessHidesOnlyTheSuccessMessage) {
    LxfBuilder ok = builder();
    ok.line(7, {{9, "Quiet"}});
    const QString path = dir.filePath(QStringLiteral("ok.lxf"));
    ASSERT_TRUE(ok.save(path));
    // Searches both the message and the informative text of every alert shown. The list keeps
    // growing, so it is cleared before a check that must not match an earlier alert.
    auto shown = [this](const QString& text) {
        for (const AlertRequest& a : alerts.shown)
            if (a.message.contains(text) || a.informativeText.contains(text))
                return true;
        return false;
    };
    alerts.shown.clear();
    EXPECT_EQ(exchange::DoImport(path, false, false), kImportRead);
    EXPECT_TRUE(shown(QStringLiteral("The data of the file was imported.")));
    alerts.shown.clear();
    // The second argument is the silent flag. It suppresses the success message here, but the
    // stopped import and the missing file below are still reported with the flag set.
    EXPECT_EQ(exchange::DoImport(path, true, false), kImportRead);
    EXPECT_TRUE(alerts.shown.isEmpty());
    LxfBuilder stop = builder();
    stop.line(22, {{23, "Sales"}, {24, "1"}});
    ASSERT_TRUE(stop.save(path));
    // The file starts with a split that has no header, and answering No to that question makes the
    // import stop.
    reporter.answers = {false};
    EXPECT_EQ(exchange::DoImport(path, true, false), kImportStopped);
    EXPECT_TRUE(shown(QStringLiteral("The import did not finish.")));
    // A file that cannot be opened is named.
    alerts.shown.clear();
    EXPECT_EQ(exchange::DoImport(dir.filePath(QStringLiteral("missing.lxf")), true, false),
              exchange::kImportCannotOpen);
    EXPECT_TRUE(shown(QStringLiteral("missing.lxf")));
}

TEST_F(InterchangeImport, ACancelledBackupGoesOnAFailedOneAsks) {
    LxfBuilder b = builder();
    b.line(7, {{9, "After Backup"}});
    const QString path = dir.filePath(QStringLiteral("b.lxf"));
    ASSERT_TRUE(b.save(path));
    int answer = 2;
    // The hook returns answer by reference, so changing the variable later changes the outcome of
    // the next backup. Here 2 stands for a cancelled backup and 1 for a failed one.
    exchange::importCommandHooks().doBackup = [&answer] { return answer; };
    EXPECT_EQ(exchange::DoImport(path, true, true), kImportRead);
    EXPECT_GT(find(kClassesListID, QStringLiteral("After Backup")), 0);
    // A failed backup: "No" to going on reads nothing.
    answer = 1;
    LxfBuilder other = builder();
    other.line(7, {{9, "Never Read"}});
    ASSERT_TRUE(other.save(path));
    // The answers are queued in the order in which the alerts appear, so the one for the note has
    // to come before the one for the question.
    alerts.answer(1); // the note before the backup
    alerts.answer(2); // No
    EXPECT_EQ(exchange::DoImport(path, true, true), exchange::kImportNothingRead);
    EXPECT_EQ(find(kClassesListID, QStringLiteral("Never Read")), 0);
}

TEST_F(InterchangeImport, TwoDigitBudgetYearsGetTheDateWindow) {
    LxfBuilder b = builder();
    b.lineRepeated(6, {{23, {"Rent"}}, {24, std::vector<QByteArray>(12, "1.00")}, {27, {"1/1/05"}}});
    ASSERT_EQ(import(b), kImportRead);
    BudAmountsType40 key;
    key.account = find(kAccntsListID, QStringLiteral("Rent"));
    // The year 05 is read as 2005, which is 105 when counted from 1900. Taken as 1905 it would be
    // stored under 5 and not be found here.
    key.year = 105;
    EXPECT_TRUE(ReadBudget(&key));
}

} // namespace

namespace {

TEST_F(InterchangeImport, ASelectiveImportReadsTheBundlesFileWithOnlyTheChosenSections) {
    // Accounts stay in the company from one import to the next, so the steps go from the narrowest
    // selection to the widest. Importing every section first would make the checks for absent
    // accounts fail.
    const auto has = [](const char* name) { return find(kAccntsListID, QString::fromLatin1(name)) > 0; };
    // No selector: only what lies outside every section.
    EXPECT_TRUE(exchange::DoSelectiveImport(QStringLiteral("sections.lxf"), QString()));
    programtest::turn();
    EXPECT_TRUE(has("Cash on Hand"));
    EXPECT_FALSE(has("East Sales"));
    EXPECT_FALSE(has("West Sales"));
    // One region's section.
    EXPECT_TRUE(exchange::DoSelectiveImport(QStringLiteral("sections.lxf"), QStringLiteral("EAST")));
    programtest::turn();
    EXPECT_TRUE(has("East Sales"));
    EXPECT_FALSE(has("West Sales"));
    // Every section.
    EXPECT_TRUE(exchange::DoSelectiveImport(QStringLiteral("sections.lxf"), QStringLiteral("*")));
    programtest::turn();
    EXPECT_TRUE(has("West Sales"));
    // A file the bundle does not hold reads nothing.
    EXPECT_FALSE(exchange::DoSelectiveImport(QStringLiteral("no-such-file.lxf"), QStringLiteral("*")));
    programtest::turn();
    EXPECT_TRUE(reporter.raised.empty()) << reporter.messages.join(QLatin1Char('|')).toStdString();
}

} // namespace
