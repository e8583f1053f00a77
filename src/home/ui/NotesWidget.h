#pragma once

// The snapshot's note pad: general notes written and edited in the widget, and the names with their
// notes, under a filter menu. A general note can be assigned to a name on the back face. The widget works
// in a store context of its own that follows the document's saves; a save that fails keeps the editor
// open with the text and says why.

#include "home/NotesWidgetRules.h"
#include "home/ui/SnapshotWidget.h"

#include <QMetaObject>
#include <QPolygonF>

#include <memory>

class QButtonGroup;
class QPlainTextEdit;
class QStackedWidget;
class QTreeWidget;

namespace home::ui {

// The note-paper strip above the notes list: pale yellow, its top edge a square wave of 4-point steps.
class CSNotesWidgetViewHeader : public QWidget {
public:
    explicit CSNotesWidgetViewHeader(QWidget* parent = nullptr);
    // The outline of a header of the size, in the view's coordinates (y down), closed.
    static QPolygonF outline(double width, double height);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class CSNotesWidget : public CSWidget {
    Q_OBJECT
public:
    explicit CSNotesWidget(QVariantMap* info);
    ~CSNotesWidget() override;
    void removeObservers() override;

    store::Context* editContext() const { return m_edit.get(); }
    // The general note being edited or last selected; never a name.
    store::ObjectId curNotePad() const { return m_cur; }
    const std::vector<NoteRow>& rows() const { return m_rows; }
    QComboBox* filterMenu() const { return m_filter; }
    QTreeWidget* table() const { return m_table; }
    QPlainTextEdit* editor() const { return m_text; }
    bool editing() const;
    QComboBox* nameComboBox() const { return m_names; }
    QButtonGroup* kindButtons() const { return m_kinds; }
    QPushButton* newButton() const { return m_new; }
    QPushButton* assignButton() const { return m_assign; }
    QPushButton* doneButton() const { return m_done; }
    QPushButton* deleteButton() const { return m_delete; }
    QPushButton* nextButton() const { return m_next; }
    QPushButton* previousButton() const { return m_prev; }
    QPushButton* assignOKButton() const { return m_assignOK; }

    void editNewNote();
    void handleDone();
    void handleDeleteNote();
    void deleteGeneralNoteFromTable();
    void nextGeneralNote();
    void prevGeneralNote();
    void handleAssign();
    void setAssignPredicate(int row);
    void handleAssignOK();
    void doubleClickRow(int row);
    void reloadRows();

protected:
    QSize layoutSize() const override { return QSize(320, 260); }
    void buildFront(QWidget* content) override;
    void buildBack(QWidget* content) override;
    void buildHeaderControls(QWidget* header) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void editNote(const store::ObjectId& id);
    void showList();
    void selectionChanged();
    void stepGeneralNote(int direction);
    void handleUpdate(const store::SaveNotice& notice);
    void fillNameCombo();
    void showFailure(const QString& why);
    int selectedRow() const;

    std::unique_ptr<store::Context> m_edit;
    store::ObjectId m_cur;
    bool m_editingNew = false;
    QSet<int> m_assignTypes{0, 4};
    std::vector<NoteRow> m_rows;
    std::vector<std::pair<store::ObjectId, QString>> m_assignable;
    QMetaObject::Connection m_saves;
    QComboBox* m_filter = nullptr;
    QStackedWidget* m_target = nullptr;
    QTreeWidget* m_table = nullptr;
    QPlainTextEdit* m_text = nullptr;
    QPushButton* m_new = nullptr;
    QPushButton* m_assign = nullptr;
    QPushButton* m_done = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_prev = nullptr;
    QComboBox* m_names = nullptr;
    QButtonGroup* m_kinds = nullptr;
    QPushButton* m_assignOK = nullptr;
};

void RegisterNotesWidget();

} // namespace home::ui
