#pragma once

// The window where the names' fifteen custom fields get their labels and kinds, over the model in
// DefineCustomFields; OK saves and closes, Cancel closes.

#include "entries/DefineCustomFields.h"

#include <QDialog>

#include <memory>

class QLabel;
class QTableWidget;

namespace entries {

class DefineCustomFieldsWindow : public QDialog {
public:
    explicit DefineCustomFieldsWindow(QWidget* parent);

    DefineCustomFieldsModel& model() { return *m_model; }
    QTableWidget* table() const { return m_table; }
    void clickOk();

private:
    void refresh();
    void cellChanged(int row, int column);

    std::unique_ptr<DefineCustomFieldsModel> m_model;
    QTableWidget* m_table = nullptr;
    std::array<QLabel*, 3> m_free{};
    bool m_refreshing = false;
};

// Opens the window modally on the parent, or says why not in a file several users share.
void DefineCustomFields(QWidget* parent);

} // namespace entries
