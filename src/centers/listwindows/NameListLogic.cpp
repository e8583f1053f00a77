/*
 * Serves the employee, other-names and full name windows with one class, where the kind fixed at
 * construction picks a set of constants and decides the branches. validateCommand settles whether
 * a command may run, and handleMenuCommand asks it again before acting, passing what it does not
 * settle itself to ListWindowLogic. The second half turns dropped address cards into entries:
 * dropExternal reads the cards, refusalOfCards judges the whole batch, and createEntriesFromCards
 * then saves them one at a time through recordFromCard. The administrator test and the preferences
 * are read afresh on each call, so a changed user or setting counts from the next call.
 */
#include "centers/listwindows/NameListLogic.h"

#include "centers/listwindows/MemTxListLogic.h"
#include "centers/sources/ListWindowEngine.h"
#include "core/base/AppServices.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/StringExt.h"
#include "core/base/WindowGlue.h"
#include "core/values/DateExt.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListStore.h"
#include "lists/engine/EdListTypes.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/EdListName.h"
#include "lists/kinds/NameParse.h"
#include "objects/ObjectsMgr.h"
#include "prefs/Prefs.h"
#include "records/AccountRecords.h"
#include "records/RecordObjects.h"
#include "timejobs/time/TimeActivity.h"
#include "timejobs/time/TimeEntryChecks.h"
#include "users/UsersMgr.h"

#include <QMimeData>

