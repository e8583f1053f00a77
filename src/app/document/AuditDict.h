#pragma once

// The audit dictionary of the open company: every text the audit trail refers to (user ids, memos,
// document numbers, full names of list entries) stored once in "auditDictItems" under a number of the
// pool "kAuditDictRecNumPoolKey". Audit records hold only the numbers; the audit report turns them back
// into texts here. Texts compare exactly: case and spaces count.

#include <QHash>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace store {
class Object;
class Store;
class TFCoreDataAccess;
} // namespace store

class TFCompanyFileDoc;

class AuditDict {
public:
    AuditDict() = default;
    AuditDict(const AuditDict&) = delete;
    AuditDict& operator=(const AuditDict&) = delete;

    // Fetches every "auditDictItems" record of the document's context; each enters the maps as it is
    // fetched. A failed fetch leaves the maps as they are.
    void load(TFCompanyFileDoc& doc);
    // A record fetched or saved: its text and number enter both maps.
    void auditDictRecordAwakened(const store::Object& record);
    // The text's number: the one it has, or a new record in the connection's context (saved with the
    // caller's next commit) with the pool's next free number. 0 when no number can be had.
    uint32_t putString(store::TFCoreDataAccess& connection, const QString& text);
    // The text of a number; none when no text has it.
    std::optional<QString> getString(store::TFCoreDataAccess& connection, uint32_t recNum);
    // The next free number of the pool; 0 when none can be had.
    uint32_t freeRecNum(store::TFCoreDataAccess& connection);
    // Deletes every record and empties both maps; false when the delete could not be committed (the
    // maps then stay as they were).
    bool purge(store::TFCoreDataAccess& connection);

    const QHash<QString, uint32_t>& itemsByString() const { return m_byString; }
    const QHash<uint32_t, QString>& itemsByRecNum() const { return m_byRecNum; }

private:
    void enter(const QString& text, uint32_t recNum);
    // A pair whose record is not saved yet and whose insert was dropped (a rolled-back commit) leaves
    // the maps, so that the text is stored again rather than left with a number nothing holds.
    void dropIfAbandoned(const QString& text);

    QHash<QString, uint32_t> m_byString;
    QHash<uint32_t, QString> m_byRecNum;
    // New records not saved yet, by text.
    QHash<QString, std::weak_ptr<store::Object>> m_unsaved;
};

// The open company's dictionary, made and loaded on first use; nullptr while no company is open. A
// dictionary belongs to one store: a company opened afterwards gets a new one.
AuditDict* CompanyAuditDict();
// The open company's dictionary only when it was already made.
AuditDict* CompanyAuditDictIfMade();
// Makes the records of "auditDictItems" enter the open company's dictionary as they are fetched and
// saved (done once at start-up; the dictionary's first use does it too).
void RegisterAuditDictRecordClass();
