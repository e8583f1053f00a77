#pragma once
// Moving a store written by an older version of the data model to the current one: the mapping inferred
// from the two models (entities and properties added or removed, renamed by their "renamingIdentifier",
// text amounts that became decimals), and the migrating open that rewrites the file in one transaction.

#include "store/Model.h"

#include <QString>

#include <optional>
#include <vector>

namespace store {

inline const QString kRenamingIdentifierKey = QStringLiteral("renamingIdentifier");
// On a property whose older namesake was another kind of property: the older values are not carried and
// the property starts empty.
inline const QString kReplacesOlderKey = QStringLiteral("replacesOlder");

struct StoreMapping {
    struct Property {
        QString from; // in the older entity
        QString to;   // in the current entity
        bool textToDecimal = false;
    };
    struct Entity {
        QString from; // empty: new in the current model, starts empty
        QString to;
        std::vector<Property> properties;  // stored attributes and to-ones that carry values over
        std::vector<Property> manyToManys; // whose join rows carry over
    };
    std::vector<Entity> entities; // every entity of the current model's configuration
};

// The mapping, or none (with the reason) when a value could not be carried: a type changed other than
// text to decimal, a to-one now names another entity, a property or entity became something else, or a
// required attribute was added without a default.
std::optional<StoreMapping> inferMapping(const Model& older, const Model& current, Error* error,
                                         const QString& configuration = QString());

// Rewrites the store at the path from the older model to the current one: tables and columns added and
// dropped, values copied as stored (text amounts read as decimals, unreadable ones as not-a-number), entity
// numbers and key rows renumbered, the current model's hashes written. All in one SQLite transaction: on
// any failure the file is as it was.
bool migrateStore(const QString& path, const Model& older, const Model& current, const StoreMapping& mapping,
                  Error* error, const QString& configuration = QString());

} // namespace store
