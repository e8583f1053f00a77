#pragma once

// What online banking gives the program's start-up: the directory refresh at the end of launch.

class TFAppDelegate;

namespace banking {
void InstallOnlineBanking(TFAppDelegate& delegate);
} // namespace banking
