// Every window the Customers, Vendors, Banking, Company, Lists and Reports menus open, by keys alone: the
// menu opened by its Alt key, the item reached by the arrow keys and Return, the keyboard in the window,
// Tab running among the window's own controls without leaving it, and Escape closing it.

#include "UserBooks.h"

#include "kit/CompanyWindowArea.h"

#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <map>

namespace {

using namespace usertest;

struct Walked {
    bool opened = false;
    bool focused = false;   // the keyboard is in the window once it opens
    bool tabStays = false;  // Tab moves among the window's controls and stays in it
    bool escCloses = false; // Escape (or, where Escape is the window's own, Ctrl+F4) closes it
    QString what;
};

class MenuWindowsByKeysTest : public UserBooks {
protected:
    void SetUp() override {
        UserBooks::SetUp();
        if (HasFatalFailure())
            return;
        showMain(1200, 800);
    }
    void closeAll() {
        for (int i = 0; i < 5 && QApplication::activePopupWidget(); ++i)
            QApplication::activePopupWidget()->close();
        for (QWidget* w : CompanyWindowArea::frontToBack())
            if (w->isVisible())
                CompanyWindowArea::frameOf(w)->close();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != &main() && w->isVisible() && !qobject_cast<QMenu*>(w))
                w->close();
        turn();
    }
    static QWidget* frontWindow() {
        for (QWidget* w : CompanyWindowArea::frontToBack())
            if (w->isVisible())
                return w;
        return nullptr;
    }
    static void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QWidget* at = QApplication::activePopupWidget();
        if (!at)
            at = QApplication::focusWidget();
        if (!at)
            at = QApplication::activeWindow();
        if (at)
            QTest::keyClick(at, k, m);
        QCoreApplication::processEvents();
    }
    // The controls of `window` Tab can reach.
    static int tabStops(QWidget* window) {
        int stops = 0;
        for (QWidget* w : window->findChildren<QWidget*>())
            if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
                ++stops;
        return stops;
    }
    // Tab a dozen times in `window`: the keyboard never leaves it, and it moves (a grid's one editor
    // moving from cell to cell counts) unless the window has a single control.
    static bool tabStaysIn(QWidget* window) {
        QSet<QPair<QWidget*, QPoint>> reached;
        for (int i = 0; i < 12; ++i) {
            key(Qt::Key_Tab);
            QWidget* at = QApplication::focusWidget();
            if (!at || !(at == window || window->isAncestorOf(at)))
                return false;
            reached.insert({at, at->mapTo(window, QPoint(0, 0))});
        }
        return reached.size() > 1 || tabStops(window) <= 1;
    }
    static bool holdsFocus(QWidget* window) {
        QWidget* at = QApplication::focusWidget();
        return at && (at == window || window->isAncestorOf(at));
    }
    // The window's walk once it is up: a modal dialog (run from inside its own loop) or a window of the
    // area.
    static void walkWindow(QWidget* window, Walked& out, const std::function<bool()>& closed) {
        out.opened = true;
        out.what = window->windowTitle();
        out.focused = holdsFocus(window);
        out.tabStays = tabStaysIn(window);
        key(Qt::Key_Escape);
        turn();
        // A window whose Escape is its own (a register line's, a report's) closes by Ctrl+F4.
        if (!closed()) {
            key(Qt::Key_F4, Qt::ControlModifier);
            turn();
        }
        out.escCloses = closed();
    }
    // Opens the menu item by keys and walks the window it opens.
    Walked walk(QMenu* menu, Qt::Key alt, QAction* item, QAction* sub) {
        Walked out;
        const QString subTitle = sub ? sub->text() : QString();
        main().activateWindow();
        turn();
        QTest::keyClick(&main(), alt, Qt::AltModifier);
        turn();
        if (QApplication::activePopupWidget() != menu)
            return out;
        for (int i = 0; i < 60 && menu->activeAction() != item; ++i)
            key(Qt::Key_Down);
        if (menu->activeAction() != item)
            return out;
        if (sub) {
            key(Qt::Key_Right);
            turn();
            QMenu* inner = item->menu();
            // The submenu is made again as it opens: its item is found by its title.
            const auto atSub = [&] {
                return inner->activeAction() && inner->activeAction()->text() == subTitle;
            };
            for (int i = 0; i < 40 && !atSub(); ++i)
                key(Qt::Key_Down);
            if (!atSub())
                return out;
        }
        QWidget* before = frontWindow();
        QPointer<QWidget> modal;
        QTimer poll;
        poll.setInterval(30);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* up = QApplication::activeModalWidget();
            if (!up || modal)
                return;
            modal = up;
            poll.stop();
            walkWindow(up, out, [&] { return !modal || !modal->isVisible(); });
            if (modal && modal->isVisible())
                modal->close();
        });
        poll.start();
        key(Qt::Key_Return);
        turn();
        poll.stop();
        if (out.opened)
            return out;
        QWidget* front = frontWindow();
        // A window of its own beside the main window counts as well.
        if (QWidget* active = QApplication::activeWindow(); active && active != &main())
            front = active;
        if (!front || front == before)
            return out;
        QPointer<QWidget> shown(front);
        walkWindow(front, out, [&] { return !shown || !shown->isVisible(); });
        return out;
    }
};

TEST_F(MenuWindowsByKeysTest, EachWindowOpensTabsAndClosesByKeys) {
    const std::pair<const char*, Qt::Key> menus[] = {
        {"customersMenu", Qt::Key_U}, {"vendorsMenu", Qt::Key_V}, {"bankingMenu", Qt::Key_B},
        {"companyMenu", Qt::Key_C},   {"listsMenu", Qt::Key_L},   {"reportsMenu", Qt::Key_R},
    };
    int walked = 0;
    for (const auto& [name, alt] : menus) {
        auto* menu = main().menuBar()->findChild<QMenu*>(QString::fromLatin1(name));
        ASSERT_TRUE(menu) << name;
        Q_EMIT menu->aboutToShow();
        for (QAction* item : menu->actions()) {
            if (item->isSeparator() || !item->isVisible() || !item->isEnabled())
                continue;
            QAction* sub = nullptr;
            if (item->menu()) {
                // A submenu of reports: its first report stands for the group.
                Q_EMIT item->menu()->aboutToShow();
                for (QAction* a : item->menu()->actions())
                    if (!a->isSeparator() && a->isVisible() && a->isEnabled() && !a->menu()) {
                        sub = a;
                        break;
                    }
                if (!sub)
                    continue;
            }
            const QString title = QString::fromLatin1(name) + QStringLiteral(" > ") + item->text() +
                                  (sub ? QStringLiteral(" > ") + sub->text() : QString());
            SCOPED_TRACE(title.toStdString());
            closeAll();
            alerts.shown.clear();
            const Walked w = walk(menu, alt, item, sub);
            ++walked;
            // A command that cannot open its window here says why (Enter Credit Card Charges without a
            // card account asks to make one).
            EXPECT_TRUE(w.opened || !alerts.shown.isEmpty()) << "no window came up and nothing was said";
            if (!w.opened)
                continue;
            EXPECT_TRUE(w.focused) << w.what.toStdString() << ": the keyboard is elsewhere";
            EXPECT_TRUE(w.tabStays) << w.what.toStdString() << ": Tab leaves the window or goes nowhere";
            EXPECT_TRUE(w.escCloses) << w.what.toStdString() << ": no key closes it";
            closeAll();
        }
    }
    EXPECT_GT(walked, 30);
}

} // namespace
