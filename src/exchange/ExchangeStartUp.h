#pragma once

// Fills the places the lower areas leave for the interchange import and export: the document kinds'
// import, the menu commands of File ▸ Import… and File ▸ Export Lists…, and the list engine's import of
// one new entry.
void InstallExchange();
