; The test cartridge's sound program (z80asm).
;
; Waits for the board's interrupt, reads the sound latch, and on every change
; to a code other than 0x00 and 0xFF silences the YM2151 and plays the code:
;   0x01  steady A4 (key code 0x4A, 440 Hz) on channel 0
;   0x02  A major chord (A4, C#5, E5) on channels 1-3
;   0x03  A4 with vibrato on channel 4 (triangle LFO, about 5 Hz, PMS 5)
;   0x04  noise on channel 7
;   0x10-0x13  ADPCM phrase on MSM6295 voice 1-4 (voice 0-3), loud
;   0x18-0x1B  the same, soft
; Voices 1 and 3 (0-based 0 and 2) play phrase 1, a 1 kHz tone; the others
; phrase 2, a noise burst (sound/adpcm.py writes both).

ym_sel:  equ 0xf000
ym_data: equ 0xf001
oki:     equ 0xf002
latch:   equ 0xf008
last:    equ 0xd000          ; the latch value acted on last
soft:    equ 6               ; MSM6295 volume index of the soft phrases (-18 dB)

        org 0
        di
        ld sp,0xd800
        im 1
        jp init

        ds 0x38 - $, 0
        ei                  ; the interrupt only ends the HALT of the main loop
        reti

init:   xor a
        ld (last),a
        call silence
        ld hl,tab_quiet     ; every operator at TL 127
        ld e,0
        call ym_table
        ei
main:   halt
        ld a,(latch)
        ld hl,last
        cp (hl)
        jr z,main
        ld (hl),a
        or a
        jr z,main
        cp 0xff
        jr z,main
        call play
        jr main

; A = code.
play:   ld b,a
        call silence
        ld a,b
        cp 0x01
        jr z,note
        cp 0x02
        jr z,chord
        cp 0x03
        jr z,vibrato
        cp 0x04
        jr z,noise
        and 0xfc
        ld c,0              ; loud: volume index 0
        cp 0x10
        jr z,adpcm
        ld c,soft
        cp 0x18
        jr z,adpcm
        ret

note:   ld e,0
        ld d,0x4a
        jp voice

chord:  ld e,1
        ld d,0x4a           ; A4
        call voice
        ld e,2
        ld d,0x50           ; C#5
        call voice
        ld e,3
        ld d,0x54           ; E5
        jp voice

vibrato: ld hl,tab_lfo
        ld e,0
        call ym_table
        ld e,4
        ld d,0x4a
        call voice
        ld a,0x3c           ; channel 4: PMS 5, AMS 0
        ld c,0x50
        jp ym_write

noise:  ld a,0x0f           ; noise on, frequency 16
        ld c,0x90
        call ym_write
        ld e,7
        ld d,0x4a
        jp voice

; B = code (voice in bits 0-1), C = volume index.
adpcm:  ld a,b
        and 1
        inc a               ; phrase 1 for voices 0 and 2, 2 for 1 and 3
        or 0x80
        ld (oki),a
        ld a,b
        and 3
        ld d,0x10           ; voice bit: 0x10 << voice
adpcm1: or a
        jr z,adpcm2
        sla d
        dec a
        jr adpcm1
adpcm2: ld a,d
        or c
        ld (oki),a
        ret

; Keys every channel off and turns the noise off.
silence: ld c,0
sil1:   ld a,0x08
        call ym_write
        inc c
        ld a,c
        cp 8
        jr nz,sil1
        ld a,0x0f
        ld c,0
        jp ym_write

; A sine on channel E at key code D: algorithm 7 with only C2 sounding,
; full level, instant attack, no decay, fast release; then key on.
voice:  ld hl,tab_voice
        call ym_table
        ld a,0x08
        ld c,e
        set 6,c             ; key on C2 (the others are silent anyway)
        set 5,c
        set 4,c
        set 3,c
        jp ym_write

; Writes (register + E, value) pairs from HL until register 0; a value of
; 0xfe stands for D (the key code).
ym_table: ld a,(hl)
        or a
        ret z
        add a,e
        inc hl
        ld c,(hl)
        inc hl
        push af
        ld a,c
        cp 0xfe
        jr nz,ymt1
        ld c,d
ymt1:   pop af
        call ym_write
        jr ym_table

; Register A = C.
ym_write: ld (ym_sel),a
        ld a,c
        ld (ym_data),a
        ret

tab_voice:
        db 0x20, 0xc7       ; left and right, no feedback, algorithm 7
        db 0x28, 0xfe       ; key code
        db 0x30, 0x00
        db 0x38, 0x00
        db 0x40, 0x01, 0x48, 0x01, 0x50, 0x01, 0x58, 0x01     ; MUL 1
        db 0x60, 0x7f, 0x68, 0x7f, 0x70, 0x7f, 0x78, 0x00     ; only C2 sounds
        db 0x80, 0x1f, 0x88, 0x1f, 0x90, 0x1f, 0x98, 0x1f     ; AR 31
        db 0xa0, 0x00, 0xa8, 0x00, 0xb0, 0x00, 0xb8, 0x00     ; D1R 0
        db 0xc0, 0x00, 0xc8, 0x00, 0xd0, 0x00, 0xd8, 0x00     ; D2R 0
        db 0xe0, 0x0f, 0xe8, 0x0f, 0xf0, 0x0f, 0xf8, 0x0f     ; D1L 0, RR 15: gone in 7 ms
        db 0

tab_lfo:
        db 0x18, 0xc8       ; about 5.1 Hz
        db 0x19, 0xff       ; PM depth 127
        db 0x19, 0x00       ; AM depth 0
        db 0x1b, 0x02       ; triangle
        db 0

tab_quiet:
        db 0x60, 0x7f, 0x61, 0x7f, 0x62, 0x7f, 0x63, 0x7f, 0x64, 0x7f, 0x65, 0x7f, 0x66, 0x7f, 0x67, 0x7f
        db 0x68, 0x7f, 0x69, 0x7f, 0x6a, 0x7f, 0x6b, 0x7f, 0x6c, 0x7f, 0x6d, 0x7f, 0x6e, 0x7f, 0x6f, 0x7f
        db 0x70, 0x7f, 0x71, 0x7f, 0x72, 0x7f, 0x73, 0x7f, 0x74, 0x7f, 0x75, 0x7f, 0x76, 0x7f, 0x77, 0x7f
        db 0x78, 0x7f, 0x79, 0x7f, 0x7a, 0x7f, 0x7b, 0x7f, 0x7c, 0x7f, 0x7d, 0x7f, 0x7e, 0x7f, 0x7f, 0x7f
        db 0
