#include "convert/legacy/LegacyRecords.h"

#include "convert/legacy/LegacyFileAccess.h"
#include "core/base/CString.h"
#include "core/base/DebugLog.h"
#include "core/base/ErrorHandler.h"
#include "records/ByteOrder.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace convert {

int LastCIndexResultCode = 0;

IOReturnType MapCIndexCode(int code) {
    if (code == kCiFound)
        return kIORead;
    if (code < kCiNone)
        return kIOError;
    return kIONone;
}

namespace {

bool isText(int type) {
    return type == kKeyText || type == kKeyDocument;
}
bool isShort(int type) {
    return type == kKeyShort || type == kKeyShortAlt;
}
bool knownType(int type) {
    return isText(type) || isShort(type) || type == kKeyLong;
}

// The text of a key, at most the longest key the file keeps.
std::string keyText(const char* text) {
    return text == nullptr ? std::string() : std::string(text, strnlen(text, kLegacyMaxTextKey));
}

void scramble(void* data, uint32_t length, uint8_t top) {
    auto* p = static_cast<uint8_t*>(data);
    for (uint32_t i = 0; p != nullptr && i < length; ++i)
        p[i] ^= uint8_t((i & 0xFF) | top);
}

} // namespace

bool CEDCallback::CallBeforeWrite(void* data, uint32_t length) {
    scramble(data, length, 0);
    return true;
}

bool CTxnCallback::CallBeforeWrite(void* data, uint32_t length) {
    scramble(data, length, 0x80);
    return true;
}

DBRec::DBRec(CFILE& file) : m_file(file), m_byteOrder(CIndexFileByteOrder(file)) {}

// ---------------------------------------------------------------- DBRecord

DBRecord::DBRecord(CFILE& file, int16_t index, int32_t key, uint32_t recNum)
    : DBRec(file), m_index(index), m_recNum(recNum) {
    m_keyType = IndexListKeyType(file.indexList, index);
    if (!isText(m_keyType)) {
        m_key = key;
        m_shortKey = int16_t(key & 0xFFFF);
    }
}

DBRecord::DBRecord(CFILE& file, int16_t index, const char* textKey, uint32_t recNum)
    : DBRec(file), m_index(index), m_recNum(recNum) {
    m_keyType = IndexListKeyType(file.indexList, index);
    // Index 49 files every record under the empty text.
    if (index != 49)
        m_text = keyText(textKey);
}

const void* DBRecord::keyArgument() const {
    if (isText(m_keyType))
        return m_text.c_str();
    if (isShort(m_keyType))
        return &m_shortKey;
    return &m_key;
}

bool DBRecord::keyTypeKnown() {
    if (knownType(m_keyType))
        return true;
    TF_ERROR(kLegacyErrKeyType, m_keyType, 1);
    return false;
}

const LegacyDeferredWrite* DBRecord::pendingWrite() const {
    for (const LegacyDeferredWrite& w : m_file.deferred) {
        if (w.index == m_index && w.recNum == m_recNum &&
            (isText(m_keyType) ? w.text == m_text : w.number == (isShort(m_keyType) ? m_shortKey : m_key)))
            return &w;
    }
    return nullptr;
}

IOReturnType DBRecord::InternalRead(void* buffer, uint32_t size) {
    // Only a file opened for its records can be read; anything else is a fault of the caller.
    if (m_file.openMode != 'O') {
        TF_ERROR_TEXT(kLegacyErrNotOpen, m_index, 1,
                      QStringLiteral("An older company file was read before it was opened."));
        return kIOError;
    }
    if (!keyTypeKnown())
        return MapCIndexCode(LastCIndexResultCode);
    const int code =
        cfind(m_file, m_index, keyArgument(), m_recNum, buffer, int(std::min<uint32_t>(size, INT_MAX)));
    LastCIndexResultCode = code;
    if (code != kCiFound)
        return MapCIndexCode(code);
    if (m_callback != nullptr && !m_callback->CallAfterRead(buffer, m_file.lengthReturned))
        return kIONone;
    return kIORead;
}

