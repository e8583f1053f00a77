#pragma once

// The window a vehicle is edited in: its picture, name, description and inactive box; OK, Next (save and
// a new vehicle) and Cancel over the shared edit base. A name typed elsewhere and offered for adding opens
// it modally. Pictures are chosen in a file dialog, dropped on the well or pasted; each is read under a
// size limit and kept as a PNG of at most 512 pixels on its long side.

#include "entries/EdListItemEditWindow.h"
#include "entries/TFVehicle.h"

#include <QLabel>
#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace entries {

inline constexpr qint64 kVehiclePictureMaxBytes = 20 * 1024 * 1024;
inline constexpr int kVehiclePictureMaxSide = 512;
inline constexpr int kVehicleDescMaxChars = 255;

// The picture of a file or of bytes read under the limits, scaled to at most 512 pixels on its long side;
// a null picture with the reason when it cannot be read or is too large.
QImage ReadVehiclePicture(const QString& path, QString* reason);
QImage ReadVehiclePictureData(const QByteArray& bytes, QString* reason);
// "vehicle_icon.png".
QImage DefaultVehiclePicture();

class VehicleEditWindow;

// The image well: a double click chooses a file, Delete puts the default picture back, a dropped or
// pasted picture takes its place.
class VehicleImageWell : public QLabel {
public:
    explicit VehicleImageWell(VehicleEditWindow& owner);
    void setPicture(const QImage& image);
    const QImage& picture() const { return m_picture; }

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    VehicleEditWindow& m_owner;
    QImage m_picture;
};

class VehicleEditWindow : public QWidget, public EditWindowPresenter {
public:
    // Opens (or brings forward) the window of the vehicle's record number; 0 opens a new vehicle.
    static VehicleEditWindow* openFor(int16_t recNum);
    // A new vehicle with the typed name, run modally: the record number saved, 0 when cancelled.
    static int16_t setUpModally(const QString& name);
    ~VehicleEditWindow() override;

    EdListItemEditWindowController* controller() const { return m_controller.get(); }
    TFVehicle* vehicle() const;
    QLineEdit* nameField() const { return m_name; }
    QPlainTextEdit* descField() const { return m_desc; }
    QCheckBox* inactiveBox() const { return m_inactive; }
    VehicleImageWell* imageWell() const { return m_image; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* nextButton() const { return m_next; }
    QPushButton* cancelButton() const { return m_cancel; }

    void showImagePicker();
    void resetImageToDefault();
    // A picture chosen, dropped or pasted: taken when it can be read, else refused with a message.
    void takePicture(const QImage& image, const QString& reason);
    void okAction();
    void nextAction();
    void cancelAction();
    // Copies the fields into the vehicle being edited and compares it with the stored one.
    void checkDirtiness();

    // EditWindowPresenter
    bool finishEditing() override;
    void showAlert(const QString& title, const QString& text) override;
    bool askMerge(const QString&) override { return false; }
    CloseAnswer askSaveChanges() override;
    void setEdited(bool edited) override { setWindowModified(edited); }
    bool hasOtherChanges() const override;
    void closeWindow() override;
    void reloadFields() override;
    void openNewEntry(int16_t view, int16_t parent) override;

    bool allowClose();
    // The record number of the last vehicle this window saved; 0 until one is.
    int16_t lastEditedItem() const { return m_lastEditedItem; }

private:
    VehicleEditWindow();
    static VehicleEditWindow* open(const objects::EdListItemPtr& original, bool modal);
    void build();
    void preSave();
    void nameEdited();

    std::shared_ptr<EdListItemEditWindowController> m_controller;
    VehicleImageWell* m_image = nullptr;
    QLineEdit* m_name = nullptr;
    QPlainTextEdit* m_desc = nullptr;
    QCheckBox* m_inactive = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_cancel = nullptr;
    qint64 m_storedPictureKey = 0;
    int16_t m_lastEditedItem = 0;
    bool m_loading = false;
    bool m_closing = false;
    bool m_askingClose = false;
};

// Registers the vehicle window as the vehicles' editor (once at start-up).
void InstallVehicleEditWindow();

} // namespace entries
