#pragma once

// The print-job interface: what every caller uses to print. A job is PR_StartPrintJob, one PR_PrintForm
// per printed unit, then PR_EndPrintJob; around it sit the settings calls of a printer number (settings,
// template setup, logo, element fonts) and the alignment sample. There is at most one job at a time; the
// settings calls refuse while one runs, so they never take the job's printer away.

#include "printing/engine/PrintCodes.h"
#include "printing/engine/PrintRecords.h"
#include "printing/engine/StoredSetup.h"

#include <QImage>

#include <cstdint>
#include <functional>
#include <memory>

class QObject;

// 0 started; 0xFFFE no printer of the needed kind for `num`; 0xFFFF opening or starting failed.
uint16_t PR_StartPrintJob(uint16_t num, const COMMON_DOC_HDR* header, bool showDialog);
// PR_StartPrintJob with the dialog; every failure as 0xFFFF.
uint16_t QuickJob(int32_t, uint16_t num, const COMMON_DOC_HDR* header);
// 1 when the form printed.
int16_t PR_PrintForm(COMMON_FORM_HDR* record, StatusStampKind stamp);
// 0 failed or cancelled, 1 ended, 2 ended and asked to run again; fills `report` when given.
int16_t PR_EndPrintJob(bool ok, JOB_REPORT* report);
// Whether a job runs now.
bool PR_JobRunning();

int16_t PR_PageMetrics(PR_PAGEMETRIC* out);

// Flag bits of PR_SetPrinter: apply `in`, copy into `out`, save under the number.
enum : uint16_t { kSetPrinterApply = 0x1, kSetPrinterRead = 0x4, kSetPrinterSave = 0x8 };
uint16_t PR_SetPrinter(uint16_t num, int32_t kind, const PR_INFO_TYPE_REV2* in, PR_INFO_TYPE_REV2* out,
                       uint16_t flags);
uint16_t PR_SetUpCustomPrinter(uint16_t num, int32_t kind, const CF_SETUP_INFO* setup);

QImage PR_GetPrinterLogo(uint16_t num, int32_t kind);
void PR_SetPrinterLogo(uint16_t num, int32_t kind, const QImage& image);

FontStyleColor PR_GetPrinterFontStyleColor(uint16_t num, uint16_t subDoc, int32_t kind, int32_t element);
void PR_SetPrinterFontStyleColor(uint16_t num, uint16_t subDoc, int32_t kind, int32_t element,
                                 const FontStyleColor& value);

// A style of form printing (invoice, statement, credit memo, sales receipt) able to register its form with
// the current printer for an alignment sample; made by the form-style area for a document tag.
class SampleFormStyle {
public:
    virtual ~SampleFormStyle() = default;
    virtual bool RegisterFormForPrinter(int32_t which) = 0;
};
using SampleFormStyleMaker = std::function<std::unique_ptr<SampleFormStyle>(int32_t tag)>;
void SetSampleFormStyleMaker(SampleFormStyleMaker maker);
// The 1099 form and the deposit slip registered for a sample (installed by the areas that own them).
void SetSampleSpecialFormRegistrar(std::function<bool(uint16_t subDoc)> registrar);

// Prints the alignment sample on the current printer; 1 when it printed.
int16_t TestJob(QObject* window, int32_t, int32_t count, bool sample1, bool sample2, int32_t* pointerScale,
                int32_t* pointerHeight);
