// INTRO.EXE where people really run it: Debian's DOSBox, on a display of
// its own (Xvfb), with keys typed by xdotool and its window read back by xwd.
// DOSBox's AUTOEXEC runs SNAP.COM, the program, and SNAP.COM again; each
// SNAP records the return code, the cursor and the text screen in a file, so
// the test sees the program's exit status and the DOS screen it left.
//
// Every wait is for a condition (a file, a window, a change on the status
// row) with a generous deadline, so a loaded machine only makes it slower.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto DEADLINE = std::chrono::seconds(60);

std::vector<uint8_t> file_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

bool file_exists(const std::string& path) { return std::ifstream(path).good(); }

// Polls `done` every 100 ms until it holds or the deadline passes.
bool wait_for(const std::function<bool()>& done, std::chrono::seconds deadline = DEADLINE)
{
    auto end = Clock::now() + deadline;
    while (!done()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

// Output of a shell command; its exit status in `status`.
std::string shell(const std::string& command, int* status = nullptr)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[256];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    int raw = pclose(pipe);
    if (status) *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

pid_t spawn(const std::vector<std::string>& args, posix_spawn_file_actions_t* actions)
{
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

// Ends a child of ours, if it still runs, and collects it.
void stop(pid_t pid)
{
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    if (!wait_for([&] { return waitpid(pid, nullptr, WNOHANG) != 0; }, std::chrono::seconds(10))) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

// One window picture from xwd (ZPixmap, 32 bits a pixel): its rows.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // row-major, 0x00RRGGBB as the visual's masks give it

    // The bottom twenty-fifth: the text screen's status row.
    std::vector<uint32_t> status_row() const
    {
        int top = height - height / 25;
        return std::vector<uint32_t>(pixels.begin() + static_cast<long>(top) * width, pixels.end());
    }
    // Share of the status row's pixels that are not black.
    double status_row_lit() const
    {
        std::vector<uint32_t> row = status_row();
        size_t lit = 0;
        for (uint32_t p : row) lit += (p & 0xFFFFFF) != 0;
        return row.empty() ? 0 : static_cast<double>(lit) / static_cast<double>(row.size());
    }
};

uint32_t big_endian(const std::vector<uint8_t>& bytes, size_t at)
{
    return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

// Header words of the xwd file format, by index.
enum XwdField { XWD_HEADER_SIZE = 0, XWD_WIDTH = 4, XWD_HEIGHT = 5, XWD_BYTE_ORDER = 7, XWD_BITS_PER_PIXEL = 11, XWD_BYTES_PER_LINE = 12,
                XWD_COLOUR_COUNT = 19 };

bool parse_xwd(const std::vector<uint8_t>& bytes, Picture& picture)
{
    if (bytes.size() < 100) return false;
    auto field = [&](int index) { return big_endian(bytes, 4 * static_cast<size_t>(index)); };
    if (field(XWD_BITS_PER_PIXEL) != 32) return false;
    size_t start = field(XWD_HEADER_SIZE) + 12 * size_t{field(XWD_COLOUR_COUNT)};
    size_t line = field(XWD_BYTES_PER_LINE);
    picture.width = static_cast<int>(field(XWD_WIDTH));
    picture.height = static_cast<int>(field(XWD_HEIGHT));
    if (bytes.size() < start + line * static_cast<size_t>(picture.height)) return false;
    picture.pixels.clear();
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            size_t at = start + line * static_cast<size_t>(y) + 4 * static_cast<size_t>(x);
            uint32_t p = field(XWD_BYTE_ORDER) == 0 ? uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 |
                                                      uint32_t{bytes[at + 2]} << 16
                                                : big_endian(bytes, at) & 0xFFFFFF;
            picture.pixels.push_back(p);
        }
    }
    return true;
}

// What SNAP.COM wrote.
struct Snapshot {
    uint8_t return_code = 0xFF;
    uint8_t how_ended = 0xFF;  // 0: normal exit
    uint16_t cursor_position = 0, cursor_shape = 0, video_segment = 0;
    std::vector<uint8_t> screen;
};

bool read_snapshot(const std::string& path, Snapshot& snap)
{
    std::vector<uint8_t> bytes = file_bytes(path);
    if (bytes.size() != 8 + 4000) return false;
    snap.return_code = bytes[0];
    snap.how_ended = bytes[1];
    snap.cursor_position = static_cast<uint16_t>(bytes[2] | bytes[3] << 8);
    snap.cursor_shape = static_cast<uint16_t>(bytes[4] | bytes[5] << 8);
    snap.video_segment = static_cast<uint16_t>(bytes[6] | bytes[7] << 8);
    snap.screen.assign(bytes.begin() + 8, bytes.end());
    return true;
}

struct DosBoxCase {
    const char* machine;     // DOSBox's machine= setting
    uint16_t video_segment;  // where the text screen is
};

// Test lists and failures name the case, not its bytes.
void PrintTo(const DosBoxCase& c, std::ostream* out)
{
    char segment[8];
    std::snprintf(segment, sizeof segment, "%04X", c.video_segment);
    *out << "machine=" << c.machine << ", text screen at " << segment << "h";
}

class DosBox : public testing::TestWithParam<DosBoxCase> {
protected:
    void SetUp() override
    {
        char name[] = "/tmp/selfdoc-dosbox-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
        drive = dir + "/c";
        ASSERT_EQ(std::system(("mkdir '" + drive + "' && cp '" SNAP_COM "' '" INTRO_EXE "' '" + drive + "/'").c_str()),
                  0);
        ASSERT_TRUE(start_display());
    }

    void TearDown() override
    {
        stop(dosbox);
        stop(xvfb);
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    // Xvfb picks a free display itself and names it on a pipe.
    bool start_display()
    {
        int fds[2];
        if (pipe(fds) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        // -noreset: by default the server resets whenever its last client
        // leaves, and a client that connects meanwhile is turned away.
        xvfb = spawn({"Xvfb", "-displayfd", "3", "-noreset", "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
                     &actions);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c;
        while (poll(&p, 1, 60000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (xvfb <= 0 || number.empty()) return false;
        setenv("DISPLAY", (":" + number).c_str(), 1);
        // Ready once a client is served.
        return wait_for([] {
            int status = -1;
            shell("timeout 20 xdotool getmouselocation >/dev/null 2>&1", &status);
            return status == 0;
        });
    }

    void start_dosbox(const std::string& machine)
    {
        std::ofstream conf(dir + "/dosbox.conf");
        conf << "[sdl]\nfullscreen=false\noutput=surface\nautolock=false\n"
             << "[dosbox]\nmachine=" << machine << "\nmemsize=4\n"
             << "[render]\nframeskip=0\naspect=false\nscaler=none\n"
             << "[cpu]\ncore=normal\ncycles=fixed 20000\n"
             << "[mixer]\nnosound=true\n[midi]\nmpu401=none\n[speaker]\npcspeaker=false\ntandy=off\n"
             << "[autoexec]\n@echo off\nmount c " << drive << "\nc:\n"
             << "SNAP BEFORE.BIN\nINTRO.EXE\nSNAP AFTER.BIN\nexit\n";
        conf.close();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, (dir + "/dosbox.log").c_str(), O_WRONLY | O_CREAT, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        dosbox = spawn({"dosbox", "-conf", dir + "/dosbox.conf"}, &actions);
        posix_spawn_file_actions_destroy(&actions);
    }

    // Collects DOSBox once it has ended, so its status is kept and its
    // process number is never signalled again.
    bool dosbox_running()
    {
        if (dosbox <= 0) return false;
        if (waitpid(dosbox, &dosbox_status, WNOHANG) == 0) return true;
        dosbox = -1;
        return false;
    }

    bool find_window()
    {
        window = shell("timeout 20 xdotool search --name DOSBox 2>/dev/null | head -n 1");
        while (!window.empty() && (window.back() == '\n' || window.back() == ' ')) window.pop_back();
        return !window.empty();
    }

    Picture picture()
    {
        Picture p;
        parse_xwd(file_bytes_of_command("timeout 20 xwd -silent -id " + window), p);
        return p;
    }

    std::vector<uint8_t> file_bytes_of_command(const std::string& command)
    {
        std::string out = shell(command + " 2>/dev/null");
        return std::vector<uint8_t>(out.begin(), out.end());
    }

    void type(const std::string& keys)
    {
        // The X server takes the focus request before the key events that
        // follow it on the same connection.
        shell("timeout 20 xdotool windowfocus " + window + " key --delay 80 " + keys + " 2>/dev/null");
    }

    // Types `keys`, then waits until the status row differs from `row`
    // (`changed`) or shows it again.
    bool type_and_see(const std::string& keys, const std::vector<uint32_t>& row, bool changed)
    {
        type(keys);
        return wait_for([&] {
            Picture now = picture();
            return now.width > 0 && (now.status_row() != row) == changed;
        });
    }

    std::string log()
    {
        std::vector<uint8_t> bytes = file_bytes(dir + "/dosbox.log");
        return std::string(bytes.begin(), bytes.end());
    }

    std::string dir, drive, window;
    pid_t xvfb = -1, dosbox = -1;
    int dosbox_status = 0;
};

// PgDn, a search, the help, P with no printer port (DOSBox has none), and
// Esc: DOSBox survives P, the program ends with status 0 and the DOS screen
// and cursor are exactly as before. On a Hercules card the page goes to
// 0xB000, the only text memory there is on the display.
TEST_P(DosBox, TheIntroductionRunsAndLeavesTheScreenAsItWas)
{
    const DosBoxCase& c = GetParam();
    start_dosbox(c.machine);
    ASSERT_TRUE(wait_for([&] { return file_exists(drive + "/BEFORE.BIN"); })) << "SNAP never ran:\n" << log();
    ASSERT_TRUE(wait_for([&] { return find_window(); })) << "no DOSBox window";

    // The viewer is up when its title bar fills the status row, which the
    // DOS screen leaves dark.
    Picture first;
    ASSERT_TRUE(wait_for([&] {
        first = picture();
        return first.status_row_lit() > 0.5;
    })) << "the title bar never showed";
    std::vector<uint32_t> title = first.status_row();

    type("Next");
    EXPECT_TRUE(type_and_see("s", title, true)) << "no search prompt";
    EXPECT_TRUE(type_and_see("t e r m s Return", title, false)) << "the title bar did not come back after the search";
    EXPECT_TRUE(type_and_see("h", title, true)) << "no help line";
    EXPECT_TRUE(type_and_see("Escape", title, false)) << "the title bar did not come back after the help";

    // DOSBox 0.74 has no INT 21h/05h: a program that prints there ends the
    // whole emulator, before the second SNAP could run.
    type("p");
    // The keys typed while P runs are dropped, so Esc is typed until the
    // program has ended and the second SNAP has run, or DOSBox has ended.
    auto ended = [&] { return file_exists(drive + "/AFTER.BIN") || !dosbox_running(); };
    for (auto end = Clock::now() + DEADLINE; !ended() && Clock::now() < end;) {
        type("Escape");
        wait_for(ended, std::chrono::seconds(2));
    }
    ASSERT_TRUE(file_exists(drive + "/AFTER.BIN"))
        << (dosbox_running() ? "the program never ended:\n" : "DOSBox ended on P:\n") << log();
    EXPECT_TRUE(wait_for([&] { return !dosbox_running(); })) << "DOSBox did not finish its AUTOEXEC";
    EXPECT_TRUE(WIFEXITED(dosbox_status) && WEXITSTATUS(dosbox_status) == 0) << log();
    EXPECT_EQ(log().find("Exit to error"), std::string::npos) << log();

    Snapshot before, after;
    ASSERT_TRUE(read_snapshot(drive + "/BEFORE.BIN", before));
    ASSERT_TRUE(read_snapshot(drive + "/AFTER.BIN", after));
    EXPECT_EQ(after.return_code, 0) << "errorlevel";
    EXPECT_EQ(after.how_ended, 0) << "a normal exit, not a break or a critical error";
    EXPECT_EQ(after.video_segment, c.video_segment);
    EXPECT_EQ(after.screen, before.screen) << "the DOS screen as it was";
    EXPECT_EQ(after.cursor_position, before.cursor_position);
    EXPECT_EQ(after.cursor_shape, before.cursor_shape);
}

INSTANTIATE_TEST_SUITE_P(Machines, DosBox,
                         testing::Values(DosBoxCase{"svga_s3", 0xB800}, DosBoxCase{"hercules", 0xB000}),
                         [](const testing::TestParamInfo<DosBoxCase>& info) {
                             return std::string(info.param.machine);
                         });

}  // namespace
