/*
 * Runs several short lists through one window class, with a SimpleListKind supplying the list id,
 * layout, column heading and stored command class that tell them apart. Openers and stored
 * commands both end in ShowSimpleList, which brings the document's window for that list forward or
 * builds a new one. An encoded command holds just its class name, from which initWithCoder finds
 * the kind again. RegisterSimpleListWindows connects these routes and the recording of open
 * windows when the desktop is saved.
 */
#include "centers/listwindows/ui/SimpleListWindows.h"

#include "app/document/MenuCommands.h"
#include "app/document/SavedDesktop.h"
#include "app/document/TFCompanyFileDoc.h"
#include "core/base/AppServices.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "core/base/StoredArchive.h"
#include "entries/ChartOfAccounts.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListServices.h"
#include "users/UsersMgr.h"

#include <QCborMap>
#include <QCborValue>

namespace centers {

// The kind is kept by reference, so it must outlive the window; a temporary one would leave m_kind
// dangling.
SimpleListWindowController::SimpleListWindowController(const SimpleListKind& kind,
                                                       std::unique_ptr<ListWindowEngine> engine)
    : ListWindowController(kind.listId, kind.entryClass, QString::fromLatin1(kind.layout), std::move(engine)),
      m_kind(kind) {}

std::unique_ptr<ListWindowLogic> SimpleListWindowController::makeLogic(ListWindowContext context,
                                                                       ListWindowView& view) {
    return MakeSimpleListLogic(m_kind, std::move(context), view);
}

std::vector<ListColumn> SimpleListWindowController::columns() const {
    return {{AppServices::localizedString(QString::fromLatin1(m_kind.column)), QString()}};
}

SimpleListWindowController* ShowSimpleList(TFCompanyFileDoc* doc, int16_t listId) {
    const SimpleListKind* kind = SimpleListKindFor(listId);
    // A list that is not loaded (the job types while their kind is missing) has no window.
    if (!doc || !kind || !EdListTypeToList(listId))
        return nullptr;
    // Comes after the silent checks, so the alert appears only for a list that exists and is
    // loaded but is closed to this user.
    if (!UsersMgr::sharedInstance().userHasAccessToEdlist(listId)) {
        entries::chart::showValidationError();
        return nullptr;
    }
    for (WindowControllerInfo* c : doc->windowControllers()) {
        // All short lists share this class, so the cast alone is not enough: without the id test,
        // asking for terms could bring the classes window forward.
        if (auto* mine = dynamic_cast<SimpleListWindowController*>(c);
            mine && mine->kind().listId == listId) {
            mine->showWindow();
            return mine;
        }
    }
    // build runs after construction, when the overrides of makeLogic and columns are in force.
    // Nothing here deletes the window; it is set to be released on closing, before it is first
    // shown.
    auto* made = new SimpleListWindowController(*kind);
    made->build();
    made->setReleasedWhenClosed(true);
    made->showWindow();
    NoteOpenedController(made);
    return made;
}

SimpleListWindowController* ShowSimpleList(int16_t listId) {
    return ShowSimpleList(TFCompanyFileDoc::currentCompanyDoc(), listId);
}

// ---- Stored commands -----------------------------------------------------------------------------------

std::unique_ptr<StoredCommand> SimpleListWindowController::storedCommandForNorvaneToolbar() const {
    return std::make_unique<SimpleListDisplayWindowStoredCommand>(m_kind);
}

void SimpleListDisplayWindowStoredCommand::execute() {
    // Replaced on every run, so a refused opening resets it to null. The command does not own the
    // window, and the pointer is good only while that window stays open.
    m_window = ShowSimpleList(m_kind.listId);
}

QByteArray SimpleListDisplayWindowStoredCommand::encodeWithCoder() const {
    QCborMap archive;
    // The class name is the whole content; initWithCoder looks for the kind by it, so each kind
    // needs a name of its own.
    archive.insert(QStringLiteral("$class"), QString::fromLatin1(m_kind.storedCommandClass));
    return archive.toCborValue().toCbor();
}

std::unique_ptr<SimpleListDisplayWindowStoredCommand>
SimpleListDisplayWindowStoredCommand::initWithCoder(const QByteArray& archive) {
    const QString cls = StoredArchiveClass(archive);
    // An archive without a class name and one naming an unknown class both end as a null kind, and
    // so as no command.
    const SimpleListKind* kind = cls.isEmpty() ? nullptr : SimpleListKindForStoredCommand(cls);
    return kind ? std::make_unique<SimpleListDisplayWindowStoredCommand>(*kind) : nullptr;
}

void RegisterSimpleListWindows() {
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    for (const SimpleListKind& kind : SimpleListKinds()) {
        // The lambda captures nothing: the list id passed to it picks the window, so the same code
        // serves each kind.
        EdListRegisterWindowOpener(kind.listId,
                                   [](int16_t listId) { return ShowSimpleList(listId) != nullptr; });
        RegisterStoredCommandClass(QString::fromLatin1(kind.storedCommandClass),
                                   [](const QByteArray& archive) -> std::unique_ptr<StoredCommand> {
                                       return SimpleListDisplayWindowStoredCommand::initWithCoder(archive);
                                   });
    }
    // Added once, outside the loop, because the handler itself walks the windows of every kind;
    // one observer per kind would record each window repeatedly.
    NotificationCenter::defaultCenter().addObserver(NOTIFY_SAVEDESKTOP, [](const TFNotice&) {
        TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
        if (!doc)
            return;
        for (WindowControllerInfo* c : doc->windowControllers())
            if (auto* mine = dynamic_cast<SimpleListWindowController*>(c))
                SaveWindowRestoreInfoWithStoredCommand(mine->widget(),
                                                       SimpleListDisplayWindowStoredCommand(mine->kind()));
    });
}

} // namespace centers
