// The interchange import through the program: lists, item groups, transactions and budgets stored in a
// company made by File ▸ New Company, the errors by code, severity and line, and the criteria.

#include "ExchangeFixture.h"

#include "lists/EdListCompanyStore.h"
#include "lists/EdListItems.h"
#include "lists/EdListName.h"
#include "lists/EdListStore.h"
#include "records/SettingsRecords.h"
#include "reports/Budgets.h"
#include "transactions/TransQueries.h"
#include "transactions/TransRead.h"

using namespace exchangetest;
using exchange::kImportRead;
using exchange::kImportStopped;

namespace {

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
        .line(11, {{9, "Smith: Sons"}, {40, "1 Mill Road"}})
        .line(15, {{9, "Design"}, {58, "SERVICE"}, {59, "50.00"}, {23, "Sales"}})
        .line(65, {{13, "Call: the bank"}})
        .line(65, {{13, "Call: the bank"}})
        .line(66, {{174, "Van"}, {175, "White"}})
        .line(66, {{174, "Van"}, {175, "White"}});
    const int todos = count(kToDoListID);
    ASSERT_EQ(import(b), kImportRead) << reporter.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(reporter.raised.empty());

    const int16_t checking = find(kAccntsListID, QStringLiteral("Checking"));
    ASSERT_GT(checking, 0);
    EXPECT_EQ(entry<Accnt>(kAccntsListID, checking).desc, QStringLiteral("Main account"));
    EXPECT_EQ(entry<Accnt>(kAccntsListID, find(kAccntsListID, QStringLiteral("Sales"))).number,
              QStringLiteral("4000"));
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
    EXPECT_EQ(entry<Name>(kNamesListID, job).terms, find(kTermsListID, QStringLiteral("Net 30")));
    EXPECT_EQ(entry<Name>(kNamesListID, job).nameType, find(kCustomerTypesListID, QStringLiteral("Retail")));
    EXPECT_GT(find(kNamesListID, QStringLiteral("A"), 1), 0);
    // A vendor's colon becomes a semicolon.
    const int16_t vendor = find(kNamesListID, QStringLiteral("Smith; Sons"), 2);
    ASSERT_GT(vendor, 0);
    EXPECT_EQ(entry<Name>(kNamesListID, vendor).addr[0], QStringLiteral("1 Mill Road"));
    const int16_t design = find(kItemsListID, QStringLiteral("Design"));
    ASSERT_GT(design, 0);
    EXPECT_EQ(entry<Item>(kItemsListID, design).type, kItemService);
    EXPECT_EQ(entry<Item>(kItemsListID, design).postAccnt, find(kAccntsListID, QStringLiteral("Sales")));
    // A to-do twice is two to-dos and keeps its colon; a vehicle twice is one.
    EXPECT_EQ(count(kToDoListID), todos + 2);
    if (list(kVehiclesListID))
        EXPECT_EQ(count(kVehiclesListID), 1);
}

