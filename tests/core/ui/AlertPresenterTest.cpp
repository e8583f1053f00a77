/*
 * Runs real modal alerts inside the test process and answers them from a timer. A modal call
 * blocks its caller, so a test first arranges the timer and then opens the alert, and the callback
 * fires in the alert's nested event loop. There it copies what it sees into locals captured by
 * reference and ends the dialog. The expectations on those locals follow once the blocking call
 * has returned. A timer arranged after the call would come too late to answer it.
 */
#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "core/ui/QtAlertPresenter.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {
// Waits for the next message box to come up, lets the check inspect it, then presses a button.
void whenBoxShows(std::function<void(QMessageBox*)> act) {
    // Owned by the application because this function returns before the first tick; the callback
    // deletes the timer once a box has come up.
    auto* timer = new QTimer(qApp);
    timer->setInterval(5);
    // The check is captured by copy, as the parameter is gone by the time the timer fires.
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // Stopped before the check runs, so one call handles one box and a later box needs a call
        // of its own. The deletion is deferred because this code runs inside the timer's own
        // signal.
        timer->stop();
        timer->deleteLater();
        act(box);
    });
    timer->start();
}

// Compares the text exactly and gives null when no button has it. The callers click the result
// directly, so their titles must match what the box shows.
QPushButton* buttonTitled(QMessageBox* box, const QString& title) {
    for (QAbstractButton* b : box->buttons())
        if (b->text() == title)
            return qobject_cast<QPushButton*>(b);
    return nullptr;
}

class AlertPresenterTest : public ::testing::Test {
protected:
    // Declared before the scope object that takes its address, so it is built first and destroyed
    // last.
    QtAlertPresenter presenter;
    ScopedAlertPresenter scoped{&presenter};
};
} // namespace

TEST_F(AlertPresenterTest, ApplicationModalBoxShowsTextsButtonsAndCheckBox) {
    TFStandardCautionAlert alert(QStringLiteral("Main text"), QStringLiteral("Line one\rLine two"),
                                 QStringLiteral("Title"));
    alert.SetOKButtonString(QStringLiteral("Keep"));
    alert.SetCancelButtonString(QStringLiteral("Cancel"));
    alert.SetOtherButtonString(QStringLiteral("Discard"));
    alert.SetSuppressionCheckBox(true);
    QStringList order;
    QString info;
    Qt::WindowModality modality = Qt::NonModal;
    whenBoxShows([&](QMessageBox* box) {
        for (QAbstractButton* b : box->buttons())
            order << b->text();
        info = box->informativeText();
        modality = box->windowModality();
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Title"));
        EXPECT_EQ(box->text(), QStringLiteral("Main text"));
        EXPECT_EQ(box->escapeButton(), buttonTitled(box, QStringLiteral("Cancel")));
        ASSERT_NE(box->checkBox(), nullptr);
        box->checkBox()->setChecked(true);
        buttonTitled(box, QStringLiteral("Discard"))->click();
    });
    // The answer tells which button was pressed: the other button gives 3 here, and OK gives 1 in
    // the long text test.
    EXPECT_EQ(alert.DoDialog(), 3);
    EXPECT_TRUE(alert.IsCheckboxOn());
    EXPECT_TRUE(order.contains(QStringLiteral("Keep")) && order.contains(QStringLiteral("Discard")));
    // The carriage return inside the text reaches the box as a line feed.
    EXPECT_EQ(info, QStringLiteral("Line one\nLine two"));
    EXPECT_EQ(modality, Qt::ApplicationModal);
}

