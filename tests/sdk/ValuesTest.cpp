/*
 * Checks how stored values become response XML. The value tests turn a Decimal or QVariant into
 * text, or into the content of one template element, and compare the serialized result.
 * MappedResponse does the same for whole objects from a test store: a template is copied per
 * object, filled, and pruned of empty elements. parse() and dump() convert between text and tree,
 * and the document parse() returns must outlive the nodes taken from it.
 */
#include "sdk/TFXMLRequestProcessor.h"
#include "sdk/TFXMLValues.h"

#include "store/StoreFixture.h"

#include <QDateTime>

#include <gtest/gtest.h>

using store::Decimal;

namespace {

QString dump(const xmlNode* node) {
    // The buffer owns its content, so the text is copied into a QString before the buffer is
    // freed.
    xmlBuffer* buffer = xmlBufferCreate();
    xmlNodeDump(buffer, node->doc, const_cast<xmlNode*>(node), 0, 0);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(xmlBufferContent(buffer)));
    xmlBufferFree(buffer);
    return text;
}

tfxml::DocPtr parse(const char* text) {
    return tfxml::DocPtr(xmlReadMemory(text, int(strlen(text)), nullptr, nullptr, XML_PARSE_NOBLANKS));
}

TEST(TFXMLValues, FiveDecimalsRoundHalfAwayFromZero) {
    const struct {
        Decimal value;
        const char* text;
    } cases[] = {{Decimal(125, 1), "12.50000"},   {Decimal(-3, 0), "-3.00000"},
                 {Decimal(123456, 6), "0.12346"}, {Decimal(-1000004, 6), "-1.00000"},
                 {Decimal(-4, 6), "0.00000"},     {Decimal(999999999999, 2), "9999999999.99000"},
                 {Decimal(7, 0), "7.00000"},      {Decimal::nan(), ""}};
    for (const auto& c : cases)
        EXPECT_EQ(tfxml::fiveDecimalText(c.value), QString::fromLatin1(c.text)) << c.text;
}

// The template's text is a placeholder that the value replaces, and attributes on the element
// steer the format: abs drops the sign, nonzero blanks a zero, DATETIMETYPE adds the time. A
// string ending in % becomes a number marked percent, while a closing $ or # is just dropped. An
// empty value or the distant past empties the element, but a type with no text form, such as a
// string list, leaves the placeholder.
TEST(TFXMLValues, ResponseLeavesFollowTheirMarkup) {
    const QDateTime when(QDate(2011, 1, 31), QTime(13, 5, 9), Qt::UTC);
    const struct {
        const char* element;
        QVariant value;
        const char* expected;
    } cases[] = {
        {"<A>k</A>", QVariant::fromValue(Decimal(125, 1)), "<A>12.50000</A>"},
        {"<A>k</A>", QVariant::fromValue(Decimal(-125, 1)), "<A>-12.50000</A>"},
        {"<A abs=\"yes\">k</A>", QVariant::fromValue(Decimal(-125, 1)), "<A abs=\"yes\">12.50000</A>"},
        {"<A>k</A>", QVariant(QStringLiteral("7.50%")), "<A percent=\"yes\">7.50000</A>"},
        {"<A>k</A>", QVariant(QStringLiteral("12.50$")), "<A>12.50000</A>"},
        {"<A>k</A>", QVariant(QStringLiteral("3.00000#")), "<A>3.00000</A>"},
        {"<A>k</A>", QVariant(QStringLiteral("Tom & Jo")), "<A>Tom &amp; Jo</A>"},
        {"<A nonzero=\"yes\">k</A>", QVariant(0), "<A nonzero=\"yes\"/>"},
        {"<A nonzero=\"yes\">k</A>", QVariant(4), "<A nonzero=\"yes\">4</A>"},
        {"<A>k</A>", QVariant(0), "<A>0</A>"},
        {"<A>k</A>", QVariant(true), "<A>1</A>"},
        {"<A>k</A>", QVariant(when), "<A>2011-01-31</A>"},
        {"<A type=\"DATETIMETYPE\">k</A>", QVariant(when),
         "<A type=\"DATETIMETYPE\">2011-01-31T13:05:09+00:00</A>"},
        {"<A>k</A>", QVariant(store::dates::distantPast()), "<A/>"},
        {"<A>k</A>", QVariant(), "<A/>"},
        {"<A>k</A>", QVariant(QStringList{QStringLiteral("x")}), "<A>k</A>"},
    };
    for (const auto& c : cases) {
        const tfxml::DocPtr doc = parse(c.element);
        xmlNode* element = xmlDocGetRootElement(doc.get());
        tfxml::setValueOnElement(element, c.value);
        EXPECT_EQ(dump(element), QString::fromLatin1(c.expected)) << c.expected;
    }
}

