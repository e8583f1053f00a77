#pragma once

// The entity classes of the master lists: their save rules (a sound parent, a name no sibling uses, an
// account number no other account uses, unique employee initials and vehicle names), their delete
// rules (no entry is deleted while another record still refers to it), and the display values lists
// and bindings show (full names, subtrees, balances).
//
// The rules run only while the context's validation switch is on. Names and numbers are matched as
// typed, without wildcards, and two entries of one save are tested against each other too.

#include "store/Object.h"
#include "store/TFManagedObject.h"

#include <QImage>
#include <QString>

#include <vector>

namespace ListEntities {

// What a list class checks.
enum Rules : unsigned {
    kParentRule = 1,
    kNameRule = 2,
    kAccountNumberRule = 4, // on insert only
    kInitialsRule = 8,      // employees
    kVehicleNameRule = 16,
};

class ListEntityMO : public store::TFManagedObject {
public:
    explicit ListEntityMO(unsigned rules) : m_rules(rules) {}

    bool tfValidateForDelete(store::Error* error) override;

    // The entry's name through its parents, joined by colons.
    QString pathName() const;
    // Every entry below this one, at any depth.
    std::vector<store::ObjectPtr> descendants() const;

protected:
    bool validateForInsert(store::Error* error) override;
    bool validateForUpdate(store::Error* error) override;

private:
    unsigned m_rules;
};

// ---- Accounts ----

class AccntMO : public ListEntityMO {
public:
    AccntMO() : ListEntityMO(kParentRule | kNameRule | kAccountNumberRule) {}
    // "number — name" through the tree when account numbers are in use, else the full name.
    QString pathNameWithAccountNumbers(bool useAccountNumbers) const;
    // The account's ending balance plus every descendant's.
    store::Decimal endingNodeBal() const;
    // The balance in the sign the user reads it in.
    store::Decimal displayableEndingNodeBalance() const;
    // The current user's choice to show the account's register in one line, kept in the user defaults
    // under "kAccountIsOneLine" by user identifier and account address.
    bool isOneLine() const;
    void setIsOneLine(bool on);
};

class NameMO : public ListEntityMO {
public:
    NameMO() : ListEntityMO(kParentRule | kNameRule | kInitialsRule) {}
    QString fullName() const;
    store::Decimal totalBalance() const;
    // The merchant-service identifier, made once and saved with the name.
    QString masID();
};

class ItemMO : public ListEntityMO {
public:
    ItemMO() : ListEntityMO(kParentRule | kNameRule) {}
    // The built-in group item always reports type 12.
    int type() const;
};

class VehicleMO : public ListEntityMO {
public:
    VehicleMO() : ListEntityMO(kVehicleNameRule) {}
    // The image kept as PNG bytes in "vehicleImageData".
    QImage vehicleImage();
    void setVehicleImage(const QImage& image);

private:
    QImage m_image;
    bool m_imageRead = false;
};

// Makes the list classes the objects of their entities (done once; safe to repeat).
void RegisterListEntityClasses();

} // namespace ListEntities
