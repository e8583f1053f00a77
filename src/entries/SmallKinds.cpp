#include "entries/SmallKinds.h"

#include "core/base/AppServices.h"
#include "entries/EdListEditForm.h"
#include "entries/TFItem.h"
#include "lists/engine/EdList.h"
#include "objects/ObjectsMgr.h"
#include "objects/TransactionTargetManager.h"
#include "records/ListRecords.h"
#include "records/RecordEntity.h"

#include <algorithm>

namespace entries {

namespace {

using objects::EdListItem;
using objects::EdListItemPtr;
using objects::ProxyClass;

constexpr int16_t kSalesTaxItem = 10;
constexpr int16_t kSalesTaxGroup = 11;
constexpr int16_t kEnterAutomatically = 2;

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

// The entry's record of the kind: its own copy, else the list's element; null for another kind.
template <class Record>
const Record* recordOf(const EdListItem& entry) {
    if (const auto* own = dynamic_cast<const Record*>(entry.getEdListItemPtr()))
        return own;
    EdListType* list = entry.itemID() > 0 ? entry.getEdList() : nullptr;
    return list ? dynamic_cast<const Record*>(list->GetElement(entry.itemID())) : nullptr;
}

std::vector<EdListItemPtr> byManualOrder(ProxyClass cls,
                                         const std::function<bool(const EdListItemPtr&)>& keep) {
    std::vector<EdListItemPtr> out;
    objects::ObjectsMgr* mgr = objects::CurrentObjectsMgr();
    const QHash<qint16, EdListItemPtr>* set = mgr ? mgr->setForClass(cls) : nullptr;
    if (!set)
        return out;
    for (const EdListItemPtr& e : *set)
        if (e && (!keep || keep(e)))
            out.push_back(e);
    objects::ManualSortIndexer index(out.size());
    std::vector<std::pair<int32_t, EdListItemPtr>> keyed;
    keyed.reserve(out.size());
    for (const EdListItemPtr& e : out)
        keyed.emplace_back(index(*e), e);
    // Ties (none in a consistent list) by record number, so the order never depends on the hash.
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second->itemID() < b.second->itemID();
    });
    out.clear();
    for (auto& [order, e] : keyed)
        out.push_back(std::move(e));
    return out;
}

QVariant decimalOf(const BalType& b) {
    return QVariant::fromValue(RecordEntity::ToStoreDecimal(b.asNSDecimalNumber()));
}

std::optional<QVariant> termKey(const EdListItem& entry, const QString& key) {
    const Term* t = recordOf<Term>(entry);
    const auto number = [t](int16_t Term::*field) { return QVariant(int(t ? t->*field : 0)); };
    if (key == u"dueDays")
        return number(&Term::dueDays);
    if (key == u"discountPercent")
        return number(&Term::discPerc);
    if (key == u"discountDays")
        return number(&Term::discDays);
    if (key == u"termsType")
        return number(&Term::termsType);
    if (key == u"minDays")
        return number(&Term::minDays);
    return std::nullopt;
}

std::optional<QVariant> todoKey(const EdListItem& entry, const QString& key) {
    const ToDo* t = recordOf<ToDo>(entry);
    if (key == u"text")
        return t ? t->toDoText : QString();
    if (key == u"date")
        return t && t->remindDate.isValid() ? QVariant(t->remindDate) : QVariant();
    if (key == u"done")
        return t && t->isDone;
    return std::nullopt;
}

std::optional<QVariant> memReportKey(const EdListItem& entry, const QString& key) {
    if (key != u"isDeleted")
        return std::nullopt;
    const MemRptDisk* r = recordOf<MemRptDisk>(entry);
    return r && r->deleted;
}

std::optional<QVariant> memTransKey(const EdListItem& entry, const QString& key) {
    // A handle for this read only: the caller holds the entry.
    const TFMemorizedTransaction m(EdListItemPtr(EdListItemPtr{}, const_cast<EdListItem*>(&entry)));
    if (key == u"isGroup")
        return m.isGroup();
    if (key == u"type")
        return m.type();
    if (key == u"baseView")
        return m.baseView();
    if (key == u"sourceAccount") {
        objects::ObjectsMgr* mgr = objects::CurrentObjectsMgr();
        const EdListItemPtr account = mgr && m.sourceAccount() > 0
                                          ? mgr->lookupObjectOfClass(ProxyClass::TFAccount, m.sourceAccount())
                                          : nullptr;
        return account ? QVariant::fromValue(account) : QVariant();
    }
    if (key == u"frequency")
        return m.frequency();
    if (key == u"frequencyStr") {
        const std::optional<QString> text = m.frequencyStr();
        return text ? QVariant(*text) : QVariant();
    }
    if (key == u"enterType")
        return m.enterType();
    if (key == u"automatic")
        return m.automatic();
    if (key == u"nextDate") {
        const std::optional<QDateTime> date = m.nextDate();
        return date ? QVariant(*date) : QVariant();
    }
    if (key == u"amount") {
        const std::optional<BalType> amount = m.amount();
        return amount ? decimalOf(*amount) : QVariant();
    }
    return std::nullopt;
}

} // namespace

std::vector<EdListItemPtr> OrderedPaymentTerms() {
    return byManualOrder(ProxyClass::PaymentTerm, {});
}

std::vector<EdListItemPtr> OrderedTaxItems() {
    return byManualOrder(ProxyClass::TFItem, [](const EdListItemPtr& e) {
        const int16_t type = TFItem(e).itemType();
        return type == kSalesTaxItem || type == kSalesTaxGroup;
    });
}

