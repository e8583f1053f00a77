/*
 * Each test gets eight seeded classes, a manager holding their entries, and a list window that
 * reads them through callbacks and reports to recording fakes. The path of a change is store,
 * list, manager, window: a record is written on a connection, sync() brings the manager's entries
 * up to date, and then the window is notified or asks again. The window's context copies the
 * services, so set them before openWindow() or change them later through window->context(). SetUp
 * opens no window; a test does that itself, once its settings are in place.
 */
#pragma once
// A class list in the in-memory company, its entries as the object manager keeps them, and a class list
// window's logic driven through a fake window.

#include "../lists/ListFixtures.h"

#include "centers/listwindows/ListWindowLogic.h"
#include "core/base/UserDefaults.h"
#include "lists/engine/EdListEdit.h"
#include "lists/engine/EdListPopup.h"
#include "lists/engine/EdListServices.h"
#include "lists/kinds/EdListClass.h"
#include "objects/ObjectsMgr.h"
#include "users/UsersMgr.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <map>

namespace centerstest {

using namespace centers;
using objects::EdListItem;
using objects::EdListItemPtr;
using objects::ProxyClass;

// What the window was told.
class FakeView : public ListWindowView {
public:
    // The count grows over the whole test, so compare it before and after a step and not with a
    // fixed number.
    void beginRearrange() override { ++rearranges; }
    // Names are kept in call order, which shows that a change redraws an entry first and its
    // ancestors after it.
    void reloadNode(ObjectFilterProxy* node) override { reloaded << node->valueForKey("name").toString(); }
    // This holds the latest selection alone, unlike the reloaded names and errors, which add up.
    void showSelection(const std::vector<ObjectFilterProxy*>& nodes) override {
        shown.clear();
        for (auto* n : nodes)
            shown << n->valueForKey("name").toString();
    }
    bool outlineIsFirstResponder() const override { return focused; }
    void showError(const QString& message) override { errors << message; }

    int rearranges = 0;
    QStringList reloaded, shown, errors;
    // True from the start, since Delete is enabled just while the outline has the focus.
    bool focused = true;
};

// Supplies what the window logic asks of a kind of list, with switches that a test can set at any
// time after opening.
class ClassWindow : public ListWindowLogic {
public:
    using ListWindowLogic::ListWindowLogic;
    ProxyClass displayedObjectClass() const override { return ProxyClass::TFClass; }
    int16_t displayedObjectListId() const override { return kClassesListID; }
    QString displayedObjectMenuName() const override { return QStringLiteral("Class"); }
    QString displayedObjectMenuNamePlural() const override { return QStringLiteral("Classes"); }
    int16_t displayedObjectPopUpResID() const override { return 15100; }
    int16_t displayedObjectPopUpView() const override { return 0; }
    QString layoutName() const override { return QStringLiteral("ClassList"); }
    QString windowTitle() const override { return QStringLiteral("Class List"); }
    // No search text gives no predicate, hence no filtering. Flat mode searches the full name, so
    // "sales:east:bos" finds Boston there, while the tree searches the entry's own name. The [c]
    // makes the comparison ignore case.
    std::optional<store::Predicate> searchFilterPredicate() const override {
        if (searchString().isEmpty())
            return std::nullopt;
        return store::Predicate::format(
            QStringLiteral("%K contains[c] %@"),
            {flatMode() ? QStringLiteral("pathName") : QStringLiteral("name"), searchString()});
    }
    // When onValidate is set it decides and allowMoves is not read. It gets the connection, so a
    // test can write through it as a merge would.
    bool validateObjectMove(int16_t, int16_t, int16_t, EdListConnection* c) override {
        ++validations;
        if (onValidate)
            return onValidate(c);
        return allowMoves;
    }
    QStringList sortableKeys() const override { return {QStringLiteral("name"), QStringLiteral("pathName")}; }
    bool isFlatList() const override { return flat; }

