#pragma once

// Business forms the engine prints from a description made at run time: a form template (the designer's
// property list) or a 'PRCT' print-layout resource becomes the engine's custom print record, which the
// custom-form printer registers for the job.
//
// The custom print record, little-endian, its parts one after the other without gaps:
//   header (48 bytes)   0 i32 version 3 · 4 i16 registration number 1 · 8 i32 field count · 12 i16 offset of
//                       the first field (48) · 16 i32 table count · 20 i16 offset of the first table (-1:
//                       none) · 22 u8 1 · 24 i32 horizontal origin 1500 · 28 i32 vertical origin 1000 · 32
//                       i16 key field · 36 i32 orientation · 40 u8 form flag · 44 i32 pointer-line scale
//   fields (76 bytes)   0 u16 field id · 4/8/12/16 i32 x, y, width, height (1/36000 inch) · 20 i16 horizontal
//                       alignment · 24 i32 vertical alignment · 28 i32 type · 32 i32 pages · 36 i32 font kind
//                       · 40 i16 font index · 42-47 format flags 0-5 · 48 i16 border · 50 i16 offset of the
//                       field's text from the start of the record (-1: none) · 52-59 reserved · 60 3×u16 fill
//                       · 66 3×u16 stroke · 72 i16 image index · 74 u8 start lower left · 75 u8 after table
//   tables (40 bytes)   0-15 i32 x, y, width, height · 16 i32 pages · 20 i16 border · 22 reserved · 24 u32
//   fill
//                       · 28 u32 stroke (0x00RRGGBB; 0x01000000 transparent white; 0x02000000 no colour)
//                       · 32 i32 column count · 36 u16 offset of the table's first column pair · 38 reserved
//   column pairs (152)  a header-cell field record, then a data-cell field record
//   strings             the texts of the fields, then of the column cells, NUL-terminated, in owner order

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct CFField {
    uint16_t fieldID = 0;
    int32_t x = 0, y = 0, width = 0, height = 0;
    int16_t hJust = 0;
    int32_t vJust = 0;
    int32_t type = 6;
    int32_t pages = 15;
    int32_t fontKind = 3;
    int16_t fontIndex = 0;
    std::array<uint8_t, 6> flags{};
    int16_t border = 0;
    std::optional<QByteArray> text;                            // UTF-8, without its NUL
    std::array<uint16_t, 3> fillColor{0xFFF2, 0xFFE0, 0xFFD4}; // transparent white
    std::array<uint16_t, 3> strokeColor{0, 0, 0};
    int16_t imageIndex = 0;
    uint8_t startLowerLeft = 0;
    uint8_t afterTable = 0;
    // The font's point size, for the choice of the body font.
    int32_t pointSize = 0;
};

struct CFTable {
    int32_t x = 0, y = 0, width = 0, height = 0;
    int32_t pages = 15;
    int16_t border = 0;
    uint32_t fill = 0x01000000, stroke = 0x00000000;
    int32_t columns = 0;
    int32_t firstPair = 0; // index of its first column pair
};

inline constexpr uint32_t kPackedTransparentWhite = 0x01000000;
inline constexpr uint32_t kPackedNoColour = 0x02000000;
uint32_t PackedColour(const std::array<uint16_t, 3>& rgb);

struct CustomPrintRecord {
    int16_t keyField = 0;
    int32_t orientation = 0;
    bool formFlag = true;
    int32_t pointerLineScale = 3000;
    std::vector<CFField> fields;
    std::vector<CFTable> tables;
    std::vector<std::pair<CFField, CFField>> pairs;

    // The record's bytes; nullopt when it would pass 65,535 bytes (its offsets are 16-bit).
    std::optional<QByteArray> bytes() const;
};

// One value of a form's value buffer.
struct CFDataItem {
    int16_t fieldID = 0;
    int16_t offset = 0;
};

// One line of a 'PRCT' print-layout resource (after its byte order is converted).
struct PrintGenericRes {
    int16_t fieldID = -1;
    int16_t x = 0, y = 0, width = 0, height = 0;
    int16_t hJust = 0, vJust = 0, type = 0, pages = 15, fontKind = 3;
    int16_t flag5 = 0;
    std::array<int16_t, 4> flags4to1{};
    int32_t border = 0;
    int16_t kind = 0;
};
// The header word 0 (line count), 1 (key field) and 2 (flag), then the lines up to the end line.
struct PrintLayout {
    int16_t count = 0, keyField = 0, flag = 0;
    std::vector<PrintGenericRes> lines;
};
std::optional<PrintLayout> ParsePrintLayout(const QByteArray& nativeBytes);
// A stored layout resource read and parsed; none when it is missing or unreadable.
std::optional<PrintLayout> ReadPrintLayoutResource(int16_t resID);

// Where the registration goes: the custom-form printer fills it at start-up.
struct CustomFormRegistry {
    std::function<bool(const QByteArray& record, bool fromTemplate, uint16_t bodyFont)> registerForm;
    std::function<bool(int16_t registration)> unregisterForm;
};
CustomFormRegistry& CustomFormRegistration();

// The private folder of this run that holds a template job's images ("1.pdf", "2.pdf" ...).
QString TemplateImageFolder();

// What the mapping of one template needs and leaves behind.
struct TemplateMapping {
    int formType = 0;
    bool printLabels = true;
    int32_t bodyFont = -1;
    int32_t bodyFontSize = 0;
    int strings = 0;
    // Installs a font and answers its number (0: none could be installed).
    std::function<uint16_t(const QString& family, int32_t size, bool bold, bool italic, bool condensed,
                           bool expanded, const std::array<uint16_t, 3>& colour)>
        installFont;
};

