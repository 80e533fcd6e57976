// Included first in every DOS translation unit (see DOS_CXX_FLAGS).
//
// g++ -m16 writes 32-bit code for a 16-bit segment: every call pushes a
// 4-byte return address (66 E8 and a 32-bit offset, six bytes) and every
// return pops one (66 C3). The viewer lives in one 64 KiB segment, so a
// plain near call (E8 and a 16-bit offset) and RET do the same work in half
// the bytes. Switching the assembler to true 16-bit code here makes every
// call and return near; everything else keeps its explicit operand size.
//
// It holds because no DOS routine takes an argument on the stack: with
// -mregparm=3 the first three arguments come in EAX, EDX and ECX, and every
// routine here takes at most three. A routine with a fourth argument (or a
// variable argument list) would read it two bytes off; keep them to three.
// check_stack_arguments.cmake fails the link when one does.
asm(".code16");
