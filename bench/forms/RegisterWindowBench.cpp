// The register window in company files of 2,000, 5,000, 10,000 and 20,000 lines of one bank account: the
// time from opening the account's register (RegAccnt, as the chart of accounts' command does) to the
// first paint of its window offscreen, with the store's requests the open costs (no request per line),
// and the per-line cost of the largest file against the smallest (at most linear).
//
// The company file's folder is TF_BENCH_DIR; without it, a private temporary folder. TF_BENCH_COUNT
// lowers the largest file for a quick run.

#include "support/BankLines.h"
#include "support/BenchCompany.h"

#include "app/document/TFCompanyFileDoc.h"
#include "controls/FODrawn.h"
#include "controls/FOEditTypefill.h"
#include "controls/FOPick.h"
#include "controls/FOSimple.h"
#include "controls/ui/QtControlViewers.h"
#include "controls/ui/QtFormViewer.h"
#include "controls/ui/QtPickViewer.h"
#include "forms/FormMgr.h"
#include "forms/ui/QtFormWindowHost.h"
#include "kit/QtWindowGlue.h"
#include "printing/engine/DrawingObjects.h"
#include "registers/FOReg.h"
#include "registers/RegWindows.h"
#include "store/Store.h"
#include "transactions/engine/TransIO.h"
#include "transactions/txlist/TCrit.h"
#include "transactions/txlist/TxList.h"
#include "users/UsersMgr.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdio>
#include <vector>

namespace {

constexpr int kNames = 300;
using benchsupport::money;

struct Company : benchsupport::BenchCompany {
    bool open() {
        EdListForgetMakers();
        benchsupport::RegisterPlainLists();
        return BenchCompany::open();
    }
    void seed() { benchsupport::SeedBankCompany(context(), 12, kNames); }
};

struct Result {
    int lines = 0;
    double firstPaint = 0;
    qint64 fetches = 0;
    bool listed = false;
};

Result measure(Company& company, int count) {
    Result r;
    r.lines = count;
    store::Store& st = company.doc->managedObjectContext()->store();
    const qint64 before = st.fetchCount();
    QElapsedTimer t;
    t.start();
    FormWinType* form = RegAccnt(1);
    auto* window = form ? qobject_cast<QWidget*>(FormWinGetWindow(form)) : nullptr;
    if (!window)
        return r;
    // The first paint of the whole window, grid included.
    (void)window->grab();
    r.firstPaint = double(t.nsecsElapsed()) / 1e6;
    r.fetches = st.fetchCount() - before;
    if (auto* grid = dynamic_cast<FOReg*>(FormWinGetObj(form, kRegObjGrid)); grid && grid->regObj())
        r.listed = grid->regObj()->txList && int(grid->regObj()->txList->count) == count;
    FormWinDestroy(form);
    QApplication::processEvents();
    return r;
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    CQ_Init();
    FormMgrInit();
    TxListInit();
    InstallWindowGlueUI();
    InstallFormsUI();
    InstallQtFormViewers();
    InstallQtControlViewers();
    InstallQtPickViewers();
    InstallEditFieldCreators();
    RegisterSimpleFormObjects();
    RegisterDrawnFormObjects();
    RegisterRegFormObject();
    RegisterPickFormObject();
    RegInitMod();
    UsersMgr::sharedInstance().setCurrentUser(UsersMgr::sharedInstance().phantomUser());
    QTemporaryDir temp(benchsupport::BenchFolderTemplate("regwinbench"));
    const int largest = benchsupport::BenchLineCount(20000);
    const DateType today = GetSystemDate();
    std::vector<Result> results;
    for (int count : {2000, 5000, 10000, 20000}) {
        if (count > largest)
            break;
        Company company;
        company.path = temp.filePath(QStringLiteral("regwin%1.tfcompany").arg(count));
        if (!company.open())
            return 1;
        company.seed();
        benchsupport::FillBankLines(
            company.doc->connection(),
            {count, [count, today](int n) { return DateSub(today, (count - n) * 2000 / count); }, kNames});
        company.close();
        if (!company.open())
            return 1;
        results.push_back(measure(company, count));
        company.close();
    }
    std::printf("%8s %14s %10s %10s %8s\n", "lines", "first paint ms", "us/line", "fetches", "listed");
    for (const Result& r : results)
        std::printf("%8d %14.2f %10.3f %10lld %8s\n", r.lines, r.firstPaint, r.firstPaint * 1000 / r.lines,
                    (long long)r.fetches, r.listed ? "yes" : "NO");
    if (results.size() >= 2) {
        const Result& a = results.front();
        const Result& b = results.back();
        std::printf("per line, largest / smallest: %.2f (target at most 1.5: linear or better); fetches, "
                    "largest / smallest: %lld / %lld (no fetch per line)\n",
                    (b.firstPaint / b.lines) / (a.firstPaint / a.lines), (long long)b.fetches,
                    (long long)a.fetches);
    }
    TxListFini();
    return 0;
}
