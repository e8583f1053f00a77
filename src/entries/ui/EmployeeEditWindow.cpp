// The employee's and the other name's own parts of the name window: an employee's initials, social
// security number and payroll dates; an other name's change into another kind.

#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "entries/NameKinds.h"
#include "entries/ui/NameEditWindow.h"
#include "entries/ui/NameKindPages.h"
#include "entries/ui/PayItemsFormView.h"
#include "entries/ui/PayrollSettingsView.h"
#include "kit/TFAttachedWindow.h"
#include "kit/TFDateField.h"
#include "lists/kinds/EdListName.h"
#include "records/AccountRecords.h"
#include "records/ListTextLimits.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTabWidget>

#include <optional>

namespace entries {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("EmployeeEditWindow", text);
}

constexpr int16_t kWarningGroup = 2000;
constexpr uint16_t kInitialsTaken = 165;

// Text the window filled in for the user is a proposal: the first character typed into the field
// replaces it, wherever the cursor stands; any edit makes the text the user's own.
class ProposedText : public QObject {
public:
    explicit ProposedText(QLineEdit* field) : QObject(field), m_field(field) {
        field->installEventFilter(this);
        QObject::connect(field, &QLineEdit::textEdited, this, [this] { m_proposed = false; });
    }
    void propose() { m_proposed = !m_field->text().isEmpty(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (m_proposed && watched == m_field && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<const QKeyEvent*>(event);
            const bool typed = !key->text().isEmpty() && key->text().front().isPrint() &&
                               !(key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
            if (typed)
                m_field->selectAll();
        }
        return false;
    }

private:
    QLineEdit* m_field;
    bool m_proposed = false;
};

// A tab whose page scrolls when the window is shorter than the page (the area of a small screen bounds
// the window); it asks for the whole page, so that the window opens showing all of it where it can.
class ScrolledTab : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override {
        const QWidget* page = widget();
        if (!page)
            return QScrollArea::sizeHint();
        const int frame = 2 * frameWidth();
        return page->sizeHint() + QSize(frame + style()->pixelMetric(QStyle::PM_ScrollBarExtent), frame);
    }
};

QFormLayout* addScrolledTabPage(QTabWidget* tabs, const QString& identifier) {
    auto* scroll = new ScrolledTab(tabs);
    scroll->setObjectName(identifier);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    scroll->setWidget(page);
    tabs->addTab(scroll, identifier);
    return form;
}

class EmployeePage : public NameKindPage {
public:
    using NameKindPage::NameKindPage;

    QString layoutName() const override { return QStringLiteral("EmployeeEdit"); }
    QString newTitle() const override { return tr("New Employee"); }
    QStringList syncedFieldNames(bool) const override { return {"addressBlob"}; }

    void build(QTabWidget* tabs, QFormLayout* addressForm) override {
        TFEmployee* e = employee();
        e->initPayrollData(m_window.controller()->connection());
        QWidget* page = addressForm->parentWidget();
        m_initials = AddLineField(page, addressForm, tr("Initials"), "initials");
        m_initials->setMaxLength(listlimits::kNameInitials);
        m_proposedInitials = new ProposedText(m_initials);
        m_ssn = AddLineField(page, addressForm, tr("SS No."), "SSNumber");
        if (const Name* n = record())
            m_openedSSN = n->taxID;
        QFormLayout* payroll = addScrolledTabPage(tabs, QStringLiteral("Payroll Info"));
        QWidget* payPage = payroll->parentWidget();
        m_hire = AddDateField(payPage, payroll, tr("Hire Date"), "hireDate");
        m_release = AddDateField(payPage, payroll, tr("Release Date"), "releaseDate");
        // Most employees are never released: an empty release date is no date, not today.
        m_release->setEmptyAllowed(true);
        m_settings = std::make_unique<PayrollSettingsView>(&m_window, payroll, e->payrollData(),
                                                           [this] { m_window.kindEdited(); });
        // The pay-item grids stand in the tab itself, over the edit copy's payroll record.
        m_storedPayroll = e->payrollData();
        m_payItems = std::make_unique<PayItemsFormView>(
            &m_window, payPage, e->payrollData(), [this] { m_window.kindEdited(); },
            [this] { return m_window.allowClose(); });
        connectFields(page);
    }