TEST_F(InterchangeImport, ExistingEntriesAreUpdatedOrKept) {
    addAccount("Savings", kAccntBank);
    ASSERT_GT(write(gpNameList(), 2,
                    [] {
                        Name n(kNameVendor);
                        n.name = QStringLiteral("Harbour");
                        return n;
                    }()),
              0);
    LxfBuilder first = builder();
    first.line(9, {{9, "Cafe"}, {76, "555-0100"}, {63, "2 Quay"}});
    ASSERT_EQ(import(first), kImportRead);
    // Only the name column: the customer's other fields become empty. A customer line naming a vendor adds
    // nothing. An account of another kind stops the import after its other fields were written.
    LxfBuilder b = builder();
    b.define(9, {9}).line(9, {{9, "Cafe"}}).line(9, {{9, "Harbour"}});
    b.line(5, {{9, "Savings"}, {12, "INCOME"}, {13, "Rainy days"}, {14, "1010"}});
    b.line(5, {{9, "After the stop"}, {12, "BANK"}});
    const int names = count(kNamesListID);
    EXPECT_EQ(import(b), kImportStopped);
    const Name& cafe = entry<Name>(kNamesListID, find(kNamesListID, QStringLiteral("Cafe"), 1));
    EXPECT_TRUE(cafe.tel1.isEmpty());
    EXPECT_TRUE(cafe.addr[0].isEmpty());
    EXPECT_EQ(count(kNamesListID), names);
    EXPECT_EQ(find(kNamesListID, QStringLiteral("Harbour"), 1), 0);
    ASSERT_EQ(reporter.raised.size(), 1u);
    EXPECT_EQ(std::get<0>(reporter.raised[0]), 19);
    EXPECT_EQ(std::get<1>(reporter.raised[0]), exchange::kSeverityFatal);
    const Accnt& savings = entry<Accnt>(kAccntsListID, find(kAccntsListID, QStringLiteral("Savings")));
    EXPECT_EQ(savings.desc, QStringLiteral("Rainy days"));
    EXPECT_EQ(savings.number, QStringLiteral("1010"));
    EXPECT_EQ(savings.type, kAccntBank);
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
        .line(65, {{13, "Too late"}, {7, "1/5/2031"}}) // 7: out of range
        .raw(QByteArray(8191, 'x'))                    // 8: too long
        .line(5, {{9, "Last"}, {12, "BANK"}});         // 9 (the cut line's rest is line 9)
    EXPECT_EQ(import(b), kImportRead);
    const std::vector<Raised> expected{{12, 4, 3}, {9, 4, 0}, {23, 4, 7}, {16, 4, 8}};
    EXPECT_EQ(reporter.raised, expected);
    EXPECT_TRUE(reporter.messages[0].startsWith(QStringLiteral("Error on Line 3: ")));
    EXPECT_GT(find(kAccntsListID, QStringLiteral("Petty Cash")), 0);
    EXPECT_GT(find(kAccntsListID, QStringLiteral("Last")), 0);
    EXPECT_EQ(count(kToDoListID), 0);
}

TEST_F(InterchangeImport, NoStopsAndKeepsWhatWasStored) {
    LxfBuilder b = builder();
    b.line(5, {{9, "Kept"}, {12, "BANK"}})
        .line(22, {{23, "Sales"}, {24, "1"}})
        .line(5, {{9, "Never"}, {12, "BANK"}});
    reporter.answers = {false};
    EXPECT_EQ(import(b), kImportStopped);
    EXPECT_GT(find(kAccntsListID, QStringLiteral("Kept")), 0);
    EXPECT_EQ(find(kAccntsListID, QStringLiteral("Never")), 0);
}

TEST_F(InterchangeImport, CommentsAndDefinitionsOnlyReadToTheEnd) {
    const int accounts = count(kAccntsListID);
    LxfBuilder b = builder("\r");
    b.raw("; nothing but").define(5, {9, 12}).raw(" an indented comment, with commas").define(9, {9});
    EXPECT_EQ(import(b), kImportRead);
    EXPECT_EQ(count(kAccntsListID), accounts);
    EXPECT_TRUE(reporter.raised.empty());
}

