// A check printed from Banking > Write Checks as the user does it: the program's start-up and a new
// company, a check typed into the window and marked to print, Print with the print panel answering
// "saved as PDF", and yes to the question whether it printed. The PDF's words and what the store holds
// (read back by a fresh connection) are checked.

#include "../../support/PdfPanel.h"
#include "../../support/ProgramCompany.h"

#include "PrintRunner.h"

#include "centers/transwindows/ui/TransWindowPurchKinds.h"
#include "controls/FOTable.h"
#include "controls/LineItemTable.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListWrite.h"
#include "printing/engine/PrintEngineView.h"
#include "purchases/PurchaseForm.h"
#include "support/TestPaths.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QToolButton>

namespace {

using namespace centers;
using programtest::turn;

using testsupport::PdfPanel;

// Prints one check through the real windows and compares the outcome on three sides: the alert
// shown, the stored records and the words of the PDF. SetUp provides what the check refers to, two
// accounts and a payee, and installs a print panel that writes to a file in the temporary folder.
// The typing helpers go through mouse and key events, so the window's own handling of each entry
// runs. stored() then reads the result past the window's model.
class CheckPrintWindowTest : public programtest::ProgramCompanyBase {
protected:
    void SetUp() override {
        ProgramCompanyBase::SetUp();
        // An ASSERT that fails in the base SetUp returns only from that function, so the failure
        // has to be looked up here before the company is used.
        if (HasFatalFailure())
            return;
        bank = addAccount("Checking", 0);
        expense = addAccount("Office Supplies", 12);
        ASSERT_TRUE(bank > 0 && expense > 0);
        Name n(1);
        n.type = 1;
        n.name = QStringLiteral("Acme Paper Supply");
        // The payee is written straight to the store and committed before any window opens, so the
        // name typed later already exists in the list.
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        ASSERT_GT(EdListWriteElement(c.get(), EdListTypeToList(kNamesListID), 2, 0, n), 0);
        ASSERT_TRUE(c->endTransaction(true));
        turn();
        panel.path = dir.filePath(QStringLiteral("check.pdf"));
        SetPrintPanel(&panel);
    }
    void TearDown() override {
        // The hook points at a member of this fixture and must be cleared before the fixture is
        // destroyed.
        SetPrintPanel(nullptr);
        ProgramCompanyBase::TearDown();
    }
    // Form fields show either a plain line edit or a combo box with one inside. Any other viewer,
    // a null one or a combo that is not editable gives null, which the callers test with
    // ASSERT_TRUE.
    static QLineEdit* lineOf(QObject* viewer) {
        if (auto* combo = qobject_cast<QComboBox*>(viewer))
            return combo->lineEdit();
        return qobject_cast<QLineEdit*>(viewer);
    }
    static QLineEdit* line(TransWindowController* w, int16_t id) {
        FormObj* o = w->formWin() ? FormWinGetObj(w->formWin(), id) : nullptr;
        return o ? lineOf(o->viewer()) : nullptr;
    }
    static void typeInto(QLineEdit* field, const QString& text) {
        ASSERT_TRUE(field);
        QTest::mouseClick(field, Qt::LeftButton);
        // Selecting everything makes the typed text replace what the field already holds, such as
        // a default. The Tab then moves the focus on, so the entry is finished the way a user
        // finishes it.
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Tab);
        turn();
    }
    static void typeCell(TransWindowController* w, int32_t row, int16_t column, const QString& text) {
        auto* t = dynamic_cast<FOTable*>(FormWinGetObj(w->formWin(), PurchObj::kExpenseTable));
        ASSERT_TRUE(t);
        PeloraTable* g = t->peloraTable();
        // The row must be selected first: the editor is looked up by column alone, so the
        // selection is what ties it to a row.
        ASSERT_TRUE(g->selectRow(row, true, column));
        turn();
        QLineEdit* field = lineOf(TableGetObj(g, column)->viewer());
        ASSERT_TRUE(field);
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Tab);
        turn();
    }
    // The checks' number and to-print mark, and the bank account's last printed number.
    static QString stored(int16_t bank) {
        // A new connection sees what was saved, not what the window still holds in memory. Each
        // source record gives "number|toPrint" and the account's last printed number closes the
        // line, so "1|false / 1" means one check, numbered 1, no longer waiting to print, with 1
        // as the last number used. A missing account shows as "?".
        auto fresh = store::TFCoreDataAccessHelper::newEditConnection();
        store::Context& c = *fresh->managedObjectContext();
        QStringList out;
        store::FetchRequest r(QStringLiteral("targs"),
                              store::Predicate::format(QStringLiteral("isSource == YES"), {}));
        for (const store::ObjectPtr& t : c.fetch(r))
            out << t->value(u"document").toString() + QLatin1Char('|') + t->value(u"toPrint").toString();
        store::ObjectPtr a = store::TFCoreDataAccessHelper::moForTableID(QStringLiteral("accounts"), bank, c);
        out << (a ? a->value(u"lastPrintDoc").toString() : QStringLiteral("?"));
        return out.join(QStringLiteral(" / "));
    }
    PdfPanel panel;
    int16_t bank = 0, expense = 0;
};

