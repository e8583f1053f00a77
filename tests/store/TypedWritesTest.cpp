// The typed setters write a changed value themselves; handed to setValue instead they must leave the
// object, its changes and its notices exactly as they do: every kind of value, on a new object, on a
// fetched row (as fetched, changed beside it, deleted, gone).

#include "store/Context.h"
#include "store/Model.h"
#include "store/Store.h"

#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>

using namespace store;

namespace {

// Runs a table of typed writes against a small in-memory model and compares two paths through the
// same setters, chosen by the static switch Object::setWritesDirect. For each case and object
// state, run() prepares a fresh object, performs one write and condenses what can be observed
// afterwards into an Outcome of strings and flags. The test takes one Outcome with the switch on
// and one with it off, and requires them to be equal. For new objects it also checks the direct
// Outcome against the result the table expects. The switch outlives a test, so the fixture turns
// it back on at the end.
const char* kModel = R"(
model TypedWrites
entity things
    i16     int16
    i32     int32
    i64     int64
    flag    bool
    dbl     double
    flt     float
    dec     decimal
    text    string
    when    date
    bin     binary
    blob    blob
    note    string transient
    req     int32 required default=7
end
)";

// A value with its type, exact to the bit for doubles and to the zone for dates.
QString describe(const QVariant& v) {
    // An invalid variant must read differently from a typed null, which the next line marks with
    // its type name and "(null)".
    if (!v.isValid())
        return QStringLiteral("none");
    // The type name leads, so an int 1 and a qlonglong 1 give "int:1" and "qlonglong:1" and do not
    // pass for equal.
    QString out = QString::fromLatin1(v.metaType().name()) + QLatin1String(v.isNull() ? "(null):" : ":");
    // The bit pattern keeps -0.0 (8000000000000000) apart from 0.0 (0), and lets a NaN match
    // itself, which comparing doubles would not.
    if (v.typeId() == QMetaType::Double)
        return out + QString::number(std::bit_cast<quint64>(v.toDouble()), 16);
    // Two dates for one instant stay distinct here: noon UTC ends in "Z/1/0", while 14:00 two
    // hours ahead ends in "+02:00/2/7200".
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime d = v.toDateTime();
        return out + d.toString(Qt::ISODateWithMs) + u'/' + QString::number(int(d.timeSpec())) + u'/' +
               QString::number(d.offsetFromUtc());
    }
    // Decimal and Blob are custom metatypes with no QMetaType enumerator, so their ids come from
    // qMetaTypeId. Left to the final toString() without a registered converter, different values
    // would all read as empty.
    if (v.typeId() == qMetaTypeId<Decimal>())
        return out + v.value<Decimal>().toString();
    if (v.typeId() == qMetaTypeId<Blob>())
        return out + QString::fromLatin1(v.value<Blob>().encoded().toHex());
    if (v.typeId() == QMetaType::QByteArray)
        return out + QString::fromLatin1(v.toByteArray().toHex());
    return out + v.toString();
}

// QVariantMap iterates in key order, so the order in which attributes were changed cannot make two
// descriptions differ.
QString describe(const QVariantMap& m) {
    QStringList out;
    for (auto it = m.begin(); it != m.end(); ++it)
        out << it.key() + u'=' + describe(it.value());
    return out.join(u';');
}

using Write = std::function<bool(Object&, int)>;
// The value stays 64 bits wide up to the setter, so 40000 reaches an int16 attribute uncut and the
// refusal is the setter's own.
Write integer(int64_t v) {
    return [v](Object& o, int p) { return o.setIntValue(p, v); };
}
Write flag(bool v) {
    return [v](Object& o, int p) { return o.setFlagValue(p, v); };
}
// The string is captured by value because the write runs long after this returns, and several
// times: twice for each state.
Write text(const QString& s) {
    return [s](Object& o, int p) { return o.setTextValue(p, s); };
}
// The value is parsed once, when the table is built, so both paths get the same Decimal. The word
// "nan" selects Decimal::nan() instead of being parsed.
Write decimal(const char* d) {
    const Decimal x =
        QByteArrayView(d) == "nan" ? Decimal::nan() : Decimal::fromString(QString::fromLatin1(d));
    return [x](Object& o, int p) { return o.setDecimalValue(p, x); };
}
Write date(const QDateTime& d) {
    return [d](Object& o, int p) { return o.setDateValue(p, d); };
}

