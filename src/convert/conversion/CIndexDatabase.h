#pragma once

// One walk over the older records of a key or an index for a conversion step: each step reads the next
// record into the buffer, counts it on the progress line, and turns a read error into the conversion's
// error once, after which every walk of that conversion stops.

#include "convert/legacy/LegacyRecords.h"

#include <cstdint>

namespace convert {

class CIndexToDB;

// 0: records are read as stored; 1: transaction records, 2 (any other nonzero value): list records, both
// unscrambled when the file is of the other-platform edition.
using CallBackType = int;

class CIndexDatabase {
public:
    CIndexDatabase(DBRec& source, DBBuf& buffer, CIndexToDB& converter, CallBackType callback);
    CIndexDatabase(DBRec& source, DBBuf& buffer, CIndexToDB& converter);
    CIndexDatabase(const CIndexDatabase&) = delete;
    CIndexDatabase& operator=(const CIndexDatabase&) = delete;

    void SetSearchKey(int32_t key);
    // The next record into the buffer; kIORead when one was read.
    IOReturnType Step();

    uint32_t GetRecNum() const { return m_source.GetRecNum(); }
    int32_t GetKey() const { return m_source.GetKey(); }
    int32_t GetNumericKey() const { return m_source.GetNumericKey(); }
    int32_t GetLongKey() const { return m_source.GetLongKey(); }
    int32_t recordsRead() const { return m_count; }
    bool quit() const { return m_quit; }

private:
    bool ErrorShouldQuit();
    IOReturnType VetError(IOReturnType result);

    CIndexToDB& m_converter;
    CEDCallback m_listCallback;
    CTxnCallback m_txnCallback;
    int32_t m_searchKey = 0;
    bool m_hasSearchKey = false;
    int32_t m_count = 0;
    bool m_started = false;
    bool m_quit = false;
    DBRec& m_source;
    DBBuf& m_buffer;
};

} // namespace convert
