// The search prompt with its one-line field editor, and the text search.
#pragma once

#include "viewer/viewer_state.h"

// Edits f.text in place until Enter (result 1) or Esc (result 0).
uint8_t edit_field(FieldDescriptor& f);
void place_field_cursor();
void draw_field(Attribute attr);

void start_search();
void continue_search();
