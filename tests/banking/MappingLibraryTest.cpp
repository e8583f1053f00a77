// The mapping library: key paths over a parsed document, and a mapping file read into an object tree
// (string and object bindings, lists found across other siblings, references before the named entry,
// a key the object lacks).

#include "OfxTestDocuments.h"

#include "banking/XKMMarshaller.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// The smallest object the mapping can build: one text field. It serves as list member and as
// single object, so the tests can tell which element an object came from by its text alone.
struct Line : KeyedObject<Line> {
    static QString name() { return QStringLiteral("TestLine"); }
    static QString label() { return QStringLiteral("Line"); }
    // The table is built on the first call and shared by all objects of the type. Its entries hold
    // pointers to members rather than values, so one table fits every instance. The quoted names
    // are what objectPath in a mapping has to match.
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
        // The kind of key decides which values it accepts. A list key takes a list, and a single
        // object offered to "lines" raises, which a later test relies on to tell how isList was
        // read.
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

// Ties the names used by the class attributes of the mappings to factories, so this has to run
// before anything is unmarshalled. Each test that needs the classes calls it itself and can
// therefore run alone. In a full run the same names are registered several times.
void registerTestClasses() {
    XKMRegisterClass(Doc::name(), [] { return std::make_shared<Doc>(); });
    XKMRegisterClass(Line::name(), [] { return std::make_shared<Line>(); });
}

TEST(XMLKeyValueElementTest, KeyPathsFindElementsTextAndAttributes) {
    // An index counts elements of the named tag from zero. With the children T, X, T, T, the path
    // T[1] is the T holding "b", because X is not counted, and T[2] is the one with the prefixed
    // name.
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
    // A null QString compares equal to an empty one, so the rows expecting QString() accept
    // either. The row's description is streamed out to show which path failed.
    for (const Row& row : rows)
        EXPECT_EQ(root->valueForKeyPath(QString::fromLatin1(row.path)), row.expected) << row.what;
    // Twins compare full tags and step over other elements.
    const XMLElementPtr first = root->childWithTag(QStringLiteral("T"));
    ASSERT_TRUE(first && first->nextTwin());
    EXPECT_EQ(first->nextTwin()->valueForKeyPath(QStringLiteral("NAME")), QStringLiteral("b"));
    // B is left open, so the text is not well formed. The parser answers with a null pointer here
    // and does not raise, which is why results are checked before use.
    EXPECT_FALSE(XMLKeyValueElement::elementWithData("<A><B></A>"));
    // Nesting past the limit is refused; up to it is read.
    auto nested = [](size_t depth) {
        // Builds well-formed nesting of the given depth: a depth of 2 gives <a><a></a></a>. Since
        // the text itself is valid, a refusal can only come from the depth limit.
        return QByteArray("<a>").repeated(qsizetype(depth)) + QByteArray("</a>").repeated(qsizetype(depth));
    };
    // The limit is inclusive: a document exactly kMaximumDepth deep still has to be read.
    EXPECT_TRUE(XMLKeyValueElement::elementWithData(nested(XMLKeyValueElement::kMaximumDepth)));
    EXPECT_FALSE(XMLKeyValueElement::elementWithData(nested(100000)));
}

// Two entries refer to "line" before the entry of that name appears, so references can't be
// resolved in a single pass from top to bottom. Each reference has its own xmlPath, objectPath and
// isList and takes the class and the nested text binding from the named entry. That entry is also
// a binding itself, filling "first".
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
    // The five L elements are broken up by Y and Z. A reader that stopped at the first foreign
    // sibling would return one line instead of five.
    const XMLElementPtr element = XMLKeyValueElement::elementWithData(
        "<DOC title=\"T\"><L>1</L><Y/><L>2</L><L>3</L><Z/><L>4</L><L>5</L></DOC>");
    // unmarshal returns a pointer to the common base, so the cast also checks the class: a wrong
    // type gives null and fails the assertion below.
    const auto doc = std::dynamic_pointer_cast<Doc>(
        XKMMarshaller::marshallerWithObjectMapping(mapping).unmarshal(element));
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->title, QStringLiteral("T"));
    ASSERT_EQ(doc->lines.size(), 5u);
    EXPECT_EQ(doc->lines[4]->text, QStringLiteral("5"));
    // A list path that matches no element gives an empty list and no error.
    EXPECT_TRUE(doc->others.empty());
    ASSERT_TRUE(doc->first);
    // The same path L, read without isList, takes the first match.
    EXPECT_EQ(doc->first->text, QStringLiteral("1"));
    EXPECT_EQ(doc->first->description(), QStringLiteral("Line| text: 1"));

    // Two readings are two trees.
    const auto again = std::dynamic_pointer_cast<Doc>(XKMMarshaller::unmarshal(element, mapping));
    // Changing a line in the first tree would show up in the second if the reader cached or shared
    // the objects it builds.
    doc->lines[0]->text = QStringLiteral("changed");
    EXPECT_EQ(again->lines[0]->text, QStringLiteral("1"));
}

