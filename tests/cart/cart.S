/* The Quarnel test cartridge: a CPS-1 68000 program of our own.
 *
 * Start-up fills the palette, the three tile maps and the row-scroll table
 * with the frame interrupt already running; from then on the level 2 frame
 * interrupt does everything: board registers, layer order, player and glider
 * sprites, the value fields of the text layer and the sound schedule. What
 * goes where is in cart.h.
 *
 * Built once per game layout (CART_LAYOUT): the layouts differ only in the
 * layer-control register's offset and its layer-enable bits.
 */
#include "cart.h"

#if CART_LAYOUT == CART_LAYOUT_SF2
#define LCREG 0x54
#define LAYEN (0x08 | 0x10 | 0x02)
#define LAYOUT_NAME "SF2"
#elif CART_LAYOUT == CART_LAYOUT_SF2CE
#define LCREG 0x66
#define LAYEN (0x02 | 0x04 | 0x08)
#define LAYOUT_NAME "SF2CE"
#elif CART_LAYOUT == CART_LAYOUT_MEGAMAN
#define LCREG 0x66
#define LAYEN (0x02 | 0x04 | 0x08)
#define LAYOUT_NAME "MEGAMAN"
#elif CART_LAYOUT == CART_LAYOUT_GHOULS
#define LCREG 0x66
#define LAYEN (0x02 | 0x04 | 0x08)
#define LAYOUT_NAME "GHOULS"
#else
#define LCREG 0x6E
#define LAYEN (0x02 | 0x04 | 0x08)
#define LAYOUT_NAME "FFIGHT"
#endif

#define REG(r) (0x800100 + (r))
#define SOUND_LATCH 0x800181
#define ASM_LABEL(x, y, pal, text) .byte x, y, pal; .ascii text; .byte 0;

        .text
/* Exception vectors: reset, then everything that should never happen hangs
 * in a loop (easy to spot), interrupts other than the frame one return. */
        dc.l    CART_STACK
        dc.l    reset
        .rept   22
        dc.l    hang
        .endr
        dc.l    hang            /* 24 spurious interrupt */
        dc.l    ignore          /* 25 level 1 */
        dc.l    frame_irq       /* 26 level 2: the frame interrupt */
        .rept   5
        dc.l    ignore          /* 27-31 levels 3-7 */
        .endr
        .rept   32
        dc.l    hang            /* 32-63 traps and reserved */
        .endr
        .rept   192
        dc.l    ignore          /* 64-255 user vectors */
        .endr

hang:   bra.s   hang
ignore: rte

reset:
        move.w  #0x2700,sr
        lea     CART_STACK,sp
        lea     CART_VAR_FRAME,a0
        moveq   #0,d0
        moveq   #15,d1
1:      move.l  d0,(a0)+
        dbra    d1,1b
        move.w  #CART_PLAYER_X0,CART_VAR_PX
        move.w  #CART_PLAYER_Y0,CART_VAR_PY
        /* The frame interrupt runs from here on; it only counts frames
         * until start-up is done. */
        move.w  #0x2000,sr

        bsr     init_palette
        bsr     init_scroll1
        bsr     init_scroll2
        bsr     init_scroll3
        bsr     init_rowscroll
        bsr     init_sprites
        move.w  #1,CART_VAR_READY
idle:   stop    #0x2000
        bra.s   idle

/* ---- start-up ---- */

init_palette:
        lea     CART_PAL_ADDR,a0
        moveq   #0,d0
        move.w  #0x1000/4-1,d1
1:      move.l  d0,(a0)+
        dbra    d1,1b
        lea     palettes,a1
        moveq   #CART_PALETTE_COUNT-1,d1
2:      move.w  (a1)+,d0        /* palette number: 16 words each */
        lsl.w   #5,d0
        lea     CART_PAL_ADDR,a0
        adda.w  d0,a0
        moveq   #15,d2
3:      move.w  (a1)+,(a0)+
        dbra    d2,3b
        dbra    d1,2b
        rts

/* Text cell (d0 = cx, d1 = cy) -> a0 = its scroll 1 map entry. Rows stay
 * below 32, so the entry is (column << 7) | (row << 2). */
cell:
        addq.w  #8,d0
        lsl.w   #7,d0
        addq.w  #2,d1
        lsl.w   #2,d1
        or.w    d1,d0
        lea     CART_SCR1_ADDR,a0
        adda.w  d0,a0
        rts

