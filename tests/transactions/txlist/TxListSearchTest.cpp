// Filling transaction lists from a company file: the choice of strategy, its edge cases, and lists by
// account, name, item, date and set of headers compared with plain SQL over the same tables.

#include "../TxListFixture.h"

#include "records/AccountRecords.h"
#include "records/RecordEntity.h"
#include "records/TargetRows.h"
#include "store/StoreValues.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransRecordConvert.h"
#include "transactions/txlist/LineTest.h"
#include "transactions/txlist/TxList.h"
#include "transactions/txlist/TxListSort.h"
#include "users/UserRights.h"
#include "users/UsersMgr.h"

#include <QFile>

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace txntest;

namespace {

struct Row {
    uint32_t recNum;
    uint8_t type;
    bool operator==(const Row&) const = default;
};

std::vector<Row> rows(const TxList& list) {
    std::vector<Row> out;
    for (uint32_t i = 0; i < list.count; ++i) {
        const uint8_t* e = list.itemBytes(i);
        uint32_t r;
        std::memcpy(&r, e, 4);
        out.push_back({r, e[16]});
    }
    return out;
}

double storeSeconds(DateType d) {
    return store::dates::toStoreSeconds(DateToStore(d));
}

class SearchTest : public CritTest {
protected:
    std::unique_ptr<TxList> make(const TCritType& crit, uint32_t options = 0,
                                 TxListFilterKind kind = TxListFilterKind::Plain, TxListProc filter = {}) {
        return CreateTxList(*edit, crit, {}, std::move(filter), {}, nullptr, 32, options, nullptr, {}, kind);
    }
    // The rows of a plain query: record number and line type, in the query's order.
    std::vector<Row> sql(const char* text, std::initializer_list<double> values) {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr),
                  SQLITE_OK);
        sqlite3_stmt* s = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, text, -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        int i = 1;
        for (double v : values) {
            sqlite3_bind_double(s, i++, v);
        }
        std::vector<Row> out;
        while (sqlite3_step(s) == SQLITE_ROW) {
            out.push_back({uint32_t(sqlite3_column_int64(s, 0)), uint8_t(sqlite3_column_int(s, 1))});
        }
        sqlite3_finalize(s);
        sqlite3_close(db);
        return out;
    }

    // A few hundred transactions over 2024: checks from the bank accounts, invoices (some selling the
    // inventory part) and payments into undeposited funds.
    void fillCompany() {
        for (int i = 0; i < 300; ++i) {
            const DateType date(1 + (i * 7) % 28, 1 + (i * 5) % 12, 124);
            const int16_t customer = int16_t(1 + i % 2);
            std::vector<uint32_t> numbers;
            switch (i % 3) {
            case 0:
                put(3, date, {{int16_t(i % 4 == 0 ? 11 : 1), -(1000 + i)}, {5, 1000 + i}}, &numbers, i);
                break;
            case 1:
                if (i % 2) {
                    put(4, date, {{2, 3000 + i, customer}, {3, -(2000 + i), customer, 2, 800}, {3, -1000}},
                        &numbers, i);
                } else {
                    put(4, date, {{2, 3000 + i, customer}, {3, -(3000 + i), customer, 1}}, &numbers, i);
                }
                break;
            default:
                put(7, date, {{8, 500 + i}, {2, -(500 + i), customer}}, &numbers, i);
                break;
            }
            headers.push_back(GetNextRecNum() - uint32_t(numbers.size()) - 1);
        }
    }
    std::vector<uint32_t> putRichInvoice();
    using Read = std::vector<std::pair<int32_t, Target>>;
    Read readLines(const TCritType& crit, uint32_t options);
    std::vector<uint32_t> headers;
};

