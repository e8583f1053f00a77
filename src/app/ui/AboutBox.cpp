/*
 * Keeps one About window alive at a time and turns the list of third-party components into a file
 * that a document viewer can open. sharedInstance makes the window, showPanel sizes and presents
 * it, and the button in it leads to the static showThirdPartyComponents. That function picks the
 * list, has it written as a PDF when it is plain text, and hands the resulting local address to
 * the installed openURL service or else to the desktop.
 */
#include "app/ui/AboutBox.h"

#include "app/base/FirstRunFolders.h"
#include "app/document/MenuCommands.h"
#include "core/base/AppServices.h"
#include "core/base/TextSubst.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// A list the installation puts beside the program wins over the one built in.
QString componentsFile() {
    const QString shipped = QDir(ShippedFilesFolder()).filePath(QStringLiteral("Third Party Components.pdf"));
    // The suffix of the answer decides the next step: a ".pdf" is opened as it stands, while the
    // ":/" text lies in the program's own resources, where another program cannot read it, and
    // must first be written out.
    return QFile::exists(shipped) ? shipped : QStringLiteral(":/bundle/ThirdPartyComponents.txt");
}

// The built-in list as a document in the temporary folder, for the program that shows documents.
QString writeComponentsDocument(const QString& source) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(in.readAll());
    // In a folder of this run's own, made afresh and private, not under a name of the shared temporary
    // folder: another run or another user may be writing or holding a file of that name there, or have
    // put a link in its place. It goes when the program ends.
    static QTemporaryDir folder(QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
                                    .filePath(TFBundleName() + QStringLiteral("-XXXXXX")));
    if (!folder.isValid())
        return {};
    const QString path = folder.filePath(QStringLiteral("Third Party Components.pdf"));
    // The name is the same for each call in a run, so a second click replaces the document of the
    // first.
    QFile::remove(path);
    {
        // The inner block ends the writer's life before the size is read below, so the check looks
        // at a finished file.
        QPdfWriter writer(path);
        writer.setTitle(QStringLiteral("Third-Party Components"));
        writer.setCreator(TFBundleName());
        writer.setPageSize(QPageSize(QPageSize::Letter));
        writer.setPageMargins(QMarginsF(18, 18, 18, 18), QPageLayout::Millimeter);
        QTextDocument document;
        QFont font(QStringLiteral("monospace"));
        font.setStyleHint(QFont::Monospace);
        font.setPointSizeF(8.5);
        document.setDefaultFont(font);
        document.setPlainText(text);
        document.print(&writer);
    }
    // A missing file also has size 0, so a failed write and an empty one both give the empty path
    // that the caller takes as failure.
    return QFileInfo(path).size() > 0 ? path : QString();
}

} // namespace

QString TFBundleName() {
    return QStringLiteral("Tallyfold");
}

// The QPointer does not own the window; it turns null when delete-on-close destroys it, and the
// next call then makes a new one. Don't keep the returned reference past a close.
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
    // Decided once, when the window is made; showThirdPartyComponents checks the file again at the
    // click.
    m_components->setEnabled(QFile::exists(componentsFile()));
    connect(m_components, &QPushButton::clicked, this, [] { showThirdPartyComponents(); });
    layout->addWidget(m_title);
    layout->addWidget(m_version);
    layout->addWidget(blurb);
    layout->addWidget(m_components, 0, Qt::AlignCenter);
    setFixedWidth(360);
}

void AboutBox::showPanel() {
    // The size must be settled before centring. On a free area of 1920 by 1040 at 0, 0, a 360 by
    // 200 window goes to 959 - 179 = 780 and 519 - 99 = 420.
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // show() does nothing for a window already open, so raise and activate bring it forward from
    // behind others.
    show();
    raise();
    activateWindow();
}

bool AboutBox::showThirdPartyComponents() {
    const QString file = componentsFile();
    if (!QFile::exists(file))
        return false;
    const QString path = file.endsWith(QLatin1String(".pdf")) ? file : writeComponentsDocument(file);
    if (path.isEmpty())
        return false;
    const QUrl url = QUrl::fromLocalFile(path);
    const auto& open = menuCommandServices().openURL;
    return open ? open(url) : QDesktopServices::openUrl(url);
}
