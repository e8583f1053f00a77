// A list object and a pop-up object on a form in a real (offscreen) window, bound to an account record:
// a letter picks the list's row, a key picks the pop-up's item, OK saves the record into a company file,
// and a fresh connection reads back what was chosen.

#include "SamplerForm.h"

#include "app/document/WinGlue.h"
#include "controls/FOList.h"
#include "controls/FOPick.h"
#include "controls/ui/QtFormViewer.h"
#include "controls/ui/QtPickViewer.h"
#include "forms/PickList.h"
#include "forms/ui/QtFormWindowHost.h"
#include "kit/QtWindowGlue.h"
#include "records/AccountRecords.h"
#include "records/RecordStoreFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QTest>

namespace {

// The record number is both the account's own recNum and the key of the first write, the save on
// OK and the final read, so these four must go on agreeing.
constexpr int16_t kFormID = 32002;
constexpr int16_t kMethodListID = 32021;
constexpr int16_t kTypePopupID = 32022;
constexpr int32_t kAccountRec = 5;

// Rows follow the order of the braces, while the number beside each text is the id that gets
// stored. The two need not match: in the pop-up, id 3 stands on row 4.
std::shared_ptr<PickList> pickOf(std::initializer_list<std::pair<int32_t, const char*>> items) {
    auto pick = std::make_shared<PickList>();
    for (const auto& [id, text] : items)
        pick->AddItem(id, QString::fromUtf8(text));
    return pick;
}

// SetUp stores the starting account and installs a form builder; FormWinCreate then comes back
// into build(), which binds both objects to the same account member. Picks therefore change that
// member directly, and the file changes when OK runs the saving step of clientProc(). TearDown
// undoes the process-wide settings.
class ListPickWindowTest : public recordtest::RecordStoreTest {
protected:
    // The base class goes first because the write below needs its connection.
    void SetUp() override {
        RecordStoreTest::SetUp();
        InitFormEngineOnce();
        InstallWindowGlueUI();
        InstallFormsUI();
        // Read before the Install calls put the Qt viewers in, otherwise TearDown would have
        // nothing earlier to restore.
        previousViewers = GetFormViewerFactory();
        InstallQtFormViewers();
        InstallQtPickViewers();
        account.recNum = kAccountRec;
        account.name = QStringLiteral("Checking");
        // Type 0 is the pop-up's first item, so the form opens on row 0 and the 3 read back at the
        // end can come only from the pick.
        account.type = 0;
        ASSERT_EQ(1, DBWriteRecord(*conn, cAccountsTableID, kAccountRec, account, QStringLiteral("recNum")));
        // The builder captures this fixture, so it must not stay installed once the fixture is
        // gone; TearDown puts the previous one back.
        previousBuilder = SetFormWinBuilder(
            [this](FormWinType& form, int16_t, int16_t, FormBuildArgs&) { return build(form); });
    }
    void TearDown() override {
        // Closing through OK leaves form null. It is still set when a failed assertion ended the
        // test early, and the window then has to go while the builder and viewers it was made with
        // are in place.
        if (form)
            FormWinDestroy(form);
        QApplication::processEvents();
        SetFormWinBuilder(std::move(previousBuilder));
        SetFormViewerFactory(previousViewers);
        // The scroll bar factory and the window host are cleared, not restored, since SetUp saves
        // no earlier value for them.
        SetFOListScrollBarFactory({});
        SetFormWindowHost(nullptr);
        RecordStoreTest::TearDown();
    }

    // Fills what the list and the pop-up have in common; style and data binder are left to the
    // caller. The form manager travels as refCon beside the procedure.
    FormObjInit initFor(FormMgr* fm, int16_t id, const QRectF& rect) {
        FormObjInit init;
        init.id = id;
        init.window = FormMgrGetWindow(fm);
        init.rect = rect;
        init.refCon = fm;
        init.proc = MyFormObjProc;
        return init;
    }

