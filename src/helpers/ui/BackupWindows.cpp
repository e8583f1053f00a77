#include "helpers/ui/BackupWindows.h"

#include "core/base/Keychain.h"
#include "helpers/BackupAlerts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCollator>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace helpers {

namespace {

QString text(const char* key) {
    return BackupString(key);
}

QLabel* wrappedLabel(const QString& words, QWidget* parent) {
    auto* label = new QLabel(words, parent);
    label->setWordWrap(true);
    return label;
}

QLineEdit* passwordEdit(const char* name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setEchoMode(QLineEdit::Password);
    edit->setMinimumWidth(240);
    return edit;
}

QPushButton* button(const char* name, const char* key, QWidget* parent) {
    auto* b = new QPushButton(text(key), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QProgressBar* spinner(QWidget* parent) {
    auto* bar = new QProgressBar(parent);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(40, 12);
    return bar;
}

} // namespace

int RunBackupAlert(int code, QWidget* parent) {
    const BackupAlert alert = AlertForCode(code);
    QMessageBox box(parent);
    box.setObjectName(QStringLiteral("backupAlert"));
    box.setWindowTitle(QStringLiteral("TFMobileMeBackup"));
    box.setIcon(alert.critical ? QMessageBox::Critical : QMessageBox::Warning);
    if (alert.titleKey)
        box.setText(text(alert.titleKey));
    if (alert.explanationKey && !text(alert.explanationKey).isEmpty())
        box.setInformativeText(text(alert.explanationKey));
    QPushButton* ok = box.addButton(text("Button_OK"), QMessageBox::AcceptRole);
    ok->setObjectName(QStringLiteral("Button_OK"));
    QPushButton* second = nullptr;
    QPushButton* third = nullptr;
    if (alert.secondButtonKey) {
        second = box.addButton(text(alert.secondButtonKey), QMessageBox::ActionRole);
        second->setObjectName(QString::fromLatin1(alert.secondButtonKey));
    }
    if (alert.thirdButtonKey) {
        third = box.addButton(text(alert.thirdButtonKey), QMessageBox::ActionRole);
        third->setObjectName(QString::fromLatin1(alert.thirdButtonKey));
    }
    box.setDefaultButton(ok);
    if (parent)
        box.setWindowModality(Qt::WindowModal);
    box.exec();
    if (box.clickedButton() && box.clickedButton() == second)
        return 1;
    if (box.clickedButton() && box.clickedButton() == third)
        return 2;
    return 0;
}

// ---- Start windows

TFUStartWinController::TFUStartWinController(bool windowB, const QString& fileName, bool canRemember,
                                             AlertRunner alerts, QWidget* parent)
    : QDialog(parent), m_isStartA(!windowB), m_alerts(std::move(alerts)) {
    setObjectName(windowB ? QStringLiteral("TFUStartB") : QStringLiteral("TFUStartA"));
    setWindowTitle(text("Window_Start_Title"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(wrappedLabel(text(windowB ? "StartB_Message" : "StartA_Message").arg(fileName), this));
    auto* rows = new QButtonGroup(this);
    if (windowB) {
        rememberedRow = new QRadioButton(text("Radio_UseRemembered"), this);
        rememberedRow->setObjectName(QStringLiteral("radioRemembered"));
        newRow = new QRadioButton(text("Radio_NewPassPhrase"), this);
        newRow->setObjectName(QStringLiteral("radioNew"));
        rows->addButton(rememberedRow, 0);
        rows->addButton(newRow, 1);
        rememberedRow->setChecked(true);
        layout->addWidget(rememberedRow);
        layout->addWidget(newRow);
        connect(rows, &QButtonGroup::idClicked, this, [this] { rbSelect(); });
    }
    auto* form = new QFormLayout;
    passwordEditText = passwordEdit("passwordEditText", this);
    confirmEditText = passwordEdit("confirmEditText", this);
    form->addRow(text("Label_PassPhrase"), passwordEditText);
    form->addRow(text("Label_Confirm"), confirmEditText);
    layout->addLayout(form);
    rememberCheckBox = new QCheckBox(text("Check_Remember"), this);
    rememberCheckBox->setObjectName(QStringLiteral("rememberCheckBox"));
    rememberCheckBox->setChecked(canRemember);
    layout->addWidget(rememberCheckBox);
    if (!canRemember) {
        rememberCheckBox->setEnabled(false);
        auto* why = wrappedLabel(KeychainController::cannotRememberPasswordText(), this);
        why->setObjectName(QStringLiteral("cannotRememberText"));
        layout->addWidget(why);
    }
    m_canRemember = canRemember;
    auto* buttons = new QDialogButtonBox(this);
    cancelButton = button("cancelButton", "Button_Cancel", this);
    okButton = button("okButton", "Button_OK", this);
    okButton->setDefault(true);
    buttons->addButton(cancelButton, QDialogButtonBox::RejectRole);
    buttons->addButton(okButton, QDialogButtonBox::AcceptRole);
    layout->addWidget(buttons);
    connect(okButton, &QPushButton::clicked, this, [this] { backup(); });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(passwordEditText, &QLineEdit::textChanged, this, [this] { enableOKButton(); });
    connect(confirmEditText, &QLineEdit::textChanged, this, [this] { enableOKButton(); });
    if (windowB) {
        passwordEditText->setEnabled(false);
        confirmEditText->setEnabled(false);
        rememberCheckBox->setEnabled(false);
    }
    enableOKButton();
}

TFUStartWinController::~TFUStartWinController() {
    emptyFields();
}

int TFUStartWinController::passwordType() const {
    if (!m_isStartA) {
        if (rememberedRow->isChecked())
            return kUseRemembered;
        return rememberCheckBox->isChecked() ? kNewReplacesRemembered : kNewForgetsRemembered;
    }
    return rememberCheckBox->isChecked() ? kNewRemembered : kNewNotRemembered;
}

bool TFUStartWinController::validatePassword() const {
    if (!m_isStartA && rememberedRow->isChecked())
        return true;
    return IsEnteredPasswordValid(passwordEditText->text(), confirmEditText->text());
}

SecretBytes TFUStartWinController::password() const {
    return SecretBytes(passwordEditText->text());
}

void TFUStartWinController::enableOKButton() {
    if (!m_isStartA && rememberedRow->isChecked())
        okButton->setEnabled(true);
    else
        okButton->setEnabled(ShouldEnablePasswordConfirm(passwordEditText->text(), confirmEditText->text()));
}

void TFUStartWinController::rbSelect() {
    const bool enable = newRow && newRow->isChecked();
    if (passwordEditText->isEnabled() != enable) {
        passwordEditText->setEnabled(enable);
        confirmEditText->setEnabled(enable);
        rememberCheckBox->setEnabled(enable && m_canRemember);
        if (enable)
            passwordEditText->setFocus();
        else if (QWidget* focus = focusWidget())
            focus->clearFocus();
    }
    emptyFields();
    enableOKButton();
}

void TFUStartWinController::backup() {
    if (validatePassword()) {
        accept();
        return;
    }
    if (m_alerts)
        m_alerts(-14, this);
    emptyFields();
    passwordEditText->setFocus();
    enableOKButton();
}

void TFUStartWinController::emptyFields() {
    // The fields' texts are wiped, not only dropped.
    for (QLineEdit* edit : {passwordEditText, confirmEditText}) {
        if (!edit)
            continue;
        QString old = edit->text();
        edit->clear();
        WipeText(old);
    }
}

// ---- Progress windows

TFUProgressWindow::TFUProgressWindow(const char* objectName, const QString& title, const QStringList& rows,
                                     QWidget* parent)
    : QDialog(parent) {
    setObjectName(QString::fromLatin1(objectName));
    setWindowTitle(QStringLiteral("TFMobileMeBackup"));
    auto* layout = new QVBoxLayout(this);
    auto* titleText = new QLabel(title, this);
    titleText->setObjectName(QStringLiteral("titleText"));
    QFont bold = titleText->font();
    bold.setBold(true);
    titleText->setFont(bold);
    layout->addWidget(titleText);
    const QIcon check = style()->standardIcon(QStyle::SP_DialogApplyButton);
    for (int i = 0; i < rows.size(); ++i) {
        auto* line = new QHBoxLayout;
        Row row{new QLabel(this), spinner(this), new QLabel(rows[i], this)};
        row.done->setPixmap(check.pixmap(16, 16));
        row.done->setFixedSize(40, 16);
        row.done->setObjectName(QStringLiteral("Step%1DoneImage").arg(i + 1));
        row.spinner->setObjectName(QStringLiteral("Step%1Spinner").arg(i + 1));
        row.text->setObjectName(QStringLiteral("Step%1Text").arg(i + 1));
        row.done->hide();
        row.spinner->hide();
        // Keeps each row's place whether its mark or its spinner shows.
        auto* mark = new QWidget(this);
        mark->setFixedSize(40, 16);
        auto* stack = new QHBoxLayout(mark);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->addWidget(row.done);
        stack->addWidget(row.spinner);
        line->addWidget(mark);
        line->addWidget(row.text, 1);
        layout->addLayout(line);
        m_rows.push_back(row);
    }
    auto* bottom = new QHBoxLayout;
    m_cancelingSpinner = spinner(this);
    m_cancelingSpinner->setObjectName(QStringLiteral("cancelingSpinner"));
    m_cancelingText = new QLabel(text("Canceling"), this);
    m_cancelingText->setObjectName(QStringLiteral("cancelingText"));
    m_cancelingSpinner->hide();
    m_cancelingText->hide();
    cancelButton = button("cancelButton", "Button_Cancel", this);
    bottom->addWidget(m_cancelingSpinner);
    bottom->addWidget(m_cancelingText);
    bottom->addStretch();
    bottom->addWidget(cancelButton);
    layout->addLayout(bottom);
    setMinimumWidth(420);
    connect(cancelButton, &QPushButton::clicked, this, [this] {
        m_cancelingSpinner->show();
        m_cancelingText->show();
        if (onCancel)
            onCancel();
    });
}

void TFUProgressWindow::reject() {
    if (cancelButton->isEnabled())
        cancelButton->click();
}

void TFUProgressWindow::startStepWithInt(int n) {
    const int count = int(m_rows.size());
    if (n < 1 || n > count + 1)
        return;
    if (n > 1) {
        m_rows[n - 2].spinner->hide();
        m_rows[n - 2].done->show();
    }
    if (n <= count && !m_rows[n - 1].text->text().isEmpty())
        m_rows[n - 1].spinner->show();
    m_current = n;
}

bool TFUProgressWindow::rowDone(int n) const {
    return n >= 1 && n <= int(m_rows.size()) && !m_rows[n - 1].done->isHidden();
}

void TFUProgressWindow::disableCancel() {
    cancelButton->setEnabled(false);
}

// ---- Restore chooser

TFURestoreChooserController::TFURestoreChooserController(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFURestoreChooser"));
    setWindowTitle(text("Chooser_Title"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(wrappedLabel(text("Chooser_Message"), this));
    tableView = new QTreeWidget(this);
    tableView->setObjectName(QStringLiteral("tableView"));
    tableView->setColumnCount(2);
    tableView->setHeaderLabels({text("Chooser_Name"), text("Chooser_Date")});
    tableView->setRootIsDecorated(false);
    tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    tableView->header()->setSectionsClickable(true);
    tableView->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    tableView->header()->resizeSection(1, 180);
    tableView->header()->setStretchLastSection(false);
    tableView->setMinimumSize(440, 200);
    layout->addWidget(tableView);
    auto* status = new QHBoxLayout;
    gearView = spinner(this);
    gearView->setObjectName(QStringLiteral("gearView"));
    statusMessage = new QLabel(text("Restore: Step 1 Status"), this);
    statusMessage->setObjectName(QStringLiteral("statusMessage"));
    status->addWidget(gearView);
    status->addWidget(statusMessage, 1);
    layout->addLayout(status);
    auto* buttons = new QDialogButtonBox(this);
    cancelButton = button("cancelButton", "Button_Cancel", this);
    restoreButton = button("restoreButton", "Button_Restore", this);
    restoreButton->setEnabled(false);
    restoreButton->setDefault(true);
    buttons->addButton(cancelButton, QDialogButtonBox::RejectRole);
    buttons->addButton(restoreButton, QDialogButtonBox::AcceptRole);
    layout->addWidget(buttons);
    connect(restoreButton, &QPushButton::clicked, this, [this] { restore(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { reject(); });
    connect(tableView->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { tableViewDidClickTableColumn(column); });
    connect(tableView, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (restoreButton->isEnabled())
            restoreButton->click();
    });
}

void TFURestoreChooserController::advanceStep(int step) {
    if (step == 2)
        statusMessage->setText(text("Restore: Step 2 Status"));
    if (step == 4) {
        gearView->hide();
        statusMessage->hide();
    }
}

void TFURestoreChooserController::gotAnError() {
    gearView->hide();
    statusMessage->hide();
}

void TFURestoreChooserController::setFileList(const std::vector<OnlineBackupEntry>& list) {
    m_fileList = list;
    reload(-1);
    restoreButton->setEnabled(!m_fileList.empty());
}

void TFURestoreChooserController::reload(int selectedIndex) {
    tableView->clear();
    for (const OnlineBackupEntry& entry : m_fileList) {
        auto* item = new QTreeWidgetItem(tableView);
        item->setText(0, entry.name);
        item->setText(1,
                      QLocale().toString(entry.date.toLocalTime(), QStringLiteral("MMM dd, yyyy  HH:mm:ss")));
    }
    if (selectedIndex >= 0)
        tableView->setCurrentItem(tableView->topLevelItem(selectedIndex));
}

void TFURestoreChooserController::tableViewDidClickTableColumn(int column) {
    if (m_fileList.size() < 2 || column < 0 || column > 1)
        return;
    if (m_sortedColumn < 0) {
        m_sortedColumn = column;
        m_sortOrder[column] = -1;
    } else if (m_sortedColumn == column) {
        m_sortOrder[column] = m_sortOrder[column] == -1 ? 1 : -1;
    } else {
        m_sortedColumn = column;
        if (m_sortOrder[column] == 0)
            m_sortOrder[column] = -1;
    }
    QTreeWidgetItem* current = tableView->currentItem();
    const int selected = current && current->isSelected() ? tableView->indexOfTopLevelItem(current) : -1;
    const OnlineBackupEntry* chosen = selected >= 0 ? &m_fileList[size_t(selected)] : nullptr;
    const OnlineBackupEntry keep = chosen ? *chosen : OnlineBackupEntry{};
    const bool ascending = m_sortOrder[column] == -1;
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(m_fileList.begin(), m_fileList.end(),
                     [&](const OnlineBackupEntry& a, const OnlineBackupEntry& b) {
                         const int c = column == 0 ? collator.compare(a.name, b.name)
                                                   : (a.date < b.date   ? -1
                                                      : b.date < a.date ? 1
                                                                        : 0);
                         return ascending ? c < 0 : c > 0;
                     });
    int again = -1;
    if (chosen)
        for (size_t i = 0; i < m_fileList.size(); ++i)
            if (m_fileList[i].name == keep.name && m_fileList[i].date == keep.date)
                again = int(i);
    reload(again);
    if (again < 0)
        tableView->clearSelection();
}

void TFURestoreChooserController::restore() {
    QTreeWidgetItem* item = tableView->currentItem();
    if (!item || !item->isSelected()) {
        if (tableView->topLevelItemCount() == 0)
            return;
        item = tableView->topLevelItem(0);
        tableView->setCurrentItem(item);
    }
    if (onRestore)
        onRestore(item->text(0));
}

void TFURestoreChooserController::reject() {
    if (onCancel)
        onCancel();
    done(kRC_Cancel);
}

void TFURestoreChooserController::finishWithDestination(const QString& destination) {
    m_destination = destination;
    hide();
    done(kRC_Restore);
}

// ---- Restore pass-phrase sheets

TFURestorePasswordController::TFURestorePasswordController(Kind kind, AlertRunner alerts, QWidget* parent)
    : QDialog(parent), m_alerts(std::move(alerts)) {
    const char* name = kind == Kind::Chooser        ? "TFURestorePassword"
                       : kind == Kind::BadPasswordA ? "TFURestoreBadPasswordA"
                                                    : "TFURestoreBadPasswordB";
    const char* message = kind == Kind::Chooser        ? "RestorePassword_Message"
                          : kind == Kind::BadPasswordA ? "BadPasswordA_Message"
                                                       : "BadPasswordB_Message";
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(text("Chooser_Title"));
    setWindowModality(Qt::WindowModal);
    auto* layout = new QHBoxLayout(this);
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("iconView"));
    icon->setPixmap(style()
                        ->standardIcon(kind == Kind::Chooser ? QStyle::SP_MessageBoxQuestion
                                                             : QStyle::SP_MessageBoxWarning)
                        .pixmap(48, 48));
    icon->setAlignment(Qt::AlignTop);
    layout->addWidget(icon);
    auto* column = new QVBoxLayout;
    column->addWidget(wrappedLabel(text(message), this));
    passwordField = passwordEdit("password", this);
    column->addWidget(passwordField);
    auto* buttons = new QDialogButtonBox(this);
    cancelButton = button("cancelButton", "Button_Cancel", this);
    okButton = button(kind == Kind::Chooser ? "okButton" : "restoreButton",
                      kind == Kind::Chooser ? "Button_OK" : "Button_Restore", this);
    okButton->setDefault(true);
    okButton->setEnabled(false);
    buttons->addButton(cancelButton, QDialogButtonBox::RejectRole);
    buttons->addButton(okButton, QDialogButtonBox::AcceptRole);
    column->addWidget(buttons);
    layout->addLayout(column);
    setMinimumWidth(400);
    connect(passwordField, &QLineEdit::textChanged, this,
            [this] { okButton->setEnabled(ShouldEnablePasswordConfirm(passwordField->text())); });
    connect(okButton, &QPushButton::clicked, this, [this] { doRestore(); });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    QTimer::singleShot(0, passwordField, [field = passwordField] { field->setFocus(); });
}

TFURestorePasswordController::~TFURestorePasswordController() {
    QString old = passwordField->text();
    passwordField->clear();
    WipeText(old);
}

SecretBytes TFURestorePasswordController::password() const {
    return SecretBytes(passwordField->text());
}

void TFURestorePasswordController::doRestore() {
    if (IsEnteredPasswordValid(passwordField->text())) {
        accept();
        return;
    }
    QString old = passwordField->text();
    passwordField->clear();
    WipeText(old);
    passwordField->setFocus();
    if (m_alerts)
        m_alerts(-30, nullptr);
}

} // namespace helpers
