/*
 * Implements form objects that paint themselves into the current DrawContext: pictures, titled
 * borders and marks with two or three states. RegisterDrawnFormObjects ties each make function to
 * its type and must run before the form can create them by type; after that they are driven
 * through objProc. While painting they ask the owner's procedure for colours and backgrounds, and
 * the mark also reports keys and value changes to it. Messages that alter the look invalidate the
 * rectangle, and the painting itself follows on kObjDraw.
 */
#include "controls/FODrawn.h"

#include "core/base/WindowGlue.h"
#include "forms/GCursor.h"
#include "forms/PickList.h"
#include "printing/engine/DrawContext.h"
#include "printing/engine/DrawShapes.h"
#include "printing/engine/DrawText.h"
#include "printing/engine/DrawingObjects.h"
#include "printing/engine/Invalidation.h"

#include <QFile>
#include <QGuiApplication>
#include <QPalette>

#include <cmath>
#include <cstdlib>

namespace {

// The answer to a refresh: the form runs only when every object reports it refreshed.
constexpr FormWord kRefreshed = 1;

// Coordinates as the drawing code keeps them: whole 16-bit numbers.
double trunc16(double v) {
    // Cuts toward zero: 12.9 gives 12 and -3.7 gives -3. The value must fit int16_t, because
    // converting a double outside that range is undefined.
    return double(int16_t(std::trunc(v)));
}

// Truncates the edges rather than the size, so rectangles that share an edge still share it. From
// x 10.6 and width 5.6 the right edge is 16.2, which gives x 10 and width 6; truncating the width
// alone would give 5.
QRectF integral(const QRectF& r) {
    const double x = trunc16(r.x()), y = trunc16(r.y());
    return QRectF(x, y, trunc16(r.x() + r.width()) - x, trunc16(r.y() + r.height()) - y);
}

void fill(const QRectF& rect, const QColor& color) {
    if (DrawContext* context = CurrentDrawContext())
        context->painter->fillRect(rect, color);
}

void drawImageAt(const QPointF& at, const QImage& image) {
    DrawContext* context = CurrentDrawContext();
    if (!context || image.isNull())
        return;
    // Mode and opacity are set outright so that settings left by earlier drawing do not affect the
    // image; save and restore confine them to this call.
    context->painter->save();
    context->painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    context->painter->setOpacity(1.0);
    context->painter->drawImage(at, image);
    context->painter->restore();
}

// The procedure writes its answer through the pointer in the fourth argument. Without a procedure,
// or when it writes nothing, the result is 0.
int16_t askColor(const FormObj& object, int16_t message) {
    int16_t id = 0;
    if (object.proc())
        object.proc()(const_cast<FormObj*>(&object), message, object.objID(), reinterpret_cast<FormWord>(&id),
                      0);
    return id;
}

QColor objectColor(const FormObj& object, int16_t message) {
    return CQ_colorWithPeloraColor(askColor(object, message));
}

// The rectangle is taken by value because the procedure gets a pointer to it; whatever it writes
// there stays in this copy.
void paintBackground(FormObj& object, QRectF rect) {
    if (object.proc())
        object.proc()(&object, 14, object.objID(), reinterpret_cast<FormWord>(&rect), 0);
}

// A name without a resource gives a null image, which makes LoadBundlePicture try the next kind.
QImage bundlePicture(const QString& name) {
    const QString path = QStringLiteral(":/bundle/%1.png").arg(name);
    return QFile::exists(path) ? QImage(path) : QImage();
}

} // namespace

// The first kind that loads wins: for 12 it tries Res12, then pict12, then cicn12. Zero and a
// number with no picture both give a null image.
QImage LoadBundlePicture(int16_t number) {
    if (number == 0)
        return QImage();
    for (const char* kind : {"Res", "pict", "cicn"}) {
        QImage image = bundlePicture(QLatin1String(kind) + QString::number(number));
        if (!image.isNull())
            return image;
    }
    return QImage();
}

