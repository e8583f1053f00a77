/*
 * Opens the find window and swaps it with the search window in either direction. install()
 * connects the menu command, the find opener and the search window's flip, which all go through
 * showFindWindow(). That call reuses an open window, or has FindTrans make the form and then looks
 * up the controller behind it. Both flip directions update the user's stored choice first, then
 * bring up the other window and pass the pair to flipWindows().
 */
#include "search/ui/FindWindowController.h"

#include "app/document/MenuCommands.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/document/WinGlue.h"
#include "app/ui/EventNotice.h"
#include "core/base/AppServices.h"
#include "core/base/UserDefaults.h"
#include "forms/FormWin.h"
#include "forms/ui/FormsBase.h"
#include "kit/CompanyWindowArea.h"
#include "search/ui/SearchWindowController.h"
#include "users/UsersMgr.h"

#include <QBoxLayout>
#include <QPointer>
#include <QToolButton>

namespace search {

namespace {

const QString kControllerClass = QStringLiteral("FindWindowController");
const QString kFindPrefValue = QStringLiteral("TFFindPref");

// The choice is kept per user: a userUUID of ab12 gives the key TFFindPref_ab12, and without a
// current user the key is just TFFindPref_.
QString findPrefKey() {
    const auto user = UsersMgr::sharedInstance().currentUser();
    return QStringLiteral("TFFindPref_%1").arg(user ? user->userUUID : QString());
}

// Turns one window into the other; in the company area, where windows are not top-level and cannot turn,
// the one closes and the other takes its place.
void flipWindows(TFWindowController* from, TFWindowController* to) {
    if (TFFlipWindowController::flipFrom(from->widget(), to->widget()))
        return;
    // The frame is read before the close, because the old widget may be gone afterwards; the new
    // window then gets the same geometry.
    const QRect frame = CompanyWindowArea::frameOf(from->widget())->geometry();
    // As the close button does: a form window closes through its form.
    from->performClose();
    CompanyWindowArea::show(to->widget(), true);
    CompanyWindowArea::setFrame(to->widget(), frame);
}

// The search window's flip: the choice is kept, and a find window takes the search window's place.
void flipFromSearch(SearchWindowController* searchWindow) {
    // Remembers the search window already being flipped, so a second click on it does nothing.
    // QPointer turns null when the widget is destroyed, so a later window at the same address is
    // not mistaken for it.
    static QPointer<QWidget> flipping;
    if (!searchWindow || flipping == searchWindow->widget())
        return;
    flipping = searchWindow->widget();
    UserDefaults::standardUserDefaults().setObject(findPrefKey(), kFindPrefValue);
    FindWindowController* find = FindWindowController::showFindWindow();
    if (!find)
        return;
    find->widget()->setWindowTitle(AppServices::localizedString(QStringLiteral("FORMS_Find")));
    flipWindows(searchWindow, find);
}

} // namespace

FindWindowController::FindWindowController(const QString& nibName) : TFFormWindowController(nibName) {
    QWidget* window = widget();
    auto* layout = qobject_cast<QBoxLayout*>(window->layout());
    auto* bar = new QWidget(window);
    bar->setObjectName(QStringLiteral("findBar"));
    // The fixed vertical policy keeps the bar at its own height and leaves spare height to the
    // form below.
    bar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(8, 4, 8, 0);
    barLayout->addStretch(1);
    m_gotoSearch = new QToolButton(bar);
    m_gotoSearch->setObjectName(QStringLiteral("gotoSearchButton"));
    m_gotoSearch->setText(AppServices::localizedString(QStringLiteral("Search")));
    m_gotoSearch->setToolTip(AppServices::localizedString(QStringLiteral("Search the whole company file")));
    barLayout->addWidget(m_gotoSearch);
    if (layout)
        layout->insertWidget(0, bar);
    connect(m_gotoSearch, &QToolButton::clicked, this, [this] { flip(); });
}

FindWindowController* FindWindowController::openWindow() {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    if (!doc)
        return nullptr;
    // A controller that is closed or has no form window is passed over even while the document
    // still lists it.
    for (WindowControllerInfo* c : doc->windowControllers())
        if (auto* mine = dynamic_cast<FindWindowController*>(c); mine && !mine->isClosed() && mine->formWin())
            return mine;
    return nullptr;
}

FindWindowController* FindWindowController::showFindWindow() {
    if (!TFCompanyFileDoc::currentCompanyDoc())
        return nullptr;
    if (FindWindowController* open = openWindow()) {
        open->showWindow();
        return open;
    }
    const std::shared_ptr<FindData> find = FindTrans(nullptr);
    FormWinType* form = find ? find->form() : nullptr;
    // The controller is reached through the form's window. If that window belongs to another
    // controller class, the cast gives null, nothing is shown and the caller gets null.
    auto* made =
        form ? dynamic_cast<FindWindowController*>(TFWindowController::controllerOf(FormWinGetWindow(form)))
             : nullptr;
    if (made)
        made->showWindow();
    return made;
}

void FindWindowController::flip() {
    if (m_flipped)
        return;
    // Set before any window work, so that the second click of a double click returns above.
    m_flipped = true;
    // The search window is the choice when no value is stored; flipFromSearch() stores one for the
    // find window.
    UserDefaults::standardUserDefaults().removeObjectForKey(findPrefKey());
    SearchWindowController* searchWindow = SearchWindowController::showSearchWindow();
    if (!searchWindow)
        return;
    searchWindow->widget()->setWindowTitle(AppServices::localizedString(QStringLiteral("Search")));
    flipWindows(this, searchWindow);
}

void FindWindowController::install() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    RegisterWindowControllerClass(kControllerClass,
                                  [](const QString& nibName) -> std::unique_ptr<WindowControllerInfo> {
                                      return std::make_unique<FindWindowController>(nibName);
                                  });
    MenuCommandHandlers::shared().setHandler(QStringLiteral("showFindWindow"),
                                             [](int32_t) { showFindWindow(); });
    // The opener hands out the data of the window's form, or null when there is no window, as
    // without a company document.
    FindWindowOpener() = []() -> std::shared_ptr<FindData> {
        FindWindowController* w = showFindWindow();
        return w ? w->findStruct() : nullptr;
    };
    SearchFlipToFind() = &flipFromSearch;
}

} // namespace search
