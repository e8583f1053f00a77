#pragma once

// An employee's payroll settings as fields: the pay schedule, federal and state withholding, the states
// worked and lived in, the taxes the employee is subject to and whether the hours of a paycheck come
// from timesheets, over a payroll record that the owner keeps (the employee window's edit copy, or the
// company's employee defaults). Each change is checked by payroll as it is made; a refused one is said in
// the window and the field shows the record again. The owner keeps this object and lets it go before the
// record.

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLineEdit;
class QWidget;
class TFPEmpType;

namespace entries {

enum class EmpSetting;

class PayrollSettingsView : public QObject {
public:
    // Adds the fields as rows of the form; `edited` runs after each accepted change.
    PayrollSettingsView(QWidget* window, QFormLayout* form, TFPEmpType& payroll,
                        std::function<void()> edited);

    // The record was read again: the fields show it.
    void load();

private:
    QComboBox* addCombo(QWidget* parent, QFormLayout* form, const QString& label, const char* name);
    QLineEdit* addLine(QWidget* parent, QFormLayout* form, const QString& label, const char* name);
    QCheckBox* addCheck(QWidget* parent, const QString& label, const char* name);
    void connectFields();
    // Takes the change into a copy, asks payroll, and keeps it or says why not.
    bool apply(std::optional<EmpSetting> setting, const std::function<void(TFPEmpType&)>& change);
    void setWorkedState(int16_t state, bool disability, bool unemployment);
    void setLivedState(int16_t state);
    // The state's filing status and setting as its withholding law reads them.
    void showStateInputs();

    QPointer<QWidget> m_window;
    TFPEmpType& m_payroll;
    std::function<void()> m_edited;
    QComboBox* m_payPeriod = nullptr;
    QComboBox* m_fedStatus = nullptr;
    QLineEdit* m_fedAllowances = nullptr;
    QLineEdit* m_fedExtra = nullptr;
    QComboBox* m_stateWorked = nullptr;
    QComboBox* m_stateLived = nullptr;
    QFormLayout* m_stateForm = nullptr;
    QComboBox* m_stateStatus = nullptr;
    QLineEdit* m_stateAllowances = nullptr;
    QLineEdit* m_stateExtra = nullptr;
    QLineEdit* m_stateMisc = nullptr;
    QCheckBox* m_subjectFWH = nullptr;
    QCheckBox* m_subjectSSEC = nullptr;
    QCheckBox* m_subjectMCARE = nullptr;
    QCheckBox* m_subjectFUTA = nullptr;
    QCheckBox* m_subjectSUI = nullptr;
    QCheckBox* m_subjectSDI = nullptr;
    QCheckBox* m_timesheets = nullptr;
    int16_t m_worked = 0; // the state worked in, kept while the employee is subject to neither state tax
    bool m_loading = false;
};

} // namespace entries
