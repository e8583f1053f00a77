#pragma once

// Business forms laid out in the designer, printed from a form-template block: the block's header, its
// form-level fields and its tables (a table box whose columns are pairs of a heading and a row cell).
// The block comes from stored templates and is untrusted: it is checked whole before anything is built.

#include "printing/layouts/CustomFields.h"
#include "printing/layouts/CustomFormCalls.h"
#include "printing/layouts/MultiForm.h"
#include "printing/layouts/TemplateBlock.h"

#include <optional>
#include <vector>

// A packed table colour as a colour object.
PrColor TemplateColor(uint32_t packed);

// One table box of a template: its frame and its column pairs (heading and row cell).
class TemplateTable {
public:
    TemplateTable(const TemplateBlock::Table& table, const uint8_t* block, size_t blockSize);
    void Reset(int32_t top) { rowOffset = top; }
    void Advance(int32_t d) { rowOffset += d; }
    bool PushFrame() const;
    bool MoveFrameRel() const;
    bool PrintBorder() const;
    D_RECT area() const { return {x, y, w, h}; }

    int32_t x, y, w, h, pages;
    int16_t border;
    PrColor fillColor, borderColor;
    std::unique_ptr<Field> headers;
    std::unique_ptr<Field> rows;
    int32_t rowOffset = 0;
};

class TemplateForm : public MultiForm {
public:
    TemplateForm(const TemplateBlock& block, const uint8_t* bytes, size_t size, bool templateForm,
                 uint16_t bodyFont);

    FLD_TAG keyField() override { return FLD_TAG(keyField_); }
    bool IsCustomForm() const override { return true; }
    void ResetHeadersPrinted() override { headersPrinted = false; }
    int32_t PointerLineScaleFactor() const override { return scaleFactor; }
    int32_t LinedUpPointerHeight() const override { return 10 * PointerLineScaleFactor(); }
    bool NextForm(int32_t tag, Job* job) override;
    bool PrintForm(COMMON_FORM_HDR* record) override;
    bool PrintPageNum() override;
    bool PrintSample(char tag, Job* job, bool grid, bool pointerLine) override;
    // Prints the record with the samples of the list's fields as its data.
    bool MakeSampleData(CUSTOM_FORM_INFO& record, Field* list);
    bool MultiPagePrintCoNameAndLogo(int pass) override;
    void ResetPaperKind(std::unique_ptr<FormPaper> kind) { paper = std::move(kind); }

    bool DoOnThisPage(int32_t pass, int32_t pages) const;
    static int32_t WrapFields(Field* list, int32_t height, int32_t hMargin, int32_t vMargin);
    static void StuffFields(Field* list, const CUSTOM_FORM_INFO& record);
    bool PrintFields(Field* list, int32_t pass, int32_t hMargin, int32_t vMargin, bool footer);
    bool PrintRowFields(Field* list, int32_t pass, int32_t hMargin);
    bool PrintTableHeaders(int32_t pass, int32_t hMargin, int32_t vMargin);

    int16_t formId = 0;
    int32_t textMarginH = 0, textMarginV = 0;
    int32_t orientation = 0;
    int32_t scaleFactor = 3000;
    bool templateForm = false;
    bool headersPrinted = false;
    std::unique_ptr<Field> fields;
    std::vector<std::unique_ptr<TemplateTable>> tables;
    std::unique_ptr<StringField> pageNumberField;

private:
    bool printRow(CUSTOM_FORM_INFO& record, int32_t pass);
    bool splitRow(TemplateTable& table, int32_t pass, int32_t* height);
    int16_t keyField_ = 0;
};

TemplateForm* RegisteredTemplateForm();
