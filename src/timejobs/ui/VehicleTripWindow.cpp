/*
 * Runs the mileage entry window, which edits one vehicle trip at a time over an edit connection of
 * its own. Input travels from the widgets into m_currentTrip through getCurrentTrip, is checked by
 * validate, and is written by saveCurrentTrip, which then makes it the new m_origTrip to compare
 * against. m_new and m_recNum say whether the window holds an unsaved trip or a stored one,
 * m_isDirty whether there is input to lose, and m_loading keeps field handlers quiet while code
 * fills the widgets. Commands that leave a trip call prepareCommand first, since validate and
 * saveCurrentTrip rely on fields that have finished editing and on a filled m_currentTrip. Saves
 * made by other connections are merged in and can reload the window, empty a picker or close it.
 * The start-up function at the end ties the window to its menu command and to desktop restore.
 */
#include "timejobs/ui/VehicleTripWindow.h"

#include "app/document/MenuCommands.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/document/WinGlue.h"
#include "core/base/AlertSounds.h"
#include "core/base/Exceptions.h"
#include "core/base/Messages.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "core/base/StoredArchive.h"
#include "core/base/UserDefaults.h"
#include "core/values/AmountText.h"
#include "core/values/DateExt.h"
#include "entries/TFEdListComboBoxDataSource.h"
#include "entries/ui/TFComboBox.h"
#include "kit/CompanyWindowArea.h"
#include "kit/TFAttachedWindow.h"
#include "kit/TFDateField.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/EdListVehicle.h"
#include "prefs/Prefs.h"
#include "records/ListRecords.h"
#include "records/RecordEntity.h"
#include "store/Context.h"
#include "timejobs/mileage/MileageRates.h"
#include "timejobs/mileage/VehicleTrips.h"
#include "users/TFUserMO.h"
#include "users/UsersMgr.h"

#include <QApplication>
#include <QCborMap>
#include <QCborValue>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace timejobs {

namespace {

const QString kNibName = QStringLiteral("VehicleTrip");
const QString kStoredCommandClass = QStringLiteral("VehicleTripDisplayWindowStoredCommand");
constexpr int32_t kNewCommand = 116;
constexpr int32_t kDeleteCommand = 117;
constexpr int16_t kWarnGroup = 2000;
// Message numbers within kWarnGroup. Those with a Title or Text ending are passed in pairs to a
// question box; the others go singly to WarnMsg.
enum TripWarning : int16_t {
    kWarnNoVehicle = 923,
    kWarnZeroTotal = 924,
    kWarnStartAfterEnd = 925,
    kWarnTotalDiffers = 926,
    kWarnBillingIncomplete = 927,
    kDeleteTitle = 928,
    kDeleteText = 929,
    kWarnNegative = 930,
    kBilledTitle = 931,
    kBilledChangeText = 932,
    kBilledUnbillText = 933,
};

QString loc(const char* text) {
    return QString::fromUtf8(text);
}

// Handles the window messages this controller cares about and passes everything else to def,
// including menu commands and menu items the controller does not claim.
WinWord tripWindowProc(TFWindowRef window, int16_t message, WinWord wParam, WinWord lParam,
                       TFDefWindowProc def) {
    auto* self = dynamic_cast<VehicleTripWindowController*>(TFWindowController::controllerOf(window));
    if (self && message == kWMCommand && self->handleMenuCommand(int32_t(lParam)))
        return 1;
    // The answer is inverted: 0 reports that the window closed, 1 that the user chose to stay or
    // the save failed.
    if (self && message == kWMSaveAndClose)
        return self->saveAndClose(wParam != 0) ? 0 : 1;
    if (self && message == kWMValidateMenu && lParam) {
        if (self->validatesMenuCommand(reinterpret_cast<TFValidatedItem*>(lParam)->tag()))
            return 1;
    }
    return def ? def(window, message, wParam, lParam) : 0;
}

QDateTime today() {
    return GetSystemDate().ToNormalizedNSDate();
}

DateType dayOf(const QDateTime& date) {
    return DateExt::dateType(date);
}

// Text that cannot be parsed comes back as a zero quantity, the same as a typed 0. A caller that
// must tell the two apart has to call ParseOdometer first, as validate does.
BalType readingOf(const QLineEdit* field) {
    const std::optional<BalType> value = ParseOdometer(field->text(), false);
    BalType zero;
    zero.Compose(0, 0, kBalQty);
    return value ? *value : zero;
}

bool classesUsed() {
    const Prefs* prefs = PrefGetPref();
    return prefs && prefs->useClasses();
}

// A picker of one view of a list; the source it reads from goes to source.
entries::TFComboBox* listCombo(QWidget* parent, const char* name,
                               std::unique_ptr<entries::TFEdListComboBoxDataSource>& source, int16_t listId,
                               int8_t view) {
    auto* box = new entries::TFComboBox(parent);
    box->setObjectName(QLatin1String(name));
    source = std::make_unique<entries::TFEdListComboBoxDataSource>();
    source->setEdList(EdListTypeToList(listId), view);
    // The box gets a plain pointer, while the source belongs to the unique_ptr the caller passed
    // in. The caller therefore has to detach the box before that pointer lets the source go.
    box->setDataSource(source.get());
    source->registerForNotifications();
    return box;
}

} // namespace

// ---- Opening ---------------------------------------------------------------------------------------------

VehicleTripWindowController* VehicleTripWindowController::openWindow() {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    if (!doc)
        return nullptr;
    // A closed controller may still be in the document's list, so it is passed over; otherwise the
    // caller would try to bring back a window that is gone.
    for (WindowControllerInfo* c : doc->windowControllers())
        if (auto* mine = dynamic_cast<VehicleTripWindowController*>(c); mine && !mine->isClosed())
            return mine;
    return nullptr;
}

// Keeps to one mileage window per company document: an open one is reused, and a controller is
// made only when there is none. A recNum of 0 asks for a new trip, and nullptr comes back when the
// company, its store or the vehicle list is not there.
VehicleTripWindowController* VehicleTripWindowController::showVehicleTripWindowWithRecNum(int32_t recNum) {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    if (!doc || !doc->store() || !gpVehicleList())
        return nullptr;
    if (VehicleTripWindowController* open = openWindow()) {
        // With 0 the open window is reloaded only if it holds no unsaved input, so choosing the
        // menu command again does not wipe a half-typed trip.
        if (recNum != 0)
            open->updateWindowContentWithRecNum(recNum);
        else if (!open->m_isDirty)
            open->updateWindowContent();
        open->showWindow();
        return open;
    }
    // No owner is kept here; the controller is set to be released when its window closes.
    auto* made = new VehicleTripWindowController(doc, recNum);
    made->setReleasedWhenClosed(true);
    made->showWindow();
    NoteOpenedController(made);
    return made;
}

