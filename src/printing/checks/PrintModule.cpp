/*
 * Joins the printing engine to the open company. InstallPrintModule registers printers, layouts
 * and artwork and gives the company shell two hooks, through which PrintInitMod and PrintTermMod
 * start and stop the engine; a file-level flag records whether it runs. The built-in setups are
 * looked up by code in a fixed table. Loading and saving their values borrows the current printer
 * of gPrintMgr, exchanges typed info records with it and clears it again. The remaining functions
 * turn dates, amounts, texts and layout preferences into the engine's own forms.
 */
#include "printing/checks/PrintModule.h"

#include "app/document/CompanyOpenClose.h"
#include "app/document/TFCompanyFileDoc.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/DateType.h"
#include "core/base/SystemMetrics.h"
#include "core/values/BalType.h"
#include "prefs/Prefs.h"
#include "printing/engine/Art.h"
#include "printing/engine/CompanyPrintData.h"
#include "printing/engine/DevPrinter.h"
#include "printing/engine/PrintEngine.h"
#include "printing/engine/PrintGeneric.h"
#include "printing/engine/PrintJob.h"
#include "printing/engine/PrintMgr.h"
#include "printing/engine/Printer.h"
#include "printing/engine/PrinterKinds.h"
#include "printing/engine/ReportPrinter.h"
#include "printing/engine/ValueFormat.h"
#include "printing/layouts/CheckLayouts.h"
#include "printing/layouts/CustomFormCalls.h"
#include "printing/layouts/InvoiceForms.h"
#include "printing/layouts/LabelForm.h"
#include "printing/layouts/ProdInvoice.h"
#include "printing/listprint/PopListPrinting.h"
#include "printing/listprint/RecordPrinters.h"
#include "printing/listprint/TextFilePrinters.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"

#include <algorithm>
#include <cstring>

namespace {

// True from PrintInitMod until PrintTermMod; it makes a stop without a start do nothing.
bool gWPRInited = false;

constexpr int16_t kFormNames = 1550;
constexpr qsizetype kJobInfoPool = 1000;

} // namespace

// A start while the engine runs goes through the full stop first, so the previous company's job
// and data store are dropped before new ones are set. The manager is used right after PR_Init, so
// it has to exist by then.
void PrintInitMod() {
    if (gWPRInited) {
        PrintTermMod();
    }
    PR_Init();
    gPrintMgr->setPrintDataStore(MakeCompanyPrintDataStore());
    gWPRInited = true;
    PR_INTNL_FMT_TYPE formats;
    PrintFillIntlInfo(&formats);
    PR_SetIntnlFmts(&formats);
}

void PrintTermMod() {
    if (!gWPRInited)
        return;
    PR_UnInit();
    if (gPrintMgr) {
        gPrintMgr->jobReset();
        // The next company's setups are its own.
        gPrintMgr->setPrintDataStore(nullptr);
    }
    gWPRInited = false;
}

bool PrintModuleInited() {
    return gWPRInited;
}

void InstallPrintModule() {
    RegisterStoredPictureArt();
    RegisterPrinterKinds();
    RegisterDevPrinter();
    RegisterCheckLayouts();
    RegisterInvoiceForms();
    RegisterProdInvoiceForm();
    // The reader looks up the current company document on each call instead of keeping one, so it
    // follows a change of company. No open document and a failed read both answer nullopt.
    SetFormCustomizationReader([](int32_t index) -> std::optional<FormCustomization> {
        TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
        FormCustomization record;
        if (!doc || DBReadRecord(doc->connection(), cFormCustomizationsTableID, uint32_t(index), &record,
                                 QStringLiteral("recNum")) != 0)
            return std::nullopt;
        return record;
    });
    RegisterRecordPrinters();
    RegisterTextFilePrinters();
    RegisterLabelForms();
    // The forms laid out at run time (templates, print layouts) print through the custom-form printer.
    if (!CustomFormRegistration().registerForm)
        CustomFormRegistration() = {
            [](const QByteArray& record, bool fromTemplate, uint16_t bodyFont) {
                return PR_RegisterCustomForm(reinterpret_cast<const uint8_t*>(record.constData()),
                                             size_t(record.size()), fromTemplate, bodyFont);
            },
            [](int16_t registration) { return PR_UnregisterCustomForm(registration); }};
    InstallPopPrintService();
    CompanyShellHooks& hooks = companyShellHooks();
    // The hooks are only stored here; the engine itself does not start until the shell calls
    // printInit.
    hooks.printInit = &PrintInitMod;
    hooks.printTerm = &PrintTermMod;
}