// Makes the value held beforehand, where decimal() makes the write. The two read "nan" alike so
// that a NaN can be written over a NaN.
QVariant dec(const char* d) {
    return QVariant::fromValue(QByteArrayView(d) == "nan" ? Decimal::nan()
                                                          : Decimal::fromString(QString::fromLatin1(d)));
}

// Keeps means the setter returns true without a notice, Changes that it returns true with one,
// Refused that it returns false without one.
enum class Result { Keeps, Changes, Refused };

struct Case {
    const char* name;
    // A property name from kModel; run() turns it into the index the setters take.
    const char* key;
    QVariant initial; // set with setValue first; none leaves the attribute unset
    Write write;
    Result onNew; // what the write does to a new object
};

// Failure traces print these as numbers, from 0 for New to 4 for Gone, so reordering them changes
// what a trace means.
enum class State { New, Fetched, ChangedBeside, Deleted, Gone };

// Holds no object id: each run makes its own object, so ids would differ between two runs that
// otherwise agree.
struct Outcome {
    bool ok = false;
    QString held, changed, committed;
    QStringList changedKeys, notices;
    bool updated = false;
    // The defaulted comparison covers every member, so a field added here is compared at once; it
    // must also be added to the printer below to show up in a failure.
    bool operator==(const Outcome&) const = default;
};

// GoogleTest finds this through the argument's namespace and uses it to print both sides of a
// failed comparison.
std::ostream& operator<<(std::ostream& os, const Outcome& o) {
    return os << (o.ok ? "ok" : "refused") << " held=" << o.held.toStdString()
              << " changed=" << o.changed.toStdString() << " committed=" << o.committed.toStdString()
              << " keys=" << o.changedKeys.join(u',').toStdString()
              << " notices=" << o.notices.join(u',').toStdString() << " updated=" << o.updated;
}

class TypedWritesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        Error e;
        model = Model::parse(QString::fromUtf8(kModel), {}, &e);
        ASSERT_TRUE(model) << e.description().toStdString();
        model->applyDefaultsShim();
        store = Store::open(dir.filePath(QStringLiteral("things.tf")), model, {}, &e);
        ASSERT_TRUE(store) << e.description().toStdString();
    }
    // The last run of each pair leaves the switch off, and being static it would carry over into
    // later tests in the same process.
    void TearDown() override { Object::setWritesDirect(true); }

    // A saved row holding `initial` at `key` (or nothing there).
    ObjectId savedRow(const QString& key, const QVariant& initial) {
        // A context of its own, gone on return: the caller gets only the id and must fetch the row
        // into its own context.
        Context w(store);
        ObjectPtr o = w.insert(QStringLiteral("things"));
        if (initial.isValid()) {
            EXPECT_TRUE(o->setValue(key, initial));
        }
        EXPECT_TRUE(w.save());
        return o->objectId();
    }

    // The switch is set before anything else, so the initial setValue calls run under the same
    // setting as the write being tested.
    Outcome run(const Case& c, State state, bool direct) {
        Object::setWritesDirect(direct);
        const QString key = QString::fromLatin1(c.key);
        Context ctx(store);
        ObjectPtr o;
        if (state == State::New) {
            o = ctx.insert(QStringLiteral("things"));
            if (c.initial.isValid()) {
                EXPECT_TRUE(o->setValue(key, c.initial));
            }
        } else if (state == State::ChangedBeside) {
            // The row is saved without the initial value, which is then set as an unsaved change.
            // Held and committed values therefore differ before the write; a case with no initial
            // value has no pending change here.
            o = ctx.objectWithId(savedRow(key, QVariant()));
            EXPECT_TRUE(o->fireFault());
            if (c.initial.isValid()) {
                EXPECT_TRUE(o->setValue(key, c.initial));
            }
        } else if (state == State::Gone) {
            // Another context deletes the row before this one asks for it, and no fault is fired
            // first, so the write itself is what meets the missing row.
            const ObjectId id = savedRow(key, c.initial);
            Context d(store);
            d.deleteObject(d.objectWithId(id));
            EXPECT_TRUE(d.save());
            o = ctx.objectWithId(id);
        } else {
            o = ctx.objectWithId(savedRow(key, c.initial));
            EXPECT_TRUE(o->fireFault());
            // Without this check a row held in some other form would let the case pass without
            // touching the packed path.
            EXPECT_TRUE(o->packedRow()); // the typed reads read the row itself
            if (state == State::Deleted)
                ctx.deleteObject(o);
        }
        Outcome out;
        // Connected only after the setup, so notices from setting the initial value are not
        // counted, and disconnected before the reads below. The lambda holds a reference to the
        // local Outcome and must not outlive it.
        const QMetaObject::Connection noticed =
            QObject::connect(&ctx, &Context::objectValueChanged,
                             [&out](const ObjectId&, const QString& k) { out.notices << k; });
        out.ok = c.write(*o, o->entity().propertyIndex(key));
        QObject::disconnect(noticed);
        out.held = describe(o->value(key));
        // The whole change map is taken, not just the written key, so a write that disturbed
        // another attribute would show.
        out.changed = describe(o->changedValues());
        out.committed = describe(o->committedValues({key}));
        out.changedKeys = o->changedKeys();
        out.updated = o->isUpdated();
        return out;
    }

    // Declared first and so destroyed last: the fixture lets go of its store before the directory
    // is removed.
    QTemporaryDir dir;
    std::shared_ptr<Model> model;
    std::shared_ptr<Store> store;
};

