#pragma once

// Registering the custom form of the job in progress, apart from the template form's classes so that the
// form printers that build the block can call it.

#include <cstddef>
#include <cstdint>

// Registers the block as the form of the job in progress (replacing the one registered before); false,
// keeping the previous registration, for a block that is not sound.
bool PR_RegisterCustomForm(const uint8_t* block, size_t size, bool templateForm, uint16_t bodyFont);
// Removes the registered form when it has that id.
bool PR_UnregisterCustomForm(int16_t formId);
