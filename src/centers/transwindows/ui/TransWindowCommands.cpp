// The transaction window around its form: the toolbar, the panes and their toggles, the list's sort
// pop-up, the menu validation and the line table's context menu, the commands the window forwards, the
// detail pane's name and the preview flip.

#include "app/document/MenuCommands.h"
#include "app/document/MenuValidation.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/ui/MainMenus.h"
#include "centers/transwindows/TransWindowKindRules.h"
#include "centers/transwindows/ui/TransBackgrounds.h"
#include "centers/transwindows/ui/TransDetailPanel.h"
#include "centers/transwindows/ui/TransListRows.h"
#include "centers/transwindows/ui/TransPreview.h"
#include "centers/transwindows/ui/TransWindowController.h"
#include "centers/transwindows/ui/TransWindowSplit.h"
#include "controls/FOTable.h"
#include "controls/LineItemTable.h"
#include "core/base/AlertService.h"
#include "core/base/AppServices.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/DebugLog.h"
#include "core/base/Undo.h"
#include "core/base/UserDefaults.h"
#include "core/ui/ViewExtensions.h"
#include "entries/EdListEditForm.h"
#include "forms/FormMgr.h"
#include "forms/TEditForms.h"
#include "forms/ui/FormsBase.h"
#include "kit/CompanyWindowArea.h"
#include "lists/kinds/EdListItems.h"
#include "sales/salesforms/InvoiceTables.h"
#include "store/TFCoreDataAccessHelper.h"
#include "timejobs/estimates/EstimateForm.h"
#include "timejobs/estimates/EstimateTables.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransRecordConvert.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace centers {

namespace {

// Object number of the line table on every kind but the estimate, whose grid has its own number;
// lineTableID() chooses between them.
constexpr int16_t kLineTableID = 641;
constexpr int16_t kSetUpStrings = 12100;
constexpr uint16_t kSetUpButton = 14;
constexpr int kPaneAnimationMs = 200;

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

// These are bare names: each is passed through settingsKey() wherever it is read or written, and
// one used without it would miss what the other methods stored.
const QString kListWidthKey = QStringLiteral(":ListPanelWidth:");
const QString kDetailWidthKey = QStringLiteral(":DetailPanelWidth:");
const QString kSplitKey = QStringLiteral(":SplitView:");
const QString kToolbarKey = QStringLiteral(":ToolbarConfig:");
const QString kSortOrderKey = QStringLiteral(":SortByOrder:");
const QString kSortAscendingKey = QStringLiteral(":SortByAscending:");

// The list pane's width that shows each row's texts whole: the widest card, the list's frame and scroll bar
// and the pane's margins.
int listPaneWidthForRows(const QListView* list) {
    const auto* cards = list ? qobject_cast<const TransCardDelegate*>(list->itemDelegate()) : nullptr;
    const QAbstractItemModel* rows = list ? list->model() : nullptr;
    // Zero stands for "no wish": togglePane takes the largest of several widths and restorePanes
    // asks for more than the present one, so a zero drops out in both.
    if (!cards || !rows)
        return 0;
    int widest = 0;
    // Measures every row, not just those in view, so the cost grows with the length of the list.
    for (int r = 0; r < rows->rowCount(); ++r)
        widest =
            std::max(widest, cards->widthFor(rows->index(r, 0).data(TransListModel::RowInfoRole).toMap()));
    const QMargins margins = list->parentWidget() && list->parentWidget()->layout()
                                 ? list->parentWidget()->layout()->contentsMargins()
                                 : QMargins();
    // With a widest card of 180, a frame of 1, a scroll bar of 16 and margins of 8 and 8, the pane
    // asks for 180 + 2 + 16 + 16 = 214.
    return widest + 2 * list->frameWidth() + list->style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
           margins.left() + margins.right();
}

// Decides in insertItemLine whether the selection is moved after the item has gone into its line.
bool isSalesKind(TransKind kind) {
    return kind == TransKind::Invoice || kind == TransKind::SalesReceipt || kind == TransKind::CreditMemo ||
           kind == TransKind::Estimate || kind == TransKind::PurchaseOrder;
}

// A new item's buffer named and typed before its window opens.
class NamedItemPreFill : public CEdListPreFill {
public:
    NamedItemPreFill(int16_t type, QString name) : type_(type), name_(std::move(name)) {}
    bool ClientPreFill(EdListViewEditBase* edit) override {
        // A buffer that is not an item is left as it is, and the answer is still true.
        if (auto* item = dynamic_cast<IEdit*>(edit)) {
            item->type = type_;
            item->name = name_;
        }
        return true;
    }

private:
    int16_t type_;
    QString name_;
};

// Runs the new item's window of the type (modal, on the window) with the name filled in; the saved
// item's record number, or -1.
int16_t setUpItem(int16_t type, const QString& name, QWidget* window) {
    ItemsEdList* items = gpItemList();
    if (!items)
        return -1;
    // The list's views are numbered one above the item types: type 3 is edited in view 4.
    const int16_t view = int16_t(type + 1);
    EdListView* v = items->View(view);
    if (!v)
        return -1;
    // The result is read from this field once the window has closed. A number left by an earlier
    // save would make a cancelled window look like a saved item, so it is cleared first.
    v->lastSavedRecNum = 0;
    // Lives on the stack, which holds because the window runs modally and is finished with it when
    // EdListDoEdit returns.
    NamedItemPreFill preFill(type, name);
    EdListDoEdit(items, view, 0, 0, &preFill, window, true);
    return v->lastSavedRecNum > 0 ? v->lastSavedRecNum : int16_t(-1);
}

} // namespace

// ---- The toolbar ---------------------------------------------------------------------------------------

