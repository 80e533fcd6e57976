// The printer of the terminal port: the system's print spooler, lp.
#pragma once

#include <cstdint>

// Adds one byte of the document, a CP437 byte, to the current print job,
// which lp receives as UTF-8.
void spool_byte(uint8_t byte);

// Hands the current job, if any, to a child process that writes it to lp
// at lp's pace, and returns at once.
void spool_finish();

// Collects the children whose job has ended; true when one of them found
// no lp, or an lp that failed, as a printer that is not ready.
bool spool_refused();
