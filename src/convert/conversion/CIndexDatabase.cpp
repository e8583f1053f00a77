/*
 * Walks older records one at a time, from the first record or from a search key onward. The caller
 * loops while Step gives kIORead and uses the buffer before stepping again, since the next record
 * replaces its contents. Cancelling and read errors both set a quit flag that is never cleared, so
 * a walk ended by either stays ended.
 */
#include "convert/conversion/CIndexDatabase.h"

#include "convert/conversion/CIndexToDB.h"
#include "core/base/DebugLog.h"

namespace convert {

CIndexDatabase::CIndexDatabase(DBRec& source, DBBuf& buffer, CIndexToDB& converter, CallBackType callback)
    : m_converter(converter), m_source(source), m_buffer(buffer) {
    // The source is given a pointer to a member of this walk, so the walk has to stay alive while
    // the source reads through it.
    if (callback != 0 && converter.isWinFile())
        source.InstallCallbacks(callback == 1 ? static_cast<DBCallback*>(&m_txnCallback)
                                              : static_cast<DBCallback*>(&m_listCallback));
}

CIndexDatabase::CIndexDatabase(DBRec& source, DBBuf& buffer, CIndexToDB& converter)
    : m_converter(converter), m_source(source), m_buffer(buffer) {}

// Has an effect only before the first Step; later steps go on from the current place.
void CIndexDatabase::SetSearchKey(int32_t key) {
    m_searchKey = key;
    m_hasSearchKey = true;
}

bool CIndexDatabase::ErrorShouldQuit() {
    if (m_converter.isCancelled())
        m_quit = true;
    return m_quit;
}

IOReturnType CIndexDatabase::Step() {
    // The record before this one is whole: a large file may save it now.
    m_converter.saveChunkIfFull();
    if (ErrorShouldQuit())
        return 0;
    IOReturnType result;
    if (!m_started) {
        m_started = true;
        result = m_hasSearchKey ? m_source.Find(m_buffer, m_searchKey, 0) : m_source.First(m_buffer);
    } else {
        result = m_source.Next(m_buffer);
    }
    if (result == kIORead) {
        ++m_count;
        m_converter.setActivityMsg(QString(), true, quint64(m_count));
    }
    return VetError(result);
}

IOReturnType CIndexDatabase::VetError(IOReturnType result) {
    // A near match is no error, but Step does not count it, and a loop that waits for kIORead ends
    // on it.
    if (result == kIONone || result == kIORead || result == kIONearSameKey || result == kIONearNextKey)
        return result;
    ConsoleLog(QStringLiteral("Error while reading cindex file %1 (%2)")
                   .arg(result)
                   .arg(m_converter.currentActivity()));
    TF_CONVERT_ERROR(m_converter, QStringLiteral("Error while reading cindex file %1").arg(result));
    m_quit = true;
    return result;
}

} // namespace convert
