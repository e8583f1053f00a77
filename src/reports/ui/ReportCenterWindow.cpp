/*
 * Runs the Report Center window, holding one selected entry and keeping the outline, the carousel
 * and the detail controls in step with it. A choice in the outline is taken at once, one in the
 * carousel after a short pause, and both end in setSelectedObject. Changes of the model come back
 * through listChanged, which reloads the outline and finds the selection again by identifier.
 * Flags shared by these methods keep the code's own updates from being taken for the user's.
 * Deleting and renaming memorized reports write to the list's store, with undo kept in the
 * window's own manager, and menu commands reach the controller through its widget.
 */
#include "reports/ui/ReportCenterWindow.h"

#include "app/base/MenuModel.h"
#include "app/base/UndoRouting.h"
#include "app/document/AppObject.h"
#include "app/document/MenuCommands.h"
#include "app/document/SavedDesktop.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/document/WinGlue.h"
#include "core/base/AppServices.h"
#include "core/base/Messages.h"
#include "core/base/NotifyNames.h"
#include "core/base/StoredArchive.h"
#include "core/base/Undo.h"
#include "core/base/UserDefaults.h"
#include "entries/ChartOfAccounts.h"
#include "kit/TFAttachedWindow.h"
#include "kit/TFDateField.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListEdit.h"
#include "lists/engine/EdListServices.h"
#include "lists/engine/EdListTypes.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/EdListMReports.h"
#include "reports/center/ReportCenterBatch.h"
#include "reports/ui/RCCarousel.h"
#include "reports/ui/RCOutline.h"

#include <QCborMap>
#include <QCborValue>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

const QString kNibName = QStringLiteral("ReportCenter");
const QString kDisplayCommandClass = QStringLiteral("ReportCenterDisplayWindowStoredCommand");
const QString kMemorizedCommandClass = QStringLiteral("MemorizedReportListDisplayWindowStoredCommand");
const QString kExpandedKey = QStringLiteral("ReportCenterExpandedGroups");
const QString kHandleMenuCommand = QStringLiteral("handleMenuCommand:");
// How long the carousel has to rest, in milliseconds, before the selection follows it.
constexpr int kFollowDelayMs = 500;
// The tags identify the two menu commands this window handles itself, and also form the object
// names retitleMenus looks for.
constexpr int32_t kRenameTag = 114;
constexpr int32_t kDeleteTag = 117;
constexpr int32_t kReportCenterCommand = 800;
constexpr int16_t kWarnings = 2000;

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

QString commitFailedText() {
    return AppServices::localizedString(QStringLiteral("listCommitFailed"));
}

// The stored form is a CBOR map holding nothing but the class name, as the command has no other
// state. The name and the function are template parameters, so the two commands below share one
// body.
template <const QString& className, void (*open)()>
class OpenCenterCommand : public StoredCommand {
public:
    void execute() override { open(); }
    QByteArray encodeWithCoder() const override {
        QCborMap archive;
        archive.insert(QStringLiteral("$class"), className);
        return archive.toCborValue().toCbor();
    }
};

// These two drop the controller that the static methods return, because the template takes a
// function returning void.
void openCenter() {
    ReportCenterWindowController::showReportCenter();
}
void openMemorized() {
    ReportCenterWindowController::showReportCenterForMemorizedReports();
}
using ReportCenterDisplayWindowStoredCommand = OpenCenterCommand<kDisplayCommandClass, &openCenter>;
using MemorizedReportListDisplayWindowStoredCommand =
    OpenCenterCommand<kMemorizedCommandClass, &openMemorized>;

// The window itself is the key window's target of the main menu's items.
class ReportCenterWidget : public QWidget, public ActionTarget {
public:
    // Null until the controller's constructor sets it, and until then the widget answers that it
    // handles nothing.
    ReportCenterWindowController* controller = nullptr;
    bool respondsToAction(const QString& action) const override {
        return controller && controller->respondsToAction(action);
    }
    bool performAction(const QString& action, TFMenuItem* sender) override {
        return controller && controller->performAction(action, sender);
    }
    int8_t validateItem(TFMenuItem& item) override { return controller ? controller->validateItem(item) : 0; }
};

} // namespace

// A deletion's one-level undo record, taken over by the window.
struct ReportCenterWindowController::HeldUndo {
    explicit HeldUndo(UndoInfo r) : record(std::move(r)) {}
    // The record's data is released with the last holder of this object. Copying is barred because
    // two copies would release the same data twice.
    ~HeldUndo() { UndoFreeData(&record); }
    HeldUndo(const HeldUndo&) = delete;
    HeldUndo& operator=(const HeldUndo&) = delete;
    UndoInfo record;
};

// The static lives inside the function, so it exists at first use whatever the order of start-up.
// It is empty until someone assigns to the returned reference, and the window tests it before
// calling.
std::function<void(QWidget*)>& ReportCenterPrefsChecker() {
    static std::function<void(QWidget*)> checker;
    return checker;
}

// ---- Opening ----

ReportCenterWindowController* ReportCenterWindowController::openCenter() {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    if (!doc)
        return nullptr;
    // A closed controller can still be in the document's list; it is passed over so that a new
    // window can take its place.
    for (WindowControllerInfo* c : doc->windowControllers())
        if (auto* mine = dynamic_cast<ReportCenterWindowController*>(c); mine && !mine->isClosed())
            return mine;
    return nullptr;
}

ReportCenterWindowController* ReportCenterWindowController::showReportCenter() {
    if (!TFCompanyFileDoc::currentCompanyDoc())
        return nullptr;
    // A company document gets one Report Center at a time: an open one is shown again rather than
    // joined by a second.
    if (ReportCenterWindowController* open = openCenter()) {
        open->showWindow();
        return open;
    }
    auto* made = new ReportCenterWindowController(std::make_unique<ReportCenterModel>());
    made->setReleasedWhenClosed(true);
    made->showWindow();
    NoteOpenedController(made);
    return made;
}