// The real lines and the two cost lines of each inventory line, as the lists hold them.
constexpr const char* kCostLines = R"(
    SELECT t.ZRECNUM, 0 AS ty, t.ZDATE AS d, a.ZRECNUM AS acc, m.ZRECNUM AS mast
      FROM ZTARGS t JOIN ZACCOUNTS a ON a.Z_PK = t.ZACCNTMO JOIN ZMASTERS m ON m.Z_PK = t.ZMASTERMO
     WHERE %1
    UNION ALL
    SELECT t.ZRECNUM, 2, t.ZDATE, ia.ZRECNUM, m.ZRECNUM
      FROM ZTARGS t JOIN ZITEMS i ON i.Z_PK = t.ZITEMMO JOIN ZACCOUNTS ia ON ia.Z_PK = i.ZINVACCNTMO
      JOIN ZMASTERS m ON m.Z_PK = t.ZMASTERMO
      JOIN ZACCOUNTS a ON a.Z_PK = t.ZACCNTMO
     WHERE i.ZTYPE = 1 AND CAST(t.ZCOGSAMOUNT AS REAL) != 0 AND %1
    UNION ALL
    SELECT t.ZRECNUM, 3, t.ZDATE, ca.ZRECNUM, m.ZRECNUM
      FROM ZTARGS t JOIN ZITEMS i ON i.Z_PK = t.ZITEMMO JOIN ZACCOUNTS ca ON ca.Z_PK = i.ZCOGSACCNTMO
      JOIN ZMASTERS m ON m.Z_PK = t.ZMASTERMO
      JOIN ZACCOUNTS a ON a.Z_PK = t.ZACCNTMO
     WHERE i.ZTYPE = 1 AND CAST(t.ZCOGSAMOUNT AS REAL) != 0 AND %1
)";

std::string withLines(const char* where, const char* orderBy) {
    return (QString::fromUtf8(kCostLines).arg(QString::fromUtf8(where)) + QStringLiteral(" ORDER BY ") +
            QString::fromUtf8(orderBy))
        .toStdString();
}

