// A line-item table, a list and a pop-up on one form in a real (offscreen) window: three rows are typed
// into the table with Tab and Down, a letter picks the list's row and a key the pop-up's item, OK records
// the rows as the lines of a transaction in a company file, and a fresh connection reads them back. Under
// the virtual display (tests labelled screenshot) a picture of the form goes to screenshots/.

#include "SamplerForm.h"

#include "app/document/WinGlue.h"
#include "controls/FOEdit.h"
#include "controls/FOList.h"
#include "controls/FOPick.h"
#include "controls/FOSimple.h"
#include "controls/FOTable.h"
#include "controls/ui/FormsTableAccessible.h"
#include "controls/ui/QtFormViewer.h"
#include "controls/ui/QtPickViewer.h"
#include "forms/PickList.h"
#include "forms/ui/FieldEditor.h"
#include "forms/ui/QtFormWindowHost.h"
#include "kit/QtWindowGlue.h"
#include "records/AccountRecords.h"
#include "records/RecordStoreFixture.h"
#include "records/TransactionRecords.h"
#include "support/Screenshot.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

namespace {

constexpr int16_t kFormID = 32004;
constexpr int16_t kTableID = 32031;
constexpr int16_t kMethodListID = 32032;
constexpr int16_t kTypePopupID = 32033;
constexpr int16_t kLinesResID = 32023; // a description and an amount
constexpr int16_t kTotalResID = 32022; // a total below the amounts
constexpr int32_t kAccountRec = 5;
constexpr int32_t kMasterRec = 100;
constexpr int32_t kFirstLineRec = 200;

struct Line {
    QString description;
    BalType amount = DollarType();
};

// A line nothing was typed into (a blank row below the last).
bool blank(const Line& l) {
    return l.description.isEmpty() && (l.amount.IsEmpty() || IsZero(l.amount));
}

struct Totals {
    BalType total;
};

std::shared_ptr<PickList> pickOf(std::initializer_list<std::pair<int32_t, const char*>> items) {
    auto pick = std::make_shared<PickList>();
    for (const auto& [id, text] : items)
        pick->AddItem(id, QString::fromUtf8(text));
    return pick;
}

class TableFormWindowTest : public recordtest::RecordStoreTest {
protected:
    void SetUp() override {
        RecordStoreTest::SetUp();
        InitFormEngineOnce();
        InstallWindowGlueUI();
        InstallFormsUI();
        previousViewers = GetFormViewerFactory();
        InstallQtFormViewers();
        InstallQtPickViewers();
        // The cell editors and the footer's label are made through the factory.
        previousEdit = SetFormObjCreator(kFOEdit, [](const FormObjInit& init, const FormObjParams& p) {
            return std::static_pointer_cast<FormObj>(FOEdit::make(init, std::get<FOEditParams>(p)));
        });
        previousLabel = SetFormObjCreator(kFOLabel, [](const FormObjInit& init, const FormObjParams& p) {
            return std::static_pointer_cast<FormObj>(FOLabel::make(init, std::get<FOLabelParams>(p)));
        });
        account.recNum = kAccountRec;
        account.name = QStringLiteral("Checking");
        ASSERT_EQ(1, DBWriteRecord(*conn, cAccountsTableID, kAccountRec, account, QStringLiteral("recNum")));
        previousBuilder = SetFormWinBuilder(
            [this](FormWinType& form, int16_t, int16_t, FormBuildArgs&) { return build(form); });
    }
    void TearDown() override {
        if (form)
            FormWinDestroy(form);
        QApplication::processEvents();
        SetFormWinBuilder(std::move(previousBuilder));
        SetFormViewerFactory(previousViewers);
        SetFormObjCreator(kFOEdit, std::move(previousEdit));
        SetFormObjCreator(kFOLabel, std::move(previousLabel));
        SetFOListScrollBarFactory({});
        SetFormWindowHost(nullptr);
        RecordStoreTest::TearDown();
    }

    FormObjInit initFor(FormMgr* fm, int16_t id, const QRectF& rect) {
        FormObjInit init;
        init.id = id;
        init.window = FormMgrGetWindow(fm);
        init.rect = rect;
        init.refCon = fm;
        init.proc = MyFormObjProc;
        return init;
    }

