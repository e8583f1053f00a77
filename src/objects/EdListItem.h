#pragma once
// The object that stands for one list entry and that windows bind to: its class, item ID (record
// number), store object ID, the record the object manager compares, its own copy of the list's element,
// parent and descendants, active state, manual order, custom fields, dirtiness against an edit window
// and saving. One object per entry: the manager keeps it and the list's element names it as its owner.
//
// The entry owns its element copy; it never points into the list, which frees its elements when entries
// are deleted or the company closes. The list and the manager are found through the open company at each
// use, so an entry kept after the company closed answers as an entry without a list.

#include "objects/Observable.h"
#include "records/RecordBase.h"
#include "store/Object.h"
#include "store/StoreValues.h"

#include <QColor>
#include <QMetaType>
#include <QSet>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class EdListType;
class EdListConnection;

namespace store {
class Context;
}

namespace objects {

enum class ProxyClass {
    EdListItem, // a bare probe
    TFAccount,
    TFName,
    Customer,
    Vendor,
    TFEmployee,
    TFPayee,
    TFItem,
    TFClass,
    PaymentTerm,
    ShippingMethod,
    CustomerType,
    VendorType,
    CustomerMessage,
    TFPaymentMethod,
    TFMemorizedTransaction,
    TFMemorizedReport,
    TFTodo,
    JobType,
    TFVehicle,
    TFPayItem, // the payroll items: the last class
};

bool isNameClass(ProxyClass c);

// The part of a list record the manager compares: the parent's record number and the values.
struct EdListItemRecord {
    qint16 parentRecNum = 0; // 0: no parent
    QVariantMap values;
};

// The list id of a class's entries (0 for probes).
int16_t listIdForClass(ProxyClass c);
// The class's name as windows and logs show it ("Customer", "TFAccount" ...).
QString proxyClassName(ProxyClass c);

class EdListItem;
class ObjectsMgr;
using EdListItemPtr = std::shared_ptr<EdListItem>;

// A kind's own keys (an account's balance, a message's one-line text), read before the entry's own: the
// value, or none to leave the key to the entry. The area of the kind registers its reader at start-up.
using KindKeyReader = std::function<std::optional<QVariant>(const EdListItem& entry, const QString& key)>;
// Replaces the class's reader (an empty reader removes it).
void SetKindKeyReader(ProxyClass cls, KindKeyReader reader);
// What `edit` does for a kind without a subclass of its own (the small lists open the list engine's
// edit window on the entry); the area of the kind registers it at start-up.
using KindEditor = std::function<void(EdListItem& entry)>;
void SetKindEditor(ProxyClass cls, KindEditor editor);

// The edit window open on an entry, as the entry sees it.
class EdListItemEditController {
public:
    virtual ~EdListItemEditController() = default;
    // Compares the edit copy with the entry being edited.
    virtual void checkDirtiness() = 0;
    virtual bool getIsDirty() const = 0;
};

// The object manager of the open company (nullptr while none is open). Tests may set one of their own.
ObjectsMgr* CurrentObjectsMgr();
// Where the open company's manager is found; the company document installs it.
void SetCurrentObjectsMgrSource(std::function<ObjectsMgr*()> source);
class ScopedCurrentObjectsMgr {
public:
    explicit ScopedCurrentObjectsMgr(ObjectsMgr* mgr);
    ~ScopedCurrentObjectsMgr();
    ScopedCurrentObjectsMgr(const ScopedCurrentObjectsMgr&) = delete;
    ScopedCurrentObjectsMgr& operator=(const ScopedCurrentObjectsMgr&) = delete;

private:
    ObjectsMgr* m_previous;
    bool m_previousSet;
};

class EdListItem : public Observable, public EdListItemOwner {
public:
    EdListItem(ProxyClass cls, qint16 itemID, store::ObjectId objectID = {},
               std::optional<EdListItemRecord> record = std::nullopt)
        : m_class(cls), m_listId(listIdForClass(cls)), m_itemID(itemID), m_objectID(objectID),
          m_record(std::move(record)) {}
    ~EdListItem() override;