TEST_F(SearchTest, EveryListHoldsWhatThePlainQueryReturnsInItsOrder) {
    fillCompany();

    // One bank account's register: the account with its sub-account, by date, with running balances.
    TCritType reg;
    reg.accntCrit.crit = 1;
    reg.sortBy = 10;
    reg.registerMode = true;
    auto registerList = make(reg);
    ASSERT_TRUE(registerList);
    EXPECT_EQ(registerList->lastStrategy, TxList::Strategy::Accnt);
    EXPECT_TRUE(registerList->hasRunningBal);
    const std::vector<Row> registerRows =
        sql("SELECT t.ZRECNUM, 0 FROM ZTARGS t JOIN ZACCOUNTS a ON a.Z_PK = t.ZACCNTMO "
            "JOIN ZMASTERS m ON m.Z_PK = t.ZMASTERMO WHERE a.ZRECNUM IN (1, 11) AND t.ZNOPOST = 0 "
            "ORDER BY t.ZDATE, a.ZNAME, t.ZTOPRINT, m.ZRECNUM, t.ZRECNUM",
            {});
    ASSERT_EQ(registerRows.size(), 100u);
    EXPECT_EQ(rows(*registerList), registerRows);
    int64_t total = 0;
    for (int i = 0; i < 300; i += 3) {
        total -= 1000 + i;
    }
    EXPECT_EQ(registerList->item(registerList->count - 1).amount(), Money(total));

    // The receivables account's lines of payments only, read through objects or as values: the lines of
    // other views are left out.
    TCritType payments;
    payments.accntCrit.crit = 2;
    payments.viewMask = int32_t(TView2CView(7));
    const std::vector<Row> paymentRows =
        sql("SELECT t.ZRECNUM, 0 FROM ZTARGS t JOIN ZACCOUNTS a ON a.Z_PK = t.ZACCNTMO WHERE a.ZRECNUM = 2 "
            "AND t.ZVIEW = 7 AND t.ZNOPOST = 0 ORDER BY t.ZRECNUM",
            {});
    ASSERT_EQ(paymentRows.size(), 100u);
    for (uint32_t options : {0u, uint32_t(kTxListValuesOnly)}) {
        auto list = make(payments, options);
        ASSERT_TRUE(list);
        EXPECT_EQ(list->lastStrategy, TxList::Strategy::Accnt);
        std::vector<Row> listed = rows(*list);
        std::sort(listed.begin(), listed.end(),
                  [](const Row& a, const Row& b) { return a.recNum < b.recNum; });
        EXPECT_EQ(listed, paymentRows) << options;
    }

    // One customer's lines, by name.
    TCritType byName;
    byName.nameCrit.crit = 2;
    byName.nameCrit.exclusive = 1;
    byName.sortBy = 3;
    auto nameList = make(byName);
    EXPECT_EQ(nameList->lastStrategy, TxList::Strategy::Name);
    const std::string nameQuery =
        withLines("(SELECT ZRECNUM FROM ZNAMES WHERE Z_PK = t.ZNAMEMO) = 2 AND t.ZNOPOST = 0", "d, 1, ty");
    EXPECT_EQ(rows(*nameList), sql(nameQuery.c_str(), {}));
    EXPECT_GT(nameList->count, 100u);

    // One item's lines with their cost lines.
    TCritType byItem;
    byItem.itemCrit.crit = 2;
    byItem.itemCrit.exclusive = 1;
    byItem.sortBy = 6;
    auto itemList = make(byItem);
    EXPECT_EQ(itemList->lastStrategy, TxList::Strategy::Item);
    const std::string itemQuery =
        withLines("(SELECT ZRECNUM FROM ZITEMS WHERE Z_PK = t.ZITEMMO) = 2 AND t.ZNOPOST = 0", "d, 1, ty");
    EXPECT_EQ(rows(*itemList), sql(itemQuery.c_str(), {}));
    EXPECT_EQ(itemList->count, 150u);

    // A month of dates, by date and account.
    TCritType month;
    month.dateFrom = DateType(1, 3, 124);
    month.dateTo = DateType(31, 3, 124);
    month.sortBy = 1;
    auto monthList = make(month);
    EXPECT_EQ(monthList->lastStrategy, TxList::Strategy::Date);
    const std::string monthQuery = withLines("t.ZDATE BETWEEN ?1 AND ?2 AND t.ZNOPOST = 0", "d, acc, 1, ty");
    const std::vector<Row> monthRows =
        sql(monthQuery.c_str(), {storeSeconds(month.dateFrom), storeSeconds(month.dateTo)});
    EXPECT_FALSE(monthRows.empty());
    EXPECT_EQ(rows(*monthList), monthRows);

    // A set of headers, by header.
    TCritType set;
    set.masters = std::make_shared<TFSet>(TFSet(headers.begin() + 40, headers.begin() + 90));
    set.sortBy = 11;
    auto setList = make(set);
    EXPECT_EQ(setList->lastStrategy, TxList::Strategy::Master);
    const std::string setQuery = withLines(QStringLiteral("m.ZRECNUM BETWEEN %1 AND %2 AND t.ZNOPOST = 0")
                                               .arg(headers[40])
                                               .arg(headers[89])
                                               .toUtf8(),
                                           "mast, 1, ty");
    EXPECT_EQ(rows(*setList), sql(setQuery.c_str(), {}));
}