IOReturnType DBRecord::InternalReadPartial(void* buffer, uint32_t size) {
    if (!keyTypeKnown())
        return MapCIndexCode(LastCIndexResultCode);
    const int code =
        cfindpart(m_file, m_index, keyArgument(), m_recNum, buffer, int(std::min<uint32_t>(size, INT_MAX)));
    LastCIndexResultCode = code;
    if (code != kCiFound)
        return MapCIndexCode(code);
    if (m_callback != nullptr && !m_callback->CallAfterRead(buffer, m_file.lengthReturned))
        return kIONone;
    return kIORead;
}

bool DBRecord::InternalWrite(const void* data, uint32_t length) {
    if (data == nullptr || length == 0)
        return false;
    if (m_callback != nullptr && !m_callback->CallBeforeWrite(const_cast<void*>(data), length))
        return false;
    if (!keyTypeKnown())
        return false;
    const int code =
        csave(m_file, m_index, keyArgument(), m_recNum, data, int(std::min<uint32_t>(length, INT_MAX)));
    LastCIndexResultCode = code;
    if (code == kCiFound)
        return true;
    // A refused write is the caller's to report: the program goes on.
    DebugNSPrint(
        QStringLiteral("An older-file record was not written: code %1, index %2, key \"%3\", record %4, "
                       "length %5")
            .arg(code)
            .arg(m_index)
            .arg(QString::fromLatin1(m_text.c_str()))
            .arg(m_recNum)
            .arg(length));
    return false;
}

IOReturnType DBRecord::readWith(DBBuf& buffer, bool partial, bool noDyn) {
    uint16_t room = 0;
    void* place = buffer.GetReadBuffer(&room);
    IOReturnType result;
    if (const LegacyDeferredWrite* w = pendingWrite()) {
        const uint32_t n = std::min<uint32_t>(room, uint32_t(w->bytes.size()));
        if (place != nullptr && n > 0)
            std::memcpy(place, w->bytes.data(), n);
        m_file.dataLength = m_file.lengthReturned = n;
        result = kIORead;
    } else {
        result = partial ? InternalReadPartial(place, room) : InternalRead(place, room);
    }
    const uint16_t length = result == kIORead ? uint16_t(std::min<uint32_t>(m_file.lengthReturned, room)) : 0;
    const bool converted = noDyn ? buffer.ReleaseAndFlipReadBufferPtrNoDyn(m_byteOrder, length)
                                 : buffer.ReleaseAndFlipReadBufferPtr(m_byteOrder, length);
    return converted ? result : IORetSetDataError(result);
}

IOReturnType DBRecord::Read(DBBuf& buffer) {
    return readWith(buffer, false, false);
}

IOReturnType DBRecord::ReadPartial(DBBuf& buffer) {
    return readWith(buffer, true, false);
}

IOReturnType DBRecord::ReadHeader(DBBuf& buffer) {
    return readWith(buffer, false, true);
}

IOReturnType DBRecord::ReadHeaderAndDynArray(DBBuf& buffer) {
    uint16_t room = 0;
    buffer.GetReadBuffer(&room);
    const uint16_t length = uint16_t(std::min<uint32_t>(m_file.lengthReturned, room));
    return buffer.ReleaseAndFlipReadBufferPtr(m_byteOrder, length) ? kIORead : IORetSetDataError(kIORead);
}

IOReturnType DBRecord::ReadArray(DBBuf& buffer, uint16_t count) {
    uint16_t room = 0;
    void* place = buffer.GetReadBuffer(&room);
    const IOReturnType result = InternalRead(place, room);
    const uint16_t length = result == kIORead ? uint16_t(std::min<uint32_t>(m_file.lengthReturned, room)) : 0;
    return buffer.ReleaseArrayAndFlipReadBufferPtr(m_byteOrder, length, count) ? result
                                                                               : IORetSetDataError(result);
}

IOReturnType DBRecord::ReadGetSize(DBBuf& buffer, uint32_t* size) {
    const IOReturnType result = Read(buffer);
    if (size != nullptr)
        *size = IORetRecOK(result) ? m_file.dataLength : 0;
    return result;
}

bool DBRecord::Write(DBBuf& buffer) {
    uint16_t length = 0;
    void* bytes = buffer.GetFlippedWriteBuffer(m_byteOrder, &length);
    bool written = false;
    if (bytes != nullptr && length >= 1)
        written = InternalWrite(bytes, length);
    buffer.ReleaseFlippedWriteBuffer(m_byteOrder);
    return written;
}