void TransWindowController::buildToolbar(QWidget* window) {
    toolbar_ = new QToolBar(window);
    toolbar_->setObjectName(QStringLiteral("transToolbar"));
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The object name is the action's identity: toolbarAction() finds it by that name and the
    // stored list of hidden items holds it. A changed name loses the user's setting and, for the
    // three checkable buttons, the update of their check marks.
    const auto add = [this](const char* name, const QString& title, auto slot, bool checkable = false) {
        QAction* a = toolbar_->addAction(title);
        a->setObjectName(QString::fromLatin1(name));
        a->setCheckable(checkable);
        // Connected to triggered, not toggled, because setChecked() does not emit triggered.
        // updatePaneButtons can therefore correct the marks without starting another toggle.
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add(
        "toggleListView", loc("List"), [this] { toggleListView(); }, true)
        ->setChecked(true);
    add(
        "toggleDetailView", loc("Details"), [this] { toggleDetailView(); }, true)
        ->setChecked(true);
    toolbar_->addSeparator();
    add("printTrans", loc("Print"), [this] { printEmail(0); });
    add("emailTrans", loc("E-mail"), [this] { printEmail(1); });
    // canPreview() looks the kind up among the registered printers, so InstallPreviewFormPrinters
    // has to run before a window builds its toolbar, or the button starts out disabled.
    add(
        "preview", loc("Preview"), [this] { preview(); }, true)
        ->setEnabled(canPreview());
    toolbar_->addSeparator();
    add("editName", loc("Edit Name"), [this] { editName(); });
    add("editNotes", loc("Notes"), [this] { editNotes(); });
    // New and Customize wait for the template designer's link.
    add("newTemplate", loc("New Template"), [] {})->setEnabled(false);
    add("customizeTemplate", loc("Customize"), [] {})->setEnabled(false);
    const QVariantMap config =
        UserDefaults::standardUserDefaults().objectForKey(settingsKey(kToolbarKey)).toMap();
    // On a first opening the map is empty. Without the contains checks a missing "visible" would
    // read as false and hide the bar, and a missing "style" would read as 0, which is icons
    // without text.
    if (config.contains(QStringLiteral("visible")))
        toolbar_->setVisible(config.value(QStringLiteral("visible")).toBool());
    if (config.contains(QStringLiteral("style")))
        toolbar_->setToolButtonStyle(Qt::ToolButtonStyle(config.value(QStringLiteral("style")).toInt()));
    const QStringList hidden = config.value(QStringLiteral("hidden")).toStringList();
    // Separators have no object name and are passed over. Names stored for an action that no
    // longer exists match nothing and do no harm.
    for (QAction* a : toolbar_->actions())
        if (!a->objectName().isEmpty() && hidden.contains(a->objectName()))
            a->setVisible(false);
    toolbar_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(toolbar_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // Built anew for each request, so the Shift key counts as it is held at that moment.
        // exec() blocks until the menu closes, which lets it live on the stack.
        QMenu menu;
        connect(menu.addAction(loc("Customize Toolbar...")), &QAction::triggered, this,
                [this] { runToolBarCustomization(); });
        // With Shift held, the layout's sizes for the log.
        if (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier)
            connect(menu.addAction(loc("Log Layout Info")), &QAction::triggered, this,
                    [this] { debugLogLayoutInfo(); });
        menu.exec(toolbar_->mapToGlobal(at));
    });
}

// Writes the same three entries that buildToolbar reads back; a change to one side needs the
// other.
QVariantMap TransWindowController::toolbarConfiguration() const {
    QStringList hidden;
    for (QAction* a : toolbar_->actions())
        if (!a->objectName().isEmpty() && !a->isVisible())
            hidden << a->objectName();
    // isHidden() tells whether the bar itself was hidden. isVisible() would also be false while
    // the window is off screen, and the bar would then be stored as switched off.
    return {{QStringLiteral("visible"), !toolbar_->isHidden()},
            {QStringLiteral("style"), int(toolbar_->toolButtonStyle())},
            {QStringLiteral("hidden"), hidden}};
}

void TransWindowController::runToolBarCustomization() {
    auto* dialog = new QDialog(widget());
    dialog->setObjectName(QStringLiteral("toolbarCustomization"));
    dialog->setWindowTitle(loc("Customize Toolbar"));
    // open() at the end returns at once, so the dialog is made on the heap and deletes itself when
    // it closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(dialog);
    auto* items = new QListWidget(dialog);
    items->setObjectName(QStringLiteral("toolbarItems"));
    for (QAction* a : toolbar_->actions()) {
        if (a->isSeparator() || a->objectName().isEmpty())
            continue;
        auto* row = new QListWidgetItem(a->text(), items);
        row->setData(Qt::UserRole, a->objectName());
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(a->isVisible() ? Qt::Checked : Qt::Unchecked);
    }
    layout->addWidget(items);
    auto* showBar = new QCheckBox(loc("Show Toolbar"), dialog);
    showBar->setObjectName(QStringLiteral("showToolbar"));
    showBar->setChecked(!toolbar_->isHidden());
    layout->addWidget(showBar);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // The answer comes later, through the accepted signal, and the toolbar may be gone by then.
    // The list and the check box need no such guard: they are children of the dialog that sends
    // the signal.
    QPointer<QToolBar> bar(toolbar_);
    connect(dialog, &QDialog::accepted, this, [this, bar, items, showBar] {
        if (!bar)
            return;
        for (int i = 0; i < items->count(); ++i)
            if (QAction* a = toolbarAction(items->item(i)->data(Qt::UserRole).toString()))
                a->setVisible(items->item(i)->checkState() == Qt::Checked);
        bar->setVisible(showBar->isChecked());
        // Stored after the changes are applied, since toolbarConfiguration() reads the toolbar and
        // not the dialog. Cancel changes nothing, because the check marks are read only on
        // acceptance.
        UserDefaults::standardUserDefaults().setObject(settingsKey(kToolbarKey), toolbarConfiguration());
    });
    dialog->open();
}

void TransWindowController::debugLogLayoutInfo() const {
    FormMgr* fm = FormWinGetMgr(formWin());
    if (!fm) {
        DebugPrint(QStringLiteral("no formWin\n"));
        return;
    }
    QSizeF minSize, maxSize;
    FormMgrGetMinMaxInfo(fm, &minSize, &maxSize);
    DebugPrint(QStringLiteral("form min size = %1,%2\n")
                   .arg(minSize.width(), 0, 'f', 6)
                   .arg(minSize.height(), 0, 'f', 6));
    for (int i = 0; i < split_->count(); ++i) {
        const QWidget* pane = split_->widget(i);
        // A hidden pane still carries its last width, so it is logged as 0 to match what takes
        // room in the window.
        const int width = pane->isHidden() ? 0 : pane->width();
        DebugPrint(QStringLiteral("subview %1 size = %2, %3\n")
                       .arg(i)
                       .arg(double(width), 0, 'f', 6)
                       .arg(double(pane->height()), 0, 'f', 6));
    }
}

// Null when no action has the name, which the callers test before they use the result.
QAction* TransWindowController::toolbarAction(const QString& objectName) const {
    for (QAction* a : toolbar_->actions())
        if (a->objectName() == objectName)
            return a;
    return nullptr;
}

