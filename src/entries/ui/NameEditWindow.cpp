/*
 * Edits one name through a working copy held by the edit controller. Typing runs fieldEdited(),
 * which puts the text into the copy and has it compared with the stored entry; reloadFields() goes
 * the other way, and m_loading keeps it from being taken for typing. Every window is made in
 * open(), whose order matters: controller, registration, build(), the caller's preparation,
 * reloadFields(), connectFields(). What differs by kind of name sits in m_kind. Closing goes
 * through allowClose() and closeWindow(), which share m_closing and m_askingClose.
 */
#include "entries/ui/NameEditWindow.h"

#include "core/base/AlertService.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "core/base/WindowGlue.h"
#include "entries/EditAddressDetail.h"
#include "entries/NameKinds.h"
#include "entries/ui/DefineCustomFieldsWindow.h"
#include "entries/ui/EditWindowParts.h"
#include "entries/ui/ItemNotesView.h"
#include "entries/ui/NameKindPages.h"
#include "kit/CompanyWindowArea.h"
#include "kit/TFWindowController.h"
#include "lists/engine/EdList.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/EdListName.h"
#include "lists/kinds/NameHooks.h"
#include "objects/TFName.h"
#include "prefs/Prefs.h"
#include "records/AccountRecords.h"

#include <QCloseEvent>

#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace entries {

namespace {

// The list open() searches so that an entry is not opened twice. A QPointer turns null when its
// window is destroyed, so each use tests it first.
QList<QPointer<NameEditWindow>>& openWindows() {
    static QList<QPointer<NameEditWindow>> windows;
    return windows;
}

// View numbers are one above the record's type: view 1 is a customer of type 0, view 3 an employee
// of type 2. Numbers outside 1 to 3 count as an other name.
objects::ProxyClass classOfView(int16_t view) {
    switch (view) {
    case 1:
        return objects::ProxyClass::Customer;
    case 2:
        return objects::ProxyClass::Vendor;
    case 3:
        return objects::ProxyClass::TFEmployee;
    default:
        return objects::ProxyClass::TFPayee;
    }
}

QPlainTextEdit* textBox(QWidget* parent, const char* objectName, int lines) {
    auto* box = new QPlainTextEdit(parent);
    box->setObjectName(QLatin1String(objectName));
    box->setTabChangesFocus(true);
    // Room for the lines plus 12 pixels: five lines at a spacing of 16 make 5 * 16 + 12 = 92.
    box->setFixedHeight(box->fontMetrics().lineSpacing() * lines + 12);
    return box;
}

// Drops the empty lines at the end but keeps those in between: "A", "", "B", "", "" becomes three
// lines, the middle one empty. Both directions of the address box compare against this form.
QString blockText(const std::array<QString, 5>& block) {
    QStringList lines(block.begin(), block.end());
    while (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines.join(u'\n');
}

// Puts the window among the company document's windows, so that closing the company closes it (asking
// first when it is changed), and keeps its frame under the kind's key.
class NameEditWindowController : public TFRegisteredWindowController {
public:
    // The base takes the window over in a unique_ptr, and this object is set to be released on
    // closing. That is why open() creates it with a bare new and keeps no pointer.
    NameEditWindowController(NameEditWindow* window, int16_t view)
        : TFRegisteredWindowController(std::unique_ptr<QWidget>(window), QStringLiteral("NameEditWindow")),
          m_window(window) {
        static const char* const keys[] = {"CustomerEditWindow", "VendorEditWindow", "EmployeeEditWindow",
                                           "PayeeEditWindow"};
        // The view less one is the index: view 2 gives 1, VendorEditWindow. The clamp keeps other
        // views inside the table, so view 9 takes the last key.
        setFrameAutosaveName(QLatin1String(keys[std::clamp<int>(view, 1, 4) - 1]));
        setReleasedWhenClosed(true);
    }

protected:
    bool windowShouldClose() override { return m_window->allowClose(); }

private:
    NameEditWindow* m_window;
};

} // namespace

// ---- Address details
// ----------------------------------------------------------------------------------------

EditAddressWindow::EditAddressWindow(objects::AddressDetailType* detail, QWidget* parent)
    : QDialog(parent), m_detail(detail) {
    setObjectName(QStringLiteral("AddressDetail"));
    setWindowTitle(tr("Edit Address Information"));
    setWindowModality(Qt::WindowModal);
    // The record belongs to the opener and must outlive this dialog, since take() writes into it
    // on OK.
    const EditAddressDetail edit(detail);
    m_address = textBox(this, "address", 5);
    m_address->setPlainText(edit.getAddress());
    m_address->installEventFilter(this);
    auto line = [this](const char* name, const QString& text) {
        auto* field = new QLineEdit(text, this);
        field->setObjectName(QLatin1String(name));
        return field;
    };
    m_city = line("city", edit.getCity());
    m_state = line("state", edit.getState());
    m_zip = line("zip", edit.getZip());
    m_country = line("country", edit.getCountry());
    m_note = line("note", edit.getNote());
    auto* form = new QFormLayout;
    form->addRow(tr("Address"), m_address);
    form->addRow(tr("City"), m_city);
    form->addRow(tr("State / Province"), m_state);
    form->addRow(tr("Zip / Postal Code"), m_zip);
    form->addRow(tr("Country / Region"), m_country);
    form->addRow(tr("Note"), m_note);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // take() comes before done(), because done() emits finished and the opener reads the
        // record in that handler.
        take();
        done(kAddressDetailOK);
    });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { done(kAddressDetailCancel); });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    resize(420, 360);
}

