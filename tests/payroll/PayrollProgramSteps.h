// The steps the payroll program tests share: the started program with the clock held on Friday
// 1/15/2027, a company made through the interview in Hartford, employees made in the Employee List, and
// the typing and clicking a user does in their windows.
#pragma once

#include "../program/ProgramWalk.h"
#include "../support/ModalRun.h"
#include "../support/ProgramCompany.h"
#include "../support/Screenshot.h"
#include "app/document/CompanyFiles.h"
#include "app/document/CompanyOpenClose.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/ui/CompanyUI.h"
#include "app/ui/StartWindow.h"
#include "centers/listwindows/ui/ListWindowOpeners.h"
#include "centers/listwindows/ui/NameListWindows.h"
#include "centers/listwindows/ui/PayItemListWindow.h"
#include "controls/FOTable.h"
#include "controls/LineItemTable.h"
#include "core/base/UserDefaults.h"
#include "entries/ui/NameEditWindow.h"
#include "forms/FormWin.h"
#include "lists/kinds/EdListName.h"
#include "payroll/editors/PayEmployeesForm.h"
#include "payroll/editors/PayItemEditor.h"
#include "payroll/editors/PayTaxSetupForm.h"
#include "payroll/items/PayItemGrids.h"
#include "payroll/items/PayItemList.h"
#include "payroll/paychecks/PayLiabilities.h"
#include "payroll/paychecks/ReviewPaycheck.h"
#include "payroll/tax/PayMath.h"
#include "setup/ui/NewCompanyInterview.h"
#include "store/StoreEnvironment.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/TransRead.h"
#include "transactions/engine/TransType.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <tuple>
#include <vector>

namespace payrolltest {

using programtest::turn;

inline int64_t centsOf(const BalType& b) {
    return b.IsEmpty() ? 0 : PayCents(b);
}

// The amounts of a paycheck's lines by payroll item, the company's liability lines apart; its net at 0.
inline std::map<int16_t, int64_t> paycheckLines(int32_t paycheck, bool companyLiability) {
    auto fresh = store::TFCoreDataAccessHelper::newEditConnection();
    TransType t;
    EXPECT_EQ(ReadTrans(*fresh, uint32_t(paycheck), t, false), 1);
    std::map<int16_t, int64_t> out;
    for (int16_t k = 1; k <= t.lastTarg; ++k) {
        const Target& l = t.targs[size_t(k)];
        if (l.minorPayItem == companyLiability)
            out[l.payItem] += centsOf(l.amount);
    }
    out[0] = centsOf(t.targs[0].amount);
    return out;
}

class PayrollProgramSteps : public ::testing::Test {
protected:
    void SetUp() override {
        programtest::HoldClock(QDateTime(QDate(2027, 1, 15), QTime(0, 0), QTimeZone::utc()));
        ASSERT_TRUE(dir.isValid());
        UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
        TFCompanyFiles::setDocumentsFolder(dir.filePath(QStringLiteral("Documents")));
        ASSERT_TRUE(program.start());
        SetAlertPresenter(&alerts);
    }
    // Closes the windows a test may leave open (modal ones first), the company and the program.
    void stopProgram(std::initializer_list<FormWinType*> windows) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (FormWinType* f = FormWinFromWindow(w); f && w->isModal())
                FormWinAbort(f);
        for (FormWinType* f : windows)
            if (f)
                FormWinAbort(f);
        TheStartWindow().closeTheDispatchWindow();
        if (TFCompanyFileDoc::currentDoc())
            QueryCloseSystemAndBackup(true, true, false);
        turn();
        program.terminate();
        TFCompanyFiles::setDocumentsFolder({});
        UserDefaults::standardUserDefaults().setStorageFile(QString());
        store::setStoreEnvironment(nullptr);
        programtest::HoldClock();
    }

