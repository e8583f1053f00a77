/*
 * Gives the stored records for transactions, time and vehicle entries, form templates, cards,
 * users and preferences their behaviour beyond plain attribute storage. Attributes are read by
 * name through value() and written through setValue(), and the validation hooks query the object's
 * own context before a change is accepted. Those hooks share the small helpers at the top: one
 * decides whether checking applies at all, and the others look for missing targets and build the
 * error. Preferences combine two sources, a per-user map and the value in the record itself.
 * Static initialization registers the classes with the store under their class names, so that the
 * store can create the right C++ type for a row.
 */
#include "records/OtherEntities.h"

#include "records/RecordEntity.h"
#include "records/RecordUserValues.h"
#include "store/Context.h"
#include "store/Predicate.h"
#include "store/TFCoreDataAccessHelper.h"
#include "users/UsersMgr.h"

#include <QTimeZone>
#include <QUuid>

using store::Context;
using store::Error;
using store::FetchRequest;
using store::ObjectPtr;
using store::Predicate;
namespace codes = store::entityerrors;

namespace OtherEntities {

namespace {

// An object without a context counts as not validating, so its checks pass. The hooks test this
// first because the helpers below dereference context() without a check of their own.
bool validating(const store::Object& o) {
    return o.context() && store::shouldValidateManagedObjects(*o.context());
}

// Returns false in every case, so a hook can set the error and leave in one statement. The error
// carries the object itself through shared_from_this(), which requires the object to be owned by a
// shared_ptr, as the factories registered at the end of this file ensure.
bool refuse(store::Object& o, int code, Error* error) {
    store::setError(error, store::entityError(code, o.shared_from_this()));
    return false;
}

// A null reference is not gone: callers that require one must test for null separately. A target
// that is itself newly inserted is skipped, because it has no row in the persistent store yet and
// its absence there means nothing.
bool goneFromStore(store::Object& o, const ObjectPtr& other) {
    return other && !other->isInserted() &&
           store::objectIDIsDeletedInPersistentStore(*o.context(), other->objectId());
}

// Whether an entry of the entity has the record number; a failed count counts as found.
bool exists(store::Object& o, const QString& entity, const QVariant& recNum, bool pending) {
    // The pending argument decides whether the context's unsaved changes take part in the count.
    // Time activities pass true, so they may refer to an entry created but not yet saved; vehicle
    // trips pass false.
    FetchRequest r(entity, Predicate::format(QStringLiteral("recNum == %@"), {recNum}));
    r.includesPendingChanges = pending;
    Error e;
    const qint64 n = o.context()->count(r, &e);
    return n != 0 || e.isSet();
}

} // namespace

// The position in the table is the view number, so a new name may only be added at the end. With
// 32 entries, 0 gives "ANY", 4 gives "Invoice" and 31 gives the last entry.
QString ViewAsString(int view) {
    static const char* const names[] = {"ANY",
                                        "Credit Card",
                                        "Deposit",
                                        "Check",
                                        "Invoice",
                                        "Sales Receipt",
                                        "Credit Memo",
                                        "Payment",
                                        "General Journal",
                                        "Bill",
                                        "Generic",
                                        "Credit Card Refund",
                                        "Bill Refund",
                                        "Cash Refund",
                                        "Bill Check",
                                        "Bill Credit Card",
                                        "Sales Tax Payment",
                                        "Purchase Order",
                                        "Item Adjustment",
                                        "Item Receipt",
                                        "Pay Check",
                                        "Liability Check",
                                        "Beginning Balance Check",
                                        "Liability Adjustment",
                                        "Estimate",
                                        "Statement Charge",
                                        "Transfer",
                                        "Sales Order",
                                        "TFRSLIABCHECK",
                                        "BUILDASSEMBLY",
                                        "TVIEW_EFPLIABCHECK",
                                        "TOTVIEWS_TFWIN2004"};
    // -1 is a valid view with a name of its own, so it is handled before the range test that would
    // otherwise turn it into "Unknown".
    if (view == -1)
        return QStringLiteral("RANGE_EXTENDER");
    if (view >= 0 && view < int(std::size(names)))
        return QLatin1String(names[view]);
    return QStringLiteral("Unknown");
}

// Record numbers of built-in templates fall into two blocks, 1 to 15 and 20 to 54. Anything else,
// including the gap 16 to 19, gives a null string, which templateNameForRecNum takes to mean that
// the template is not built in.
QString BuiltInTemplateName(int n) {
    static const char* const traditional[] = {"Traditional Product Invoice",
                                              "Traditional Professional Invoice",
                                              "Traditional Service Invoice",
                                              "Traditional Custom Invoice",
                                              "Traditional Estimate",
                                              "Traditional Product Sales Receipt",
                                              "Traditional Professional Sales Receipt",
                                              "Traditional Service Sales Receipt",
                                              "Traditional Custom Sales Receipt",
                                              "Traditional Product Credit Memo",
                                              "Traditional Professional Credit Memo",
                                              "Traditional Service Credit Memo",
                                              "Traditional Custom Credit Memo",
                                              "Traditional Statement",
                                              "Traditional Purchase Order"};
    static const char* const standard[] = {"Standard Product Invoice",
                                           "Standard Service Invoice",
                                           "Standard Professional Invoice",
                                           "Simple Invoice",
                                           "Modern Invoice",
                                           "Color Invoice",
                                           "Preprinted Product Invoice",
                                           "Preprinted Service Invoice",
                                           "Preprinted Professional Invoice",
                                           "Standard Packing Slip",
                                           "Standard Product Credit Memo",
                                           "Standard Service Credit Memo",
                                           "Standard Professional Credit Memo",
                                           "Simple Credit Memo",
                                           "Modern Credit Memo",
                                           "Color Credit Memo",
                                           "Standard Product Sales Receipt",
                                           "Standard Service Sales Receipt",
                                           "Standard Professional Sales Receipt",
                                           "Simple Sales Receipt",
                                           "Modern Sales Receipt",
                                           "Color Sales Receipt",
                                           "Standard Statement",
                                           "Simple Statement",
                                           "Modern Statement",
                                           "Color Statement",
                                           "Preprinted Statement",
                                           "Standard Purchase Order",
                                           "Simple Purchase Order",
                                           "Modern Purchase Order",
                                           "Color Purchase Order",
                                           "Standard Estimate",
                                           "Simple Estimate",
                                           "Modern Estimate",
                                           "Color Estimate"};
    // The bounds must match the 15 entries of the table above; a longer table needs a wider range
    // here, and a wider range without new entries would read past the end.
    if (n >= 1 && n <= 15)
        return QLatin1String(traditional[n - 1]);
    // The block starts at 20, so 29 reads standard[9], "Standard Packing Slip", and 54 reads
    // standard[34], the last of the 35 entries.
    if (n >= 20 && n <= 54)
        return QLatin1String(standard[n - 20]);
    return QString();
}

// Works from the leading digits only: the length and the check digit are not tested, so a partly
// typed number already gets a type. The result is the code that setCcNumber stores and
// cardTypeAsString turns into a name; 0 means that no prefix matched.
int TypeOfCreditCard(const QString& number) {
    QString d;
    for (QChar c : number)
        if (c.isDigit())
            d += c;
    // Compares the first len digits, read as a number, with the inclusive range lo to hi. Too few
    // digits is no match: "222" fails the four-digit test, while "2221 00" gives 2221 and falls
    // within 2221 to 2720. Separators are already gone from d, so grouping does not matter.
    auto starts = [&](int lo, int hi, int len) {
        if (d.size() < len)
            return false;
        const int p = d.left(len).toInt();
        return p >= lo && p <= hi;
    };
    if (starts(4, 4, 1))
        return 1;
    if (starts(51, 55, 2) || starts(2221, 2720, 4))
        return 2;
    if (starts(6011, 6011, 4) || starts(65, 65, 2) || starts(644, 649, 3))
        return 3;
    if (starts(34, 34, 2) || starts(37, 37, 2))
        return 4;
    return 0;
}

// ---- Transaction lines and headers ----

bool TargetMO::validateForInsert(Error* error) {
    // Lines of memorized transactions are exempt from these checks; they share this class, so the
    // entity name tells them apart.
    if (!validating(*this) || entityName() == cMemTxnTargsTableID)
        return true;
    const ObjectPtr account = toOne(u"accntMO"), name = toOne(u"nameMO"), item = toOne(u"itemMO");
    // A missing amount becomes NaN rather than zero because the name rule further down treats the
    // two differently. For the account rule both count as no amount.
    const QVariant a = value(u"amount");
    const store::Decimal amount = a.isValid() ? a.value<store::Decimal>() : store::Decimal::nan();
    const bool noAmount = amount.isNaN() || amount.isZero();
    // A line may lack an account if it carries no amount, is marked as not posting or is a
    // beginning balance. Otherwise only its item can excuse it, by being a group or of type 6 or
    // 12; with no item, the line is refused.
    if (!account) {
        if (noAmount || value(u"noPost").toBool() || value(u"isBeginBal").toBool())
            return true;
        if (item) {
            const qint64 t = item->value(u"type").toLongLong();
            if (item->value(u"isGroup").toBool() || t == 6 || t == 12)
                return true;
        }
        return refuse(*this, codes::MissingReference, error);
    }
    // The account was set but its row has since been deleted from the store, for instance by
    // another user of the same file. A source line reports this with its own code, so the caller
    // can tell it from an ordinary missing reference.
    if (goneFromStore(*this, account))
        return refuse(*this, value(u"isSource").toBool() ? codes::LineAccountGone : codes::MissingReference,
                      error);
    // A line without a name passes this test, since goneFromStore is false for null; whether a
    // name is required is decided next.
    if (goneFromStore(*this, name))
        return refuse(*this, codes::MissingReference, error);
    const qint64 type = account->value(u"type").toLongLong();
    // Accounts of type 1 or 5 need a name as soon as the amount is present, even when it is zero.
    // Accounts whose special value is 4 need one only for a nonzero amount. So a line of 0.00
    // without a name is refused on a type 1 account but accepted on one that matches only the
    // second rule.
    const bool needsName = ((type == 1 || type == 5) && !amount.isNaN()) ||
                           (account->value(u"special").toLongLong() == 4 && !noAmount);
    if (needsName && !name)
        return refuse(*this, codes::MissingReference, error);
    return true;
}

// Only the template reference is checked; a transaction must not be attached to a template that
// has been deleted from the store. Clearing the reference is allowed, as an invalid value passes
// at once.
bool MasterMO::validateValue(int prop, QVariant& v, Error* error) {
    // Every property of a new transaction passes here: the cheap tests first.
    const store::PropertyDesc& p = entity().properties[size_t(prop)];
    // The order matters for speed: the relationship flag and validity come before the string
    // comparison, and the context is asked last. Passing validating() also guarantees the context
    // dereferenced below.
    if (!p.isToOne() || !v.isValid() || p.name != QLatin1String("templateMO") || !validating(*this))
        return true;
    // The new value may arrive either as an object ID or as an object, so both forms are reduced
    // to an ID. A value of another kind, or a null object pointer, leaves the ID null and is
    // accepted below.
    store::ObjectId id;
    if (v.typeId() == qMetaTypeId<store::ObjectId>())
        id = v.value<store::ObjectId>();
    else if (v.canConvert<ObjectPtr>() && v.value<ObjectPtr>())
        id = v.value<ObjectPtr>()->objectId();
    // A temporary ID belongs to a template not yet saved, so looking for it in the persistent
    // store would say nothing about a deletion.
    if (id.isNull() || id.isTemporary() || !store::objectIDIsDeletedInPersistentStore(*context(), id))
        return true;
    store::setError(error, Error(store::kMultiUserErrorDomain, codes::TemplateGone));
    return false;
}

// ---- Time activities and vehicle trips ----

bool ActivityMO::billable() const {
    // Bits 1 and 2 of the field form a status from 0 to 3, and bit 0 is unrelated to it. For
    // example, bits 5 (binary 101) gives 2, which is billable, while bits 6 (binary 110) gives 3
    // and bits 1 gives 0, neither of which is.
    const qint64 b = (value(u"bits").toLongLong() >> 1) & 3;
    return b == 1 || b == 2;
}

// The employee must exist for any activity. The item and the job are looked up only when the time
// is billable, so unbilled time can be saved without them. The employee and the job are both
// entries of the names table.
bool ActivityMO::validateConsistency(Error* error) {
    if (!exists(*this, cNamesTableID, value(u"employee"), true))
        return refuse(*this, codes::MissingReference, error);
    if (!billable())
        return true;
    if (!exists(*this, cItemsTableID, value(u"item"), true) ||
        !exists(*this, cNamesTableID, value(u"job"), true))
        return refuse(*this, codes::MissingReference, error);
    return true;
}

// Insert and update apply the same rules, so an edit that makes the time billable has to supply
// the item and job just as a new entry would.
bool ActivityMO::validateForInsert(Error* error) {
    return !validating(*this) || validateConsistency(error);
}
bool ActivityMO::validateForUpdate(Error* error) {
    return !validating(*this) || validateConsistency(error);
}

// The vehicle is required for any trip; the item and the customer only when the billing status is
// 2 or 3. References are record numbers rather than relationships, which is why existence is
// tested by counting rows.
bool VehicleTripMO::validateConsistency(Error* error) {
    if (!exists(*this, cVehiclesTableID, value(u"vehicle"), false))
        return refuse(*this, codes::MissingReference, error);
    const qint64 status = value(u"billingStatus").toLongLong();
    if ((status == 2 || status == 3) && (!exists(*this, cItemsTableID, value(u"item"), false) ||
                                         !exists(*this, cNamesTableID, value(u"customer"), false)))
        return refuse(*this, codes::MissingReference, error);
    return true;
}

// Checking the context first is a precondition of validateConsistency, whose lookups go through
// it.
bool VehicleTripMO::validateForInsert(Error* error) {
    return !validating(*this) || validateConsistency(error);
}
bool VehicleTripMO::validateForUpdate(Error* error) {
    return !validating(*this) || validateConsistency(error);
}

// ---- Form templates ----

QString FormTemplateMO::templateNameForRecNum(int recNum) const {
    // A built-in number takes its name from the fixed table even if the record holds a
    // templateName; the stored name serves only numbers outside the built-in blocks. The number
    // comes from the caller and is not compared with this record's own.
    const QString builtIn = BuiltInTemplateName(recNum);
    return builtIn.isEmpty() ? value(u"templateName").toString() : builtIn;
}

// The path is relative, and the caller supplies the base directory. A missing or unknown type
// reads as a value outside 1 to 6 and gives the parent directory itself.
QString FormTemplateMO::subDirectoryName() const {
    switch (value(u"templateType").toLongLong()) {
    case 1:
        return QStringLiteral("Formwright/Invoice");
    case 2:
        return QStringLiteral("Formwright/Estimate");
    case 3:
        return QStringLiteral("Formwright/Sales Receipt");
    case 4:
        return QStringLiteral("Formwright/Credit Memo");
    case 5:
        return QStringLiteral("Formwright/Purchase Order");
    case 6:
        return QStringLiteral("Formwright/Statement");
    default:
        return QStringLiteral("Formwright");
    }
}

QString FormTemplateMO::xml() const {
    return value(u"xml").toString();
}

// ---- Stored cards ----

QString TFCCInfoMO::ccNumber() const {
    // Builds a masked text for display, since only the last four digits are stored. With none
    // stored the result is a null string, so a caller can tell an absent number from a masked one.
    const QString lastFour = value(u"lastFour").toString();
    return lastFour.isEmpty() ? QString() : QStringLiteral("xxxx xxxx xxxx ") + lastFour;
}

// Both attributes are replaced together, so the type never describes an earlier number than the
// last digits do.
void TFCCInfoMO::setCcNumber(const QString& number) {
    // The number itself is not kept: its type and last four digits are.
    setValue(u"cardType", QString::number(TypeOfCreditCard(number)));
    // Fewer than four characters clears lastFour, after which ccNumber() returns nothing. The card
    // type is still written, as "0" when no prefix matched.
    setValue(u"lastFour", number.size() < 4 ? QVariant() : QVariant(number.right(4)));
}

// The type is stored as text and converted back here. Text that is missing or not a number
// converts to 0 and so reads as "Other", the same as an unrecognized prefix.
QString TFCCInfoMO::cardTypeAsString() const {
    switch (value(u"cardType").toString().toInt()) {
    case 1:
        return QStringLiteral("Visa");
    case 2:
        return QStringLiteral("MasterCard");
    case 3:
        return QStringLiteral("Discover");
    case 4:
        return QStringLiteral("American Express");
    default:
        return QStringLiteral("Other");
    }
}

// ---- Users ----

QString TFUserStoreMO::currentRoleName() const {
    // Gives one label for the user list: a single role shows its own name, while none or several
    // show a fixed text, because there is no one name to give.
    const auto roles = toMany(u"roles");
    if (roles.empty())
        return QStringLiteral("Unassigned");
    if (roles.size() > 1)
        return QStringLiteral("Selected Access");
    return roles.front()->value(u"roleName").toString();
}

// True as soon as one of the user's roles matches one of the given types; an empty list or a user
// without roles gives false. It compares roleType, not the roleName that currentRoleName shows, so
// renaming a role does not affect it.
bool TFUserStoreMO::userHasRole(const QStringList& roleTypes) const {
    for (const ObjectPtr& r : toMany(u"roles"))
        if (roleTypes.contains(r->value(u"roleType").toString()))
            return true;
    return false;
}

// Gives a new user its identity and a definite login date. The UUID is kept in upper case without
// braces, so text compared with it must use the same form. The far-future date stands for "never",
// so code that sorts or shows lastLogIn has to treat it specially.
void TFUserStoreMO::awakeFromInsert() {
    setPrimitiveValue(u"userUUID", QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    // Never logged in.
    setPrimitiveValue(u"lastLogIn", QDateTime(QDate(4001, 1, 1), QTime(0, 0), QTimeZone::utc()));
}

// User IDs must be unique regardless of case and accents: with "Rene" taken, "rené" is refused.
// The self != clause leaves this user out of the count, so saving it again under its own ID
// passes.
bool TFUserStoreMO::validateUserID(Error* error) {
    if (!validating(*this))
        return true;
    const QString pattern = RecordEntity::LiteralLikePattern(value(u"userID").toString());
    FetchRequest r(entityName(), Predicate::format(QStringLiteral("userID like[cd] %@ && self != %@"),
                                                   {pattern, QVariant::fromValue(shared_from_this())}));
    Error e;
    const qint64 n = context()->count(r, &e);
    // Here a failed count refuses the ID and passes the store's error on, the opposite of
    // exists(), where a failed count accepts the reference.
    if (e.isSet() || n < 0) {
        store::setError(error, e);
        return false;
    }
    if (n == 0)
        return true;
    // The object travels with the error so that the handler can tell which user was refused.
    QVariantMap info;
    info.insert(store::kValidationObjectKey, QVariant::fromValue(shared_from_this()));
    store::setError(error, Error(store::kUserValidationDomain, 3, info));
    return false;
}

// ---- Preferences ----

const QStringList& PreferencesMO::perUserPropertyNames() {
    // The preferences meant to differ from user to user. The two accessors below do not consult
    // this list, so a caller has to decide by it which names to send through them.
    static const QStringList names = {QStringLiteral("prReportShrinkToFit"),
                                      QStringLiteral("prCheckAlignMode"),
                                      QStringLiteral("prLabelAlignMode"),
                                      QStringLiteral("pr1099AlignMode"),
                                      QStringLiteral("prDepositAlignMode"),
                                      QStringLiteral("prRegisterPrintTransDetails"),
                                      QStringLiteral("prCheckExpandedPrintPanel"),
                                      QStringLiteral("prFormExpandedPrintPanel"),
                                      QStringLiteral("prStatementExpandedPrintPanel"),
                                      QStringLiteral("prLabelExpandedPrintPanel"),
                                      QStringLiteral("pr1099ExpandedPrintPanel"),
                                      QStringLiteral("prReportExpandedPrintPanel"),
                                      QStringLiteral("prRegisterExpandedPrintPanel"),
                                      QStringLiteral("prGraphExpandedPrintPanel"),
                                      QStringLiteral("prListExpandedPrintPanel"),
                                      QStringLiteral("prLabelRowNum"),
                                      QStringLiteral("prLabelColNum"),
                                      QStringLiteral("prLabelColOrder"),
                                      QStringLiteral("prLabelSortByZip"),
                                      QStringLiteral("prLabelShipTo"),
                                      QStringLiteral("prLabelInactive"),
                                      QStringLiteral("prLabelJobs"),
                                      QStringLiteral("prEmailEstimateMsg"),
                                      QStringLiteral("prEmailInvoiceMsg"),
                                      QStringLiteral("prEmailCreditMemoMsg"),
                                      QStringLiteral("prEmailSalesReceiptMsg"),
                                      QStringLiteral("prEmailStatementMsg"),
                                      QStringLiteral("prEmailPurchaseOrderMsg"),
                                      QStringLiteral("stmtBalForwardOrOpenTxn"),
                                      QStringLiteral("stmtIncludeTxnPastDue"),
                                      QStringLiteral("stmtDaysPastDue"),
                                      QStringLiteral("stmtShowInvoiceDetail"),
                                      QStringLiteral("stmtPrintInOrderByZip"),
                                      QStringLiteral("stmtPrintDueDate"),
                                      QStringLiteral("stmtSuppressBalLessThan"),
                                      QStringLiteral("stmtBalLessThan"),
                                      QStringLiteral("stmtSuppressNoAcctActivity"),
                                      QStringLiteral("stmtSuppressInactiveCusts"),
                                      QStringLiteral("stmtEmailTextContent"),
                                      QStringLiteral("useDefaultCheckingAccnt"),
                                      QStringLiteral("useDefaultPayBillAccnt"),
                                      QStringLiteral("useDefaultSalesTaxAccnt"),
                                      QStringLiteral("useDefaultDepositAccnt"),
                                      QStringLiteral("defaultCheckingAccnt"),
                                      QStringLiteral("defaultPayBillAccnt"),
                                      QStringLiteral("defaultSalesTaxAccnt"),
                                      QStringLiteral("defaultDepositAccnt")};
    return names;
}

namespace {
// Empty when nobody is logged in; the accessors below then skip the per-user values.
QString currentUserUUID() {
    auto user = UsersMgr::sharedInstance().currentUser();
    return user ? user->userUUID : QString();
}
} // namespace

// Per-user values are kept as one map for each preference, from user UUID to value, under the
// preference name plus "Key": stmtDaysPastDue is looked up under "stmtDaysPastDueKey". Without an
// entry for the current user, the value in the record serves as the shared default.
QVariant PreferencesMO::valueForPreferencePropertyName(const QString& name) const {
    const QVariantMap perUser = CurrentRecordUserValues().value(name + QStringLiteral("Key")).toMap();
    const QString uuid = currentUserUUID();
    // Tests for the entry rather than for a valid value, so a user's own false, zero or empty text
    // still overrides the shared default.
    if (!uuid.isEmpty() && perUser.contains(uuid))
        return perUser.value(uuid);
    return primitiveValue(name);
}

// Writes only the current user's entry and leaves the record's own value alone. An invalid value
// removes the entry, so the next read falls back to that shared default.
void PreferencesMO::setValueForPreferencePropertyName(const QVariant& v, const QString& name) {
    const QString uuid = currentUserUUID();
    if (uuid.isEmpty())
        return; // nobody to keep it for
    const QString key = name + QStringLiteral("Key");
    RecordUserValues& values = CurrentRecordUserValues();
    // The map holds the other users' values too, so it is read, changed and written back whole;
    // storing a new map with one entry would lose theirs.
    QVariantMap perUser = values.value(key).toMap();
    if (v.isValid())
        perUser.insert(uuid, v);
    else
        perUser.remove(uuid);
    values.setValue(key, perUser);
}

// Decodes the stored PNG on first use and keeps the image. The separate flag is needed because a
// null image is also a valid answer: without it, a company with no logo would read the attribute
// again on every call.
QImage PreferencesMO::companyLogo() {
    if (!m_logoRead) {
        m_logoRead = true;
        const QByteArray png = value(u"companyLogoData").toByteArray();
        m_logo = png.isEmpty() ? QImage() : QImage::fromData(png);
    }
    return m_logo;
}

// Updates the cached image along with the attribute, so a later companyLogo() returns the new logo
// without decoding. An image that yields no PNG bytes stores a null attribute, which is how a logo
// is removed.
void PreferencesMO::setCompanyLogo(const QImage& image) {
    m_logo = image;
    m_logoRead = true;
    const QByteArray png = RecordEntity::PngBytes(image);
    setValue(u"companyLogoData", png.isEmpty() ? QVariant() : QVariant(png));
}

// The local static runs the registrations once, however often and from whichever thread this is
// called. The strings are the class names the store looks up and need not match the C++ names:
// TFUserMO creates a TFUserStoreMO, and the memorized variants share the classes of the ordinary
// lines and headers.
void RegisterOtherEntityClasses() {
    static const bool done = [] {
        for (const char* c : {"TargetMO", "MemTxnTargetMO"})
            store::registerObjectClass(QLatin1String(c), [] { return std::make_shared<TargetMO>(); });
        for (const char* c : {"MasterMO", "MemTxnMasterMO"})
            store::registerObjectClass(QLatin1String(c), [] { return std::make_shared<MasterMO>(); });
        store::registerObjectClass(QStringLiteral("ActivityMO"),
                                   [] { return std::make_shared<ActivityMO>(); });
        store::registerObjectClass(QStringLiteral("VehicleTripMO"),
                                   [] { return std::make_shared<VehicleTripMO>(); });
        store::registerObjectClass(QStringLiteral("FormTemplateMO"),
                                   [] { return std::make_shared<FormTemplateMO>(); });
        store::registerObjectClass(QStringLiteral("TFCCInfoMO"),
                                   [] { return std::make_shared<TFCCInfoMO>(); });
        store::registerObjectClass(QStringLiteral("TFUserMO"),
                                   [] { return std::make_shared<TFUserStoreMO>(); });
        store::registerObjectClass(QStringLiteral("PreferencesMO"),
                                   [] { return std::make_shared<PreferencesMO>(); });
        return true;
    }();
    (void)done;
}

namespace {
// Registers the classes during static initialization, before main() in an ordinary program. Code
// that needs them earlier, such as another file's initializer, can call
// RegisterOtherEntityClasses() itself, since the order of initializers between files is not fixed
// and a second call does nothing.
const bool kRegistered = [] {
    RegisterOtherEntityClasses();
    return true;
}();
} // namespace

} // namespace OtherEntities
