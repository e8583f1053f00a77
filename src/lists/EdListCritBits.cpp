/*
 * Turns a list criterion into one that holds an explicit bitmap, copies criteria without sharing
 * that bitmap, and carries them through a tagged buffer.
 */
#include "lists/EdListCritBits.h"

#include "dict/TagBuf.h"

EdListCritType EdListCritToBitString(EdListType* list, int16_t view, const EdListCritType& crit) {
    EdListCritType out;
    out.blankOnly = crit.blankOnly;
    out.nonBlank = crit.nonBlank;
    out.types = crit.types;
    // Without a list the result has just the two blank flags and the types, and no bitmap.
    if (!list)
        return out;
    auto bits = std::make_shared<TFBitMap>(EdListNewBitMap(list));
    EdListCritToBitMap(list, view, *bits, crit);
    out.bitMap = std::move(bits);
    return out;
}

void EdListCritBitStringCopy(EdListCritType* destination, const EdListCritType* source) {
    if (!destination || !source)
        return;
    *destination = *source;
    // The assignment made both criteria share one bitmap; the copy gets its own, so changing one
    // leaves the other alone.
    destination->bitMap.reset();
    if (source->bitMap)
        destination->bitMap = std::make_shared<TFBitMap>(*source->bitMap);
}

bool WriteEdListCritToBuf(UTagBufWriter& writer, uint16_t tag, const EdListCritType& crit, EdListType* list,
                          int32_t byteOrder) {
    std::optional<std::vector<uint8_t>> packed = EdListCritWrite(list, crit, byteOrder);
    // Checked before the size is narrowed to 16 bits below; nothing has been added to the writer
    // when this fails.
    if (!packed || packed->size() > kTagBufMaxSize)
        return false;
    NoFlipRecordBuffer record(packed->data(), uint16_t(packed->size()));
    return writer.AddRecord(UTag{tag, 1, 0}, &record);
}

bool MakeEdListCritFromBuf(EdListType* list, EdListCritType& crit, UTagBufReader& reader) {
    const int32_t order = reader.byteOrder();
    // The record's size was checked against the buffer when its header was read.
    const size_t size = reader.lastDataSize();
    const uint8_t* data = reader.GetNextRecord();
    if (!data)
        return false;
    std::optional<EdListCritType> read = EdListCritRead(list, data, size, order);
    if (!read)
        return false;
    // Assigned only after a complete decode, so a failed read leaves the caller's criterion as it
    // was.
    crit = *read;
    return true;
}
