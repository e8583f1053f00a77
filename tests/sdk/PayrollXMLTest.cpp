// The payroll bridge's element tree: the classes its names choose, lookups among children, the response
// layout, amounts read as decimal text and the refusals of untrusted request text.

#include "sdk/PayrollRequests.h"

#include <gtest/gtest.h>

using namespace payrollxml;

namespace {

// Returns the importer itself, not the root, because the tests go on using raw element pointers
// obtained from it. The result of parse() is not checked here, so this helper is meant for
// well-formed text.
std::unique_ptr<TFXMLImporter> parsed(const QByteArray& text) {
    auto importer = std::make_unique<TFXMLImporter>(text);
    importer->parse();
    return importer;
}

} // namespace

TEST(PayrollXML, NamesChooseClassesAndTheMessage) {
    // The two children differ only in letter case, so one becomes a query object and the other
    // stays a plain element.
    auto importer = parsed("<TFXMLMsgsRq><AccountQueryRq requestID=\"7\"/><accountqueryrq/></TFXMLMsgsRq>");
    TFXMLElement* root = importer->rootElement();
    ASSERT_NE(root, nullptr);
    EXPECT_NE(dynamic_cast<TFXMLMsgsRq*>(root), nullptr);
    EXPECT_EQ(importer->currentMessage(), root);
    ASSERT_EQ(root->childElements().count(), 2);
    auto* query = dynamic_cast<TFXMLAccountQueryRq*>(root->childElements().objectAtIndex(0));
    ASSERT_NE(query, nullptr);
    EXPECT_EQ(query->requestID(), QStringLiteral("7"));
    // Names are exact: another case is a plain element.
    EXPECT_EQ(dynamic_cast<TFXMLAccountQueryRq*>(root->childElements().objectAtIndex(1)), nullptr);
    // The message may stand at any depth.
    auto nested = parsed("<Outer><Foo><TFXMLMsgsRq onError=\"stopOnError\"/></Foo></Outer>");
    ASSERT_NE(nested->currentMessage(), nullptr);
    EXPECT_EQ(nested->currentMessage()->elementName(), QStringLiteral("TFXMLMsgsRq"));
    // The static_cast relies on the name checked just above, since the name chooses the class. The
    // value stopOnError switches continuing off.
    EXPECT_FALSE(static_cast<TFXMLMsgsRq*>(nested->currentMessage())->continueOnError());
}

TEST(PayrollXML, ChildLookups) {
    auto importer = parsed("<R><A>1</A><B/><A>2</A><A>3</A></R>");
    const TFXMLElement& r = *importer->rootElement();
    const TFXMLElementList& list = r.childElements();
    // Counting and the zero-based index consider only children of the given name: index 2 is the
    // third A, although B stands between them, and index 3 is past the end.
    EXPECT_EQ(list.countMatchingNames(QStringLiteral("A")), 3);
    EXPECT_EQ(list.findNthWithName(0, QStringLiteral("A"))->value(), QStringLiteral("1"));
    EXPECT_EQ(list.findNthWithName(2, QStringLiteral("A"))->value(), QStringLiteral("3"));
    EXPECT_EQ(list.findNthWithName(3, QStringLiteral("A")), nullptr);
    const TFXMLElement* b = r.childElementNamed(QStringLiteral("B"));
    // The search begins after the given sibling, so starting from B skips the first A and finds
    // the one holding 2.
    EXPECT_EQ(r.childElementNamed(QStringLiteral("A"), b)->value(), QStringLiteral("2"));
    // An explicit null start finds nothing, unlike leaving the argument out, which searches from
    // the first child.
    EXPECT_EQ(r.childElementNamed(QStringLiteral("A"), nullptr), nullptr);
    EXPECT_EQ(r.childElementNamed(QStringLiteral("A"), &r), nullptr); // not a child
    // A missing child gives nullopt while an empty one gives an empty string, so callers can tell
    // the two apart.
    EXPECT_FALSE(r.childValue(QStringLiteral("Missing")).has_value());
    EXPECT_EQ(r.childValue(QStringLiteral("B")), QString());
}

