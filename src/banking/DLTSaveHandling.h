#pragma once

// How the downloaded-transactions window follows the saves made anywhere in the company file: before a
// save it keeps the values the save overwrites (a line's cleared state, a deleted header's number, a
// deleted name's text); on a later turn of the event loop, never inside the save, it brings its rows,
// their matches and the renaming rules up to date, and completes a row entered in the register when the
// register records it. Saves of online banking's own connections and acknowledgements of a remote commit
// only refresh the rules.

#include "banking/DLTModel.h"
#include "store/Context.h"

#include <QHash>
#include <QObject>
#include <QStringList>

namespace banking {

enum DLTWindowState : int {
    kDLTWindowStateNormal = 1,
    kDLTWindowStateForceMatching = 2,
    kDLTWindowStateAddingToRegister = 3,
    kDLTWindowStateMatching = 4,
};

// What the handler needs of the window.
class DLTWindowHost {
public:
    virtual ~DLTWindowHost() = default;
    virtual DLTModel& model() = 0;
    virtual bool hasDocument() const = 0;
    virtual int currentDLTWindowState() const = 0;
    virtual void setCurrentDLTWindowState(int state) = 0;
    // The shown company account; -1 without one.
    virtual int32_t getCurrentAccountNum() const = 0;
    // The register entry's connection while a row is entered in the register.
    virtual const store::TFCoreDataAccess* addConnection() const = 0;
    virtual DLTTransaction* rowBeingAdded() const = 0;
    // The register recorded the entry: stop watching the register, forget the row and the connection,
    // state 1, window in front.
    virtual void finishRegisterEntry() = 0;
    virtual void updateButtonActiveStates() = 0;
    virtual void reloadNameList() = 0;
    virtual void reloadAccountList() = 0;
    // The renaming-rules notice, shortly after.
    virtual void showPayeeAlertLater() = 0;
};

class DLTSaveHandler : public QObject {
public:
    explicit DLTSaveHandler(DLTWindowHost& host);
    ~DLTSaveHandler() override;

    // Follows the saves of every context from now on / no longer.
    void start();
    void stop();

    bool shouldProcessContext(const store::Context* context) const;
    bool matchingPending() const { return m_matchingPending; }
    void setMatchingPending(bool on) { m_matchingPending = on; }
    // The earlier cleared state of lines by their id, kept at the last processed will-save.
    const QHash<store::ObjectId, QVariant>& committedValues() const { return m_committedCleared; }

    // A rule "contains <downloaded payee>" giving the recorded name, unless one for that payee exists; the
    // row being added takes it.
    void addPayeeAlias(const QString& input, const store::ObjectId& output);

    // What a save tells, read while the save runs (its objects may be gone by the later turn).
    struct Save {
        bool processed = false;
        // Compared only: the register entry's connection is known once its own save has begun.
        const void* savingConnection = nullptr;
        QHash<QString, QList<store::ObjectId>> inserted, updated, deleted;
        QHash<store::ObjectId, QVariant> cleared; // lines: the cleared state before the save
        QHash<store::ObjectId, uint32_t> headers; // deleted headers: their record numbers
        QStringList deletedNames;
    };

private:
    void handleContextWillSave(store::Context* context);
    void handleContextDidSave(const store::SaveNotice& notice);
    void checkContextSaveForAliases(const Save& save);
    void doHandleContextDidSave(const Save& save);
    bool completeRegisterEntry(const Save& save, store::TFCoreDataAccess& connection);
    void followChangedTransactions(const Save& save, store::TFCoreDataAccess& connection, bool& matcherMade);
    void reloadRules(store::TFCoreDataAccess& connection);

    DLTWindowHost& m_host;
    bool m_matchingPending = false;
    QHash<store::ObjectId, QVariant> m_committedCleared;
    QHash<store::ObjectId, uint32_t> m_deletedHeaders;
    QStringList m_deletedNames;
    QMetaObject::Connection m_willSave, m_didSave;
};

} // namespace banking
