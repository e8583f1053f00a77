/*
 * Carries a small invoice page through the whole print path and checks what comes out at the far
 * end. A title and a framed box go into a document, its print list is archived, and the template
 * mapping turns the unarchived entries into field records and font requests. The test then
 * rewrites the same entries with plain dictionaries for colours and fonts, maps them again and
 * compares the two records byte by byte. Entry order matters, because the checks address fields by
 * position.
 */
#include "designer/SKTDrawDocument.h"
#include "designer/SKTTextArea.h"
#include "platform/PropertyList.h"
#include "printing/engine/PrintGeneric.h"

#include <gtest/gtest.h>

using namespace designer;

namespace {

struct Installed {
    QString family;
    int32_t size = 0;
    bool bold = false, italic = false;
    std::array<uint16_t, 3> colour{};
};

// The font callback answers with the list's new size, so the first font gets number 1. It writes
// through the caller's pointer, which must be non-null and stay valid for the whole call.
std::vector<CFField> MapAll(const QByteArray& printList, std::vector<Installed>* fonts) {
    std::vector<CFField> out;
    TemplateMapping mapping;
    mapping.formType = kInvoice;
    mapping.installFont = [fonts](const QString& family, int32_t size, bool bold, bool italic, bool, bool,
                                  const std::array<uint16_t, 3>& colour) {
        fonts->push_back({family, size, bold, italic, colour});
        return uint16_t(fonts->size());
    };
    for (const QVariant& g : UnarchivedObjectWith(printList, CocoaValueClasses()).toList())
        out.push_back(MapNewFieldFromTemplate(g.toMap(), mapping, false));
    return out;
}

// The same entries in the dictionary form the built-in templates carry.
QVariantMap DictionaryForm(const QVariantMap& entry) {
    QVariantMap out = entry;
    for (auto it = out.begin(); it != out.end(); ++it) {
        if (it.value().typeId() == QMetaType::QColor) {
            const QColor c = it.value().value<QColor>();
            // The channels become text between 0 and 1 with alpha fixed at 1, so pure red is
            // written as "1 0 0 1".
            it.value() = QVariantMap{
                {"NSColorSpace", 1},
                {"NSRGB", QString::asprintf("%.6g %.6g %.6g 1", c.redF(), c.greenF(), c.blueF())}};
        }
    }
    // Text contents are an archive inside the entry, so they have to be opened, cut down to
    // string, font name and font size, and archived again.
    if (entry.contains("TextContents")) {
        const QVariantMap text =
            UnarchivedObjectWith(entry.value("TextContents").toByteArray(), CocoaValueClasses()).toMap();
        const QVariantMap font = text.value("NSAttributes").toMap().value("NSFont").toMap();
        out.insert(
            "TextContents",
            ArchivedData(QVariantMap{
                {"NSString", text.value("NSString")},
                {"NSAttributes", QVariantMap{{"NSFont", QVariantMap{{"NSName", font.value("NSName")},
                                                                    {"NSSize", font.value("NSSize")}}}}}}));
    }
    return out;
}

} // namespace

TEST(DesignerContract, TheMainProgramPrintsWhatTheDesignerPlaced) {
    SKTDrawDocument doc(kInvoice);
    auto title = std::make_shared<SKTTextArea>();
    TextAttributes bold;
    bold.fontName = QStringLiteral("Helvetica-Bold");
    bold.fontSize = 14;
    title->setBounds(QRectF(36.6, 72.4, 200, 30));
    title->setContents(AttributedText{QStringLiteral("Birchwood Joinery"), bold});
    title->setTextColor(QColor(0, 0, 255));
    title->setFillColor(QColor(255, 0, 0));
    title->setDrawsFill(true);
    title->setFraming(false);
    title->setLeftSide(true);
    title->setBottomSide(true);
    title->setLineWidth(2);
    title->setHorizontalAlignment(2);
    title->setDataType(QStringLiteral("DT_STRING"));
    title->setFieldNumber(kCompanyNameField);
    auto box = std::make_shared<SKTGraphic>();
    box->setBounds(QRectF(300, 400, 120.9, 60));
    box->setFraming(true);
    box->setLineWidth(0.5);
    doc.insertGraphic(title, 0);
    doc.insertGraphic(box, 1);

    QVariantList classed, dictionaries;
    const QVariantList list = doc.getPrintList();
    ASSERT_EQ(list.value(0).toMap().value("FormType").toString(), QStringLiteral("InvoiceFields"));
    // The header entry with the form type is no graphic, so mapping starts after it.
    for (const QVariant& e : list.mid(1)) {
        classed.append(ArchivablePrintEntry(e.toMap()));
        dictionaries.append(DictionaryForm(e.toMap()));
    }
    // Two font lists let both runs number from 1; with a shared list the second run's title font
    // would get number 2.
    std::vector<Installed> fonts, dictFonts;
    const std::vector<CFField> fields = MapAll(ArchivedData(classed), &fonts);
    ASSERT_EQ(fields.size(), 2u);
    // The back-most first: the box, then the title.
    const CFField& b = fields[0];
    EXPECT_EQ(b.fieldID, kNoFieldNumber);
    EXPECT_EQ(b.x, 300 * 36000 / 72);
    // The fraction is dropped before scaling: 120.9 becomes 120, and 120 * 36000 / 72 is 60000.
    EXPECT_EQ(b.width, 120 * 36000 / 72);
    EXPECT_EQ(b.border, 0x1 | 0x2 | 0x4 | 0x8 | 0x1000);
    const CFField& t = fields[1];
    EXPECT_EQ(t.fieldID, kCompanyNameField);
    EXPECT_EQ(t.x, 36 * 36000 / 72);
    EXPECT_EQ(t.y, 72 * 36000 / 72);
    // Two sides set give two low bits where the framed box has four; the high bit goes from 0x1000
    // at line width 0.5 to 0x4000 at width 2.
    EXPECT_EQ(t.border, 0x1 | 0x8 | 0x4000);
    EXPECT_EQ(t.fillColor, (std::array<uint16_t, 3>{65535, 0, 0}));
    EXPECT_EQ(t.hJust, 2);
    ASSERT_TRUE(t.text);
    EXPECT_EQ(*t.text, QByteArray("Birchwood Joinery"));
    ASSERT_EQ(fonts.size(), 1u);
    // "Helvetica-Bold" arrives split into a family and a bold flag.
    EXPECT_EQ(fonts[0].family, QStringLiteral("Helvetica"));
    EXPECT_EQ(fonts[0].size, 14);
    EXPECT_TRUE(fonts[0].bold);
    EXPECT_FALSE(fonts[0].italic);
    EXPECT_EQ(fonts[0].colour, (std::array<uint16_t, 3>{0, 0, 65535}));

    // The built-in templates' dictionary form of the same page maps to the same record.
    const std::vector<CFField> fromDictionaries = MapAll(ArchivedData(dictionaries), &dictFonts);
    ASSERT_EQ(fromDictionaries.size(), fields.size());
    CustomPrintRecord a, d;
    a.fields = fields;
    d.fields = fromDictionaries;
    EXPECT_EQ(a.bytes(), d.bytes());
}
