/*
 * Checks how request XML finds account entries in a store, writes its values into them and reports
 * coded errors, using small XML strings parsed with libxml2. The fixture saves three accounts,
 * Top, Other and Child under Top, and the cases look them up or change them through one shared
 * context. A lookup returns live objects, so a change made through request elements is read back
 * from the fixture's own pointers. Element nodes belong to their parsed document, so each document
 * is kept in a local until the call using its nodes has returned. One case builds its own model
 * and store, because it needs a stored level for each entry.
 */
#include "sdk/TFXMLLookups.h"
#include "sdk/TFXMLRequestProcessor.h"
#include "sdk/TFXMLValues.h"

#include "core/base/MultiUserErrors.h"
#include "store/StoreFixture.h"

#include <gtest/gtest.h>

namespace {

// The bytes sit in a local because constData() points into them while libxml2 reads; the resulting
// tree has its own storage. XML_PARSE_NOBLANKS drops whitespace-only text nodes. Malformed text
// gives a null document, and the callers use the root without a check, so test strings must be
// well formed.
tfxml::DocPtr parse(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return tfxml::DocPtr(
        xmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, nullptr, XML_PARSE_NOBLANKS));
}

// The text of each leaf is the key that the request element at the same place writes to: Balance
// goes to endingBal, and IsActive goes straight to hidden. Both leaves of ParentRef name the
// relationship parentMO, so either one can set the parent.
const char* kTemplate = "<AccountModRq><AccountMod><Name>name</Name><ParentRef><ListID>parentMO</ListID>"
                        "<FullName>parentMO</FullName></ParentRef><Balance>endingBal</Balance>"
                        "<OpenDate>openDate</OpenDate><Kind>type</Kind><IsActive>hidden</IsActive>"
                        "</AccountMod></AccountModRq>";

class Lookups : public storetest::StoreTest {
protected:
    // The base class runs first because the context is built on its store. Putting Child under Top
    // gives it the full name Top:Child, which the lookup cases rely on. ASSERT_TRUE stops the
    // setup if the save fails.
    void SetUp() override {
        StoreTest::SetUp();
        context = std::make_unique<store::Context>(store);
        top = account(*context, 1, QStringLiteral("Top"));
        other = account(*context, 2, QStringLiteral("Other"));
        child = account(*context, 3, QStringLiteral("Child"));
        child->setToOne(u"parentMO", top);
        ASSERT_TRUE(context->save());
    }
    // Wraps the given elements in a request, takes the AccountMod element as the root's first
    // child and hands over its leaves with the template. It returns nullopt on success. It
    // bypasses processListModRequest, so no ListID or EditSequence is needed, and it saves
    // nothing.
    std::optional<TFXMLError> update(const store::ObjectPtr& object, const QString& mod) {
        const tfxml::DocPtr rq =
            parse(QStringLiteral("<AccountModRq><AccountMod>%1</AccountMod></AccountModRq>").arg(mod));
        const tfxml::DocPtr tmpl = parse(QString::fromLatin1(kTemplate));
        xmlNode* modElement = tfxml::childElements(xmlDocGetRootElement(rq.get())).front();
        return tfxml::updateWithValuesFromElements(*object, tfxml::leafElements(modElement), tmpl.get());
    }
    std::unique_ptr<store::Context> context;
    store::ObjectPtr top, other, child;
};

TEST_F(Lookups, FullNamesFindTheOneEntryOrTheOneOnThatPath) {
    // Returns paths instead of plain names, since two entries called Child can only be told apart
    // by their path. Sorting keeps the comparison independent of the order in which entries are
    // found.
    auto names = [&](const char* full) {
        QStringList out;
        for (const auto& o :
             tfxml::objectsForFullNames(*context, QStringLiteral("accounts"), {QString::fromLatin1(full)}))
            out << tfxml::pathName(*o);
        out.sort();
        return out;
    };
    // Only one entry is called Child at this point, so it is found although its real parent is Top
    // and not Other.
    EXPECT_EQ(names("Other:Child"), QStringList{QStringLiteral("Top:Child")});
    auto second = account(*context, 4, QStringLiteral("Child"));
    second->setToOne(u"parentMO", other);
    ASSERT_TRUE(context->save());
    // With two entries named Child, the last part no longer decides and the whole path must fit.
    // The same text that found Top:Child above now finds Other:Child.
    EXPECT_EQ(names("Other:Child"), QStringList{QStringLiteral("Other:Child")});
    EXPECT_EQ(names("Top:Child"), QStringList{QStringLiteral("Top:Child")});
    // Neither Child lies under Nowhere, so an ambiguous name without a fitting path finds nothing
    // instead of returning both.
    EXPECT_TRUE(names("Nowhere:Child").isEmpty());
    EXPECT_TRUE(names("").isEmpty());
}

