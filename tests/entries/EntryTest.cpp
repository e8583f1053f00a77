// The object that stands for one list entry: its makers, identity, full name, saving, keys, its own copy
// of the element and what it answers once the list is gone.

#include "../lists/CompanyListFixture.h"
#include "../lists/ListFixtures.h"

#include "app/document/CompanyDocObjects.h"
#include "objects/EdListItem.h"
#include "objects/ObjectsMgr.h"

#include <QCoreApplication>
#include <QTemporaryDir>

using objects::EdListItemPtr;
using objects::ProxyClass;
using Entry = objects::EdListItem;

namespace {

// Seeds a small tree of names and offers a manager that is the current one for the length of a
// test. The manager starts empty: a test calls load() first when it needs entries that know their
// parents and children, and then fetches them with loaded().
class EntryTest : public ListCompany {
protected:
    void SetUp() override {
        ListCompany::SetUp();
        Name empty = NameOfType(QStringLiteral(""), 0);
        // Record numbers follow this order: 1 Riverside, 2 Kitchen under 1, 3 Sink under 2, 4 a
        // name with empty text, 5 Orphan under 4. The third argument is the parent's record and
        // the fourth the level.
        Seed<TestNameList>(std::vector<Name>{NameOfType("Riverside", 0), NameOfType("Kitchen", 0, 1, 1),
                                             NameOfType("Sink", 0, 2, 2), empty,
                                             NameOfType("Orphan", 0, 4, 1)});
        Open();
    }
    // The entries the manager keeps for every name.
    void load() {
        // All five go in under the Customer class, which is also the class loaded() asks for. The
        // bounds match the number of seeded names.
        for (int16_t rec = 1; rec <= 5; ++rec)
            mgr.loadObject(
                Entry::initObjWithAnItemID(ProxyClass::Customer, rec, {}, Names()->GetElement(rec), Names()),
                QStringLiteral("local"));
    }
    EdListItemPtr loaded(int16_t rec) { return mgr.lookupObjectOfClass(ProxyClass::Customer, rec); }