// The fields go into the record only on OK, so Cancel leaves the parse made before the window.
void EditAddressWindow::take() {
    EditAddressDetail edit(m_detail);
    edit.setAddress(m_address->toPlainText());
    edit.setCity(m_city->text());
    edit.setState(m_state->text());
    edit.setZip(m_zip->text());
    edit.setCountry(m_country->text());
    edit.setNote(m_note->text());
}

// Return in the address lines adds a line instead of pressing OK.
bool EditAddressWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_address && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            m_address->insertPlainText(QStringLiteral("\n"));
            // The key counts as handled, so the text box does not add a second line break of its
            // own.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- The name window
// ----------------------------------------------------------------------------------------

NameEditWindow::NameEditWindow() : QWidget(nullptr, Qt::Window) {
    setObjectName(QStringLiteral("NameEditWindow"));
}

NameEditWindow::~NameEditWindow() {
    // The kind page is told first, while the widgets still stand; the employee page drops the
    // views it built over them at this point.
    if (m_kind)
        m_kind->windowClosing();
    openWindows().removeAll(QPointer<NameEditWindow>(this));
    // A modal run may hold the controller longer than the window lives, so the controller is told
    // that its window is going.
    if (m_controller)
        m_controller->handleWindowWillClose();
    // The pointers are compared before m_prefs is followed, as that object may be gone once other
    // preferences are current.
    if (m_prefs && PrefGetPref() == m_prefs)
        m_prefs->removeObserver(m_prefsToken);
    // The kind's pickers go before the data sources the kind keeps.
    delete m_tabs;
}

NameEditWindow* NameEditWindow::openFor(int16_t recNum, int16_t view) {
    return open(recNum, view, nullptr);
}

int16_t NameEditWindow::setUpModally(const QString& text, int16_t view) {
    // The preparation runs inside open(), after build() has made the kind page and before
    // reloadFields(), so the split-up name is in the record when the fields are filled. It is also
    // over before `text` can go out of scope.
    NameEditWindow* window = open(0, view, [&text](NameEditWindow& w) {
        w.setWindowModality(Qt::ApplicationModal);
        w.m_controller->setModal(true);
        w.m_kind->prepareTypedName(text);
    });
    if (!window)
        return -1;
    // -1 is the answer both here, when the run ends without a saved entry, and above, when no
    // window could be opened.
    return EditWindowRunModal(window->m_controller, -1);
}

NameEditWindow* NameEditWindow::openNewJob(int16_t parent) {
    const Name* p =
        parent > 0 ? dynamic_cast<const Name*>(EdListTypeToList(kNamesListID)->GetElement(parent)) : nullptr;
    // Only a customer (type 0) that is not deleted can have a job. For anything else the answer is
    // null, and openNewEntry() then opens a plain new name instead.
    if (!p || p->type != 0 || p->deleted)
        return nullptr;
    return open(0, 1, nullptr, parent);
}

