/*
 * Shows an employee's payroll record in combo boxes, lines and check boxes and writes each
 * accepted change back at once. load fills the controls from m_payroll, and connectFields hooks
 * their signals to small changes that go through apply. apply tries a change on a copy, lets the
 * settings services refuse it, then stores it, reloads the controls and runs the edited callback.
 * m_loading is set while the code itself fills fields or shows an alert, so that signals raised
 * then are not taken for user edits. m_worked keeps the state of work when the record has no place
 * for it.
 */
#include "entries/ui/PayrollSettingsView.h"

#include "core/base/Messages.h"
#include "core/values/AmountText.h"
#include "entries/NameKinds.h"
#include "forms/PickList.h"
#include "lists/kinds/NEdit.h"
#include "records/PayrollDefaults.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include <array>
#include <cstring>

namespace entries {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("PayrollSettingsView", text);
}

constexpr int16_t kStatePicks = 1650;
constexpr int kStateMiscChars = 15;

struct Schedule {
    int16_t periods;
    const char* title;
};
// The record stores the number of pay periods in a year, not the place in this table, so the
// entries can be reordered. A record with 26 selects "Biweekly" through findData.
constexpr std::array<Schedule, 7> kSchedules = {{{52, "Weekly"},
                                                 {26, "Biweekly"},
                                                 {24, "Semimonthly"},
                                                 {12, "Monthly"},
                                                 {4, "Quarterly"},
                                                 {1, "Annually"},
                                                 {365, "Daily"}}};

// The index is the filing status the record stores, so 2 stands for "Married, filing separately".
// Reordering the entries would change what stored records mean.
constexpr std::array<const char*, 4> kStatuses = {"Single", "Married", "Married, filing separately",
                                                  "Head of household"};

void fillStatuses(QComboBox* combo) {
    for (size_t k = 0; k < kStatuses.size(); ++k)
        combo->addItem(tr(kStatuses[k]), int(k));
}

// A withholding code's entry in the state's filing status list: its data past the filing statuses.
constexpr int kFirstCode = 100;

// "None" carries 0, the record's value for no state, and is the sole entry when the pick list does
// not load.
void fillStates(QComboBox* combo) {
    combo->addItem(tr("None"), 0);
    if (std::unique_ptr<PickList> states = PickList::IDLoadResource(kStatePicks))
        for (const PickListItem& item : states->items())
            combo->addItem(item.itemText, int(item.itemID));
}

void showData(QComboBox* combo, int value) {
    const int at = combo->findData(value);
    // A value no entry has (another pay schedule) shows as no choice.
    combo->setCurrentIndex(at);
}

QString moneyText(const BalType& amount) {
    return amount.IsEmpty() ? QString() : Money2NSString(amount, 0);
}

// The typed count; -1 (refused as out of range) when it is not a whole number.
int16_t countOf(const QString& text) {
    // Blank text counts as 0 and " 3 " as 3, while "2.5" and "40000" give -1. The upper bound
    // keeps the cast from wrapping: 40000 would turn into -25536 in an int16_t.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const int n = t.toInt(&ok);
    return ok && n >= -1 && n <= 0x7fff ? int16_t(n) : int16_t(-1);
}

void setBit(TFPEmpType& r, uint32_t mask, bool on) {
    r.taxes = on ? (r.taxes | mask) : (r.taxes & ~mask);
}

// The timesheet status of the `taxes` bits: 1 paid from timesheets, 2 not, 0 not known.
constexpr uint32_t kPaidFromTimesheets = 1;

uint32_t timeCardState(const TFPEmpType& r) {
    return (r.taxes >> kEmpTimeCardShift) & 3u;
}

// The old two bits are cleared first, since or-ing 1 onto a stored 2 would give 3. The other bits
// of `taxes` stay as they are.
void setTimeCardState(TFPEmpType& r, uint32_t state) {
    r.taxes = (r.taxes & ~(3u << kEmpTimeCardShift)) | ((state & 3u) << kEmpTimeCardShift);
}

// setWorkedState passes the same two numbers to statePayItem as plain 8 and 9, so a change here
// has to be made there too.
constexpr int16_t kPayKindDisability = 8, kPayKindUnemployment = 9;

