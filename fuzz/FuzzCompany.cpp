#include "FuzzCompany.h"

#include "FuzzSupport.h"

#include "app/CompanyDocObjects.h"
#include "app/TFCompanyFileDoc.h"
#include "lists/EdListCompanyStore.h"
#include "lists/EdListDocument.h"
#include "lists/EdListStore.h"
#include "transactions/ListServices.h"
#include "transactions/TransIO.h"
#include "transactions/TransView.h"
#include "users/UsersMgr.h"

#include <QString>

#include <memory>

namespace fuzz {

namespace {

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

const ScratchCompany& ScratchCompanyOnce() {
    static const Owned company = make();
    return company.view;
}

} // namespace fuzz
