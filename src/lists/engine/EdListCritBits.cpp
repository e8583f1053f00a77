/*
 * Turns a filter criterion into the form an entry check uses, and moves criteria in and out of
 * tagged buffers. The choice number decides the path: everything, a picked selection, a fixed
 * choice, or a single entry numbered after the fixed ones. Bit sets are held through shared
 * pointers, so a plain assignment shares them and EdListCritBitStringCopy is needed for an
 * independent one.
 */
#include "lists/engine/EdListCritBits.h"

#include "dict/TagBuf.h"

EdListCritType EdListCritToBitString(EdListType* list, int16_t view, const EdListCritType& crit) {
    EdListCritType out;
    out.blankOnly = crit.blankOnly;
    out.nonBlank = crit.nonBlank;
    out.extra = crit.extra;
    out.types = crit.types;
    if (!list || crit.crit == kEdListCritAll)
        return out; // every entry: nothing to test
    const int16_t fixed = EdListCritFixedCount(list, view);
    if (crit.crit == kEdListCritSeveral) {
        // Sized to the list, one bit when it is empty.
        auto bits = std::make_shared<TFBitMap>(EdListNewBitMap(list));
        EdListSelHandleToBitString(list, view, crit.selection ? *crit.selection : EdListSelType(), *bits);
        out.bitMap = std::move(bits);
    } else if (crit.crit < fixed) {
        // A fixed choice of the list: its type byte, and the entries it stands for.
        out.types = uint8_t(crit.crit - 2);
        auto bits = std::make_shared<TFBitMap>(EdListNewBitMap(list));
        EdListCritToBitMap(list, view, *bits, crit);
        out.bitMap = std::move(bits);
    } else {
        // Entry choices follow the fixed ones, and record numbers start at 1. With 6 fixed
        // choices, criterion 6 is record 1 and criterion 9 is record 4.
        const int16_t rec = int16_t(crit.crit - fixed + 1);
        if (crit.exclusive) {
            out.crit = rec;
            out.exclusive = 1;
        } else if (std::optional<TFBitMap> bits = EdListSingleToBitString(list, rec)) {
            out.bitMap = std::make_shared<TFBitMap>(std::move(*bits));
        } else {
            out.crit = rec;
        }
    }
    return out;
}

void EdListCritBitStringCopy(EdListCritType* destination, const EdListCritType* source) {
    if (!destination || !source)
        return;
    *destination = *source;
    // The assignment left both criteria pointing at one bit map. The destination lets go of it and
    // gets a clone, so that changing one leaves the other alone.
    destination->bitMap.reset();
    if (source->bitMap)
        destination->bitMap = std::make_shared<TFBitMap>(*source->bitMap);
}

bool WriteEdListCritToBuf(UTagBufWriter& writer, uint16_t tag, const EdListCritType& crit, EdListType* list,
                          int32_t byteOrder) {
    std::optional<std::vector<uint8_t>> packed = EdListCritWrite(list, crit, byteOrder);
    if (!packed || packed->size() > kTagBufMaxSize)
        return false;
    // The size is narrowed to 16 bits here, so the limit has to be tested first.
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
    crit = *read;
    return true;
}
