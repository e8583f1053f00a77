#pragma once
// The names' side of a list entry: the two addresses of a name entry (each a five-line block and the
// separate fields parsed from it) and the writing of the entry. A handle over the object manager's entry
// (customers, vendors, employees and other names alike); it owns nothing of its own.

#include "objects/EdListItem.h"

#include <array>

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

    // Makes the addresses consistent (customers both, other names the main one) and writes the entry on
    // the connection, inside the caller's store transaction. False when the write failed.
    bool save(EdListConnection* connection);

private:
    EdListItemPtr m_entry;
};

// Gives a name's entry the header's bill-to and ship-to lines, stores them with the name on the
// connection (inside its store transaction) and answers them in the entry's form. Without an entry for
// the name the lines are left as they are. False when the name could not be written.
bool StoreNameAddresses(store::TFCoreDataAccess& connection, int16_t name, std::array<QString, 5>& billTo,
                        std::array<QString, 5>& shipTo);
// Lets recording store a name's addresses through its entry (once at start-up).
void ObjectsRegisterNameAddressHook();

} // namespace objects
