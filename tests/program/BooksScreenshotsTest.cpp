// Pictures of the windows a bookkeeper reads, for looking at under the virtual display (with and without a
// window manager): a saved bill, the balance sheet, Pay Bills, a summary report of each sign. Each is taken
// through the menus; the test also holds that every window opened.

#include "UserBooks.h"

#include "controls/FOTabSet.h"

#include "../support/Screenshot.h"

#include "app/document/WinGlue.h"
#include "app/ui/EventNotice.h"
#include "core/base/WindowGlue.h"
#include "kit/CompanyWindowArea.h"
#include "reports/center/ReportCommands.h"
#include "reports/engine/ReportDef.h"
#include "reports/engine/ReportUtil.h"

#include <QDir>
#include <QListView>
#include <QMdiArea>
#include <QSignalSpy>

#include <algorithm>

namespace {

using namespace usertest;

class BooksScreenshotsTest : public UserBooks {
protected:
    static QString picture(const char* name) {
        const QString dir = qEnvironmentVariable("TF_SCREENSHOT_DIR");
        const QString folder = dir.isEmpty() ? QDir::tempPath() : dir;
        QDir().mkpath(folder);
        return folder + QLatin1Char('/') + QLatin1String(name);
    }
    void shoot(const char* name) {
        main().repaint();
        turn();
        EXPECT_TRUE(testsupport::SaveScreenshot(&main(), {}, picture(name), true)) << name;
    }
    static int32_t commandOf(int16_t reportId) {
        for (int32_t command = 1; command < 2000; ++command)
            if (ReportForMenuCommand(command) == reportId)
                return command;
        return 0;
    }
    void report(int16_t id, const char* name) {
        ASSERT_TRUE(DoMenuCommand(commandOf(id), nullptr)) << name;
        turn();
        QWidget* window = nullptr;
        for (QWidget* w : CompanyWindowArea::frontToBack())
            if (w->isVisible() && GetWindowType(w) == kWinTypeReport) {
                window = w;
                break;
            }
        ASSERT_TRUE(window) << name;
        auto* def = static_cast<ReportDefType*>(WinGetRefCon(window));
        ASSERT_TRUE(def && RptStabalize(def));
        // At a size that shows the report, inside the window area as a user would place it.
        QWidget* frame = CompanyWindowArea::frameOf(window);
        frame->resize(900, 520);
        const QSize room = CompanyWindowArea::area()->viewport()->size();
        frame->move(std::max(0, std::min(frame->x(), room.width() - frame->width())),
                    std::max(0, std::min(frame->y(), room.height() - frame->height())));
        shoot(name);
        WinClose(window);
        turn();
    }
};

TEST_F(BooksScreenshotsTest, TheBookkeepersWindows) {
    // A sale of 3,560.00 on an invoice, for the customer summaries.
    const int16_t service = addService();
    ASSERT_GT(service, 0);
    record(4, receivables, customer, {{income, customer, service, -356000}});
    // A bill of 300.00 from the vendor, saved from Enter Bills; the saved bill shown again by Previous.
    TransWindowController* bill = open(136, TransKind::Bill);
    ASSERT_TRUE(bill);
    typeInto(line(bill, PurchObj::kPayee), QStringLiteral("Acme Paper Supply"));
    typeInto(line(bill, PurchObj::kAmount), QStringLiteral("300.00"));
    typeCell(table(bill, PurchObj::kExpenseTable), 0, 0, QStringLiteral("Office Supplies"));
    clickButton(bill, 54);
    ASSERT_EQ(storedOfView(9), QStringLiteral("1")) << alertTexts().toStdString();
    // The saved bill chosen in the window's list, once the "Saved" notice has faded.
    if (TFEventWindowController* notice = TFEventWindowController::current())
        notice->close();
    // A main window too narrow for the form and both panes opens the bill with its list closed: the
    // List button opens it, and the window stays inside the area.
    if (!bill->listPaneOpen()) {
        QSignalSpy settled(bill, &TransWindowController::panesSettled);
        bill->toolbarAction(QStringLiteral("toggleListView"))->trigger();
        ASSERT_TRUE(settled.wait(5000));
        turn();
    }
    auto* list = bill->widget()->findChild<QListView*>(QStringLiteral("sourceTable"));
    ASSERT_TRUE(list && list->isVisible());
    ASSERT_TRUE(list && list->model()->rowCount() == 2);
    const QModelIndex saved = list->model()->index(1, 0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(saved).center());
    turn();
    EXPECT_EQ(line(bill, PurchObj::kAmount)->text(), QStringLiteral("300.00"));
    // The expense tab's total follows its lines, also when it is the only tab.
    auto* tabs = dynamic_cast<FOTabSet*>(FormWinGetObj(form(bill), PurchObj::kTabs));
    ASSERT_TRUE(tabs);
    TFTabViewItem* expenses = tabs->tabAt(tabs->IDToOffset(PurchObj::kExpenseTab));
    ASSERT_TRUE(expenses);
    EXPECT_EQ(expenses->label(), QStringLiteral("Expenses - 300.00"));
    QTest::qWait(900); // the form slides in from the list
    turn();
    shoot("saved_bill.png");
    closeBox(bill);
    alerts.shown.clear();

    report(5, "balance_sheet.png");
    report(51, "vendor_balance_summary.png");
    report(43, "sales_by_customer_summary.png");
    report(12, "ar_aging_summary.png");
    report(0, "profit_and_loss.png");

    // Vendors > Pay Bills with the bill to pay.
    ASSERT_TRUE(DoMenuCommand(137, nullptr));
    turn();
    shoot("pay_bills.png");
    failShown();
}

} // namespace
