// Feeds arbitrary bytes to the online disk's PROPFIND reader, as a listing and a quota reply would give
// them.

#include "FuzzSupport.h"

#include "helpers/OnlineDisk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InitialiseOnce();
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto entries = helpers::ReadDavListing(bytes);
    if (entries)
        for (const helpers::DavEntry& e : *entries)
            (void)e.displayName.size();
    return 0;
}
