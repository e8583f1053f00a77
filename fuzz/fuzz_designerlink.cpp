// Feeds arbitrary bytes to the designer link's wire reader as they would arrive on its socket, in pieces
// of the sizes the first bytes choose: every frame taken off is decoded as a payload, and its data
// arguments are read as a template's property list (its thumbnail) and as a keyed archive; every call is
// also served by Formwright's side of the link (no main program linked, no windows), with its argument
// checks.

#include "FuzzSupport.h"

#include "app/document/FormwrightServer.h"
#include "designer/SKTDrawAppDelegate.h"
#include "designer/SKTDrawDocument.h"
#include "platform/LocalLink.h"
#include "platform/PropertyList.h"

#include <QByteArray>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::InitialiseOnce();
    return 0;
}

namespace {

// Formwright's side, as it serves a call of the main program.
void serveAsDesigner(const locallink::Frame& frame, const QVariantList& args) {
    static designer::SKTDrawAppDelegate* delegate = new designer::SKTDrawAppDelegate;
    bool ok = false;
    (void)delegate->localServer().serve(frame.selector, args, &ok);
    for (designer::SKTDrawDocument* doc : delegate->allDocuments())
        delegate->closeDocument(doc);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const uint16_t piece = uint16_t(in.u16() % 512 + 1);
    const auto rest = in.rest();
    QByteArray buffer;
    for (size_t at = 0; at < rest.size(); at += piece) {
        buffer.append(reinterpret_cast<const char*>(rest.data() + at),
                      qsizetype(std::min<size_t>(piece, rest.size() - at)));
        for (int frames = 0; frames < 64; ++frames) {
            locallink::Frame frame;
            const locallink::Take take = locallink::TakeFrame(buffer, &frame);
            if (take == locallink::Take::Bad)
                return 0; // the connection would be dropped
            if (take == locallink::Take::NeedMore)
                break;
            if (frame.selector.size() > locallink::kMaxSelectorBytes)
                __builtin_trap();
            const std::optional<QVariantList> values = locallink::DecodeValues(frame.payload);
            if (!values)
                continue;
            if (frame.kind == locallink::FrameKind::Call || frame.kind == locallink::FrameKind::OneWay)
                serveAsDesigner(frame, *values);
            for (const QVariant& v : *values) {
                if (v.typeId() == QMetaType::QByteArray) {
                    (void)TFFormwrightServer::thumbnailPNGData(QString::fromUtf8(v.toByteArray()));
                    (void)UnarchivedObject(v.toByteArray());
                }
            }
        }
    }
    return 0;
}