uint32_t PeloraDateToPrintDate(const DateType& date) {
    return date.Get();
}

// Unpacks a date word: day in the low 5 bits, month in the next 4, year in the 8 above. For
// example 51311 gives day 15 (51311 & 31), month 3 (1603 & 15) and year field 100 (51311 >> 9).
// Higher bits are ignored.
PR_DATE PrintDateFromWord(uint32_t word) {
    PR_DATE d;
    d.day = word & 0x1F;
    d.month = (word >> 5) & 0x0F;
    d.year = (word >> 9) & 0xFF;
    return d;
}

PR_VAL PeloraBalToPrintBal(const BalType& amount, bool noBlank) {
    PR_VAL v;
    uint32_t whole = 0, fraction = 0, limit = 0;
    BalKind kind{};
    ExtractBal(&amount, &whole, &fraction, &limit, &kind);
    v.dollars = whole;
    // Dollar amounts have their fraction scaled up by 1000, so 25 becomes 25000; other kinds pass
    // theirs through unchanged.
    v.fractions = amount.IsDollar() ? fraction * 1000 : fraction;
    v.sign = amount.IsNegative();
    v.error = amount.IsError();
    v.percent = amount.IsPercent();
    // With noBlank the flag keeps the value PR_VAL starts with, even when the amount is empty.
    if (!noBlank)
        v.empty = amount.IsEmpty();
    return v;
}

// Cuts the text at its first NUL, since a pool entry ends there, then makes room, shortens the
// text if the pool cannot grow enough, and adds it. On kNoText the caller's offset stays as it
// was.
uint16_t AddAt(std::string_view text, PrintTextBuffer& pool, uint16_t* offset) {
    if (const auto nul = text.find('\0'); nul != std::string_view::npos)
        text = text.substr(0, nul);
    // The extra 1 is the terminating NUL. Asking for at least double the capacity keeps a run of
    // small additions from growing the pool each time.
    const qsizetype need = pool.size() + qsizetype(text.size()) + 1;
    if (need > pool.capacity())
        pool.grow(std::max(need, pool.capacity() * 2));
    // Measured again from the real capacity, because grow may give less than was asked. A negative
    // room means that not even the NUL fits.
    const qsizetype room = pool.capacity() - pool.size() - 1;
    if (room < 0)
        return kNoText;
    if (qsizetype(text.size()) > room) {
        // Steps back while the first byte to be dropped is a UTF-8 continuation byte. With room 4
        // and "abc" followed by a three-byte character, text[4] is a continuation byte and text[3]
        // a lead byte, so n ends at 3 and "abc" is kept.
        size_t n = size_t(room);
        while (n > 0 && (uint8_t(text[n]) & 0xC0) == 0x80)
            --n;
        text = text.substr(0, n);
    }
    const uint16_t at = pool.add(text);
    if (offset && at != kNoText)
        *offset = uint16_t(pool.size());
    return at;
}

uint16_t AddAt(const QString& text, PrintTextBuffer& pool, uint16_t* offset) {
    const QByteArray utf8 = text.toUtf8();
    return AddAt(std::string_view(utf8.constData(), size_t(utf8.size())), pool, offset);
}