// A click flips a checkable action's mark before its slot runs. This sets the marks from the real
// state of the panes and the preview, so a refused toggle must end here too, or its button shows
// the wrong state.
void TransWindowController::updatePaneButtons() {
    if (QAction* a = toolbarAction(QStringLiteral("toggleListView")))
        a->setChecked(listPaneOpen());
    if (QAction* a = toolbarAction(QStringLiteral("toggleDetailView")))
        a->setChecked(detailPaneOpen());
    if (QAction* a = toolbarAction(QStringLiteral("preview")))
        a->setChecked(isPreviewShowing());
}

// ---- Panes ---------------------------------------------------------------------------------------------

SplitGeometry TransWindowController::splitGeometry() const {
    // The splitter holds the list pane at 0, the form pane at 1 and the detail pane at 2; the pane
    // methods rely on these positions.
    SplitGeometry g;
    g.listPaneWidth = split_->widget(0)->isHidden() ? 0 : split_->widget(0)->width();
    // A hidden detail pane counts as starting at the right edge: in a splitter 1000 wide it gives
    // 1000, while one shown from 760 on gives 760.
    g.detailPaneX = split_->widget(2)->isHidden() ? split_->width() : split_->widget(2)->x();
    // Without a form manager formSlack stays as constructed. With one, a viewport of 640 over a
    // form that needs 600 gives 40, and a viewport of 560 gives 0, not a negative number.
    if (FormMgr* fm = FormWinGetMgr(formWin())) {
        QSizeF minSize, maxSize;
        FormMgrGetMinMaxInfo(fm, &minSize, &maxSize);
        // What shows of the form: a form that scrolls has none to give.
        g.formSlack = std::max(0.0, double(formScroll_->viewport()->width()) - minSize.width());
    }
    return g;
}

bool TransWindowController::listPaneOpen() const {
    // Asks for the pane's own hidden state, so the answer also holds before the window is on
    // screen. A closed pane is a hidden one throughout, not one of zero width.
    return !split_->widget(0)->isHidden();
}

bool TransWindowController::detailPaneOpen() const {
    return !split_->widget(2)->isHidden();
}

void TransWindowController::toggleListView() {
    togglePane(PaneSide::List);
}

void TransWindowController::toggleDetailView() {
    togglePane(PaneSide::Detail);
}

