// The personal-finance import through the program started as it starts: a data file of 10,000 to 50,000
// register transactions (a fifth of them transfers between two bank accounts, a tenth split in two) made
// into a new company by File > New Company from Personal-Finance File... without its panels, against
// storing the same number of two-line transactions straight through the transaction write path into
// another new company (aim: within 2x). The import should grow linearly (the transfer search stays within
// one date's entries): the times are printed per size.
//
// TF_BENCH_COUNT replaces the counts with one for a quick run; TF_BENCH_DIR chooses the folder of the files.

#include "exchange/support/PersonalFinanceBuilder.h"
#include "support/BenchNewCompany.h"
#include "support/TwoLineTransactions.h"

#include "app/document/CompanyOpenClose.h"
#include "app/document/TFCompanyFileDoc.h"
#include "exchange/PersonalFinanceCommand.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/TransQueries.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using benchsupport::MsSince;
using benchsupport::Turn;

// `count` register records: every fifth a transfer side (written in pairs), every tenth a split.
pfbuilder::Builder household(int count) {
    using pfbuilder::date;
    pfbuilder::Builder b;
    b.account(0, "Checking");
    b.account(0, "Savings");
    const uint16_t salary = b.income("Salary");
    const uint16_t food = b.expense("Food");
    const uint16_t rent = b.expense("Rent");
    for (int n = 0; n < count;) {
        const uint32_t day = date(2020 + (n / 336) % 6, 1 + (n / 28) % 12, 1 + n % 28);
        if (n % 10 == 4 && n + 1 < count) {
            b.transfer("Checking", "Savings", 1000 + n % 97, day);
            n += 2;
        } else if (n % 10 == 7) {
            b.split("Checking", {{food, 0, 0, -1200}, {rent, 0, 0, -3400}}, "Market", day);
            ++n;
        } else {
            b.tx("Checking", n % 3 ? -(500 + n % 1000) : 90000, n % 3 ? food : salary,
                 "Payee " + std::to_string(n % 50), day);
            ++n;
        }
    }
    return b;
}

double storeDirectly(int transactions) {
    auto c = store::TFCoreDataAccessHelper::newEditConnection();
    QElapsedTimer t;
    t.start();
    const bool stored = benchsupport::StoreTwoLineTransactions(*c, transactions, [](Target& line, int i) {
        line.view = 3;
        line.accnt = int16_t(i == 0 ? 1 : 2);
    });
    const double ms = MsSince(t);
    return stored ? ms : -1;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchsupport::BenchProgram bench("personal-finance-bench");
    if (!bench.started)
        return 1;
    const QTemporaryDir& dir = bench.dir;
    exchange::PFCommandHooks& hooks = exchange::pfCommandHooks();
    hooks.chooseReceivables = nullptr;
    hooks.preferencesFolder = [&dir] { return dir.filePath(QStringLiteral("none")); };
    // The program's own quiet verify, timed apart.
    const std::function<bool()> programVerify = hooks.verify;

    std::printf("%-8s %12s %12s %12s %7s %8s\n", "count", "import ms", "verify ms", "direct ms", "ratio",
                "stored");
    for (const int count : benchsupport::BenchSizes({10000, 25000, 50000})) {
        const QString package = household(count).save(dir.path(), QStringLiteral("Home%1").arg(count));
        if (package.isEmpty())
            return 1;
        const QString direct = dir.filePath(QStringLiteral("Direct-%1.tf2012").arg(count));
        if (!benchsupport::NewProgramCompany(direct))
            return 1;
        const double directMs = storeDirectly(count);
        QueryCloseSystem(false, false, false);
        Turn();

        const QString company = dir.filePath(QStringLiteral("Imported-%1.tf2012").arg(count));
        QFile::remove(company);
        companyShellHooks().chooseNewCompanyFile = [company](const QString&, const QString&, const QString&,
                                                             const QString&) { return company; };
        hooks.chooseFile = [package] { return package; };
        double verifyMs = 0;
        hooks.verify = [&verifyMs, &programVerify] {
            QElapsedTimer v;
            v.start();
            const bool ok = !programVerify || programVerify();
            verifyMs = MsSince(v);
            return ok;
        };
        QElapsedTimer t;
        t.start();
        exchange::CMConv();
        const double importMs = MsSince(t) - verifyMs;
        Turn();
        const exchange::PFCommandResult& r = exchange::PFLastResult();
        if (!r.created) {
            std::fprintf(stderr, "import of %d made no company\n", count);
            return 1;
        }
        std::printf("%-8d %12.0f %12.0f %12.0f %7.2f %8d\n", count, importMs, verifyMs, directMs,
                    directMs > 0 ? importMs / directMs : 0.0, r.recorded);
        std::fflush(stdout);
        QueryCloseSystem(false, false, false);
        Turn();
    }
    bench.finish();
    return 0;
}
