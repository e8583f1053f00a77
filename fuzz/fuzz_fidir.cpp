// Feeds arbitrary bytes to the readers of the institution directory's downloaded files: "fidir.txt" into
// the directory model (decoding, lines, row layouts, look-ups and the name search) and "FIBluePrint.xml"
// into the blueprint reader. The first byte picks the reader and the search text's length.

#include "FuzzSupport.h"

#include "banking/FIBluePrintModel.h"
#include "banking/FidirModel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InitialiseOnce();
    fuzz::Input in(data, size);
    const uint8_t pick = in.byte();
    const auto rest = in.rest();
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(rest.data()), qsizetype(rest.size()));
    if (pick & 1) {
        FIBluePrintModel blueprints;
        blueprints.parseData(bytes);
        for (const FIBluePrint& bank : blueprints.banks())
            (void)blueprints.bluePrintWithBID(bank.bankBID);
        return 0;
    }
    FidirModel model;
    model.loadDataStore(bytes);
    for (const FiDirRecordPtr& row : model.myCompleteList()) {
        (void)model.hasDC(row->bid);
        (void)model.BIDforWC(row->bid);
        (void)model.children(row->bid);
        (void)model.loginURLForBankNum(row->bid);
    }
    if (!model.myCompleteList().empty())
        model.doSearch(model.myCompleteList().front()->name.left(pick >> 1));
    for (int i = 0; i < model.numberOfRows(); ++i)
        (void)model.name(i);
    return 0;
}
