/*
 * A vehicle is edited through a copy held by an edit controller: reloadFields() fills the widgets
 * from that item, and preSave() writes them back. User edits lead to checkDirtiness(), which
 * stores the fields before the controller compares, while m_loading silences the signals that
 * filling the widgets sets off. Pictures from a file, the clipboard or a drop all end in
 * takePicture(), which limits their size. OK, Next, Cancel and closing are passed to the
 * controller, which calls back through closeWindow() and the asking methods. A window needs its
 * controller before build() and its widgets before reloadFields().
 */
#include "entries/ui/VehicleEditWindow.h"

#include "core/base/AlertService.h"
#include "entries/ui/EditWindowParts.h"
#include "kit/CompanyWindowArea.h"
#include "kit/TFWindowController.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/EdListVehicle.h"
#include "objects/ObjectsMgr.h"
#include "records/ListRecords.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace entries {

namespace {

// The limit is on the decoded picture, not the file: 8192 by 8192 pixels at four bytes each
// already take 256 MB. A small file can unpack to far more, and the reader then fails instead of
// allocating it.
constexpr int kAllocationLimitMB = 256;
constexpr int kWellSide = 96;

// The pointers are guarded, so an entry whose window is gone reads as null; users of the list have
// to test for that.
QList<QPointer<VehicleEditWindow>>& openWindows() {
    static QList<QPointer<VehicleEditWindow>> windows;
    return windows;
}

QImage readFrom(QImageReader& reader, QString* reason) {
    reader.setAllocationLimit(kAllocationLimitMB);
    // Turns the picture as its metadata says, so that the width and height compared below are
    // those the user sees.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull()) {
        if (reason)
            *reason = QObject::tr("The picture cannot be read: %1").arg(reader.errorString());
        return {};
    }
    // Smaller pictures are not enlarged. In a larger one the longer side becomes the limit and the
    // other follows: a picture twice as wide as high ends at the limit wide and half of it high.
    if (std::max(image.width(), image.height()) > kVehiclePictureMaxSide)
        image = image.scaled(kVehiclePictureMaxSide, kVehiclePictureMaxSide, Qt::KeepAspectRatio,
                             Qt::SmoothTransformation);
    return image;
}

QString tooLarge() {
    return QObject::tr("The picture is larger than 20 MB. Choose a smaller one.");
}

// Keeps the window among the company document's windows and its frame under "VehicleEditWindow".
class VehicleEditWindowController : public TFRegisteredWindowController {
public:
    // The base class takes ownership of the window through the unique_ptr, so the caller must not
    // delete it afterwards; m_window is a plain pointer to the same window.
    explicit VehicleEditWindowController(VehicleEditWindow* window)
        : TFRegisteredWindowController(std::unique_ptr<QWidget>(window), QStringLiteral("VehicleEdit")),
          m_window(window) {
        setFrameAutosaveName(QStringLiteral("VehicleEditWindow"));
        setReleasedWhenClosed(true);
    }

protected:
    bool windowShouldClose() override { return m_window->allowClose(); }

private:
    VehicleEditWindow* m_window;
};

} // namespace

// The size is checked before anything is decoded. A path that does not exist has size 0, passes
// this check and fails in the reader, which supplies the reason.
QImage ReadVehiclePicture(const QString& path, QString* reason) {
    if (QFileInfo(path).size() > kVehiclePictureMaxBytes) {
        if (reason)
            *reason = tooLarge();
        return {};
    }
    QImageReader reader(path);
    return readFrom(reader, reason);
}

QImage ReadVehiclePictureData(const QByteArray& bytes, QString* reason) {
    if (bytes.size() > kVehiclePictureMaxBytes) {
        if (reason)
            *reason = tooLarge();
        return {};
    }
    // The reader only borrows the buffer, so the buffer has to outlive it.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return readFrom(reader, reason);
}

// Loaded at the first call and shared from then on; QImage copies are cheap because they share
// their pixels.
QImage DefaultVehiclePicture() {
    static const QImage picture(QStringLiteral(":/bundle/vehicle_icon.png"));
    return picture;
}

// ---- The image well ---------------------------------------------------------------------------------

VehicleImageWell::VehicleImageWell(VehicleEditWindow& owner) : m_owner(owner) {
    setObjectName(QStringLiteral("vehicleImage"));
    setFixedSize(kWellSide, kWellSide);
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::StyledPanel);
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    setToolTip(tr("Double-click to choose a picture, or drop one here."));
}

