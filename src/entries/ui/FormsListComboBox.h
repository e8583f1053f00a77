#pragma once

// The list picker as a form's list field: the form's edit field sees every key first, as in its plain
// text fields (its filter, exit keys, commands and the form's own Tab order), then the picker completes
// and narrows its pop-up. The end of editing runs the form field's own check, which may add a typed
// name, before the form moves on.

#include "entries/TFEdListComboBoxDataSource.h"
#include "entries/ui/TFComboBox.h"
#include "forms/ui/FormsListField.h"

#include <memory>

namespace entries {

class FormsListComboBox : public TFComboBox, public FormsListField {
    Q_OBJECT
public:
    explicit FormsListComboBox(QWidget* parent = nullptr);
    ~FormsListComboBox() override;

    TFEdListComboBoxDataSource& listSource() { return *m_listSource; }

    // ---- FormsListField
    void setEdList(EdListType* list, int16_t view) override;
    bool closeList() override;
    bool isListOpen() const override { return isExpanded(); }

protected:
    bool preDelegateKey(QKeyEvent* key) override;
    bool exitKey(QKeyEvent* key) override;
    bool endsEditingOnFocusOut() const override { return false; }
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    std::unique_ptr<TFEdListComboBoxDataSource> m_listSource;
};

// Makes the forms' list fields pickers of this kind.
void EntriesInstallFormListFields();

} // namespace entries
