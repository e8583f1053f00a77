/*
 * Edits a private copy of the company's employee template in a dialog and puts it into the
 * preferences only on OK, so Cancel has nothing to undo. On OK, save() first ends editing in the
 * focused field, then swaps the copy in and writes the preferences; a failed write puts the former
 * template back and leaves the dialog open.
 */
#include "entries/ui/EmployeeDefaultsWindow.h"

#include "core/base/Messages.h"
#include "entries/ui/PayrollSettingsView.h"
#include "prefs/PrefGroups.h"
#include "prefs/Prefs.h"
#include "records/PayrollDefaults.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace entries {

namespace {

class EmployeeDefaultsWindow : public QDialog {
public:
    explicit EmployeeDefaultsWindow(QWidget* parent) : QDialog(parent) {
        setObjectName(QStringLiteral("EmployeeDefaults"));
        setWindowTitle(tr("Employee Defaults"));
        setAttribute(Qt::WA_DeleteOnClose);
        if (const Prefs* prefs = PrefGetPref())
            m_defaults = prefs->empTemplate();
        auto* layout = new QVBoxLayout(this);
        auto* page = new QWidget(this);
        auto* form = new QFormLayout(page);
        m_view = std::make_unique<PayrollSettingsView>(this, form, m_defaults, nullptr);
        layout->addWidget(page);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("ok"));
        buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancel"));
        layout->addWidget(buttons);
        connect(buttons, &QDialogButtonBox::accepted, this, [this] { save(); });
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    }
    // The view goes first, before the QDialog base deletes the child widgets it was built on.
    ~EmployeeDefaultsWindow() override { m_view.reset(); }

private:
    void save() {
        Prefs* prefs = PrefGetPref();
        // Without preferences there is nowhere to store the copy, so OK ends as Cancel does.
        if (!prefs) {
            reject();
            return;
        }
        // Fields left by OK (its click takes the keyboard first) are checked before the defaults go.
        if (QWidget* focused = focusWidget())
            focused->clearFocus();
        const TFPEmpType before = prefs->empTemplate();
        prefs->empTemplate() = m_defaults;
        if (!PrefsWriteAll(0)) {
            // Only the preferences go back; m_defaults keeps what was typed for another try.
            prefs->empTemplate() = before;
            WarnMsg(tr("The employee defaults could not be saved. Nothing was changed."), this);
            return;
        }
        accept();
    }

    TFPEmpType m_defaults;
    std::unique_ptr<PayrollSettingsView> m_view;
};

} // namespace

void OpenEmployeeDefaults(QWidget* parent) {
    auto* window = new EmployeeDefaultsWindow(parent ? parent->window() : nullptr);
    // With no parent there is no window to block, so the dialog blocks the whole application.
    window->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    window->open();
}

} // namespace entries
