#include "convert/ui/AdminPasswordSheet.h"

#include "convert/conversion/LegacyUsers.h"
#include "core/base/CarbonResourceMgr.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace convert {

namespace {

constexpr int16_t kTexts = 6050;

QString text(uint16_t number) {
    return GetIndNSString(kTexts, number);
}

} // namespace

AdminPasswordSheet::AdminPasswordSheet(const QString& fileName, std::function<bool(const QString&)> matches,
                                       QWidget* parent)
    : QDialog(parent), m_matches(std::move(matches)) {
    setObjectName(QStringLiteral("AdminPasswordSheet"));
    setWindowTitle(text(10));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 12);
    layout->setSpacing(10);
    auto* message = new QLabel(text(11).arg(fileName), this);
    message->setObjectName(QStringLiteral("message"));
    message->setWordWrap(true);
    message->setMinimumWidth(400);
    layout->addWidget(message);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setEchoMode(QLineEdit::Password);
    layout->addWidget(m_password);
    m_wrong = new QLabel(text(12), this);
    m_wrong->setObjectName(QStringLiteral("wrongPassword"));
    m_wrong->setWordWrap(true);
    layout->addWidget(m_wrong);
    // The wrong-password line keeps its room while empty, so the sheet does not jump.
    m_wrong->setMinimumHeight(m_wrong->sizeHint().height());
    m_wrong->setText(QString());
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setObjectName(QStringLiteral("ok"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancel"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &AdminPasswordSheet::tryPassword);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(sizeHint());
}

QString AdminPasswordSheet::password() const {
    return result() == QDialog::Accepted ? m_password->text() : QString();
}

void AdminPasswordSheet::tryPassword() {
    if (m_matches && m_matches(m_password->text())) {
        accept();
        return;
    }
    m_wrong->setText(text(12));
    m_password->selectAll();
    m_password->setFocus();
}

void InstallAdminPasswordSheet() {
    adminPasswordPrompt() = [](const AdminPasswordRequest& request,
                               const std::function<bool(const QString&)>& matches) -> std::optional<QString> {
        AdminPasswordSheet sheet(request.fileName, matches, QApplication::activeWindow());
        if (sheet.exec() != QDialog::Accepted)
            return std::nullopt;
        return sheet.password();
    };
}

} // namespace convert
