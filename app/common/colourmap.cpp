// The colour maps of the picture formats.
#include "colourmap.h"

// Unweighted mean, rounded down: (255, 128, 0) gives 383 / 3 = 127.
u32 ColourMapGrey(int r, int g, int b, int) { return u32(r + g + b) / 3; }
// Masking off the low bits first keeps the shifted channels from overlapping: (255, 128, 0) gives
// 0x7C00 | 0x200 = 0x7E00.
u32 ColourMap555(int r, int g, int b, int) { return u32(r & 0xF8) << 7 | u32(g & 0xF8) << 2 | u32(b & 0xFF) >> 3; }
u32 ColourMap565(int r, int g, int b, int) { return u32(r & 0xF8) << 8 | u32(g & 0xFC) << 3 | u32(b & 0xFF) >> 3; }
u32 ColourMap888(int r, int g, int b, int) { return u32(r & 0xFF) << 16 | u32(g & 0xFF) << 8 | u32(b & 0xFF); }
