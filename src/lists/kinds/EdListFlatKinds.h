#pragma once

// Three flat lists of one view and no sub-entries: ship methods (list 7), customer messages (list 10) and
// payment methods (list 11). Each answers the list procedure for its record, edit buffer, validation,
// delete rules, names, criteria choices and purge marking; the edit forms add their own messages.

#include "lists/engine/EdListEdit.h"
#include "lists/engine/EdListNamed.h"
#include "records/ListRecords.h"

#include <QString>

#include <cstdint>

// ---- Edit buffers ----

struct ShipEdit : EdListViewEditBase {
    QString name; // at most 15 characters
    int16_t reserved = 0;
    uint8_t inactive = 0;
    uint8_t reserved2 = 0;
    bool operator==(const ShipEdit& o) const {
        return name == o.name && reserved == o.reserved && inactive == o.inactive && reserved2 == o.reserved2;
    }
};

struct PayMethEdit : EdListViewEditBase {
    QString name; // at most 31 characters
    uint8_t mIsHidden = 0;
    uint8_t masEnabled = 0;
    bool operator==(const PayMethEdit& o) const {
        return name == o.name && mIsHidden == o.mIsHidden && masEnabled == o.masEnabled;
    }
};

struct MemoEdit : EdListViewEditBase {
    QString name; // the text, at most 101 characters
    uint8_t mIsHidden = 0;
    bool operator==(const MemoEdit& o) const { return name == o.name && mIsHidden == o.mIsHidden; }
};

// Objects of the edit forms 1680 (ship method), 10300 (payment method) and 1690 (customer message).
enum : int16_t {
    kShipObjName = 1681,
    kPayMethObjName = 10301,
    kPayMethObjMerchant = 155,
    kMemoObjText = 1691,
};

// Warnings (group 2000) of the flat lists.
inline constexpr int16_t kEdListWarnEmptyName = 72;
inline constexpr int16_t kEdListWarnDuplicate = 81;
inline constexpr int16_t kEdListWarnListFull = 84;
inline constexpr int16_t kEdListWarnEmptyMemo = 384;
inline constexpr int16_t kEdListWarnDefaultShip = 295;
inline constexpr int16_t kEdListWarnShipUsed = 210;
inline constexpr int16_t kEdListWarnMemTransUses = 227;
inline constexpr int16_t kEdListWarnPayMethItem = 208;
inline constexpr int16_t kEdListWarnPayMethUsed = 209;
inline constexpr int16_t kEdListWarnMemoUsed = 211;
// A new entry is refused once the highest record number in use is above this.
inline constexpr int32_t kEdListFlatHighestRecNum = 9999;

// What one flat kind fixes: its edit buffer's text, its strings and its view.
template <class Rec, class Edit>
class EdListFlatKind : public EdListNamedTemplate<Rec, Edit> {
public:
    using Base = EdListNamedTemplate<Rec, Edit>;
    using Base::Base;

    intptr_t proc(int16_t view, int16_t message, intptr_t p1, intptr_t p2, intptr_t p3) override;

    // Whether a name is valid for the entry being edited (0 for a new one): 0 or the warning it gives.
    int16_t ValidationWarning(const QString& name, int16_t editRecNum);

protected:
    struct Setup {
        int nameLimit;
        int16_t listNameIndex; // in string lists 800 (singular) and 850 (plural)
        int16_t windowId;
        int16_t formId;
        int16_t critResId;
        int16_t critName0; // in string list 4025
        int16_t emptyWarning;
        int16_t nameObject; // the name field of the edit form (0: the kind selects its own)
    };
    virtual Setup setup() const = 0;
    // The kind's delete rules: 0 or the warning that refuses.
    virtual int16_t DeleteWarning(EdListConnection* connection, int16_t recNum) = 0;
    // The text of a pop-up row and of a drop-down.
    virtual QString RowText(const Rec& record) const { return EdListCutText(record.name, 25); }
    virtual QString DropText(const Rec& record) const { return record.name; }
    virtual void BufferFromRecord(Edit& edit, const Rec& record) const {}
    virtual void RecordFromBuffer(Rec& record, const Edit& edit) const {}

    QString ListName(bool plural) const override;
};

class ShipEdList : public EdListFlatKind<Ship, ShipEdit> {
public:
    ShipEdList();
    bool MTransMasterUsesItem(EdListConnection* connection, int16_t recNum) override;
    // Memorized transactions shipped by `from` are shipped by `to`.
    void MTransUpdateItemInMasters(EdListConnection* connection, int16_t from, int16_t to) override;

protected:
    Setup setup() const override;
    int16_t DeleteWarning(EdListConnection* connection, int16_t recNum) override;
};

class PayMethodsEdList : public EdListFlatKind<PayMeth, PayMethEdit> {
public:
    PayMethodsEdList();
    bool MTransTargUsesItem(EdListConnection* connection, int16_t recNum) override;
    // Memorized lines paid by `from` are paid by `to`.
    void MTransUpdateItemInTargs(EdListConnection* connection, int16_t from, int16_t to) override;
    // The merchant-service box of the edit form shows only while the merchant service is on.
    static bool MerchantBoxShown();

protected:
    Setup setup() const override;
    int16_t DeleteWarning(EdListConnection* connection, int16_t recNum) override;
    QString RowText(const PayMeth& record) const override { return record.name; }
    void BufferFromRecord(PayMethEdit& edit, const PayMeth& record) const override;
    void RecordFromBuffer(PayMeth& record, const PayMethEdit& edit) const override;
};

class MemosEdList : public EdListFlatKind<Memo, MemoEdit> {
public:
    MemosEdList();
    bool MTransMasterUsesItem(EdListConnection* connection, int16_t recNum) override;
    // Memorized transactions that print message `from` print message `to`.
    void MTransUpdateItemInMasters(EdListConnection* connection, int16_t from, int16_t to) override;

protected:
    Setup setup() const override;
    int16_t DeleteWarning(EdListConnection* connection, int16_t recNum) override;
    // One line: carriage returns become spaces in rows and go away in drop-downs.
    QString RowText(const Memo& record) const override;
    QString DropText(const Memo& record) const override;
};

std::unique_ptr<EdListType> makeShipList();
std::unique_ptr<EdListType> makePayMethList();
std::unique_ptr<EdListType> makeMemoList();
// Registers the three makers with the document's list table.
void EdListRegisterFlatKinds();

// The lists of the open document (nullptr while none is open).
ShipEdList* gpShipList();
PayMethodsEdList* gpPayMethList();
MemosEdList* gpMemoList();