TEST_F(TypedWritesTest, ATypedWriteLeavesTheObjectAsSetValueDoes) {
    using R = Result;
    const QDateTime noon(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC);
    // The same instant as noon, since 14:00 less 7200 seconds is 12:00 UTC; writing it over noon
    // is expected to change nothing.
    const QDateTime noonAhead(QDate(2024, 3, 1), QTime(14, 0), Qt::OffsetFromUTC, 7200);
    const QDateTime local(QDate(2024, 3, 1), QTime(12, 0, 0, 250), Qt::LocalTime);
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min(), kMax = std::numeric_limits<int64_t>::max();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each row gives a label, the attribute, the value held before, the write and the expected
    // result on a new object. Equality is expected by meaning, not by form: 1.50 over 1.5 keeps,
    // and so does true over an int32 of 2, while false over 2 changes it. Integers out of range
    // are refused, as 3000000000 is for an int32, whose highest value is 2147483647.
    const std::vector<Case> cases = {
        {"int over none", "i16", {}, integer(5), R::Changes},
        {"equal int", "i16", 5, integer(5), R::Keeps},
        {"int16 lowest", "i16", 5, integer(-32768), R::Changes},
        {"0 over none", "i16", {}, integer(0), R::Keeps},
        {"past int16", "i16", 5, integer(40000), R::Refused},
        {"true into int16 0", "i16", 0, flag(true), R::Changes},
        {"true over 1", "i32", 1, flag(true), R::Keeps},
        {"true over 2", "i32", 2, flag(true), R::Keeps},
        {"false over 2", "i32", 2, flag(false), R::Changes},
        {"past int32", "i32", 1, integer(3000000000LL), R::Refused},
        {"whole decimal into int32", "i32", 1, decimal("3"), R::Changes},
        {"fraction into int32", "i32", 1, decimal("1.5"), R::Refused},
        {"text into int32", "i32", 1, text(QStringLiteral("1")), R::Refused},
        {"int64 lowest", "i64", {}, integer(kMin), R::Changes},
        {"int64 highest kept", "i64", QVariant::fromValue(qlonglong(kMax)), integer(kMax), R::Keeps},
        {"false over none", "flag", {}, flag(false), R::Keeps},
        {"true over none", "flag", {}, flag(true), R::Changes},
        {"2 over true", "flag", true, integer(2), R::Keeps},
        {"0 over true", "flag", true, integer(0), R::Changes},
        {"-1 over false", "flag", false, integer(-1), R::Changes},
        {"int over equal double", "dbl", 3.0, integer(3), R::Keeps},
        {"0 over -0.0", "dbl", -0.0, integer(0), R::Keeps},
        {"int over NaN", "dbl", nan, integer(1), R::Keeps},
        {"flag into float", "flt", {}, flag(true), R::Changes},
        {"decimal over none", "dec", {}, decimal("-0.00"), R::Changes},
        {"decimal at another scale", "dec", dec("1.5"), decimal("1.50"), R::Keeps},
        {"other decimal", "dec", dec("1.5"), decimal("1.51"), R::Changes},
        {"NaN over NaN", "dec", dec("nan"), decimal("nan"), R::Keeps},
        {"NaN over a number", "dec", dec("1"), decimal("nan"), R::Changes},
        {"number over NaN", "dec", dec("nan"), decimal("0"), R::Changes},
        {"int into decimal", "dec", dec("2"), integer(2), R::Keeps},
        {"text into decimal", "dec", {}, text(QStringLiteral("2.50")), R::Changes},
        {"text over none", "text", {}, text(QStringLiteral("a")), R::Changes},
        {"equal accented text", "text", QStringLiteral("Zürich ø"), text(QStringLiteral("Zürich ø")),
         R::Keeps},
        {"accent differs", "text", QStringLiteral("Zurich"), text(QStringLiteral("Zürich")), R::Changes},
        {"empty over the default", "text", {}, text(QStringLiteral("")), R::Keeps},
        {"empty over empty", "text", QStringLiteral(""), text(QStringLiteral("")), R::Keeps},
        {"null text over text", "text", QStringLiteral("a"), text(QString()), R::Changes},
        {"int into text", "text", {}, integer(1), R::Refused},
        {"date over none", "when", {}, date(noon), R::Changes},
        {"same instant elsewhere", "when", noon, date(noonAhead), R::Keeps},
        {"a millisecond later", "when", noon, date(noon.addMSecs(1)), R::Changes},
        {"local date", "when", {}, date(local), R::Changes},
        {"date in the UTC zone", "when", noon,
         date(QDateTime(QDate(2024, 3, 2), QTime(0, 0), QTimeZone::utc())), R::Changes},
        {"no date over a date", "when", noon, date(QDateTime()), R::Changes},
        {"text into date", "when", noon, text(QStringLiteral("2024-03-01")), R::Refused},
        {"transient text", "note", {}, text(QStringLiteral("x")), R::Changes},
        {"text into binary", "bin", {}, text(QStringLiteral("x")), R::Refused},
        {"int into blob", "blob", {}, integer(1), R::Refused},
        {"default kept", "req", {}, integer(7), R::Keeps},
        {"default changed", "req", {}, integer(8), R::Changes},
    };
    for (const Case& c : cases) {
        for (State state : {State::New, State::Fetched, State::ChangedBeside, State::Deleted, State::Gone}) {
            SCOPED_TRACE(std::string(c.name) + " / state " + std::to_string(int(state)));
            const Outcome direct = run(c, state, true);
            // This comparison is the only check on the write in the four states other than New,
            // since onNew speaks for new objects alone.
            EXPECT_EQ(direct, run(c, state, false));
            if (state != State::New)
                continue;
            EXPECT_EQ(direct.ok, c.onNew != Result::Refused) << direct;
            // A refused write must be as silent as a kept one. Only the presence of a notice is
            // checked here; how many there are and which keys they name is covered by the
            // comparison above.
            EXPECT_EQ(direct.notices.isEmpty(), c.onNew != Result::Changes) << direct;
        }
    }
}

} // namespace
