/*
 * Checks widget helpers: searching children by class, animated view changes, coordinate
 * conversion, menu command numbers and geometry printed to the log. The animated changes return
 * their animation, and the tests jump it to its end instead of waiting. Handlers installed for the
 * whole process capture locals by reference, so each test takes its own out again before those
 * locals go away.
 */
#include "core/ui/ViewExtensions.h"
#include "core/base/DebugLog.h"
#include "core/base/NotificationBus.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMatrix4x4>
#include <QMenu>
#include <QVariantAnimation>

#include <gtest/gtest.h>

namespace {

void finish(QVariantAnimation* animation) {
    ASSERT_NE(animation, nullptr);
    // Reaching the full duration ends the animation and so triggers its finishing work. No event
    // loop runs here, so deferred deletions are flushed by hand; the later child counts depend on
    // that.
    animation->setCurrentTime(animation->duration());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct Window {
    QWidget window;
    // A child of the window, which deletes it. It is created before window.show() and so becomes
    // visible together with the window.
    QWidget* from = new QLabel(QStringLiteral("front"), &window);
    Window() {
        window.resize(300, 200);
        from->setGeometry(10, 10, 200, 150);
        window.show();
    }
};

// Stands for a window that offers a form view; the plain widget in the geometry test offers none
// and gets null.
class FormWindow : public QWidget, public FormsBaseOwner {
public:
    QWidget* form = new QWidget(this);
    QWidget* formsBase() const override { return form; }
};

} // namespace

TEST(ViewExtensionsTest, SubviewsOfAClassDepthFirst) {
    QWidget root;
    auto* first = new QLineEdit(&root);
    auto* box = new QWidget(&root);
    auto* nested = new QLineEdit(box);
    auto* last = new QLineEdit(&root);
    auto* ownWindow = new QLineEdit(&root);
    // The line edit keeps its parent but becomes a window of its own, and the search leaves it
    // out. That gives four widgets: first, box, nested and last, without the root.
    ownWindow->setWindowFlag(Qt::Window);
    EXPECT_EQ(subViewsThatAreKindOfClass<QLineEdit>(&root), (QList<QLineEdit*>{first, nested, last}));
    EXPECT_EQ(subViewsThatAreKindOfClass<QWidget>(&root).size(), 4);
}

TEST(ViewExtensionsTest, FlipSwapsTheViewsAndPostsWhenDone) {
    Window w;
    auto* to = new QLabel(QStringLiteral("back"), &w.window);
    const int childrenBefore = int(w.window.children().size());
    int done = 0;
    const auto token =
        NotificationCenter::defaultCenter().addObserver(u"FlipDone", [&](const TFNotice&) { ++done; });

    QVariantAnimation* flip = flipToView(w.from, to);
    EXPECT_EQ(to->parentWidget(), &w.window); // not added again
    // The one extra child exists while the flip runs and is gone after finish(), when the count is
    // back to the earlier value.
    EXPECT_EQ(int(w.window.children().size()), childrenBefore + 1);
    EXPECT_EQ(to->geometry(), w.from->geometry());
    // Both views are hidden during the flip, so code that runs meanwhile cannot rely on either
    // being visible.
    EXPECT_FALSE(w.from->isVisible());
    EXPECT_FALSE(to->isVisible());
    finish(flip);
    EXPECT_TRUE(to->isVisible());
    EXPECT_FALSE(w.from->isVisible());
    EXPECT_EQ(int(w.window.children().size()), childrenBefore);
    EXPECT_EQ(done, 1);

    // A view without a parent is put beside the one it replaces.
    auto* orphan = new QLabel(QStringLiteral("orphan"));
    finish(flipToView(to, orphan));
    EXPECT_EQ(orphan->parentWidget(), &w.window);
    EXPECT_TRUE(orphan->isVisible());
    EXPECT_EQ(done, 2);
    // The observer captures the local counter, so it has to go before the test returns.
    NotificationCenter::defaultCenter().removeObserver(token);
}

TEST(ViewExtensionsTest, SlideHidesTheViewUntilItEnds) {
    Window w;
    const QPixmap before = w.from->grab();
    QVariantAnimation* slide = slideFromSnapshot(w.from, before, QStringLiteral("Left"));
    EXPECT_FALSE(w.from->isVisible());
    finish(slide);
    EXPECT_TRUE(w.from->isVisible());
    // The view itself is the one widget left, so nothing added for the slide stays behind.
    EXPECT_EQ(subViewsThatAreKindOfClass<QWidget>(&w.window), QList<QWidget*>{w.from});
}

TEST(ViewExtensionsTest, WindowGeometryAndFormView) {
    FormWindow window;
    window.form->setGeometry(20, 30, 100, 100);
    window.move(100, 50);
    window.show();
    const QRectF r(5, 6, 70, 80);
    const QRectF onScreen = convertBaseRectToScreen(&window, r);
    EXPECT_EQ(onScreen.size(), r.size());
    EXPECT_EQ(convertScreenRectToBase(&window, onScreen), r);
    EXPECT_EQ(formsBase(&window), window.form);
    QWidget plain;
    EXPECT_EQ(formsBase(&plain), nullptr);
    // The expected point is worked out from the live cursor position, then shifted by the form's
    // origin at (20, 30).
    const QPointF inWindow = window.mapFromGlobal(QPointF(QCursor::pos()));
    EXPECT_EQ(GlueGetMousePos(&window), inWindow - QPointF(20, 30));
}

TEST(ViewExtensionsTest, MenuItemsCarryTheirCommandNumber) {
    QMenu menu;
    QAction* open = addItemWithTitle(&menu, QStringLiteral("Open"), 100);
    menu.addSeparator();
    QMenu* reports = menu.addMenu(QStringLiteral("Reports"));
    QMenu* sales = reports->addMenu(QStringLiteral("Sales"));
    QAction* deep = addItemWithTitle(sales, QStringLiteral("By Customer"), 300);
    // Number 7 is used twice. The Reports submenu stands before the second one in the menu, so the
    // search enters it first.
    QAction* twiceInside = addItemWithTitle(sales, QStringLiteral("First 7"), 7);
    addItemWithTitle(&menu, QStringLiteral("Second 7"), 7);

    EXPECT_EQ(findItemWithTag(&menu, 300), deep);
    EXPECT_EQ(findItemWithTag(&menu, 7), twiceInside); // reached first, depth first
    EXPECT_EQ(findItemWithTag(&menu, 999), nullptr);
    EXPECT_EQ(indexOfFirstSeparator(&menu), 1);
    EXPECT_EQ(indexOfFirstSeparator(sales), -1);

    int ran = 0;
    // The handler receives the number given when the item was added. It is replaced by an empty
    // one at the end because it writes to a local.
    SetMenuCommandHandler([&](int tag) { ran = tag; });
    open->trigger();
    EXPECT_EQ(ran, 100);
    SetMenuCommandHandler({});
}

TEST(ViewExtensionsTest, GeometryInTheLog) {
    QStringList lines;
    const ConsoleSink previous = SetConsoleSink([&](const QString& s) { lines << s; });
    printNSRect(QRectF(1, 2.5, 30, 400.125));
    printNSPoint(QPointF(-1, 0));
    QMatrix4x4 m;
    m.translate(5, 6, 7);
    print3DTransform(m);
    // Put back before the ASSERT below, which can leave the test early while the sink still refers
    // to the local list.
    SetConsoleSink(previous);
    ASSERT_EQ(lines.size(), 3);
    // 400.125 is exact in binary and lies halfway between two results, so this fixes the rounding
    // as upwards, to 400.13.
    EXPECT_EQ(lines[0], QStringLiteral("(1.00, 2.50, 30.00, 400.13)"));
    EXPECT_EQ(lines[1], QStringLiteral("-1.00 0.00"));
    // The translation is printed in the last four numbers, not spread over the ends of the rows.
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("5.000 \t6.000 \t7.000 \t1.000"))) << lines[2].toStdString();
}