bool DBRecord::WriteArray(DBBuf& buffer, uint16_t count) {
    uint16_t length = 0;
    void* bytes = buffer.GetArrayFlippedWriteBuffer(m_byteOrder, &length, count);
    const bool written = InternalWrite(bytes, length);
    buffer.ReleaseFlippedWriteBuffer(m_byteOrder);
    return written;
}

bool DBRecord::Exists() {
    if (!keyTypeKnown())
        return false;
    LastCIndexResultCode = cfind(m_file, m_index, keyArgument(), m_recNum, nullptr, 0);
    return LastCIndexResultCode == kCiFound;
}

IOReturnType DBRecord::Delete() {
    if (!keyTypeKnown())
        return MapCIndexCode(LastCIndexResultCode);
    LastCIndexResultCode = cdelete(m_file, m_index, keyArgument(), m_recNum);
    return MapCIndexCode(LastCIndexResultCode);
}

bool DBRecord::DeferredWrite(DBBuf& buffer) {
    uint16_t length = 0;
    const void* bytes = buffer.GetFlippedWriteBuffer(m_byteOrder, &length);
    LegacyDeferredWrite w;
    w.index = m_index;
    w.number = isShort(m_keyType) ? m_shortKey : m_key;
    w.text = m_text;
    w.recNum = m_recNum;
    if (bytes != nullptr)
        w.bytes.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + length);
    buffer.ReleaseFlippedWriteBuffer(m_byteOrder);
    if (bytes == nullptr || length == 0)
        return false;
    auto& list = m_file.deferred;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const LegacyDeferredWrite& o) {
                                  return o.index == w.index && o.recNum == w.recNum && o.number == w.number &&
                                         o.text == w.text;
                              }),
               list.end());
    list.push_back(std::move(w));
    return true;
}

void DBRecord::FlushDeferredWrites(CFILE& file) {
    if (file.flushingDeferred)
        return;
    file.flushingDeferred = true;
    const std::vector<LegacyDeferredWrite> pending = std::move(file.deferred);
    file.deferred.clear();
    for (const LegacyDeferredWrite& w : pending) {
        const int type = IndexListKeyType(file.indexList, w.index);
        DBRecord record = isText(type) ? DBRecord(file, w.index, w.text.c_str(), w.recNum)
                                       : DBRecord(file, w.index, w.number, w.recNum);
        record.InternalWrite(w.bytes.data(), uint32_t(w.bytes.size()));
    }
    file.flushingDeferred = false;
}

// ---------------------------------------------------------------- iterators

DBIterator::DBIterator(CFILE& file, int16_t index) : DBRec(file), m_index(index) {
    m_keyType = IndexListKeyType(file.indexList, index);
}

bool DBIterator::keyTypeKnown(int16_t errorCode) {
    if (knownType(m_keyType))
        return true;
    TF_ERROR(errorCode, m_keyType, 1);
    return false;
}

const void* DBIterator::savedKey() const {
    if (isText(m_keyType))
        return m_text.c_str();
    if (isShort(m_keyType))
        return &m_shortKey;
    return &m_key;
}

void DBIterator::saveState() {
    const LegacyEntryId* at = m_file.position(m_index);
    if (at == nullptr)
        return;
    m_recNum = at->recNum;
    m_key = at->number;
    m_shortKey = int16_t(at->number & 0xFFFF);
    m_text = at->text;
}

bool DBIterator::inStep() const {
    const LegacyEntryId* at = m_file.position(m_index);
    if (at == nullptr)
        return false;
    if (at->type != m_keyType)
        return true; // another key type is taken as in step
    return at->recNum == m_recNum && at->number == m_key && at->text == m_text;
}

IOReturnType DBIterator::resync(void* place, uint16_t room) {
    const int code = cfind(m_file, m_index, savedKey(), m_recNum, place, room);
    LastCIndexResultCode = code;
    if (code == kCiFound)
        return kIORead;
    if (code == kCiSameKeyNext)
        return kIONearSameKey;
    if (code == kCiNextKey)
        return kIONearNextKey;
    return MapCIndexCode(code);
}

