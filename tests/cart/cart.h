/* cart.h - the Quarnel test cartridge: what its 68000 program puts where.
 *
 * Read by the 68000 program (through the C preprocessor) and by the tests
 * that check its pictures, so it holds only #define lines whose values are
 * expressions both the assembler and C++ evaluate alike (no ?:, no casts).
 *
 * F below is the frame tick: the number of frame interrupts taken before the
 * current one. The first interrupt comes in the first emulated frame, right
 * after the program lowers its interrupt mask, so the picture of frame F
 * (counting from 0) shows the scroll layers and text written by tick F and the
 * sprites written by tick F - 1 (the board shows sprites one frame late).
 * Nothing is drawn until the start-up work is done (CART_READY_BY frames).
 */
#ifndef QUARNEL_CART_H
#define QUARNEL_CART_H

/* Game layouts the program is built for (CART_LAYOUT when assembling). */
#define CART_LAYOUT_FFIGHT 1
#define CART_LAYOUT_SF2CE 2
#define CART_LAYOUT_SF2 3
#define CART_LAYOUT_GHOULS 4
#define CART_LAYOUT_MEGAMAN 5

/* The start-up work (maps, palette, row-scroll table) is done before this frame. */
#define CART_READY_BY 32

/* 68000 RAM used (all inside 0x900000-0x92FFFF) and the register values
 * (address >> 8) that point the board at it. */
#define CART_PAL_ADDR 0x900000
#define CART_SCR1_ADDR 0x904000
#define CART_SCR2_ADDR 0x908000
#define CART_SCR3_ADDR 0x90C000
#define CART_OBJ_ADDR 0x910000
#define CART_ROW_ADDR 0x912000
#define CART_REG_OBJ (CART_OBJ_ADDR >> 8)
#define CART_REG_SCR1 (CART_SCR1_ADDR >> 8)
#define CART_REG_SCR2 (CART_SCR2_ADDR >> 8)
#define CART_REG_SCR3 (CART_SCR3_ADDR >> 8)
#define CART_REG_ROW (CART_ROW_ADDR >> 8)
#define CART_REG_PAL (CART_PAL_ADDR >> 8)

/* Work RAM. */
#define CART_STACK 0xFFFF00
#define CART_VAR_FRAME 0xFF0000 /* word: the frame tick F */
#define CART_VAR_READY 0xFF0002 /* word: non-zero once start-up is done */
#define CART_VAR_PX 0xFF0004    /* word: player sprite's picture x */
#define CART_VAR_PY 0xFF0006    /* word: player sprite's picture y */
#define CART_VAR_SOUND 0xFF0008 /* word: last sound code sent */
#define CART_VAR_HOLD 0xFF000A  /* word: frames until the latch goes idle */

/* Tile codes. Every layout holds the same 2 MB graphics bank (for the sf2
 * layouts once for sprites at 0 and once for the scroll layers at 0x400000),
 * so these codes address the same pixels in every layout. Unused space is
 * erased (all pens 15: transparent). */
#define CART_S1_SPACE 0x20   /* scroll 1, 8x8: ASCII codes; the space is blank */
#define CART_S1_BLOCK 0x7F   /* solid pen 1 */
#define CART_S2_BLANK 0x100  /* scroll 2, 16x16: all transparent */
#define CART_S2_TILE 0x101   /* 0x101 solid bevel, 0x102 bevel with a round hole */
#define CART_S3_TILE 0x100   /* scroll 3, 32x32: 0x100 diamond, 0x101 ring, 0x102 dome (rows 16-31 clear); 0 gem */
#define CART_SPR_ARROW4 0x200 /* sprites: arrows 4x4, 3x3, 2x2, 2x1, 1x2, 1x1 tiles */
#define CART_SPR_ARROW3 0x204
#define CART_SPR_ARROW2 0x207
#define CART_SPR_ARROW21 0x209
#define CART_SPR_ARROW12 0x20B
#define CART_SPR_ARROW1 0x20C
#define CART_SPR_STAR 0x20D   /* a 1x1 sparkle */