TEST(XKMMarshallerTest, OnlyYesAndTrueMakeAListAndAnUnknownKeyRaises) {
    registerTestClasses();
    // Neither spelling counts as true: the comparison is exact, so "yes" differs from the "YES"
    // accepted elsewhere.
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
    // The mapping loads without complaint although the class has no key "nothing". The key is
    // looked up when a document is read, so the exception is expected from unmarshal and not from
    // loading.
    const auto unknown =
        XKMMappingList::mappingListWithData(R"(<M><Mapping type="object" class="TestDoc" rootName="DOC">
        <Mapping type="string" xmlPath="@x" objectPath="nothing"/></Mapping></M>)");
    EXPECT_THROW(XKMMarshaller::unmarshal(XMLKeyValueElement::elementWithData("<DOC x=\"1\"/>"),
                                          unknown->mappingWithRootName(QStringLiteral("DOC"))),
                 XKMException);
    // An unknown type nested inside an object entry raises while the mapping is being loaded,
    // before any document is involved.
    EXPECT_THROW(XKMMappingList::mappingListWithData("<M><Mapping type=\"object\" class=\"TestDoc\">"
                                                     "<Mapping type=\"switchboard\"/></Mapping></M>"),
                 XKMException);
    // A mapping text that is not well formed raises, whereas elementWithData returns null for such
    // input.
    EXPECT_THROW(XKMMappingList::mappingListWithData("<M>"), XKMException);
}

TEST(XMLKeyValueElementTest, PathModesMakeAndCopyElements) {
    const XMLElementPtr root = XMLKeyValueElement::elementWithData(
        "<BANKTRANLIST><STMTTRN><NAME>a</NAME></STMTTRN><STMTTRN><NAME>b</NAME></STMTTRN>"
        "<STMTTRN><NAME>c</NAME></STMTTRN></BANKTRANLIST>");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->valueForKeyPath(QStringLiteral("STMTTRN[2]/NAME")), QStringLiteral("c"));

    const XMLElementPtr made = XMLKeyValueElement::elementWithName(QStringLiteral("R"));
    // The value comes first and the path second. Missing steps are created on the way, so A, B and
    // C all come into being here. The next call finds the same C and only adds an attribute to it.
    made->setValueForKeyPath(QStringLiteral("deep"), QStringLiteral("A/B/C"));
    made->setValueForKeyPath(QStringLiteral("en"), QStringLiteral("A/B/C@lang"));
    EXPECT_EQ(made->valueForKeyPath(QStringLiteral("A/B/C")), QStringLiteral("deep"));
    EXPECT_EQ(made->valueForKeyPath(QStringLiteral("A/B/C@lang")), QStringLiteral("en"));
    made->setValueForKeyPath(QStringLiteral("mine"), QStringLiteral("@id"));
    EXPECT_EQ(made->getAttributeForKey(QStringLiteral("id")), QStringLiteral("mine"));

    // Unlike setting a value, adding makes a new last element even when one of that tag exists.
    // The two calls therefore give ITEM[0] = 1 and ITEM[1] = 2.
    made->addElementForKeyPath(QStringLiteral("ITEM"))->setText(QStringLiteral("1"));
    made->addElementForKeyPath(QStringLiteral("ITEM"))->setText(QStringLiteral("2"));
    EXPECT_EQ(made->valueForKeyPath(QStringLiteral("ITEM[1]")), QStringLiteral("2"));
    // The first ITEM is copied and the copy goes after the others, so the texts now run 1, 2, 1. A
    // path without a match returns null and adds nothing.
    const XMLElementPtr copy = made->duplicateElementForKeyPath(QStringLiteral("ITEM"));
    ASSERT_TRUE(copy);
    EXPECT_EQ(made->valueForKeyPath(QStringLiteral("ITEM[2]")), QStringLiteral("1"));
    EXPECT_FALSE(made->duplicateElementForKeyPath(QStringLiteral("NONE")));

    // "cdata()" makes the element hold one character-data section, kept by later text.
    const XMLElementPtr raw =
        made->elementForKeyPath(QStringLiteral("RAW/cdata()"), nullptr, XMLKeyValueElement::PathMode::Create);
    // The text contains markup characters on purpose: in a character-data section they are written
    // as they stand, not escaped.
    raw->setText(QStringLiteral("<a&b>"));
    EXPECT_TRUE(raw->isCdata());
    EXPECT_EQ(made->data(), QByteArray("<R id=\"mine\"><A><B><C lang=\"en\">deep</C></B></A><ITEM>1</ITEM>"
                                       "<ITEM>2</ITEM><ITEM>1</ITEM><RAW><![CDATA[<a&b>]]></RAW></R>"));
    // A deep copy reads back alike and has no parent; the placeholder words are plain text.
    const XMLElementPtr tree = made->copyTree();
    EXPECT_FALSE(tree->parent());
    EXPECT_EQ(tree->data(), made->data());
    // The element layer has to carry such words unchanged through writing and parsing. Translating
    // them is left to the string mapping, as the F element in a later test shows.
    tree->setValueForKeyPath(QStringLiteral("AzXzAmPzXzB"), QStringLiteral("P"));
    EXPECT_EQ(XMLKeyValueElement::elementWithData(tree->data())->valueForKeyPath(QStringLiteral("P")),
              QStringLiteral("AzXzAmPzXzB"));

    // Each level is indented by four spaces. An element holding only text stays on one line, while
    // a character-data section gets a line of its own, which puts white space inside RAW that
    // data() does not have.
    EXPECT_EQ(made->formattedString(),
              QStringLiteral(
                  "<R id=\"mine\">\n    <A>\n        <B>\n            <C lang=\"en\">deep</C>\n        </B>"
                  "\n    </A>\n    <ITEM>1</ITEM>\n    <ITEM>2</ITEM>\n    <ITEM>1</ITEM>\n    "
                  "<RAW>\n        <![CDATA[<a&b>]]>\n    </RAW>\n</R>"));

    // Siblings in order: insert after, detach, prepend.
    const XMLElementPtr list = XMLKeyValueElement::elementWithData("<L><A/><C/></L>");
    // The list goes from A C to A B C, then Z A B C with the prepend, and ends as Z A B once C is
    // detached.
    list->firstChild()->insertSibling(XMLKeyValueElement::elementWithName(QStringLiteral("B")));
    list->prependChild(XMLKeyValueElement::elementWithName(QStringLiteral("Z")));
    list->childWithTag(QStringLiteral("C"))->detachFromParent();
    EXPECT_EQ(list->data(), QByteArray("<L><Z/><A/><B/></L>"));
}

