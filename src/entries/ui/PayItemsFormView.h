#pragma once

// An employee's pay-item grids on the name window's payroll tab: a form view inside the tab shows the
// pay-items form over the edit copy's payroll record. The name window's controller owns the form view, as
// a form window's controller owns its own; the name window is the form's window, so closing it runs
// through the form, which leaves the decision to the name window. This object takes the form down before
// the window and the record go.

#include "app/document/WinGlue.h"
#include "core/ui/ViewExtensions.h"
#include "forms/FormWin.h"
#include "forms/ui/FormsBase.h"
#include "kit/TFWindowController.h"

#include <QObject>
#include <QPointer>
#include <QSizeF>

#include <functional>
#include <memory>

class PeloraTable;
class TFPEmpType;

namespace entries {

class PayItemsFormView : public QObject, public FormsDelegate, public WindowControllerInfo {
public:
    // Builds the form view into the page and the form over the record; `edited` runs when a grid changed
    // the record, `mayClose` answers whether the window may close (asked first when changed). Without
    // the grids' build arguments (no payroll) the page stays empty.
    PayItemsFormView(QWidget* window, QWidget* page, TFPEmpType& payroll, std::function<void()> edited,
                     std::function<bool()> mayClose);
    ~PayItemsFormView() override;

    FormWinType* form() const;
    FormsBase* view() const { return m_view; }
    // The open cell of a grid, checked and stored; false when it was refused.
    bool finishEditing();
    // The record was read again: the grids show it.
    void reload();

    // FormsDelegate
    void formsCloseHostWindow() override;
    WindowControllerInfo* formsWindowControllerForFormWin(FormWinType*) override { return this; }
    QObject* formsHostObject() override { return this; }

    // WindowControllerInfo: only while the form window is made; the name window keeps its own controller.
    TFWindowRef window() const override { return m_window; }
    void close() override;
    bool performClose() override;
    void setReleasedWhenClosed(bool) override {}
    // The name window keeps its own frame: the form's window glue leaves it where it is.
    QString frameAutosaveName() const override { return QStringLiteral("EmployeeEdit"); }

private:
    void layOut(FormWinType* form, QSizeF size);

    QSizeF m_laidOut; // the form's size as built: its smallest
    QPointer<QWidget> m_window;
    QPointer<TFWindowController> m_owner;
    QPointer<FormsBase> m_view;
    std::weak_ptr<FormWinType> m_form;
    std::function<bool()> m_mayClose;
    bool m_leaving = false;
};

} // namespace entries