TEST_F(InterchangeImport, CommaFilesAndLineEndsReadAlike) {
    int n = 0;
    for (const QByteArray& end : {QByteArray("\r"), QByteArray("\r\n"), QByteArray("\n")}) {
        for (const char delimiter : {'\t', ','}) {
            const QByteArray name = "Account " + QByteArray::number(++n);
            LxfBuilder b = builder(end, delimiter);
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
    EXPECT_EQ(run([](exchange::CImportLXF& r) { r.SetLineTypeCrit(5); }), kImportRead);
    EXPECT_GT(find(kAccntsListID, QStringLiteral("Only Accounts")), 0);
    EXPECT_EQ(find(kClassesListID, QStringLiteral("No Class")), 0);
    EXPECT_EQ(find(kNamesListID, QStringLiteral("Wanted"), 1), 0);
    EXPECT_EQ(run([](exchange::CImportLXF& r) { r.SetNameCrit("Wanted"); }), kImportRead);
    EXPECT_GT(find(kNamesListID, QStringLiteral("Wanted"), 1), 0);
    EXPECT_EQ(find(kNamesListID, QStringLiteral("Other"), 1), 0);
    EXPECT_TRUE(reporter.raised.empty());
}

TEST_F(InterchangeImport, ItemGroupsKeepTheirMembers) {
    LxfBuilder b = builder();
    b.line(15, {{9, "Kit"}, {58, "GROUP"}});
    for (int i = 1; i <= 25; ++i)
        b.line(15, {{9, "Part " + QByteArray::number(i)}, {58, "SERVICE"}});
    b.line(16, {});
    // Two headers in a row: the first closes with the kind that the second header's type gives.
    b.line(15, {{9, "Tax Set"}, {58, "GROUP"}}).line(15, {{9, "Part 1"}, {58, "SERVICE"}});
    b.line(15, {{9, "Big Kit"}, {58, "TAXGROUP"}});
    for (int i = 1; i <= 31; ++i)
        b.line(15, {{9, "Piece " + QByteArray::number(i)}, {58, "SALESTAX"}});
    b.line(29, {});
    ASSERT_EQ(import(b), kImportRead);
    const Item& kit = entry<Item>(kItemsListID, find(kItemsListID, QStringLiteral("Kit")));
    EXPECT_EQ(kit.type, kItemGroup);
    EXPECT_EQ(kit.subCount, 20);
    EXPECT_EQ(kit.subItems[0], find(kItemsListID, QStringLiteral("Part 1")));
    EXPECT_EQ(kit.subItems[19], find(kItemsListID, QStringLiteral("Part 20")));
    EXPECT_GT(find(kItemsListID, QStringLiteral("Part 25")), 0);
    EXPECT_EQ(entry<Item>(kItemsListID, find(kItemsListID, QStringLiteral("Tax Set"))).type,
              kItemSalesTaxGroup);
    const Item& big = entry<Item>(kItemsListID, find(kItemsListID, QStringLiteral("Big Kit")));
    EXPECT_EQ(big.type, kItemSalesTaxGroup);
    EXPECT_EQ(big.subCount, 20);
    EXPECT_GT(find(kItemsListID, QStringLiteral("Piece 31")), 0);
}

TEST_F(InterchangeImport, TransactionsAreRecordedWhole) {
    LxfBuilder b = builder();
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
    EXPECT_EQ(GetTotalTransactions(), before + 2);
    const int16_t unknown = find(kAccntsListID, QStringLiteral("Unknown Income"));
    ASSERT_GT(unknown, 0);
    EXPECT_EQ(entry<Accnt>(kAccntsListID, unknown).type, kAccntBank);
    const int16_t design = find(kItemsListID, QStringLiteral("Design"));
    ASSERT_GT(design, 0);
    EXPECT_EQ(entry<Item>(kItemsListID, design).type, kItemService);
    EXPECT_GT(find(kNamesListID, QStringLiteral("Cafe"), 1), 0);
}

TEST_F(InterchangeImport, BudgetsAreSetAndCleared) {
    LxfBuilder b = builder();
    std::vector<QByteArray> amounts(12, "10.00");
    b.lineRepeated(6, {{23, {"Rent"}}, {24, amounts}, {27, {"1/1/2012"}}});
    ASSERT_EQ(import(b), kImportRead);
    const int16_t rent = find(kAccntsListID, QStringLiteral("Rent"));
    ASSERT_GT(rent, 0);
    BudAmountsType40 key;
    key.account = rent;
    key.year = 112;
    ASSERT_TRUE(ReadBudget(&key));
    EXPECT_EQ(exchange::WriteAmount(key.Dec), exchange::WriteAmount(exchange::ConvertAmount("10.00", false)));
    LxfBuilder clear = builder();
    clear.lineRepeated(6, {{23, {"Rent"}}, {24, std::vector<QByteArray>(12, "")}, {27, {"1/1/12"}}});
    ASSERT_EQ(import(clear, QStringLiteral("clear.lxf")), kImportRead);
    BudAmountsType40 again;
    again.account = rent;
    again.year = 112;
    EXPECT_FALSE(ReadBudget(&again));
}

} // namespace
