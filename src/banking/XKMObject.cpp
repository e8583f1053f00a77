/*
 * Maps class names to makers. The map is a function-local static, built on first use, so classes
 * can register during static initialisation in any order.
 */
#include "banking/XKMObject.h"

#include <QHash>

namespace {

QHash<QString, std::function<XKMObjectPtr()>>& registry() {
    static QHash<QString, std::function<XKMObjectPtr()>> classes;
    return classes;
}

} // namespace

void XKMRegisterClass(const QString& name, std::function<XKMObjectPtr()> maker) {
    registry().insert(name, std::move(maker));
}

XKMObjectPtr XKMMakeObject(const QString& name) {
    const auto found = registry().constFind(name);
    return found == registry().constEnd() ? nullptr : (*found)();
}
