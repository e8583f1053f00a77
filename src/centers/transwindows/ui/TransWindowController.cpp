/*
 * Builds and drives the transaction windows: a searchable card list, the form on a backdrop and a
 * detail pane, side by side in one splitter. A request for a kind whose window is already open
 * goes to that window's model; otherwise a controller is made, loaded and only then shown. Clicks,
 * search text, selection changes and form commands are handed on to the model, which in turn uses
 * the controller as its view for rows, focus and notices. Closing and destruction share one
 * cleanup that cuts the model and form off from the controller before the form is destroyed. The
 * registration at the end ties these windows to the program's opener, to the stored commands that
 * reopen them and to the notice for saving the desktop.
 */
#include "centers/transwindows/ui/TransWindowController.h"

#include "app/document/MenuCommands.h"
#include "app/document/SavedDesktop.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/ui/EventNotice.h"
#include "centers/transwindows/TransListSource.h"
#include "centers/transwindows/ui/TransBackgrounds.h"
#include "centers/transwindows/ui/TransDetailPanel.h"
#include "centers/transwindows/ui/TransListRows.h"
#include "centers/transwindows/ui/TransPreview.h"
#include "centers/transwindows/ui/TransWindowSplit.h"
#include "core/base/AlertSounds.h"
#include "core/base/AppServices.h"
#include "core/base/DebugLog.h"
#include "core/base/MultiUserErrors.h"
#include "core/base/NotifyNames.h"
#include "core/base/StoredArchive.h"
#include "core/base/UserDefaults.h"
#include "core/ui/ViewExtensions.h"
#include "forms/FormMgr.h"
#include "forms/FormObj.h"
#include "forms/ui/FormContextMenu.h"
#include "forms/ui/FormsBase.h"
#include "kit/CompanyWindowArea.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/ListServices.h"
#include "transactions/engine/TransEdit.h"
#include "users/TFUserMO.h"
#include "users/UsersMgr.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCborMap>
#include <QCborValue>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScrollArea>
#include <QShortcut>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

