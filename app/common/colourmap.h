// colourmap.h - the four colour maps of the picture formats (r, g, b in 0..255;
// the palette index is not used): grey for displays of up to 8 bits, 5-5-5 up
// to 15, 5-6-5 for 16 and 8-8-8 above. Shared by the video output and the
// headless runner's picture files.
#pragma once
#include "morv.h"

u32 ColourMapGrey(int r, int g, int b, int i);
u32 ColourMap555(int r, int g, int b, int i);
u32 ColourMap565(int r, int g, int b, int i);
u32 ColourMap888(int r, int g, int b, int i);