    bool allowMoves = true;
    bool flat = false;
    int validations = 0;
    std::function<bool(EdListConnection*)> onValidate;
};

// Records the arguments of each request in call order and opens nothing.
class FakeReport : public ListQuickReportService {
public:
    void quickReport(int kind, int16_t listId, qint16 itemID, int criterionKind,
                     const std::vector<qint16>& itemIDs) override {
        calls.push_back({kind, listId, itemID, criterionKind, itemIDs});
    }
    struct Call {
        int kind;
        int16_t listId;
        qint16 itemID;
        int criterionKind;
        std::vector<qint16> ids;
    };
    std::vector<Call> calls;
};

// Reads the printed pop-up list as the list printer does: each row's first cell and its indent.
class FakePrinter : public ListPrintService {
public:
    bool printList(PopUpList& popup, int32_t count, const QString& title, const QString& file) override {
        // A busy printer leaves before touching the last job's rows, so a test must clear them
        // itself to see that nothing was printed.
        if (busy)
            return false;
        this->title = title;
        rows.clear();
        indents.clear();
        for (int32_t row = 0; row < count; ++row) {
            PopPrintLine line;
            // The call fills the line's indent and returns the cells. A row without cells is kept
            // as an empty text, so rows and indents stay the same length.
            const auto cells = PopupPrintProc(&popup, 1, row, &line);
            rows << (cells ? PopupCellText(&popup, *cells, 0) : QString());
            indents.push_back(line.subLevel);
        }
        fileName = file;
        return true;
    }
    bool busy = false;
    QString title, fileName;
    QStringList rows;
    std::vector<int> indents;
};

class FakeUse : public ListUseService {
public:
    QObject* windowBehind(QObject*) override { return behind; }
    void pasteInto(QObject* window) override {
        pastedInto = window;
        // The clipboard is copied at the moment of pasting, because the window puts the user's own
        // content back afterwards.
        pasted = ihaScrap();
    }
    QObject* behind = nullptr;
    QObject* pastedInto = nullptr;
    EdListScrap pasted;
};

// Classes: Admin(1): Ops(7): Night(8); Sales(2): East(3): Boston(4); Sales: West(5); Old(6, inactive).
class ListWindowTest : public ListCompany {
protected:
    void SetUp() override {
        ListCompany::SetUp();
        // The real classes kind: its delete, undo and move rules.
        EdListRegisterMaker(kClassesListID, [] { return std::make_unique<ClassesEdList>(); });
        ASSERT_TRUE(settingsDir.isValid());
        // Settings go to a file in this fixture's own temporary directory, so no test sees the
        // views, sorts or expanded rows saved by another.
        UserDefaults::standardUserDefaults().setStorageFile(settingsDir.filePath("defaults.ini"));
        UserDefaults::standardUserDefaults().clearRegisteredDefaults();
        UsersMgr::sharedInstance().setCurrentUser(UsersMgr::sharedInstance().phantomUser());
        UndoInit(); // the program's one-level undo, as start-up makes it
        EdListResetServices();
        // The flag is read at each call, so a test can turn the warning on halfway. The lambda
        // holds this fixture, which is why TearDown resets the services.
        EdListServices().warnOnDelete = [this] { return warnOnDelete; };
        Proj old = Named<Proj>("Old");
        old.SetIsHidden(true);
        // The position in this vector, from 1, is the record number; the numbers after a name are
        // its parent record and level. Boston, the fourth, lies below record 3 at level 2. Ops and
        // Night come last in the records yet show below Admin, so record order is not list order.
        Seed<TestClassList>(std::vector<Proj>{Named<Proj>("Admin"), Named<Proj>("Sales"),
                                              Named<Proj>("East", 2, 1), Named<Proj>("Boston", 3, 2),
                                              Named<Proj>("West", 2, 1), old, Named<Proj>("Ops", 1, 1),
                                              Named<Proj>("Night", 7, 2)});
        Open();
        // The manager must be the current one before the first sync() and before a window opens.
        mgrScope = std::make_unique<objects::ScopedCurrentObjectsMgr>(&mgr);
        sync();
    }
    void TearDown() override {
        // Queued notices end with the test.
        QCoreApplication::processEvents();
        // The window goes first, while the manager and services it was built on are still there.
        window.reset();
        mgrScope.reset();
        EdListResetServices();
        UsersMgr::sharedInstance().setCurrentUser(nullptr);
        ListCompany::TearDown();
    }

