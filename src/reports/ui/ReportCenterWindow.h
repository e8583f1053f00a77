#pragma once

// The report center: the outline of report groups on the left; on the right the carousel of previews
// with the selected entry's title, its description, the date choice and two dates, a search field and
// Display, Modify and Print. The selected row's star adds or removes a favourite; memorized reports can
// be renamed in place and deleted, with undo and redo on the window's own undo manager. One window per
// company; it opens from Reports > Report Center (command 800), the memorized-report list (171, on its
// memorized reports), the company toolbar and the saved desktop.

#include "app/base/UndoManager.h"
#include "app/document/ToolbarActions.h"
#include "core/base/NotificationBus.h"
#include "kit/TFWindowController.h"
#include "reports/center/ReportCenterModel.h"

#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class TFDateField;
class TFMenuItem;
class RCCarouselView;
class RCCoverFlowTitle;
class RCOutlineModel;
class RCSourceListDelegate;
class ReportCenterSourceView;
struct UndoInfo;

inline constexpr char kReportCenterSelectionKey[] = "ReportCenterSourceSelectionKey";

// Asks for the preferences reports need when they were never set, one turn after the window opens; the
// preferences window installs it (none until then).
std::function<void(QWidget* window)>& ReportCenterPrefsChecker();

class ReportCenterWindowController : public TFRegisteredWindowController, public ToolbarStoredCommandSource {
    Q_OBJECT
public:
    // The open company's report center, made when there is none, and shown.
    static ReportCenterWindowController* showReportCenter();
    // The same, on its first memorized report ("No Memorized Reports Exist" when there is none).
    static ReportCenterWindowController* showReportCenterForMemorizedReports();
    static ReportCenterWindowController* openCenter();
    // The menu handlers, the report manager's commands, the memorized-report list's window, the stored
    // commands, the saved desktop's batch command and the undo routing.
    static void install();

    ReportCenterWindowController(std::unique_ptr<ReportCenterModel> model);
    ~ReportCenterWindowController() override;

    ReportCenterModel& model() const { return *model_; }
    ReportCenterSourceView* outlineView() const { return outline_; }
    RCCarouselView* coverFlowView() const { return carousel_; }
    RCCoverFlowTitle* coverFlowTitle() const { return title_; }
    QLineEdit* searchField() const { return search_; }
    QComboBox* dateChoice() const { return dateChoice_; }
    TFDateField* startDatePicker() const { return startDate_; }
    TFDateField* endDatePicker() const { return endDate_; }
    QLabel* descriptionLabel() const { return description_; }
    QPushButton* displayButton() const { return display_; }
    QPushButton* modifyButton() const { return modify_; }
    QPushButton* printButton() const { return print_; }
    UndoManager& undoManager() { return undo_; }
    // The carousel's follow: the outline takes its selection 0.5 s after the carousel stops.
    QTimer& followTimer() { return follow_; }

    const ReportInfoElement::Ptr& selectedObject() const { return selected_; }
    void setSelectedObject(const ReportInfoElement::Ptr& entry);
    void updateOutlineViewSelection();
    void initializeDefaultSelection();
    void openMemorizedGroupAndSetSelection();
    bool selectionValidForCurrentUser() const;

    // The commands.
    void display();
    void modify();
    void print();
    void addRemoveFavorite();
    void quickDelete();
    void editMemorizedReport();
    void openIndexedItem(int index);
    // A new name for a memorized report through the memorized-report list; false keeps the old one.
    bool renameMemorizedReport(const ReportInfoElement::Ptr& entry, const QString& name);

    // ---- The main menu while the window is key: 114 rename, 117 delete, print.
    bool respondsToAction(const QString& action) const;
    bool performAction(const QString& action, TFMenuItem* sender);
    int8_t validateItem(TFMenuItem& item);
    std::unique_ptr<StoredCommand> storedCommandForNorvaneToolbar() const override;

private:
    struct HeldUndo;

    void build();
    QWidget* buildRightPane(QWidget* parent);
    QWidget* buildDateRow(QWidget* parent);
    void connectControls();
    void observe();
    void trackMainMenus();
    void retitleMenus();
    void listChanged();
    void restoreExpansion();
    void saveExpansion() const;
    void updateDetails();
    void dateChoiceActivated(int index);
    void datePicked(bool low);
    void updateSelectionBasedOnView();
    QString nextSelectionAfterDeleting(const ReportInfoElement::Ptr& entry) const;
    bool deleteMemorized(int16_t recNum, const QString& uri);
    void undoDelete(const std::shared_ptr<HeldUndo>& held);
    void doDelete(int16_t recNum);
    void showRefusal() const;
    QImage carouselImage(int index);
    QImage iconFor(const ReportInfoElement::Ptr& entry, bool halo) const;

    std::unique_ptr<ReportCenterModel> model_;
    std::unique_ptr<RCOutlineModel> outlineModel_;
    ReportCenterSourceView* outline_ = nullptr;
    RCSourceListDelegate* delegate_ = nullptr;
    RCCarouselView* carousel_ = nullptr;
    RCCoverFlowTitle* title_ = nullptr;
    QLabel* banner_ = nullptr;
    QLabel* description_ = nullptr;
    QLineEdit* search_ = nullptr;
    QComboBox* dateChoice_ = nullptr;
    TFDateField* startDate_ = nullptr;
    TFDateField* endDate_ = nullptr;
    QPushButton* display_ = nullptr;
    QPushButton* modify_ = nullptr;
    QPushButton* print_ = nullptr;
    QSplitter* split_ = nullptr;

    ReportInfoElement::Ptr selected_;
    ReportInfoElement::Ptr lastSelected_;
    QString nextSelectedID_;
    QString lastSearch_;
    bool defaultSelectionIsSet_ = false;
    bool turningOnAutoExpand_ = false;
    bool updatingControls_ = false;
    bool hideHandleMenuCommand_ = false;
    QTimer follow_;
    UndoManager undo_;
    std::vector<NotificationCenter::Token> observers_;
};
