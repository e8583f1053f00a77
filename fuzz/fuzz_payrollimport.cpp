// Feeds arbitrary bytes to the decoder of the program's single-instance messages, as files to open and as
// the payroll-forms program's import request: what it takes must be absolute paths that encode back to the
// same message, and the import's checks of the paths (one file, its name and employer ID) must answer
// without touching a company file.

#include "FuzzSupport.h"

#include "app/base/SingleInstance.h"
#include "exchange/PayrollForms.h"

#include <QByteArray>
#include <QDir>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::InitialiseOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray message(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    bool ok = false;
    SingleInstance::RequestKind kind = SingleInstance::kOpenFiles;
    const QStringList paths = SingleInstance::decode(message, &ok, &kind);
    if (!ok)
        return 0;
    for (const QString& p : paths)
        if (!QDir::isAbsolutePath(p))
            __builtin_trap();
    if (SingleInstance::encode(paths, kind) != message)
        __builtin_trap();
    // No company is open here: the request is turned away before any file is read.
    if (kind == SingleInstance::kPayrollImport &&
        exchange::TFVellumPayrollProcessor::sharedInstance().DoVellumImport(paths) !=
            exchange::kEventNotHandled)
        __builtin_trap();
    return 0;
}