// ---- Memorized transactions
// ---------------------------------------------------------------------------------

const MTrans* TFMemorizedTransaction::memTransItemPtr() const {
    return m_entry ? recordOf<MTrans>(*m_entry) : nullptr;
}

std::optional<TFMemorizedTransaction> TFMemorizedTransaction::group() const {
    const qint16 parent = m_entry ? m_entry->parentItemID() : 0;
    objects::ObjectsMgr* mgr = parent > 0 ? objects::CurrentObjectsMgr() : nullptr;
    EdListItemPtr up = mgr ? mgr->lookupObjectOfClass(ProxyClass::TFMemorizedTransaction, parent) : nullptr;
    if (!up || up.get() == m_entry.get())
        return std::nullopt;
    return TFMemorizedTransaction(std::move(up));
}

bool TFMemorizedTransaction::isGroup() const {
    const MTrans* m = memTransItemPtr();
    return m && m->isGroup;
}

QString TFMemorizedTransaction::type() const {
    if (isGroup())
        return loc("Group");
    return objects::TransactionTargetProxy::typeNameForType(quint32(baseView()));
}

int32_t TFMemorizedTransaction::baseView() const {
    const MTrans* m = memTransItemPtr();
    return m ? m->tView : 0;
}

int16_t TFMemorizedTransaction::sourceAccount() const {
    const MTrans* m = memTransItemPtr();
    return m && !m->isGroup ? m->sourceAccnt : 0;
}

int32_t TFMemorizedTransaction::frequency() const {
    if (const std::optional<TFMemorizedTransaction> g = group())
        return g->frequency();
    const MTrans* m = memTransItemPtr();
    return m ? m->freq : 0;
}

std::optional<QString> TFMemorizedTransaction::frequencyStr() const {
    return MemorizedFrequencyText(frequency());
}

int32_t TFMemorizedTransaction::enterType() const {
    const MTrans* m = memTransItemPtr();
    return m ? m->enterType : 0;
}

bool TFMemorizedTransaction::automatic() const {
    if (const std::optional<TFMemorizedTransaction> g = group())
        return g->automatic();
    return enterType() == kEnterAutomatically;
}

std::optional<QDateTime> TFMemorizedTransaction::nextDate() const {
    if (const std::optional<TFMemorizedTransaction> g = group())
        return g->nextDate();
    const MTrans* m = memTransItemPtr();
    if (!m || !m->nextDate.isValid() || m->nextDate.toUTC().date().year() == 0 || frequency() == 0)
        return std::nullopt;
    return m->nextDate;
}

std::optional<BalType> TFMemorizedTransaction::amount() const {
    const MTrans* m = memTransItemPtr();
    if (!m || m->isGroup || !m->amount)
        return std::nullopt;
    return m->amount->bal();
}

std::optional<QString> MemorizedFrequencyText(int32_t frequency) {
    static const char* const texts[] = {
        "Never",   "Daily",     "Weekly",       "Every two weeks", "Twice a month", "Every four weeks",
        "Monthly", "Quarterly", "Twice a year", "Annually"};
    if (frequency >= 0 && frequency < int32_t(std::size(texts)))
        return loc(texts[frequency]);
    if (frequency == 15)
        return loc("Once");
    return std::nullopt;
}

std::vector<EdListItemPtr> ArrangeMemorizedTransactions(const std::vector<store::ObjectId>& objects) {
    std::vector<EdListItemPtr> out;
    objects::ObjectsMgr* mgr = objects::CurrentObjectsMgr();
    const QHash<qint16, EdListItemPtr>* set =
        mgr ? mgr->setForClass(ProxyClass::TFMemorizedTransaction) : nullptr;
    if (!set)
        return out;
    QHash<store::ObjectId, EdListItemPtr> byObject;
    byObject.reserve(set->size());
    for (const EdListItemPtr& e : *set)
        if (e && !e->managedObjectID().isNull() && !byObject.contains(e->managedObjectID()))
            byObject.insert(e->managedObjectID(), e);
    for (const store::ObjectId& id : objects)
        if (EdListItemPtr e = byObject.value(id))
            out.push_back(std::move(e));
    return out;
}

std::unique_ptr<PayMeth> MakeCopyOfPayMethListItem(const EdListItem& entry) {
    if (const PayMeth* p = recordOf<PayMeth>(entry))
        return std::make_unique<PayMeth>(*p);
    return std::make_unique<PayMeth>();
}

namespace {

// Customer types, vendor types, job types and terms are edited in the list engine's own windows.
void editInList(EdListItem& entry) {
    if (EdListType* list = entry.getEdList(); list && entry.itemID() > 0)
        EdListDoEdit(list, 0, entry.itemID(), 0, nullptr, nullptr, false);
}

} // namespace

void SmallKindsInstall() {
    for (ProxyClass cls :
         {ProxyClass::CustomerType, ProxyClass::VendorType, ProxyClass::JobType, ProxyClass::PaymentTerm})
        objects::SetKindEditor(cls, &editInList);
    objects::SetKindEditor(ProxyClass::JobType, [](EdListItem&) {});
    objects::SetKindKeyReader(ProxyClass::PaymentTerm, &termKey);
    objects::SetKindKeyReader(ProxyClass::TFTodo, &todoKey);
    objects::SetKindKeyReader(ProxyClass::TFMemorizedReport, &memReportKey);
    objects::SetKindKeyReader(ProxyClass::TFMemorizedTransaction, &memTransKey);
}

} // namespace entries
