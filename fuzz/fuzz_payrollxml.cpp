// Feeds arbitrary bytes to the payroll bridge as a request set the payroll service sends: the element
// tree's parse on its own, then the whole run (parse, execution against a scratch company made once, the
// response document). A text that does not parse whole leaves no tree and executes nothing; one that runs
// always gives a response document. Nothing is read out of bounds and no transaction is stored half (the
// recording's own guard would refuse it).

#include "FuzzSupport.h"

#include "app/CompanyDocObjects.h"
#include "app/TFCompanyFileDoc.h"
#include "lists/EdListCompanyStore.h"
#include "lists/EdListDocument.h"
#include "lists/EdListStore.h"
#include "sdk/PayrollRequestFile.h"
#include "sdk/PayrollXML.h"
#include "transactions/ListServices.h"
#include "transactions/TransIO.h"
#include "transactions/TransView.h"
#include "users/UsersMgr.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace {

struct Scratch {
    std::unique_ptr<TFCompanyFileDoc> doc;
    std::unique_ptr<EdListCompanyStore> lists;
};

Scratch& scratch() {
    static Scratch s = [] {
        Scratch made;
        EdListInitMod();
        TransioInitMod();
        TEditInitMod();
        InstallCompanyListServices();
        UsersMgr::sharedInstance().setCurrentUser(UsersMgr::sharedInstance().phantomUser());
        const QString path = QString::fromUtf8(fuzz::ScratchFolder()) + QStringLiteral("/Scratch.tf2012");
        made.doc = std::make_unique<TFCompanyFileDoc>();
        store::Error error;
        if (!made.doc->configurePersistentStoreCoordinatorForURL(path, &error))
            __builtin_trap();
        TFCompanyFileDoc::setCurrentDoc(made.doc.get());
        made.doc->buildRecNumSetsUsingConnection(made.doc->connection(), nullptr);
        objects::MakeMainObjectsMgr(*made.doc, QString::fromUtf8(fuzz::ScratchFolder()));
        made.lists = std::make_unique<EdListCompanyStore>(*made.doc);
        EdListSetCurrentStore(made.lists.get());
        if (!MakeEdListsForDocument(made.lists.get()))
            __builtin_trap();
        return made;
    }();
    return s;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::InitialiseOnce();
    (void)scratch();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        payrollxml::TFXMLImporter importer(bytes);
        const bool parsed = importer.parse();
        if (parsed != importer.parseErrorHappened().isEmpty())
            __builtin_trap();
        if (!parsed && (importer.rootElement() || importer.currentMessage()))
            __builtin_trap(); // a refused text leaves nothing to execute
        if (const payrollxml::TFXMLElement* root = importer.rootElement()) {
            QString out;
            root->makeExecutionOutput(out);
        }
    }
    const payrollxml::RequestRun run = payrollxml::ExecuteRequestText(bytes);
    if (run.executed && (!run.parseError.isEmpty() || run.response.isEmpty()))
        __builtin_trap();
    return 0;
}
