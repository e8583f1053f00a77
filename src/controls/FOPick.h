#pragma once

// The pop-up object: a pop-up menu on a form whose choices are a pick list's items and whose chosen
// item's id is bound to a field of the form's record. A choice made with the mouse (or the pop-up's own
// type-select) is stored at once; a choice typed through the form is stored when the object is left.
// After a refused choice or a failed validation the pop-up shows the stored row again.

#include "controls/FOControlCommon.h"

#include <QString>

#include <cstdint>
#include <memory>

class PickList;

// What the pop-up asks of its control beside the common viewer calls: the menu's rows.
class PickViewer {
public:
    virtual ~PickViewer() = default;
    virtual void removeAllRows() = 0;
    virtual void appendRow(const QString& title, bool separator) = 0;
    virtual int rowCount() const = 0;
    // -1 shows no row.
    virtual void selectRow(int row) = 0;
    virtual int selectedRow() const = 0;
    virtual void setRowEnabled(int row, bool enabled) = 0;
    // The small system font.
    virtual void useSmallSystemFont() {}
};

// Style bit of a read-only pop-up.
inline constexpr uint32_t kPickReadOnly = 0x200;
// The object that reports its non-zero choices instead of storing them.
inline constexpr int16_t kPickReportingObjID = 105;
// Format bit: a typed choice is not validated at once.
inline constexpr uint32_t kPickNoTypedValidation = 0x4;
// Location codes.
inline constexpr int16_t kPickBadBinder = 81;
inline constexpr int16_t kPickBadWidth = 113;

class FOPick : public FOControlCommon {
public:
    static std::shared_ptr<FOPick> make(const FormObjInit& init, std::shared_ptr<PickList> pick,
                                        int16_t borderStyle = 0);
    static std::shared_ptr<FOPick> make(const FormObjInit& init, const FOPickParams& params);
    explicit FOPick(const FormObjInit& init);

    FormWord objProc(int16_t message, FormWord d1, FormWord d2, FormWord d3) override;

    const std::shared_ptr<PickList>& pickList() const { return pick_; }
    // Rebuilds the menu and shows the bound value.
    void setPickList(std::shared_ptr<PickList> pick);
    uint32_t formattingInfo() const { return formattingInfo_; }
    void setFormattingInfo(uint32_t flags) { formattingInfo_ = flags; }
    uint32_t objDataFormat() const override { return formattingInfo_; }
    void setObjDataFormat(uint32_t flags) override { formattingInfo_ = flags; }
    int32_t curValue() const { return curValue_; }
    void setCurValue(int32_t value) { curValue_ = value; }
    int16_t pickMenuID() const { return pickMenuID_; }
    void setPickMenuID(int16_t id) { pickMenuID_ = id; }
    bool isActionPopup() const { return isActionPopup_; }
    void setIsActionPopup(bool on) { isActionPopup_ = on; }
    bool pullDownBehavior() const { return pullDownBehavior_; }
    void setPullDownBehavior(bool on) { pullDownBehavior_ = on; }
    bool isReadOnly() const { return style() & kPickReadOnly; }

    // The bound value, read as a signed number of the field's width (0 for another width).
    int32_t pickValueFromData() const;
    // Stores a value with notice; false when nothing was done (the value was already stored).
    bool setPickValue(int32_t value);
    // Shows and stores a value without notice.
    void sneakySetPickValue(int32_t value);
    void pickRefresh();
    // Shows the stored row and forgets the choice being made (after a refusal or a failed validation).
    void showStored();
    // Asks the owner (message 31) whether the choice being made may be taken: the second word points to a
    // copy of it, bit 16 of the first is set when it differs from the stored value.
    bool validatePick(bool validate, bool copyNow);
    void pickExit(bool flag, int16_t key);
    int16_t pickKey(uint16_t key, uint32_t modifiers);

    // ---- The menu
    void setMenuItemsFromPick(const FOPick& source);
    void deleteAllMenuItems();
    void appendMenu(const QString& text, bool separator);
    void setFontAndStyleFromPick(const FOPick& source);
    // Enables the row one past the number (pop-ups whose first row is a title).
    void enableMenuItem(int number, bool enable);
    // The row the menu shows; -1 for none.
    int shownRow() const;

    // Widths for sizing pop-ups: the widest item, or the item at the 1-based number.
    static int32_t calcProperWidth(const PickList* pick);
    static int32_t calcProperWidth(const PickList* pick, int number);

    std::optional<QRectF> cursorRgn(const QPointF* point) override;
    bool validateUserInterfaceItem(const FormMenuItem&) override { return true; }
    QRectF borders() const override { return {2.0, 2.0, 0.0, 0.0}; }

private:
    void init(std::shared_ptr<PickList> pick, int16_t borderStyle, const QRectF& rect);
    PickViewer* pickViewer() const;
    int rowOf(int32_t value) const;
    void writeBound(int32_t value);
    std::shared_ptr<PickList> pick_;
    uint32_t formattingInfo_ = 0;
    int32_t curValue_ = 0;
    int16_t pickMenuID_ = 0;
    bool isActionPopup_ = false;
    bool pullDownBehavior_ = false;
};

// The button procedure of the pop-up's control: 0 asks for the focus, 1 takes the chosen row.
FormWord FOPopupButtonProc(FormObj* object, int16_t message, FormWord a, FormWord b);

// Registers the pop-up object's maker with the form-object factory.
void RegisterPickFormObject();