VehicleTripWindowController::VehicleTripWindowController(TFCompanyFileDoc* doc, int32_t recNum)
    : TFRegisteredWindowController(std::make_unique<QWidget>(), kNibName), m_doc(doc),
      m_connection(store::TFCoreDataAccessHelper::newEditConnectionWithRetainedObjects()), m_recNum(recNum),
      m_new(recNum == 0) {
    // The widgets must exist before anything below runs, because loading the trip and restoring
    // the billing section both reach straight into them.
    build();
    auto extra = std::make_unique<WinExtra>();
    extra->proc = tripWindowProc;
    // Closed with the other form windows when every window closes.
    extra->windowType = kWinTypeForm;
    AttachWinExtra(widget(), std::move(extra));
    setFrameAutosaveName(windowFrameAutosaveNameKey());
    // Hears of saves by every context the hub reports, this window's own included;
    // handleContextSave sorts out which ones matter.
    connect(&store::ContextSaveHub::instance(), &store::ContextSaveHub::didSave, this,
            [this](const store::SaveNotice& notice) { handleContextSave(notice); });
    updateWindowContent();
    // Brings the billing section to the state stored at its last use. setChecked does not emit
    // clicked, so the handler has to be called by hand to show the box and resize the window.
    if (UserDefaults::standardUserDefaults().boolForKey(kTripDisclosureStateKey) !=
        m_disclosure->isChecked()) {
        m_disclosure->setChecked(!m_disclosure->isChecked());
        disclosureTrianglePressed();
    }
    // Put off until the event loop runs, when construction is over. Naming this as the context
    // drops the call if the controller is destroyed before then.
    QTimer::singleShot(0, this, [this] { trackMainMenuBar([this] { retitleMenus(); }); });
}

// The boxes belong to the widget held by the base class, which outlives this class's own members.
// Without the detaching they would be left pointing at sources already destroyed.
VehicleTripWindowController::~VehicleTripWindowController() {
    hideHelpWindow();
    for (entries::TFComboBox* box : {m_vehicleBox, m_customerBox, m_itemBox, m_classBox})
        if (box)
            box->setDataSource(nullptr);
}

// Each user gets a separate stored window frame, because the user's UUID ends the key. With nobody
// logged in the key is just the part before it.
QString VehicleTripWindowController::windowFrameAutosaveNameKey() const {
    const std::shared_ptr<TFUserMO> user = UsersMgr::sharedInstance().currentUser();
    return kNibName + QStringLiteral(":WindowFrame:") + (user ? user->userUUID : QString());
}

// ---- The window
// --------------------------------------------------------------------------------------------

void VehicleTripWindowController::build() {
    QWidget* window = widget();
    window->setWindowTitle(loc("Enter Mileage"));
    window->setObjectName(QStringLiteral("vehicleTripWindow"));
    auto label = [window](const char* text) { return new QLabel(loc(text), window); };
    auto combo = [window](const char* name, std::unique_ptr<entries::TFEdListComboBoxDataSource>& source,
                          int16_t listId,
                          int8_t view) { return listCombo(window, name, source, listId, view); };
    auto reading = [window](const char* name) {
        auto* field = new QLineEdit(window);
        field->setObjectName(QLatin1String(name));
        field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return field;
    };
    m_image = new QLabel(window);
    m_image->setObjectName(QStringLiteral("vehicleImageField"));
    m_image->setFixedSize(72, 72);
    m_image->setAlignment(Qt::AlignCenter);
    m_vehicleBox = combo("vehicleComboBox", m_vehicleSource, kVehiclesListID, 0);
    m_startDate = new TFDateField(window);
    m_startDate->setObjectName(QStringLiteral("startDatePickerField"));
    m_endDate = new TFDateField(window);
    m_endDate->setObjectName(QStringLiteral("endDatePickerField"));
    m_odomStart = reading("odomStartField");
    m_odomEnd = reading("odomEndField");
    m_odomTotal = reading("odomTotalField");
    // The total sits on the odometer picture.
    const QImage odometer(QStringLiteral(":/bundle/odometer_display.png"));
    // The total field takes its size from the picture, so that the digits line up with the drawn
    // odometer.
    m_odomTotal->setFixedSize(odometer.width(), odometer.height() - 1);
    m_odomTotal->setStyleSheet(QStringLiteral("QLineEdit { border-image: url(:/bundle/odometer_display.png); "
                                              "padding: 0 8px; background: transparent; }"));
    QFont big = m_odomTotal->font();
    // The digits are 14 pixels lower than the picture, but at least 10: a picture 40 high gives
    // 26, one 20 high gives 10 rather than 6.
    big.setPixelSize(std::max(10, odometer.height() - 14));
    m_odomTotal->setFont(big);
    m_notes = new QPlainTextEdit(window);
    m_notes->setObjectName(QStringLiteral("notesField"));
    // Tab moves on to the next field instead of going into the notes as a character.
    m_notes->setTabChangesFocus(true);
    m_notes->setFixedHeight(m_notes->fontMetrics().lineSpacing() * 3 + 12);
    m_billable = new QCheckBox(loc("Billable"), window);
    m_billable->setObjectName(QStringLiteral("billableButton"));
    m_status = new QLabel(window);
    m_status->setObjectName(QStringLiteral("billedStatusField"));
    m_disclosure = new QToolButton(window);
    m_disclosure->setObjectName(QStringLiteral("disclosureTriangle"));
    m_disclosure->setCheckable(true);
    m_disclosure->setAutoRaise(true);
    m_disclosure->setArrowType(Qt::RightArrow);
    m_disclosure->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_disclosure->setText(loc("Billing"));

    auto* grid = new QGridLayout;
    grid->addWidget(m_image, 0, 0, 3, 1, Qt::AlignTop);
    grid->addWidget(label("Vehicle"), 0, 1);
    grid->addWidget(m_vehicleBox, 0, 2, 1, 3);
    grid->addWidget(label("Trip Start Date"), 1, 1);
    grid->addWidget(m_startDate, 1, 2);
    grid->addWidget(label("Trip End Date"), 1, 3);
    grid->addWidget(m_endDate, 1, 4);
    grid->addWidget(label("Odometer Start"), 2, 1);
    grid->addWidget(m_odomStart, 2, 2);
    grid->addWidget(label("Odometer End"), 2, 3);
    grid->addWidget(m_odomEnd, 2, 4);
    grid->addWidget(label("Total Miles"), 3, 3);
    grid->addWidget(m_odomTotal, 3, 4);
    grid->addWidget(label("Notes"), 4, 1, Qt::AlignTop);
    grid->addWidget(m_notes, 4, 2, 1, 3);
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(4, 1);
    auto* billing = new QHBoxLayout;
    billing->addWidget(m_billable);
    billing->addStretch(1);
    billing->addWidget(m_status);

    m_previous = new QPushButton(loc("Previous"), window);
    m_previous->setObjectName(QStringLiteral("previousButton"));
    m_next = new QPushButton(loc("Next"), window);
    m_next->setObjectName(QStringLiteral("nextButton"));
    m_cancel = new QPushButton(loc("Cancel"), window);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_ok = new QPushButton(loc("OK"), window);
    m_ok->setObjectName(QStringLiteral("okButton"));
    m_ok->setDefault(true);
    for (QPushButton* b : {m_previous, m_next, m_cancel})
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_previous);
    buttons->addWidget(m_next);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_ok);

    auto* layout = new QVBoxLayout(window);
    layout->addLayout(grid);
    layout->addLayout(billing);
    layout->addWidget(m_disclosure, 0, Qt::AlignLeft);
    // Also creates the customer, item and class pickers, so it has to run before connectFields.
    layout->addWidget(buildBillingBox(window));
    layout->addStretch(1);
    layout->addLayout(buttons);
    window->resize(560, 330);
    // Comes last because it connects signals of widgets made all through this method, and a null
    // sender would leave its handler unconnected.
    connectFields();
}

