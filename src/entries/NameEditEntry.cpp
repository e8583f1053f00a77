/*
 * Holds a private copy of a name while it is edited, checks it, and stores or merges it. An edit
 * window gets its copy from makeCopy, which NameEditEntriesInstall registers for each name class.
 * validate reports a clash together with the record number of the other name, isNameMergeable
 * decides whether the two may be joined, and mergeWithItem joins them. NameFillIn changes the
 * copy's fields directly and then has the entry recheck its dirtiness.
 */
#include "entries/NameEditEntry.h"

#include "entries/EdListItemEditWindow.h"
#include "lists/engine/EdList.h"
#include "lists/engine/EdListMerge.h"
#include "lists/kinds/EdListName.h"
#include "objects/TFName.h"
#include "records/AccountRecords.h"

#include <QCoreApplication>

namespace entries {

namespace {

constexpr int16_t kHighestNameRecNum = 14500;

QString tr(const char* text) {
    return QCoreApplication::translate("NameEditEntry", text);
}

QString kindWord(int16_t type) {
    switch (type) {
    case 0:
        return QStringLiteral("Customer");
    case 1:
        return QStringLiteral("Vendor");
    case 2:
        return QStringLiteral("Employee");
    case 3:
        return QStringLiteral("Other Names");
    default:
        return QStringLiteral("UNKNOWN");
    }
}

int duplicateCode(int16_t type) {
    // Types 0 to 3 give -10979, -10978, -10977 and -10976; other types share -31999.
    return type >= 0 && type <= 3 ? -10979 + type : -31999;
}

const Name* nameOf(const EdListItemHdrType* e) {
    return dynamic_cast<const Name*>(e);
}

} // namespace

objects::EdListItemPtr NameEditEntry::makeCopy(const objects::EdListItemPtr& original,
                                               std::weak_ptr<objects::EdListItemEditController> controller) {
    const Name* n = original ? nameOf(original->getEdListItemPtr()) : nullptr;
    if (!n)
        return nullptr;
    auto copy = std::make_shared<NameEditEntry>(original->proxyClass(), original->itemID(),
                                                original->managedObjectID());
    // The entry owns a new Name built from the original's, so typing in the window changes this
    // one and not the original's fields.
    copy->setEdListItem(std::make_unique<Name>(*n));
    copy->setEditWindowController(std::move(controller));
    return copy;
}

Name* NameEditEntry::name_() const {
    // The const is cast away so that even const methods reach a writable Name; the result is null
    // when there is no element or it is not a Name.
    return dynamic_cast<Name*>(const_cast<EdListItemHdrType*>(getEdListItemPtr()));
}

int16_t NameEditEntry::nameType() const {
    const Name* n = name_();
    return n ? n->type : 0;
}

int16_t NameEditEntry::getParentAsELItemPtrType() const {
    const Name* n = name_();
    return n ? n->parent : 0;
}

int16_t NameEditEntry::validateNotDuplicateName(const QString& text) const {
    EdListType* list = getEdList();
    // Passing the entry's own record number keeps a name from clashing with itself when it is
    // saved unchanged. The parent passed is 0, whereas isNameMergeable passes the name's real
    // parent.
    return list ? FindDuplicateName(list, text, 0, itemID()) : -1;
}

bool NameEditEntry::validate(QVariantMap& errors) {
    const Name* n = name_();
    EdListType* list = getEdList();
    if (!n || !list)
        return false;
    // Only a new entry needs a free record, so existing names can still be edited in a full list.
    // With 14501 elements, 14500 reaches the limit and the entry is refused.
    if (getIsNew() && list->GetElementsSize() - 1 >= kHighestNameRecNum) {
        errors.insert(tr("The names list is full."), -11001);
        return false;
    }
    const QString text = n->name.trimmed();
    if (text.isEmpty()) {
        errors.insert(tr("A name cannot be blank."), -10990);
        return false;
    }
    if (text.contains(u':')) {
        errors.insert(tr("A name cannot contain a colon (:)."), -10995);
        return false;
    }
    const int16_t dup = validateNotDuplicateName(text);
    if (dup > 0) {
        const auto* other = nameOf(list->GetElement(dup));
        // A clashing element that is not a Name gets type -1, hence the word UNKNOWN and code
        // -31999.
        const int16_t type = other ? other->type : -1;
        errors.insert(tr("The name \"%1\" is already used by a %2.").arg(text, kindWord(type)),
                      duplicateCode(type));
        // The map carries the other name's record number beside the error, so the caller can tell
        // which record a merge would involve.
        errors.insert(kMergeCandidateKey, dup);
        return false;
    }
    return true;
}

// True for a duplicate of any type; the comparison of types is left to isNameMergeable.
bool NameEditEntry::isMergeCandidate(QVariantMap& errors) {
    const Name* n = name_();
    const int16_t dup = n ? validateNotDuplicateName(n->name.trimmed()) : -1;
    if (dup <= 0)
        return false;
    errors.insert(kMergeCandidateKey, dup);
    return true;
}

// A new entry has no stored record to merge, so it is refused first. The duplicate must then have
// the same type: a customer cannot merge into a vendor.
bool NameEditEntry::isNameMergeable() const {
    const Name* n = name_();
    EdListType* list = getEdList();
    if (getIsNew() || !n || !list || n->name.trimmed().isEmpty())
        return false;
    const int16_t dup = FindDuplicateName(list, n->name.trimmed(), n->parent, itemID());
    const Name* other = dup > 0 ? nameOf(list->GetElement(dup)) : nullptr;
    return other && other->type == n->type;
}

bool NameEditEntry::mergeWithItem(qint16 into, EdListConnection* connection) {
    EdListType* list = getEdList();
    return list && EdListDoMerge(connection, list, getView(), itemID(), into, 0, nullptr);
}

bool NameEditEntry::save(EdListConnection* connection) {
    if (Name* n = name_())
        n->name = n->name.trimmed();
    // The name handle writes the entry and asks the entry's own save on the way: that part is the base's.
    if (m_saving)
        return EdListItem::save(connection);
    m_saving = true;
    // Aliasing an empty shared_ptr gives a pointer that owns nothing, so the handle never deletes
    // this entry. It must not be kept beyond the call.
    auto self = std::shared_ptr<objects::EdListItem>(std::shared_ptr<objects::EdListItem>{}, this);
    const bool saved = objects::TFName(self).save(connection);
    // Cleared after a failed save too, so that the next attempt goes through the name handle
    // again.
    m_saving = false;
    return saved;
}

// Parts are trimmed and blank ones dropped, so "Ann", " " and "Lee" give "Ann Lee" with a single
// space.
QString JoinPersonName(const QString& first, const QString& middle, const QString& last) {
    QStringList parts;
    for (const QString& p : {first, middle, last})
        if (!p.trimmed().isEmpty())
            parts << p.trimmed();
    return parts.join(u' ');
}

// Works only on new entries and writes only into empty fields, so text already typed is kept.
void NameFillIn::companyNameFinished(NameEditEntry& entry) {
    Name* n = entry.name_();
    if (!n || !entry.getIsNew() || didCompany || n->companyName.isEmpty())
        return;
    bool filled = false;
    if (n->name.isEmpty()) {
        n->name = n->companyName;
        filled = true;
    }
    if (entry.proxyClass() == objects::ProxyClass::Vendor && n->nameOnCheck.isEmpty()) {
        n->nameOnCheck = n->companyName;
        filled = true;
    }
    // Only the first line is tested, and the handle is given a whole five-line block with the
    // company name on top.
    if (n->addr[0].isEmpty()) {
        std::array<QString, 5> block{};
        block[0] = n->companyName;
        objects::TFName(std::shared_ptr<objects::EdListItem>(std::shared_ptr<objects::EdListItem>{}, &entry))
            .setAddress(true, &block);
        filled = true;
    }
    // Stays false when nothing was empty, so a later call can still fill a field cleared since.
    didCompany = filled;
    entry.checkDirtiness();
}

void NameFillIn::lastNameFinished(NameEditEntry& entry) {
    Name* n = entry.name_();
    if (!n || !entry.getIsNew() || didPerson)
        return;
    const QString full = JoinPersonName(n->first, n->mi, n->last);
    if (full.isEmpty())
        return;
    if (n->name.isEmpty())
        n->name = full;
    if (n->contact1.isEmpty())
        n->contact1 = full;
    objects::TFName handle(
        std::shared_ptr<objects::EdListItem>(std::shared_ptr<objects::EdListItem>{}, &entry));
    std::array<QString, 5> block{};
    handle.getAddress(true, &block);
    size_t at = 0;
    while (at < block.size() && !block[at].isEmpty())
        ++at;
    if (at < block.size()) {
        block[at] = full;
        handle.setAddress(true, &block);
    }
    // Set as soon as there was a person's name to use, even if every target was already filled;
    // only an empty full name leaves it unset.
    didPerson = true;
    entry.checkDirtiness();
}

void NameEditEntriesInstall() {
    for (objects::ProxyClass cls :
         {objects::ProxyClass::TFName, objects::ProxyClass::Customer, objects::ProxyClass::Vendor,
          objects::ProxyClass::TFEmployee, objects::ProxyClass::TFPayee})
        SetEditCopyMaker(cls, &NameEditEntry::makeCopy);
}

} // namespace entries
