// Filling transaction lists against plain SQL over the same tables, in company files of 10k, 30k and
// 100k transactions shaped as the recording benchmark's (checks, invoices, payments over 20 customers;
// a third of the invoices also sell an inventory part). For each file it times CreateTxList for one
// bank account's register, one customer's open lines, one item's lines, a month of dates and a set of
// 1,000 headers, then a plain query that returns the same line record numbers in the same order, checks
// once that both agree, and reports the time per search and per line returned.
//
// The company file's folder is TF_BENCH_DIR (a disk or a tmpfs folder); without it, a private temporary
// folder. TF_BENCH_COUNT lowers the largest file for a quick run; TF_BENCH_KEEP keeps the file.

#include "support/BenchCompany.h"

#include "app/document/TFCompanyFileDoc.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListNamed.h"
#include "lists/engine/EdListSearch.h"
#include "records/AccountRecords.h"
#include "store/Context.h"
#include "store/StoreEnvironment.h"
#include "store/StoreValues.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransRecordConvert.h"
#include "transactions/engine/TransView.h"
#include "transactions/txlist/TxList.h"
#include "users/UserRights.h"
#include "users/UsersMgr.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using benchsupport::money;

// Days run from 1 to 28 and months follow every 28 transactions, so the dates repeat after 336.
// Month 6 takes n from 140 to 167 of each round, which makes 840 of the first 10,000 transactions.
DateType dateOf(int n) {
    return DateType(1 + n % 28, 1 + (n / 28) % 12, 112);
}

// Accounts 1 bank, 2 receivables, 3 income, 5 expense, 6 inventory asset, 7 cost of goods, 8 undeposited
// funds; 20 customers; item 1 an inventory part.
struct Company : benchsupport::BenchCompany {
    void seed() {
        insertAccounts({{1, 0, 0}, {2, 1, 0}, {3, 10, 0}, {5, 13, 0}, {6, 2, 0}, {7, 12, 0}, {8, 2, 5}});
        insertCustomers(20);
        store::Context& c = context();
        store::ObjectPtr item = c.insert(QStringLiteral("items"));
        item->setValue(u"recNum", 1);
        item->setValue(u"type", 1);
        item->setValue(u"name", QStringLiteral("I1"));
        // The item refers to its two accounts as objects found by record number, so accounts 6 and
        // 7 have to be inserted before it. The cost lines of a list take their accounts from these
        // references.
        item->setToOne(u"invAccntMO", RecNumToObject(QStringLiteral("accounts"), c, 6));
        item->setToOne(u"cogsAccntMO", RecNumToObject(QStringLiteral("accounts"), c, 7));
        context().save();
    }
};

struct LineShape {
    int16_t accnt;
    int64_t cents;
    int16_t name = 0;
    int16_t item = 0;
    int64_t cogs = 0;
};

