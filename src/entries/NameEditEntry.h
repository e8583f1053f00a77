#pragma once

// The edit copy of a name (customer, vendor, employee or other name) as the name edit windows work on
// it: its checks before it is stored, the merge into a duplicate of its kind, writing it, and the fill-in
// of a new name from the company or person typed first. The kinds' own windows build on it.

#include "objects/EdListItem.h"

#include <optional>

class Name;

namespace entries {

class NameEditEntry : public objects::EdListItem {
public:
    using EdListItem::EdListItem;

    // A copy of the name's element for an edit window.
    static objects::EdListItemPtr makeCopy(const objects::EdListItemPtr& original,
                                           std::weak_ptr<objects::EdListItemEditController> controller);

    Name* name_() const;
    // The name's kind (0 customer, 1 vendor, 2 employee, 3 other name) and view of the names list.
    int16_t nameType() const;
    // The view the name is edited in: its kind's, unless a change of kind left it elsewhere.
    int16_t getView() const override { return m_view ? *m_view : int16_t(nameType() + 1); }
    void setView(int16_t view) { m_view = view; }
    int16_t getParentAsELItemPtrType() const override;

    bool validate(QVariantMap& errors) override;
    bool isMergeCandidate(QVariantMap& errors) override;
    bool isNameMergeable() const override;
    bool mergeWithItem(qint16 itemID, EdListConnection* connection) override;
    bool save(EdListConnection* connection) override;

    // The record number of another name of the same text, -1 when none.
    virtual int16_t validateNotDuplicateName(const QString& text) const;

protected:
    // The name handle's write is under way: a kind's own steps after it wait for the outer save.
    bool inNameSave() const { return m_saving; }

private:
    bool m_saving = false;
    std::optional<int16_t> m_view;
};

// The fill-ins of a new name from what is typed first; each runs until it has filled something.
struct NameFillIn {
    bool didCompany = false;
    bool didPerson = false;

    // An empty name, name on check (vendors) and block take the company name.
    void companyNameFinished(NameEditEntry& entry);
    // The person's name goes into an empty name and contact and onto the block's next line.
    void lastNameFinished(NameEditEntry& entry);
};

// The full name of a person's parts, blanks between those present.
QString JoinPersonName(const QString& first, const QString& middle, const QString& last);

// Makes the name classes' edit copies (once at start-up).
void NameEditEntriesInstall();

} // namespace entries
