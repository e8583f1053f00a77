/*
 * Implements the editors for list entries, comparisons, dates, text and from/to pairs. Each
 * reaches its criterion through the row's filterData1 and filterData2, which may yield nothing, so
 * the references are tested before use. Reading goes through syncWithCritValue and resetting
 * through setCritValueToDefault. The moment of writing differs: text, from/to and date editors
 * store edits as they happen, while a list choice and a comparison stay in the controls until
 * applyCrit. Where loading a control would trigger its own change handler, the signals are
 * blocked.
 */
#include "reports/ui/ReportFilterEditors.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "core/values/BalType.h"
#include "forms/PickList.h"
#include "kit/TFAttachedWindow.h"
#include "kit/TFDateField.h"
#include "lists/engine/EdListCrit.h"
#include "palette/FormatterValidators.h"
#include "reports/engine/ReportUtil.h"
#include "reports/ui/ReportFiltersWindow.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDoubleValidator>
#include <QEvent>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace reports {

namespace {

constexpr int16_t kFilterEditorTexts = 11531;

QHBoxLayout* RowLayout(QWidget* w) {
    auto* layout = new QHBoxLayout(w);
    layout->setContentsMargins(0, 2, 4, 2);
    layout->setSpacing(6);
    return layout;
}

} // namespace

// ---- List entries

EdListFilterEditor::EdListFilterEditor(const ReportFilterRow& row, QWidget* parent)
    : ReportFilterEditor(row, parent), m_entries(row.filterType()),
      m_source(std::make_unique<ListFilterComboSource>(m_entries)) {
    QHBoxLayout* layout = RowLayout(this);
    m_combo = new entries::TFComboBox(this);
    m_combo->setObjectName(QStringLiteral("listFilterComboBox"));
    m_combo->setMinimumWidth(220);
    // The source reports bad input through this callback.
    m_source->setBeeper([] { QApplication::beep(); });
    m_combo->setDataSource(m_source.get());
    layout->addWidget(m_combo);
    m_choose = new QPushButton(GetIndNSString(kFilterEditorTexts, 1), this);
    m_choose->setVisible(false);
    layout->addWidget(m_choose);
    connect(m_choose, &QPushButton::clicked, this, &EdListFilterEditor::selectMultiple);
    // After the picker's own handling of the edit.
    connect(m_combo, &QLineEdit::textEdited, this, [this] { m_choose->setVisible(multipleNamesSelected()); });
    connect(m_combo, &entries::TFComboBox::popUpRowPicked, this, &EdListFilterEditor::entryPicked);
    fillCombo();
    // A list id of 0 means there is no list to watch, so no observer is registered and the token
    // keeps its unset value.
    if (m_entries.listId() != 0) {
        m_listToken =
            NotificationCenter::defaultCenter().addObserver(NOTIFY_EDLISTCHANGED, [this](const TFNotice& n) {
                // Just the low 16 bits of the value carry the list id, compared as a signed
                // number: 0x1FFFF gives 0xFFFF, which is -1.
                if (int16_t(n.dat1().integerValue() & 0xFFFF) == m_entries.listId()) {
                    // The entries are made afresh, so a renamed entry shows its new name.
                    m_entries.reload();
                    fillCombo();
                    // Reloading may move entries to other indexes, so the shown entry is looked up
                    // again from the stored criterion instead of being kept by position.
                    syncWithCritValue();
                }
            });
    }
    // Once the editor stands in its window: the notices end when that window closes.
    QTimer::singleShot(0, this, &EdListFilterEditor::findParentWindow);
}

EdListFilterEditor::~EdListFilterEditor() {
    // The observer's callback captures this editor, so it has to be removed before the members it
    // uses are gone.
    stopObserving();
    // The field goes with the editor's children, after the picker it points to.
    m_combo->setDataSource(nullptr);
}

// Runs when the window closes and again from the destructor. The token is set to 0 after removal,
// so the second run does not remove it twice, and disconnecting an ended connection has no effect.
void EdListFilterEditor::stopObserving() {
    if (m_listToken) {
        NotificationCenter::defaultCenter().removeObserver(m_listToken);
        m_listToken = 0;
    }
    disconnect(m_parentClosing);
    m_source->parentWindowWillClose();
}

