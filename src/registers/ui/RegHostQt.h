#pragma once

// Registers the register windows' colour panel with the register windows' services.
void InstallRegHostQt();