// ---- Bitmaps -------------------------------------------------------------------------------------------

std::shared_ptr<FOBitmap> FOBitmap::make(const FormObjInit& init, const FOBitmapParams& params) {
    auto bitmap = std::make_shared<FOBitmap>(init);
    // Has to be set before loadPicture, which reads it to decide whether to resize the object.
    bitmap->bmStyle_ = params.pictureStyle ? kBitmapSizeToPicture : 0;
    bitmap->setBorderField(params.borderStyle);
    bitmap->loadPicture(params.resID);
    // Keeps the number asked for even when no picture was found, so kObjTitle still reports it.
    bitmap->resID_ = params.resID;
    return bitmap;
}

FOBitmap::FOBitmap(const FormObjInit& init) : FormObj(init) {}

void FOBitmap::loadPicture(int16_t number) {
    if (number == 0)
        return;
    const QImage picture = LoadBundlePicture(number);
    const bool sizeToPicture = bmStyle_ & kBitmapSizeToPicture;
    if (picture.isNull()) {
        // With no picture to size to, the object shrinks to nothing at its top-left corner;
        // without the style its rectangle stays.
        if (sizeToPicture)
            setRect(QRectF(rect().topLeft(), QSizeF(0, 0)));
        return;
    }
    // The nearer of the two picture sizes; a tie takes the smaller.
    const double larger = std::max(rect().width(), rect().height());
    // A longer side of 80 is 48 from 128 and 32 from 48, so the small size is taken; 100 is 28 and
    // 52 away and takes the large one. At 88 both are 40 away. This comes before setRect below,
    // which replaces the rectangle being measured.
    isICNS128_ = std::abs(128 - larger) < std::abs(48 - larger);
    if (sizeToPicture)
        setRect(QRectF(rect().topLeft(), QSizeF(pictureSide(), pictureSide())));
    hBWBitmap_ = QImage();
    image_ = picture;
    isICNS_ = true;
}