IOReturnType DBIterator::finishStep(DBBuf& buffer, IOReturnType result, void* place) {
    const bool hit = IORetOK(result);
    if (hit && m_callback != nullptr && !m_callback->CallAfterRead(place, m_file.lengthReturned))
        result = kIONone;
    const bool stillHit = IORetOK(result);
    uint16_t room = 0;
    buffer.GetReadBuffer(&room);
    const uint16_t length = stillHit ? uint16_t(std::min<uint32_t>(m_file.lengthReturned, room)) : 0;
    if (stillHit) {
        m_positioned = true;
        saveState();
    } else {
        m_positioned = false;
    }
    if (!buffer.ReleaseAndFlipReadBufferPtr(m_byteOrder, length))
        result = IORetSetDataError(result);
    return result;
}

IOReturnType DBIterator::Delete() {
    if (!m_positioned)
        return kIOError;
    const int code = inStep() ? cdelcur(m_file, m_index) : cdelete(m_file, m_index, savedKey(), m_recNum);
    LastCIndexResultCode = code;
    return MapCIndexCode(code);
}

// --- DBIndex

IOReturnType DBIndex::First(DBBuf& buffer) {
    m_positioned = false;
    if (!keyTypeKnown(kLegacyErrWalkKeyType))
        return MapCIndexCode(LastCIndexResultCode);
    uint16_t room = 0;
    void* place = buffer.GetReadBuffer(&room);
    const int code = cfirst(m_file, m_index, place, room);
    LastCIndexResultCode = code;
    return finishStep(buffer, code == kCiNextKey ? kIONearNextKey : MapCIndexCode(code), place);
}

IOReturnType DBIndex::findWith(DBBuf& buffer, const void* key, uint32_t recNum) {
    m_positioned = false;
    if (!keyTypeKnown(kLegacyErrWalkKeyType))
        return MapCIndexCode(LastCIndexResultCode);
    uint16_t room = 0;
    void* place = buffer.GetReadBuffer(&room);
    const int code = cfind(m_file, m_index, key, recNum, place, room);
    LastCIndexResultCode = code;
    const IOReturnType result = code == kCiSameKeyNext ? kIONearSameKey
                                : code == kCiNextKey   ? kIONearNextKey
                                                       : MapCIndexCode(code);
    return finishStep(buffer, result, place);
}

IOReturnType DBIndex::Find(DBBuf& buffer, int32_t key, uint32_t recNum) {
    const int16_t shortKey = int16_t(key & 0xFFFF);
    if (isText(m_keyType))
        return findWith(buffer, "", recNum);
    return findWith(buffer, isShort(m_keyType) ? static_cast<const void*>(&shortKey) : &key, recNum);
}

IOReturnType DBIndex::Find(DBBuf& buffer, const char* textKey, uint32_t recNum) {
    const std::string text = m_index == 49 ? std::string() : keyText(textKey);
    return findWith(buffer, text.c_str(), recNum);
}

IOReturnType DBIndex::Next(DBBuf& buffer) {
    uint16_t room = 0;
    void* place = buffer.GetReadBuffer(&room);
    if (!m_positioned)
        return finishStep(buffer, kIOError, place);
    if (!inStep()) {
        const IOReturnType r = resync(place, room);
        if (r == kIOError || r == kIONone)
            return finishStep(buffer, r, place);
        if (r == kIONearSameKey || r == kIONearNextKey) // the saved entry is gone: this is the next one
            return finishStep(buffer, kIORead, place);
    }
    const int code = cnext(m_file, m_index, place, room);
    LastCIndexResultCode = code;
    const IOReturnType result = code == kCiFound     ? kIORead
                                : code == kCiNextKey ? kIONearNextKey
                                : code == kCiNone    ? kIONone
                                                     : kIOError;
    return finishStep(buffer, result, place);
}

IOReturnType DBIndex::Prev(DBBuf& buffer) {
    uint16_t room = 0;
    void* place = buffer.GetReadBuffer(&room);
    if (!m_positioned)
        return finishStep(buffer, kIOError, place);
    if (!inStep()) {
        const IOReturnType r = resync(nullptr, 0);
        if (r != kIORead && r != kIONearSameKey && r != kIONearNextKey)
            return finishStep(buffer, r == kIOError ? kIOError : kIONone, place);
    }
    const int code = cprev(m_file, m_index, place, room);
    LastCIndexResultCode = code;
    return finishStep(buffer, code == kCiFound ? kIORead : code == kCiNone ? kIONone : kIOError, place);
}

