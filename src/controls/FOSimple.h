#pragma once

// The simple controls of a form, each a small addition to the control base: static labels, 32 x 32
// icons, push and toggle buttons, check boxes and radio buttons bound to a field of the caller's record,
// and the vertical scroll bar of a drawn list. Whatever a class does not answer goes to FOControlCommon.

#include "controls/FOControlCommon.h"
#include "controls/FormControlViewer.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

// Object-procedure messages the simple controls send.
namespace ControlNotify {
inline constexpr int16_t kFocusRequest = 0;
inline constexpr int16_t kCommand = 5;
inline constexpr int16_t kChanged = 9;
inline constexpr int16_t kPaintBackground = 14;
inline constexpr int16_t kLeaveWithKey = 15;
inline constexpr int16_t kEraseColor = 17;
inline constexpr int16_t kBackgroundColor = 18;
inline constexpr int16_t kTextColor = 19;
} // namespace ControlNotify

// Location code of a check box or radio button bound to a field that is not 1, 2 or 4 bytes.
inline constexpr int16_t kBadFlagSize = 315;

// Label styles.
namespace LabelStyle {
inline constexpr uint32_t kRight = 0x100;
inline constexpr uint32_t kCentre = 0x200;
} // namespace LabelStyle

// The push-button icons of the two objects that show one.
inline constexpr int16_t kIconButton2802 = 2027;
inline constexpr int16_t kIconButton2803 = 2025;
// The narrowest push button.
inline constexpr double kMinPushButtonWidth = 69;

// The width of a push button for its title: the title and both end caps.
double ButtonCalcPushButtonWidth(const QString& title);

class FOLabel : public FOControlCommon {
public:
    static std::shared_ptr<FOLabel> make(const FormObjInit& init, const FOLabelParams& params);
    explicit FOLabel(const FormObjInit& init);

    FormWord objProc(int16_t message, FormWord d1, FormWord d2, FormWord d3) override;

    uint16_t hFont() const { return hFont_; }
    void setHFont(uint16_t font) { hFont_ = font; }
    const QString& text() const { return text_; }
    void setText(const QString& text);
    // The colours, the alignment by style and the font, given to the control.
    void adoptFontSettings();
    Qt::Alignment alignment() const;

private:
    uint16_t hFont_ = 0;
    QString text_;
};

class FOIcon : public FOControlCommon {
public:
    static std::shared_ptr<FOIcon> make(const FormObjInit& init, const FOIconParams& params);
    explicit FOIcon(const FormObjInit& init);

    FormWord objProc(int16_t message, FormWord d1, FormWord d2, FormWord d3) override;
    // Keeps the origin; an icon is always 32 x 32.
    void setRect(const QRectF& rect) override;
    // Shows the icon of that number; nothing without an image view or when there is no such icon.
    void setIconNumber(int16_t number);
    int16_t iconNumber() const { return iconNumber_; }

private:
    int16_t iconNumber_ = 0;
};

class FOButton : public FOControlCommon {
public:
    static std::shared_ptr<FOButton> make(const FormObjInit& init, const FOButtonParams& params);
    explicit FOButton(const FormObjInit& init);

    bool isPushButton() const override { return true; }
    FormWord objProc(int16_t message, FormWord d1, FormWord d2, FormWord d3) override;
    QRectF borders() const override { return {2, 4, 0, 0}; }
};

// What a check box and a radio button share: the bound field of 1, 2 or 4 bytes.
class FOBoundButton : public FOControlCommon {
public:
    explicit FOBoundButton(const FormObjInit& init);
    QRectF borders() const override { return {2, 2, 0, 0}; }

    // The bound value, nullopt when there is no storage.
    std::optional<int32_t> storedValue() const;
    // The size of the bound field: 1, 2 or 4.
    int16_t storageSize() const;

protected:
    // Makes the control from the style; a field of another size is an internal error.
    void makeControl(const QString& title);
    bool writeStored(int32_t value);
    // Message 17: the box or circle and the title.
    FormWord preferredBoxSize(QSizeF* size, int32_t markWidth) const;
    FormWord common(int16_t message, FormWord d1, FormWord d2, FormWord d3);
    virtual FormWord toggleOrSelect() = 0;
    virtual void refreshFromData() = 0;
};

class FOCheckBox : public FOBoundButton {
public:
    static std::shared_ptr<FOCheckBox> make(const FormObjInit& init, const FOCheckBoxParams& params);
    explicit FOCheckBox(const FormObjInit& init);

    FormWord objProc(int16_t message, FormWord d1, FormWord d2, FormWord d3) override;
    // Shows the stored flag: checked when there is storage and it is nonzero.
    void refreshFromData() override;
    // The control shows c; the storage gets c when it differs (message 9 then), and message 5 reports c.
    FormWord setCheck(bool checked);

protected:
    FormWord toggleOrSelect() override;
};

class FORadioBtn : public FOBoundButton {
public:
    static std::shared_ptr<FORadioBtn> make(const FormObjInit& init, const FORadioBtnParams& params);
    FORadioBtn(const FormObjInit& init, int16_t value);

    bool isRadioButton() const override { return true; }
    FormWord objProc(int16_t message, FormWord d1, FormWord d2, FormWord d3) override;
    void refreshFromData() override;
    // Switches the button on and the group's field to its value (message 9 when it changed); message 5
    // reports the value.
    FormWord selectButton();
    int16_t value() const { return value_; }
    void setValue(int16_t value) { value_ = value; }

protected:
    FormWord toggleOrSelect() override { return selectButton(); }

private:
    int16_t value_ = 0;
};

// The button procedures of check boxes and radio buttons.
FormWord CheckButtonProc(FormObj* object, int16_t message, FormWord a, FormWord b);
FormWord RadioButtonProc(FormObj* object, int16_t message, FormWord a, FormWord b);

// The parts of a scroller a click can hit.
enum class ScrollerPart : uint8_t { None, PageBack, Knob, PageForward, LineBack, LineForward, KnobSlot };

class FOScrollBar : public FOControlCommon {
public:
    // Flags of a new scroll bar.
    static constexpr int32_t kNoFrame = 0x1;
    static constexpr int32_t kSmall = 0x4;

    // The scroll bar of a list: no object procedure, its actions go to the button procedure.
    static std::shared_ptr<FOScrollBar> make(TFWindowRef parent, FormButtonProc proc, void* refCon,
                                             int32_t position, int32_t createFlags);
    explicit FOScrollBar(const FormObjInit& init);

    FormWord objProc(int16_t message, FormWord d1, FormWord d2, FormWord d3) override;
    // Disabled while the maximum is 0 (the position then stays at 0).
    void setScrollMaximum(int32_t maximum, int32_t viewSize);
    void setScrollPosition(int32_t position);
    int32_t scrollPosition() const;
    // A click on a part of the scroller.
    void action(ScrollerPart part);

    float maximum() const { return maximum_; }
    float viewSize() const { return viewSize_; }

private:
    float maximum_ = 0;
    float viewSize_ = 0;
};

// Registers the makers of labels, buttons, check boxes, radio buttons and icons with the form-object
// factory.
void RegisterSimpleFormObjects();
