// The row being edited in a grid, as the user clicks through it: in the invoice's, the journal's and the
// deposit's grids only the field with the keyboard shows a blinking caret, and the row's fields show their
// text in the font the grid draws its other rows in.

#include "UserBooks.h"

#include "controls/FOTable.h"
#include "sales/other/GenJrnlForm.h"
#include "sales/payments/DepositForm.h"
#include "sales/salesforms/InvoiceTables.h"

#include <QApplication>
#include <QLineEdit>

#include <functional>
#include <map>
#include <set>

namespace {

using namespace usertest;

// The text fields whose caret blinks: their line control's blink timer goes off.
class BlinkingCarets : public QObject {
public:
    BlinkingCarets() { qApp->installEventFilter(this); }
    ~BlinkingCarets() override { qApp->removeEventFilter(this); }
    BlinkingCarets(const BlinkingCarets&) = delete;
    BlinkingCarets& operator=(const BlinkingCarets&) = delete;

    // The fields that blinked twice or more while the field with the keyboard blinked three times (a
    // blink is half the flash time), however slowly a busy machine runs the timers; none blinking at all
    // is given up after a minute (the set then lacks the keyboard's field, which the test says).
    std::set<QWidget*> whileTheKeyboardsBlinks() {
        ticks_.clear();
        static_cast<void>(QTest::qWaitFor(
            [this] {
                const auto it = ticks_.find(QApplication::focusWidget());
                return it != ticks_.end() && it->second >= 3;
            },
            60000));
        std::set<QWidget*> out;
        for (const auto& [field, n] : ticks_)
            if (n >= 2)
                out.insert(field);
        return out;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Timer)
            if (auto* field = qobject_cast<QLineEdit*>(watched->parent()))
                if (qstrcmp(watched->metaObject()->className(), "QWidgetLineControl") == 0)
                    ++ticks_[field];
        return false;
    }

private:
    std::map<QWidget*, int> ticks_;
};

class GridRowEditingTest : public UserBooks {
protected:
    static QWidget* cellWidget(const PeloraTableField& f) {
        auto* w = f.formObj ? qobject_cast<QWidget*>(f.formObj->viewer()) : nullptr;
        return w && w->isVisible() ? w : nullptr;
    }
    // A click of the mouse on the grid's first row, as the user opens it.
    static void clickFirstRow(PeloraTable* grid, QWidget* base) {
        const QPoint at = (grid->bodyRect.topLeft() + QPointF(20, 5)).toPoint();
        QWidget* view = base->childAt(at);
        ASSERT_TRUE(view);
        QTest::mouseClick(view, Qt::LeftButton, {}, view->mapFrom(base, at));
        turn();
    }
    static QString described(const std::set<QWidget*>& fields) {
        QStringList out;
        for (QWidget* w : fields)
            out << QStringLiteral("%1 '%2'").arg(QString::fromLatin1(w->metaObject()->className()),
                                                 static_cast<QLineEdit*>(w)->text());
        return out.join(QStringLiteral(", "));
    }
};

TEST_F(GridRowEditingTest, TheRowBeingEditedShowsOneCaretAndTheGridsFont) {
    struct Grid {
        const char* name;
        std::function<PeloraTable*()> open;
    };
    const Grid grids[] = {
        {"invoice",
         [this] {
             TransWindowController* w = open(132, TransKind::Invoice);
             return w ? table(w, kInvoiceGridID) : nullptr;
         }},
        {"journal",
         [this] {
             TransWindowController* w = open(140, TransKind::GenJrl);
             return w ? table(w, kGenJrnlGridID) : nullptr;
         }},
        {"deposit",
         [] {
             EXPECT_TRUE(DoMenuCommand(134, nullptr));
             turn();
             FormWinType* d = DepositOpenForm();
             auto* t = d ? dynamic_cast<FOTable*>(FormWinGetObj(d, kDepositGridObj)) : nullptr;
             return t ? t->peloraTable() : nullptr;
         }},
    };
    for (const Grid& g : grids) {
        SCOPED_TRACE(g.name);
        PeloraTable* grid = g.open();
        ASSERT_TRUE(grid);
        BlinkingCarets carets;
        QWidget* base = nullptr;
        for (const PeloraTableField& f : grid->fields())
            if (auto* w = f.formObj ? qobject_cast<QWidget*>(f.formObj->viewer()) : nullptr)
                base = w->parentWidget();
        ASSERT_TRUE(base);
        clickFirstRow(grid, base);
        ASSERT_TRUE(grid->curRowIsOpen);
        // Into each field of the row by the mouse, then on by Tab.
        int fields = 0;
        for (const PeloraTableField& f : grid->fields())
            if (QWidget* w = cellWidget(f)) {
                QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
                turn();
                ++fields;
            }
        ASSERT_GE(fields, 4);
        // Back to the first field, then on by Tab within the row (Tab past the empty row leaves the lines).
        for (const PeloraTableField& f : grid->fields())
            if (QWidget* w = cellWidget(f)) {
                QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
                turn();
                break;
            }
        for (int tab = 0; tab < 2; ++tab) {
            ASSERT_TRUE(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            turn();
        }
        const std::set<QWidget*> blinking = carets.whileTheKeyboardsBlinks();
        EXPECT_EQ(blinking.size(), 1u) << described(blinking).toStdString();
        EXPECT_TRUE(blinking.count(QApplication::focusWidget())) << "the caret is the keyboard's";
        for (const PeloraTableField& f : grid->fields()) {
            if (QWidget* w = cellWidget(f)) {
                EXPECT_EQ(w->font().toString(), grid->font.toString()) << f.identifier.toStdString();
            }
        }
        ASSERT_TRUE(QApplication::focusWidget());
        EXPECT_EQ(QApplication::focusWidget()->font().toString(), grid->font.toString())
            << "the field with the keyboard";
    }
}

} // namespace