    bool finishEditing() override {
        if (m_payItems && !m_payItems->finishEditing())
            return false;
        m_window.kindEdited();
        prepareStates();
        warnMissingSSN();
        return true;
    }

    void windowClosing() override {
        m_payItems.reset();
        m_settings.reset();
    }

    // The pay items and the payroll dates are in the payroll record, not the name's; the blank rows a
    // Tab opens are not stored, so they change nothing.
    bool hasOwnChanges() const override {
        const TFEmployee* e = employee();
        if (!e || !m_storedPayroll)
            return false;
        TFPEmpType now = e->payrollData();
        DropBlankPayItemRows(now);
        return now != *m_storedPayroll;
    }

    void load() override {
        const TFEmployee* e = employee();
        const Name* n = record();
        if (!e || !n)
            return;
        SetFieldText(m_initials, n->initials);
        if (m_initialsFromTypedName && m_proposedInitials) {
            m_proposedInitials->propose();
            m_initialsFromTypedName = false;
        }
        SetFieldText(m_ssn, n->taxID);
        ShowDate(m_hire, e->hireDate());
        ShowDate(m_release, e->releaseDate());
        if (m_settings)
            m_settings->load();
        if (m_payItems)
            m_payItems->reload();
    }

    // The name typed in a form split into its parts; typed initials leave the address block empty.
    void prepareTypedName(const QString& text) override {
        Name* n = record();
        if (!n)
            return;
        const TFEmployee::Parts p = TFEmployee::splitName(text, false);
        n->first = p.first;
        n->mi = p.middle;
        n->last = p.last;
        n->name = JoinPersonName(p.first, p.middle, p.last);
        if (n->name.isEmpty())
            n->name = text;
        n->initials = UniqueInitials(InitialsOf(p.first, p.middle, p.last), EmployeeInitials(-1));
        m_initialsFromTypedName = true;
        if (InitialsOf(p.first, p.middle, p.last) != p.first + p.middle + p.last)
            n->addr[0] = text;
    }

private:
    TFEmployee* employee() const { return dynamic_cast<TFEmployee*>(m_window.entry()); }
    Name* record() const { return m_window.entry() ? m_window.entry()->name_() : nullptr; }

    void connectFields(QWidget* page) {
        QObject::connect(m_initials, &QLineEdit::textEdited, page, [this](const QString& text) {
            record()->initials = text;
            m_window.kindEdited();
        });
        QObject::connect(m_initials, &QLineEdit::editingFinished, page, [this] { warnTakenInitials(); });
        // The initials follow the name's parts, kept unique among the employees.
        for (const char* part : {"firstName", "middleInitial", "lastName"})
            if (auto* field = m_window.findChild<QLineEdit*>(QLatin1String(part)))
                QObject::connect(field, &QLineEdit::editingFinished, page, [this] { recomposeInitials(); });
        QObject::connect(m_ssn, &QLineEdit::textEdited, page, [this](const QString& text) {
            record()->taxID = text;
            m_window.kindEdited();
        });
        auto date = [this, page](TFDateField* field, void (TFEmployee::*set)(DateType)) {
            QObject::connect(field, &QLineEdit::editingFinished, page, [this, field, set] {
                (employee()->*set)(DateOfField(field));
                datesEdited();
            });
        };
        date(m_hire, &TFEmployee::setHireDate);
        date(m_release, &TFEmployee::setReleaseDate);
    }

    void recomposeInitials() {
        Name* n = record();
        const QString initials = InitialsOf(n->first, n->mi, n->last);
        if (initials.isEmpty())
            return;
        employee()->setUniqueInitialsUsingSet(EmployeeInitials(employee()->itemID()));
        SetFieldText(m_initials, n->initials);
        m_proposedInitials->propose();
        m_window.kindEdited();
    }