TEST_F(SearchTest, TheStrategyThatNarrowsMost) {
    put(3, DateType(5, 4, 124), {{1, -100}, {5, 100}});
    struct Case {
        const char* what;
        std::function<void(TCritType&)> set;
        uint32_t options;
        TxListFilterKind kind;
        TxList::Strategy want;
    };
    using S = TxList::Strategy;
    const TxListFilterKind plain = TxListFilterKind::Plain;
    const TxListFilterKind cash = TxListFilterKind::CashBasis;
    const Case cases[] = {
        {"a) headers",
         [](TCritType& c) {
             c.masters = std::make_shared<TFSet>(TFSet{1});
             c.nameCrit.crit = 1;
         },
         0, plain, S::Master},
        {"b) one name",
         [](TCritType& c) {
             c.nameCrit.crit = 1;
             c.itemCrit.crit = 1;
         },
         0, plain, S::Name},
        {"b) purchase billing status", [](TCritType& c) { c.billingStatus = 10; }, 0, plain, S::Name},
        {"b) not with the source name",
         [](TCritType& c) {
             c.nameCrit.crit = 1;
             c.dupSourceName = true;
         },
         0, plain, S::Date},
        {"c) one item",
         [](TCritType& c) {
             c.itemCrit.crit = 1;
             c.accntCrit.crit = 1;
         },
         0, plain, S::Item},
        {"c) item by item", [](TCritType&) {}, kTxListSearchItems, plain, S::Item},
        {"d) one account", [](TCritType& c) { c.accntCrit.crit = 5; }, 0, plain, S::Accnt},
        {"d) a single account type", [](TCritType& c) { c.accntCrit.types = 1; }, 0, plain, S::Accnt},
        {"d) not a wider group", [](TCritType& c) { c.accntCrit.types = 18; }, 0, plain, S::Date},
        {"e) a header test without dates", [](TCritType& c) { c.transNumFrom = 4; }, 0, plain, S::Master},
        {"f) a header test with dates",
         [](TCritType& c) {
             c.transNumFrom = 4;
             c.dateFrom = DateType(1, 4, 124);
         },
         0, plain, S::Date},
        {"cash basis ignores keys",
         [](TCritType& c) {
             c.nameCrit.crit = 1;
             c.accntCrit.crit = 1;
         },
         0, cash, S::Date},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TCritType crit;
        c.set(crit);
        TxListProc filter;
        if (c.kind != plain) {
            filter = [](TxList&, int16_t, TxUpdate*, int32_t) { return 0; };
        }
        auto list = make(crit, c.options, c.kind, filter);
        ASSERT_TRUE(list);
        EXPECT_EQ(list->lastStrategy, c.want);
    }
}

TEST_F(SearchTest, StrategyEdgeCases) {
    std::vector<uint32_t> a, b, c;
    const uint32_t first = put(3, DateType(5, 4, 124), {{1, -100, 1}, {5, 100}}, &a, 1);
    const uint32_t second = put(3, DateType(6, 4, 124), {{1, -200, 3}, {5, 200}}, &b, 2);
    const uint32_t third = put(3, DateType(7, 4, 124), {{1, -300, 2}, {5, 300}}, &c, 3);

    // A set holding a header that is gone stops there.
    TCritType set;
    set.masters = std::make_shared<TFSet>(TFSet{first, 99999, third});
    set.sortBy = 11;
    EXPECT_EQ(rows(*make(set)), (std::vector<Row>{{a[0], 0}, {a[1], 0}}));

    // A set of headers goes by each header's date, and by its other fields when the criteria test them.
    TCritType dated;
    dated.masters = std::make_shared<TFSet>(TFSet{first, second, third});
    dated.dateFrom = DateType(6, 4, 124);
    dated.dateTo = DateType(7, 4, 124);
    dated.sortBy = 11;
    auto datedList = make(dated);
    EXPECT_EQ(datedList->lastStrategy, TxList::Strategy::Master);
    EXPECT_EQ(rows(*datedList), (std::vector<Row>{{b[0], 0}, {b[1], 0}, {c[0], 0}, {c[1], 0}}));
    TCritType numbered = dated;
    numbered.transNumFrom = 3;
    EXPECT_EQ(rows(*make(numbered)), (std::vector<Row>{{c[0], 0}, {c[1], 0}}));

    // Names by kind stop at the first name of another kind: customers 1 and 2, not vendor 3.
    TCritType customers;
    customers.nameCrit.types = 1;
    customers.billingStatus = 0;
    customers.sortBy = 11;
    auto byKind = make(customers);
    EXPECT_EQ(byKind->lastStrategy, TxList::Strategy::Date); // a kind alone is no key
    EXPECT_EQ(rows(*byKind), (std::vector<Row>{{a[0], 0}, {c[0], 0}}));

    // An upper date alone takes every line.
    TCritType upper;
    upper.dateTo = DateType(1, 1, 100);
    EXPECT_EQ(make(upper)->count, 6u);

    // A user without the administrator or payroll role sees no payroll-account lines by date.
    auto* payroll = dynamic_cast<Accnt*>(EdListTypeToList(kAccntsListID)->GetElement(5));
    ASSERT_TRUE(payroll);
    payroll->isPayrollAccount = true;
    TCritType all;
    const std::shared_ptr<TFUserMO> before = UsersMgr::sharedInstance().currentUser();
    auto payrollClerk = std::make_shared<TFUserMO>();
    payrollClerk->roles = {TFRoleMO{kPayrollRoleType, QStringLiteral("Payroll")}};
    UsersMgr::sharedInstance().setCurrentUser(payrollClerk);
    EXPECT_EQ(make(all)->count, 6u);
    UsersMgr::sharedInstance().setCurrentUser(std::make_shared<TFUserMO>());
    EXPECT_EQ(make(all)->count, 0u); // every line here is on or beside account 5
    UsersMgr::sharedInstance().setCurrentUser(before);
    payroll->isPayrollAccount = false;
}