    // Called back by the form engine while FormWinCreate runs. The window must exist first,
    // because the buttons are placed in its forms base and the objects' inits ask the manager for
    // it.
    bool build(FormWinType& f) {
        FormMgr* fm = f.formMgr.get();
        TFWindowRef w = CreateFormWindow(fm, f.windowID, true, false, FormMgrIsModal(fm),
                                         QStringLiteral("Account"), {}, {});
        auto* controller = TFWindowController::controllerOf(w);
        if (!controller || !controller->formsBase())
            return false;
        QWidget* base = controller->formsBase();
        controller->widget()->resize(380, 220);

        FormObjInit listInit = initFor(fm, kMethodListID, QRectF(12, 12, 200, 90));
        listInit.style = ListStyle::kFramed;
        listInit.dataBinder =
            FODataBinder::dataBinderWithData(&Accnt::fiDownloadMethod, QStringLiteral("fiDownloadMethod"));
        // The binder refers to the fixture's account, so a pick is visible in account at once and
        // the fixture has to outlive the form.
        listInit.dataBinder->setData(FormDataRef::of(&account));
        list = FOList::make(listInit, pickOf({{0, "None"}, {1, "Direct connect"}, {2, "Web connect"}}));
        // Added ahead of the pop-up and the buttons; the test relies on the list holding the focus
        // when the window appears.
        AddFormObject(fm, list);

        FormObjInit pickInit = initFor(fm, kTypePopupID, QRectF(224, 12, 140, 22));
        pickInit.dataBinder = FODataBinder::dataBinderWithData(&Accnt::type, QStringLiteral("type"));
        pickInit.dataBinder->setData(FormDataRef::of(&account));
        // The 99 entry becomes the separator and takes up row 2, so ids 0, 1, 2 and 3 sit on rows
        // 0, 1, 3 and 4.
        popup = FOPick::make(pickInit, pickOf({{0, "Bank"},
                                               {1, "Accounts receivable"},
                                               {99, "(-"},
                                               {2, "Other current asset"},
                                               {3, "Fixed asset"}}));
        AddFormObject(fm, popup);

        const auto addButton = [&](int16_t id, const QRect& rect, const QString& title) {
            auto* button = sampler::place(base, rect, new QPushButton(title));
            sampler::AddPushButton(fm, id, button);
            return button;
        };
        ok = addButton(kOKButtonID, QRect(208, 180, 76, 26), QStringLiteral("OK"));
        addButton(kCancelButtonID, QRect(292, 180, 76, 26), QStringLiteral("Cancel"));
        fm->defaultBtnID = kOKButtonID;
        fm->state->curBtnID = kOKButtonID;
        fm->cancelBtnID = kCancelButtonID;
        for (const FormObjInfo& info : fm->state->objInfos())
            info.formObj()->show();
        list->refresh();
        popup->refresh();
        return true;
    }

    // The write's result is kept in saved, so the test can tell that OK reached the database and
    // that it answered 1, the value that counts as success.
    FormWinProc clientProc() {
        return sampler::SavingClientProc(
            [this] {
                saved =
                    DBWriteRecord(*conn, cAccountsTableID, kAccountRec, account, QStringLiteral("recNum"));
                return saved == 1;
            },
            form);
    }

    Accnt account;
    // Both objects are null until the builder has run; the test reaches their viewers and state
    // through these pointers.
    std::shared_ptr<FOList> list;
    std::shared_ptr<FOPick> popup;
    QPushButton* ok = nullptr;
    FormWinType* form = nullptr;
    QPointer<QWidget> window;
    int saved = 0;
    // Declared before scopedAlerts, which holds its address and so must be destroyed first.
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scopedAlerts{&alerts};
    FormWinBuildProc previousBuilder;
    FormViewerFactory previousViewers;
};

} // namespace