// Runs from the event loop after construction. An active modal widget is taken as the window;
// without one, the current filters window is used. If neither leads to a controller, observation
// lasts until the destructor.
void EdListFilterEditor::findParentWindow() {
    QWidget* parent = QApplication::activeModalWidget();
    if (!parent)
        if (ReportFiltersWindowController* filters = ReportFiltersWindowController::current())
            parent = filters->widget();
    TFWindowController* controller = parent ? TFWindowController::controllerOf(parent) : nullptr;
    if (!controller)
        return;
    m_parentWindow = parent;
    m_parentClosing =
        connect(controller, &TFWindowController::windowWillClose, this, &EdListFilterEditor::stopObserving);
}

// Null when the row carries no list criterion or its pointer is unset; the callers in this class
// check for that before they dereference.
const ListCritRef* EdListFilterEditor::crit() const {
    const ListCritRef* c = FieldAs<ListCritRef>(row().filterData1());
    return c && c->crit ? c : nullptr;
}

void EdListFilterEditor::fillCombo() {
    m_source->dropLists();
    m_source->loadComboList();
}

// Shows an entry by index; an index outside the list, such as -1 for a value that was not found,
// empties the field. Named choices show their name, and list entries show their full path.
void EdListFilterEditor::showEntry(int entry) {
    const auto& all = m_entries.all();
    const int shown = entry >= 0 && entry < int(all.size()) ? entry : -1;
    QString text;
    if (shown >= 0) {
        const ListFilterEntry& e = all[size_t(shown)];
        text = e.namedChoice ? e.name : e.paths.pathString;
    }
    m_combo->setText(text);
    m_source->setShown(shown, text);
    // Comes last, because the test reads the text and the shown entry that were just set.
    m_choose->setVisible(multipleNamesSelected());
}

// Finds the entry that the field's text stands for. The last match counts while the text still
// equals it; once the user has edited further, that match is stale and the text is looked up
// afresh. A negative result means no entry.
int EdListFilterEditor::selectedEntry() const {
    const QString text = m_combo->text();
    const int matched = m_source->lastMatched();
    if (matched >= 0) {
        const ListFilterEntry& e = m_entries.all()[size_t(matched)];
        const bool same =
            e.namedChoice ? text == e.name : text == e.paths.pathString || text == e.paths.simplePathString;
        if (same)
            return matched;
    }
    // A row taken from the pop-up.
    return m_source->entryOfText(text);
}

bool EdListFilterEditor::multipleNamesSelected() const {
    const int e = selectedEntry();
    if (e < 0 || m_entries.numCrits() == 0) {
        return false;
    }
    const ListFilterEntry& entry = m_entries.all()[size_t(e)];
    return entry.namedChoice && entry.critValue == kEdListCritSeveral;
}

bool EdListFilterEditor::isCritValueDefault() const {
    const ListCritRef* c = crit();
    // A stored value of 0 is the one that does not filter, and a missing criterion counts as not
    // filtering either.
    return !c || uint16_t(*c->crit) == 0;
}

void EdListFilterEditor::setCritValueToDefault() {
    if (const ListCritRef* c = crit()) {
        *c->crit = 0;
    }
    showEntry(m_entries.indexOfCritValue(0));
}

void EdListFilterEditor::syncWithCritValue() {
    // While the flag is down, entryPicked does not open the selection dialog, so loading a stored
    // criterion for several names cannot prompt the user.
    m_initialSelectionSet = false;
    const ListCritRef* c = crit();
    // The stored value is signed but entries are looked up unsigned, the reverse of the narrowing
    // in applyCrit: entry value 40000 is stored as -25536 and comes back as 40000.
    showEntry(c ? m_entries.indexOfCritValue(uint16_t(*c->crit)) : -1);
    m_initialSelectionSet = true;
}

bool EdListFilterEditor::applyCrit() {
    const ListCritRef* c = crit();
    const int e = selectedEntry();
    // Text that matches no entry leaves the criterion as it was and is reported as a refusal.
    if (!c || e < 0) {
        return false;
    }
    *c->crit = int16_t(m_entries.all()[size_t(e)].critValue & 0xFFFF);
    return true;
}