TEST_F(SearchTest, HeaderOutsideTheRangeAndCostLinesOfAFailedLine) {
    std::vector<uint32_t> inside, sale;
    put(3, DateType(5, 4, 124), {{1, -100}, {5, 100}}, &inside, 7, DateType(5, 5, 124));
    put(4, DateType(6, 4, 124), {{2, 1000, 1}, {3, -1000, 1, 2, 400}}, &sale, 8);

    // A line inside the range whose header is outside it: no strategy lists it.
    for (int16_t accnt : {int16_t(0), int16_t(1)}) {
        TCritType crit;
        crit.dateFrom = DateType(1, 4, 124);
        crit.dateTo = DateType(30, 4, 124);
        crit.transNumFrom = 7;
        crit.accntCrit.crit = accnt;
        crit.accntCrit.exclusive = 1;
        auto list = make(crit);
        SCOPED_TRACE(int(list->lastStrategy));
        EXPECT_EQ(list->count, 0u);
    }

    // Only the cost-of-goods side of the sale passes the account: the line is left out, its cost line
    // listed, whichever strategy runs.
    for (bool byGroup : {false, true}) {
        SCOPED_TRACE(byGroup);
        TCritType crit;
        if (byGroup) {
            crit.accntCrit.types = 12 + 1;
        } else {
            crit.accntCrit.crit = 7;
            crit.accntCrit.exclusive = 1;
        }
        auto list = make(crit);
        EXPECT_EQ(rows(*list), (std::vector<Row>{{sale[1], 3}}));
    }
}

// A list whose procedures take only the lines' values reads them without store objects: every line it
// hands over equals the one read through its object, by account, name, item and date, and with an
// unsaved change held by the connection.
// An invoice of 123.45 on 3/9/2024 whose second line has most of its fields set; its lines' numbers.
std::vector<uint32_t> SearchTest::putRichInvoice() {
    std::vector<uint32_t> numbers;
    put(4, DateType(9, 3, 124),
        {{2, 12345, 1, 0, 0, QStringLiteral("INV-77"), 0, QStringLiteral("memo text")}, {3, -12345, 1, 1}},
        &numbers);
    Target rich;
    EXPECT_TRUE(TargetForRecNum(*edit, numbers[1], rich, true));
    rich.dueDate = DateType(30, 3, 124);
    rich.serviceDate = DateType(2, 3, 124);
    rich.quantity = Qty(25);
    rich.unitPrice = Money(4938);
    rich.openBalance = Money(-12345);
    rich.uom = QStringLiteral("ea");
    rich.memo = QStringLiteral("second memo");
    rich.custFieldData[2] = QStringLiteral("blue");
    rich.isTaxable = true;
    rich.paid = true;
    rich.cleared = 2;
    rich.isReimb = 1;
    rich.clas = 3;
    EXPECT_TRUE(store::BeginTransaction(*edit));
    EXPECT_EQ(TargWrite(*edit, numbers[1], rich, false), numbers[1]);
    EXPECT_FALSE(store::EndTransaction(*edit, true).isSet());
    return numbers;
}

