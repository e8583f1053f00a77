#pragma once

// What the template designer's link asks of the sales forms: the edit-template command, and the
// transaction window a sample print from the designer uses.

void InstallDesignerLinkServices();
