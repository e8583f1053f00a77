#pragma once
// The base class of the company file's entities: keeps the record-number map current as objects
// are fetched and saved, and gives the name and parent rules shared by the list entities.

#include "store/Object.h"
#include "store/Store.h"

namespace store {

inline const QString kMultiUserErrorDomain =
    QStringLiteral("com.norvane.Tallyfold.VeravorAvidaMultiUserErrorDomain");
inline const QString kUserValidationDomain = QStringLiteral("com.norvane.Tallyfold.UserValidationDomain");

namespace entityerrors {
constexpr int DuplicateName = 2;
constexpr int DuplicateInitials = 3;
constexpr int HasSubEntries = 4;
constexpr int InUse = 5;
constexpr int MissingReference = 6;
constexpr int BadParent = 7;
constexpr int TemplateGone = 10;
constexpr int DuplicateAccountNumber = 13;
constexpr int LineAccountGone = 14;
} // namespace entityerrors

// An error of the entity rules: the domain, the code and the offending object.
Error entityError(int code, const ObjectPtr& object);

class TFManagedObject : public Object {
public:
    // The deletion rule the connection asks before a validated save; the list entities give theirs.
    virtual bool tfValidateForDelete(Error* error) { return true; }

    static ObjectId objectIDForRecNum(Store& store, quint32 recNum, const QString& entityName);
    static ObjectId anyObjectIDForEntityName(Store& store, const QString& entityName);
    static bool hasRecNumMapForEntityName(Store& store, const QString& entityName);

    static bool validateNameForManagedObject(Object& object, Error* error);
    static bool validateParentForManagedObject(Object& object, Error* error);

protected:
    void awakeFromFetch() override;
    void didSave() override;
};

// The entry's full name from its last saved values: parents first, joined by colons; an account
// with a number reads "number — name".
QString committedPathName(Object& object);
// Sets "hidden" on the entry and its whole subtree.
void updateChildrenHiddenState(Object& object, bool hidden);
// Sets "hidden" on the subtree below the entry; making it active also activates every ancestor.
void updateFamilyHiddenState(Object& object, bool hidden);
bool isPersistentEdListItem(const Object& object);

} // namespace store
