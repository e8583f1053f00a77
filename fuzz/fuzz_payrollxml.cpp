// Feeds arbitrary bytes to the payroll bridge as a request set the payroll service sends: the element
// tree's parse on its own, then the whole run (parse, execution against a scratch company made once, the
// response document). A text that does not parse whole leaves no tree and executes nothing; one that runs
// always gives a response document. Nothing is read out of bounds and no transaction is stored half (the
// recording's own guard would refuse it).

#include "FuzzCompany.h"
#include "FuzzSupport.h"

#include "sdk/PayrollRequestFile.h"
#include "sdk/PayrollXML.h"

#include <QByteArray>
#include <QString>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::InitialiseOnce();
    (void)fuzz::ScratchCompanyOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        payrollxml::TFXMLImporter importer(bytes);
        const bool parsed = importer.parse();
        if (parsed != importer.parseErrorHappened().isEmpty())
            __builtin_trap();
        if (!parsed && (importer.rootElement() || importer.currentMessage()))
            __builtin_trap(); // a refused text leaves nothing to execute
        if (const payrollxml::TFXMLElement* root = importer.rootElement()) {
            QString out;
            root->makeExecutionOutput(out);
        }
    }
    const payrollxml::RequestRun run = payrollxml::ExecuteRequestText(bytes);
    if (run.executed && (!run.parseError.isEmpty() || run.response.isEmpty()))
        __builtin_trap();
    return 0;
}
