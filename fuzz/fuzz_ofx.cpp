// Feeds arbitrary bytes to the OFX reader as a downloaded statement file and as a Direct Connect reply:
// decoding, the text conversion, the parse, the mapping through the shipped mapping file and the three
// passes over the document. A document that reads is asked what its callers ask of it.

#include "FuzzSupport.h"

#include "banking/OFXRootController.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InitialiseOnce();
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const bool directConnect : {false, true}) {
        OFXRootController controller;
        controller.openOFXData(bytes, directConnect);
        (void)controller.statusResult();
        (void)controller.statusMessage();
        if (!controller.isOfxRootValid())
            continue;
        for (int i = 0; i < controller.statementCount(); ++i) {
            (void)controller.accountID(i);
            (void)controller.acctType(i);
            (void)controller.ledgerDate(i);
            (void)controller.numberOfTransactionsInStatementIndex(i);
        }
        (void)controller.fid();
        (void)controller.statementEndDateString();
        (void)controller.root()->description();
    }
    return 0;
}
