// The job type list on a company the program started: its checks, order and names, and the Job Type List
// window from the Lists menu driven by its controls, with what the store then holds.
#include "support/FormEngineUI.h"
#include "support/ProgramCompany.h"
#include "support/Screenshot.h"

#include "app/document/MenuCommands.h"
#include "app/document/TFCompanyFileDoc.h"
#include "centers/listwindows/ui/SimpleListWindows.h"
#include "core/base/CarbonResourceMgr.h"
#include "forms/FormWin.h"
#include "lists/engine/EdListCrit.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListSearch.h"
#include "lists/engine/EdListStore.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/EdListJobTypes.h"
#include "lists/kinds/EdListName.h"
#include "records/AccountRecords.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

using programtest::turn;

// Fixture for the job type tests. Some helpers put records straight into the list, while others
// drive the list window and its form, so a test can set up state cheaply and still check the path
// a user takes. Record numbers returned by the direct writes serve as parents for later ones, so a
// parent has to be stored before its sub-types.
class JobTypeListTest : public programtest::ProgramCompanyBase {
protected:
    void SetUp() override {
        ProgramCompanyBase::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // tested here before the window and the list are touched.
        if (HasFatalFailure())
            return;
        showMain(1100, 760);
        list = gpJobTypeList();
        // A fatal failure here makes the test body be skipped, so the tests use the list without
        // testing it again.
        ASSERT_TRUE(list);
    }
    // Writes a record without going through the form or calling JobTypeWarning. This overload
    // hides the base class's type() for typing into forms, which is why enterNew names the base
    // explicitly.
    int16_t type(const QString& name, int16_t parent = 0) {
        JobTypeDisk t;
        t.name = name;
        t.parent = parent;
        // The level is derived from the stored parent: Residential without a parent gets 0,
        // Remodel under it 1, Tile under Remodel 2.
        t.subLevel = parent ? uint8_t(EdListGetSubLevel(nullptr, list, parent) + 1) : uint8_t(0);
        return write(list, 0, t);
    }
    // Fills an edit buffer only; nothing is stored. The sub-type flag follows the parent, so a
    // test that wants the two to disagree changes the flag afterwards.
    JobTypeEdit edit(const QString& name, int16_t parent = 0) {
        JobTypeEdit e;
        e.name = name;
        e.parent = parent;
        e.isSub = parent ? 1 : 0;
        return e;
    }
    // Returns the warning number, 0 meaning the edit is acceptable. A recNum of 0 stands for a
    // type not yet stored; an existing record passes its own number. The object reported through
    // the last argument is dropped.
    int16_t warning(const JobTypeEdit& e, int16_t recNum = 0) {
        int16_t object = 0;
        return list->JobTypeWarning(e, recNum, &object);
    }
    // Asks the company file through a separate read-only sqlite3 process, so the answer shows what
    // has reached the file and not what the list holds in memory. The command-line tool must be
    // installed. Trimming removes the newline that ends its output.
    QString sqlite(const QString& query) {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), companyFile(), query});
        EXPECT_TRUE(p.waitForFinished(30000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    centers::SimpleListWindowController* window() {
        for (WindowControllerInfo* c : TFCompanyFileDoc::currentCompanyDoc()->windowControllers())
            if (auto* w = dynamic_cast<centers::SimpleListWindowController*>(c);
                w && w->kind().listId == kJobTypesListID)
                return w;
        return nullptr;
    }
    // Searches from the first top-level row down through the sub-types and stops at one hit, so a
    // name used at two levels gives whichever comes first in that walk. No match gives an invalid
    // index.
    static QModelIndex rowNamed(centers::ListWindowController* w, const QString& name) {
        return w->model()
            ->match(w->model()->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly | Qt::MatchRecursive)
            .value(0);
    }
    static void runAction(centers::ListWindowController* w, const QString& name) {
        // The menu's signals are emitted by hand because it never really pops up; whatever is
        // connected to aboutToShow has then run before the action is looked up.
        Q_EMIT w->actionMenu()->aboutToShow();
        QAction* a = w->actionMenu()->findChild<QAction*>(name);
        ASSERT_TRUE(a) << name.toStdString();
        a->trigger();
        Q_EMIT w->actionMenu()->aboutToHide();
        turn();
    }
    static FormWinType* editForm() {
        // The form opens over the list window, inside the company's window area.
        for (QWidget* w : QApplication::allWidgets())
            if (FormWinType* f = w->isVisible() ? FormWinFromWindow(w) : nullptr)
                if (FormWinGetMgr(f)->formID == 175)
                    return f;
        return nullptr;
    }
    // New, the name typed (and the parent, when given, after the sub-type box), then OK.
    FormWinType* enterNew(centers::ListWindowController* w, const QString& name, const QString& parent = {}) {
        runAction(w, QStringLiteral("command116"));
        FormWinType* form = editForm();
        // EXPECT with an explicit return, because the ASSERT macros can only be used in functions
        // returning void.
        EXPECT_TRUE(form);
        if (!form)
            return nullptr;
        ProgramCompanyBase::type(form, kJobTypeObjName, name);
        if (!parent.isEmpty()) {
            click(form, kJobTypeObjSubBox);
            ProgramCompanyBase::type(form, kJobTypeObjParent, parent);
        }
        click(form, 51);
        turn();
        // Null means the form closed after OK; a form means it is still open, as when the entry
        // was refused. The earlier null return has already recorded a failure, so the two can't be
        // confused.
        return editForm();
    }

    // The first stored type of the name (and parent, when one is given); 0 when none.
    int16_t named(const QString& name, int16_t parent = -1) const {
        // Record numbers start at 1, which leaves 0 free to mean not found.
        for (int16_t rec = 1; rec <= list->HighestUsedRecNum(); ++rec) {
            const auto* t = dynamic_cast<const JobTypeDisk*>(list->GetElement(rec));
            // Deleted records can still occupy a number and are skipped. A parent of -1 accepts
            // any parent, while 0 accepts top-level types only.
            if (t && !t->deleted && t->name == name && (parent < 0 || t->parent == parent))
                return rec;
        }
        return 0;
    }

    JobTypesEdList* list = nullptr;
};

} // namespace