// The lines a notice-only list hands over while it is made, in that order.
SearchTest::Read SearchTest::readLines(const TCritType& crit, uint32_t options) {
    Read out;
    TxListProc notify = [&out](TxList&, int16_t message, TxUpdate* notice, int32_t) -> int32_t {
        if (message == kTxListMsgTargRead && notice && notice->newTarg) {
            out.emplace_back(notice->targRecNum, *notice->newTarg);
        }
        return 0;
    };
    CreateTxList(*edit, crit, std::move(notify), {}, {}, nullptr, 0, options, nullptr, {});
    return out;
}

TEST_F(SearchTest, LinesReadAsValuesEqualTheLinesReadThroughTheirObjects) {
    fillCompany();
    const std::vector<uint32_t> numbers = putRichInvoice();
    auto read = [&](const TCritType& crit, uint32_t options) { return readLines(crit, options); };
    auto crits = [] {
        std::vector<std::pair<const char*, TCritType>> out;
        TCritType byAccount;
        byAccount.accntCrit.crit = 3;
        out.emplace_back("account", byAccount);
        TCritType byName;
        byName.nameCrit.crit = 1;
        out.emplace_back("name", byName);
        TCritType byItem;
        byItem.itemCrit.crit = 1;
        out.emplace_back("item", byItem);
        TCritType byDate;
        byDate.dateFrom = DateType(1, 3, 124);
        byDate.dateTo = DateType(31, 3, 124);
        out.emplace_back("date", byDate);
        return out;
    }();
    auto compare = [&](bool forgetNumbers) {
        for (auto& [what, crit] : crits) {
            SCOPED_TRACE(what);
            crit.plainLinesOnly = true;
            const Read objects = read(crit, kTxListNoStorage);
            // The lines' accounts, names and items come with numbers the store has not learnt yet.
            if (forgetNumbers)
                edit->managedObjectContext()->store().recNumMappings().clear();
            const Read values = read(crit, kTxListNoStorage | kTxListValuesOnly);
            ASSERT_FALSE(objects.empty());
            ASSERT_EQ(values.size(), objects.size());
            for (size_t i = 0; i < objects.size(); ++i) {
                EXPECT_EQ(values[i].first, objects[i].first);
                EXPECT_TRUE(values[i].second == objects[i].second) << "line " << objects[i].first;
            }
        }
    };
    compare(false);
    compare(true);
    // An unsaved change on the connection is read the same way by both.
    store::ObjectPtr held =
        RecNumToObject(QStringLiteral("targs"), *edit->managedObjectContext(), int32_t(numbers[1]));
    ASSERT_TRUE(held);
    held->setValue(u"memo", QStringLiteral("not yet saved"));
    compare(false);
    edit->managedObjectContext()->rollback();
}

