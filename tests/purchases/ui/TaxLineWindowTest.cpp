// An account's income-tax line chosen in its edit form, as a user does it: the program started as it
// starts, Lists > Chart of Accounts, the account selected and edited, a line picked in the Tax-Line pop-up
// by keys, OK; a fresh connection reads the account's line.

#include "../../support/ProgramCompany.h"

#include "centers/listwindows/ui/ChartOfAccountsWindow.h"
#include "controls/ui/QtPickViewer.h"
#include "entries/AccntForm.h"
#include "prefs/Prefs.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/txlist/IncomeTax.h"

#include <QComboBox>
#include <QPushButton>
#include <QTreeView>

namespace {

using centers::ChartOfAccountsWindowController;
using programtest::turn;

// The helpers keep nothing between calls: each looks up the current company document, the widgets
// or the store afresh, so a result reflects what the program holds at that moment.
class TaxLineWindowTest : public programtest::ProgramCompanyBase {
protected:
    ChartOfAccountsWindowController* chart() {
        for (WindowControllerInfo* c : TFCompanyFileDoc::currentCompanyDoc()->windowControllers())
            if (auto* chart = dynamic_cast<ChartOfAccountsWindowController*>(c))
                return chart;
        return nullptr;
    }
    // Later matches overwrite earlier ones, so the answer is unambiguous only while a single form
    // is showing. Null means no visible form.
    static FormWinType* visibleForm() {
        FormWinType* form = nullptr;
        // Windows of the company show inside the main window's area.
        for (QWidget* w : QApplication::allWidgets())
            if (FormWinType* f = w->isVisible() ? FormWinFromWindow(w) : nullptr)
                form = f;
        return form;
    }
    // Reads through a new helper with its own context over the document's store, so the number
    // does not come from objects the edit form worked on. A missing account gives -1, which cannot
    // be mistaken for the expected line.
    int storedLine(int16_t accnt) {
        auto fresh = std::make_shared<store::TFCoreDataAccessHelper>(
            std::make_unique<store::Context>(TFCompanyFileDoc::currentCompanyDoc()->store()), false, true);
        store::ObjectPtr o = store::TFCoreDataAccessHelper::moForTableID(QStringLiteral("accounts"), accnt,
                                                                         *fresh->managedObjectContext());
        return o ? o->value(u"taxLineID").toInt() : -1;
    }
};

TEST_F(TaxLineWindowTest, AnExpenseAccountTakesALineFromItsTaxLinePopUp) {
    // The line text and numbers checked below are expected under these two settings, so they are
    // made before the chart and the form open.
    PrefGetPref()->setCountry(0);
    PrefGetPref()->setIncomeTaxForm(3);
    GetTaxIDPtr()->Close();
    const int16_t advertising = addAccount("Advertising", 12, "6010");
    ASSERT_GT(advertising, 0);

    ASSERT_TRUE(DoMenuCommand(122, nullptr));
    turn();
    ChartOfAccountsWindowController* c = chart();
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(c->widget()));
    centers::ObjectFilterProxy* node = c->nodeForAccount(advertising);
    ASSERT_NE(node, nullptr);
    QTreeView* view = c->outline();
    const QModelIndex index = c->model()->indexForNode(node, 0);
    // Scrolling comes first because visualRect is in viewport coordinates: for a row out of view
    // the click would land outside the visible area and select nothing.
    view->scrollTo(index);
    c->widget()->activateWindow();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    turn();
    EXPECT_TRUE(c->logic().handleMenuCommand(114));
    turn();
    // Alerts are reported before the form is looked up, so a refused edit shows its message and
    // not just a null form.
    for (const AlertRequest& shown : alerts.shown)
        ADD_FAILURE() << shown.message.toStdString() << " / " << shown.informativeText.toStdString();
    FormWinType* form = visibleForm();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(qobject_cast<QWidget*>(FormWinGetWindow(form))));

    FormObj* pick = FormWinGetObj(form, kAccntFormTaxLine);
    ASSERT_NE(pick, nullptr);
    auto* combo = qobject_cast<QComboBox*>(pick->viewer());
    ASSERT_NE(combo, nullptr);
    // findText gives -1 when no entry matches, hence the check for zero or more before the index
    // is used as a target.
    const int wanted = combo->findText(QStringLiteral("Sch C: Expenses: Advertising"));
    ASSERT_GE(wanted, 0) << "the form's lines are in the pop-up";
    EXPECT_GE(combo->findText(GetTaxIDPtr()->GetTaxString(1013)), 0);
    // The form's own selection and Qt's keyboard focus are set separately.
    FormWinSelectObj(form, kAccntFormTaxLine, kFocusTypeMove);
    combo->setFocus();
    // One Down press per row: from index 0 to a wanted index of 4, four presses are sent. If the
    // pop-up already stood below the wanted line, none would be sent and the index check would
    // fail.
    for (int i = combo->currentIndex(); i < wanted; ++i)
        QTest::keyClick(combo, Qt::Key_Down);
    turn();
    EXPECT_EQ(combo->currentIndex(), wanted);
    QTest::mouseClick(qobject_cast<QPushButton*>(FormWinGetObj(form, kOKButtonID)->viewer()), Qt::LeftButton);
    turn();
    for (const AlertRequest& shown : alerts.shown)
        ADD_FAILURE() << shown.message.toStdString() << " / " << shown.informativeText.toStdString();
    // The saved value and the tax object's own answer are checked separately, since either could
    // be stale while the other is right.
    EXPECT_EQ(storedLine(advertising), 1004);
    EXPECT_EQ(GetTaxIDPtr()->GetDetailTaxID(advertising), std::optional<int16_t>(1004));
    c->close();
    turn();
}

} // namespace
