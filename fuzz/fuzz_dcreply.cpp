// Feeds arbitrary bytes to the finishing step of a Direct Connect exchange, once for each request kind and
// HTTP status class: decoding, the header test, the reply file, the OFX reader and the completion step;
// and to the reader of an institution index file's logo address.

#include "FuzzSupport.h"

#include "banking/DirectConnectController.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InitialiseOnce();
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    using DC = banking::DirectConnectController;
    for (const int kind : {DC::Branding, DC::Profile, DC::AccountInfo, DC::PasswordChange, DC::Statements}) {
        auto settings = std::make_shared<FIAccountSettings>();
        settings->accountType = QStringLiteral("CHECKING");
        DC dc({settings}, nullptr);
        dc.setCanDisplayErrors(false);
        dc.finishWithReply(bytes, 200, kind);
        (void)dc.lastErrorIsBadPassword();
        (void)dc.myAccountsList().size();
        if (kind == DC::Profile)
            dc.finishWithReply(bytes, 503, kind);
    }
    (void)DC::getLogoURLFromINI(bytes);
    return 0;
}
