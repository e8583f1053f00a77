#include "exchange/ui/PFImportPanels.h"

#include "app/CompanyOpenClose.h"
#include "app/ui/SavePanel.h"
#include "core/AppServices.h"
#include "core/CarbonResourceMgr.h"
#include "exchange/PersonalFinanceCommand.h"
#include "forms/FODataBinder.h"
#include "forms/FormMgr.h"
#include "forms/FormTypes.h"
#include "forms/FormWin.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace exchange {

namespace {

QString loc(const char* key) {
    return AppServices::localizedString(QString::fromLatin1(key));
}

struct PasswordEntry {
    QString password;
};

void maskField(FormWinType* form) {
    FormObj* o = FormWinGetObj(form, kPFPasswordField);
    auto* w = o ? qobject_cast<QWidget*>(o->viewer()) : nullptr;
    if (!w)
        return;
    if (auto* line = qobject_cast<QLineEdit*>(w))
        line->setEchoMode(QLineEdit::Password);
    for (QLineEdit* line : w->findChildren<QLineEdit*>())
        line->setEchoMode(QLineEdit::Password);
}

} // namespace

std::vector<int16_t> PFChooseReceivables(const std::vector<std::pair<int16_t, QString>>& assets) {
    QDialog dialog(QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("pfReceivables"));
    dialog.setWindowTitle(GetIndNSString(8640, 40));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(GetIndNSString(8640, 41), &dialog));
    auto* list = new QListWidget(&dialog);
    for (const auto& [rec, name] : assets) {
        auto* item = new QListWidgetItem(name, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        item->setData(Qt::UserRole, int(rec));
    }
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    std::vector<int16_t> chosen;
    if (dialog.exec() != QDialog::Accepted)
        return chosen;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            chosen.push_back(int16_t(list->item(i)->data(Qt::UserRole).toInt()));
    return chosen;
}

QString PFChooseDataFile() {
    std::unique_ptr<TFSavePanelHelper> helper = TFSavePanelHelper::savePanel(
        loc("PFOpenPanelTitle"), loc("PFOpenPanelMessage"), QString(), 0, QString(), true);
    QFileDialog* panel = helper->panel();
    panel->setProperty("panelId", QStringLiteral("tfPF"));
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    // A package is a folder: it is chosen whole, never browsed.
    panel->setFileMode(QFileDialog::Directory);
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setOption(QFileDialog::ShowDirsOnly, false);
    panel->setNameFilters({QStringLiteral("Personal-finance files (*.ZWPK *.zwpk)"), QStringLiteral("*")});
    return helper->doOnceAndReturnURL();
}

std::optional<QString> PFAskPassword(int promptIndex) {
    PasswordEntry entry;
    const FormDataRef data = FormDataRef::of(&entry);
    FormBuildArgs args;
    args.tag(2).binder(
        FODataBinder::dataBinderWithData(&PasswordEntry::password, QStringLiteral("password"), 29, data));
    FormWinProc proc = [promptIndex](FormWinType* form, int16_t message, FormObj*, int16_t, FormWord,
                                     FormWord, FormWord) -> FormWord {
        switch (message) {
        case kFWRunning:
            FormWinCenterWindow(form);
            FormWinSetObjTitle(form, kPFPasswordPrompt, GetIndNSString(8600, uint16_t(promptIndex)));
            maskField(form);
            return 0;
        case kFMIsDirty:
        case kFMAskSave:
            return 1;
        default:
            return 0;
        }
    };
    int32_t result = 0;
    FormWinCreate(nullptr, kPFPasswordForm, std::move(proc), data, 0, nullptr, 0, 0, &entry, true, &result,
                  std::move(args));
    if (result != kOKButtonID)
        return std::nullopt;
    return entry.password;
}

void InstallPFImportPanels() {
    PFCommandHooks& hooks = pfCommandHooks();
    hooks.chooseFile = PFChooseDataFile;
    hooks.askPassword = PFAskPassword;
    hooks.chooseReceivables = PFChooseReceivables;
    companyShellHooks().newCompanyFromPersonalFinance = [] { CMConv(); };
}

} // namespace exchange