// A document with numbers, dates, flags, a constant and a switch over two kinds of member.
struct Kind : KeyedObject<Kind> {
    static QString name() { return QStringLiteral("TestKind"); }
    static QString label() { return QStringLiteral("Kind"); }
    static const std::vector<KeyField<Kind>>& keyTable() {
        static const std::vector<KeyField<Kind>> keys{TextKey("text", &Kind::text)};
        return keys;
    }
    QString text;
};
// Has the same key and shape as the type above, so only className() can show which branch of a
// switch built an object.
struct OtherKind : KeyedObject<OtherKind> {
    static QString name() { return QStringLiteral("TestOtherKind"); }
    static QString label() { return QStringLiteral("Other"); }
    static const std::vector<KeyField<OtherKind>>& keyTable() {
        static const std::vector<KeyField<OtherKind>> keys{TextKey("text", &OtherKind::text)};
        return keys;
    }
    QString text;
};
struct Values : KeyedObject<Values> {
    static QString name() { return QStringLiteral("TestValues"); }
    static QString label() { return QStringLiteral("Values"); }
    static const std::vector<KeyField<Values>>& keyTable() {
        static const std::vector<KeyField<Values>> keys{
            ValueKey("count", &Values::count),   ValueKey("when", &Values::when),
            ValueKey("flag", &Values::flag),     TextKey("text", &Values::text),
            ListKey("kinds", &Values::kinds),    ListKey("maybe", &Values::maybe),
            ObjectKey("single", &Values::single)};
        return keys;
    }
    // A QVariant can be invalid, which lets a number that could not be read differ from zero.
    QVariant count, when, flag;
    QString text;
    // The members are held by their base type because one switch can put objects of different
    // classes in the same list.
    std::vector<XKMObjectPtr> kinds;
    // The optional keeps a list that was not set apart from one that is empty. Writing into a
    // template depends on this: the first leaves the prototype element alone, the second removes
    // it.
    std::optional<std::vector<std::shared_ptr<Line>>> maybe;
    XKMObjectPtr single;
};