// m_picture keeps the null image while the default icon is shown, so preSave() stores no picture
// instead of a copy of the icon. The picture is drawn within 96 - 8 = 88 pixels a side, and the
// full one is kept.
void VehicleImageWell::setPicture(const QImage& image) {
    m_picture = image;
    const QImage shown = image.isNull() ? DefaultVehiclePicture() : image;
    setPixmap(QPixmap::fromImage(
        shown.scaled(kWellSide - 8, kWellSide - 8, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void VehicleImageWell::mouseDoubleClickEvent(QMouseEvent*) {
    m_owner.showImagePicker();
}

void VehicleImageWell::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        m_owner.resetImageToDefault();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        if (data && data->hasImage())
            m_owner.takePicture(qvariant_cast<QImage>(data->imageData()),
                                tr("The clipboard holds no picture."));
        // The paste is used up even when the clipboard holds no image, so it does not travel on to
        // the parent widget.
        return;
    }
    QLabel::keyPressEvent(event);
}

// Accepts on the kind of data alone; whether a picture can be read is found out at the drop.
void VehicleImageWell::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasImage() || event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void VehicleImageWell::dropEvent(QDropEvent* event) {
    const QMimeData* data = event->mimeData();
    QString reason;
    QImage image;
    // A local file goes before image data, and only the first of several files is read. Image data
    // in the drop is not tried when that file fails.
    if (data->hasUrls() && data->urls().front().isLocalFile())
        image = ReadVehiclePicture(data->urls().front().toLocalFile(), &reason);
    else if (data->hasImage())
        image = qvariant_cast<QImage>(data->imageData());
    m_owner.takePicture(image, reason);
    event->acceptProposedAction();
}

// ---- The window -------------------------------------------------------------------------------------

VehicleEditWindow::VehicleEditWindow() : QWidget(nullptr, Qt::Window) {
    setObjectName(QStringLiteral("VehicleEditWindow"));
}

VehicleEditWindow::~VehicleEditWindow() {
    // This has to happen here, while the guarded pointers still point to the window and compare
    // equal to it.
    openWindows().removeAll(QPointer<VehicleEditWindow>(this));
    if (m_controller)
        m_controller->handleWindowWillClose();
}

// A positive number opens that record, or returns null if it is not found; zero or less starts a
// new vehicle. If a window already edits the same record, it is brought up instead, so two edit
// copies do not compete. The comparison is by object, not by number.
VehicleEditWindow* VehicleEditWindow::openFor(int16_t recNum) {
    objects::EdListItemPtr original;
    if (recNum > 0) {
        objects::ObjectsMgr* mgr = objects::CurrentObjectsMgr();
        original = mgr ? mgr->lookupObjectOfClass(objects::ProxyClass::TFVehicle, recNum) : nullptr;
        if (!original)
            return nullptr;
        for (const QPointer<VehicleEditWindow>& w : openWindows())
            if (w && w->m_controller && w->m_controller->originalItem() == original) {
                CompanyWindowArea::show(w, true);
                return w;
            }
    } else {
        original = TFVehicle::makeNew();
    }
    return open(original, false);
}

VehicleEditWindow* VehicleEditWindow::open(const objects::EdListItemPtr& original, bool modal) {
    if (!gpVehicleList())
        return nullptr;
    auto* window = new VehicleEditWindow;
    window->m_controller = EdListItemEditWindowController::open(original, window);
    if (!window->m_controller) {
        // No window controller owns the window yet, so it is deleted here; its destructor copes
        // with the missing m_controller.
        delete window;
        return nullptr;
    }
    openWindows().append(window);
    // From here on the window belongs to this controller, which is set to be released when the
    // window closes.
    new VehicleEditWindowController(window);
    window->build();
    window->reloadFields();
    if (modal) {
        window->setWindowModality(Qt::ApplicationModal);
        window->m_controller->setModal(true);
        window->m_next->hide();
        // The vehicle counts as changed from the start, since its name was given by the caller and
        // the user may have nothing to add.
        window->m_controller->setIsDirty(true);
    }
    CompanyWindowArea::show(window, true);
    return window;
}

// Returns -1 when no window could be opened, for instance without a vehicle list; otherwise the
// result of the modal run.
int16_t VehicleEditWindow::setUpModally(const QString& name) {
    VehicleEditWindow* window = open(TFVehicle::makeNew(name), true);
    if (!window)
        return -1;
    return EditWindowRunModal(window->m_controller, 0);
}

// Gives the controller's edit item, not the original; null before the controller is set or if the
// item is of another class.
TFVehicle* VehicleEditWindow::vehicle() const {
    return m_controller ? dynamic_cast<TFVehicle*>(m_controller->item().get()) : nullptr;
}

void VehicleEditWindow::build() {
    setWindowTitle((m_controller->isNew() ? tr("New Vehicle") : tr("Edit Vehicle")) + QStringLiteral("[*]"));
    m_image = new VehicleImageWell(*this);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("vehicleName"));
    m_desc = new QPlainTextEdit(this);
    m_desc->setObjectName(QStringLiteral("vehicleDesc"));
    m_desc->setTabChangesFocus(true);
    m_desc->setFixedHeight(m_desc->fontMetrics().lineSpacing() * 4 + 12);
    m_inactive = new QCheckBox(tr("Vehicle is inactive"), this);
    m_inactive->setObjectName(QStringLiteral("inactive"));
    m_ok = new QPushButton(tr("OK"), this);
    m_ok->setObjectName(QStringLiteral("ok"));
    m_ok->setDefault(true);
    m_next = new QPushButton(tr("Next"), this);
    m_next->setObjectName(QStringLiteral("next"));
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    auto* form = new QFormLayout;
    form->addRow(tr("Vehicle"), m_name);
    form->addRow(tr("Description"), m_desc);
    form->addRow(QString(), m_inactive);
    auto* top = new QHBoxLayout;
    top->addWidget(m_image, 0, Qt::AlignTop);
    top->addLayout(form, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_next);
    buttons->addWidget(m_ok);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addStretch(1);
    layout->addLayout(buttons);
    resize(440, 230);
    // textEdited comes only from the user's input, so the setText() calls in nameEdited() and
    // reloadFields() do not lead back here.
    connect(m_name, &QLineEdit::textEdited, this, [this] { nameEdited(); });
    connect(m_desc, &QPlainTextEdit::textChanged, this, [this] {
        if (m_loading)
            return;
        const QString text = m_desc->toPlainText();
        if (text.size() > kVehicleDescMaxChars) {
            // The character that went past the limit is taken back.
            QTextCursor cursor = m_desc->textCursor();
            const int at = cursor.position();
            // setPlainText() emits textChanged again; the flag makes that nested call return at
            // once.
            m_loading = true;
            m_desc->setPlainText(text.left(kVehicleDescMaxChars));
            m_loading = false;
            cursor = m_desc->textCursor();
            cursor.setPosition(std::min(at - 1, kVehicleDescMaxChars));
            m_desc->setTextCursor(cursor);
            QApplication::beep();
        }
        checkDirtiness();
    });
    connect(m_inactive, &QCheckBox::toggled, this, [this] {
        if (!m_loading)
            checkDirtiness();
    });
    connect(m_ok, &QPushButton::clicked, this, [this] { okAction(); });
    connect(m_next, &QPushButton::clicked, this, [this] { nextAction(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { cancelAction(); });
}

void VehicleEditWindow::nameEdited() {
    if (m_loading)
        return;
    QString text = m_name->text();
    // A colon can never be typed into a vehicle's name.
    if (const qsizetype colon = text.indexOf(QLatin1Char(':')); colon >= 0) {
        const int at = m_name->cursorPosition();
        text.remove(colon, 1);
        m_name->setText(text);
        // setText() moves the cursor to the end, so its place is restored. In "Va:n" with the
        // cursor at 3, the colon at 2 lies before it, and the cursor goes to 2, between "Va" and
        // "n".
        m_name->setCursorPosition(colon < at ? at - 1 : at);
    }
    checkDirtiness();
}

void VehicleEditWindow::reloadFields() {
    TFVehicle* v = vehicle();
    if (!v)
        return;
    // Without the flag, setPlainText() would run checkDirtiness(), and its preSave() would write
    // the check box and picture not yet loaded over the item's values.
    m_loading = true;
    m_name->setText(v->vehicleName());
    m_desc->setPlainText(v->vehicleDesc());
    m_inactive->setChecked(!v->getIsActive());
    m_image->setPicture(v->vehicleImage());
    // Taken from the stored picture as the mark against which hasOtherChanges() compares.
    m_storedPictureKey = v->vehicleImage().cacheKey();
    m_loading = false;
}

// Writes all fields, changed or not, into the edit item. The check box says inactive and the
// record active, so the value is turned round.
void VehicleEditWindow::preSave() {
    TFVehicle* v = vehicle();
    if (!v)
        return;
    v->setVehicleName(m_name->text());
    v->setVehicleDesc(m_desc->toPlainText());
    v->setVehicleImage(m_image->picture());
    v->setIsActive(!m_inactive->isChecked());
}

void VehicleEditWindow::checkDirtiness() {
    if (m_loading || !m_controller)
        return;
    // The controller looks at the item, not at the widgets, so the fields must be stored first.
    preSave();
    m_controller->checkDirtiness();
    // Keeps Next out of a modal window, whatever the check did to the buttons.
    if (m_controller->isModal())
        m_next->hide();
}

// Compares image identity, not pixels: choosing the same file again counts as a change, because it
// is decoded into a new image. Removing a picture gives the null image's key 0, which differs too.
// Before build() there is no well and so no change.
bool VehicleEditWindow::hasOtherChanges() const {
    return m_image && m_image->picture().cacheKey() != m_storedPictureKey;
}

void VehicleEditWindow::showImagePicker() {
    auto* dialog = new QFileDialog(this, tr("Vehicle Image File"));
    dialog->setLabelText(QFileDialog::LookIn, tr("Please choose the file to use for your vehicle image:"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setOption(QFileDialog::ReadOnly);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& path) {
        QString reason;
        const QImage image = ReadVehiclePicture(path, &reason);
        takePicture(image, reason);
    });
    // Returns at once; the choice arrives later through fileSelected, and the dialog deletes
    // itself when it closes.
    dialog->open();
}

// A null image leaves the current picture in place and shows the reason.
void VehicleEditWindow::takePicture(const QImage& image, const QString& reason) {
    if (image.isNull()) {
        showAlert(tr("The picture was not used."), reason);
        return;
    }
    QImage kept = image;
    // Pictures read from a file already fit; this is for images from the clipboard or a drop,
    // which did not pass through readFrom().
    if (std::max(kept.width(), kept.height()) > kVehiclePictureMaxSide)
        kept = kept.scaled(kVehiclePictureMaxSide, kVehiclePictureMaxSide, Qt::KeepAspectRatio,
                           Qt::SmoothTransformation);
    m_image->setPicture(kept);
    checkDirtiness();
}

void VehicleEditWindow::resetImageToDefault() {
    m_image->setPicture(QImage());
    checkDirtiness();
}

void VehicleEditWindow::okAction() {
    preSave();
    // After a failed save the window stays as it is, and no item is noted as the last one edited.
    if (!m_controller->save())
        return;
    if (TFVehicle* v = vehicle(); v && v->itemID() > 0)
        m_lastEditedItem = v->itemID();
}

void VehicleEditWindow::nextAction() {
    preSave();
    m_controller->saveAndNew();
}

void VehicleEditWindow::cancelAction() {
    m_controller->cancel();
}

bool VehicleEditWindow::finishEditing() {
    preSave();
    return true;
}

void VehicleEditWindow::showAlert(const QString& title, const QString& text) {
    EditWindowAsk(this, title, text, {tr("OK")});
}

EditWindowPresenter::CloseAnswer VehicleEditWindow::askSaveChanges() {
    return EditWindowAskSaveChanges(this, tr("Do you want to save the changes you made to this vehicle?"));
}

// m_closing is set before close(), so a repeated call does nothing. While allowClose() is still
// asking the user, only the flag is set, and no second close starts inside the first.
void VehicleEditWindow::closeWindow() {
    if (m_closing)
        return;
    m_closing = true;
    if (!m_askingClose)
        close();
}

void VehicleEditWindow::openNewEntry(int16_t, int16_t) {
    openFor(0);
}

bool VehicleEditWindow::allowClose() {
    return EditWindowAllowClose(m_controller.get(), m_closing, m_askingClose);
}

// Routes the list's editor and both vehicle hooks to this window. An entry whose id is zero or
// less opens as a new vehicle, as openFor() decides by the number alone.
void InstallVehicleEditWindow() {
    VehicleEntryInstall();
    objects::SetKindEditor(objects::ProxyClass::TFVehicle,
                           [](objects::EdListItem& entry) { VehicleEditWindow::openFor(entry.itemID()); });
    VehicleHooks().editItem = [](int16_t recNum) { VehicleEditWindow::openFor(recNum); };
    VehicleHooks().setUpModally = [](const QString& name) { return VehicleEditWindow::setUpModally(name); };
}

} // namespace entries
