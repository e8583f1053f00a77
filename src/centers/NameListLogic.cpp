/*
 * Adapts the general list window logic to three lists that share one item list: names, employees
 * and other names. The kind given at construction selects a row of constants for class, titles,
 * layout and popup, and it also decides which commands are allowed. Validation and handling work
 * as a pair: menu handling first asks validateCommand, then runs the command, swallows it or hands
 * it to the base class. Time entry is reached through hooks that are installed separately and
 * shared by all windows.
 */
#include "centers/NameListLogic.h"

#include "centers/MemTxListLogic.h"
#include "core/AppServices.h"
#include "core/CarbonResourceMgr.h"
#include "core/DateExt.h"
#include "core/WindowGlue.h"
#include "lists/EdListName.h"
#include "lists/EdListTypes.h"
#include "prefs/Prefs.h"
#include "records/AccountRecords.h"
#include "records/RecordObjects.h"
#include "users/UsersMgr.h"

namespace centers {

namespace {

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

// Holds the one shared set of hooks; being a function-local static, it is built on first use
// whatever the start-up order.
TimeEntryHooks& timeEntryHooks() {
    static TimeEntryHooks hooks;
    return hooks;
}

// Gives null when the entry's object is missing or is not a Name, so callers must test the result.
const Name* nameOf(const EdListItem& entry) {
    return dynamic_cast<const Name*>(entry.getEdListItemPtr());
}

// The menu names and the title are keys that pass through loc before display; the layout name is
// an identifier and is used untranslated.
struct KindValues {
    objects::ProxyClass cls;
    const char* menuName;
    const char* menuPlural;
    const char* title;
    const char* layout;
    int16_t popUpResID;
};

// Names is handled after the switch, so it also serves as the fallback for a value outside the
// enum. The rows are static, which keeps the returned reference valid.
const KindValues& valuesOf(NameListKind kind) {
    static const KindValues names{objects::ProxyClass::TFName, "Name", "Names", "Name List", "NameList", 15000};
    static const KindValues employees{objects::ProxyClass::TFEmployee, "Employee",      "Employees",
                                      "Employee List",                 "EmployeeList", 15060};
    static const KindValues others{objects::ProxyClass::TFPayee, "Other Name",     "Other Names",
                                   "Other Names List",           "OtherNamesList", 15140};
    switch (kind) {
    case NameListKind::Employees:
        return employees;
    case NameListKind::OtherNames:
        return others;
    case NameListKind::Names:
        break;
    }
    return names;
}

constexpr int16_t kJobKind = 4; // of the name kinds' strings

} // namespace

void SetTimeEntryHooks(TimeEntryHooks hooks) {
    // Replaces the whole set at once; a hook left empty in the new set disables RecordTime in
    // validateCommand.
    timeEntryHooks() = std::move(hooks);
}

const TimeEntryHooks& TimeEntryHooksInstalled() {
    return timeEntryHooks();
}

// Answers false when nobody is logged in.
bool CurrentUserIsAdmin() {
    const auto user = UsersMgr::sharedInstance().currentUser();
    return user && user->isAdmin;
}

QString NameTypeText(const EdListItem& entry) {
    const Name* n = nameOf(entry);
    if (!n)
        return {};
    // A type 0 name that has a parent is shown as a job. Type 0 with parent 12 reads string 4,
    // type 0 with parent 0 reads string 0, and other types use their own number.
    const int16_t kind = n->type == 0 && n->parent > 0 ? kJobKind : n->type;
    return GetIndNSString(1300, uint16_t(kind));
}

NameListLogic::NameListLogic(NameListKind kind, ListWindowContext context, ListWindowView& view)
    : ListWindowLogic(std::move(context), view), m_kind(kind) {}

objects::ProxyClass NameListLogic::displayedObjectClass() const {
    return valuesOf(m_kind).cls;
}

// The three kinds return the same list ID; displayedObjectClass is what tells them apart.
int16_t NameListLogic::displayedObjectListId() const {
    return kNamesListID;
}

QString NameListLogic::displayedObjectMenuName() const {
    return loc(valuesOf(m_kind).menuName);
}

QString NameListLogic::displayedObjectMenuNamePlural() const {
    return loc(valuesOf(m_kind).menuPlural);
}

int16_t NameListLogic::displayedObjectPopUpResID() const {
    return valuesOf(m_kind).popUpResID;
}

QString NameListLogic::layoutName() const {
    return QString::fromLatin1(valuesOf(m_kind).layout);
}

QString NameListLogic::windowTitle() const {
    return loc(valuesOf(m_kind).title);
}

ListWindowSettings::Keys NameListLogic::settingsKeys() const {
    ListWindowSettings::Keys keys = ListWindowLogic::settingsKeys();
    // The other-names list keeps its sort under a key of its own.
    if (m_kind == NameListKind::OtherNames)
        keys.sortDescriptors = QStringLiteral("OtherNamesSortDescriptorsKey");
    return keys;
}

// No search text means no predicate at all. The flat name is searched just in the names list in
// flat mode, matching what cellText shows there; the other kinds use the hierarchical name even in
// flat mode.
std::optional<store::Predicate> NameListLogic::searchFilterPredicate() const {
    if (searchString().isEmpty())
        return std::nullopt;
    const QString key = m_kind == NameListKind::Names && flatMode() ? flatNameKey() : hierarchicalNameKey();
    return store::Predicate::format(QStringLiteral("%K contains[c] %@"), {key, searchString()});
}

QStringList NameListLogic::sortableKeys() const {
    return {hierarchicalNameKey(), flatNameKey()};
}

// Returning v untouched gives the default validation without asking the base class. In the names
// list this happens for edit, new and delete whoever the user is, and for reports and output when
// the user is not an administrator.
ListItemValidation NameListLogic::validateCommand(int tag) const {
    ListItemValidation v;
    const size_t n = selectedItems().size();
    if (m_kind == NameListKind::Names) {
        switch (tag) {
        case ListCmd::Edit:
        case ListCmd::New:
        case ListCmd::Delete:
            return v;
        case ListCmd::QuickReport:
        case ListCmd::EmailAsPDF:
        case ListCmd::SaveAsText:
            if (!CurrentUserIsAdmin())
                return v;
            break;
        default:
            break;
        }
        return ListWindowLogic::validateCommand(tag);
    }
    switch (tag) {
    case ListCmd::Resort:
        return v;
    case ListOwnCmd::NotePad:
        v.enabled = n == 1 && selectionValidForCurrentUser();
        return v;
    case ListOwnCmd::RecordTime: {
        const Prefs* prefs = PrefGetPref();
        const TimeEntryHooks& hooks = timeEntryHooks();
        // Both hooks must be present although recordTime calls just one of them, because the
        // preference that chooses between them is not read until then.
        v.enabled = m_kind == NameListKind::Employees && n == 1 && prefs && prefs->isTimeTrackingActive() &&
                    hooks.timecardEdit && hooks.timeActivityEdit;
        return v;
    }
    default:
        return ListWindowLogic::validateCommand(tag);
    }
}

// Applies the administrator rule to window actions in the names list. Actions outside this group,
// and the other two kinds, go directly to the base class.
ListItemValidation NameListLogic::validateAction(ListAction action) const {
    if (m_kind == NameListKind::Names) {
        switch (action) {
        case ListAction::Copy:
        case ListAction::EditSelection:
        case ListAction::QuickReport:
        case ListAction::Print:
        case ListAction::SaveAsText:
        case ListAction::EmailAsPDF:
            if (!CurrentUserIsAdmin())
                return {};
            break;
        default:
            break;
        }
    }
    return ListWindowLogic::validateAction(action);
}

bool NameListLogic::handleMenuCommand(int tag) {
    // Validated again at the time of the call, so a command sent without a fresh menu state still
    // obeys the same rules.
    const bool enabled = validateCommand(tag).enabled;
    switch (tag) {
    case ListOwnCmd::NotePad:
        if (enabled)
            displayNotePad();
        // Reports the command as handled even when it was disabled, which keeps it from reaching
        // the base class.
        return true;
    case ListOwnCmd::RecordTime:
        if (enabled)
            recordTime();
        return true;
    case ListCmd::Edit:
    case ListCmd::New:
    case ListCmd::Delete:
    case ListCmd::QuickReport:
    case ListCmd::EmailAsPDF:
    case ListCmd::SaveAsText:
        // The name list's own refusals: the command is the window's and does nothing.
        if (m_kind == NameListKind::Names && !enabled)
            return true;
        break;
    default:
        break;
    }
    return ListWindowLogic::handleMenuCommand(tag);
}

// Opens time entry for the first selected employee. Sheet type 1 opens the timecard at the current
// time and type 0 the single activity; another type, or a missing hook, does nothing.
void NameListLogic::recordTime() {
    if (selectedItems().empty() || !selectedItems().front())
        return;
    const qint16 employee = selectedItems().front()->itemID();
    const Prefs* prefs = PrefGetPref();
    const TimeEntryHooks& hooks = timeEntryHooks();
    if (!prefs)
        return;
    if (prefs->defaultTimeSheetType() == 1 && hooks.timecardEdit)
        hooks.timecardEdit(employee, DateExt::currentTime());
    else if (prefs->defaultTimeSheetType() == 0 && hooks.timeActivityEdit)
        hooks.timeActivityEdit(employee);
}

void NameListLogic::displayNotePad() {
    // Repeats the selection check because front() on an empty selection is undefined and its entry
    // may be null.
    if (selectedItems().empty() || !selectedItems().front())
        return;
    Notepad(nullptr, 0, selectedItems().front()->itemID());
}

QString NameListLogic::cellText(const EdListItem& entry, const QString& column) const {
    if (column == u"Name")
        return m_kind == NameListKind::Names && flatMode() ? entry.pathName() : entry.name();
    if (column == u"Type")
        return NameTypeText(entry);
    // The columns below need the Name record itself, while the two above also work for an entry
    // without one.
    const Name* n = nameOf(entry);
    if (!n)
        return {};
    if (column == u"Balance") {
        // Users who are not administrators get a blank cell, so the column stays but the balance
        // is not shown.
        return CurrentUserIsAdmin() ? ListAmountText(n->endingBal) : QString();
    }
    if (column == u"Initials")
        return n->initials;
    return {};
}

} // namespace centers
