#pragma once

// Small list kinds over the real records, and a company in the in-memory store, for the list tests.

#include "core/base/AlertService.h"
#include "core/base/NotificationBus.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListMemoryStore.h"
#include "lists/engine/EdListNamed.h"
#include "lists/engine/EdListSearch.h"
#include "lists/engine/EdListWrite.h"
#include "records/AccountRecords.h"
#include "records/CustomStyle.h"
#include "records/ListRecords.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <vector>

struct NameOnlyEdit : EdListViewEditBase {
    QString name;
    bool operator==(const NameOnlyEdit& o) const { return name == o.name; }
};

// Ship methods: a flat list of one view.
class TestShipList : public EdListNamedTemplate<Ship, NameOnlyEdit> {
public:
    TestShipList()
        : EdListNamedTemplate(QStringLiteral("shipTypes"), kShipListID, 1, 24, 15, 41, ShipCompare) {}
};

// Classes: a tree list of one view, sorted by name in index 1 (tree order) and index 2.
class TestClassList : public EdListNamedTemplate<Proj, NameOnlyEdit> {
public:
    TestClassList()
        : EdListNamedTemplate(QStringLiteral("classes"), kClassesListID, 1, 44, 31, 31, ProjViewCompare,
                              ProjCompare) {}

protected:
    bool TreeList() const override { return true; }
};

// Names: five views (customers and jobs, vendors, employees, other names), ordered by type, then name.
class TestNameList : public EdListNamedTemplate<Name, NameOnlyEdit> {
public:
    TestNameList()
        : EdListNamedTemplate(QStringLiteral("names"), kNamesListID, 5, 944, 41, 41, NameCompare,
                              NameNameCompare) {}

protected:
    bool TreeList() const override { return true; }
    int16_t ViewOfRecord(const Name& r) const override { return int16_t(r.type + 1); }
    void SetKeyView(Name& key, int16_t viewMinusOne) override { key.type = viewMinusOne; }
};

// Custom styles: written by the engine itself, without the store's notices.
class TestStyleList : public EdListNamedTemplate<CustomStyle, NameOnlyEdit> {
public:
    TestStyleList()
        : EdListNamedTemplate(QStringLiteral("customStyles"), kCustomStylesListID, 1, 572, 31, 31,
                              CustomStyleCompare) {}
};

// Accounts: a tree list ordered by type (and number while numbers are in use), then name; index 2 by
// name, index 3 by number.
class TestAccountList : public EdListNamedTemplate<Accnt, NameOnlyEdit> {
public:
    TestAccountList()
        : EdListNamedTemplate(QStringLiteral("accounts"), kAccntsListID, 1, 100, 31, 159, AViewCompare,
                              ANameCompare, ANumCompare) {}

protected:
    bool TreeList() const override { return true; }
};

// Employees: written by the engine itself, not kept in the store: the names list hands them over when
// it loads (here `count` of them at once).
class TestEmployeeList : public EdListTemplate<EmpList, NameOnlyEdit> {
public:
    explicit TestEmployeeList(int16_t count = 0)
        : EdListTemplate(QStringLiteral("employees"), kEmployeesListID, 1, 24, 41, 41, EmpCompare),
          count_(count) {}
    intptr_t proc(int16_t, int16_t, intptr_t, intptr_t, intptr_t) override { return 0; }
    void LoadFromDatabase(const std::vector<EdListStoredRecord>&, EdListConnection*) override {
        EdListNewItem(count_);
        for (int16_t r = 1; r <= count_; ++r) {
            EmpList e;
            e.recNum = r;
            FillListRecord(r, e, nullptr);
        }
        fileCount = count_;
    }

private:
    int16_t count_;
};

template <class Rec>
Rec Named(const QString& name, int16_t parent = 0, uint8_t subLevel = 0) {
    Rec r;
    r.name = name;
    if constexpr (requires { r.parent; }) {
        r.parent = parent;
        r.subLevel = subLevel;
    }
    return r;
}

inline Name NameOfType(const QString& name, int16_t type, int16_t parent = 0, uint8_t subLevel = 0) {
    Name r(type);
    r.name = name;
    r.parent = parent;
    r.subLevel = subLevel;
    return r;
}

