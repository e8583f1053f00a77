#pragma once

// The selection and save logic of a transaction window, apart from its widgets. The window lists the
// stored transactions of its kind under a creation row (row 0) and shows one of them in its kind's form;
// the model keeps which row the form shows, moves the form with the user's choice of row (offering to
// save a dirty form first, springing the selection back when that is refused), saves from the window,
// takes the form engine's messages before, instead of and after the form, and moves the window to a
// neighbour when another connection deletes the transaction it shows. Rows are held by object id, never
// by index; a null id stands for the creation row.
//
// The kind's form keeps its buffer as its reference value (TEditFormToTEdit); when it restarts it loads
// the transaction the buffer's restartRecNum names (0: a new blank one), showing the buffer as it is
// when the buffer's prefilled flag is set, and it keeps its record number (FormWinSetRecNo) on the
// transaction it shows.

#include "centers/transwindows/TransWindowKinds.h"
#include "core/base/AlertService.h"
#include "core/base/NotificationBus.h"
#include "forms/FormTypes.h"
#include "store/Predicate.h"
#include "store/StoreValues.h"
#include "transactions/engine/TransType.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class FormMgr;
class FormObj;
class FormWinType;
namespace store {
class Context;
class TFCoreDataAccessHelper;
} // namespace store

namespace centers {

// What the model asks of its window.
class TransWindowView {
public:
    enum class Slide { Left, Right };
    virtual ~TransWindowView() = default;
    // The list's rows changed (refetched or re-sorted); the selection is set again after it.
    virtual void rowsReset() = 0;
    // Selects the row; the change is reported back through selectionChanged, which the model ignores
    // while it is not observing.
    virtual void selectRow(int row) = 0;
    virtual int selectedRow() const = 0;
    virtual void scrollToRow(int row) = 0;
    // Whether the previous-transaction control is enabled.
    virtual void setPrevEnabled(bool on) = 0;
    virtual bool listVisible() const = 0;
    virtual void focusList() = 0;
    virtual void focusInitial() = 0;
    // Whether the event being handled is a key press.
    virtual bool handlingKeyDown() const = 0;
    virtual void beep() = 0;
    // A transient notice over the window ("Saved", "Deleted").
    virtual void showNotice(const QString& text) = 0;
    // The record-deleted error of a shared file, on the window.
    virtual void presentRecordDeleted() = 0;
    // A picture of the form pane before a change of row, and the slide of the new form in from it.
    virtual void captureSnapshot() = 0;
    virtual void slideFromSnapshot(Slide direction) = 0;
    virtual bool formPaneVisible() const = 0;
    // Brackets of every change of the form's buffer and of every store merge.
    virtual void tEditWillChange() {}
    virtual void tEditDidChange() {}
    virtual void detailPanelInfoWillChange() {}
    virtual void detailPanelInfoDidChange() {}
    virtual void showWindow() = 0;
};

class TransWindowModel {
public:
    using Clock = std::function<std::chrono::milliseconds()>;

    TransWindowModel(const TransKindInfo& kind, TransWindowView& view,
                     std::shared_ptr<store::TFCoreDataAccessHelper> connection);
    ~TransWindowModel();
    TransWindowModel(const TransWindowModel&) = delete;
    TransWindowModel& operator=(const TransWindowModel&) = delete;

    const TransKindInfo& kind() const { return kind_; }
    const std::shared_ptr<store::TFCoreDataAccessHelper>& connection() const { return connection_; }
    store::Context* context() const;
    // The window's own buffer, which its form edits.
    const std::shared_ptr<TEditType>& edit() const { return edit_; }
    // The window whose form the model drives.
    void setWindow(TFWindowRef window) { window_ = window; }
    // The window's form; nullptr while it has none.
    FormWinType* form() const;
    // The view the window reports: the kind's fixed view, else the buffer's; 0 without a form.
    int16_t tviewType() const;
    bool isFormDirty() const;