// Writes the transactions from..upTo in store transactions of 1,000, chained as recording chains them.
void fill(TFConnection& connection, int from, int upTo, std::vector<uint32_t>& headers) {
    // The inner loop moves done forward, so the outer one only opens the next store transaction.
    // Going from 0 to 10,000 takes ten of them, and a last part of fewer than 1,000 is committed
    // as it is.
    for (int done = from; done < upTo;) {
        store::BeginTransaction(connection);
        for (int k = 0; k < 1000 && done < upTo; ++k, ++done) {
            const int16_t customer = int16_t(1 + done % 20);
            std::vector<LineShape> lines;
            int16_t view = 3;
            switch (done % 3) {
            case 0:
                lines = {{1, -10000}, {5, 10000}};
                break;
            case 1:
                view = 4;
                // Invoices are the transactions with remainder 1 by 3, which are remainders 1, 4
                // and 7 by 9, so this picks a third of them. The lines still sum to zero: 10000 -
                // 7000 - 3000. The 4000 is a cost beside the amounts and not part of that sum.
                if (done % 9 == 1) {
                    lines = {{2, 10000, customer}, {3, -7000, customer, 1, 4000}, {3, -3000}};
                } else {
                    lines = {{2, 10000, customer}, {3, -4000}, {3, -3000}, {3, -3000}};
                }
                break;
            default:
                view = 7;
                lines = {{8, 10000}, {2, -10000, customer}};
                break;
            }
            // The numbers of the header and of all its lines are taken before anything is written,
            // because each line stores the header's number and the number of the line after it.
            const uint32_t master = TransNextRecNum();
            std::vector<uint32_t> numbers;
            for (size_t i = 0; i < lines.size(); ++i) {
                numbers.push_back(TransNextRecNum());
            }
            for (size_t i = 0; i < lines.size(); ++i) {
                Target line;
                line.view = view;
                line.date = dateOf(done);
                line.isSource = i == 0;
                line.accnt = lines[i].accnt;
                line.name = lines[i].name;
                line.item = lines[i].item;
                // The first line names the second line's account as its sibling, and the others
                // name the first's. In an invoice the line on 2 gets 3, and each line on 3 gets 2
                // along with the customer as siblingName.
                line.siblingAccnt = i == 0 ? lines[1].accnt : lines[0].accnt;
                line.siblingName = i == 0 ? int16_t(0) : lines[0].name;
                line.amount = money(lines[i].cents);
                line.cogsAmount = money(lines[i].cogs);
                line.master = int32_t(master);
                // A next number of 0 ends the chain, which starts from the header's firstTarg
                // below.
                line.nextTarg = i + 1 < lines.size() ? int32_t(numbers[i + 1]) : 0;
                TargWrite(connection, numbers[i], line, false);
            }
            Master m;
            m.date = dateOf(done);
            m.transNum = done;
            m.firstTarg = int32_t(numbers[0]);
            MasterWrite(connection, master, m);
            headers.push_back(master);
        }
        store::EndTransaction(connection, true);
    }
}

struct Row {
    uint32_t recNum;
    uint8_t type;
    bool operator==(const Row&) const = default;
};

// Reduces the engine's list to what the plain query returns, in the same order. An entry holds the
// record number in its first four bytes and the line's type in byte 16; memcpy reads the number
// whatever the alignment of the entry.
std::vector<Row> rowsOf(const TxList& list) {
    std::vector<Row> out;
    out.reserve(list.count);
    for (uint32_t i = 0; i < list.count; ++i) {
        const uint8_t* e = list.itemBytes(i);
        uint32_t r;
        std::memcpy(&r, e, 4);
        out.push_back({r, e[16]});
    }
    return out;
}

// Opens a read-only connection of its own for each call, so the plain time includes opening the
// file, preparing the query and closing. If the query cannot be prepared, the result is empty.
std::vector<Row> plainQuery(const QString& path, const std::string& text, const std::vector<double>& values) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    std::vector<Row> out;
    if (sqlite3_prepare_v2(db, text.c_str(), -1, &s, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "plain: %s\n", sqlite3_errmsg(db));
    } else {
        for (size_t i = 0; i < values.size(); ++i) {
            // SQLite counts parameters from 1. A numbered parameter such as ?1 is bound once, even
            // where the text repeats it in each part of the union.
            sqlite3_bind_double(s, int(i + 1), values[i]);
        }
        while (sqlite3_step(s) == SQLITE_ROW) {
            out.push_back({uint32_t(sqlite3_column_int64(s, 0)), uint8_t(sqlite3_column_int(s, 1))});
        }
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return out;
}