/* Zero-terminated text at a1 into the cells from a0 on, palette d2. */
puts:
        moveq   #0,d0
1:      move.b  (a1)+,d0
        beq.s   2f
        move.w  d0,(a0)+
        move.w  d2,(a0)
        lea     126(a0),a0
        bra.s   1b
2:      rts

init_scroll1:
        lea     CART_SCR1_ADDR,a0
        move.l  #CART_S1_SPACE << 16,d0
        move.w  #0x4000/4-1,d1
1:      move.l  d0,(a0)+
        dbra    d1,1b
        lea     labels,a3
2:      moveq   #0,d0
        move.b  (a3)+,d0
        cmpi.b  #0xFF,d0
        beq.s   3f
        moveq   #0,d1
        move.b  (a3)+,d1
        moveq   #0,d2
        move.b  (a3)+,d2
        bsr     cell
        movea.l a3,a1
        bsr     puts
        movea.l a1,a3
        bra.s   2b
3:      moveq   #CART_TEXT_TITLE_X,d0
        moveq   #CART_TEXT_TITLE_Y,d1
        bsr     cell
        lea     title,a1
        moveq   #1,d2
        bsr     puts
        moveq   #CART_TEXT_LAYOUT_X,d0
        moveq   #CART_TEXT_LAYOUT_Y,d1
        bsr     cell
        lea     layout_name,a1
        moveq   #3,d2
        bsr     puts
        /* Brightness bar: level L in palette 0x10 + L, two cells each. */
        moveq   #CART_LIGHT_X,d0
        moveq   #CART_LIGHT_Y,d1
        bsr     cell
        moveq   #0x10,d2
        moveq   #15,d3
4:      move.w  #CART_S1_BLOCK,(a0)+
        move.w  d2,(a0)
        lea     126(a0),a0
        move.w  #CART_S1_BLOCK,(a0)+
        move.w  d2,(a0)
        lea     126(a0),a0
        addq.w  #1,d2
        dbra    d3,4b
        rts

/* Scroll 2 map: 64 x 64 entries of 16x16 tiles, stored in bands of 16 rows:
 * entry offset ((row AND 0x30) << 8) | (col << 6) | ((row AND 15) << 2). */
init_scroll2:
        moveq   #0,d4           /* row */
1:      moveq   #0,d5           /* column */
2:      move.w  d4,d0
        andi.w  #0x30,d0
        lsl.w   #8,d0
        move.w  d5,d1
        lsl.w   #6,d1
        or.w    d1,d0
        move.w  d4,d1
        andi.w  #0x0F,d1
        lsl.w   #2,d1
        or.w    d1,d0
        lea     CART_SCR2_ADDR,a0
        adda.w  d0,a0
        cmpi.w  #CART_S2_ROW_FIRST,d4
        blt.s   3f
        cmpi.w  #CART_S2_ROW_LAST,d4
        bgt.s   3f
        move.w  d5,d1           /* CART_S2_CODE */
        add.w   d4,d1
        andi.w  #1,d1
        addi.w  #CART_S2_TILE,d1
        move.w  d1,(a0)+
        move.w  d4,d1           /* CART_S2_ATTR */
        andi.w  #3,d1
        move.w  d5,d2
        andi.w  #2,d2
        lsl.w   #4,d2
        or.w    d2,d1
        move.w  d1,(a0)
        bra.s   4f
3:      move.w  #CART_S2_BLANK,(a0)+
        move.w  #0,(a0)
4:      addq.w  #1,d5
        cmpi.w  #64,d5
        blt.s   2b
        addq.w  #1,d4
        cmpi.w  #64,d4
        blt.s   1b
        rts

/* Scroll 3 map: 64 x 64 entries of 32x32 tiles, in bands of 8 rows:
 * entry offset ((row AND 0x38) << 8) | (col << 5) | ((row AND 7) << 2). */
init_scroll3:
        moveq   #0,d4
