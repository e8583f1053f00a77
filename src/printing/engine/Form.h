#pragma once

// What a printer needs of the form that lays its documents out. The forms themselves (checks, invoices,
// statements, labels, template forms) derive from this and fill the printer's form table (Printer.h).

#include "printing/engine/Fld.h"
#include "printing/engine/PrintRecords.h"

#include <cstdint>
#include <vector>

class COMMON_FORM_HDR;
class Job;

// A form of fixed fields: its main table, an optional detail table printed line by line inside a detail
// area, and the data font. Forms built on the built-in tables work on private copies of them.
class Form {
public:
    Form() = default;
    // Copies of the tables (each may be null).
    Form(const Fld* main, const Fld* detail, const Fld* area);
    virtual ~Form() = default;
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    // The field the alignment grid frames: the first of the main table unless a form says otherwise.
    virtual FLD_TAG keyField() { return flds ? flds->tag : TAG_END; }
    // A template form belongs to the print manager, not to the printer that uses it.
    virtual bool IsCustomForm() const { return false; }
    virtual bool SupportsCoarseAlignment() { return false; }
    // The scale of the alignment window's pointer line and the height of the lined-up pointer, in DIM.
    virtual int32_t PointerLineScaleFactor() const { return 3000; }
    virtual int32_t firstFormFldY() { return 0; }
    virtual int32_t LinedUpPointerHeight() const { return 237000; }
    virtual int32_t FormHeight() { return 396000; }
    virtual int32_t FormHeightInLines() { return int32_t(FormHeight() * 6.0 / 36000.0); }
    virtual bool NextForm(int32_t tag, Job* job) { return true; }
    virtual bool PrintForm(COMMON_FORM_HDR* record) { return true; }
    // Installs the fonts and fits the main table's heights to the data font.
    virtual bool JobStart(Job* job);
    virtual bool JobEnd(bool ok, Job* job);
    // The alignment sample: every field's sample text, then the grid and the pointer line when asked.
    virtual bool PrintSample(char doc, Job* job, bool grid, bool pointerLine);
    // The alignment aid drawn around the key field.
    virtual void DrawAlignmentGrid();
    // The line that shows where the printer's pointer should sit.
    virtual bool DrawPointerLine();
    // Whether the form is drawn on paper without printed lines, so its boxes are left out.
    virtual bool PaperTakesNoLines() const { return false; }
    // The next document of a batch prints the form's header fields again.
    virtual void ResetHeadersPrinted() {}

    // Before each detail line: the first enters the detail area, each further one moves a line down.
    void EnterDetailIf();
    void ExitDetailIf();
    // The date in the font; 0xFFFF means the data font.
    bool PrintDate(PR_DATE date, const Fld* fld, uint16_t font);

    int32_t linesPerDetail = 1;
    int32_t lineHeight = kFldLine;
    Fld* flds = nullptr;
    Fld* detailFlds = nullptr;
    Fld* detailArea = nullptr;
    bool inDetail = false;
    uint16_t dataFont = 0xFFFF;

protected:
    // A private copy of a table that lives as long as the form; null for null.
    Fld* OwnTable(const Fld* table);
    Fld pointerFld{TAG_POINTER, 0, 0, 0, kFldLine, 0, kNoSample};

private:
    std::vector<std::vector<Fld>> ownedTables_;
};

// What the print manager needs of a template form; the template forms derive from it.
class CustomForm : public Form {
public:
    bool IsCustomForm() const override { return true; }
    // The form's header fields and table headers are printed; cleared before the next form of a batch.
    bool headerFieldsPrinted = false;
};
