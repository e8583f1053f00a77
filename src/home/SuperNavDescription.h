#pragma once

// The home page's scene as authored: a property list of the scene's size, its containers (icons, arrows,
// hit areas, the Guide Me switch) in y-up scene points, and its placards. Read once per window; an entry
// that is missing or malformed is logged and skipped, so that a damaged description gives a smaller scene
// (an empty one at worst), never a failed window.

#include "home/AssetLayer.h"

#include <QHash>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>

#include <vector>

namespace home {

// One container of the scene: the element's settings and dictionaries, where it stands, and its
// bindings by name ("badgeVal", "active", "hidden": a key path; "thePlacard": a placard's name).
struct SuperNavContainer {
    AssetContainer asset;
    QRectF frame;
    QHash<QString, QString> bindings;
};

// A placard as authored: its size, where its icon button stands in it (y-up), and the badge set whose
// count and total it shows (empty for none).
struct SuperNavPlacardDesc {
    QString name;
    QSizeF size;
    QRectF iconButtonFrame;
    QString badgeSet;
    bool checkRegister = false;
};

struct SuperNavDescription {
    QSizeF size;
    std::vector<SuperNavContainer> containers;
    std::vector<SuperNavPlacardDesc> placards;

    const SuperNavPlacardDesc* placard(const QString& name) const;
};

// The scene's authored size when the description gives none.
inline constexpr qreal kSuperNavSceneWidth = 800;
inline constexpr qreal kSuperNavSceneHeight = 540;

// Reads a description from a property list's top value; problems are added to `problems` (when given)
// and logged.
SuperNavDescription SuperNavDescriptionFromValue(const QVariant& top, QStringList* problems = nullptr);
// The program's own description, ":/bundle/SuperNavWindow.plist".
SuperNavDescription SuperNavDescriptionFromFile(const QString& path, QStringList* problems = nullptr);
SuperNavDescription LoadSuperNavDescription();

} // namespace home