    FormWord lines(PeloraTable* t, int16_t message, FormWord p, FormWord q) {
        switch (message) {
        case TableMsg::kBuild:
            return TableSetOffsets(t, int32_t(p), columns);
        case TableMsg::kRowCount:
            return FormWord(rows.size());
        case TableMsg::kReadRow:
            if (Line* to = TableRowOf<Line>(q))
                *to = size_t(p) < rows.size() ? rows[size_t(p)] : Line{};
            return 0;
        case TableMsg::kStoreRow:
            if (const Line* from = TableRowOf<Line>(q)) {
                if (size_t(p) >= rows.size())
                    rows.resize(size_t(p) + 1);
                rows[size_t(p)] = *from;
                totals.total = DollarType();
                for (const Line& l : rows)
                    if (!l.amount.IsEmpty())
                        totals.total = totals.total.IsEmpty() ? l.amount : totals.total + l.amount;
                if (t->hFooterForm)
                    FormMgrRefresh(t->hFooterForm.get());
            }
            return 0;
        case TableMsg::kAddRows:
            rows.resize(size_t(p + q));
            return 1;
        case TableMsg::kRowEmpty: {
            const Line* l = TableRowOf<Line>(q);
            return l && blank(*l) ? 1 : 0;
        }
        default:
            return 0;
        }
    }

    bool build(FormWinType& f) {
        FormMgr* fm = f.formMgr.get();
        TFWindowRef w = CreateFormWindow(fm, f.windowID, true, false, FormMgrIsModal(fm),
                                         QStringLiteral("Line items"), {}, {});
        auto* controller = TFWindowController::controllerOf(w);
        if (!controller || !controller->formsBase())
            return false;
        QWidget* base = controller->formsBase();
        controller->widget()->resize(560, 330);

        FOTableArgs args;
        args.columnResID = kLinesResID;
        args.rowPrototype = std::make_unique<TableRow<Line>>();
        args.bodyProc = [this](PeloraTable* t, int16_t m, FormWord p, FormWord q) {
            return lines(t, m, p, q);
        };
        args.footerProc = [this](PeloraTable* t, int16_t m, FormWord, FormWord) -> FormWord {
            return m == TableMsg::kBuild ? TableInitFooter(t, FormDataRef::of(&totals), kTotalResID, footer)
                                         : 0;
        };
        table = FOTable::make(initFor(fm, kTableID, QRectF(12, 12, 0, 180)), std::move(args));
        AddFormObject(fm, table);

        FormObjInit listInit = initFor(fm, kMethodListID, QRectF(12, 204, 200, 70));
        listInit.style = ListStyle::kFramed;
        listInit.dataBinder =
            FODataBinder::dataBinderWithData(&Accnt::fiDownloadMethod, QStringLiteral("fiDownloadMethod"));
        listInit.dataBinder->setData(FormDataRef::of(&account));
        list = FOList::make(listInit, pickOf({{0, "None"}, {1, "Direct connect"}, {2, "Web connect"}}));
        AddFormObject(fm, list);

        FormObjInit pickInit = initFor(fm, kTypePopupID, QRectF(224, 204, 160, 22));
        pickInit.dataBinder = FODataBinder::dataBinderWithData(&Accnt::type, QStringLiteral("type"));
        pickInit.dataBinder->setData(FormDataRef::of(&account));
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
        ok = addButton(kOKButtonID, QRect(388, 290, 76, 26), QStringLiteral("OK"));
        addButton(kCancelButtonID, QRect(472, 290, 76, 26), QStringLiteral("Cancel"));
        fm->defaultBtnID = kOKButtonID;
        fm->state->curBtnID = kOKButtonID;
        fm->cancelBtnID = kCancelButtonID;
        for (const FormObjInfo& info : fm->state->objInfos())
            info.formObj()->show();
        table->refresh();
        list->refresh();
        popup->refresh();
        return true;
    }

    // Writes the header and its lines, all or none.
    bool save() {
        Master header;
        header.recNum = kMasterRec;
        header.firstTarg = kFirstLineRec;
        int32_t rec = kFirstLineRec;
        std::vector<Target> targets;
        for (const Line& l : rows) {
            if (blank(l))
                continue;
            Target t;
            t.recNum = rec++;
            t.master = kMasterRec;
            t.accnt = int16_t(kAccountRec);
            t.memo = l.description;
            t.amount = l.amount;
            targets.push_back(t);
        }
        if (DBWriteRecord(*conn, cAccountsTableID, kAccountRec, account, QStringLiteral("recNum")) != 1 ||
            DBWriteRecord(*conn, cMastersTableID, kMasterRec, header, QStringLiteral("recNum")) != 1)
            return false;
        for (const Target& t : targets)
            if (DBWriteRecord(*conn, cTargsTableID, uint32_t(t.recNum), t, QStringLiteral("recNum")) != 1)
                return false;
        return true;
    }