// Without a tax table to ask, a state chosen has both taxes.
bool stateHasTax(int16_t kind, int16_t state) {
    // State 0, "None", has neither tax, whatever the service would say.
    const auto& has = GetEmpSettingsServices().stateHasTax;
    return state > 0 && (!has || has(kind, state));
}

int16_t statePayItem(int16_t kind, int16_t state) {
    const auto& find = GetEmpSettingsServices().statePayItem;
    return find && state > 0 ? find(kind, state) : int16_t(0);
}

} // namespace

PayrollSettingsView::PayrollSettingsView(QWidget* window, QFormLayout* form, TFPEmpType& payroll,
                                         std::function<void()> edited)
    : m_window(window), m_payroll(payroll), m_edited(std::move(edited)) {
    // The form layout must already sit on a widget, or there would be no page to parent the
    // controls to.
    QWidget* page = form->parentWidget();
    m_payPeriod = addCombo(page, form, tr("Pay Schedule"), "payPeriod");
    for (const Schedule& s : kSchedules)
        m_payPeriod->addItem(tr(s.title), int(s.periods));

    auto* columns = new QHBoxLayout;
    auto* federal = new QGroupBox(tr("Federal Withholding"), page);
    federal->setObjectName(QStringLiteral("federalWithholding"));
    auto* federalForm = new QFormLayout(federal);
    m_fedStatus = addCombo(federal, federalForm, tr("Filing Status"), "fedFilingStatus");
    fillStatuses(m_fedStatus);
    m_fedAllowances = addLine(federal, federalForm, tr("Allowances"), "fedAllowances");
    m_fedExtra = addLine(federal, federalForm, tr("Extra Withholding"), "fedExtra");
    columns->addWidget(federal);

    auto* state = new QGroupBox(tr("State"), page);
    state->setObjectName(QStringLiteral("stateWithholding"));
    auto* stateForm = new QFormLayout(state);
    m_stateWorked = addCombo(state, stateForm, tr("State Worked"), "stateWorked");
    fillStates(m_stateWorked);
    m_stateLived = addCombo(state, stateForm, tr("State Lived (Withholding)"), "stateLived");
    fillStates(m_stateLived);
    m_stateForm = stateForm;
    m_stateStatus = addCombo(state, stateForm, tr("Filing Status"), "stateFilingStatus");
    m_stateAllowances = addLine(state, stateForm, tr("Allowances"), "stateAllowances");
    m_stateExtra = addLine(state, stateForm, tr("Extra Withholding"), "stateExtra");
    m_stateMisc = addLine(state, stateForm, tr("Other State Setting"), "stateMisc");
    m_stateMisc->setMaxLength(kStateMiscChars);
    columns->addWidget(state);
    form->addRow(columns);

    auto* subject = new QGridLayout;
    m_subjectFWH = addCheck(page, tr("Federal Withholding"), "subjectFWH");
    m_subjectSSEC = addCheck(page, tr("Social Security"), "subjectSSEC");
    m_subjectMCARE = addCheck(page, tr("Medicare"), "subjectMCARE");
    m_subjectFUTA = addCheck(page, tr("Federal Unemployment"), "subjectFUTA");
    m_subjectSUI = addCheck(page, tr("State Unemployment"), "subjectSUI");
    m_subjectSDI = addCheck(page, tr("State Disability"), "subjectSDI");
    // Three to a row, the federal taxes above the state's.
    int at = 0;
    for (QCheckBox* box :
         {m_subjectFWH, m_subjectSSEC, m_subjectMCARE, m_subjectFUTA, m_subjectSUI, m_subjectSDI}) {
        subject->addWidget(box, at / 3, at % 3);
        ++at;
    }
    form->addRow(tr("Subject To"), subject);
    // Above the earnings: the hours of a paycheck come from the employee's timesheets.
    m_timesheets = addCheck(page, tr("Paid from timesheets"), "timeCardEmployee");
    auto* timesheetRow = new QHBoxLayout;
    timesheetRow->addWidget(m_timesheets);
    timesheetRow->addStretch();
    // A row of its own, so that it does not read as one more tax the employee is subject to.
    form->addRow(tr("Hours"), timesheetRow);
    connectFields();
    load();
}

QComboBox* PayrollSettingsView::addCombo(QWidget* parent, QFormLayout* form, const QString& label,
                                         const char* name) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    form->addRow(label, combo);
    return combo;
}

