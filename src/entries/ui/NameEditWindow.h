#pragma once

// The window a name is edited in (the kinds' own windows add their fields to it): name, company and the
// person's parts, the main address block with its details window, the notes; Save, Save & New and Cancel
// over the shared edit base. EntriesInstallNameWindows makes the names list open it.

#include "entries/EdListItemEditWindow.h"
#include "entries/NameEditEntry.h"
#include "objects/AddressParser.h"

#include <QDialog>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class NotificationForwarder;
class Prefs;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace entries {
class ItemNotesView;
class NameKindPage;
} // namespace entries

namespace entries {

// The address details of one address set, window-modal on its parent; finished() answers
// kAddressDetailOK or kAddressDetailCancel.
class EditAddressWindow : public QDialog {
public:
    EditAddressWindow(objects::AddressDetailType* detail, QWidget* parent);

private:
    void take();
    bool eventFilter(QObject* watched, QEvent* event) override;

    objects::AddressDetailType* m_detail;
    QPlainTextEdit* m_address;
    QLineEdit* m_city;
    QLineEdit* m_state;
    QLineEdit* m_zip;
    QLineEdit* m_country;
    QLineEdit* m_note;
};

class NameEditWindow : public QWidget, public EditWindowPresenter {
public:
    // Opens (or brings forward) the window of the names list's record number; 0 opens a new name of the
    // view. Answers the window, nullptr when none could open.
    static NameEditWindow* openFor(int16_t recNum, int16_t view);
    // A new name of the view with the typed text as its name, run modally: the record number saved, or
    // -1 when the user cancelled.
    static int16_t setUpModally(const QString& text, int16_t view);
    // Opens the name's window (as openFor) showing the tab with the identifier ("Address Info", "Notes").
    // A new job under the customer or job, filled in from it.
    static NameEditWindow* openNewJob(int16_t parent);
    static NameEditWindow* openOnTab(int16_t recNum, int16_t view, const QString& tab);
    ~NameEditWindow() override;

    EdListItemEditWindowController* controller() const { return m_controller.get(); }
    NameEditEntry* entry() const;
    EditAddressWindow* addressWindow() const { return m_addressWindow; }
    ItemNotesView* notesView() const { return m_notes; }
    QTabWidget* tabs() const { return m_tabs; }
    NameKindPage* kindPage() const { return m_kind.get(); }
    // Shows the tab with the identifier; false when the layout has none.
    bool selectTab(const QString& identifier);
    // The kind's fields changed the edit copy: compare it with the stored entry again.
    void kindEdited();
    // Shades the fields the address book fills while the name is synchronised and synchronisation is on.
    void updateSyncedItems();
    // The help on taken names shows only for a new name in a window that is not modal.
    bool hideDuplicateHelpBubble() const;
    QLabel* duplicateHelpBubble() const { return m_duplicateHelp; }
    // The view the notes are printed from: a customer's carry who it is above them.
    ItemNotesView* notesPrintView();
    // Today's date stamped into the notes at the insertion point (after an empty line when they have text).
    void dateStamp();
    // The block of the address set (0 bill-to, 1 ship-to) split through the address details window.
    void showAddressDetailsOf(int set);

    // EditWindowPresenter
    bool finishEditing() override;
    void showAlert(const QString& title, const QString& text) override;
    bool askMerge(const QString& text) override;
    CloseAnswer askSaveChanges() override;
    void setEdited(bool edited) override;
    bool hasOtherChanges() const override;
    void closeWindow() override;
    void reloadFields() override;
    void openNewEntry(int16_t view, int16_t parent) override;

    // The user or the company asks the window to close: true when it may (asked first when changed).
    bool allowClose();

private:
    NameEditWindow();
    static NameEditWindow* open(int16_t recNum, int16_t view,
                                const std::function<void(NameEditWindow&)>& prepare, int16_t parent = 0);
    void build();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void cursorBelowBlockText();
    void connectFields();
    void fieldEdited();
    void showAddressDetails();
    QWidget* buildAddressTab(QFormLayout*& form);
    QWidget* buildNotesTab();
    // The seven custom fields of the name's kind (customers, vendors, employees), on the kind's
    // "Additional Info" tab; their labels and visibility follow the definitions.
    void buildCustomFields();
    void loadCustomFields();

    std::shared_ptr<EdListItemEditWindowController> m_controller;
    NameFillIn m_fillIn;
    bool m_loading = false;
    bool m_closing = false;
    bool m_askingClose = false;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_company = nullptr;
    QLineEdit* m_prefix = nullptr;
    QLineEdit* m_first = nullptr;
    QLineEdit* m_middle = nullptr;
    QLineEdit* m_last = nullptr;
    QLineEdit* m_phone = nullptr;
    QLineEdit* m_email = nullptr;
    QPlainTextEdit* m_block = nullptr;
    QLabel* m_duplicateHelp = nullptr;
    ItemNotesView* m_notes = nullptr;
    EditAddressWindow* m_addressWindow = nullptr;
    objects::AddressDetailType m_detail;
    int m_detailSet = 0;
    QTabWidget* m_tabs = nullptr;
    std::unique_ptr<NameKindPage> m_kind;
    ItemNotesView* m_printView = nullptr;
    ::Prefs* m_prefs = nullptr;
    int m_prefsToken = 0;
    static constexpr size_t kCustomFields = 7;
    std::array<QLabel*, kCustomFields> m_customTitles{};
    std::array<QLineEdit*, kCustomFields> m_customFields{};
    QWidget* m_customBox = nullptr;
    std::unique_ptr<NotificationForwarder> m_customFieldsObserver;
};

// Registers the name windows as the names list's editors (once at start-up).
void EntriesInstallNameWindows();

} // namespace entries
