#pragma once

// The start-up, formats and font calls of the print-job interface.

#include "printing/engine/PrintCodes.h"
#include "printing/engine/PrintFonts.h"

#include <cstdint>

// Makes the shared colours and the print manager (once).
void PR_Init();
void PR_UnInit();
void PR_SetIntnlFmts(const PR_INTNL_FMT_TYPE* formats);
void PR_GetIntnlFmts(PR_INTNL_FMT_TYPE* formats);
// Installs the font with the default colour; 0 when it was not installed.
uint16_t PR_StoreFont(const PRLOGFONT* font);
// Accepts a font id or an element (-1 to -5); 1 when known.
int16_t PR_GetFont(int32_t font, PRLOGFONT* out);
int16_t PR_TextExtent(const char* text, int32_t length, int32_t font, D_POINT* out);
int32_t PR_FontHeight(int32_t font);
int16_t PR_ReleaseFont(uint16_t font);
