#pragma once

// The widget kinds of the company snapshot, by type number (0-13): each area that builds a kind registers
// its maker once at start-up. A saved or default entry of a type with no maker is kept in the user's
// layout as it is, not shown, so that a build without some kinds does not lose a user's layout.

#include "home/ui/SnapshotWidget.h"

#include <QVariantMap>

#include <functional>
#include <memory>

namespace home::ui {

// Makes a widget of the kind: from its saved info (the widget keeps a copy; a missing "ID" is added to the
// info given), or from no info when it is dropped from the picker. None when it cannot be made.
using SnapshotWidgetMaker = std::function<std::unique_ptr<CSWidget>(QVariantMap* info)>;

// Registers the maker of a type 0-13 (a later one replaces an earlier one; an empty maker removes the
// kind). A type outside 0-13 is refused: false.
bool RegisterSnapshotWidgetKind(int type, SnapshotWidgetMaker maker);
bool SnapshotWidgetKindRegistered(int type);
// The widget of the type, or none when no maker is registered or it made none.
std::unique_ptr<CSWidget> MakeSnapshotWidget(int type, QVariantMap* info);

} // namespace home::ui
