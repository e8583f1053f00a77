// The OFX text conversion: the SGML steps and the steps both generations take, each against the text or
// the value a reader gets back.

#include "banking/OfxConvert.h"
#include "banking/OFXRootController.h"

#include <gtest/gtest.h>

namespace {

// Converts an SGML body (after the 1.x header) and answers the text after the 147-character header.
QString convertedBody(const QString& sgml) {
    // The 1.x header sends the text down the SGML path, and it is itself dropped with whatever
    // precedes the last <OFX>.
    const QString out =
        OfxConvert::convertOFXToXML(QStringLiteral("OFXHEADER:100\r\nDATA:OFXSGML\r\n\r\n") + sgml);
    // 147 less the three carriage returns is 144, so the result starts at <OFX>.
    return out.mid(144); // the header's three CRs are gone
}

// A row runs the whole conversion, so its expected text shows the steps combined. In the first row
// the value 0 is followed by another tag, so </CODE> is put in before <SEVERITY>. AGG has no value
// and no end tag, so it is closed empty and A becomes its sibling, not its child.
TEST(OfxConvertTest, SgmlStepsCloseDataElementsAndDropTheHeader) {
    struct Row {
        const char* what;
        const char* sgml;
        const char* expected;
    } rows[] = {
        {"data elements inside an open aggregate are closed",
         "<OFX><STATUS><CODE>0<SEVERITY>INFO</STATUS></OFX>",
         "<OFX><STATUS><CODE>0</CODE><SEVERITY>INFO</SEVERITY></STATUS></OFX>"},
        {"spaces at both ends of data go, inner spaces stay", "<OFX><NAME>  A  B  </OFX>",
         "<OFX><NAME>A  B</NAME></OFX>"},
        {"an element that has its end tag is not closed again", "<OFX><NAME>ABC</NAME></OFX>",
         "<OFX><NAME>ABC</NAME></OFX>"},
        {"TAB, CR and LF go in the 1.x path", "<OFX>\r\n<NAME>A\tB\r\n</OFX>", "<OFX><NAME>AB</NAME></OFX>"},
        {"text before the last <OFX> and after the last </OFX> goes", "junk<OFX>x<OFX><A>1</OFX>tail",
         "<OFX><A>1</A></OFX>"},
        {"an aggregate without its end tag is closed at once, empty", "<OFX><AGG><A>1</OFX>",
         "<OFX><AGG></AGG><A>1</A></OFX>"},
        {"a leading plus sign goes", "<OFX><TRNAMT>+12.50</OFX>", "<OFX><TRNAMT>12.50</TRNAMT></OFX>"},
        {"entities become placeholders", "<OFX><MEMO>a &lt; b &amp; c</OFX>",
         "<OFX><MEMO>a zXzLtzXz b zXzAmPzXz c</MEMO></OFX>"},
        {"a bare ampersand in NAME becomes a placeholder", "<OFX><NAME>A&B</OFX>",
         "<OFX><NAME>AzXzAmPzXzB</NAME></OFX>"},
        {"a bare ampersand elsewhere stays", "<OFX><ADDR1>A&B</OFX>", "<OFX><ADDR1>A&B</ADDR1></OFX>"},
        {"an accented letter loses its accent", "<OFX><NAME>Caf\u00e9 \u00d6l</OFX>",
         "<OFX><NAME>Cafe Ol</NAME></OFX>"},
    };
    // Both texts are decoded as UTF-8, since the accented row would otherwise arrive as two
    // characters for one letter.
    for (const Row& row : rows)
        EXPECT_EQ(convertedBody(QString::fromUtf8(row.sgml)), QString::fromUtf8(row.expected)) << row.what;
}

TEST(OfxConvertTest, TheHeaderDecidesThePath) {
    EXPECT_FALSE(OfxConvert::isXMLOFX(QStringLiteral("OFXHEADER:100")));
    EXPECT_TRUE(OfxConvert::isXMLOFX(QStringLiteral("<?OFX OFXHEADER=\"200\" VERSION=\"211\"?>")));
    // A text without a header counts as SGML, not as XML.
    EXPECT_FALSE(OfxConvert::isXMLOFX(QStringLiteral("<OFX></OFX>")));
    EXPECT_EQ(OfxConvert::OFXVersion(QStringLiteral("OFXHEADER:102")), 102);

    // The 1.x header is replaced by the three-line XML header of 147 characters.
    OfxConvert sgml;
    sgml.setText(QStringLiteral("OFXHEADER:100\r\n<OFX><A>1</OFX>"));
    sgml.convertOFXToXML();
    const QString withHeader = sgml.text();
    // The member function leaves the header's carriage returns in, so <OFX> starts at 147 here,
    // against 144 after the static function that convertedBody calls.
    EXPECT_EQ(withHeader.indexOf(QLatin1String("<OFX>")), 147);
    EXPECT_TRUE(withHeader.startsWith(QLatin1String("<?xml version=\"1.0\"?>\r<?OFX OFXHEADER=\"200\"")));

    // The XML path keeps its own header and its TABs, and takes only the common steps.
    const QString xml = QStringLiteral("<?xml version=\"1.0\"?>\r\n<?OFX OFXHEADER=\"200\"?>\r\n"
                                       "<OFX>\r\n<NAME> A\tB </NAME>\r\n<TRNAMT>+1</TRNAMT></OFX>");
    // The same "A\tB" that becomes "AB" on the SGML path keeps its TAB here. Line ends, outer
    // spaces and the plus sign still go.
    EXPECT_EQ(OfxConvert::convertOFXToXML(xml),
              QStringLiteral("<?xml version=\"1.0\"?><?OFX OFXHEADER=\"200\"?><OFX><NAME>A\tB</NAME>"
                             "<TRNAMT>1</TRNAMT></OFX>"));
    // An empty text gives the header alone.
    EXPECT_EQ(OfxConvert::convertOFXToXML(QString()).size(), 144);
}

TEST(OfxConvertTest, PlaceholdersReadBack) {
    EXPECT_EQ(OFXRootController::restoreStandardXMLEntities(QStringLiteral("AzXzAmPzXzB")),
              QStringLiteral("A&B"));
    // Quote placeholders are removed, not turned back into quotes, unlike the apostrophe below.
    EXPECT_EQ(OFXRootController::restoreStandardXMLEntities(QStringLiteral("A zXzQuOtzXzBzXzQuOtzXz")),
              QStringLiteral("A B"));
    // Neighbouring placeholders touch, so the end mark of one runs straight into the start mark of
    // the next; each has to be matched whole.
    EXPECT_EQ(OFXRootController::restoreStandardXMLEntities(QStringLiteral("zXzLtzXzzXzGtzXzzXzApOszXz")),
              QStringLiteral("<>'"));
    // Null stays null and does not become empty, which keeps an absent value apart from a blank
    // one.
    EXPECT_TRUE(OFXRootController::restoreStandardXMLEntities(QString()).isNull());
    // Accented letters fall back to their base letter, and a character with no such letter becomes
    // a question mark.
    EXPECT_EQ(OfxConvert::safeConvert(QStringLiteral("\u00c5ngstr\u00f6m \u4e2d")),
              std::string("Angstrom ?"));
}

TEST(OfxConvertTest, IcuMatchesTheWholeTextAndAnswersNoForABadPattern) {
    EXPECT_TRUE(OfxConvert::matchesICURegex(QStringLiteral("12345"), QStringLiteral("\\d+")));
    // A search would find "12" and succeed; the letter in the middle fails because the pattern
    // must cover the text from end to end.
    EXPECT_FALSE(OfxConvert::matchesICURegex(QStringLiteral("12a45"), QStringLiteral("\\d+")));
    // An unclosed group is no valid pattern. The answer is false without an exception, the same as
    // for a text that does not match.
    EXPECT_FALSE(OfxConvert::matchesICURegex(QStringLiteral("x"), QStringLiteral("(")));
}

} // namespace