// A record number above 0 edits that stored entry; otherwise a new record is made for the view
// and, for a job, filled from its parent. Null is returned when the entry or the names list is
// missing or when the controller does not open.
NameEditWindow* NameEditWindow::open(int16_t recNum, int16_t view,
                                     const std::function<void(NameEditWindow&)>& prepare, int16_t parent) {
    objects::EdListItemPtr original;
    if (recNum > 0) {
        original = objects::TFName::withItemID(recNum).entry();
        if (!original)
            return nullptr;
        // An entry already being edited has its window brought forward, since a second window
        // would hold a second working copy of it. The preparation is not run in that case.
        for (const QPointer<NameEditWindow>& w : openWindows())
            if (w && w->m_controller && w->m_controller->originalItem() == original) {
                CompanyWindowArea::show(w, true);
                return w;
            }
    } else {
        EdListType* list = EdListTypeToList(kNamesListID);
        if (!list)
            return nullptr;
        // Views 1 to 4 give types 0 to 3, and the clamp keeps other numbers in that range: view 7
        // gives 3.
        auto record = std::make_unique<Name>(int16_t(std::clamp<int>(view - 1, 0, 3)));
        if (const Name* p = parent > 0 ? dynamic_cast<const Name*>(list->GetElement(parent)) : nullptr) {
            record->PrefillFromParent(*p);
            // Set after the prefill, so that these two values stand whatever it copies. A job lies
            // one level below its parent: under a parent at level 1 it gets level 2.
            record->parent = parent;
            record->subLevel = uint8_t(p->subLevel + 1);
        }
        original = objects::EdListItem::initWithEdListWithItem(classOfView(view), list, std::move(record));
    }
    auto* window = new NameEditWindow;
    window->m_controller = EdListItemEditWindowController::open(original, window);
    // Nothing else owns the window yet, so it is deleted by hand. The destructor allows for this
    // by testing m_kind and m_controller.
    if (!window->m_controller) {
        delete window;
        return nullptr;
    }
    openWindows().append(window);
    // The controller owns the window from here on and lets it go when it closes.
    new NameEditWindowController(window, window->entry() ? window->entry()->getView() : view);
    // build() reads the controller, and the preparation needs the kind page that build() makes.
    // The main fields are connected last, after their first filling.
    window->build();
    if (prepare)
        prepare(*window);
    window->reloadFields();
    window->connectFields();
    // A company's window: framed in the main window's area while a company is open.
    CompanyWindowArea::show(window, true);
    // Typing goes to the name first, as the user fills the window from its top.
    window->m_name->setFocus(Qt::OtherFocusReason);
    return window;
}

// The controller's working copy seen as a name. It is null before there is a controller or when
// the item is of another class, so callers test it before use.
NameEditEntry* NameEditWindow::entry() const {
    return m_controller ? dynamic_cast<NameEditEntry*>(m_controller->item().get()) : nullptr;
}

