// Feeds arbitrary bytes to the developer interface as the request set another program hands over: the
// refusals, the parse, the schema check and the run of every request against a scratch company, then the
// response document.

#include "FuzzCompany.h"
#include "FuzzSupport.h"

#include "sdk/TFXMLHandlers.h"

#include <QString>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::InitialiseOnce();
    (void)fuzz::ScratchCompanyOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)tfxml::executeCompanyRequestSet(text);
    return 0;
}
