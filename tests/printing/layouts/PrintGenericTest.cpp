// Forms from templates and print layouts: the mapping of a template's graphics, the custom print record
// byte by byte, the images of a job, the refusal of a record too large, and a print layout's lines.

#include "printing/engine/PrintGeneric.h"

#include "core/base/AlertService.h"
#include "designer/BuiltInTemplates.h"
#include "platform/PropertyList.h"
#include "printing/engine/PageFormat.h"
#include "printing/engine/PrintMgr.h"
#include "printing/layouts/CustomFields.h"

#include <QDir>
#include <QFile>
#include <QSizeF>
#include <QtEndian>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Reads a little-endian T at a byte offset of a finished record, aligned or not. The offset is not
// checked, so it must lie inside the record. The choice of T matters: an absent text or table
// offset compares equal to -1 only when it is read as int16_t.
template <typename T>
T at(const QByteArray& b, int offset) {
    return qFromLittleEndian<T>(b.constData() + offset);
}

// A template graphic with a fixed place: origin 10,20 and size 100,12 in points. At 500 record
// units to the point it comes out as 5000, 10000, 50000, 6000, the numbers checked further down.
QVariantMap graphic(int fieldID, const char* dataType = "DT_STRING") {
    QVariantMap g{{QStringLiteral("FieldID"), fieldID},
                  {QStringLiteral("Origin"), QStringLiteral("10,20")},
                  {QStringLiteral("Size"), QStringLiteral("100,12")}};
    // A null dataType leaves the key out altogether, which is a different input from a type the
    // mapping does not know.
    if (dataType)
        g.insert(QStringLiteral("DataType"), QString::fromLatin1(dataType));
    return g;
}

// The text goes in as an archive nested in the graphic and not as a plain string. The map is taken
// by value, so the caller's graphic stays as it was.
QVariantMap text(QVariantMap g, const QString& s) {
    g.insert(QStringLiteral("TextContents"), ArchivedData(QVariantMap{{QStringLiteral("NSString"), s}}));
    return g;
}

// The components are written as text in a byte array, so colour(1, 0.5, 0) holds "1 0.5 0".
QVariantMap colour(double r, double g, double b) {
    return {{QStringLiteral("NSColorSpace"), 1},
            {QStringLiteral("NSRGB"), QStringLiteral("%1 %2 %3").arg(r).arg(g).arg(b).toLatin1()}};
}

// The graphics list is archived on its own and then stored as one value of the outer property
// list. FormType becomes 1 unless the caller's top already has one.
QString templateXml(const QVariantList& graphics, QVariantMap top = {}) {
    top.insert(QStringLiteral("PrintGraphicsList"), ArchivedData(graphics));
    if (!top.contains(QStringLiteral("FormType")))
        top.insert(QStringLiteral("FormType"), 1);
    return QString::fromUtf8(WritePropertyList(top));
}

// Registers what it is given and keeps the record.
struct Registrar {
    // Swaps the global registration hook for one that stores its arguments, so RegisterForm can be
    // checked without a print engine. Returning true makes the registration count as done. The
    // hook holds this, so the object has to stay where it is while forms register; each call
    // overwrites record, and count tells how many there were.
    Registrar() {
        saved = CustomFormRegistration();
        CustomFormRegistration().registerForm = [this](const QByteArray& r, bool fromTemplate,
                                                       uint16_t font) {
            record = r;
            templated = fromTemplate;
            bodyFont = font;
            ++count;
            return true;
        };
    }
    // Puts the former hook back, or later registrations would write into a dead object. The
    // template source is cleared as well, because the tests install lambdas that refer to their
    // own local variables.
    ~Registrar() {
        CustomFormRegistration() = saved;
        PrintGeneric::TemplateSource() = {};
    }
    CustomFormRegistry saved;
    QByteArray record;
    bool templated = false;
    uint16_t bodyFont = 0;
    int count = 0;
};

} // namespace

