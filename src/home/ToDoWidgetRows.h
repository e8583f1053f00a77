#pragma once

// The rows of the snapshot's to-do widget: the company's to-dos under the filter chosen (all, active or
// inactive ones), and whether a save touched a to-do at all.

#include "store/Context.h"

#include <QDate>
#include <QString>

#include <vector>

namespace home {

enum class ToDoFilter { All = 0, Active = 1, Inactive = 2 };

// The filter names in the menu's order.
QStringList ToDoFilterNames();

struct ToDoRow {
    int32_t recNum = 0;
    QString text;
    QDate remindDate;
    bool done = false;
    bool hidden = false;
};

// The to-dos of the filter that are not deleted, by reminder date then text.
std::vector<ToDoRow> ToDoRows(store::Context& context, ToDoFilter filter, store::Error* error = nullptr);

// Whether the saved objects hold a to-do.
bool SaveTouchesEntity(const store::SaveNotice& notice, const store::Model& model, const QString& entity);

} // namespace home
