#pragma once

// The trip window, "Enter Mileage" (Company > Enter Vehicle Mileage): one trip of a vehicle at a time,
// its dates, odometer readings, miles and notes, and for billable miles the customer:job, item and class.
// Previous and Next page through the company's trips in trip order; the main menu's New and Delete act on
// the trip while the window is key. One window per company; it works on an edit connection of its own.

#include "app/document/SavedDesktop.h"
#include "dict/BatchCommand.h"
#include "kit/TFWindowController.h"
#include "records/SettingsRecords.h"
#include "store/TFCoreDataAccessHelper.h"

#include <QPointer>

#include <memory>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TFAttachedWindow;
class TFCompanyFileDoc;
class TFDateField;

namespace entries {
class TFComboBox;
class TFEdListComboBoxDataSource;
} // namespace entries

namespace store {
struct SaveNotice;
}

namespace timejobs {

inline const QString kTripDisclosureStateKey = QStringLiteral("disclosureTriangleState");
inline constexpr int kTripNotesMaxChars = 255;

class VehicleTripWindowController : public TFRegisteredWindowController {
    Q_OBJECT
public:
    // The document's trip window shown: with a record number on that trip, with 0 reloaded (a new window
    // starts on a new trip). nullptr without an open company.
    static VehicleTripWindowController* showVehicleTripWindowWithRecNum(int32_t recNum);
    // The open window of the current company; nullptr when none.
    static VehicleTripWindowController* openWindow();
    ~VehicleTripWindowController() override;

    void updateWindowContentWithRecNum(int32_t recNum);
    void updateWindowContent();
    // Makes the vehicle the chosen one, as if picked in its combo box; the window becomes dirty.
    void selectVehicle(int16_t itemID);

    // ---- Commands
    void okButtonClicked();
    void cancelButtonClicked();
    void previousButtonClicked();
    void nextButtonClicked();
    void newVehicleTrip();
    void deleteVehicleTrip();
    void billableClicked();
    void disclosureTrianglePressed();
    bool handleMenuCommand(int32_t tag);
    bool validatesMenuCommand(int32_t tag) const { return tag == 116 || tag == 117; }
    bool saveAndClose(bool ask);

    // ---- State, for the window's tests
    int32_t recNum() const { return m_recNum; }
    bool isNew() const { return m_new; }
    bool isDirty() const { return m_isDirty; }
    bool isBilled() const { return m_billed; }
    int16_t vehicle() const { return m_vehicle; }
    int16_t customer() const { return m_customer; }
    int16_t item() const { return m_item; }
    int16_t clas() const { return m_class; }
    entries::TFComboBox* vehicleComboBox() const { return m_vehicleBox; }
    entries::TFComboBox* customerComboBox() const { return m_customerBox; }
    entries::TFComboBox* itemComboBox() const { return m_itemBox; }
    entries::TFComboBox* classComboBox() const { return m_classBox; }
    TFDateField* startDateField() const { return m_startDate; }
    TFDateField* endDateField() const { return m_endDate; }
    QLineEdit* odomStartField() const { return m_odomStart; }
    QLineEdit* odomEndField() const { return m_odomEnd; }
    QLineEdit* odomTotalField() const { return m_odomTotal; }
    QPlainTextEdit* notesField() const { return m_notes; }
    QLabel* billedStatusField() const { return m_status; }
    QCheckBox* billableButton() const { return m_billable; }
    QToolButton* disclosureTriangle() const { return m_disclosure; }
    QFrame* extraBox() const { return m_extraBox; }
    QLabel* itemHelpField() const { return m_itemHelp; }
    QLabel* vehicleImageField() const { return m_image; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* nextButton() const { return m_next; }
    QPushButton* previousButton() const { return m_previous; }
    QWidget* helpBubble() const { return m_helpBubble; }
    void showHelpWindow();
    void hideHelpWindow();

protected:
    bool windowShouldClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    VehicleTripWindowController(TFCompanyFileDoc* doc, int32_t recNum);
    void build();
    QWidget* buildBillingBox(QWidget* window);
    void connectFields();
    void getCurrentTrip();
    bool didTripRecordChange();
    bool validate();
    // Stores the current trip; false (the window unchanged) when the store refused.
    bool saveCurrentTrip();
    // Ends editing, reads the window and tells whether the trip changed.
    bool prepareCommand();
    // Before leaving the trip: true to go on (saved, or the changes dropped), false to stay.
    bool leaveTrip(bool forNew);
    void showNewTrip();
    void loadVehicleImage();
    void updateTotalMileageField();
    void setOdomStartFromOdomEndOfLastTripForSameVehicle();
    bool odometerFieldMayEnd(QLineEdit* field);
    void odometerFieldEnded(QLineEdit* field);
    void datesEdited(bool startEdited);
    void entryChosen(entries::TFComboBox* box, entries::TFEdListComboBoxDataSource& source, int16_t& recNum);
    void showEntry(entries::TFComboBox* box, entries::TFEdListComboBoxDataSource& source, int16_t listId,
                   int16_t recNum);
    void updateButtons();
    void setDirty() {
        if (!m_loading)
            m_isDirty = true;
    }
    void handleContextSave(const store::SaveNotice& notice);
    void retitleMenus();
    QString windowFrameAutosaveNameKey() const;

    TFCompanyFileDoc* m_doc = nullptr;
    store::TFCoreDataAccessHelper::Ptr m_connection;
    int32_t m_recNum = 0;
    int16_t m_vehicle = -1, m_customer = -1, m_item = -1, m_class = -1;
    QDateTime m_savedCreateDate;
    bool m_new = true;
    bool m_isDirty = false;
    bool m_isValid = true;
    bool m_billed = false;
    bool m_loading = false;
    bool m_closing = false;
    VehicleTrip m_currentTrip;
    VehicleTrip m_origTrip;

    QLabel* m_image = nullptr;
    entries::TFComboBox* m_vehicleBox = nullptr;
    entries::TFComboBox* m_customerBox = nullptr;
    entries::TFComboBox* m_itemBox = nullptr;
    entries::TFComboBox* m_classBox = nullptr;
    std::unique_ptr<entries::TFEdListComboBoxDataSource> m_vehicleSource, m_customerSource, m_itemSource,
        m_classSource;
    TFDateField* m_startDate = nullptr;
    TFDateField* m_endDate = nullptr;
    QLineEdit* m_odomStart = nullptr;
    QLineEdit* m_odomEnd = nullptr;
    QLineEdit* m_odomTotal = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    QLabel* m_status = nullptr;
    QCheckBox* m_billable = nullptr;
    QToolButton* m_disclosure = nullptr;
    QFrame* m_extraBox = nullptr;
    QLabel* m_itemHelp = nullptr;
    QLabel* m_classLabel = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_previous = nullptr;
    QPointer<QWidget> m_helpBubble;
};

// What the saved desktop and the toolbar keep to reopen the window.
class VehicleTripDisplayWindowStoredCommand : public StoredCommand {
public:
    void execute() override;
    QByteArray encodeWithCoder() const override;
};

// Company > Enter Vehicle Mileage opens the window; its stored command comes back with the desktop. Once.
void InstallVehicleTripWindow();

} // namespace timejobs