1:      moveq   #0,d5
2:      move.w  d4,d0
        andi.w  #0x38,d0
        lsl.w   #8,d0
        move.w  d5,d1
        lsl.w   #5,d1
        or.w    d1,d0
        move.w  d4,d1
        andi.w  #7,d1
        lsl.w   #2,d1
        or.w    d1,d0
        lea     CART_SCR3_ADDR,a0
        adda.w  d0,a0
        move.w  d5,d1           /* CART_S3_CODE */
        eor.w   d4,d1
        andi.w  #1,d1
        move.w  d5,d2
        and.w   d4,d2
        andi.w  #1,d2
        add.w   d2,d2
        add.w   d2,d1
        addi.w  #CART_S3_TILE,d1
        move.w  d5,d2           /* the gem, code 0 */
        or.w    d4,d2
        andi.w  #3,d2
        bne.s   5f
        moveq   #0,d1
5:      move.w  d1,(a0)+
        move.w  d5,d1           /* CART_S3_ATTR */
        lsr.w   #1,d1
        move.w  d4,d2
        lsr.w   #1,d2
        add.w   d2,d1
        andi.w  #3,d1
        move.w  d4,d2
        addq.w  #1,d2
        andi.w  #2,d2
        lsl.w   #5,d2
        or.w    d2,d1
        move.w  d1,(a0)
        addq.w  #1,d5
        cmpi.w  #64,d5
        blt.s   2b
        addq.w  #1,d4
        cmpi.w  #64,d4
        blt.s   1b
        rts

/* Row-scroll table: a zigzag of 0-31 pixels over 64 lines, with a stretch
 * of 510 and 0 by turns (CART_ROWSCROLL). */
init_rowscroll:
        lea     CART_ROW_ADDR,a0
        moveq   #0,d1
1:      move.w  d1,d0
        andi.w  #31,d0
        btst    #5,d1
        beq.s   2f
        neg.w   d0
        addi.w  #31,d0
2:      move.w  d0,(a0)+
        addq.w  #1,d1
        cmpi.w  #1024,d1
        blt.s   1b
        lea     CART_ROW_ADDR+2*CART_ROW_FLICKER,a0
        moveq   #3,d1
3:      move.w  #510,(a0)+
        move.w  #0,(a0)+
        dbra    d1,3b
        rts

/* Static sprites in entries 1 on; entry 0 (player), the glider and the
 * stars after them are written every frame; then the end marker. */
init_sprites:
        lea     CART_OBJ_ADDR+8,a0
        lea     sprites,a1
        moveq   #CART_SPRITES_COUNT*4-1,d1
1:      move.w  (a1)+,(a0)+
        dbra    d1,1b
        lea     CART_OBJ_ADDR+(CART_SPRITES_COUNT+2+CART_STARS)*8,a0
        move.l  #0,(a0)+
        move.l  #0xFF00,(a0)
        rts

/* ---- the frame interrupt ---- */

frame_irq:
        movem.l d0-d7/a0-a6,-(sp)
        tst.w   CART_VAR_READY
        beq.s   1f
        move.w  CART_VAR_FRAME,d7
        bsr     set_registers
        bsr     move_sprites
        bsr     sound
        bsr     show_values
1:      addq.w  #1,CART_VAR_FRAME
        movem.l (sp)+,d0-d7/a0-a6
        rte

/* d7 = F. Returns d6 = this frame's layer order word. */
set_registers:
        move.w  #CART_REG_OBJ,REG(0x00)
        move.w  #CART_REG_SCR1,REG(0x02)
        move.w  #CART_REG_SCR2,REG(0x04)
        move.w  #CART_REG_SCR3,REG(0x06)
        move.w  #CART_REG_ROW,REG(0x08)
        move.w  #CART_REG_PAL,REG(0x0A)
        move.w  #0,REG(0x0C)
        move.w  #0,REG(0x0E)
        move.w  d7,REG(0x10)    /* CART_S2_X */
        move.w  #0,REG(0x12)
        move.w  d7,d0
        lsr.w   #1,d0
        move.w  d0,REG(0x14)    /* CART_S3_X */
        move.w  d7,d0
        lsr.w   #2,d0
        move.w  d0,REG(0x16)    /* CART_S3_Y */
        move.w  d7,REG(0x20)    /* CART_S2_ROWSTART */
        move.w  #1,REG(0x22)    /* row scroll on */
        move.w  d7,d0
        lsr.w   #CART_ORDER_SHIFT,d0
        andi.w  #3,d0
        add.w   d0,d0
        lea     orders,a0
        move.w  (a0,d0.w),d6
        move.w  d6,d0
        ori.w   #LAYEN,d0
        move.w  d0,REG(LCREG)
        move.w  d7,d0           /* CART_TITLE_WORD */
        lsr.w   #3,d0
        andi.w  #7,d0
        addq.w  #8,d0
        ror.w   #4,d0
        ori.w   #0x0FC3,d0
        move.w  d0,CART_PAL_ADDR+2*CART_TITLE_COLOUR
        rts