// Counts code points by way of UCS-4, because QString's own length counts UTF-16 units and would
// count a surrogate pair twice.
QString CutToCharacters(const QString& text, int n) {
    const QList<uint> points = text.toUcs4();
    if (points.size() <= n)
        return text;
    // The lower bound of 0 matters: fromUcs4 takes a negative size to mean text that ends at a
    // NUL, which this list does not have.
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), std::max(0, n));
}

void PrintSetupJobInfo(NAMED_FORM_INFO* info, uint16_t formName) {
    if (!info)
        return;
    // The offsets written below index this pool, so they mean nothing with the pool it replaces.
    info->data = std::make_shared<PrintTextBuffer>(kJobInfoPool);
    PrintTextBuffer& pool = *info->data;
    uint16_t offset = 0;
    const Prefs* prefs = PrefGetPref();
    // Entry 0 is the name and entries 1 to 4 are the address lines. Without preferences all five
    // are still added, as empty texts.
    info->companyName[0] = AddAt(prefs ? prefs->companyName() : QString(), pool, &offset);
    for (int line = 0; line < 4; ++line)
        info->companyName[size_t(line + 1)] = AddAt(prefs ? prefs->addrLine(line) : QString(), pool, &offset);
    info->jobDlgFormName =
        formName == 0 ? kNoText : AddAt(GetIndNSString(kFormNames, formName), pool, &offset);
}

// The two numberings do not run in step: preferences 0, 1 and 2 give 3, 2 and 1, while 3 gives 4.
// An unknown preference gives 0.
uint16_t MapTFInvTypeToWPR(uint16_t preference) {
    switch (preference) {
    case 0:
        return 3;
    case 1:
        return 2;
    case 2:
        return 1;
    case 3:
        return 4;
    default:
        return 0;
    }
}

namespace {

// One built-in setup; setsSubDoc marks the kinds whose sub-document PrinterSetup fills in before
// saving.
struct Setup {
    uint16_t code;
    uint8_t kind;
    bool setsSubDoc;
    const char* name;
};
// The codes jump from 6 to 11, so an entry is found by its code and not by its position.
constexpr Setup kSetups[] = {
    {1, kKindCheck, false, "Checks"},         {2, kKindInvoice, true, "Invoices"},
    {3, kKindStatement, false, "Statements"}, {4, kKindReport, false, "Reports and Lists"},
    {5, kKindLabel, false, "Labels"},         {6, kKindPurchaseOrder, true, "Purchase Orders"},
    {11, kKindEstimate, true, "Estimates"}};

// Answers a pointer into the constant table, or null for a code it does not hold; callers test for
// null before using the kind.
const Setup* setupFor(uint16_t code) {
    const auto* found =
        std::find_if(std::begin(kSetups), std::end(kSetups), [&](const Setup& s) { return s.code == code; });
    return found == std::end(kSetups) ? nullptr : found;
}

// At 36000 units to the inch, 306000 by 396000 is a Letter page of 8.5 by 11 inches.
constexpr int32_t kOneInch = 36000;
constexpr int32_t kLetterWidth = 306000, kLetterHeight = 396000;

} // namespace

std::vector<PrinterSetupForm> PrinterSetupForms() {
    std::vector<PrinterSetupForm> out;
    // The window edits margins, orientation and fit to page, which only the report printer keeps; the other
    // kinds' settings (styles, nudges) belong to their print windows.
    for (const Setup& s : kSetups)
        if (s.kind == kKindReport && HasPrinterKindMaker(s.kind))
            out.push_back({s.code, s.kind, QString::fromLatin1(s.name)});
    return out;
}

// getAnyPrinter leaves the printer for the code in gPrintMgr->thePrinter, and InitInfo then fills
// each record according to its type, so the type is set first: 8 for the job options, 9 for the
// margins.
std::optional<PrinterSetupValues> LoadPrinterSetupValues(uint16_t code) {
    const Setup* setup = setupFor(code);
    if (!setup || !gPrintMgr || !gPrintMgr->getAnyPrinter(code, setup->kind) || !gPrintMgr->thePrinter)
        return std::nullopt;
    Printer& p = *gPrintMgr->thePrinter;
    UI_INFO job, margins;
    job.type = 8;
    margins.type = 9;
    p.InitInfo(&job);
    p.InitInfo(&margins);
    PrinterSetupValues v;
    std::copy(std::begin(margins.margins), std::end(margins.margins), v.margins.begin());
    v.fitToPage = job.fitToPage;
    v.landscape = job.landscape;
    // Everything wanted has been copied into v by now; p must not be used after this call.
    gPrintMgr->clearPrinter();
    return v;
}