IOReturnType DBIndex::Last(DBBuf& buffer) {
    m_positioned = false;
    if (!keyTypeKnown(kLegacyErrWalkKeyType))
        return MapCIndexCode(LastCIndexResultCode);
    uint16_t room = 0;
    void* place = buffer.GetReadBuffer(&room);
    const int code = clast(m_file, m_index, place, room);
    LastCIndexResultCode = code;
    return finishStep(buffer, MapCIndexCode(code), place);
}

// --- DBKey

DBKey::DBKey(CFILE& file, int16_t index, int32_t key) : DBManualIterator(file, index) {
    if (!isText(m_keyType)) {
        m_searchKey = key;
        m_searchShort = int16_t(key & 0xFFFF);
    }
}

DBKey::DBKey(CFILE& file, int16_t index, const char* textKey) : DBManualIterator(file, index) {
    if (index != 49 && isText(m_keyType))
        m_searchText = keyText(textKey);
}

const void* DBKey::searchKey() const {
    if (isText(m_keyType))
        return m_searchText.c_str();
    if (isShort(m_keyType))
        return &m_searchShort;
    return &m_searchKey;
}

bool DBKey::carriesSearchKey() const {
    const LegacyEntryId* at = m_file.position(m_index);
    if (at == nullptr)
        return false;
    if (isText(m_keyType))
        return at->text == m_searchText;
    return at->number == (isShort(m_keyType) ? m_searchShort : m_searchKey);
}

IOReturnType DBKey::keepToKey(IOReturnType result) {
    if (IORetOK(result) && !carriesSearchKey())
        return kIONone;
    return result;
}

IOReturnType DBKey::First(DBBuf& buffer) {
    m_positioned = false;
    if (!keyTypeKnown(kLegacyErrWalkKeyType))
        return MapCIndexCode(LastCIndexResultCode);
    uint16_t room = 0;
    void* place = buffer.GetReadBuffer(&room);
    const int code = cfind(m_file, m_index, searchKey(), 0, place, room);
    LastCIndexResultCode = code;
    // The entry after the key's last may be a longer record of another kind: the walk ends there.
    if (code == kCiTooLong && !carriesSearchKey())
        return finishStep(buffer, kIONone, place);
    const IOReturnType result = (code == kCiFound || code == kCiSameKeyNext) ? kIORead
                                : code < kCiNone                             ? kIOError
                                                                             : kIONone;
    return finishStep(buffer, keepToKey(result), place);
}

IOReturnType DBKey::Find(DBBuf& buffer, int32_t, uint32_t recNum) {
    m_positioned = false;
    if (!keyTypeKnown(kLegacyErrWalkKeyType))
        return MapCIndexCode(LastCIndexResultCode);
    uint16_t room = 0;
    void* place = buffer.GetReadBuffer(&room);
    const int code = cfind(m_file, m_index, searchKey(), recNum, place, room);
    LastCIndexResultCode = code;
    return finishStep(buffer, code == kCiFound ? kIORead : MapCIndexCode(code), place);
}

IOReturnType DBKey::Next(DBBuf& buffer) {
    LastCIndexResultCode = 0;
    uint16_t room = 0;
    void* place = buffer.GetReadBuffer(&room);
    if (!m_positioned)
        return finishStep(buffer, kIOError, place);
    if (!inStep()) {
        const IOReturnType r = resync(place, room);
        if (r == kIOError || r == kIONone || r == kIONearNextKey)
            return finishStep(buffer, keepToKey(r), place);
        if (r == kIONearSameKey)
            return finishStep(buffer, keepToKey(kIORead), place);
    }
    const int code = cnext(m_file, m_index, place, room);
    LastCIndexResultCode = code;
    if (code == kCiTooLong && !carriesSearchKey())
        return finishStep(buffer, kIONone, place);
    const IOReturnType result = code == kCiFound ? kIORead : code == kCiNone ? kIONone : kIOError;
    return finishStep(buffer, keepToKey(result), place);
}