void EdListFilterEditor::selectMultiple() {
    const ListCritRef* c = crit();
    const EdListResCritType* table = m_entries.critTable();
    if (!c || !c->selection || !table) {
        return;
    }
    // The dialog call below takes the current set by reference, so an empty one is made when none
    // exists yet.
    if (!*c->selection) {
        *c->selection = std::make_shared<EdListSelType>();
    }
    bool changed = false;
    // The result goes into a new shared set instead of changing the old one, so other holders of
    // the old pointer keep their contents.
    EdListSelType chosen = table->critResChosen(kEdListCritSeveral, window(), **c->selection, &changed, true);
    // The set is the criterion's at once; the choice itself waits for Apply.
    *c->selection = std::make_shared<EdListSelType>(std::move(chosen));
}

// First rewrites the field in the entry's full form, then opens the selection dialog at once if
// the picked entry is the one for several names.
void EdListFilterEditor::entryPicked() {
    showEntry(m_source->entryOfText(m_combo->text()));
    if (m_initialSelectionSet && multipleNamesSelected()) {
        selectMultiple();
    }
}

// ---- Comparison

CompareNumberEditor::CompareNumberEditor(const ReportFilterRow& row, QWidget* parent)
    : ReportFilterEditor(row, parent), m_setup(CompareSetupOf(row.filterType())) {
    QHBoxLayout* layout = RowLayout(this);
    m_sign = new QComboBox(this);
    for (const CompareSign& s : m_setup.signs) {
        // Items are added in the order of m_setup.signs, so a combo index is also an index into
        // that table; sync and apply both depend on this.
        m_sign->addItem(s.signString, s.critSign);
    }
    layout->addWidget(m_sign);
    m_number = new QLineEdit(this);
    m_number->setMinimumWidth(110);
    if (m_setup.numberType == CompareNumberType::Amount) {
        auto* v = new QDoubleValidator(-99999999999.99, 99999999999.99, 2, m_number);
        v->setNotation(QDoubleValidator::StandardNotation);
        // The C locale makes the point the decimal separator, as in the text that
        // syncWithCritValue writes and in the parsing in applyCrit.
        v->setLocale(QLocale::c());
        m_number->setValidator(v);
    } else {
        // The limits are those of the 16-bit integer that applyCrit stores.
        m_number->setValidator(new QIntValidator(-32768, 32767, m_number));
    }
    layout->addWidget(m_number);
    syncWithCritValue();
}

int CompareNumberEditor::signIndexOf(int32_t code) const {
    for (size_t i = 0; i < m_setup.signs.size(); ++i) {
        if (m_setup.signs[i].critSign == code) {
            return int(i);
        }
    }
    return -1;
}

bool CompareNumberEditor::isCritValueDefault() const {
    const SignRef* s = FieldAs<SignRef>(row().filterData1());
    if (!s || !s->sign) {
        return true;
    }
    // The sign is stored as an unsigned byte but its codes are signed: a code of -1 is stored as
    // 255 and has to be converted back before the search.
    const int i = signIndexOf(int8_t(*s->sign));
    // The sign alone decides; the number plays no part. A code missing from the table gives index
    // -1 and counts as filtering.
    return i >= 0 && m_setup.signs[size_t(i)].isAnyCrit;
}

// Resets the sign in both the criterion and the menu. The number stays, in the field and in the
// criterion.
void CompareNumberEditor::setCritValueToDefault() {
    for (size_t i = 0; i < m_setup.signs.size(); ++i) {
        if (m_setup.signs[i].isAnyCrit) {
            if (const SignRef* s = FieldAs<SignRef>(row().filterData1()); s && s->sign) {
                *s->sign = uint8_t(m_setup.signs[i].critSign);
            }
            m_sign->setCurrentIndex(int(i));
        }
    }
}

void CompareNumberEditor::syncWithCritValue() {
    if (const SignRef* s = FieldAs<SignRef>(row().filterData1()); s && s->sign) {
        // An unknown code selects nothing in the menu, and applyCrit then leaves the stored sign
        // alone.
        m_sign->setCurrentIndex(signIndexOf(int8_t(*s->sign)));
    }
    const NumberRef* n = FieldAs<NumberRef>(row().filterData2());
    QString text;
    if (n && m_setup.numberType == CompareNumberType::Amount && n->amount) {
        const double value = Bal2Double(*n->amount);
        // Two decimals, matching the validator: 1234.5 is shown as 1234.50. An amount that is not
        // a number shows as an empty field.
        text = std::isnan(value) ? QString() : QString::number(value, 'f', 2);
    } else if (n && m_setup.numberType == CompareNumberType::Integer && n->integer) {
        text = QString::number(*n->integer);
    }
    m_number->setText(text);
}