// The constant has no objectPath, so it fills no key and matters only when writing. Both switches
// look at KINDS but know different members. The entry for "maybe" has to stay last, because the
// template checks pick it out with back().
const char* kValuesMapping = R"(<M>
  <Mapping type="object" class="TestValues" rootName="V">
    <Mapping type="number" xmlPath="N" objectPath="count" format="0.00"/>
    <Mapping type="date" xmlPath="D" objectPath="when" format="%Y%m%d"/>
    <Mapping type="string" xmlPath="F" objectPath="text"/>
    <Mapping type="constant" xmlPath="VERSION" default="2"/>
    <Mapping type="switch" xmlPath="KINDS" objectPath="kinds" isList="YES">
      <Mapping type="object" class="TestKind" xmlPath="STOCKINFO"><Mapping type="string" xmlPath="." objectPath="text"/></Mapping>
      <Mapping type="object" class="TestOtherKind" xmlPath="MFINFO"><Mapping type="string" xmlPath="." objectPath="text"/></Mapping>
    </Mapping>
    <Mapping type="switch" xmlPath="KINDS" objectPath="single">
      <Mapping type="object" class="TestOtherKind" xmlPath="MFINFO"><Mapping type="string" xmlPath="." objectPath="text"/></Mapping>
    </Mapping>
    <Mapping type="object" class="TestLine" xmlPath="L" objectPath="maybe" isList="YES">
      <Mapping type="string" xmlPath="." objectPath="text"/>
    </Mapping>
  </Mapping>
</M>)";

