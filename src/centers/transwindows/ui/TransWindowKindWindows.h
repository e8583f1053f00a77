#pragma once

// The kinds' own transaction windows: which kinds open a window class of their own and the journal's form
// entry. Once, at start-up.

namespace centers {

void InstallTransWindowKinds();

} // namespace centers
