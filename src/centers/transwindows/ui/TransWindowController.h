#pragma once

// The transaction window of one kind: the list of the kind's stored transactions under a creation row,
// the kind's form in the middle and a detail pane on the right, in one splitter, with the previous and
// next buttons and the template pop-up above. At most one window of a kind is open per company file; it
// is reused for every transaction of the kind that is opened. The window's logic is the headless
// TransWindowModel; this class puts it on widgets and is the form engine's delegate.
//
// A kind's window builds its form through the kind's form entry (TransFormEntryFor), which must make a
// form window with this controller as its delegate (FormWinCreate(controller, ...)), the buffer as its
// reference value, and the controller's window as its window: CreateFormWindow picks up the window
// through formsWindowControllerForFormWin. A kind that needs more than its entry subclasses the
// controller and overrides initFormsSystem and the hooks, calling the base's.

#include "app/document/ToolbarActions.h"
#include "app/document/WinGlue.h"
#include "centers/transwindows/TransWindowModel.h"
#include "centers/transwindows/TransWindowPanes.h"
#include "centers/transwindows/ui/TransWindowSplit.h"
#include "dict/BatchCommand.h"
#include "forms/FormWin.h"
#include "kit/TFWindowController.h"

#include <QAbstractListModel>
#include <QPointer>

#include <memory>

class FormsBase;
class QAction;
class QLineEdit;
class QMenu;
class QToolBar;
class TFValidatedItem;
class QLabel;
class QListView;
class QComboBox;
class QScrollArea;
class QSplitter;
class QToolButton;
class TFCompanyFileDoc;

