#include "app/ui/AboutBox.h"

#include "app/FirstRunFolders.h"
#include "core/AppServices.h"
#include "core/TextSubst.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QString componentsFile() {
    return QDir(ShippedFilesFolder()).filePath(QStringLiteral("Third Party Components.pdf"));
}

} // namespace

QString TFBundleName() {
    return QStringLiteral("Tallyfold");
}

AboutBox& AboutBox::sharedInstance() {
    static QPointer<AboutBox> box;
    if (!box)
        box = new AboutBox;
    return *box;
}

AboutBox::AboutBox() : QWidget(nullptr, Qt::Dialog) {
    setObjectName(QStringLiteral("AboutBox"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("About %1").arg(TFBundleName()));
    auto* layout = new QVBoxLayout(this);
    m_title = new QLabel(TFBundleName());
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setAlignment(Qt::AlignCenter);
    QFont font = m_title->font();
    font.setPointSizeF(font.pointSizeF() * 2);
    font.setBold(true);
    m_title->setFont(font);
    m_version = new QLabel(QStringLiteral("Version  %1").arg(Util::GetApplicationVersionString()));
    m_version->setObjectName(QStringLiteral("version"));
    m_version->setAlignment(Qt::AlignCenter);
    m_version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* blurb = new QLabel(AppServices::localizedString(QStringLiteral("AboutBlurb")));
    blurb->setAlignment(Qt::AlignCenter);
    blurb->setWordWrap(true);
    m_components = new QPushButton(QStringLiteral("Third-Party Components"));
    m_components->setObjectName(QStringLiteral("thirdPartyComponents"));
    m_components->setEnabled(QFile::exists(componentsFile()));
    connect(m_components, &QPushButton::clicked, this, [] { showThirdPartyComponents(); });
    layout->addWidget(m_title);
    layout->addWidget(m_version);
    layout->addWidget(blurb);
    layout->addWidget(m_components, 0, Qt::AlignCenter);
    setFixedWidth(360);
}

void AboutBox::showPanel() {
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    raise();
    activateWindow();
}

bool AboutBox::showThirdPartyComponents() {
    const QString file = componentsFile();
    if (!QFile::exists(file))
        return false;
    // A file inside the program's resources is handed out as a copy in the temporary folder.
    QString path = file;
    if (file.startsWith(QLatin1Char(':'))) {
        path = QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
                   .filePath(QStringLiteral("Third Party Components.pdf"));
        QFile::remove(path);
        if (!QFile::copy(file, path))
            return false;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