// Accepts a small p and up to 18 digits. The refused 19-digit number would still fit in 64 bits,
// so the limit is stricter than overflow alone demands. The case ending in a newline matters
// because a pattern closed with $ would let it through.
TEST(TFXMLValues, AListIDIsPAndDigitsOnly) {
    EXPECT_EQ(tfxml::listIDKey(QStringLiteral("p12")), 12);
    EXPECT_EQ(tfxml::listIDKey(QStringLiteral("p123456789012345678")), 123456789012345678);
    for (const char* bad :
         {"p12 OR 1=1", "p", "12", "P12", "p-1", "p0", "p1234567890123456789", " p12", "p12\n"})
        EXPECT_FALSE(tfxml::listIDKey(QString::fromLatin1(bad))) << bad;
}

class MappedResponse : public storetest::StoreTest {};

TEST_F(MappedResponse, OneCopyPerObjectKeepingIncludedAndRequiredElements) {
    // Before :: the name store is the namespace, while the argument is the fixture's own store.
    store::Context c(store);
    auto cash = account(c, 1, QStringLiteral("Cash"));
    auto bank = account(c, 2, QStringLiteral("Bank"));
    cash->setValue(u"endingBal", QVariant::fromValue(Decimal(-500, 0)));
    ASSERT_TRUE(c.save());
    const auto run = [&](const char* request) {
        const tfxml::DocPtr rq = parse(request);
        // The template is parsed anew for each run because filling it changes it. Its texts, such
        // as endingBal, name the value to read from each object.
        const tfxml::DocPtr rs = parse("<AccountQueryRs><AccountRet><ListID required=\"1\">listID</ListID>"
                                       "<Name>name</Name><Balance abs=\"yes\">endingBal</Balance>"
                                       "<Active>isActive_tfxml</Active></AccountRet></AccountQueryRs>");
        xmlNode* response = xmlDocGetRootElement(rs.get());
        tfxml::buildMappedResponse(xmlDocGetRootElement(rq.get()), response, {cash, bank});
        tfxml::removeEmptyDescendants(response);
        return dump(response);
    };
    const QString p1 = tfxml::listID(cash->objectId()), p2 = tfxml::listID(bank->objectId());
    // Only cash was given a balance, so the Balance element of bank stays empty and is pruned.
    EXPECT_EQ(
        run("<AccountQueryRq/>"),
        QStringLiteral("<AccountQueryRs><AccountRet><ListID required=\"1\">%1</ListID><Name>Cash</Name>"
                       "<Balance abs=\"yes\">500.00000</Balance><Active>1</Active></AccountRet>"
                       "<AccountRet><ListID required=\"1\">%2</ListID><Name>Bank</Name><Active>1</Active>"
                       "</AccountRet></AccountQueryRs>")
            .arg(p1, p2));
    // ListID was not asked for, but its required mark keeps it.
    EXPECT_EQ(run("<AccountQueryRq><IncludeRetElement>Name</IncludeRetElement></AccountQueryRq>"),
              QStringLiteral("<AccountQueryRs><AccountRet><ListID required=\"1\">%1</ListID><Name>Cash</Name>"
                             "</AccountRet><AccountRet><ListID required=\"1\">%2</ListID><Name>Bank</Name>"
                             "</AccountRet></AccountQueryRs>")
                  .arg(p1, p2));
    // A name the template lacks, or one that tries to be a query, keeps only the required elements.
    EXPECT_EQ(run("<AccountQueryRq><IncludeRetElement>*] | //*[1</IncludeRetElement></AccountQueryRq>"),
              QStringLiteral("<AccountQueryRs><AccountRet><ListID required=\"1\">%1</ListID></AccountRet>"
                             "<AccountRet><ListID required=\"1\">%2</ListID></AccountRet></AccountQueryRs>")
                  .arg(p1, p2));
}

TEST(TFXMLValues, MetaDataOnlyAnswersTheCountAlone) {
    const struct {
        const char* request;
        bool noObjects;
        const char* expected;
    } cases[] = {
        {"<Q metaData=\"MetaDataOnly\"/>", true, "<Rs retCount=\"3\"/>"},
        {"<Q metaData=\"MetaDataAndResponseData\"/>", false, "<Rs retCount=\"3\"><Ret>x</Ret></Rs>"},
        {"<Q/>", false, "<Rs><Ret>x</Ret></Rs>"},
    };
    for (const auto& c : cases) {
        const tfxml::DocPtr rq = parse(c.request);
        const tfxml::DocPtr rs = parse("<Rs><Ret>x</Ret></Rs>");
        xmlNode* response = xmlDocGetRootElement(rs.get());
        // True tells the caller to write no objects: the count is set and the Ret template is
        // already gone. Without a metaData attribute the response is left as it was.
        EXPECT_EQ(tfxml::metaDataResponse(xmlDocGetRootElement(rq.get()), response, 3), c.noObjects);
        EXPECT_EQ(dump(response), QString::fromLatin1(c.expected));
    }
}

} // namespace