ReportCenterWindowController* ReportCenterWindowController::showReportCenterForMemorizedReports() {
    // Asked before showReportCenter, because afterwards a window is open in either case.
    const bool wasOpen = openCenter() != nullptr;
    ReportCenterWindowController* c = showReportCenter();
    if (!c)
        return nullptr;
    // A window that was already open has its first selection behind it and can switch at once. For
    // a new one, the constructor has queued its own call first, so the call queued here runs after
    // initializeDefaultSelection.
    if (wasOpen)
        c->openMemorizedGroupAndSetSelection();
    else // after the first selection, which is made one turn after opening
        QTimer::singleShot(0, c, [c] { c->openMemorizedGroupAndSetSelection(); });
    return c;
}

// Connects the Report Center to the rest of the program: the stored default, the menu commands,
// the list opener, the commands that reopen the window and the source of its undo manager.
void ReportCenterWindowController::install() {
    ReportCenterInitMod();
    // This identifier is what initializeDefaultSelection reads as long as no selection of the
    // user's has been stored.
    UserDefaults::standardUserDefaults().registerDefaults(
        {{QString::fromLatin1(kReportCenterSelectionKey), QStringLiteral("DESC_PNL_STD")}});
    MenuCommandHandlers& handlers = MenuCommandHandlers::shared();
    handlers.setHandler(QStringLiteral("reportCenter:"), [](int32_t) { showReportCenter(); });
    handlers.setHandler(QStringLiteral("reportCenterForMemorizedReports:"),
                        [](int32_t) { showReportCenterForMemorizedReports(); });
    // The memorized-report list shows its entries in the report center.
    EdListRegisterWindowOpener(kMemRptsListID,
                               [](int16_t) { return showReportCenterForMemorizedReports() != nullptr; });
    // Each factory checks the class name in the archive and returns null for any other, so it
    // never builds its command from a foreign archive.
    RegisterStoredCommandClass(kDisplayCommandClass,
                               [](const QByteArray& archive) -> std::unique_ptr<StoredCommand> {
                                   if (StoredArchiveClass(archive) != kDisplayCommandClass)
                                       return nullptr;
                                   return std::make_unique<ReportCenterDisplayWindowStoredCommand>();
                               });
    RegisterStoredCommandClass(kMemorizedCommandClass,
                               [](const QByteArray& archive) -> std::unique_ptr<StoredCommand> {
                                   if (StoredArchiveClass(archive) != kMemorizedCommandClass)
                                       return nullptr;
                                   return std::make_unique<MemorizedReportListDisplayWindowStoredCommand>();
                               });
    // The window's undo manager is offered only while its widget is the key window; otherwise the
    // null result leaves undo to others.
    SetKeyWindowUndoManagerSource(QStringLiteral("ReportCenter"), []() -> UndoManager* {
        ReportCenterWindowController* c = openCenter();
        return c && KeyGlueWindow() == c->widget() ? &c->undo_ : nullptr;
    });
}

// ---- Making the window ----

ReportCenterWindowController::ReportCenterWindowController(std::unique_ptr<ReportCenterModel> model)
    : TFRegisteredWindowController(std::make_unique<ReportCenterWidget>(), kNibName),
      model_(std::move(model)) {
    // The widget is created before the controller's own members exist, so the link back to the
    // controller can only be set here.
    static_cast<ReportCenterWidget*>(widget())->controller = this;
    // Has to come before the outline model, whose constructor takes the list of groups at once.
    model_->build();
    outlineModel_ = std::make_unique<RCOutlineModel>(*model_);
    outlineModel_->rename = [this](const ReportInfoElement::Ptr& entry, const QString& name) {
        return renameMemorizedReport(entry, name);
    };
    build();
    connectControls();
    observe();
    follow_.setSingleShot(true);
    follow_.setInterval(kFollowDelayMs);
    connect(&follow_, &QTimer::timeout, this, [this] { updateSelectionBasedOnView(); });
    // Set only after the controls exist, because listChanged uses the carousel and the outline.
    model_->changed = [this] { listChanged(); };
    restoreExpansion();
    // Runs on the next turn of the event loop, after showReportCenter has shown the window. Until
    // then defaultSelectionIsSet_ is false, and selection signals from the outline and the
    // carousel are ignored. With this object as context, the call is dropped if the controller is
    // gone by then.
    QTimer::singleShot(0, this, [this] {
        carousel_->noteNumberOfItemsChanged();
        initializeDefaultSelection();
        trackMainMenus();
        if (const auto& check = ReportCenterPrefsChecker())
            check(widget());
    });
    // After closing, neither a pending carousel stop nor a change of the model may reach the
    // controls any more.
    connect(this, &TFWindowController::windowWillClose, this, [this] {
        follow_.stop();
        model_->changed = nullptr;
    });
}

ReportCenterWindowController::~ReportCenterWindowController() {
    // The observers' functions hold a pointer to this object, so they have to be removed before it
    // goes.
    for (NotificationCenter::Token t : observers_)
        NotificationCenter::defaultCenter().removeObserver(t);
    model_->changed = nullptr;
    // The widget belongs to the base class and outlives the members of this one, so the outline
    // must let go of outlineModel_ before that is destroyed.
    if (outline_)
        outline_->setModel(nullptr);
}