IOReturnType DBKey::Prev(DBBuf& buffer) {
    uint16_t room = 0;
    void* place = buffer.GetReadBuffer(&room);
    if (!m_positioned)
        return finishStep(buffer, kIOError, place);
    if (!inStep()) {
        const IOReturnType r = resync(nullptr, 0);
        if (r != kIORead && r != kIONearSameKey && r != kIONearNextKey)
            return finishStep(buffer, r == kIOError ? kIOError : kIONone, place);
    }
    const int code = cprev(m_file, m_index, place, room);
    LastCIndexResultCode = code;
    const IOReturnType result = code == kCiFound ? kIORead : code == kCiNone ? kIONone : kIOError;
    return finishStep(buffer, keepToKey(result), place);
}

IOReturnType DBKey::Last(DBBuf& buffer) {
    m_positioned = false;
    if (!keyTypeKnown(kLegacyErrWalkKeyType))
        return MapCIndexCode(LastCIndexResultCode);
    uint16_t room = 0;
    void* place = buffer.GetReadBuffer(&room);
    int code = cfind(m_file, m_index, searchKey(), uint32_t(INT32_MAX), nullptr, 0);
    LastCIndexResultCode = code;
    if (code < kCiNone)
        return finishStep(buffer, kIOError, place);
    if (code == kCiFound) { // the largest record number itself
        code = cfind(m_file, m_index, searchKey(), uint32_t(INT32_MAX), place, room);
    } else {
        code = cprev(m_file, m_index, place, room);
    }
    LastCIndexResultCode = code;
    const IOReturnType result = code == kCiFound ? kIORead : code == kCiNone ? kIONone : kIOError;
    return finishStep(buffer, keepToKey(result), place);
}

int32_t DBKey::Count() {
    NullRecordBuffer none;
    int32_t n = 0;
    for (IOReturnType r = First(none); IORetRecOK(r); r = Next(none))
        ++n;
    return n;
}

bool DBKey::GetFirstRecNum(uint32_t* recNum) {
    NullRecordBuffer none;
    if (IORecResult(First(none)) != kIORead)
        return false;
    *recNum = m_recNum;
    return true;
}

bool DBKey::GetLastRecNum(uint32_t* recNum) {
    NullRecordBuffer none;
    if (IORecResult(Last(none)) != kIORead)
        return false;
    *recNum = m_recNum;
    return true;
}

bool DBKey::DeleteAll() {
    NullRecordBuffer none;
    bool ok = true;
    for (IOReturnType r = First(none); IORetRecOK(r); r = Next(none))
        ok = Delete() == kIORead && ok;
    return ok;
}

// ---------------------------------------------------------------- packed records

LegacyDataList::LegacyDataList(std::unique_ptr<DataListInfo> info) : m_info(std::move(info)) {
    m_extra = int16_t(2 * m_info->dictInfo().GetNumDataListFields() + 3);
}

const std::vector<DataListItem>& LegacyDataList::GetDataList() {
    if (m_image.empty())
        m_image.assign(size_t(diskSize()) + size_t(m_extra), 0);
    const std::vector<DataListItem>& list = m_info->GetDataList(0);
    if (list.empty())
        TF_ERROR(kLegacyErrBuffer, 0, 1);
    return list;
}

uint8_t* LegacyDataList::ClearDiskBuf() {
    GetDataList();
    std::fill(m_image.begin(), m_image.end(), 0);
    return m_image.data();
}

void LegacyDataList::ConvertStringFields(int direction) {
    for (const DataListItem& item : GetDataList()) {
        if (item.typeLetter != 'S' || item.size <= 0 || int64_t(item.address) + item.size > imageSize())
            continue;
        char* field = reinterpret_cast<char*>(m_image.data() + item.address);
        if (strnlen(field, size_t(item.size)) >= size_t(item.size))
            continue;
        if (direction == 1)
            StrDOSToMac(field);
        else
            StrMacToDOS(field, size_t(item.size)); // left as it is when the longer text does not fit
    }
}

bool LegacyDataList::ConvertMemToDisk(int order, const void* memory, int16_t memSize) {
    ClearDiskBuf();
    return m_info->dictInfo().MemToDisk(kHostByteOrder, order,
                                        std::span<uint8_t>(m_image.data(), size_t(diskSize())), memory,
                                        memSize) > 0 ||
           diskSize() == 0;
}

QVariantMap LegacyDataList::ConvertDiskToMem(int order, void* memory, int16_t memSize) {
    return m_info->dictInfo().DiskToMem(order, kHostByteOrder, memory, m_image.data(), diskSize(), memSize,
                                        false);
}

