/*
 * Puts a form view into a window named by its nib and ties that window to the form shown in it.
 * The form is looked up from the window on each call, so no pointer to it is kept and the methods
 * allow for there being none. After a store error, one override resets the form's connection and
 * another closes, refreshes or restarts the form.
 */
#include "forms/ui/TFFormWindowController.h"

#include "forms/FormObj.h"
#include "forms/FormWin.h"
#include "forms/ui/FormsBase.h"

#include "core/base/OneTimeMsg.h"
#include "store/Context.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/TransEdit.h"

#include <QVBoxLayout>

namespace {
// The form's error code that closes the window instead of restarting it.
constexpr int64_t kCloseFormErrorCode = 14;
// The one-time note about billable items.
constexpr int16_t kBillableItemsNote = 2090;
// The first field after a restart that follows a store error.
constexpr int16_t kRestartAfterError = -5;
} // namespace

TFFormWindowController::TFFormWindowController(const QString& nibName) : TFWindowController(nibName) {
    QWidget* window = widget();
    ApplyWindowStyle(window, WindowStyleForNib(nibName));
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The window owns the view as its Qt parent, so view_ is a plain pointer that nothing here
    // deletes.
    view_ = new FormsBase(window);
    view_->setObjectName(QStringLiteral("formsBase"));
    layout->addWidget(view_);
    setFormsBase(view_);
}

void TFFormWindowController::registerClass() {
    RegisterWindowControllerClass(QString::fromLatin1(kDefaultWindowControllerClass),
                                  [](const QString& nibName) -> std::unique_ptr<WindowControllerInfo> {
                                      return std::make_unique<TFFormWindowController>(nibName);
                                  });
}

FormWinType* TFFormWindowController::formWin() const {
    return FormWinFromWindow(window());
}

int16_t TFFormWindowController::formWinID() const {
    const FormWinType* form = formWin();
    return form ? form->windowID : 0;
}

// Resets only when the error names the very context this form's connection uses. An error without
// that key yields a null context, and nothing happens.
void TFFormWindowController::resetConnectionForError(const TFError& error) {
    FormWinType* form = formWin();
    FormMgr* fm = form ? FormWinGetMgr(form) : nullptr;
    auto* connection = fm ? dynamic_cast<store::TFCoreDataAccessHelper*>(FormMgrGetConnection(fm)) : nullptr;
    const auto* named = qobject_cast<store::Context*>(
        error.userInfo.value(store::kMultiUserErrorContextKey).value<QObject*>());
    if (connection && named && connection->managedObjectContext() == named)
        connection->reset();
}

// The order decides: a multi-user delete or code 14 aborts even a form with a register. Otherwise
// a register is refreshed in place, and only a form without one restarts.
void TFFormWindowController::dismissOrRestartFromError(const TFError& error) {
    FormWinType* form = formWin();
    if (!form)
        return;
    if (error.isMultiUserDeleteError() || error.code == kCloseFormErrorCode) {
        FormWinAbort(form);
        return;
    }
    if (FormWinRegister* reg = FormWinGetRegister(form)) {
        reg->refreshRegisterObjects();
        return;
    }
    FormWinRestart(form, kRestartAfterError);
}

void TFFormWindowController::doModalBillableItemsSheet(TFWindowRef window) {
    OneTimeMessage(kBillableItemsNote, window);
}

// A missing "masterRecNum" reads as 0 and returns nullptr without calling EditTrans. Reading
// through 64 bits keeps record numbers above 2147483647 intact.
TFWindowRef TFFormWindowController::editTransFromHistoryWindowUsingParameters(const QVariantMap& parameters) {
    const auto master = uint32_t(parameters.value(QStringLiteral("masterRecNum")).toLongLong());
    const auto view = int16_t(parameters.value(QStringLiteral("view")).toInt());
    return master ? EditTrans(master, 0, view, nullptr, 0, 0, nullptr) : nullptr;
}
