/*
 * Builds one company on the first request and hands out the same pair of raw pointers from then
 * on. The store is opened and its document made current before the object manager and the lists
 * are built on it. A failed open or list load traps at once, so no target runs on a half-made
 * company.
 */
#include "FuzzCompany.h"

#include "FuzzSupport.h"

#include "app/document/CompanyDocObjects.h"
#include "app/document/TFCompanyFileDoc.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListDocument.h"
#include "lists/kinds/ListKindHooks.h"
#include "lists/engine/EdListStore.h"
#include "transactions/engine/ListServices.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransView.h"
#include "users/UsersMgr.h"

#include <QString>

#include <memory>

namespace fuzz {

namespace {

// Moving this leaves the view's pointers good, since a moved unique_ptr keeps its object in place.
// Members are destroyed in reverse order, so the lists go before the document they were built on.
struct Owned {
    std::unique_ptr<TFCompanyFileDoc> doc;
    std::unique_ptr<EdListCompanyStore> lists;
    ScratchCompany view;
};

Owned make() {
    Owned made;
    EdListInitMod();
    TransioInitMod();
    TEditInitMod();
    InstallCompanyListServices();
    UsersMgr::sharedInstance().setCurrentUser(UsersMgr::sharedInstance().phantomUser());
    const QString folder = QString::fromUtf8(ScratchFolder());
    made.doc = std::make_unique<TFCompanyFileDoc>();
    store::Error error;
    if (!made.doc->configurePersistentStoreCoordinatorForURL(folder + QStringLiteral("/Scratch.tf2012"),
                                                             &error))
        __builtin_trap();
    TFCompanyFileDoc::setCurrentDoc(made.doc.get());
    made.doc->buildRecNumSetsUsingConnection(made.doc->connection(), nullptr);
    // The object manager brings the lists up to date when the store saves.
    objects::MakeMainObjectsMgr(*made.doc, folder);
    made.lists = std::make_unique<EdListCompanyStore>(*made.doc);
    EdListSetCurrentStore(made.lists.get());
    if (!MakeEdListsForDocument(made.lists.get()))
        __builtin_trap();
    made.view = {made.doc.get(), made.lists.get()};
    return made;
}

} // namespace

// Every input of a process shares this company, so one may find what an earlier one stored.
const ScratchCompany& ScratchCompanyOnce() {
    static const Owned company = make();
    return company.view;
}

} // namespace fuzz
