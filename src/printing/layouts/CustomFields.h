#pragma once

// The fields of a form template drawn in the designer: the 76-byte field record of the template block
// and the field kinds made from it (amounts, quantities, texts, dates, fixed labels, images and lines).
// A template form links the fields of one area into a list, sets each record's values into them, lets
// text fields wrap and prints them. Lengths in DIM; text lengths count characters, never split one.

#include "printing/engine/Fld.h"
#include "printing/engine/PrintRecords.h"
#include "printing/layouts/CFFieldRecord.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// A value of a record's field data: a packed amount of 13 bytes (dollars and 1/100,000 fractions as
// little-endian 32-bit numbers, then taxable, empty, percent, error and sign bytes).
inline constexpr size_t kPackedValSize = 13;
PR_VAL UnpackVal(const uint8_t* bytes);
void PackVal(const PR_VAL& value, uint8_t* bytes);

class Field : public Fld {
public:
    Field(const CF_FIELD& record);
    ~Field() override;

    // Makes the field of the record's kind; none for kinds without one. `block` is the template block
    // (labels read their text from it).
    static std::unique_ptr<Field> New(const CF_FIELD& record, const uint8_t* block, size_t blockSize);

    uint16_t HowToRect(D_RECT* rect) const override;
    // This field or a later one of the list with the tag.
    Fld* Find(FLD_TAG which) override;
    virtual bool Print(int32_t hMargin, int32_t vMargin) = 0;
    virtual bool PrintBorder(int16_t mask);
    // The record's value for the field: a NUL-ended text, a packed amount or a 2-byte date.
    virtual void SetData(const uint8_t* data, size_t size) = 0;
    virtual void EraseData() = 0;
    // Puts the alignment sample in as the value; false for a field without one.
    virtual bool SetSample() { return false; }
    // The alignment sample as the record's field data holds it; none for a field without one.
    virtual std::optional<std::string> SampleData() const { return std::string("Sample"); }
    // The height the field needs.
    virtual int32_t Wrap(int32_t hMargin, int32_t vMargin) { return h; }

    // The font cache index of the field's font kind.
    uint16_t GetFont() const;

    void Link(std::unique_ptr<Field> next);
    std::unique_ptr<Field> Unlink();
    Field* next() const { return next_.get(); }

    int32_t vjust = 0;
    int32_t fontKind = 0;
    int16_t fontIndex = 0;
    int32_t pages = 0;
    CF_FORMAT format;
    int16_t border = 0;
    RGBColor background, foreground;
    bool footer = false;

private:
    std::unique_ptr<Field> next_;
};

class StringField : public Field {
public:
    StringField(const CF_FIELD& record);
    bool Print(int32_t hMargin, int32_t vMargin) override;
    void SetData(const uint8_t* data, size_t size) override;
    void EraseData() override { text_.reset(); }
    bool SetSample() override;
    std::optional<std::string> SampleData() const override;
    int32_t Wrap(int32_t hMargin, int32_t vMargin) override;
    // The text with line feeds put in so no line is wider than maxWidth; none for an empty text.
    std::optional<std::string> BreakIntoLines(uint16_t font, int32_t maxWidth) const;
    const std::optional<std::string>& text() const { return text_; }
    void setText(std::optional<std::string> text) { text_ = std::move(text); }
    bool allowEllipsis = false;

protected:
    std::optional<std::string> text_;
};

class LabelField : public StringField {
public:
    LabelField(const CF_FIELD& record, const uint8_t* block, size_t blockSize);
    void SetData(const uint8_t* data, size_t size) override { StringField::SetData(data, size); }
    void EraseData() override {}
    bool SetSample() override { return false; }
    std::optional<std::string> SampleData() const override { return std::nullopt; }
};

class BalanceField : public Field {
public:
    BalanceField(const CF_FIELD& record, int32_t kind = 1);
    bool Print(int32_t hMargin, int32_t vMargin) override;
    void SetData(const uint8_t* data, size_t size) override;
    void EraseData() override;
    bool SetSample() override;
    std::optional<std::string> SampleData() const override;
    PR_VAL value;
    Fmt fmt;
};

class QuantityField : public BalanceField {
public:
    QuantityField(const CF_FIELD& record);
};

class DateField : public Field {
public:
    using Field::Field;
    bool Print(int32_t hMargin, int32_t vMargin) override;
    void SetData(const uint8_t* data, size_t size) override;
    void EraseData() override { date = PR_DATE{}; }
    bool SetSample() override;
    // 12/3/13 as the four bytes of a packed date.
    std::optional<std::string> SampleData() const override { return std::string("\x83\x1b\0\0", 4); }
    PR_DATE date;
};

class ImageField : public Field {
public:
    ImageField(const CF_FIELD& record) : Field(record), imageNumber(record.imageNumber) {}
    bool Print(int32_t hMargin, int32_t vMargin) override;
    void SetData(const uint8_t*, size_t) override {}
    void EraseData() override {}
    int16_t imageNumber;
};

class LineField : public Field {
public:
    LineField(const CF_FIELD& record) : Field(record), rising(record.rising) {}
    bool Print(int32_t hMargin, int32_t vMargin) override;
    void SetData(const uint8_t*, size_t) override {}
    void EraseData() override {}
    bool rising;
};

// The folder the template builder writes image fields' pictures to ("<n>.pdf"); the run's private one,
// apart from the e-mailed PDFs so that no picture takes an e-mail's name.
QString CustomFormImageFolder();