TEST_F(ListPickWindowTest, ALetterPicksTheRowAKeyPicksTheItemAndOKRecordsBoth) {
    form = FormWinCreate(nullptr, kFormID, clientProc(), FormDataRef::of(&account), 0, nullptr, 0, 0, nullptr,
                         false, nullptr);
    ASSERT_NE(form, nullptr);
    window = qobject_cast<QWidget*>(FormWinGetWindow(form));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    auto* listView = qobject_cast<QWidget*>(list->viewer());
    auto* combo = qobject_cast<QComboBox*>(popup->viewer());
    ASSERT_NE(listView, nullptr);
    ASSERT_NE(combo, nullptr);
    EXPECT_FALSE(combo->isEditable());
    ASSERT_EQ(combo->count(), 5);
    EXPECT_TRUE(combo->itemText(2).isEmpty()); // the separator row keeps its place
    EXPECT_EQ(combo->currentIndex(), 0);

    // The list is the first object to take the focus; a letter through the form picks its row.
    ASSERT_EQ(window->focusWidget(), listView);
    EXPECT_TRUE(list->isListActive());
    // A click on a row chooses it when the button goes up.
    const QRectF row = ListItemToRect(*list->listObj(), 1, 1, true);
    QTest::mouseClick(listView, Qt::LeftButton, {}, (row.center() - list->frameRect().topLeft()).toPoint());
    EXPECT_EQ(list->listObj()->selection, 1);
    EXPECT_EQ(account.fiDownloadMethod, 1);
    EXPECT_FALSE(list->listObj()->tracking.on);
    // "Web connect" is the one item starting with W: row 2, id 2.
    QTest::keyClick(listView, Qt::Key_W);
    EXPECT_EQ(list->listObj()->selection, 2);
    EXPECT_EQ(account.fiDownloadMethod, 2);

    // The list's view draws the items in its own coordinates: the chosen row is highlighted, the others
    // are white past their text, and every row has text.
    QApplication::processEvents();
    const QImage image = listView->grab().toImage();
    const QPointF origin = list->frameRect().topLeft();
    const auto rowRect = [&](int32_t item) {
        return ListItemToRect(*list->listObj(), item, 1, true).translated(-origin).toRect();
    };
    // Counts pixels on the row's middle line, in its left half, that differ from a pixel near its
    // right edge. Taking the background from the same row makes the count work for the highlighted
    // row too.
    const auto inked = [&](const QRect& r) {
        int n = 0;
        for (int x = r.left(); x < r.left() + r.width() / 2; ++x)
            n += image.pixelColor(x, r.center().y()) != image.pixelColor(r.right() - 2, r.center().y());
        return n;
    };
    EXPECT_EQ(image.pixelColor(rowRect(0).right() - 2, rowRect(0).center().y()), QColor(Qt::white));
    EXPECT_NE(image.pixelColor(rowRect(2).right() - 2, rowRect(2).center().y()), QColor(Qt::white));
    for (int32_t item = 0; item < 3; ++item)
        EXPECT_GT(inked(rowRect(item)), 0) << item;

    // The pop-up's own type-select chooses the item and stores its id at once.
    combo->setFocus(Qt::OtherFocusReason);
    // F matches "Fixed asset" on row 4, whose id is 3; storing the row instead of the id would
    // show here.
    QTest::keyClick(combo, Qt::Key_F);
    EXPECT_EQ(combo->currentIndex(), 4);
    EXPECT_EQ(account.type, 3);
    EXPECT_EQ(account.fiDownloadMethod, 2);

    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(form, nullptr);
    EXPECT_TRUE(alerts.shown.empty());

    // A second connection shows that the values are in the file and not just in the account in
    // memory.
    auto fresh = connection();
    ASSERT_TRUE(fresh);
    Accnt back;
    ASSERT_EQ(kReadFound,
              DBReadRecord(*fresh, cAccountsTableID, kAccountRec, &back, QStringLiteral("recNum")));
    EXPECT_EQ(back.name, QStringLiteral("Checking"));
    EXPECT_EQ(back.type, 3);
    EXPECT_EQ(back.fiDownloadMethod, 2);
}