TEST_F(JobTypeListTest, EditsAreCheckedWithTheJobTypeWarnings) {
    const int16_t residential = type(QStringLiteral("Residential"));
    const int16_t remodel = type(QStringLiteral("Remodel"), residential);
    int16_t parent = remodel;
    // Each pass hangs the new type under the previous one, so parent ends on Sealant at level 4,
    // the fifth level counting from 0.
    for (const char* level : {"Tile", "Grout", "Sealant"})
        parent = type(QString::fromLatin1(level), parent);
    ASSERT_GT(parent, 0) << "five levels";
    struct Case {
        const char* what;
        JobTypeEdit edit;
        int16_t recNum;
        int16_t warning;
    };
    JobTypeEdit noParent = edit(QStringLiteral("Roofing"));
    // With no parent, edit() leaves the flag at 0, which would describe a valid top-level type.
    noParent.isSub = 1;
    // The loop case moves Residential under Remodel, its own child, so it needs Residential's
    // record number. The namesake is in lower case to show that case is ignored, and the same name
    // passes at the top level because only types sharing a parent clash.
    const Case cases[] = {
        {"empty name", edit(QString()), 0, 1},
        {"sub-type without a parent", noParent, 0, 3},
        {"under its own sub-type", edit(QStringLiteral("Residential"), remodel), residential, 4},
        {"a sixth level", edit(QStringLiteral("Finish"), parent), 0, 5},
        {"a namesake under the same parent", edit(QStringLiteral("remodel"), residential), 0, 6},
        {"the same name at the top level", edit(QStringLiteral("Remodel")), 0, 0},
        {"a new top-level type", edit(QStringLiteral("Commercial")), 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(warning(c.edit, c.recNum), c.warning) << c.what;
    // Two buffers that differ only in the sub-type flag are not the same edit.
    JobTypeEdit a = edit(QStringLiteral("Roofing"), residential), b = a;
    b.isSub = 0;
    EXPECT_FALSE(a == b);
}

TEST_F(JobTypeListTest, NamesOrderAndCriteriaChoices) {
    // No job types: two fixed choices in a criterion pop-up; with any, three, the third the separator.
    EXPECT_EQ(EdListCritFixedCount(list, 0), 2);
    const int16_t residential = type(QStringLiteral("Residential"));
    const int16_t remodel = type(QStringLiteral("Remodel"), residential);
    const int16_t tile = type(QStringLiteral("Tile"), remodel);
    const int16_t attic = type(QStringLiteral("Attic"));
    EXPECT_EQ(EdListCritFixedCount(list, 0), 3);
    QString choice;
    // Choices count from 0, so 2 is the third. The text comes back through the pointer passed as
    // an integer.
    list->proc(0, kEdProcCritChoiceName, 2, reinterpret_cast<intptr_t>(&choice), 0);
    EXPECT_EQ(choice, QStringLiteral("-"));
    EXPECT_EQ(EdListItemToNSString(list, tile), QStringLiteral("Residential:Remodel:Tile"));
    // A deleted type sorts after every other, in both orders.
    list->GetElement(attic)->SetDeleted(true);
    // Attic would come before Residential by name, so a positive result can only come from the
    // deleted flag. Both argument orders are tried to show that the comparison is consistent.
    for (EdListCompareFn compare : {list->compare[0], list->compare[1]}) {
        EXPECT_GT(compare(*list, attic, residential), 0);
        EXPECT_LT(compare(*list, residential, attic), 0);
    }
    list->GetElement(attic)->SetDeleted(false);
    // A name typed into a list field loses its trailing blank; a long name is cut to 31 characters.
    JobTypeEdit typed;
    const QString withBlank = QStringLiteral("Kitchen ");
    list->proc(0, kEdProcSetNewItemName, reinterpret_cast<intptr_t>(&typed),
               reinterpret_cast<intptr_t>(&withBlank), residential);
    EXPECT_EQ(typed.name, QStringLiteral("Kitchen"));
    EXPECT_EQ(typed.parent, residential);
    const int16_t longName = type(QString(40, QLatin1Char('x')));
    JobTypeEdit filled;
    // Forty characters went in; the length is read back through the edit buffer.
    list->FillEdit(longName, filled);
    EXPECT_EQ(filled.name.size(), 31);
}

TEST_F(JobTypeListTest, TheJobTypeListWindowAddsRefusesAndKeepsUsedTypes) {
    ASSERT_TRUE(DoMenuCommand(922, nullptr));
    turn();
    centers::SimpleListWindowController* w = window();
    ASSERT_TRUE(w);
    EXPECT_EQ(enterNew(w, QStringLiteral("Residential")), nullptr) << "stored and closed";
    EXPECT_EQ(enterNew(w, QStringLiteral("Remodel"), QStringLiteral("Residential")), nullptr);
    // The self-join pairs each sub-type with its parent. A single output row also proves that
    // there is just one sub-type in the file.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT c.ZNAME || ':' || p.ZNAME FROM ZJOBTYPES c JOIN ZJOBTYPES p "
                                    "ON c.ZPARENTMO = p.Z_PK;")),
              QStringLiteral("Remodel:Residential"));
    // A second Remodel under Residential: the form stays open with the warning.
    FormWinType* refused = enterNew(w, QStringLiteral("Remodel"), QStringLiteral("Residential"));
    ASSERT_TRUE(refused);
    ASSERT_FALSE(alerts.shown.isEmpty());
    EXPECT_TRUE(alerts.shown.back().message.contains(GetIndNSString(kJobTypeWarnings, 6)) ||
                alerts.shown.back().informativeText.contains(GetIndNSString(kJobTypeWarnings, 6)));
    // Cleared after each check so that the next one can't pass on an old alert.
    alerts.shown.clear();
    // Item 52 closes the form without storing, which the count below confirms.
    click(refused, 52);
    turn();
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZJOBTYPES WHERE ZNAME = 'Remodel';")),
              QStringLiteral("1"));

    // A top-level Remodel: dragging the sub-type up beside it is refused.
    EXPECT_EQ(enterNew(w, QStringLiteral("Remodel")), nullptr);
    w->logic().expandAll();
    const QModelIndex sub = w->model()->index(0, 0, rowNamed(w, QStringLiteral("Residential")));
    ASSERT_EQ(sub.data().toString(), QStringLiteral("Remodel"));
    std::unique_ptr<QMimeData> data(w->model()->mimeData({sub}));
    ASSERT_TRUE(data);
    // Row 0 with an invalid parent index means a drop at the top level. The refusal is judged by
    // the alert and by the file still holding one type with a parent.
    w->model()->dropMimeData(data.get(), Qt::MoveAction, 0, 0, {});
    turn();
    ASSERT_FALSE(alerts.shown.isEmpty());
    EXPECT_EQ(alerts.shown.back().informativeText,
              GetIndNSString(kJobTypeWarnings, kJobTypeWarnDragDuplicate));
    alerts.shown.clear();
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZJOBTYPES WHERE ZPARENTMO IS NOT NULL;")),
              QStringLiteral("1"));

    // A customer of the top-level Remodel keeps that type from being deleted.
    const int16_t topRemodel = named(QStringLiteral("Remodel"), 0);
    ASSERT_GT(topRemodel, 0);
    Name cafe(kNameCustomer);
    cafe.name = QStringLiteral("Harbour Cafe");
    cafe.jobType = topRemodel;
    ASSERT_GT(write(gpNameList(), 1, cafe), 0);
    // Without the recursive flag the match stays among top-level rows; rowNamed could land on the
    // Remodel under Residential instead.
    const QModelIndex row =
        w->model()
            ->match(w->model()->index(0, 0), Qt::DisplayRole, QStringLiteral("Remodel"), 1, Qt::MatchExactly)
            .value(0);
    ASSERT_FALSE(row.parent().isValid()) << "the top-level one";
    // The row must be scrolled into view first, as the click uses its position within the
    // viewport.
    w->outline()->scrollTo(row);
    QTest::mouseClick(w->outline()->viewport(), Qt::LeftButton, {}, w->outline()->visualRect(row).center());
    // The answer is set before the command, because the alert comes up while the command runs.
    alerts.answer(1);
    runAction(w, QStringLiteral("command117"));
    EXPECT_EQ(named(QStringLiteral("Remodel"), 0), topRemodel) << "still stored";
    ASSERT_FALSE(alerts.shown.isEmpty());
    EXPECT_EQ(alerts.shown.back().informativeText, GetIndNSString(kJobTypeWarnings, kJobTypeWarnInUse));
    alerts.shown.clear();
    // Residential has a sub-type and still may be deleted; use by a record is what blocks it.
    EXPECT_EQ(list->proc(0, kEdProcCanDelete, named(QStringLiteral("Residential")), 0, 0), 1)
        << "no customer or job uses it";
}

