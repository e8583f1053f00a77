#pragma once

// The customer types (list 8) and vendor types (list 9): trees of categories a customer or a vendor can be
// given. A type that a name of its kind uses cannot be deleted.

#include "lists/kinds/EdListTreeKind.h"
#include "records/ListRecords.h"

struct NTypeEdit : TreeEdit {};

inline constexpr int16_t kNTypeWarnIsChild = 87;
inline constexpr int16_t kNTypeWarnTooDeep = 157;
inline constexpr int16_t kNTypeWarnInUse = 202;
inline constexpr int16_t kNTypeObjName = 1701;
inline constexpr int16_t kNTypeObjSubBox = 1702;
inline constexpr int16_t kNTypeObjParent = 1703;

class NTypesEdList : public EdListTreeKind<NType, NTypeEdit> {
public:
    using EdListTreeKind::EdListTreeKind;

    // The first name of the list's kind whose type is the entry; 0 when none.
    int16_t NameUsingType(EdListConnection* connection, int16_t recNum);

protected:
    Setup setup() const override;
    bool DeleteAllowed(EdListConnection* connection, int16_t recNum, TFWindowRef window) override;
};

class CustomerTypesEdList : public NTypesEdList {
public:
    CustomerTypesEdList();
};

class VendorTypesEdList : public NTypesEdList {
public:
    VendorTypesEdList();
};

std::unique_ptr<EdListType> makeCTypeList();
std::unique_ptr<EdListType> makeVTypeList();
CustomerTypesEdList* gpCTypeList();
VendorTypesEdList* gpVTypeList();
