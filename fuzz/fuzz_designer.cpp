// Feeds arbitrary bytes to the designer's archive reader as a stored template would: a graphic or a list
// of graphics through the designer's object table, or a data field; whatever it reads gives its print
// entries and is archived again. Bytes that begin with "paste:" are instead what another program put on
// the clipboard: the rest is pasted into a template as the canvas pastes.

#include "FuzzSupport.h"

#include "designer/CanvasArrange.h"
#include "designer/DataField.h"
#include "designer/SKTDrawDocument.h"
#include "designer/SKTGraphic.h"
#include "designer/SKTTextArea.h"
#include "platform/PropertyList.h"

#include <QByteArray>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::InitialiseOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (bytes.startsWith("paste:")) {
        designer::SKTDrawDocument doc(designer::kInvoice);
        const auto pasted = designer::PasteGraphics(doc, designer::GraphicsFromPasteData(bytes.mid(6)), 18);
        (void)doc.getPrintList();
        (void)designer::DataForCopying(designer::OrderedSelection(doc, [&] {
            std::vector<designer::SKTGraphic*> all;
            for (const designer::GraphicPtr& g : pasted)
                all.push_back(g.get());
            return all;
        }()));
        return 0;
    }
    designer::GraphicUnarchiver coder({QStringLiteral("DataField")});
    const QVariant root = coder.reader().readRoot(bytes);
    if (coder.failed())
        return 0;
    if (const ArchiveObjectRef record = ArchiveObjectOf(root);
        record && record->classes.value(0) == QLatin1String("DataField")) {
        if (const designer::DataFieldPtr field = designer::DataField::Decode(record, coder.reader()))
            (void)field->dataOfType();
        return 0;
    }
    std::vector<designer::GraphicPtr> graphics;
    if (root.typeId() == QMetaType::QVariantList)
        graphics = coder.graphics(root);
    else if (designer::GraphicPtr g = coder.graphic(root))
        graphics.push_back(g);
    QVariantList entries;
    designer::GraphicArchiver again;
    for (const designer::GraphicPtr& g : graphics) {
        g->addPrintDictToArray(entries);
        (void)again.ref(g.get());
        (void)g->copy();
    }
    (void)ArchivedData(again.refs(graphics));
    return 0;
}
