#pragma once

// What a transaction window lists: the source lines of the stored transactions of its kind, in the
// chosen order (newest first by default), narrowed by the search text; and the form templates of its
// kind in the template menu's order. Unsaved changes are never listed.

#include "centers/transwindows/TransWindowKinds.h"
#include "store/Context.h"

#include <QList>
#include <QString>

#include <optional>

#include <vector>

namespace centers {

// The fetch of the kind's source lines: saved only, by date, creation date and record number, newest first
// unless ascending.
store::FetchRequest TransListRequest(const TransKindInfo& kind, bool ascending = false);
// The lines' ids in list order; with a search text, only the lines whose search text contains it,
// ignoring case; with a filter, only the lines it holds for; by the sort item (TransSortTag, by date
// unless given). A failed fetch lists nothing.
QList<store::ObjectId> FetchTransList(store::Context& context, const TransKindInfo& kind,
                                      const QString& search = QString(), bool ascending = false,
                                      const std::optional<store::Predicate>& filter = std::nullopt,
                                      int sortTag = 1);

// One entry of the template menu; the separator has no record number.
struct TemplateEntry {
    qint32 recNum = 0;
    QString name;
    bool isSeparator() const { return name == QLatin1String("-") && recNum == 0; }
};
// The user's templates (record numbers from 1000) by name, a separator when there are any, then the
// built-in ones by name; names that compare equal keep their order.
std::vector<TemplateEntry> ArrangeTemplates(std::vector<TemplateEntry> templates);
// The kind's templates from the store, arranged.
std::vector<TemplateEntry> FetchTemplates(store::Context& context, int16_t templateType);

} // namespace centers
