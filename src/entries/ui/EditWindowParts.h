#pragma once

// What the list-entry edit windows ask and wait for alike: their alerts, the save-changes question, the
// modal run and the close decision over their controller.

#include "core/base/AlertService.h"
#include "entries/EdListItemEditWindow.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class QWidget;

namespace entries {

// A sheet alert on the window; the last of several buttons is the escape button.
AlertResponse EditWindowAsk(QWidget* window, const QString& title, const QString& text,
                            const QStringList& buttons);

// The question before a changed window closes: Save, Don't Save or Cancel.
EditWindowPresenter::CloseAnswer EditWindowAskSaveChanges(QWidget* window, const QString& question);

// Waits until the controller's modal run ends: the saved entry's record number, else `failed`. The
// controller is held here, as the window that owned it may be gone by then.
int16_t EditWindowRunModal(std::shared_ptr<EdListItemEditWindowController> controller, int16_t failed);

// Whether the window may close now, asking the controller (its save-changes question) once. `closing`
// is set when it may; `asking` is set while the controller asks.
bool EditWindowAllowClose(EdListItemEditWindowController* controller, bool& closing, bool& asking);

} // namespace entries
