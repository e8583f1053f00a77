#pragma once

// The list object: a scrolling list on a form whose chosen row is bound to a field of the form's record.
// The rows are a pick list's items, or items the object's owner supplies one by one. The drawn list
// (ListObj) scrolls, tracks the mouse and keeps the selection; this object feeds it, draws its items,
// stores the selection in the bound field and turns the form's object messages into list operations.
//
// The bound value is the chosen row (0 for the first) without a pick list, and the item id of the chosen
// row with one; -1 means no choice.

#include "controls/FOControlCommon.h"
#include "controls/FOControlListView.h"
#include "forms/ListObj.h"

#include <QRectF>

#include <cstdint>
#include <functional>
#include <memory>

class PickList;

// Style bits of a list object.
namespace ListStyle {
inline constexpr uint32_t kClientDraws = 0x100;   // the owner draws the items and the title row
inline constexpr uint32_t kDisplayOnly = 0x200;   // never takes the focus; clicks still choose
inline constexpr uint32_t kCheckMarks = 0x400;    // a check-mark column before the text
inline constexpr uint32_t kTitleRow = 0x800;      // a title row above the items
inline constexpr uint32_t kFramed = 0x1000;       // inside border style 5
inline constexpr uint32_t kNoHilite = 0x2000;     // no selection highlight, no mouse tracking
inline constexpr uint32_t kAlwaysHilite = 0x4000; // the selection stays highlighted while inactive
} // namespace ListStyle

// Object-procedure messages a list object sends to its owner.
namespace ListNotify {
inline constexpr int16_t kFocusRequest = 0;
inline constexpr int16_t kKeyPreview = 2;
inline constexpr int16_t kOtherKey = 4;
inline constexpr int16_t kTrackItem = 6;
inline constexpr int16_t kCursorRgnMoved = 8;
inline constexpr int16_t kChanged = 9;
inline constexpr int16_t kDoubleClick = 11;
inline constexpr int16_t kDrawItem = 12;
inline constexpr int16_t kLeaveWithKey = 15;
inline constexpr int16_t kSearchKey = 16;
inline constexpr int16_t kEraseColour = 17;
inline constexpr int16_t kItemCount = 20;
inline constexpr int16_t kDimItem = 21;
inline constexpr int16_t kMinMax = 22;
inline constexpr int16_t kItemText = 23;
inline constexpr int16_t kIndentLevel = 24;
inline constexpr int16_t kGotFocus = 25;
inline constexpr int16_t kRefresh = 28;
} // namespace ListNotify

// Makes the drawn scroll bar of a list that a form object owns (flags 1 large, 5 small); the bar sends its
// moves through ListScrollBarMessage to the list the resolver answers while the owner lives. None is
// registered in core: lists then do not scroll.
using FOListScrollBarFactory = std::function<std::unique_ptr<ListScrollBar>(
    FormObj& owner, std::function<ListObj*()> list, uint32_t flags)>;
FOListScrollBarFactory SetFOListScrollBarFactory(FOListScrollBarFactory factory);
const FOListScrollBarFactory& GetFOListScrollBarFactory();

// Whether a list made now hosts a table instead of drawing its rows (the Alt key held as its form opens).
// Tests replace the reading; none puts the key's back.
bool FOListWantsTable();
void SetFOListTableReader(std::function<bool()> reader);

class FOList : public FOControlCommon {
public:
    // Makes the object, its view and its list. `pick` may be null.
    static std::shared_ptr<FOList> make(const FormObjInit& init, std::shared_ptr<PickList> pick);
    static std::shared_ptr<FOList> make(const FormObjInit& init, const FOListParams& params);
    explicit FOList(const FormObjInit& init);
    ~FOList() override;

    FormWord objProc(int16_t message, FormWord d1, FormWord d2, FormWord d3) override;

    ListObj* listObj() const { return list_.get(); }
    PickList* pickList() const { return pick_.get(); }
    void setPickList(std::shared_ptr<PickList> pick) { pick_ = std::move(pick); }
    bool isListActive() const { return active_; }
    // Draws the selection as active or not without moving the keyboard focus.
    void setListActive(bool active);
    bool isDisplayOnly() const { return style() & ListStyle::kDisplayOnly; }
    // The area in which the list lies and draws (the view's frame: the list plus its title row and frame).
    const QRectF& frameRect() const { return frame_; }

    // The left edge and width of the list body, less the scroll bar unless `withoutScrollBar`.
    QRectF bodyRect(bool withoutScrollBar) const;
    bool scrollWheelWithEvent(const FormEvent* event) override;
    void windowKeynessChanged() override;
    void minMaxInfo(QSizeF* minSize, QSizeF* maxSize) override;
    // A drawn list has no cursor region of its own.
    std::optional<QRectF> cursorRgn(const QPointF*) override { return std::nullopt; }
    QRectF borders() const override { return {4.0, 4.0, 0.0, 0.0}; }
    void close() override;

    // ---- The bound value
    int32_t boundValue() const;
    // Stores a row (turned into its item id with a pick list); message 9 only when the value changes.
    void storeRow(int32_t row);
    void storeSelection() { storeRow(list_ ? list_->selection : -1); }
    // The row that shows a bound value; -1 when none does.
    int32_t rowOfValue(int32_t value) const;

    // ---- Focus
    bool selectList(int16_t flag);
    void leaveList(int16_t key);

    // The list's procedure.
    FormWord listProc(int16_t message, FormWord a, FormWord b, FormWord c);
    // The pointer moved or the button went up while the list tracks a press (form-view coordinates).
    void trackMoved(const QPointF& point);
    void trackReleased(const QPointF& point);

private:
    void init(std::shared_ptr<PickList> pick, const QRectF& rect);
    QRectF listRectFor(const QRectF& rect) const;
    int16_t titleRowHeight() const;
    void position(const QRectF& rect);
    FormWord refreshList();
    FormWord handleKey(uint16_t key, uint32_t modifiers);
    void drawList();
    void drawItem(const ListObjDrawHelper& helper);
    void startTrackingEvents();
    void stopTrackingEvents();

    FOControlListView view_{*this};
    std::unique_ptr<ListObj> list_;
    std::shared_ptr<PickList> pick_;
    std::unique_ptr<QObject> trackFilter_;
    QRectF frame_;
    bool active_ = false;
    bool closed_ = false;
};

// Registers the list object's maker with the form-object factory.
void RegisterListFormObject();
