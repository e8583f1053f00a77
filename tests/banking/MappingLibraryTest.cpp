// The mapping library: key paths over a parsed document, and a mapping file read into an object tree
// (string and object bindings, lists found across other siblings, references before the named entry,
// a key the object lacks).

#include "banking/XKMMarshaller.h"

#include <gtest/gtest.h>

namespace {

struct Line : KeyedObject<Line> {
    static QString name() { return QStringLiteral("TestLine"); }
    static QString label() { return QStringLiteral("Line"); }
    static const std::vector<KeyField<Line>>& keyTable() {
        static const std::vector<KeyField<Line>> keys{TextKey("text", &Line::text)};
        return keys;
    }
    QString text;
};

struct Doc : KeyedObject<Doc> {
    static QString name() { return QStringLiteral("TestDoc"); }
    static QString label() { return QStringLiteral("Doc"); }
    static const std::vector<KeyField<Doc>>& keyTable() {
        static const std::vector<KeyField<Doc>> keys{
            TextKey("title", &Doc::title), ListKey("lines", &Doc::lines), ListKey("others", &Doc::others),
            ObjectKey("first", &Doc::first)};
        return keys;
    }
    QString title;
    std::vector<std::shared_ptr<Line>> lines;
    std::vector<std::shared_ptr<Line>> others;
    std::shared_ptr<Line> first;
};

void registerTestClasses() {
    XKMRegisterClass(Doc::name(), [] { return std::make_shared<Doc>(); });
    XKMRegisterClass(Line::name(), [] { return std::make_shared<Line>(); });
}

TEST(XMLKeyValueElementTest, KeyPathsFindElementsTextAndAttributes) {
    const XMLElementPtr root = XMLKeyValueElement::elementWithData(
        "<LIST lang=\"en\"><T><NAME>a</NAME></T><X/><T><NAME>b</NAME></T><T><ns:NAME>c</ns:NAME></T>"
        "<CODE lang=\"fr\">x</CODE><MIX>text<B/></MIX><C><![CDATA[<raw>]]></C></LIST>");
    ASSERT_TRUE(root);
    struct Row {
        const char* what;
        const char* path;
        QString expected;
    } rows[] = {
        {"first match", "T/NAME", QStringLiteral("a")},
        {"second T, found across another element", "T[1]/NAME", QStringLiteral("b")},
        {"a namespace prefix is ignored", "T[2]/NAME", QStringLiteral("c")},
        {"attribute of a child", "CODE@lang", QStringLiteral("fr")},
        {"attribute of the receiver", "@lang", QStringLiteral("en")},
        {"mixed content has no text", "MIX", QString()},
        {"character data", "C", QStringLiteral("<raw>")},
        {"a missing element", "T[5]/NAME", QString()},
    };
    for (const Row& row : rows)
        EXPECT_EQ(root->valueForKeyPath(QString::fromLatin1(row.path)), row.expected) << row.what;
    // Twins compare full tags and step over other elements.
    const XMLElementPtr first = root->childWithTag(QStringLiteral("T"));
    ASSERT_TRUE(first && first->nextTwin());
    EXPECT_EQ(first->nextTwin()->valueForKeyPath(QStringLiteral("NAME")), QStringLiteral("b"));
    EXPECT_FALSE(XMLKeyValueElement::elementWithData("<A><B></A>"));
}

const char* kMapping = R"(<Mappings>
  <Mapping type="object" class="TestDoc" rootName="DOC">
    <Mapping type="string" xmlPath="@title" objectPath="title"/>
    <Mapping ref="line" xmlPath="L" objectPath="lines" isList="true"/>
    <Mapping ref="line" xmlPath="NONE" objectPath="others" isList="YES"/>
    <Mapping type="object" class="TestLine" name="line" xmlPath="L" objectPath="first">
      <Mapping type="string" xmlPath="." objectPath="text"/>
    </Mapping>
  </Mapping>
</Mappings>)";

TEST(XKMMarshallerTest, ReadsListsAcrossOtherSiblingsThroughAReferenceBeforeItsName) {
    registerTestClasses();
    const auto list = XKMMappingList::mappingListWithData(kMapping);
    const auto mapping = list->mappingWithRootName(QStringLiteral("DOC"));
    ASSERT_TRUE(mapping);
    const XMLElementPtr element = XMLKeyValueElement::elementWithData(
        "<DOC title=\"T\"><L>1</L><Y/><L>2</L><L>3</L><Z/><L>4</L><L>5</L></DOC>");
    const auto doc = std::dynamic_pointer_cast<Doc>(
        XKMMarshaller::marshallerWithObjectMapping(mapping).unmarshal(element));
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->title, QStringLiteral("T"));
    ASSERT_EQ(doc->lines.size(), 5u);
    EXPECT_EQ(doc->lines[4]->text, QStringLiteral("5"));
    EXPECT_TRUE(doc->others.empty());
    ASSERT_TRUE(doc->first);
    EXPECT_EQ(doc->first->text, QStringLiteral("1"));
    EXPECT_EQ(doc->first->description(), QStringLiteral("Line| text: 1"));

    // Two readings are two trees.
    const auto again = std::dynamic_pointer_cast<Doc>(XKMMarshaller::unmarshal(element, mapping));
    doc->lines[0]->text = QStringLiteral("changed");
    EXPECT_EQ(again->lines[0]->text, QStringLiteral("1"));
}

TEST(XKMMarshallerTest, OnlyYesAndTrueMakeAListAndAnUnknownKeyRaises) {
    registerTestClasses();
    for (const char* flag : {"1", "yes"}) {
        const QString text = QStringLiteral(R"(<M><Mapping type="object" class="TestDoc" rootName="DOC">
            <Mapping type="object" class="TestLine" xmlPath="L" objectPath="lines" isList="%1">
            <Mapping type="string" xmlPath="." objectPath="text"/></Mapping></Mapping></M>)")
                                 .arg(QLatin1String(flag));
        const auto mapping =
            XKMMappingList::mappingListWithData(text.toUtf8())->mappingWithRootName(QStringLiteral("DOC"));
        // Read as a single object, the list key refuses it.
        EXPECT_THROW(
            XKMMarshaller::unmarshal(XMLKeyValueElement::elementWithData("<DOC><L>1</L></DOC>"), mapping),
            XKMException)
            << flag;
    }
    const auto unknown =
        XKMMappingList::mappingListWithData(R"(<M><Mapping type="object" class="TestDoc" rootName="DOC">
        <Mapping type="string" xmlPath="@x" objectPath="nothing"/></Mapping></M>)");
    EXPECT_THROW(XKMMarshaller::unmarshal(XMLKeyValueElement::elementWithData("<DOC x=\"1\"/>"),
                                          unknown->mappingWithRootName(QStringLiteral("DOC"))),
                 XKMException);
    EXPECT_THROW(XKMMappingList::mappingListWithData("<M><Mapping type=\"object\" class=\"TestDoc\">"
                                                     "<Mapping type=\"switchboard\"/></Mapping></M>"),
                 XKMException);
    EXPECT_THROW(XKMMappingList::mappingListWithData("<M>"), XKMException);
}

} // namespace
