#include "entries/ui/PayItemsFormView.h"

#include "controls/FOTable.h"
#include "entries/NameKinds.h"
#include "forms/FormMgr.h"
#include "forms/ui/FormsBase.h"
#include "records/PayrollDefaults.h"

#include <QFormLayout>
#include <QVBoxLayout>

namespace entries {

namespace {
constexpr char kWindowControllerProperty[] = "windowController";
constexpr int16_t kHourlyGrid = 30959;
constexpr int16_t kOtherGrid = 30969;
} // namespace

PayItemsFormView::PayItemsFormView(QWidget* window, QWidget* page, TFPEmpType& payroll,
                                   std::function<void()> edited)
    : m_window(window) {
    m_view = new FormsBase(page);
    m_view->setObjectName(QStringLiteral("payItemsForm"));
    m_view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    if (auto* form = qobject_cast<QFormLayout*>(page->layout()))
        form->addRow(m_view);
    else if (QLayout* layout = page->layout())
        layout->addWidget(m_view);
    const PayItemsFormArgs& args = GetPayItemsFormArgs();
    if (!args || !window)
        return;
    // The form finds its view through the window's controller.
    window->setProperty(kWindowControllerProperty, QVariant::fromValue<QObject*>(this));
    FormWinProc proc = [edited = std::move(edited)](FormWinType*, int16_t message, FormObj*, int16_t, FormWord,
                                                     FormWord, FormWord) -> FormWord {
        if (message == kFMObjChanged && edited)
            edited();
        return 0;
    };
    FormWinType* form = FormWinCreate(this, kPayItemsFormID, std::move(proc), FormDataRef::of(&payroll), 0,
                                      nullptr, 0, 0, nullptr, false, nullptr, args());
    if (form)
        m_form = FormWinWeakRef(form);
}

PayItemsFormView::~PayItemsFormView() {
    // The grids and their cells go while the record they show still lives.
    if (const std::shared_ptr<FormWinType> form = m_form.lock()) {
        if (m_window && FormWinFromWindow(m_window) == form.get())
            FormWinDestroy(form.get());
        FormWinFreeRetired(form.get());
    }
    if (m_window && m_window->property(kWindowControllerProperty).value<QObject*>() == this)
        m_window->setProperty(kWindowControllerProperty, QVariant());
}

FormWinType* PayItemsFormView::form() const {
    return m_form.lock().get();
}

bool PayItemsFormView::finishEditing() {
    FormWinType* f = form();
    FormMgr* fm = f ? FormWinGetMgr(f) : nullptr;
    return !fm || !FormMgrGetCurObj(fm) || ExitCurFormObj(fm, true, 0);
}

void PayItemsFormView::reload() {
    FormWinType* f = form();
    if (!f)
        return;
    for (int16_t id : {kHourlyGrid, kOtherGrid})
        if (auto* grid = dynamic_cast<FOTable*>(FormWinGetObj(f, id)); grid && grid->peloraTable())
            TableReinit(grid->peloraTable());
}

void PayItemsFormView::close() {
    if (m_window)
        m_window->close();
}

bool PayItemsFormView::performClose() {
    return m_window && m_window->close();
}

QWidget* PayItemsFormView::formsBase() const {
    return m_view;
}

} // namespace entries
