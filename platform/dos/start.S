/* Start-up code and the critical-error handler of the DOS viewer.
 *
 * DOS enters at offset 0 of the load module with CS = the load segment,
 * DS = ES = the PSP and SS:SP at the 256-byte stack that follows the
 * variables. The document image lies behind the stack in a segment of its
 * own. Everything up to the CPU check is plain 8086 code, so an older
 * processor gets a message instead of a crash. */

    .code16
    .section .start, "ax"
    .globl _start
_start:
    jmp     cpu_check
    /* The image's paragraph offset from the start of the load module, at a
     * fixed place so that the EXE writer and reader can find the image. */
    .word   _image_paragraph
    /* The paragraphs the image occupies in the program file, written by the
     * EXE writer: the checksum test never reads beyond them. */
    .globl  document_paragraphs
document_paragraphs:
    .word   0

cpu_check:
    mov     %cs, %ax
    mov     %ax, %ds
    pushf
    pop     %bx                 # the flags as DOS left them
    /* 8086/8088: bits 12-15 of FLAGS always read as 1. */
    mov     %bx, %ax
    and     $0x0FFF, %ax
    push    %ax
    popf
    pushf
    pop     %ax
    and     $0xF000, %ax
    cmp     $0xF000, %ax
    je      too_old
    /* 286 in real mode: bits 12-14 always read as 0. */
    mov     %bx, %ax
    or      $0x7000, %ax
    push    %ax
    popf
    pushf
    pop     %ax
    push    %bx
    popf
    test    $0x7000, %ax
    jz      too_old

    /* A 386 or later from here on. */
    mov     %cs, %ax
    mov     %ax, %es
    mov     %ss, %bx
    sub     %ax, %bx            # stack paragraph, counted from CS
    /* One segment for code, data and stack: the compiled code reaches locals
     * through DS, so SS must equal DS. SP keeps its linear place; the 32-bit
     * code addresses the stack through ESP, so its high half must be 0. */
    shl     $4, %bx
    add     $0x100, %bx
    cli
    mov     %ax, %ss
    movzwl  %bx, %esp
    sti
    /* FS: the document image, behind the stack; up to 64 KiB of its own. */
    add     $_image_paragraph, %ax
    mov     %ax, %fs
    xor     %ebp, %ebp
    cld
    /* viewer_main(), by its C++ name; it never returns but ends the
     * program with INT 21h/4Ch. */
    call    _Z11viewer_mainv

too_old:
    mov     $too_old_text, %dx
    mov     $0x09, %ah
    int     $0x21
    mov     $0x4C03, %ax        # exit status 3: processor too old
    int     $0x21

too_old_text:
    .ascii  "This program needs a 386 or later processor.\r\n$"

/* DOS calls this when a device fails inside a DOS call (the printer, above
 * all). The answer in AL is 0: ignore the error, so DOS completes the call as
 * if it had succeeded. IRET restores the flags; nothing else is touched. */
    .globl critical_error_handler
critical_error_handler:
    mov     $0, %al
    iret

/* DOS calls this on Ctrl+C or Ctrl+Break, found during a character call.
 * IRET with nothing changed tells DOS to go on with that call. */
    .globl break_handler
break_handler:
    iret

    .section .note.GNU-stack, "", @progbits