    // ---- Makers
    // An entry object with a record number and no element.
    static EdListItemPtr initWithAnItemID(ProxyClass cls, qint16 itemID);
    // An empty entry (record number 0, no element).
    static EdListItemPtr initWithEdList(ProxyClass cls, const EdListType* list);
    // A new entry (record number -1) around an element made in memory, which the entry takes.
    static EdListItemPtr initWithEdListWithItem(ProxyClass cls, const EdListType* list,
                                                std::unique_ptr<EdListItemHdrType> element);
    // An entry by record number with a copy of the list's element (none for record number 0).
    static EdListItemPtr initWithEdListWithItemID(ProxyClass cls, EdListType* list, qint16 itemID);
    // An edit copy: the element copy the controller works on, its record number and the controller.
    static EdListItemPtr
    initWithEdListItemItemIDEditController(ProxyClass cls, const EdListType* list,
                                           std::unique_ptr<EdListItemHdrType> element, qint16 itemID,
                                           std::weak_ptr<EdListItemEditController> controller);
    // An entry loaded from the store: a copy of the element, the store object.
    static EdListItemPtr initObjWithAnItemID(ProxyClass cls, qint16 itemID, const store::ObjectId& objectID,
                                             const EdListItemHdrType* element, const EdListType* list);

    // ---- Identity
    ProxyClass proxyClass() const { return m_class; }
    qint16 itemID() const override { return m_itemID; }
    void setItemID(qint16 id) { m_itemID = id; }
    bool getIsNew() const { return m_itemID == -1; }
    // Entries are equal when their record numbers are, whatever their classes.
    size_t hash() const { return size_t(qint64(m_itemID)); }
    bool isEqual(const EdListItem& other) const { return other.m_itemID == m_itemID; }
    QString className() const { return proxyClassName(m_class); }
    bool isANameItem() const { return isNameClass(m_class); }
    const store::ObjectId& managedObjectID() const { return m_objectID; }
    void setManagedObjectID(const store::ObjectId& id) { m_objectID = id; }
    // The store object of this entry in the context; none for record number 0 or -1 or when not found.
    store::ObjectPtr managedObjectInContext(store::Context& context) const;

    // ---- The manager's record
    bool hasRecord() const { return m_record.has_value(); }
    const std::optional<EdListItemRecord>& record() const { return m_record; }
    void setFEdListItemPtr(EdListItemRecord r) { m_record = std::move(r); }
    QVariant value(const QString& key) const { return m_record ? m_record->values.value(key) : QVariant(); }
    // Key -> {"oldValue", "newValue"} for every value that differs from the new record's.
    QVariantMap changedKeysForNewItemElement(const EdListItemRecord& r) const;
    // The same for the record a saved store entry gives (its attributes by name), without making it.
    QVariantMap changedKeysForEntry(const store::Object& entry) const;
    // The record becomes the entry's: the keys `changed` names take their new values in place (a key
    // that is not one of the entry's attributes leaves).
    void takeEntryChanges(qint16 parentRecNum, const store::Object& entry, const QVariantMap& changed);

    // ---- The element
    int16_t edListType() const { return m_listId; }
    // The open company's list of the entry; nullptr when none is open.
    EdListType* getEdList() const;
    const EdListItemHdrType* getEdListItemPtr() const { return m_element.get(); }
    EdListItemHdrType* getEdListItemPtr() { return m_element.get(); }
    // Replaces the element and nothing else; answers the one it held.
    std::unique_ptr<EdListItemHdrType> setFEdListItemPtr(std::unique_ptr<EdListItemHdrType> element);
    // Replaces the element (owned by the entry from now on).
    void setEdListItem(std::unique_ptr<EdListItemHdrType> element);
    // The manager's entry takes a fresh copy of its list's element and becomes the element's owner there.
    static void takeListElement(const EdListItemPtr& entry);
    // Per declared key whose value would change with the candidate element in place: {"oldValue",
    // "newValue"} (a missing value is null). The entry's element is the same afterwards.
    QVariantMap changedKeysForNewItemElement(std::unique_ptr<EdListItemHdrType>& candidate);

    // ---- Tree and lines
    qint16 parentItemID() const {
        if (m_record)
            return m_record->parentRecNum;
        return m_element ? m_element->GetParent() : 0;
    }
    // The record number of the parent (0: none), as the tree kinds' windows ask it.
    qint16 getParentID() const { return parentItemID(); }
    EdListItemPtr parent() const;
    std::vector<EdListItemPtr> childrenz() const;
    std::vector<EdListItemPtr> ancestors() const;
    // Every entry below this one; kept by the object manager.
    QSet<EdListItem*>& descendantCache() { return m_descendants; }
    const QSet<EdListItem*>& descendants() const { return m_descendants; }
    // The number of transaction lines that use the entry, and that use it or an entry below it.
    size_t itemTargetCount() const;
    size_t nodeTargetCount() const;
    // The entry's own name; the kinds override it. The short lists' entries (classes, terms, types,
    // messages, payment and ship methods) answer their element's name, empty without one; other entries
    // without a name of their own answer "Item".
    virtual QString name() const;
    // The names of the entry's parents and its own, top first, joined by ":"; a parent without a name
    // ends the walk.
    QString pathName() const;