TEST_F(Lookups, RefElementsTryListIDThenFullName) {
    const QString topID = tfxml::listID(top->objectId());
    // p999 belongs to no entry, so the search goes on to FullName: with Other it succeeds, with
    // Gone it fails and the error carries Gone, the value tried last. A valid ID followed by
    // further text is refused as a whole and reported unchanged, not cut down to its valid start.
    // An empty reference fails with no value to report.
    const struct {
        QString ref;
        store::ObjectPtr expected;
        std::optional<QString> errorValue;
    } cases[] = {
        {QStringLiteral("<R><ListID>%1</ListID></R>").arg(topID), top, std::nullopt},
        {QStringLiteral("<R><FullName>Top:Child</FullName></R>"), child, std::nullopt},
        {QStringLiteral("<R><ListID>p999</ListID><FullName>Other</FullName></R>"), other, std::nullopt},
        {QStringLiteral("<R><ListID>p999</ListID><FullName>Gone</FullName></R>"), nullptr,
         QStringLiteral("Gone")},
        {QStringLiteral("<R><ListID>%1 OR 1=1</ListID></R>").arg(topID), nullptr,
         topID + QStringLiteral(" OR 1=1")},
        {QStringLiteral("<R/>"), nullptr, std::nullopt},
    };
    for (const auto& c : cases) {
        const tfxml::DocPtr doc = parse(c.ref);
        TFXMLError error;
        const auto found = tfxml::objectForRefElement(xmlDocGetRootElement(doc.get()), *context,
                                                      QStringLiteral("accounts"), error);
        if (c.expected) {
            ASSERT_TRUE(found) << c.ref.toStdString();
            // Pointers are compared, not names: within one context the lookup must hand back the
            // very object the fixture holds.
            EXPECT_EQ(found->get(), c.expected.get()) << c.ref.toStdString();
        } else {
            EXPECT_FALSE(found) << c.ref.toStdString();
            EXPECT_EQ(error.code, kTFXMLObjectNotFound);
            EXPECT_EQ(error.fieldValue, c.errorValue) << c.ref.toStdString();
        }
    }
}

TEST_F(Lookups, LeavesConvertThroughTheTemplateOrFailWithTheirCode) {
    // A false result means no error. Unmapped has no counterpart in the template and is passed
    // over without failing the update.
    ASSERT_FALSE(update(
        other, QStringLiteral("<Name>Renamed</Name><Balance>12.5</Balance><OpenDate>2011-01-31</OpenDate>"
                              "<IsActive>yes</IsActive><Unmapped>x</Unmapped>")));
    EXPECT_EQ(other->value(u"name").toString(), QStringLiteral("Renamed"));
    // The decimal is 125 with one decimal place, that is 12.5, so the amount can be compared
    // exactly, without binary rounding.
    EXPECT_EQ(other->value(u"endingBal").value<store::Decimal>(), store::Decimal(125, 1));
    EXPECT_EQ(other->value(u"openDate").toDateTime().date(), QDate(2011, 1, 31));
    EXPECT_TRUE(other->value(u"hidden").toBool());

    const QString childID = tfxml::listID(child->objectId());
    // Each row must fail with its own code and name the leaf at fault, so a bad parent is reported
    // as FullName or ListID and not as ParentRef. 2011-02-30 is shaped like a date but is no
    // calendar day. Child already lies under Top, so making it Top's parent would close a loop.
    const struct {
        QString mod;
        long code;
        const char* fieldName;
    } failures[] = {
        {QStringLiteral("<Balance>abc</Balance>"), kTFXMLBadAmount, "Balance"},
        {QStringLiteral("<OpenDate>2011-02-30</OpenDate>"), kTFXMLBadDate, "OpenDate"},
        // A 16-bit attribute is no failure without an error.
        {QStringLiteral("<Kind>3</Kind>"), kTFXMLBadFieldRef, "Kind"},
        {QStringLiteral("<ParentRef><FullName>Nowhere</FullName></ParentRef>"), kTFXMLBadParentRef,
         "FullName"},
        // An entry under its own descendant.
        {QStringLiteral("<ParentRef><ListID>%1</ListID></ParentRef>").arg(childID), kTFXMLBadParentRef,
         "ListID"},
    };
    for (const auto& f : failures) {
        const std::optional<TFXMLError> error = update(top, f.mod);
        ASSERT_TRUE(error) << f.mod.toStdString();
        EXPECT_EQ(error->code, f.code) << f.mod.toStdString();
        EXPECT_EQ(error->fieldName, QString::fromLatin1(f.fieldName));
    }
    // Both refused parent changes must leave the relationship untouched: Top is still a root
    // entry.
    EXPECT_FALSE(top->toOne(u"parentMO"));
}