/* Palette words: brightness in bits 12-15, then red, green, blue. */
#define CART_PEN(i, r, g, b) (((i) << 12) | ((r) << 8) | ((g) << 4) | (b))
#define CART_RAMP_PEN(i, r, g, b, p) CART_PEN(i, (r) * (p) / 14, (g) * (p) / 14, (b) * (p) / 14)
/* A shaded ramp: pen 0 black, pens 1-14 darkest to full colour, pen 15 unused. */
#define CART_RAMP(i, r, g, b)                                                              \
  CART_PEN(i, 0, 0, 0), CART_RAMP_PEN(i, r, g, b, 1), CART_RAMP_PEN(i, r, g, b, 2),         \
      CART_RAMP_PEN(i, r, g, b, 3), CART_RAMP_PEN(i, r, g, b, 4), CART_RAMP_PEN(i, r, g, b, 5), \
      CART_RAMP_PEN(i, r, g, b, 6), CART_RAMP_PEN(i, r, g, b, 7), CART_RAMP_PEN(i, r, g, b, 8), \
      CART_RAMP_PEN(i, r, g, b, 9), CART_RAMP_PEN(i, r, g, b, 10),                          \
      CART_RAMP_PEN(i, r, g, b, 11), CART_RAMP_PEN(i, r, g, b, 12),                         \
      CART_RAMP_PEN(i, r, g, b, 13), CART_RAMP_PEN(i, r, g, b, 14), 0
/* Text: pen 1 the letter, pen 2 its shadow. */
#define CART_TEXTPAL(i, r, g, b) 0, CART_PEN(i, r, g, b), CART_PEN(15, 1, 1, 2), 0, 0, 0, 0, 0, \
      0, 0, 0, 0, 0, 0, 0, 0

/* The palettes the program sets, as (palette number, 16 words); all others stay 0.
 * Sprites use palettes 0x00-0x1F, scroll 1 0x20-0x3F, scroll 2 0x40-0x5F,
 * scroll 3 0x60-0x7F. */
#define CART_PALETTE_COUNT 35
#define CART_PALETTES                                                    \
  0x01, CART_RAMP(15, 15, 13, 4), /* player: gold */                     \
  0x02, CART_RAMP(15, 4, 15, 6),  /* green */                            \
  0x03, CART_RAMP(15, 15, 5, 4),  /* red */                              \
  0x04, CART_RAMP(15, 5, 9, 15),  /* blue */                             \
  0x05, CART_RAMP(15, 14, 6, 15), /* violet */                           \
  0x06, CART_RAMP(15, 15, 15, 15), /* white */                           \
  0x07, CART_RAMP(12, 15, 9, 3),  /* orange, dimmed */                   \
  0x20, CART_TEXTPAL(15, 15, 15, 15), /* labels */                       \
  0x21, CART_TEXTPAL(15, 15, 12, 3),  /* title */                        \
  0x22, CART_TEXTPAL(15, 15, 15, 6),  /* values */                       \
  0x23, CART_TEXTPAL(15, 6, 14, 15),  /* headings */                     \
  0x30, CART_TEXTPAL(0, 15, 10, 5), 0x31, CART_TEXTPAL(1, 15, 10, 5),    \
  0x32, CART_TEXTPAL(2, 15, 10, 5), 0x33, CART_TEXTPAL(3, 15, 10, 5),    \
  0x34, CART_TEXTPAL(4, 15, 10, 5), 0x35, CART_TEXTPAL(5, 15, 10, 5),    \
  0x36, CART_TEXTPAL(6, 15, 10, 5), 0x37, CART_TEXTPAL(7, 15, 10, 5),    \
  0x38, CART_TEXTPAL(8, 15, 10, 5), 0x39, CART_TEXTPAL(9, 15, 10, 5),    \
  0x3A, CART_TEXTPAL(10, 15, 10, 5), 0x3B, CART_TEXTPAL(11, 15, 10, 5),  \
  0x3C, CART_TEXTPAL(12, 15, 10, 5), 0x3D, CART_TEXTPAL(13, 15, 10, 5),  \
  0x3E, CART_TEXTPAL(14, 15, 10, 5), 0x3F, CART_TEXTPAL(15, 15, 10, 5),  \
  0x40, CART_RAMP(15, 6, 9, 15),  /* scroll 2: steel blue */             \
  0x41, CART_RAMP(13, 7, 15, 9),  /* mint */                             \
  0x42, CART_RAMP(11, 15, 8, 6),  /* salmon */                           \
  0x43, CART_RAMP(9, 12, 8, 15),  /* lilac */                            \
  0x60, CART_RAMP(8, 3, 6, 12),   /* scroll 3: dark blues */             \
  0x61, CART_RAMP(7, 8, 3, 12),                                          \
  0x62, CART_RAMP(6, 3, 10, 10),                                         \
  0x63, CART_RAMP(5, 12, 6, 3)

