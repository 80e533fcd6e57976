/* The DOS viewer as one flat binary: start-up code first (DOS enters at
   offset 0), then code, constants, variables and zeroed variables, all in the
   file. The 256-byte stack follows at the next paragraph boundary, and the
   document image right behind the stack, in a segment of its own. */
OUTPUT_FORMAT("binary")
OUTPUT_ARCH(i386)
ENTRY(_start)

SECTIONS
{
    . = 0;
    .text : {
        *(.start)
        *(.text .text.*)
    }
    .rodata : { *(.rodata .rodata.*) }
    /* Zeroed variables go into the file too, so the image can follow them. */
    .data : { *(.data .data.*) *(.bss .bss.* COMMON) }
    _image_paragraph = (. + 15) / 16 + 256 / 16;
    /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.debug*) }
}
