// The printer of the terminal port: the system's print spooler, lp.
#pragma once

#include <cstdint>

// Adds one byte of the document, a CP437 byte, to the current print job,
// which lp receives as UTF-8.
void spool_byte(uint8_t byte);

// Hands the current job, if any, to lp. When lp is missing, fails or stops
// reading, the job is dropped without a word, like a printer off line.
void spool_finish();
