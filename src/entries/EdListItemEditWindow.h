#pragma once

// The part every list-entry edit window shares, without widgets: the edit copy of the entry on an edit
// connection of its own, dirtiness against the entry being edited, saving in one store transaction with
// validation and the merge of a duplicate name, the question before a changed window closes and the
// reload of a clean window when the entry changed elsewhere. The window itself answers the questions
// through `EditWindowPresenter`.

#include "objects/EdListItem.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

class EdListConnection;

namespace entries {

// Error codes of a name used by another entry it may be merged with (customer, vendor, employee,
// other name); the candidate's record number travels under kMergeCandidateKey.
inline constexpr int kNameInUseCodes[] = {-10979, -10978, -10977, -10976};
inline const QString kMergeCandidateKey = QStringLiteral("validateMergeCandidateItem");

// What the window shows and asks on behalf of the base.
class EditWindowPresenter {
public:
    enum class CloseAnswer { Cancel, DontSave, Save };
    virtual ~EditWindowPresenter() = default;
    // Lets the field being typed in finish; false when its text is not acceptable.
    virtual bool finishEditing() { return true; }
    virtual void showAlert(const QString& title, const QString& text) = 0;
    // The merge question for a name in use; true to merge.
    virtual bool askMerge(const QString& text) = 0;
    virtual CloseAnswer askSaveChanges() = 0;
    virtual void setEdited(bool edited) = 0;
    // Changes the window holds outside the entry's record (an employee's pay items).
    virtual bool hasOtherChanges() const { return false; }
    virtual void closeWindow() = 0;
    // The edit copy changed under the fields: show it again.
    virtual void reloadFields() = 0;
    // Save & New: a new entry of the view under the parent.
    virtual void openNewEntry(int16_t view, int16_t parent) {}
};

// Makes the edit copy of a manager's entry of the class (the kinds register theirs at start-up); the
// entry's own copyForEditWithController is asked first.
using EditCopyMaker = std::function<objects::EdListItemPtr(
    const objects::EdListItemPtr& original, std::weak_ptr<objects::EdListItemEditController> controller)>;
void SetEditCopyMaker(objects::ProxyClass cls, EditCopyMaker maker);

// The edit connection a window is made with; tests install one that fails on purpose.
using EditConnectionMaker = std::function<std::unique_ptr<EdListConnection>()>;
void SetEditConnectionMaker(EditConnectionMaker maker);

class EdListItemEditWindowController : public objects::EdListItemEditController,
                                       public std::enable_shared_from_this<EdListItemEditWindowController> {
public:
    enum ModalCode { kModalSave = 0, kModalCancel = -1 };

    // Opens the edit on the entry (record number -1: a new one); nullptr when no copy or connection can
    // be made. The entry refers back to the controller weakly.
    static std::shared_ptr<EdListItemEditWindowController> open(const objects::EdListItemPtr& original,
                                                                EditWindowPresenter* presenter);
    ~EdListItemEditWindowController() override;

    const objects::EdListItemPtr& item() const { return m_item; }
    const objects::EdListItemPtr& originalItem() const { return m_original; }
    EdListConnection* connection() const { return m_connection.get(); }
    bool isNew() const { return m_item && m_item->getIsNew(); }
    bool isModal() const { return m_modal; }
    void setModal(bool modal) { m_modal = modal; }
    // The code a modal run ended with; none while it runs.
    std::optional<int> modalResult() const { return m_modalResult; }
    // Told once when the modal run ends, with its code.
    void setModalEnded(std::function<void(int)> ended) { m_modalEnded = std::move(ended); }
    // The last save's error for the window to show beside the fields (empty after a success).
    const QString& lastError() const { return m_lastError; }

    // ---- Commands
    bool save();
    void saveAndNew();
    void cancel();
    // The window asks to close: true when it may (after the save-changes question when dirty).
    bool windowShouldClose();
    void handleWindowWillClose();

    // ---- Dirtiness
    void checkDirtiness() override;
    bool getIsDirty() const override { return m_isDirty; }
    void setIsDirty(bool dirty);

    // ---- Outside changes: a notice for the entry being edited from "local" or "remote".
    void handleItemUpdate(const QString& source, bool deleted);

protected:
    EdListItemEditWindowController(objects::EdListItemPtr original, EditWindowPresenter* presenter);
    // Runs inside the save's store transaction before the entry is written.
    virtual void preSave() {}

private:
    bool start();
    bool useConnection(std::unique_ptr<EdListConnection> connection);
    bool mergeWithStore();
    void observeEntry();
    bool doSave();
    bool commitEntry();
    bool tryMerge(QVariantMap& errors, bool* handled);
    void showErrors(const QVariantMap& errors);
    void reloadFromStore(bool keepEdits);
    void finishClose();
    void stopModal(int code);

    objects::EdListItemPtr m_original;
    objects::EdListItemPtr m_item;
    std::unique_ptr<EdListConnection> m_connection;
    EditWindowPresenter* m_presenter;
    bool m_isDirty = false;
    bool m_modal = false;
    bool m_closed = false;
    bool m_inCommit = false;
    std::optional<int> m_modalResult;
    std::function<void(int)> m_modalEnded;
    QString m_lastError;
    std::vector<uint64_t> m_observers;
};

// The error messages sorted by their codes, lowest first, joined by "\n".
QString JoinErrorsByCode(const QVariantMap& errors);

} // namespace entries