QString CheckPrinterSetupValues(const PrinterSetupValues& v) {
    if (std::any_of(v.margins.begin(), v.margins.end(), [](int32_t m) { return m < 0; }))
        return QStringLiteral("A margin cannot be negative.");
    // The 64-bit sums cannot wrap, however large the margins are. In portrait, left and right
    // margins of 135000 leave 306000 - 270000 = 36000, just enough; one unit more is refused.
    // Landscape swaps the sides, and the paper is taken to be Letter.
    const int64_t width = v.landscape ? kLetterHeight : kLetterWidth;
    const int64_t height = v.landscape ? kLetterWidth : kLetterHeight;
    if (width - v.margins[0] - v.margins[1] < kOneInch || height - v.margins[2] - v.margins[3] < kOneInch)
        return QStringLiteral("The margins leave less than one inch of the page to print on.");
    return {};
}

// The values are checked before a printer is made, so refused ones touch nothing. Each record is
// read from the printer before it is changed and stored back, which carries its other fields
// through; SaveToCFG then writes the result under the code.
uint16_t SavePrinterSetupValues(uint16_t code, const PrinterSetupValues& v) {
    const Setup* setup = setupFor(code);
    if (!setup || !CheckPrinterSetupValues(v).isEmpty() || !gPrintMgr ||
        !gPrintMgr->getAnyPrinter(code, setup->kind) || !gPrintMgr->thePrinter)
        return 0xFFFF;
    Printer& p = *gPrintMgr->thePrinter;
    UI_INFO margins, job;
    margins.type = 9;
    p.InitInfo(&margins);
    std::copy(v.margins.begin(), v.margins.end(), std::begin(margins.margins));
    p.StoreInfo(&margins);
    job.type = 8;
    p.InitInfo(&job);
    job.fitToPage = v.fitToPage;
    job.landscape = v.landscape;
    p.StoreInfo(&job);
    const uint16_t answer = p.SaveToCFG(code);
    gPrintMgr->clearPrinter();
    return answer;
}

uint16_t PrinterSetup(uint16_t code) {
    const Setup* setup = setupFor(code);
    if (!setup || !gPrintMgr)
        return 0xFFFF;
    PR_INFO_TYPE_REV2 info;
    // Reads the setup first, so that the save below writes back the same settings apart from the
    // sub-document. An answer other than the code is a failure.
    if (PR_SetPrinter(code, setup->kind, nullptr, &info, kSetPrinterRead) != code)
        return 0xFFFF;
    if (setup->setsSubDoc) {
        const Prefs* prefs = PrefGetPref();
        // Only invoices (code 2) follow the layout preference; purchase orders and estimates use
        // 4. Without preferences the value 0 is mapped, which gives 3.
        info.subDoc = code == 2 ? MapTFInvTypeToWPR(prefs ? prefs->invType() : 0) : 4;
    }
    return PR_SetPrinter(code, setup->kind, &info, nullptr, kSetPrinterApply | kSetPrinterSave);
}

uint16_t CustomPrinterSetup(uint16_t code, const QString& dialogTitle, const QString& formName,
                            uint16_t subDoc, bool alignable, bool userFonts, bool userColors) {
    // The values are matched by position, so their order must follow the fields of CF_SETUP_INFO.
    const CF_SETUP_INFO setup{dialogTitle, formName, subDoc, alignable, userFonts, userColors};
    return PR_SetUpCustomPrinter(code, kKindCustomForm, &setup);
}