QLineEdit* PayrollSettingsView::addLine(QWidget* parent, QFormLayout* form, const QString& label,
                                        const char* name) {
    auto* line = new QLineEdit(parent);
    line->setObjectName(QLatin1String(name));
    form->addRow(label, line);
    return line;
}

QCheckBox* PayrollSettingsView::addCheck(QWidget* parent, const QString& label, const char* name) {
    auto* box = new QCheckBox(label, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

// apply runs this after every outcome, so typed text gives way to what the record holds: "03"
// typed as an allowance comes back as "3".
void PayrollSettingsView::load() {
    m_loading = true;
    const TFPEmpType& r = m_payroll;
    showData(m_payPeriod, r.payPeriod);
    showData(m_fedStatus, r.fedFilingStatus);
    m_fedAllowances->setText(QString::number(r.fedAllowances));
    m_fedExtra->setText(moneyText(r.fedExtra));
    // The record holds the state of work just in its two state tax fields. When both are 0,
    // m_worked keeps its last value, so clearing both boxes for state 5 still shows state 5, and
    // ticking one again can restore it.
    if (r.stateSUI != 0 || r.stateSDI != 0)
        m_worked = r.stateSUI != 0 ? r.stateSUI : r.stateSDI;
    showData(m_stateWorked, m_worked);
    showData(m_stateLived, r.stateSWH);
    showStateInputs();
    m_stateAllowances->setText(QString::number(r.stateAllowances));
    m_stateExtra->setText(moneyText(r.stateExtra));
    // strnlen stops at the array's end, as a full stateMisc may have no terminator.
    m_stateMisc->setText(QString::fromLatin1(r.stateMisc, int(strnlen(r.stateMisc, sizeof r.stateMisc))));
    m_subjectFWH->setChecked(r.taxes & kEmpTaxFed);
    m_subjectSSEC->setChecked(r.taxes & kEmpTaxSSec);
    m_subjectMCARE->setChecked(r.taxes & kEmpTaxMCare);
    m_subjectFUTA->setChecked(r.taxes & kEmpTaxFUTA);
    // These two follow the state fields, not bits of `taxes`, which is why connectFields gives
    // them a handler of their own.
    m_subjectSUI->setChecked(r.stateSUI != 0);
    m_subjectSDI->setChecked(r.stateSDI != 0);
    m_timesheets->setChecked(timeCardState(r) == kPaidFromTimesheets);
    m_loading = false;
}

// Rebuilds the state's rows for the withholding state in the record. The list holds codes if the
// state has them, else the state's own statuses, else the full status list. Refilling a combo box
// does not emit activated, so nothing is written back here.
void PayrollSettingsView::showStateInputs() {
    const TFPEmpType& r = m_payroll;
    const auto& ask = GetEmpSettingsServices().stateInputs;
    const StateWithholdingInputs inputs = ask && r.stateSWH > 0 ? ask(r.stateSWH) : StateWithholdingInputs();
    const QString misc = QString::fromLatin1(r.stateMisc, int(strnlen(r.stateMisc, sizeof r.stateMisc)));
    m_stateStatus->clear();
    const bool codes = inputs.known && !inputs.codes.isEmpty();
    if (codes) {
        // The law reads its code in the state setting: the code is chosen where the status would be.
        for (int k = 0; k < inputs.codes.size(); ++k)
            m_stateStatus->addItem(inputs.codes[k], kFirstCode + k);
        // The stored setting is trimmed and upper-cased before the search, so "b " finds the code
        // "B". No match gives -1, which shows no choice.
        m_stateStatus->setCurrentIndex(int(inputs.codes.indexOf(misc.trimmed().toUpper())));
    } else if (inputs.known && !inputs.statuses.empty()) {
        // These indexes pick straight from kStatuses, so the service must give values from 0 to 3.
        for (const int16_t index : inputs.statuses)
            m_stateStatus->addItem(tr(kStatuses[size_t(index)]), int(index));
        showData(m_stateStatus, r.stateFilingStatus);
    } else {
        fillStatuses(m_stateStatus);
        showData(m_stateStatus, r.stateFilingStatus);
    }
    if (auto* label = qobject_cast<QLabel*>(m_stateForm->labelForField(m_stateStatus)))
        label->setText(codes ? tr("Withholding Code") : tr("Filing Status"));
    // The state setting's row says what the law reads there, and goes when it reads nothing there.
    const bool setting = !inputs.known || !inputs.setting.isEmpty();
    // A state the service does not know keeps both rows, as nothing tells which of them it uses.
    m_stateForm->setRowVisible(m_stateMisc, setting);
    m_stateForm->setRowVisible(m_stateAllowances, !inputs.known || inputs.allowances);
    if (auto* label = qobject_cast<QLabel*>(m_stateForm->labelForField(m_stateMisc)))
        label->setText(inputs.known ? inputs.setting : tr("Other State Setting"));
}

// Tries `change` on a copy of the record, so a refusal leaves m_payroll untouched. Without a
// `setting` the refusal service is not asked. Returns false only when the change was refused.
bool PayrollSettingsView::apply(std::optional<EmpSetting> setting,
                                const std::function<void(TFPEmpType&)>& change) {
    TFPEmpType next = m_payroll;
    change(next);
    // Leaving a field without changing its value must not mark the record as edited, so the
    // callback is skipped.
    if (next == m_payroll) {
        load();
        return true;
    }
    const auto& refusal = GetEmpSettingsServices().refusal;
    const QString refused = refusal && setting ? refusal(next, *setting) : QString();
    if (!refused.isEmpty()) {
        // The field shows the record as it was; the alert's own focus changes must not ask again.
        load();
        // load has just cleared the flag, so it must be set again here. The alert can take the
        // focus from a line, which raises editingFinished and would start a second apply.
        m_loading = true;
        WarnMsg(refused, m_window.data());
        m_loading = false;
        return false;
    }
    // load reads m_payroll, so the new record has to be stored first; the callback then finds both
    // record and controls up to date.
    m_payroll = next;
    load();
    if (m_edited)
        m_edited();
    return true;
}

// State and pay item of both taxes change in one apply, so the refusal service sees them together.
// For state 5 with unemployment alone, stateSUI becomes 5 while stateSDI and payItemSDI become 0.
void PayrollSettingsView::setWorkedState(int16_t state, bool disability, bool unemployment) {
    apply(EmpSetting::StateWorked, [&](TFPEmpType& r) {
        r.stateSUI = unemployment ? state : int16_t(0);
        r.payItemSUI = unemployment ? statePayItem(9, state) : int16_t(0);
        r.stateSDI = disability ? state : int16_t(0);
        r.payItemSDI = disability ? statePayItem(8, state) : int16_t(0);
    });
}

void PayrollSettingsView::setLivedState(int16_t state) {
    apply(EmpSetting::StateLived, [&](TFPEmpType& r) {
        r.stateSWH = state;
        r.payItemSWH = statePayItem(7, state);
    });
}

// QComboBox::activated comes from the user alone, so those handlers need no m_loading test.
// QCheckBox::toggled also comes from setChecked, and editingFinished from a loss of focus, so
// theirs do.
void PayrollSettingsView::connectFields() {
    connect(m_payPeriod, &QComboBox::activated, this, [this] {
        const auto periods = int16_t(m_payPeriod->currentData().toInt());
        // Checked as the extra withholding is: its limit is a paycheck, and the schedule sets the
        // salary's share of one.
        apply(EmpSetting::FedExtra, [&](TFPEmpType& r) { r.payPeriod = periods; });
    });
    auto status = [this](QComboBox* combo, EmpSetting setting, int16_t TFPEmpType::*field) {
        connect(combo, &QComboBox::activated, this, [this, combo, setting, field] {
            const auto index = int16_t(combo->currentData().toInt());
            apply(setting, [&](TFPEmpType& r) { r.*field = index; });
        });
    };
    status(m_fedStatus, EmpSetting::FedFilingStatus, &TFPEmpType::fedFilingStatus);
    connect(m_stateStatus, &QComboBox::activated, this, [this] {
        const int data = m_stateStatus->currentData().toInt();
        // Data below kFirstCode is a filing status. From 100 on it is a code, so 101 is the
        // state's second code, and its text goes into stateMisc.
        if (data < kFirstCode) {
            apply(EmpSetting::StateFilingStatus, [&](TFPEmpType& r) { r.stateFilingStatus = int16_t(data); });
            return;
        }
        const QByteArray code = m_stateStatus->currentText().toLatin1().left(kStateMiscChars);
        apply(EmpSetting::StateLived, [&](TFPEmpType& r) {
            // Zeroing first removes the tail of a longer old value: "D" copied over "ABC" would
            // otherwise read "DBC".
            std::memset(r.stateMisc, 0, sizeof r.stateMisc);
            std::memcpy(r.stateMisc, code.constData(), size_t(code.size()));
        });
    });
    auto count = [this](QLineEdit* line, EmpSetting setting, int16_t TFPEmpType::*field) {
        connect(line, &QLineEdit::editingFinished, this, [this, line, setting, field] {
            if (m_loading)
                return;
            const int16_t n = countOf(line->text());
            apply(setting, [&](TFPEmpType& r) { r.*field = n; });
        });
    };
    count(m_fedAllowances, EmpSetting::FedAllowances, &TFPEmpType::fedAllowances);
    count(m_stateAllowances, EmpSetting::StateAllowances, &TFPEmpType::stateAllowances);
    auto money = [this](QLineEdit* line, EmpSetting setting, BalType TFPEmpType::*field) {
        connect(line, &QLineEdit::editingFinished, this, [this, line, setting, field] {
            if (m_loading)
                return;
            const QString text = line->text().trimmed();
            const std::optional<BalType> amount =
                text.isEmpty() ? std::optional<BalType>(BalCreate(kBalPositive, 0, 0)) : ParseMoney(text);
            if (!amount) {
                // load puts the stored amount back in the line; `text` is a copy, so the alert
                // still quotes what was typed. The flag is set after load, which clears it.
                load();
                m_loading = true;
                WarnMsg(tr("\"%1\" is not an amount. Type an amount such as 25.00.").arg(text),
                        m_window.data());
                m_loading = false;
                return;
            }
            apply(setting, [&](TFPEmpType& r) { r.*field = *amount; });
        });
    };
    money(m_fedExtra, EmpSetting::FedExtra, &TFPEmpType::fedExtra);
    money(m_stateExtra, EmpSetting::StateExtra, &TFPEmpType::stateExtra);
    connect(m_stateMisc, &QLineEdit::editingFinished, this, [this] {
        if (m_loading)
            return;
        const QByteArray text = m_stateMisc->text().toLatin1().left(kStateMiscChars);
        apply(EmpSetting::StateLived, [&](TFPEmpType& r) {
            std::memset(r.stateMisc, 0, sizeof r.stateMisc);
            std::memcpy(r.stateMisc, text.constData(), size_t(text.size()));
        });
    });
    connect(m_stateWorked, &QComboBox::activated, this, [this] {
        const auto state = int16_t(m_stateWorked->currentData().toInt());
        // Set before the change is applied: if the state has neither tax, the record ends up with
        // 0 in both fields and load shows m_worked instead.
        m_worked = state;
        // A state chosen for a new place of work makes the employee subject to its taxes.
        setWorkedState(state, stateHasTax(kPayKindDisability, state),
                       stateHasTax(kPayKindUnemployment, state));
    });
    connect(m_stateLived, &QComboBox::activated, this,
            [this] { setLivedState(int16_t(m_stateLived->currentData().toInt())); });
    auto subject = [this](QCheckBox* box, uint32_t mask) {
        connect(box, &QCheckBox::toggled, this, [this, mask](bool on) {
            // No setting is passed, so these bits are stored without a refusal check.
            if (!m_loading)
                apply(std::nullopt, [&](TFPEmpType& r) { setBit(r, mask, on); });
        });
    };
    subject(m_subjectFWH, kEmpTaxFed);
    subject(m_subjectSSEC, kEmpTaxSSec);
    subject(m_subjectMCARE, kEmpTaxMCare);
    subject(m_subjectFUTA, kEmpTaxFUTA);
    // Both boxes are read, so toggling one keeps the other tax. With "None" as the state of work,
    // a tick stores 0 and load clears the box again.
    auto stateTax = [this](QCheckBox* box) {
        connect(box, &QCheckBox::toggled, this, [this] {
            if (!m_loading)
                setWorkedState(m_worked, m_subjectSDI->isChecked(), m_subjectSUI->isChecked());
        });
    };
    stateTax(m_subjectSUI);
    stateTax(m_subjectSDI);
    // Cleared, the employee's timesheet status goes back to not known, as the legacy form leaves it.
    connect(m_timesheets, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_loading)
            apply(std::nullopt, [&](TFPEmpType& r) { setTimeCardState(r, on ? kPaidFromTimesheets : 0); });
    });
}

} // namespace entries
