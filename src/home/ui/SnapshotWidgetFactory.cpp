/*
 * Keeps one table of widget makers indexed by type number, which registration fills and widget
 * creation looks up.
 */
#include "home/ui/SnapshotWidgetFactory.h"

#include "home/SnapshotWidgetInfo.h"

#include <array>

namespace home::ui {

namespace {

// The table is built on the first call, so makers registered during static start-up already find
// it. Its entries start empty, which counts as not registered.
std::array<SnapshotWidgetMaker, kWidgetTypeCount>& makers() {
    static std::array<SnapshotWidgetMaker, kWidgetTypeCount> table;
    return table;
}

} // namespace

bool RegisterSnapshotWidgetKind(int type, SnapshotWidgetMaker maker) {
    if (type < 0 || type >= kWidgetTypeCount)
        return false;
    makers()[type] = std::move(maker);
    return true;
}

bool SnapshotWidgetKindRegistered(int type) {
    return type >= 0 && type < kWidgetTypeCount && bool(makers()[type]);
}

std::unique_ptr<CSWidget> MakeSnapshotWidget(int type, QVariantMap* info) {
    if (!SnapshotWidgetKindRegistered(type))
        return nullptr;
    std::unique_ptr<CSWidget> widget = makers()[type](info);
    if (widget)
        widget->setType(type);
    return widget;
}

} // namespace home::ui
