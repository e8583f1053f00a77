#pragma once

// The snapshot's to-do widget: the company's to-dos under a filter menu, fetched again once for every save
// that touches a to-do; New and a double click open the to-do editor.

#include "home/ToDoWidgetRows.h"
#include "home/ui/SnapshotWidget.h"

#include <QMetaObject>

class QTreeWidget;

namespace home::ui {

class CSToDoWidget : public CSWidget {
    Q_OBJECT
public:
    explicit CSToDoWidget(QVariantMap* info);
    ~CSToDoWidget() override;
    void removeObservers() override;

    const std::vector<ToDoRow>& rows() const { return m_rows; }
    QTreeWidget* list() const { return m_list; }
    QComboBox* filterMenu() const { return m_filter; }
    QPushButton* newButton() const { return m_new; }
    int fetches() const { return m_fetches; }

    void refetch();
    void showToDos();
    void doubleClickToDo(int row);

protected:
    QSize layoutSize() const override { return QSize(280, 220); }
    void buildFront(QWidget* content) override;
    void buildBack(QWidget*) override {}
    void buildHeaderControls(QWidget* header) override;

private:
    void handleUpdate(const store::SaveNotice& notice);
    std::vector<ToDoRow> m_rows;
    QTreeWidget* m_list = nullptr;
    QComboBox* m_filter = nullptr;
    QPushButton* m_new = nullptr;
    QMetaObject::Connection m_saves;
    int m_fetches = 0;
};

void RegisterToDoWidget();

} // namespace home::ui