// The real lines matching `where` and the two cost lines of each inventory line among them.
std::string withCostLines(const std::string& where, const std::string& orderBy) {
    const std::string base = " FROM ZTARGS t JOIN ZACCOUNTS a ON a.Z_PK = t.ZACCNTMO JOIN ZMASTERS m ON "
                             "m.Z_PK = t.ZMASTERMO ";
    const std::string item = " JOIN ZITEMS i ON i.Z_PK = t.ZITEMMO ";
    // The cast makes the comparison one of numbers. A cost stored as the text 0.00 would otherwise
    // count as different from 0.
    const std::string cost = " AND i.ZTYPE = 1 AND CAST(t.ZCOGSAMOUNT AS REAL) != 0 ";
    // The condition goes into all three parts, so it may only use the aliases they share: t, a and
    // m. Type 0 is the line itself, 2 its cost line on the item's inventory account and 3 the one
    // on its cost account. The order can use only result columns, hence the names d, acc and mast,
    // and 1 for the record number. Sorting by ty last puts a line's three rows together as 0, 2,
    // 3.
    return "SELECT t.ZRECNUM, 0 AS ty, t.ZDATE AS d, a.ZRECNUM AS acc, m.ZRECNUM AS mast" + base + "WHERE " +
           where + " UNION ALL SELECT t.ZRECNUM, 2, t.ZDATE, ia.ZRECNUM, m.ZRECNUM" + base + item +
           "JOIN ZACCOUNTS ia ON ia.Z_PK = i.ZINVACCNTMO WHERE " + where + cost +
           " UNION ALL SELECT t.ZRECNUM, 3, t.ZDATE, ca.ZRECNUM, m.ZRECNUM" + base + item +
           "JOIN ZACCOUNTS ca ON ca.Z_PK = i.ZCOGSACCNTMO WHERE " + where + cost + " ORDER BY " + orderBy;
}

double seconds(DateType d) {
    return store::dates::toStoreSeconds(DateToStore(d));
}

// One list to compare. criteria and sql have to ask for the same lines in the same order, since
// the results are compared row by row; values are bound to ?1, ?2 and so on.
struct Case {
    const char* what;
    std::function<void(TCritType&)> criteria;
    std::function<std::string()> sql;
    std::vector<double> values;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int total = benchsupport::BenchLineCount();
    QTemporaryDir temp(benchsupport::BenchFolderTemplate("tflistbench"));
    if (!temp.isValid()) {
        std::fprintf(stderr, "no folder for the company file\n");
        return 1;
    }
    // TF_BENCH_KEEP keeps the company file for a look at its query plans.
    temp.setAutoRemove(!qEnvironmentVariableIsSet("TF_BENCH_KEEP"));
    benchsupport::InitRecordingEngine();
    // The administrator sees every line.
    benchsupport::SetAdminUser();