void ReportCenterWindowController::build() {
    QWidget* window = widget();
    window->setWindowTitle(loc("Report Center"));
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bannerRow = new QWidget(window);
    bannerRow->setAutoFillBackground(true);
    QPalette dark = bannerRow->palette();
    dark.setColor(QPalette::Window, QColor(52, 60, 74));
    bannerRow->setPalette(dark);
    auto* bannerLayout = new QHBoxLayout(bannerRow);
    bannerLayout->setContentsMargins(12, 6, 12, 6);
    banner_ = new QLabel(loc("Report Center"), bannerRow);
    banner_->setObjectName(QStringLiteral("bannerTitleTextField"));
    banner_->setStyleSheet(QStringLiteral("color: white; font-weight: bold; font-size: 15px;"));
    bannerLayout->addWidget(banner_);
    bannerLayout->addStretch(1);
    auto* searchLabel = new QLabel(loc("Search"), bannerRow);
    searchLabel->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    bannerLayout->addWidget(searchLabel);
    search_ = new QLineEdit(bannerRow);
    search_->setObjectName(QStringLiteral("searchField"));
    search_->setClearButtonEnabled(true);
    search_->setPlaceholderText(loc("Report name"));
    search_->setFixedWidth(220);
    bannerLayout->addWidget(search_);
    layout->addWidget(bannerRow);

    split_ = new QSplitter(Qt::Horizontal, window);
    split_->setObjectName(QStringLiteral("splitView"));
    split_->setHandleWidth(1);
    split_->setStyleSheet(QStringLiteral("QSplitter::handle { background: black; }"));
    split_->setChildrenCollapsible(false);
    outline_ = new ReportCenterSourceView(split_);
    outline_->setObjectName(QStringLiteral("outlineView"));
    // Has to precede connectControls: setModel gives the view a new selection model, and the
    // selection signal is connected to that one.
    outline_->setModel(outlineModel_.get());
    outline_->setMinimumWidth(200);
    delegate_ = new RCSourceListDelegate(outline_);
    // The view and its delegate know nothing of favourites or of the memorized group; the
    // callbacks set here answer for them.
    delegate_->iconFor = [this](const ReportInfoElement::Ptr& entry, bool halo) {
        return iconFor(entry, halo);
    };
    outline_->setItemDelegate(delegate_);
    outline_->isFavorite = [this](const ReportInfoElement::Ptr& e) {
        return model_->isFavoriteElement(e.get());
    };
    split_->addWidget(outline_);
    split_->addWidget(buildRightPane(split_));
    // The left pane keeps its width as the window resizes.
    split_->setStretchFactor(0, 0);
    split_->setStretchFactor(1, 1);
    // The two widths add up to the 1000 pixels the window opens with.
    split_->setSizes({240, 760});
    layout->addWidget(split_, 1);
    window->resize(1000, 640);
}

QWidget* ReportCenterWindowController::buildRightPane(QWidget* parent) {
    auto* pane = new QWidget(parent);
    pane->setMinimumWidth(650);
    auto* v = new QVBoxLayout(pane);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    carousel_ = new RCCarouselView(pane);
    carousel_->setObjectName(QStringLiteral("coverFlowView"));
    carousel_->setCenterItemPercent(carousel_->centerImagePercent());
    // The carousel is never told that it is empty. With no matching report it gets a count of 1,
    // and item 0 then has the "no match" picture from carouselImage and an empty title.
    carousel_->setDataSource({[this] { return std::max<int>(1, int(model_->arrangedObjects().size())); },
                              [this](int index) { return carouselImage(index); },
                              [this](int index) {
                                  const auto& shown = model_->arrangedObjects();
                                  return index >= 0 && size_t(index) < shown.size()
                                             ? shown[size_t(index)]->name()
                                             : QString();
                              }});
    v->addWidget(carousel_, 1);
    title_ = new RCCoverFlowTitle(pane);
    title_->setObjectName(QStringLiteral("coverFlowViewTitle"));
    v->addWidget(title_);
    auto* details = new QWidget(pane);
    auto* d = new QVBoxLayout(details);
    d->setContentsMargins(14, 10, 14, 10);
    description_ = new QLabel(details);
    description_->setObjectName(QStringLiteral("descriptionText"));
    description_->setWordWrap(true);
    description_->setMinimumHeight(36);
    d->addWidget(description_);
    d->addWidget(buildDateRow(details));
    v->addWidget(details);
    // The buttons sit in the window's bottom border.
    auto* buttons = new QWidget(pane);
    buttons->setFixedHeight(38);
    auto* b = new QHBoxLayout(buttons);
    b->setContentsMargins(14, 4, 14, 6);
    b->addStretch(1);
    display_ = new QPushButton(loc("Display"), buttons);
    display_->setObjectName(QStringLiteral("displayButton"));
    display_->setDefault(true);
    modify_ = new QPushButton(loc("Modify"), buttons);
    modify_->setObjectName(QStringLiteral("modifyButton"));
    print_ = new QPushButton(loc("Print"), buttons);
    print_->setObjectName(QStringLiteral("printButton"));
    // Added in this order, the default button Display ends up at the right edge.
    for (QPushButton* button : {modify_, print_, display_})
        b->addWidget(button);
    v->addWidget(buttons);
    return pane;
}

// The controls start out empty; updateDetails fills and enables them for the selected report.
QWidget* ReportCenterWindowController::buildDateRow(QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 4, 0, 0);
    auto* datesLabel = new QLabel(loc("Dates"), row);
    h->addWidget(datesLabel);
    dateChoice_ = new QComboBox(row);
    dateChoice_->setObjectName(QStringLiteral("dateChoicePopUp"));
    dateChoice_->setMinimumWidth(200);
    h->addWidget(dateChoice_);
    h->addSpacing(12);
    h->addWidget(new QLabel(loc("From"), row));
    startDate_ = new TFDateField(row);
    startDate_->setObjectName(QStringLiteral("startDatePicker"));
    startDate_->setFixedWidth(110);
    h->addWidget(startDate_);
    h->addWidget(new QLabel(loc("To"), row));
    endDate_ = new TFDateField(row);
    endDate_->setObjectName(QStringLiteral("endDatePicker"));
    endDate_->setFixedWidth(110);
    h->addWidget(endDate_);
    h->addStretch(1);
    return row;
}