bool LegacyDataList::DecompressAndCopyData(const uint8_t* packed, int length, int order, int32_t version,
                                           void* memory, int16_t memSize, QVariantMap* map, int* consumed) {
    ClearDiskBuf();
    if (putdrec(packed, GetDataList(), m_image.data(), imageSize(), length, consumed) != kCiFound)
        return false;
    if (version > 43)
        ConvertStringFields(1);
    QVariantMap fields = ConvertDiskToMem(order, memory, memSize);
    if (map != nullptr)
        *map = std::move(fields);
    return true;
}

CompressedRecordBuffer::CompressedRecordBuffer(LegacyDataList& list, void* memory, CFILE& file,
                                               int16_t memSize)
    : DBBuf(CIndexFileByteOrder(file)), m_list(list), m_memory(memory), m_file(file), m_memSize(memSize) {}

int16_t CompressedRecordBuffer::memSize() const {
    return m_memSize != 0 ? m_memSize : m_list.dictInfo().memSize();
}

uint8_t* CompressedRecordBuffer::GetBuf() {
    if (m_packed.empty())
        m_packed.assign(kLegacyMaxRecord, 0);
    return m_packed.data();
}

void* CompressedRecordBuffer::GetFlippedWriteBuffer(int32_t order, uint16_t* length) {
    *length = 0;
    if (m_memory == nullptr)
        return nullptr;
    uint8_t* out = GetBuf();
    if (!m_list.ConvertMemToDisk(order, m_memory, memSize()))
        return nullptr;
    if (m_file.version() > 43)
        m_list.ConvertStringFields(0);
    const int n =
        builddrec(&m_file, out, m_list.GetDataList(), m_list.image(), m_list.imageSize(), kLegacyMaxRecord);
    if (n & 0x8000) {
        TF_ERROR(kLegacyErrPacking, n, 1);
        return nullptr;
    }
    *length = uint16_t(n);
    return out;
}

void* CompressedRecordBuffer::GetArrayFlippedWriteBuffer(int32_t order, uint16_t* length, uint16_t count) {
    *length = 0;
    if (m_memory == nullptr)
        return nullptr;
    uint8_t* out = GetBuf();
    int total = 0;
    for (uint16_t k = 0; k < count; ++k) {
        const auto* record = static_cast<const uint8_t*>(m_memory) + size_t(k) * size_t(memSize());
        if (!m_list.ConvertMemToDisk(order, record, memSize()))
            return nullptr;
        if (m_file.version() > 43)
            m_list.ConvertStringFields(0);
        const int n = builddrec(nullptr, out + total, m_list.GetDataList(), m_list.image(),
                                m_list.imageSize(), kLegacyMaxRecord - total);
        if (n & 0x8000) {
            TF_ERROR(kLegacyErrPacking, n, 1);
            return nullptr;
        }
        total += n;
    }
    *length = uint16_t(total);
    return out;
}

void CompressedRecordBuffer::ReleaseFlippedWriteBuffer(int32_t) {
    if (m_file.version() > 43)
        m_list.ConvertStringFields(1);
}

void* CompressedRecordBuffer::GetReadBuffer(uint16_t* room) {
    *room = uint16_t(std::min<int>(m_list.diskSize() + m_list.extraSize(), kLegacyMaxRecord));
    return GetBuf();
}

bool CompressedRecordBuffer::ReleaseAndFlipReadBufferPtr(int32_t order, uint16_t length) {
    if (length == 0)
        return true;
    return m_list.DecompressAndCopyData(GetBuf(), length, order, m_file.version(), m_memory, memSize(),
                                        m_memory == nullptr ? &m_map : nullptr);
}

bool CompressedRecordBuffer::ReleaseArrayAndFlipReadBufferPtr(int32_t order, uint16_t length,
                                                              uint16_t count) {
    if (length == 0)
        return true;
    const uint8_t* packed = GetBuf();
    int at = 0;
    for (uint16_t k = 0; k < count && at < length && m_memory != nullptr; ++k) {
        int used = 0;
        auto* record = static_cast<uint8_t*>(m_memory) + size_t(k) * size_t(memSize());
        if (!m_list.DecompressAndCopyData(packed + at, length - at, order, m_file.version(), record,
                                          memSize(), nullptr, &used) ||
            used <= 0)
            break;
        at += used;
    }
    return true;
}

} // namespace convert
