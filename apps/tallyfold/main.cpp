#include "app/base/SingleInstance.h"
#include "app/document/AppDelegate.h"
#include "app/ui/TFApplication.h"
#include "core/base/StartUp.h"
#include "platform/HelpOption.h"
#include "program/ui/ProgramStartUp.h"

#include <QApplication>
#include <QFileInfo>
#include <QMenuBar>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

bool haveDisplay() {
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
}

constexpr char kUsage[] = "usage: Tallyfold [company file]...\n"
                          "       Tallyfold --import-payroll FILE\n";

} // namespace

int main(int argc, char** argv) {
    if (AnswerHelp(argc, argv, kUsage))
        return 0;
    if (OptimizerCanary2(OptimizerCanary(153, 345)) != kOptimizerCanaryExpected)
        return kOptimizerCanaryExitStatus;
    if (!haveDisplay()) {
        std::fputs("Tallyfold needs a display: set DISPLAY (or QT_QPA_PLATFORM) and start it again.\n",
                   stderr);
        return 1;
    }
    // The payroll web window's engine shares its GL contexts with the application's.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    TFApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tallyfold"));
    QApplication::setOrganizationName(QStringLiteral("Tallyfold"));
    // Quitting goes through the delegate, which may refuse.
    QApplication::setQuitOnLastWindowClosed(false);

    // A second start hands its files to the copy that runs (none: that copy comes to the front) and ends.
    // --import-payroll FILE hands the payroll-forms program's file to the copy that runs.
    QStringList files, payrollFiles;
    const QStringList arguments = QApplication::arguments().mid(1);
    for (qsizetype k = 0; k < arguments.size(); ++k) {
        if (arguments[k] == QStringLiteral("--import-payroll")) {
            if (k + 1 < arguments.size())
                payrollFiles << QFileInfo(arguments[++k]).absoluteFilePath();
        } else if (!arguments[k].startsWith(QLatin1Char('-'))) {
            files << QFileInfo(arguments[k]).absoluteFilePath();
        }
    }
    SingleInstance instance;
    if (arguments.contains(QStringLiteral("--import-payroll"))) {
        if (instance.anotherCopyListens() && instance.handOver(SingleInstance::kPayrollImport, payrollFiles))
            return 0;
        std::fputs("Tallyfold must be running with a company open to import a payroll file.\n", stderr);
        return 1;
    }
    if (instance.anotherCopyListens()) {
        if (instance.handOver(files))
            return 0;
        std::fputs("Tallyfold is running but did not take the files; try again.\n", stderr);
        return 1;
    }

    program::Program program;
    if (!program.start())
        return 1;
    instance.listen([&program](const QStringList& paths) { program.openHandedOver(paths); });
    // Files given on the command line (and later by another start of the program) open after launch;
    // without any, the last company or the start window.
    QTimer::singleShot(0, &program.delegate(), [&program, files] { program.finishLaunching(files); });
    const int status = QApplication::exec();
    program.terminate();
    return status;
}
