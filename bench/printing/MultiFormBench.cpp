// Queued sales forms printed in one job of several kinds: 100 and 1,000 invoices, sales receipts and
// credit memos marked to be printed are listed by the forms window's queue and printed to a PDF the way
// the print view runs the job (a counting pass that makes the page map, then a pass per page that draws
// only its own form); and the queue loaded over 10,000 waiting forms. Goal: both grow linearly (1,000
// forms within 12x of 100).
//
// The company file's folder is TF_BENCH_DIR (a disk or a tmpfs folder); without it, a private temporary
// folder.

#include "support/BenchCompany.h"

#include "printing/checks/PrintModule.h"
#include "printing/engine/DevPrinter.h"
#include "printing/engine/PrintEngine.h"
#include "printing/engine/PrintEngineView.h"
#include "printing/engine/PrintMgr.h"
#include "printing/engine/PrinterKinds.h"
#include "printing/layouts/InvoiceForms.h"
#include "printing/layouts/MultipleForms.h"
#include "sales/statements/MultiFormPrint.h"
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
        insertAccounts({{1, 1, 0}, {5, 10, 0}, {6, 2, 0}});
        insertCustomers(20);
        context().save();
    }
};

// Forms of two lines, every third a sales receipt or a credit memo, marked to be printed.
void fill(TFConnection& connection, int count) {
    store::BeginTransaction(connection);
    for (int n = 0; n < count; ++n) {
        const uint32_t master = TransNextRecNum();
        const uint32_t source = TransNextRecNum();
        const uint32_t income = TransNextRecNum();
        const int16_t view = n % 3 == 0 ? 4 : n % 3 == 1 ? 5 : 6;
        const int64_t cents = 1000 + n;
        for (int i = 0; i < 2; ++i) {
            Target line;
            line.view = view;
            line.date = DateType(1 + n % 28, 3, 112);
            line.isSource = i == 0;
            line.toPrint = i == 0;
            line.accnt = i == 0 ? (view == 5 ? 6 : 1) : 5;
            line.siblingAccnt = i == 0 ? 5 : 1;
            line.amount = money((i == 0) == (view != 6) ? cents : -cents);
            line.name = int16_t(1 + n % 20);
            line.document = QString::number(1000 + n);
            line.master = int32_t(master);
            line.nextTarg = i == 0 ? int32_t(income) : 0;
            TargWrite(connection, i == 0 ? source : income, line, false);
        }
        Master m;
        m.date = DateType(1 + n % 28, 3, 112);
        m.firstTarg = int32_t(source);
        MasterWrite(connection, master, m);
    }
    store::EndTransaction(connection, true);
}

double printQueue(const QString& pdf, size_t* forms) {
    auto connection = store::TFCoreDataAccessHelper::newEditConnection();
    MultipleForms queue(connection, FormQueue::Print, 0);
    *forms = queue.rows().size();
    PdfPanel panel;
    panel.path = pdf;
    SetPrintPanel(&panel);
    QElapsedTimer t;
    t.start();
    queue.printForms();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    SetPrintPanel(nullptr);
    return ms;
}

void clearQueue() {
    auto connection = store::TFCoreDataAccessHelper::newEditConnection();
    MultipleForms queue(connection, FormQueue::Print, 0);
    queue.removeSelected();
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir temp(benchsupport::BenchFolderTemplate("tfmultiformbench"));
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
    RegisterInvoiceForms();
    InstallMultiFormPrinting();

    Company company;
    company.path = temp.filePath(QStringLiteral("Forms.tf2012"));
    if (!company.open())
        return 1;
    company.seed();
    const QString pdf = temp.filePath(QStringLiteral("forms.pdf"));
    std::printf("%8s %12s %12s\n", "forms", "print ms", "us/form");
    double small = 0;
    for (int count : {100, 1000}) {
        {
            auto connection = store::TFCoreDataAccessHelper::newEditConnection();
            fill(*connection, count);
        }
        size_t forms = 0;
        const double ms = printQueue(pdf, &forms);
        std::printf("%8zu %12.1f %12.1f\n", forms, ms, ms * 1e3 / double(std::max<size_t>(forms, 1)));
        if (count == 100)
            small = ms;
        else
            std::printf("print 1,000 / 100: %.2f (goal <= 12)\n", ms / small);
        clearQueue();
    }
    {
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        fill(*connection, 10000);
    }
    QElapsedTimer t;
    t.start();
    auto connection = store::TFCoreDataAccessHelper::newEditConnection();
    MultipleForms queue(connection, FormQueue::Print, 0);
    std::printf("forms window over %zu queued forms: %.1f ms\n", queue.rows().size(),
                double(t.nsecsElapsed()) / 1e6);
    company.close();
    return 0;
}
