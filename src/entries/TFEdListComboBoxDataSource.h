#pragma once

// The picker bound to a list of the open company: the full names of one view of a list (or of a criteria
// result over a list), inactive entries left out, accounts and items narrowed to chosen types, the chosen
// text turned back into a record number, and a typed name that is not yet an entry added.

#include "entries/TFComboBoxDelegate.h"

#include <QList>

#include <memory>

class EdListType;
class EdListCritResult;

namespace entries {

class TFEdListComboBoxDataSource : public TFComboBoxDelegate {
public:
    TFEdListComboBoxDataSource();

    // The list is kept by its number and found in the open company at each use.
    void setEdList(const EdListType* list, int8_t view);
    void setEdList(const EdListType* list, int8_t view, int8_t defaultCreationViewType);
    void setEdListCritRes(std::shared_ptr<EdListCritResult> critRes);
    void setAccountTypes(QList<int16_t> types);
    void setItemTypes(QList<int16_t> types);
    EdListType* edList() const;
    const std::shared_ptr<EdListCritResult>& critRes() const { return m_critRes; }
    int8_t edListView() const { return m_edListView; }
    void setEdListView(int8_t view) { m_edListView = view; }
    int8_t defaultCreationViewType() const { return m_defaultCreationViewType; }
    void setDefaultCreationViewType(int8_t view) { m_defaultCreationViewType = view; }
    int32_t defaultNewNameType() const { return m_defaultNewNameType; }
    void setDefaultNewNameType(int32_t type) { m_defaultNewNameType = type; }
    const QList<int16_t>& accountTypes() const { return m_accountTypes; }
    const QList<int16_t>& itemTypes() const { return m_itemTypes; }

    void selectItemWithEdlistItemString(const QString& fullName) { setMDefaultEdlistItemString(fullName); }
    void selectOnlyItemInList(bool on) { setMSelectOnlyItemInList(on); }

    // The record number of the chosen entry; 0 for none.
    int32_t lastSelectedEdListItemIndex() const;
    // The list and view whose list window shows the entries (the employees show as view 3 of the names).
    std::pair<int16_t, int16_t> listWindowTarget() const;
    // Has the list show its list window.
    void openListWindow();

    // The full names in view order; the second-column texts go to column2 (left empty when there are none).
    QStringList edlistStrings(QHash<QString, QString>& column2, int8_t view) const;
    int32_t tryAddingNewItem(const QString& name) override;
    QString pathNameOfAddedItem(int32_t recNum) const override;

protected:
    void initOriginalList() override;

private:
    int16_t m_listId = 0;
    std::shared_ptr<EdListCritResult> m_critRes;
    QList<int16_t> m_accountTypes;
    QList<int16_t> m_itemTypes;
    int8_t m_edListView = 0;
    int8_t m_defaultCreationViewType = 0;
    int32_t m_defaultNewNameType = 0;
};

} // namespace entries
