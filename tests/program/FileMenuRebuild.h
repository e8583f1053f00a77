#pragma once

// The File menu of the started program: a command found as the menu shows it, and File > Rebuild Company
// Data taken with the Option key held (no backup first, only its confirmation).

#include "../support/MessageBoxes.h"
#include "../support/ProgramCompany.h"

#include "app/ui/SavePanel.h"
#include "core/base/AlertService.h"
#include "core/base/SystemMetrics.h"
#include "core/ui/QtAlertPresenter.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>

#include <functional>

#include <gtest/gtest.h>

namespace programtest {

// A message's text as a whole: its details where it has them (the summary's every sentence is there too),
// else the text it shows.
inline QString wholeText(const AlertRequest& a) {
    return a.detailedText.isEmpty() ? a.informativeText : a.detailedText;
}

inline QAction* fileCommand(TFMainWindow& main, const char* name) {
    QMenu* file = main.menuBar()->findChild<QMenu*>(QStringLiteral("fileMenu"));
    Q_EMIT file->aboutToShow();
    return main.menuBar()->findChild<QAction*>(QString::fromLatin1(name));
}

inline void rebuildFromTheMenu(TFMainWindow& main, ScriptedAlertPresenter& alerts) {
    SetModifierSource([](bool) {
        ModifierState m;
        m.option = true;
        return m;
    });
    QAction* rebuild = fileCommand(main, "command235");
    ASSERT_TRUE(rebuild && rebuild->isEnabled());
    alerts.answer(1); // the confirmation that no backup is made
    rebuild->trigger();
    for (int i = 0; i < 5; ++i)
        turn();
    SetModifierSource({});
}

// The messages whose text holds `text` shown as the program shows them, a message box on the screen:
// each one measured as the user sees it, its summary and details noted, then closed with OK; every other
// message is answered by the test's script. While it lives.
class LongMessagesShown : public AlertPresenter {
public:
    struct Seen {
        QString summary, details;
        QRect box, withDetails; // the box's frame on the screen, and once its details are shown
        bool detailsScrolled = false;
    };

    LongMessagesShown(ScriptedAlertPresenter& script, QString text, QString picture)
        : m_script(script), m_text(std::move(text)), m_picture(std::move(picture)) {}
    AlertResponse present(const AlertRequest& request) override {
        if (!request.message.contains(m_text) && !request.informativeText.contains(m_text))
            return m_script.present(request);
        m_script.shown << request;
        testsupport::whenModalRuns<QMessageBox>([](QWidget* w) { return qobject_cast<QMessageBox*>(w); },
                                                [this](QMessageBox& box) { look(box); });
        return m_boxes.present(request);
    }
    bool canBeSheeted(TFWindowRef window) const override { return m_script.canBeSheeted(window); }
    TFWindowRef mainWindow() const override { return m_script.mainWindow(); }
    int runModal(TFWindowRef window, TFWindowRef parent, int result) override {
        return m_script.runModal(window, parent, result);
    }

    QList<Seen> seen;

private:
    void look(QMessageBox& box) {
        Seen s;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&box, 60000));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        s.summary = box.informativeText();
        s.details = box.detailedText();
        s.box = box.frameGeometry();
        QAbstractButton* show = nullptr;
        for (QAbstractButton* b : box.buttons())
            if (box.buttonRole(b) == QMessageBox::ActionRole && b->text().startsWith(QStringLiteral("Show")))
                show = b;
        const QString dir = qEnvironmentVariable("TF_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            testsupport::SaveScreenshot(&box, {}, dir + QStringLiteral("/%1.png").arg(m_picture), true);
        }
        if (show) {
            show->click();
            auto* area = box.findChild<QTextEdit*>();
            EXPECT_TRUE(area && QTest::qWaitFor([area] { return area->isVisible(); }, 10000));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            s.withDetails = box.frameGeometry();
            s.detailsScrolled = area && area->verticalScrollBar()->maximum() > 0;
            if (!dir.isEmpty())
                testsupport::SaveScreenshot(&box, {}, dir + QStringLiteral("/%1_details.png").arg(m_picture),
                                            true);
        }
        seen << s;
        for (QAbstractButton* b : box.buttons())
            if (b->text() == QLatin1String("OK"))
                b->click();
    }

    ScriptedAlertPresenter& m_script;
    QString m_text, m_picture;
    QtAlertPresenter m_boxes;
    ScopedAlertPresenter m_scoped{this};
};

// Clicks Save on every save panel the program shows, once `first` has seen it (to choose a file, or to note
// the one proposed); the panels are left alone again when it goes.
class SavePanelsSaved {
public:
    explicit SavePanelsSaved(std::function<void(QFileDialog&)> first = {}) {
        TFSavePanelHelper::setRunObserver([first = std::move(first)](QFileDialog& panel) {
            if (first)
                first(panel);
            panel.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))
                ->button(QDialogButtonBox::Save)
                ->click();
        });
    }
    ~SavePanelsSaved() { TFSavePanelHelper::setRunObserver({}); }
    SavePanelsSaved(const SavePanelsSaved&) = delete;
    SavePanelsSaved& operator=(const SavePanelsSaved&) = delete;
};

} // namespace programtest