namespace centers {

// The list that tells the window when a selection change comes from a key.
class TransListView : public QListView {
public:
    TransListView(TransWindowController& controller, QWidget* parent)
        : QListView(parent), controller_(controller) {}

protected:
    // The flag is up only while the base class handles the key. A selection change is signalled
    // from inside that call, so handlingKeyDown() answers true for it and false for changes made
    // by the mouse or by code.
    void keyPressEvent(QKeyEvent* event) override {
        controller_.keyDown_ = true;
        QListView::keyPressEvent(event);
        controller_.keyDown_ = false;
    }
    // The form's field ends its editing before the list takes the focus, as when the user leaves it, so
    // that the save question sees what was typed; a field that refuses its text keeps the focus.
    // The list takes the focus from a click itself (its policy keeps Qt from moving it first).
    void mousePressEvent(QMouseEvent* event) override {
        // With no form manager or no current field there is nothing to end, and the click goes
        // straight on. When the field refuses, the press is swallowed here, so the list keeps both
        // its old row and its old focus.
        FormMgr* fm = FormWinGetMgr(controller_.formWin());
        if (fm && FormMgrGetCurObj(fm) && !FormMgrExit(fm, true)) {
            event->accept();
            return;
        }
        // The focus moves before the base class sees the press, because that call may change the
        // selection and so start the model's selectionChanged().
        setFocus(Qt::MouseFocusReason);
        QListView::mousePressEvent(event);
    }

private:
    // The list does not own the controller. It lives in the controller's window, which the
    // destructor releases while the controller's members still exist.
    TransWindowController& controller_;
};

namespace {

// This name is written into every archive, checked on reading and used as the registration key.
// Changing it makes commands that are already stored unreadable here.
const QString kStoredCommandClass = QStringLiteral("TransDisplayWindowStoredCommand");

// The name fields a new transaction starts in: a sale's customer, a purchase's vendor or payee, a
// payment's customer.
constexpr int16_t kFirstSalesField = 603;
constexpr int16_t kFirstPurchaseField = 309;
constexpr int16_t kFirstPaymentField = 5603;
// The form's Save button.
constexpr int16_t kSaveButtonID = 54;

// One slot for each kind, indexed by the kind's numeric value. The table is built on first use, so
// a factory can be set even during static initialisation. An empty slot means that the plain
// TransWindowController is used.
std::array<TransWindowFactory, kTransKindCount>& factories() {
    static std::array<TransWindowFactory, kTransKindCount> table;
    return table;
}

} // namespace

// Hands back the factory it replaces, so that a caller can put it back later; setting an empty one
// returns the kind to the plain controller. The kind serves directly as an index and must lie
// below kTransKindCount.
TransWindowFactory SetTransWindowFactory(TransKind kind, TransWindowFactory factory) {
    TransWindowFactory previous = std::move(factories()[size_t(kind)]);
    factories()[size_t(kind)] = std::move(factory);
    return previous;
}

bool TransWindowServesKind(TransKind kind) {
    // A kind's own window class still needs the kind's form: without it the window would open nothing.
    return bool(TransFormEntryFor(kind));
}

// ---- Opening -------------------------------------------------------------------------------------------

TransWindowController* TransWindowController::windowOfKind(TFCompanyFileDoc* doc, TransKind kind) {
    if (!doc)
        return nullptr;
    // The first open window of the kind wins. The cast passes over the document's other windows,
    // and a controller that is closed but still listed does not count as open.
    for (WindowControllerInfo* c : doc->windowControllers())
        if (auto* mine = dynamic_cast<TransWindowController*>(c);
            mine && !mine->isClosed() && mine->kind().kind == kind)
            return mine;
    return nullptr;
}

// Returns the window that now shows the transaction. Null means that there is no current document
// or edit buffer, that the kind has no form, that its factory made nothing, or that loading
// failed. With a window of the kind already open, null means that its model did not show the
// transaction, and that window stays open.
TransWindowController* TransWindowController::showWindowWithTEdit(const TransKindInfo& kind,
                                                                  std::shared_ptr<TEditType> edit,
                                                                  uint32_t recNum) {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    if (!doc || !edit)
        return nullptr;
    if (TransWindowController* open = windowOfKind(doc, kind.kind))
        return open->model().showTransaction(*edit, recNum) ? open : nullptr;
    if (!TransWindowServesKind(kind.kind))
        return nullptr;
    const TransWindowFactory& factory = factories()[size_t(kind.kind)];
    TransWindowController* made = factory ? factory(kind, recNum) : new TransWindowController(kind, recNum);
    if (!made)
        return nullptr;
    // Set before load(), so that the release setting already holds if a failed load closes the
    // window just below.
    made->setReleasedWhenClosed(true);
    if (!made->load(edit.get(), recNum)) {
        made->close();
        return nullptr;
    }
    // By now the form is built and the panes have their sizes, so the window does not appear half
    // made.
    made->showWindow();
    NoteOpenedController(made);
    return made;
}

void TransWindowController::editTransWithTarget(uint32_t lineRecNum) {
    EditTransOfLine(lineRecNum);
}

// The record number is not used here; load() receives it again. The order of construction matters:
// the list model refers to the model, and buildWidgets() connects both to the widgets, so they
// must exist first.
TransWindowController::TransWindowController(const TransKindInfo& kind, uint32_t)
    : TFRegisteredWindowController(QString::fromLatin1(kind.nibName)) {
    model_ = std::make_unique<TransWindowModel>(
        kind, *this, store::TFCoreDataAccessHelper::newEditConnectionWithRetainedObjects());
    model_->setWindow(widget());
    listModel_ = std::make_unique<TransListModel>(*model_);
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    // Registered values answer only while nothing is stored under the key. The keys hold the
    // window name and the user, so each pair has its own settings.
    defaults.registerDefaults({{settingsKey(QStringLiteral(":OpenedBefore:")), false},
                               {settingsKey(QStringLiteral(":SortByAscending:")), false},
                               {settingsKey(QStringLiteral(":SortByOrder:")), 1}});
    buildWidgets();
    setFrameAutosaveName(settingsKey(QStringLiteral(":WindowFrame:")));
    // The destructor calls windowClosing() as well, so that method has to bear running twice.
    connect(this, &TFWindowController::windowWillClose, this, [this] { windowClosing(); });
}

// windowClosing() goes first, so that no notice reaches the model and the form no longer points at
// this controller while it is being destroyed. formRef_ is weak: it is empty when load() never got
// a form or the form is already gone, and then only the window is released.
TransWindowController::~TransWindowController() {
    windowClosing();
    // The form, its objects and the window go while the buffer they show still lives: the form's last
    // messages and its tables' closing read it.
    if (const std::shared_ptr<FormWinType> form = formRef_.lock()) {
        // The form is destroyed only while it is still the one attached to this window. Its
        // retired objects are freed in either case.
        if (FormWinFromWindow(widget()) == form.get())
            FormWinDestroy(form.get());
        FormWinFreeRetired(form.get());
    }
    releaseWindow();
}

// Joins window name, setting and user. Window "Sales", middle ":WindowFrame:" and user "U1" give
// "Sales:WindowFrame:U1". Without a current user the last part is empty, so such sessions share
// one key for each window.
QString TransWindowController::settingsKey(const QString& middle) const {
    const std::shared_ptr<TFUserMO> user = UsersMgr::sharedInstance().currentUser();
    return QStringLiteral("%1%2%3").arg(windowNibName(), middle, user ? user->userUUID : QString());
}

int16_t TransWindowController::formWinID() const {
    const FormWinType* form = formWin();
    return form ? form->windowID : 0;
}

// Runs once, from the constructor, and builds everything except the form itself, which load()
// brings in through the view passed to setFormsBase(). The widgets belong to the window through
// their parents or layouts and are deleted with it.
void TransWindowController::buildWidgets() {
    QWidget* window = widget();
    window->setWindowTitle(QString::fromLatin1(kind().title));
    window->resize(1040, 640);
    auto* outer = new QVBoxLayout(window);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 4, 8, 4);
    prev_ = new QToolButton(window);
    prev_->setObjectName(QStringLiteral("previousTransaction"));
    prev_->setArrowType(Qt::LeftArrow);
    prev_->setToolTip(QStringLiteral("Previous"));
    // The buttons leave the focus where it is, so that a field being edited is saved with the form.
    prev_->setFocusPolicy(Qt::NoFocus);
    next_ = new QToolButton(window);
    next_->setObjectName(QStringLiteral("nextTransaction"));
    next_->setArrowType(Qt::RightArrow);
    next_->setToolTip(QStringLiteral("Next"));
    next_->setFocusPolicy(Qt::NoFocus);
    templates_ = new QComboBox(window);
    templates_->setObjectName(QStringLiteral("templateMenu"));
    // A kind with template type 0 has no templates to offer, so its menu stays hidden.
    templates_->setVisible(kind().templateType != 0);
    bar->addWidget(prev_);
    bar->addWidget(next_);
    buildToolbar(window);
    bar->addWidget(toolbar_, 1);
    // The search stays in reach while the list is closed: typing into it opens the list.
    search_ = new QLineEdit(window);
    search_->setObjectName(QStringLiteral("search"));
    search_->setPlaceholderText(QStringLiteral("Search"));
    search_->setClearButtonEnabled(true);
    search_->setMaximumWidth(200);
    // The controller filters events for formsView_ as well, so its filter has to tell the two
    // widgets apart.
    search_->installEventFilter(this);
    bar->addWidget(search_);
    bar->addWidget(templates_);
    outer->addLayout(bar);
    // prevNext() takes 0 for the previous transaction and 1 for the next; the swipe handler below
    // uses the same two values.
    connect(prev_, &QToolButton::clicked, this, [this] { model_->prevNext(0); });
    connect(next_, &QToolButton::clicked, this, [this] { model_->prevNext(1); });

