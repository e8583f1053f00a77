/*
 * Opens the list windows of the current company and saves and restores them with the desktop. The
 * Show functions look for a window that is already open and hand it, with a lambda that can make a
 * new one, to ShowListWindow, which decides between refusing, reusing and making.
 * RegisterMoreListWindows connects these functions to the list engine's openers and must run
 * before the engine can open these lists or a saved desktop can bring them back. Saving turns a
 * window into a class name and restoring turns that name back into a Show function, both through
 * the table in storedKinds.
 */
#include "centers/listwindows/ui/ListWindowOpeners.h"

#include "app/document/MenuCommands.h"
#include "app/document/SavedDesktop.h"
#include "centers/listwindows/ListWindowCompany.h"
#include "centers/listwindows/ui/ItemListWindow.h"
#include "centers/listwindows/ui/MemTxListWindow.h"
#include "centers/listwindows/ui/NameListWindows.h"
#include "centers/listwindows/ui/POListWindow.h"
#include "centers/listwindows/ui/ToDoListWindow.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "core/base/StoredArchive.h"
#include "entries/ChartOfAccounts.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListServices.h"
#include "lists/engine/EdListTypes.h"
#include "purchases/ItemAdjForm.h"
#include "users/UsersMgr.h"

#include <QCborMap>
#include <QCborValue>

