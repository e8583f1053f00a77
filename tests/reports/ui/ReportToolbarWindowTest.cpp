// The report window's column titles, toolbar and inspectors as a user meets them: the general ledger from
// the Reports menu sorted by a click on its Amount title (again to reverse), its Memo column dragged
// before Date, both kept through a recorded deposit and a regeneration; the Format inspector from the
// toolbar changing the number display and applying it to all reports (stored with the company); the
// favourites of one window followed by another.

#include "app/document/CompanyFiles.h"
#include "reports/center/ReportFavorites.h"
#include "reports/engine/ReportStrings.h"
#include "reports/engine/ReportUtil.h"
#include "reports/kinds/TransReports.h"
#include "reports/output/ColumnSort.h"
#include "reports/output/ReportInspect.h"
#include "reports/ui/MemRptMemorize.h"
#include "reports/ui/ReportInspectors.h"
#include "reports/ui/ReportToolbar.h"
#include "support/ModalRun.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "ReportWindowFixture.h"

namespace {

class ReportToolbarWindowTest : public ReportWindowTest {
protected:
    static Report* screen(TFWindowRef window) {
        ReportWindowController* c = ReportWindowController::of(window);
        return c ? c->report() : nullptr;
    }
    // The index of the column titled so; -1 when none.
    static int32_t column(const Report* r, const char* title) {
        for (int32_t c = 0; c < NumCols(r); ++c) {
            const StringBucketStrID id = r->cols[size_t(c)].titles[0];
            if (!StringBucket::StrIDIsNull(id) && r->strings()->GetNSString(id) == QLatin1String(title))
                return c;
        }
        return -1;
    }
    static QPoint titlePoint(const Report* r, int32_t c) {
        const ColEntry& e = r->cols[size_t(c)];
        return QPoint(e.rightEdge - e.width / 2, int(r->BodyRect.top + r->htColLabels / 2));
    }
    // Paints the view so that the column edges are those shown.
    static void paint(ReportView* view) {
        view->repaint();
        turn();
    }
    // The amounts of every group's lines as the view shows them, in cents.
    static std::vector<std::vector<int64_t>> groups(ReportDefType* report) {
        std::vector<std::vector<int64_t>> out;
        for (const Node& n : report->rowTree->nodes) {
            if (n.firstChild >= 0 || n.txCount < 2)
                continue;
            std::vector<int64_t> amounts;
            for (int32_t i = 0; i < int32_t(n.txCount); ++i) {
                TransFill fill;
                fill.nodeId = n.index;
                fill.lineIndex = i;
                TransLine line;
                EXPECT_TRUE(FillInTransLine(report->tree.get(), fill, line));
                const TransCell* a = line.cell(30);
                amounts.push_back(a ? Cents(a->bal) : 0);
            }
            out.push_back(amounts);
        }
        return out;
    }
    static bool ordered(const std::vector<std::vector<int64_t>>& gs, bool ascending) {
        for (const auto& g : gs)
            for (size_t i = 1; i < g.size(); ++i)
                if (ascending ? g[i - 1] > g[i] : g[i - 1] < g[i])
                    return false;
        return !gs.empty();
    }
    static QAbstractButton* item(TFWindowRef window, const char* name) {
        return qobject_cast<QWidget*>(window)->findChild<QAbstractButton*>(QString::fromLatin1(name));
    }
    // The drag as the view runs it, its drop at `at`, the events the drag machinery would send.
    static void dropAt(ReportView* view, QPoint at) {
        view->runDrag = [view, at](QDrag& drag) {
            QMimeData* data = drag.mimeData();
            QDragEnterEvent enter(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(view, &enter);
            QDragMoveEvent move(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(view, &move);
            QDropEvent drop(QPointF(at), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(view, &drop);
            return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
        };
    }
    // Sorts the ledger by Amount (twice) and drags Memo before Date.
    void sortAndMove(TFWindowRef window) {
        ReportView* view = viewOf(window);
        Report* r = screen(window);
        ASSERT_TRUE(view && r);
        paint(view);
        const int32_t amount = column(r, "Amount");
        ASSERT_GE(amount, 0);
        QTest::mouseClick(view, Qt::LeftButton, {}, titlePoint(r, amount));
        turn();
        EXPECT_TRUE(r->cols[size_t(amount)].sortColumn);
        EXPECT_FALSE(r->cols[size_t(amount)].sortDescending);
        EXPECT_TRUE(ordered(groups(reportOf(window)), true));
        QTest::mouseClick(view, Qt::LeftButton, {}, titlePoint(r, amount));
        turn();
        EXPECT_TRUE(r->cols[size_t(amount)].sortDescending);
        EXPECT_TRUE(ordered(groups(reportOf(window)), false));

        paint(view);
        const int32_t memo = column(r, "Memo"), date = column(r, "Date");
        ASSERT_GT(date, 0);
        ASSERT_GT(memo, date);
        // Dropped on the column before Date, Memo lands just after it.
        const QPoint from = titlePoint(r, memo);
        dropAt(view, titlePoint(r, date - 1));
        QTest::mousePress(view, Qt::LeftButton, {}, from);
        QTest::mouseMove(view, from - QPoint(40, 0));
        QTest::mouseRelease(view, Qt::LeftButton, {}, from - QPoint(40, 0));
        turn();
        EXPECT_EQ(column(r, "Memo"), date);
        EXPECT_EQ(column(r, "Date"), date + 1);
    }
};

TEST_F(ReportToolbarWindowTest, SortsAndMovesByTheTitlesAndKeepsThemThroughChanges) {
    TFWindowRef window = open(215);
    ASSERT_TRUE(window);
    sortAndMove(window);
    if (HasFatalFailure())
        return;
    Report* r = screen(window);
    ReportDefType* report = reportOf(window);
    const std::vector<int16_t> stack = report->sortStack;
    EXPECT_EQ(GetStackSize(r), 14);

    // A deposit recorded while the ledger is open, then a regeneration: order and layout stay.
    record(2, sales, 7500);
    turn();
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        r = screen(window);
        const int32_t date = column(r, "Date");
        EXPECT_EQ(column(r, "Memo"), date - 1);
        EXPECT_TRUE(r->cols[size_t(column(r, "Amount"))].sortColumn);
        EXPECT_TRUE(ordered(groups(report), false));
        EXPECT_EQ(report->sortStack, stack);
        PostRegenReport(report, true, true);
        turn();
    }

    // The toolbar's Format item opens the inspector; the number display changes and goes to every report.
    TFWindowRef other = open(172);
    ASSERT_TRUE(other);
    SelectReferencedWindow(window);
    turn();
    QAbstractButton* format = item(window, "reportFormatButton");
    ASSERT_TRUE(format);
    QTest::mouseClick(format, Qt::LeftButton);
    turn();
    ReportFormatInspector* inspector = TheFormatInspector();
    ASSERT_TRUE(inspector);
    EXPECT_TRUE(inspector->isVisible());
    EXPECT_TRUE(inspector->isSameReport(report));
    EXPECT_EQ(inspector->sampleFontText->text(), inspector->currentFont().family());
    EXPECT_EQ(inspector->currentFont().family(), report->format->fonts[0].faceName);
    inspector->showCents->click();
    inspector->divBy1000->click();
    EXPECT_EQ(report->format->numberFlags, 0x0003);
    inspector->negNumbers->setCurrentIndex(1);
    EXPECT_EQ(report->format->numberFlags, 0x000B);
    alerts.shown.clear();
    alerts.answer(1);
    inspector->applyAllButton->click();
    turn();
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown[0].message, QStringLiteral("Apply format settings to all reports"));
    EXPECT_EQ(alerts.shown[0].buttons.size(), 2);
    EXPECT_EQ(reportOf(other)->format->numberFlags, 0x000B);
    EXPECT_EQ(PrefGetPref()->defaultRptFormat().numberFlags, 0x000B);

    // The sample shows section 0's font; all sections show an empty sample and a black well, and a font
    // chosen then goes to all twelve.
    inspector->repSection->setCurrentIndex(kAllReportSections);
    EXPECT_TRUE(inspector->sampleFontText->text().isEmpty());
    EXPECT_EQ(inspector->currentColor(), QColor(Qt::black));
    QFont serif(QStringLiteral("DejaVu Serif"));
    serif.setPointSize(13);
    serif.setBold(true);
    inspector->changeFont(serif);
    for (const ReportFont& f : report->format->fonts) {
        EXPECT_EQ(f, report->format->fonts[0]);
        EXPECT_EQ(f.height, 13);
        EXPECT_EQ(f.weight, 1);
    }

    // Header/Footer opens too, below the Format panel; a move that is only vertical is not remembered.
    const QRect formatFrame = inspector->frameGeometry();
    QWidget* reportFrame = CompanyWindowArea::frameOf(qobject_cast<QWidget*>(window));
    EXPECT_EQ(formatFrame.x(),
              reportFrame->mapToGlobal(QPoint(0, 0)).x() + reportFrame->frameGeometry().width() + 5);
    QTest::mouseClick(item(window, "reportHdrFtrButton"), Qt::LeftButton);
    turn();
    ReportHdrFtrInspector* hf = TheHdrFtrInspector();
    ASSERT_TRUE(hf);
    EXPECT_EQ(hf->frameGeometry().x(), formatFrame.x());
    EXPECT_EQ(hf->frameGeometry().y(), formatFrame.y() + formatFrame.height() + 5);
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    const QPoint at = hf->frameGeometry().topLeft();
    hf->move(at + QPoint(0, 30));
    turn();
    EXPECT_FALSE(defaults.boolForKey(QStringLiteral("reportHdrFtrInspectorPositionChangedKey")));
    hf->move(at + QPoint(12, 40));
    turn();
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("reportHdrFtrInspectorPositionChangedKey")));
    hf->move(at);
    turn();
    const QString path = screenshotPath("report-sorted-inspectors.png");
    testsupport::SaveScreenshot(&main(), {inspector, TheHdrFtrInspector()}, path, true);

