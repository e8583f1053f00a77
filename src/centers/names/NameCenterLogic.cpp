/*
 * Holds what a list of names needs whichever kind it shows: titles, search, view menu, note pad,
 * balance report, sync marks and dropped address cards. The wording and the card conversion come
 * from the NameKind given at construction, and the outside actions come from the hooks that the
 * derived class returns through nameHooks(). A menu command is validated first and runs only if
 * enabled; tags not known here go on to ListWindowLogic. Errors from marking names or dropping
 * cards are shown through the view.
 */
#include "centers/names/NameCenterLogic.h"

#include "core/base/AppServices.h"
#include "core/base/WindowGlue.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListPopup.h"
#include "lists/engine/EdListStore.h"
#include "lists/engine/EdListTypes.h"

namespace centers {

namespace {

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

} // namespace

NameCenterHooks DefaultNameCenterHooks(int16_t view) {
    NameCenterHooks h;
    // Fills only the card and sync part of h; the view chooses which names those hooks work on.
    static_cast<CenterCardHooks&>(h) = DefaultCenterCardHooks(view);
    h.notePad = [](qint16 name) { Notepad(nullptr, 0, name); };
    return h;
}

NameCenterLogic::NameCenterLogic(ListWindowContext context, ListWindowView& view, NameKind kind,
                                 std::vector<Filter> viewFilters)
    : ListWindowLogic(std::move(context), view), m_kind(kind), m_viewFilters(std::move(viewFilters)) {}

int16_t NameCenterLogic::displayedObjectListId() const {
    return kNamesListID;
}

QString NameCenterLogic::displayedObjectMenuName() const {
    return loc(m_kind.menuName);
}

QString NameCenterLogic::displayedObjectMenuNamePlural() const {
    return loc(m_kind.menuNamePlural);
}

QString NameCenterLogic::windowTitle() const {
    return loc(m_kind.windowTitle);
}

// No predicate at all while the search is empty, so nothing is filtered out. Otherwise the match
// is a case-insensitive "contains" on the key the derived class picks.
std::optional<store::Predicate> NameCenterLogic::searchFilterPredicate() const {
    if (searchString().isEmpty())
        return std::nullopt;
    // The typed text is only ever a bound value.
    return store::Predicate::format(QStringLiteral("%K contains[c] %@"), {searchNameKey(), searchString()});
}

QStringList NameCenterLogic::viewFilterTitles() const {
    QStringList out;
    for (const Filter& f : m_viewFilters)
        out << f.name;
    return out;
}

// The answer is an index into the view filters: 1 when the option to hide inactive entries is on,
// otherwise 0. Filters handed to the constructor must therefore start with all entries, followed
// by the active ones. Without a current store the option is read with a null connection.
unsigned NameCenterLogic::defaultViewSelection() const {
    EdListDocumentStore* store = EdListCurrentStore();
    std::unique_ptr<EdListConnection> c = store ? store->newEditConnection() : nullptr;
    PopUpList popup;
    popup.popupId = displayedObjectPopUpResID();
    ReadHideInactiveOption(c.get(), &popup);
    return popup.hideInactive ? 1u : 0u;
}

ListItemValidation NameCenterLogic::validateCommand(int tag) const {
    ListItemValidation v;
    switch (tag) {
    case NameCenterCmd::NotePad:
        v.enabled = oneSelected();
        return v;
    case NameCenterCmd::OpenBalanceReport:
        // Needs a selection the current user is allowed to report on and a report service that
        // offers this report; the service pointer is tested before it is called.
        v.enabled = !selectedItems().empty() && selectionValidForCurrentUser() && context().services.report &&
                    context().services.report->offersOpenBalanceReport();
        return v;
    case NameCenterCmd::ToggleListOnly:
        // Titled at once, open menu or not.
        v.enabled = nameHooks().toggleListOnly != nullptr;
        v.title = listToggleTitle();
        return v;
    default:
        return ListWindowLogic::validateCommand(tag);
    }
}

bool NameCenterLogic::handleMenuCommand(int tag) {
    // A virtual call, so a derived class's rules decide here too. ToggleSync depends on this,
    // because validateCommand above has no case for it.
    const ListItemValidation v = validateCommand(tag);
    switch (tag) {
    case NameCenterCmd::NotePad:
        if (v.enabled)
            displayNotePad();
        return true;
    case NameCenterCmd::OpenBalanceReport:
        if (v.enabled)
            quickOpenBalanceReport();
        return true;
    case NameCenterCmd::ToggleSync:
        if (v.enabled)
            toggleSync();
        return true;
    case NameCenterCmd::ToggleListOnly:
        // Enabled only when the toggleListOnly hook is set, which is why the hook is called
        // without another test.
        if (v.enabled)
            nameHooks().toggleListOnly();
        return true;
    default:
        return ListWindowLogic::handleMenuCommand(tag);
    }
}

void NameCenterLogic::displayNotePad() {
    if (nameHooks().notePad && oneSelected())
        nameHooks().notePad(selectedItems().front()->itemID());
}

QString NameCenterLogic::listToggleTitle() const {
    const NameCenterHooks& hooks = nameHooks();
    // The title names the state the command leads to: in list-only mode it offers the list with
    // details, otherwise the list alone. An unset listOnly hook counts as details being shown.
    return loc(hooks.listOnly && hooks.listOnly() ? m_kind.listAndDetailsTitle : m_kind.listOnlyTitle);
}

void NameCenterLogic::markNames(const std::vector<qint16>& names, bool sync) {
    if (const QString error = nameHooks().markNames(names, sync); !error.isEmpty())
        view().showError(error);
}

QStringList NameCenterLogic::externalDropTypes() const {
    return nameHooks().dropTypes();
}

bool NameCenterLogic::canDropExternal(const QMimeData& data) const {
    return nameHooks().canDrop(data);
}

bool NameCenterLogic::dropExternal(const QMimeData& data) {
    QString error;
    const bool stored = nameHooks().dropCards(data, nameWriter(), m_kind.recordFromCard, &error);
    if (!error.isEmpty())
        view().showError(error);
    // Runs after a failure too, because some of the cards may have been stored before or after the
    // one that failed, and the list has to show them. The result is true only when all were
    // stored.
    rearrange();
    return stored;
}

} // namespace centers