    split_ = new TransSplitter([this] { return splitGeometry(); }, window);
    split_->setObjectName(QStringLiteral("mainView"));
    auto* listPane = new QWidget(split_);
    listPane->setObjectName(QStringLiteral("listView"));
    auto* listLayout = new QVBoxLayout(listPane);
    listLayout->setContentsMargins(6, 6, 0, 6);
    list_ = new TransListView(*this, listPane);
    list_->setObjectName(QStringLiteral("sourceTable"));
    list_->setModel(listModel_.get());
    list_->setItemDelegate(new TransCardDelegate(kind(), list_));
    // Qt measures one card and uses that size for all rows, so the delegate must give every card
    // the same size.
    list_->setUniformItemSizes(true);
    list_->setFocusPolicy(Qt::TabFocus);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    buildSortPopup(listPane);
    listLayout->addWidget(sortPopup_, 0, Qt::AlignLeft);
    listLayout->addWidget(list_, 1);
    connect(search_, &QLineEdit::textChanged, this,
            [this](const QString& text) { model_->setSearchText(text); });
    // syncing_ is above zero while rowsReset() reloads the rows. A selection change caused by the
    // reload is not the user's choice and must not reach the model as one.
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (syncing_ == 0)
            model_->selectionChanged();
    });

    // The form stands on the cloth as a white sheet; the preview takes its place when flipped to.
    backdrop_ = new TransBackgroundView(split_);
    backdrop_->setObjectName(QStringLiteral("flipView"));
    // A negative direction goes to the previous transaction; zero or a positive one goes to the
    // next.
    backdrop_->setSwipeHandler([this](int direction) { model_->prevNext(direction < 0 ? 0 : 1); });
    auto* backdropLayout = new QVBoxLayout(backdrop_);
    backdropLayout->setContentsMargins(12, 10, 14, 18);
    formPane_ = new QWidget(backdrop_);
    formPane_->setObjectName(QStringLiteral("formsBox"));
    auto* formLayout = new QVBoxLayout(formPane_);
    formLayout->setContentsMargins(0, 0, 0, 0);
    // A form larger than the window can be made in the company's window area scrolls; otherwise the form
    // fills the scroll area and no bar shows.
    formScroll_ = new QScrollArea(formPane_);
    formScroll_->setObjectName(QStringLiteral("formScroll"));
    formScroll_->setFrameShape(QFrame::NoFrame);
    formScroll_->setWidgetResizable(true);
    formScroll_->setFocusPolicy(Qt::NoFocus);
    // Made without a parent: setWidget() below gives it to the scroll area, which owns it from
    // then on.
    formsView_ = new FormsBase;
    formsView_->setObjectName(QStringLiteral("formsBase"));
    formsView_->installEventFilter(this);
    // A line field's own menu carries the line commands under its items.
    SetFormContextMenuMaker(formsView_, [self = QPointer<TransWindowController>(this)] {
        // The maker is kept with the forms view, so it holds a guarded pointer and yields no menu
        // once the controller is gone.
        return self ? self->buildTableContextualMenu() : nullptr;
    });
    formScroll_->setWidget(formsView_);
    // The form draws its own sheet.
    formsView_->setAutoFillBackground(false);
    formLayout->addWidget(formScroll_, 1);
    // The field the keyboard goes to scrolls into view.
    connect(qApp, &QApplication::focusChanged, formScroll_, [scroll = formScroll_](QWidget*, QWidget* now) {
        // The signal comes for focus changes in the whole application, with null when no widget
        // has the focus, so only widgets inside this form count. The scroll area is the
        // connection's context object, which ends the connection when it is deleted.
        if (now && scroll->widget() && scroll->widget()->isAncestorOf(now))
            scroll->ensureWidgetVisible(now, 8, 8);
    });
    formLayout->addWidget(buildStatusStrip(formPane_));
    setFormsBase(formsView_);
    backdrop_->setFormsContainerView(formPane_);
    backdropLayout->addWidget(formPane_);

    detail_ = new QWidget(split_);
    detail_->setObjectName(QStringLiteral("detailContainer"));
    detail_->setMinimumWidth(int(kPaneMinWidth));
    auto* detailLayout = new QVBoxLayout(detail_);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    detailPanel_ = new DetailPanelViewController(detailPanelNibName(), *this, detail_);
    detailLayout->addWidget(detailPanel_);
    split_->addWidget(listPane);
    split_->addWidget(backdrop_);
    split_->addWidget(detail_);
    // Only the middle pane stretches: when the window grows, the form gets the extra room while
    // the list and the detail pane keep their widths.
    split_->setStretchFactor(0, 0);
    split_->setStretchFactor(1, 1);
    split_->setStretchFactor(2, 0);
    // The detail pane opens wide enough for its longest title beside its figure and a recent
    // transaction's kind in two lines at most.
    split_->setSizes({230, 600, 220});
    // The limits are applied when a handle is dragged, not for moves that the splitter makes while
    // it is itself being resized.
    connect(split_, &QSplitter::splitterMoved, this, [this] {
        if (!split_->resizing())
            applySizeLimits();
    });
    outer->addWidget(split_, 1);
    // Everything that mirrors the edit buffer is refreshed together here. A new part of the window
    // that shows the transaction should join this list, or it will keep showing the previous one.
    connect(this, &TransWindowController::tEditChanged, this, [this] {
        updateBoundValues();
        detailsChanged();
        updateTemplateSelection();
        previewFollowsSelection();
    });
    connect(templates_, &QComboBox::activated, this, [this](int index) { selectTemplate(index); });
    connect(this, &TransWindowController::detailPanelInfoChanged, this, [this] { detailsChanged(); });
    addFormKeys(window);
}

