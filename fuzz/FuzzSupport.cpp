/*
 * Holds process-wide state in function statics, each made on the first call and kept until exit.
 */
#include "FuzzSupport.h"

#include "core/base/ErrorHandler.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

namespace fuzz {

void InitialiseOnce() {
    static bool done = false;
    if (done)
        return;
    done = true;
    // QCoreApplication keeps a reference to argc and needs argv for its whole life, so neither can
    // be an ordinary local.
    static int argc = 1;
    static char name[] = "tallyfold-fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    SetProcessEndHook([](ProcessEnd, int) { __builtin_trap(); });
}

const char* ScratchFolder() {
    static std::unique_ptr<QTemporaryDir> dir = std::make_unique<QTemporaryDir>();
    static const QByteArray path = dir->path().toUtf8();
    return path.constData();
}

} // namespace fuzz