/* The title's letters (pen 1 of palette 0x21) pulse: brightness 8 to 15,
 * one step every 8 ticks. */
#define CART_TITLE_COLOUR (0x21 * 16 + 1)
#define CART_TITLE_WORD(f) (((8 + (((f) >> 3) & 7)) << 12) | 0x0FC3)

/* Scroll 1 (text): scroll registers 0, so text cell (cx, cy) of the 48 x 28
 * grid is map column cx + 8, row cy + 2. The label strings, as
 * (cx, cy, palette 0-31, text); the value fields are drawn by the program. */
#define CART_TEXT_TITLE_X 2
#define CART_TEXT_TITLE_Y 1
#define CART_TEXT_TITLE "QUARNEL TEST CARTRIDGE"
#define CART_TEXT_LAYOUT_X 30 /* layout name ("FFIGHT", "SF2CE", ...), palette 3 */
#define CART_TEXT_LAYOUT_Y 1
/* X-macro: CART_LABELS(L) calls L(cx, cy, palette, text) for each label. */
#define CART_LABELS(L)                          \
  L(2, 3, 3, "FRAME")                           \
  L(14, 3, 3, "SOUND")                          \
  L(2, 4, 0, "IN 001:   000:   018:   177:")    \
  L(2, 5, 0, "DIP 01A:   01C:   01E:")          \
  L(2, 6, 0, "ORDER")                           \
  L(2, 7, 0, "SPRITE X      Y")                 \
  L(2, 26, 0, "LIGHT")
/* Value fields (palette 2, upper-case hex), as cell positions. */
#define CART_VAL_FRAME_X 8 /* F, 4 digits */
#define CART_VAL_FRAME_Y 3
#define CART_VAL_SOUND_X 20 /* last sound code, 2 digits */
#define CART_VAL_SOUND_Y 3
#define CART_VAL_IN_Y 4 /* bytes read at 0x800001, 0x800000, 0x800018, 0x800177 */
#define CART_VAL_IN_X0 9
#define CART_VAL_IN_STEP 7
#define CART_VAL_DIP_Y 5 /* bytes read at 0x80001A, 0x80001C, 0x80001E */
#define CART_VAL_DIP_X0 10
#define CART_VAL_DIP_STEP 7
#define CART_VAL_ORDER_X 8 /* four layer names top to bottom, 3 cells apart */
#define CART_VAL_ORDER_Y 6
#define CART_VAL_SPRX_X 11 /* player x, 4 digits */
#define CART_VAL_SPRY_X 18 /* player y, 4 digits */
#define CART_VAL_SPR_Y 7
/* Brightness bar: level L (0-15) is two block cells at (8 + 2L, 26), palette 0x10 + L. */
#define CART_LIGHT_X 8
#define CART_LIGHT_Y 26

/* Scroll 2: x = F, y = 0, row scroll on, row-scroll start F. Map rows 5-10
 * hold tiles, all other rows the blank tile. Row-scroll table entry i is a
 * zigzag of 0 to 31 pixels over 64 lines, but for eight entries from
 * CART_ROW_FLICKER that shift by 510 and 0 by turns (at F = 200 they are
 * lines 104-111, in a tile row that then spans 510 pixels). */
#define CART_S2_X(f) (f)
#define CART_S2_Y(f) 0
#define CART_S2_ROWSTART(f) (f)
#define CART_S2_ROW_FIRST 5
#define CART_S2_ROW_LAST 10
#define CART_S2_CODE(col, row) (CART_S2_TILE + (((col) + (row)) & 1))
#define CART_S2_ATTR(col, row) (((row) & 3) | (((col) & 2) << 4))
#define CART_ROW_FLICKER 320
#define CART_ROW_ZIGZAG(i) ((((i) & 32) >> 5) * (31 - 2 * ((i) & 31)) + ((i) & 31))
/* (for the tests only: the assembler's comparisons are not C's) */
#define CART_ROWSCROLL(i) \
  (((i) >> 3) == (CART_ROW_FLICKER >> 3) ? ((i) & 1) * -510 + 510 : CART_ROW_ZIGZAG(i))