// Tab stays in the form: the bar's search and template menu are reached by the mouse. The form's own
// keys: Ctrl+S saves as its Save button does, Escape closes as the close box does (asking first when the
// form holds changes); Ctrl+F4 is the window area's.
void TransWindowController::addFormKeys(QWidget* window) {
    search_->setFocusPolicy(Qt::ClickFocus);
    templates_->setFocusPolicy(Qt::ClickFocus);
    const auto key = [window, this](const QKeySequence& sequence, auto run) {
        auto* shortcut = new QShortcut(sequence, window);
        // The keys act only while the focus is in this window or one of its children. Several
        // transaction windows can share one top-level window, and a wider context would make their
        // equal shortcuts ambiguous.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, run);
    };
    key(QKeySequence(Qt::CTRL | Qt::Key_S), [this] {
        FormWinType* form = formWin();
        // Saving goes through a click on the form's own button, so it takes the same path as the
        // mouse. If the form lacks the button, or the button is hidden or disabled, Ctrl+S does
        // nothing.
        FormObj* save =
            form && FormWinValidObjID(form, kSaveButtonID) ? FormWinGetObj(form, kSaveButtonID) : nullptr;
        if (auto* button = save ? qobject_cast<QAbstractButton*>(save->viewer()) : nullptr;
            button && button->isVisible() && button->isEnabled())
            button->click();
    });
    key(QKeySequence(Qt::Key_Escape), [this] {
        // An open list (a field's completions, a pop-up's menu) takes Escape itself.
        if (!QApplication::activePopupWidget())
            CompanyWindowArea::frameOf(widget())->close();
    });
}

