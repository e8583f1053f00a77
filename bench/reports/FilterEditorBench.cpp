// The list-entry report filter over 1,000, 10,000 and 30,000 customers: loading its entries from the
// company's names list, then three keystrokes of type-ahead. Loading should grow linearly with the list and
// each keystroke at most linearly (the entries are walked in display order, never sorted per keystroke).
//
// The company file's folder is TF_BENCH_DIR (a disk or a tmpfs folder); without it, a private temporary
// folder. TF_BENCH_COUNT replaces the three sizes with one for a quick run.

#include "support/BenchCompany.h"

#include "lists/engine/EdListDocument.h"
#include "lists/kinds/EdListName.h"
#include "reports/engine/ListFilterComboSource.h"
#include "reports/engine/ListFilterEntries.h"
#include "reports/engine/ReportFilterLogic.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const std::vector<int> sizes = benchsupport::BenchSizes({1000, 10000, 30000});
    QTemporaryDir temp(benchsupport::BenchFolderTemplate("tfbench"));
    if (!temp.isValid()) {
        std::fprintf(stderr, "no folder for the company file\n");
        return 1;
    }
    EdListForgetMakers();
    EdListRegisterNameKinds();
    std::printf("%8s %10s %10s %12s\n", "names", "entries", "load ms", "3 keys us");
    for (int size : sizes) {
        benchsupport::BenchCompany company;
        company.path = temp.filePath(QStringLiteral("Filter%1.tf2012").arg(size));
        if (!company.open()) {
            return 1;
        }
        company.insertCustomers(size);
        company.context().save();
        company.close();
        if (!company.open()) {
            return 1;
        }
        QElapsedTimer timer;
        timer.start();
        reports::ListFilterEntries entries(29);
        // The combo box's rows made from the entries, as the editor loads them.
        reports::ListFilterComboSource source(entries);
        source.loadComboList();
        const double loadMs = double(timer.nsecsElapsed()) / 1e6;
        // "N", "N1", "N12": each keystroke walks the entries once.
        timer.restart();
        QString text;
        for (const char* typed : {"N", "N1", "N12"}) {
            const reports::TypeAheadResult r =
                reports::ListTypeAhead(entries.typeAhead(), text, QString::fromLatin1(typed), false, false);
            text = r.text.left(int(qstrlen(typed)));
        }
        const double keysUs = double(timer.nsecsElapsed()) / 1e3;
        std::printf("%8d %10zu %10.1f %12.1f\n", size, entries.all().size(), loadMs, keysUs);
        company.close();
    }
    return 0;
}
