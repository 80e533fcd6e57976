// A change of the page's height while the viewer runs. Only a hosted
// platform has one (a terminal window resized), so the DOS program is built
// without this file.
#include "document/document.h"
#include "screen/screen.h"
#include "viewer/viewer.h"
#include "document/viewer_state.h"

// A top line without a full page below it stands at or below the last
// page's top, which go_last_page finds; any other top line stays.
void fit_page_to_height()
{
    if (!has_full_page_below(viewer.top_line)) go_last_page();
    force_redraw();
}