// Prepares the edit buffer, builds the form and then brings the rest of the window into step with
// it. It returns false when no form came up, and the caller then closes the window. View and
// connection must be set before the form is built, since building receives the buffer; the steps
// after it rely on the form being there.
bool TransWindowController::load(const TEditType* given, uint32_t recNum) {
    TEditType& edit = *model_->edit();
    // Only a buffer marked as prefilled is copied whole, and only when both sides have a newT.
    // Otherwise nothing but the view is taken over from the given buffer.
    if (given && given->prefilled && edit.newT && given->newT) {
        TEditCopy(edit, *given);
        edit.prefilled = true;
    }
    if (given)
        edit.view = given->view;
    // Set after the copy above, so that the window's own connection stands whatever the copy
    // brought along.
    edit.connection = model_->connection();
    if (!initFormsSystem(edit, recNum) || !formWin())
        return false;
    // A weak reference, so that the destructor can tell whether the form still exists without
    // keeping it alive.
    formRef_ = FormWinWeakRef(formWin());
    observeNotices();
    model_->formBuilt(recNum);
    // Each entry carries its record number as item data, the name being only for display. A
    // separator counts as an item in the combo box, so positions in the menu match positions in
    // the fetched list. Without a context the menu stays empty.
    if (store::Context* c = model_->context()) {
        templates_->clear();
        for (const TemplateEntry& t : FetchTemplates(*c, kind().templateType)) {
            if (t.isSeparator())
                templates_->insertSeparator(templates_->count());
            else
                templates_->addItem(t.name, t.recNum);
        }
    }
    updateTemplateSelection();
    installWindowProc();
    // The stored pane widths come first and are then fitted to the room there is now, which may
    // differ from when they were saved.
    restorePanes();
    fitPanesToRoom();
    updateDetailPanelView();
    detailPanel_->refresh();
    updateBoundValues();
    // Written last, so that the steps above still read the old value on a first opening, and a
    // failed load leaves it untouched.
    UserDefaults::standardUserDefaults().setObject(settingsKey(QStringLiteral(":OpenedBefore:")), true);
    return true;
}

// False both when the kind has no form entry and when the entry fails to build the form.
bool TransWindowController::initFormsSystem(TEditType& edit, uint32_t recNum) {
    const TransFormEntry& entry = TransFormEntryFor(kind().kind);
    return entry && entry(edit, recNum, this);
}

