/*
 * Keeps the one print manager and gives the rest of printing its stored data and strings.
 * ReadPrintData, WritePrintData and DeletePrintData look up the manager's store on each call;
 * without a manager or store, reading finds nothing, writing answers false and deleting does
 * nothing.
 */
#include "printing/PrintMgr.h"

#include "core/CarbonResourceMgr.h"
#include "printing/PrintFonts.h"
#include "printing/Printer.h"

#include <algorithm>
#include <cstring>

TFPrintMgr* gPrintMgr = nullptr;

namespace {

constexpr int16_t kPrintStrings = 42;

uint32_t key(int16_t kind, uint16_t code) {
    // Kind fills the upper 16 bits and code the lower: kind 2, code 5 gives 0x00020005.
    return uint32_t(uint16_t(kind)) << 16 | code;
}

} // namespace

std::optional<BLOB> InMemoryPrintDataStore::read(int16_t kind, uint16_t code) {
    for (const auto& [k, blob] : entries_)
        if (k == key(kind, code))
            return blob.deepCopy();
    return std::nullopt;
}

bool InMemoryPrintDataStore::write(int16_t kind, uint16_t code, const BLOB& blob) {
    if (failWrites)
        return false;
    // Dropping the old entry first keeps one entry per key, so the first match in read is the
    // latest write.
    remove(kind, code);
    entries_.emplace_back(key(kind, code), blob.deepCopy());
    return true;
}

void InMemoryPrintDataStore::remove(int16_t kind, uint16_t code) {
    std::erase_if(entries_, [&](const auto& e) { return e.first == key(kind, code); });
}

bool InMemoryPrintDataStore::contains(int16_t kind, uint16_t code) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const auto& e) { return e.first == key(kind, code); });
}

TFPrintMgr::TFPrintMgr() : PR_IFmts(SystemIntnlFmts()), fontManager(std::make_unique<FontManager>(this)) {}

TFPrintMgr::~TFPrintMgr() {
    // The job goes before the printer, whatever order the members are declared in.
    theJob.reset();
    thePrinter.reset();
}

void InitTFPrintMgr() {
    if (!gPrintMgr)
        gPrintMgr = new TFPrintMgr; // lives to the end of the program
}

void DestroyTFPrintMgrForTesting() {
    delete gPrintMgr;
    gPrintMgr = nullptr;
}

std::optional<BLOB> ReadPrintData(int16_t kind, uint16_t code) {
    PrintDataStore* store = gPrintMgr ? gPrintMgr->printDataStore() : nullptr;
    return store ? store->read(kind, code) : std::nullopt;
}

bool WritePrintData(int16_t kind, uint16_t code, const BLOB& blob) {
    PrintDataStore* store = gPrintMgr ? gPrintMgr->printDataStore() : nullptr;
    return store && store->write(kind, code, blob);
}

void DeletePrintData(int16_t kind, uint16_t code) {
    if (PrintDataStore* store = gPrintMgr ? gPrintMgr->printDataStore() : nullptr)
        store->remove(kind, code);
}

QString LoadString(int16_t number) {
    const QString text = GetIndNSString(kPrintStrings, uint16_t(number));
    // A null string becomes a placeholder such as "Str#7"; an empty but present string is returned
    // as it is.
    return text.isNull() ? QStringLiteral("Str#%1").arg(number) : text;
}

QString LoadString(int16_t number, char* buffer, int32_t size) {
    const QString text = LoadString(number);
    if (!buffer || size <= 0)
        return text;
    const QByteArray utf8 = text.toUtf8();
    qsizetype n = std::min<qsizetype>(utf8.size(), size - 1);
    // Steps back to the start of a character when the cut falls inside one. "aé" is 61 C3 A9; with
    // size 3, n starts at 2, byte A9 is a continuation, so n becomes 1 and the buffer holds "a".
    while (n > 0 && n < utf8.size() && (uint8_t(utf8[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(buffer, utf8.constData(), size_t(n));
    buffer[n] = '\0';
    return QString::fromUtf8(buffer, n);
}