/* Player 1 moves entry 0; the glider is entry CART_SPRITES_COUNT + 1, the
 * stars follow it. */
move_sprites:
        moveq   #0,d0
        move.b  0x800001,d0
        not.b   d0              /* pressed controls read as 0 */
        move.w  CART_VAR_PX,d1
        move.w  CART_VAR_PY,d2
        btst    #0,d0
        beq.s   1f
        addq.w  #1,d1
1:      btst    #1,d0
        beq.s   1f
        subq.w  #1,d1
1:      btst    #2,d0
        beq.s   1f
        addq.w  #1,d2
1:      btst    #3,d0
        beq.s   1f
        subq.w  #1,d2
1:      tst.w   d1
        bge.s   1f
        moveq   #0,d1
1:      cmpi.w  #384-32,d1
        ble.s   1f
        move.w  #384-32,d1
1:      tst.w   d2
        bge.s   1f
        moveq   #0,d2
1:      cmpi.w  #224-32,d2
        ble.s   1f
        move.w  #224-32,d2
1:      move.w  d1,CART_VAR_PX
        move.w  d2,CART_VAR_PY
        lea     CART_OBJ_ADDR,a0
        move.w  d1,d3
        addi.w  #64,d3
        move.w  d3,(a0)+
        move.w  d2,d3
        addi.w  #16,d3
        move.w  d3,(a0)+
        move.w  #CART_PLAYER_TILE,(a0)+
        move.w  #CART_PLAYER_ATTR,d3
        btst    #4,d0
        beq.s   1f
        ori.w   #0x20,d3
1:      btst    #5,d0
        beq.s   1f
        ori.w   #0x40,d3
1:      move.w  d3,(a0)
        lea     CART_OBJ_ADDR+(CART_SPRITES_COUNT+1)*8,a0
        move.w  d7,d3
        andi.w  #511,d3
        addi.w  #16,d3
        move.w  d3,(a0)+
        move.w  #CART_GLIDER_Y+16,(a0)+
        move.w  #CART_GLIDER_TILE,(a0)+
        move.w  #CART_GLIDER_ATTR,(a0)+
        moveq   #0,d4           /* star k */
        move.w  #CART_STARS-1,d5
2:      move.w  d4,d3           /* CART_STAR_W0 */
        mulu.w  #41,d3
        move.w  d4,d2
        andi.w  #3,d2
        addq.w  #1,d2
        mulu.w  d7,d2
        add.w   d2,d3
        andi.w  #511,d3
        addi.w  #16,d3
        move.w  d3,(a0)+
        move.w  d4,d3           /* CART_STAR_W1 */
        mulu.w  #13,d3
        andi.w  #0x7F,d3
        addi.w  #16+72,d3
        move.w  d3,(a0)+
        move.w  #CART_SPR_STAR,(a0)+
        move.w  d4,d3           /* CART_STAR_ATTR */
        andi.w  #1,d3
        add.w   d3,d3
        addq.w  #4,d3
        move.w  d3,(a0)+
        addq.w  #1,d4
        dbra    d5,2b
        rts

/* Hex digits of d3 into the cells from a0 on, palette 2: hex2 the low byte,
 * hex4 the word. */
hex2:   lsl.w   #8,d3
        moveq   #1,d5
        bra.s   hexloop
hex4:   moveq   #3,d5
hexloop:
        lea     hexdigits,a2
1:      rol.w   #4,d3
        move.w  d3,d4
        andi.w  #15,d4
        move.b  (a2,d4.w),d4
        andi.w  #0xFF,d4
        move.w  d4,(a0)+
        move.w  #2,(a0)
        lea     126(a0),a0
        dbra    d5,1b
        rts

/* Byte at port a4 as two digits at cell (d0, d1). */
show_port:
        bsr     cell
        moveq   #0,d3
        move.b  (a4),d3
        bra.s   hex2

/* d7 = F, d6 = layer order word. */
show_values:
        moveq   #CART_VAL_FRAME_X,d0
        moveq   #CART_VAL_FRAME_Y,d1
        bsr     cell
        move.w  d7,d3
        bsr     hex4
        moveq   #CART_VAL_SOUND_X,d0
        moveq   #CART_VAL_SOUND_Y,d1
        bsr     cell
        move.w  CART_VAR_SOUND,d3
        bsr     hex2
        lea     ports,a5
        moveq   #6,d6
