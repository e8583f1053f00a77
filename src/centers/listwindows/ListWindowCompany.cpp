/*
 * Builds the context through which a list window reaches the open company. The functions it hands
 * out ask for the current object manager on every call and treat a missing one as an empty list,
 * so they follow the manager as it changes. The company's UUID and the services are copied once,
 * when the context is made.
 */
#include "centers/listwindows/ListWindowCompany.h"

#include "app/document/TFCompanyFileDoc.h"
#include "lists/engine/EdListSearch.h"
#include "objects/ObjectsMgr.h"
#include "users/UsersMgr.h"

namespace centers {

ListWindowServices& RegisteredListWindowServices() {
    static ListWindowServices services;
    return services;
}

QString ListNameComparison() {
    // The static initializer registers the comparison on the first call and not again. A saved
    // sort order that names it can be read back only once the store knows that name.
    static const QString name = [] {
        const QString n = QStringLiteral("listName");
        store::registerCollation(
            n, [](const QString& a, const QString& b) { return EdListNameCompare(a, b, 0); });
        return n;
    }();
    return name;
}

ListWindowContext MakeListWindowContext(objects::ProxyClass cls, ListWindowEngine* engine) {
    ListWindowContext c;
    if (TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc())
        c.companyUUID = doc->companyUUID();
    c.entries = [cls] {
        std::vector<EdListItemPtr> out;
        objects::ObjectsMgr* mgr = objects::CurrentObjectsMgr();
        const QHash<qint16, EdListItemPtr>* set = mgr ? mgr->setForClass(cls) : nullptr;
        if (!set)
            return out;
        out.reserve(size_t(set->size()));
        // New entries (-1) and probes (0) are not listed.
        for (const EdListItemPtr& e : *set)
            if (e && e->itemID() > 0)
                out.push_back(e);
        return out;
    };
    c.lookup = [cls](qint16 itemID) -> EdListItemPtr {
        objects::ObjectsMgr* mgr = objects::CurrentObjectsMgr();
        const QHash<qint16, EdListItemPtr>* set = mgr ? mgr->setForClass(cls) : nullptr;
        return set && itemID > 0 ? set->value(itemID) : nullptr;
    };
    // A parent ID of 0 or less marks a top-level entry. A parent that is not in the class's set
    // also gives null, which ends a walk up the tree.
    c.parentOf = [cls](const EdListItem& e) -> EdListItemPtr {
        const qint16 parent = e.parentItemID();
        if (parent <= 0)
            return nullptr;
        objects::ObjectsMgr* mgr = objects::CurrentObjectsMgr();
        const QHash<qint16, EdListItemPtr>* set = mgr ? mgr->setForClass(cls) : nullptr;
        return set ? set->value(parent) : nullptr;
    };
    // The right is asked for the record and its kind: accounts and memorized transactions have
    // kinds of their own, and all other classes share Other.
    c.mayUse = [cls](const EdListItem& e) {
        AccessSubject subject;
        subject.kind = cls == objects::ProxyClass::TFAccount ? AccessSubject::Kind::Account
                       : cls == objects::ProxyClass::TFMemorizedTransaction
                           ? AccessSubject::Kind::MemorizedTransaction
                           : AccessSubject::Kind::Other;
        subject.recNum = e.itemID();
        return UsersMgr::sharedInstance().userCanPerformAction(QString::fromLatin1(kUseItem), subject);
    };
    c.engine = engine;
    c.services = RegisteredListWindowServices();
    return c;
}

} // namespace centers
