#pragma once

// The eight short lists' windows as the list-window logic sees them: classes, customer types, vendor
// types and job types (trees the user orders by dragging) and terms, customer messages, payment methods
// and ship methods (flat, in the list's own order). One table gives each window's values; customer
// messages show each message on one row, and the merchant service's payment method cannot be changed
// while the service is on.

#include "centers/listwindows/ListWindowLogic.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace centers {

struct SimpleListKind {
    objects::ProxyClass entryClass;
    int16_t listId;
    const char* menuName;   // "Class"
    const char* menuPlural; // "Classes"
    const char* title;      // "Class List"
    const char* layout;     // "ClassList": the settings' prefix less "List"
    int16_t popUpResID;
    const char* column; // the outline's one column
    bool hierarchical;
    int32_t command; // the Lists menu command that opens the window (0: none)
    // The stored command that reopens the window from the saved desktop.
    const char* storedCommandClass;
};

const std::vector<SimpleListKind>& SimpleListKinds();
// The kind of a list id; nullptr for other lists.
const SimpleListKind* SimpleListKindFor(int16_t listId);
const SimpleListKind* SimpleListKindForStoredCommand(const QString& className);

// The name the merchant service gives its payment method.
inline constexpr char kMerchantPaymentMethodName[] = "Norvane Payment Solutions";

// A customer message on one row: its lines trimmed and joined with two spaces (CR, LF and CRLF end
// lines alike).
QString CustomerMessageRowText(const QString& message);

// The logic of one short list's window.
class SimpleListLogic : public ListWindowLogic {
public:
    SimpleListLogic(const SimpleListKind& kind, ListWindowContext context, ListWindowView& view);

    const SimpleListKind& kind() const { return m_kind; }

    objects::ProxyClass displayedObjectClass() const override { return m_kind.entryClass; }
    int16_t displayedObjectListId() const override { return m_kind.listId; }
    QString displayedObjectMenuName() const override;
    QString displayedObjectMenuNamePlural() const override;
    int16_t displayedObjectPopUpResID() const override { return m_kind.popUpResID; }
    int16_t displayedObjectPopUpView() const override { return 0; }
    QString layoutName() const override { return QString::fromLatin1(m_kind.layout); }
    QString windowTitle() const override;
    // The name (in tree mode) or the full path (in flat mode) contains the search text, ignoring case.
    std::optional<store::Predicate> searchFilterPredicate() const override;
    // Another entry of the moved entry's name under its new parent refuses the move: classes offer to
    // merge into it, customer and vendor types warn 2000/81, job types 1501/7.
    bool validateObjectMove(int16_t from, int16_t to, int16_t toSubLevel,
                            EdListConnection* connection) override;
    QStringList sortableKeys() const override;
    bool isFlatList() const override { return !m_kind.hierarchical; }

private:
    const SimpleListKind& m_kind;
};

class CustomerMessageListLogic : public SimpleListLogic {
public:
    using SimpleListLogic::SimpleListLogic;
    QString rowText(const EdListItem& entry) const override;
    // The whole message, lines included.
    QString rowToolTip(const EdListItem& entry) const override;
};

class PayMethodListLogic : public SimpleListLogic {
public:
    using SimpleListLogic::SimpleListLogic;
    // Whether the entry is the merchant service's payment method while the service is on.
    static bool isGuarded(const EdListItem& entry);
    // Tells the user that the merchant service's payment method cannot change.
    void showGuardAlert();

protected:
    // While the first selected entry is guarded no command runs, whatever its tag.
    bool commandAllowed(int tag) override;
};

// The logic of the kind's window.
std::unique_ptr<SimpleListLogic> MakeSimpleListLogic(const SimpleListKind& kind, ListWindowContext context,
                                                     ListWindowView& view);

// Whether a customer or vendor type may move: no when another type of its name has the parent it would
// get there (warning 2000/81 on the window).
bool NTypeValidateMove(EdListType* list, int16_t view, int16_t from, int16_t to, int16_t toSubLevel,
                       TFWindowRef window);

} // namespace centers
