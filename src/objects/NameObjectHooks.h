#pragma once

// What the names list asks of the names' entry objects: whether an edit window is open on a name.
// Registered at start-up (and again by tests after they reset the names list's hooks).

void ObjectsRegisterNameHooks();
