#pragma once

// The stored fields of a line that an axis's find function reads to place it.

#include "transactions/engine/LineFields.h"

struct NodeTreeType;

// Every field for an axis whose find function has not declared its own; none for no axis.
LineFields AxisLineFields(const NodeTreeType* tree);