// Builds the part of the window behind the disclosure button: customer, service item and class. It
// returns the box hidden, which matches the button's unchecked state and right-pointing arrow.
QWidget* VehicleTripWindowController::buildBillingBox(QWidget* window) {
    m_extraBox = new QFrame(window);
    m_extraBox->setObjectName(QStringLiteral("extraBox"));
    m_extraBox->setFrameShape(QFrame::StyledPanel);
    auto combo = [this](const char* name, std::unique_ptr<entries::TFEdListComboBoxDataSource>& source,
                        int16_t listId,
                        int8_t view) { return listCombo(m_extraBox, name, source, listId, view); };
    m_customerBox = combo("customerComboBox", m_customerSource, kNamesListID, 1);
    m_itemBox = combo("itemComboBox", m_itemSource, kItemsListID, 0);
    // Service and other-charge items price the miles.
    m_itemSource->setItemTypes({0, 5});
    m_classBox = combo("classComboBox", m_classSource, kClassesListID, 0);
    m_itemHelp = new QLabel(m_extraBox);
    m_itemHelp->setObjectName(QStringLiteral("itemHelpField"));
    m_itemHelp->setText(QStringLiteral("?"));
    m_itemHelp->setAlignment(Qt::AlignCenter);
    m_itemHelp->setFixedSize(18, 18);
    m_itemHelp->setStyleSheet(
        QStringLiteral("QLabel { border: 1px solid #888; border-radius: 9px; font-weight: bold; }"));
    // Without tracking, a label gets mouse moves only while a button is held down, and eventFilter
    // relies on plain moves to show the help.
    m_itemHelp->setMouseTracking(true);
    m_itemHelp->installEventFilter(this);
    m_classLabel = new QLabel(loc("Class"), m_extraBox);
    m_classLabel->setObjectName(QStringLiteral("classLabel"));
    auto* grid = new QGridLayout(m_extraBox);
    grid->addWidget(new QLabel(loc("Customer:Job"), m_extraBox), 0, 0);
    grid->addWidget(m_customerBox, 0, 1);
    grid->addWidget(new QLabel(loc("Service Item"), m_extraBox), 1, 0);
    grid->addWidget(m_itemBox, 1, 1);
    grid->addWidget(m_itemHelp, 1, 2);
    grid->addWidget(m_classLabel, 2, 0);
    grid->addWidget(m_classBox, 2, 1);
    grid->setColumnStretch(1, 1);
    m_extraBox->hide();
    return m_extraBox;
}

