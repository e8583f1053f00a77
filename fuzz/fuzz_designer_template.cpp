// Feeds arbitrary bytes to the template document's reader as a stored or imported template text would
// come: whatever it reads gives its print list and screen lists and is written again.

#include "FuzzSupport.h"

#include "designer/SKTDrawDocument.h"

#include <QByteArray>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::InitialiseOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    designer::SKTDrawDocument doc(designer::kInvoice);
    if (!doc.readFromData(bytes))
        return 0;
    (void)doc.getPrintList();
    (void)doc.ScreenEntryFieldList();
    (void)doc.ScreenEntryTableColumnList();
    for (const designer::GraphicPtr& g : doc.graphics())
        (void)g->drawingBounds();
    return 0;
}
