// Gathering what is owed for sales tax against a plain SQL sum of the sales-tax payable lines by item and
// agency, in company files of 10k, 30k and 100k lines of which a tenth are sales-tax lines (three agencies,
// two tax items, a year of dates). For each file it times the rows the pay-sales-tax window gathers
// through the end of the year and the plain query over the same lines, checks once that the totals agree,
// and reports the time per sales-tax line.
//
// The company file's folder is TF_BENCH_DIR (a disk or a tmpfs folder); without it, a private temporary
// folder. TF_BENCH_COUNT lowers the largest file for a quick run.

#include "support/BenchCompany.h"

#include "app/document/TFCompanyFileDoc.h"
#include "prefs/Prefs.h"
#include "sales/other/PayTax.h"
#include "store/Context.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransView.h"
#include "users/UserRights.h"
#include "users/UsersMgr.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <vector>

namespace {

using benchsupport::money;

constexpr int16_t kPayable = 9;

DateType dateOf(int n) {
    return DateType(1 + n % 28, 1 + (n / 28) % 12, 112);
}

// Accounts 1 bank, 2 receivables, 3 income, 9 sales-tax payable; 20 customers, agencies 21-23; tax items
// 1 and 2.
struct Company : benchsupport::BenchCompany {
    void seed() {
        insertAccounts({{1, 0, 0}, {2, 1, 0}, {3, 10, 0}, {kPayable, 7, 4}});
        insertCustomers(23);
        for (int item : {1, 2})
            insertItem(item, 10, QStringLiteral("Tax%1").arg(item));
        context().save();
    }
};

// Invoices of three lines; every third also has a sales-tax line, so that a tenth of all lines are tax.
int fill(TFConnection& connection, int from, int upToLines) {
    int lines = from;
    for (int n = from; lines < upToLines;) {
        store::BeginTransaction(connection);
        for (int k = 0; k < 1000 && lines < upToLines; ++k, ++n) {
            const bool taxed = n % 3 == 0;
            const int16_t customer = int16_t(1 + n % 20);
            std::vector<std::tuple<int16_t, int64_t, int16_t, int16_t>> shape = {
                {2, taxed ? 10700 : 10000, customer, 0}, {3, -6000, customer, 0}, {3, -4000, customer, 0}};
            if (taxed) {
                shape.emplace_back(kPayable, -700, int16_t(21 + (n / 3) % 3), int16_t(1 + (n / 9) % 2));
            }
            const uint32_t master = TransNextRecNum();
            std::vector<uint32_t> numbers;
            for (size_t i = 0; i < shape.size(); ++i) {
                numbers.push_back(TransNextRecNum());
            }
            for (size_t i = 0; i < shape.size(); ++i) {
                Target line;
                line.view = 4;
                line.date = dateOf(n);
                line.isSource = i == 0;
                line.accnt = std::get<0>(shape[i]);
                line.amount = money(std::get<1>(shape[i]));
                line.name = std::get<2>(shape[i]);
                line.item = std::get<3>(shape[i]);
                line.siblingAccnt = i == 0 ? int16_t(3) : int16_t(2);
                line.master = int32_t(master);
                line.nextTarg = i + 1 < shape.size() ? int32_t(numbers[i + 1]) : 0;
                TargWrite(connection, numbers[i], line, false);
            }
            Master m;
            m.date = dateOf(n);
            m.firstTarg = int32_t(numbers[0]);
            MasterWrite(connection, master, m);
            lines += int(shape.size());
        }
        store::EndTransaction(connection, true);
    }
    return lines;
}

// The plain query: the payable account's lines summed by item and agency; answers the owed total in cents.
int64_t plainOwed(const QString& path, size_t* groups) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    int64_t total = 0;
    *groups = 0;
    const char* sql = "SELECT t.ZITEMMO, t.ZNAMEMO, -SUM(CAST(t.ZAMOUNT AS REAL)) FROM ZTARGS t "
                      "JOIN ZACCOUNTS a ON a.Z_PK = t.ZACCNTMO WHERE a.ZRECNUM = ?1 "
                      "GROUP BY t.ZITEMMO, t.ZNAMEMO";
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK) {
        sqlite3_bind_int(s, 1, kPayable);
        while (sqlite3_step(s) == SQLITE_ROW) {
            total += int64_t(sqlite3_column_double(s, 2) * 100 + 0.5);
            ++*groups;
        }
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return total;
}

int64_t cents(BalType b) {
    const int64_t c = int64_t(b.AsPennies());
    return b.IsNegative() ? -c : c;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int total = benchsupport::BenchLineCount();
    QTemporaryDir temp(benchsupport::BenchFolderTemplate("tfpaytaxbench"));
    if (!temp.isValid()) {
        std::fprintf(stderr, "no folder for the company file\n");
        return 1;
    }
    benchsupport::InitRecordingEngine();
    benchsupport::SetAdminUser();
    PrefGetPref()->setTaxAppMeth(1);

    Company company;
    company.path = temp.filePath(QStringLiteral("PayTax.tf2012"));
    if (!company.open()) {
        return 1;
    }
    company.seed();
    int lines = 0;
    std::printf("%8s %8s %6s %12s %12s %10s %7s\n", "lines", "tax", "rows", "engine ms", "plain ms",
                "engine us/l", "ratio");
    for (int checkpoint : {10000, 30000, 100000}) {
        const int upTo = std::min(checkpoint, total);
        {
            auto connection = store::TFCoreDataAccessHelper::newEditConnection();
            lines = fill(*connection, lines, upTo);
        }
        company.close();
        if (!company.open()) {
            return 1;
        }
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        PayTax state;
        state.connection = connection;
        state.taxDate = DateType(31, 12, 112);
        const double engineMs = benchsupport::BestOf3([&] { PayTaxInitList(state); });
        size_t groups = 0;
        int64_t plain = 0;
        const double plainMs = benchsupport::BestOf3([&] { plain = plainOwed(company.path, &groups); });
        const double taxLines = double(lines) / 10.0;
        std::printf("%8d %8.0f %6zu %12.2f %12.2f %10.3f %7.2f%s\n", lines, taxLines, state.rows.size(),
                    engineMs, plainMs, engineMs * 1e3 / taxLines, engineMs / plainMs,
                    cents(state.amtDue) == plain && groups == state.rows.size() ? "" : "  DIFFERENT");
        if (upTo >= total) {
            break;
        }
    }
    company.close();
    TEditTermMod();
    return 0;
}
