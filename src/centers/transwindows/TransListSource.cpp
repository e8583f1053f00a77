/*
 * Turns a transaction kind, a search text, a filter and a sort choice into an ordered list of ids.
 * The base request is built first and then narrowed; when the store can do all the work only ids
 * are fetched, otherwise the lines are loaded, searched and sorted in memory. Template fetching is
 * separate and ends in the arranging step, which needs no store.
 */
#include "centers/transwindows/TransListSource.h"

#include "centers/transwindows/TransWindowExtensions.h"
#include "centers/transwindows/TransWindowPanes.h"
#include "prefs/Prefs.h"

#include <algorithm>

namespace centers {

store::FetchRequest TransListRequest(const TransKindInfo& kind, bool ascending) {
    QVariantList views;
    for (int16_t v : kind.views)
        views << int(v);
    store::FetchRequest r(
        QStringLiteral("targs"),
        store::Predicate::format(QStringLiteral("isSource == YES AND view IN %@"), {QVariant(views)}));
    // Lines made within the same second keep the order they were recorded in.
    r.sort = {{QStringLiteral("date"), ascending, {}},
              {QStringLiteral("creationDate"), ascending, {}},
              {QStringLiteral("recNum"), ascending, {}}};
    r.includesPendingChanges = false;
    return r;
}

QList<store::ObjectId> FetchTransList(store::Context& context, const TransKindInfo& kind,
                                      const QString& search, bool ascending,
                                      const std::optional<store::Predicate>& filter, int sortTag) {
    store::FetchRequest r = TransListRequest(kind, ascending);
    // Dropping the first key, the date, leaves creation date and then record number, both in the
    // direction already set.
    if (sortTag == kSortByCreation)
        r.sort.erase(r.sort.begin());
    if (filter)
        r.predicate = store::Predicate::andOf({r.predicate, *filter});
    store::Error error;
    // The store orders by its own fields; the number, amount and name orders are made here.
    const bool storeOrder = sortTag == kSortByDate || sortTag == kSortByCreation;
    // With no text to match and a store order, the line objects need not be loaded. A search has
    // to load them, because its text is put together from several values of a line.
    if (search.isEmpty() && storeOrder) {
        QList<store::ObjectId> ids = context.fetchIds(r, &error);
        return error.isSet() ? QList<store::ObjectId>() : ids;
    }
    // Missing preferences count as account numbers switched off.
    const Prefs* prefs = PrefGetPref();
    const bool numbers = prefs && prefs->useANumbers();
    std::vector<store::ObjectPtr> lines = context.fetch(r, &error);
    if (error.isSet())
        return {};
    if (!search.isEmpty())
        std::erase_if(lines, [&](const store::ObjectPtr& line) {
            return !TransSearchText(kind.kind, *line, numbers).contains(search, Qt::CaseInsensitive);
        });
    // Lines the search removed are gone by now, so only the remaining ones are sorted.
    if (!storeOrder)
        SortTransLines(lines, sortTag, ascending, kind.kind, numbers);
    QList<store::ObjectId> ids;
    ids.reserve(qsizetype(lines.size()));
    for (const store::ObjectPtr& line : lines)
        ids << line->objectId();
    return ids;
}

std::vector<TemplateEntry> ArrangeTemplates(std::vector<TemplateEntry> templates) {
    const auto byName = [](const TemplateEntry& a, const TemplateEntry& b) {
        return QString::compare(a.name, b.name, Qt::CaseInsensitive) < 0;
    };
    std::vector<TemplateEntry> own, builtIn;
    // Record number 1000 goes to the user's group and 999 to the built-in one.
    for (TemplateEntry& t : templates)
        (t.recNum >= 1000 ? own : builtIn).push_back(std::move(t));
    std::stable_sort(own.begin(), own.end(), byName);
    std::stable_sort(builtIn.begin(), builtIn.end(), byName);
    std::vector<TemplateEntry> arranged = std::move(own);
    // The separator stands between two groups, so a menu with just one of them gets none.
    if (!arranged.empty() && !builtIn.empty())
        arranged.push_back({0, QStringLiteral("-")});
    arranged.insert(arranged.end(), builtIn.begin(), builtIn.end());
    return arranged;
}

std::vector<TemplateEntry> FetchTemplates(store::Context& context, int16_t templateType) {
    std::vector<TemplateEntry> found;
    // Type 0 gives an empty menu without asking the store.
    if (templateType == 0)
        return found;
    store::FetchRequest r(
        QStringLiteral("formTemplate"),
        store::Predicate::format(QStringLiteral("templateType == %d"), {int(templateType)}));
    for (const store::ObjectPtr& t : context.fetch(r))
        found.push_back({t->value(u"recNum").toInt(), t->value(u"templateName").toString()});
    return ArrangeTemplates(std::move(found));
}

} // namespace centers
