#pragma once
// The bridge between saves of the company store and the program's notices. Before a context saves it
// stamps dates and keeps the values every changed or deleted transaction object had in the store
// (the committed values); after the save it merges the save into the document's main context,
// rebuilds the plain records, tells the open transaction lists and posts the notices for
// transactions, lines, links, time activities, trips, budgets, custom fields, 1099 settings, the audit
// trail and form templates, then has the list-entry and transaction-line proxies updated.
// Main thread only.

#include "objects/ObjectsMgrDocument.h"
#include "records/RecordConverters.h"
#include "store/Context.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/TransRecordConvert.h"
#include "transactions/engine/TransType.h"

#include <QHash>
#include <QMetaObject>
#include <QSet>
#include <QString>
#include <QStringView>

#include <functional>
#include <memory>

namespace objects {

// Where the committed state of a save waits in the saving context's user information.
inline const QString kManagedObjectCommittedValues = QStringLiteral("kManagedObjectCommittedValues");

// User information of "NOTIFY_DOCUMENT_CONTEXT_WILL_UPDATE" and "..._DID_UPDATE": a holder of the
// save's QList<store::SavedObject> under each key. "NOTIFY_CONTEXTSAVE_LOCAL" carries a holder of the
// whole store::SaveNotice.
inline constexpr QStringView kInsertedObjectsKey = u"inserted";
inline constexpr QStringView kUpdatedObjectsKey = u"updated";
inline constexpr QStringView kDeletedObjectsKey = u"deleted";
inline constexpr QStringView kOriginalNotificationKey = u"originalNotification";

// A transaction line's committed record number -> the line's object ID.
using CommittedRecNumMap = QHash<qint32, store::ObjectId>;

// What the objects of a save held in the store before it, taken before the save: headers and lines
// that stay as records, the deleted objects and the links as committed values.
struct CommittedState {
    struct Line {
        Target line;
        store::ObjectId master; // the header it named
        // For a line whose save changes only its state (and the store's own columns, which no record
        // holds): the new state. The line as saved is then the line as it was in that state. -1: other.
        int16_t nowCleared = -1;
    };
    CommittedValuesMap values;
    CommittedRecNumMap recNums;
    QHash<store::ObjectId, Master> headers;
    QHash<store::ObjectId, Line> lines;
    // Lines of the changed lines' headers that the save leaves alone and the main context holds loaded,
    // by record number: the notices read them there, as they read every loaded line, and the save
    // does not fetch them.
    QHash<qint32, store::ObjectPtr> mainLines;

    const QVariantMap* valuesOf(const store::ObjectId& id) const {
        const auto it = values.constFind(id);
        return it == values.constEnd() ? nullptr : &*it;
    }
};

// What the bridge asks of the document's transaction-line proxy manager; an unset call is skipped.
struct TargetProxyHooks {
    // The line as the saving connection last had it (detached from it).
    std::function<void(const store::ObjectId& lineID, QStringView source, const store::ObjectPtr& line)>
        deleteProxy;
    std::function<void(const store::ObjectId& lineID, store::ChangeKind kind, QStringView source)>
        updateProxyForChangedTarget;
    std::function<void(const store::ObjectId& headerID, QStringView source)> updateProxyForChangedMaster;
};

class StoreSaveBridge {
public:
    using EdListProxyUpdate = std::function<void(const store::SaveNotice& notice, QStringView source)>;

    explicit StoreSaveBridge(ObjectsMgrDocument& document);
    ~StoreSaveBridge();
    StoreSaveBridge(const StoreSaveBridge&) = delete;
    StoreSaveBridge& operator=(const StoreSaveBridge&) = delete;

    // Start and stop hearing the saves of every context; starting twice is starting once.
    void observeCoreDataContextNotifications();
    void removeObserverCoreDataContextNotifications();
    bool isObserving() const { return m_observing; }

    // Whether saves are stamped with a modification date (single-user files only); on by default.
    bool setModOnWrite() const { return m_modOnWrite; }
    void setSetModOnWrite(bool on) { m_modOnWrite = on; }

    // Whether a changed transaction whose header the save left alone is made from the records read for
    // the save, and a line whose save changed only its state from its record as it was (on by default),
    // rather than read again from the store; both give the same buffers and lines.
    bool nowFromRecords() const { return m_nowFromRecords; }
    void setNowFromRecords(bool on) { m_nowFromRecords = on; }

    void setUpdateEdListProxies(EdListProxyUpdate update) { m_updateEdListProxies = std::move(update); }
    void setTargetProxyHooks(TargetProxyHooks hooks) { m_targetHooks = std::move(hooks); }

    void handleContextWillSave(store::Context& context);
    void handleEntityChange(store::Context& context);
    void recordDeletedDatedRecords(store::Context& context);
    void postMainDatedRecords(const store::SaveNotice& notice, store::Context& context,
                              store::TFCoreDataAccess* connection);
    void handleContextSave(const store::SaveNotice& notice);

    // Fills the buffer with the header's transaction as saved and, from the committed values, as it
    // was; false when a line array cannot grow.
    bool createLegacyTEdit(TEditType& edit, store::Object& master, const CommittedState& committed,
                           store::TFCoreDataAccess* connection);
    void notifyIfFormTemplatesChanged(const store::SaveNotice& notice, const CommittedValuesMap& committed);
    void updateTransactionProxiesForTargets(const store::SaveNotice& notice, QStringView source);
    void removeTransactionProxiesForDeletedTargets(const store::SaveNotice& notice, QStringView source);
    // Turns the main context's loaded copies of the deleted objects back into faults.
    void faultDeletedObjects(const store::SaveNotice& notice);

private:
    struct Entities;
    // The lines a save updated, as the main context reads them after it.
    struct SavedLines {
        struct Line {
            Target now;
            store::ObjectId master;
        };
        std::vector<Line> lines;
        QHash<int32_t, qsizetype> byRecNum;
        QSet<int32_t> ambiguous; // record numbers that more than one of them carries
        QSet<store::ObjectId> ids;
    };
    static void keepSavedLine(SavedLines& saved, const store::Object& line, Target now);
    // NOTIFY_TRANSADDED for the new headers, then NOTIFY_TRANSCHANGED for the changed ones, each with
    // its buffer; `held` keeps what is loaded for them.
    void postTransactions(const store::SaveNotice& notice, const CommittedState& state,
                          const std::vector<store::ObjectPtr>& insHeaders,
                          const std::vector<store::ObjectPtr>& insLines,
                          const std::vector<store::ObjectId>& updHeaders, const SavedLines& saved,
                          store::TFCoreDataAccess* connection, const QString& source,
                          std::vector<store::ObjectPtr>& held);
    // The buffer of a transaction whose header the save did not change, from the header's and the
    // lines' records; false when a line is not among them.
    bool createLegacyTEditFromRecords(TEditType& edit, const store::ObjectId& header, const SavedLines& saved,
                                      const CommittedState& committed, store::TFCoreDataAccess* connection);
    Entities& entities(const store::Model& model);

    ObjectsMgrDocument& m_document;
    bool m_observing = false;
    bool m_modOnWrite = true;
    bool m_nowFromRecords = true;
    QMetaObject::Connection m_willSave, m_didSave;
    EdListProxyUpdate m_updateEdListProxies;
    TargetProxyHooks m_targetHooks;
    std::unique_ptr<Entities> m_entities;
};

} // namespace objects

Q_DECLARE_METATYPE(CommittedValuesMap)
Q_DECLARE_METATYPE(std::shared_ptr<const objects::CommittedState>)
