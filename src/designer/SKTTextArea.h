#pragma once

// Styled text on a template page: free text, the label and data sample of a printed field, a table's
// column labels and bodies. The text carries one set of attributes for the whole of it (every formatting
// operation formats the whole text); it is measured and drawn through a text layout in page points.

#include "designer/SKTGraphic.h"

#include <QFont>
#include <QSizeF>

#include <optional>

namespace designer {

struct TextAttributes {
    // The face as templates name it ("Helvetica", "Helvetica-Bold").
    QString fontName = QStringLiteral("Helvetica");
    double fontSize = 12;
    QColor colour = Qt::black;
    // 0 left, 1 centred, 2 right.
    int alignment = 0;
    // In points.
    std::optional<double> kern;
    std::optional<double> lineHeightMultiple;

    friend bool operator==(const TextAttributes&, const TextAttributes&) = default;
};

// An attributed text: characters and their one attribute set.
struct AttributedText {
    QString text;
    TextAttributes attributes;
};

// The font a face name draws with (the print substitution applied), at a size in points.
QFont DesignerFont(const QString& fontName, double pointSize);
// The paint device text is measured on: 72 dots an inch, so a point is a dot.
QPaintDevice* PointDevice();

class SKTTextArea : public SKTGraphic {
public:
    SKTTextArea();
    QString className() const override { return QStringLiteral("SKTTextArea"); }
    bool decodesFromInit() const override { return true; }
    GraphicPtr copy() const override;

    // ---- Contents
    QString text() const { return m_text; }
    // The attributes of the first character; nothing for an empty text.
    std::optional<TextAttributes> attributes() const { return m_attributes; }
    std::optional<TextAttributes> savedAtrributes() const { return m_saved; }
    void setContents(const QString& plain);
    void setContents(const AttributedText& attributed);

    bool isALabel() const { return m_isALabel; }
    void setisALabel(bool on);
    bool isSide2Side() const { return m_side2Side; }
    void setSide2Side(bool on) { m_side2Side = on; }
    bool isEditable() const override { return m_editable; }
    void setIsEditable(bool on) { m_editable = on; }
    QString myDataType() const { return m_dataType; }
    void setDataType(const QString& type) { m_dataType = type; }
    int getHorizontalAlignment() const { return m_hAlign; }
    void setHorizontalAlignment(int alignment) override;
    unsigned getVerticalAlignment() const { return m_vAlign; }
    void setVerticalAlignment(unsigned alignment) override;
    QColor getTextColor() const { return m_textColor; }
    void setTextColor(const QColor& colour);
    // The first character's font name and size; nothing for an empty text.
    std::optional<std::pair<QString, double>> getFont() const;
    // Nothing is ignored.
    void setFont(const std::optional<std::pair<QString, double>>& font);
    int getMaximumLengthOfText() const { return m_maxLength; }
    void setMaximumLengthOfText(int n) { m_maxLength = n; }

    // ---- Kerning, in tenths of a point
    int kernAmount() const;
    void setKernAmount(int amount);
    void kernStepped(bool up);
    void doSetKernAmount(int amount);

    // ---- Sizes
    QSizeF minSize() const { return {10, 15}; }
    QSizeF mxSize() const;
    QSizeF requiredSize(double maxWidth) const;
    void makeNaturalSize() override;
    void setBounds(const QRectF& bounds) override;
    using SKTGraphic::setBounds;
    int resizeByMovingKnob(int knob, QPointF point) override;
    int internalResize(int knob, QPointF point);
    int knobUnderPoint(QPointF point) const override;

    // ---- Editing checks (the canvas's editor asks)
    // Whether replacing [start, start + length) (UTF-16 positions) by the text keeps the length limit,
    // counted in characters; a refusal beeps.
    bool shouldChangeText(int start, int length, const QString& replacement) const;
    // The editor's text changed: the area grows to hold it (never shrinks); growsHorizontally when the
    // editor grows sideways.
    void textDidChange(bool growsHorizontally);

    // ---- Kind-specific answers
    bool drawsStroke() const override { return false; }
    bool canDrawStroke() const override { return false; }
    void drawInView(const DrawContext& context, bool selected) const override;
    void drawTextOnlyInView(const DrawContext& context) const;
    void drawLightBoundingBox(QPainter& painter) const;
    QRectF expandRectByLinewidth(const QRectF& rect) const;
    // Where the text's first line starts when drawn, and the line height multiple used (for tests and the
    // canvas's editor placement).
    struct TextPlacement {
        QPointF origin;
        double lineHeightMultiple = 1.0;
        double fontHeight = 0;
        QSizeF used;
    };
    std::optional<TextPlacement> textPlacement() const;

    QVariantMap getPrintDict() const override;
    void encodeWithCoder(ArchiveObject& record, GraphicArchiver& coder) const override;
    void initWithCoder(const ArchiveObjectRef& record, GraphicUnarchiver& coder) override;
    QString description() const override;

    // The text as an archived attributed text, and read back from an archive's key map.
    ArchiveObjectRef archivedContents() const;
    static std::optional<AttributedText> ContentsFromArchive(const QVariantMap& keys);

private:
    void registerContentsUndo(std::function<void(SKTTextArea&)> redo);
    TextAttributes effectiveAttributes() const;
    void setAttributesDirect(const std::optional<TextAttributes>& attributes) { m_attributes = attributes; }

    QString m_text;
    std::optional<TextAttributes> m_attributes;
    std::optional<TextAttributes> m_saved;
    bool m_isALabel = false;
    bool m_side2Side = false;
    bool m_editable = true;
    QString m_dataType = QStringLiteral("DT_LABEL");
    int m_hAlign = 0;
    unsigned m_vAlign = 0;
    QColor m_textColor = Qt::black;
    int m_maxLength = 1024;
};

} // namespace designer