/* Scroll 3: x = F / 2, y = F / 4; every map entry holds a tile: a gem, tile
 * code 0 (the tile store's first bytes in the layouts whose scroll tiles
 * start at 0), where column and row are both multiples of 4, a dome at
 * every odd column of an odd row; rows 1, 2, 5, 6, ... are flipped
 * vertically. When the picture's top edge cuts an unflipped dome below its
 * 16th row (as at F = 400: map row 3, y AND 31 = 20), what shows of it is
 * clear, while the domes further down are whole. */
#define CART_S3_X(f) ((f) >> 1)
#define CART_S3_Y(f) ((f) >> 2)
#define CART_S3_CODE(col, row) \
  ((((((col) | (row)) & 3) + 3) >> 2) * (CART_S3_TILE + (((col) ^ (row)) & 1) + 2 * ((col) & (row) & 1)))
#define CART_S3_ATTR(col, row) (((((col) >> 1) + ((row) >> 1)) & 3) | ((((row) + 1) & 2) << 5))

/* Layer order, top to bottom (0 sprites, 1 scroll 1, 2 scroll 2, 3 scroll 3),
 * changing every 128 ticks: phase (F >> 7) & 3. Phase 3 names scroll 1
 * twice and scroll 2 never, so scroll 2 is not drawn then. */
#define CART_ORDER_SHIFT 7
#define CART_LC_ORDER(t0, t1, t2, t3) (((t0) << 12) | ((t1) << 10) | ((t2) << 8) | ((t3) << 6))
#define CART_ORDERS                                                      \
  CART_LC_ORDER(1, 0, 2, 3), CART_LC_ORDER(1, 2, 0, 3), CART_LC_ORDER(1, 3, 2, 0), \
      CART_LC_ORDER(0, 1, 1, 3)

/* Sprites, in table order (entry 0 on top): four words each as the board reads
 * them: x + 64, y + 16, tile, attribute (palette, flips 0x20/0x40, width - 1
 * << 8, height - 1 << 12). Entry 0 is the player (P1 moves it one pixel a
 * frame; button 1 flips it horizontally, button 2 vertically), the static
 * blocks follow, then a 3x3 arrow gliding right: word 0 = 16 + (F AND 511),
 * then CART_STARS sparkles drifting right (star k: CART_STAR_W0, _W1,
 * _ATTR): a hundred sprites in all. The table ends with word 3 = 0xFF00. */
#define CART_PLAYER_X0 40
#define CART_PLAYER_Y0 150
#define CART_PLAYER_ATTR 0x1101
#define CART_PLAYER_TILE CART_SPR_ARROW2
#define CART_SPRITES_COUNT 6
#define CART_SPRITES                                                   \
  232 + 64, 96 + 16, CART_SPR_ARROW4, 0x3302,        /* 4x4 */         \
  272 + 64, 136 + 16, CART_SPR_ARROW3, 0x2223,       /* 3x3, h flip */ \
  320 + 64, 60 + 16, CART_SPR_ARROW21, 0x0144,       /* 2x1, v flip */ \
  344 + 64, 90 + 16, CART_SPR_ARROW12, 0x1065,       /* 1x2, h+v */    \
  376 + 64, 200 + 16, CART_SPR_ARROW1, 0x0006,       /* 1x1, half off the right */ \
  -8 + 64, 180 + 16, CART_SPR_ARROW2, 0x1121 /* 2x2, h flip, off the left */
#define CART_GLIDER_Y 176
#define CART_GLIDER_ATTR 0x2207
#define CART_GLIDER_TILE CART_SPR_ARROW3
#define CART_STARS 92
#define CART_STAR_W0(k, f) (16 + (((k) * 41 + ((f) & 0xFFFF) * (1 + ((k) & 3))) & 511))
#define CART_STAR_W1(k) (16 + 72 + (((k) * 13) & 0x7F)) /* below the text's value rows */
#define CART_STAR_ATTR(k) (4 + 2 * ((k) & 1))

/* Sound codes sent through the latch (0x800181), repeating every 512 ticks:
 * (tick AND 511, code). A code stays on the latch for CART_SOUND_HOLD ticks,
 * then the latch reads 0xFF (idle) until the next code. */
#define CART_SOUND_PERIOD 512
#define CART_SOUND_HOLD 4
#define CART_SOUND_IDLE 0xFF
#define CART_SOUND_COUNT 12
#define CART_SOUNDS                                                       \
  40, 0x01, 100, 0x02, 160, 0x03, 220, 0x04, 280, 0x10, 300, 0x11, 320, 0x12, \
      340, 0x13, 360, 0x18, 380, 0x19, 400, 0x1A, 420, 0x1B

#endif