// Chooses where typing starts, in three steps: the form's current field unless it is a button,
// then the first of the known starting fields that the form has and shows, then the forms view
// itself. The order of the fields decides: a form with 309 but no 603 starts in 309, and one with
// both starts in 603.
QWidget* TransWindowController::initialMainViewResponder() const {
    FormMgr* fm = FormWinGetMgr(formWin());
    // A button pressed by the keyboard keeps no cursor: the form starts again in its first field.
    if (FormObj* current = fm ? FormMgrGetCurObj(fm) : nullptr)
        if (auto* view = qobject_cast<QWidget*>(current->viewer());
            view && !qobject_cast<QAbstractButton*>(view))
            return view;
    // A form with no field chosen yet starts in the name the user fills first: the customer of a sale,
    // the vendor or payee of a purchase.
    for (int16_t first : {kFirstSalesField, kFirstPurchaseField, kFirstPaymentField})
        if (FormWinType* form = formWin(); form && FormWinValidObjID(form, first))
            if (FormObj* o = FormWinGetObj(form, first); o && !o->isHidden())
                if (auto* view = qobject_cast<QWidget*>(o->viewer()))
                    return view;
    return formsView_;
}

// The callbacks capture this controller, so their tokens are kept for windowClosing() to remove
// before it goes away. The model hears of a merge both before and after it happens.
void TransWindowController::observeNotices() {
    NotificationCenter& center = NotificationCenter::defaultCenter();
    observers_.push_back(center.addObserver(NOTIFY_DOCUMENT_CONTEXT_WILL_UPDATE, [this](const TFNotice& n) {
        model_->documentContextWillMerge(n);
    }));
    observers_.push_back(center.addObserver(NOTIFY_DOCUMENT_CONTEXT_DID_UPDATE, [this](const TFNotice& n) {
        model_->documentContextDidMerge(n);
    }));
}

// Runs when the window closes and again from the destructor. The pane sizes are saved only the
// first time, while the window still has its layout; the rest can be repeated without effect.
void TransWindowController::windowClosing() {
    if (!closedOnce_) {
        closedOnce_ = true;
        savePanes();
    }
    NotificationCenter& center = NotificationCenter::defaultCenter();
    for (NotificationCenter::Token t : observers_)
        center.removeObserver(t);
    // Emptied so that a second run does not remove the same tokens again.
    observers_.clear();
    if (model_) {
        // From here on neither the selection nor the form can call back into this controller,
        // which may be gone before they are.
        model_->stopObservingSelection();
        if (FormWinType* form = model_->form())
            form->controller = nullptr;
    }
}

void TransWindowController::dismissOrRestartFromError(const TFError& error) {
    // The merge hook reports a transaction another user deleted.
    if (error.isMultiUserDeleteError())
        return;
    if (FormWinType* form = formWin())
        FormWinRestart(form, -5);
}

// ---- FormsDelegate -------------------------------------------------------------------------------------

void TransWindowController::formsCloseHostWindow() {
    close();
}

WindowControllerInfo* TransWindowController::formsWindowControllerForFormWin(FormWinType*) {
    return this;
}

void TransWindowController::formsWillProcessCommand(FormWinType*, int16_t cmd, FormObj*, int16_t, FormWord d1,
                                                    FormWord, FormWord) {
    model_->formsWillProcessCommand(cmd, d1);
}

bool TransWindowController::formsProcessCommand(FormWinType* form, int16_t cmd, FormObj* object, int16_t id,
                                                FormWord d1, FormWord d2, FormWord d3, FormWord* retValue) {
    return model_->formsProcessCommand(form, cmd, object, id, d1, d2, d3, retValue);
}

void TransWindowController::formsDidProcessCommand(FormWinType*, int16_t cmd, FormObj*, int16_t, FormWord d1,
                                                   FormWord, FormWord) {
    model_->formsDidProcessCommand(cmd, d1);
    // Done after the model has handled the restart, so that the bound values show what it left in
    // the buffer.
    if (cmd == kFMRestart)
        updateBoundValues();
}

// ---- The view of the model -----------------------------------------------------------------------------

void TransWindowController::rowsReset() {
    // A counter rather than a flag, so that with nested resets the selection stays quiet until the
    // outermost one ends.
    ++syncing_;
    listModel_->reset();
    --syncing_;
}

// Moves the current row and the selection together. Unlike rowsReset() it does not raise syncing_,
// so a change made here is passed on to the model's selectionChanged().
void TransWindowController::selectRow(int row) {
    const QModelIndex index = listModel_->index(row, 0);
    list_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                        QItemSelectionModel::Current);
}

// Gives -1 when nothing is selected. The list allows a single selection, so the first index is the
// whole answer.
int TransWindowController::selectedRow() const {
    const QModelIndexList selected = list_->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.front().row();
}

void TransWindowController::scrollToRow(int row) {
    list_->scrollTo(listModel_->index(row, 0));
}