TEST_F(CheckPrintWindowTest, APrintedCheckIsNumberedAndRecordedAfterTheUserSaysItPrinted) {
    ASSERT_TRUE(DoMenuCommand(138, nullptr));
    turn();
    auto* w = dynamic_cast<CheckWindowController*>(
        TransWindowController::windowOfKind(TFCompanyFileDoc::currentCompanyDoc(), TransKind::Check));
    ASSERT_TRUE(w);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w->widget()));
    typeInto(line(w, PurchObj::kAccount), QStringLiteral("Checking"));
    typeInto(line(w, PurchObj::kPayee), QStringLiteral("Acme Paper Supply"));
    // Drops the alerts from start-up and from the entries so far, so the list read after printing
    // begins with the amount.
    alerts.shown.clear();
    typeInto(line(w, PurchObj::kAmount), QStringLiteral("1234.56"));
    typeCell(w, 0, 0, QStringLiteral("Office Supplies"));
    TEditType& edit = *w->model().edit();
    // The mark may already be set when the window opens. The button is clicked only when it is
    // not, since another click could take the mark away again.
    if (!edit.newT->targs[0].toPrint) {
        ASSERT_TRUE(w->flagsControl());
        QTest::mouseClick(w->flagsControl()->button(0), Qt::LeftButton);
        turn();
    }
    ASSERT_TRUE(edit.newT->targs[0].toPrint) << "marked to print";

    // The answer is queued before the click because the question comes up while the click is still
    // being handled, when the test cannot step in.
    alerts.answer(1);
    FormObj* print = FormWinGetObj(w->formWin(), 413);
    auto* button = print ? qobject_cast<QAbstractButton*>(print->viewer()) : nullptr;
    ASSERT_TRUE(button);
    ASSERT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    turn();
    EXPECT_EQ(panel.runs, 1);
    ASSERT_FALSE(alerts.shown.isEmpty());
    EXPECT_EQ(alerts.shown.back().message, QStringLiteral("Print Check Confirmation"));
    EXPECT_EQ(alerts.shown.back().informativeText.isEmpty() ? alerts.shown.back().message
                                                            : alerts.shown.back().informativeText,
              QStringLiteral("Did check #1 print correctly?"));
    // Numbering, clearing the mark and moving the account's last number on belong together; a
    // check missing one of them would be offered again or share its number with the next.
    EXPECT_EQ(stored(bank), QStringLiteral("1|false / 1"));

    const std::vector<PdfWord> words = PdfWords(panel.path);
    EXPECT_NE(FindWord(words, QStringLiteral("**1,234.56")), nullptr);
    EXPECT_NE(FindWord(words, QStringLiteral("Acme")), nullptr);
    const PdfWord* one = FindWord(words, QStringLiteral("One"));
    ASSERT_NE(one, nullptr);
    QStringList face;
    // The PDF yields single words, so the line with the amount in words is rebuilt from those on
    // the same page whose top lies within 1 unit of the word "One".
    for (const PdfWord& word : words)
        if (word.page == one->page && std::abs(word.yMin - one->yMin) < 1)
            face << word.text;
    EXPECT_TRUE(face.join(QLatin1Char(' '))
                    .startsWith(QStringLiteral("One Thousand Two Hundred Thirty-Four and 56/100*")))
        << face.join(QLatin1Char(' ')).toStdString();
    // U+2026 is the ellipsis: the amount in words must not have been shortened to fit its line.
    EXPECT_FALSE(face.join(QLatin1Char(' ')).contains(QChar(0x2026)));
    const QString png = testsupport::TestFolder() + QStringLiteral("/write-checks-printed");
    RunTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"), panel.path, png});
}

} // namespace