void FOBitmap::drawBitmap() {
    if (isHidden())
        return;
    const QRectF r = integral(rect());
    FODrawObjBorderColor(border(), r);
    if (DrawContext* context = CurrentDrawContext())
        context->fillColor = context->strokeColor = objectColor(*this, 19);
    CQ_SetBkMode(kTransparentBkMode);
    if (isICNS_) {
        const int side = pictureSide();
        // Centred across but held to the top: a rectangle at x 20 and 100 wide puts a picture of
        // side 48 at x 46.
        drawImageAt(QPointF(r.x() + (r.width() - side) / 2, r.y()),
                    image_.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    } else {
        drawImageAt(r.topLeft(), image_.isNull() ? hBWBitmap_ : image_);
    }
}

FormWord FOBitmap::objProc(int16_t message, FormWord d1, FormWord, FormWord) {
    switch (message) {
    // These change no state here. They only ask for a repaint, and drawBitmap tests isHidden when
    // it runs.
    case kObjDisable:
    case kObjEnable:
    case kObjHide:
    case kObjInval:
    case kObjObscure:
    case kObjReveal:
    case kObjShow:
        CQ_InvalidateRect(window(), rect());
        return 0;
    case kObjDraw:
        drawBitmap();
        return 0;
    case kObjPreferredSize:
        if (auto* size = reinterpret_cast<QSizeF*>(d1))
            *size = QSizeF(pictureSide(), pictureSide());
        return 1;
    case kObjTitle:
        // The picture's number stands for the title.
        if (auto* out = reinterpret_cast<QString*>(d1))
            *out = QString::number(resID_);
        return 0;
    case kObjSetPosition:
        if (const auto* r = reinterpret_cast<const QRectF*>(d1))
            setRect(*r);
        return 0;
    case kObjSelect:
    case kObjSetFocus:
        return 1;
    case kObjSetTitle:
        if (const auto* t = reinterpret_cast<const QString*>(d1)) {
            bool ok = false;
            const int number = t->toInt(&ok);
            // The range test keeps 40000 from wrapping to -25536. Text that is no number, or one
            // out of range, leaves the picture as it is.
            if (ok && number >= INT16_MIN && number <= INT16_MAX) {
                resID_ = int16_t(number);
                loadPicture(resID_);
                inval();
            }
        }
        return 0;
    case kObjRefresh:
        return kRefreshed;
    default:
        return 0;
    }
}

// ---- Borders -------------------------------------------------------------------------------------------

std::shared_ptr<FOBorder> FOBorder::make(const FormObjInit& init, const FOBorderParams& params) {
    auto border = std::make_shared<FOBorder>(init);
    border->inBkgnd_ = params.background;
    border->setBorderField(params.borderStyle);
    border->title_ = params.title;
    border->setIsContainer(true);
    return border;
}

FOBorder::FOBorder(const FormObjInit& init) : FormObj(init), hFont_(CQ_GetPeloraFontPlain()) {}

// The cut title is what gets measured and drawn; kObjTitle still returns the full title_.
QString FOBorder::drawnTitle() const {
    return FormCutText(title_, kBorderTitleBytes);
}

// Takes both conditions. An untitled border whose colour use is 1 is neither plain nor titled, and
// drawBorder then only fills its inside.
bool FOBorder::isPlain() const {
    return drawnTitle().isEmpty() && color().use != 1;
}

// Runs the top edge of the frame through the middle of the title. With T at 100 and a title 15
// high and 40 wide, hi / 2 is 7: the band covers 100 to 107, the frame starts at 107, and the
// title box is 52 wide and reaches from 100 to 115. Without a title, band and titleBox stay null
// and the frame is the whole rectangle.
FOBorder::Geometry FOBorder::geometry() const {
    const double L = trunc16(rect().x()), T = trunc16(rect().y());
    // The size is added to the truncated corner, unlike in integral: x 10.6 and width 5.6 end at
    // 15 here, not 16.
    const double R = trunc16(L + rect().width()), B = trunc16(T + rect().height());
    Geometry g;
    const QString title = drawnTitle();
    double F = T;
    if (!title.isEmpty()) {
        double h = 0, w = 0;
        // A title with a line break is not measured; its box takes the full height, and the full
        // width plus 6.
        if (title.contains(u'\n')) {
            h = B - T;
            w = (R - L) + 6;
        } else {
            const QSizeF extent = CQ_StringExtent(title, std::nullopt, std::nullopt);
            h = extent.height();
            w = extent.width() + 12;
        }
        const int hi = int(h);
        g.band = QRectF(L, T, R - L, hi / 2);
        F = T + hi / 2;
        const double x0 = L + 7;
        g.titleBox = QRectF(x0, T, double(int(w)), hi);
    }
    g.frame = QRectF(L, F, R - L, B - F);
    return g;
}

// Paints from back to front: the band, the inside, the border line, and the title last. The null
// titleBox from geometry is what marks an untitled border.
void FOBorder::drawBorder() {
    if (isHidden())
        return;
    DrawContext* context = CurrentDrawContext();
    if (!context)
        return;
    context->painter->save();
    const Geometry g = geometry();
    const QColor fillColor = objectColor(*this, 17);
    const bool titled = !g.titleBox.isNull();
    const bool plain = isPlain();
    const double L = g.frame.x(), F = g.frame.y(), R = g.frame.right(), B = g.frame.bottom();
    // The band lies above the frame, so the inside fill further down would not reach it.
    if (titled)
        fill(g.band, fillColor);
    // These corner patches go down before FODrawObjBorderColor runs, so the border is drawn over
    // them.
    if (plain && border() == 9) {
        fill({L, F, 3, 3}, fillColor);
        fill({R - 2, F, 2, 3}, fillColor);
        fill({L, B - 2, 3, 2}, fillColor);
        fill({R - 2, B - 2, 2, 2}, fillColor);
    }
    fill(integral(FOGetBorderlessRect(g.frame, border())), fillColor);
    if (plain) {
        // The returned inner rectangle limits the owner's background to the area within the
        // border.
        const QRectF inner = FODrawObjBorderColor(border(), g.frame);
        if (inBkgnd_)
            paintBackground(*this, inner);
    } else if (titled) {
        // The line comes before the fill of the title box, which then cuts a gap in it for the
        // title.
        if (border() != 0)
            fill({L, F, R - L, 1}, QGuiApplication::palette().color(QPalette::Dark));
        const QRectF& box = g.titleBox;
        fill(box, fillColor);
        CQ_SetBkMode(0);
        if (context)
            context->fillColor = objectColor(*this, 18);
        // Background painting has to precede CQ_DrawText, or it would cover the title.
        paintBackground(*this, QRectF(box.x(), box.y(), box.width() - 3, box.height()));
        if (!isEnabled())
            paintBackground(*this, QRectF(box.x() + 3, box.y(), box.width() - 6, box.height()));
        CQ_DrawText(drawnTitle(), QRectF(box.x() + 3, box.y(), box.width() - 6, box.height()), 0x800,
                    std::nullopt, std::nullopt, QColor());
    }
    context->painter->restore();
}

FormWord FOBorder::objProc(int16_t message, FormWord d1, FormWord, FormWord) {
    switch (message) {
    case kObjDisable:
    case kObjEnable:
    case kObjHide:
    case kObjObscure:
    case kObjReveal:
    case kObjShow:
        CQ_InvalidateRect(window(), rect());
        return 0;
    case kObjDraw:
        drawBorder();
        return 0;
    case kObjPreferredSize:
        if (auto* size = reinterpret_cast<QSizeF*>(d1)) {
            const QString title = drawnTitle();
            // A title 15 high asks for 21, and no title asks for 12; the width is 12 in both
            // cases.
            const double height =
                title.isEmpty()
                    ? 12
                    : CQ_StringExtent(title, CQ_fontWithPeloraID(hFont_), std::nullopt).height() + 6;
            *size = QSizeF(12, height);
        }
        return 1;
    case kObjTitle:
        if (auto* out = reinterpret_cast<QString*>(d1))
            *out = title_;
        return 0;
    case kObjInval:
        inval();
        return 1;
    case kObjSetPosition:
        if (const auto* r = reinterpret_cast<const QRectF*>(d1))
            setRect(*r);
        return 0;
    case kObjSelect:
    case kObjSetFocus:
        return 1;
    case kObjSetFont:
        hFont_ = uint16_t(d1);
        // A font shows only in the title, so an untitled border needs no repaint.
        if (!title_.isEmpty())
            inval();
        return 0;
    case kObjSetTitle:
        if (const auto* t = reinterpret_cast<const QString*>(d1))
            title_ = *t;
        inval();
        return 0;
    case kObjRefresh:
        return kRefreshed;
    default:
        return 0;
    }
}

// ---- Marks ---------------------------------------------------------------------------------------------

std::shared_ptr<FOClr> FOClr::make(const FormObjInit& init, const FOClrParams&) {
    return std::make_shared<FOClr>(init);
}

FOClr::FOClr(const FormObjInit& init) : FormObj(init) {
    setIsAcceleratable(true);
    setSpecialCursor(true);
}

// A number of 0 leaves its slot null. For states 1 and 2 image then falls back to the standard
// check marks; state 0 has no such fallback.
void FOClr::setGraphics(int16_t state1Res, int16_t state2Res, int16_t state3Res, bool useStdCursor) {
    const int16_t numbers[3] = {state1Res, state2Res, state3Res};
    for (size_t i = 0; i < 3; ++i)
        stateIcons_[i] = numbers[i] != 0 ? CQ_LoadIcon(numbers[i]) : QImage();
    useStdCursor_ = useStdCursor;
}

std::optional<QRectF> FOClr::cursorRgn(const QPointF*) {
    return rect();
}

void FOClr::setMarkData(const FormDataRef& newData, const FormDataRef& oldData) {
    setData(newData, oldData);
    invalRect();
}

void FOClr::invalRect() const {
    CQ_InvalidateRect(window(), rect());
}

// The storage may hold an integer or a bool, and true reads as 1. A missing binder, a missing
// value and any other type all read as 0, so 0 alone does not prove that a value is stored.
int32_t FOClr::clrValue() const {
    if (!dataBinder())
        return 0;
    const std::optional<FormFieldValue> v = dataBinder()->value();
    if (!v)
        return 0;
    if (const auto* n = std::get_if<int32_t>(&*v))
        return *n;
    if (const auto* f = std::get_if<bool>(&*v))
        return *f ? 1 : 0;
    return 0;
}

// Setting the value already held, or having nowhere to store it, sends no message and repaints
// nothing. Message 9 goes out after the store has succeeded, so an owner that reads the mark then
// sees the new value.
void FOClr::setClrValue(int32_t value) {
    if (!dataBinder() || !dataBinder()->value() || clrValue() == value)
        return;
    if (!dataBinder()->setValue(FormFieldValue(value)))
        return;
    tellProc(9, objID());
    invalRect();
}

// Two states flip between 0 and 1; three run 0, 2, 1 and back to 0. A value outside the cycle goes
// to 0.
void FOClr::cyclePick(bool report) {
    const int32_t old = clrValue();
    int32_t next = 0;
    if (twoStates())
        next = old == 0 ? 1 : 0;
    else
        next = old == 0 ? 2 : old == 2 ? 1 : 0;
    setClrValue(next);
    // What the mark now holds (without storage it holds nothing new).
    if (report && tellProc(5, objID(), clrValue()) == -1)
        setClrValue(old);
}

void FOClr::clickClrObj(const FormEvent* event) {
    const int32_t old = clrValue();
    const bool shift = event && (event->modifiers & Qt::ShiftModifier);
    FormWord answer = 0;
    if (twoStates() || !shift) {
        // Passes false because message 5 is sent on the next line; with true the owner would get
        // it twice.
        cyclePick(false);
        answer = tellProc(5, objID(), old);
    } else {
        // Shift skips the cycle on a mark with three states: 0 and 2 go straight to 1, and 1 goes
        // to 0.
        const int32_t next = old != 1 ? 1 : 0;
        setClrValue(next);
        answer = tellProc(5, objID(), next);
    }
    if (answer == -1)
        setClrValue(old);
}

// The owner receives the address of a pointer to the record, so it dereferences twice. Record and
// pointer are locals, valid only during the call, and must not be kept.
bool FOClr::preprocessClrKey(uint16_t key, uint32_t when) {
    const FormKeyRecord record{key, when};
    const FormKeyRecord* handle = &record;
    return tellProc(2, objID(), reinterpret_cast<FormWord>(&handle)) != 0;
}

// The owner sees the key first, and a nonzero answer ends the handling with the mark unchanged.
// After that the order counts: exit keys, then the keys for both kinds of mark, then those for
// three states.
bool FOClr::handleClrKey(uint16_t key, uint32_t when) {
    if (preprocessClrKey(key, when))
        return false;
    // An exit key leaves the value alone; the owner learns of it through message 15, which carries
    // the key.
    if (IsFieldExitKey(key)) {
        invalRect();
        tellProc(15, objID(), key);
        return true;
    }
    // This is the control code 8, not the digit: the character 8 is tested further down and sets
    // 1.
    if (key == 8) {
        setClrValue(0);
        return true;
    }
    if (key == u' ') {
        // Space reports through message 5 and can be refused with -1, while the keys that set a
        // value directly send only message 9.
        cyclePick(true);
        return true;
    }
    // The keys below pick state 1 or 2 by name, which has a meaning only with three states.
    if (twoStates())
        return false;
    if (key == u'*' || key == u'8') {
        setClrValue(1);
        return true;
    }
    if (key == u'X' || key == u'x') {
        setClrValue(2);
        return true;
    }
    return false;
}

QImage FOClr::image(const QRectF&, const int32_t* value) const {
    // A caller may pass a value to picture instead of the stored one; null means the stored one.
    const int32_t v = value ? *value : clrValue();
    // A ticked mark with two states holds 1 but looks like state 2, so the same 1 gives a
    // different image depending on twoStates().
    if (v == 2 || (v == 1 && twoStates()))
        return stateIcons_[2].isNull() ? CheckMarkForStyle(2) : stateIcons_[2];
    if (v == 1)
        return stateIcons_[1].isNull() ? CheckMarkForStyle(1) : stateIcons_[1];
    return stateIcons_[0];
}

void FOClr::draw(const QRectF& rect, const int32_t* value) const {
    DrawContext* context = CurrentDrawContext();
    if (!context)
        return;
    DrawCheckInRect(*context->painter, rect, image(rect, value));
}

FormWord FOClr::objProc(int16_t message, FormWord d1, FormWord d2, FormWord) {
    switch (message) {
    case kObjClick:
        clickClrObj(reinterpret_cast<const FormEvent*>(d1));
        // setClrValue repaints only after a change, so the click asks for a repaint itself.
        invalRect();
        return 1;
    case kObjDoAccelerator:
        cyclePick(true);
        return 0;
    case kObjDraw: {
        const int32_t value = clrValue();
        draw(rect(), &value);
        return 0;
    }
    case kObjIsEditable:
        return (style() & kStyleReadOnly) ? 1 : 0;
    case kObjHide:
    case kObjInval:
    case kObjObscure:
    case kObjReveal:
    case kObjShow:
        invalRect();
        return 0;
    case kObjRefresh:
        // The mark keeps no copy of its value and reads it on drawing, so a repaint is enough to
        // show new data.
        invalRect();
        return kRefreshed;
    case kObjKey:
        // The key is the low 16 bits of d1; higher bits are dropped. The time comes in d2.
        return handleClrKey(uint16_t(d1 & 0xFFFF), uint32_t(d2)) ? 1 : 0;
    case kObjSetPosition:
        if (const auto* r = reinterpret_cast<const QRectF*>(d1))
            setRect(*r);
        return 0;
    case kObjSelect:
    case kObjSetFocus:
        // A mark in a grid's row takes the keyboard (Space ticks it, the arrows move between rows);
        // a mark on a form is only clicked.
        if (!takesKeyboard())
            return 1;
        if (d1 != 0)
            tellProc(25, objID());
        return 0;
    case kObjIsSelectable:
        return takesKeyboard() ? 1 : 0;
    case kObjSetCursor:
        GCursor::sharedGCursor().setCursor(window(), useStdCursor_ ? 1 : 7);
        return 1;
    default:
        return 0;
    }
}

// ---- The factory ---------------------------------------------------------------------------------------

void RegisterDrawnFormObjects() {
    // Each creator takes its own parameter struct out of the variant, so type and parameters must
    // belong together; std::get throws when they do not.
    SetFormObjCreator(kFOBitmap,
                      [](const FormObjInit& init, const FormObjParams& p) -> std::shared_ptr<FormObj> {
                          return FOBitmap::make(init, std::get<FOBitmapParams>(p));
                      });
    SetFormObjCreator(kFOBorder,
                      [](const FormObjInit& init, const FormObjParams& p) -> std::shared_ptr<FormObj> {
                          return FOBorder::make(init, std::get<FOBorderParams>(p));
                      });
    SetFormObjCreator(kFOClr,
                      [](const FormObjInit& init, const FormObjParams& p) -> std::shared_ptr<FormObj> {
                          return FOClr::make(init, std::get<FOClrParams>(p));
                      });
}