1:      move.w  (a5)+,d0
        move.w  (a5)+,d1
        movea.l (a5)+,a4
        bsr     show_port
        dbra    d6,1b
        moveq   #CART_VAL_SPRX_X,d0
        moveq   #CART_VAL_SPR_Y,d1
        bsr     cell
        move.w  CART_VAR_PX,d3
        bsr     hex4
        moveq   #CART_VAL_SPRY_X,d0
        moveq   #CART_VAL_SPR_Y,d1
        bsr     cell
        move.w  CART_VAR_PY,d3
        bsr     hex4
        /* Layer order, top slot first: bits 12-13, 10-11, 8-9, 6-7. */
        moveq   #CART_VAL_ORDER_X,d0
        moveq   #CART_VAL_ORDER_Y,d1
        bsr     cell
        move.w  d7,d0
        lsr.w   #CART_ORDER_SHIFT,d0
        andi.w  #3,d0
        add.w   d0,d0
        lea     orders,a1
        move.w  (a1,d0.w),d3
        lsl.w   #2,d3
        lea     layer_names,a2
        moveq   #3,d5
2:      rol.w   #2,d3
        move.w  d3,d2
        andi.w  #3,d2
        add.w   d2,d2
        moveq   #0,d4
        move.b  (a2,d2.w),d4
        move.w  d4,(a0)+
        move.w  #2,(a0)
        lea     126(a0),a0
        move.b  1(a2,d2.w),d4
        move.w  d4,(a0)+
        move.w  #2,(a0)
        lea     254(a0),a0      /* and one cell of space */
        dbra    d5,2b
        rts

/* d7 = F: the code of the schedule for this tick, and the latch back to
 * idle CART_SOUND_HOLD ticks after a code. */
sound:
        move.w  CART_VAR_HOLD,d0
        beq.s   1f
        subq.w  #1,d0
        move.w  d0,CART_VAR_HOLD
        bne.s   1f
        move.b  #CART_SOUND_IDLE,SOUND_LATCH
1:      move.w  d7,d0
        andi.w  #CART_SOUND_PERIOD-1,d0
        lea     sounds,a0
        moveq   #CART_SOUND_COUNT-1,d1
2:      cmp.w   (a0)+,d0
        beq.s   3f
        addq.l  #2,a0
        dbra    d1,2b
        rts
3:      move.w  (a0),d1
        move.b  d1,SOUND_LATCH
        move.w  d1,CART_VAR_SOUND
        move.w  #CART_SOUND_HOLD,CART_VAR_HOLD
        rts

/* ---- data ---- */
        .even
palettes:
        dc.w    CART_PALETTES
orders:
        dc.w    CART_ORDERS
sprites:
        dc.w    CART_SPRITES
sounds:
        dc.w    CART_SOUNDS
ports:  /* cell x, cell y, port address */
        dc.w    CART_VAL_IN_X0, CART_VAL_IN_Y
        dc.l    0x800001
        dc.w    CART_VAL_IN_X0+CART_VAL_IN_STEP, CART_VAL_IN_Y
        dc.l    0x800000
        dc.w    CART_VAL_IN_X0+2*CART_VAL_IN_STEP, CART_VAL_IN_Y
        dc.l    0x800018
        dc.w    CART_VAL_IN_X0+3*CART_VAL_IN_STEP, CART_VAL_IN_Y
        dc.l    0x800177
        dc.w    CART_VAL_DIP_X0, CART_VAL_DIP_Y
        dc.l    0x80001A
        dc.w    CART_VAL_DIP_X0+CART_VAL_DIP_STEP, CART_VAL_DIP_Y
        dc.l    0x80001C
        dc.w    CART_VAL_DIP_X0+2*CART_VAL_DIP_STEP, CART_VAL_DIP_Y
        dc.l    0x80001E
hexdigits:
        .ascii  "0123456789ABCDEF"
layer_names:
        .ascii  "SPS1S2S3"
title:
        .ascii  CART_TEXT_TITLE
        .byte   0
layout_name:
        .ascii  LAYOUT_NAME
        .byte   0
labels:
        CART_LABELS(ASM_LABEL)
        .byte   0xFF
        .even
