#pragma once
// The names' side of a list entry: the two addresses of a name entry (each a five-line block and the
// separate fields parsed from it) and the writing of the entry. A handle over the object manager's entry
// (customers, vendors, employees and other names alike); it owns nothing of its own.

#include "objects/EdListItem.h"

#include <QSet>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

class Name;
class EdListConnection;

namespace store {
class TFCoreDataAccess;
}

namespace objects {

class TFName {
public:
    TFName() = default;
    explicit TFName(EdListItemPtr entry) : m_entry(std::move(entry)) {}

    // The manager's entry of the record number; a null handle when there is none or it is no name.
    static TFName withItemID(qint16 itemID);
    // The name type's view of the names list (customer 1, vendor 2, employee 3, other name 4).
    static int16_t viewForNameType(int16_t nameType) { return int16_t(nameType + 1); }

    explicit operator bool() const { return m_entry && m_entry->isANameItem(); }
    const EdListItemPtr& entry() const { return m_entry; }
    Name* nameItemPtr() const;

    // The five block lines of the main address (main) or the ship-to address; a null array clears the
    // block. Each line keeps at most 41 bytes.
    void getAddress(bool main, std::array<QString, 5>* lines) const;
    void setAddress(bool main, const std::array<QString, 5>* lines);
    // Parses the set's block into its separate fields; a telephone number found in the block fills the
    // first empty telephone field. No window is shown here.
    bool processAddressDetail(bool main, bool afterClick);

    // Makes each address consistent before a write (customers both, the other kinds the main one): a
    // set marked for recomposing gets its block from its fields, any other has its block parsed into them.
    void makeAddressesConsistent();
    // Makes the addresses consistent and writes the entry on the connection, inside the caller's store
    // transaction. False when the write failed.
    bool save(EdListConnection* connection);

    // ---- Keys
    // The value of one of the name keys (firstName, street, addressBlob, telephone1, nameUUID ...) of a
    // name record; none for a key that is not one. Identifiers read none while empty.
    static std::optional<QVariant> keyValue(const Name& record, const QString& key);
    // The same read from the store attributes the object manager keeps of an entry.
    static std::optional<QVariant> keyValue(const QVariantMap& stored, const QString& key);
    // Writes a name key into the record; false for a key that is not one. A text key stores an empty
    // text for none, except the notes, which keep what they get.
    static bool setKeyValue(Name& record, const QString& key, const QVariant& value);
    std::optional<QVariant> valueForKey(const QString& key) const;
    // Writes the key on the entry's record and tells the entry's observers (the single street lines too
    // for a street); false for a key that is not one or an entry without a record.
    bool setValueForKey(const QString& key, const QVariant& value);
    // The keys a derived name key follows; empty for the others.
    static QStringList keyPathsForValuesAffectingValueForKey(const QString& key);

    // ---- Name parts
    // The parts present joined by single blanks (first, middle, last); their first letters as initials.
    static QString composedName(const QString& first, const QString& middle, const QString& last,
                                QString* initials = nullptr);
    // The name and the initials from the parts, each told to observers.
    void recomposeNameAndInitials();
    // Splits the name into its parts, then composes the name again from them.
    void adaptName();
    // Initials not in use as they are; otherwise the first and third letter (longer ones), then that
    // followed by 2 ... 8; when all are taken the short form.
    static QString uniqueInitialsFor(const QString& initials, const QSet<QString>& taken);
    void setUniqueInitialsUsingSet(const QSet<QString>& taken);

    // ---- Streets and blocks
    // The set's street lines present, joined by new lines.
    static QString streetOf(const Name& record, bool main);
    // Clears the four lines; of more lines than four the last four are kept.
    static void setStreetOf(Name& record, bool main, const QString& text);
    // The main block keeps empty lines between filled ones; the ship-to block only its filled lines.
    static QString addressBlobOf(const Name& record, bool main);
    // Split at new lines or at carriage returns, whichever gives more parts (returns when equal). The
    // main block keeps the filled parts, the ship-to block every part, both at most five.
    static void setAddressBlobOf(Name& record, bool main, const QString& text);
    // Composes the set's block from its separate fields; the set is no longer marked for recomposing.
    void generateAddressBlob(bool main);
    // The block generateAddressBlob composes, of a name's stored values (attribute -> value).
    static std::array<QString, 5> composedAddressBlobOf(const QVariantMap& stored, bool main);

    // ---- Kind
    // The view a name shows in after its type changed: vendors 2, employees 3, customers 1; other names
    // keep the view they had.
    static int16_t viewAfterTypeChange(int16_t view, int16_t nameType);
    // The kind's word ("Customer:Job", "Customer", "Job", "Vendor", "Employee", "Other Name"); empty for
    // an entry of no kind.
    QString nameTypeString() const;
    // The name begins with the company name (ignoring case); never for an empty company or an employee.
    bool nameDisplayedAsCompany() const;
    // Exactly one of the texts is none, or both are set and differ ignoring case.
    static bool hasTheNewString(const std::optional<QString>& newer, const std::optional<QString>& original);
    QString description() const;

    // ---- Address book and contacts sync
    // The name a dropped card is stored under: "Last, First" when the card orders the last name first,
    // else the person's name; the company when it shows as one or there is no person; made unique with
    // " 2", " 3" ... while `taken` knows it (by default the open company's names).
    static QString synthesizedDisplayedName(const QString& first, const QString& last, const QString& company,
                                            uint32_t personFlags,
                                            const std::function<bool(const QString&)>& taken = {});
    static QString contactSyncKeyForLocalKey(const QString& key);
    static QString localKeyForContactSyncKey(const QString& key);
    static QString addressSyncKeyForLocalKey(const QString& key);
    static QString localKeyForAddressSyncKey(const QString& key);
    static QString shipToAddressSyncKeyForLocalKey(const QString& key);
    static QString localKeyForShipToAddressSyncKey(const QString& key);

private:
    EdListItemPtr m_entry;
};

// The person flags of an address card: how it shows (bits 0-2, 1 as a company) and orders its name
// (bits 3-5, 2 last name first).
inline constexpr uint32_t kPersonShowAsCompany = 1;
inline constexpr uint32_t kPersonLastNameFirst = 2u << 3;

// Gives a name's entry the header's bill-to and ship-to lines, stores them with the name on the
// connection (inside its store transaction) and answers them in the entry's form. Without an entry for
// the name the lines are left as they are. False when the name could not be written.
bool StoreNameAddresses(store::TFCoreDataAccess& connection, int16_t name, std::array<QString, 5>& billTo,
                        std::array<QString, 5>& shipTo);
// Lets recording store a name's addresses through its entry (once at start-up).
void ObjectsRegisterNameAddressHook();

} // namespace objects
