#pragma once

// The windows of the interchange import and export: the import's open panel, the export's list dialog
// (form 5500) and its save panel.

#include "exchange/InterchangeWriter.h"

#include <QString>

namespace exchange {

void InstallExchangePanels();
// Form 5500: the mode and the lists to export; false when cancelled.
bool ExportChooseLists(WhatToExport& what);
QString ExportChooseFile();
QString ImportChooseFile();

inline constexpr int16_t kExportForm = 5500;
inline constexpr int16_t kExportEverything = 5501;
inline constexpr int16_t kExportChosen = 5502;
inline constexpr int16_t kExportFirstList = 5503;
inline constexpr int16_t kExportPayItems = 5516;

} // namespace exchange
