// The automatic run at company open entering N due memorized checks, against N checks of the same lines
// recorded one by one with RecordTrans, for N = 100, 300 and 1,000 in a fresh company file each. Reports
// the time per check of both, their ratio (goal: at most 1.3) and the growth from 100 to 1,000 (goal:
// linear, the time per check about the same).
//
// The company file's folder is TF_BENCH_DIR (a disk or a tmpfs folder); without it, a private temporary
// folder.

#include "support/BenchCompany.h"

#include "core/base/DateType.h"
#include "lists/kinds/MTransSchedule.h"
#include "prefs/Prefs.h"
#include "records/RecordEntity.h"
#include "transactions/engine/MTransEnter.h"
#include "transactions/engine/MTxTrans.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransView.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

using benchsupport::money;

const DateType kToday(15, 6, 124);

struct Company : benchsupport::BenchCompany {
    void seed() {
        insertAccounts({{1, 0, 0}, {5, 13, 0}});
        insertCustomers(1);
        context().save();
    }
};

// Chooses every candidate's transactions.
class ChooseAll : public MTransEnterServices {
public:
    std::vector<int32_t> selectMemTrans(TFConnection&,
                                        const std::vector<store::ObjectPtr>& candidates) override {
        std::vector<int32_t> out;
        for (const store::ObjectPtr& c : candidates) {
            out.push_back(c->value(u"recNum").toInt());
        }
        return out;
    }
};

std::unique_ptr<TEditType> check() {
    auto e = NewTEditType();
    e->view = 3;
    e->oldView = 3;
    TransType& t = *e->newT;
    t.date = kToday;
    t.SetTotTargets(1);
    t.targs[0].accnt = 1;
    t.targs[0].amount = money(-10000);
    t.targs[0].name = 1;
    t.targs[1].accnt = 5;
    t.targs[1].amount = money(10000);
    t.targs[1].name = 1;
    t.numAccntTargs = 1;
    return e;
}

bool openCompany(Company& company, QTemporaryDir& temp, int n, const char* name) {
    company.path = temp.filePath(QStringLiteral("%1-%2.tf2012").arg(QLatin1String(name)).arg(n));
    if (!company.open()) {
        return false;
    }
    company.seed();
    return true;
}

// Microseconds per check entered by the automatic run.
double runUs(QTemporaryDir& temp, int n) {
    Company company;
    if (!openCompany(company, temp, n, "run")) {
        return -1;
    }
    auto c = store::TFCoreDataAccessHelper::newEditConnection();
    auto pattern = check();
    const int32_t master = RecordMTxTrans(*c, *pattern);
    store::Context& moc = company.context();
    for (int i = 1; i <= n; ++i) {
        store::ObjectPtr o = moc.insert(cMemTransTableID);
        o->setValue(u"recNum", i);
        o->setValue(u"name", QStringLiteral("M%1").arg(i));
        o->setValue(u"tView", 3);
        o->setValue(u"masterRec", master);
        o->setValue(u"freq", kMTransFreqMonthly);
        o->setValue(u"nextDate", MTransStoredDate(kToday));
        o->setValue(u"subseqDate", DistantPast());
        o->setValue(u"origDay", kToday.GetDay());
        o->setValue(u"numLeft", kMTransNoLimit);
        o->setValue(u"enterType", kMTransAutomatic);
    }
    moc.save();
    QElapsedTimer t;
    t.start();
    const MTransRunResult r = StandingOrderNotifyProc();
    const double us = double(t.nsecsElapsed()) / 1e3 / n;
    if (r.total != n) {
        std::fprintf(stderr, "run entered %d of %d\n", r.total, n);
    }
    company.close();
    return us;
}

// Microseconds per check recorded one by one.
double recordUs(QTemporaryDir& temp, int n) {
    Company company;
    if (!openCompany(company, temp, n, "record")) {
        return -1;
    }
    auto c = store::TFCoreDataAccessHelper::newEditConnection();
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < n; ++i) {
        auto e = check();
        RecordTrans(*c, *e, false);
    }
    const double us = double(t.nsecsElapsed()) / 1e3 / n;
    company.close();
    return us;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir temp(benchsupport::BenchFolderTemplate("tfbench-mtrans"));
    if (!temp.isValid()) {
        std::fprintf(stderr, "no folder for the company file\n");
        return 1;
    }
    benchsupport::InitRecordingEngine();
    SetTodayOverride(kToday);
    ChooseAll chooseAll;
    SetMTransServices(&chooseAll);

    std::printf("%8s %14s %14s %8s\n", "count", "run us/check", "record us/ck", "ratio");
    double first = 0;
    double last = 0;
    for (int n : {100, 300, 1000}) {
        const double record = recordUs(temp, n);
        // The preference belongs to the open company: set it once the run's company is open.
        PrefGetPref()->setPutStandingOnStart(true);
        const double run = runUs(temp, n);
        if (first == 0) {
            first = run;
        }
        last = run;
        std::printf("%8d %14.1f %14.1f %8.2f\n", n, run, record, record > 0 ? run / record : 0.0);
    }
    std::printf("growth of the run's time per check from 100 to 1000: %.2fx\n",
                first > 0 ? last / first : 0.0);
    SetMTransServices(nullptr);
    return 0;
}
