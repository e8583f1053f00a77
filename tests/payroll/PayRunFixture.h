#pragma once

// A company made by the program with payroll items and salaried employees, its main window shown, for the
// payroll run: Employees > Pay Employees…, the employee list's marks, the review window's grids, and the
// store read back with sqlite3.

#include "PaycheckFixture.h"

#include "../program/ProgramWalk.h"
#include "controls/FOTable.h"
#include "controls/LineItemTable.h"
#include "forms/FormObj.h"
#include "lists/engine/EdListStore.h"
#include "lists/engine/EdListWrite.h"
#include "payroll/editors/PayEmployeesForm.h"
#include "payroll/paychecks/ReviewPaycheck.h"
#include "support/Screenshot.h"

#include <QAbstractButton>
#include <QDir>
#include <QPointer>
#include <QTimer>

#include <map>

namespace paytest {

class PayRunTest : public PaycheckTest {
protected:
    void SetUp() override {
        PaycheckTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        showMain(1100, 720);
        salaried(robin, 5200000);
        // The taxes have their agency, as the question before a first payroll gives it.
        Name agency(kNameVendor);
        agency.name = agency.addr[0] = QStringLiteral("Tax Agency");
        const int16_t vendor = write(gpNameList(), 2, agency);
        ASSERT_GT(vendor, 0);
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        for (int16_t item : {withholding, medicareCo, medicareEe}) {
            PayItemType p = *gpPayItemList()->Entry(item);
            p.taxAuthority = vendor;
            ASSERT_EQ(EdListWriteElement(c.get(), gpPayItemList(), 0, item, p), item);
        }
        ASSERT_TRUE(c->endTransaction(true));
    }
    void TearDown() override {
        if (FormWinType* w = PayEmployeeWindow())
            FormWinAbort(w);
        programtest::turn();
        SetPayGroupEndForTests(nullptr);
        PaycheckTest::TearDown();
    }
    // An employee as the employee list's form leaves one, with a social security number.
    int16_t addEmployee(const QString& name) {
        Name n(kNameEmployee);
        n.name = name;
        n.addr[0] = name;
        n.taxID = QStringLiteral("123-45-%1").arg(++employeesAdded + 1000, 4, 10, QLatin1Char('0'));
        return write(gpNameList(), 3, n);
    }
    void recordOf(int16_t employee, const std::function<void(TFPEmpType&)>& change) {
        TFPEmpType r;
        TFPReadEmpData(connection(), r, employee);
        change(r);
        ASSERT_TRUE(TFPWriteEmpData(connection(), &r, employee));
    }
    // Paid weekly a salary of the yearly cents, without taxes.
    void salaried(int16_t employee, int64_t yearly) {
        recordOf(employee, [&](TFPEmpType& r) {
            r.payPeriod = 52;
            r.salary = Money(yearly);
            r.taxes = 0;
        });
    }
    // Employees > Pay Employees…; a first payroll's question answered with Continue.
    FormWinType* openPayEmployees() {
        QAction* command = walk::menuAction(main(), QStringLiteral("payEmployees:"));
        EXPECT_TRUE(command && command->isEnabled()) << "Employees > Pay Employees...";
        if (!command)
            return nullptr;
        withModalForm([&] { command->trigger(); }, [&](FormWinType* first) { click(first, kOKButtonID); });
        programtest::turn();
        return PayEmployeeWindow();
    }
    static PeloraTable* gridOf(FormWinType* form, int16_t id) {
        auto* object = form ? dynamic_cast<FOTable*>(FormWinGetObj(form, id)) : nullptr;
        return object ? object->peloraTable() : nullptr;
    }
    // A click on the row's mark, as the grid takes it from its view.
    static void tick(FormWinType* form, int32_t row) {
        PeloraTable* g = gridOf(form, kPayEmpListObj);
        ASSERT_TRUE(g);
        std::optional<QPointF> at;
        for (double y = g->bodyRect.top() + 1; !at && y < g->bodyRect.bottom(); y += 2)
            for (double x = g->bodyRect.left() + 1; !at && x < g->bodyRect.right(); x += 2)
                if (TablePoint2Column(g, {x, y}) == kPayEmpMarkCol && ListPointToItem(*g, {x, y}) == row)
                    at = QPointF(x + 3, y + 3);
        ASSERT_TRUE(at) << "row " << row;
        FormEvent click;
        click.location = *at;
        ASSERT_TRUE(TableClick(g, &click));
        programtest::turn();
    }
    // The window made 120 wider and 80 taller: the grid takes the room, each object moves by its share of
    // it (1: the width or height change, 0: none) and keeps its size. Made smaller than it was laid out
    // for, nothing below the grid comes over it.
    struct Follows {
        int16_t id;
        int x, y;
    };
    static void expectResized(FormWinType* form, int16_t grid, const std::vector<Follows>& moves) {
        auto* window = qobject_cast<QWidget*>(FormWinGetWindow(form));
        ASSERT_TRUE(window);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        const auto rectOf = [&](int16_t id) {
            FormObj* o = FormWinGetObj(form, id);
            return o ? o->rect() : QRectF();
        };
        std::map<int16_t, QRectF> before;
        for (const Follows& m : moves)
            before[m.id] = rectOf(m.id);
        const QRectF gridBefore = rectOf(grid);
        ASSERT_FALSE(gridBefore.isNull());
        const QSize size = window->size();
        window->resize(size.width() + 120, size.height() + 80);
        ASSERT_TRUE(QTest::qWaitFor([&] { return rectOf(grid).width() > gridBefore.width(); }, 10000));
        const double dx = rectOf(grid).width() - gridBefore.width();
        const double dy = rectOf(grid).height() - gridBefore.height();
        EXPECT_GT(dy, 0);
        EXPECT_EQ(rectOf(grid).topLeft(), gridBefore.topLeft());
        for (const Follows& m : moves) {
            EXPECT_EQ(rectOf(m.id).topLeft() - before[m.id].topLeft(), QPointF(m.x * dx, m.y * dy)) << m.id;
            EXPECT_EQ(rectOf(m.id).size(), before[m.id].size()) << m.id;
        }
        window->resize(size.width() - 100, size.height() - 100);
        QTest::qWait(100);
        programtest::turn();
        for (const Follows& m : moves)
            if (m.y == 1) {
                EXPECT_GE(rectOf(m.id).top(), rectOf(grid).bottom()) << m.id << " stays below the grid";
            }
    }
    static void press(FormWinType* form, int16_t id) {
        click(form, id);
        programtest::turn();
    }
    // The typed text of a grid cell over its old text taken away, ended with Tab (a minus typed over a
    // selection would start a calculation).
    static void typeCell(FormWinType* form, int16_t grid, int32_t row, int16_t column, const QString& text) {
        PeloraTable* g = gridOf(form, grid);
        ASSERT_TRUE(g && g->selectRow(row, true, column)) << grid << ":" << row;
        programtest::turn();
        FormObj* editor = TableGetObj(g, column);
        QLineEdit* line = editor ? testsupport::LineEditOf(editor) : nullptr;
        ASSERT_TRUE(line) << grid << ":" << column;
        line->setFocus();
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Backspace);
        QTest::keyClicks(line, text);
        QTest::keyClick(line, Qt::Key_Tab);
        programtest::turn();
    }
    // Runs `run`; each review window that comes up is answered by the next of `answers` (an answer
    // closes its window or moves it on to the next employee). The number of windows answered.
    int withReviews(const std::function<void()>& run,
                    std::vector<std::function<void(FormWinType*)>> answers) {
        size_t next = 0;
        QPointer<QWidget> answered;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            FormWinType* form = ReviewPaycheckWindow();
            auto* widget = form ? qobject_cast<QWidget*>(FormWinGetWindow(form)) : nullptr;
            if (!widget || !widget->isVisible() || widget == answered || next >= answers.size())
                return;
            answered = widget;
            answers[next++](form);
        });
        poll.start();
        run();
        poll.stop();
        programtest::turn();
        return int(next);
    }
    static ReviewPaycheck& r() { return *ReviewPaycheckCurrent(); }
    void picture(FormWinType* form, const char* file) {
        const QString dir = qEnvironmentVariable("TF_SCREENSHOT_DIR");
        auto* widget = form ? qobject_cast<QWidget*>(FormWinGetWindow(form)) : nullptr;
        if (dir.isEmpty() || !widget)
            return;
        QDir().mkpath(dir);
        widget->show();
        QTest::qWait(200);
        EXPECT_TRUE(
            testsupport::SaveScreenshot(widget, {}, dir + QLatin1Char('/') + QLatin1String(file), true));
    }
    int employeesAdded = 0;
    // The paychecks in the file, read by another process.
    int paychecks() {
        return sqlite(QStringLiteral("SELECT COUNT(DISTINCT ZMASTERMO) FROM ZTARGS WHERE ZVIEW = 20;"))
            .toInt();
    }
};

} // namespace paytest
