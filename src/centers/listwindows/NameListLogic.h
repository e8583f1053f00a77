#pragma once

// The three windows over the names list: the name list (every name, to look up and use; balances,
// copying, reports and outputs for administrators only), the employee list and the other-names list
// (Note Pad, Record Time for employees, the Sync column).

#include "centers/listwindows/ListWindowLogic.h"
#include "centers/sources/NameListCards.h"
#include "records/AccountRecords.h"

#include <QDateTime>

#include <functional>

namespace centers {

// The kinds of window over the names list, by the view they show.
enum class NameListKind { Names = 0, Employees = 3, OtherNames = 4 };

bool CurrentUserIsAdmin();
// The name's kind as text: customer, vendor, employee, other name (a job reads as a job).
QString NameTypeText(const EdListItem& entry);

class NameListLogic : public ListWindowLogic {
public:
    NameListLogic(NameListKind kind, ListWindowContext context, ListWindowView& view);

    NameListKind kind() const { return m_kind; }
    objects::ProxyClass displayedObjectClass() const override;
    int16_t displayedObjectListId() const override;
    QString displayedObjectMenuName() const override;
    QString displayedObjectMenuNamePlural() const override;
    int16_t displayedObjectPopUpResID() const override;
    int16_t displayedObjectPopUpView() const override { return int16_t(m_kind); }
    QString layoutName() const override;
    QString windowTitle() const override;
    std::optional<store::Predicate> searchFilterPredicate() const override;
    bool validateObjectMove(int16_t, int16_t, int16_t, EdListConnection*) override { return false; }
    QStringList sortableKeys() const override;
    bool canDragAndDrop() const override { return false; }
    bool isFlatList() const override { return m_kind != NameListKind::Names; }
    ListWindowSettings::Keys settingsKeys() const override;
    // The name list shows customers, jobs, vendors, employees and other names alike.
    bool showsClass(objects::ProxyClass cls) const override;

    ListItemValidation validateCommand(int tag) const override;
    ListItemValidation validateAction(ListAction action) const override;
    bool handleMenuCommand(int tag) override;
    void recordTime();
    void displayNotePad();
    // The employee list's Employee Defaults command opens what the window gives here.
    void setOpenEmployeeDefaults(std::function<void()> open) { m_openEmployeeDefaults = std::move(open); }

    // ---- Cards dropped from the address book (employee and other-names lists)
    QStringList externalDropTypes() const override;
    bool canDropExternal(const QMimeData& data) const override;
    // Refused as a whole (the reason shown) or every card made an entry, each in its own commit; a
    // failed save is shown by name and the entries made before stay.
    bool dropExternal(const QMimeData& data) override;
    // Why the cards are refused; none when they may be dropped.
    std::optional<QString> refusalOfCards(const std::vector<AddressCard>& cards) const;
    // Makes an entry of each card; the names whose save failed.
    QStringList createEntriesFromCards(const std::vector<AddressCard>& cards);
    // The entry's record a card gives.
    Name recordFromCard(const AddressCard& card, bool syncOn) const;

    // "Name", "Balance" (administrators only), "Type", "Initials".
    QString cellText(const EdListItem& entry, const QString& column) const;

private:
    std::function<void()> m_openEmployeeDefaults;
    NameListKind m_kind;
};

} // namespace centers