    // Initials another employee has: said at once, and the field keeps the keyboard.
    void warnTakenInitials() {
        const int16_t other = employee()->employeeWithInitials(m_initials->text());
        if (other <= 0 || m_warning)
            return;
        const Name* o = dynamic_cast<const Name*>(employee()->getEdList()->GetElement(other));
        m_warning = true;
        WarnMsg(
            GetIndNSString(kWarningGroup, kInitialsTaken).arg(m_initials->text(), o ? o->name : QString()),
            &m_window);
        m_warning = false;
        m_initials->setFocus();
        m_initials->selectAll();
    }

    // The employee's states get their payroll items before the record names them; a state without any
    // law in the tax table is said, since no paycheck will carry its taxes.
    void prepareStates() {
        const auto& prepare = GetEmpSettingsServices().prepareStates;
        TFEmployee* e = employee();
        const Name* n = record();
        if (!prepare || !e || !n)
            return;
        const QString said = prepare(e->payrollData(), n->name.isEmpty() ? tr("This employee") : n->name);
        if (m_settings)
            m_settings->load();
        if (!said.isEmpty())
            WarnMsg(said, &m_window);
    }

    // A new employee saved without the number, or one whose number was taken away: saved all the same
    // (the number may not be at hand yet), but paychecks and W-2s need it.
    void warnMissingSSN() {
        const Name* n = record();
        if (!n || !n->taxID.trimmed().isEmpty())
            return;
        if (!m_window.controller()->isNew() && m_openedSSN.trimmed().isEmpty())
            return;
        WarnMsg(tr("%1 has no social security number. The employee is saved; enter the number in SS No. "
                   "before the W-2s are filed.")
                    .arg(n->name.isEmpty() ? tr("This employee") : n->name),
                &m_window);
    }

    void datesEdited() {
        m_window.kindEdited();
        load();
    }

    QLineEdit* m_initials = nullptr;
    ProposedText* m_proposedInitials = nullptr; // owned by the field
    bool m_initialsFromTypedName = false;
    QLineEdit* m_ssn = nullptr;
    TFDateField* m_hire = nullptr;
    TFDateField* m_release = nullptr;
    std::unique_ptr<PayrollSettingsView> m_settings;
    std::unique_ptr<PayItemsFormView> m_payItems;
    std::optional<TFPEmpType> m_storedPayroll;
    bool m_warning = false;
    QString m_openedSSN;
};

class PayeePage : public NameKindPage {
public:
    using NameKindPage::NameKindPage;

    QString layoutName() const override { return QStringLiteral("PayeeEdit"); }
    QString newTitle() const override { return tr("New Payee"); }
    QStringList syncedFieldNames(bool) const override { return {"addressBlob", "companyName"}; }

    void build(QTabWidget*, QFormLayout* addressForm) override {
        QWidget* page = addressForm->parentWidget();
        m_originalType = record() ? record()->type : int16_t(3);
        auto* change = new QPushButton(tr("Change Type…"), page);
        change->setObjectName(QStringLiteral("changeType"));
        // A new name or one being set up from a form keeps its kind.
        change->setVisible(!m_window.controller()->isNew() && !m_window.controller()->isModal());
        auto* row = new QHBoxLayout;
        row->addWidget(change);
        row->addStretch();
        addressForm->addRow(QString(), row);
        QObject::connect(change, &QPushButton::clicked, page, [this] { changeType(); });
    }

    void load() override {}

    // A changed kind keeps the window changed whatever the other fields do.
    bool hasOwnChanges() const override { return record() && record()->type != m_originalType; }

private:
    TFPayee* payee() const { return dynamic_cast<TFPayee*>(m_window.entry()); }
    Name* record() const { return m_window.entry() ? m_window.entry()->name_() : nullptr; }

    void changeType() {
        // Asked as a window of its own: a sheet would be a child of this window, which may go first.
        const int16_t chosen = NameAskForName(nullptr, 4, record()->type, false);
        if (chosen < 0)
            return;
        payee()->setNameType(chosen);
        m_window.kindEdited();
    }

    int16_t m_originalType = 3;
};

} // namespace

std::unique_ptr<NameKindPage> MakeEmployeePage(NameEditWindow& window) {
    return std::make_unique<EmployeePage>(window);
}

std::unique_ptr<NameKindPage> MakePayeePage(NameEditWindow& window) {
    return std::make_unique<PayeePage>(window);
}

} // namespace entries