TEST(PrintGenericTest, TemplateGraphicsMapByKey) {
    TemplateMapping statement;
    statement.formType = 6;
    TemplateMapping invoice;
    invoice.formType = 1;
    // The same date field depends on the form: FieldID 16 gives type 3 on form type 6 but type 4
    // on form type 1. FieldID 17 gives 4 on form type 6 too, so the exception belongs to the field
    // and the form together.
    EXPECT_EQ(MapNewFieldFromTemplate(graphic(16, "DT_DATE"), statement, false).type, 3);
    EXPECT_EQ(MapNewFieldFromTemplate(graphic(16, "DT_DATE"), invoice, false).type, 4);
    EXPECT_EQ(MapNewFieldFromTemplate(graphic(17, "DT_DATE"), statement, false).type, 4);
    // Type 6 is the fallback, both for a graphic with no DataType and for one whose DataType is
    // unknown.
    EXPECT_EQ(MapNewFieldFromTemplate(graphic(5, nullptr), invoice, false).type, 6);
    EXPECT_EQ(MapNewFieldFromTemplate(graphic(5, "DT_WHATEVER"), invoice, false).type, 6);

    // Line widths in points and the border bit each sets. 0.75 shares the bit of 1, while 1.5 and
    // 2.5 set no width bit at all; the bits for the sides are still expected for those.
    const struct {
        double width;
        int bits;
    } widths[] = {{0.25, 0x0800}, {0.5, 0x1000},  {1, 0x2000}, {2, 0x4000},
                  {3, 0x8000},    {0.75, 0x2000}, {1.5, 0},    {2.5, 0}};
    for (const auto& w : widths) {
        QVariantMap g = graphic(3);
        g.insert(QStringLiteral("LineWidth"), w.width);
        g.insert(QStringLiteral("LeftLine"), true);
        g.insert(QStringLiteral("BottomLine"), true);
        CFField f;
        MapBorderInfo(g, f);
        // 0x1 is the left side and 0x8 the bottom. The cast matches the signed 16-bit border: a
        // width of 3 gives 0x8009, which is stored as -32759.
        EXPECT_EQ(f.border, int16_t(0x1 | 0x8 | w.bits)) << w.width;
    }

    QVariantMap g = graphic(3, "DT_BALANCE");
    g.insert(QStringLiteral("FillColor"), colour(1, 0.5, 0));
    g.insert(QStringLiteral("StrokeColor"), colour(0, 0, 1));
    const CFField amount = MapNewFieldFromTemplate(g, invoice, false);
    // Components are scaled to 16 bits and cut, not rounded: 0.5 * 65535 is 32767.5 and becomes
    // 32767.
    EXPECT_EQ(amount.fillColor, (std::array<uint16_t, 3>{65535, 32767, 0}));
    EXPECT_EQ(amount.strokeColor, (std::array<uint16_t, 3>{0, 0, 65535}));
    EXPECT_EQ((std::array<int32_t, 4>{amount.x, amount.y, amount.width, amount.height}),
              (std::array<int32_t, 4>{5000, 10000, 50000, 6000}));
    EXPECT_EQ(amount.flags, (std::array<uint8_t, 6>{0, 1, 1, 0, 1, 0}));
    EXPECT_EQ(MapNewFieldFromTemplate(g, invoice, true).flags[4], 0); // no currency sign inside a table
    // flags[3] lets the text wrap. It depends on the FieldID: 75 has it and 76 does not, though
    // the two graphics are otherwise equal.
    EXPECT_EQ(MapNewFieldFromTemplate(graphic(75), invoice, false).flags[3], 1);
    EXPECT_EQ(MapNewFieldFromTemplate(graphic(76), invoice, false).flags[3], 0);

    // With "PrintLabelState" NO a label prints nothing; other graphics print as usual.
    TemplateMapping noLabels;
    noLabels.printLabels = false;
    QVariantMap label = text(graphic(0, "DT_LABEL"), QStringLiteral("Bill To"));
    // This key marks the text as a label. The fill and the top line are added so that the checks
    // can tell a label dropped with its box from one that merely lost its text.
    label.insert(QStringLiteral("SKTTextAreaIsLabel"), true);
    label.insert(QStringLiteral("FillColor"), colour(1, 0, 0));
    label.insert(QStringLiteral("TopLine"), true);
    const CFField dropped = MapNewFieldFromTemplate(label, noLabels, false);
    // The dropped label still yields a field, but one that leaves no mark: no text, no border
    // despite TopLine, and transparent white in place of the red fill.
    EXPECT_FALSE(dropped.text);
    EXPECT_EQ(dropped.border, 0);
    EXPECT_EQ(PackedColour(dropped.fillColor), kPackedTransparentWhite);
    // The same graphic keeps its text where labels are on, and a text without the label mark keeps
    // it even where they are off.
    EXPECT_EQ(MapNewFieldFromTemplate(label, invoice, false).text, QByteArray("Bill To"));
    EXPECT_EQ(MapNewFieldFromTemplate(text(graphic(9), QStringLiteral("x")), noLabels, false).text,
              QByteArray("x"));
}