// Opens or closes a side pane by animating the frame around the window, so that the form keeps its
// width where there is room. It first works out the end state, then drops the size limits and
// moves the stretch to the pane, and puts both back when the animation has finished.
void TransWindowController::togglePane(PaneSide side) {
    // A second toggle during the motion would take its starting sizes from a half-moved window, so
    // it is refused; the click's check mark is put back.
    if (paneAnimations_ > 0) {
        updatePaneButtons();
        return;
    }
    const int index = side == PaneSide::List ? 0 : 2;
    const int other = side == PaneSide::List ? 2 : 0;
    QWidget* pane = split_->widget(index);
    const QString key = settingsKey(side == PaneSide::List ? kListWidthKey : kDetailWidthKey);
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    const bool opening = pane->isHidden();
    // Read before anything is shown, hidden or resized: the starting layout, the stored widths and
    // the final layout are all worked out from these three numbers. A hidden pane counts as 0.
    const QList<int> before = split_->sizes();
    int width = 0;
    if (opening) {
        width = defaults.objectForKey(key).toInt();
        // Nothing stored reads as 0. The pane then opens at the largest of its size hint, the
        // minimum pane width and, for the list, the width its rows ask for.
        if (width <= 0)
            width = std::max({pane->sizeHint().width(), int(kPaneMinWidth),
                              side == PaneSide::List ? listPaneWidthForRows(list_) : 0});
    } else {
        // Closing stores the present width, which the next opening reads back from the same key.
        width = before[index];
        defaults.setObject(key, width);
    }
    // Inside the company's window area the frame around the window moves.
    QWidget* window = CompanyWindowArea::frameOf(widget());
    const QRect from = window->geometry();
    PaneOpeningFit fit{TogglePaneFrame(from, side, opening, width, split_->handleWidth())};
    // A window grown past the area that holds it stays inside: the form narrows, the other pane closes.
    QWidget* otherPane = split_->widget(other);
    // Closing makes the window smaller, so the fit is worked out for openings alone, and only
    // inside an MDI area; elsewhere the frame from TogglePaneFrame stands.
    if (QMdiSubWindow* sub = CompanyWindowArea::subWindowOf(widget()); sub && opening && sub->mdiArea())
        fit = FitOpeningPane(fit.frame, side, sub->mdiArea()->viewport()->size(),
                             int(splitGeometry().formSlack.value_or(0)),
                             otherPane->isHidden() ? 0 : before[other], split_->handleWidth());
    const QRect to = fit.frame;
    if (fit.closeOther) {
        // The other pane's width is stored before it is hidden, as savePanes skips closed panes
        // and its own button will look for the width here.
        defaults.setObject(settingsKey(side == PaneSide::List ? kDetailWidthKey : kListWidthKey),
                           before[other]);
        otherPane->hide();
    }
    // While the window moves only the pane changes; the window's limits follow at the end.
    split_->setResizing(true);
    // Qt holds a widget to its minimum size, so with the limits in place the frame would stop
    // short on its way to a smaller size. applySizeLimits() sets them again at the end.
    widget()->setMinimumSize(0, 0);
    window->setMinimumSize(0, 0);
    // The splitter gives changes of width to the panes that stretch. With the form at 0 and the
    // moving pane at 1, the pane takes up the window's change; a minimum of 1 lets it start from,
    // or shrink to, almost nothing.
    split_->setStretchFactor(1, 0);
    split_->setStretchFactor(index, 1);
    pane->setMinimumWidth(1);
    if (opening) {
        pane->show();
        // Opening the list from {0, 600, 240} starts at {1, 600, 240}; if the detail pane has to
        // close, it starts at {1, 600, 0}.
        QList<int> start = before;
        start[index] = 1;
        if (fit.closeOther)
            start[other] = 0;
        split_->setSizes(start);
    }
    // Raised before the animation starts and lowered in its finished handler, which covers the
    // whole time in which another toggle must be refused.
    ++paneAnimations_;
    auto* animation = new QPropertyAnimation(window, "geometry", this);
    animation->setDuration(kPaneAnimationMs);
    animation->setStartValue(from);
    animation->setEndValue(to);
    // Fixed now and copied into the handler. From {0, 600, 240} with the form narrowed by 40 and
    // the detail pane kept, the form ends at 560 and the detail pane at 240.
    const int formWidth = before[1] - fit.formNarrowed, otherWidth = fit.closeOther ? 0 : before[other];
    connect(animation, &QPropertyAnimation::finished, this, [=, this] {
        window->setGeometry(to);
        // A closing pane is hidden at the end and not at the start, so that it is seen to shrink
        // with the window.
        if (!opening)
            pane->hide();
        // Lays the window out at once, so the splitter has its final width before the sizes are
        // divided below.
        if (widget()->layout())
            widget()->layout()->activate();
        QList<int> sizes = {0, 0, 0};
        sizes[index] = opening ? width : 0;
        sizes[1] = formWidth;
        sizes[other] = otherWidth;
        // Set outright, so that rounding along the animation leaves no trace in the final widths.
        split_->setSizes(sizes);
        // Gives the stretch back to the form, so that later resizing of the window goes to the
        // form and not to the side pane.
        split_->setStretchFactor(index, 0);
        split_->setStretchFactor(1, 1);
        // The detail pane gets its minimum width back; the list pane goes without one.
        pane->setMinimumWidth(index == 2 ? int(kPaneMinWidth) : 0);
        split_->setResizing(false);
        // Comes after the panes have their final state, since the limits have to fit the panes
        // that are open now.
        applySizeLimits();
        --paneAnimations_;
        updatePaneButtons();
        // Sent last, when the count is already lowered and the buttons are right, so a listener
        // may toggle a pane straight away.
        Q_EMIT panesSettled();
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void TransWindowController::restorePanes() {
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    // The dividers' places and which panes were collapsed.
    const QVariantMap split = defaults.objectForKey(settingsKey(kSplitKey)).toMap();
    // An empty state means that no layout was saved for this window's settings key, which is taken
    // as a first opening.
    const QByteArray state = split.value(QStringLiteral("state")).toByteArray();
    if (!state.isEmpty()) {
        split_->restoreState(state);
    } else if (const int wanted = listPaneWidthForRows(list_); wanted > split_->sizes()[0]) {
        // A first opening: the list as wide as its rows ask, as far as the window can grow with it and
        // still show its form whole in the room for windows.
        applySizeLimits();
        QList<int> sizes = split_->sizes();
        const QSize room = CompanyWindowArea::windowRoom();
        // With a list at 180 that wants 300, a room of 1000 and a window that needs 900, spare is
        // 100 and the list grows by 100 to 280. Without a valid room the whole wish of 120 counts
        // as spare.
        const int spare = room.isValid() ? room.width() - sizeLimits().first.width() : wanted - sizes[0];
        // The inner max keeps the upper bound from going below 0 when the window already needs
        // more than the room; std::clamp requires its bounds in order.
        if (const int grow = std::clamp(wanted - sizes[0], 0, std::max(0, spare)); grow > 0) {
            sizes[0] += grow;
            split_->setSizes(sizes);
        }
    }
    // Hidden explicitly after the sizes are set, because listPaneOpen() and detailPaneOpen() go by
    // the hidden state and not by a width of zero.
    if (split.value(QStringLiteral("listCollapsed")).toBool())
        split_->widget(0)->hide();
    if (split.value(QStringLiteral("detailCollapsed")).toBool())
        detail_->hide();
    // A first opening while Guide Me is on starts with the detail pane closed.
    const MenuValidationHooks& hooks = menuValidationHooks();
    if (!defaults.boolForKey(settingsKey(QStringLiteral(":OpenedBefore:"))) && hooks.guideMeState &&
        hooks.guideMeState() == 1 && detailPaneOpen()) {
        // Taken before the pane is hidden, as a hidden pane's size reads as 0 and the window would
        // then not shrink by the pane's width.
        const int width = split_->sizes()[2];
        detail_->hide();
        QRect frame =
            TogglePaneFrame(widget()->geometry(), PaneSide::Detail, false, width, split_->handleWidth());
        // The old minimum still counts the detail pane and would stop the window from shrinking,
        // so it is dropped first and worked out anew afterwards.
        widget()->setMinimumSize(0, 0);
        widget()->setGeometry(frame);
        applySizeLimits();
    }
    updatePaneButtons();
}

// A window wider than the company's window area opens with its list pane closed, and then its detail
// pane, until it shows whole; the List and Details buttons open them again.
void TransWindowController::fitPanesToRoom() {
    const QSize room = CompanyWindowArea::windowRoom();
    // A window already on screen keeps its panes, and without a valid room there is nothing to
    // measure against.
    if (!room.isValid() || widget()->isVisible())
        return;
    // The limits are worked out again in each round, so the second one measures the window without
    // the list. With a room of 1000 and a need of 1150, closing a list of 200 brings the need to
    // about 950 and the detail pane stays open.
    for (PaneSide side : {PaneSide::List, PaneSide::Detail}) {
        applySizeLimits();
        QWidget* pane = split_->widget(side == PaneSide::List ? 0 : 2);
        // The width that shows the form whole, not the smallest the area bounds the window to.
        if (sizeLimits().first.width() <= room.width() || pane->isHidden())
            continue;
        const int width = split_->sizes()[side == PaneSide::List ? 0 : 2];
        // Stored as togglePane does on closing, so that the pane's button opens it again at this
        // width.
        UserDefaults::standardUserDefaults().setObject(
            settingsKey(side == PaneSide::List ? kListWidthKey : kDetailWidthKey), width);
        pane->hide();
        widget()->setMinimumSize(0, 0);
        widget()->setGeometry(
            TogglePaneFrame(widget()->geometry(), side, false, width, split_->handleWidth()));
    }
    // The loop sets the limits at the start of a round, so a pane closed in the last round is not
    // yet counted in them.
    applySizeLimits();
    updatePaneButtons();
}

void TransWindowController::savePanes() {
    // Without a splitter there are no panes or dividers to record.
    if (!split_)
        return;
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    defaults.setObject(settingsKey(kSplitKey),
                       QVariantMap{{QStringLiteral("state"), split_->saveState()},
                                   {QStringLiteral("listCollapsed"), !listPaneOpen()},
                                   {QStringLiteral("detailCollapsed"), !detailPaneOpen()}});
    const QList<int> sizes = split_->sizes();
    // A closed pane's size reads as 0 and would overwrite the width stored when it was closed, so
    // only open panes write theirs.
    if (listPaneOpen())
        defaults.setObject(settingsKey(kListWidthKey), sizes[0]);
    if (detailPaneOpen())
        defaults.setObject(settingsKey(kDetailWidthKey), sizes[2]);
    defaults.setObject(settingsKey(kToolbarKey), toolbarConfiguration());
}

// ---- Sorting -------------------------------------------------------------------------------------------

void TransWindowController::buildSortPopup(QWidget* listPane) {
    sortPopup_ = new QToolButton(listPane);
    sortPopup_->setObjectName(QStringLiteral("sortPopup"));
    sortPopup_->setPopupMode(QToolButton::InstantPopup);
    sortPopup_->setAutoRaise(true);
    QFont small = sortPopup_->font();
    small.setPointSizeF(10.0);
    sortPopup_->setFont(small);
    auto* menu = new QMenu(sortPopup_);
    // The tag is at once the menu item's data, the number stored in the settings and the model's
    // sort order, so the constants from date to creation must stay consecutive and keep their
    // values.
    for (int tag = kSortByDate; tag <= kSortByCreation; ++tag) {
        QAction* item = menu->addAction(TransSortItemTitle(tag, kind().kind));
        item->setData(tag);
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, [this, tag] { resort(tag); });
    }
    menu->addSeparator();
    QAction* direction = menu->addAction(loc("Ascending"));
    direction->setData(kSortDirectionTag);
    direction->setCheckable(true);
    connect(direction, &QAction::triggered, this, [this] { toggleSortDirection(); });
    sortPopup_->setMenu(menu);
    const UserDefaults& defaults = UserDefaults::standardUserDefaults();
    // The stored numbers pass through TransSortState, as they do in resort and
    // toggleSortDirection, and the model gets what the state gives back. An order that was never
    // stored reads as 0.
    const TransSortState stored(defaults.objectForKey(settingsKey(kSortOrderKey)).toInt(),
                                defaults.boolForKey(settingsKey(kSortAscendingKey)));
    model_->setSortOrder(stored.order(), stored.ascending());
    syncSortMenu();
}

void TransWindowController::syncSortMenu() {
    for (QAction* a : sortPopup_->menu()->actions()) {
        // The separator carries no data and reads as 0, which is skipped; 0 can therefore not
        // serve as the tag of a sort order.
        const int tag = a->data().toInt();
        if (tag == kSortDirectionTag)
            a->setChecked(model_->sortAscending());
        else if (tag != 0)
            a->setChecked(tag == model_->sortOrder());
    }
    sortPopup_->setText(TransSortPopupTitle(model_->sortOrder(), kind().kind));
    sortPopup_->adjustSize();
}

void TransWindowController::resort(int tag) {
    TransSortState state(model_->sortOrder(), model_->sortAscending());
    // False means that the state took no change, so neither the settings nor the model is touched
    // and the list is not sorted again.
    if (state.resort(tag)) {
        UserDefaults::standardUserDefaults().setObject(settingsKey(kSortOrderKey), tag);
        model_->setSortOrder(state.order(), state.ascending());
    }
    // Runs even when the order stayed the same: clicking the item already marked has cleared its
    // mark, and this sets it again.
    syncSortMenu();
}

void TransWindowController::toggleSortDirection() {
    TransSortState state(model_->sortOrder(), model_->sortAscending());
    state.toggleDirection();
    // Stores the direction alone; the order has its own key and is written in resort.
    UserDefaults::standardUserDefaults().setObject(settingsKey(kSortAscendingKey), state.ascending());
    model_->setSortOrder(state.order(), state.ascending());
    syncSortMenu();
}

// ---- Menus ---------------------------------------------------------------------------------------------

void TransWindowController::installWindowProc() {
    WinExtra* extra = GetWinExtra(widget());
    // A second call must not get past this point: formProc_ would then hold this same procedure,
    // and forwarding a message would call itself without end.
    if (!extra || extra->proc == &TransWindowController::transWindowProc)
        return;
    // The form's own procedure is kept, because transWindowProc passes on what it does not answer
    // itself.
    formProc_ = extra->proc;
    extra->proc = &TransWindowController::transWindowProc;
}

WinWord TransWindowController::transWindowProc(TFWindowRef window, int16_t message, WinWord wParam,
                                               WinWord lParam, TFDefWindowProc def) {
    // The procedure is static and serves every transaction window, so the controller is looked up
    // from the window for each message and may be null.
    auto* self = dynamic_cast<TransWindowController*>(TFWindowController::controllerOf(window));
    if (self && message == kWMValidateMenu && lParam) {
        // The answer is 1 for enabled and -1 for disabled. An empty answer means that the tag is
        // not this window's concern, and the message goes on to the form.
        if (const std::optional<bool> on =
                self->validateMenuItem(*reinterpret_cast<TFValidatedItem*>(lParam)))
            return *on ? 1 : -1;
    }
    if (self && message == kWMCommand) {
        // The plain line items (no submenu): the user may set up the missing item.
        if (lParam == kTransCmdInsertSubtotal || lParam == kTransCmdInsertDiscount) {
            // The empty name leads insertItemLine straight to the offer to set up an item.
            // Commands for a named item do not come this way: their submenu entries call
            // insertItemLine themselves.
            self->insertItemLine(lParam == kTransCmdInsertSubtotal ? kSubtotalItemType : kDiscountItemType,
                                 QString());
            return 1;
        }
    }
    // Without a controller the default procedure handles the message; without that one either, the
    // result is 0, for not handled.
    TFWindowProc form = self ? self->formProc_ : nullptr;
    return form ? form(window, message, wParam, lParam, def)
                : (def ? def(window, message, wParam, lParam) : 0);
}

bool TransWindowController::validateLineItems() const {
    // True while the form's current object sits in a table; the context menu and insertLine depend
    // on the same test.
    FormMgr* fm = FormWinGetMgr(formWin());
    return fm && FormMgrCurObjInTable(fm);
}

std::optional<bool> TransWindowController::validateMenuItem(TFValidatedItem& item) {
    const int tag = item.tag();
    if (!TransMenuValidatesTag(tag))
        return std::nullopt;
    // The submenu is filled during validation, so its names are read again each time the item is
    // validated.
    if (tag == kTransCmdInsertSubtotal || tag == kTransCmdInsertDiscount)
        fillLineSubmenu(item, tag == kTransCmdInsertSubtotal ? kSubtotalItemType : kDiscountItemType);
    FormMgr* fm = FormWinGetMgr(formWin());
    return TransMenuEnabled(tag, validateLineItems(), [fm, tag, &item] {
        return fm && FormMgrValidateUserInterfaceItem(fm, FormMenuItem{tag, &item});
    });
}

void TransWindowController::fillLineSubmenu(TFValidatedItem& item, int16_t type) {
    auto* menuItem = dynamic_cast<QtMenuItem*>(&item);
    // Only a Qt menu item has an action that can carry a submenu; any other kind of item is left
    // as it is.
    QAction* action = menuItem ? menuItem->qAction() : nullptr;
    if (!action)
        return;
    const QString title =
        type == kSubtotalItemType ? loc("Insert Subtotal Line") : loc("Insert Discount Line");
    const std::vector<QString> names = ItemNamesOfType(type);
    action->setText(title);
    // With no item of the type the entry loses its submenu and becomes a plain command, which
    // transWindowProc answers with the offer to set one up.
    if (names.empty()) {
        if (QMenu* old = action->menu()) {
            action->setMenu(nullptr);
            old->deleteLater();
        }
        return;
    }
    QMenu* sub = action->menu();
    if (!sub) {
        sub = new QMenu(title, qobject_cast<QWidget*>(action->parent()));
        action->setMenu(sub);
    }
    // The submenu is kept and emptied. clear() deletes the actions it owns together with their
    // connections, so repeated validation does not pile up entries.
    sub->clear();
    // The connections below belong to the submenu, not to this controller, so they can outlive the
    // window; a click after the window has gone then does nothing.
    QPointer<TransWindowController> self(this);
    for (const QString& name : names)
        connect(sub->addAction(name), &QAction::triggered, sub, [self, type, name] {
            if (self)
                self->insertItemLine(type, name);
        });
}

std::unique_ptr<QMenu> TransWindowController::buildTableContextualMenu() {
    // Null tells eventFilter that there is no menu for this place, and the event takes its
    // ordinary course.
    if (!validateLineItems())
        return nullptr;
    auto menu = std::make_unique<QMenu>(loc("Contextual Menu"));
    menu->setObjectName(QStringLiteral("Contextual Menu"));
    QPointer<TransWindowController> self(this);
    menu->addAction(loc("Insert Line"), this, [self] {
        if (self)
            self->insertLine();
    });
    menu->addAction(loc("Delete Line"), this, [self] {
        if (self)
            self->deleteLine();
    });
    for (const int16_t type : {kSubtotalItemType, kDiscountItemType}) {
        const QString title =
            type == kSubtotalItemType ? loc("Insert Subtotal Line") : loc("Insert Discount Line");
        const std::vector<QString> names = ItemNamesOfType(type);
        // The same rule as in the menu bar: no names give a plain entry whose empty name leads to
        // the set-up offer, otherwise each name gets an entry in a submenu.
        if (names.empty()) {
            menu->addAction(title, this, [self, type] {
                if (self)
                    self->insertItemLine(type, QString());
            });
            continue;
        }
        QMenu* sub = menu->addMenu(title);
        for (const QString& name : names)
            sub->addAction(name, this, [self, type, name] {
                if (self)
                    self->insertItemLine(type, name);
            });
    }
    return menu;
}

void TransWindowController::insertLine() {
    // The open line of the form's table takes the blank line before it directly; otherwise the command
    // goes the menu's way, to the object with the focus.
    FormWinType* form = formWin();
    auto* object = form ? dynamic_cast<FOTable*>(FormWinGetObj(form, lineTableID())) : nullptr;
    PeloraTable* table = object ? object->peloraTable() : nullptr;
    // A textRow of -1 means that no line is open, and the command then goes out through the menu.
    if (table && table->textRow != -1 && validateLineItems()) {
        TableInsertRows(table, table->textRow, 1);
        return;
    }
    sendCommand(kTransCmdInsertLine, true);
}

void TransWindowController::deleteLine() {
    sendCommand(kTransCmdDeleteLine, true);
}

int16_t TransWindowController::lineTableID() const {
    // insertLine and insertItemLine both look their table up by this number, so they work on the
    // same one.
    return kind().kind == TransKind::Estimate ? kEstimateGridObj : kLineTableID;
}

void TransWindowController::insertSubtotalLine(const QString& itemName) {
    insertItemLine(kSubtotalItemType, itemName);
}

void TransWindowController::insertDiscountLine(const QString& itemName) {
    insertItemLine(kDiscountItemType, itemName);
}

void TransWindowController::insertItemLine(int16_t type, const QString& itemName) {
    FormWinType* form = formWin();
    TEditType* edit = form ? TEditFormToTEdit(form) : nullptr;
    auto* object = form ? dynamic_cast<FOTable*>(FormWinGetObj(form, lineTableID())) : nullptr;
    PeloraTable* table = object ? object->peloraTable() : nullptr;
    // Checked before the line is inserted, so that a form without a transaction or a line table is
    // left unchanged.
    if (!edit || !table)
        return;
    insertLine();
    // An empty name and a lookup that gives 0 or less both count as no item and come to the offer
    // below.
    int16_t item = itemName.isEmpty() ? int16_t(-1) : ItemOfTypeAndName(type, itemName);
    if (item <= 0) {
        const bool subtotal = type == kSubtotalItemType;
        AlertRequest request;
        request.kind = 1;
        request.style = AlertRequest::Style::Informational;
        request.message = subtotal ? loc("Subtotal Item Not Found") : loc("Discount Item Not Found");
        request.informativeText = loc("You can choose to setup one now.");
        request.hasInformativeText = true;
        // Buttons count from 1 in this order: 1 sets up an item and 2 is Cancel, also reached by
        // Escape. Any answer but 1 ends here.
        request.buttons = {GetIndNSString(kSetUpStrings, kSetUpButton), loc("Cancel")};
        request.escapeButton = 2;
        request.sheetParent = widget();
        if (TFAlertPresenter().present(request).button != 1)
            return;
        item = setUpItem(type, subtotal ? QStringLiteral("Subtotal") : QStringLiteral("Discount"), widget());
        // The item window was cancelled, or could not be opened.
        if (item <= 0)
            return;
    }
    // The estimate's grid enters the item as leaving its item cell would.
    const bool taken = kind().kind == TransKind::Estimate ? EstimateTableTakeItem(*edit, table, item)
                                                          : InvoiceTableTakeItem(*edit, table, item);
    // Kinds outside the sales group, and a line that did not accept the item, keep the selection
    // as it is.
    if (!isSalesKind(kind().kind) || !taken)
        return;
    const int32_t row = TableGetLastActiveRow(table);
    if (type == kSubtotalItemType) {
        table->selectRow(row + 1, true, 1);
        table->selectRow(row, true, -1);
    } else {
        // Rows count from 0: in a table of 5 the last row is 4, and 4 + 1 < 5 fails, so there is
        // no row below to step to before this one is selected again.
        if (row + 1 < TableGetTotRows(table))
            table->selectRow(row + 1, true, 1);
        table->selectRow(row, true, -1);
    }
}

void TransWindowController::sendCommand(int32_t command, bool passWindow) {
    // Print and e-mail pass no window, while the line commands name this one as their target.
    DoMenuCommand(command, passWindow ? window() : nullptr);
}

void TransWindowController::printEmail(int segment) {
    // Segment 0 prints; any other segment sends e-mail.
    sendCommand(segment == 0 ? kTransCmdPrint : kTransCmdEmail, false);
}

bool TransWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == formsView_ && event->type() == QEvent::ContextMenu) {
        // The event is consumed only when a menu was made; a click outside the line table goes on
        // to the base class.
        if (std::unique_ptr<QMenu> menu = buildTableContextualMenu()) {
            menu->exec(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
    }
    // The filter sees the key before the field does, so text() is still without the typed
    // character. The result is not used, and the key reaches the field in either case.
    if (watched == search_ && event->type() == QEvent::KeyPress)
        textShouldBeginEditing(search_->text(), static_cast<QKeyEvent*>(event)->text());
    return TFRegisteredWindowController::eventFilter(watched, event);
}

bool TransWindowController::textShouldBeginEditing(const QString& current, const QString& typed) {
    // Starting to type into an empty field while the list is closed opens the list.
    if (!typed.isEmpty() && typed.at(0).isPrint() && current.isEmpty() && !listPaneOpen() &&
        paneAnimations_ == 0)
        toggleListView();
    return true;
}

// ---- The detail pane -----------------------------------------------------------------------------------

store::ObjectPtr TransWindowController::detailNameMO() const {
    const TEditType* edit = formWin() ? model_->edit().get() : nullptr;
    // lastTarg is the index of the last target, so a value below 0 means that there is no targs[0]
    // to read.
    if (!edit || !edit->newT || edit->newT->lastTarg < 0)
        return nullptr;
    const int16_t name = edit->newT->targs[0].name;
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    store::Context* context = doc ? doc->managedObjectContext() : nullptr;
    // Name numbers start above 0; a transaction without a chosen name has no record to fetch.
    if (name <= 0 || !context)
        return nullptr;
    return store::TFCoreDataAccessHelper::moForTableID(QStringLiteral("names"), name, *context);
}

QString TransWindowController::detailPanelNibName() const {
    const TEditType* edit = formWin() ? model_->edit().get() : nullptr;
    // No transaction at all asks for the panel of no name type, while a transaction whose name is
    // still open falls through to the kind's own name type.
    if (!edit || !edit->newT || edit->newT->lastTarg < 0)
        return DetailPanelNibName(std::nullopt);
    // A name not chosen yet reads as the kind of name the form is made for.
    const store::ObjectPtr name = detailNameMO();
    return DetailPanelNibName(name ? std::optional<int>(name->value(u"type").toInt())
                                   : FormNameTypeOf(kind().kind));
}

void TransWindowController::updateDetailPanelView() {
    const QString nib = detailPanelNibName();
    // A panel that already fits is kept, so moving between transactions with the same kind of name
    // does not rebuild it. An empty nib name leaves the present panel in place.
    if (!detailPanel_ || nib.isEmpty() || detailPanel_->nibName() == nib)
        return;
    auto* made = new DetailPanelViewController(nib, *this, detail_);
    // Takes over the old panel's place at once, without waiting for the layout to run.
    made->setGeometry(detailPanel_->geometry());
    // replaceWidget() hands back the old panel's layout item, which the caller owns and has to
    // delete; the panel itself is not deleted with it.
    delete detail_->layout()->replaceWidget(detailPanel_, made);
    // Out of sight at once: its deletion waits for the event loop, and a nested loop may hold it back.
    detailPanel_->hide();
    detailPanel_->deleteLater();
    detailPanel_ = made;
    made->show();
}

void TransWindowController::detailsChanged() {
    // The panel is changed before the refresh, so that the values go into the one that stays.
    updateDetailPanelView();
    if (detailPanel_)
        detailPanel_->refresh();
}

void TransWindowController::editName() {
    if (detailPanel_)
        detailPanel_->editName();
}

void TransWindowController::editNotes() {
    if (detailPanel_)
        detailPanel_->editNotes();
}

void TransWindowController::previewFollowsSelection() {
    // Another transaction selected while the preview shows: its preview, once the selection has settled.
    // The edit changes while the model restarts the form, before it records the new selection: compare
    // once the event that chose it has run.
    if (!isPreviewShowing())
        return;
    QPointer<TransWindowController> self(this);
    QTimer::singleShot(0, this, [self] {
        // The printed row is recorded as soon as the first of several queued calls runs; the
        // others then find the same row and do not print it again.
        if (!self || !self->isPreviewShowing() || self->model_->priorSelectedObject() == self->previewedRow_)
            return;
        self->previewedRow_ = self->model_->priorSelectedObject();
        self->preview_->update(*self);
    });
}

// ---- Templates -----------------------------------------------------------------------------------------

void TransWindowController::updateTemplateSelection() {
    const TEditType* edit = model_->edit().get();
    if (!edit || !edit->newT)
        return;
    // Without the blocker, setting the box would send the same signals as a choice by the user.
    const QSignalBlocker quiet(templates_);
    // A template that is not in the box gives -1, which leaves the box without a selection.
    templates_->setCurrentIndex(templates_->findData(int(edit->newT->template_)));
}

void TransWindowController::selectTemplate(int index) {
    const QVariant recNum = templates_->itemData(index);
    TEditType* edit = model_->edit().get();
    // An index of -1 or an entry without data gives an invalid value, and the transaction stays as
    // it is.
    if (!recNum.isValid() || !edit || !edit->newT)
        return;
    // The change to the buffer stands between tEditWillChange and tEditDidChange, and the early
    // return comes before both so that they stay paired.
    tEditWillChange();
    edit->newT->template_ = recNum.toInt();
    if (FormMgr* fm = FormWinGetMgr(formWin()))
        FormMgrExit(fm, false);
    updateTemplateLayout();
    tEditDidChange();
    // A preview on screen shows the new template once the change has settled.
    if (isPreviewShowing() && widget()->isVisible()) {
        QPointer<TransWindowController> self(this);
        QTimer::singleShot(0, this, [self] {
            // Asked again because the preview may have been flipped away before this call runs.
            if (self && self->isPreviewShowing())
                self->preview_->update(*self);
        });
    }
}

// ---- Preview -------------------------------------------------------------------------------------------

bool TransWindowController::canPreview() const {
    return bool(PreviewFormPrinterFor(kind().kind));
}

bool TransWindowController::isPreviewShowing() const {
    // The preview is made on first use, so a null one counts as not showing.
    return preview_ && !preview_->isHidden();
}

void TransWindowController::preview() {
    if (isPreviewShowing()) {
        // The floating panel is put away before the turn, so that it is not on show while the pane
        // flips back.
        preview_->controlPanelView()->hide();
        QVariantAnimation* flip = flipToView(preview_, formPane_);
        // The buttons are set when the flip has finished, because they follow the hidden state of
        // the preview, which is in its final state only then.
        connect(flip, &QAbstractAnimation::finished, this, [this] {
            updatePaneButtons();
            Q_EMIT flipDone();
        });
        return;
    }
    // The transaction is saved before it is previewed. If the save does not go through, the form
    // stays in front and the button, already checked by the click, is cleared again.
    if (!canPreview() || !doSaveAndSelect()) {
        updatePaneButtons();
        return;
    }
    if (!preview_) {
        // Made on the first preview: most windows never show one.
        preview_ = new PreviewViewController(backdrop_);
        // Hidden before it joins the layout, so that isPreviewShowing() stays false and the form
        // keeps its room until the flip brings the preview in.
        preview_->hide();
        backdrop_->layout()->addWidget(preview_);
    }
    // Printed before the flip, so the pages are in place when the pane turns.
    preview_->update(*this);
    // Marks this row as printed, which keeps previewFollowsSelection from printing it a second
    // time.
    previewedRow_ = model_->priorSelectedObject();
    QVariantAnimation* flip = flipToView(formPane_, preview_);
    // The flip takes time, and the preview could be gone when it ends. The panel flashes only
    // then, as the pane is not fully in view before.
    QPointer<PreviewViewController> shown(preview_);
    connect(flip, &QAbstractAnimation::finished, this, [this, shown] {
        if (shown)
            shown->flashPanel();
        updatePaneButtons();
        Q_EMIT flipDone();
    });
}

// ---- Bound values --------------------------------------------------------------------------------------

QString TransWindowController::statusStamp() const {
    const TEditType* edit = formWin() ? model_->edit().get() : nullptr;
    if (!edit || !edit->newT || edit->newT->lastTarg < 0)
        return {};
    // Gives an image name, not the words to show; stampText() turns it into text. It goes by the
    // first target alone.
    return edit->newT->targs[0].noPost ? QStringLiteral("Stamp_PendingNonPosting") : QString();
}

QString TransWindowController::formattedTransBalance() const {
    const QString label = loc("Balance Due: ");
    const TEditType* edit = formWin() ? model_->edit().get() : nullptr;
    // Without a transaction the text is the bare label, so the part before the colon can still be
    // used as a title.
    const QString text = !edit || !edit->newT
                             ? label
                             : label + store::FormatUnsignedAmount(BalToDecimal(edit->newT->transBal));
    return kind().kind == TransKind::CreditMemo ? CreditMemoBalanceText(text) : text;
}

namespace {

// What the stamp reads for its image name; empty for none.
QString stampText(const QString& stamp) {
    if (stamp == QLatin1String(kStampPaid))
        return loc("PAID");
    if (stamp == QLatin1String(kStampReceivedInFull))
        return loc("RECEIVED IN FULL");
    if (stamp == QLatin1String(kStampClosed))
        return loc("CLOSED");
    if (stamp == QLatin1String("Stamp_PendingNonPosting"))
        return loc("PENDING");
    // A name not listed above gives no text, and updateBoundValues then hides the label.
    return {};
}

// The sales forms' own label of their balance field.
constexpr int16_t kBalanceLabel = 644;

} // namespace

// Has to run before updateBoundValues, which uses the stamp label without a check.
QWidget* TransWindowController::buildStatusStrip(QWidget* parent) {
    auto* strip = new QWidget(parent);
    strip->setObjectName(QStringLiteral("statusStrip"));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(12, 2, 12, 4);
    stampLabel_ = new QLabel(strip);
    stampLabel_->setObjectName(QStringLiteral("statusStamp"));
    stampLabel_->setStyleSheet(QStringLiteral("QLabel { color: #b22222; font-weight: bold; }"));
    // The strip keeps the stamp's room while no stamp shows: a stamp that comes later ("PAID" once the
    // invoice is paid) takes none from the form, which would then need scroll bars.
    QSizePolicy room = stampLabel_->sizePolicy();
    room.setRetainSizeWhenHidden(true);
    stampLabel_->setSizePolicy(room);
    stampLabel_->hide();
    row->addWidget(stampLabel_);
    row->addStretch(1);
    return strip;
}

void TransWindowController::updateBoundValues() {
    const QString stamp = statusStamp();
    stampLabel_->setText(stampText(stamp));
    // Keeps the image name beside the localized text, so the stamp can be identified whatever the
    // language.
    stampLabel_->setProperty("stampName", stamp);
    // Goes by the text and not by the name, so a stamp without words shows no empty label.
    stampLabel_->setVisible(!stampLabel_->text().isEmpty());
    // The sales forms show the balance in a field of their own; its label reads as the window's balance
    // does ("Remaining Credit" on a credit memo).
    FormWinType* form = formWin();
    const TransKind k = kind().kind;
    const bool balanceField =
        k == TransKind::Invoice || k == TransKind::SalesReceipt || k == TransKind::CreditMemo;
    if (balanceField && form && FormWinValidObjID(form, kBalanceLabel)) {
        // Takes what stands before the first colon: "Balance Due: 120.00" gives "Balance Due". A
        // label without a colon would put the whole text, amount included, into the title.
        const QString label = formattedTransBalance().section(QLatin1Char(':'), 0, 0);
        // Set only when it differs, which spares the form a title change on each update.
        if (FormWinGetObjTitle(form, kBalanceLabel) != label)
            FormWinSetObjTitle(form, kBalanceLabel, label);
    }
}

QString TransWindowController::selectedObjectMemo() const {
    const TEditType* edit = model_->edit().get();
    // The memo belongs to the first target, so a transaction without targets reads as an empty
    // one.
    return edit && edit->newT && edit->newT->lastTarg >= 0 ? edit->newT->targs[0].memo : QString();
}

void TransWindowController::setSelectedObjectMemo(const QString& memo) {
    TEditType* edit = model_->edit().get();
    // Returns before tEditWillChange, so that a change which cannot be made is not announced.
    if (!edit || !edit->newT || edit->newT->lastTarg < 0)
        return;
    tEditWillChange();
    edit->newT->targs[0].memo = memo;
    tEditDidChange();
}

QString TransWindowController::selectedOneTimeMsg() const {
    const TEditType* edit = model_->edit().get();
    return edit && edit->newT ? edit->newT->oneTimeMsg : QString();
}

void TransWindowController::setSelectedOneTimeMsg(const QString& message) {
    TEditType* edit = model_->edit().get();
    // The message is held by the transaction itself and not by a target, so the number of targets
    // does not matter here as it does for the memo.
    if (!edit || !edit->newT)
        return;
    tEditWillChange();
    edit->newT->oneTimeMsg = message;
    tEditDidChange();
}

} // namespace centers
