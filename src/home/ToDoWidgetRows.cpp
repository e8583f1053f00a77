#include "home/ToDoWidgetRows.h"

#include "core/base/AppServices.h"
#include "store/FetchedRow.h"

#include <algorithm>

namespace home {

QStringList ToDoFilterNames() {
    return {AppServices::localizedString(QStringLiteral("All To Dos")),
            AppServices::localizedString(QStringLiteral("Active To Dos")),
            AppServices::localizedString(QStringLiteral("Inactive To Dos"))};
}

std::vector<ToDoRow> ToDoRows(store::Context& context, ToDoFilter filter, store::Error* error) {
    QString where = QStringLiteral("tfdeleted == NO");
    if (filter == ToDoFilter::Active)
        where += QStringLiteral(" && hidden == NO");
    else if (filter == ToDoFilter::Inactive)
        where += QStringLiteral(" && hidden == YES");
    store::FetchRequest request(QStringLiteral("toDos"), store::Predicate::format(where));
    // The callback below reads by position, so this order and its indexes 0 to 4 must change
    // together.
    request.propertiesToFetch = {QStringLiteral("recNum"), QStringLiteral("toDoText"),
                                 QStringLiteral("remindDate"), QStringLiteral("isDone"),
                                 QStringLiteral("hidden")};
    std::vector<ToDoRow> rows;
    const bool ok = store::fetchRows(
        context, request,
        [&](const store::FetchedRow& row) {
            ToDoRow r;
            r.recNum = int32_t(row.integer(0));
            r.text = row.text(1);
            // A to-do without a reminder keeps an invalid QDate, which sorts before every valid
            // date, so such rows come first.
            if (const std::optional<double> s = row.realIfAny(2))
                r.remindDate = store::dates::fromStoreSeconds(*s).toUTC().date();
            r.done = row.integer(3) != 0;
            r.hidden = row.integer(4) != 0;
            rows.push_back(std::move(r));
        },
        error);
    // A failed read gives no rows at all, not the ones collected before it failed.
    if (!ok)
        return {};
    std::stable_sort(rows.begin(), rows.end(), [](const ToDoRow& a, const ToDoRow& b) {
        if (a.remindDate != b.remindDate)
            return a.remindDate < b.remindDate;
        return QString::compare(a.text, b.text, Qt::CaseInsensitive) < 0;
    });
    return rows;
}

bool SaveTouchesEntity(const store::SaveNotice& notice, const store::Model& model, const QString& entity) {
    // An entity the model does not know counts as untouched.
    const store::EntityDesc* desc = model.entity(entity);
    if (!desc)
        return false;
    for (const QList<store::SavedObject>* list : {&notice.inserted, &notice.updated, &notice.deleted})
        for (const store::SavedObject& saved : *list)
            if (saved.id.entity == desc->number)
                return true;
    return false;
}

} // namespace home
