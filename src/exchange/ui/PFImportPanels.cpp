#include "exchange/ui/PFImportPanels.h"

#include "app/document/CompanyOpenClose.h"
#include "app/ui/SavePanel.h"
#include "core/base/AppServices.h"
#include "core/base/CarbonResourceMgr.h"
#include "exchange/PersonalFinanceCommand.h"
#include "forms/FODataBinder.h"
#include "forms/FormMgr.h"
#include "forms/FormTypes.h"
#include "forms/FormWin.h"
#include "lists/engine/EdListSelect.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>

#include <map>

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
    // The list's several-entries window over the import's own accounts: the shared accounts list does not
    // hold them until the import commits.
    std::vector<int16_t> rows;
    std::map<int16_t, QString> names;
    for (const auto& [rec, name] : assets) {
        rows.push_back(rec);
        names[rec] = name;
    }
    EdListSelect data = EdListSelectMakeRows(
        std::move(rows), [&names](int16_t rec) { return names[rec]; }, GetIndNSString(8640, 40),
        GetIndNSString(8640, 41));
    if (!EdListSelectRun(data, QApplication::activeWindow()))
        return {};
    return EdListSelectChosen(data);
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
