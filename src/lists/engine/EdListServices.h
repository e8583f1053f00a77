#pragma once

// What the editing machinery of the lists needs of the layers above it (preferences, time data,
// transactions, windows, printing). Each layer registers its answers while a company is open; until then
// the defaults answer: nothing is in use, no window opens, deletions are confirmed, printing is not
// available.

#include "core/base/AlertService.h"
#include "lists/engine/EdListStore.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class EdListType;
class EdListPurge;

struct EdListServiceTable {
    // Preferences.
    std::function<bool()> warnOnDelete;          // ask before deleting an entry (default true)
    std::function<int16_t()> defaultShipMethod;  // the preferences' default ship method (default 0)
    std::function<bool()> merchantServiceActive; // the merchant service is on (default false)

    // Time data: whether no time activity uses an entry (warning when asked), and carrying a merge over.
    std::function<bool(EdListConnection*, int16_t listId, int16_t recNum, bool warn)> timeItemDeletable;
    std::function<bool(EdListConnection*, int16_t listId, int16_t from, int16_t into)> timeItemMerge;

    // Windows: the window behind a window, bringing one to the front and running its paste command.
    std::function<TFWindowRef(TFWindowRef)> windowBehind;
    std::function<void(TFWindowRef)> bringToFront;
    std::function<void(TFWindowRef)> paste;

    // The announce sound after a merge.
    std::function<void()> announce;
};

// The registered answers (a layer sets the members it answers; others keep their defaults).
EdListServiceTable& EdListServices();
// Forgets every registered answer (tests, closing a company).
void EdListResetServices();

// ---- Callers of the table ----

bool EdListWarnOnDelete();
int16_t EdListDefaultShipMethod();
bool EdListMerchantServiceActive();

// ---- Marking used entries before a purge ----

// One marker of used entries (transactions, memorized transactions, preferences, time data): marks every
// entry it uses through list message 63; false stops the purge.
using EdListPurgeMarker = std::function<bool(EdListConnection*, std::vector<EdListPurge>& purges)>;
// Markers run in ascending order (10 transactions, 20 memorized transactions, 30 preferences, 40 time
// data); registering an order again replaces its marker.
void EdListRegisterPurgeMarker(int order, EdListPurgeMarker marker);
void EdListForgetPurgeMarkers();
bool EdListRunPurgeMarkers(EdListConnection* connection, std::vector<EdListPurge>& purges);

// ---- List windows ----

// Opens the list window of a list (list message 64): true when one opened.
using EdListWindowOpener = std::function<bool(int16_t listId)>;
void EdListRegisterWindowOpener(int16_t listId, EdListWindowOpener opener);
void EdListForgetWindowOpeners();
// 1 when a registered opener opened the list's window, else 0.
intptr_t EdListOpenListWindow(int16_t listId);
// True when the list has a window opener.
bool EdListHasWindowOpener(int16_t listId);

// A list whose views open different windows (the names list): an opener per view; a view opener comes
// before the list's own opener.
using EdListViewWindowOpener = std::function<bool(int16_t listId, int16_t view)>;
void EdListRegisterViewWindowOpener(int16_t listId, int16_t view, EdListViewWindowOpener opener);
// 1 when the view's opener (or else the list's) opened a window, else 0.
intptr_t EdListOpenListWindow(int16_t listId, int16_t view);
bool EdListHasWindowOpener(int16_t listId, int16_t view);