namespace centers {

namespace {

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

struct KindValues {
    objects::ProxyClass cls;
    const char* menuName;
    const char* menuPlural;
    const char* title;
    const char* layout;
    int16_t popUpResID;
};

// The values live in function statics, so the returned reference stays valid for callers that keep
// it. A kind matching neither of the first two cases gets the name list's values.
const KindValues& valuesOf(NameListKind kind) {
    static const KindValues names{
        objects::ProxyClass::TFName, "Name", "Names", "Name List", "NameList", 15000};
    static const KindValues employees{
        objects::ProxyClass::TFEmployee, "Employee", "Employees", "Employee List", "EmployeeList", 15060};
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

// With no current user the answer is false, so the administrator-only cells and commands stay
// closed.
bool CurrentUserIsAdmin() {
    const auto user = UsersMgr::sharedInstance().currentUser();
    return user && user->isAdmin;
}

QString NameTypeText(const EdListItem& entry) {
    const Name* n = ListEntryName(entry);
    if (!n)
        return {};
    // A job is stored with the same type 0 as a customer and differs by having a parent. Type 0
    // with parent 12 reads string 4, type 0 with parent 0 reads string 0, and an employee's type 2
    // is used as it is.
    const int16_t kind = n->type == 0 && n->parent > 0 ? kJobKind : n->type;
    return GetIndNSString(1300, uint16_t(kind));
}

NameListLogic::NameListLogic(NameListKind kind, ListWindowContext context, ListWindowView& view)
    : ListWindowLogic(std::move(context), view), m_kind(kind) {}

objects::ProxyClass NameListLogic::displayedObjectClass() const {
    return valuesOf(m_kind).cls;
}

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

// The name list accepts the whole family of name classes, while the other two windows want an
// exact match with their own class.
bool NameListLogic::showsClass(objects::ProxyClass cls) const {
    return m_kind == NameListKind::Names ? objects::isNameClass(cls) : cls == displayedObjectClass();
}

ListWindowSettings::Keys NameListLogic::settingsKeys() const {
    ListWindowSettings::Keys keys = ListWindowLogic::settingsKeys();
    // The other-names list keeps its sort under a key of its own.
    if (m_kind == NameListKind::OtherNames)
        keys.sortDescriptors = QStringLiteral("OtherNamesSortDescriptorsKey");
    return keys;
}

// No predicate at all means no filtering, which is what an empty search gives. The key is chosen
// by the same test as the Name cell in cellText, so keep the two in step: otherwise a search would
// look at a different form of the name than the one on screen. The search text goes in as an
// argument and is not pasted into the format.
std::optional<store::Predicate> NameListLogic::searchFilterPredicate() const {
    if (searchString().isEmpty())
        return std::nullopt;
    const QString key = m_kind == NameListKind::Names && flatMode() ? flatNameKey() : hierarchicalNameKey();
    return store::Predicate::format(QStringLiteral("%K contains[c] %@"), {key, searchString()});
}

QStringList NameListLogic::sortableKeys() const {
    return {hierarchicalNameKey(), flatNameKey()};
}

// An untouched ListItemValidation is the refusal here, and handleMenuCommand relies on that. The
// name list refuses Edit, New and Delete outright and the three outputs for users who are no
// administrator; whatever passes these tests still has to satisfy the base class. The other two
// kinds have their own switch further down.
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
    case ListOwnCmd::EmployeeDefaults:
        // The callback is tested here because handleMenuCommand calls it with no check of its own,
        // and calling an empty std::function throws.
        v.enabled = m_kind == NameListKind::Employees && m_openEmployeeDefaults &&
                    UsersMgr::sharedInstance().userHasAccessToEdlist(kNamesListID);
        return v;
    case ListOwnCmd::RecordTime: {
        // Sheet type 1 opens the weekly timecard, which is there once installed.
        const Prefs* prefs = PrefGetPref();
        // With sheet type 1 the command also needs the timecard to be available; with any other
        // type that test is skipped. Exactly one employee must be selected, since recordTime takes
        // the first selected entry.
        v.enabled = m_kind == NameListKind::Employees && n == 1 && prefs && prefs->isTimeTrackingActive() &&
                    (prefs->defaultTimeSheetType() != 1 || TimecardAvailable());
        return v;
    }
    default:
        return ListWindowLogic::validateCommand(tag);
    }
}

// The same administrator gate as in validateCommand, for actions that arrive by the other route.
// An output added to one switch needs its counterpart in the other, or it stays open through one
// of the two.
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

// Returning true tells the caller that the command was dealt with, even if nothing happened. The
// three own commands end here whether enabled or not, so the base class does not see them. For the
// employee and other-names lists a disabled Edit or Delete still goes on to the base class.
bool NameListLogic::handleMenuCommand(int tag) {
    const bool enabled = validateCommand(tag).enabled;
    switch (tag) {
    case ListOwnCmd::NotePad:
        if (enabled)
            displayNotePad();
        return true;
    case ListOwnCmd::RecordTime:
        if (enabled)
            recordTime();
        return true;
    case ListOwnCmd::EmployeeDefaults:
        if (enabled)
            m_openEmployeeDefaults();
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

// Callable without validateCommand, so the selection and the preferences are checked again. The
// sheet type picks the same way as in the validation: 1 opens the timecard at the system date,
// anything else a single time activity.
void NameListLogic::recordTime() {
    if (selectedItems().empty() || !selectedItems().front())
        return;
    const qint16 employee = selectedItems().front()->itemID();
    const Prefs* prefs = PrefGetPref();
    if (!prefs)
        return;
    if (prefs->defaultTimeSheetType() == 1)
        TimecardEdit(nullptr, employee, GetSystemDate());
    else
        TimeActivityEdit(nullptr, employee, true);
}

void NameListLogic::displayNotePad() {
    if (selectedItems().empty() || !selectedItems().front())
        return;
    Notepad(nullptr, 0, selectedItems().front()->itemID());
}

// Name and Type are answered before the record is fetched, so an entry without a name record still
// shows its name. The remaining columns read the record and come out empty without one, as does an
// unknown column. The balance is blanked here, at the cell, for users who are no administrator.
QString NameListLogic::cellText(const EdListItem& entry, const QString& column) const {
    if (column == u"Name")
        return m_kind == NameListKind::Names && flatMode() ? entry.pathName() : entry.name();
    if (column == u"Type")
        return NameTypeText(entry);
    const Name* n = ListEntryName(entry);
    if (!n)
        return {};
    if (column == u"Balance") {
        return CurrentUserIsAdmin() ? ListAmountText(n->endingBal) : QString();
    }
    if (column == u"Initials")
        return n->initials;
    return {};
}

} // namespace centers

// ---- Dropped cards -------------------------------------------------------------------------------------

namespace centers {

namespace {

// The match is on the whole word and is case-sensitive: "work" is found, "WORK" is not.
bool has(const QStringList& types, const char* type) {
    return types.contains(QString::fromLatin1(type));
}

// The duplicate check and the new record both take the name from here, so the two follow the same
// first-or-last-name order. Without preferences the last name does not come first.
QString employeeJoinedName(const AddressCard& card) {
    const Prefs* prefs = PrefGetPref();
    return NameMerge(card.first, QString(), card.last, prefs && prefs->sortEmpByLastName());
}

} // namespace

// The name list offers no types, matching canDropExternal, which turns down its drops. The URI
// list lets card files be dropped as well as card data.
QStringList NameListLogic::externalDropTypes() const {
    return m_kind == NameListKind::Names ? QStringList()
                                         : AddressCardMimeTypes() << QStringLiteral("text/uri-list");
}

bool NameListLogic::canDropExternal(const QMimeData& data) const {
    return m_kind != NameListKind::Names && MimeDataOffersAddressCards(data);
}

// The first card that fails decides the answer for the batch. This must run before anything is
// saved, because its messages promise that no entries were made. Only the employee list looks for
// an existing name, and that lookup is left out when there is no objects manager.
std::optional<QString> NameListLogic::refusalOfCards(const std::vector<AddressCard>& cards) const {
    objects::ObjectsMgr* mgr = objects::CurrentObjectsMgr();
    for (const AddressCard& card : cards) {
        if (!card.isPerson)
            return loc("Only people's cards can be dropped here, so no entries were made.");
        if (m_kind == NameListKind::Employees) {
            if (card.first.isEmpty() && card.last.isEmpty())
                return loc("An employee's card needs a first or last name, so no entries were made.");
            const QString joined = employeeJoinedName(card);
            if (mgr && mgr->lookupObjectOfClass(objects::ProxyClass::TFName, joined, QStringLiteral("name")))
                return loc("%1 is already in the list of names, so no entries were made.").arg(joined);
        } else if (card.first.isEmpty() && card.last.isEmpty() && card.organization.isEmpty()) {
            return loc("A card needs a name or a company, so no entries were made.");
        }
    }
    return std::nullopt;
}

Name NameListLogic::recordFromCard(const AddressCard& card, bool syncOn) const {
    const bool employee = m_kind == NameListKind::Employees;
    // These are record types, 2 for an employee and 3 for another name, and not the window kinds,
    // which are 3 and 4 for the same two lists.
    Name n(employee ? 2 : 3);
    n.type = employee ? 2 : 3;
    n.first = card.first;
    n.last = card.last;
    // An employee's company is overwritten even by an empty one; another name keeps the record's
    // initial value when the card has no organization.
    if (employee || !card.organization.isEmpty())
        n.companyName = card.organization;
    // Work to telephone 1, mobile or home to telephone 2 (the later one wins), work fax to the fax for
    // other names; at most two numbers for an employee, three for another name.
    const int most = employee ? 2 : 3;
    // Counts the numbers taken, not the fields filled. For an employee, cell, home and work in
    // that order put the cell number in tel2, replace it with the home number and stop at two, so
    // the work number is not reached. Numbers of other kinds go through continue and use up none
    // of the allowance.
    int applied = 0;
    for (const AddressCardValue& phone : card.phones) {
        if (applied >= most)
            break;
        const bool fax = has(phone.types, "fax");
        if (has(phone.types, "work") && !fax) {
            n.tel1 = phone.value;
        } else if ((has(phone.types, "cell") || has(phone.types, "home")) && !fax) {
            n.tel2 = phone.value;
        } else if (!employee && has(phone.types, "work") && fax) {
            n.faxNum = phone.value;
        } else {
            continue;
        }
        ++applied;
    }
    // The first address marked as work is taken and the search stops; mail without that mark is
    // ignored. The postal address below follows the same rule.
    for (const AddressCardValue& mail : card.emails)
        if (has(mail.types, "work")) {
            n.email = mail.value;
            break;
        }
    for (const AddressCardAddress& a : card.addresses)
        if (has(a.types, "work")) {
            n.street1[0] = a.street;
            n.city[0] = a.city;
            n.region[0] = a.region;
            n.postalCode[0] = a.postalCode;
            n.country[0] = a.country;
            break;
        }
    n.name = employee ? employeeJoinedName(card) : CardDisplayName(card);
    // The limit is 41 bytes of UTF-8, so accented text holds fewer than 41 characters. The cut
    // comes before the address block is built, so a name printed there is the shortened one.
    n.name = StringExt::CutUtf8Bytes(n.name, 41);
    // The printed address block: the name, the street, the town line and the country.
    const QString town =
        QStringList{n.city[0], QStringList{n.region[0], n.postalCode[0]}.join(u' ').trimmed()}.join(
            QStringLiteral(", "));
    QStringList block{employee || card.organization.isEmpty() ? n.name : card.organization, n.street1[0],
                      town == QStringLiteral(", ") ? QString() : town, n.country[0]};
    // Empty lines are removed so that the rest move up: with no street and no country, the town
    // line follows directly after the name. The loop then clears the unused slots and drops lines
    // beyond the array's size.
    block.removeAll(QString());
    for (size_t i = 0; i < n.addr.size(); ++i)
        n.addr[i] = i < size_t(block.size()) ? block[qsizetype(i)] : QString();
    n.shouldSync = syncOn;
    return n;
}

QStringList NameListLogic::createEntriesFromCards(const std::vector<AddressCard>& cards) {
    QStringList failed;
    EdListType* names = EdListTypeToList(kNamesListID);
    EdListDocumentStore* store = EdListCurrentStore();
    const Prefs* prefs = PrefGetPref();
    const bool syncOn = prefs && prefs->syncOn();
    objects::ObjectsMgr* mgr = objects::CurrentObjectsMgr();
    // Sync is held back for the whole batch and resumed below under the same condition, whose two
    // values are read once before the loop. An early return between the two calls would leave it
    // suspended.
    if (syncOn && mgr)
        mgr->suspendSync();
    for (const AddressCard& card : cards) {
        const Name record = recordFromCard(card, syncOn);
        // A fresh connection for each card keeps the saves independent, so one failure does not
        // undo the entries before it. With no store or no names list, each card counts as failed.
        std::unique_ptr<EdListConnection> c = store ? store->newEditConnection() : nullptr;
        bool saved = false;
        if (names && c) {
            ListTransactionGuard guard(c.get(), names);
            // The commit is attempted only when the write returned a positive number, and both
            // must succeed for the card to count as saved. The number passed is the window's kind,
            // 3 or 4, not the record's type.
            saved = EdListWriteElement(c.get(), names, int16_t(m_kind), 0, record) > 0 && guard.commit(false);
        }
        if (!saved)
            failed << record.name;
    }
    if (syncOn && mgr)
        mgr->resumeSync();
    return failed;
}

// Reading and parsing share one error text, and either failure ends the drop before a record is
// written. The result is true when at least one card was saved: one failure among three gives 1 <
// 3 and true, three failures give false, and so does an empty batch. The list is rearranged even
// after failures, since some entries may be new.
bool NameListLogic::dropExternal(const QMimeData& data) {
    if (!canDropExternal(data))
        return false;
    QString error;
    const std::optional<QByteArray> bytes = AddressCardBytes(data, &error);
    const std::optional<std::vector<AddressCard>> cards =
        bytes ? ReadAddressCards(*bytes, &error) : std::nullopt;
    if (!cards) {
        view().showError(error);
        return false;
    }
    if (const std::optional<QString> refused = refusalOfCards(*cards)) {
        view().showError(*refused);
        return false;
    }
    const QStringList failed = createEntriesFromCards(*cards);
    if (!failed.isEmpty())
        view().showError(loc("These cards could not be saved: %1.").arg(failed.join(QStringLiteral(", "))));
    rearrange();
    return failed.size() < qsizetype(cards->size());
}

} // namespace centers