void ReportCenterWindowController::connectControls() {
    connect(search_, &QLineEdit::textChanged, this,
            [this](const QString& text) { model_->setSearchText(text); });
    connect(display_, &QPushButton::clicked, this, [this] { display(); });
    connect(modify_, &QPushButton::clicked, this, [this] { modify(); });
    connect(print_, &QPushButton::clicked, this, [this] { print(); });
    // The activated signal comes only from the user's choice, not when updateDetails sets the
    // index, so filling the list does not change the report.
    connect(dateChoice_, &QComboBox::activated, this, [this](int index) { dateChoiceActivated(index); });
    connect(startDate_, &TFDateField::dateChanged, this, [this] { datePicked(true); });
    connect(endDate_, &TFDateField::dateChanged, this, [this] { datePicked(false); });
    // Double clicks on group rows are ignored here, as they have no entry.
    connect(outline_, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        if (outlineModel_->entryAt(index))
            display();
    });
    connect(outline_, &ReportCenterSourceView::deleteRequested, this, [this] { quickDelete(); });
    // The clicked entry only decides which action is meant; quickDelete and addRemoveFavorite then
    // work on selected_.
    connect(outline_, &ReportCenterSourceView::iconClicked, this, [this](const QModelIndex& index) {
        const ReportInfoElement::Ptr entry = outlineModel_->entryAt(index);
        if (!entry)
            return;
        if (entry->group() == model_->memorizedGroup())
            quickDelete();
        else
            addRemoveFavorite();
    });
    // Selections the code makes itself are left out, as are changes during automatic expansion and
    // before the first selection. An emptied selection, as after a reload, does not clear
    // selected_, which listChanged still needs.
    connect(outline_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (updatingControls_ || turningOnAutoExpand_ || !defaultSelectionIsSet_)
            return;
        const QModelIndexList rows = outline_->selectionModel()->selectedRows();
        const ReportInfoElement::Ptr entry = rows.isEmpty() ? nullptr : outlineModel_->entryAt(rows.first());
        if (!entry)
            return;
        setSelectedObject(entry);
        lastSelected_ = entry;
    });
    // Only what the user opens or closes is stored. During a search the groups are all opened for
    // the occasion, and storing that would overwrite the user's own arrangement.
    auto expansionChanged = [this](const QModelIndex& index) {
        if (!turningOnAutoExpand_ && model_->searchText().isEmpty() && outlineModel_->groupAt(index))
            saveExpansion();
        // A memorized group that closes ends its rename.
        if (outlineModel_->groupAt(index) == model_->memorizedGroup() && !outline_->isExpanded(index))
            if (QWidget* editor = outline_->indexWidget(outline_->currentIndex()))
                Q_EMIT delegate_->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    };
    connect(outline_, &QTreeView::expanded, this, expansionChanged);
    connect(outline_, &QTreeView::collapsed, this, expansionChanged);
    // Each change starts the single-shot timer afresh. Changes at 0, 200 and 400 ms lead to one
    // selection, at 900 ms, so running through the carousel does not load the details of each
    // report on the way.
    connect(carousel_, &RCCarouselView::selectedIndexChanged, this, [this] {
        // Only where the carousel stops is selected.
        if (defaultSelectionIsSet_)
            follow_.start();
    });
    connect(carousel_, &RCCarouselView::selectionDoubleClicked, this,
            [this](int index) { openIndexedItem(index); });
}

// When the desktop is saved, the window stores the command that opens it again, which the
// factories registered in install can rebuild. The tokens are kept so that the destructor can
// remove the observers.
void ReportCenterWindowController::observe() {
    NotificationCenter& center = NotificationCenter::defaultCenter();
    observers_.push_back(center.addObserver(NOTIFY_SAVEDESKTOP, [this](const TFNotice&) {
        if (!isClosed())
            SaveWindowRestoreInfoWithStoredCommand(widget(), ReportCenterDisplayWindowStoredCommand());
    }));
}

std::unique_ptr<StoredCommand> ReportCenterWindowController::storedCommandForNorvaneToolbar() const {
    return MenuItemStoredCommand::menuItemStoredCommandWithCommandID(kReportCenterCommand);
}

// ---- The outline's expansion ----

void ReportCenterWindowController::saveExpansion() const {
    QStringList open;
    for (int row = 0; row < outlineModel_->rowCount(); ++row) {
        const QModelIndex index = outlineModel_->index(row, 0);
        if (outline_->isExpanded(index))
            open << outlineModel_->groupAt(index)->descID();
    }
    // The stored list is read before it is replaced. If it held A and B, B is not shown now and
    // the user closes A, the new list holds only B.
    QStringList kept = UserDefaults::standardUserDefaults().objectForKey(kExpandedKey).toStringList();
    // Groups not shown now keep their state.
    for (const auto& g : model_->masterGroupsList())
        if (!outlineModel_->indexOfGroup(g.get()).isValid() && kept.contains(g->descID()))
            open << g->descID();
    UserDefaults::standardUserDefaults().setObject(kExpandedKey, open);
}