namespace centers {

class TransListModel;
class TransBackgroundView;
class DetailPanelViewController;
class PreviewViewController;

class TransWindowController : public TFRegisteredWindowController,
                              public FormsDelegate,
                              public TransWindowView,
                              public ToolbarStoredCommandSource {
    Q_OBJECT
public:
    // The document's window of the kind, made when there is none, on the transaction recNum (0: a new
    // one) with the buffer's view (and, when prefilled, its contents); none when the kind's form cannot
    // be made or the shown transaction's pending changes were kept.
    static TransWindowController* showWindowWithTEdit(const TransKindInfo& kind,
                                                      std::shared_ptr<TEditType> edit, uint32_t recNum);
    // The document's open window of the kind; none when it is not open.
    static TransWindowController* windowOfKind(TFCompanyFileDoc* doc, TransKind kind);

    TransWindowController(const TransKindInfo& kind, uint32_t recNum);
    ~TransWindowController() override;

    const TransKindInfo& kind() const { return model_->kind(); }
    TransWindowModel& model() const { return *model_; }
    FormWinType* formWin() const { return model_->form(); }
    int16_t formWinID() const override;
    int16_t tviewType() const { return model_->tviewType(); }

    // The widgets, for the kinds' windows and the tests.
    QListView* listView() const { return list_; }
    QLineEdit* searchField() const { return search_; }
    QToolButton* prevButton() const { return prev_; }
    QToolButton* nextButton() const { return next_; }
    QComboBox* templateMenu() const { return templates_; }
    QWidget* formPane() const { return formPane_; }
    QWidget* detailContainer() const { return detail_; }
    QSplitter* mainView() const { return split_; }
    TransSplitter* splitView() const { return split_; }
    FormsBase* formsView() const { return formsView_; }
    // Around the form: its bars show when the window is smaller than the form.
    QScrollArea* formScroll() const { return formScroll_; }
    TransBackgroundView* backgroundView() const { return backdrop_; }
    QToolBar* toolbar() const { return toolbar_; }
    QToolButton* sortPopup() const { return sortPopup_; }
    QAction* toolbarAction(const QString& objectName) const;

    // ---- Panes (the list is pane 0, the detail pane 2)
    // Hides the pane, the window shrinking on its side by the pane and the divider, or shows it at its
    // last width; the form keeps its size and place on the screen. Animated; the end state is set when
    // the animation ends.
    void toggleListView();
    void toggleDetailView();
    // Typing into an empty search field while the list is closed opens the list; the typing goes on.
    bool textShouldBeginEditing(const QString& current, const QString& typed);
    bool listPaneOpen() const;
    bool detailPaneOpen() const;
    bool paneAnimationRunning() const { return paneAnimations_ > 0; }

    // ---- Sorting of the list
    // Turns the sort item on (nothing when it is on already) and sorts the list by it.
    void resort(int tag);
    // Reverses the direction and sorts again by the item that is on.
    void toggleSortDirection();

    // ---- Menus
    // The window's answer for a menu item, none for the items it leaves to its form.
    std::optional<bool> validateMenuItem(TFValidatedItem& item);
    // The line table's context menu; none unless a field of the table has the focus.
    std::unique_ptr<QMenu> buildTableContextualMenu();
    void insertLine();
    void deleteLine();
    // The form's line table: 420 on the estimate, 641 on the other forms.
    int16_t lineTableID() const;
    // Inserts a line of the subtotal (discount) item of that name; without one the user may set one up.
    void insertSubtotalLine(const QString& itemName);
    void insertDiscountLine(const QString& itemName);
    // Sends the numbered command to the company, with this window or without.
    void sendCommand(int32_t command, bool passWindow);
    void printEmail(int segment);

    // ---- The detail pane
    // The name of the transaction's source line; none without one.
    virtual store::ObjectPtr detailNameMO() const;
    QString detailPanelNibName() const;
    DetailPanelViewController* detailPanelViewController() const { return detailPanel_; }
    // Swaps in the layout of the name's kind, in place and at the same size.
    void updateDetailPanelView();
    void editName();
    void editNotes();

    // ---- Templates
    // Shows the transaction's template as the chosen one of the template menu.
    void updateTemplateSelection();
    // The transaction takes the template of the menu's item.
    void selectTemplate(int index);

    // ---- Preview
    // None before the first preview.
    PreviewViewController* previewController() const { return preview_; }
    bool isPreviewShowing() const;
    // Saves, then flips to the preview of the transaction; back to the form when the preview shows.
    void preview();
    // Whether a form of this kind can be previewed.
    bool canPreview() const;

    // ---- Bound values
    // The stamp's image name: "Stamp_PendingNonPosting" for a pending transaction, else empty.
    virtual QString statusStamp() const;
    // "Balance Due: " and the transaction's balance, unsigned; the bare label without a transaction. The
    // credit memo reads "Remaining Credit".
    QString formattedTransBalance() const;
    // The stamp as the window draws it under its form.
    QLabel* stampView() const { return stampLabel_; }
    // Draws the stamp and the balance's label again; after every change of the buffer.
    void updateBoundValues();
    QString selectedObjectMemo() const;
    void setSelectedObjectMemo(const QString& memo);
    QString selectedOneTimeMsg() const;
    void setSelectedOneTimeMsg(const QString& message);

    // ---- Toolbar and layout commands
    // Lets the user choose the toolbar's items and its style; kept with the window's toolbar settings.
    void runToolBarCustomization();
    // Writes the form's smallest size and the panes' sizes to the log.
    void debugLogLayoutInfo() const;
    // The toolbar's settings as they are kept: shown, style, and the items taken off.
    QVariantMap toolbarConfiguration() const;

    // The per-user settings key of the window: nib name, the middle part, the current user's UUID.
    QString settingsKey(const QString& middle) const;

    // ---- Commands of the window
    bool save() { return model_->doSave(); }
    bool doSaveAndSelect() { return model_->doSaveAndSelect(); }
    void cancelForm() { model_->cancelForm(); }
    void prevNext(int segment) { model_->prevNext(segment); }
    // Opens the line's transaction in its own window.
    static void editTransWithTarget(uint32_t lineRecNum);

    // ---- FormsDelegate
    void formsCloseHostWindow() override;
    WindowControllerInfo* formsWindowControllerForFormWin(FormWinType* form) override;
    QObject* formsHostObject() override { return this; }
    void formsWillProcessCommand(FormWinType* form, int16_t cmd, FormObj* object, int16_t id, FormWord d1,
                                 FormWord d2, FormWord d3) override;
    bool formsProcessCommand(FormWinType* form, int16_t cmd, FormObj* object, int16_t id, FormWord d1,
                             FormWord d2, FormWord d3, FormWord* retValue) override;
    void formsDidProcessCommand(FormWinType* form, int16_t cmd, FormObj* object, int16_t id, FormWord d1,
                                FormWord d2, FormWord d3) override;

    // ---- Saved desktop and toolbar
    std::unique_ptr<StoredCommand> storedCommandForNorvaneToolbar() const override;

    // ---- TransWindowView
    void rowsReset() override;
    void selectRow(int row) override;
    int selectedRow() const override;
    void scrollToRow(int row) override;
    void setPrevEnabled(bool on) override;
    bool listVisible() const override;
    void focusList() override;
    void focusInitial() override;
    bool handlingKeyDown() const override;
    void beep() override;
    void showNotice(const QString& text) override;
    void presentRecordDeleted() override;
    void captureSnapshot() override;
    void slideFromSnapshot(Slide direction) override;
    bool formPaneVisible() const override;
    void tEditWillChange() override { Q_EMIT tEditAboutToChange(); }
    void tEditDidChange() override { Q_EMIT tEditChanged(); }
    void detailPanelInfoWillChange() override { Q_EMIT detailPanelInfoAboutToChange(); }
    void detailPanelInfoDidChange() override { Q_EMIT detailPanelInfoChanged(); }
    void showWindow() override;

Q_SIGNALS:
    // The flip to or from the preview has ended.
    void flipDone();
    // A pane toggle's animation has ended.
    void panesSettled();
    // Around every change of the form's buffer, and of every merge of another connection's save.
    void tEditAboutToChange();
    void tEditChanged();
    void detailPanelInfoAboutToChange();
    void detailPanelInfoChanged();

protected:
    // The side panel follows the name: its layout by the name's kind, then its values.
    void detailsChanged();
    // Builds the kind's form in the window (by default through the kind's form entry); false when the
    // kind has no form.
    virtual bool initFormsSystem(TEditType& edit, uint32_t recNum);
    // After another template was chosen; a kind whose form's layout follows the template lays it out again.
    virtual void updateTemplateLayout() {}
    // The first responder when the form is to take the keys.
    virtual QWidget* initialMainViewResponder() const;
    void dismissOrRestartFromError(const TFError& error) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Builds the form on the given buffer and shows the first row; false when the kind's form could not
    // be made.
    bool load(const TEditType* given, uint32_t recNum);
    void addFormKeys(QWidget* window);
    void buildWidgets();
    void buildToolbar(QWidget* window);
    void buildSortPopup(QWidget* listPane);
    void restorePanes();
    void fitPanesToRoom();
    void togglePane(PaneSide side);
    QWidget* buildStatusStrip(QWidget* parent);
    void syncSortMenu();
    void applySort();
    void insertItemLine(int16_t type, const QString& itemName);
    void fillLineSubmenu(TFValidatedItem& item, int16_t type);
    bool validateLineItems() const;
    void updatePaneButtons();
    void previewFollowsSelection();
    void observeNotices();
    void windowClosing();
    void savePanes();
    void installWindowProc();
    SplitGeometry splitGeometry() const;
    static WinWord transWindowProc(TFWindowRef window, int16_t message, WinWord wParam, WinWord lParam,
                                   TFDefWindowProc def);

    std::unique_ptr<TransWindowModel> model_;
    std::unique_ptr<TransListModel> listModel_;
    // The form built on the buffer, freed before the buffer.
    std::weak_ptr<FormWinType> formRef_;
    TransSplitter* split_ = nullptr;
    TransBackgroundView* backdrop_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    QToolButton* sortPopup_ = nullptr;
    DetailPanelViewController* detailPanel_ = nullptr;
    PreviewViewController* preview_ = nullptr;
    TFWindowProc formProc_ = nullptr;
    int paneAnimations_ = 0;
    bool closedOnce_ = false;
    std::optional<store::ObjectId> previewedRow_;
    QLineEdit* search_ = nullptr;
    QListView* list_ = nullptr;
    QToolButton* prev_ = nullptr;
    QToolButton* next_ = nullptr;
    QComboBox* templates_ = nullptr;
    QWidget* formPane_ = nullptr;
    QWidget* detail_ = nullptr;
    FormsBase* formsView_ = nullptr;
    QScrollArea* formScroll_ = nullptr;
    QLabel* stampLabel_ = nullptr;
    QPixmap snapshot_;
    std::vector<NotificationCenter::Token> observers_;
    int syncing_ = 0;
    bool keyDown_ = false;
    bool focusAfterShow_ = false;
    // Gives the keyboard to the view, through the form when it is one of the form's objects.
    void focusView(QWidget* view);
    friend class TransListView;
};

// What the saved desktop and the company toolbar keep to reopen a transaction window: the controller's
// class name and the view. Replaying it reopens the window of that class (one of the ten kinds only) on a
// new transaction of the view, when the user may open the view.
class TransDisplayWindowStoredCommand : public StoredCommand {
public:
    TransDisplayWindowStoredCommand(QString controllerClass, int16_t tView)
        : controllerClass(std::move(controllerClass)), tView(tView) {}
    static std::unique_ptr<TransDisplayWindowStoredCommand>
    storedCommandForTransWindowControllerClass(const QString& className, int16_t view) {
        return std::make_unique<TransDisplayWindowStoredCommand>(className, view);
    }
    void execute() override;
    QByteArray encodeWithCoder() const override;
    // None when the archive is not one of these.
    static std::unique_ptr<TransDisplayWindowStoredCommand> initWithCoder(const QByteArray& archive);
    // The window execute opened; none when nothing opened.
    TransWindowController* window() const { return window_; }

    QString controllerClass;
    int16_t tView = 0;

private:
    TransWindowController* window_ = nullptr;
};

// A kind whose window is a subclass registers how to make it; without one the kind's window is this class
// over the kind's form entry. Answers the previous factory.
using TransWindowFactory = std::function<TransWindowController*(const TransKindInfo& kind, uint32_t recNum)>;
TransWindowFactory SetTransWindowFactory(TransKind kind, TransWindowFactory factory);
// Whether a window of the kind can be made now: it has a form entry (a factory only picks the class).
bool TransWindowServesKind(TransKind kind);

// Registers the windows' opener with the transaction engine, their stored command with the saved
// desktop and their recording when the desktop is saved. Once, at start-up.
void RegisterTransactionWindows();

} // namespace centers