TEST_F(Lookups, AFullNameBesideAResolvedListIDIsIgnored) {
    const QString topID = tfxml::listID(top->objectId());
    // Nowhere on its own is a kTFXMLBadParentRef failure. Here the ListID has already settled the
    // parent, so the second leaf for the same relationship causes neither an error nor a change.
    EXPECT_FALSE(update(
        other,
        QStringLiteral("<ParentRef><ListID>%1</ListID><FullName>Nowhere</FullName></ParentRef>").arg(topID)));
    EXPECT_EQ(other->toOne(u"parentMO").get(), top.get());
}

TEST_F(Lookups, ModRequestsCheckListIDAndEditSequenceFirst) {
    const QString otherID = tfxml::listID(other->objectId());
    // The rows follow the order of the checks: ListID present, entry found, EditSequence present,
    // EditSequence current. A missing element is reported by its name with no value; an unknown ID
    // or a stale sequence is reported by its value with no name.
    const struct {
        QString mod;
        long code;
        std::optional<QString> name, value;
    } cases[] = {
        {QStringLiteral("<EditSequence>0</EditSequence>"), kTFXMLMissingElement, QStringLiteral("ListID"),
         std::nullopt},
        {QStringLiteral("<ListID>p12 OR 1=1</ListID><EditSequence>0</EditSequence>"), kTFXMLObjectNotFound,
         std::nullopt, QStringLiteral("p12 OR 1=1")},
        {QStringLiteral("<ListID>%1</ListID>").arg(otherID), kTFXMLMissingElement,
         QStringLiteral("EditSequence"), std::nullopt},
        {QStringLiteral("<ListID>%1</ListID><EditSequence>5</EditSequence><Name>X</Name>").arg(otherID),
         kTFXMLStaleEditSequence, std::nullopt, QStringLiteral("5")},
    };
    const tfxml::DocPtr tmpl = parse(QString::fromLatin1(kTemplate));
    for (const auto& c : cases) {
        const tfxml::DocPtr rq =
            parse(QStringLiteral("<AccountModRq><AccountMod>%1</AccountMod></AccountModRq>").arg(c.mod));
        store::ObjectPtr object;
        const auto error = tfxml::processListModRequest(xmlDocGetRootElement(rq.get()), tmpl.get(),
                                                        QStringLiteral("accounts"), *context, object);
        ASSERT_TRUE(error) << c.mod.toStdString();
        EXPECT_EQ(error->code, c.code);
        EXPECT_EQ(error->fieldName, c.name);
        EXPECT_EQ(error->fieldValue, c.value);
    }
    // The stale row also carried a Name of X, so the unchanged name shows that the sequence is
    // checked before any value is written.
    EXPECT_EQ(other->value(u"name").toString(), QStringLiteral("Other"));
    const tfxml::DocPtr rq = parse(
        QStringLiteral(
            "<AccountModRq><AccountMod><ListID>%1</ListID><EditSequence>0</EditSequence><Name>New</Name>"
            "</AccountMod></AccountModRq>")
            .arg(otherID));
    store::ObjectPtr object;
    // Sequence 0 is current for this entry, while 5 was stale above. On success the out parameter
    // holds the modified entry, the same instance as the fixture's.
    EXPECT_FALSE(tfxml::processListModRequest(xmlDocGetRootElement(rq.get()), tmpl.get(),
                                              QStringLiteral("accounts"), *context, object));
    EXPECT_EQ(object.get(), other.get());
    EXPECT_EQ(other->value(u"name").toString(), QStringLiteral("New"));
}