TEST(PrintGenericTest, ATemplateBecomesTheCustomPrintRecord) {
    Registrar registrar;
    // The table is 500 by 300 points at 20,200. Its labels are 15 points high, and that height is
    // later taken off the top of the table to make room for the header row.
    QVariantMap tableGraphic{{QStringLiteral("FieldID"), 0},
                             {QStringLiteral("Origin"), QStringLiteral("20,200")},
                             {QStringLiteral("Size"), QStringLiteral("500,300")},
                             {QStringLiteral("FillColor"), colour(1, 0, 0)}};
    QVariantMap l1 = text(graphic(0, "DT_LABEL"), QStringLiteral("Qty")), c1 = graphic(30, "DT_QUANTITY");
    QVariantMap l2 = text(graphic(0, "DT_LABEL"), QStringLiteral("Description")), c2 = graphic(18);
    l1.insert(QStringLiteral("Origin"), QStringLiteral("20,200"));
    l1.insert(QStringLiteral("Size"), QStringLiteral("60,15"));
    // The first column keeps the origin 10,20 that graphic() gave it, which differs from its
    // label's 20,200. The position checked later is 0 within the table, so the column's own origin
    // does not decide it.
    c1.insert(QStringLiteral("Size"), QStringLiteral("60,15"));
    c2.insert(QStringLiteral("Origin"), QStringLiteral("400,215")); // placed apart in the template
    c2.insert(QStringLiteral("Size"), QStringLiteral("100,15"));
    tableGraphic.insert(QStringLiteral("TableLabels"), QVariantList{l1, l2});
    tableGraphic.insert(QStringLiteral("TableColumns"), QVariantList{c1, c2});
    QVariantList graphics{text(graphic(0, "DT_LABEL"), QStringLiteral("Invoice")), graphic(1)};
    // Three images that differ in their last character, so each written file can be matched to the
    // graphic it came from.
    for (int i = 0; i < 3; ++i)
        graphics << QVariantMap{
            {QStringLiteral("FieldID"), 105},
            {QStringLiteral("Image"), QByteArray("%PDF-1.4 image ") + QByteArray::number(i)},
            {QStringLiteral("Origin"), QStringLiteral("0,0")},
            {QStringLiteral("Size"), QStringLiteral("10,10")}};
    // The table stands in the list before "Thank you" and the line, because the record marks the
    // fields that follow a table.
    graphics << tableGraphic << text(graphic(0, "DT_LABEL"), QStringLiteral("Thank you"));
    graphics << QVariantMap{{QStringLiteral("StartLowerLeft"), QStringLiteral("YES")},
                            {QStringLiteral("Origin"), QStringLiteral("0,0")},
                            {QStringLiteral("Size"), QStringLiteral("10,10")}};
    graphics << graphic(-3, nullptr); // no text and no field: skipped
    const QString xml = templateXml(graphics);
    PrintGeneric::TemplateSource() = [&](int32_t n) { return n == 1001 ? xml : QString(); };

    PrintGeneric form;
    ASSERT_TRUE(form.RegisterForm(1001));
    EXPECT_TRUE(registrar.templated);
    const QByteArray& r = registrar.record;
    // Header.
    EXPECT_EQ(at<int32_t>(r, 0), 3);
    EXPECT_EQ(at<int16_t>(r, 4), 1);
    // The nine graphics give seven fields: the table goes to its own section and the last graphic
    // is skipped. Nearly every offset below rests on this count.
    const int fields = at<int32_t>(r, 8);
    EXPECT_EQ(fields, 7); // two texts, three images, the closing label, the line
    // The header takes 48 bytes and each field 76, so the table record starts at 48 + 76 * 7 =
    // 580.
    EXPECT_EQ(at<int16_t>(r, 12), 48);
    EXPECT_EQ(at<int32_t>(r, 16), 1);
    const int tableAt = at<int16_t>(r, 20);
    EXPECT_EQ(tableAt, 48 + 76 * fields);
    EXPECT_EQ(r[22], 1);
    EXPECT_EQ(at<int32_t>(r, 24), 1500);
    EXPECT_EQ(at<int32_t>(r, 28), 1000);
    EXPECT_EQ(at<int32_t>(r, 44), 3000);
    // Images: files 1-3 in the run's private folder, numbered in the records.
    ASSERT_EQ(form.imageFiles().size(), 3);
    // The images are the third to fifth fields, hence index 2 + i. Offset 28 of a field holds its
    // type, and offset 72 the number of its image, counted from 1 as in the file name.
    for (int i = 0; i < 3; ++i) {
        const int f = 48 + 76 * (2 + i);
        EXPECT_EQ(at<int32_t>(r, f + 28), 7);
        EXPECT_EQ(at<int16_t>(r, f + 72), i + 1);
        EXPECT_EQ(form.imageFiles()[i],
                  QDir(CustomFormImageFolder()).filePath(QStringLiteral("%1.pdf").arg(i + 1)));
        QFile image(form.imageFiles()[i]);
        ASSERT_TRUE(image.open(QIODevice::ReadOnly));
        EXPECT_EQ(image.readAll(), QByteArray("%PDF-1.4 image ") + QByteArray::number(i));
        // Neither the group nor others may read an image file, since it holds content from the
        // user's document.
        EXPECT_EQ(image.permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    }
    // The graphics after the table say so; the line runs from the lower left.
    EXPECT_EQ(r[48 + 76 * 4 + 75], 0);
    // Byte 75 of a field is set when it follows the table: the last image, field 4, has 0 and
    // "Thank you", field 5, has 1. Byte 74 is set on the line that starts at the lower left.
    EXPECT_EQ(r[48 + 76 * 5 + 75], 1);
    EXPECT_EQ(at<int32_t>(r, 48 + 76 * 6 + 28), 8);
    EXPECT_EQ(r[48 + 76 * 6 + 74], 1);
    // The table: moved below its header, colours packed, its column pairs after the tables.
    EXPECT_EQ(at<int32_t>(r, tableAt), 10000);
    // The 15 point header row moves the top down and shortens the table: (200 + 15) * 500 = 107500
    // and (300 - 15) * 500 = 142500.
    EXPECT_EQ(at<int32_t>(r, tableAt + 4), 107500);
    EXPECT_EQ(at<int32_t>(r, tableAt + 12), 142500);
    // Colours of a table are packed as 0x00RRGGBB, so full red is 0x00FF0000. The colour beside it
    // was not given in the template and comes out black.
    EXPECT_EQ(at<uint32_t>(r, tableAt + 24), 0x00FF0000u);
    EXPECT_EQ(at<uint32_t>(r, tableAt + 28), 0x00000000u);
    EXPECT_EQ(at<int32_t>(r, tableAt + 32), 2);
    // The offset of the column pairs is read unsigned, unlike the text offsets. A table record is
    // 40 bytes, so with one table the pairs start at 580 + 40 = 620.
    const int pairs = at<uint16_t>(r, tableAt + 36);
    EXPECT_EQ(pairs, tableAt + 40);
    // Columns edge to edge from the first label's x, relative to the table, the last widened.
    const int label1 = pairs, data1 = pairs + 76, label2 = pairs + 152, data2 = pairs + 228;
    // The label had FieldID 0 in the template; in the record it carries 31, one above the 30 of
    // its column.
    EXPECT_EQ(at<uint16_t>(r, label1), 31);
    EXPECT_EQ(at<uint16_t>(r, data1), 30);
    EXPECT_EQ(at<int32_t>(r, data1 + 4), 0);
    // Cells are placed relative to the moved table, so the labels sit above it: 15 points * 500 is
    // 7500 units, with a minus sign.
    EXPECT_EQ(at<int32_t>(r, label1 + 8), -7500);
    EXPECT_EQ(at<int32_t>(r, data1 + 8), 0);
    // The second column starts where the first ends, at 60 * 500 = 30000, and not at its own 400
    // points. It takes the rest of the table, 250000 - 30000 = 220000 units, although the template
    // gives it only 100 points. Label and data must agree in width.
    EXPECT_EQ(at<int32_t>(r, data2 + 4), 30000);
    EXPECT_EQ(at<int32_t>(r, data2 + 12), 250000 - 30000);
    EXPECT_EQ(at<int32_t>(r, label2 + 12), 250000 - 30000);
    EXPECT_EQ(r[data2 + 42 + 3], 1); // FieldID 18 wraps
    // Texts in owner order: fields, then the cells of the pairs.
    const int strings = pairs + 2 * 152;
    // Each text is stored with its NUL, which sizeof counts: 8 + 10 + 4 + 12 = 34 bytes after the
    // pairs, which end at 620 + 304 = 924. The record is 958 bytes long, with nothing after the
    // last text.
    EXPECT_EQ(r.size(),
              strings + int(sizeof("Invoice") + sizeof("Thank you") + sizeof("Qty") + sizeof("Description")));
    // Offset 50 of a field holds the place of its text, counted from the start of the record. A
    // field that takes its content from the data has -1.
    EXPECT_EQ(at<int16_t>(r, 48 + 50), strings);
    EXPECT_EQ(at<int16_t>(r, 48 + 76 + 50), -1);
    EXPECT_EQ(QByteArray(r.constData() + at<int16_t>(r, 48 + 76 * 5 + 50)), QByteArray("Thank you"));
    EXPECT_EQ(QByteArray(r.constData() + at<int16_t>(r, label2 + 50)), QByteArray("Description"));
    EXPECT_EQ(at<int16_t>(r, data2 + 50), -1);
    // The images go with the job.
    const QStringList files = form.imageFiles();
    form.EndTemplateJob();
    for (const QString& f : files)
        EXPECT_FALSE(QFile::exists(f));
}

TEST(PrintGenericTest, ACountingRunWritesNoImagesAndAChangedTemplateIsReadAgain) {
    Registrar registrar;
    // Builds the same two graphics each time, with only the label and the red component differing.
    // The colour is archived here, while the other tests pass it as a plain dictionary.
    auto graphics = [](const QString& label, double red) {
        QVariantMap title = text(graphic(0, "DT_LABEL"), label);
        title.insert(QStringLiteral("FillColor"), ArchivedData(colour(red, 0, 0)));
        return QVariantList{title, QVariantMap{{QStringLiteral("FieldID"), 105},
                                               {QStringLiteral("Image"), QByteArray("%PDF-1.4 image")},
                                               {QStringLiteral("Origin"), QStringLiteral("0,0")},
                                               {QStringLiteral("Size"), QStringLiteral("10,10")}}};
    };
    QString xml = templateXml(graphics(QStringLiteral("Invoice"), 1));
    // The source refers to xml itself, so assigning to xml later changes what the next
    // RegisterForm reads under the same number.
    PrintGeneric::TemplateSource() = [&](int32_t) { return xml; };
    InitTFPrintMgr();
    // Resets the flag in a destructor because a failed ASSERT returns from the test at once, and
    // the flag is global.
    struct Counting {
        Counting() { gPrintMgr->countPagesOnly = true; }
        ~Counting() { gPrintMgr->countPagesOnly = false; }
    };

    PrintGeneric form;
    ASSERT_TRUE(form.RegisterForm(1001));
    // A copy, since the next registration overwrites registrar.record.
    const QByteArray drawn = registrar.record;
    EXPECT_EQ(form.imageFiles().size(), 1);
    {
        Counting counting;
        ASSERT_TRUE(form.RegisterForm(1001));
        EXPECT_TRUE(form.imageFiles().isEmpty());
        // A counting run must give the same bytes as a printing run, image field included, or the
        // pages counted could differ from the pages printed.
        EXPECT_EQ(registrar.record, drawn); // the image field is still there

        // Another template's text and colour, not the ones read for the first.
        xml = templateXml(graphics(QStringLiteral("Receipt"), 0));
        ASSERT_TRUE(form.RegisterForm(1001));
    }
    const QByteArray& r = registrar.record;
    EXPECT_EQ(QByteArray(r.constData() + at<int16_t>(r, 48 + 50)), QByteArray("Receipt"));
    // Offset 60 is the red component of the fill, in 16 bits. The first template had 1 and the
    // second 0, so a value kept from the first reading under number 1001 would show as 0xFFFF.
    EXPECT_EQ(at<uint16_t>(r, 48 + 60), 0);
    EXPECT_EQ(at<uint16_t>(drawn, 48 + 60), 0xFFFF);
}

TEST(PrintGenericTest, ATemplateTooLargeOrMissingIsHandled) {
    Registrar registrar;
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scoped(&alerts);
    // 300 labels of 300 characters need 300 * 301 = 90300 bytes for the texts alone, more than a
    // 16-bit text offset can reach.
    QVariantList graphics;
    for (int i = 0; i < 300; ++i)
        graphics << text(graphic(0, "DT_LABEL"), QString(300, QLatin1Char('x')));
    const QString big = templateXml(graphics);
    PrintGeneric::TemplateSource() = [&](int32_t n) { return n == 1002 ? big : QString(); };
    PrintGeneric form;
    // The refusal comes before the hook is called: the count stays 0 and no partial record is
    // handed on. The user gets a single alert, which has to name the template number in one of its
    // two texts.
    EXPECT_FALSE(form.RegisterForm(1002));
    EXPECT_EQ(registrar.count, 0);
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_TRUE((alerts.shown.front().message + alerts.shown.front().informativeText)
                    .contains(QLatin1String("1002")));
    // No template text: a form with no fields and no tables.
    ASSERT_TRUE(form.RegisterForm(1003));
    // The record is then the bare 48-byte header, and its table offset is -1 rather than the place
    // where a table would have started.
    EXPECT_EQ(at<int32_t>(registrar.record, 8), 0);
    EXPECT_EQ(at<int16_t>(registrar.record, 20), -1);
    EXPECT_EQ(registrar.record.size(), 48);
}

TEST(PrintGenericTest, StampsAndValues) {
    // Which status counts depends on the view. In view 4 noPost wins over paid, giving 2 and not
    // 1; view 6 ignores paid; view 9 looks at memoEmpty; view 17 turns order status 1 into 3 and 2
    // into 4. View 3 has no stamp, whatever is set.
    const struct {
        int view;
        bool noPost, paid, memoEmpty;
        int orderStatus, stamp;
    } rows[] = {{4, true, true, false, 0, 2},    {4, false, true, false, 0, 1},
                {4, false, false, false, 0, 0},  {5, true, false, false, 0, 2},
                {6, false, true, false, 0, 0},   {9, false, false, true, 0, 5},
                {9, false, false, false, 0, 0},  {17, false, false, false, 2, 4},
                {17, false, false, false, 1, 3}, {3, true, true, true, 2, 0}};
    for (const auto& r : rows)
        EXPECT_EQ(PrintGeneric::StatusStampFor(r.view, r.noPost, r.paid, r.memoEmpty, r.orderStatus), r.stamp)
            << r.view;

    // The buffer starts at 8 bytes with the next free place at 4, so the first 8-byte value does
    // not fit and the buffer has to grow.
    QByteArray values(8, '\0');
    CFDataItem item;
    int offset = 4;
    const char logo[] = "LOGOLOGO";
    ASSERT_TRUE(PrintGeneric::AddDataToPrint(&values, &item, &offset, logo, 8, 105, 5));
    // Room for the logo is reserved, from 4 to 12, and the item records where it starts. The
    // buffer ends up 100 bytes longer than the 12 in use.
    EXPECT_EQ(offset, 12);
    EXPECT_EQ(item.offset, 4);
    EXPECT_EQ(values.size(), 112);
    EXPECT_EQ(values.mid(4, 8), QByteArray(8, '\0')); // not copied
    // The length of 5 includes the NUL, so the text can be read back as a C string, and the offset
    // moves from 12 to 17.
    ASSERT_TRUE(PrintGeneric::AddDataToPrint(&values, &item, &offset, "Acme", 5, 3, 3));
    EXPECT_EQ(QByteArray(values.constData() + 12), QByteArray("Acme"));
    EXPECT_EQ(offset, 17);
    EXPECT_FALSE(PrintGeneric::AddDataToPrint(nullptr, &item, &offset, "x", 1, 3, 3));
    EXPECT_FALSE(PrintGeneric::AddDataToPrint(&values, &item, &offset, nullptr, 1, 3, 3));
}

namespace {

// A print layout held in memory, as the resource reads after its byte order is converted.
class LayoutForm : public PrintGeneric {
public:
    explicit LayoutForm(QByteArray bytes) : m_bytes(std::move(bytes)) {}

protected:
    // Feeds the bytes to the real parser in place of a resource, so the rest of RegisterForm runs
    // unchanged.
    std::optional<PrintLayout> ReadPrintResource() override { return ParsePrintLayout(m_bytes); }
    // Line kinds below 3 get no label. The label line in the test has kind 3, which gives the
    // "Label 3" looked for in the record.
    QString GetLabelString(const PrintGenericRes& line, int16_t) override {
        return line.kind >= 3 ? QStringLiteral("Label %1").arg(line.kind) : QString();
    }

private:
    QByteArray m_bytes;
};

// Packs one 36-byte line: words 0 to 14 fill bytes 0 to 29, word 15 is widened to a 32-bit border
// at 30, and word 17, the kind, goes to 34. Word 16 is ignored, because the border takes up its
// place.
QByteArray layoutLine(std::array<int16_t, 18> words) {
    QByteArray b(36, '\0');
    for (int i = 0; i < 15; ++i)
        std::memcpy(b.data() + 2 * i, &words[size_t(i)], 2);
    const int32_t border = words[15];
    std::memcpy(b.data() + 30, &border, 4);
    std::memcpy(b.data() + 34, &words[17], 2);
    return b;
}

} // namespace

TEST(PrintGenericTest, APrintLayoutRegistersItsFieldsAndTables) {
    Registrar registrar;
    // The first line is the layout's header; its second word, 7, is the key field found in the
    // record below. Word 17 gives the kind of the others: 1 opens a table, 2 adds a column to it
    // and -1 ends the layout.
    QByteArray bytes = layoutLine({5, 7, 1});
    bytes += layoutLine({10, 100, 50, 80, 12, 0, 0, 3, 15, 3, 0, 0, 0, 0, 1, 0x2004, 0, 0});   // a field
    bytes += layoutLine({-1, 100, 30, 80, 12, 0, 0, 6, 15, 3, 0, 0, 0, 0, 0, 0, 0, 3});        // a label
    bytes += layoutLine({-1, 20, 200, 500, 300, 0, 0, 0, 15, 3, 0, 0, 0, 0, 0, 0x2000, 0, 1}); // a table
    bytes += layoutLine({30, 20, 200, 60, 15, 0, 0, 2, 15, 3, 0, 0, 0, 0, 0, 0, 0, 2});        // its column
    bytes += layoutLine({40, 80, 200, 60, 15, 0, 0, 0, 15, 3, 0, 0, 0, 0, 0, 0, 0, 2});
    bytes += layoutLine({-1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1});
    LayoutForm form(bytes);
    // Template number 0 means that the form comes from its print layout, and the hook is told so
    // by fromTemplate being false.
    ASSERT_TRUE(form.RegisterForm(0));
    EXPECT_FALSE(registrar.templated);
    const QByteArray& r = registrar.record;
    EXPECT_EQ(at<int16_t>(r, 32), 7); // key field
    // The field and the label are counted here; the table and its two columns are not.
    ASSERT_EQ(at<int32_t>(r, 8), 2);
    EXPECT_EQ(at<uint16_t>(r, 48), 10);
    EXPECT_EQ(at<int32_t>(r, 48 + 4), 50000);
    EXPECT_EQ(r[48 + 42 + 1], 1); // format flag 1 from word 14
    EXPECT_EQ(at<int16_t>(r, 48 + 48), 0x2004);
    EXPECT_EQ(at<int32_t>(r, 16), 1);
    const int tableAt = at<int16_t>(r, 20);
    EXPECT_EQ(at<int32_t>(r, tableAt + 32), 2);
    EXPECT_EQ(QByteArray(r.constData() + at<int16_t>(r, 48 + 76 + 50)), QByteArray("Label 3"));
    // Nothing to print from: nothing registered.
    LayoutForm none(QByteArray{});
    // An empty layout is not a failure: RegisterForm returns true, and the count stays at the one
    // registration made before.
    EXPECT_TRUE(none.RegisterForm(0));
    EXPECT_EQ(registrar.count, 1);
}

TEST(PrintGenericTest, TheCustomFormLayoutResourceRegisters) {
    Registrar registrar;
    PrintGeneric form;
    // Selects the layout resource by number; with template number 0 that is the source
    // RegisterForm reads.
    form.mResID = 2800;
    ASSERT_TRUE(form.RegisterForm(0));
    const QByteArray& r = registrar.record;
    ASSERT_EQ(at<int32_t>(r, 8), 5);
    EXPECT_EQ(QByteArray(r.constData() + at<int16_t>(r, 48 + 76 + 50)), QByteArray("Invoice"));
    EXPECT_EQ(r[48 + 3 * 76 + 42 + 3], 1); // the address wraps
    EXPECT_EQ(at<int16_t>(r, 48 + 4 * 76 + 48), 0x8);
    ASSERT_EQ(at<int32_t>(r, 16), 1);
    const int tableAt = at<int16_t>(r, 20);
    // 0x200f is all four sides, 0xf, with the bit of a 1 point line, 0x2000.
    EXPECT_EQ(at<int16_t>(r, tableAt + 20), 0x200f);
    EXPECT_EQ(at<int32_t>(r, tableAt + 32), 3);
    PrintGenericRes line;
    // A number that the layout has gives its line, here with the width in points and not in record
    // units. An unknown number returns false.
    ASSERT_TRUE(form.GetPrintResourceLine(18, &line));
    EXPECT_EQ(line.width, 330);
    EXPECT_FALSE(form.GetPrintResourceLine(99, &line));
}

TEST(PrintGenericTest, ABuiltInTemplateRegistersItsFieldsAndTable) {
    Registrar registrar;
    QFile index(QStringLiteral(":/bundle/templates/index.plist"));
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    // The index maps a template number, written as text, to a file name in the same folder.
    const QString name = ReadPropertyList(index.readAll()).toMap().value(QStringLiteral("20")).toString();
    QFile file(QStringLiteral(":/bundle/templates/") + name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(file.readAll());
    PrintGeneric::TemplateSource() = [&](int32_t) { return xml; };
    PrintGeneric form;
    ASSERT_TRUE(form.RegisterForm(20));
    EXPECT_GT(at<int32_t>(registrar.record, 8), 20);
    ASSERT_EQ(at<int32_t>(registrar.record, 16), 1);
    const int tableAt = at<int16_t>(registrar.record, 20);
    EXPECT_EQ(at<int32_t>(registrar.record, tableAt + 32), 5);
}

// Every built-in printed from its template: each field of its layout where the layout puts it, the
// table's columns in the layout's order and edge to edge.
TEST(PrintGenericTest, EveryBuiltInTemplatePrintsItsLayoutsFieldsInPlace) {
    constexpr int kUnitsPerPoint = 500;
    Registrar registrar;
    for (const auto& [recNum, layout] : designer::BuiltInRecords()) {
        if (recNum <= 15)
            continue; // the oldest numbers print from the print-layout resource
        SCOPED_TRACE(recNum);
        QFile file(QStringLiteral(":/bundle/templates/") + layout.fileName());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString xml = QString::fromUtf8(file.readAll());
        // Set again on each turn, because the lambda refers to the xml of this turn alone.
        PrintGeneric::TemplateSource() = [&](int32_t) { return xml; };
        PrintGeneric form;
        ASSERT_TRUE(form.RegisterForm(recNum));
        const CustomPrintRecord& record = *form.lastRecord();
        ASSERT_EQ(record.tables.size(), 1u);
        const CFTable& table = record.tables[0];
        // The next table column expected. Placed fields come in layout order, so each one not
        // found among the record's fields has to be exactly this column; a column out of order
        // fails on its fieldID.
        int column = 0;
        for (const designer::PlacedField& placed : designer::BuiltInPlacedFields(layout)) {
            SCOPED_TRACE(placed.fieldID);
            // Type 6 is plain text, so a label that shares the number is not taken for the field.
            const auto it = std::find_if(record.fields.begin(), record.fields.end(), [&](const CFField& f) {
                return f.fieldID == placed.fieldID && f.type != 6;
            });
            if (it != record.fields.end()) {
                EXPECT_EQ(it->x, int32_t(placed.place.x() * kUnitsPerPoint));
                EXPECT_EQ(it->y, int32_t(placed.place.y() * kUnitsPerPoint));
                EXPECT_EQ(it->width, int32_t(placed.place.width() * kUnitsPerPoint));
                continue;
            }
            ASSERT_LT(column, table.columns) << "neither a field nor a column";
            // The pairs of a record stand in one list, and firstPair is where this table's begin.
            // The second of a pair is the data cell, the first its label.
            const CFField& data = record.pairs[size_t(table.firstPair + column)].second;
            EXPECT_EQ(data.fieldID, placed.fieldID);
            EXPECT_EQ(data.width, int32_t(placed.place.width() * kUnitsPerPoint));
            ++column;
        }
        // Catches a column in the record that the layout does not place.
        EXPECT_EQ(column, table.columns);
    }
}

namespace {

// A print info's keyed archive as the designer writes it under "PrintSetupInfo".
class PrintInfoArchive {
public:
    // In a keyed archive objects refer to one another by index into "$objects"; this is such a
    // reference.
    static QVariantMap ref(int i) { return {{QStringLiteral("CF$UID"), i}}; }
    int add(const QVariant& v) {
        objects_ << v;
        return int(objects_.size() - 1);
    }
    int classOf(const char* name) {
        return add(QVariantMap{{QStringLiteral("$classname"), QString::fromLatin1(name)},
                               {QStringLiteral("$classes"), QVariantList{QString::fromLatin1(name)}}});
    }
    // A size value, as the object the attributes refer to.
    QVariantMap size(const char* text) {
        // Adds the text and the class to the archive but returns the value object itself, which
        // build() then adds as it does any other attribute.
        return {{QStringLiteral("NS.sizeval"), ref(add(QString::fromLatin1(text)))},
                {QStringLiteral("NS.special"), 2},
                {QStringLiteral("$class"), ref(classOf("NSValue"))}};
    }
    // Writes the archive around the given attributes. The last two arguments spoil it on purpose:
    // root names another class, and a nonzero attributesRef replaces the reference to the
    // dictionary, so 999 points past the last object. Objects pile up in objects_, so use one
    // instance for one archive.
    QByteArray build(const QList<std::pair<const char*, QVariant>>& attributes,
                     const char* root = "NSPrintInfo", int attributesRef = 0) {
        QVariantList keys, values;
        for (const auto& [k, v] : attributes) {
            keys << ref(add(QString::fromLatin1(k)));
            values << ref(add(v));
        }
        const int dictionary =
            add(QVariantMap{{QStringLiteral("NS.keys"), keys},
                            {QStringLiteral("NS.objects"), values},
                            {QStringLiteral("$class"), ref(classOf("NSMutableDictionary"))}});
        const int top =
            add(QVariantMap{{QStringLiteral("NSAttributes"), ref(attributesRef ? attributesRef : dictionary)},
                            {QStringLiteral("$class"), ref(classOf(root))}});
        return WritePropertyList(
            QVariantMap{{QStringLiteral("$archiver"), QStringLiteral("NSKeyedArchiver")},
                        {QStringLiteral("$version"), 100000},
                        {QStringLiteral("$top"), QVariantMap{{QStringLiteral("root"), ref(top)}}},
                        {QStringLiteral("$objects"), objects_}});
    }

private:
    // Index 0 is the null object of a keyed archive, so real objects start at 1, and 0 is free to
    // mean "not given" in build().
    QVariantList objects_{QStringLiteral("$null")};
};

// Turns a page format into one line of text so that a case compares everything at once. The size
// is that of the paper upright, so A4 across still reads 595x842; margins run left, top, right,
// bottom.
QString describe(const std::optional<PageFormat>& f) {
    if (!f)
        return QStringLiteral("none");
    const QSizeF s = f->layout.pageSize().size(QPageSize::Point);
    const QMarginsF m = f->layout.margins(QPageLayout::Point);
    return QStringLiteral("%1x%2 %3 %4% %5/%6/%7/%8")
        .arg(s.width())
        .arg(s.height())
        .arg(f->isPortrait() ? "portrait" : "landscape")
        .arg(f->scalePercent)
        .arg(m.left())
        .arg(m.top())
        .arg(m.right())
        .arg(m.bottom());
}

} // namespace

// A template's page setup: only the paper, orientation, scale and margins are taken, each checked; an
// archive of anything else, or broken, gives none.
TEST(PrintGenericTest, ATemplatesPageSetupIsReadFromItsPrintInfoOnly) {
    // The archive is a function because its values must be added to the same PrintInfoArchive that
    // builds it.
    struct Case {
        const char* what;
        std::function<QByteArray(PrintInfoArchive&)> archive;
        const char* expected;
    };
    const Case cases[] = {
        {"A4 across, 90 %, inch margins",
         [](PrintInfoArchive& a) {
             return a.build({{"NSPaperSize", a.size("{595, 842}")},
                             {"NSOrientation", 1},
                             {"NSScalingFactor", 0.9},
                             {"NSLeftMargin", 72.0},
                             {"NSTopMargin", 36},
                             {"NSRightMargin", 72.0},
                             {"NSBottomMargin", 36}});
         },
         "595x842 landscape 90% 72/36/72/36"},
        {"a known paper name",
         [](PrintInfoArchive& a) {
             return a.build({{"NSPaperName", "na-legal"}});
         },
         "612x1008 portrait 100% 18/18/18/18"},
        {"a size out of range falls back to the name",
         [](PrintInfoArchive& a) {
             return a.build({{"NSPaperSize", a.size("{99999, 5}")}, {"NSPaperName", "iso-a4"}});
         },
         "595x842 portrait 100% 18/18/18/18"},
        {"scale and orientation out of range are ignored",
         [](PrintInfoArchive& a) {
             return a.build({{"NSPaperName", "na-letter"}, {"NSScalingFactor", 50.0}, {"NSOrientation", 7}});
         },
         "612x792 portrait 100% 18/18/18/18"},
        {"margins that leave no page keep the standard ones",
         [](PrintInfoArchive& a) {
             // 400 + 400 points is more than the 612 of the paper's width, so both margins are
             // given up for the standard 18.
             return a.build({{"NSPaperName", "na-letter"}, {"NSLeftMargin", 400}, {"NSRightMargin", 400}});
         },
         "612x792 portrait 100% 18/18/18/18"},
        {"only keys of no use",
         [](PrintInfoArchive& a) {
             // An archive that is sound but holds none of the wanted keys gives no format at all,
             // rather than a standard page.
             return a.build(
                 {{"NSJobDisposition", "NSPrintSpoolJob"},
                  {"NSPrinter", QVariantMap{{QStringLiteral("$class"), a.ref(a.classOf("NSPrinter"))}}}});
         },
         "none"},
        {"another class at the root",
         [](PrintInfoArchive& a) {
             return a.build({{"NSPaperName", "na-letter"}}, "NSPrinter");
         },
         "none"},
        {"attributes referring out of range",
         [](PrintInfoArchive& a) {
             return a.build({{"NSPaperName", "na-letter"}}, "NSPrintInfo", 999);
         },
         "none"},
        {"not an archive", [](PrintInfoArchive&) { return QByteArray("<plist><dict><key>a"); }, "none"},
    };
    for (const Case& c : cases) {
        PrintInfoArchive a;
        EXPECT_EQ(describe(ReadPrintInfoArchive(c.archive(a))), QString::fromLatin1(c.expected)) << c.what;
    }

    // The template that carries one gives it; one without gives none.
    PrintInfoArchive a;
    const QByteArray setup = a.build({{"NSPaperName", "iso-a4"}, {"NSOrientation", 1}});
    const QString with = QString::fromUtf8(WritePropertyList(
        QVariantMap{{QStringLiteral("FormType"), 1}, {QStringLiteral("PrintSetupInfo"), setup}}));
    // Number 1002 gets an empty text and 0 stands for no template; both must give none and not a
    // standard page.
    PrintGeneric::TemplateSource() = [&](int32_t n) { return n == 1001 ? with : QString(); };
    EXPECT_EQ(describe(PrintGeneric::TemplatePageSetup(1001)),
              QStringLiteral("595x842 landscape 100% 18/18/18/18"));
    EXPECT_EQ(describe(PrintGeneric::TemplatePageSetup(1002)), QStringLiteral("none"));
    EXPECT_EQ(describe(PrintGeneric::TemplatePageSetup(0)), QStringLiteral("none"));
    // No Registrar clears the source in this test, and the lambda refers to a local string, so it
    // is cleared by hand.
    PrintGeneric::TemplateSource() = {};
}
