// A relationship written by record number sets the to-one itself; handed over as a value to
// AssignIfChanged instead it must leave the same target, changes, notices, inverses and refusals.

#include "RecordStoreFixture.h"

#include "records/RecordEntity.h"

#include <sqlite3.h>

using namespace recordtest;
using store::ObjectPtr;

namespace {

struct Step {
    const char* key; // of the line written, or of the list entry `onAccount` names
    const char* entity;
    int32_t recNum;
};

class RelAssignTest : public RecordStoreTest {
protected:
    void TearDown() override {
        store::Object::setWritesDirect(true);
        RecordStoreTest::TearDown();
    }

    void SetUp() override {
        RecordStoreTest::SetUp();
        for (int32_t n : {1, 2}) {
            ObjectPtr a = ctx().insert(QStringLiteral("accounts"));
            a->setValue(u"recNum", n);
        }
        ObjectPtr name = ctx().insert(QStringLiteral("names"));
        name->setValue(u"recNum", 7);
        ObjectPtr line = ctx().insert(QStringLiteral("targs"));
        line->setValue(u"recNum", 9);
        line->setValue(u"accntMO", QVariant::fromValue(byRecNum(*conn, QStringLiteral("accounts"), 1)));
        ASSERT_TRUE(ctx().save());
    }

    // The line (new or the saved one) as each step leaves it, with the accounts' lines.
    QStringList run(bool direct, bool fetched, bool deleted, const std::vector<Step>& steps) {
        store::Object::setWritesDirect(direct);
        unmapped.clear();
        auto c = connection();
        store::Context& x = *c->managedObjectContext();
        ObjectPtr line =
            fetched ? byRecNum(*c, QStringLiteral("targs"), 9) : x.insert(QStringLiteral("targs"));
        ObjectPtr a1 = byRecNum(*c, QStringLiteral("accounts"), 1),
                  a2 = byRecNum(*c, QStringLiteral("accounts"), 2);
        EXPECT_TRUE(line && a1 && a2);
        if (!line || !a1 || !a2)
            return {};
        // Loaded inverses are kept up.
        a1->toManyIds(u"targets");
        a2->toManyIds(u"targets");
        if (deleted)
            x.deleteObject(line);
        QStringList out, notices;
        QObject::connect(&x, &store::Context::objectValueChanged,
                         [&notices](const store::ObjectId&, const QString& k) { notices << k; });
        for (const Step& s : steps) {
            store::Object& mo = QByteArrayView(s.entity) == "accounts:self" ? *a1 : *line;
            const QString key = QString::fromLatin1(s.key);
            const QString entity = QByteArrayView(s.entity) == "accounts:self"
                                       ? QStringLiteral("accounts")
                                       : QString::fromLatin1(s.entity);
            RecordEntity::AssignRelAt(mo, mo.entity().propertyIndex(key), key, entity, s.recNum);
            const ObjectPtr t = line->isDeleted() ? nullptr : line->toOne(u"accntMO");
            out << QStringLiteral("-> %1 changed %2 notices %3 unmapped %4 targets %5/%6")
                       .arg(t ? t->value(u"recNum").toString() : QStringLiteral("none"),
                            line->changedKeys().join(u','), notices.join(u','), unmapped.join(u','))
                       .arg(a1->toManyIds(u"targets").size())
                       .arg(a2->toManyIds(u"targets").size());
        }
        return out;
    }
};

TEST_F(RelAssignTest, ATargetSetByRecordNumberIsSetAsTheValueWouldSetIt) {
    const std::vector<Step> steps = {
        {"accntMO", "accounts", 0},                                    // none over none, or over account 1
        {"accntMO", "accounts", 1},                                    // account 1 over none
        {"accntMO", "accounts", 1},                                    // the same again
        {"accntMO", "accounts", 2},                                    // another
        {"accntMO", "names", 7},                                       // an entry of another list: refused
        {"siblingAccntMO", "accounts", 2}, {"accntMO", "accounts", 0}, // none over an account
        {"targets", "accounts:self", 2},                               // a to-many: refused
        {"noSuchKey", "accounts", 1},                                  // no such property: refused
    };
    for (bool fetched : {false, true})
        for (bool deleted : {false, true}) {
            SCOPED_TRACE(std::string(fetched ? "fetched" : "new") + (deleted ? " deleted" : ""));
            const QStringList direct = run(true, fetched, deleted, steps);
            ASSERT_EQ(direct.size(), qsizetype(steps.size()));
            EXPECT_EQ(direct.join(u'\n').toStdString(),
                      run(false, fetched, deleted, steps).join(u'\n').toStdString());
            // Not vacuous: the line takes account 2 unless it is deleted.
            EXPECT_EQ(direct[3].startsWith(u"-> 2"), !deleted) << direct[3].toStdString();
        }
}

// An object found by record number through the store's record-number cache is the row's while the row is
// there, and none once it is gone, in a context that keeps its objects and in one that does not.
TEST_F(RelAssignTest, ARecordNumberFindsItsObjectWhileItsRowIsThere) {
    for (int32_t n : {3, 4}) {
        ObjectPtr a = ctx().insert(QStringLiteral("accounts"));
        a->setValue(u"recNum", n);
    }
    ASSERT_TRUE(ctx().save());
    for (bool retains : {false, true}) {
        SCOPED_TRACE(retains ? "retaining" : "not retaining");
        const int32_t kept = retains ? 1 : 2, removed = retains ? 3 : 4;
        auto c = connection();
        store::Context& x = *c->managedObjectContext();
        x.setRetainsRegisteredObjects(retains);
        for (int pass = 0; pass < 2; ++pass) {
            const ObjectPtr a = RecordEntity::RecNumToMO(QStringLiteral("accounts"), x, removed);
            ASSERT_TRUE(a);
            EXPECT_EQ(a->value(u"recNum").toInt(), removed);
            EXPECT_EQ(a->objectId(), byRecNum(*conn, QStringLiteral("accounts"), removed)->objectId());
        }
        auto gone = connection();
        store::Context& y = *gone->managedObjectContext();
        y.setRetainsRegisteredObjects(retains);
        ASSERT_TRUE(RecordEntity::RecNumToMO(QStringLiteral("accounts"), y, kept));
        // Not kept, the object goes when let go, and the cache names it to a fault at the next look-up.
        if (!retains) {
            ASSERT_TRUE(RecordEntity::RecNumToMO(QStringLiteral("accounts"), y, removed));
        }
        // The row goes behind the cache's back.
        const QByteArray drop = "DELETE FROM ZACCOUNTS WHERE ZRECNUM = " + QByteArray::number(removed);
        ASSERT_EQ(sqlite3_exec(y.store().handle(), drop.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        EXPECT_EQ(RecordEntity::RecNumToMO(QStringLiteral("accounts"), y, removed), nullptr);
        EXPECT_TRUE(RecordEntity::RecNumToMO(QStringLiteral("accounts"), y, kept));
    }
}

} // namespace
