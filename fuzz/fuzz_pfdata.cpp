// Feeds arbitrary bytes to the personal-finance reader: a 4-byte big-endian length, that many bytes of
// data fork, then the resource fork. Every reading operation runs (header, directory, account index,
// every record, each account's transfer index, every list's index and records, the dictionary); when the
// checks the command makes before it creates anything pass, the whole import runs into a scratch company
// inside a store transaction that is then thrown away. Nothing may be read out of bounds, no loop may run
// away and nothing may end the program.

#include "FuzzCompany.h"
#include "FuzzSupport.h"

#include "exchange/PersonalFinanceFile.h"
#include "exchange/PersonalFinanceImport.h"
#include "lists/engine/EdListCompanyStore.h"

#include <QByteArray>

#include <memory>

namespace {

using namespace exchange;

void readEverything(PFDataFile& data, const PFResources& res) {
    std::vector<PFDirEntry> dir;
    std::vector<PFIndexEntry> index;
    data.readDirectory(dir);
    data.readAccountIndex(index);
    PFRecord r;
    for (uint32_t n = 0; n < data.header().transcount; ++n)
        data.readRecord(n, r);
    std::vector<PFXEntry> entries;
    for (const PFIndexEntry& e : index)
        data.readTransferEntries(e, entries);
    PFLists lists(res, data.olderLayout());
    for (const uint32_t t : {PFType("MCAT"), PFType("MCLS"), PFType("MHBD"), PFType("MGRP"), PFType("MMTX"),
                             PFType("MSCD"), PFType("MADR")}) {
        if (const auto numbers = lists.index(t))
            for (uint16_t n : *numbers)
                (void)lists.record(t, n);
        (void)lists.record(t, 4096);
    }
    for (uint16_t d : {uint16_t(1), uint16_t(292), uint16_t(0xFFFF)})
        (void)lists.dictString(d);
    (void)lists.headerResourceOk();
    (void)res.sizesAcceptable();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::InitialiseOnce();
    (void)fuzz::ScratchCompanyOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const std::span<const uint8_t> lengthBytes = in.take(4);
    uint32_t length = 0;
    for (uint8_t b : lengthBytes)
        length = length << 8 | b;
    const std::span<const uint8_t> fork = in.take(length);
    PFDataFile file(QByteArray(reinterpret_cast<const char*>(fork.data()), qsizetype(fork.size())));
    PFResources res;
    res.loadBytes(in.restCopy());
    PFHeader h;
    if (!file.readHeader(h))
        return 0;
    readEverything(file, res);
    // The checks the command makes before it creates the company.
    if (h.signature <= kPFTooOld || h.signature >= kPFTooNew || !file.sizesFit() ||
        file.indexHeaderProblem() || !res.sizesAcceptable() ||
        !PFLists(res, file.olderLayout()).headerResourceOk())
        return 0;
    std::unique_ptr<EdListConnection> connection = fuzz::ScratchCompanyOnce().lists->newEditConnection();
    connection->beginTransaction();
    {
        PFImport import(connection.get(), file, res);
        import.run();
    }
    connection->endTransaction(false);
    return 0;
}
