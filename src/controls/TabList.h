#pragma once

// A list of several columns drawn inside a list object: a title row and rows drawn column by column, with
// optional separators, columns that stretch to fill the body, hidden columns and per-column justification.
// What the cells hold is a subclass's: it draws one cell (`DrawColField`) and reacts to a click (`Click`).
// The window's form procedure hands the list object's notices to `FormMsgHandler`.

#include "forms/FormTypes.h"

#include <QRectF>
#include <QString>

#include <array>
#include <cstdint>

class FOList;
struct ListObjDrawHelper;

namespace TabListStyle {
inline constexpr uint32_t kColSeparators = 0x1;
inline constexpr uint32_t kOutlineSelection = 0x20;
inline constexpr uint32_t kHiliteOnWhite = 0x40;
} // namespace TabListStyle

class CTabList {
public:
    static constexpr int16_t kMaxCols = 25;

    struct Column {
        int16_t value = 0; // the client's column code
        int16_t left = 0;  // laid out by Size
        int16_t definedWidth = 0;
        int16_t currentWidth = 0;
        bool stretch = false;
        bool hidden = false;
        QString title;
        int16_t just = 0; // 0 left, 1 centre, 2 right
    };

    CTabList() = default;
    virtual ~CTabList() = default;
    CTabList(const CTabList&) = delete;
    CTabList& operator=(const CTabList&) = delete;

    // Sets the list object drawn in (not owned); the first time the list has no columns they come from the
    // 'TLST' resource `resID`. Answers the column count, or whether the resource loaded.
    virtual int32_t SetFormObj(FOList* object, int16_t resID);
    // Adds the columns of a 'TLST' resource; false when there is none.
    virtual bool LoadResource(int16_t resID);
    FOList* GetFormObj() const { return formObj_; }
    void SetRefCon(void* refCon) { refCon_ = refCon; }
    void* GetRefCon() const { return refCon_; }
    uint32_t GetStyle() const { return style_; }
    virtual void SetStyle(uint32_t style);
    // A notice of the list object (its object-procedure message and data words).
    virtual FormWord FormMsgHandler(int16_t message, FormWord a, FormWord b);
    // Lays the columns out across the list body and invalidates the list; answers true.
    virtual bool Size();
    // Lays the columns out across a body at `left`, `width` points wide (0: no body).
    void layoutColumns(double left, double width);
    virtual void SetRowCount(int32_t count);
    int32_t GetRowCount() const { return rowCount_; }
    int32_t GetSelRow() const;
    virtual int32_t RowChanged(int32_t row);
    virtual void AddCol(const QString& title, int16_t width, bool stretch, int16_t just, int16_t value);
    int16_t GetColCount() const { return colCount_; }
    int16_t GetColSeparation() const { return colSeparation_; }
    void SetColSeparation(int16_t points) { colSeparation_ = points; }
    void SetColTitle(int16_t col, const QString& text);
    int16_t GetColJust(int16_t col) const;
    void SetColJust(int16_t col, int16_t just);
    int16_t GetColWidth(int16_t col) const;
    void SetColWidth(int16_t col, int16_t width);
    int16_t GetCol(int16_t col) const;
    void SetCol(int16_t col, int16_t value);
    void ColHide(int16_t col);
    void ColShow(int16_t col);
    const Column* column(int16_t col) const { return valid(col) ? &cols_[size_t(col)] : nullptr; }
    int16_t totalWidth() const { return totalWidth_; }

    // ---- Drawing
    virtual void Erase(ListObjDrawHelper& helper);
    virtual void DrawRow(ListObjDrawHelper& helper);
    virtual void DrawColSeparators(const ListObjDrawHelper& helper);
    virtual void DrawColHeader(const ListObjDrawHelper& helper, int16_t col, const QRectF& rect);
    virtual void DrawColField(const ListObjDrawHelper& helper, int16_t col, const QRectF& rect);
    virtual void DrawStr(const ListObjDrawHelper& helper, const QRectF& rect, const QString& text,
                         int16_t just);
    virtual void DrawHeader(const ListObjDrawHelper& helper);
    virtual void Click(int32_t /*row*/, bool /*flag*/) {}

protected:
    virtual void SetFormObjStyle(uint32_t style);

private:
    bool valid(int16_t col) const { return col >= 0 && col < colCount_; }
    bool handleKey(FormWord handle);

    FOList* formObj_ = nullptr;
    uint32_t style_ = TabListStyle::kColSeparators | TabListStyle::kHiliteOnWhite;
    int16_t totalWidth_ = 0;
    void* refCon_ = nullptr; // the client's, never dereferenced here
    int32_t rowCount_ = 0;
    int16_t colCount_ = 0;
    int16_t colSeparation_ = 3;
    std::array<Column, kMaxCols> cols_{};
};