void ReportCenterWindowController::restoreExpansion() {
    // The QVariant tells "never stored" from "stored as an empty list": the first opens every
    // group, the second closes them all.
    const QVariant stored = UserDefaults::standardUserDefaults().objectForKey(kExpandedKey);
    const QStringList open = stored.toStringList();
    // Without the flag each setExpanded would trigger a save, and a half-restored state would
    // replace the stored one.
    turningOnAutoExpand_ = true;
    for (int row = 0; row < outlineModel_->rowCount(); ++row) {
        const QModelIndex index = outlineModel_->index(row, 0);
        // Everything is open the first time.
        outline_->setExpanded(index,
                              !stored.isValid() || open.contains(outlineModel_->groupAt(index)->descID()));
    }
    turningOnAutoExpand_ = false;
}

// ---- Selection ----

void ReportCenterWindowController::initializeDefaultSelection() {
    // From here on the outline and the carousel may change the selection.
    defaultSelectionIsSet_ = true;
    const QString stored =
        UserDefaults::standardUserDefaults().stringForKey(QString::fromLatin1(kReportCenterSelectionKey));
    ReportInfoElement::Ptr candidate;
    // For a stored "MEMORIZED:2" the text after the first colon is the position, so the third
    // memorized report is chosen. A part that is no number, or is out of range, falls through to
    // the search by identifier.
    if (stored.startsWith(QLatin1String("MEMORIZED:")) && model_->memorizedGroup()) {
        bool ok = false;
        const int n = stored.section(QLatin1Char(':'), 1, 1).toInt(&ok);
        const auto& members = model_->memorizedGroup()->groupMembers();
        if (ok && n >= 0 && size_t(n) < members.size())
            candidate = members[size_t(n)];
    }
    if (!candidate)
        candidate = model_->arrangedEntryWithID(stored);
    // The last resort is a fixed report. If that is not shown either, the candidate stays null and
    // the window starts with no selection.
    if (!candidate)
        candidate = model_->arrangedEntryWithID(QStringLiteral("DESC_ARAGING_SMRY"));
    setSelectedObject(candidate);
    lastSelected_ = candidate;
    updateOutlineViewSelection();
}

// The outline is left alone here, because the outline's own selection handler calls this too;
// other callers follow up with updateOutlineViewSelection. A null entry empties the details but
// keeps the carousel's position and the stored identifier, so a search without matches does not
// lose the remembered report.
void ReportCenterWindowController::setSelectedObject(const ReportInfoElement::Ptr& entry) {
    selected_ = entry;
    if (entry) {
        const int index = model_->indexOfArranged(entry.get());
        carousel_->setSelectedIndex(index);
        carousel_->updateSliderWithValue(index);
        UserDefaults::standardUserDefaults().setObject(QString::fromLatin1(kReportCenterSelectionKey),
                                                       entry->descID());
    }
    updateDetails();
}

void ReportCenterWindowController::updateOutlineViewSelection() {
    // The old value is put back rather than false, so a call made during another update does not
    // lift that one's guard.
    const bool was = updatingControls_;
    updatingControls_ = true;
    const QModelIndex index = selected_ ? outlineModel_->indexOfEntry(selected_.get()) : QModelIndex();
    if (index.isValid()) {
        // A row in a closed group has no place to scroll to, so the group is opened first. Outside
        // a search this counts as an expansion and is stored, as expansionChanged does not look at
        // updatingControls_.
        outline_->expand(index.parent());
        outline_->scrollTo(index);
        outline_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                               QItemSelectionModel::Rows);
    } else {
        outline_->selectionModel()->clearSelection();
    }
    updatingControls_ = was;
    outline_->viewport()->update();
}

// Called when the follow timer runs out. The index is checked again because the list may have
// become shorter during the delay, and because the single "no match" item has no report behind it.
void ReportCenterWindowController::updateSelectionBasedOnView() {
    const auto& shown = model_->arrangedObjects();
    const int index = carousel_->selectedIndex();
    if (index < 0 || size_t(index) >= shown.size())
        return;
    setSelectedObject(shown[size_t(index)]);
    lastSelected_ = selected_;
    updateOutlineViewSelection();
}

// Selects the first memorized report. When there is none, the selection stays as it was and the
// user gets a warning.
void ReportCenterWindowController::openMemorizedGroupAndSetSelection() {
    const ReportGroupElement* group = model_->memorizedGroup();
    if (group && !group->groupMembers().empty()) {
        setSelectedObject(group->groupMembers().front());
        lastSelected_ = selected_;
        updateOutlineViewSelection();
        return;
    }
    WarnMsg(loc("No Memorized Reports Exist"), widget());
}

// Brings the window in line with a changed model, in an order that matters: the outline's reload
// drops expansion and selection, so the groups are opened again first and the entry is selected
// last.
void ReportCenterWindowController::listChanged() {
    carousel_->noteNumberOfItemsChanged();
    outlineModel_->reload();
    const QString search = model_->searchText();
    // During a search every group is opened so that all matches can be seen, and the flag keeps
    // that out of the stored state. Once the search text is empty, the user's own arrangement
    // comes back.
    turningOnAutoExpand_ = true;
    if (!search.isEmpty())
        outline_->expandAll();
    turningOnAutoExpand_ = false;
    if (search.isEmpty())
        restoreExpansion();
    lastSearch_ = search;
    // After a deletion the neighbour named in nextSelectedID_ comes first, if it is shown, then
    // the present selection, then the last one. A report hidden by a search leaves selected_ null
    // but stays in lastSelected_, so clearing the search selects it again.
    ReportInfoElement::Ptr candidate = selected_;
    if (!nextSelectedID_.isEmpty()) {
        if (ReportInfoElement::Ptr next = model_->arrangedEntryWithID(nextSelectedID_))
            candidate = next;
        // Good for one change only; otherwise a later, unrelated change would move the selection
        // there.
        nextSelectedID_.clear();
    }
    if (candidate)
        lastSelected_ = candidate;
    else
        candidate = lastSelected_;
    // Entries are made again when their list changes: the same identifier is the same entry.
    setSelectedObject(candidate ? model_->arrangedEntryWithID(candidate->descID()) : nullptr);
    updateOutlineViewSelection();
}