    // The manager's class entries follow the list, as its save bridge keeps them in a company file.
    std::vector<EdListItemPtr> sync() {
        EdListType* list = Classes();
        auto* set = mgr.setForClass(ProxyClass::TFClass);
        // The iterator moves on either through erase() or through the increment, never both, so no
        // entry is skipped after a deleted one.
        for (auto it = set->begin(); it != set->end();) {
            if (list->GetElement(it.key())->GetDeleted())
                it = set->erase(it);
            else
                ++it;
        }
        std::vector<EdListItemPtr> out;
        // Positions count from 1 and follow the main index, so the entries come back in the list's
        // order and not by record number.
        for (int16_t p = 1; p <= list->count; ++p) {
            const int16_t rec = EdListIndexToItem(list, p, kEdListMainIndex);
            EdListItemPtr e = set->value(rec);
            if (!e) {
                e = EdListItem::initWithEdListWithItemID(ProxyClass::TFClass, list, rec);
                set->insert(rec, e);
            } else {
                // A known entry keeps its object and gets a fresh copy of the element. Pointers
                // held by the window stay good across a rename.
                e->setEdListItem(list->CopyElement(rec, nullptr));
            }
            out.push_back(e);
        }
        return out;
    }
    // The entry of that own name.
    EdListItemPtr entry(const char* name) {
        for (const EdListItemPtr& e : *mgr.setForClass(ProxyClass::TFClass))
            if (e->name() == QString::fromUtf8(name))
                return e;
        return nullptr;
    }
    // Null when the window shows no node for the entry, for instance because the view filter hides
    // it.
    ObjectFilterProxy* node(const char* name) { return window->nodeFor(entry(name).get()); }
    // Writes a class as another connection would and tells the window of the change.
    void writeAndNotify(int32_t rec, const char* name, int16_t parent = 0, int level = 0) {
        auto c = store.newEditConnection();
        c->beginTransaction();
        // The whole record is replaced, so parent and level must be passed again. The new one is
        // active, whatever the old one was.
        ASSERT_TRUE(c->writeRecord(*Classes(), rec, Named<Proj>(name, parent, level)));
        ASSERT_TRUE(c->endTransaction(true));
        // Without this the manager would still know the entry by its old name, and the lookup
        // below would find nothing.
        sync();
        window->handleMutateObject(entry(name));
    }

    void openWindow(const QString& company = QStringLiteral("C1")) {
        // The new window is built first, then the old one is destroyed, then awake() runs. Opening
        // again is how tests read saved settings back.
        window = std::make_unique<ClassWindow>(context(company), view);
        window->awake();
    }
    // The class list's entries as the manager keeps them, on the fixture's engine and services.
    ListWindowContext context(const QString& company = QStringLiteral("C1")) {
        ListWindowContext c;
        c.companyUUID = company;
        c.entries = [this] { return sync(); };
        // Syncing first lets the window find an entry that an undo has just created again.
        c.lookup = [this](qint16 id) {
            sync();
            return mgr.setForClass(ProxyClass::TFClass)->value(id);
        };
        // Parent ID 0 means a top-level entry, which has no parent.
        c.parentOf = [this](const EdListItem& e) {
            return e.parentItemID() ? mgr.setForClass(ProxyClass::TFClass)->value(e.parentItemID()) : nullptr;
        };
        c.engine = &engine;
        c.services = services;
        return c;
    }
    // Visible rows as "name" with two spaces per level.
    QStringList rows() {
        QStringList out;
        for (ObjectFilterProxy* n : window->visibleRows()) {
            int depth = 0;
            // The root node represents no object and is not counted. Boston passes East and Sales,
            // depth 2, and gets four spaces.
            for (auto* up = n->parentNode(); up && up->representedObject(); up = up->parentNode())
                ++depth;
            out << QString(depth * 2, ' ') + n->valueForKey("name").toString();
        }
        return out;
    }
    QStringList selectedNames() {
        QStringList out;
        for (const auto& e : window->selectedItems())
            out << e->name();
        return out;
    }
    // Each name must exist, or a null entry is selected. Boston's ancestors are opened to show it,
    // which some tests use just to expand the tree.
    void select(std::initializer_list<const char*> names) {
        std::vector<EdListItemPtr> s;
        for (const char* n : names)
            s.push_back(entry(n));
        window->setSelectedItems(s);
        window->updateSelection();
    }
    // A null target is the top level, and index -1 means on the row itself. False can come from
    // the drag or from the drop.
    bool drop(const char* dragged, const char* onto, int childIndex) {
        if (!window->beginDrag({node(dragged)}))
            return false;
        return window->acceptDrop(onto ? node(onto) : nullptr, childIndex);
    }
    bool dropAllowed(const char* dragged, const char* onto, int childIndex) {
        if (!window->beginDrag({node(dragged)}))
            return false;
        ObjectFilterProxy* parent = onto ? node(onto) : nullptr;
        return window->validateDrop(parent, childIndex);
    }

    QTemporaryDir settingsDir;
    objects::ObjectsMgr mgr{[](const QString&, const EdListItemPtr&, const QString&) {}};
    std::unique_ptr<objects::ScopedCurrentObjectsMgr> mgrScope;
    EdListWindowEngine engine{kClassesListID};
    ListWindowServices services;
    FakeView view;
    // Declared after the manager, engine and view it uses, so it is destroyed before them.
    std::unique_ptr<ClassWindow> window;
    bool warnOnDelete = false;
};

} // namespace centerstest