void TransWindowController::setPrevEnabled(bool on) {
    prev_->setEnabled(on);
}

bool TransWindowController::listVisible() const {
    // Asks whether the pane itself was hidden, not whether it is on screen, so the answer also
    // holds before the window is shown.
    return !list_->parentWidget()->isHidden();
}

void TransWindowController::focusList() {
    list_->setFocus(Qt::OtherFocusReason);
}

void TransWindowController::focusInitial() {
    focusView(initialMainViewResponder());
}

void TransWindowController::focusView(QWidget* view) {
    if (!view)
        return;
    // A field of the form takes the keyboard through the form, which then edits it.
    FormWinType* form = formWin();
    FormMgr* fm = FormWinGetMgr(form);
    FormObj* current = fm ? FormMgrGetCurObj(fm) : nullptr;
    FormObj* chosen = FormObjOf(view);
    // Only an object that the form finds under its own ID can be selected through the form. A
    // table's field, or an object whose ID is unknown or leads to a different object, gets the
    // plain widget focus below instead.
    if (chosen && (chosen->isTableField() || !FormWinValidObjID(form, chosen->objID()) ||
                   FormWinGetObj(form, chosen->objID()) != chosen))
        chosen = nullptr;
    // The field that is already current is not selected a second time.
    if (chosen && current != chosen)
        FormWinSelectObj(form, chosen->objID(), kFocusTypeMove);
    view->setFocus(Qt::OtherFocusReason);
    // The window area gives the keyboard to its own choice (the first control it finds) when it activates
    // a window that is not yet shown: once it is, the view chosen now takes it back. Chosen again then, the
    // area's choice would stand for the form's current field.
    if (!widget()->isVisible() && !focusAfterShow_) {
        // The flag keeps a single timer pending, however often the focus is set before the window
        // shows. The zero delay lets the running code finish first, including the call that shows
        // the window.
        focusAfterShow_ = true;
        QTimer::singleShot(0, this, [this, chosen = QPointer<QWidget>(view)] {
            focusAfterShow_ = false;
            // In the meantime the chosen view may have been deleted, moved out of the window or
            // hidden; the form's starting field then takes its place. The window is visible by
            // now, so this inner call cannot queue another timer.
            if (widget()->isVisible())
                focusView(chosen && widget()->isAncestorOf(chosen) && chosen->isVisibleTo(widget())
                              ? chosen.data()
                              : initialMainViewResponder());
        });
    }
}

bool TransWindowController::handlingKeyDown() const {
    return keyDown_;
}

void TransWindowController::beep() {
    TFAlerts::TFBeep(AlertSound::kTiny);
}

void TransWindowController::showNotice(const QString& text) {
    TFEventWindowController::showEventWindow(
        {{kEventTextKey, text}, {kEventTargetWindow, QVariant::fromValue<QObject*>(widget())}});
}

void TransWindowController::presentRecordDeleted() {
    TFError error;
    error.domain = ErrorDomains::veravorAvidaMultiUser();
    error.code = kMultiUserRecordGoneError;
    presentError(error);
}

// The first half of a pair: call it before the form's contents change and slideFromSnapshot()
// afterwards. With the form out of sight nothing is grabbed, and without a picture the slide does
// nothing.
void TransWindowController::captureSnapshot() {
    if (formsView_->isVisible())
        snapshot_ = formsView_->grab();
}

void TransWindowController::slideFromSnapshot(Slide direction) {
    if (snapshot_.isNull())
        return;
    // The form view slides inside its pane, so that the splitter keeps its three panes.
    ::slideFromSnapshot(formsView_, snapshot_,
                        direction == Slide::Left ? QStringLiteral("Left") : QStringLiteral("Right"));
    // Each picture serves one slide; a later call without a new capture returns at once.
    snapshot_ = QPixmap();
}

bool TransWindowController::formPaneVisible() const {
    return formsView_->isVisible();
}

void TransWindowController::showWindow() {
    TFWindowController::showWindow();
}

// ---- Stored commands -----------------------------------------------------------------------------------

std::unique_ptr<StoredCommand> TransWindowController::storedCommandForNorvaneToolbar() const {
    // Stores the window's class name and its view, not the transaction being shown.
    return TransDisplayWindowStoredCommand::storedCommandForTransWindowControllerClass(
        QString::fromLatin1(kind().className), tviewType());
}

