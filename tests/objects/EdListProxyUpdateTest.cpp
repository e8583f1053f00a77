#include "objects/EdListProxyUpdate.h"

#include "store/Store.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace objects;

namespace {

const char* kModel = R"(
model ObjTest
entity names TestNameMO objClass=Customer
    recNum      int32   default=0
    name        string
    subLevel    int16   default=0
    parentMO    -> names inverse=children
    children    ->> names inverse=parentMO
end
entity terms TestTermMO objClass=PaymentTerm
    recNum      int32   default=0
    name        string
end
entity notes
    text        string
end
)";

QStringList namesOf(const std::vector<store::ObjectPtr>& v) {
    QStringList out;
    for (const auto& o : v)
        out << o->value(u"name").toString();
    return out;
}

} // namespace

TEST(EdListProxyUpdate, SaveChangesComeParentsFirstInAndChildrenFirstOut) {
    QTemporaryDir dir;
    store::Error e;
    auto model = store::Model::parse(QString::fromUtf8(kModel), {}, &e);
    ASSERT_TRUE(model) << e.description().toStdString();
    model->applyDefaultsShim();
    auto st = store::Store::open(dir.filePath("c.tf"), model, {}, &e);
    ASSERT_TRUE(st) << e.description().toStdString();
    store::Context main(st), edit(st);
    store::SaveNotice last;
    QObject::connect(&edit, &store::Context::didSave, [&](const store::SaveNotice& n) { last = n; });

    auto make = [&](const char* entity, int recNum, const QString& name, int level = 0,
                    const store::ObjectPtr& parent = nullptr) {
        auto o = edit.insert(entity);
        o->setValue(u"recNum", recNum);
        o->setValue(u"name", name);
        if (level)
            o->setValue(u"subLevel", level);
        if (parent)
            o->setToOne(u"parentMO", parent);
        return o;
    };
    auto cust = make("names", 1, "Acme");
    auto job = make("names", 2, "Roof", 1, cust);
    auto sub = make("names", 3, "Gutter", 2, job);
    edit.deleteObject(sub); // never saved: no part of the notice
    auto term = make("terms", 4, "Net 30");
    make("terms", kSpecialRecNum, "built in");
    edit.insert("notes")->setValue(u"text", "not a list");
    // Saved job first: the order must still put its parent first.
    ASSERT_TRUE(edit.save(&e)) << e.description().toStdString();

    main.mergeChangesFromSave(last);
    EdListChanges c = collectEdListChanges(last, main);
    EXPECT_EQ(namesOf(c.inserted), (QStringList{"Net 30", "Acme", "Roof"}));
    for (const auto& o : c.inserted)
        EXPECT_EQ(o->context(), &main);

    job->setValue(u"name", "Roofing");
    edit.deleteObject(term);
    ASSERT_TRUE(edit.save(&e));
    main.mergeChangesFromSave(last); // the bridge merges before it collects
    c = collectEdListChanges(last, main);
    EXPECT_EQ(namesOf(c.updated), QStringList{"Roofing"});
    EXPECT_EQ(namesOf(c.deleted), QStringList{"Net 30"});

    edit.deleteObject(cust);
    edit.deleteObject(job);
    ASSERT_TRUE(edit.save(&e)) << e.description().toStdString();
    main.mergeChangesFromSave(last);
    c = collectEdListChanges(last, main);
    EXPECT_EQ(namesOf(c.deleted), (QStringList{"Roofing", "Acme"}));
}
