/*
 * Keeps the answers and callbacks registered by the layers above the list engine in function-local
 * statics, and calls them on the engine's behalf. A service left empty gives way to a fixed
 * default, and a list without an opener answers 0. Registering an empty function removes the
 * entry, so stored callbacks can be called without a test. For windows, the opener of a list and
 * view pair is looked up before that of the list alone.
 */
#include "lists/engine/EdListServices.h"

#include <map>

namespace {

std::map<int, EdListPurgeMarker>& purgeMarkers() {
    static std::map<int, EdListPurgeMarker> markers;
    return markers;
}

std::map<int16_t, EdListWindowOpener>& windowOpeners() {
    static std::map<int16_t, EdListWindowOpener> openers;
    return openers;
}

std::map<std::pair<int16_t, int16_t>, EdListViewWindowOpener>& viewWindowOpeners() {
    static std::map<std::pair<int16_t, int16_t>, EdListViewWindowOpener> openers;
    return openers;
}

} // namespace

EdListServiceTable& EdListServices() {
    static EdListServiceTable table;
    return table;
}

void EdListResetServices() {
    EdListServices() = EdListServiceTable();
}

bool EdListWarnOnDelete() {
    const auto& f = EdListServices().warnOnDelete;
    return f ? f() : true;
}

int16_t EdListDefaultShipMethod() {
    const auto& f = EdListServices().defaultShipMethod;
    return f ? f() : int16_t(0);
}

bool EdListMerchantServiceActive() {
    const auto& f = EdListServices().merchantServiceActive;
    return f ? f() : false;
}

void EdListRegisterPurgeMarker(int order, EdListPurgeMarker marker) {
    // Calling an empty std::function throws, so an empty marker erases its order instead of being
    // stored.
    if (marker) {
        purgeMarkers()[order] = std::move(marker);
    } else {
        purgeMarkers().erase(order);
    }
}

void EdListForgetPurgeMarkers() {
    purgeMarkers().clear();
}

bool EdListRunPurgeMarkers(EdListConnection* connection, std::vector<EdListPurge>& purges) {
    // The first marker that answers false ends the run and later orders are not called; with no
    // marker registered the answer is true.
    for (const auto& [order, marker] : purgeMarkers()) {
        if (!marker(connection, purges)) {
            return false;
        }
    }
    return true;
}

void EdListRegisterWindowOpener(int16_t listId, EdListWindowOpener opener) {
    if (opener) {
        windowOpeners()[listId] = std::move(opener);
    } else {
        windowOpeners().erase(listId);
    }
}

void EdListForgetWindowOpeners() {
    windowOpeners().clear();
    viewWindowOpeners().clear();
}

void EdListRegisterViewWindowOpener(int16_t listId, int16_t view, EdListViewWindowOpener opener) {
    if (opener) {
        viewWindowOpeners()[{listId, view}] = std::move(opener);
    } else {
        viewWindowOpeners().erase({listId, view});
    }
}

intptr_t EdListOpenListWindow(int16_t listId, int16_t view) {
    const auto it = viewWindowOpeners().find({listId, view});
    if (it != viewWindowOpeners().end()) {
        // A registered view opener decides alone: when it answers false the result is 0, and the
        // list's own opener is not tried.
        return it->second(listId, view) ? 1 : 0;
    }
    return EdListOpenListWindow(listId);
}

bool EdListHasWindowOpener(int16_t listId, int16_t view) {
    return viewWindowOpeners().count({listId, view}) != 0 || EdListHasWindowOpener(listId);
}

bool EdListHasWindowOpener(int16_t listId) {
    return windowOpeners().count(listId) != 0;
}

intptr_t EdListOpenListWindow(int16_t listId) {
    const auto it = windowOpeners().find(listId);
    return it != windowOpeners().end() && it->second(listId) ? 1 : 0;
}