    FormWinProc clientProc() {
        return sampler::SavingClientProc(
            [this] {
                saved = save();
                return saved;
            },
            form);
    }

    // The field that has the keyboard: the cell the window's field editor edits, or the focused widget.
    QWidget* keyboardCell() const {
        QWidget* focus = window ? window->focusWidget() : nullptr;
        if (QLineEdit* edited = FieldEditorCell(focus))
            return edited;
        return focus;
    }
    QWidget* cell(int16_t column) const {
        FormObj* editor = TableGetObj(table->peloraTable(), column);
        return editor ? qobject_cast<QWidget*>(editor->viewer()) : nullptr;
    }

    std::vector<TableBinding> columns = {
        {2, FODataBinder::dataBinderWithData(&Line::description, "description", 31)},
        {11, FODataBinder::dataBinderWithData(&Line::amount, "amount")}};
    std::vector<TableBinding> footer = {{11, FODataBinder::dataBinderWithData(&Totals::total, "total")}};
    std::vector<Line> rows;
    Totals totals;
    Accnt account;
    std::shared_ptr<FOTable> table;
    std::shared_ptr<FOList> list;
    std::shared_ptr<FOPick> popup;
    QPushButton* ok = nullptr;
    FormWinType* form = nullptr;
    QPointer<QWidget> window;
    bool saved = false;
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scopedAlerts{&alerts};
    FormWinBuildProc previousBuilder;
    FormViewerFactory previousViewers;
    FormObjCreator previousEdit, previousLabel;
};

} // namespace

TEST_F(TableFormWindowTest, RowsTypedIntoTheTableAreRecordedAsLines) {
    form = FormWinCreate(nullptr, kFormID, clientProc(), FormDataRef::of(&account), 0, nullptr, 0, 0, nullptr,
                         false, nullptr);
    ASSERT_NE(form, nullptr);
    window = qobject_cast<QWidget*>(FormWinGetWindow(form));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // The first cell takes the keyboard once the window system has made the window active, which on a real
    // display comes after it is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    PeloraTable* t = table->peloraTable();
    ASSERT_EQ(t->columns(), 2);
    ASSERT_TRUE(t->hFooterForm);

    // The table is the first object: its first row opens with the description's editor focused.
    ASSERT_EQ(t->textRow, 0);
    ASSERT_NE(cell(0), nullptr);
    ASSERT_EQ(keyboardCell(), cell(0));

    // Row 1: description, Tab, amount, Tab past the last column into row 2.
    QTest::keyClicks(cell(0), QStringLiteral("Consulting"));
    QTest::keyClick(cell(0), Qt::Key_Tab);
    ASSERT_EQ(keyboardCell(), cell(1));
    QTest::keyClicks(cell(1), QStringLiteral("1200.00"));
    QTest::keyClick(cell(1), Qt::Key_Tab);
    EXPECT_EQ(t->textRow, 1);
    ASSERT_EQ(keyboardCell(), cell(0));
    // Row 2: description, Tab, amount, Down keeps the column in row 3.
    QTest::keyClicks(cell(0), QStringLiteral("Travel"));
    QTest::keyClick(cell(0), Qt::Key_Tab);
    QTest::keyClicks(cell(1), QStringLiteral("86.40"));
    QTest::keyClick(cell(1), Qt::Key_Down);
    EXPECT_EQ(t->textRow, 2);
    ASSERT_EQ(keyboardCell(), cell(1));
    // Row 3: amount first, back-tab to its description.
    QTest::keyClicks(cell(1), QStringLiteral("19.95"));
    QTest::keyClick(cell(1), Qt::Key_Backtab);
    ASSERT_EQ(keyboardCell(), cell(0));
    QTest::keyClicks(cell(0), QStringLiteral("Printing"));

    // Tab past the last column stores the row and opens a blank one below it.
    QTest::keyClick(cell(0), Qt::Key_Tab);
    QTest::keyClick(cell(1), Qt::Key_Tab);
    EXPECT_EQ(t->textRow, 3);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[2].description, QStringLiteral("Printing"));
    EXPECT_EQ(rows[2].amount, DollarType(19, 95, true));
    EXPECT_EQ(totals.total, DollarType(1306, 35, true));

    // A click on the list's row chooses it, a letter picks another.
    auto* listView = qobject_cast<QWidget*>(list->viewer());
    ASSERT_NE(listView, nullptr);
    const QRectF row = ListItemToRect(*list->listObj(), 0, 1, true);
    QTest::mouseClick(listView, Qt::LeftButton, {}, (row.center() - list->frameRect().topLeft()).toPoint());
    QTest::keyClick(listView, Qt::Key_W);
    EXPECT_EQ(account.fiDownloadMethod, 2);

    auto* combo = qobject_cast<QComboBox*>(popup->viewer());
    ASSERT_NE(combo, nullptr);
    combo->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(combo, Qt::Key_F);
    EXPECT_EQ(account.type, 3);

    // The grid and its footer total, photographed before OK closes the form.
    QApplication::processEvents();
    const QImage image = qobject_cast<QWidget*>(table->viewer())->grab().toImage();
    EXPECT_NE(image.pixelColor(0, image.height() / 2), QColor(Qt::white)); // the frame
    const QByteArray dir = qgetenv("TF_SCREENSHOT_DIR");
    const QString folder = dir.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(dir);
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/table_form.png");
    EXPECT_TRUE(testsupport::SaveScreenshot(window, {}, path, true)) << path.toStdString();

    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_TRUE(saved);
    EXPECT_EQ(form, nullptr);
    EXPECT_TRUE(alerts.shown.empty());

    auto fresh = connection();
    ASSERT_TRUE(fresh);
    struct Want {
        const char* memo;
        BalType amount;
    } want[] = {{"Consulting", DollarType(1200, 0, true)},
                {"Travel", DollarType(86, 40, true)},
                {"Printing", DollarType(19, 95, true)}};
    for (int i = 0; i < 3; ++i) {
        Target back;
        ASSERT_EQ(kReadFound, DBReadRecord(*fresh, cTargsTableID, uint32_t(kFirstLineRec + i), &back,
                                           QStringLiteral("recNum")))
            << i;
        EXPECT_EQ(back.memo, QString::fromUtf8(want[i].memo)) << i;
        EXPECT_EQ(back.amount, want[i].amount) << i;
        EXPECT_EQ(back.master, kMasterRec) << i;
    }
    Target none;
    EXPECT_NE(kReadFound, DBReadRecord(*fresh, cTargsTableID, uint32_t(kFirstLineRec + 3), &none,
                                       QStringLiteral("recNum")));
    Accnt back;
    ASSERT_EQ(kReadFound,
              DBReadRecord(*fresh, cAccountsTableID, kAccountRec, &back, QStringLiteral("recNum")));
    EXPECT_EQ(back.type, 3);
    EXPECT_EQ(back.fiDownloadMethod, 2);
}