void MapXYWHDimensions(const QVariantMap& graphic, CFField& field);
void MapBorderInfo(const QVariantMap& graphic, CFField& field);
CFField MapNewFieldFromTemplate(const QVariantMap& graphic, TemplateMapping& mapping, bool inTable);
// A template's colour object as 16-bit components; nullopt when it is none.
std::optional<std::array<uint16_t, 3>> TemplateColour(const QVariant& value);

class CUSTOM_FORM_INFO;
struct PageFormat;
class CUSTOM_JOB_INFO;
class TEditType;
namespace store {
class TFCoreDataAccess;
}

struct JOB_REPORT;

class PrintGeneric {
public:
    virtual ~PrintGeneric();

    // ---- The job: register form, start job, print each form, end job, unregister form
    // Prints one transaction in its template; true when the job ended with result 1.
    bool PrintForm(TEditType* edit);
    // Prints the transactions of the checked rows (their line record numbers) as one job; the caller's
    // warning (group 2000) when there is none. The result of the job's end, or 0.
    int16_t PrintFormsList(store::TFCoreDataAccess& connection,
                           const std::vector<uint32_t>& checkedLineRecNums, int16_t warning);
    // 0 started; -3, -2 and -1 not started (nothing is registered then).
    int StartCustomPrintJob(CUSTOM_JOB_INFO& header, int32_t templateRecNum, bool registerForm);
    int16_t EndCustomPrintJob(bool printed, JOB_REPORT* report);
    // One form of a running job.
    bool PrintJob(TEditType* edit);
    // The job header of this form's jobs.
    std::unique_ptr<CUSTOM_JOB_INFO> JobHeader() const;

    int16_t mKeyField = 0;
    int16_t mResCount = 0;
    int16_t mResID = 0;
    int16_t mDocTag = 28;
    int16_t mSubDoc = 0;
    int16_t mPrinterKind = 2;
    int16_t mJobFormName = 0;
    int32_t mOrientation = 0;
    bool mFormFlag = true;
    int32_t mPointerLineScale = 3000;
    int32_t mHeadings = 0;
    int32_t mLines = 0;
    int16_t mLabelGroup = 10400;
    bool mResFlag = false;

    // Builds and registers the form: a template above 15, else the print-layout resource. False when the
    // engine refused it or the template is too large (a message names it; nothing is registered).
    bool RegisterForm(int32_t templateRecNum);
    bool RegisterFormForPrinter(int32_t templateRecNum) { return RegisterForm(templateRecNum); }
    // The record built by the last registration.
    const std::optional<CustomPrintRecord>& lastRecord() const { return m_lastRecord; }
    // Removes the images the last template job wrote.
    void EndTemplateJob();
    const QStringList& imageFiles() const { return m_images; }
    // The font number the registration hands the engine for table bodies; -1 for none.
    int32_t bodyFont() const { return m_bodyFont; }

    // A value buffer of texts: the items (field id, offset; little-endian), then each text with its NUL.
    static QByteArray PackTexts(const std::vector<std::pair<uint16_t, QString>>& values);
    // Appends one value; false when the buffer or the value is missing.
    static bool AddDataToPrint(QByteArray* values, CFDataItem* item, int* offset, const void* src, int len,
                               int16_t fieldID, int type);
    bool GetPrintResourceLine(int16_t fieldID, PrintGenericRes* out);
    // The status stamp of a transaction: by view and its source line's marks.
    static int StatusStampFor(int view, bool noPost, bool paid, bool memoEmpty, int orderStatus);

    // Reads a template's "PrintSetupInfo" into a page setup; the print windows' whitelisted reader.
    static std::function<std::optional<PageFormat>(const QByteArray& archive)>& PrintSetupReader();
    // The page setup the template carries; none when it carries none the reader takes.
    static std::optional<PageFormat> TemplatePageSetup(int32_t templateRecNum);
    // The template's XML by number; unset, the open company's designer link is asked.
    static std::function<QString(int32_t recNum)>& TemplateSource();
    static constexpr qsizetype kMaxImageBytes = 16 * 1024 * 1024;
    static constexpr int kMaxStrings = 512;

protected:
    // Fills the form's values and answers their count (negative: the form is not printed).
    virtual int BuildFieldDataToPrint(QByteArray& values, TEditType* edit) { return 1; }
    virtual bool PrintTableData(QByteArray& values, TEditType* edit, CUSTOM_FORM_INFO& info) { return true; }
    // The purchase order's receipt status (1 received in full, 2 closed); the styles that know it answer.
    virtual int OrderStatus(const TEditType& edit) const { return 0; }
    virtual void ResizeForm(std::vector<PrintGenericRes>& lines) {}
    virtual bool IsToPrint(const PrintGenericRes& line, int16_t index) { return true; }
    virtual QString GetLabelString(const PrintGenericRes& line, int16_t index);
    virtual std::optional<PrintLayout> ReadPrintResource();
    virtual void CustomizeFieldFormat(CFField& field) {}
    virtual void AdjustColumnPositions(CustomPrintRecord& record) {}

private:
    static QString templateXml(int32_t recNum);
    std::optional<CustomPrintRecord> buildFromTemplate(int32_t recNum, QString* refusal);
    std::optional<CustomPrintRecord> buildFromResource(const PrintLayout& layout, QString* refusal);
    CFField fieldFromLine(const PrintGenericRes& line, const std::optional<QByteArray>& text);

    std::optional<PrintLayout> m_printRes;
    std::optional<CustomPrintRecord> m_lastRecord;
    QStringList m_images;
    int32_t m_bodyFont = -1;
    bool m_refused = false;
};
