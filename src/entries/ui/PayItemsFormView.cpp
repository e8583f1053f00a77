#include "entries/ui/PayItemsFormView.h"

#include "controls/FOTable.h"
#include "entries/NameKinds.h"
#include "forms/FormMgr.h"
#include "forms/ui/FormsBase.h"
#include "records/PayrollDefaults.h"

#include <QFormLayout>
#include <QSizeF>
#include <QVBoxLayout>

#include <cmath>

namespace entries {

namespace {
constexpr int16_t kHourlyGrid = 30959;
constexpr int16_t kOtherGrid = 30969;
constexpr int16_t kOtherHeading = 2;
} // namespace

PayItemsFormView::PayItemsFormView(QWidget* window, QWidget* page, TFPEmpType& payroll,
                                   std::function<void()> edited, std::function<bool()> mayClose)
    : m_window(window), m_owner(TFWindowController::controllerOf(window)), m_mayClose(std::move(mayClose)) {
    m_view = new FormsBase(page);
    m_view->setObjectName(QStringLiteral("payItemsForm"));
    m_view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    if (auto* form = qobject_cast<QFormLayout*>(page->layout()))
        form->addRow(m_view);
    else if (QLayout* layout = page->layout())
        layout->addWidget(m_view);
    const PayItemsFormArgs& args = GetPayItemsFormArgs();
    if (!args || !window || !m_owner)
        return;
    // The form finds its view through the window's controller.
    m_owner->setFormsBase(m_view);
    FormWinProc proc = [this, edited = std::move(edited)](FormWinType* form, int16_t message, FormObj*,
                                                          int16_t, FormWord d1, FormWord d2,
                                                          FormWord) -> FormWord {
        switch (message) {
        case kFWInit:
            m_laidOut = CalcCurFormSize(FormWinGetMgr(form));
            return 0;
        case kFMObjChanged:
            if (edited)
                edited();
            return 0;
        // The window's close reaches the form first: the name window decides whether it is changed, asks,
        // and saves or drops the edits itself; the form only closes (0) or stays open (2).
        case kFMIsDirty:
            return 1;
        case kFMAskSave:
            return !m_mayClose || m_mayClose() ? 0 : 2;
        case kFMMinMax:
            if (auto* smallest = reinterpret_cast<QSizeF*>(d1); smallest && !m_laidOut.isEmpty()) {
                *smallest = m_laidOut;
                if (auto* largest = reinterpret_cast<QSizeF*>(d2))
                    *largest = QSizeF(0, 0);
                return 1;
            }
            return 0;
        case kFMWillResize:
            if (const auto* size = reinterpret_cast<const QSizeF*>(d1))
                layOut(form, *size);
            return 1;
        default:
            return 0;
        }
    };
    // The tab lays the view out only once it is first shown; until then it takes the window's size, so
    // that the controller finds no room around it that the window does not have.
    m_view->resize(window->size());
    FormWinType* form = FormWinCreate(this, kPayItemsFormID, std::move(proc), FormDataRef::of(&payroll), 0,
                                      nullptr, 0, 0, nullptr, false, nullptr, args());
    if (!form)
        return;
    m_form = FormWinWeakRef(form);
    QSizeF smallest, largest;
    FormMgrGetMinMaxInfo(FormWinGetMgr(form), &smallest, &largest);
    m_view->setMinimumSize(smallest.toSize());
}

PayItemsFormView::~PayItemsFormView() {
    // The grids and their cells go while the record they show still lives; the window is going already.
    m_leaving = true;
    if (const std::shared_ptr<FormWinType> form = m_form.lock()) {
        if (m_window && FormWinFromWindow(m_window) == form.get())
            FormWinDestroy(form.get());
        FormWinFreeRetired(form.get());
    }
    if (m_owner && m_owner->formsBase() == m_view)
        m_owner->setFormsBase(nullptr);
}

// The form has gone with the window's close: the window's controller finishes it.
void PayItemsFormView::formsCloseHostWindow() {
    if (!m_leaving && m_owner)
        m_owner->close();
}

// Both grids take the tab's width and share its height; the other pay items' heading keeps above them.
void PayItemsFormView::layOut(FormWinType* form, QSizeF size) {
    FormMgr* fm = FormWinGetMgr(form);
    // Sizes given before the form knows its own would shrink it below what it was laid out for.
    if (!fm || m_laidOut.isEmpty())
        return;
    const QSizeF wanted = size.expandedTo(m_laidOut);
    const QSizeF current = FormMgrGetSize(fm);
    const double dx = std::trunc(wanted.width() - current.width());
    const double dy = std::trunc(wanted.height() - current.height());
    const double upper = std::trunc(dy / 2);
    FMResizeObjRect(fm, kHourlyGrid, dx, upper);
    FMOffsetObjRect(fm, kOtherHeading, 0, upper);
    FMOffsetObjRect(fm, kOtherGrid, 0, upper);
    FMResizeObjRect(fm, kOtherGrid, dx, dy - upper);
    FormMgrInval(fm);
    FormMgrSetSize(fm, QSizeF(current.width() + dx, current.height() + dy));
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

} // namespace entries
