#pragma once
// The observable read model of the stored transactions: one proxy per transaction, standing for its
// source line, and the manager that keeps them by store object ID and by the record number of the
// line's name, current as the store-save bridge reports changes. Main thread only.

#include "objects/EdListItem.h"
#include "objects/Observable.h"
#include "store/Object.h"
#include "store/TFCoreDataAccessHelper.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

class CompanyDocInfo;

namespace store {
class Context;
}

namespace objects {

class ObjectsMgr;
class TransactionTargetProxy;
using TransactionTargetProxyPtr = std::shared_ptr<TransactionTargetProxy>;
// The manager holds one proxy per line, so a proxy's identity is its line's.
using TransactionTargetSet = std::unordered_set<TransactionTargetProxyPtr>;

class TransactionTargetProxy : public Observable {
public:
    // objects may be null: the proxy then holds no list-entry references. It must outlive the proxy.
    TransactionTargetProxy(store::ObjectPtr line, ObjectsMgr* objects);

    // Replaces the line; every property key is announced around the change.
    void updateWithTargetMO(store::ObjectPtr line);

    // The display name of a transaction view, localised.
    static QString typeNameForType(quint32 view);
    // Every property key except the list-entry references.
    static const QStringList& propertyKeys();
    void willChangeProperties();
    void didChangeProperties();

    // Key-value reading for bindings; an unknown key is logged and raises TFException "undefined key".
    QVariant valueForKey(const QString& key) const;
    QString description() const;

    // The same line, whatever the proxy object.
    friend bool operator==(const TransactionTargetProxy& a, const TransactionTargetProxy& b) {
        return a.m_entityID == b.m_entityID;
    }

    const store::ObjectPtr& entity() const { return m_entity; }
    void setEntity(store::ObjectPtr line);
    const store::ObjectId& entityID() const { return m_entityID; }

    const EdListItemPtr& name() const { return m_name; }
    const EdListItemPtr& account() const { return m_account; }
    const EdListItemPtr& siblingAccount() const { return m_siblingAccount; }
    const EdListItemPtr& tfItem() const { return m_tfItem; }
    const EdListItemPtr& payMethod() const { return m_payMethod; }
    void setName(EdListItemPtr p);
    void setAccount(EdListItemPtr p);
    void setSiblingAccount(EdListItemPtr p);
    void setTfItem(EdListItemPtr p);
    void setPayMethod(EdListItemPtr p);

    // The header's reference number; setting it keeps the value last seen and notifies "refDoc".
    QString refDoc() const;
    void setRefDoc(const QString& refDoc);
    const QString& knownRefDoc() const { return m_refDoc; }

    int type() const { return view(); }
    QString typeName() const { return typeNameForType(quint32(type())); }
    store::Decimal quantity() const;
    // The form template of the header, read from the template object.
    QString masterTemplateName() const;
    QString documentReference() const;
    quint32 recNum() const;
    quint32 masterRecNum() const;
    store::Decimal amount() const;
    std::optional<store::Decimal> arAmount() const;
    std::optional<store::Decimal> apAmount() const;
    double absAmount() const;
    double openBalance() const;
    std::optional<double> arOpenBalance() const;
    std::optional<double> apOpenBalance() const;
    double absOpenBalance() const;
    QDateTime date() const;
    QDateTime creationDate() const;
    QDateTime billedDate() const;
    std::optional<QDateTime> dueDate() const;
    bool paid() const;
    bool cleared() const;
    bool nonPosting() const;
    bool isSourceTarget() const;
    bool active() const;
    // Whole days overdue; none when not due, paid or without a due date.
    std::optional<double> aging() const;
    bool toPrint() const;
    bool toEmail() const;
    bool received() const;
    std::optional<QDateTime> shipDate() const;
    // The open company document; none when no company is open.
    CompanyDocInfo* document() const;
    // Fresh proxies of the other lines of the transaction, in chain order; not entered anywhere.
    std::vector<TransactionTargetProxyPtr> nonSourceTargets() const;
    qint32 thisTarg() const;
    qint32 nextTarg() const;
    store::Decimal cogsAmount() const;
    double absCogsAmount() const;
    bool isTax() const;
    int view() const;

private:
    friend class TransactionTargetManager;

