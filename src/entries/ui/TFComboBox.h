#pragma once

// The list-entry picker placed in windows: a line edit that completes in place, with a pop-up of two
// columns (the full names as an indented tree, and a grey second column for the entry's kind) that
// narrows as the user types. Page Down or the arrow at the field's right end opens the pop-up; while it
// is open Return and Enter stay in the field. Editing ends only on an entry, an empty field or a new
// entry the user agreed to add.

#include "core/ui/ViewExtensions.h"
#include "entries/TFComboBoxDelegate.h"

#include <QLineEdit>

#include <memory>

class QAbstractButton;
class QAction;
class QTreeView;

namespace entries {

class TFComboBoxPopUpModel;

class TFComboBox : public QLineEdit, public ComboControl {
    Q_OBJECT
public:
    explicit TFComboBox(QWidget* parent = nullptr);
    ~TFComboBox() override;

    // The picker behind the field (not owned); it serves this field from now on.
    void setDataSource(TFComboBoxDelegate* source);
    TFComboBoxDelegate* dataSource() const { return m_source; }
    // The pop-up is open.
    bool isExpanded() const;
    void setExpanded(bool expanded);
    QTreeView* popUpView() const { return m_popUp.get(); }
    // The arrow button at the field's right end that opens and closes the pop-up.
    QAbstractButton* dropButton() const;
    // Asks the picker whether editing may end (as Tab and Return do); false keeps the focus.
    bool endEditing();
    // The most rows the open pop-up shows at once.
    void setVisibleRows(int rows) { m_visibleRows = rows; }

    // ---- ComboControl
    QString text() const override { return QLineEdit::text(); }
    void setText(const QString& text) override;
    ComboRange selection() const override;
    void setSelection(ComboRange range) override;
    int selectedRow() const override;
    void selectRow(int row) override;
    void reloadData() override;
    QObject* window() const override { return OwnWindowOf(this); }
    double availableWidth() const override { return width(); }
    void popUpColumnsChanged() override;

Q_SIGNALS:
    // Editing ended on an accepted text.
    void editingAccepted();
    // A row of the pop-up was taken (clicked, or Return on it): the text is now the row's.
    void popUpRowPicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // The object that sees the field's keys before the picker once no open pop-up took them (a form's
    // field): true when it handled the key. None by default.
    virtual bool preDelegateKey(QKeyEvent* key) {
        (void)key;
        return false;
    }
    // Tab, back-tab, or Return and Enter with the pop-up closed: true when the key is done with. By
    // default editing ends when the picker allows it and the key then goes on.
    virtual bool exitKey(QKeyEvent* key) {
        (void)key;
        return !endEditing();
    }
    // Whether losing the focus asks the picker (and takes the focus back when it refuses).
    virtual bool endsEditingOnFocusOut() const { return true; }

private:
    bool handleKey(QKeyEvent* key);
    void userEdited(const QString& now);
    void selectionMoved();
    void placePopUp();
    void pickRow(int row);
    void addDropButton();

    TFComboBoxDelegate* m_source = nullptr;
    std::unique_ptr<TFComboBoxPopUpModel> m_model;
    std::unique_ptr<QTreeView> m_popUp;
    // The key being handled types text.
    bool m_typing = false;
    int m_closedRow = -1;
    bool m_settingText = false;
    // Editing ended on this text; the focus leaving does not ask again.
    bool m_accepted = false;
    int m_visibleRows = 12;
    QAction* m_drop = nullptr;
};

} // namespace entries
