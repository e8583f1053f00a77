// The memory a long session of recording keeps: checks of two lines written through the engine on one edit
// connection, a thousand to a store transaction, as an import or a day's work writes them. Prints the
// process's resident size every 10% of the run and what each transaction recorded leaves behind, against
// the aim: memory that does not grow with the work (peak under 300 MB at 500,000 checks; what stays per
// check a few bytes, not kilobytes).
//
// TF_BENCH_COUNT sets the number of checks (500,000 unless given); TF_BENCH_DIR the company file's folder.
//
// Each line also gives the objects the connection's context still keeps and holds registered (both 0:
// what is left is not the context's objects).
//
// Measured (RelWithDebInfo -O2, 15-core machine at load 15-19, 150,000 and 500,000 checks):
//   the context keeping a way back from every temporary id it ever handed out: 260.6 MB resident after
//   150,000 checks (1,455 bytes a check, growing without end);
//   after it lets go of the ids of objects nobody holds: 214.8 MB after 150,000; 251.6 MB after 200,000, then
//   17-250 bytes a check while the file's page cache (40,000 pages a connection) fills: 281.3 MB after
//   500,000, peak 291.3 MB. What stays for good is the record-number index (about 40 bytes a record).

#include "support/BenchCompany.h"
#include "support/ChecksCompany.h"
#include "support/PeakRss.h"
#include "support/TwoLineTransactions.h"

#include "store/TFCoreDataAccessHelper.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir temp(benchsupport::BenchFolderTemplate("tfrecmem"));
    if (!temp.isValid())
        return 1;
    benchsupport::InitRecordingEngine();
    benchsupport::SetAdminUser();
    const int count =
        qEnvironmentVariableIsSet("TF_BENCH_COUNT") ? qEnvironmentVariableIntValue("TF_BENCH_COUNT") : 500000;
    benchsupport::ChecksCompany company;
    company.path = temp.filePath(QStringLiteral("Recording.tf2012"));
    if (!company.make(0)) {
        std::fprintf(stderr, "the company could not be made\n");
        return 1;
    }
    auto c = store::TFCoreDataAccessHelper::newEditConnection();
    benchsupport::ResetPeakRss();
    const double start = benchsupport::RssMB();
    const int step = std::max(1000, count / 10);
    QElapsedTimer timer;
    timer.start();
    double last = start;
    for (int done = 0; done < count; done += step) {
        const int now = std::min(step, count - done);
        if (!benchsupport::StoreTwoLineTransactions(*c, now, [](Target& line, int i) {
                line.view = 3;
                line.accnt = int16_t(i == 0 ? benchsupport::ChecksCompany::kBank
                                            : benchsupport::ChecksCompany::kExpense);
            })) {
            std::fprintf(stderr, "recording failed after %d checks\n", done);
            return 1;
        }
        malloc_trim(0);
        const double rss = benchsupport::RssMB();
        std::printf("%7d checks: %7.1f MB resident (+%.0f bytes a check over the last %d), %.1f s, %lld "
                    "kept, %zu registered\n",
                    done + now, rss, (rss - last) * 1024 * 1024 / now, now, double(timer.elapsed()) / 1000,
                    (long long)c->managedObjectContext()->retainedObjectCount(),
                    c->managedObjectContext()->registeredObjects().size());
        std::fflush(stdout);
        last = rss;
    }
    const double peak = benchsupport::PeakRssMB();
    std::printf("recorded %d checks: peak %.1f MB (aim: under 300), %.0f bytes a check kept (aim: a few)\n",
                count, peak, (last - start) * 1024 * 1024 / count);
    c.reset();
    company.close();
    return peak < 300 ? 0 : 2;
}
