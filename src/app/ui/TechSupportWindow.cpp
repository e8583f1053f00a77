/*
 * Shows a model's support values in one tool window, as titled rows whose labels are found again
 * by name. sharedInstance builds the window on first use; closing deletes it, which empties the
 * shared pointer. A change in the model runs refresh, which fills the labels and hides rows that
 * have no value. Notices of a company opening or closing show or hide the lower area and change
 * the height, animated while the window is visible. Both heights are measured in the constructor
 * after the first refresh, so that order matters.
 */
#include "app/ui/TechSupportWindow.h"

#include "app/document/AppDelegate.h"
#include "app/document/MenuCommands.h"
#include "core/base/AppServices.h"
#include "core/base/TextSubst.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int kWindowWidth = 520;

// A QPointer becomes null by itself when the window is deleted, so no code has to reset it after a
// close.
QPointer<TFTechSupportWindowController>& shared() {
    static QPointer<TFTechSupportWindowController> window;
    return window;
}

std::function<bool()>& optionKeyQuery() {
    static std::function<bool()> query;
    return query;
}

int& animationDuration() {
    static int ms = 200;
    return ms;
}

// An installed query takes precedence over the keyboard. Without one, queryKeyboardModifiers asks
// for the present key state, not the state at the last input event.
bool optionKeyHeld() {
    if (optionKeyQuery())
        return optionKeyQuery()();
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
}

QString loc(const char* key) {
    return AppServices::localizedString(QString::fromLatin1(key));
}

