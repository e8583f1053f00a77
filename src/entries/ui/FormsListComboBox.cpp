#include "entries/ui/FormsListComboBox.h"

#include "controls/FOEdit.h"
#include "controls/ui/QtFormViewer.h"
#include "forms/FormObj.h"
#include "lists/engine/EdList.h"

#include <QInputMethodEvent>
#include <QKeyEvent>

namespace entries {

namespace {

// The rows the open pop-up of a form field shows.
constexpr int kFormPopUpRows = 24;

} // namespace

FormsListComboBox::FormsListComboBox(QWidget* parent)
    : TFComboBox(parent), m_listSource(std::make_unique<TFEdListComboBoxDataSource>()) {
    setFrame(false);
    setVisibleRows(kFormPopUpRows);
    m_listSource->setFormField([this] { return dynamic_cast<FOEdit*>(FormObjOf(this)); });
    setDataSource(m_listSource.get());
}

FormsListComboBox::~FormsListComboBox() {
    // The source goes first: the base must not reach it any more.
    setDataSource(nullptr);
    m_listSource->parentWindowWillClose();
    m_listSource->setComboBox(nullptr);
}

void FormsListComboBox::setEdList(EdListType* list, int16_t view) {
    if (isExpanded())
        setExpanded(false);
    m_listSource->setEdList(list, int8_t(view));
    m_listSource->registerForNotifications();
    reloadData();
}

bool FormsListComboBox::closeList() {
    if (!isExpanded())
        return false;
    setExpanded(false);
    return true;
}

bool FormsListComboBox::preDelegateKey(QKeyEvent* key) {
    // Page Down is a list field's own key, opening its list; in other fields it leaves the field.
    if (key->key() == Qt::Key_PageDown && key->modifiers() == Qt::NoModifier)
        return false;
    return FormsTextField::offerKey(*this, *key);
}

bool FormsListComboBox::exitKey(QKeyEvent* key) {
    // The field's own check (adding a typed name when asked) decides whether editing may end; a refusal
    // keeps the focus and the typed text.
    if (!endEditing()) {
        key->accept();
        return true;
    }
    // The form stores the entry and moves on by its own order.
    if (!preDelegateKey(key))
        key->accept();
    return true;
}

void FormsListComboBox::inputMethodEvent(QInputMethodEvent* event) {
    QInputMethodEvent filtered(event->preeditString(), event->attributes());
    TFComboBox::inputMethodEvent(FormsTextField::filterCommit(*this, *event, filtered) ? &filtered : event);
}

bool FormsListComboBox::focusNextPrevChild(bool) {
    // The form decides where Tab goes.
    return true;
}

void EntriesInstallFormListFields() {
    SetFormsListFieldMaker([](QWidget* parent) -> QWidget* { return new FormsListComboBox(parent); });
}

} // namespace entries
