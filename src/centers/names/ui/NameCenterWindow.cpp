/*
 * Holds what the name centers share: opening and building the window, registering its commands,
 * and keeping the detail view and transaction pane in step with the list's selection. A NameKind
 * record supplies the titles, keys and show function, and subclasses supply the logic and columns.
 * showWithSelection is the way in, and buildNameCenter completes a window before it is shown. From
 * then on a selection change refreshes both panes, and commands from rows and the add menu go to
 * the logic.
 */
#include "centers/names/ui/NameCenterWindow.h"

#include "app/document/MenuCommands.h"
#include "app/document/SavedDesktop.h"
#include "app/document/TFCompanyFileDoc.h"
#include "centers/listwindows/ui/ListWindowOpeners.h"
#include "core/base/AppServices.h"
#include "core/base/NotifyNames.h"
#include "kit/CardDrop.h"
#include "lists/engine/EdListServices.h"
#include "lists/engine/EdListTypes.h"

#include <QTreeView>

namespace centers {

namespace {

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

// Both centers' lists have the notes column third.
constexpr int kNotesColumn = 2;

} // namespace

// The base class reads its values from kind before m_kind takes it over by move, so the body must
// use m_kind. No panes are made here; buildNameCenter does that.
NameCenterWindowController::NameCenterWindowController(NameKind kind, bool listOnly, const QString& paneName,
                                                       std::vector<TransactionFilter> paneFilters,
                                                       const QStringList& paneColumnIDs)
    : CenterWindowController(kNamesListID, kind.proxyClass, kind.nibName, kind.frameKeys, listOnly),
      m_pane(paneName, std::move(paneFilters)), m_kind(std::move(kind)) {
    // The pane gets a function instead of a list, so each time it asks it reads the selection of
    // that moment.
    m_paneView = std::make_unique<CenterPaneView>(m_pane, paneColumnIDs,
                                                  [this] { return nameLogic().selectedItems(); });
}

// The registered callbacks capture this window, so their tokens must be given back before it is
// gone.
NameCenterWindowController::~NameCenterWindowController() {
    for (NotificationCenter::Token t : m_observers)
        NotificationCenter::defaultCenter().removeObserver(t);
}

// Records the shape showing at the time of the call; a later toggle does not alter a command
// already handed out.
std::unique_ptr<StoredCommand> NameCenterWindowController::storedCommandForNorvaneToolbar() const {
    return std::make_unique<CenterDisplayStoredCommand>(m_kind.storedCommandClass, listOnlyMode(),
                                                        m_kind.show);
}

// ---- Opening ---------------------------------------------------------------------------------------------

NameCenterWindowController*
NameCenterWindowController::showWithSelection(NameCenterWindowController* open, qint16 itemID, bool listOnly,
                                              const std::function<NameCenterWindowController*()>& make) {
    // Only an open window needs switching, as a new one gets its shape through the constructor
    // that make calls.
    if (open)
        open->setListOnlyMode(listOnly);
    auto* shown = static_cast<NameCenterWindowController*>(ShowListWindow(kNamesListID, open, [&make] {
        NameCenterWindowController* made = make();
        made->buildNameCenter();
        return made;
    }));
    // An itemID of 0 or below leaves the selection alone, and there may be no window at all when
    // opening was refused.
    if (shown && itemID > 0)
        shown->updateWithNewSelection(itemID);
    return shown;
}

// Kept out of the constructor because it calls virtual methods that subclasses override. The order
// counts: the list must exist before buildCenter puts it into its pane, the labels before
// refreshDetail fills them, and placeFrames comes last so that the finished window is laid out at
// its frame.
void NameCenterWindowController::buildNameCenter() {
    build();
    listBuilt();
    buildCenter(makeDetailView(loc(m_kind.detailHeader), loc(m_kind.detailEditTitle)), makeTransactionPane());
    // The menus' restored choices show the selection's lines once.
    m_paneView->fillMenus();
    observe();
    refreshDetail();
    placeFrames();
}

void NameCenterWindowController::installCenter(const NameKind& kind, const QString& command, int16_t view,
                                               std::function<NameCenterWindowController*()> find) {
    // The handlers outlive this call and kind may be a temporary, so each one copies what it
    // needs. The menu command asks for the center shape with false, the names list's opener below
    // for the list shape with true.
    MenuCommandHandlers::shared().setHandler(command, [show = kind.show](int32_t) { show(false); });
    // The names list's Show List for the view opens the list shape.
    EdListRegisterViewWindowOpener(kNamesListID, view,
                                   [show = kind.show](int16_t, int16_t) { return show(true); });
    RegisterStoredCommandClass(kind.storedCommandClass,
                               [className = kind.storedCommandClass, show = kind.show](
                                   const QByteArray& archive) -> std::unique_ptr<StoredCommand> {
                                   const std::optional<bool> listOnly =
                                       CenterDisplayStoredCommand::decodeListOnly(archive, className);
                                   // An archive that does not decode yields no command, so nothing
                                   // is opened for it.
                                   if (!listOnly)
                                       return nullptr;
                                   return std::make_unique<CenterDisplayStoredCommand>(className, *listOnly,
                                                                                       show);
                               });
    // The window is looked up at each notice, so one opened after installing is saved too, and
    // without a window nothing is stored.
    NotificationCenter::defaultCenter().addObserver(NOTIFY_SAVEDESKTOP, [find](const TFNotice&) {
        if (NameCenterWindowController* w = find())
            SaveWindowRestoreInfoWithStoredCommand(w->widget(), *w->storedCommandForNorvaneToolbar());
    });
}

void NameCenterWindowController::addWindowHooks(NameCenterHooks& hooks) {
    // Cards dropped from a contacts program.
    hooks.cardTypes = kit::CardDropMimeTypes();
    hooks.offersCards = &kit::DropOffersCards;
    hooks.cardsOfDrop = &kit::CardsOfDrop;
    // Asked through a function, so the logic sees the current shape even after a toggle.
    hooks.listOnly = [this] { return listOnlyMode(); };
    hooks.toggleListOnly = [this] { toggleListOnlyView(); };
}

// ---- The list --------------------------------------------------------------------------------------------

void NameCenterWindowController::rowActivated(ObjectFilterProxy* node) {
    if (!node || !node->representedObject())
        return;
    const QModelIndex current = outline()->currentIndex();
    // The activated row becomes the whole selection first, since the commands below act on the
    // logic's selection and would otherwise reach other selected entries.
    nameLogic().setSelectedItems({node->representedObject()});
    nameLogic().updateSelection();
    // A double-click in column 2 opens the note pad; any other column, or no current cell, edits
    // the entry.
    if (current.isValid() && current.column() == kNotesColumn)
        nameLogic().handleMenuCommand(NameCenterCmd::NotePad);
    else
        nameLogic().handleMenuCommand(ListCmd::Edit);
}

// ---- The right pane --------------------------------------------------------------------------------------

QWidget* NameCenterWindowController::makeTransactionPane() {
    CenterPaneView::NewItems add;
    for (const auto& [tag, title] : m_kind.newTransactions)
        add.items.push_back({tag, loc(title)});
    // Both functions pass the item's tag to the logic, so an item here obeys the same rules as the
    // command with that number.
    add.enabled = [this](int tag) { return nameLogic().validateCommand(tag).enabled; };
    add.perform = [this](int tag) { nameLogic().handleMenuCommand(tag); };
    return m_paneView->makeWidget(std::move(add));
}

void NameCenterWindowController::selectionDidChange() {
    // Before makeDetailView has run there is nothing to fill; buildNameCenter brings both panes up
    // to date afterwards.
    if (!detailHeader())
        return;
    refreshDetail();
    m_paneView->refresh();
}

void NameCenterWindowController::observe() {
    // The function lets the pane check whether the window is still open. An override of observe
    // has to call this one to keep the pane current.
    m_paneView->observeLines([this] { return !isClosed(); });
}

} // namespace centers