TEST(XKMMarshallerTest, ScalarKindsSwitchesAndBothDirections) {
    registerTestClasses();
    XKMRegisterClass(Values::name(), [] { return std::make_shared<Values>(); });
    XKMRegisterClass(Kind::name(), [] { return std::make_shared<Kind>(); });
    XKMRegisterClass(OtherKind::name(), [] { return std::make_shared<OtherKind>(); });
    const auto mapping =
        XKMMappingList::mappingListWithData(kValuesMapping)->mappingWithRootName(QStringLiteral("V"));
    ASSERT_TRUE(mapping);
    // The document has no VERSION, which shows that a constant need not be present on reading.
    // FOREIGN stands between the two known members to check that it neither ends the list nor
    // raises.
    const XMLElementPtr element = XMLKeyValueElement::elementWithData(
        "<V><N>12.5</N><D>20240229</D><F>AzXzAmPzXzB zXzQuOtzXzq</F><KINDS><STOCKINFO>s</STOCKINFO><FOREIGN/>"
        "<MFINFO>m</MFINFO></KINDS><L>1</L></V>");
    const auto values = std::dynamic_pointer_cast<Values>(XKMMarshaller::unmarshal(element, mapping));
    ASSERT_TRUE(values);
    EXPECT_EQ(values->count.toDouble(), 12.5);
    // A date without a time is read as midnight UTC, so the result does not depend on the time
    // zone of the machine. The leap day checks that a real calendar is used.
    EXPECT_EQ(values->when.toDateTime(), QDateTime(QDate(2024, 2, 29), QTime(0, 0), QTimeZone::utc()));
    // The first placeholder word is read as an ampersand and the second leaves nothing behind.
    EXPECT_EQ(values->text, QStringLiteral("A&B q"));
    // The switch list skips the foreign element; the single switch passes on to the first known one.
    ASSERT_EQ(values->kinds.size(), 2u);
    EXPECT_EQ(values->kinds[0]->className(), QStringLiteral("TestKind"));
    EXPECT_EQ(values->kinds[1]->className(), QStringLiteral("TestOtherKind"));
    ASSERT_TRUE(values->single);
    // This switch knows only MFINFO, so it passes over STOCKINFO and FOREIGN.
    EXPECT_EQ(values->single->className(), QStringLiteral("TestOtherKind"));

    // Scalar types on their own: booleans, bad numbers, and writing back.
    const XKMScalarMappingType boolean(XKMScalarMappingType::Kind::Boolean);
    EXPECT_TRUE(boolean.scalarValue(QStringLiteral("true")).toBool());
    // Case matters: "true" is accepted and "TRUE" is not, while a true value is written as "YES".
    EXPECT_FALSE(boolean.scalarValue(QStringLiteral("TRUE")).toBool());
    EXPECT_EQ(boolean.stringForValue(true), QStringLiteral("YES"));
    const XKMScalarMappingType number(XKMScalarMappingType::Kind::Number, QStringLiteral("0.00"));
    // One stray character makes the whole text invalid; the leading 12 is not used.
    EXPECT_FALSE(number.scalarValue(QStringLiteral("12x")).isValid());

    // Writing: a new element, and a template whose list prototype an empty list removes and a nil list keeps.
    const XKMMarshaller marshaller(mapping);
    const XMLElementPtr written = marshaller.marshal(values);
    ASSERT_TRUE(written);
    // The children follow the order of the mapping. The number takes its two decimals from the
    // format, the ampersand is escaped, and VERSION comes from the constant's default. The single
    // switch adds no second KINDS or MFINFO to what the list switch wrote.
    EXPECT_EQ(written->data(),
              QByteArray("<V><N>12.50</N><D>20240229</D><F>A&amp;B q</F><VERSION>2</VERSION><KINDS>"
                         "<STOCKINFO>s</STOCKINFO><MFINFO>m</MFINFO></KINDS><L>1</L></V>"));
    // Read back, the written element gives the same values.
    const auto again = std::dynamic_pointer_cast<Values>(XKMMarshaller::unmarshal(written, mapping));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->count, values->count);
    EXPECT_EQ(again->when, values->when);
    EXPECT_EQ(again->text, values->text);
    ASSERT_EQ(again->kinds.size(), 2u);
    // The two readings hold different objects, so their descriptions are compared rather than
    // their pointers.
    EXPECT_EQ(again->kinds[1]->description(), values->kinds[1]->description());
    EXPECT_EQ(again->single->description(), values->single->description());
    // Writing has to be stable: 12.50 is read as 12.5 and written as 12.50 again.
    EXPECT_EQ(XKMMarshaller(mapping).marshal(again)->data(), written->data());

    // One template serves all three calls below, so each relies on the calls before it having
    // worked on a copy. HEAD and TAIL show whether the position of the list is kept.
    const XMLElementPtr templ = XMLKeyValueElement::elementWithData("<V><HEAD/><L>prototype</L><TAIL/></V>");
    auto empty = std::make_shared<Values>();
    // This makes the list present but empty. Without it the object would be the nil case checked
    // next.
    empty->maybe.emplace();
    // A mapping with just the "maybe" entry keeps the other bindings from adding their own
    // elements, such as the constant's VERSION, to the output.
    const auto onlyList = XKMObjectMapping::mappingWithClass(Values::name(), {mapping->mappings().back()});
    EXPECT_EQ(XKMMarshaller::marshalIntoTemplate(empty, onlyList, templ)->data(),
              QByteArray("<V><HEAD/><TAIL/></V>"));
    auto nil = std::make_shared<Values>();
    EXPECT_EQ(XKMMarshaller::marshalIntoTemplate(nil, onlyList, templ)->data(),
              QByteArray("<V><HEAD/><L>prototype</L><TAIL/></V>"));
    auto two = std::make_shared<Values>();
    two->maybe.emplace();
    // The members take the place of the prototype between HEAD and TAIL, in list order, and its
    // text "prototype" is gone.
    for (const char* text : {"x", "y"}) {
        auto member = std::make_shared<Line>();
        member->text = QString::fromLatin1(text);
        two->maybe->push_back(member);
    }
    EXPECT_EQ(XKMMarshaller::marshalIntoTemplate(two, onlyList, templ)->data(),
              QByteArray("<V><HEAD/><L>x</L><L>y</L><TAIL/></V>"));
    // The template itself is untouched.
    EXPECT_EQ(templ->data(), QByteArray("<V><HEAD/><L>prototype</L><TAIL/></V>"));
}

TEST(XKMMarshallerTest, TheLaterOfTwoEqualRootNamesWins) {
    registerTestClasses();
    // Elements other than Mapping are passed over. The last entry has an unknown type and no
    // rootName, yet at this top level it does not stop the list from loading, unlike an unknown
    // type nested in an object entry.
    const auto list = XKMMappingList::mappingListWithData(R"(<M>
        <Mapping type="object" class="TestLine" rootName="R"/>
        <Other/>
        <Mapping type="object" class="TestDoc" rootName="R"/>
        <Mapping type="stringly" xmlPath="x" objectPath="y"/></M>)");
    ASSERT_TRUE(list->mappingWithRootName(QStringLiteral("R")));
    EXPECT_EQ(list->mappingWithRootName(QStringLiteral("R"))->className(), QStringLiteral("TestDoc"));
    // An unknown root name gives null, so callers have to check the result before using it.
    EXPECT_FALSE(list->mappingWithRootName(QStringLiteral("none")));
}

} // namespace
