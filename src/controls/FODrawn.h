#pragma once

// The form objects that draw themselves into the form view rather than being shown by a control: a
// picture from the program's bundle, a frame around a group of objects (with or without a title, and
// possibly the background panel of the objects in front of it), and the small two- or three-state mark
// bound to one byte of the caller's record that line-item tables use as their check column.

#include "forms/FormObj.h"

#include <QImage>
#include <QRectF>
#include <QString>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

// Bitmap style bit 0: the object takes the picture's size.
inline constexpr uint8_t kBitmapSizeToPicture = 0x1;

// The picture of a resource number: "Res", then "pict", then "cicn" images of the bundle.
QImage LoadBundlePicture(int16_t number);

class FOBitmap : public FormObj {
public:
    static std::shared_ptr<FOBitmap> make(const FormObjInit& init, const FOBitmapParams& params);
    explicit FOBitmap(const FormObjInit& init);

    FormWord objProc(int16_t message, FormWord d1, FormWord d2, FormWord d3) override;
    QRectF borders() const override { return {4, 4, 0, 0}; }

    // Loads the picture of the number (0 loads nothing). A picture that is not found keeps the previous
    // one; an object that sizes itself to its picture then becomes 0 x 0.
    void loadPicture(int16_t number);
    // The side of the shown picture: 128 or 48.
    int pictureSide() const { return isICNS128_ ? 128 : 48; }

    const QImage& image() const { return image_; }
    void setImage(const QImage& image) { image_ = image; }
    const QImage& hBWBitmap() const { return hBWBitmap_; }
    void setHBWBitmap(const QImage& image) { hBWBitmap_ = image; }
    uint8_t bmStyle() const { return bmStyle_; }
    void setBmStyle(uint8_t style) { bmStyle_ = style; }
    bool isICNS() const { return isICNS_; }
    void setIsICNS(bool on) { isICNS_ = on; }
    bool isICNS128() const { return isICNS128_; }
    void setIsICNS128(bool on) { isICNS128_ = on; }
    int16_t resID() const { return resID_; }
    void setResID(int16_t id) { resID_ = id; }

private:
    void drawBitmap();

    QImage image_;
    QImage hBWBitmap_;
    uint8_t bmStyle_ = 0;
    bool isICNS_ = false;
    bool isICNS128_ = false;
    int16_t resID_ = 0;
};

// Titles are cut to at most this many bytes of UTF-8, between characters.
inline constexpr int kBorderTitleBytes = 54;

class FOBorder : public FormObj {
public:
    static std::shared_ptr<FOBorder> make(const FormObjInit& init, const FOBorderParams& params);
    explicit FOBorder(const FormObjInit& init);

    FormWord objProc(int16_t message, FormWord d1, FormWord d2, FormWord d3) override;
    QRectF borders() const override { return {4, 4, 0, 0}; }
    bool inBkgnd() const override { return inBkgnd_; }
    bool isBorder() const override { return true; }

    // The parts of the drawing, for a border at its rectangle: the band filled above the frame, the
    // frame and the title box (empty when untitled).
    struct Geometry {
        QRectF band;
        QRectF frame;
        QRectF titleBox;
    };
    Geometry geometry() const;
    // The title as drawn: cut to 54 bytes of UTF-8.
    QString drawnTitle() const;

    const QString& title() const { return title_; }
    void setTitleText(const QString& title) { title_ = title; }
    uint16_t hFont() const { return hFont_; }
    void setHFont(uint16_t font) { hFont_ = font; }
    void setInBkgnd(bool on) { inBkgnd_ = on; }

private:
    void drawBorder();
    bool isPlain() const;

    QString title_;
    uint16_t hFont_ = 0;
    bool inBkgnd_ = false;
};

// The mark's default state icons: tables show icon 1014 for state 2.
inline constexpr int16_t kTableMarkIcon = 1014;

class FOClr : public FormObj {
public:
    // Data format bit 0: two states (0, 1); clear: three (0, 1, 2).
    static constexpr int32_t kTwoStates = 0x1;
    // Style bit: the mark cannot be changed.
    static constexpr uint32_t kStyleReadOnly = 0x100;

    static std::shared_ptr<FOClr> make(const FormObjInit& init, const FOClrParams& params);
    explicit FOClr(const FormObjInit& init);

    FormWord objProc(int16_t message, FormWord d1, FormWord d2, FormWord d3) override;
    QRectF borders() const override { return {4, 4, 0, 0}; }
    std::optional<QRectF> cursorRgn(const QPointF* point) override;
    bool isTableField() const override { return isTableField_; }
    uint32_t objDataFormat() const override { return uint32_t(dataFormat_); }
    void setObjDataFormat(uint32_t format) override { dataFormat_ = int32_t(format); }

    // The state icons by number (0: none, the default image); the cursor over the mark.
    void setGraphics(int16_t state1Res, int16_t state2Res, int16_t state3Res, bool useStdCursor);
    // Rebinds the mark and redraws it.
    void setMarkData(const FormDataRef& newData, const FormDataRef& oldData);

    // The bound byte; 0 without storage.
    int32_t clrValue() const;
    // Writes the byte when it differs (message 9, redraw); nothing without storage.
    void setClrValue(int32_t value);
    // The next state; with report, message 5 gives the owner a veto (-1 restores the old value).
    void cyclePick(bool report);
    void clickClrObj(const FormEvent* event);
    bool handleClrKey(uint16_t key, uint32_t when);
    // Offers the key to the owner first (message 2); true when it took it.
    bool preprocessClrKey(uint16_t key, uint32_t when);
    // The image of a value (the current one when none is given); a null image draws nothing.
    QImage image(const QRectF& rect, const int32_t* value) const;
    void draw(const QRectF& rect, const int32_t* value) const;

    bool twoStates() const { return dataFormat_ & kTwoStates; }
    // In a grid's row and changeable: the mark takes the keyboard.
    bool takesKeyboard() const { return tableFieldOwner() && !(style() & kStyleReadOnly); }
    int32_t dataFormat() const { return dataFormat_; }
    const QImage& stateIcon(int state) const { return stateIcons_[size_t(std::clamp(state, 1, 3) - 1)]; }
    // Whether some state has an icon of its own (setGraphics).
    bool hasGraphics() const {
        return std::any_of(std::begin(stateIcons_), std::end(stateIcons_),
                           [](const QImage& i) { return !i.isNull(); });
    }
    const QImage& currentIcon() const { return currentIcon_; }
    void setCurrentIcon(const QImage& image) { currentIcon_ = image; }
    bool useStdCursor() const { return useStdCursor_; }
    void setUseStdCursor(bool on) { useStdCursor_ = on; }
    void setIsTableField(bool on) { isTableField_ = on; }
    int16_t tableFieldNumber() const { return tableFieldNumber_; }
    void setTableFieldNumber(int16_t number) { tableFieldNumber_ = number; }

private:
    // Marks the object's rectangle for redrawing, hidden or not.
    void invalRect() const;

    int32_t dataFormat_ = 0;
    std::array<QImage, 3> stateIcons_;
    QImage currentIcon_;
    bool useStdCursor_ = false;
    bool isTableField_ = false;
    int16_t tableFieldNumber_ = -1;
};

// Registers the makers of bitmaps, borders and marks with the form-object factory.
void RegisterDrawnFormObjects();