// Fills the whole right side from selected_, so it is called again after anything that changes the
// entry, its dates or its place among the favourites.
void ReportCenterWindowController::updateDetails() {
    const ReportInfoElement::Ptr& e = selected_;
    title_->setTitle(e ? e->name() : QString(), e && model_->isFavoriteElement(e.get()));
    description_->setText(e ? e->description() : QString());
    const bool dates = e && !e->noCalendar();
    const std::vector<CalendarElement>* choices = e ? e->calendar() : nullptr;
    // Setting the date fields can raise dateChanged, and datePicked would then write the values
    // back into the report as if the user had picked them.
    updatingControls_ = true;
    dateChoice_->clear();
    if (choices)
        for (const CalendarElement& c : *choices)
            dateChoice_->addItem(c.name, int(c.key));
    dateChoice_->setEnabled(dates && choices && !choices->empty());
    if (choices && !choices->empty())
        dateChoice_->setCurrentIndex(e->selectedCalendarIndex());
    startDate_->setEnabled(dates);
    endDate_->setEnabled(dates);
    const std::optional<QDate> low = e && dates ? e->selectedLowDate() : std::nullopt;
    const std::optional<QDate> high = e && dates ? e->selectedHighDate() : std::nullopt;
    // Dates travel as midnight UTC, and datePicked reads them back in UTC. Read as local time five
    // hours behind UTC, the same moment would fall on the day before. A missing date becomes an
    // invalid QDateTime, which empties the field.
    startDate_->setDate(low ? QDateTime(*low, QTime(0, 0), Qt::UTC) : QDateTime());
    endDate_->setDate(high ? QDateTime(*high, QTime(0, 0), Qt::UTC) : QDateTime());
    updatingControls_ = false;
    // The buttons stay enabled for a report the user may not run; pressing one then brings up the
    // refusal.
    display_->setEnabled(bool(e));
    print_->setEnabled(bool(e));
    modify_->setEnabled(e && !e->noModify());
}

// A new period can bring other start and end dates, so all the controls are read again from the
// report.
void ReportCenterWindowController::dateChoiceActivated(int index) {
    if (updatingControls_ || !selected_)
        return;
    selected_->setSelectedCalendarIndex(index);
    updateDetails();
}

void ReportCenterWindowController::datePicked(bool low) {
    if (updatingControls_ || !selected_ || selected_->noCalendar())
        return;
    const QDateTime picked = (low ? startDate_ : endDate_)->date();
    // An emptied field hands the report a null date instead of leaving the old one in place.
    const QDate day = picked.isValid() ? picked.toUTC().date() : QDate();
    if (low)
        selected_->setSelectedLowDate(day);
    else
        selected_->setSelectedHighDate(day);
    // Only the period is read back, since a date picked by hand may no longer fit the chosen one.
    // The date fields are not rewritten while the user works in them.
    updatingControls_ = true;
    if (selected_->calendar())
        dateChoice_->setCurrentIndex(selected_->selectedCalendarIndex());
    updatingControls_ = false;
}

// ---- Running ----

bool ReportCenterWindowController::selectionValidForCurrentUser() const {
    return selected_ && selected_->isValidForCurrentUser();
}

void ReportCenterWindowController::showRefusal() const {
    entries::chart::showValidationError();
}

void ReportCenterWindowController::display() {
    // With nothing selected the command does nothing; a refusal is shown only for a report the
    // user may not run. modify and print begin with the same test.
    if (!selectionValidForCurrentUser()) {
        if (selected_)
            showRefusal();
        return;
    }
    // Running a report may change the lists and so replace selected_; the local pointer stays with
    // the entry that was started.
    ReportInfoElement::Ptr run = selected_;
    // The first argument asks for printing, the second for modifying the report first; plain
    // display passes neither.
    run->reportOrGraphWithPrint(false, false);
}

void ReportCenterWindowController::modify() {
    if (!selectionValidForCurrentUser()) {
        if (selected_)
            showRefusal();
        return;
    }
    ReportInfoElement::Ptr run = selected_;
    run->reportOrGraphWithPrint(false, true);
}

void ReportCenterWindowController::print() {
    if (!selectionValidForCurrentUser()) {
        if (selected_)
            showRefusal();
        return;
    }
    ReportInfoElement::Ptr run = selected_;
    run->reportOrGraphWithPrint(true, false);
}

void ReportCenterWindowController::openIndexedItem(int index) {
    const auto& shown = model_->arrangedObjects();
    if (!selectionValidForCurrentUser()) {
        if (selected_)
            showRefusal();
        return;
    }
    if (index < 0 || size_t(index) >= shown.size())
        return;
    ReportInfoElement::Ptr run = shown[size_t(index)];
    run->reportOrGraphWithPrint(false, false);
}

// Serves the carousel's requests for pictures. An empty list answers with the "no match" picture
// for the one item the data source reports.
QImage ReportCenterWindowController::carouselImage(int index) {
    const auto& shown = model_->arrangedObjects();
    if (shown.empty())
        return RCIcons::noMatchFound(QSize(284, 200));
    if (index < 0 || size_t(index) >= shown.size())
        return {};
    const ReportInfoElement::Ptr& entry = shown[size_t(index)];
    const QImage image = ReportCenterPreviewImage(entry->previewPath());
    // The size is noted on the entry only once a picture has actually been loaded.
    if (!image.isNull())
        entry->setImageData(
            {{QStringLiteral("width"), image.width()}, {QStringLiteral("height"), image.height()}});
    return image;
}