bool CompareNumberEditor::applyCrit() {
    const int i = m_sign->currentIndex();
    if (const SignRef* s = FieldAs<SignRef>(row().filterData1()); s && s->sign && i >= 0) {
        *s->sign = uint8_t(m_setup.signs[size_t(i)].critSign);
    }
    // The number is kept whatever the sign; an empty field is 0.
    const NumberRef* n = FieldAs<NumberRef>(row().filterData2());
    // Text that does not parse, such as a lone minus sign, is stored as 0, just like an empty
    // field.
    const QString text = m_number->text().trimmed();
    if (n && m_setup.numberType == CompareNumberType::Amount && n->amount) {
        *n->amount = Double2Bal(text.isEmpty() ? 0.0 : QLocale::c().toDouble(text), kBalDollar, false);
    } else if (n && m_setup.numberType == CompareNumberType::Integer && n->integer) {
        *n->integer = int16_t(text.isEmpty() ? 0 : text.toInt());
    }
    return true;
}

// ---- Dates

DateFilterEditor::DateFilterEditor(const ReportFilterRow& row, QWidget* parent)
    : ReportFilterEditor(row, parent) {
    QHBoxLayout* layout = RowLayout(this);
    m_menu = new QComboBox(this);
    m_menu->setMinimumWidth(180);
    layout->addWidget(m_menu);
    m_low = new DateFilterDateField(this);
    m_high = new DateFilterDateField(this);
    for (DateFilterDateField* f : {m_low, m_high}) {
        f->setMinimumWidth(100);
        layout->addWidget(f);
        layout->addWidget(f->dateButton());
        // Each field reports when editing ends, not on each keystroke, so a half-typed date is not
        // judged. Comparing with m_low tells which end of the range to store.
        connect(f, &QLineEdit::editingFinished, this, [this, f] { storeTypedDate(f, f == m_low); });
    }
    connect(m_menu, qOverload<int>(&QComboBox::currentIndexChanged), this, &DateFilterEditor::periodChosen);
    syncWithCritValue();
}

// The button is a child of the field's parent, not of the field, so the editor can lay it out
// beside the field.
DateFilterDateField::DateFilterDateField(QWidget* parent)
    : TFDateField(parent), m_calendarButton(new QToolButton(parent)) {
    m_calendarButton->setObjectName(QStringLiteral("calendarButton"));
    m_calendarButton->setAutoRaise(true);
    // Clicking the button leaves the focus in the field, so the click does not by itself end the
    // edit and store the typed text.
    m_calendarButton->setFocusPolicy(Qt::NoFocus);
    m_calendarButton->setIcon(calendarIcon());
    m_calendarButton->setIconSize(QSize(15, 15));
    connect(m_calendarButton, &QToolButton::clicked, this, &DateFilterDateField::buttonClick);
}

QRect DateFilterDateField::dateButtonFrame() const {
    // In the coordinates of the shared parent, not those of the field.
    return m_calendarButton->geometry();
}

const DateCritRef* DateFilterEditor::crit() const {
    const DateCritRef* c = FieldAs<DateCritRef>(row().filterData1());
    return c && !c->isNull() ? c : nullptr;
}

bool DateFilterEditor::isCritValueDefault() const {
    const DateCritRef* c = crit();
    return !c || c->get().code == kDatePeriodAll;
}

void DateFilterEditor::setCritValueToDefault() {
    if (const DateCritRef* c = crit()) {
        // The criterion is changed on a copy: take it, set the period, let ExpandDateCrit work on
        // it, then store it whole. periodChosen follows the same steps.
        DateCritType d = c->get();
        d.code = kDatePeriodAll;
        ExpandDateCrit(&d);
        c->set(d);
    }
    syncWithCritValue();
}