    // File > New Company: the name, an address in Connecticut (or at `cityLine`), the federal ID and the
    // tax form, the industry's chart.
    void makeCompanyThroughTheInterview(const QString& cityLine = QStringLiteral("Hartford, CT 06103")) {
        TheStartWindow().refresh();
        TheStartWindow().showDispatcherOrOtherWindow();
        turn();
        bool ran = false;
        testsupport::whenModalRuns<setup::NewCompanyInterview>(
            [](QWidget* w) { return qobject_cast<setup::NewCompanyInterview*>(w); },
            [&](setup::NewCompanyInterview& window) {
                ran = true;
                fillTheInterview(window, cityLine);
            });
        TheStartWindow().newButton()->click();
        (void)QTest::qWaitFor([&] { return ran; }, 60000);
        turn();
        ASSERT_TRUE(ran);
        ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc());
    }
    QString sqlite(const QString& query) {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {TFCompanyFileDoc::currentCompanyDoc()->fileURL(), query});
        EXPECT_TRUE(p.waitForFinished(10000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    // Employees > Employee List > New (Ctrl+N): the name, address and social security number typed, then
    // the Payroll Info tab filled by `fill` and Save; the employee's record number. The messages the save
    // shows go to `saidOnSave` when given (else each one fails the test).
    int16_t employee(const char* first, const char* last, const char* ssn,
                     const std::function<void(QWidget&)>& fill, QStringList* saidOnSave = nullptr) {
        entries::NameEditWindow* w = newEmployeeWindow();
        if (!w)
            return 0;
        const QString name = QString::fromLatin1(first) + QLatin1Char(' ') + QString::fromLatin1(last);
        type(control<QLineEdit>(*w, "firstName"), QString::fromLatin1(first));
        type(control<QLineEdit>(*w, "lastName"), QString::fromLatin1(last));
        if (auto* address = control<QPlainTextEdit>(*w, "addressBlob")) {
            address->setFocus();
            address->selectAll();
            QTest::keyClicks(address, name);
            for (const char* line : {"12 Elm Street", "Hartford, CT 06105"}) {
                QTest::keyClick(address, Qt::Key_Return);
                QTest::keyClicks(address, QString::fromLatin1(line));
            }
            QTest::keyClick(address, Qt::Key_Tab);
            turn();
        }
        type(control<QLineEdit>(*w, "SSNumber"), QString::fromLatin1(ssn));
        EXPECT_TRUE(w->selectTab(QStringLiteral("Payroll Info")));
        turn();
        fill(*w);
        failShown();
        if (auto* save = control<QAbstractButton>(*w, "save"))
            QTest::mouseClick(save, Qt::LeftButton);
        turn();
        if (saidOnSave)
            *saidOnSave << takeShown();
        failShown();
        int16_t found = 0;
        for (int16_t rec = 1; rec < gpNameList()->GetElementsSize(); ++rec)
            if (const auto* n = dynamic_cast<const Name*>(gpNameList()->GetElement(rec));
                n && n->type == 2 && n->name == name)
                found = rec;
        EXPECT_GT(found, 0) << name.toStdString() << " is saved";
        return found;
    }
    // A row of the employee window's earnings grid: the item's name and its rate.
    static void earning(QWidget& w, int32_t row, const QString& item, const QString& rate) {
        FormWinType* form = FormWinFromWindow(&w);
        PeloraTable* g = gridOf(form, kHourlyGridObj);
        ASSERT_TRUE(g);
        FormWinSelectObj(form, kHourlyGridObj, kFocusTypeMove);
        turn();
        typeCell(g, row, 0, item);
        typeCell(g, row, 1, rate);
    }

    template <class T>
    static T* control(QWidget& w, const char* name) {
        T* found = w.findChild<T*>(QLatin1String(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    static void type(QLineEdit* line, const QString& text) {
        ASSERT_TRUE(line);
        line->setFocus();
        line->selectAll();
        QTest::keyClicks(line, text);
        QTest::keyClick(line, Qt::Key_Tab);
        turn();
    }
    // The entry of the pop-up by keys, as a user walks it: Home, then Down until it shows.
    static void choose(QComboBox* combo, const QString& text) {
        ASSERT_TRUE(combo);
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Home);
        for (int k = 0; k < combo->count() && combo->currentText() != text; ++k)
            QTest::keyClick(combo, Qt::Key_Down);
        ASSERT_EQ(combo->currentText(), text);
        turn();
    }
    static PeloraTable* gridOf(FormWinType* form, int16_t id) {
        auto* object = form ? dynamic_cast<FOTable*>(FormWinGetObj(form, id)) : nullptr;
        return object ? object->peloraTable() : nullptr;
    }
    static void typeCell(PeloraTable* g, int32_t row, int16_t column, const QString& text) {
        ASSERT_TRUE(g && g->selectRow(row, true, column)) << row << ":" << column;
        turn();
        FormObj* editor = TableGetObj(g, column);
        QLineEdit* line = editor ? testsupport::LineEditOf(editor) : nullptr;
        ASSERT_TRUE(line) << column;
        line->setFocus();
        line->selectAll();
        QTest::keyClicks(line, text);
        QTest::keyClick(line, Qt::Key_Tab);
        turn();
    }
    static void click(FormWinType* form, int16_t id) {
        FormObj* o = FormWinGetObj(form, id);
        auto* button = o ? qobject_cast<QAbstractButton*>(o->viewer()) : nullptr;
        ASSERT_NE(button, nullptr) << id;
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
        turn();
    }
    // What the messages shown since the last look said, each its text and detail; they are taken.
    QStringList takeShown() {
        QStringList said;
        for (const AlertRequest& shown : alerts.shown)
            said << shown.message + QLatin1Char(' ') + shown.informativeText;
        alerts.shown.clear();
        return said;
    }
    void failShown() {
        for (const AlertRequest& shown : alerts.shown)
            ADD_FAILURE() << shown.message.toStdString() << " / " << shown.informativeText.toStdString();
        alerts.shown.clear();
    }
    // Runs `run`, answering each window `find` shows (a new one each time) with `answer`; the windows
    // answered.
    static int answering(const std::function<void()>& run, const std::function<FormWinType*()>& find,
                         const std::function<void(FormWinType*)>& answer) {
        int answered = 0;
        QPointer<QWidget> last;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            FormWinType* form = find();
            auto* widget = form ? qobject_cast<QWidget*>(FormWinGetWindow(form)) : nullptr;
            if (!widget || !widget->isVisible() || widget == last)
                return;
            last = widget;
            ++answered;
            answer(form);
        });
        poll.start();
        run();
        poll.stop();
        turn();
        return answered;
    }
    // Lists > Payroll Item List, the item's row double-clicked: its editor; none when it did not open.
    FormWinType* openPayItem(int16_t item) {
        QAction* command = walk::menuAction(program.mainWindow(), QStringLiteral("payrollItemList:"));
        EXPECT_TRUE(command && command->isEnabled()) << "Lists > Payroll Item List";
        if (!command || !command->isEnabled())
            return nullptr;
        command->trigger();
        turn();
        auto* w = centers::FindListWindow<centers::PayItemListWindowController>(
            TFCompanyFileDoc::currentCompanyDoc());
        EXPECT_TRUE(w);
        if (!w)
            return nullptr;
        const QString name = gpPayItemList()->Entry(item)->name;
        QAbstractItemModel* model = w->outline()->model();
        QModelIndex row;
        for (int r = 0; r < model->rowCount() && !row.isValid(); ++r)
            if (model->index(r, 0).data().toString() == name)
                row = model->index(r, 0);
        EXPECT_TRUE(row.isValid()) << name.toStdString();
        w->widget()->activateWindow();
        if (!row.isValid() || !QTest::qWaitForWindowActive(w->widget()))
            return nullptr;
        w->outline()->scrollTo(row);
        const QPoint at = w->outline()->visualRect(row).center();
        QTest::mouseClick(w->outline()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(w->outline()->viewport(), Qt::LeftButton, {}, at);
        turn();
        FormWinType* form = payItemEditor();
        EXPECT_TRUE(form) << name.toStdString() << "'s editor";
        return form;
    }
    // The payroll item editor shown; none when none is.
    static FormWinType* payItemEditor() {
        FormWinType* form = nullptr;
        for (QWidget* widget : QApplication::allWidgets())
            if (FormWinType* f = widget->isVisible() ? FormWinFromWindow(widget) : nullptr)
                if (FormWinValidObjID(f, payobj::kKind) && PayItemSubForm(f))
                    form = f;
        return form;
    }
    // The item's editor opened from the list, `fill` on it, then OK; each message shown fails the test.
    void editPayItem(int16_t item, const std::function<void(FormWinType*)>& fill) {
        FormWinType* form = openPayItem(item);
        ASSERT_TRUE(form);
        fill(form);
        click(form, kOKButtonID);
        failShown();
    }
    // A field of the payroll item editor typed, then Tab.
    static void typeItemField(FormWinType* form, int16_t id, const QString& text) {
        QLineEdit* line = testsupport::LineEditOf(PayItemWindowObj(form, id));
        ASSERT_NE(line, nullptr) << id;
        PayItemSelectObj(form, id);
        line->selectAll();
        QTest::keyClicks(line, text);
        if (text.isEmpty())
            QTest::keyClick(line, Qt::Key_Delete);
        QTest::keyClick(line, Qt::Key_Tab);
        turn();
    }
    // Employees > Pay Payroll Liabilities: its window; none when the command is not there or is off.
    FormWinType* openPayLiabilities() {
        QAction* command = walk::menuAction(program.mainWindow(), QStringLiteral("payLiabilities:"));
        EXPECT_TRUE(command && command->isEnabled()) << "Employees > Pay Payroll Liabilities";
        if (!command || !command->isEnabled())
            return nullptr;
        command->trigger();
        turn();
        return PayLiabWindow();
    }
    // The names list's entry of the name and kind; 0 when there is none.
    static int16_t nameOf(const QString& name, int16_t kind) {
        for (int16_t rec = 1; rec < gpNameList()->GetElementsSize(); ++rec)
            if (const auto* n = dynamic_cast<const Name*>(gpNameList()->GetElement(rec));
                n && n->type == kind && n->name == name)
                return rec;
        return 0;
    }
    // The Payroll Taxes question answered row by row (0 the federal taxes, then the states): the agency
    // typed, a new one added by Quick Add, and the state's unemployment rate; then its picture and OK.
    void answerTaxes(FormWinType* form, const std::vector<std::tuple<int16_t, QString, QString>>& rows,
                     const char* picture) {
        for (const auto& [row, agency, rate] : rows) {
            if (!agency.isEmpty()) {
                const bool known = nameOf(agency, kNameVendor) > 0;
                if (!known)
                    alerts.answer(1); // Quick Add
                typeFormField(form, int16_t(kPayTaxFirstAgency + row), agency);
                if (!known) {
                    EXPECT_EQ(alerts.shown.size(), 1) << "the typed agency is offered for adding";
                    alerts.shown.clear();
                }
            }
            if (!rate.isEmpty())
                typeFormField(form, int16_t(kPayTaxFirstRate + row), rate);
        }
        failShown();
        if (const QString dir = qEnvironmentVariable("TF_SCREENSHOT_DIR"); !dir.isEmpty()) {
            auto* widget = qobject_cast<QWidget*>(FormWinGetWindow(form));
            QDir().mkpath(dir);
            QTest::qWait(200);
            EXPECT_TRUE(testsupport::SaveScreenshot(widget, {},
                                                    dir + QLatin1Char('/') + QLatin1String(picture), true));
        }
        click(form, kOKButtonID);
    }
    // The Payroll Taxes question answered with an agency in each empty agency field (the federal row's
    // "Internal Revenue Service", a state's "<state> Department of Revenue") and `rate` in each state's
    // empty rate field.
    void answerTaxDefaults(FormWinType* form, const QString& rate = QStringLiteral("3%")) {
        const auto shownEmpty = [form](int16_t id) {
            QLineEdit* line =
                FormWinValidObjID(form, id) ? testsupport::LineEditOf(FormWinGetObj(form, id)) : nullptr;
            return line && line->isVisible() && line->isEnabled() && line->text().isEmpty();
        };
        std::vector<std::tuple<int16_t, QString, QString>> rows;
        for (int16_t row = 0; row < kPayTaxRows; ++row) {
            const QString label = FormWinGetObjTitle(form, int16_t(kPayTaxFirstLabel + row));
            const QString agency =
                !shownEmpty(int16_t(kPayTaxFirstAgency + row)) ? QString()
                : row == 0                                     ? QStringLiteral("Internal Revenue Service")
                           : label.section(QLatin1Char(' '), 0, 0) + QStringLiteral(" Department of Revenue");
            const QString given = row > 0 && shownEmpty(int16_t(kPayTaxFirstRate + row)) ? rate : QString();
            if (!agency.isEmpty() || !given.isEmpty())
                rows.emplace_back(row, agency, given);
        }
        // What was said before the question is the caller's to check.
        auto said = std::move(alerts.shown);
        alerts.shown.clear();
        answerTaxes(form, rows, "payroll-taxes-rates.png");
        said.append(alerts.shown);
        alerts.shown = std::move(said);
    }
    // Create in Pay Employees, the Payroll Taxes question answered by answerTaxDefaults when it comes and
    // each paycheck review by `review` (none: the run is not reviewed); the reviews answered.
    int createPaychecks(FormWinType* pay, const std::function<void(FormWinType*)>& review = {}) {
        int reviewed = 0;
        answering([&] { click(pay, kPayEmpCreateObj); },
                  [&] { return taxQuestion() ? taxQuestion()
                               : review      ? ReviewPaycheckWindow()
                                             : nullptr; },
                  [&](FormWinType* form) {
                      if (form == taxQuestion()) {
                          answerTaxDefaults(form);
                      } else {
                          ++reviewed;
                          review(form);
                      }
                  });
        return reviewed;
    }
    static void typeFormField(FormWinType* form, int16_t id, const QString& text) {
        QLineEdit* line = testsupport::LineEditOf(FormWinGetObj(form, id));
        ASSERT_NE(line, nullptr) << id;
        FormWinSelectObj(form, id, kFocusTypeMove);
        line->selectAll();
        QTest::keyClicks(line, text);
        QTest::keyClick(line, Qt::Key_Tab);
        turn();
    }
    // The Payroll Taxes question when it is up.
    static FormWinType* taxQuestion() {
        FormWinType* f = firstModal();
        return f && FormWinValidObjID(f, kPayTaxFirstAgency) ? f : nullptr;
    }
    static FormWinType* firstModal() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (FormWinType* f = FormWinFromWindow(w);
                f && w->isVisible() && w->windowModality() != Qt::NonModal)
                return f;
        return nullptr;
    }

    QTemporaryDir dir;
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scopedAlerts{&alerts};
    program::Program program;

private:
    static void fillTheInterview(setup::NewCompanyInterview& window, const QString& cityLine) {
        auto* name = window.findChild<QLineEdit*>(QStringLiteral("companyName"));
        auto* address = window.findChild<QPlainTextEdit*>(QStringLiteral("address"));
        auto* id = window.findChild<QLineEdit*>(QStringLiteral("federalID"));
        auto* taxForm = window.findChild<QComboBox*>(QStringLiteral("taxForm"));
        auto* next = window.findChild<QPushButton*>(QStringLiteral("next"));
        if (!name || !address || !id || !taxForm || !next) {
            ADD_FAILURE() << "the interview's first page";
            window.close();
            return;
        }
        name->setFocus();
        QTest::keyClicks(name, QStringLiteral("Larkspur Design"));
        address->setFocus();
        QTest::keyClicks(address, QStringLiteral("3 Mill Road"));
        QTest::keyClick(address, Qt::Key_Return);
        QTest::keyClicks(address, cityLine);
        id->setFocus();
        QTest::keyClicks(id, QStringLiteral("06-1234567"));
        QTest::keyClick(id, Qt::Key_Tab);
        taxForm->setFocus();
        for (int i = 0; i < 7; ++i)
            QTest::keyClick(taxForm, Qt::Key_Down);
        for (int page = 0; page < 4 && window.isVisible(); ++page) {
            QTest::mouseClick(next, Qt::LeftButton);
            turn();
        }
        if (window.isVisible()) {
            ADD_FAILURE() << "the interview did not finish on page " << window.currentTabNumber();
            window.close();
        }
    }

protected:
    // Employees > Employee List, then Ctrl+N in its list: the New Employee window.
    entries::NameEditWindow* newEmployeeWindow() {
        QAction* list = program.mainWindow().menuBar()->findChild<QAction*>(QStringLiteral("command125"));
        EXPECT_TRUE(list) << "Employees > Employee List";
        if (!list)
            return nullptr;
        list->trigger();
        turn();
        auto* employees = centers::FindListWindow<centers::NameListWindowController>(
            TFCompanyFileDoc::currentCompanyDoc(), [](const centers::NameListWindowController& n) {
                return n.kind() == centers::NameListKind::Employees;
            });
        EXPECT_TRUE(employees);
        if (!employees)
            return nullptr;
        employees->outline()->setFocus();
        QTest::keyClick(employees->outline(), Qt::Key_N, Qt::ControlModifier);
        turn();
        entries::NameEditWindow* w = nullptr;
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* n = dynamic_cast<entries::NameEditWindow*>(widget); n && n->isVisible())
                w = n;
        EXPECT_TRUE(w) << "New Employee";
        return w;
    }
};

} // namespace payrolltest
