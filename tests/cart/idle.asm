; Stand-in sound program, used until tests/cart/sound/sound.asm exists:
; the Z80 keeps its interrupts off and just reads the sound latch.
        org 0
        di
        ld sp,0xd800
loop:   ld a,(0xf008)
        jr loop
