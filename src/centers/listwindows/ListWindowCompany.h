#pragma once

// A list window's context over the open company: the company's UUID for the saved settings, the object
// manager's entries of the displayed class (kept in step with the store by the manager), parents
// through the manager, the current user's use right, and the outputs registered by the areas that
// print, e-mail and report.

#include "centers/listwindows/ListWindowLogic.h"

namespace centers {

// The outputs every list window gets; an area sets the members it answers (the rest stay missing, and
// their items disabled).
ListWindowServices& RegisteredListWindowServices();

// The name comparison of the lists' sort columns, as the sort descriptors name it.
QString ListNameComparison();

// The context of a window on the open company's entries of the class, with the engine given (kept by
// the caller). With no company open the context lists nothing.
ListWindowContext MakeListWindowContext(objects::ProxyClass cls, ListWindowEngine* engine);

} // namespace centers