// Rebuilds the period menu, selects the stored period and brings the date fields in line. For a
// period found in the menu this also writes the criterion, because it ends in periodChosen.
void DateFilterEditor::syncWithCritValue() {
    const DateCritRef* c = crit();
    const DateCritType d = c ? c->get() : DateCritType();
    m_periods.clear();
    const PickListIdRef* pick = FieldAs<PickListIdRef>(row().filterData2());
    if (pick && pick->id) {
        // A pick list with identifiers, else one whose positions are the period keys.
        using CarbonResourceMgr::fourCC;
        std::unique_ptr<PickList> list;
        // The resource with identifiers wins when both exist. If neither exists the menu stays
        // empty and the stored dates are shown as they are.
        if (CarbonResourceMgr::Resource(fourCC("PKID"), *pick->id).Exists()) {
            list = RptUtilGetPick(*pick->id);
        } else if (CarbonResourceMgr::Resource(fourCC("PICK"), *pick->id).Exists()) {
            list = PickList::LoadResource(*pick->id);
        }
        if (list) {
            for (int16_t i = 0; i < int16_t(list->GetItemCount()); ++i) {
                m_periods.push_back({int16_t(list->GetItemID(i)), list->GetNthItemText(i)});
            }
        }
    } else {
        m_periods = CalendarPeriodsFor(d.kind);
    }
    int selected = -1;
    {
        // Adding the first item to an empty combo box makes it current; unblocked, that would call
        // periodChosen(0) and overwrite the stored period with the first one in the list.
        const QSignalBlocker block(m_menu);
        m_menu->clear();
        for (size_t i = 0; i < m_periods.size(); ++i) {
            m_menu->addItem(m_periods[i].name, m_periods[i].key);
            if (m_periods[i].key == d.code) {
                selected = int(i);
            }
        }
        m_menu->setCurrentIndex(selected);
    }
    // A named period shows its dates as of today.
    if (selected >= 0) {
        periodChosen(selected);
    } else {
        showDates();
    }
}

void DateFilterEditor::periodChosen(int index) {
    const DateCritRef* c = crit();
    // The combo box reports -1 when nothing is selected, which must not be used as an index into
    // the periods.
    if (!c || index < 0 || index >= int(m_periods.size())) {
        return;
    }
    DateCritType d = c->get();
    d.code = m_periods[size_t(index)].key;
    ExpandDateCrit(&d);
    c->set(d);
    showDates();
}

// Shows the stored range. The fields and their calendar buttons are open for editing under the
// custom period alone; other periods show their dates read-only.
void DateFilterEditor::showDates() {
    const DateCritRef* c = crit();
    const DateCritType d = c ? c->get() : DateCritType();
    m_low->setDateType(d.from);
    m_high->setDateType(d.to);
    const bool custom = d.code == kDatePeriodCustom;
    for (DateFilterDateField* f : {m_low, m_high}) {
        f->setEnabled(custom);
        f->dateButton()->setEnabled(custom);
    }
}

bool DateFilterEditor::setLowDate(const QDateTime& date) {
    return storeDate(m_low, true, date);
}

bool DateFilterEditor::setHighDate(const QDateTime& date) {
    return storeDate(m_high, false, date);
}

// Separates three cases: an empty field clears that end of the range, a readable date is stored,
// and other text is refused with an alert.
bool DateFilterEditor::storeTypedDate(TFDateField* field, bool low) {
    const bool empty = field->text().trimmed().isEmpty();
    const QDateTime when = field->date();
    if (!empty && !when.isValid()) {
        return refuseDate(field, low);
    }
    return storeDate(field, low, empty ? QDateTime() : when);
}

bool DateFilterEditor::storeDate(TFDateField* field, bool low, const QDateTime& when) {
    const DateCritRef* c = crit();
    if (!c) {
        return false;
    }
    DateType value;
    // An invalid date skips the conversion and leaves value in its default state, which is how an
    // empty end is stored. A valid date that DateType cannot take is refused.
    if (when.isValid() && !value.Set(when)) {
        return refuseDate(field, low);
    }
    DateCritType d = c->get();
    (low ? d.from : d.to) = value;
    c->set(d);
    // Writes the stored value back, so the field shows it in its own format instead of as typed.
    field->setDateType(value);
    return true;
}

