// A batch of 100 and of 1,000 checks waiting to be printed in a company file: the batch lists them,
// prints them to a PDF the way the print view runs the job (a counting pass, then a pass per page), and
// the confirmation numbers them all in one store transaction. It reports the print time per check and
// the confirmation of 1,000 checks against ten confirmations of 100. Goals: printing linear in checks;
// the 1,000-check confirmation within 3x of the ten 100-check ones.
//
// The company file's folder is TF_BENCH_DIR (a disk or a tmpfs folder); without it, a private temporary
// folder.

#include "support/BenchCompany.h"

#include "printing/checks/PrintChecks.h"
#include "printing/checks/PrintModule.h"
#include "printing/engine/DevPrinter.h"
#include "printing/engine/PrintEngine.h"
#include "printing/engine/PrintEngineView.h"
#include "printing/engine/PrintMgr.h"
#include "printing/engine/PrinterKinds.h"
#include "printing/layouts/CheckLayouts.h"
#include "store/Context.h"
#include "transactions/engine/TransIO.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using benchsupport::money;

class PdfPanel : public PrintPanel {
public:
    PrintDisposition run(PrintEngineView& view, QObject*) override {
        return view.writePdf(path) ? PrintDisposition::Spooled : PrintDisposition::Failed;
    }
    QString path;
};

struct Company : benchsupport::BenchCompany {
    void seed() {
        insertAccounts({{1, 0, 0}, {5, 13, 0}});
        insertCustomers(20);
        context().save();
    }
};

// Checks of two lines from account 1, marked to be printed.
void fill(TFConnection& connection, int count) {
    store::BeginTransaction(connection);
    for (int n = 0; n < count; ++n) {
        const uint32_t master = TransNextRecNum();
        const uint32_t source = TransNextRecNum();
        const uint32_t expense = TransNextRecNum();
        const int64_t cents = 1000 + n;
        for (int i = 0; i < 2; ++i) {
            Target line;
            line.view = 3;
            line.date = DateType(1 + n % 28, 3, 112);
            line.isSource = i == 0;
            line.toPrint = i == 0;
            line.accnt = i == 0 ? 1 : 5;
            line.siblingAccnt = i == 0 ? 5 : 1;
            line.amount = money(i == 0 ? -cents : cents);
            line.name = int16_t(1 + n % 20);
            line.master = int32_t(master);
            line.nextTarg = i == 0 ? int32_t(expense) : 0;
            TargWrite(connection, i == 0 ? source : expense, line, false);
        }
        Master m;
        m.date = DateType(1 + n % 28, 3, 112);
        m.firstTarg = int32_t(source);
        MasterWrite(connection, master, m);
    }
    store::EndTransaction(connection, true);
}

struct Run {
    double printMs = 0;
    double confirmMs = 0;
    size_t checks = 0;
};

Run printBatch(const QString& pdf) {
    Run run;
    auto connection = store::TFCoreDataAccessHelper::newEditConnection();
    PrintChecksBatch batch(connection);
    run.checks = batch.rows().size();
    PrintChecksConfirmationHook() = [&run](PrintChecksConfirmation& c) {
        QElapsedTimer t;
        t.start();
        c.reprintForms();
        run.confirmMs = double(t.nsecsElapsed()) / 1e6;
    };
    PdfPanel panel;
    panel.path = pdf;
    SetPrintPanel(&panel);
    QElapsedTimer t;
    t.start();
    batch.printChecks();
    run.printMs = double(t.nsecsElapsed()) / 1e6 - run.confirmMs;
    SetPrintPanel(nullptr);
    PrintChecksConfirmationHook() = nullptr;
    return run;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir temp(benchsupport::BenchFolderTemplate("tfcheckbatchbench"));
    if (!temp.isValid()) {
        std::fprintf(stderr, "no folder for the company file\n");
        return 1;
    }
    benchsupport::InitRecordingEngine();
    benchsupport::SetAdminUser();
    PR_Init();
    gPrintMgr->setPrintDataStore(std::make_unique<InMemoryPrintDataStore>());
    RegisterPrinterKinds();
    RegisterDevPrinter();
    RegisterCheckLayouts();
    CheckPrinter voucher;
    voucher.DefaultSetup();
    voucher.subDoc = 2;
    voucher.SaveToCFG(kPrinterNumChecks);

    Company company;
    company.path = temp.filePath(QStringLiteral("Checks.tf2012"));
    if (!company.open())
        return 1;
    company.seed();
    const QString pdf = temp.filePath(QStringLiteral("batch.pdf"));
    std::printf("%8s %12s %12s %14s\n", "checks", "print ms", "print us/ck", "confirm ms");
    double tenConfirms = 0;
    double tenPrints = 0;
    for (int round = 0; round < 10; ++round) {
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        fill(*connection, 100);
        const Run r = printBatch(pdf);
        tenConfirms += r.confirmMs;
        tenPrints += r.printMs;
        if (round == 0)
            std::printf("%8zu %12.1f %12.1f %14.2f\n", r.checks, r.printMs,
                        r.printMs * 1e3 / double(r.checks), r.confirmMs);
    }
    {
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        fill(*connection, 1000);
    }
    const Run big = printBatch(pdf);
    std::printf("%8zu %12.1f %12.1f %14.2f\n", big.checks, big.printMs,
                big.printMs * 1e3 / double(big.checks), big.confirmMs);
    std::printf("print 1,000 / ten x 100: %.2f; confirm 1,000 / ten x 100: %.2f (goal <= 3)\n",
                big.printMs / tenPrints, big.confirmMs / tenConfirms);
    company.close();
    return 0;
}
