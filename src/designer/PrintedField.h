/*
 * Pairs a label text area with a data text area so that a document can hold the two as a single
 * graphic in its list. The areas are kept through shared pointers, while the descriptor they show
 * belongs to a document's field list and is held by a plain pointer. That pointer has to be
 * renewed with setData whenever the list is rebuilt, as SKTDrawDocument::reloadFieldsPalette does.
 * Resizing has one path for areas side by side and another for areas one above the other.
 */
#pragma once

// One data field on the page: a label area over or beside a data area, bound to its field descriptor.
// Formatting goes to both areas; the print list gets two entries, the label's first.

#include "designer/DataField.h"
#include "designer/SKTTextArea.h"

namespace designer {

class PrintedField : public SKTGraphic {
public:
    PrintedField() = default;
    // initWithFieldData:
    static std::shared_ptr<PrintedField> WithField(DataField& field);
    QString className() const override { return QStringLiteral("PrintedField"); }
    bool decodesFromInit() const override { return true; }

    // Null until a descriptor is set, and again after a palette reload that no longer finds the
    // field's number, so callers test it first.
    DataField* data() const { return m_data; }
    void setData(DataField* field) { m_data = field; }
    // Null when the field has no such area; SKTDrawDocument tests for that before it writes label
    // or sample text through either pointer.
    SKTTextArea* getLabelField() const { return m_label.get(); }
    SKTTextArea* getDataField() const { return m_dataArea.get(); }
    // A field without a descriptor counts as not side by side: the null test comes first and gives
    // false.
    bool side2Side() const { return m_data && m_data->side2Side(); }
    void setSide2Side(bool on);

    std::vector<SKTGraphic*> getSubViews() override;
    SKTGraphic* getSubAtPoint(QPointF point) override;
    bool isEditable() const override { return true; }

    // ---- Geometry
    void setBounds(const QRectF& bounds) override;
    using SKTGraphic::setBounds;
    void setUnionBounds();
    void arrangeFields();
    void moveBy(QPointF offset) override;
    QSizeF minSize(int knob) const;
    int resizeByMovingKnob(int knob, QPointF point) override;
    int knobUnderPoint(QPointF point) const override;
    QPointF getCenterLineKnobPoint() const;
    void startBoundsManipulation() override;
    void stopBoundsManipulation() override;

    void setDocument(SKTDrawDocument* document) override;
    void resetSampleText(SKTDrawDocument& document);
    void setMacroActionName(const QString& name) override;
    void didChange() override;

    // ---- Formatting, to both areas
    void setHorizontalAlignment(int alignment) override;
    void setVerticalAlignment(unsigned alignment) override;
    void setTextColor(const QColor& colour);
    void setFont(const std::optional<std::pair<QString, double>>& font);
    void setKernAmount(int amount);
    void kernStepped(bool up);
    void setLeftSide(bool on) override;
    void setRightSide(bool on) override;
    void setTopSide(bool on) override;
    void setBottomSide(bool on) override;
    void setLineWidth(double width) override;
    void setFillColor(const QColor& colour) override;
    void setDrawsFill(bool on) override;
    void setStrokeColor(const QColor& colour) override;
    int getHorizontalAlignment() const;
    unsigned getVerticalAlignment() const;
    std::optional<std::pair<QString, double>> getFont() const;
    bool leftSide() const override;
    bool rightSide() const override;
    bool topSide() const override;
    bool bottomSide() const override;
    double lineWidth() const override;
    QColor fillColor() const override;
    bool drawsFill() const override;
    QColor getTextColor() const;
    int kernAmount() const;

    void drawInView(const DrawContext& context, bool selected) const override;
    void drawHandlesInView(const DrawContext& context) const override;

    void addPrintDictToArray(QVariantList& list) const override;
    QVariantMap makeEmptyFieldDict(const SKTTextArea& area) const;
    void encodeWithCoder(ArchiveObject& record, GraphicArchiver& coder) const override;
    void initWithCoder(const ArchiveObjectRef& record, GraphicUnarchiver& coder) override;
    // The descriptor read with the field (the document takes over its own).
    DataFieldPtr decodedData() const { return m_decodedData; }

private:
    // The area that answers the getters: the label, or the data area without one.
    const SKTTextArea* reference() const { return m_label ? m_label.get() : m_dataArea.get(); }
    int resizeSide2Side(int knob, QPointF point);
    int resizeTopBottom(int knob, QPointF point);
    double clipWidthToMins(double x, const SKTTextArea* left, const SKTTextArea* right) const;
    double clipHeightToMins(double y, const SKTTextArea* top, const SKTTextArea* bottom) const;
    void forEachArea(const std::function<void(SKTTextArea&)>& fn);

    // Not owned. The document's field list keeps the descriptor alive, so this must be set again,
    // or to null, once that list is dropped.
    DataField* m_data = nullptr;
    // Owned here, so a descriptor read from an archive lives as long as the field.
    // SKTDrawDocument::canInsertGraphic compares its label while m_data is null.
    DataFieldPtr m_decodedData;
    // reference() tests this one first, so with both areas present the label answers even where
    // the data area differs.
    std::shared_ptr<SKTTextArea> m_label;
    std::shared_ptr<SKTTextArea> m_dataArea;
    bool m_inResizeCall = false;
    bool m_inResizeMode = false;
};

} // namespace designer