// cleanPath resolves doubled slashes and "..", and SkipEmptyParts drops the empty piece before the
// leading slash: "/Users//ann/../bob/" gives "Users", "bob". The link numbers and
// folderOfComponent both count in this list, so they must keep sharing it.
QStringList pathComponents(const QString& path) {
    return QDir::cleanPath(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

QString componentLinks(const QString& path) {
    QStringList links;
    const QStringList parts = pathComponents(path);
    // The href is just the component's index, which comes back through linkActivated. The index is
    // filled in before the name, so a "%1" inside a folder name is not taken for a placeholder.
    // Escaping keeps "<" or "&" in a name from being read as markup by the rich-text label.
    for (qsizetype i = 0; i < parts.size(); ++i)
        links << QStringLiteral("<a href=\"%1\">%2</a>").arg(i).arg(parts[i].toHtmlEscaped());
    return links.join(QStringLiteral(" \u25B8 "));
}

} // namespace

TFTechSupportWindowController& TFTechSupportWindowController::sharedInstance() {
    if (!shared()) {
        shared() = new TFTechSupportWindowController;
        // Closed with no company open, the start window comes back.
        QObject::connect(shared(), &QObject::destroyed, [] {
            // The window is already going away here, so the handler captures nothing of it.
            // Without a delegate or an installed checker, closing has no further effect.
            if (TFAppDelegate* delegate = TFAppDelegate::getAppDelegate();
                delegate && delegate->hooks().noCompanyOpenChecker)
                delegate->hooks().noCompanyOpenChecker();
        });
    }
    return *shared();
}

bool TFTechSupportWindowController::hasSharedInstance() {
    return !shared().isNull();
}

void TFTechSupportWindowController::showTechSupport() {
    TFTechSupportWindowController& window = sharedInstance();
    window.show();
    window.raise();
}

void TFTechSupportWindowController::setOptionKeyQuery(std::function<bool()> query) {
    optionKeyQuery() = std::move(query);
}

void TFTechSupportWindowController::setAnimationDuration(int ms) {
    animationDuration() = ms;
}

TFTechSupportWindowController::TFTechSupportWindowController()
    : QWidget(nullptr, Qt::Tool), m_model(std::make_unique<TechSupportModel>()),
      m_animation(new QPropertyAnimation(this, "geometry", this)) {
    setObjectName(QStringLiteral("TFTechSupport"));
    // Deletion on close is what makes the next sharedInstance call build a fresh window with a
    // fresh Alt check.
    setAttribute(Qt::WA_DeleteOnClose);
    // A panel that takes the keyboard only when a field asks for it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(loc("Technical Support"));
    // Alt is sampled once, while the window is being built. Holding it when showTechSupport merely
    // raises an existing window does not bring the reset button up.
    m_hideResetSyncButton = !optionKeyHeld();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* general = new QWidget;
    auto* top = new QGridLayout(general);
    top->setContentsMargins(16, 14, 16, 8);
    top->setColumnStretch(1, 1);
    addRow(top, QStringLiteral("Product:"), QStringLiteral("product"));
    addRow(top, QStringLiteral("Configuration code:"), QStringLiteral("configurationCode"));
    addRow(top, QStringLiteral("Audit trail:"), QStringLiteral("auditTrail"));
    addRow(top, QStringLiteral("Times used:"), QStringLiteral("timesUsed"));
    addRow(top, QStringLiteral("Company:"), QStringLiteral("companyName"));
    layout->addWidget(general);

    m_companyArea = new QWidget;
    m_companyArea->setObjectName(QStringLiteral("companyArea"));
    // The height is fixed so that it equals exactly what is subtracted for the size without a
    // company, however many of the rows inside are hidden.
    m_companyArea->setFixedHeight(kCompanyAreaHeight);
    auto* grid = new QGridLayout(m_companyArea);
    grid->setContentsMargins(16, 0, 16, 12);
    grid->setColumnStretch(1, 1);
    m_pathControl = addRow(grid, QStringLiteral("File location:"), QStringLiteral("fileLocation"));
    // Rich text must be set explicitly because the links are built as HTML; the interaction flags
    // then replace the plain text selection that addRow gave this label.
    m_pathControl->setTextFormat(Qt::RichText);
    m_pathControl->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(m_pathControl, &QLabel::linkActivated, this,
            [this](const QString& link) { pathControlHit(link.toInt()); });
    addRow(grid, QStringLiteral("Served by:"), QStringLiteral("remoteURL"));
    addRow(grid, QStringLiteral("File size (KB):"), QStringLiteral("fileSize"));
    addRow(grid, QStringLiteral("Transactions:"), QStringLiteral("totalTransactions"));
    addRow(grid, QStringLiteral("Transaction lines:"), QStringLiteral("totalTargets"));
    addRow(grid, QStringLiteral("Links:"), QStringLiteral("totalLinks"));
    addRow(grid, QStringLiteral("Audit dictionary entries:"), QStringLiteral("dictionaryEntries"));
    addRow(grid, QStringLiteral("Company UUID:"), QStringLiteral("companyUUID"));
    const int row = grid->rowCount();
    auto* versionsTitle = new QLabel(QStringLiteral("Opened with:"));
    grid->addWidget(versionsTitle, row, 0, Qt::AlignTop | Qt::AlignRight);
    m_versions = new QListWidget;
    m_versions->setObjectName(QStringLiteral("versionsUsed"));
    m_versions->setSelectionMode(QAbstractItemView::NoSelection);
    m_versions->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(m_versions, row, 1);
    // The list of versions absorbs whatever height the rows above leave within the fixed area.
    grid->setRowStretch(row, 1);
    m_resetSyncButton = new QPushButton(loc("Reset Sync Data"));
    m_resetSyncButton->setObjectName(QStringLiteral("resetSyncButton"));
    m_resetSyncButton->setAutoDefault(false);
    connect(m_resetSyncButton, &QPushButton::clicked, this, [this] { resetSyncData(); });
    grid->addWidget(m_resetSyncButton, row + 1, 1, Qt::AlignRight);
    layout->addWidget(m_companyArea);

    connect(m_model.get(), &TechSupportModel::changed, this, [this] { refresh(); });
    refresh();

    // The window's own size with the company area; without it, the area's height less.
    adjustSize();
    // Measured after refresh, because hidden rows in the upper part reduce the hint. With a hint
    // of 480 the sizes are 520 x 480 and, 235 less, 520 x 245.
    m_companyOpenSize = QSize(kWindowWidth, sizeHint().height());
    m_noCompanyOpenSize = m_companyOpenSize - QSize(0, kCompanyAreaHeight);
    // Where it opens is the dialogs' rule: centred over the window in front.
    resize(m_companyOpenSize);
    m_resetSyncButton->setHidden(m_hideResetSyncButton);

    // Observed after the model, so the model is up to date when the window follows.
    NotificationCenter& center = NotificationCenter::defaultCenter();
    m_tokens.push_back(
        center.addObserver(NOTIFY_OPENSYSTEM, [this](const TFNotice&) { companyFileOpened(); }));
    m_tokens.push_back(
        center.addObserver(NOTIFY_CLOSESYSTEM, [this](const TFNotice&) { companyFileClosed(); }));
    // The layout starts in its company-open form. An absent UUID is taken to mean that no company
    // is open, and since the window is not visible yet, the shrink happens at once without
    // animation.
    if (!m_model->values().companyUUID)
        companyFileClosed();
}

TFTechSupportWindowController::~TFTechSupportWindowController() {
    // The observers capture this window, so they must be gone before it is; otherwise the next
    // company notice would call into a deleted object.
    for (NotificationCenter::Token token : m_tokens)
        NotificationCenter::defaultCenter().removeObserver(token);
}

QLabel* TFTechSupportWindowController::addRow(QGridLayout* grid, const QString& title, const QString& name) {
    // An empty QGridLayout already reports one row, so the first pair lands in row 1 and row 0
    // stays empty. Later calls append below.
    const int row = grid->rowCount();
    auto* titleLabel = new QLabel(title);
    // refresh finds the title through this "Title" suffix, so the two must change together.
    titleLabel->setObjectName(name + QStringLiteral("Title"));
    auto* value = new QLabel;
    value->setObjectName(name);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    value->setWordWrap(true);
    grid->addWidget(titleLabel, row, 0, Qt::AlignTop | Qt::AlignRight);
    grid->addWidget(value, row, 1, Qt::AlignTop);
    m_values.emplace_back(name, value);
    return value;
}

// Linear search over the rows addRow registered; an unknown name gives null.
QLabel* TFTechSupportWindowController::valueLabel(const QString& name) const {
    for (const auto& [key, label] : m_values)
        if (key == name)
            return label;
    return nullptr;
}

void TFTechSupportWindowController::refresh() {
    const TechSupportValues& v = m_model->values();
    auto set = [this](const char* name, const std::optional<QString>& text) {
        // The result is used unchecked, so a name passed here must be one that was given to
        // addRow.
        QLabel* label = valueLabel(QString::fromLatin1(name));
        label->setText(text.value_or(QString()));
        // A value that is absent takes its row with it.
        const bool shown = text.has_value();
        label->setVisible(shown);
        if (auto* title = findChild<QLabel*>(QString::fromLatin1(name) + QStringLiteral("Title")))
            title->setVisible(shown);
    };
    set("product", v.product);
    set("configurationCode", v.configurationCode);
    set("auditTrail", v.auditTrail);
    set("timesUsed", v.timesUsed);
    set("companyName", v.companyName);
    set("fileLocation", v.fileLocation);
    // Replaces the raw path that set has just written with the linked form; the tooltip keeps the
    // path as plain text.
    if (v.fileLocation)
        m_pathControl->setText(componentLinks(*v.fileLocation));
    m_pathControl->setToolTip(v.fileLocation.value_or(QString()));
    set("remoteURL", v.remoteURL);
    set("fileSize", v.fileSize);
    set("totalTransactions", v.totalTransactions);
    set("totalTargets", v.totalTargets);
    set("totalLinks", v.totalLinks);
    set("dictionaryEntries", v.dictionaryEntries);
    set("companyUUID", v.companyUUID);
    // Cleared first, since refresh runs again on each model change and would otherwise append the
    // same versions twice.
    m_versions->clear();
    if (v.versionsUsed)
        m_versions->addItems(*v.versionsUsed);
}

QString TFTechSupportWindowController::folderOfComponent(const QString& path, int component) {
    const QStringList parts = pathComponents(path);
    // A number outside the path yields an empty string, which pathControlHit treats as nothing to
    // open.
    if (component < 0 || component >= parts.size())
        return QString();
    // For "/Users/ann/Books/a.dat" and component 2 this builds "/Users/ann/Books", whose
    // absolutePath is "/Users/ann": the folder containing the clicked one. Component 0 gives "/".
    const QString componentPath = QLatin1Char('/') + parts.mid(0, component + 1).join(QLatin1Char('/'));
    return QFileInfo(componentPath).absolutePath();
}

void TFTechSupportWindowController::pathControlHit(int component) {
    const std::optional<QString>& location = m_model->values().fileLocation;
    // The location is read from the model at the time of the click, and may be absent by then.
    if (!location)
        return;
    const QString folder = folderOfComponent(*location, component);
    if (!folder.isEmpty())
        OpenURL(QUrl::fromLocalFile(folder));
}

void TFTechSupportWindowController::resetSyncData() {
    ResetContactsSync();
}

// During an animation geometry() is only an intermediate frame, so the end value is reported
// instead.
QRect TFTechSupportWindowController::targetGeometry() const {
    return m_animation->state() == QAbstractAnimation::Running ? m_animation->endValue().toRect()
                                                               : geometry();
}

void TFTechSupportWindowController::resizeKeepingTop(QSize size) {
    // The size limits follow the company area at once.
    layout()->activate();
    // Must be read before stop(), because a stopped animation no longer reports its end value as
    // the target.
    const QRect from = targetGeometry();
    const QRect to(from.topLeft(), size);
    m_animation->stop();
    if (animationDuration() <= 0 || !isVisible()) {
        setGeometry(to);
        return;
    }
    m_animation->setDuration(animationDuration());
    // Starts from the size on screen now, so reversing halfway through a resize continues without
    // a jump.
    m_animation->setStartValue(geometry());
    m_animation->setEndValue(to);
    m_animation->start();
}

void TFTechSupportWindowController::companyFileOpened() {
    m_companyArea->show();
    resizeKeepingTop(m_companyOpenSize);
    // Closing a company hides the button itself, so the choice made for this window has to be
    // applied again here.
    m_resetSyncButton->setHidden(m_hideResetSyncButton);
}

void TFTechSupportWindowController::companyFileClosed() {
    m_resetSyncButton->hide();
    // The area has to be hidden before the resize: while it is visible, the layout's minimum
    // height still includes it and would stop the window from shrinking.
    m_companyArea->hide();
    resizeKeepingTop(m_noCompanyOpenSize);
}

void InstallTechSupportUI() {
    MenuCommandHandlers::shared().setHandler(QStringLiteral("showTechSupport:"), [](int32_t) {
        TFTechSupportWindowController::showTechSupport();
    });
}