// A narrow read hands over the lines of the full read, in the store's order, as the full read has them
// but for the texts it leaves out; a text the criteria test is read. Also with numbers the store has not
// learnt yet and with an unsaved change held by the connection.
TEST_F(SearchTest, NarrowReadsGiveTheFullReadsLinesWithoutTheTextsTheyLeaveOut) {
    fillCompany();
    const std::vector<uint32_t> numbers = putRichInvoice();
    struct Case {
        const char* what;
        TCritType crit;
        bool memo = false, document = false, custField2 = false;
    };
    std::vector<Case> cases;
    auto add = [&](const char* what, auto&& set, bool memo = false, bool document = false,
                   bool custField2 = false) {
        Case c{what, TCritType(), memo, document, custField2};
        set(c.crit);
        c.crit.plainLinesOnly = true;
        cases.push_back(std::move(c));
    };
    add("all lines", [](TCritType&) {});
    add("account", [](TCritType& c) { c.accntCrit.crit = 3; });
    add("account type", [](TCritType& c) { c.accntCrit.types = 2 + 1; });
    add("name", [](TCritType& c) { c.nameCrit.crit = 1; });
    add("item", [](TCritType& c) { c.itemCrit.crit = 1; });
    add("dates", [](TCritType& c) {
        c.dateFrom = DateType(1, 3, 124);
        c.dateTo = DateType(31, 3, 124);
    });
    add(
        "memo", [](TCritType& c) { c.memo = QStringLiteral("memo"); }, true);
    add(
        "document", [](TCritType& c) { c.docFrom = c.docTo = QStringLiteral("INV-77"); }, false, true);
    add(
        "custom field", [](TCritType& c) { c.custFields[17] = QStringLiteral("blu"); }, false, false, true);
    // The fields a new line has where the narrow read leaves them out.
    const Target fresh;
    auto withoutTexts = [&](Target line, const Case& c) {
        if (!c.memo)
            line.memo = fresh.memo;
        if (!c.document)
            line.document = fresh.document;
        for (size_t k = 0; k < line.custFieldData.size(); ++k)
            if (!(c.custField2 && k == 2))
                line.custFieldData[k] = fresh.custFieldData[k];
        line.uom = fresh.uom;
        line.other2 = fresh.other2;
        line.other3 = fresh.other3;
        line.markup = fresh.markup;
        line.nomTotal = fresh.nomTotal;
        line.yearToDate = fresh.yearToDate;
        line.wageBase = fresh.wageBase;
        line.serviceDate = fresh.serviceDate;
        line.reconcileDate = fresh.reconcileDate;
        line.lastEditByMO = fresh.lastEditByMO;
        return line;
    };
    auto byNumber = [](Read lines) {
        std::stable_sort(lines.begin(), lines.end(),
                         [](const auto& a, const auto& b) { return a.second.recNum < b.second.recNum; });
        return lines;
    };
    auto compare = [&](bool forgetNumbers) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const Read full = byNumber(readLines(c.crit, kTxListNoStorage | kTxListValuesOnly));
            if (forgetNumbers)
                edit->managedObjectContext()->store().recNumMappings().clear();
            const Read narrow = byNumber(readLines(c.crit, kTxListNoStorage | kTxListNarrowRead));
            ASSERT_FALSE(full.empty());
            ASSERT_EQ(narrow.size(), full.size());
            for (size_t i = 0; i < full.size(); ++i) {
                EXPECT_EQ(narrow[i].second.recNum, full[i].second.recNum);
                EXPECT_TRUE(narrow[i].second == withoutTexts(full[i].second, c))
                    << "line " << full[i].second.recNum;
            }
        }
    };
    compare(false);
    compare(true);
    // The tested texts are those of the rich line.
    const Read memo = readLines(cases[6].crit, kTxListNoStorage | kTxListNarrowRead);
    ASSERT_EQ(memo.size(), 2u);
    EXPECT_EQ(byNumber(memo)[1].second.memo, QStringLiteral("second memo"));
    store::ObjectPtr held =
        RecNumToObject(QStringLiteral("targs"), *edit->managedObjectContext(), int32_t(numbers[1]));
    ASSERT_TRUE(held);
    held->setValue(u"amount", RecordEntity::DecimalValue(Money(-9950)));
    compare(false);
    edit->managedObjectContext()->rollback();
}

