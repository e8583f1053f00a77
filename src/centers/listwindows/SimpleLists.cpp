/*
 * Runs the windows of eight short lists from one static table, so that a list differs from the
 * others mostly by its row there. Lookups by list ID or stored command yield a row, and the
 * factory turns that row into the window's logic, which keeps a reference to it. Tree lists check
 * a drag with the rule of their own kind, while flat lists refuse every move. Two lists need more
 * than the table holds: customer messages reshape their row text, and payment methods block
 * commands on a guarded entry.
 */
#include "centers/listwindows/SimpleLists.h"

#include "app/document/TFCompanyFileDoc.h"
#include "core/base/AppServices.h"
#include "core/base/Messages.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListSearch.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/EdListClass.h"
#include "lists/kinds/JobTypeMoves.h"

#include <QRegularExpression>

namespace centers {

using objects::ProxyClass;

namespace {

// Reads the text as UTF-8, which the curly apostrophe in the guard alert needs.
QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

constexpr int32_t kNameInUseWarning = 81; // of group 2000

} // namespace

const std::vector<SimpleListKind>& SimpleListKinds() {
    // Static, because the lookups return pointers into this vector and each logic keeps a
    // reference to its row. The values are matched to the fields of SimpleListKind by position, so
    // a new field must be added at the same place in each row.
    static const std::vector<SimpleListKind> kinds = {
        {ProxyClass::TFClass, kClassesListID, "Class", "Classes", "Class List", "ClassList", 15100, "Name",
         true, 127, "ClassListDisplayWindowStoredCommand"},
        {ProxyClass::CustomerType, kCustomerTypesListID, "Customer Type", "Customer Types",
         "Customer Type List", "CustomerTypeList", 15200, "Name", true, 128,
         "CustomerTypeListDisplayWindowStoredCommand"},
        {ProxyClass::VendorType, kVendorTypesListID, "Vendor Type", "Vendor Types", "Vendor Type List",
         "VendorTypeList", 15280, "Name", true, 129, "VendorTypeListDisplayWindowStoredCommand"},
        {ProxyClass::JobType, kJobTypesListID, "Job Type", "Job Types", "Job Type List", "JobTypeList", 31000,
         "Name", true, 922, "JobTypeListDisplayWindowStoredCommand"},
        {ProxyClass::PaymentTerm, kTermsListID, "Term", "Terms", "Terms List", "TermsList", 15160, "Terms",
         false, 164, "TermsListDisplayWindowStoredCommand"},
        {ProxyClass::CustomerMessage, kMemosListID, "Customer Message", "Customer Messages",
         "Customer Message List", "CustomerMessageList", 15220, "Customer Message", false, 166,
         "CustomerMessageListDisplayWindowStoredCommand"},
        {ProxyClass::TFPaymentMethod, kPayMethodsListID, "Payment Method", "Payment Methods",
         "Payment Method List", "PayMethodList", 15240, "Payment Method", false, 130,
         "PayMethodListDisplayWindowStoredCommand"},
        {ProxyClass::ShippingMethod, kShipListID, "Shipping Method", "Shipping Methods", "Ship Method List",
         "ShipMethodList", 15180, "Ship Via", false, 165, "ShipMethodListDisplayWindowStoredCommand"},
    };
    return kinds;
}

const SimpleListKind* SimpleListKindFor(int16_t listId) {
    for (const SimpleListKind& k : SimpleListKinds())
        if (k.listId == listId)
            return &k;
    return nullptr;
}

// The class name must match exactly, case included; an unknown name gives nullptr.
const SimpleListKind* SimpleListKindForStoredCommand(const QString& className) {
    for (const SimpleListKind& k : SimpleListKinds())
        if (className == QLatin1String(k.storedCommandClass))
            return &k;
    return nullptr;
}

QString CustomerMessageRowText(const QString& message) {
    // CRLF comes first in the pattern so that it counts as one line end. With a lone CR tried
    // first, "A\r\nB" would split into three parts with an empty one in the middle.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = message.split(lineEnd);
    for (QString& line : lines)
        line = line.trimmed();
    // Empty lines are kept as empty parts: "A\n\nB" becomes A and B with four spaces between them.
    return lines.join(QStringLiteral("  "));
}

// ---- The short lists' logic ----------------------------------------------------------------------------

SimpleListLogic::SimpleListLogic(const SimpleListKind& kind, ListWindowContext context, ListWindowView& view)
    : ListWindowLogic(std::move(context), view), m_kind(kind) {}

QString SimpleListLogic::displayedObjectMenuName() const {
    return loc(m_kind.menuName);
}

QString SimpleListLogic::displayedObjectMenuNamePlural() const {
    return loc(m_kind.menuPlural);
}

QString SimpleListLogic::windowTitle() const {
    return loc(m_kind.title);
}

std::optional<store::Predicate> SimpleListLogic::searchFilterPredicate() const {
    if (searchString().isEmpty())
        return std::nullopt;
    // The flat key is used only for a tree list shown flat. A list without levels, such as terms,
    // searches the hierarchical key whatever flatMode() says.
    const QString key = m_kind.hierarchical && flatMode() ? flatNameKey() : hierarchicalNameKey();
    // The search text is a bound argument: it is matched as it stands, never read as a predicate.
    return store::Predicate::format(QStringLiteral("%K contains[c] %@"), {key, searchString()});
}

QStringList SimpleListLogic::sortableKeys() const {
    return {hierarchicalNameKey(), flatNameKey()};
}

bool SimpleListLogic::validateObjectMove(int16_t from, int16_t to, int16_t toSubLevel,
                                         EdListConnection* connection) {
    EdListType* list = EdListTypeToList(m_kind.listId);
    // Flat kinds stop here, before the switch.
    if (!list || !m_kind.hierarchical)
        return false;
    TFWindowRef window = view().windowObject();
    switch (m_kind.entryClass) {
    case ProxyClass::TFClass:
        if (auto* classes = dynamic_cast<ClassesEdList*>(list))
            return ProjValidateMove(connection, classes, 0, from, to, toSubLevel, window);
        return false;
    case ProxyClass::CustomerType:
    case ProxyClass::VendorType:
        return NTypeValidateMove(list, 0, from, to, toSubLevel, window);
    case ProxyClass::JobType:
        return ValidNewPositionInPopup(list, from, to, toSubLevel, window);
    // Reached only by a tree kind that has no case above: a new one in the table refuses every
    // move until it gets its own check here.
    default:
        return false;
    }
}

bool NTypeValidateMove(EdListType* list, int16_t view, int16_t from, int16_t to, int16_t toSubLevel,
                       TFWindowRef window) {
    // Positions count from 1 up to and including the list's count: with five entries, 1 to 5 pass
    // while 0 and 6 are refused. This refusal gives no warning, unlike the name clash below, and
    // it comes first so that the duplicate check gets positions within the list.
    if (!list || from < 1 || from > list->count || to < 1 || to > list->count)
        return false;
    if (EdListDuplicateAtDropPlace(list, view, from, to, toSubLevel)) {
        TFWarnMsg(kNameInUseWarning, window);
        return false;
    }
    return true;
}

QString CustomerMessageListLogic::rowText(const EdListItem& entry) const {
    return CustomerMessageRowText(entry.name());
}

QString CustomerMessageListLogic::rowToolTip(const EdListItem& entry) const {
    return entry.name();
}

// The name is compared exactly, and the service is asked about only when the name matches. With
// the service off, an entry of this name is treated like the others.
bool PayMethodListLogic::isGuarded(const EdListItem& entry) {
    return entry.name() == QLatin1String(kMerchantPaymentMethodName) && EdListMerchantServiceActive();
}

void PayMethodListLogic::showGuardAlert() {
    // Both %1 marks in the text are filled by the single arg call, since it replaces each
    // occurrence of the lowest-numbered mark.
    TFStandardCautionAlert alert(loc("You can’t change the payment method."),
                                 loc("%1 is the only payment method you can use to process %1 transactions.")
                                     .arg(QString::fromLatin1(kMerchantPaymentMethodName)));
    alert.SetSheetParent(view().windowObject());
    alert.DoDialog();
}

// The tag plays no part in the answer. An empty selection or a null first entry allows the
// command, and a refusal has already shown its alert when false is returned.
bool PayMethodListLogic::commandAllowed(int) {
    const std::vector<EdListItemPtr>& selected = selectedItems();
    if (selected.empty() || !selected.front() || !isGuarded(*selected.front()))
        return true;
    showGuardAlert();
    return false;
}

// The kind is kept by reference, so it must outlive the logic; rows of SimpleListKinds() do. The
// six kinds without special behaviour take the plain class.
std::unique_ptr<SimpleListLogic> MakeSimpleListLogic(const SimpleListKind& kind, ListWindowContext context,
                                                     ListWindowView& view) {
    switch (kind.entryClass) {
    case ProxyClass::CustomerMessage:
        return std::make_unique<CustomerMessageListLogic>(kind, std::move(context), view);
    case ProxyClass::TFPaymentMethod:
        return std::make_unique<PayMethodListLogic>(kind, std::move(context), view);
    default:
        return std::make_unique<SimpleListLogic>(kind, std::move(context), view);
    }
}

} // namespace centers
