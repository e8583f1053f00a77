// The ship method, payment method and customer message lists of a company the program made, opened from
// the Lists menu: New opens the list's own edit form, a name and OK store the entry; Edit opens it again
// under its edit title; a name already in the list is refused on the name field; deleting a payment method
// first reads its transaction lines behind the "in use" progress window. Under the virtual display (tests
// labelled screenshot) the three forms are photographed.

#include "support/ProgramCompany.h"

#include "centers/listwindows/ListWindowLogic.h"
#include "centers/listwindows/ui/SimpleListWindows.h"
#include "core/base/AppServices.h"
#include "core/base/CarbonResourceMgr.h"
#include "forms/FormMgr.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListServices.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/EdListFlatKinds.h"
#include "support/Screenshot.h"
#include "support/TestPaths.h"
#include "support/WorkingWindows.h"

#include <QAction>
#include <QMenu>
#include <QTreeView>

namespace {

using centers::SimpleListWindowController;
using programtest::turn;

// One row describes one list, so the same test steps can run on each. The list id has two uses: it
// picks the list's window among the company's open ones and leads to the list's edit form. The
// entity names what is fetched from the store and also the screenshot, so ship methods give
// shipTypes-form.png.
struct Kind {
    const char* what;
    int16_t command;
    int16_t listId;
    const char* entity;
    int16_t nameField;
    const char* typed;
    const char* newTitle;
    const char* editTitle;
};

// The order counts: the duplicate test takes row 0 (ship methods) and the delete test row 1
// (payment methods), both by index.
const Kind kKinds[] = {
    {"ship methods", 165, kShipListID, "shipTypes", kShipObjName, "Freight", "New Ship Method",
     "Edit Ship Method"},
    {"payment methods", 130, kPayMethodsListID, "payMethods", kPayMethObjName, "Barter", "New Payment Method",
     "Edit Payment Method"},
    {"customer messages", 166, kMemosListID, "memos", kMemoObjText, "Thanks for your order",
     "New Customer Message", "Edit Customer Message"},
};

class FlatListFormsTest : public programtest::ProgramCompany {
protected:
    // The lists share one controller class, so the cast alone can't tell them apart and the list
    // id decides. Needs an open company; gives null when no window of that list is found.
    SimpleListWindowController* openList(const Kind& k) {
        EXPECT_TRUE(DoMenuCommand(k.command, nullptr)) << k.what;
        turn();
        for (WindowControllerInfo* c : TFCompanyFileDoc::currentCompanyDoc()->windowControllers())
            if (auto* w = dynamic_cast<SimpleListWindowController*>(c); w && w->kind().listId == k.listId)
                return w;
        return nullptr;
    }
    // The menu is never popped up, so its show and hide signals are sent by hand around the
    // trigger, for whatever listens to them. A failed ASSERT here leaves only this helper, and the
    // calling test runs on.
    static void runAction(SimpleListWindowController* w, const QString& name) {
        Q_EMIT w->actionMenu()->aboutToShow();
        QAction* a = w->actionMenu()->findChild<QAction*>(name);
        ASSERT_TRUE(a) << name.toStdString();
        ASSERT_TRUE(a->isEnabled()) << name.toStdString();
        a->trigger();
        Q_EMIT w->actionMenu()->aboutToHide();
        turn();
    }
    // Selects an entry with a real mouse click, taking the first exact match at any depth of the
    // outline.
    static void choose(SimpleListWindowController* w, const QString& name) {
        const QModelIndexList found = w->model()->match(w->model()->index(0, 0), Qt::DisplayRole, name, 1,
                                                        Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_FALSE(found.isEmpty()) << name.toStdString();
        // Scroll first: visualRect is in viewport coordinates, and a row out of view would put the
        // click outside the viewport.
        w->outline()->scrollTo(found.front());
        QTest::mouseClick(w->outline()->viewport(), Qt::LeftButton, {},
                          w->outline()->visualRect(found.front()).center());
    }
    // The list's open edit form.
    static FormWinType* editForm(int16_t listId) {
        // Null at any step (no list, no view, no edit window) comes back as null, so the tests
        // also use this to see that a form has closed.
        EdListType* list = EdListTypeToList(listId);
        EdListView* v = list ? list->View(0) : nullptr;
        return v && v->editWindow ? FormWinFromWindow(v->editWindow) : nullptr;
    }
    static QString title(FormWinType* form) {
        auto* w = qobject_cast<QWidget*>(FormWinGetWindow(form));
        return w ? w->windowTitle() : QString();
    }
    // Whether a fresh connection finds a live entry of that name.
    static bool stored(const char* entity, const QString& name) {
        // Reading through a new connection shows what was really saved, not what the list window
        // holds in memory. An entry marked tfdeleted counts as absent, which the delete test
        // relies on.
        auto fresh = store::TFCoreDataAccessHelper::newEditConnection();
        return !fresh->managedObjectContext()
                    ->fetch(store::FetchRequest(
                        QString::fromLatin1(entity),
                        store::Predicate::format("name == %@ AND tfdeleted == NO", {name})))
                    .empty();
    }
};

TEST_F(FlatListFormsTest, NewOpensTheListsFormAndOkStoresTheEntry) {
    for (const Kind& k : kKinds) {
        // Names the list in every failure of this pass, since the three passes share the same
        // lines.
        SCOPED_TRACE(k.what);
        SimpleListWindowController* w = openList(k);
        ASSERT_TRUE(w);
        runAction(w, QStringLiteral("command116"));
        FormWinType* form = editForm(k.listId);
        ASSERT_TRUE(form) << "New opens the edit form";
        EXPECT_EQ(title(form), QString::fromUtf8(k.newTitle));
        auto* window = qobject_cast<QWidget*>(FormWinGetWindow(form));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // Only the payment method form is checked for the merchant field.
        if (k.listId == kPayMethodsListID) {
            FormObj* merchant = FormWinGetObj(form, kPayMethObjMerchant);
            ASSERT_TRUE(merchant);
            EXPECT_TRUE(merchant->isHidden()) << "no merchant service in a new company";
        }
        type(form, k.nameField, QString::fromUtf8(k.typed));
        testsupport::SaveScreenshot(CompanyWindowArea::frameOf(window), {},
                                    testsupport::BesideTest(QStringLiteral("%1-form.png").arg(k.entity)),
                                    true);
        click(form, kOKButtonID);
        turn();
        failShown();
        EXPECT_TRUE(stored(k.entity, QString::fromUtf8(k.typed)));
        EXPECT_EQ(editForm(k.listId), nullptr) << "OK closes the form";

        // Edit: the same form under the edit title, showing the entry.
        choose(w, QString::fromUtf8(k.typed));
        runAction(w, QStringLiteral("command114"));
        form = editForm(k.listId);
        ASSERT_TRUE(form) << "Edit opens the edit form";
        EXPECT_EQ(title(form), QString::fromUtf8(k.editTitle));
        ASSERT_TRUE(field(form, k.nameField));
        EXPECT_EQ(field(form, k.nameField)->text(), QString::fromUtf8(k.typed));
        // Cancel and then closing the list leave no form or window of this kind behind for the
        // next pass.
        click(form, kCancelButtonID);
        turn();
        w->close();
        turn();
    }
}

TEST_F(FlatListFormsTest, ANameAlreadyInTheListIsRefusedOnTheNameField) {
    const Kind& k = kKinds[0];
    SimpleListWindowController* w = openList(k);
    ASSERT_TRUE(w);
    // The first round stores Freight; the second types the same name, and its OK must be refused.
    for (int i = 0; i < 2; ++i) {
        runAction(w, QStringLiteral("command116"));
        FormWinType* form = editForm(k.listId);
        ASSERT_TRUE(form);
        type(form, k.nameField, QStringLiteral("Freight"));
        click(form, kOKButtonID);
        turn();
    }
    ASSERT_FALSE(alerts.shown.isEmpty()) << "the second is refused";
    const QString warning = GetIndNSString(2000, kEdListWarnDuplicate);
    // The warning may be shown as the message or as its informative text; either is accepted.
    EXPECT_TRUE(alerts.shown.back().message == warning || alerts.shown.back().informativeText == warning)
        << alerts.shown.back().message.toStdString();
    alerts.shown.clear();
    FormWinType* form = editForm(k.listId);
    ASSERT_TRUE(form) << "the form stays open";
    // The refusal must put the user back on the field to correct.
    EXPECT_EQ(FormWinGetCurObj(form), k.nameField);
    click(form, kCancelButtonID);
    turn();
}

TEST_F(FlatListFormsTest, DeletingAPaymentMethodReadsItsLinesBehindTheInUseWindow) {
    const Kind& k = kKinds[1];
    SimpleListWindowController* w = openList(k);
    ASSERT_TRUE(w);
    runAction(w, QStringLiteral("command116"));
    FormWinType* form = editForm(k.listId);
    ASSERT_TRUE(form);
    type(form, k.nameField, QStringLiteral("Barter"));
    click(form, kOKButtonID);
    turn();
    // Without this check, the one after the delete would also pass if the entry had never been
    // stored.
    ASSERT_TRUE(stored(k.entity, QStringLiteral("Barter")));
    choose(w, QStringLiteral("Barter"));
    // Must exist before the delete runs, because the titles are read only afterwards, when the
    // progress window may be gone.
    testsupport::WorkingWindows windows;
    // Queued ahead, since the question comes up while the command runs.
    alerts.answer(1);
    runAction(w, QStringLiteral("command117"));
    EXPECT_FALSE(stored(k.entity, QStringLiteral("Barter")));
    EXPECT_TRUE(windows.titles().contains(AppServices::localizedString(QStringLiteral("WS_INUSE"))))
        << windows.titles().join(QLatin1Char('|')).toStdString();
}

} // namespace