TEST_F(AlertPresenterTest, SheetOnAVisibleWindowAndNotOnOneThatCarriesASheet) {
    QWidget window;
    window.show();
    // A sheet needs a window that exists and is visible: null and the unshown widget are refused.
    EXPECT_TRUE(presenter.canBeSheeted(&window));
    EXPECT_FALSE(presenter.canBeSheeted(nullptr));
    QWidget hidden;
    EXPECT_FALSE(presenter.canBeSheeted(&hidden));

    QWidget* parent = nullptr;
    Qt::WindowModality modality = Qt::NonModal;
    whenBoxShows([&](QMessageBox* box) {
        parent = box->parentWidget();
        modality = box->windowModality();
        // Pressing the first button makes YesNoMsg answer true; further down, the button titled
        // with string 2 of list 1500 makes it answer false.
        box->buttons().first()->click();
    });
    EXPECT_TRUE(
        YesNoMsg(QStringLiteral("T"), QStringLiteral("Go on?"), QStringLiteral("Really"), true, &window));
    EXPECT_EQ(parent, &window);
    EXPECT_EQ(modality, Qt::WindowModal);

    // A window that already carries a sheet gets an application-modal alert instead, which belongs to
    // the window the user is in: the sheet.
    QDialog sheet(&window);
    sheet.setWindowModality(Qt::WindowModal);
    sheet.show();
    EXPECT_FALSE(presenter.canBeSheeted(&window));
    // The sheet is visible, yet it cannot carry a sheet of its own, so the second alert has
    // neither window to attach to.
    EXPECT_FALSE(presenter.canBeSheeted(&sheet));
    whenBoxShows([&](QMessageBox* box) {
        modality = box->windowModality();
        parent = box->parentWidget();
        buttonTitled(box, GetIndNSString(1500, 2))->click();
    });
    EXPECT_FALSE(
        YesNoMsg(QStringLiteral("T"), QStringLiteral("Go on?"), QStringLiteral("Really"), true, &window));
    EXPECT_EQ(modality, Qt::ApplicationModal);
    EXPECT_EQ(parent, &sheet);
}

TEST_F(AlertPresenterTest, ModalSheetCountsAsAnAlertAndAnswersTheDialogsResult) {
    QWidget window;
    window.show();
    QDialog dialog(&window);
    bool showingDuring = false;
    QTimer::singleShot(20, [&] {
        // Read before done() ends the dialog, since the flag is false again once runModalSheet has
        // returned.
        showingDuring = TFModalUI::isAlertShowing();
        dialog.done(5);
    });
    EXPECT_EQ(TFModalUI::sharedModalUI().runModalSheet(&dialog, &window, 0), 5);
    EXPECT_TRUE(showingDuring);
    EXPECT_FALSE(TFModalUI::isAlertShowing());
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(AlertPresenterTest, StoppingTheModalRunEndsTheDialogWithTheGivenResponse) {
    presenter.stopModal(3); // nothing modal: nothing happens
    QDialog dialog;
    bool wasModal = false;
    QTimer::singleShot(20, [&] {
        wasModal = QApplication::activeModalWidget() == &dialog;
        // A temporary presenter that did not start the run can still end it, so the running dialog
        // must not be looked up in the state of one presenter object.
        TFAlertPresenter().stopModal(1001);
    });
    EXPECT_EQ(TFModalUI::sharedModalUI().runModalDialog(&dialog, 0), 1001);
    EXPECT_TRUE(wasModal);
    EXPECT_FALSE(dialog.isVisible());
}

// A message's long lists go in the box's details area, and a text too long for any screen is shown to the end
// of a sentence with the whole of it in the details: the box fits a small screen either way.
TEST_F(AlertPresenterTest, LongTextsGoToTheDetailsAndTheBoxFitsASmallScreen) {
    const QString sentence = QStringLiteral("Account %1 changed from 123.45 to 0.00. ");
    QString list;
    // The sentences are 39 to 41 characters long, so 400 of them make 16290 characters, far more
    // than the 1300 the box may show.
    for (int i = 0; i < 400; ++i)
        list += sentence.arg(i);
    // The first case supplies its own details. The second leaves them empty and puts the long list
    // in the informative text, which the alert has to shorten.
    const struct {
        const char* what;
        QString summary, details;
    } cases[] = {
        {"a summary and its lists", QStringLiteral("The company was rebuilt."), list},
        {"a text of its own too long", list, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TFStandardAlert alert(TFStandardAlert::kCaution, QStringLiteral("Done"), c.summary);
        alert.SetDetailsString(c.details);
        QString shown, details;
        QSize size;
        whenBoxShows([&](QMessageBox* box) {
            shown = box->informativeText();
            details = box->detailedText();
            size = box->frameGeometry().size();
            buttonTitled(box, QStringLiteral("OK"))->click();
        });
        EXPECT_EQ(alert.DoDialog(), 1);
        EXPECT_LE(size.height(), 800);
        EXPECT_LE(size.width(), 1280);
        EXPECT_LE(shown.size(), 1300);
        // Sentence 399 is the last one, so finding it shows that the end of the list was not cut
        // off.
        EXPECT_TRUE(details.contains(sentence.arg(399))) << details.size();
        // The shortened text keeps its full stop and gains a space and an ellipsis; a summary that
        // fits is shown unchanged.
        if (c.details.isEmpty())
            EXPECT_TRUE(shown.endsWith(QStringLiteral(". \u2026"))) << shown.right(40).toStdString();
        else
            EXPECT_EQ(shown, c.summary);
    }
}