    // ---- Order
    int32_t edListDisplayIndex() const;
    int32_t manualSortIndex() const;

    // ---- Activity
    bool getIsActive() const { return !m_element || !m_element->GetIsHidden(); }
    void setIsActive(bool active);
    QColor getActiveColor() const;
    void updateIsActive(bool active, EdListConnection* connection);
    bool inView(int8_t view) const;

    // ---- Edit window and dirtiness
    std::shared_ptr<EdListItemEditController> editWindowController() const { return m_editController.lock(); }
    void setEditWindowController(std::weak_ptr<EdListItemEditController> c) {
        m_editController = std::move(c);
    }
    void clearEditWindowController() { m_editController.reset(); }
    bool isBeingEdited() const { return !m_editController.expired(); }
    void closeEditWindow() { clearEditWindowController(); }
    bool getIsDirty() const { return m_isDirty; }
    void setIsDirty(bool dirty) { m_isDirty = dirty; }
    void checkDirtiness();
    QString getEditWindowTitle() const;
    bool fWasActive() const { return m_wasActive; }

    // ---- Saving
    // A new entry takes its creation time; an existing one is left alone. The kinds then write it.
    virtual bool save(EdListConnection* connection);

    // ---- Names: the address block (main, ship-to) to rebuild from its separate fields at the next save
    // instead of parsing the block into them. Code that writes single address fields sets them; composing
    // the block clears them.
    bool recomposeAddrBlobOnNextSave() const { return m_recomposeAddrBlob; }
    void setRecomposeAddrBlobOnNextSave(bool on) { m_recomposeAddrBlob = on; }
    bool recomposeShipToBlobOnNextSave() const { return m_recomposeShipToBlob; }
    void setRecomposeShipToBlobOnNextSave(bool on) { m_recomposeShipToBlob = on; }

    // ---- Custom fields (names only; field 0..6)
    QString getCustomFieldData(uint16_t field) const;
    void setCustomFieldData(const QString& text, uint16_t field);
    QString getCustomFieldTitle(uint16_t field) const;
    bool getCustomFieldHidden(uint16_t field) const;
    int getCustomFieldIndex(uint16_t field) const;

    // ---- What the kinds override
    virtual int16_t getView() const { return 0; }
    virtual int16_t getParentAsELItemPtrType() const { return 0; }
    virtual bool validate(QVariantMap& errors) { return true; }
    virtual bool isMergeCandidate(QVariantMap& errors) { return true; }
    virtual EdListItemPtr copyForEditWithController(std::weak_ptr<EdListItemEditController> controller) {
        return nullptr;
    }
    virtual bool isNameMergeable() const;
    virtual bool mergeWithItem(qint16 itemID, EdListConnection* connection);
    virtual void edit();

    // ---- Keys
    // The keys windows bind to, and the keys a derived key depends on.
    static const QStringList& declaredKeys();
    static QStringList keyPathsForValuesAffectingValueForKey(const QString& key);
    // The value of a key: the kind's reader first, then the entry's own keys; an unknown key is logged
    // and has no value. Entries are EdListItemPtr values, sets lists of them.
    QVariant valueForKey(const QString& key) const;

private:
    // The kind of name the custom fields are chosen by: employee 3, vendor 2, customer 1, else 0.
    int16_t customFieldKind() const;
    std::vector<EdListItemPtr> descendantEntries() const;

    ProxyClass m_class;
    int16_t m_listId;
    qint16 m_itemID;
    store::ObjectId m_objectID;
    std::optional<EdListItemRecord> m_record;
    std::unique_ptr<EdListItemHdrType> m_element;
    bool m_isDirty = false;
    bool m_wasActive = false;
    bool m_recomposeAddrBlob = false;
    bool m_recomposeShipToBlob = false;
    std::weak_ptr<EdListItemEditController> m_editController;
    QSet<EdListItem*> m_descendants;
};

// manualSortIndex of many entries: each list of siblings in the user's order is indexed once, when first
// needed, not searched again for every entry. Holds no entries; valid while the order does not change.
class ManualSortIndexer {
public:
    // `entries`: about how many will be asked; a few among many index only their own sibling lists.
    explicit ManualSortIndexer(size_t entries = 0);
    ~ManualSortIndexer();
    int32_t operator()(const EdListItem& entry);

private:
    struct Rows;
    std::unique_ptr<Rows> m_rows;
};

} // namespace objects

Q_DECLARE_METATYPE(objects::EdListItemPtr)
