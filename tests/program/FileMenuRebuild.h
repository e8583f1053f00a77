#pragma once

// The File menu of the started program: a command found as the menu shows it, and File > Rebuild Company
// Data taken with the Option key held (no backup first, only its confirmation).

#include "../support/ProgramCompany.h"

#include "app/ui/SavePanel.h"
#include "core/base/AlertService.h"
#include "core/base/SystemMetrics.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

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