// Saves two pictures for a person to look at and compares neither with a reference. They go to
// TF_SCREENSHOT_DIR, or to the temporary directory when that is unset.
TEST_F(JobTypeListTest, ThePictureOfTheJobTypeList) {
    const int16_t residential = type(QStringLiteral("Residential"));
    const int16_t remodel = type(QStringLiteral("Remodel"), residential);
    type(QStringLiteral("Tile"), remodel);
    type(QStringLiteral("New Construction"), residential);
    type(QStringLiteral("Commercial"));
    ASSERT_TRUE(DoMenuCommand(922, nullptr));
    turn();
    centers::SimpleListWindowController* w = window();
    ASSERT_TRUE(w);
    // Expanded so that the nested types appear in the picture.
    w->logic().expandAll();
    turn();
    testsupport::SaveScreenshot(&main(), {},
                                QDir(qEnvironmentVariable("TF_SCREENSHOT_DIR", QDir::tempPath()))
                                    .filePath(QStringLiteral("job_type_list.png")),
                                true);
    runAction(w, QStringLiteral("command116"));
    FormWinType* form = editForm();
    ASSERT_TRUE(form);
    click(form, kJobTypeObjSubBox);
    auto* dialog = qobject_cast<QWidget*>(FormWinGetWindow(form));
    ASSERT_TRUE(dialog);
    testsupport::SaveScreenshot(dialog, {},
                                QDir(qEnvironmentVariable("TF_SCREENSHOT_DIR", QDir::tempPath()))
                                    .filePath(QStringLiteral("job_type_new.png")),
                                true);
    click(form, 52);
}
