#pragma once

// What the classes list asks of the transaction engine: moving a class's recorded lines to another class
// when the two are merged.

#include "store/TFCoreDataAccessHelper.h"

#include <cstdint>

// Gives every recorded line of class `from` the class `to`, inside the caller's store transaction; false
// when a line could not be saved.
bool ClassMoveLines(store::TFCoreDataAccess& connection, int16_t from, int16_t to);
// Registers the line moves and the line count with the classes list.
void TransRegisterClassHooks();