void NameEditWindow::build() {
    const int16_t view = entry() ? entry()->getView() : int16_t(4);
    m_kind = MakeNameKindPage(*this, view);
    // Qt shows its modified mark in place of the [*], and setEdited() turns that mark on and off.
    setWindowTitle(
        (m_controller->isNew() ? m_kind->newTitle() : m_controller->originalItem()->getEditWindowTitle()) +
        QStringLiteral("[*]"));
    setProperty("layoutName", m_kind->layoutName());
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabs"));
    // buildAddressTab() hands its form back through this pointer, and the kind page then adds its
    // own rows to it, such as an employee's initials. The address tab must therefore be built
    // first.
    QFormLayout* addressForm = nullptr;
    m_tabs->addTab(buildAddressTab(addressForm), tr("Address Info"));
    m_kind->build(m_tabs, addressForm);
    // Runs after the kind's build(), because it looks for an Additional Info tab that the kind may
    // have added already.
    buildCustomFields();
    m_tabs->addTab(buildNotesTab(), tr("Notes"));
    m_prefs = PrefGetPref();
    if (m_prefs)
        m_prefsToken = m_prefs->addObserver([this](const Prefs&, QStringView key) {
            if (key == u"syncOn")
                updateSyncedItems();
        });
    auto* save = new QPushButton(tr("Save"), this);
    save->setObjectName(QStringLiteral("save"));
    save->setDefault(true);
    auto* saveNew = new QPushButton(tr("Save && New"), this);
    saveNew->setObjectName(QStringLiteral("saveAndNew"));
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    connect(save, &QPushButton::clicked, this, [this] { m_controller->save(); });
    connect(saveNew, &QPushButton::clicked, this, [this] { m_controller->saveAndNew(); });
    connect(cancel, &QPushButton::clicked, this, [this] {
        // The dirty mark is cleared before cancel(), so the controller sees nothing left to save.
        m_controller->setIsDirty(false);
        m_controller->cancel();
    });
    auto* define = new QPushButton(tr("Define Fields"), this);
    define->setObjectName(QStringLiteral("defineFields"));
    connect(define, &QPushButton::clicked, this, [this] { DefineCustomFields(this); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(define);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(saveNew);
    buttons->addWidget(save);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(buttons);
    // Large enough for the kind's tallest tab (an employee's payroll settings).
    resize(QSize(640, 520).expandedTo(sizeHint()));
}

QWidget* NameEditWindow::buildAddressTab(QFormLayout*& form) {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("Address Info"));
    auto line = [page](const char* name) {
        auto* field = new QLineEdit(page);
        field->setObjectName(QLatin1String(name));
        return field;
    };
    // These object names are looked up elsewhere: the employee page finds the name's parts by
    // "firstName" and its neighbours, and updateSyncedItems() finds "companyName" and
    // "addressBlob". A name changed only here would break those links without an error.
    m_name = line("name");
    m_company = line("companyName");
    m_prefix = line("prefix");
    m_prefix->setMaximumWidth(70);
    m_first = line("firstName");
    m_middle = line("middleInitial");
    m_last = line("lastName");
    m_phone = line("mainPhone");
    m_email = line("email");
    m_block = textBox(page, "addressBlob", 5);
    // A new name typed in a window of its own is told what happens to a name that is taken.
    m_duplicateHelp = new QLabel(tr("Each name is used once among customers, vendors, employees and other "
                                    "names. A name that is taken is offered to be merged with the name that "
                                    "has it."),
                                 page);
    m_duplicateHelp->setObjectName(QStringLiteral("duplicateHelpBubble"));
    m_duplicateHelp->setWordWrap(true);
    m_duplicateHelp->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    m_duplicateHelp->setFrameShape(QFrame::StyledPanel);
    m_duplicateHelp->setStyleSheet(QStringLiteral("QLabel { background: #ffffe1; padding: 4px; }"));
    form = new QFormLayout(page);
    form->addRow(tr("Name"), m_name);
    form->addRow(QString(), m_duplicateHelp);
    form->addRow(tr("Company Name"), m_company);
    auto* person = new QHBoxLayout;
    person->addWidget(m_prefix);
    person->addWidget(m_first);
    person->addWidget(m_middle);
    person->addWidget(m_last);
    form->addRow(tr("Mr./Ms. / First / M.I. / Last"), person);
    form->addRow(tr("Phone"), m_phone);
    form->addRow(tr("E-mail"), m_email);
    auto* details = new QPushButton(tr("Address Details…"), page);
    details->setObjectName(QStringLiteral("addressDetails"));
    connect(details, &QPushButton::clicked, this, &NameEditWindow::showAddressDetails);
    auto* blockRow = new QVBoxLayout;
    blockRow->addWidget(m_block);
    blockRow->addWidget(details, 0, Qt::AlignLeft);
    form->addRow(tr("Address"), blockRow);
    return page;
}

QWidget* NameEditWindow::buildNotesTab() {
    auto* page = new QWidget(this);
    // selectTab() finds the page by this name, which stays the same in every language, unlike the
    // tab's label.
    page->setObjectName(QStringLiteral("Notes"));
    m_notes = new ItemNotesView(page);
    m_notes->setItem(m_controller->originalItem());
    auto* stamp = new QPushButton(tr("Date Stamp"), page);
    stamp->setObjectName(QStringLiteral("dateStamp"));
    connect(stamp, &QPushButton::clicked, this, &NameEditWindow::dateStamp);
    auto* print = new QPushButton(tr("Print Notes…"), page);
    print->setObjectName(QStringLiteral("printNotes"));
    connect(print, &QPushButton::clicked, this, [this] { notesPrintView()->print(); });
    auto* toDo = new QPushButton(tr("New To Do…"), page);
    toDo->setObjectName(QStringLiteral("newToDo"));
    connect(toDo, &QPushButton::clicked, this, [this] {
        if (EdListType* list = EdListTypeToList(kToDoListID))
            list->SetUpItem(QString(), this, 0, 0);
    });
    auto* tools = new QHBoxLayout;
    tools->addWidget(stamp);
    tools->addWidget(print);
    tools->addWidget(toDo);
    tools->addStretch();
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(m_notes);
    layout->addLayout(tools);
    return page;
}

// Fields the address book fills take a shade while the name is kept in step with it.
void NameEditWindow::updateSyncedItems() {
    const Name* n = entry() ? entry()->name_() : nullptr;
    const Prefs* prefs = PrefGetPref();
    // The shade needs both the mark on the name itself and the preference for the whole company;
    // either one missing turns it off.
    const bool synced = n && n->shouldSync && prefs && prefs->syncOn();
    for (const QString& name : m_kind->syncedFieldNames(synced))
        if (auto* field = findChild<QWidget*>(name)) {
            QPalette palette = field->palette();
            // White is set outright, as the field's palette may still hold the shade from an
            // earlier call.
            palette.setColor(QPalette::Base, synced ? SyncFieldShadingColor() : QColor(Qt::white));
            field->setPalette(palette);
        }
}

// For a customer the text comes from notesPrintString(), fed with the notes as they stand in the
// window, saved or not. It goes into a hidden second view so that the visible notes do not change.
// Other kinds print the notes view itself.
ItemNotesView* NameEditWindow::notesPrintView() {
    const auto* customer = dynamic_cast<const Customer*>(entry());
    if (!customer)
        return m_notes;
    if (!m_printView) {
        m_printView = new ItemNotesView(this);
        m_printView->setItem(m_controller->originalItem());
        m_printView->hide();
    }
    m_printView->setPlainText(customer->notesPrintString(m_notes->toPlainText()));
    return m_printView;
}

// Matches the page's object name. False means there is no such page or the tabs are not built yet;
// the current tab then stays.
bool NameEditWindow::selectTab(const QString& identifier) {
    for (int i = 0; m_tabs && i < m_tabs->count(); ++i)
        if (m_tabs->widget(i)->objectName() == identifier) {
            m_tabs->setCurrentIndex(i);
            return true;
        }
    return false;
}

// The kind pages call this after writing into the copy. During a load it does nothing, because
// reloadFields() makes one check of its own at the end.
void NameEditWindow::kindEdited() {
    if (!m_loading && m_controller)
        m_controller->checkDirtiness();
}

void NameEditWindow::dateStamp() {
    const QString today =
        DateType(GetSystemDate()).ToNormalizedNSDate().date().toString(QStringLiteral("MM/dd/yyyy"));
    // The tab is shown before the focus is tested and set, since a field on a hidden page does not
    // take the keyboard at once.
    selectTab(QStringLiteral("Notes"));
    // Notes that have the keyboard get the stamp at the cursor. Otherwise it goes to the end,
    // below an empty line when there is text already; in empty notes it is simply the first text.
    if (!m_notes->hasFocus()) {
        m_notes->setFocus();
        if (!m_notes->toPlainText().isEmpty()) {
            m_notes->moveCursor(QTextCursor::End);
            m_notes->insertPlainText(QStringLiteral("\n\n"));
        }
    }
    m_notes->insertPlainText(today + QStringLiteral(":  "));
}

// False means the kind page could not finish: an employee's page answers so when its pay items
// refuse, before it prepares the states or warns about a missing number.
bool NameEditWindow::finishEditing() {
    return !m_kind || m_kind->finishEditing();
}

void NameEditWindow::connectFields() {
    // A line edit emits textEdited for typing but not for setText(), so filling these fields does
    // not come back here. The two text boxes below offer only textChanged, which comes for both,
    // and there m_loading tells them apart.
    for (QLineEdit* f : {m_name, m_company, m_prefix, m_first, m_middle, m_last, m_phone, m_email})
        connect(f, &QLineEdit::textEdited, this, &NameEditWindow::fieldEdited);
    connect(m_block, &QPlainTextEdit::textChanged, this, &NameEditWindow::fieldEdited);
    m_block->installEventFilter(this);
    // Mouse clicks arrive at the viewport, focus changes at the box itself, so the filter is
    // needed on both.
    m_block->viewport()->installEventFilter(this);
    connect(m_notes, &QPlainTextEdit::textChanged, this, &NameEditWindow::fieldEdited);
    // Leaving the field can fill in other parts of the copy, so the whole window is loaded from it
    // again. The same holds for the last name below.
    connect(m_company, &QLineEdit::editingFinished, this, [this] {
        if (NameEditEntry* e = entry()) {
            m_fillIn.companyNameFinished(*e);
            reloadFields();
        }
    });
    connect(m_last, &QLineEdit::editingFinished, this, [this] {
        if (NameEditEntry* e = entry()) {
            m_fillIn.lastNameFinished(*e);
            reloadFields();
        }
    });
}

// Puts the cursor at the end of the block, on a line of its own when the block has one left.
void NameEditWindow::cursorBelowBlockText() {
    QTextCursor cursor = m_block->textCursor();
    // Five lines have four line breaks, so a break is added only while there are fewer: "A" and
    // "B" on two lines have one break and get a second. Text already ending in a break gets none.
    const QString text = m_block->toPlainText();
    cursor.movePosition(QTextCursor::End);
    // A block of five lines has no line left: the cursor stays at its end.
    if (!text.isEmpty() && !text.endsWith(u'\n') && text.count(u'\n') < 4)
        cursor.insertText(QStringLiteral("\n"));
    m_block->setTextCursor(cursor);
}

// A block already holding lines (those filled in from the names) takes what is typed next on a line of
// its own below them when it is reached by the keyboard or by a click on the empty lines under its text;
// a click on the text leaves the cursor where it lands.
bool NameEditWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_block && event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // A cursor at position 0 without a selection is taken as not yet placed. One that stands
        // elsewhere is left there when Tab returns to the block.
        const QTextCursor cursor = m_block->textCursor();
        if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) &&
            !m_block->toPlainText().isEmpty() && cursor.position() == 0 && !cursor.hasSelection())
            cursorBelowBlockText();
    }
    // The event's kind first: while the window is torn down the block is no longer a scroll area.
    if (event->type() == QEvent::MouseButtonPress && watched == m_block->viewport()) {
        const auto* click = static_cast<QMouseEvent*>(event);
        QTextCursor end = m_block->textCursor();
        // The rectangle of a cursor at the very end marks the bottom of the text. It is in
        // viewport coordinates, as the click is, so the two can be compared directly.
        end.movePosition(QTextCursor::End);
        if (click->button() == Qt::LeftButton && click->modifiers() == Qt::NoModifier &&
            !m_block->toPlainText().isEmpty() && click->position().y() > m_block->cursorRect(end).bottom()) {
            m_block->setFocus(Qt::MouseFocusReason);
            cursorBelowBlockText();
            // Handled here, so that the box does not move the cursor to the click afterwards.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Every typed change goes into the edit copy at once, and the copy is compared with the stored entry.
void NameEditWindow::fieldEdited() {
    Name* n = entry() ? entry()->name_() : nullptr;
    if (m_loading || !n)
        return;
    // Only what differs is taken, so that an untouched empty field leaves the stored text as it is.
    auto take = [](QString& field, const QString& text) {
        if (field != text)
            field = text;
    };
    take(n->name, m_name->text());
    take(n->companyName, m_company->text());
    take(n->salutation, m_prefix->text());
    take(n->first, m_first->text());
    take(n->mi, m_middle->text());
    take(n->last, m_last->text());
    take(n->tel1, m_phone->text());
    take(n->email, m_email->text());
    take(n->notes, m_notes->toPlainText());
    // The box is compared with the joined form reloadFields() puts there, so a block that was only
    // loaded is not written again.
    if (m_block->toPlainText() != blockText(n->addr)) {
        std::array<QString, 5> block{};
        const QStringList lines = m_block->toPlainText().split(u'\n');
        // The record holds five lines: with three typed, the last two stay empty, and a sixth is
        // not taken.
        for (qsizetype i = 0; i < lines.size() && i < 5; ++i)
            block[size_t(i)] = lines[i];
        objects::TFName(m_controller->item()).setAddress(true, &block);
    }
    m_controller->checkDirtiness();
}

void NameEditWindow::reloadFields() {
    const Name* n = entry() ? entry()->name_() : nullptr;
    if (!n)
        return;
    m_loading = true;
    // Text that is already right is not set again, because setText() moves the cursor to the end
    // and clears the field's undo steps.
    auto put = [](QLineEdit* f, const QString& t) {
        if (f->text() != t)
            f->setText(t);
    };
    put(m_name, n->name);
    put(m_company, n->companyName);
    put(m_prefix, n->salutation);
    put(m_first, n->first);
    put(m_middle, n->mi);
    put(m_last, n->last);
    put(m_phone, n->tel1);
    put(m_email, n->email);
    if (m_notes->toPlainText() != n->notes)
        m_notes->setPlainText(n->notes);
    const QString block = blockText(n->addr);
    if (m_block->toPlainText() != block)
        m_block->setPlainText(block);
    if (m_kind) {
        // Runs while m_loading is still up, so a kindEdited() set off by filling the kind's fields
        // is ignored.
        m_kind->load();
        updateSyncedItems();
    }
    loadCustomFields();
    m_duplicateHelp->setHidden(hideDuplicateHelpBubble());
    m_loading = false;
    // One check after the flag is down covers everything written to the copy by code, such as a
    // name split up by the preparation or an address taken from the detail window.
    m_controller->checkDirtiness();
}

bool NameEditWindow::hideDuplicateHelpBubble() const {
    return !m_controller->isNew() || m_controller->isModal();
}

void NameEditWindow::buildCustomFields() {
    // An other name gets no custom fields. m_customBox then stays null, which is what
    // loadCustomFields() tests.
    const NameEditEntry* e = entry();
    if (!e ||
        (e->proxyClass() != objects::ProxyClass::Customer && e->proxyClass() != objects::ProxyClass::Vendor &&
         e->proxyClass() != objects::ProxyClass::TFEmployee))
        return;
    // A tab of this name made by the kind page is used again if it has a form layout; otherwise a
    // new one is added.
    QFormLayout* page = nullptr;
    for (int i = 0; i < m_tabs->count() && !page; ++i)
        if (m_tabs->widget(i)->objectName() == u"Additional Info")
            page = qobject_cast<QFormLayout*>(m_tabs->widget(i)->layout());
    if (!page)
        page = AddTabPage(m_tabs, QStringLiteral("Additional Info"));
    auto* box = new QGroupBox(tr("Custom Fields"), page->parentWidget());
    box->setObjectName(QStringLiteral("customFields"));
    auto* fields = new QFormLayout(box);
    for (size_t i = 0; i < kCustomFields; ++i) {
        m_customTitles[i] = new QLabel(box);
        m_customTitles[i]->setObjectName(QStringLiteral("customFieldTitle%1").arg(i + 1));
        m_customFields[i] = new QLineEdit(box);
        m_customFields[i]->setObjectName(QStringLiteral("customFieldData%1").arg(i + 1));
        fields->addRow(m_customTitles[i], m_customFields[i]);
        // These fields store their text by index here, as fieldEdited() does not read them.
        connect(m_customFields[i], &QLineEdit::textEdited, this, [this, i](const QString& text) {
            NameEditEntry* edited = entry();
            if (m_loading || !edited)
                return;
            edited->setCustomFieldData(text, uint16_t(i));
            m_controller->checkDirtiness();
        });
    }
    page->addRow(box);
    m_customBox = box;
    // New definitions relabel the fields once the names list has taken them in.
    QPointer<NameEditWindow> self(this);
    m_customFieldsObserver = NotificationForwarder::newWithParms(
        [self](const TFNotice&, void*) {
            // Runs from the event loop, once the notice has been passed on. The window may close
            // in between, so `self` is tested again there.
            QTimer::singleShot(0, self.data(), [self] {
                if (self)
                    self->loadCustomFields();
            });
        },
        NOTIFY_CFN_CHANGED);
}

void NameEditWindow::loadCustomFields() {
    const NameEditEntry* e = entry();
    if (!m_customBox || !e)
        return;
    // The earlier value is kept and put back at the end: called from reloadFields() the flag must
    // stay up, while called from the notice it drops again.
    const bool loading = std::exchange(m_loading, true);
    bool any = false;
    for (size_t i = 0; i < kCustomFields; ++i) {
        const bool hidden = e->getCustomFieldHidden(uint16_t(i));
        m_customTitles[i]->setText(e->getCustomFieldTitle(uint16_t(i)));
        m_customTitles[i]->setVisible(!hidden);
        m_customFields[i]->setVisible(!hidden);
        // A hidden field is emptied on screen only. Its data stays in the copy, since setText()
        // does not set off the textEdited handler that stores it.
        const QString data = hidden ? QString() : e->getCustomFieldData(uint16_t(i));
        if (m_customFields[i]->text() != data)
            m_customFields[i]->setText(data);
        any = any || !hidden;
    }
    // With every field hidden, the empty box goes too.
    m_customBox->setVisible(any);
    m_loading = loading;
}

void NameEditWindow::showAddressDetails() {
    showAddressDetailsOf(0);
}

void NameEditWindow::showAddressDetailsOf(int set) {
    Name* n = entry() ? entry()->name_() : nullptr;
    // One detail window at a time, because m_detail and m_detailSet hold the state of just one.
    if (!n || m_addressWindow)
        return;
    m_detailSet = set;
    PrepareNameAddressDetail(*n, set, m_detail);
    // The dialog gets a member and not a local record: open() returns at once, and the record must
    // last until finished arrives.
    m_addressWindow = new EditAddressWindow(&m_detail, this);
    m_addressWindow->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_addressWindow, &QDialog::finished, this, [this](int result) {
        // Cleared at once, so that the details can be opened again; the dialog deletes itself on
        // closing.
        m_addressWindow = nullptr;
        // Looked up again and not captured, as the dialog may have been open for a long time.
        // Without OK, without a change or without a name, the copy is left alone.
        Name* name = entry() ? entry()->name_() : nullptr;
        if (result != kAddressDetailOK || !m_detail.changed || !name)
            return;
        ApplyNameAddressDetail(*name, m_detailSet, m_detail);
        reloadFields();
    });
    m_addressWindow->open();
}

NameEditWindow* NameEditWindow::openOnTab(int16_t recNum, int16_t view, const QString& tab) {
    NameEditWindow* w = openFor(recNum, view);
    // A tab that is not found does no harm to the opening: the window is returned on the tab it
    // shows.
    if (w)
        w->selectTab(tab);
    return w;
}

// ---- What the base asks
// -------------------------------------------------------------------------------------

void NameEditWindow::showAlert(const QString& title, const QString& text) {
    EditWindowAsk(this, title, text, {tr("OK")});
}

bool NameEditWindow::askMerge(const QString& text) {
    return EditWindowAsk(this, tr("Merge"), text, {tr("Merge"), tr("Cancel")}).button == 1;
}

EditWindowPresenter::CloseAnswer NameEditWindow::askSaveChanges() {
    return EditWindowAskSaveChanges(this, tr("Do you want to save the changes you made to this name?"));
}

void NameEditWindow::setEdited(bool edited) {
    setWindowModified(edited);
}

bool NameEditWindow::hasOtherChanges() const {
    // The kind page answers for what the common fields do not cover, such as an employee's payroll
    // record.
    return m_kind && m_kind->hasOwnChanges();
}

void NameEditWindow::closeWindow() {
    if (m_closing)
        return;
    // Set before close(), so that the close it starts finds the decision made, and a second call
    // ends at the test above.
    m_closing = true;
    // Saved while the window was asked to close: that close goes on by itself.
    if (!m_askingClose)
        close();
}

void NameEditWindow::openNewEntry(int16_t view, int16_t parent) {
    // View 1 is first tried as a job of the parent. When openNewJob() gives null, as it does for
    // parent 0, or for other views, a plain new name is opened.
    if (view != 1 || !openNewJob(parent))
        openFor(0, view);
}

// Asked by the window controller before closing, and by the employee page on behalf of its pay
// items. Both share the same two flags, so the decision holds for either.
bool NameEditWindow::allowClose() {
    return EditWindowAllowClose(m_controller.get(), m_closing, m_askingClose);
}

void EntriesInstallNameWindows() {
    NameKindEntriesInstall();
    SetNotepadOpener([](TFWindowRef, int32_t recNum) {
        const Name* n =
            recNum > 0
                ? dynamic_cast<const Name*>(EdListTypeToList(kNamesListID)->GetElement(int16_t(recNum)))
                : nullptr;
        // The type is one below the view: a vendor, type 1, opens view 2. A number of 0 or less,
        // or one without a record, opens nothing.
        if (n)
            NameEditWindow::openOnTab(int16_t(recNum), int16_t(n->type + 1), QStringLiteral("Notes"));
    });
    // Answers as soon as the window is open: 1 for a window, 0 for none. It does not tell whether
    // anything was saved.
    NameHooks().editItem = [](int16_t recNum, int16_t view, int32_t initial) -> int16_t {
        // A new entry's initial value is its parent: a new job of that customer.
        if (recNum <= 0 && view == 1 && initial > 0)
            return NameEditWindow::openNewJob(int16_t(initial)) ? 1 : 0;
        return NameEditWindow::openFor(recNum, view) ? 1 : 0;
    };
    // Unlike editItem, this waits for the window to end and answers with the saved record's
    // number, or -1.
    NameHooks().setUpItem = [](const QString& text, TFWindowRef, int16_t view, int32_t) -> int16_t {
        return NameEditWindow::setUpModally(text, view);
    };
}

} // namespace entries
