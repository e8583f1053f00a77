// The program started as it starts for a benchmark, and companies it makes with File > New Company's own
// defaults (no interview), shared by the benchmarks that run through the program.
#pragma once

#include "support/BenchCompany.h"

#include "app/document/CompanyOpenClose.h"
#include "app/document/TFCompanyFileDoc.h"
#include "core/base/AlertService.h"
#include "core/base/RunLoop.h"
#include "core/base/UserDefaults.h"
#include "program/ui/ProgramStartUp.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <optional>

namespace benchsupport {

// Lets the posted events and the deferred work of the run loop go.
inline void Turn() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        RunLoop::drainDeferred();
    }
}

inline double MsSince(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

// Makes `file` a new company, the current one (the one open before is closed first).
inline bool NewProgramCompany(const QString& file) {
    if (TFCompanyFileDoc::currentCompanyDoc())
        QueryCloseSystem(false, false, false);
    Turn();
    QFile::remove(file);
    companyShellHooks().chooseNewCompanyFile = [file](const QString&, const QString&, const QString&,
                                                      const QString&) { return file; };
    const bool made =
        TFCompanyFileDoc::NewSystem(QString(), QStringLiteral("Bench"), QStringLiteral("Bench"));
    Turn();
    return made && TFCompanyFileDoc::currentCompanyDoc();
}

// The program started in a private folder of the benchmark's (its files and the user defaults), with the
// alerts answered by script; `started` is false when the folder or the start failed. The benchmark ends it
// with finish().
struct BenchProgram {
    explicit BenchProgram(const char* folderPrefix) : dir(BenchFolderTemplate(folderPrefix)) {
        if (!dir.isValid())
            return;
        UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
        // Made once the user defaults are in the folder.
        program.emplace();
        if (!program->start())
            return;
        SetAlertPresenter(&alerts);
        started = true;
    }
    void finish() {
        SetAlertPresenter(nullptr);
        program->terminate();
    }

    QTemporaryDir dir;
    std::optional<program::Program> program;
    ScriptedAlertPresenter alerts;
    bool started = false;
};

} // namespace benchsupport