QImage ReportCenterWindowController::iconFor(const ReportInfoElement::Ptr& entry, bool halo) const {
    using RCIcons::Kind;
    // The group decides, not the kind of entry: a memorized report shown in another group gets the
    // star, and iconClicked chooses its action by the same test.
    if (entry->group() == model_->memorizedGroup())
        return RCIcons::icon(Kind::Delete, halo);
    return RCIcons::icon(
        model_->isFavoriteElement(entry.get()) ? Kind::FavoriteActive : Kind::FavoriteInactive, halo);
}

// ---- Favourites ----

void ReportCenterWindowController::addRemoveFavorite() {
    if (!selected_)
        return;
    // The group's index is looked up only after the call, because a reload of the outline during
    // it would leave an earlier index stale.
    if (model_->addRemoveFavorite(selected_))
        outline_->expand(outlineModel_->indexOfGroup(model_->favoritesGroup()));
    updateDetails();
}

// ---- Deleting and renaming memorized reports ----

QString ReportCenterWindowController::nextSelectionAfterDeleting(const ReportInfoElement::Ptr& entry) const {
    const QModelIndex index = outlineModel_->indexOfEntry(entry.get());
    if (!index.isValid())
        return QString();
    // The row below is preferred, then the one above. Deleting the last of four rows, row 3, finds
    // nothing at row 4 and takes row 2; a sole entry has no neighbour and gives an empty string.
    for (const int row : {index.row() + 1, index.row() - 1})
        if (const ReportInfoElement::Ptr e = outlineModel_->entryAt(index.sibling(row, 0)))
            return e->descID();
    return QString();
}

void ReportCenterWindowController::quickDelete() {
    // The local pointer keeps the entry at hand while the calls below change selected_.
    const ReportInfoElement::Ptr entry = selected_;
    if (!entry)
        return;
    // Among the favourites, deleting only takes the entry off that list; no report is removed.
    if (entry->group() == model_->favoritesGroup()) {
        // Has to be set before the model changes, since listChanged uses it and the old row is
        // gone by then.
        nextSelectedID_ = nextSelectionAfterDeleting(entry);
        model_->addRemoveFavorite(entry);
        return;
    }
    if (entry->group() != model_->memorizedGroup() || !entry->isMemorized())
        return;
    nextSelectedID_ = nextSelectionAfterDeleting(entry);
    // The static cast relies on the isMemorized test just above.
    const auto* memorized = static_cast<const MemorizedReportInfoElement*>(entry.get());
    // If nothing was deleted the neighbour is forgotten, so that the next change of the list does
    // not jump to it.
    if (!deleteMemorized(memorized->recNum(), memorized->descID()))
        nextSelectedID_.clear();
}

// Deletes the record, moves its undo over to the window and then takes the entry out of the model.
// Returns false with nothing registered when the deletion did not happen; only a failed commit is
// reported here.
bool ReportCenterWindowController::deleteMemorized(int16_t recNum, const QString& uri) {
    MemReportsEdList* list = gpMemRptList();
    bool commitFailed = false;
    if (!list || recNum <= 0 ||
        !EdListDoDelete(list, 0, recNum, true, true, widget(), nullptr, &commitFailed)) {
        if (commitFailed)
            WarnMsg(commitFailedText(), widget());
        return false;
    }
    // The window holds the deletion's undo record now: the program's one-level undo no longer offers it.
    std::shared_ptr<HeldUndo> held;
    // The record has to be copied before UndoInit is called, and one without an undo procedure is
    // not worth keeping.
    if (UndoInfo* pending = UndoPeek(); pending && pending->undoProc)
        held = std::make_shared<HeldUndo>(*pending);
    UndoInit();
    if (held) {
        // The registered step shares ownership of the record, so its data lives as long as the
        // undo manager can still run that step.
        undo_.registerUndo(this, [this, held] { undoDelete(held); });
        if (!undo_.isUndoing())
            undo_.setActionName(loc("Delete Memorized Report"));
    }
    model_->removeMemorizedID(uri);
    return true;
}

// Puts the deleted record back in a transaction of its own and then registers the opposite step.
// doDelete leads to deleteMemorized, which registers undoDelete again, so undo and redo can take
// turns.
void ReportCenterWindowController::undoDelete(const std::shared_ptr<HeldUndo>& held) {
    EdListDocumentStore* store = EdListCurrentStore();
    std::unique_ptr<EdListConnection> c = store ? store->newEditConnection() : nullptr;
    MemReportsEdList* list = gpMemRptList();
    if (!c || !list || !held->record.undoProc)
        return;
    UndoInfo& record = held->record;
    c->beginTransaction();
    // The undo procedure takes its last argument as an integer, so the connection's address is
    // passed in that form; it has to write through the transaction opened here.
    record.undoProc(&record, kUndoPerform, 0, 0, reinterpret_cast<intptr_t>(c.get()));
    // If the commit fails, no redo is registered, because there is no restored record to delete
    // again.
    if (!c->endTransaction(true)) {
        UndoInit();
        WarnMsg(commitFailedText(), widget());
        return;
    }
    // The restored report may have another record number. If it was 12 and has been saved as 31,
    // the redo must delete 31; without a saved number the one in the undo record is used.
    const EdListView* view = list->View(int16_t(record.param3));
    const int16_t recNum = view && view->lastSavedRecNum > 0 ? view->lastSavedRecNum : int16_t(record.param2);
    undo_.registerUndo(this, [this, recNum] { doDelete(recNum); });
    model_->refreshMemorized();
}

