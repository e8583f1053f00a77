#pragma once

// Each user's snapshot layout as the user defaults keep it ("CSWidgetsSaveInfo_<userUUID>": the widgets'
// info dictionaries keyed by "ID"; "<userUUID>_DSCSFrame": the window's frame), and the default layouts
// of the program's resources ("DSCSDefaultsSML_<role>", "DSCSDefaultsLRG_<role>", each with
// "DefaultWidgets" and "DefaultSize"), chosen by the user's role and the screen's height.

#include <QByteArray>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <vector>

namespace home {

QString SnapshotLayoutKey(const QString& userUUID);
QString SnapshotFrameKey(const QString& userUUID);

enum class ScreenClass { Small, Large };
// 800 points of available height or less is the small form.
ScreenClass ScreenClassForHeight(int availableHeight);
// "DSCSDefaultsSML_<role>" or "DSCSDefaultsLRG_<role>".
QString DefaultsResourceName(ScreenClass screen, const QString& roleName);

// The bytes of a resource of the program by its exact name and extension; none when there is none. The
// name is a key of the catalogue, never a path.
using SnapshotResourceLookup = std::function<std::optional<QByteArray>(const QString& name)>;
std::optional<QByteArray> BundlePlistResource(const QString& name);

struct SnapshotDefaults {
    QVariantList widgets; // info dictionaries, checked as stored ones are when loaded
    QSize size{800, 600};
    bool found = false;
};
// The role's default layout for the screen, else the "None" one of the same class, else an empty 800 x
// 600 canvas. A property list that does not read, or a "DefaultSize" that is not a positive size, counts
// as absent (size) or gives the 800 x 600 default.
SnapshotDefaults LoadSnapshotDefaults(ScreenClass screen, const QString& roleName,
                                      const SnapshotResourceLookup& lookup = BundlePlistResource);

// What a stored or default layout turns into.
struct SnapshotLayoutPlan {
    // Info dictionaries of the widgets to make, in the collection's order (copies; the widget keeps them).
    std::vector<QVariantMap> widgets;
    // Entries of kinds this build does not make, kept as they are by their "ID" so that the next save
    // writes them back unchanged.
    QVariantMap carried;
};
// A type is made when the user may see it and a maker is registered for it; an entry that is not a
// dictionary, whose "TYPE" is not 0-13 or that the user may not see is dropped.
SnapshotLayoutPlan PlanSnapshotLayout(const QVariant& collection, const std::function<bool(int)>& allowed,
                                      const std::function<bool(int)>& registered);
// The layout to store: each widget's info under its "ID", the carried entries beside them.
QVariantMap SnapshotLayoutToSave(const std::vector<QVariantMap>& widgetInfos, const QVariantMap& carried);

// The window frame kept as "{{x, y}, {w, h}}"; none when it does not read as a positive frame.
std::optional<QRect> ReadSnapshotFrame(const QVariant& value);

} // namespace home
