// Feeds arbitrary bytes to the interchange reader as a file a user imports: the bytes are written as a
// file and read into a scratch company made once, with the lists loaded and the storing on, every error
// answered with "go on". Only the reader's own error codes may be raised; nothing is read out of bounds
// and no transaction is stored half (the recording's own guard would refuse it).

#include "FuzzCompany.h"
#include "FuzzSupport.h"

#include "exchange/CImportLXF.h"
#include "lists/engine/EdListCompanyStore.h"

#include <QFile>
#include <QString>

#include <memory>
#include <set>

namespace {

// Answers every error with "go on" and traps on a code the reader does not raise.
class GoOn : public exchange::ErrorReporter {
public:
    bool report(const exchange::LxfError& error) override {
        static const std::set<int> known{2, 3, 9, 10, 11, 12, 16, 17, 19, 20, 22, 23, 24, 25, 26, 27};
        if (!known.count(error.code) || error.severity < exchange::kSeverityAskWithWarning ||
            error.severity > exchange::kSeverityFatal)
            __builtin_trap();
        (void)error.message();
        return true;
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::InitialiseOnce();
    (void)fuzz::ScratchCompanyOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static GoOn reporter;
    exchange::SetErrorReporter(&reporter);
    const QString path = QString::fromUtf8(fuzz::ScratchFolder()) + QStringLiteral("/input.lxf");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            __builtin_trap();
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    std::unique_ptr<EdListConnection> connection = fuzz::ScratchCompanyOnce().lists->newEditConnection();
    exchange::CImportLXF reader;
    reader.SetShowProgress(false);
    int result = -1;
    reader.ImportFromFile(connection.get(), path, &result);
    if (result != exchange::kImportRead && result != exchange::kImportStopped)
        __builtin_trap();
    if (exchange::CImportLXF::ImportRunning())
        __builtin_trap(); // the reading state ends on every path
    return 0;
}
