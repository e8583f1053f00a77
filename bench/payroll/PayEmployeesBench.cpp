// Pay Employees without review in a company of 100k lines made by the program as it starts: Create with
// 1,000 marked employees (salaried or hourly, five standing items and the taxes of the shipped table),
// pressed in the window offscreen, against the payroll engine's own calculate-and-record of the same
// 1,000 (aim: within 1.3x); and Create with 100 marked against 1,000 (linear: about 10x).
// Reports milliseconds, and the peak resident size while Create runs (aim: at most 300 MB) in the company
// opened again after it was made, as a user opens a file of that size.
//
// TF_BENCH_DIR chooses the company file's folder (a disk or a tmpfs folder); TF_BENCH_COUNT lowers the
// line count for a quick run.

#include "PayrollBenchSeed.h"
#include "support/BenchNewCompany.h"
#include "support/PeakRss.h"
#include "support/TwoLineTransactions.h"

#include "app/document/CompanyOpenClose.h"
#include "app/document/TFCompanyFileDoc.h"
#include "forms/FormObj.h"
#include "forms/FormWin.h"
#include "lists/engine/EdListStore.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/EdListAccnt.h"
#include "lists/kinds/EdListName.h"
#include "payroll/editors/PayEmployeesForm.h"
#include "payroll/items/PayItemList.h"
#include "prefs/PrefGroups.h"
#include "prefs/Prefs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

constexpr int kEmployees = 1000;

using benchsupport::MsSince;
using benchsupport::Turn;

struct Accounts {
    int16_t bank = 0, other = 0, expense = 0, liability = 0;
};

int16_t writeOne(EdListConnection* c, EdListType* list, int16_t view, const EdListItemHdrType& record) {
    return int16_t(EdListWriteElement(c, list, view, 0, record));
}

// Accounts, items and employees written as their edit forms write them, in one store transaction.
bool seed(Accounts& a, benchsupport::PayrollBenchItems& items) {
    std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
    c->beginTransaction();
    auto account = [&](const char* name, int16_t type) {
        Accnt record;
        record.name = QString::fromLatin1(name);
        record.type = type;
        return writeOne(c.get(), gpAccntList(), 0, record);
    };
    a.bank = account("Checking", 0);
    a.other = account("Other Income", 10);
    a.expense = account("Payroll Expenses", 13);
    a.liability = account("Payroll Liabilities", 7);
    items = benchsupport::WritePayrollBenchItems(a.expense, a.liability, [&](const PayItemType& p) {
        return writeOne(c.get(), gpPayItemList(), 0, p);
    });
    std::vector<int16_t> employees;
    for (int n = 1; n <= kEmployees; ++n) {
        Name e(kNameEmployee);
        e.name = QStringLiteral("Employee %1").arg(n, 4, 10, QLatin1Char('0'));
        e.addr[0] = e.name;
        employees.push_back(writeOne(c.get(), gpNameList(), 3, e));
    }
    if (!c->endTransaction(true) || a.bank <= 0 ||
        std::any_of(employees.begin(), employees.end(), [](int16_t e) { return e <= 0; }))
        return false;
    Turn();
    store::TFCoreDataAccess& connection = TFCompanyFileDoc::currentCompanyDoc()->connection();
    for (int n = 1; n <= kEmployees; ++n) {
        const TFPEmpType r = benchsupport::PayrollBenchRecord(n, items);
        if (!TFPWriteEmpData(connection, &r, employees[size_t(n - 1)]))
            return false;
    }
    Prefs* p = PrefGetPref();
    p->setPayrollAccnt(a.bank);
    p->setReviewPaychecks(false);
    p->setPayCheckToPrint(false);
    p->setWarnAboutTaxTable(false);
    PrefsWriteAll(0);
    Turn();
    return true;
}

void press(FormWinType* form, int16_t id) {
    FormObj* o = FormWinGetObj(form, id);
    if (auto* button = o ? qobject_cast<QAbstractButton*>(o->viewer()) : nullptr)
        button->click();
}