TEST_F(Lookups, QueryFiltersMatchNamesLiterally) {
    // The name holds both % and *, characters that pattern matching commonly treats as wildcards.
    // Hiding Child leaves three active entries and one inactive one for the status filters.
    auto odd = account(*context, 5, QStringLiteral("50% *Off*"));
    child->setValue(u"hidden", true);
    ASSERT_TRUE(context->save());
    // A query is answered in one of two ways: named entries arrive ready in query.objects,
    // anything else arrives as a predicate that the caller must fetch with. Both paths end in
    // sorted names.
    const auto run = [&](const QString& filters) {
        const tfxml::DocPtr rq = parse(QStringLiteral("<AccountQueryRq>%1</AccountQueryRq>").arg(filters));
        tfxml::ListQuery query;
        // EXPECT is used because a fatal ASSERT needs a function returning void, and this lambda
        // returns a list.
        EXPECT_FALSE(tfxml::processListQueryRequest(xmlDocGetRootElement(rq.get()),
                                                    QStringLiteral("accounts"), *context, query));
        const std::vector<store::ObjectPtr> found =
            query.named ? query.objects
                        : context->fetch(store::FetchRequest(QStringLiteral("accounts"), query.predicate));
        QStringList names;
        for (const auto& o : found)
            names << o->value(u"name").toString();
        names.sort();
        return names;
    };
    const auto filter = [](const char* how, const char* name) {
        // Both values go into one arg() call, which fills the places in a single pass. Chained
        // calls would search the text already inserted, and the names used here contain percent
        // signs.
        return QStringLiteral("<NameFilter><MatchCriterion>%1</MatchCriterion><Name>%2</Name></NameFilter>")
            .arg(QString::fromLatin1(how), QString::fromLatin1(name));
    };
    // Without a status filter hidden entries are left out, so Child is missing here.
    EXPECT_EQ(run(QString()),
              (QStringList{QStringLiteral("50% *Off*"), QStringLiteral("Other"), QStringLiteral("Top")}));
    EXPECT_EQ(run(QStringLiteral("<ActiveStatus>InactiveOnly</ActiveStatus>")),
              QStringList{QStringLiteral("Child")});
    EXPECT_EQ(run(QStringLiteral("<ActiveStatus>All</ActiveStatus>")).size(), 4);
    EXPECT_EQ(run(filter("StartsWith", "T")), QStringList{QStringLiteral("Top")});
    EXPECT_EQ(run(filter("Contains", "% *")), QStringList{QStringLiteral("50% *Off*")});
    // Read as a wildcard, * would match all three active entries; taken literally it occurs in one
    // name.
    EXPECT_TRUE(run(filter("Contains", "*")).size() == 1);
    EXPECT_TRUE(run(filter("StartsWith", "%")).isEmpty());
    EXPECT_EQ(run(filter("EndsWith", "her")), QStringList{QStringLiteral("Other")});
    // Named entries are the answer; the other filters do not apply to them.
    EXPECT_EQ(run(QStringLiteral("<FullName>Top:Child</FullName><ActiveStatus>ActiveOnly</ActiveStatus>")),
              QStringList{QStringLiteral("Child")});
    (void)odd;
}

TEST_F(Lookups, StoreErrorsMapToTheirCodes) {
    // The value is set in memory without a save, which is enough because the mapping reads it from
    // the object passed in the error's info.
    top->setValue(u"number", QStringLiteral("1010"));
    const QVariantMap info{{store::kValidationObjectKey, QVariant::fromValue(top)}};
    // The same object accompanies each error, and the code picks what is reported from it: 2 gives
    // the name, 13 the number, 4 the list ID, and 7 nothing. Code 19 comes from the SQLite domain
    // and becomes a general internal error without a value.
    const struct {
        QString domain;
        int code;
        long mapped;
        std::optional<QString> value;
    } cases[] = {
        {VeravorAvidaMultiUserErrorDomain, 2, kTFXMLNameInUse, QStringLiteral("Top")},
        {VeravorAvidaMultiUserErrorDomain, 13, kTFXMLNameInUse, QStringLiteral("1010")},
        {VeravorAvidaMultiUserErrorDomain, 4, kTFXMLInUse, tfxml::listID(top->objectId())},
        {VeravorAvidaMultiUserErrorDomain, 7, kTFXMLStaleEditSequence, std::nullopt},
        {store::kSQLiteErrorDomain, 19, kTFXMLInternalError, std::nullopt},
    };
    for (const auto& c : cases) {
        const TFXMLError e = mappedTFXMLError(store::Error(c.domain, c.code, info));
        EXPECT_EQ(e.code, c.mapped) << c.code;
        EXPECT_EQ(e.fieldValue, c.value) << c.code;
    }
}

