#pragma once
// The rows a list window's outline shows, as the user sees them: expanded rows' children below them,
// two spaces per level.

#include <QAbstractItemModel>
#include <QStringList>
#include <QTreeView>

#include <functional>

namespace centerstest {

inline QStringList ShownRows(const QTreeView* tree) {
    QStringList out;
    std::function<void(const QModelIndex&, int)> walk = [&](const QModelIndex& parent, int depth) {
        for (int r = 0; r < tree->model()->rowCount(parent); ++r) {
            const QModelIndex i = tree->model()->index(r, 0, parent);
            out << QString(depth * 2, ' ') + i.data().toString();
            if (tree->isExpanded(i))
                walk(i, depth + 1);
        }
    };
    walk({}, 0);
    return out;
}

} // namespace centerstest