namespace centers {

namespace {

TFCompanyFileDoc* currentDoc() {
    return TFCompanyFileDoc::currentCompanyDoc();
}

// The name lists share one controller class, so the type alone can't tell them apart; the kind
// picks the right window. Without it, asking for employees could bring up the other names.
NameListWindowController* openNameWindow(NameListKind kind) {
    return FindListWindow<NameListWindowController>(
        currentDoc(), [kind](const NameListWindowController& w) { return w.kind() == kind; });
}

// Every kind goes in under kNamesListID, so the access check is the same for all of them. build()
// can't move into the base constructor because it needs the subclass's makeLogic, so it is called
// on the finished object, and finishBuild() follows it.
ListWindowController* showNameWindow(NameListKind kind) {
    return ShowListWindow(kNamesListID, openNameWindow(kind), [kind] {
        auto* made = new NameListWindowController(kind);
        made->build();
        made->finishBuild();
        return made;
    });
}

// The stored commands by window class.
struct StoredKind {
    // This text is written into saved desktops and is the key the command is registered under;
    // changing it would leave earlier archives without a match.
    const char* className;
    ListDisplayWindowStoredCommand::Show show;
};

// One table serves saving, registering and decoding. A new kind of list window needs a row here
// and a branch in storedClassOf with exactly the same text.
const std::vector<StoredKind>& storedKinds() {
    static const std::vector<StoredKind> kinds = {
        {"ItemListDisplayWindowStoredCommand", &ShowItemList},
        {"NameListDisplayWindowStoredCommand", &ShowNameList},
        {"EmployeeListDisplayWindowStoredCommand", &ShowEmployeeList},
        {"OtherNamesListDisplayWindowStoredCommand", &ShowOtherNamesList},
        {"ToDoListDisplayWindowStoredCommand", &ShowToDoList},
        {"MemorizedTransactionListDisplayWindowStoredCommand", &ShowMemorizedTransactionList},
    };
    return kinds;
}

// Gives nullptr for a controller of another class, and the desktop save then passes that window
// over.
const char* storedClassOf(const ListWindowController& w) {
    if (dynamic_cast<const ItemListWindowController*>(&w))
        return "ItemListDisplayWindowStoredCommand";
    if (dynamic_cast<const ToDoListWindowController*>(&w))
        return "ToDoListDisplayWindowStoredCommand";
    if (dynamic_cast<const MemTxListWindowController*>(&w))
        return "MemorizedTransactionListDisplayWindowStoredCommand";
    if (const auto* n = dynamic_cast<const NameListWindowController*>(&w)) {
        switch (n->kind()) {
        case NameListKind::Employees:
            return "EmployeeListDisplayWindowStoredCommand";
        case NameListKind::OtherNames:
            return "OtherNamesListDisplayWindowStoredCommand";
        case NameListKind::Names:
            return "NameListDisplayWindowStoredCommand";
        }
    }
    return nullptr;
}

// Use hands the entry to the window behind the list through the list engine's window services.
class WindowBehindUse : public ListUseService {
public:
    // The services are read at each call, so a handler set after registration is still found; with
    // none set there is no window behind.
    QObject* windowBehind(QObject* listWindow) override {
        const auto& behind = EdListServices().windowBehind;
        return behind ? behind(listWindow) : nullptr;
    }
    // The window comes to the front before the paste. Each step is optional and is skipped when
    // its handler is unset.
    void pasteInto(QObject* window) override {
        if (const auto& front = EdListServices().bringToFront)
            front(window);
        if (const auto& paste = EdListServices().paste)
            paste(window);
    }
};

} // namespace

// Returns nullptr when no company is open, the list type is unknown or the user has no access. The
// access check stands before the reuse of an open window, so a user without access isn't shown one
// that is already there either.
ListWindowController* ShowListWindow(int16_t listId, ListWindowController* open,
                                     const std::function<ListWindowController*()>& make) {
    if (!currentDoc() || !EdListTypeToList(listId))
        return nullptr;
    if (!UsersMgr::sharedInstance().userHasAccessToEdlist(listId)) {
        entries::chart::showValidationError();
        return nullptr;
    }
    if (open) {
        open->showWindow();
        return open;
    }
    // Only a newly made window gets this far, so a reused one is not set up or noted a second
    // time.
    ListWindowController* made = make();
    made->setReleasedWhenClosed(true);
    made->showWindow();
    NoteOpenedController(made);
    return made;
}

// The archive holds nothing but the class name, so a restored window comes back as its Show
// function opens it, without the earlier selection.
QByteArray ListDisplayWindowStoredCommand::encodeWithCoder() const {
    QCborMap archive;
    archive.insert(QStringLiteral("$class"), m_className);
    return archive.toCborValue().toCbor();
}

// An employee window, for example, gives "EmployeeListDisplayWindowStoredCommand", which matches
// the third row and yields a command that calls ShowEmployeeList.
std::unique_ptr<ListDisplayWindowStoredCommand>
StoredCommandForListWindow(const ListWindowController& window) {
    const char* cls = storedClassOf(window);
    if (!cls)
        return nullptr;
    // The text is compared, not the pointers, since equal literals in two places need not share an
    // address.
    for (const StoredKind& k : storedKinds())
        if (qstrcmp(k.className, cls) == 0)
            return std::make_unique<ListDisplayWindowStoredCommand>(QString::fromLatin1(cls), k.show);
    return nullptr;
}

ListWindowController* ShowItemList() {
    return ShowListWindow(kItemsListID, FindListWindow<ItemListWindowController>(currentDoc()), [] {
        auto* made = new ItemListWindowController;
        made->build();
        made->finishBuild();
        return made;
    });
}

// An itemID of 0 or less opens the list and leaves the selection alone. When the opening is
// refused the cast of nullptr stays nullptr, and so does the result.
ListWindowController* ShowItemsListWithSelection(qint16 itemID) {
    auto* w = dynamic_cast<ItemListWindowController*>(ShowItemList());
    if (w && itemID > 0)
        w->selectItem(itemID);
    return w;
}

ListWindowController* ShowNameList() {
    return showNameWindow(NameListKind::Names);
}

ListWindowController* ShowEmployeeList() {
    return showNameWindow(NameListKind::Employees);
}

ListWindowController* ShowEmployeeListWithSelection(qint16 itemID) {
    auto* w = dynamic_cast<NameListWindowController*>(ShowEmployeeList());
    if (w && itemID > 0)
        w->selectName(itemID);
    return w;
}

ListWindowController* ShowOtherNamesList() {
    return showNameWindow(NameListKind::OtherNames);
}

ListWindowController* ShowOtherNamesListWithSelection(qint16 itemID) {
    auto* w = dynamic_cast<NameListWindowController*>(ShowOtherNamesList());
    if (w && itemID > 0)
        w->selectName(itemID);
    return w;
}

ListWindowController* ShowToDoList() {
    return ShowListWindow(kToDoListID, FindListWindow<ToDoListWindowController>(currentDoc()), [] {
        auto* made = new ToDoListWindowController;
        made->build();
        return made;
    });
}

ListWindowController* ShowMemorizedTransactionList() {
    return ShowListWindow(kMemTransListID, FindListWindow<MemTxListWindowController>(currentDoc()), [] {
        auto* made = new MemTxListWindowController;
        made->build();
        return made;
    });
}

void RegisterMoreListWindows() {
    static bool registered = false;
    if (registered)
        return;
    // Set before the work starts, so a second call adds no second observer, which would save each
    // window twice.
    registered = true;
    // Static because the services keep its address after this function returns.
    static WindowBehindUse use;
    RegisteredListWindowServices().use = &use;
    PurchaseOrderListWindowController::install();
    SetAdjustPricesHook([](int16_t type, QObject*) { DoAdjustPrices(type); });
    // The engine's openers answer with a bool: false means ShowListWindow refused.
    EdListRegisterWindowOpener(kItemsListID, [](int16_t) { return ShowItemList() != nullptr; });
    EdListRegisterWindowOpener(kToDoListID, [](int16_t) { return ShowToDoList() != nullptr; });
    EdListRegisterWindowOpener(kMemTransListID,
                               [](int16_t) { return ShowMemorizedTransactionList() != nullptr; });
    // Views 1 and 2 (customers, vendors) belong to their centers.
    for (NameListKind kind : {NameListKind::Names, NameListKind::Employees, NameListKind::OtherNames})
        EdListRegisterViewWindowOpener(kNamesListID, int16_t(kind),
                                       [kind](int16_t, int16_t) { return showNameWindow(kind) != nullptr; });
    // The decoder captures nothing and finds its row from the class named in the archive, so the
    // same code serves every registered name; an unknown name gives nullptr.
    for (const StoredKind& k : storedKinds())
        RegisterStoredCommandClass(QString::fromLatin1(k.className),
                                   [](const QByteArray& archive) -> std::unique_ptr<StoredCommand> {
                                       const QString cls = StoredArchiveClass(archive);
                                       for (const StoredKind& s : storedKinds())
                                           if (cls == QLatin1String(s.className))
                                               return std::make_unique<ListDisplayWindowStoredCommand>(
                                                   cls, s.show);
                                       return nullptr;
                                   });
    NotificationCenter::defaultCenter().addObserver(NOTIFY_SAVEDESKTOP, [](const TFNotice&) {
        // Looked up when the notice arrives, so the windows saved are those of the company open at
        // that moment.
        TFCompanyFileDoc* doc = currentDoc();
        if (!doc)
            return;
        for (WindowControllerInfo* c : doc->windowControllers())
            if (auto* w = dynamic_cast<ListWindowController*>(c); w && !w->isClosed())
                if (auto command = StoredCommandForListWindow(*w))
                    SaveWindowRestoreInfoWithStoredCommand(w->widget(), *command);
    });
}

} // namespace centers
