// Feeds arbitrary bytes to the developer interface as the request set another program hands over: the
// refusals, the parse, the schema check and the run of every request, then the response document.

#include "FuzzSupport.h"

#include "sdk/TFXMLRequestProcessor.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InitialiseOnce();
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    static const TFXMLRequestProcessor::HandlerTable handlers;
    std::optional<TFXMLError> error;
    if (auto processor = TFXMLRequestProcessor::create(bytes, true, handlers, error)) {
        processor->processRequests();
        (void)processor->responseDocument();
    }
    return 0;
}
