#include <gtest/gtest.h>

#include "tests/simulator.h"
#include "tools/image.h"

namespace {

using machine::Key;

TEST(DosStart, ShowsFirstPageAndQuits)
{
    machine::Simulator pc;
    auto image = selfdoc::build_image(0x1F, 0x70, 0x70, "Title", "\nHello\nWorld\n");
    machine::Outcome waiting = pc.run(image, {});
    EXPECT_FALSE(waiting.exit_status);
    EXPECT_EQ(waiting.row_text(1).substr(0, 5), "Hello");
    EXPECT_EQ(waiting.row_text(24).substr(0, 5), "Title");
    machine::Outcome quit = pc.run(image, {Key{0x011B}});
    EXPECT_EQ(quit.exit_status, 0);
    EXPECT_EQ(quit.colour, machine::user_screen());
}

}  // namespace
