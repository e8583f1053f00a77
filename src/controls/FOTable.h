#pragma once

// The table object: puts a line-item grid (PeloraTable) on a form. It owns the grid and the view the grid
// draws in, turns the form's object messages into grid operations, and answers the grid's own messages,
// partly itself (focus, colours, the window) and partly by passing them to its client procedures: the body
// procedure for the line rows and the footer procedure for the footer form below them.

#include "controls/FOControlCommon.h"
#include "controls/FOControlListView.h"
#include "controls/LineItemTable.h"

#include <QRectF>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class FOScrollBar;

// A client procedure of the table object: (grid, message, p, q).
using FOTableClientProc =
    std::function<FormWord(PeloraTable* table, int16_t message, FormWord p, FormWord q)>;

// The body procedure with the row record it works on, as a form's build arguments carry them.
struct FOTableBody {
    FOTableClientProc proc;
    std::shared_ptr<const TableRowBuffer> rowPrototype;
};

// What making a table object takes beyond the common arguments.
struct FOTableArgs {
    int16_t columnResID = 0;
    // An empty record of the rows' type; none makes a grid without row records.
    std::unique_ptr<TableRowBuffer> rowPrototype;
    FOTableClientProc bodyProc;
    FOTableClientProc footerProc;
    std::optional<FOColor> hdrColor; // none: a new default setting
    int16_t helpOffset = 0;
};

class FOTable : public FOControlCommon {
public:
    static std::shared_ptr<FOTable> make(const FormObjInit& init, FOTableArgs args);
    // From the form builder's arguments: the body procedure is an FOTableBody or a bare FOTableClientProc.
    static std::shared_ptr<FOTable> make(const FormObjInit& init, const FOTableParams& params);
    explicit FOTable(const FormObjInit& init);
    ~FOTable() override;

    FormWord objProc(int16_t message, FormWord d1, FormWord d2, FormWord d3) override;
    // The grid's procedure.
    FormWord tableProc(PeloraTable* table, int16_t message, int16_t part, FormWord p, FormWord q);

    bool isTableObject() const override { return true; }
    // Accessibility clients see one row per body row.
    int32_t accessibleRowCount() const override { return numberOfRows(); }

    PeloraTable* peloraTable() const { return table_.get(); }
    const FOTableClientProc& bodyProc() const { return bodyProc_; }
    void setBodyProc(FOTableClientProc proc) { bodyProc_ = std::move(proc); }
    const FOTableClientProc& footerProc() const { return footerProc_; }
    void setFooterProc(FOTableClientProc proc) { footerProc_ = std::move(proc); }
    const std::shared_ptr<FOScrollBar>& hVScroll() const { return hVScroll_; }
    void setHVScroll(std::shared_ptr<FOScrollBar> bar) { hVScroll_ = std::move(bar); }
    const FOColor& hdrColor() const { return hdrColor_; }
    void setHdrColor(const FOColor& color) { hdrColor_ = color; }

    int32_t numberOfRows() const;
    int16_t currentRow() const;
    void setColumnHidden(int16_t column, bool hidden);
    // The grid's style.
    uint32_t tableStyle() const;
    void setTableStyle(uint32_t style);

    // Moves the object, then resizes the grid to the new rectangle.
    void setRect(const QRectF& rect) override;
    // A wheel event of any size scrolls one row; a touchpad's small steps add up to a wheel notch first.
    bool scrollWheelWithEvent(const FormEvent* event) override;
    void windowKeynessChanged() override;
    void minMaxInfo(QSizeF* minSize, QSizeF* maxSize) override;
    std::optional<QRectF> cursorRgn(const QPointF* point) override;
    // Re-points the footer form when it is bound to the old record.
    void setData(const FormDataRef& newData, const FormDataRef& oldData) override;
    QRectF borders() const override { return {4.0, 4.0, 0.0, 0.0}; }
    void close() override;
    bool validateUserInterfaceItem(const FormMenuItem& item) override;

private:
    void init(FOTableArgs args, const QRectF& rect);
    void drawTable();
    bool openTable(int16_t focusType, int16_t selectType);
    FormWord defaultHandling(PeloraTable* table, int16_t message, int16_t part, FormWord p, FormWord q);
    FormWord colour(int16_t message, int16_t part, FormWord p, FormWord q);

    FOControlListView view_{*this};
    std::unique_ptr<PeloraTable> table_;
    FOTableClientProc bodyProc_;
    FOTableClientProc footerProc_;
    std::shared_ptr<FOScrollBar> hVScroll_;
    FOColor hdrColor_;
    // Wheel units not yet turned into a row (120 to a notch).
    int wheelUnits_ = 0;
    // Set while the object closes the grid: the open row is validated and stored by the close itself, so
    // the cell editor's exit does not validate it again.
    bool closing_ = false;
    bool closed_ = false;
};

// Registers the table object's maker with the form-object factory.
void RegisterTableFormObject();

class FormWinType;

// The grid of the form's table object `id`; none when the form has no such table.
PeloraTable* FormTableGrid(FormWinType* form, int16_t id);
