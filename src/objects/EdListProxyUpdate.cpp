#include "objects/EdListProxyUpdate.h"

#include "store/Store.h"

#include <algorithm>

namespace objects {

namespace {

const QString kSubLevel = QStringLiteral("subLevel");

bool isHierarchical(const store::EntityDesc& e) {
    const auto* p = e.property(kSubLevel);
    return p && p->isAttribute();
}

bool isSpecial(const store::Object& o) {
    return o.value(u"recNum").toInt() == kSpecialRecNum;
}

void byLevel(std::vector<store::ObjectPtr>& v, bool descending) {
    std::stable_sort(v.begin(), v.end(), [descending](const store::ObjectPtr& a, const store::ObjectPtr& b) {
        const int la = a->value(kSubLevel).toInt(), lb = b->value(kSubLevel).toInt();
        return descending ? la > lb : la < lb;
    });
}

} // namespace

std::optional<ProxyClass> proxyClassNamed(const QString& name) {
    static const QHash<QString, ProxyClass> classes = [] {
        QHash<QString, ProxyClass> h;
        h.insert("TFAccount", ProxyClass::TFAccount);
        h.insert("TFName", ProxyClass::TFName);
        h.insert("Customer", ProxyClass::Customer);
        h.insert("Vendor", ProxyClass::Vendor);
        h.insert("TFEmployee", ProxyClass::TFEmployee);
        h.insert("TFPayee", ProxyClass::TFPayee);
        h.insert("TFItem", ProxyClass::TFItem);
        h.insert("TFClass", ProxyClass::TFClass);
        h.insert("PaymentTerm", ProxyClass::PaymentTerm);
        h.insert("ShippingMethod", ProxyClass::ShippingMethod);
        h.insert("CustomerType", ProxyClass::CustomerType);
        h.insert("VendorType", ProxyClass::VendorType);
        h.insert("CustomerMessage", ProxyClass::CustomerMessage);
        h.insert("TFPaymentMethod", ProxyClass::TFPaymentMethod);
        h.insert("TFMemorizedTransaction", ProxyClass::TFMemorizedTransaction);
        h.insert("TFMemorizedReport", ProxyClass::TFMemorizedReport);
        h.insert("TFTodo", ProxyClass::TFTodo);
        h.insert("JobType", ProxyClass::JobType);
        h.insert("TFVehicle", ProxyClass::TFVehicle);
        return h;
    }();
    const auto it = classes.constFind(name);
    return it == classes.cend() ? std::nullopt : std::optional<ProxyClass>(it.value());
}

bool isEdListEntity(const store::EntityDesc& entity) {
    return proxyClassNamed(entity.userInfo.value(QStringLiteral("objClass")).toString()).has_value();
}

EdListChanges collectEdListChanges(const store::SaveNotice& notice, store::Context& main) {
    EdListChanges out;
    std::vector<store::ObjectPtr> hierInserted, hierDeleted;
    const store::Model& model = main.store().model();
    auto entityOf = [&](const store::ObjectId& id) { return model.entityByNumber(id.entity); };

    for (const auto& saved : notice.inserted) {
        const auto* e = entityOf(saved.id);
        if (!e || !isEdListEntity(*e))
            continue;
        auto o = main.objectWithId(saved.id);
        if (!o || isSpecial(*o))
            continue;
        (isHierarchical(*e) ? hierInserted : out.inserted).push_back(o);
    }
    for (const auto& saved : notice.updated) {
        const auto* e = entityOf(saved.id);
        if (!e || !isEdListEntity(*e))
            continue;
        auto o = main.objectWithId(saved.id);
        if (o && !isSpecial(*o))
            out.updated.push_back(o);
    }
    for (const auto& saved : notice.deleted) {
        const auto* e = entityOf(saved.id);
        if (!e || !isEdListEntity(*e) || !saved.object)
            continue;
        (isHierarchical(*e) ? hierDeleted : out.deleted).push_back(saved.object);
    }
    // Children leave before their parents; parents arrive before their children.
    byLevel(hierDeleted, true);
    byLevel(hierInserted, false);
    out.deleted.insert(out.deleted.end(), hierDeleted.begin(), hierDeleted.end());
    out.inserted.insert(out.inserted.end(), hierInserted.begin(), hierInserted.end());
    return out;
}

} // namespace objects
