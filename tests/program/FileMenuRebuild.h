#pragma once

// The File menu of the started program: a command found as the menu shows it, and File > Rebuild Company
// Data taken with the Option key held (no backup first, only its confirmation).

#include "../support/ProgramCompany.h"

#include "core/base/AlertService.h"
#include "core/base/SystemMetrics.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

namespace programtest {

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

} // namespace programtest
