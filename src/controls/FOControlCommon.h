#pragma once

// The base of every form object shown by a toolkit control rather than drawn into the form: labels,
// buttons, check boxes, radio buttons, edit fields, pop-ups, tab sets and the self-drawing views of lists
// and tables. It makes (or adopts) the control through the viewer seam, keeps the object's rectangle and
// visibility in step with it, answers the common object messages by acting on the control, turns the
// control's action into calls of the button procedure, and decides which editing keys of its text
// control go back to the form engine.

#include "forms/FormObj.h"
#include "forms/FormViewer.h"

#include <QRectF>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

// The button procedure: (object, button message, a, b).
using FormButtonProc = std::function<FormWord(FormObj* object, int16_t message, FormWord a, FormWord b)>;

// Button messages.
enum FormButtonMsg : int16_t {
    kButtonWillAct = 0, // a nonzero answer stops the action
    kButtonAct = 1,
    kButtonLineForward = 4,
    kButtonLineBack = 5,
    kButtonPageForward = 7,
    kButtonPageBack = 8,
    kButtonThumb = 10,
};

// Control style bits.
namespace ControlStyle {
inline constexpr uint32_t kPushButton = 0x1;
inline constexpr uint32_t kTabOrRadio = 0x2;
inline constexpr uint32_t kCheckBox = 0x4;
inline constexpr uint32_t kToggle = 0x8;
inline constexpr uint32_t kFactory = 0x10;
inline constexpr uint32_t kDefaultButton = 0x20;
inline constexpr uint32_t kCancelButton = 0x100;
inline constexpr uint32_t kMultiLine = 0x400;
inline constexpr uint32_t kBorderPlain = 0x1000;
} // namespace ControlStyle

// Location code of a control type outside 0-13.
inline constexpr int16_t kBadControlType = 319;

class FOControlCommon : public FormObj {
public:
    // The rectangle arrives with createViewer.
    explicit FOControlCommon(const FormObjInit& init);
    ~FOControlCommon() override;

    static int16_t StyleToControlType(uint32_t style);

    bool isControlCommon() const override { return true; }

    // Makes or adopts the control. A type above 13 is an internal error and makes none.
    void createViewer(QObject* tableField, int16_t controlType, uint32_t style, const QString& title,
                      const QRectF& rect, int32_t createParm);

    FormWord objProc(int16_t message, FormWord d1, FormWord d2, FormWord d3) override;

    // The control's frame less the fudge (the stored rectangle without a framed viewer).
    QRectF controlRect() const;
    // Stores the rectangle and gives the control the rectangle grown by the fudge; no invalidation (the
    // control redraws itself).
    void setRect(const QRectF& rect) override;
    std::optional<QRectF> cursorRgn(const QPointF* point) override;
    void setHiddenState(bool hidden);
    void setControlStyle(uint32_t style);

    // The control's action: message 0, then 1 with the control's value when 0 answered 0.
    FormWord action();
    // Highlights the control, acts at once (message 1 with value 0) and removes the highlight after a
    // sixth of a second. 0 when hidden or the control cannot highlight.
    FormWord doControlAccelerator();
    // The accelerator code of the control's title.
    int16_t acceleratorKey() const;
    // "formWin:id", or "formWin:table:id" for a cell field.
    QString accessibilityKey(int16_t formWinID, int16_t tableID) const;
    void setAccessibilityDescription(int16_t formWinID = 0, int16_t tableID = 0);

    // Editing commands of the text control and where each goes.
    enum class TextCommand : uint8_t { Tab, BackTab, MoveUp, MoveDown, Newline, Cancel, Other };
    enum class CommandRoute : uint8_t { TextView, Form, LineBreak };
    CommandRoute routeTextCommand(TextCommand command, const FormTextState& state, uint16_t eventChar,
                                  bool returnMovesBetweenFields) const;
    // The entry field of the open calculator tape (it keeps Tab for the form).
    virtual bool isRuncalcEntryField() const { return false; }
    // A self-drawing object that shows a table: its number of rows for accessibility clients; -1 for none.
    virtual int32_t accessibleRowCount() const { return -1; }

    void close() override;

    int32_t fudgeForControls() const { return fudge_; }
    void setFudgeForControls(int32_t fudge) { fudge_ = fudge; }
    uint32_t controlStyle() const { return controlStyle_; }
    const FormButtonProc& buttonProc() const { return buttonProc_; }
    void setButtonProc(FormButtonProc proc) { buttonProc_ = std::move(proc); }
    FormViewer* formViewer() const { return viewer_.get(); }
    int16_t controlType() const { return controlType_; }

protected:
    // Adjusts a new control's request (a subclass widens its text field); the base passes it on.
    virtual void prepareViewerRequest(FormViewerRequest&) {}
    // Runs a grid's draw over the rectangle to update, in the form view's coordinates also when the object
    // paints in its own view.
    void drawInFormCoordinates(const std::function<void(const QRectF& update)>& draw);

private:
    int32_t fudge_ = 0;
    uint32_t controlStyle_ = 0;
    int16_t controlType_ = -1;
    FormButtonProc buttonProc_;
    std::unique_ptr<FormViewer> viewer_;
};

// The button procedure of push buttons: message 0 asks the owner for the focus (object message 0 with the
// id), message 1 sends it the command (object message 5 with the id and the value).
FormWord FOBtnButtonProc(FormObj* object, int16_t message, FormWord a, FormWord b);