// The window's run for the week ending `end`: the first `marked` rows marked (all of them by the mark-all
// button), then Create pressed. The time of Create and the rows left marked (-1 without a window).
std::pair<double, int> windowRun(FormWinType* form, PayEmployee& s, DateType end, int marked) {
    s.payPeriodEndDate = end;
    s.checkDate = DateAdd(end, 1);
    SetPayPeriodRange(s);
    PayEmployeeRefreshList(s);
    if (marked >= int(s.rows.size())) {
        press(form, kPayEmpMarkAllObj);
    } else {
        for (int k = 0; k < marked; ++k)
            PayEmployeeSetMark(s, size_t(k), true);
    }
    Turn();
    QElapsedTimer t;
    t.start();
    press(form, kPayEmpCreateObj);
    const double ms = MsSince(t);
    Turn();
    return {ms, int(s.numChecked)};
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int total = benchsupport::BenchLineCount();
    benchsupport::BenchProgram bench("payemployees-bench");
    if (!bench.started)
        return 1;
    const QString file = bench.dir.filePath(QStringLiteral("Bench.tf2012"));
    if (!benchsupport::NewProgramCompany(file))
        return 1;
    Accounts accounts;
    benchsupport::PayrollBenchItems items{};
    if (!seed(accounts, items)) {
        std::fprintf(stderr, "seeding failed\n");
        return 1;
    }
    benchsupport::StoreTwoLineTransactions(TFCompanyFileDoc::currentCompanyDoc()->connection(), total / 2,
                                           [&](Target& line, int i) {
                                               line.accnt = i == 0 ? accounts.bank : accounts.other;
                                               line.view = 5;
                                           });
    Turn();
    // What the making left in the document's context goes: the runs start from the file as it opens.
    QueryCloseSystem(false, false, false);
    Turn();
    if (!TFCompanyFileDoc::readFromURL(file, nullptr) || !TFCompanyFileDoc::currentCompanyDoc()) {
        std::fprintf(stderr, "the company did not open again\n");
        return 1;
    }
    Turn();
    store::TFCoreDataAccess& c = TFCompanyFileDoc::currentCompanyDoc()->connection();

    // Weekly periods ending on Thursdays of December 2026; the first run gives the hourly employees the
    // 40 hours their later paychecks take over.
    const DateType week1(3, 12, 126);
    const int firstFailed = benchsupport::PayrollBenchRun(c, accounts.bank, 1, kEmployees, week1);
    QElapsedTimer t;
    t.start();
    const int engineFailed =
        benchsupport::PayrollBenchRun(c, accounts.bank, 1, kEmployees, DateAdd(week1, 7));
    const double engineMs = MsSince(t);
    Turn();

    DoPayEmployee();
    Turn();
    FormWinType* form = PayEmployeeWindow();
    PayEmployee* s = PayEmployeeCurrent();
    if (!form || !s || int(s->rows.size()) != kEmployees) {
        std::fprintf(stderr, "Pay Employees did not open with %d rows\n", kEmployees);
        return 1;
    }
    benchsupport::ResetPeakRss();
    const auto [window100Ms, left100] = windowRun(form, *s, DateAdd(week1, 14), 100);
    const auto [window1000Ms, left1000] = windowRun(form, *s, DateAdd(week1, 21), kEmployees);
    const double peakMB = benchsupport::PeakRssMB();

    std::printf("company of %d lines, %d employees (%d + %d failed in the engine's runs)\n", total,
                kEmployees, firstFailed, engineFailed);
    std::printf("engine: calculate and record 1,000:  %9.1f ms\n", engineMs);
    std::printf("window: Create with 100 marked:      %9.1f ms (%d left marked)\n", window100Ms, left100);
    std::printf("window: Create with 1,000 marked:    %9.1f ms (%d left marked)\n", window1000Ms, left1000);
    std::printf("window / engine, 1,000:              %9.2f x (aim 1.3)\n",
                engineMs > 0 ? window1000Ms / engineMs : 0.0);
    std::printf("peak resident size while Create ran: %9.0f MB (aim 300)\n", peakMB);
    std::printf("window 1,000 / 100:                  %9.2f x (linear: about 10)\n",
                window100Ms > 0 ? window1000Ms / window100Ms : 0.0);
    std::fflush(stdout);
    FormWinAbort(form);
    Turn();
    QueryCloseSystem(false, false, false);
    Turn();
    bench.finish();
    return 0;
}
