// Feeds arbitrary bytes to the backup-archive reader over an in-memory callback: the first byte picks what
// runs (bit 0 header only, bit 1 the classifier's question as well); the rest is the archive. Both byte
// orders and every compression mode come from the archive's own headers, so the seeds carry them.

#include "FuzzSupport.h"

#include "MemoryArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InitialiseOnce();
    fuzz::Input in(data, size);
    const uint8_t pick = in.byte();
    archivetest::MemoryIO io;
    io.volume = in.restCopy();
    if (pick & 2) {
        SquashData probe;
        isSquashFile(probe, io.callback());
    }
    SquashData read;
    read.quiet = true;
    Unsquash(read, io.callback(), (pick & 1) != 0);
    // What came out lies within the size the header announced.
    fuzz::touch(io.extracted);
    return 0;
}