// Entries with levels, as the company file's lists keep them.
TEST(LookupsLevels, AMoveTwoLevelsDeeperShiftsEveryDescendantByTwo) {
    store::Error e;
    auto model = store::Model::parse(QStringLiteral(R"(
model LevelModel
entity accounts TestAccntMO edlistType=1 maxRecNum=14500
    recNum      int32   required default=0
    name        string
    hidden      bool    default=0
    subLevel    int16   default=0
    parentMO    -> accounts inverse=children
    children    ->> accounts inverse=parentMO rule=deny
end
)"),
                                     {}, &e);
    ASSERT_TRUE(model) << e.description().toStdString();
    model->applyDefaultsShim();
    // Locals are destroyed in reverse order, so the directory, declared before the store and the
    // context, outlives both.
    QTemporaryDir dir;
    auto s = store::Store::open(dir.filePath(QStringLiteral("levels.tf")), model, {}, &e);
    ASSERT_TRUE(s) << e.description().toStdString();
    store::Context c(s);
    // A child takes its parent's level plus one and a root keeps the default 0, so a parent must
    // be created before its children.
    const auto entry = [&](const char* name, const store::ObjectPtr& parent) {
        auto o = c.insert(QStringLiteral("accounts"));
        o->setValue(u"name", QString::fromLatin1(name));
        if (parent) {
            o->setToOne(u"parentMO", parent);
            o->setValue(u"subLevel", parent->value(u"subLevel").toInt() + 1);
        }
        return o;
    };
    // Declarators in one statement are initialised from left to right, so each parent exists when
    // the next entry needs it. The levels are A 0, B 1, C 2 and M 0, N 1, O 2.
    auto a = entry("A", nullptr), b = entry("B", a), target = entry("C", b);
    auto moved = entry("M", nullptr), child = entry("N", moved), grandchild = entry("O", child);
    ASSERT_TRUE(c.save());
    const tfxml::DocPtr rq =
        parse(QStringLiteral("<AccountModRq><AccountMod><ParentRef><FullName>A:B:C</FullName>"
                             "</ParentRef></AccountMod></AccountModRq>"));
    const tfxml::DocPtr tmpl = parse(QString::fromLatin1(kTemplate));
    xmlNode* mod = tfxml::childElements(xmlDocGetRootElement(rq.get())).front();
    ASSERT_FALSE(tfxml::updateWithValuesFromElements(*moved, tfxml::leafElements(mod), tmpl.get()));
    // M moves under C, which is at level 2, and so goes from 0 to 3. N and O shift by the same
    // three levels, from 1 to 4 and from 2 to 5, while C keeps its own level.
    EXPECT_EQ(moved->value(u"subLevel").toInt(), 3);
    EXPECT_EQ(child->value(u"subLevel").toInt(), 4);
    EXPECT_EQ(grandchild->value(u"subLevel").toInt(), 5);
    EXPECT_EQ(target->value(u"subLevel").toInt(), 2);
}

TEST_F(Lookups, ActiveStateSpreadsToTheSubtree) {
    // This template uses the key isActive_tfxml where the other one writes to hidden directly. The
    // value is therefore inverted, false making the entry hidden, and it also reaches the entries
    // below.
    const tfxml::DocPtr tmpl =
        parse(QStringLiteral("<AccountModRq><AccountMod><IsActive>isActive_tfxml</IsActive>"
                             "</AccountMod></AccountModRq>"));
    const tfxml::DocPtr rq = parse(
        QStringLiteral("<AccountModRq><AccountMod><IsActive>false</IsActive></AccountMod></AccountModRq>"));
    xmlNode* mod = tfxml::childElements(xmlDocGetRootElement(rq.get())).front();
    ASSERT_FALSE(tfxml::updateWithValuesFromElements(*top, tfxml::leafElements(mod), tmpl.get()));
    EXPECT_TRUE(top->value(u"hidden").toBool());
    EXPECT_TRUE(child->value(u"hidden").toBool());
    // Other is not below Top, so the change must not reach it.
    EXPECT_FALSE(other->value(u"hidden").toBool());
}

} // namespace