    // ---- The list
    // Fetches the rows again (saved transactions only) and selects the row the form shows.
    void refetch();
    int rowCount() const { return int(rows_.size()) + 1; }
    // The row's line id; a null id for row 0; none past the end.
    std::optional<store::ObjectId> rowId(int row) const;
    // -1 when the id is not listed.
    int rowOf(const store::ObjectId& id) const;
    void setSearchText(const QString& text);
    // Lists only the lines the filter holds for (the check window's account); none lists them all.
    void setListFilter(std::optional<store::Predicate> filter);
    // Orders the list by the sort item (TransSortTag), reversed when ascending, and fetches it again.
    void setSortOrder(int tag, bool ascending);
    int sortOrder() const { return sortTag_; }
    bool sortAscending() const { return sortAscending_; }
    // The clock of the slide's 0.2-second rule.
    static void setClock(Clock clock);

    // ---- Selection
    void startObservingSelection();
    // Whether it was on; callers restart observing exactly when it was.
    bool stopObservingSelection();
    bool isObservingSelection() const { return observing_; }
    // The row the form shows; none before the form shows one.
    const std::optional<store::ObjectId>& priorSelectedObject() const { return prior_; }
    void setSelectionToObj(const std::optional<store::ObjectId>& row);
    void updatePrevNextControl();
    // The user (or the view) changed the list's selection.
    void selectionChanged();
    void selectPrev();
    void selectNext();
    void prevNext(int segment);
    // Makes the form show the row; false when the user kept the shown transaction (the selection then
    // springs back).
    bool updateSelectionWithObject(const std::optional<store::ObjectId>& row, bool force);
    // The buffer changed: the list follows the transaction the form shows.
    void tEditChanged();

    // ---- Opening
    // Shows the transaction (0: a new one) with the given buffer's view and, when it is prefilled, its
    // contents; false when the shown transaction's pending changes were kept.
    bool showTransaction(const TEditType& given, uint32_t masterRecNum);
    // Takes the first buffer and selects the first row once the form exists.
    void formBuilt(uint32_t masterRecNum);

    // ---- Saving
    bool doSave();
    bool doSaveAndSelect();
    void cancelForm();

    // ---- The form engine's messages
    void formsWillProcessCommand(int16_t cmd, FormWord d1);
    bool formsProcessCommand(FormWinType* form, int16_t cmd, FormObj* object, int16_t id, FormWord d1,
                             FormWord d2, FormWord d3, FormWord* ret);
    void formsDidProcessCommand(int16_t cmd, FormWord d1);

    // ---- Store merges
    void documentContextWillMerge(const TFNotice& notice);
    void documentContextDidMerge(const TFNotice& notice);
    bool isDeletingSelection() const { return deletingSelection_; }

private:
    // The buffer's transaction and its source line; 0 when never saved.
    uint32_t editMasterRecNum() const;
    uint32_t masterRecNumOf(const std::optional<store::ObjectId>& row) const;
    std::optional<store::ObjectId> sourceLineOfMaster(uint32_t masterRecNum) const;
    std::optional<store::ObjectId> sourceLineOfEdit() const;
    FormMgr* formMgr() const;

    const TransKindInfo& kind_;
    TransWindowView& view_;
    std::shared_ptr<store::TFCoreDataAccessHelper> connection_;
    std::shared_ptr<TEditType> edit_;
    QPointer<QObject> window_;
    QList<store::ObjectId> rows_;
    QString search_;
    std::optional<store::Predicate> listFilter_;
    int sortTag_ = 1;
    bool sortAscending_ = false;
    std::optional<store::ObjectId> prior_;
    bool observing_ = false;
    bool wasObservingOnMenuCmd_ = false;
    bool deletingSelection_ = false;
    bool didClickSave_ = false;
    bool doingSaveAndSelect_ = false;
    std::optional<std::chrono::milliseconds> prevSelectionTime_;
};

// The object id of the form's Save button.
inline constexpr int16_t kTransFormSaveButtonID = 54;

} // namespace centers
