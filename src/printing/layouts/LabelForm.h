#pragma once

// Mailing labels: one label record per label, placed on a sheet that holds a grid of labels. The sheet
// (grid, margins, pitches) and the lines of one label come from the program's layout resources: 'LABL'
// sheet layouts and 'LFLD' label field layouts, chosen by number (the printer's sub-document and its
// sub-sub-document). The layouts are read once; every label form works on its own copy of its table.

#include "printing/engine/Form.h"

#include <QString>

#include <functional>
#include <vector>

struct LabelSheetLayout {
    QString name;
    int16_t id = 0;
    int16_t kind = 0;
    int16_t columns = 1;
    int16_t rows = 1;
    int32_t width = 0, height = 0; // DIM, kept
    int32_t leftMargin = 0, topMargin = 0, colPitch = 180000, rowPitch = 108000;
};

struct LabelFieldLayout {
    QString name;
    int16_t id = 0;
    std::vector<Fld> table; // ends with an end entry
};

// The layouts of the program's resources, loaded once.
const std::vector<LabelSheetLayout>& LabelSheetLayouts();
const std::vector<LabelFieldLayout>& LabelFieldLayouts();
// Builds the layouts from resource bytes (big-endian words); false for bytes of the wrong size.
bool DecodeLabelSheet(const uint8_t* bytes, size_t size, LabelSheetLayout* out);
bool DecodeLabelFields(const uint8_t* bytes, size_t size, std::vector<Fld>* table);

// Where the first label of a sheet goes and which way the labels fill it (the company's label
// preferences: row and column from 1, and whether the sheet fills down the columns).
struct LabelStart {
    int32_t row = 1;
    int32_t column = 1;
    bool downColumns = false;
};
// The label preferences' reader; the labels window installs the company's. Without one labels start at
// the top left and fill across the rows.
void SetLabelStartSource(std::function<LabelStart()> source);

class Label : public Form {
public:
    Label(int16_t sheetLayout, int16_t fieldLayout);

    int32_t FormHeight() override { return rows * rowPitch + topMargin; }
    bool DrawPointerLine() override { return true; }
    bool JobStart(Job* job) override;
    bool NextForm(int32_t tag, Job* job) override;
    bool PrintForm(COMMON_FORM_HDR* record) override;
    bool Page(Job* job);

    static const LabelSheetLayout* FindPageLayout(int16_t id);
    static const Fld* FindFieldLayout(int16_t id);

    uint16_t col = 0;
    uint16_t row = 0;
    int32_t topMargin = 0;
    int32_t leftMargin = 0;
    int32_t rowPitch = 108000;
    int32_t colPitch = 180000;
    uint16_t columns = 1;
    uint16_t rows = 1;
};

// Registers the label form for label documents.
void RegisterLabelForms();
