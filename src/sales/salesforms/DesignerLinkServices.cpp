/*
 * Connects the template designer's link to the sales forms by filling two sets of hooks. In one
 * direction, the sales forms' edit-template command is passed to the current company document's
 * link, and does nothing when there is no document or link. In the other, the designer can run
 * menu commands, bring the program forward, and reach a transaction window's template and title.
 * InstallDesignerLinkServices has to run before either side uses these hooks.
 */
#include "sales/salesforms/DesignerLinkServices.h"

#include "app/document/FormwrightServer.h"
#include "app/document/MenuCommands.h"
#include "app/document/TFCompanyFileDoc.h"
#include "forms/FormWin.h"
#include "forms/TEditForms.h"
#include "sales/salesforms/InvoiceCommands.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransType.h"

#include <QGuiApplication>
#include <QWindow>

namespace {

TFFormwrightServer* designerLink() {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    return doc ? doc->formwrightServer() : nullptr;
}

// The transaction window of a view, opened through its menu command when asked; its edit buffer
// carries the template and the title.
std::optional<FormwrightPrintTarget> transactionWindow(int view, int menuCommand, bool create) {
    // When the caller did not ask for a new window, the view is opened only if the menu command
    // would open it.
    if (!create && !EditTransFromMenuOpens(int16_t(view)))
        return std::nullopt;
    const TFWindowRef window = EditTransFromMenu(int16_t(view), menuCommand);
    FormWinType* form = window ? FormWinFromWindow(window) : nullptr;
    TEditType* edit = form ? TEditFormToTEdit(form) : nullptr;
    if (!edit || !edit->newT)
        return std::nullopt;
    // The callbacks hold a plain pointer to the window's edit buffer, so they must not be called
    // after that window is gone. The transaction inside is tested on each call; without one,
    // reading gives 0 or an empty title and writing does nothing.
    return FormwrightPrintTarget{[edit] { return edit->newT ? edit->newT->template_ : 0; },
                                 [edit](int32_t n) {
                                     if (edit->newT)
                                         edit->newT->template_ = n;
                                 },
                                 [edit] { return edit->newT ? edit->newT->invTitle : QString(); },
                                 [edit](const QString& t) {
                                     if (edit->newT)
                                         edit->newT->invTitle = t;
                                 }};
}

} // namespace

void InstallDesignerLinkServices() {
    salesFormHooks().editTemplate = [](int32_t templateRecNum, int formType) {
        if (TFFormwrightServer* link = designerLink())
            link->editTemplateWithRecNum(templateRecNum, formType);
    };
    FormwrightServices& hooks = FormwrightHooks();
    hooks.transactionWindow = transactionWindow;
    hooks.doMenuCommand = [](int command) { DoMenuCommand(command, nullptr); };
    // The program comes to the front; a window manager may refuse.
    hooks.activate = [] {
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            // Takes the first visible window that does not belong to another, so a dialog is not
            // raised in place of its main window.
            if (window->isVisible() && !window->transientParent()) {
                window->raise();
                window->requestActivate();
                return;
            }
        }
    };
}