    // Bringing the other report to the front attaches both inspectors to it.
    SelectReferencedWindow(other);
    turn();
    EXPECT_TRUE(TheFormatInspector()->isSameReport(reportOf(other)));
    EXPECT_TRUE(TheHdrFtrInspector()->isSameReport(reportOf(other)));

    // Stored with the company: read back after reopening it.
    CloseReportInspectors();
    ASSERT_TRUE(QueryCloseSystem(false, false, false));
    turn();
    TFError error;
    ASSERT_TRUE(TFCompanyFiles::openRegularOrSampleFile(QUrl::fromLocalFile(file()), nullptr, &error));
    turn();
    EXPECT_EQ(PrefGetPref()->defaultRptFormat().numberFlags, 0x000B);
}

TEST_F(ReportToolbarWindowTest, AMemorizedSortedLedgerOpensAgainSortedFromTheMemorizedReportsMenu) {
    TFWindowRef window = open(215);
    ASSERT_TRUE(window);
    sortAndMove(window);
    if (HasFatalFailure())
        return;
    const std::vector<int16_t> stack = reportOf(window)->sortStack;
    // The toolbar's Memorize item, its name dialog answered once it is up (under load it comes up later
    // than the next turn of the event loop).
    testsupport::whenModalRuns<MemRptNameDialog>(
        [](QWidget* w) { return qobject_cast<MemRptNameDialog*>(w); },
        [](MemRptNameDialog& dialog) {
            dialog.nameField()->setText(QStringLiteral("Ledger by amount"));
            dialog.accept();
        });
    QTest::mouseClick(item(window, "memorizeReportButton"), Qt::LeftButton);
    turn();
    qobject_cast<QWidget*>(window)->close();
    turn();

    QVariant element;
    for (const MenuEntry& m : MemorizedReportsMenu())
        if (m.title == QLatin1String("Ledger by amount"))
            element = m.representedObject;
    ASSERT_TRUE(element.isValid());
    ASSERT_TRUE(DisplayReport(element));
    turn();
    TFWindowRef again = frontReport();
    ASSERT_TRUE(again);
    ASSERT_NE(again, window);
    EXPECT_EQ(reportOf(again)->sortStack, stack);
    Report* r = screen(again);
    EXPECT_TRUE(r->cols[size_t(column(r, "Amount"))].sortColumn);
    EXPECT_TRUE(r->cols[size_t(column(r, "Amount"))].sortDescending);
    EXPECT_EQ(column(r, "Memo"), column(r, "Date") - 1);
    EXPECT_TRUE(ordered(groups(reportOf(again)), false));
}

