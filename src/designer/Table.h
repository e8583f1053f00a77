#pragma once

// The line-item table: one column a table-column field that prints, each a heading over a body. Columns
// scale with the table, their dividers and the line under the headings move, and a column can be dragged
// to another place. One entry in the print list.

#include "designer/DataField.h"
#include "designer/SKTTextArea.h"

namespace designer {

class Table : public SKTGraphic {
public:
    Table();
    // initWithOneColumn:
    static std::shared_ptr<Table> WithOneColumn(DataField& field);
    QString className() const override { return QStringLiteral("Table"); }
    bool decodesFromInit() const override { return true; }

    void appendColumn(DataField& field);
    void deleteColumn(int32_t fieldNumber);
    bool containsColumn(int32_t fieldNumber) const;
    void setColumnLabel(int32_t fieldNumber, const QString& label);
    int numberOfColumns() const { return int(m_labels.size()); }
    SKTTextArea* getOneColumnLabel(int i) const { return m_labels.at(size_t(i)).get(); }
    SKTTextArea* getOneColumnBody(int i) const { return m_bodies.at(size_t(i)).get(); }
    std::vector<int32_t> columnFieldNumbers() const;
    int findColumnIndexOfLabel(const QString& label) const;
    int findInsertIndex(const QString& label) const;
    int descriptionColumnIndex() const;
    void resetSampleText(SKTDrawDocument& document);
    void setDocument(SKTDrawDocument* document) override;
    int tableFormType() const { return m_formType; }
    void setTableFormType(int type) { m_formType = type; }
    double headerHeight() const { return m_headerHeight; }
    std::vector<SKTGraphic*> getSubViews() override;
    bool isEditable() const override { return true; }

    // ---- Geometry
    void setAllColumnsSameWidth();
    void moveBy(QPointF offset) override;
    QSizeF minSize() const;
    int resizeByMovingKnob(int knob, QPointF point) override;
    int resizeInterior(QPointF point);
    int resizeDividerLine(QPointF point);
    int knobUnderPoint(QPointF point) const override;
    bool pointInActiveArea(QPointF point) const;
    int findCursorRegionNum(QPointF point, bool forResize) const;
    int findColumn(double x) const;
    QPointF getCenterLineKnobPoint() const;
    QRectF getCenterKnobRect() const;
    void startBoundsManipulation() override;
    void stopBoundsManipulation() override;
    void setBoundsToOriginal();
    bool isDraggingColumn() const { return m_dragging; }
    void finishColumnDrag();
    // The column at from moves to stand before the column at index to (after the last when to is the
    // count); the columns are laid edge to edge again.
    void moveColumn(int from, int to);
    // The insertion line of a column drag at a point.
    QRectF insertionLine(QPointF point) const;

    // ---- Formatting, headings then bodies
    int getHorizontalAlignment() const;
    unsigned getVerticalAlignment() const;
    QColor getTextColor() const;
    std::optional<std::pair<QString, double>> getFont() const;
    int kernAmount() const;
    QColor strokeColor() const override;
    double lineWidth() const override;
    bool drawsFill() const override;
    QColor fillColor() const override;
    void setHorizontalAlignment(int alignment) override;
    void setVerticalAlignment(unsigned alignment) override;
    void setTextColor(const QColor& colour);
    void setFont(const std::optional<std::pair<QString, double>>& font);
    void setKernAmount(int amount);
    void kernStepped(bool up);
    void setLineWidth(double width) override;
    void setStrokeColor(const QColor& colour) override;
    void setDrawsFill(bool on) override;
    void setFillColor(const QColor& colour) override;
    void setLeftSide(bool on) override;
    void setRightSide(bool on) override;
    void setTopSide(bool on) override;
    void setBottomSide(bool on) override;

    void drawInView(const DrawContext& context, bool selected) const override;
    void drawHandlesInView(const DrawContext& context) const override;
    QVariantMap getPrintDict() const override;
    void encodeWithCoder(ArchiveObject& record, GraphicArchiver& coder) const override;
    void initWithCoder(const ArchiveObjectRef& record, GraphicUnarchiver& coder) override;

private:
    std::shared_ptr<SKTTextArea> makeHeading(DataField& field, const QRectF& bounds);
    std::shared_ptr<SKTTextArea> makeBody(DataField& field, const QRectF& bounds);
    void forEachArea(const std::function<void(SKTTextArea&)>& fn);
    void layOutFromLeft();

    std::vector<std::shared_ptr<SKTTextArea>> m_labels;
    std::vector<std::shared_ptr<SKTTextArea>> m_bodies;
    double m_headerHeight = 22;
    int m_rightResizeColumn = -1;
    int m_draggingColumnNum = -1;
    bool m_dragging = false;
    QPointF m_lastDragPoint;
    int m_formType = 0;
};

} // namespace designer
