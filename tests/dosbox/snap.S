/* SNAP.COM: a DOS program of the DOSBox test's own. Run right after the
 * program under test, it writes to the file named on its command line:
 *   bytes 0-1  the return code and the way the last program ended (INT 21h/4Dh)
 *   bytes 2-3  the cursor position, 4-5 the cursor shape (INT 10h/03h)
 *   bytes 6-7  the video segment the equipment word names
 *   bytes 8-   the 4,000 bytes of the text screen
 * It exits with 0, or 1 when the file cannot be written. */

    .code16
    .text
    .globl _start
_start:
    mov     $0x4D00, %ax
    int     $0x21
    mov     %ax, record
    mov     $0x03, %ah
    xor     %bh, %bh
    int     $0x10
    mov     %dx, record + 2
    mov     %cx, record + 4
    int     $0x11
    and     $0x30, %ax
    mov     $0xB800, %bx
    cmp     $0x30, %ax           # both bits: 80x25 monochrome
    jne     1f
    mov     $0xB000, %bx
1:  mov     %bx, record + 6
    push    %ds
    mov     %bx, %ds
    xor     %si, %si
    mov     $screen, %di
    mov     $2000, %cx
    cld
    rep movsw
    pop     %ds

    /* The file name: the command tail after its blanks, up to the CR. */
    mov     $0x81, %si
2:  cmpb    $' ', (%si)
    jne     3f
    inc     %si
    jmp     2b
3:  mov     %si, %dx
4:  cmpb    $0x0D, (%si)
    je      5f
    inc     %si
    jmp     4b
5:  movb    $0, (%si)

    mov     $0x3C00, %ax         # create
    xor     %cx, %cx
    int     $0x21
    jc      failed
    mov     %ax, %bx
    mov     $0x4000, %ax         # write
    mov     $8 + 4000, %cx
    mov     $record, %dx
    int     $0x21
    jc      failed
    mov     $0x3E00, %ax         # close
    int     $0x21
    mov     $0x4C00, %ax
    int     $0x21
failed:
    mov     $0x4C01, %ax
    int     $0x21

    .bss
record:
    .space  8
screen:
    .space  4000

    .section .note.GNU-stack, "", @progbits