// Both text columns are edited through the window's one field editor: it lies over the cell that has the
// keyboard, frameless, shows what the form writes into the cell, and what is typed into it is the cell's.
// A control outside the table edits on its own and takes the editor off the screen.
TEST_F(TableFormWindowTest, TheCellsEditThroughTheWindowsOneFieldEditor) {
    form = FormWinCreate(nullptr, kFormID, clientProc(), FormDataRef::of(&account), 0, nullptr, 0, 0, nullptr,
                         false, nullptr);
    ASSERT_NE(form, nullptr);
    window = qobject_cast<QWidget*>(FormWinGetWindow(form));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // The first cell takes the keyboard once the window system has made the window active, which on a real
    // display comes after it is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    PeloraTable* t = table->peloraTable();
    ASSERT_EQ(t->textRow, 0);
    QLineEdit* editor = WindowFieldEditor(window);
    ASSERT_TRUE(editor) << "made when the first cell took the keyboard";
    EXPECT_EQ(window->focusWidget(), editor);
    EXPECT_EQ(FieldEditorCell(editor), cell(0));
    EXPECT_EQ(editor->geometry(), cell(0)->geometry());
    EXPECT_FALSE(editor->hasFrame());
    EXPECT_EQ(FormMgrGetCurObj(FormWinGetMgr(form)), TableGetObj(t, 0)) << "the editor answers for its cell";

    QTest::keyClicks(editor, QStringLiteral("Consulting"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(cell(0))->text(), QStringLiteral("Consulting"));
    QTest::keyClick(editor, Qt::Key_Tab);
    // The amount column: the same editor, over its cell, with its (empty) text.
    EXPECT_EQ(WindowFieldEditor(window), editor);
    EXPECT_EQ(window->focusWidget(), editor);
    EXPECT_EQ(FieldEditorCell(editor), cell(1));
    EXPECT_EQ(editor->geometry(), cell(1)->geometry());
    EXPECT_EQ(editor->text(), QString());
    QTest::keyClicks(editor, QStringLiteral("1200.00"));
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(t->textRow, 1);
    ASSERT_GE(rows.size(), 1u);
    EXPECT_EQ(rows[0].description, QStringLiteral("Consulting"));
    EXPECT_EQ(rows[0].amount, DollarType(1200, 0, true));
    // What the form writes into the cell shows in the editor.
    ASSERT_EQ(FieldEditorCell(editor), cell(0));
    auto* description = dynamic_cast<FOEdit*>(TableGetObj(t, 0));
    ASSERT_TRUE(description);
    description->setTextState({QStringLiteral("Travel"), 0, 6});
    EXPECT_EQ(editor->text(), QStringLiteral("Travel"));
    EXPECT_EQ(editor->selectedText(), QStringLiteral("Travel"));

    // The pop-up has the keyboard itself; the editor is gone from the screen.
    auto* combo = qobject_cast<QComboBox*>(popup->viewer());
    ASSERT_NE(combo, nullptr);
    combo->setFocus(Qt::OtherFocusReason);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(FieldEditorCell(editor), nullptr);
}

TEST_F(TableFormWindowTest, AScreenReaderReadsEachCellWithItsRowAndColumn) {
    InstallFormsTableAccessibility();
    rows = {{QStringLiteral("Consulting"), DollarType(1200, 0, true)},
            {QStringLiteral("Travel"), DollarType(86, 40, true)},
            {QStringLiteral("Printing"), DollarType(19, 95, true)}};
    form = FormWinCreate(nullptr, kFormID, clientProc(), FormDataRef::of(&account), 0, nullptr, 0, 0, nullptr,
                         false, nullptr);
    ASSERT_NE(form, nullptr);
    window = qobject_cast<QWidget*>(FormWinGetWindow(form));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto* view = qobject_cast<QWidget*>(table->viewer());
    ASSERT_NE(view, nullptr);

    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(view);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->role(), QAccessible::Table);
    QAccessibleTableInterface* cells = grid->tableInterface();
    ASSERT_NE(cells, nullptr);
    ASSERT_GE(cells->rowCount(), 3);
    ASSERT_EQ(cells->columnCount(), 2);
    EXPECT_EQ(grid->childCount(), cells->rowCount());

    // Every row: a row that says "test", holding its cells; each cell says what the grid shows in it and
    // where it stands. The open row (the first) shows its edit buffer, the others their stored lines.
    const QString want[3][2] = {{QStringLiteral("Consulting"), QStringLiteral("1,200.00")},
                                {QStringLiteral("Travel"), QStringLiteral("86.40")},
                                {QStringLiteral("Printing"), QStringLiteral("19.95")}};
    for (int r = 0; r < 3; ++r) {
        QAccessibleInterface* row = grid->child(r);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->text(QAccessible::Name), QStringLiteral("test"));
        EXPECT_EQ(grid->indexOfChild(row), r);
        ASSERT_EQ(row->childCount(), 2);
        for (int c = 0; c < 2; ++c) {
            SCOPED_TRACE(r * 10 + c);
            QAccessibleInterface* cell = cells->cellAt(r, c);
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(row->child(c), cell);
            EXPECT_EQ(cell->role(), QAccessible::Cell);
            EXPECT_EQ(cell->text(QAccessible::Name).remove(QLatin1Char('$')), want[r][c]);
            QAccessibleTableCellInterface* place = cell->tableCellInterface();
            ASSERT_NE(place, nullptr);
            EXPECT_EQ(place->rowIndex(), r);
            EXPECT_EQ(place->columnIndex(), c);
            EXPECT_EQ(place->table(), grid);
            EXPECT_EQ(cell->parent(), row);
            EXPECT_EQ(row->indexOfChild(cell), c);
            EXPECT_TRUE(view->rect().translated(view->mapToGlobal(QPoint(0, 0))).intersects(cell->rect()));
        }
    }
    EXPECT_FALSE(cells->columnDescription(0).isEmpty());
    EXPECT_EQ(cells->cellAt(cells->rowCount(), 0), nullptr);
    EXPECT_EQ(cells->cellAt(0, 2), nullptr);

    // Press selects the first row's first field.
    table->peloraTable()->selectRow(2, true, -1);
    ASSERT_NE(grid->actionInterface(), nullptr);
    grid->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(table->peloraTable()->textRow, 0);
    EXPECT_TRUE(cells->isRowSelected(0));
}
