#pragma once

// The program started as it starts, with a new company made through File ▸ New Company (the save panel
// answered with a file in a temporary folder); helpers to store what a user would have entered before, to
// find the windows the menus open, and to answer a modal form when it comes up. `ProgramCompany` also
// shows the main window and makes it active.

#include "app/document/AppDelegate.h"
#include "app/document/CompanyOpenClose.h"
#include "app/document/MenuCommands.h"
#include "app/document/SavedDesktop.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/ui/TFMainWindow.h"
#include "core/base/AlertService.h"
#include "core/base/AppServices.h"
#include "core/base/RunLoop.h"
#include "core/base/UserDefaults.h"
#include "forms/FormWin.h"
#include "kit/CompanyWindowArea.h"
#include "lists/engine/EdListStore.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/EdListAccnt.h"
#include "platform/CalendarStore.h"
#include "program/ui/ProgramStartUp.h"
#include "store/TFCoreDataAccessHelper.h"
#include "support/ConfirmedReportPrefs.h"
#include "support/FormEngineUI.h"
#include "support/HeldClock.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace programtest {

inline void turn() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        RunLoop::drainDeferred();
    }
}

// Runs the event loop until the condition holds, for at most a minute: how soon it holds is the machine's.
template <class Done>
bool waitUntil(Done done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 60000) {
        QTest::qWait(20);
        turn();
    }
    return done();
}

// The soonest a timer of the interval may fire: a coarse one may fire up to 5 % early.
constexpr qint64 earliestTimerFiring(qint64 ms) {
    return ms * 95 / 100;
}

// The computer's clock, for a test's life, running from a fixed instant: for tests whose books and
// questions are dated in one year, whatever the day they run on. Afterwards the run's own clock runs
// again (the environment's held one, or the real one).
class ClockFrom {
public:
    explicit ClockFrom(const QDateTime& start) { HoldClock(start); }
    ~ClockFrom() { HoldClock(); }
    ClockFrom(const ClockFrom&) = delete;
    ClockFrom& operator=(const ClockFrom&) = delete;
};

// Late in December 2026, when the tests that hold the clock were written against the real one.
inline QDateTime booksYearNow() {
    return QDateTime(QDate(2026, 12, 28), QTime(12, 0), QTimeZone::utc());
}

class ProgramCompanyBase : public ::testing::Test {
protected:
    void SetUp() override {
        // The program starts on the day the fixture chose; else the clock stays as the run (or a held clock
        // of the fixture's) set it.
        if (clockStart)
            HoldClock(clockStart);
        ASSERT_TRUE(dir.isValid());
        UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
        // Each test's calendars of its own: a calendar left by another test would ask to be used.
        platform::CalendarStore::setSharedFolder(dir.filePath(QStringLiteral("Calendars")));
        ASSERT_TRUE(program.start());
        SetAlertPresenter(&alerts);
        companyShellHooks().chooseNewCompanyFile = [this](const QString&, const QString&, const QString&,
                                                          const QString&) { return companyFile(); };
        ASSERT_TRUE(TFCompanyFileDoc::NewSystem(QString(), QStringLiteral("Acme"), QStringLiteral("Acme")));
        turn();
        ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc());
        // The report preferences were confirmed long ago; the tests of their sheet take them back.
        ASSERT_TRUE(testsupport::ConfirmReportPreferences());
    }
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (FormWinType* f = FormWinFromWindow(w); f && w->isModal())
                FormWinAbort(f);
        if (TFCompanyFileDoc::currentCompanyDoc())
            QueryCloseSystem(false, false, false);
        turn();
        program.terminate();
        UserDefaults::standardUserDefaults().setStorageFile(QString());
        if (clockStart)
            HoldClock();
    }
    // Shows the main window at the given size and waits until it is the active window.
    void showMain(int width, int height) {
        main().resize(width, height);
        main().show();
        main().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main()));
    }
    TFMainWindow& main() { return program.mainWindow(); }
    QString companyFile() const { return dir.filePath(QStringLiteral("Acme.tf2012")); }
    // Saves the desktop, closes the company and opens it again as the user would; true when it is open.
    bool reopenWithDesktop() {
        if (!SaveDesktop() || !QueryCloseSystem(false, false, false))
            return false;
        turn();
        program.delegate().applicationOpenFile(companyFile());
        for (int i = 0; i < 4; ++i)
            turn();
        return TFCompanyFileDoc::currentCompanyDoc() != nullptr;
    }

    // A new entry of a list stored in one transaction, as its edit form would leave it; 0 when refused.
    static int16_t write(EdListType* list, int16_t view, const EdListItemHdrType& record) {
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        const int32_t rec = EdListWriteElement(c.get(), list, view, 0, record);
        if (!c->endTransaction(true))
            return 0;
        turn();
        return int16_t(rec);
    }

    // An account as the chart's New Account form would leave it.
    static int16_t addAccount(const char* name, int16_t type, const char* number = "") {
        Accnt a;
        a.name = QString::fromLatin1(name);
        a.number = QString::fromLatin1(number);
        a.type = type;
        return write(gpAccntList(), 0, a);
    }

    // Runs `answer` on the first modal form that comes up while `run` runs (a modal form runs its own
    // loop); false when none came up.
    bool withModalForm(const std::function<void()>& run, const std::function<void(FormWinType*)>& answer) {
        bool seen = false;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            FormWinType* form = modalForm();
            if (!form || seen)
                return;
            seen = true;
            poll.stop();
            answer(form);
        });
        poll.start();
        run();
        poll.stop();
        turn();
        return seen;
    }
    // The form running modally: application-modal, or a sheet on its window.
    static FormWinType* modalForm() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowModality() != Qt::NonModal)
                if (FormWinType* form = FormWinFromWindow(w))
                    return form;
        return nullptr;
    }
    static QLineEdit* field(FormWinType* form, int16_t id) {
        return testsupport::LineEditOf(FormWinGetObj(form, id));
    }
    static void type(FormWinType* form, int16_t id, const QString& text) {
        QLineEdit* line = field(form, id);
        ASSERT_NE(line, nullptr) << id;
        FormWinSelectObj(form, id, kFocusTypeMove);
        line->selectAll();
        QTest::keyClicks(line, text);
        QTest::keyClick(line, Qt::Key_Tab);
        QApplication::processEvents();
    }
    static void click(FormWinType* form, int16_t id) {
        FormObj* o = FormWinGetObj(form, id);
        auto* button = o ? qobject_cast<QAbstractButton*>(o->viewer()) : nullptr;
        ASSERT_NE(button, nullptr) << id;
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
        QApplication::processEvents();
    }
    void failShown() {
        for (const AlertRequest& shown : alerts.shown)
            ADD_FAILURE() << shown.message.toStdString() << " / " << shown.informativeText.toStdString();
        alerts.shown.clear();
    }

    // Set before SetUp (in a fixture's constructor) to start the whole program run on that day.
    std::optional<QDateTime> clockStart;
    QTemporaryDir dir;
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scopedAlerts{&alerts};
    program::Program program;
};

class ProgramCompany : public ProgramCompanyBase {
protected:
    void SetUp() override {
        ProgramCompanyBase::SetUp();
        if (!HasFatalFailure())
            showMain(1100, 720);
    }
};

} // namespace programtest
