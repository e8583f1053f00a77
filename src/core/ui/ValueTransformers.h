#pragma once

// The named value transformers that window bindings refer to. None transforms back.

#include <QColor>
#include <QImage>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <memory>

class TFValueTransformer {
public:
    virtual ~TFValueTransformer() = default;
    virtual QVariant transformedValue(const QVariant& value) const = 0;
    virtual QMetaType transformedValueClass() const = 0;
    static bool allowsReverseTransformation() { return false; }
};

// A value whose integer value is not zero gives the true colour; zero and none the false colour.
class BooleanToTwoColors : public TFValueTransformer {
public:
    BooleanToTwoColors(QColor colorForTrue, QColor colorForFalse)
        : colorForTrue_(colorForTrue), colorForFalse_(colorForFalse) {}
    static std::shared_ptr<BooleanToTwoColors> makeWithTrue(QColor t, QColor f) {
        return std::make_shared<BooleanToTwoColors>(t, f);
    }
    QVariant transformedValue(const QVariant& value) const override;
    QMetaType transformedValueClass() const override { return QMetaType::fromType<QColor>(); }
    const QColor& colorForTrue() const { return colorForTrue_; }
    void setColorForTrue(const QColor& c) { colorForTrue_ = c; }
    const QColor& colorForFalse() const { return colorForFalse_; }
    void setColorForFalse(const QColor& c) { colorForFalse_ = c; }

private:
    QColor colorForTrue_, colorForFalse_;
};

// Whether a number equals the transformer's number; false for none and for what is not a number.
class IsEqualToNumber : public TFValueTransformer {
public:
    explicit IsEqualToNumber(double number) : number_(number) {}
    QVariant transformedValue(const QVariant& value) const override;
    QMetaType transformedValueClass() const override { return QMetaType::fromType<bool>(); }
    double number() const { return number_; }
    void setNumber(double n) { number_ = n; }

private:
    double number_;
};

// True unless the value is the decimal not-a-number (none gives true).
class IsNotEqualToNaN : public TFValueTransformer {
public:
    QVariant transformedValue(const QVariant& value) const override;
    QMetaType transformedValueClass() const override { return QMetaType::fromType<bool>(); }
};

// True gives the control text colour, false the disabled one.
class DisplayInactiveColor : public TFValueTransformer {
public:
    QVariant transformedValue(const QVariant& value) const override;
    QMetaType transformedValueClass() const override { return QMetaType::fromType<QColor>(); }
};

// A text that is not empty gives the notes picture; none and the empty text give none.
class DisplayNotesImage : public TFValueTransformer {
public:
    QVariant transformedValue(const QVariant& value) const override;
    QMetaType transformedValueClass() const override { return QMetaType::fromType<QImage>(); }
    // The program's "Notesbox" picture.
    static const QImage& notesboxImage();
};

// Passes every value through unchanged, both ways, and logs it: for looking at what flows through a
// binding.
class DebugValueTransformer : public TFValueTransformer {
public:
    QVariant transformedValue(const QVariant& value) const override;
    QVariant reverseTransformedValue(const QVariant& value) const;
    QMetaType transformedValueClass() const override { return QMetaType(); }
    static bool allowsReverseTransformation() { return true; }
};

namespace TFValueTransformers {
// Registers "GrayIfFalse", "IsEqualToZero", "IsEqualToOne", "IsNotEqualToNaN", "DisplayInactiveAsDisabled"
// and "DisplayNotesImage" (once; later calls do nothing).
void RegisterTranformers();
// The transformer registered under the name; nullptr when there is none.
std::shared_ptr<const TFValueTransformer> valueTransformerForName(const QString& name);
void setValueTransformer(const QString& name, std::shared_ptr<const TFValueTransformer> transformer);
} // namespace TFValueTransformers