void TransDisplayWindowStoredCommand::execute() {
    // Cleared first, so that a run that stops early does not leave the window of an earlier run
    // behind.
    window_ = nullptr;
    // The name and view may come from an archive, so both are checked: the class must be a known
    // kind and the view must be one of that kind's own.
    const TransKindInfo* kind = TransKindForClassName(controllerClass);
    if (!kind || std::find(kind->views.begin(), kind->views.end(), tView) == kind->views.end()) {
        DebugNSPrint(
            QStringLiteral("No transaction window \"%1\" for view %2\n").arg(controllerClass).arg(tView));
        return;
    }
    if (UsersMgr::sharedInstance().userHasAccessToView(tView))
        return;
    std::shared_ptr<TEditType> edit = NewTEditType();
    if (!edit)
        return;
    edit->view = tView;
    // The command carries no transaction, so it passes record number 0 with a fresh buffer that
    // has only its view set.
    window_ = TransWindowController::showWindowWithTEdit(*kind, edit, 0);
}

// Writes the class name and two values as a CBOR map. The keys must match those that
// initWithCoder() looks up.
QByteArray TransDisplayWindowStoredCommand::encodeWithCoder() const {
    QCborMap archive;
    archive.insert(QStringLiteral("$class"), kStoredCommandClass);
    archive.insert(QStringLiteral("controllerClass"), controllerClass);
    archive.insert(QStringLiteral("tView"), int(tView));
    return archive.toCborValue().toCbor();
}

// Returns null for an archive of another class, one that does not decode, or one whose values have
// the wrong type or range. Whether the window kind exists is left to execute().
std::unique_ptr<TransDisplayWindowStoredCommand>
TransDisplayWindowStoredCommand::initWithCoder(const QByteArray& archive) {
    if (StoredArchiveClass(archive) != kStoredCommandClass)
        return nullptr;
    const std::optional<QCborMap> map = DecodeStoredCborMap(archive, "TransDisplayWindowStoredCommand");
    if (!map)
        return nullptr;
    const QCborValue cls = map->value(QStringLiteral("controllerClass"));
    const QCborValue view = map->value(QStringLiteral("tView"));
    // The view is held in 16 signed bits, so the range is checked before narrowing: 40000 would
    // otherwise turn into -25536.
    if (!cls.isString() || !view.isInteger() || view.toInteger() < 0 || view.toInteger() > 32767)
        return nullptr;
    return std::make_unique<TransDisplayWindowStoredCommand>(cls.toString(), int16_t(view.toInteger()));
}

void RegisterTransactionWindows() {
    static bool registered = false;
    // A second run would add another observer for the desktop notice, and each open window would
    // then be saved twice.
    if (registered)
        return;
    registered = true;
    InstallPreviewFormPrinters();
    TransactionWindowOpener opener;
    opener.show = [](int16_t view, std::shared_ptr<TEditType> edit, uint32_t masterRecNum,
                     int32_t) -> TFWindowRef {
        // A view that belongs to no transaction kind gives a null window, just as a failed opening
        // does.
        const TransKindInfo* kind = TransKindForView(view);
        TransWindowController* shown =
            kind ? TransWindowController::showWindowWithTEdit(*kind, std::move(edit), masterRecNum) : nullptr;
        return shown ? shown->window() : nullptr;
    };
    // Answers without opening anything. True means that the view's kind has a form; show can still
    // return null, for instance when no company document is current.
    opener.serves = [](int16_t view) {
        const TransKindInfo* kind = TransKindForView(view);
        return kind && TransWindowServesKind(kind->kind);
    };
    SetTransactionWindowOpener(std::move(opener));
    RegisterStoredCommandClass(kStoredCommandClass,
                               [](const QByteArray& archive) -> std::unique_ptr<StoredCommand> {
                                   return TransDisplayWindowStoredCommand::initWithCoder(archive);
                               });
    // The token is not kept, as this observer is meant to last as long as the program. It captures
    // nothing and finds the document and its open windows anew for each notice.
    NotificationCenter::defaultCenter().addObserver(NOTIFY_SAVEDESKTOP, [](const TFNotice&) {
        TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
        if (!doc)
            return;
        for (WindowControllerInfo* c : doc->windowControllers())
            if (auto* mine = dynamic_cast<TransWindowController*>(c); mine && !mine->isClosed())
                SaveWindowRestoreInfoWithStoredCommand(
                    mine->widget(), TransDisplayWindowStoredCommand(
                                        QString::fromLatin1(mine->kind().className), mine->tviewType()));
    });
}

} // namespace centers