TEST_F(ReportToolbarWindowTest, ItemsAndTheirStatesFollowTheReportKind) {
    // Classify Cash only for the statement of cash flows, in the default set and enabled.
    EXPECT_TRUE(ReportToolbar::defaultItemIdentifiers(238).contains(ReportToolbar::kClassifyCashItem));
    EXPECT_FALSE(ReportToolbar::defaultItemIdentifiers(2).contains(ReportToolbar::kClassifyCashItem));
    EXPECT_TRUE(ReportToolbar::allowedItemIdentifiers().contains(ReportToolbar::kClassifyCashItem));
    const struct {
        const QString* item;
        int16_t report;
        bool enabled;
    } cases[] = {
        {&ReportToolbar::kClassifyCashItem, 238, true}, {&ReportToolbar::kClassifyCashItem, 2, false},
        {&ReportToolbar::kCustomizeItem, 94, false},    {&ReportToolbar::kCustomizeItem, 95, false},
        {&ReportToolbar::kFilterItem, 94, false},       {&ReportToolbar::kFilterItem, 95, false},
        {&ReportToolbar::kFilterItem, 114, false},      {&ReportToolbar::kFilterItem, 2, true},
        {&ReportToolbar::kFavoriteItem, 61, false},     {&ReportToolbar::kFavoriteItem, 233, false},
        {&ReportToolbar::kFavoriteItem, 2, true},       {&ReportToolbar::kFormatItem, 94, true},
        {&ReportToolbar::kMemorizeItem, 61, true},      {&ReportToolbar::kHelpItem, 114, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReportToolbar::validateToolbarItem(*c.item, c.report), c.enabled)
            << c.item->toStdString() << " " << c.report;

    // The statement of cash flows carries the item; Classify Cash opens the preferences on its pane.
    TFWindowRef cash = open(820);
    ASSERT_TRUE(cash);
    ASSERT_EQ(reportOf(cash)->reportDefType, 238);
    QAction* classify = ReportToolbar::of(cash)->getToolbarItem(ReportToolbar::kClassifyCashItem);
    ASSERT_TRUE(classify);
    EXPECT_TRUE(classify->isEnabled());
}

TEST_F(ReportToolbarWindowTest, ItemsFollowTheReportAndFavouritesFollowEveryWindowOfIt) {
    TFWindowRef first = open(172);
    TFWindowRef second = open(172);
    ASSERT_TRUE(first && second);
    ASSERT_NE(first, second);
    ReportToolbar* a = ReportToolbar::of(first);
    ReportToolbar* b = ReportToolbar::of(second);
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(a->getToolbarItem(ReportToolbar::kClassifyCashItem));
    EXPECT_TRUE(a->getToolbarItem(ReportToolbar::kFilterItem)->isEnabled());
    EXPECT_FALSE(a->isFavorite());

    int notices = 0;
    const auto token = NotificationCenter::defaultCenter().addObserver(NOTIFY_REPORT_ADD_FAVORITE,
                                                                       [&](const TFNotice&) { ++notices; });
    QTest::mouseClick(item(first, "reportFavoriteButton"), Qt::LeftButton);
    turn();
    NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(notices, 1);
    EXPECT_TRUE(a->isFavorite());
    EXPECT_TRUE(b->isFavorite());
    ReportFavorites favorites;
    EXPECT_TRUE(favorites.isFavorite(int16_t(reportOf(first)->reportDefType)));
    // It is in Reports > Favorite Reports.
    const QString id =
        QStringLiteral("FAVORITE:") + favorites.descriptionKeyFor(reportOf(first)->reportDefType);
    bool listed = false;
    for (const MenuEntry& m : FavoriteReportsMenu())
        listed = listed || m.representedObject.toMap().value(QStringLiteral("descID")).toString() == id;
    EXPECT_TRUE(listed);

    // Unmarked in the second window: both follow.
    QTest::mouseClick(item(second, "reportFavoriteButton"), Qt::LeftButton);
    turn();
    EXPECT_FALSE(a->isFavorite());
    EXPECT_FALSE(b->isFavorite());
}

} // namespace