TEST(PayrollXML, AmountsAreDecimalText) {
    // The expected values are whole cents written as text. A third decimal rounds half up, so
    // 0.125 gives 13 and 0.124 gives 12, and 1.995 carries over to 200. A line feed inside the
    // number and spaces around it are ignored, but letters, exponents and a lone point make it an
    // error.
    const struct {
        const char* what;
        const char* text;
        const char* cents; // none: not a number
    } cases[] = {
        {"line feed inside", "12\n.50", "1250"},
        {"two decimals", "1234.05", "123405"},
        {"negative", "-0.03", "-3"},
        {"one decimal", "7.5", "750"},
        {"third decimal rounds half up", "0.125", "13"},
        {"third decimal rounds down", "0.124", "12"},
        {"rounding carries into units", "1.995", "200"},
        {"plain units", " 100 ", "10000"},
        {"letters", "12abc", nullptr},
        {"exponent", "1e3", nullptr},
        {"only a point", ".", nullptr},
        {"too large", "10000000000", nullptr},
    };
    for (const auto& c : cases) {
        const BalType b = ParseDecimalAmount(QString::fromLatin1(c.text));
        if (!c.cents) {
            EXPECT_TRUE(b.IsError()) << c.what;
            continue;
        }
        ASSERT_FALSE(b.IsError()) << c.what;
        // Rounding to whole cents before comparing keeps the binary error of the double out of the
        // result.
        EXPECT_EQ(QString::number(qRound64(Bal2Double(b) * 100)), QString::fromLatin1(c.cents)) << c.what;
    }
    auto importer = parsed("<L><Amount>12\n.50</Amount><Empty/></L>");
    EXPECT_FALSE(importer->rootElement()->childValueAsAmount(QStringLiteral("Missing")).has_value());
    // For amounts, an empty element counts as absent, although childValue tells the two apart.
    EXPECT_FALSE(importer->rootElement()->childValueAsAmount(QStringLiteral("Empty")).has_value());
    EXPECT_DOUBLE_EQ(Bal2Double(*importer->rootElement()->childValueAsAmount(QStringLiteral("Amount"))),
                     12.5);
}

TEST(PayrollXML, OutputLayoutAndEscaping) {
    EXPECT_EQ(TFXMLElement::stringToParsedXmlCharacters(QStringLiteral("a&b<c>")),
              QStringLiteral("a&amp;b&lt;c&gt;"));
    EXPECT_EQ(TFXMLElement::stringToParsedXmlCharacters(QStringLiteral("'\"")),
              QStringLiteral("&apos;&quot;"));
    TFXMLElement account(QStringLiteral("Account"), {{QStringLiteral("b"), QStringLiteral("2")},
                                                     {QStringLiteral("A"), QStringLiteral("1")}});
    // Attributes come out in name order, not in the order given, with two spaces before each and
    // one before the closing bracket.
    EXPECT_EQ(account.responseStart(), QStringLiteral("<Account  A=\"1\"  b=\"2\" >\n"));
    // Attribute values are escaped, so a requestID cannot break the response.
    TFXMLElement hostile(QStringLiteral("Rs"), {{QStringLiteral("requestID"), QStringLiteral("\"><x a=\"")}});
    EXPECT_EQ(hostile.responseStart(), QStringLiteral("<Rs  requestID=\"&quot;&gt;&lt;x a=&quot;\" >\n"));
    TFXMLElement plain(QStringLiteral("P"));
    plain.addChildElement(std::make_unique<TFXMLElement>(QStringLiteral("C")));
    QString out;
    plain.makeExecutionOutput(out);
    // An element without content still gets separate start and end tags, each on its own line, and
    // children are not indented.
    EXPECT_EQ(out, QStringLiteral("<P>\n<C>\n</C>\n</P>\n"));
    // An element without a name writes no start tag at all.
    EXPECT_EQ(TFXMLElement(QString()).responseStart(), QString());
}

TEST(PayrollXML, UntrustedTextExecutesNothingUnlessWhole) {
    // Some of these texts open a valid message before they go wrong. Even then currentMessage()
    // must be null and an error text set, so no part of a broken request can be carried out. The
    // oversized text is otherwise well formed: the padding alone reaches kMaxRequestBytes and the
    // tags push it over.
    const struct {
        const char* what;
        QByteArray text;
    } cases[] = {
        {"truncated", "<TFXMLMsgsRq><CheckAddRq><CheckAdd><AccountRef><FullName>Checking</FullName>"},
        {"mismatched tags", "<TFXMLMsgsRq><AccountQueryRq></TFXMLMsgsRq>"},
        {"document type", "<!DOCTYPE x [<!ENTITY e \"boom\">]><TFXMLMsgsRq>&e;</TFXMLMsgsRq>"},
        {"too deep", QByteArray("<TFXMLMsgsRq>") + QByteArray("<a>").repeated(70) +
                         QByteArray("</a>").repeated(70) + "</TFXMLMsgsRq>"},
        {"too large", QByteArray("<TFXMLMsgsRq>") + QByteArray(kMaxRequestBytes, ' ') + "</TFXMLMsgsRq>"},
        {"not XML", "\x01\x02garbage"},
    };
    for (const auto& c : cases) {
        TFXMLImporter importer(c.text);
        EXPECT_FALSE(importer.parse()) << c.what;
        EXPECT_EQ(importer.currentMessage(), nullptr) << c.what;
        EXPECT_FALSE(importer.parseErrorHappened().isEmpty()) << c.what;
    }
    // The counterpart to the refused depth: 60 nested elements pass where 70 fail, so the limit
    // lies between them and ordinary nesting is unaffected.
    TFXMLImporter deepEnough(QByteArray("<TFXMLMsgsRq>") + QByteArray("<a>").repeated(60) +
                             QByteArray("</a>").repeated(60) + "</TFXMLMsgsRq>");
    EXPECT_TRUE(deepEnough.parse());
    EXPECT_NE(deepEnough.currentMessage(), nullptr);
}
