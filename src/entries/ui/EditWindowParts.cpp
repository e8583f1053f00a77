/*
 * Holds the steps that edit windows share: asking a question on a sheet, running a window until it
 * ends, and deciding whether it may close.
 */
#include "entries/ui/EditWindowParts.h"

#include <QEventLoop>
#include <QObject>

namespace entries {

AlertResponse EditWindowAsk(QWidget* window, const QString& title, const QString& text,
                            const QStringList& buttons) {
    AlertRequest r;
    r.message = title;
    r.informativeText = text;
    r.hasInformativeText = !text.isEmpty();
    r.buttons = buttons;
    r.sheetParent = window;
    // Escape presses the last button, so Save, Don't Save, Cancel gives 3; a single button gives
    // 0.
    r.escapeButton = buttons.size() > 1 ? int(buttons.size()) : 0;
    return TFAlertPresenter().present(r);
}

EditWindowPresenter::CloseAnswer EditWindowAskSaveChanges(QWidget* window, const QString& question) {
    using CloseAnswer = EditWindowPresenter::CloseAnswer;
    const QStringList buttons{QObject::tr("Save"), QObject::tr("Don't Save"), QObject::tr("Cancel")};
    switch (EditWindowAsk(window, question, QString(), buttons).button) {
    case 1:
        return CloseAnswer::Save;
    case 2:
        return CloseAnswer::DontSave;
    default:
        return CloseAnswer::Cancel;
    }
}

// Waits in a local event loop and returns the saved item's ID, or the caller's failed value if the
// window ended without a save or the ID is not positive.
int16_t EditWindowRunModal(std::shared_ptr<EdListItemEditWindowController> controller, int16_t failed) {
    QEventLoop loop;
    controller->setModalEnded([&loop](int) { loop.quit(); });
    // A controller that has already ended would not quit the loop again, so the loop is skipped.
    if (!controller->modalResult())
        loop.exec();
    // The callback refers to the local loop and must be removed before this function returns.
    controller->setModalEnded(nullptr);
    if (controller->modalResult() != EdListItemEditWindowController::kModalSave ||
        controller->item()->itemID() <= 0)
        return failed;
    return controller->item()->itemID();
}

// Both flags belong to the caller. asking is true only during the question; closing stays true
// once allowed, so a second close passes without asking again.
bool EditWindowAllowClose(EdListItemEditWindowController* controller, bool& closing, bool& asking) {
    if (closing || !controller)
        return true;
    asking = true;
    const bool may = controller->windowShouldClose();
    asking = false;
    if (!may)
        return false;
    closing = true;
    return true;
}

} // namespace entries
