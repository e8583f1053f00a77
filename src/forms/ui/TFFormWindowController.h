#pragma once

// The window controller of a form window: the kit's controller with a form view as the window's content,
// the window kind its nib names, and the form's side of recovering from store and multi-user errors. It is
// the controller class the window glue makes for "TFWindowController".

#include "kit/TFWindowController.h"

class FormsBase;
class FormWinType;

class TFFormWindowController : public TFWindowController {
    Q_OBJECT
public:
    explicit TFFormWindowController(const QString& nibName = QString());

    // Makes "TFWindowController" make controllers of this class.
    static void registerClass();

    FormsBase* formsView() const { return view_; }
    // The form window the window shows; nullptr when it has none.
    FormWinType* formWin() const;
    int16_t formWinID() const override;

    // Shows the one-time note about billable items on the window.
    static void doModalBillableItemsSheet(TFWindowRef window);
    // Opens the transaction the history window names ("masterRecNum", "view") for editing.
    static TFWindowRef editTransFromHistoryWindowUsingParameters(const QVariantMap& parameters);

protected:
    void dismissOrRestartFromError(const TFError& error) override;
    // The form's connection, when its context is the one the error names, drops what it holds.
    void resetConnectionForError(const TFError& error) override;

private:
    FormsBase* view_ = nullptr;
};
