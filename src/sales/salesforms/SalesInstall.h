#pragma once

// Lends the engine the sales forms' rules (validation, tax lines, memorized sales transactions); once at
// start-up.
void InstallSalesForms();