void ReportCenterWindowController::doDelete(int16_t recNum) {
    // Refreshed first, so that the search below sees the entry that undoDelete brought back.
    model_->refreshMemorized();
    ReportInfoElement::Ptr entry;
    for (const ReportInfoElement::Ptr& e : model_->allEntries())
        if (e->isMemorized() && static_cast<const MemorizedReportInfoElement*>(e.get())->recNum() == recNum)
            entry = e;
    // Without a matching entry the deletion still goes ahead by record number, only with no
    // neighbour to select and an empty identifier.
    nextSelectedID_ = entry ? nextSelectionAfterDeleting(entry) : QString();
    if (!deleteMemorized(recNum, entry ? entry->descID() : QString()))
        nextSelectedID_.clear();
}

// Opens the name for editing in the outline, and so works only while the entry has a row there.
// The text comes back through setModelData and setData to renameMemorizedReport.
void ReportCenterWindowController::editMemorizedReport() {
    const QModelIndex index = selected_ ? outlineModel_->indexOfEntry(selected_.get()) : QModelIndex();
    if (!index.isValid() || !selected_->isMemorized())
        return;
    if (!selected_->isValidForCurrentUser()) {
        showRefusal();
        return;
    }
    outline_->setCurrentIndex(index);
    outline_->edit(index);
}

// Returning false keeps the old name, since the model hands the result on from setData.
bool ReportCenterWindowController::renameMemorizedReport(const ReportInfoElement::Ptr& entry,
                                                         const QString& name) {
    const auto* memorized = dynamic_cast<const MemorizedReportInfoElement*>(entry.get());
    MemReportsEdList* list = gpMemRptList();
    EdListDocumentStore* store = EdListCurrentStore();
    if (!memorized || !list || !store)
        return false;
    // Blanks at the ends do not count: "  Sales  " is stored as "Sales", and a name made only of
    // blanks is refused with a warning.
    const QString text = name.trimmed();
    if (text.isEmpty()) {
        WarnMsg(kWarnings, kMemRptWarnEmptyName, widget());
        return false;
    }
    const MemRptDisk* stored = list->GetElement(memorized->recNum());
    if (!stored)
        return false;
    // The change is made on a copy, so the record in the list stays as it was if the write fails.
    MemRptDisk record = *stored;
    record.name = text.left(79);
    std::unique_ptr<EdListConnection> c = store->newEditConnection();
    c->beginTransaction();
    const bool written = EdListWriteElement(c.get(), list, 0, memorized->recNum(), record) > 0;
    // The transaction is open by now and has to be ended in either case; written tells it whether
    // the change is to be kept. A failed write and a failed commit give the same warning.
    if (!c->endTransaction(written) || !written) {
        WarnMsg(commitFailedText(), widget());
        return false;
    }
    model_->refreshMemorized();
    return true;
}

// ---- The main menu ----

bool ReportCenterWindowController::respondsToAction(const QString& action) const {
    // While hideHandleMenuCommand_ is set, the window claims not to know the menu command, so that
    // the router looks for the next target.
    if (action == kHandleMenuCommand)
        return !hideHandleMenuCommand_;
    return action == QLatin1String("printTF:");
}

bool ReportCenterWindowController::performAction(const QString& action, TFMenuItem* sender) {
    if (action == QLatin1String("printTF:")) {
        print();
        return true;
    }
    if (action != kHandleMenuCommand || !sender)
        return false;
    // The same action carries all of these commands, and only the tag tells them apart.
    switch (sender->tag()) {
    case kDeleteTag:
        quickDelete();
        return true;
    case kRenameTag:
        editMemorizedReport();
        return true;
    default: {
        // Any other command goes to whoever handles it when this window does not.
        hideHandleMenuCommand_ = true;
        ActionTarget* next = CommandRouter::shared().targetForAction(action);
        hideHandleMenuCommand_ = false;
        return next && next->performAction(action, sender);
    }
    }
}

// A result of 1 enables the item and 0 disables it. Printing needs a report the user may run,
// while renaming and deleting need a memorized one.
int8_t ReportCenterWindowController::validateItem(TFMenuItem& item) {
    if (item.action() == QLatin1String("printTF:"))
        return selectionValidForCurrentUser() ? 1 : 0;
    if (item.action() != kHandleMenuCommand)
        return 0;
    if (item.tag() == kDeleteTag || item.tag() == kRenameTag)
        return selected_ && selected_->isMemorized() ? 1 : 0;
    // The same lookup as in performAction, so an item is enabled by the target that would carry
    // out its command.
    hideHandleMenuCommand_ = true;
    ActionTarget* next = CommandRouter::shared().targetForAction(kHandleMenuCommand);
    hideHandleMenuCommand_ = false;
    return next ? next->validateItem(item) : 0;
}

void ReportCenterWindowController::trackMainMenus() {
    trackMainMenuBar([this] { retitleMenus(); });
}

void ReportCenterWindowController::retitleMenus() {
    // The menu bar serves other windows too, so the titles are changed only while this one is the
    // key window.
    if (isClosed() || KeyGlueWindow() != widget())
        return;
    const bool memorized = selected_ && selected_->isMemorized();
    for (const QPointer<QMenu>& menu : trackedMenus()) {
        // A tracked menu may have been destroyed in the meantime, which leaves its QPointer null.
        if (!menu)
            continue;
        for (QAction* action : menu->actions()) {
            // Items are recognised by object name: command114 is the rename and command117 the
            // deletion. Their titles change only while a memorized report is selected, that of the
            // print item in any case.
            const QString name = action->objectName();
            if (name == QLatin1String("printTF:"))
                updateMenuItem(action, loc("Print..."));
            else if (memorized && name == QStringLiteral("command%1").arg(kRenameTag))
                updateMenuItem(action, loc("Edit Memorized Report's Name"));
            else if (memorized && name == QStringLiteral("command%1").arg(kDeleteTag))
                updateMenuItem(action, loc("Delete Memorized Report"));
        }
    }
}
