// Fetched objects keep their rows compact until they change: every value must read as a full read of
// the row gives it (the dictionaries' read is that reference), through changes, rollbacks, refreshes
// and saves of other contexts.

#include "StoreFixture.h"

#include "store/FetchedRow.h"

#include <sqlite3.h>

#include <cstring>
#include <limits>

using namespace store;
using storetest::StoreTest;

namespace {

// A value to write into a column with plain SQL, of any storage class.
struct Raw {
    // The kind decides which field counts: i for Int, r for Real, and t for both Text and Bytes.
    // The other fields keep their defaults and are not read by bindRaw.
    enum Kind { Null, Int, Real, Text, Bytes } kind = Null;
    qint64 i = 0;
    double r = 0;
    QByteArray t;
};
Raw null() {
    return Raw{};
}
Raw integer(qint64 v) {
    Raw x;
    x.kind = Raw::Int;
    x.i = v;
    return x;
}
Raw real(double v) {
    Raw x;
    x.kind = Raw::Real;
    x.r = v;
    return x;
}
Raw text(const QByteArray& v) {
    Raw x;
    x.kind = Raw::Text;
    x.t = v;
    return x;
}
Raw text(const char* v) {
    return text(QByteArray(v));
}
Raw bytes(const QByteArray& v) {
    Raw x;
    x.kind = Raw::Bytes;
    x.t = v;
    return x;
}

void bindRaw(sqlite3_stmt* s, int i, const Raw& v) {
    switch (v.kind) {
    case Raw::Null:
        sqlite3_bind_null(s, i);
        break;
    case Raw::Int:
        sqlite3_bind_int64(s, i, v.i);
        break;
    case Raw::Real:
        sqlite3_bind_double(s, i, v.r);
        break;
    case Raw::Text:
        // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the binding does not
        // depend on how long v lives. The explicit size keeps zero bytes inside the value.
        sqlite3_bind_text(s, i, v.t.constData(), int(v.t.size()), SQLITE_TRANSIENT);
        break;
    case Raw::Bytes:
        // An empty QByteArray still gives a non-null pointer, so bytes(QByteArray()) is stored as
        // a blob of length zero and not as NULL.
        sqlite3_bind_blob(s, i, v.t.constData(), int(v.t.size()), SQLITE_TRANSIENT);
        break;
    }
}

// Writes rows into a table; each column cycles through its own cases, so that every case meets others.
void writeRows(sqlite3* db, const EntityDesc& e,
               const std::vector<std::pair<QByteArray, std::vector<Raw>>>& columns, int firstPk) {
    // The longest case list sets the number of rows, and shorter lists start over by the
    // remainder. With 22 amounts and 17 record numbers, row index 17 takes amount case 17 and
    // record number case 0. The ASSERT macros return from the function on failure, which is why it
    // gives back void.
    size_t rows = 0;
    QByteArray names = "Z_PK, Z_ENT, Z_OPT", marks = "?, ?, ?";
    for (const auto& [name, cases] : columns) {
        rows = std::max(rows, cases.size());
        names += ", " + name;
        marks += ", ?";
    }
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO " + e.table + " (" + names + ") VALUES (" + marks + ")", -1,
                                 &s, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    for (size_t r = 0; r < rows; ++r) {
        // Keys run on from firstPk without gaps, so with firstPk 1 the row for case r has key r +
        // 1. Parameters count from 1, and the first three belong to the fixed columns.
        sqlite3_bind_int64(s, 1, firstPk + qint64(r));
        sqlite3_bind_int(s, 2, e.number);
        sqlite3_bind_int(s, 3, 1);
        int i = 4;
        for (const auto& col : columns)
            bindRaw(s, i++, col.second[r % col.second.size()]);
        ASSERT_EQ(sqlite3_step(s), SQLITE_DONE) << sqlite3_errmsg(db);
        // A stepped statement has to be reset before it can be bound again. Old bindings survive
        // the reset, but the next row overwrites all of them.
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
}

// Whether two reads of a value agree in kind and in every detail a caller can see.
::testing::AssertionResult sameValue(const QVariant& a, const QVariant& b) {
    auto fail = [&] {
        // Cut to 40 characters so that a mismatch in the 70000-character memo doesn't flood the
        // output.
        return ::testing::AssertionFailure()
               << a.typeName() << " " << a.toString().left(40).toStdString() << " vs " << b.typeName() << " "
               << b.toString().left(40).toStdString();
    };
    // Validity and type come first, because the branches below read both sides as the type of a.
    if (a.isValid() != b.isValid() || a.typeId() != b.typeId())
        return fail();
    if (!a.isValid())
        return ::testing::AssertionSuccess();
    const int t = a.typeId();
    bool same;
    if (t == qMetaTypeId<Decimal>()) {
        // The text form compares the scale too, so 10.50 and 10.5 differ, and it lets a NaN amount
        // match another NaN.
        same = a.value<Decimal>().toString() == b.value<Decimal>().toString();
    } else if (t == qMetaTypeId<Blob>()) {
        // Compared by content and byte order. Blob's own equality tells separate value objects
        // apart even for the same bytes, as the merge test below relies on, and two reads may give
        // separate objects.
        const Blob x = a.value<Blob>(), y = b.value<Blob>();
        same = x.isNull() == y.isNull() && x.data() == y.data() && x.byteOrder() == y.byteOrder();
    } else if (t == qMetaTypeId<ObjectId>()) {
        same = a.value<ObjectId>() == b.value<ObjectId>();
    } else if (t == QMetaType::QString) {
        // QString treats a null and an empty string as equal, so nullness is compared on its own.
        // The byte array branch does this for the same reason.
        same = a.toString().isNull() == b.toString().isNull() && a.toString() == b.toString();
    } else if (t == QMetaType::QByteArray) {
        same = a.toByteArray().isNull() == b.toByteArray().isNull() && a.toByteArray() == b.toByteArray();
    } else if (t == QMetaType::Double) {
        const double x = a.toDouble(), y = b.toDouble();
        // Comparing the bits tells -0.0 from 0.0, which == would not, and accepts two NaN values
        // with the same bits.
        same = std::memcmp(&x, &y, sizeof x) == 0;
    } else {
        same = a == b;
    }
    return same ? ::testing::AssertionSuccess() : fail();
}

// The typed read of the same columns answers, value by value, what the dictionaries answer.
void expectTypedRowsAsDictionaries(Context& c, const FetchRequest& dict) {
    const EntityDesc& e = *c.model().entity(dict.entity);
    // Rows are matched by position, so both reads use the same request and have to deliver the
    // same order.
    const QList<QVariantMap> rows = c.fetchDictionaries(dict);
    qsizetype r = 0;
    Error error;
    ASSERT_TRUE(fetchRows(
        c, dict,
        [&](const FetchedRow& row) {
            // A failed assertion leaves just this callback, not the fetch. It keeps the index
            // below in range if the typed read delivers more rows than the dictionaries did.
            ASSERT_LT(r, rows.size());
            for (qsizetype col = 0; col < dict.propertiesToFetch.size(); ++col) {
                const QString& name = dict.propertiesToFetch[col];
                const QVariant v = rows[r].value(name);
                const int i = int(col);
                const auto where = [&] { return "row " + std::to_string(r) + " " + name.toStdString(); };
                EXPECT_TRUE(sameValue(row.value(i), v)) << where();
                EXPECT_EQ(row.isNull(i), !v.isValid()) << where();
                // objectID is not a property of the entity, so it has no index to look up. It
                // shares the branch of the to-one columns, where integer() answers the key of the
                // id. For an empty to-one the typed read must give a default ObjectId, as the
                // invalid variant does.
                const PropertyDesc* p =
                    name == u"objectID" ? nullptr : &e.properties[size_t(e.propertyIndex(name))];
                if (!p || p->isToOne()) {
                    EXPECT_EQ(row.objectId(i), v.value<ObjectId>()) << where();
                    EXPECT_EQ(row.integer(i), v.value<ObjectId>().pk) << where();
                    continue;
                }
                switch (p->type) {
                case AttrType::Int16:
                case AttrType::Int32:
                case AttrType::Int64:
                case AttrType::Bool:
                    // toLongLong() of an invalid variant is 0, so a null column must read as 0
                    // here; isNull() above tells it from a stored 0.
                    EXPECT_EQ(row.integer(i), v.toLongLong()) << where();
                    break;
                case AttrType::Decimal:
                    // The typed read gives NaN for a null amount, while value() gives an invalid
                    // variant. isNull() is what tells the null from a stored NaN.
                    EXPECT_EQ(row.decimal(i).toString(),
                              v.isValid() ? v.value<Decimal>().toString() : QStringLiteral("NaN"))
                        << where();
                    break;
                case AttrType::Date:
                    // real() gives the stored seconds, which need converting before the
                    // comparison. For a null date just the checks of value() and isNull() above
                    // apply.
                    if (v.isValid()) {
                        EXPECT_EQ(dates::fromStoreSeconds(row.real(i)), v.toDateTime()) << where();
                    }
                    break;
                case AttrType::String:
                    EXPECT_EQ(row.text(i), v.toString()) << where();
                    break;
                default:
                    break;
                }
            }
            ++r;
        },
        &error))
        << error.description().toStdString();
    EXPECT_EQ(r, rows.size());
}

// Every stored property of every object against the dictionary of its row.
void expectRowsAsStored(Context& c, const QString& entity, const std::vector<ObjectPtr>& objects) {
    const EntityDesc& e = *c.model().entity(entity);
    FetchRequest dict(entity);
    // The id is requested along with the stored columns so that each dictionary can be matched to
    // its object. storedProps holds indexes into properties.
    dict.propertiesToFetch << QStringLiteral("objectID");
    for (int pi : e.storedProps)
        dict.propertiesToFetch << e.properties[size_t(pi)].name;
    expectTypedRowsAsDictionaries(c, dict);
    const QList<QVariantMap> rows = c.fetchDictionaries(dict);
    // The request sets no sort, so the caller passes objects in the order of a plain fetch of the
    // entity. The id check inside the loop stops at the first row out of step.
    ASSERT_EQ(size_t(rows.size()), objects.size());
    for (size_t r = 0; r < objects.size(); ++r) {
        ASSERT_EQ(rows[qsizetype(r)].value(QStringLiteral("objectID")).value<ObjectId>(),
                  objects[r]->objectId());
        for (int pi : e.storedProps) {
            const QString& name = e.properties[size_t(pi)].name;
            const QVariant v = objects[r]->value(name);
            EXPECT_TRUE(sameValue(v, rows[qsizetype(r)].value(name)))
                << "row " << r << " " << name.toStdString();
            // Text read as bytes and decimals read as such, where the object answers so, are the same.
            QByteArrayView bytes;
            Decimal decimal;
            bool none = false;
            // Returning false is allowed: the object then doesn't offer this property as bytes,
            // for instance because the text is long. When it does answer, none reports a null and
            // the bytes are left out of the comparison. The decimal read below follows the same
            // pattern.
            if (objects[r]->textBytes(pi, &bytes, &none)) {
                EXPECT_EQ(none, !v.isValid()) << "row " << r << " " << name.toStdString();
                if (!none) {
                    EXPECT_EQ(QString::fromUtf8(bytes), v.toString())
                        << "row " << r << " " << name.toStdString();
                }
            }
            if (objects[r]->decimalValue(pi, &decimal, &none)) {
                EXPECT_EQ(none, !v.isValid()) << "row " << r << " " << name.toStdString();
                if (!none) {
                    EXPECT_EQ(decimal.toString(), v.value<Decimal>().toString())
                        << "row " << r << " " << name.toStdString();
                }
            }
        }
    }
}

} // namespace

TEST_F(StoreTest, FetchedValuesReadAsTheStoredRowInEveryKindAndStorageClass) {
    const EntityDesc& targs = *model->entity(u"targs");
    const qint64 big = std::numeric_limits<qint64>::max(), small = std::numeric_limits<qint64>::min();
    // The cases mix storage classes with edges: record numbers around the 8, 16 and 32 bit limits,
    // amounts that are no numbers, and memos whose lengths in bytes and characters differ. The
    // text of euro signs has 8 characters but 7 * 3 + 1 = 22 bytes in UTF-8. ZAMOUNT has the
    // longest list with 22 cases, so 22 rows are written.
    writeRows(
        store->handle(), targs,
        {{"ZRECNUM",
          {integer(0), integer(1), integer(-1), integer(127), integer(128), integer(-128), integer(-129),
           integer(32767), integer(-32769), integer(2147483647), integer(-2147483647 - 1),
           integer(qint64(1) << 40), integer(big), integer(small), null(), text("42"), real(3.7)}},
         {"ZAMOUNT",
          {text("0"),
           text("-0.00"),
           text("12.50"),
           text("-1234567.89"),
           text("999999999999999999"),
           text("1234567890123456789"),
           text("0.000000000000000001"),
           text("1.5e3"),
           text("NaN"),
           text("abc"),
           text(" 3.5 "),
           text("+7."),
           text(".25"),
           text("-"),
           text(""),
           null(),
           integer(7),
           integer(small),
           real(2.5),
           real(-0.1),
           text("\xef\xbc\x91\xef\xbc\x92"),
           text("1.0000000000000000000")}},
         {"ZDATE", {real(-63114076800.0), real(0.0), real(-0.0), real(345678912.345), null(), integer(100)}},
         {"ZMEMO",
          {text(""), null(), text("line 1"),
           text("\xc3\xbcnic\xc3\xb6"
                "de \xe2\x82\xac"),
           text(QByteArray(70000, 'x')), integer(5), bytes(QByteArray()), text(QByteArray(22, 'a')),
           text(QByteArray(23, 'b')),
           text("\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac.")}},
         {"ZISSOURCE", {integer(0), integer(1), integer(2), integer(-1), null(), real(0.5)}},
         {"ZRATE",
          {real(0.0), real(-0.0), real(0.585), real(1e308), real(-4.9e-324), null(), integer(3),
           text("2.25")}},
         {"ZACCNTMO", {null(), integer(0), integer(-5), integer(1), integer(qint64(1) << 40)}}},
        1);
    const EntityDesc& blobs = *model->entity(u"blobs");
    // Lengths are given explicitly because one image starts with a zero byte. The five ZBLOBDATA
    // cases set the row count, so the last row reuses the first key and the first image.
    writeRows(store->handle(), blobs,
              {{"ZKEY", {text("k"), null()}},
               {"ZBLOBDATA",
                {null(), bytes(QByteArray()), bytes(QByteArray("\x01\xaa\xbb", 3)),
                 bytes(QByteArray("\x02", 1)), text("\x01z")}},
               {"ZIMAGE", {null(), bytes(QByteArray()), bytes(QByteArray("\x00\xff", 2)), text("png")}}},
              1);

    Context c(store);
    const std::vector<ObjectPtr> lines = c.fetch(FetchRequest(QStringLiteral("targs")));
    ASSERT_EQ(lines.size(), 22u);
    expectRowsAsStored(c, QStringLiteral("targs"), lines);
    const std::vector<ObjectPtr> held = c.fetch(FetchRequest(QStringLiteral("blobs")));
    ASSERT_EQ(held.size(), 5u);
    expectRowsAsStored(c, QStringLiteral("blobs"), held);
    for (const ObjectPtr& b : held)
        EXPECT_EQ(b->value(u"scratch"), QVariant(QString())); // transient: its default

    // A few by their expected values, not only against the other read.
    EXPECT_EQ(lines[12]->value(u"recNum").toLongLong(), big);
    EXPECT_EQ(lines[13]->value(u"recNum").toLongLong(), small);
    EXPECT_EQ(lines[2]->value(u"amount").value<Decimal>().toString(), QStringLiteral("12.50"));
    // A stored -0.00 loses its sign but keeps its two decimals.
    EXPECT_EQ(lines[1]->value(u"amount").value<Decimal>().toString(), QStringLiteral("0.00"));
    // The text NaN gives a valid variant holding a NaN amount, unlike the null at index 15.
    EXPECT_TRUE(lines[8]->value(u"amount").value<Decimal>().isNaN());
    EXPECT_FALSE(lines[15]->value(u"amount").isValid()); // null is no amount, not an empty one
    EXPECT_TRUE(lines[0]->value(u"memo").isValid());
    EXPECT_FALSE(lines[0]->value(u"memo").toString().isNull());
    EXPECT_FALSE(lines[1]->value(u"memo").isValid());
    EXPECT_EQ(lines[4]->value(u"memo").toString().size(), 70000);
    const int memo = targs.propertyIndex(u"memo");
    QByteArrayView bytes;
    bool none = false;
    ASSERT_TRUE(lines[2]->textBytes(memo, &bytes, &none));
    EXPECT_FALSE(none);
    EXPECT_EQ(bytes, "line 1");
    ASSERT_TRUE(lines[1]->textBytes(memo, &bytes, &none));
    EXPECT_TRUE(none);
    EXPECT_FALSE(lines[4]->textBytes(memo, &bytes, &none)); // long text is held as a value
    Decimal amount;
    ASSERT_TRUE(lines[2]->decimalValue(targs.propertyIndex(u"amount"), &amount, &none));
    EXPECT_FALSE(none);
    EXPECT_EQ(amount.toString(), QStringLiteral("12.50"));
    // A null amount is still an answer: the call returns true and sets none, so callers have to
    // look at both.
    ASSERT_TRUE(lines[15]->decimalValue(targs.propertyIndex(u"amount"), &amount, &none));
    EXPECT_TRUE(none);
    EXPECT_FALSE(lines[1]->value(u"accntMO").isValid());
    EXPECT_FALSE(lines[2]->value(u"accntMO").isValid()); // a key below 1 points nowhere
    EXPECT_EQ(lines[4]->value(u"accntMO").value<ObjectId>().pk, qint64(1) << 40);
    EXPECT_TRUE(dates::isDistantPast(lines[0]->value(u"date").toDateTime()));

    // A change is held beside the packed row; every other value stays as it was, and no typed read
    // answers the changed property from the row.
    std::vector<QVariantMap> before;
    const int isSourceProp = targs.propertyIndex(u"isSource");
    for (const ObjectPtr& l : lines) {
        // Taken before the change, as the reference for the loop that compares the unchanged
        // properties further down.
        before.push_back(l->committedValues());
        ASSERT_TRUE(l->setValue(u"isSource", true));
        int64_t flag = 0;
        // The typed read may refuse a changed property, but if it answers it has to give the new
        // value 1, not the flag from the row.
        EXPECT_TRUE(!l->intValue(isSourceProp, &flag) || flag == 1);
    }
    for (const ObjectPtr& b : held)
        ASSERT_TRUE(b->setValue(u"scratch", QStringLiteral("set")));
    {
        // With changes pending the typed read answers from the objects, the changed flag included.
        FetchRequest pending(QStringLiteral("targs"));
        pending.propertiesToFetch << QStringLiteral("objectID");
        for (int pi : targs.storedProps)
            pending.propertiesToFetch << targs.properties[size_t(pi)].name;
        expectTypedRowsAsDictionaries(c, pending);
        int sources = 0;
        // Typed rows are addressed by position in the request, where objectID sits at 0, so the
        // property index in isSourceProp can't be used here.
        const int isSource = int(pending.propertiesToFetch.indexOf(QStringLiteral("isSource")));
        ASSERT_TRUE(
            fetchRows(c, pending, [&](const FetchedRow& row) { sources += int(row.integer(isSource)); }));
        // Each of the 22 rows adds 1, since the flag was set to true on all of them, whatever the
        // row held before.
        EXPECT_EQ(sources, int(lines.size()));
    }
    for (size_t r = 0; r < lines.size(); ++r)
        for (int pi : targs.storedProps) {
            const QString& name = targs.properties[size_t(pi)].name;
            if (name != u"isSource") {
                EXPECT_TRUE(sameValue(lines[r]->value(name), before[r].value(name)))
                    << "row " << r << " " << name.toStdString();
            }
        }
    c.rollback();
    expectRowsAsStored(c, QStringLiteral("targs"), lines);
    expectRowsAsStored(c, QStringLiteral("blobs"), held);
    EXPECT_EQ(held[0]->value(u"scratch").toString(), QStringLiteral("set")); // transient values are kept
}

TEST_F(StoreTest, AFetchedValueReadTwiceIsTheSameValueAndSettingItBackIsNoChange) {
    {
        // The writing context ends with this block, so the values below come from the store and
        // not from its objects.
        Context w(store);
        auto b = w.insert(QStringLiteral("blobs"));
        b->setValue(u"blobData", QVariant::fromValue(Blob(QByteArray("\x01\x02", 2), 2)));
        b->setValue(u"key", QStringLiteral("k"));
        auto t = w.insert(QStringLiteral("targs"));
        t->setValue(u"amount", QVariant::fromValue(Decimal::fromString(u"10.50")));
        t->setValue(u"memo", QStringLiteral("memo"));
        t->setValue(u"rate", 1.25);
        ASSERT_TRUE(w.save());
    }
    Context c(store);
    const ObjectPtr b = c.fetch(FetchRequest(QStringLiteral("blobs"))).at(0);
    EXPECT_EQ(b->value(u"blobData").value<Blob>(), b->value(u"blobData").value<Blob>()); // one value object
    // Setting back what was read, or an equal value built anew, has to leave hasChanges() false,
    // here and for the targs values below.
    EXPECT_TRUE(b->setValue(u"blobData", b->value(u"blobData")));
    EXPECT_TRUE(b->setValue(u"key", QStringLiteral("k")));
    EXPECT_FALSE(b->hasChanges());
    const ObjectPtr t = c.fetch(FetchRequest(QStringLiteral("targs"))).at(0);
    EXPECT_TRUE(t->setValue(u"amount", QVariant::fromValue(Decimal::fromString(u"10.50"))));
    EXPECT_TRUE(t->setValue(u"memo", QStringLiteral("memo")));
    EXPECT_TRUE(t->setValue(u"rate", 1.25));
    EXPECT_FALSE(t->hasChanges());
    // The same amount at another scale is a change: the scale is kept.
    EXPECT_TRUE(t->setValue(u"amount", QVariant::fromValue(Decimal::fromString(u"10.5"))));
    EXPECT_TRUE(t->hasChanges());
    EXPECT_EQ(t->value(u"amount").value<Decimal>().toString(), QStringLiteral("10.5"));
    EXPECT_EQ(t->committedValues({QStringLiteral("amount")})
                  .value(QStringLiteral("amount"))
                  .value<Decimal>()
                  .toString(),
              QStringLiteral("10.50"));
}

TEST_F(StoreTest, AFetchedObjectKeepsItsRowAsFetchedUntilRefreshedOrMerged) {
    ObjectId id;
    {
        Context w(store);
        auto t = w.insert(QStringLiteral("targs"));
        t->setValue(u"recNum", 7);
        t->setValue(u"amount", QVariant::fromValue(Decimal::fromString(u"1.00")));
        t->setValue(u"memo", QStringLiteral("first"));
        ASSERT_TRUE(w.save());
        id = t->objectId();
    }
    // Both contexts load the object before the other save. One copy is later refreshed and the
    // other merged, so both ways of catching up are covered.
    Context a(store), m(store);
    const ObjectPtr mine = a.existingObject(id);
    const ObjectPtr merged = m.existingObject(id);
    ASSERT_TRUE(mine && merged);
    EXPECT_EQ(mine->value(u"memo").toString(), QStringLiteral("first"));

    SaveNotice notice;
    {
        Context other(store);
        // The notice is copied out of the signal because it is used after the saving context is
        // gone.
        QObject::connect(&other, &Context::didSave, [&](const SaveNotice& n) { notice = n; });
        const ObjectPtr t = other.existingObject(id);
        t->setValue(u"amount", QVariant::fromValue(Decimal::fromString(u"2.00")));
        t->setValue(u"memo", QStringLiteral("second"));
        ASSERT_TRUE(other.save());
    }
    // The row changed on disk: the object still reads the row it was fetched with.
    EXPECT_EQ(mine->value(u"memo").toString(), QStringLiteral("first"));
    EXPECT_EQ(mine->value(u"amount").value<Decimal>().toString(), QStringLiteral("1.00"));
    // Version 1 is that of the first save. The store has moved on since, and this difference is
    // what makes the save below fail with a merge conflict.
    EXPECT_EQ(mine->storeVersion(), 1);
    // A change made on top of it meets the newer row at the save.
    mine->setValue(u"isSource", true);
    Error err;
    EXPECT_FALSE(a.save(&err));
    EXPECT_EQ(err.code, codes::MergeConflict);

    // Refreshed keeping the change: the store's values, with the change on top.
    a.refreshObject(mine, true);
    EXPECT_EQ(mine->value(u"memo").toString(), QStringLiteral("second"));
    EXPECT_EQ(mine->value(u"amount").value<Decimal>().toString(), QStringLiteral("2.00"));
    EXPECT_TRUE(mine->value(u"isSource").toBool());
    EXPECT_EQ(mine->changedKeys(), QStringList{QStringLiteral("isSource")});
    // The refresh also took over the newer version, so the save that failed above goes through
    // now.
    ASSERT_TRUE(a.save(&err)) << err.description().toStdString();

    // Another context takes up the save it was told of.
    m.mergeChangesFromSave(notice);
    EXPECT_EQ(merged->value(u"memo").toString(), QStringLiteral("second"));
    EXPECT_EQ(merged->value(u"recNum").toInt(), 7);

    // A fault made of the saved object reads back the values as saved.
    a.refreshObject(mine, false);
    // With false the object gives up its values and becomes a fault. The next value() call reads
    // the row again, and so includes the flag that this context saved.
    EXPECT_TRUE(mine->isFault());
    EXPECT_EQ(mine->value(u"memo").toString(), QStringLiteral("second"));
    EXPECT_TRUE(mine->value(u"isSource").toBool());
    EXPECT_EQ(mine->value(u"recNum").toInt(), 7);
    EXPECT_FALSE(mine->hasChanges());
}

namespace {

// An object that a context took up from another's save against the same object read from its row by a
// context of its own: every stored value, what the typed reads answer, and the version.
void expectAsRead(const Object& taken, const Object& read) {
    // Typed reads must agree in whether they answer as well as in what they answer. The outputs
    // start out equal on both sides, so a property that both objects refuse compares equal too.
    const EntityDesc& e = taken.entity();
    EXPECT_EQ(taken.storeVersion(), read.storeVersion());
    EXPECT_FALSE(taken.isFault());
    for (int pi : e.storedProps) {
        const std::string where = e.properties[size_t(pi)].name.toStdString();
        EXPECT_TRUE(sameValue(taken.value(pi), read.value(pi))) << where;
        int64_t i1 = 0, i2 = 0;
        EXPECT_EQ(taken.intValue(pi, &i1), read.intValue(pi, &i2)) << where;
        EXPECT_EQ(i1, i2) << where;
        double d1 = 0, d2 = 0;
        bool n1 = false, n2 = false;
        EXPECT_EQ(taken.dateSeconds(pi, &d1, &n1), read.dateSeconds(pi, &d2, &n2)) << where;
        EXPECT_EQ(n1, n2) << where;
        // Bits again, so that a date of -0.0 seconds isn't taken for 0.0.
        EXPECT_EQ(std::memcmp(&d1, &d2, sizeof d1), 0) << where;
        QByteArrayView t1, t2;
        EXPECT_EQ(taken.textBytes(pi, &t1, &n1), read.textBytes(pi, &t2, &n2)) << where;
        EXPECT_EQ(n1, n2) << where;
        EXPECT_EQ(t1, t2) << where;
        ObjectId o1, o2;
        EXPECT_EQ(taken.toOneId(pi, &o1), read.toOneId(pi, &o2)) << where;
        EXPECT_EQ(o1, o2) << where;
    }
}

} // namespace

TEST_F(StoreTest, AMergedSaveGivesEachObjectTheRowAsReadingItWould) {
    // Rows of every storage class for the columns the save leaves as they are.
    const EntityDesc& targs = *model->entity(u"targs");
    writeRows(
        store->handle(), targs,
        {{"ZRECNUM",
          {integer(1), integer(-129), integer(qint64(1) << 40), null(), text("42"), real(3.7), integer(2),
           integer(3), integer(4), integer(5), integer(6), integer(7)}},
         {"ZAMOUNT", {text("12.50"), text("NaN"), text("abc"), null(), integer(7), real(-0.1)}},
         {"ZDATE", {real(345678912.345), real(-0.0), null(), integer(100)}},
         {"ZMEMO", {text(""), null(), text(QByteArray(23, 'b')), text(QByteArray(70000, 'x')), integer(5)}},
         {"ZISSOURCE", {integer(2), null(), real(0.5)}},
         {"ZRATE", {real(-0.0), real(0.585), null(), text("2.25")}},
         {"ZACCNTMO", {null(), integer(-5)}}},
        1);
    const EntityDesc& blobs = *model->entity(u"blobs");
    writeRows(store->handle(), blobs,
              {{"ZKEY", {text("k")}},
               {"ZBLOBDATA", {bytes(QByteArray("\x01\xaa\xbb", 3)), bytes(QByteArray()), null()}},
               {"ZIMAGE", {bytes(QByteArray("\x00\xff", 2)), text("png"), null()}}},
              1);
    ObjectId stored;
    {
        Context w(store);
        ObjectPtr a = account(w, 1, QStringLiteral("Bank"));
        ASSERT_TRUE(w.save());
        stored = a->objectId();
    }

    Context saver(store), taker(store);
    SaveNotice notice;
    QObject::connect(&saver, &Context::didSave, [&](const SaveNotice& n) { notice = n; });
    const std::vector<ObjectPtr> lines = saver.fetch(FetchRequest(QStringLiteral("targs")));
    const std::vector<ObjectPtr> held = saver.fetch(FetchRequest(QStringLiteral("blobs")));
    // The taking context has to load its objects before the save, since the merge is to bring
    // loaded objects up to date.
    const std::vector<ObjectPtr> takenLines = taker.fetch(FetchRequest(QStringLiteral("targs")));
    const std::vector<ObjectPtr> takenHeld = taker.fetch(FetchRequest(QStringLiteral("blobs")));
    ASSERT_EQ(lines.size(), 12u);
    ASSERT_EQ(held.size(), 3u);

    // Values of every kind the store keeps as given, each line writing some of them over its row.
    const ObjectPtr fresh = account(saver, 2, QStringLiteral("New")); // saved with the lines
    const QDateTime when(QDate(2024, 2, 29), QTime(13, 14, 15, 678), Qt::UTC);
    // The cases sit by column, and the relationship takes the id of a stored account, an unsaved
    // object or nothing. The unsaved one has no row until the same save writes it, so its key must
    // reach the lines that point to it.
    const std::vector<std::pair<const char16_t*, std::vector<QVariant>>> writes = {
        {u"recNum", {7, -40000, 2147483647}},
        {u"amount",
         {QVariant::fromValue(Decimal::fromString(u"0.10")), QVariant::fromValue(Decimal::nan()), QVariant(),
          QVariant::fromValue(Decimal::fromString(u"-1234567.891"))}},
        {u"date", {when, dates::distantPast(), QVariant()}},
        {u"memo",
         {QString(), QStringLiteral(""), QStringLiteral("short"), QString(22, u'a'), QString(23, u'b'),
          QString::fromUtf8(
              "\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac."),
          QString(500, u'z'), QString::fromUtf8("\xf0\x9f\x98\x80 x")}},
        {u"isSource", {true, false}},
        {u"rate", {0.1, 1e308, QVariant(), 3.0}},
        {u"accntMO", {QVariant::fromValue(stored), QVariant::fromValue(fresh), QVariant()}},
    };
    // A third of the combinations is skipped so that written and stored values meet in a row. For
    // r = 0 the columns k = 0, 3 and 6 stay as stored, while amount gets cases[1], a NaN, date
    // gets cases[2], a null, isSource gets true and rate gets 1e308.
    for (size_t r = 0; r < lines.size(); ++r)
        for (size_t k = 0; k < writes.size(); ++k)
            if ((r + k) % 3 != 0) {
                const auto& [key, cases] = writes[k];
                ASSERT_TRUE(lines[r]->setValue(QStringView(key), cases[(r + k) % cases.size()]));
            }
    held[0]->setValue(u"key", QStringLiteral("changed")); // its value object and bytes stay as stored
    held[1]->setValue(u"key", QString(40, u'k'));
    ASSERT_TRUE(saver.save());
    // Counted after the save and before the merge, so a difference afterwards would come from the
    // merge reading the store.
    const qint64 reads = store->fetchCount();

    taker.mergeChangesFromSave(notice);
    EXPECT_EQ(store->fetchCount(), reads) << "the rows were read again";
    // Created after the save, so it holds nothing yet and reads the rows as they now are. It is
    // the reference for what the merge took from the saver.
    Context reader(store);
    for (const std::vector<ObjectPtr>* set : {&takenLines, &takenHeld})
        for (const ObjectPtr& o : *set) {
            const ObjectPtr read = reader.existingObject(o->objectId());
            ASSERT_TRUE(read);
            expectAsRead(*o, *read);
        }
    expectRowsAsStored(taker, QStringLiteral("targs"), takenLines);
    expectRowsAsStored(taker, QStringLiteral("blobs"), takenHeld);
    // A value object comes as from a read: the context's own, not the saving context's.
    EXPECT_NE(takenHeld[0]->value(u"blobData").value<Blob>(), held[0]->value(u"blobData").value<Blob>());
}

TEST_F(StoreTest, AMergedSaveReadsTheRowWhereTheSavedObjectCannotTellIt) {
    {
        Context w(store);
        for (int i = 0; i < 6; ++i) {
            ObjectPtr t = w.insert(QStringLiteral("targs"));
            t->setValue(u"recNum", i + 1);
            t->setValue(u"rate", 1.5);
            t->setValue(u"memo", QStringLiteral("as stored"));
        }
        ObjectPtr b = w.insert(QStringLiteral("blobs"));
        b->setValue(u"blobData", QVariant::fromValue(Blob(QByteArray("\x01\x02", 2), 1)));
        ASSERT_TRUE(w.save());
    }
    Context saver(store), taker(store);
    SaveNotice notice;
    QObject::connect(&saver, &Context::didSave, [&](const SaveNotice& n) { notice = n; });
    const std::vector<ObjectPtr> lines = saver.fetch(FetchRequest(QStringLiteral("targs")));
    const ObjectPtr blob = saver.fetch(FetchRequest(QStringLiteral("blobs"))).at(0);
    const std::vector<ObjectPtr> taken = taker.fetch(FetchRequest(QStringLiteral("targs")));
    const ObjectPtr takenBlob = taker.fetch(FetchRequest(QStringLiteral("blobs"))).at(0);
    ASSERT_EQ(lines.size(), 6u);

    // Values SQLite keeps in another form than they were bound in, a written value object, a line changed
    // again after the save, and one the taking context changed itself.
    lines[0]->setValue(u"rate", -0.0);
    // SQLite stores a bound NaN as NULL, so the row has no rate although the saving object was
    // given a value.
    lines[1]->setValue(u"rate", std::numeric_limits<double>::quiet_NaN());
    // Half of a surrogate pair is not valid Unicode and does not survive being encoded and read
    // back, so the saver's string differs from the stored one.
    lines[2]->setValue(u"memo", QString(QChar(0xd800)) + QStringLiteral("lone"));
    lines[3]->setValue(u"memo", QStringLiteral("saved"));
    lines[4]->setValue(u"memo", QStringLiteral("saved"));
    blob->setValue(u"blobData", QVariant::fromValue(Blob(QByteArray("\x03", 1), 2)));
    blob->setValue(u"image", QByteArray("new"));
    taken[4]->setValue(u"isSource", true); // stays on top of the row
    lines[5]->setValue(u"recNum", 60);
    ASSERT_TRUE(saver.save());
    // The saving object now holds text that is not in the store, so the merge must not copy it.
    // The row still says saved.
    lines[3]->setValue(u"memo", QStringLiteral("not saved"));

    taker.mergeChangesFromSave(notice);
    Context reader(store);
    for (size_t r = 0; r < taken.size(); ++r) {
        SCOPED_TRACE(r);
        const ObjectPtr read = reader.existingObject(taken[r]->objectId());
        ASSERT_TRUE(read);
        // Its own pending flag would fail the full comparison, so just the merged memo, the
        // version and the remaining change are checked.
        if (r == 4) {
            EXPECT_EQ(taken[r]->changedKeys(), QStringList{QStringLiteral("isSource")});
            EXPECT_EQ(taken[r]->value(u"memo").toString(), QStringLiteral("saved"));
            EXPECT_EQ(taken[r]->storeVersion(), read->storeVersion());
            continue;
        }
        expectAsRead(*taken[r], *read);
    }
    expectAsRead(*takenBlob, *reader.existingObject(takenBlob->objectId()));
    EXPECT_EQ(taken[3]->value(u"memo").toString(), QStringLiteral("saved"));
}

namespace {

// Accounts that count, by context, how often they were woken as fetched.
class CountedAccount : public Object {
public:
    // Keyed by context address, so counts have to be cleared before a new context can reuse an
    // address.
    static inline QHash<const Context*, int> awoken;

protected:
    void awakeFromFetch() override { ++awoken[context()]; }
};
struct CountedAccountClass {
    CountedAccountClass() {
        // From here on objects of the class name TestAccntMO are made as CountedAccount. The
        // destructor registers null in its place and clears the counts, so neither reaches the
        // next test.
        registerObjectClass(QStringLiteral("TestAccntMO"), [] { return std::make_shared<CountedAccount>(); });
    }
    ~CountedAccountClass() {
        registerObjectClass(QStringLiteral("TestAccntMO"), nullptr);
        CountedAccount::awoken.clear();
    }
};

// What the save bridge does after the merge: the objects of the ids not loaded yet, read by key.
void readRest(Context& c, const QList<ObjectId>& ids, std::vector<ObjectPtr>& held) {
    // Grouped by entity, because a fetch request names a single entity.
    QHash<int, QVariantList> missing;
    for (const ObjectId& id : ids) {
        const ObjectPtr o = c.registeredObject(id);
        // A fault is registered but has no values yet, so it is read along with the objects that
        // are missing altogether.
        if (o && !o->isFault())
            held.push_back(o);
        else
            missing[id.entity].push_back(QVariant::fromValue(id));
    }
    // held ends up with the loaded objects first and then the fetched ones by entity, so its order
    // is not that of ids.
    for (auto it = missing.cbegin(); it != missing.cend(); ++it) {
        FetchRequest r(c.model().entityByNumber(it.key())->name,
                       Predicate::format(QStringLiteral("self IN %@"), {QVariant(it.value())}));
        r.includesPendingChanges = false;
        for (ObjectPtr& o : c.fetch(r))
            held.push_back(std::move(o));
    }
}

QSet<ObjectId> registeredIds(const Context& c) {
    QSet<ObjectId> out;
    for (const ObjectPtr& o : c.registeredObjects())
        out.insert(o->objectId());
    return out;
}

// Every attribute and relationship, as committed and as read now, of an object against another.
void expectSameObject(const Object& a, const Object& b) {
    expectAsRead(a, b);
    EXPECT_FALSE(a.hasChanges());
    const QVariantMap ca = a.committedValues(), cb = b.committedValues();
    EXPECT_EQ(ca.keys(), cb.keys());
    for (auto it = cb.begin(); it != cb.end(); ++it) {
        const QVariant& x = ca.value(it.key());
        // A list marks a to-many relationship. Its entries are compared one at a time through
        // sameValue; the other values go to it directly.
        if (it.value().typeId() != QMetaType::QVariantList) {
            EXPECT_TRUE(sameValue(x, it.value())) << it.key().toStdString();
            continue;
        }
        const QVariantList xs = x.toList(), ys = it.value().toList(); // to-manys, in key order
        ASSERT_EQ(xs.size(), ys.size()) << it.key().toStdString();
        for (qsizetype i = 0; i < xs.size(); ++i)
            EXPECT_TRUE(sameValue(xs[i], ys[i])) << it.key().toStdString();
    }
    for (const PropertyDesc& p : a.entity().properties) {
        if (p.isToMany()) {
            QList<ObjectId> x = a.toManyIds(p.name), y = b.toManyIds(p.name);
            std::sort(x.begin(), x.end());
            std::sort(y.begin(), y.end());
            EXPECT_EQ(x, y) << p.name.toStdString();
        } else if (p.isAttribute() && p.transient) {
            // Transient attributes are not among the stored properties, so expectAsRead has not
            // looked at them.
            EXPECT_TRUE(sameValue(a.value(p.index), b.value(p.index))) << p.name.toStdString();
        }
    }
}

} // namespace

// A context that loads another's saved objects from the save gets what reading their rows gives: the same
// values, committed values, versions and relationships, the same objects registered and retained, each
// woken as fetched. Where the saved object cannot tell its row, the id is left to be read.
TEST_F(StoreTest, ObjectsLoadedFromASaveAreThoseItsRowsGive) {
    // Has to come before the contexts, so that the accounts they create are of the counting class.
    CountedAccountClass counted;
    // Objects of the saving context that a case may change: two accounts, a2 under a1, a master
    // and the four lines.
    struct Rows {
        ObjectPtr a1, a2, m1;
        std::vector<ObjectPtr> lines;
    };
    // A case runs as change, save, after, then load. The order of the objects that change returns
    // matters, because loaded counts from its front.
    struct Case {
        const char* name;
        // The saving context's changes; answers the objects to load.
        std::function<std::vector<ObjectPtr>(Context&, Rows&)> change;
        // After the save, before the load.
        std::function<void(Rows&)> after;
        bool asFaults;     // the loading contexts hold the ids as faults beforehand
        qsizetype read;    // ids left to read
        size_t loaded = 0; // how many of the objects, from the first, they hold loaded beforehand
    };
    const QDateTime when(QDate(2024, 2, 29), QTime(13, 14, 15, 678), Qt::UTC);
    const auto dec = [](const char16_t* s) { return QVariant::fromValue(Decimal::fromString(s)); };
    const std::vector<Case> cases = {
        {"a change of its state alone",
         [&](Context&, Rows& r) {
             r.lines[0]->setValue(u"isSource", true);
             return std::vector<ObjectPtr>{r.lines[0]};
         },
         {},
         false,
         0},
        {"many columns, relationships set and cleared, as faults",
         [&](Context&, Rows& r) {
             const ObjectPtr& t = r.lines[1];
             t->setValue(u"recNum", 70);
             t->setValue(u"amount", dec(u"-1234.50"));
             t->setValue(u"date", when);
             t->setValue(u"memo", QString(40, u'm'));
             t->setValue(u"rate", 0.585);
             t->setValue(u"accntMO", QVariant::fromValue(r.a2));
             t->setValue(u"masterMO", QVariant());
             r.a2->setValue(u"name", QStringLiteral("Renamed"));
             r.a2->setValue(u"hidden", true);
             r.a2->setValue(u"parentMO", QVariant());
             return std::vector<ObjectPtr>{t, r.a2, r.lines[2]}; // the last one saved not at all
         },
         {},
         true,
         1},
        {"inserts, of objects that name each other and stored ones",
         [&](Context& c, Rows& r) {
             const ObjectPtr a = account(c, 3, QStringLiteral("New"));
             a->setValue(u"parentMO", QVariant::fromValue(r.a1));
             a->setValue(u"openDate", when);
             const ObjectPtr m = c.insert(QStringLiteral("masters"));
             m->setValue(u"recNum", 11);
             const ObjectPtr t = c.insert(QStringLiteral("targs"));
             t->setValue(u"recNum", 5);
             t->setValue(u"amount", dec(u"0.10"));
             t->setValue(u"memo", QString());
             t->setValue(u"accntMO", QVariant::fromValue(a));
             t->setValue(u"masterMO", QVariant::fromValue(m));
             const ObjectPtr b = c.insert(QStringLiteral("blobs")); // a value object: read
             b->setValue(u"blobData", QVariant::fromValue(Blob(QByteArray("\x01", 1), 1)));
             // The line comes before the master and account it points to, so its relationships are
             // met before their objects are loaded. The blob is the one id expected to remain.
             return std::vector<ObjectPtr>{t, m, a, b};
         },
         {},
         false,
         1},
        {"a value the store keeps in another form",
         [&](Context&, Rows& r) {
             // SQLite doesn't give -0.0 back as it was bound, so this id stays to be read, while
             // the plain memo of the next line can be taken over. That makes the expected count 1.
             r.lines[0]->setValue(u"rate", -0.0);
             r.lines[1]->setValue(u"memo", QStringLiteral("plain"));
             return std::vector<ObjectPtr>{r.lines[0], r.lines[1]};
         },
         {},
         true,
         1},
        {"changed again after the save",
         [&](Context&, Rows& r) {
             r.lines[3]->setValue(u"memo", QStringLiteral("saved"));
             return std::vector<ObjectPtr>{r.lines[3]};
         },
         [&](Rows& r) { r.lines[3]->setValue(u"memo", QStringLiteral("not saved")); }, false, 1},
        {"another save after it",
         [&](Context&, Rows& r) {
             for (const ObjectPtr& t : {r.lines[0], r.lines[1]})
                 t->setValue(u"memo", QStringLiteral("first"));
             // The loading contexts hold lines[1] loaded and have not loaded lines[0]. Both ids
             // are expected to remain, because the rows have moved past the save the notice tells
             // of.
             return std::vector<ObjectPtr>{r.lines[1], r.lines[0]};
         },
         [&](Rows& r) {
             // Writes both rows again through a context of its own on the same store, so the
             // saver's objects are behind the store without having changed.
             Context other(r.a1->context()->storePtr());
             for (const ObjectPtr& t : {r.lines[0], r.lines[1]})
                 other.existingObject(t->objectId())->setValue(u"memo", QStringLiteral("second"));
             ASSERT_TRUE(other.save());
         },
         false, 2, 1},
        {"a trigger that writes the row",
         [&](Context& c, Rows& r) {
             // The trigger changes the memo inside the saver's own update, so the saver's objects
             // don't know the text now stored. It leaves Z_OPT alone, so the version gives no hint
             // of it either.
             EXPECT_EQ(
                 sqlite3_exec(c.store().handle(),
                              "CREATE TRIGGER TRATE AFTER UPDATE OF ZRATE ON ZTARGS BEGIN UPDATE ZTARGS "
                              "SET ZMEMO = 'by the trigger' WHERE Z_PK = NEW.Z_PK; END",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
             for (const ObjectPtr& t : {r.lines[2], r.lines[3]})
                 t->setValue(u"rate", 2.5);
             return std::vector<ObjectPtr>{r.lines[3], r.lines[2]};
         },
         {},
         false,
         2,
         1},
    };

    for (size_t n = 0; n < cases.size(); ++n) {
        const Case& k = cases[n];
        SCOPED_TRACE(k.name);
        // A file per case keeps the rows and the trigger of one case from reaching the next. The
        // path is set first because openStore() takes no argument.
        path = dir.filePath(QStringLiteral("case%1.tf").arg(n));
        const std::shared_ptr<Store> st = openStore();
        ASSERT_TRUE(st);
        {
            Context w(st);
            const ObjectPtr a1 = account(w, 1, QStringLiteral("Bank"));
            const ObjectPtr a2 = account(w, 2, QStringLiteral("Cash"));
            a2->setValue(u"parentMO", QVariant::fromValue(a1));
            const ObjectPtr m1 = w.insert(QStringLiteral("masters"));
            m1->setValue(u"recNum", 10);
            for (int i = 0; i < 4; ++i) {
                const ObjectPtr t = w.insert(QStringLiteral("targs"));
                t->setValue(u"recNum", i + 1);
                t->setValue(u"amount", dec(u"12.50"));
                t->setValue(u"date", when.addDays(i));
                t->setValue(u"memo", QStringLiteral("line %1").arg(i));
                t->setValue(u"rate", 1.5);
                t->setValue(u"accntMO", QVariant::fromValue(a1));
                t->setValue(u"masterMO", QVariant::fromValue(m1));
            }
            ASSERT_TRUE(w.save());
        }
        Context saver(st), taking(st), reading(st);
        // Switches off taking rows from a save, so this context leaves the ids to readRest() and
        // serves as the reference for the one that does take them.
        reading.setTakesSavedRows(false);
        Context* takers[] = {&taking, &reading};
        for (Context* c : takers)
            c->setRetainsRegisteredObjects(true);
        SaveNotice notice;
        QObject::connect(&saver, &Context::didSave, [&](const SaveNotice& s) { notice = s; });
        Rows rows;
        rows.lines = saver.fetch(FetchRequest(QStringLiteral("targs")));
        ASSERT_EQ(rows.lines.size(), 4u);
        FetchRequest byNumber(QStringLiteral("accounts"));
        byNumber.sort = {SortDescriptor{QStringLiteral("recNum"), true, {}}};
        const std::vector<ObjectPtr> accounts = saver.fetch(byNumber);
        rows.a1 = accounts.at(0);
        rows.a2 = accounts.at(1);
        rows.m1 = saver.fetch(FetchRequest(QStringLiteral("masters"))).at(0);

        const std::vector<ObjectPtr> saved = k.change(saver, rows);
        // These vectors keep the objects alive until the checks, so that a fault or a loaded
        // object stays in its context over the save.
        std::vector<ObjectPtr> faults, loaded;
        for (Context* c : takers)
            for (size_t i = 0; i < saved.size(); ++i)
                if (i < k.loaded)
                    loaded.push_back(c->existingObject(saved[i]->objectId()));
                else if (k.asFaults)
                    faults.push_back(c->objectWithId(saved[i]->objectId()));
        ASSERT_TRUE(saver.save());
        // Collected after the save, because inserted objects get their lasting keys there.
        QList<ObjectId> ids;
        for (const ObjectPtr& o : saved)
            ids.push_back(o->objectId());
        if (k.after)
            k.after(rows);

        std::vector<ObjectPtr> held[2];
        for (int t = 0; t < 2; ++t) {
            Context& c = *takers[t];
            // The merge comes first and updates what the context has loaded; loadFromSave() then
            // works on the listed ids and takes out of rest those it could serve.
            c.mergeChangesFromSave(notice);
            QList<ObjectId> rest = ids;
            const qint64 reads = st->fetchCount();
            c.loadFromSave(notice, rest, held[t]);
            EXPECT_EQ(st->fetchCount(), reads);
            // The context that takes rows leaves the number given by the case, and the reference
            // leaves them all.
            EXPECT_EQ(rest.size(), t == 0 ? k.read : ids.size());
            readRest(c, rest, held[t]);
        }
        Context fresh(st);
        for (const ObjectId& i : ids) {
            SCOPED_TRACE(i.pk);
            const ObjectPtr t = taking.registeredObject(i), r = reading.registeredObject(i);
            const ObjectPtr f = fresh.existingObject(i);
            ASSERT_TRUE(t && r && f);
            expectSameObject(*t, *f);
            expectSameObject(*r, *f);
            if (k.asFaults) {
                // The object registered now has to be the fault handed out before the save, filled
                // in place, so that earlier holders see the values.
                EXPECT_NE(std::find(faults.begin(), faults.end(), t), faults.end());
            }
        }
        // Equal values are not enough: loading from a save must also register the same ids and
        // retain and wake as many objects as reading does.
        EXPECT_EQ(registeredIds(taking), registeredIds(reading));
        EXPECT_EQ(taking.retainedObjectCount(), reading.retainedObjectCount());
        EXPECT_EQ(CountedAccount::awoken.value(&taking), CountedAccount::awoken.value(&reading));
        // The next round's contexts may lie at the same addresses and would otherwise add to these
        // counts.
        CountedAccount::awoken.clear();
    }
}