    // The order of these two matters: current points at mgr, and being declared later it is
    // destroyed first, so the manager is still there when it stops being the current one.
    objects::ObjectsMgr mgr{[](const QString&, const EdListItemPtr&, const QString&) {}};
    objects::ScopedCurrentObjectsMgr current{&mgr};
};

// An edit window reduced to two answers: it counts the requests to check for changes and always
// calls itself dirty, so a test can see that an entry passes both on to its controller.
struct ViewController : objects::EdListItemEditController {
    void checkDirtiness() override { ++checks; }
    bool getIsDirty() const override { return true; }
    int checks = 0;
};

// Each way of making an entry is one row of a table, and one loop checks number, newness, earlier
// activity and the element held against it.
TEST_F(EntryTest, Makers) {
    EdListType* names = Names();
    // Record 3 is hidden before the table is built, so the entry made from it must report that it
    // was not active.
    names->GetElement(3)->SetIsHidden(true);
    auto hiddenName = std::make_unique<Name>(NameOfType("New", 0));
    hiddenName->SetIsHidden(true);
    // The address is taken before the element is moved into the entry. Afterwards it shows that
    // the entry took over this very object and did not copy it.
    const EdListItemHdrType* madeInMemory = hiddenName.get();
    auto controller = std::make_shared<ViewController>();
    auto editCopy = names->CopyElement(2);
    // Kept for the same reason: the edit copy must end up in its entry as the same object.
    const EdListItemHdrType* editElement = editCopy.get();

    struct Row {
        const char* what;
        EdListItemPtr entry;
        qint16 itemID;
        const EdListItemHdrType* element; // nullptr: none; the list's own element: a copy of it
        bool wasActive;
    };
    // The last row expects false although this test does not hide record 1: an entry made by
    // loading does not take its earlier activity from the element. Both entries with number 0
    // expect true without having an element.
    const Row rows[] = {
        {"by record number alone", Entry::initWithAnItemID(ProxyClass::Customer, 7), 7, nullptr, false},
        {"empty", Entry::initWithEdList(ProxyClass::Customer, names), 0, nullptr, true},
        {"around a new element",
         Entry::initWithEdListWithItem(ProxyClass::Customer, names, std::move(hiddenName)), -1, madeInMemory,
         false},
        {"by record number with the list", Entry::initWithEdListWithItemID(ProxyClass::Customer, names, 3), 3,
         names->GetElement(3), false},
        {"by record number 0", Entry::initWithEdListWithItemID(ProxyClass::Customer, names, 0), 0, nullptr,
         true},
        {"edit copy",
         Entry::initWithEdListItemItemIDEditController(ProxyClass::Customer, names, std::move(editCopy), 2,
                                                       controller),
         2, editElement, true},
        {"loaded", Entry::initObjWithAnItemID(ProxyClass::Customer, 1, {}, names->GetElement(1), names), 1,
         names->GetElement(1), false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(r.entry->itemID(), r.itemID);
        // The number -1 marks a new entry. 0 means that there is no record and does not count as
        // new.
        EXPECT_EQ(r.entry->getIsNew(), r.itemID == -1);
        EXPECT_EQ(r.entry->fWasActive(), r.wasActive);
        const EdListItemHdrType* held = r.entry->getEdListItemPtr();
        if (!r.element) {
            EXPECT_EQ(held, nullptr);
        } else if (r.element == names->PeekElement(r.itemID)) {
            // A copy, never the list's own element: the list frees its elements.
            ASSERT_NE(held, nullptr);
            EXPECT_NE(held, r.element);
            EXPECT_EQ(names->RecordName(*held), names->RecordName(*r.element));
        } else {
            // An element handed over by the test must be held as it is, at the same address.
            EXPECT_EQ(held, r.element);
        }
        // An entry's own copy names no owner (it would keep the entry alive by itself).
        if (held) {
            EXPECT_EQ(held->GetSelf(), nullptr);
        }
    }
    // Row 5 is the edit copy, the one entry in the table that was given a controller.
    EXPECT_TRUE(rows[5].entry->isBeingEdited());
    rows[5].entry->setIsActive(false);
    // One change of activity asks the controller exactly once to check for changes.
    EXPECT_EQ(controller->checks, 1);
    EXPECT_TRUE(rows[5].entry->getIsDirty());
    // Makers leave the list's elements alone; the manager's entry becomes the owner when it is kept.
    EXPECT_EQ(names->GetSelf(3), nullptr);
    load();
    EXPECT_EQ(names->GetSelf(3).get(), loaded(3).get());
}

TEST_F(EntryTest, EqualityIsByRecordNumberAcrossClasses) {
    const auto customer = Entry::initWithAnItemID(ProxyClass::Customer, 5);
    const auto account = Entry::initWithAnItemID(ProxyClass::TFAccount, 5);
    const auto other = Entry::initWithAnItemID(ProxyClass::Customer, 6);
    // Class plays no part: customer 5 and account 5 are equal, and so must hash alike. A container
    // of mixed classes keyed by these entries would take them for one.
    EXPECT_TRUE(customer->isEqual(*account));
    EXPECT_EQ(customer->hash(), account->hash());
    EXPECT_FALSE(customer->isEqual(*other));
    // The number is widened with its sign before it becomes unsigned, so -1 hashes to the largest
    // size_t value.
    EXPECT_EQ(Entry::initWithAnItemID(ProxyClass::Vendor, -1)->hash(), size_t(qint64(-1)));
    EXPECT_EQ(account->className(), QStringLiteral("TFAccount"));
    EXPECT_TRUE(customer->isANameItem());
    EXPECT_FALSE(account->isANameItem());
}

TEST_F(EntryTest, FullNames) {
    load();
    // The path is built by climbing the parents, from 3 to 2 to 1, and joining the names with
    // colons from the top down.
    EXPECT_EQ(loaded(3)->pathName(), QStringLiteral("Riverside:Kitchen:Sink"));
    EXPECT_EQ(loaded(1)->pathName(), QStringLiteral("Riverside"));
    // Parent record 4 has no name, so nothing is put in front: the path is "Orphan" and not
    // ":Orphan".
    EXPECT_EQ(loaded(5)->pathName(), QStringLiteral("Orphan")) << "under a parent without a name";
    // The parent is the manager's own object for record 2, not another entry made for the same
    // record.
    EXPECT_EQ(loaded(3)->parent().get(), loaded(2).get());
    EXPECT_EQ(loaded(2)->getEditWindowTitle(), QStringLiteral("Edit Kitchen"));
    EXPECT_EQ(Entry::initWithAnItemID(ProxyClass::EdListItem, 0)->name(), QStringLiteral("Item"));
    EXPECT_EQ(loaded(3)->valueForKey(QStringLiteral("pathName")).toString(),
              QStringLiteral("Riverside:Kitchen:Sink"));
    // Direct children only: Kitchen counts, Sink below it does not.
    EXPECT_EQ(loaded(1)->childrenz().size(), 1u);
}

TEST_F(EntryTest, SavingStampsOnlyANewEntry) {
    auto fresh = Entry::initWithEdListWithItem(ProxyClass::Customer, Names(), std::make_unique<Name>());
    ASSERT_TRUE(fresh->save(nullptr));
    // A new entry gets its time stamp during save. The existing one below is saved as well but
    // keeps the 0 it had.
    EXPECT_NE(static_cast<const Name*>(fresh->getEdListItemPtr())->timeStamp, 0u);
    auto existing = Entry::initWithEdListWithItemID(ProxyClass::Customer, Names(), 2);
    ASSERT_TRUE(existing->save(nullptr));
    EXPECT_EQ(static_cast<const Name*>(existing->getEdListItemPtr())->timeStamp, 0u);
}

TEST_F(EntryTest, ViewsAndKeys) {
    load();
    // This entry has neither list nor element, and still counts as being in view 0 and in the two
    // negative views.
    const auto bare = Entry::initWithAnItemID(ProxyClass::EdListItem, 9);
    for (int8_t v : {int8_t(0), int8_t(-1), int8_t(-100)})
        EXPECT_TRUE(bare->inView(v));
    EXPECT_TRUE(loaded(1)->inView(1)) << "a customer in the customers' view";
    EXPECT_FALSE(loaded(1)->inView(2)) << "not among the vendors";
    EXPECT_FALSE(loaded(1)->valueForKey(QStringLiteral("noSuchKey")).isValid());
    // These are the keys whose change also changes the asked key: a new name alters the path, a
    // new parent number alters the parent.
    EXPECT_EQ(Entry::keyPathsForValuesAffectingValueForKey(QStringLiteral("pathName")), QStringList{"name"});
    EXPECT_EQ(Entry::keyPathsForValuesAffectingValueForKey(QStringLiteral("parent")),
              QStringList{"parentItemID"});
    EXPECT_EQ(Entry::keyPathsForValuesAffectingValueForKey(QStringLiteral("nodeTargets")),
              QStringList{"descendants"});
    // The base list uses no custom fields.
    EXPECT_TRUE(loaded(1)->getCustomFieldData(0).isNull());
    EXPECT_EQ(loaded(1)->getCustomFieldIndex(0), -1);
    EXPECT_TRUE(loaded(1)->getCustomFieldHidden(6));
}

TEST_F(EntryTest, ChangedKeysOfANewElement) {
    load();
    const EdListItemPtr kitchen = loaded(2);
    // The address is kept because the comparison puts the other element in place for a while. An
    // entry left holding the wrong element would show up at the check below.
    const EdListItemHdrType* before = kitchen->getEdListItemPtr();
    auto same = Names()->CopyElement(2);
    // A copy without changes gives an empty map, so keys are listed by differing values and not
    // because the element is another object.
    EXPECT_TRUE(kitchen->changedKeysForNewItemElement(same).isEmpty());
    auto renamed = Names()->CopyElement(2);
    static_cast<Name&>(*renamed).name = QStringLiteral("Galley");
    const QVariantMap changed = kitchen->changedKeysForNewItemElement(renamed);
    EXPECT_EQ(changed.keys(), QStringList{"name"});
    // Each changed key leads to a map of its own with the value before and after, here Kitchen and
    // Galley.
    EXPECT_EQ(changed.value("name").toMap().value("oldValue").toString(), QStringLiteral("Kitchen"));
    EXPECT_EQ(changed.value("name").toMap().value("newValue").toString(), QStringLiteral("Galley"));
    EXPECT_EQ(kitchen->getEdListItemPtr(), before) << "the current element is back in place";
    // The element passed in comes back to the caller with its new name intact.
    EXPECT_EQ(static_cast<const Name&>(*renamed).name, QStringLiteral("Galley"));
}

TEST_F(EntryTest, AnEntryAnswersSafelyOnceItsElementOrListIsGone) {
    load();
    const EdListItemPtr sink = loaded(3);
    // The list lets the element go; the entry keeps its own copy.
    Names()->ClearElement(3);
    EXPECT_EQ(sink->name(), QStringLiteral("Sink"));
    // The company closes; the entry is kept by someone.
    FreeEdlistsForDocument(EdListDocumentTable());
    // From here the entry is alive without a list. Its name falls back to the generic "Item", and
    // the questions below get neutral answers: no view, index 0, null data, light gray.
    EXPECT_EQ(sink->getEdList(), nullptr);
    EXPECT_EQ(sink->name(), QStringLiteral("Item"));
    EXPECT_FALSE(sink->inView(1));
    EXPECT_EQ(sink->manualSortIndex(), 0);
    EXPECT_TRUE(sink->getCustomFieldData(2).isNull());
    EXPECT_EQ(sink->getActiveColor(), QColor(Qt::lightGray));
    // Called without a list and with a null second argument; the test needs it just to return.
    sink->updateIsActive(false, nullptr);
    EXPECT_FALSE(sink->valueForKey(QStringLiteral("managedObjectID")).isValid());
    EXPECT_FALSE(sink->pathName().isEmpty());
}

// The user's own order in a company file: the type in the high half, the place among siblings below.
class EntryOrderTest : public CompanyListsFixture {};

TEST_F(EntryOrderTest, ManualSortIndexIsTypeAndPlace) {
    QTemporaryDir settings;
    ASSERT_TRUE(settings.isValid());
    std::vector<store::ObjectPtr> staff;
    // Three employees, type 2, with record numbers 10 to 12. They are saved before the manager and
    // the lists are made from the store.
    for (auto [rec, name] : {std::pair{10, "Ann"}, {11, "Bo"}, {12, "Cy"}})
        staff.push_back(put(QStringLiteral("names"), rec, QString::fromLatin1(name), {}, 2));
    ASSERT_TRUE(main().save());
    objects::MakeMainObjectsMgr(*doc, settings.path());
    ASSERT_NE(MakeEdListsForDocument(store.get()), nullptr);
    objects::ObjectsMgr* mgr = doc->mainObjectsMgr().get();
    ASSERT_EQ(objects::CurrentObjectsMgr(), mgr);
    mgr->setDisplayOrderMap(QStringLiteral("names"), {{objects::DisplayOrderKey::group(2), staff}});
    const EdListItemPtr cy = mgr->lookupObjectOfClass(ProxyClass::TFEmployee, 12);
    ASSERT_TRUE(cy);
    // 131074 is 2 * 65536 + 2: type 2 in the high half, and Cy third among the siblings, counted
    // from 0.
    EXPECT_EQ(cy->manualSortIndex(), 131074);
    // Many entries at once, as an arrangement asks: the same answers; one placed nowhere answers alone.
    objects::ManualSortIndexer indexOf;
    for (qint16 rec : {10, 11, 12}) {
        const EdListItemPtr e = mgr->lookupObjectOfClass(ProxyClass::TFEmployee, rec);
        ASSERT_TRUE(e);
        EXPECT_EQ(indexOf(*e), e->manualSortIndex()) << rec;
    }
    // Bo is left out of the new order and Cy moves to the front, so Cy's index drops to 2 * 65536
    // + 0 = 131072.
    mgr->setDisplayOrderMap(QStringLiteral("names"),
                            {{objects::DisplayOrderKey::group(2), {staff[2], staff[0]}}});
    // A fresh indexer is made after the order changes, and the new places are asked of this one.
    objects::ManualSortIndexer afterMove;
    const EdListItemPtr bo = mgr->lookupObjectOfClass(ProxyClass::TFEmployee, 11);
    EXPECT_EQ(afterMove(*cy), 131072);
    EXPECT_EQ(afterMove(*bo), bo->manualSortIndex());
    // An entry that stands nowhere in the order gives -1.
    EXPECT_EQ(afterMove(*bo), -1);
    // One entry asked among the placed ones indexes its own list only, with the same answers.
    mgr->setDisplayOrderMap(QStringLiteral("names"), {{objects::DisplayOrderKey::group(2), staff},
                                                      {objects::DisplayOrderKey::group(3), {}}});
    // Another group is filled with twenty null entries. Asking for an employee must neither trip
    // over them nor change its answer.
    for (int i = 0; i < 20; ++i)
        mgr->GetDisplayOrderMapForEdlistEntity(QStringLiteral("names"))
            ->at(objects::DisplayOrderKey::group(3))
            .push_back(nullptr);
    objects::ManualSortIndexer few(1);
    EXPECT_EQ(few(*cy), 131074);
    EXPECT_EQ(few(*bo), bo->manualSortIndex());
    EXPECT_EQ(cy->name(), QStringLiteral("Cy"));
    // The list names the manager's entry as the owner of record 12, so both ways lead to the same
    // object.
    EXPECT_EQ(EdListTypeToList(kNamesListID)->GetSelf(12).get(), cy.get());
    ASSERT_TRUE(cy->managedObjectInContext(main()));
    EXPECT_EQ(cy->managedObjectInContext(main())->objectId(), staff[2]->objectId());
    // Taken down by hand: the lists go first, then the document's manager, and the queued events
    // run before the test ends.
    FreeEdlistsForDocument(EdListDocumentTable());
    doc->setMainObjectsMgr(nullptr);
    QCoreApplication::processEvents();
}

} // namespace

namespace {

class ShortListEntryTest : public ListCompany {
protected:
    void SetUp() override {
        ListCompany::SetUp();
        // Record numbers are 1 Sales, 2 East under it and 3 a class with an empty name.
        Seed<TestClassList>(
            std::vector<Proj>{Named<Proj>("Sales"), Named<Proj>("East", 1, 1), Named<Proj>("")});
        Open();
    }
};

TEST_F(ShortListEntryTest, ClassesAnswerTheirElementsNameParentAndActivityNotices) {
    const auto east = Entry::initWithEdListWithItemID(ProxyClass::TFClass, Classes(), 2);
    EXPECT_EQ(east->name(), QStringLiteral("East"));
    EXPECT_EQ(east->getParentID(), 1);
    // A top-level class has parent number 0.
    EXPECT_EQ(Entry::initWithEdListWithItemID(ProxyClass::TFClass, Classes(), 1)->getParentID(), 0);
    // No name, or no element at all: empty, not the generic "Item".
    const QString unnamed = Entry::initWithEdListWithItemID(ProxyClass::TFClass, Classes(), 3)->name();
    EXPECT_TRUE(unnamed.isEmpty());
    // The name is empty but not null, so code that tests for null sees a name that is present and
    // blank.
    EXPECT_FALSE(unnamed.isNull());
    EXPECT_TRUE(Entry::initWithAnItemID(ProxyClass::ShippingMethod, 4)->name().isEmpty());

    QStringList told;
    auto watch =
        east->observe(QString(), [&](objects::Observable&, const QString& key, objects::ChangePhase ph) {
            told << (ph == objects::ChangePhase::Will ? "will " : "did ") + key;
        });
    east->setIsActive(false);
    EXPECT_FALSE(east->getIsActive());
    // The notices are nested: the name is announced before the activity and closed after it,
    // because a change of activity also affects how the name is shown.
    EXPECT_EQ(told, (QStringList{"will name", "will isActive", "did isActive", "did name"}));
}

TEST_F(ShortListEntryTest, TermsTellEveryColumnTheirActivityGreys) {
    // The element is a plain class record in the classes list. The keys told below therefore come
    // from the entry's PaymentTerm class and not from what it holds.
    auto term = Entry::initWithEdListWithItem(ProxyClass::PaymentTerm, Classes(), std::make_unique<Proj>());
    QStringList told;
    auto watch =
        term->observe(QString(), [&](objects::Observable&, const QString& key, objects::ChangePhase ph) {
            // The activity key itself is left out, so the list below holds just the columns that
            // change along with it.
            if (key != QStringLiteral("isActive"))
                told << (ph == objects::ChangePhase::Will ? "will " : "did ") + key;
        });
    term->setIsActive(false);
    // Six columns are opened in order and closed in reverse, so each "will" has its "did", and the
    // first one opened is closed last.
    EXPECT_EQ(told, (QStringList{"will name", "will dueDays", "will discountPercent", "will discountDays",
                                 "will termsType", "will minDays", "did minDays", "did termsType",
                                 "did discountDays", "did discountPercent", "did dueDays", "did name"}));
}

} // namespace