// A company in memory whose lists are made and loaded like a document's.
class ListCompany : public ::testing::Test {
protected:
    void SetUp() override {
        SetAlertPresenter(&alerts);
        EdListForgetMakers();
        EdListRegisterMaker(kShipListID, [] { return std::make_unique<TestShipList>(); });
        EdListRegisterMaker(kClassesListID, [] { return std::make_unique<TestClassList>(); });
        EdListRegisterMaker(kNamesListID, [] { return std::make_unique<TestNameList>(); });
        EdListRegisterMaker(kCustomStylesListID, [] { return std::make_unique<TestStyleList>(); });
        EdListSetCurrentStore(&store);
        EdListSearchKeyReset();
        EdListSetAccountSettings({});
    }
    void TearDown() override {
        FreeEdlistsForDocument(EdListDocumentTable());
        EdListSetAccountSettings({});
        EdListForgetMakers();
        EdListSetCurrentStore(nullptr);
        SetAlertPresenter(nullptr);
    }

    // Puts records under record numbers 1, 2, ... of the list's entity.
    template <class List, class Rec>
    void Seed(const std::vector<Rec>& records) {
        List prototype;
        int32_t n = 1;
        for (const Rec& r : records) {
            store.put(prototype, n++, r);
        }
    }

    void Open() { ASSERT_NE(MakeEdListsForDocument(&store), nullptr); }

    EdListType* Ships() { return EdListTypeToList(kShipListID); }
    EdListType* Classes() { return EdListTypeToList(kClassesListID); }
    EdListType* Names() { return EdListTypeToList(kNamesListID); }
    EdListType* Styles() { return EdListTypeToList(kCustomStylesListID); }
    EdListType* Accounts() { return EdListTypeToList(kAccntsListID); }

    // Full names of the live entries in index order.
    static QStringList Order(EdListType* list, int index = kEdListMainIndex) {
        QStringList out;
        for (int16_t p = 1; p <= list->count; ++p) {
            out << EdListItemToNSString(list, EdListIndexToItem(list, p, index));
        }
        return out;
    }

    static int16_t Rec(EdListType* list, const QString& fullName) {
        return EdListFullPath2ItemID(list, fullName, 0);
    }

    EdListMemoryStore store;
    ScriptedAlertPresenter alerts;
};

// Every entry of a tree list stands directly after its parent's earlier children and their blocks: the
// block of each entry is exactly the entry and its descendants, and siblings are sorted.
inline void ExpectTreeInvariants(EdListType* list) {
    const auto& idx = list->Index(kEdListMainIndex);
    for (int16_t p = 1; p <= list->count; ++p) {
        const int16_t rec = idx[size_t(p)];
        EdListItemHdrType* e = list->GetElement(rec);
        ASSERT_FALSE(e->GetDeleted()) << "deleted entry among the live positions at " << p;
        const int16_t parent = e->GetParent();
        if (parent == 0) {
            EXPECT_EQ(e->GetSublevel(), 0) << EdListItemToNSString(list, rec).toStdString();
        } else {
            const int16_t pp = EdListItemToIndex(list, parent, kEdListMainIndex);
            ASSERT_GT(pp, 0);
            EXPECT_LT(pp, p);
            EXPECT_EQ(e->GetSublevel(), list->GetElement(parent)->GetSublevel() + 1);
            EXPECT_LE(p, pp + EdListGetChildCount(nullptr, list, pp, true))
                << EdListItemToNSString(list, rec).toStdString() << " stands outside its parent's block";
        }
        // The next sibling (same parent, after this entry's block) sorts after this entry.
        const int16_t next = int16_t(p + EdListGetChildCount(nullptr, list, p, true) + 1);
        if (next <= list->count && list->GetElement(idx[size_t(next)])->GetParent() == parent) {
            EXPECT_LE(DoSearchCompare(*list, rec, idx[size_t(next)], list->compare[0], kSearchExact, 0), 0);
        }
    }
}

// Records list notices for the lifetime of the object.
class NoticeRecorder {
public:
    explicit NoticeRecorder(QStringView name) {
        token_ = NotificationCenter::defaultCenter().addObserver(
            name, [this](const TFNotice& n) { notices.push_back(n); });
    }
    ~NoticeRecorder() { NotificationCenter::defaultCenter().removeObserver(token_); }
    const EdListChangeNotify* change(size_t i) const {
        return notices[i].dat2().pointerAs<EdListChangeNotify>();
    }
    std::vector<TFNotice> notices;

private:
    NotificationCenter::Token token_;
};