    Company company;
    company.path = temp.filePath(QStringLiteral("Lists.tf2012"));
    if (!company.open()) {
        return 1;
    }
    company.seed();
    std::vector<uint32_t> headers;
    int done = 0;
    std::printf("%8s %-22s %8s %12s %12s %10s %10s %7s\n", "count", "list", "lines", "engine ms", "plain ms",
                "engine us/l", "plain us/l", "ratio");
    for (int checkpoint : {10000, 30000, 100000}) {
        const int upTo = std::min(checkpoint, total);
        {
            auto connection = store::TFCoreDataAccessHelper::newEditConnection();
            // Only the difference is added, so the same file grows by 10,000, then 20,000, then
            // 70,000 transactions. The block releases the edit connection before the company is
            // closed and reopened for the searches.
            fill(*connection, done, upTo, headers);
        }
        done = upTo;
        company.close();
        if (!company.open()) {
            return 1;
        }
        const size_t middle = headers.size() / 2;
        // The last index of the set, included in it. With 10,000 headers, middle is 5000 and this
        // is 5999, which makes 1,000; with only 1,500 headers it is 1499, and the set holds 750.
        const size_t setEnd = std::min(headers.size(), middle + 1000) - 1;
        const DateType monthFrom(1, 6, 112);
        const DateType monthTo(30, 6, 112);
        const std::vector<Case> cases = {
            {"bank register",
             [](TCritType& c) {
                 c.accntCrit.crit = 1;
                 c.sortBy = 10;
                 c.registerMode = true;
             },
             [] {
                 // No cost lines are asked for here, because the search is for account 1, while
                 // the item's cost lines fall on accounts 6 and 7.
                 return std::string(
                     "SELECT t.ZRECNUM, 0 FROM ZTARGS t JOIN ZACCOUNTS a ON a.Z_PK = t.ZACCNTMO "
                     "JOIN ZMASTERS m ON m.Z_PK = t.ZMASTERMO WHERE a.ZRECNUM = 1 AND t.ZNOPOST = 0 "
                     "ORDER BY t.ZDATE, t.ZTOPRINT, m.ZRECNUM, t.ZRECNUM");
             },
             {}},
            {"customer open lines",
             [](TCritType& c) {
                 c.nameCrit.crit = 7;
                 c.nameCrit.exclusive = 1;
                 c.paidFilter = 2;
                 c.sortBy = 3;
             },
             [] {
                 return withCostLines(
                     "(SELECT ZRECNUM FROM ZNAMES WHERE Z_PK = t.ZNAMEMO) = 7 AND t.ZPAID = 0 AND "
                     "t.ZNOPOST = 0",
                     "d, 1, ty");
             },
             {}},
            {"item lines",
             [](TCritType& c) {
                 c.itemCrit.crit = 1;
                 c.itemCrit.exclusive = 1;
                 c.sortBy = 6;
             },
             [] {
                 // One line in every ninth transaction sells item 1, which is 1,111 lines in the
                 // first 10,000. Each also brings its two cost lines, so about two thirds of this
                 // list is not stored as lines of its own.
                 return withCostLines(
                     "(SELECT ZRECNUM FROM ZITEMS WHERE Z_PK = t.ZITEMMO) = 1 AND t.ZNOPOST = 0", "d, 1, ty");
             },
             {}},
            {"one month",
             [&](TCritType& c) {
                 c.dateFrom = monthFrom;
                 c.dateTo = monthTo;
                 c.sortBy = 1;
             },
             [] { return withCostLines("t.ZDATE BETWEEN ?1 AND ?2 AND t.ZNOPOST = 0", "d, acc, 1, ty"); },
             {seconds(monthFrom), seconds(monthTo)}},
            {"1,000 headers",
             [&](TCritType& c) {
                 // The set's end iterator points past the last element, hence the + 1, while
                 // BETWEEN below includes both ends. The two agree as long as the headers were
                 // numbered in ascending order.
                 c.masters = std::make_shared<TFSet>(
                     TFSet(headers.begin() + long(middle), headers.begin() + long(setEnd) + 1));
                 c.sortBy = 11;
             },
             [&] {
                 return withCostLines("m.ZRECNUM BETWEEN " + std::to_string(headers[middle]) + " AND " +
                                          std::to_string(headers[setEnd]) + " AND t.ZNOPOST = 0",
                                      "mast, 1, ty");
             },
             {}},
        };
        for (const Case& c : cases) {
            // The criteria are made anew for each case, so no setting of one search carries over
            // into the next.
            TCritType crit;
            c.criteria(crit);
            std::unique_ptr<TxList> list;
            const double engineMs = benchsupport::BestOf3([&] {
                list = CreateTxList(company.doc->connection(), crit, {}, {}, {}, nullptr, 32, 0, nullptr, {});
            });
            std::vector<Row> plain;
            const std::string sql = c.sql();
            const double plainMs =
                benchsupport::BestOf3([&] { plain = plainQuery(company.path, sql, c.values); });
            // Compares number, type and order of the rows from the last of the runs, outside both
            // timings. No list at all also counts as different.
            const bool same = list && rowsOf(*list) == plain;
            // At least 1, so an empty result does not divide by zero. The factor 1e3 below turns
            // milliseconds into microseconds: 5 ms over 1,000 lines prints as 5.00 a line.
            const double n = double(std::max<size_t>(plain.size(), 1));
            std::printf("%8d %-22s %8zu %12.2f %12.2f %10.2f %10.2f %7.2f%s\n", done, c.what, plain.size(),
                        engineMs, plainMs, engineMs * 1e3 / n, plainMs * 1e3 / n, engineMs / plainMs,
                        same ? "" : "  DIFFERENT");
        }
        if (done >= total) {
            break;
        }
    }
    company.close();
    TEditTermMod();
    return 0;
}
