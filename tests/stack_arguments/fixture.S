/* Routines for check_stack_arguments.cmake. Each moves ESP by one kind of
 * push or by a subtraction, DEPTH bytes, and reads the stack byte at
 * ESP + DEPTH - 1 + REACH. With REACH 0 that is the last byte it pushed
 * itself; with REACH 1 it is the first byte of the 2-byte return address,
 * which the check must report. Written as the DOS code is: 16-bit code
 * (near_calls.h), stack operands addressed through ESP. */
    .code16
    .text
#define READ(depth) mov (depth - 1 + REACH)(%esp), %al

push_dword_register:
    push    %ebx
    READ(4)
    pop     %ebx
    ret

push_word_register:
    push    %bx
    READ(2)
    pop     %bx
    ret

push_segment_register:
    push    %es
    READ(2)
    pop     %es
    ret

push_word_immediate:
    pushw   $1
    READ(2)
    add     $2, %esp
    ret

push_dword_immediate:
    pushl   $1
    READ(4)
    add     $4, %esp
    ret

subtract_from_esp:
    sub     $6, %esp
    READ(6)
    add     $6, %esp
    ret
