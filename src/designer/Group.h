#pragma once

// Several graphics bound so that they move, resize and format together. The members stay in the
// document's graphics list: a group is a handle over graphics still drawn, printed and archived on their
// own.

#include "designer/SKTGraphic.h"

namespace designer {

class Group : public SKTGraphic {
public:
    Group() = default;
    // initWithSelectedArray:
    explicit Group(std::vector<GraphicPtr> members);
    QString className() const override { return QStringLiteral("Group"); }
    bool decodesFromInit() const override { return true; }

    void setUnionBounds();
    std::vector<SKTGraphic*> getSubViews() override;
    const std::vector<GraphicPtr>& members() const { return m_members; }
    bool isEditable() const override { return true; }
    std::optional<QPainterPath> bezierPath() const override;

    bool leftSide() const override;
    bool rightSide() const override;
    bool topSide() const override;
    bool bottomSide() const override;
    void setLeftSide(bool on) override;
    void setRightSide(bool on) override;
    void setTopSide(bool on) override;
    void setBottomSide(bool on) override;
    bool drawsFill() const override;
    void setDrawsFill(bool on) override;
    QColor fillColor() const override;
    void setFillColor(const QColor& colour) override;
    double lineWidth() const override;
    void setLineWidth(double width) override;
    // Over the members that are exactly text areas: the common value, -1 when they differ, none without.
    std::optional<int> getHorizontalAlignment() const;
    void setHorizontalAlignment(int alignment) override;
    unsigned getVerticalAlignment() const;
    void setVerticalAlignment(unsigned alignment) override;
    QColor getTextColor() const;
    void setTextColor(const QColor& colour);
    // Kerning of groups is not supported: logged once a group.
    int kernAmount() const;
    void setKernAmount(int amount);
    void kernStepped(bool up);

    void drawInView(const DrawContext& context, bool selected) const override;
    void moveBy(QPointF offset) override;
    void startBoundsManipulation() override;
    void stopBoundsManipulation() override;
    int resizeByMovingKnob(int knob, QPointF point) override;

    void encodeWithCoder(ArchiveObject& record, GraphicArchiver& coder) const override;
    void initWithCoder(const ArchiveObjectRef& record, GraphicUnarchiver& coder) override;

private:
    void warnOnce(const char* call) const;
    std::vector<GraphicPtr> m_members;
    mutable bool m_warned = false;
};

} // namespace designer