    void lookUpReferences(bool notify);
    EdListItemPtr lookup(ProxyClass c, QStringView relationship) const;
    std::optional<int> accountType(const EdListItemPtr& proxy, QStringView relationship) const;
    store::ObjectPtr header() const;
    QVariant lineValue(QStringView key) const;
    void setReference(EdListItemPtr& field, EdListItemPtr p, const QString& key);

    store::ObjectPtr m_entity;
    store::ObjectId m_entityID;
    ObjectsMgr* m_objects;
    EdListItemPtr m_name, m_account, m_siblingAccount, m_tfItem, m_payMethod;
    QString m_refDoc;
    // The name key the manager filed the proxy under.
    qint32 m_filedNameKey = 0;
};

size_t qHash(const TransactionTargetProxy& p, size_t seed = 0);

class TransactionTargetManager : public Observable {
public:
    // Delivers a notice (name, proxy, {"source": source}) on the caller's stack.
    using NoticePoster = std::function<void(const QString& name, const TransactionTargetProxyPtr& proxy,
                                            const QString& source)>;

    // objects may be null (no list-entry references then) and may be given later; it and the context
    // must outlive the manager. Containers get room for the context's source lines.
    TransactionTargetManager(ObjectsMgr* objects, store::Context& mainContext,
                             NoticePoster poster = notificationCenterPoster());
    // Posts to the process-wide notification centre, the proxy held by the notice.
    static NoticePoster notificationCenterPoster();

    ObjectsMgr* objectsMgr() const { return m_objects; }
    void setObjectsMgr(ObjectsMgr* objects) { m_objects = objects; }
    store::Context& mainContext() const { return *m_context; }

    // The initial load: no notices of any kind.
    void initProxiesList(const std::vector<store::ObjectPtr>& sourceLines);
    // The initial load deferred to the first read of the proxies: the loader then gives initProxiesList
    // the source lines as stored (a line that a change has already given a proxy keeps it). Changes
    // before that read post their notices as the loaded manager would, for the lines they touch.
    using SourceLineLoader = std::function<void(TransactionTargetManager&)>;
    void deferInitialLoad(SourceLineLoader loader);
    // False while the deferred load is still to run.
    bool isLoaded() const { return !m_loader; }
    // Runs the deferred load now, if it has not run.
    void load() const;
    void updateProxyForChangedTargetWithObjectdID(const store::ObjectId& id, store::ChangeKind kind,
                                                  QStringView source);
    void updateProxyForChangedMasterWithObjectID(const store::ObjectId& id, QStringView source);
    // An empty source posts nothing. `line`, the deleted line as its connection last had it, stands for
    // the proxy before the deferred load.
    void deleteProxyWithManagedObjectID(const store::ObjectId& id, QStringView source,
                                        const store::ObjectPtr& line = nullptr);

    // The proxies of the entry's name, or none.
    const TransactionTargetSet* itemTargetsForObject(const EdListItem& entry) const;
    const TransactionTargetSet& targets() const;
    TransactionTargetProxyPtr proxyForObjectID(const store::ObjectId& id) const;

private:
    // A proxy for the line, entered without notices.
    TransactionTargetProxyPtr enter(const store::ObjectPtr& line);
    void runDeferredLoad();
    TransactionTargetSet& bucket(qint32 nameKey);
    void removeFromBucket(const TransactionTargetProxyPtr& p);
    // Will or did of "itemTargets" and "nodeTargets" on the name, and "nodeTargets" on its ancestors.
    void tellName(const EdListItemPtr& name, const std::vector<EdListItemPtr>& ancestors,
                  const SetMutation& m, bool will);
    std::vector<EdListItemPtr> ancestorsOf(const EdListItemPtr& name) const;
    void postQueued(const QString& notice, const TransactionTargetProxyPtr& p, QStringView source);

    ObjectsMgr* m_objects;
    store::Context* m_context;
    NoticePoster m_poster;
    QHash<store::ObjectId, TransactionTargetProxyPtr> m_byObjID;
    QHash<qint32, TransactionTargetSet> m_byName;
    TransactionTargetSet m_targets;
    // Set until the deferred load runs; every reader of the proxies runs it first.
    SourceLineLoader m_loader;
};

} // namespace objects