// Line edits report changes through textEdited, which fires for typing but not for setText, so
// filling the fields from code does not mark the trip as changed.
void VehicleTripWindowController::connectFields() {
    connect(m_vehicleBox, &entries::TFComboBox::editingAccepted, this,
            [this] { entryChosen(m_vehicleBox, *m_vehicleSource, m_vehicle); });
    connect(m_customerBox, &entries::TFComboBox::editingAccepted, this,
            [this] { entryChosen(m_customerBox, *m_customerSource, m_customer); });
    connect(m_itemBox, &entries::TFComboBox::editingAccepted, this,
            [this] { entryChosen(m_itemBox, *m_itemSource, m_item); });
    connect(m_classBox, &entries::TFComboBox::editingAccepted, this,
            [this] { entryChosen(m_classBox, *m_classSource, m_class); });
    for (QLineEdit* field : {m_odomStart, m_odomEnd, m_odomTotal}) {
        connect(field, &QLineEdit::textEdited, this, [this] { setDirty(); });
        connect(field, &QLineEdit::editingFinished, this, [this, field] { odometerFieldEnded(field); });
    }
    connect(m_startDate, &QLineEdit::textEdited, this, [this] { setDirty(); });
    connect(m_endDate, &QLineEdit::textEdited, this, [this] { setDirty(); });
    connect(m_startDate, &QLineEdit::editingFinished, this, [this] { datesEdited(true); });
    connect(m_endDate, &QLineEdit::editingFinished, this, [this] { datesEdited(false); });
    // Unlike textEdited, this signal also fires when code replaces the text. The m_loading test
    // keeps loading a trip from counting as an edit, and keeps the shortening below from calling
    // itself.
    connect(m_notes, &QPlainTextEdit::textChanged, this, [this] {
        if (m_loading)
            return;
        const QString text = m_notes->toPlainText();
        // Notes beyond the limit are cut at the end, with a beep, whether they were typed or
        // pasted.
        if (text.size() > kTripNotesMaxChars) {
            QTextCursor cursor = m_notes->textCursor();
            const int at = cursor.position();
            m_loading = true;
            m_notes->setPlainText(text.left(kTripNotesMaxChars));
            m_loading = false;
            // setPlainText resets the cursor, so it is fetched again and put back. Typing at the
            // end of full notes leaves it at the limit plus one, and it returns to the limit, the
            // last position the shortened text has.
            cursor = m_notes->textCursor();
            cursor.setPosition(std::min(at - 1, kTripNotesMaxChars));
            m_notes->setTextCursor(cursor);
            QApplication::beep();
        }
        setDirty();
    });
    connect(m_billable, &QCheckBox::clicked, this, [this] { billableClicked(); });
    connect(m_disclosure, &QToolButton::clicked, this, [this] { disclosureTrianglePressed(); });
    connect(m_ok, &QPushButton::clicked, this, [this] { okButtonClicked(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { cancelButtonClicked(); });
    connect(m_previous, &QPushButton::clicked, this, [this] { previousButtonClicked(); });
    connect(m_next, &QPushButton::clicked, this, [this] { nextButtonClicked(); });
}

// ---- Loading and reading
// -----------------------------------------------------------------------------------

void VehicleTripWindowController::updateWindowContentWithRecNum(int32_t recNum) {
    m_recNum = recNum;
    // Record number 0 stands for a trip not stored yet, so it turns the window to a new entry.
    m_new = recNum == 0;
    updateWindowContent();
}

void VehicleTripWindowController::showEntry(entries::TFComboBox* box,
                                            entries::TFEdListComboBoxDataSource& source, int16_t listId,
                                            int16_t recNum) {
    // A number of 0 or less shows an empty box. The source is told the name as well as the box,
    // because entryChosen asks the source, not the box, which list entry is selected.
    const QString name = recNum > 0 ? EdListItemToNSString(EdListTypeToList(listId), recNum) : QString();
    source.selectItemWithEdlistItemString(name);
    source.loadComboList();
    box->setText(name);
}

// Fills every widget and member from the record m_recNum, or with starting values for a new trip.
// Whatever was in the fields is replaced without a question, so callers deal with unsaved input
// beforehand.
void VehicleTripWindowController::updateWindowContent() {
    // Until this is cleared at the end, the notes, odometer and date handlers return at once and
    // treat none of the filling as user input.
    m_loading = true;
    // A record that cannot be read, for example one deleted meanwhile, turns the window to a new
    // trip instead of showing stale values under a dead record number.
    if (!m_new && !VehicleTripDBRead(*m_connection, nullptr, m_recNum, m_origTrip)) {
        m_new = true;
        m_recNum = 0;
    }
    if (m_new) {
        m_origTrip = VehicleTrip();
        m_startDate->setDate(today());
        m_endDate->setDate(today());
        for (QLineEdit* field : {m_odomStart, m_odomEnd, m_odomTotal})
            field->setText(QStringLiteral("0"));
        m_vehicle = m_customer = m_item = m_class = 0;
        m_notes->clear();
        m_billed = false;
        m_billable->setChecked(false);
    } else {
        const VehicleTrip& t = m_origTrip;
        m_startDate->setDate(t.startDate);
        m_endDate->setDate(t.endDate);
        m_odomStart->setText(OdometerText(t.odomStart));
        m_odomEnd->setText(OdometerText(t.odomEnd));
        m_odomTotal->setText(OdometerText(t.totalMiles));
        // Kept aside because getCurrentTrip stamps a stored trip with this date again, while a new
        // trip gets today's.
        m_savedCreateDate = t.createDate;
        m_vehicle = t.vehicle;
        m_customer = t.customer;
        m_item = t.item;
        m_class = t.clas;
        m_notes->setPlainText(t.notes);
        // The stored status has three values but the window shows two signs of it: the check box
        // is on for both billable and billed, and m_billed with the status text tells those two
        // apart.
        m_billed = t.billingStatus == kTripBilled;
        m_billable->setChecked(t.billingStatus != kTripNotBillable);
    }
    m_status->setText(m_billed ? loc("Status: Billed") : loc("Status: Not Billed"));
    showEntry(m_vehicleBox, *m_vehicleSource, kVehiclesListID, m_vehicle);
    showEntry(m_customerBox, *m_customerSource, kNamesListID, m_customer);
    showEntry(m_itemBox, *m_itemSource, kItemsListID, m_item);
    showEntry(m_classBox, *m_classSource, kClassesListID, m_class);
    m_classBox->setVisible(classesUsed());
    m_classLabel->setVisible(classesUsed());
    // Forgets a bad odometer entry from the trip shown before, which would otherwise make validate
    // refuse this one.
    m_isValid = true;
    loadVehicleImage();
    updateButtons();
    // Cleared after the fields are filled, so the trip just loaded starts out as unchanged.
    m_isDirty = false;
    m_loading = false;
}

// A trip without a vehicle cannot be recorded, so OK and Next stay disabled until one is chosen.
// Previous and Cancel remain available.
void VehicleTripWindowController::updateButtons() {
    m_ok->setEnabled(m_vehicle > 0);
    m_next->setEnabled(m_vehicle > 0);
}

void VehicleTripWindowController::loadVehicleImage() {
    QImage picture;
    if (VehicleEdList* list = gpVehicleList(); list && m_vehicle > 0)
        picture = list->GetElement(m_vehicle)->vehicleImage;
    // Used when no vehicle is chosen and when the chosen one has no picture.
    if (picture.isNull())
        picture = QImage(QStringLiteral(":/bundle/vehicle_icon.png"));
    // The picture is fitted into 64 by 64 with its proportions kept: one of 200 by 100 becomes 64
    // by 32, centred in the label.
    m_image->setPixmap(
        QPixmap::fromImage(picture.scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// Collects the fields into m_currentTrip without checking them. An unreadable odometer text goes
// in as zero, so validate must pass before the result is saved.
void VehicleTripWindowController::getCurrentTrip() {
    VehicleTrip trip;
    // Starts from the stored record, so that values this window does not edit are carried over
    // when the trip is written back.
    if (!m_new)
        VehicleTripDBRead(*m_connection, nullptr, m_recNum, trip);
    trip.vehicle = m_vehicle;
    trip.startDate = dayOf(m_startDate->date()).ToNormalizedNSDate();
    trip.endDate = dayOf(m_endDate->date()).ToNormalizedNSDate();
    trip.odomStart = readingOf(m_odomStart);
    trip.odomEnd = readingOf(m_odomEnd);
    trip.totalMiles = readingOf(m_odomTotal);
    // m_billed wins over the check box. After the user agrees to unbill, m_billed is false and the
    // box still checked, which gives kTripBillable.
    trip.billingStatus = m_billed ? kTripBilled : m_billable->isChecked() ? kTripBillable : kTripNotBillable;
    trip.customer = m_customer;
    trip.item = m_item;
    trip.clas = m_class;
    trip.notes = m_notes->toPlainText();
    trip.timeStamp = uint32_t(GetTFSystemTime());
    trip.modDate = today();
    trip.createDate = m_new ? today() : m_savedCreateDate;
    trip.recNum = m_new ? 0 : m_recNum;
    m_currentTrip = trip;
}

// Compares m_currentTrip with m_origTrip, so getCurrentTrip has to run first. The time stamp and
// modification date are left out because getCurrentTrip sets them afresh on each call and they
// would make every trip look changed.
bool VehicleTripWindowController::didTripRecordChange() {
    const VehicleTrip& a = m_currentTrip;
    const VehicleTrip& b = m_origTrip;
    // Dates are compared by day, so a different time within the same day is no change.
    const bool changed = a.vehicle != b.vehicle || dayOf(a.startDate) != dayOf(b.startDate) ||
                         dayOf(a.endDate) != dayOf(b.endDate) || BalCompare(a.odomStart, b.odomStart) != 0 ||
                         BalCompare(a.odomEnd, b.odomEnd) != 0 ||
                         BalCompare(a.totalMiles, b.totalMiles) != 0 || a.notes != b.notes ||
                         a.billingStatus != b.billingStatus || a.customer != b.customer || a.item != b.item ||
                         a.clas != b.clas;
    // A difference sets m_isDirty, but equal trips do not clear it; that is left to the callers.
    if (changed)
        m_isDirty = true;
    return changed;
}

// ---- Fields
// ------------------------------------------------------------------------------------------------

bool VehicleTripWindowController::odometerFieldMayEnd(QLineEdit* field) {
    // A minus sign anywhere in the text gets its own warning. Other text that cannot be parsed
    // makes the result false without a message from here.
    if (field->text().contains(QLatin1Char('-'))) {
        WarnMsg(kWarnGroup, kWarnNegative, widget());
        return false;
    }
    return ParseOdometer(field->text(), true).has_value();
}

void VehicleTripWindowController::odometerFieldEnded(QLineEdit* field) {
    if (m_loading || m_closing)
        return;
    // The outcome is remembered, because validate refuses to go on while the last finished
    // odometer entry was bad.
    m_isValid = odometerFieldMayEnd(field);
    if (!m_isValid) {
        // This signal arrives while the focus is still moving to another widget, so taking it back
        // waits for the event loop. With the field as context, the call is dropped if the field is
        // gone by then.
        QTimer::singleShot(0, field, [field] { field->setFocus(Qt::OtherFocusReason); });
        return;
    }
    field->setText(RoundOdometerText(field->text()));
    // Finishing the total itself does not recompute it, so a total typed by hand stays until the
    // start or end reading is finished again.
    if (field != m_odomTotal)
        updateTotalMileageField();
}

void VehicleTripWindowController::updateTotalMileageField() {
    // When the two readings give no total, the one in the field is left as it is.
    if (const std::optional<QString> total = TripTotalText(m_odomStart->text(), m_odomEnd->text())) {
        // Simply tabbing through the readings finishes them too. Comparing the text first keeps
        // that from marking an untouched trip as changed.
        if (*total != m_odomTotal->text()) {
            m_odomTotal->setText(*total);
            setDirty();
        }
    }
}

void VehicleTripWindowController::setOdomStartFromOdomEndOfLastTripForSameVehicle() {
    // Only a blank or 0 start reading is filled in. If the vehicle's last trip ended at 1200, an
    // empty field becomes 1200, while a 1250 already typed stays.
    const QString start = m_odomStart->text().trimmed();
    if (m_vehicle <= 0 || !(start.isEmpty() || start == QLatin1String("0")))
        return;
    BalType last;
    if (GetLastTripOdomEndForVehicle(*m_connection, m_vehicle, &last))
        m_odomStart->setText(OdometerText(last));
}

// Keeps the start from falling after the end by moving the date that was not edited. With an end
// of 3 March, entering a start of 5 March moves the end to 5 March as well.
void VehicleTripWindowController::datesEdited(bool startEdited) {
    if (m_loading)
        return;
    const DateType start = dayOf(m_startDate->date());
    const DateType end = dayOf(m_endDate->date());
    // An unfinished or impossible date is left alone, as are dates already in order or on the same
    // day.
    if (!LegalDate(start, false) || !LegalDate(end, false) || DateCompare(start, end) <= 0)
        return;
    // Stops setDate on the other field from coming back into this handler.
    m_loading = true;
    if (startEdited)
        m_endDate->setDate(m_startDate->date());
    else
        m_startDate->setDate(m_endDate->date());
    m_loading = false;
}

// Shared by all four pickers. recNum is a reference to the member behind the picker, so assigning
// to it stores the choice directly in m_vehicle, m_customer, m_item or m_class.
void VehicleTripWindowController::entryChosen(entries::TFComboBox* box,
                                              entries::TFEdListComboBoxDataSource& source, int16_t& recNum) {
    // The source may still remember its last selection after the user empties the box, so empty
    // text counts as no entry.
    const auto chosen = int16_t(box->text().isEmpty() ? 0 : source.lastSelectedEdListItemIndex());
    if (chosen == recNum)
        return;
    recNum = chosen;
    setDirty();
    // The address, not the value, tells whether this is the vehicle picker, since a customer or an
    // item may well have the same number.
    if (&recNum == &m_vehicle) {
        loadVehicleImage();
        setOdomStartFromOdomEndOfLastTripForSameVehicle();
        updateButtons();
    }
}

// Sets the vehicle from code, with the same follow-up steps entryChosen takes for a pick by the
// user. Numbers of 0 or less are ignored.
void VehicleTripWindowController::selectVehicle(int16_t itemID) {
    if (itemID <= 0)
        return;
    m_vehicle = itemID;
    showEntry(m_vehicleBox, *m_vehicleSource, kVehiclesListID, itemID);
    m_isDirty = true;
    loadVehicleImage();
    setOdomStartFromOdomEndOfLastTripForSameVehicle();
    updateButtons();
}

// ---- Checking and saving
// -----------------------------------------------------------------------------------

bool VehicleTripWindowController::validate() {
    // Taking the focus off an odometer field ends its editing, which runs odometerFieldEnded and
    // brings m_isValid up to date before it is tested.
    widget()->setFocus(Qt::OtherFocusReason);
    // This has to come before readingOf, which would turn unreadable text into zero and let it
    // pass as a real reading.
    for (QLineEdit* field : {m_odomStart, m_odomEnd, m_odomTotal})
        if (m_isValid && !ParseOdometer(field->text(), false))
            m_isValid = false;
    if (!m_isValid)
        return false;
    const BalType start = readingOf(m_odomStart);
    const BalType end = readingOf(m_odomEnd);
    const BalType total = readingOf(m_odomTotal);
    const DateType startDay = dayOf(m_startDate->date());
    const DateType endDay = dayOf(m_endDate->date());
    const bool overDays = startDay != endDay;
    // Rates matter only for a trip over several days. For a single day both stay at their default
    // and the rate question further down is skipped.
    const BalType startRate = overDays ? GetRateForDate(*m_connection, startDay) : BalType();
    const BalType endRate = overDays ? GetRateForDate(*m_connection, endDay) : BalType();
    auto fail = [this](int16_t warning, QWidget* focus) {
        WarnMsg(kWarnGroup, warning, widget());
        focus->setFocus(Qt::OtherFocusReason);
        return false;
    };
    if (m_vehicle <= 0)
        return fail(kWarnNoVehicle, m_vehicleBox);
    // Two zero readings pass, so a trip can be entered by its total alone. A start of 100 with the
    // end left at 0 is refused here.
    if (BalCompare(start, end) > 0)
        return fail(kWarnStartAfterEnd, m_odomStart);
    // The total has to match only when both readings are above zero: 100 to 150 demands 50. With a
    // start of 0 and an end of 150, a total of 40 is accepted.
    if (IsGTZero(start) && IsGTZero(end) && BalCompare(BalSubtract(end, start), total) != 0)
        return fail(kWarnTotalDiffers, m_odomTotal);
    if (IsZero(total))
        return fail(kWarnZeroTotal, m_odomTotal);
    // A billable trip needs both a customer and an item. The focus goes to the customer first if
    // that is missing, otherwise to the item.
    if (m_billable->isChecked() && (m_customer <= 0 || m_item <= 0))
        return fail(kWarnBillingIncomplete, m_customer > 0 ? m_itemBox : m_customerBox);
    // Asked last, once nothing else stands in the way of saving. Answering No is no error, but it
    // counts as a failed check, so the trip stays open with the focus on the end date.
    if (overDays && BalCompare(startRate, endRate) != 0 &&
        !YesNoMsg(
            loc("Your trip overlaps a change in mileage rates."),
            loc("A new mileage rate took effect during your trip. If you leave this trip as is, Tallyfold "
                "will use the rate effective at the end of your trip. Or you can split the trip into "
                "multiple trips, one for the time range of each rate. (To see your rates, choose Company "
                "> Mileage Rates.)\n\nLeave the trip as is?"),
            QString(), true, widget())) {
        m_endDate->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

// Writes m_currentTrip as it stands, so getCurrentTrip and validate come first. On failure the
// window's state is untouched and the user can try again.
bool VehicleTripWindowController::saveCurrentTrip() {
    VehicleTrip trip = m_currentTrip;
    store::BeginTransaction(*m_connection);
    const int32_t written = VehicleTripDBWrite(*m_connection, m_new ? 0 : m_recNum, trip);
    // The transaction is closed either way, and the flag tells whether the write worked. Closing
    // can fail as well, so both results are tested before the trip counts as saved.
    const store::Error closed = store::EndTransaction(*m_connection, written > 0);
    if (written <= 0 || closed.isSet()) {
        TFWarnMsg(loc("The trip could not be recorded. Your entries are kept; try again."), widget());
        return false;
    }
    TFAlerts::TFBeep(AlertSound::kRecord);
    // From here on the window holds a stored trip, so a second save updates this record instead of
    // adding another.
    m_recNum = written;
    m_new = false;
    m_origTrip = trip;
    m_savedCreateDate = trip.createDate;
    m_isDirty = false;
    return true;
}

// ---- Commands
// ----------------------------------------------------------------------------------------------

bool VehicleTripWindowController::prepareCommand() {
    // The field being typed in finishes first.
    if (QWidget* focus = QApplication::focusWidget(); focus && widget()->isAncestorOf(focus))
        widget()->setFocus(Qt::OtherFocusReason);
    // Reads the fields after the focus change above, so it picks up an odometer text that was
    // rounded and a total that was recomputed.
    getCurrentTrip();
    // A new trip has no stored record to differ from, so the dirty flag decides. A stored one is
    // compared by value: a note typed and then deleted again counts as no change.
    return m_new ? m_isDirty : didTripRecordChange();
}

// Decides whether the window may move on to another trip, saving the present one if need be. False
// means the user cancelled, a check failed or the write failed, and the caller must leave the trip
// showing.
bool VehicleTripWindowController::leaveTrip(bool forNew) {
    if (!prepareCommand())
        return true;
    if (m_billed) {
        // No keeps the changes and the trip, as OK does.
        return YesNoMsg(kWarnGroup, kBilledTitle, kBilledChangeText, false, widget()) && validate() &&
               saveCurrentTrip();
    }
    // Previous and Next record a new trip without asking, as OK does. The New command passes
    // forNew as true and gets the question below instead.
    if (m_new && !forNew)
        return validate() && saveCurrentTrip();
    switch (SaveDontSaveCancelMsg(loc("Leaving Vehicle Mileage"),
                                  loc("You have changed the trip record. Do you want to record the changes?"),
                                  QString(), true, widget())) {
    // The answer 1 records, 0 drops the changes, and anything else cancels the move.
    case 1:
        return validate() && saveCurrentTrip();
    case 0:
        return true;
    default:
        return false;
    }
}

void VehicleTripWindowController::showNewTrip() {
    m_new = true;
    m_recNum = 0;
    updateWindowContent();
    m_isDirty = false;
}

void VehicleTripWindowController::okButtonClicked() {
    // With nothing changed, OK just closes the window and skips the checks, so an untouched new
    // trip needs no vehicle.
    if (!prepareCommand()) {
        m_isDirty = false;
        close();
        return;
    }
    bool save = false;
    if (m_billed) {
        save = YesNoMsg(kWarnGroup, kBilledTitle, kBilledChangeText, false, widget());
        // Declining to change a billed trip returns to the window with the changes still in it.
        if (!save)
            return;
    } else if (!m_new) {
        switch (
            SaveDontSaveCancelMsg(loc("Leaving Vehicle Mileage"),
                                  loc("You have changed the trip record. Do you want to record the changes?"),
                                  QString(), true, widget())) {
        case 1:
            save = true;
            break;
        case 0:
            break;
        default:
            return;
        }
    } else {
        // OK on a new trip is itself the request to record it, so no question is asked.
        save = true;
    }
    // A failed check or write keeps the window open with the input in place. If the user chose not
    // to save, this is skipped and the window closes.
    if (save && !(validate() && saveCurrentTrip()))
        return;
    // With the flag cleared, windowShouldClose answers yes at once and does not ask about the same
    // changes again.
    m_isDirty = false;
    close();
}

// Cancel drops the input without a question, which is why the flag is cleared before closing.
void VehicleTripWindowController::cancelButtonClicked() {
    m_isDirty = false;
    close();
}

void VehicleTripWindowController::previousButtonClicked() {
    if (!leaveTrip(false))
        return;
    // Evaluated after leaveTrip, which may just have stored a new trip. The search then starts
    // from that trip's own record.
    const int32_t previous = GetPrevTripByDateTime(*m_connection, m_new ? 0 : m_recNum);
    if (previous == 0) {
        TFAlerts::TFBeep(AlertSound::kTiny);
    } else {
        m_recNum = previous;
        m_new = false;
    }
    // Runs even when there is no earlier trip: reading the record again takes changes the user
    // chose not to record out of the fields.
    updateWindowContent();
}

void VehicleTripWindowController::nextButtonClicked() {
    if (!leaveTrip(false))
        return;
    // Only an untouched or just discarded new trip is still new here, and nothing follows it. One
    // that leaveTrip recorded has a number by now and is searched from like any other.
    const int32_t next = m_new ? 0 : GetNextTripByDateTime(*m_connection, m_recNum);
    if (next == 0) {
        TFAlerts::TFBeep(AlertSound::kTiny);
        // Going past the last trip leads to an empty entry, so trips can be entered one after
        // another with Next.
        showNewTrip();
    } else {
        m_recNum = next;
        m_new = false;
        updateWindowContent();
    }
    m_vehicleBox->setFocus(Qt::OtherFocusReason);
}

void VehicleTripWindowController::newVehicleTrip() {
    if (leaveTrip(true))
        showNewTrip();
}

void VehicleTripWindowController::deleteVehicleTrip() {
    // A trip not yet stored has nothing to delete, so the command does nothing for it.
    if (m_new || !ConfirmMsg(kWarnGroup, kDeleteTitle, kDeleteText, widget()))
        return;
    store::BeginTransaction(*m_connection);
    const bool deleted = VehicleTripDBDelete(*m_connection, m_recNum);
    const store::Error closed = store::EndTransaction(*m_connection, deleted);
    if (!deleted || closed.isSet()) {
        TFWarnMsg(loc("The trip could not be deleted."), widget());
        return;
    }
    // The record is gone, so there must be no question about recording changes to it. The window
    // closes itself here because handleContextSave ignores saves of its own connection.
    m_isDirty = false;
    close();
}

void VehicleTripWindowController::billableClicked() {
    if (m_billed) {
        // The click has already cleared the box. It is checked again first, so refusing the
        // question leaves a billed trip looking billed.
        m_billable->setChecked(true);
        if (YesNoMsg(kWarnGroup, kBilledTitle, kBilledUnbillText, false, widget())) {
            // Agreeing makes the trip billable but not billed. The box stays checked, and another
            // click is needed to make it not billable.
            m_billed = false;
            m_status->setText(loc("Status: Not Billed"));
            m_isDirty = true;
        }
        return;
    }
    setDirty();
    // Opens the billing section, since validate will ask for a customer and an item as soon as the
    // trip is billable.
    if (m_billable->isChecked() && !m_disclosure->isChecked()) {
        m_disclosure->setChecked(true);
        disclosureTrianglePressed();
    }
}

// Follows the button's checked state, so code that calls this directly has to set that state
// first.
void VehicleTripWindowController::disclosureTrianglePressed() {
    const bool open = m_disclosure->isChecked();
    m_disclosure->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    QWidget* window = widget();
    const int change = m_extraBox->sizeHint().height() + 6;
    // If the box is already as wanted, the window must not be resized a second time.
    if (open == m_extraBox->isVisible())
        return;
    if (!open) {
        m_classBox->setVisible(classesUsed());
        m_classLabel->setVisible(classesUsed());
    }
    m_extraBox->setVisible(open);
    // The window (or the sub-window framing it) grows or shrinks by the box, keeping its top edge.
    QWidget* frame = CompanyWindowArea::frameOf(window);
    // A box 100 high changes the height by 106: a window of 330 opens to 436 and closes back to
    // 330. Shrinking stops at the frame's minimum height.
    frame->resize(frame->width(),
                  std::max(frame->minimumSizeHint().height(), frame->height() + (open ? change : -change)));
    UserDefaults::standardUserDefaults().setObject(kTripDisclosureStateKey, open);
}

bool VehicleTripWindowController::handleMenuCommand(int32_t tag) {
    switch (tag) {
    case kNewCommand:
        newVehicleTrip();
        return true;
    case kDeleteCommand:
        deleteVehicleTrip();
        return true;
    default:
        return false;
    }
}

// The menus are shared by all windows, so the titles are changed only while this window is the
// front one. Items are found by object name, such as command116 for the New command.
void VehicleTripWindowController::retitleMenus() {
    if (KeyGlueWindow() != widget())
        return;
    const std::pair<int32_t, const char*> titles[] = {{kNewCommand, "New Vehicle Mileage"},
                                                      {kDeleteCommand, "Delete Vehicle Mileage"}};
    for (const QPointer<QMenu>& menu : trackedMenus())
        for (const auto& [tag, title] : titles)
            for (QAction* action : menu->actions())
                if (action->objectName() == QStringLiteral("command%1").arg(tag)) {
                    updateMenuItem(action, QString::fromLatin1(title));
                    action->setEnabled(true);
                }
}

// False means the window stays open. With ask false, unsaved input is dropped without a question.
bool VehicleTripWindowController::saveAndClose(bool ask) {
    if (ask && !windowShouldClose())
        return false;
    m_isDirty = false;
    close();
    return true;
}

bool VehicleTripWindowController::windowShouldClose() {
    // m_closing is set when another connection in this program deleted the trip, and then there is
    // no record left to save changes to.
    if (!m_isDirty || m_closing)
        return true;
    switch (SaveDontSaveCancelMsg(loc("Leaving Vehicle Mileage"),
                                  loc("You have changed the trip record. Do you want to record the changes?"),
                                  QString(), true, widget())) {
    case 1:
        // saveCurrentTrip writes m_currentTrip, not the fields, so the fields have to be collected
        // first.
        getCurrentTrip();
        return validate() && saveCurrentTrip();
    case 0:
        m_isDirty = false;
        return true;
    default:
        return false;
    }
}

// ---- The item help bubble
// ----------------------------------------------------------------------------------

bool VehicleTripWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_itemHelp) {
        // The event is only observed: it still goes on to the base class, whose answer is
        // returned. Hide is watched as well as Leave, because the billing section can close while
        // the bubble is up.
        if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove)
            showHelpWindow();
        else if (event->type() == QEvent::Leave || event->type() == QEvent::Hide)
            hideHelpWindow();
    }
    return TFRegisteredWindowController::eventFilter(watched, event);
}

void VehicleTripWindowController::showHelpWindow() {
    // Every mouse move over the icon calls this, so an existing bubble is left as it is.
    if (m_helpBubble)
        return;
    auto* view = new QWidget;
    view->setFixedSize(140, 100);
    auto* text =
        new QLabel(loc("You can add a Service or Other Charge item which tells Tallyfold which mileage "
                       "rate to use for invoices."),
                   view);
    text->setObjectName(QStringLiteral("itemHelpText"));
    text->setGeometry(10, 10, 130, 80);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::NoTextInteraction);
    QFont small = text->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    text->setFont(small);
    text->setStyleSheet(QStringLiteral("QLabel { color: white; background: transparent; }"));
    auto* bubble = new TFAttachedWindow(view, widget());
    // Beside the icon, on the screen: the window may sit inside the company's window area.
    const QPoint at = m_itemHelp->mapToGlobal(QPoint(m_itemHelp->width(), m_itemHelp->height() / 2));
    bubble->setAttachedToPoint(QPointF(at), nullptr, 2, 0, false);
    bubble->show();
    m_helpBubble = bubble;
}

void VehicleTripWindowController::hideHelpWindow() {
    if (m_helpBubble) {
        m_helpBubble->close();
        // Deletion waits for the event loop, since this can run inside an event of the icon.
        // Clearing the pointer lets the next hover make a new bubble.
        m_helpBubble->deleteLater();
        m_helpBubble = nullptr;
    }
}

// ---- Saves of other connections ------------------------------------------------------------------------

void VehicleTripWindowController::handleContextSave(const store::SaveNotice& notice) {
    // Takes over what other connections saved. The order matters: the changes are merged first,
    // then a deleted trip is dealt with, then deleted list entries, and last an updated trip.
    store::Context* own = m_connection ? m_connection->managedObjectContext() : nullptr;
    if (!notice.context || !own || notice.context == own ||
        !store::TFCoreDataAccessHelper::isTFContext(notice.context))
        return;
    const bool remote = notice.context->userInfo().value(store::kRemoteCommitContextKey).toBool();
    // A save from another computer is skipped while there is unsaved input, so it cannot reload
    // the window over what the user is typing.
    if (remote && m_isDirty)
        return;
    // Has to come before updateWindowContent below, which reads the trip again through this same
    // connection.
    own->mergeChangesFromSave(notice);
    // Record numbers are unique only within a table, so the entity name must match as well as the
    // number.
    auto matches = [](const QString& entity, int32_t recNum, const QList<store::SavedObject>& objects) {
        for (const store::SavedObject& s : objects)
            if (s.object && s.object->entityName() == entity &&
                s.object->value(u"recNum").toLongLong() == recNum)
                return true;
        return false;
    };
    if (!m_new && matches(cVehicleTripsTableID, m_recNum, notice.deleted)) {
        if (remote) {
            TFError error;
            error.domain = ErrorDomains::veravorAvidaMultiUser();
            error.code = 9;
            presentError(error);
        } else {
            m_isDirty = false;
            // Keeps the odometer handler and the closing question quiet until the window is gone.
            // The close itself waits for the event loop, so the controller is not released inside
            // its own notification handler.
            m_closing = true;
            QTimer::singleShot(0, this, [this] { close(); });
        }
        return;
    }
    // Ties each list table to the member holding the chosen entry and to its picker. The members
    // are pointed to, so that the loop below can reset them.
    const std::pair<const QString*, std::pair<int16_t*, entries::TFComboBox*>> chosen[] = {
        {&cNamesTableID, {&m_customer, m_customerBox}},
        {&cItemsTableID, {&m_item, m_itemBox}},
        {&cClassesTableID, {&m_class, m_classBox}},
        {&cVehiclesTableID, {&m_vehicle, m_vehicleBox}}};
    // A chosen entry that was deleted elsewhere is taken out of the trip and its box emptied.
    // Without a vehicle the default picture comes back, and OK and Next are disabled.
    for (const auto& [entity, field] : chosen)
        if (*field.first > 0 && matches(*entity, *field.first, notice.deleted)) {
            *field.first = 0;
            field.second->setText(QString());
            if (field.first == &m_vehicle) {
                loadVehicleImage();
                updateButtons();
            }
        }
    if (!m_new && matches(cVehicleTripsTableID, m_recNum, notice.updated))
        updateWindowContent();
}

// ---- Stored command and start-up -----------------------------------------------------------------------

void VehicleTripDisplayWindowStoredCommand::execute() {
    // With 0 this brings up the window already open, or else one with a new trip.
    VehicleTripWindowController::showVehicleTripWindowWithRecNum(0);
}

// Only the class name is stored, not which trip was showing, so a restored desktop gets the window
// with a new entry.
QByteArray VehicleTripDisplayWindowStoredCommand::encodeWithCoder() const {
    QCborMap archive;
    archive.insert(QStringLiteral("$class"), kStoredCommandClass);
    return archive.toCborValue().toCbor();
}

void InstallVehicleTripWindow() {
    // Later calls do nothing; a second round would add the desktop observer again and record the
    // window twice.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    MenuCommandHandlers::shared().setHandler(QStringLiteral("VehicleTripWindow"), [](int32_t) {
        VehicleTripWindowController::showVehicleTripWindowWithRecNum(0);
    });
    RegisterStoredCommandClass(kStoredCommandClass,
                               [](const QByteArray& archive) -> std::unique_ptr<StoredCommand> {
                                   // An archive of another class yields null instead of the wrong
                                   // command.
                                   if (StoredArchiveClass(archive) != kStoredCommandClass)
                                       return nullptr;
                                   return std::make_unique<VehicleTripDisplayWindowStoredCommand>();
                               });
    // When the desktop is saved, an open mileage window is recorded with the command that reopens
    // it. If none is open, nothing is recorded.
    NotificationCenter::defaultCenter().addObserver(NOTIFY_SAVEDESKTOP, [](const TFNotice&) {
        if (VehicleTripWindowController* open = VehicleTripWindowController::openWindow())
            SaveWindowRestoreInfoWithStoredCommand(open->widget(), VehicleTripDisplayWindowStoredCommand());
    });
}

} // namespace timejobs
