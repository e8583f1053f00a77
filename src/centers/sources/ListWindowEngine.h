#pragma once

// The work a list window hands to the list engine and the store: each command on an edit connection and
// store transaction of its own. The list window's logic talks to this interface only, so that it can be
// driven without a company; EdListWindowEngine is the one over the real list engine.

#include "core/base/Undo.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class EdListConnection;
class EdListType;

namespace centers {

// A list engine's one-level undo record taken over by a window; it lives while an undo action holds it.
struct DeleteUndoRecord {
    explicit DeleteUndoRecord(UndoInfo record) : record(std::move(record)) {}
    ~DeleteUndoRecord() { UndoFreeData(&record); }
    DeleteUndoRecord(const DeleteUndoRecord&) = delete;
    DeleteUndoRecord& operator=(const DeleteUndoRecord&) = delete;
    UndoInfo record;
};
using UndoHolderPtr = std::shared_ptr<DeleteUndoRecord>;

class ListWindowEngine {
public:
    virtual ~ListWindowEngine() = default;

    // ---- Facts of the list
    // 1-based position of the entry in the list's display order (0: not listed).
    virtual int32_t displayIndex(qint16 itemID) const = 0;
    // The number of entries below the entry in the list, hidden ones included.
    virtual int descendantCount(qint16 itemID) const = 0;
    // The number of levels below the entry in the list, hidden entries included (0: no sub-entries).
    virtual int levelsBelow(qint16 itemID) const = 0;
    // The entry's sub-level in the list.
    virtual int subLevel(qint16 itemID) const = 0;

    // ---- Editors
    virtual void newEntry(int16_t view, QObject* window) = 0;
    virtual void editEntry(qint16 itemID, QObject* window) = 0;

    // ---- Delete and its undo
    struct DeleteResult {
        enum Outcome { Deleted, Refused, Failed } outcome = Refused;
        QString error;        // Failed: the commit's error
        UndoHolderPtr record; // Deleted: the engine's undo record, taken over
    };
    // Deletes one entry, asking first when the user wants to be warned; the engine's own undo record
    // is taken over and the global one reset.
    virtual DeleteResult deleteEntry(qint16 itemID, QObject* window) = 0;
    struct UndeleteResult {
        bool committed = false;
        qint16 itemID = 0; // the re-created entry; 0 when it is not known
        QString error;
    };
    // Replays a delete's record in a transaction of its own.
    virtual UndeleteResult undoDelete(const UndoHolderPtr& record) = 0;

    // ---- Active state: every entry in one commit or none. Empty on success, else the error.
    virtual QString setActive(const std::vector<qint16>& itemIDs, bool active) = 0;

    // ---- Moves
    struct Move {
        qint16 itemID = 0;
        int16_t from = 0; // the entry's display index
        int16_t to = 0;   // the destination position
        int16_t newSubLevel = 0;
        int16_t subLevelCount = 0; // the new parent's ancestors + 1; 0 at the top level
        qint16 oldParent = 0, newParent = 0;
        int oldChildIndex = 0, newChildIndex = 0;
    };
    using MoveValidator = std::function<bool(EdListConnection* connection)>;
    struct MoveResult {
        enum Outcome { Moved, Refused, CommitFailed } outcome = Refused;
        // A failed commit: of the move, or (with Refused) of what the refusing validator did.
        QString error;
    };
    // Moves the entry in the list and, once committed, in the user's display order (out of factory
    // order, saved, and told to the list windows). A refused move commits only what the validator did.
    virtual MoveResult moveEntry(const Move& move, const MoveValidator& validate) = 0;

    // ---- Re-sort into the standard order, asking first
    struct ResortResult {
        enum Outcome { Resorted, Cancelled, CommitFailed } outcome = Cancelled;
        QString error;
    };
    virtual ResortResult resort(QObject* window) = 0;
};

// The engine over the real list engine and the open company's store.
class EdListWindowEngine : public ListWindowEngine {
public:
    explicit EdListWindowEngine(int16_t listId) : m_listId(listId) {}

    int32_t displayIndex(qint16 itemID) const override;
    int descendantCount(qint16 itemID) const override;
    int levelsBelow(qint16 itemID) const override;
    int subLevel(qint16 itemID) const override;
    void newEntry(int16_t view, QObject* window) override;
    void editEntry(qint16 itemID, QObject* window) override;
    DeleteResult deleteEntry(qint16 itemID, QObject* window) override;
    UndeleteResult undoDelete(const UndoHolderPtr& record) override;
    QString setActive(const std::vector<qint16>& itemIDs, bool active) override;
    MoveResult moveEntry(const Move& move, const MoveValidator& validate) override;
    ResortResult resort(QObject* window) override;

    EdListType* list() const;

private:
    int16_t m_listId;
};

// Ends a list command's store transaction on every path and clears the list's store-update flag: a
// command that returns early, or throws, leaves neither open.
class ListTransactionGuard {
public:
    ListTransactionGuard(EdListConnection* connection, EdListType* list);
    ~ListTransactionGuard();
    ListTransactionGuard(const ListTransactionGuard&) = delete;
    ListTransactionGuard& operator=(const ListTransactionGuard&) = delete;
    // Ends with commit (with the list's store-update flag set meanwhile, so that the list keeps the
    // user's positions); true when the commit went through.
    bool commit(bool keepPositions);
    // Ends without commit.
    void abandon();

private:
    EdListConnection* m_connection;
    EdListType* m_list;
    bool m_open = true;
};

// The text of a failed commit as the user sees it.
QString ListCommitErrorText();

} // namespace centers
