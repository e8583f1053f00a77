#pragma once

// What a printer needs of the form that lays its documents out. The forms themselves (checks, invoices,
// statements, labels, template forms) derive from this and fill the printer's form table (Printer.h).

#include <cstdint>

class COMMON_FORM_HDR;
class Job;

class Form {
public:
    virtual ~Form() = default;
    virtual bool JobStart(Job* job) { return true; }
    virtual bool JobEnd(bool ok, Job* job) { return true; }
    virtual bool NextForm(int32_t tag, Job* job) { return true; }
    virtual bool PrintForm(COMMON_FORM_HDR* record) { return true; }
    // Prints the alignment sample; answers whether it printed.
    virtual bool PrintSample(char doc, Job* job, bool first, bool second) { return false; }
    // A template form belongs to the print manager, not to the printer that uses it.
    virtual bool IsCustomForm() const { return false; }
    // The alignment aid drawn over an output page when the user asked for it.
    virtual void DrawAlignmentGrid() {}
    // The scale of the alignment window's pointer line and the height of the lined-up pointer, in DIM.
    virtual int32_t PointerLineScaleFactor() const { return 0; }
    virtual int32_t LinedUpPointerHeight() const { return 0; }
};

// What the print manager needs of a template form; the template forms derive from it.
class CustomForm : public Form {
public:
    bool IsCustomForm() const override { return true; }
    // The form's header fields and table headers are printed; cleared before the next form of a batch.
    bool headerFieldsPrinted = false;
};