// Lines read column by column into their members equal the lines the field table reads from the same
// rows: the whole line, the narrow reads, numbers the store has not learnt, and stored values a writer
// left odd (flags and two-bit states beyond their range, no amount, an amount text that is no number, no
// text, a reconcile date).
TEST_F(SearchTest, DirectReadsGiveWhatTheFieldTableReads) {
    fillCompany();
    const std::vector<uint32_t> numbers = putRichInvoice();
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        const std::string odd = "UPDATE ZTARGS SET ZCLEARED = 7, ZISREIMB = 6, ZPAID = 5, ZAMOUNT = NULL, "
                                "ZUNITPRICE = 'x1', ZMEMO = NULL, ZDUEDATE = NULL, ZRECONCILEDATE = 7.5e8 "
                                "WHERE ZRECNUM = " +
                                std::to_string(numbers[0]);
        char* message = nullptr;
        EXPECT_EQ(sqlite3_exec(db, odd.c_str(), nullptr, nullptr, &message), SQLITE_OK) << message;
        EXPECT_EQ(sqlite3_changes(db), 1);
        sqlite3_free(message);
        sqlite3_close(db);
    }
    ASSERT_TRUE(TargetRowReader(edit->managedObjectContext()->model()).readsDirect());
    struct Case {
        const char* what;
        uint32_t options;
        bool forgetNumbers;
    };
    const Case cases[] = {
        {"every field", kTxListValuesOnly, false},
        {"every field, numbers not learnt", kTxListValuesOnly, true},
        {"narrow", kTxListNarrowRead, false},
        {"narrow, numbers not learnt", kTxListNarrowRead, true},
        {"narrow with notes", kTxListNarrowRead | kTxListNarrowKeepsNotes, false},
    };
    TCritType all;
    all.plainLinesOnly = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TargetRowReader::directReads() = false;
        const Read table = readLines(all, kTxListNoStorage | c.options);
        TargetRowReader::directReads() = true;
        if (c.forgetNumbers)
            edit->managedObjectContext()->store().recNumMappings().clear();
        const Read direct = readLines(all, kTxListNoStorage | c.options);
        ASSERT_GT(table.size(), 600u);
        ASSERT_EQ(direct.size(), table.size());
        for (size_t i = 0; i < table.size(); ++i) {
            const Target& a = direct[i].second;
            const Target& b = table[i].second;
            EXPECT_EQ(a.recNum, b.recNum);
            EXPECT_TRUE(a == b) << "line " << b.recNum;
            EXPECT_EQ(a.reconcileDate, b.reconcileDate) << "line " << b.recNum;
            EXPECT_EQ(a.lastEditByMO, b.lastEditByMO) << "line " << b.recNum;
        }
    }
    // The odd line as both read it.
    const Read lines = readLines(all, kTxListNoStorage | kTxListValuesOnly);
    const auto odd = std::find_if(lines.begin(), lines.end(),
                                  [&](const auto& l) { return uint32_t(l.second.recNum) == numbers[0]; });
    ASSERT_NE(odd, lines.end());
    EXPECT_EQ(odd->second.cleared, 3);
    EXPECT_EQ(odd->second.isReimb, 2);
    EXPECT_TRUE(odd->second.paid);
    EXPECT_TRUE(odd->second.memo.isEmpty());
    EXPECT_EQ(odd->second.dueDate, NullDate());
}

TEST_F(SearchTest, ReadingElementsBack) {
    std::vector<uint32_t> sale;
    put(4, DateType(6, 4, 124), {{2, 1000, 1}, {3, -1000, 0, 2, 400}}, &sale, 8);
    TCritType crit;
    crit.masters = std::make_shared<TFSet>(TFSet{uint32_t(GetNextRecNum() - 3)});
    crit.sortBy = 11;
    auto list = make(crit);
    ASSERT_EQ(list->count, 4u);
    std::vector<std::pair<int16_t, int16_t>> read; // account, name
    EXPECT_TRUE(TxListRead(
        list.get(),
        [&](Target& line, uint32_t, const uint8_t*, void*, void*) {
            read.emplace_back(line.accnt, line.name);
            return true;
        },
        nullptr, nullptr));
    // The cost lines show the item's accounts; a walk in an order that needs no names reads them as stored.
    EXPECT_EQ(read, (std::vector<std::pair<int16_t, int16_t>>{{2, 1}, {3, 0}, {6, 0}, {7, 0}}));
    // A single read gives the split line without a name its source's.
    Target split;
    ASSERT_TRUE(TxListTargRead(list.get(), 1, split));
    EXPECT_EQ(split.name, 1);
    EXPECT_EQ(TargOwnRecNum(split), int32_t(sale[1]));

    DBTxListTargRead reader(*list, nullptr);
    ASSERT_TRUE(reader.SetTo(3));
    EXPECT_EQ(reader.target.accnt, 7);
    // A line gone from the store stops the walk with false; the program goes on.
    ASSERT_TRUE(store::BeginTransaction(*edit));
    ASSERT_TRUE(TargDelete(*edit, sale[1]));
    ASSERT_FALSE(store::EndTransaction(*edit, true).isSet());
    EXPECT_FALSE(reader.SetTo(1));
    EXPECT_FALSE(TxListRead(
        list.get(), [](Target&, uint32_t, const uint8_t*, void*, void*) { return true; }, nullptr, nullptr));
}

} // namespace