// Alerts the user, then puts back the date still held by the criterion, so the field does not keep
// text that was not stored.
bool DateFilterEditor::refuseDate(TFDateField* field, bool low) {
    TFStandardStopAlert(GetIndNSString(kFilterEditorTexts, 2)).DoDialog();
    const DateCritRef* c = crit();
    const DateCritType d = c ? c->get() : DateCritType();
    field->setDateType(low ? d.from : d.to);
    return false;
}

// ---- Text

EditTextEditor::EditTextEditor(const ReportFilterRow& row, QWidget* parent)
    : ReportFilterEditor(row, parent) {
    QHBoxLayout* layout = RowLayout(this);
    m_field = new QLineEdit(this);
    m_field->setMinimumWidth(220);
    if (std::optional<int32_t> limit = TextLimitOf(row.filterType())) {
        // The buffer holds the characters and its terminating NUL: the field refuses what would not fit.
        palette::LengthLimitFormatter formatter = palette::LengthLimitFormatter::initWithMaxLength(*limit);
        // A character can take more than one byte, so the byte count is limited as well as the
        // length.
        formatter.setMaximumBytes(*limit);
        m_limit = new palette::LengthLimitValidator(std::move(formatter), m_field);
        m_field->setValidator(m_limit);
    }
    layout->addWidget(m_field);
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The constructor's parameter hides the method of the same name, hence the explicit this.
        if (const TextRef* t = FieldAs<TextRef>(this->row().filterData1())) {
            t->set(text);
        }
    });
    syncWithCritValue();
}

// Tells whether the text goes into a buffer.
bool EditTextEditor::isCharString() const {
    const TextRef* t = FieldAs<TextRef>(row().filterData1());
    return t && t->isBuffer();
}

bool EditTextEditor::isCritValueDefault() const {
    const TextRef* t = FieldAs<TextRef>(row().filterData1());
    return !t || t->get().isEmpty();
}

void EditTextEditor::setCritValueToDefault() {
    m_field->clear();
    if (const TextRef* t = FieldAs<TextRef>(row().filterData1())) {
        // Clearing a field that is already empty emits no textChanged, so the criterion is emptied
        // explicitly as well.
        t->set(QString());
    }
}

void EditTextEditor::syncWithCritValue() {
    const TextRef* t = FieldAs<TextRef>(row().filterData1());
    // Without the block, loading the text would write it straight back through the textChanged
    // connection.
    const QSignalBlocker block(m_field);
    m_field->setText(t ? t->get() : QString());
}

// ---- From/to

FromToEditor::FromToEditor(const ReportFilterRow& row, QWidget* parent) : ReportFilterEditor(row, parent) {
    QHBoxLayout* layout = RowLayout(this);
    m_low = new QLineEdit(this);
    m_high = new QLineEdit(this);
    for (QLineEdit* f : {m_low, m_high}) {
        f->setMinimumWidth(100);
        layout->addWidget(f);
        connect(f, &QLineEdit::textChanged, this, [this, f](const QString& text) {
            // The low field writes to filterData1 and the high field to filterData2, one keystroke
            // at a time; both may be changed independently.
            const FilterField& field = f == m_low ? this->row().filterData1() : this->row().filterData2();
            if (const TextRef* t = FieldAs<TextRef>(field)) {
                t->set(text);
            }
        });
    }
    syncWithCritValue();
}

// One filled end is enough to filter: a low value of 100 with an empty high value is not the
// default.
bool FromToEditor::isCritValueDefault() const {
    for (const FilterField* f : {&row().filterData1(), &row().filterData2()}) {
        if (const TextRef* t = FieldAs<TextRef>(*f); t && !t->get().isEmpty()) {
            return false;
        }
    }
    return true;
}

void FromToEditor::setCritValueToDefault() {
    m_low->clear();
    m_high->clear();
}

void FromToEditor::syncWithCritValue() {
    const TextRef* low = FieldAs<TextRef>(row().filterData1());
    const TextRef* high = FieldAs<TextRef>(row().filterData2());
    // Both fields are blocked before either is filled, so loading one end cannot write to the
    // criterion.
    const QSignalBlocker b1(m_low);
    const QSignalBlocker b2(m_high);
    m_low->setText(low ? low->get() : QString());
    m_high->setText(high ? high->get() : QString());
}

} // namespace reports
