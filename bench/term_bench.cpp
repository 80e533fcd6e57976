// Bytes the terminal viewer sends per key, next to `less` showing the same
// text in the same tmux pane (80x25, TERM=screen-256color): start-up, then
// Down, Up, PgDn, PgUp, End and Home in turn. Also each program's CPU time
// while it waits for a key. Printed as the table in README.md. Then the
// time from start to the first full page of the viewer and of `less`,
// which differs from run to run and so goes to stderr, not to the table.
#include <fcntl.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/grouped.h"
#include "charset/cp437.h"
#include "document/image_format.h"
#include "tests/terminal/tmux_pane.h"
#include "tools/image.h"

namespace fs = std::filesystem;
using term_test::Pane;
using term_test::proc_link;
using term_test::ScratchDir;
using term_test::shell_quote;

namespace {

const char* const KEY_NAMES[] = {"Down", "Up", "NPage", "PPage", "End", "Home"};
const char* const KEY_LABELS[] = {"start-up", "Down", "Up", "PgDn", "PgUp", "End", "Home"};
const int MEASURES = 7;

fs::path scratch;  // main's ScratchDir

std::vector<uint8_t> read_bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path.string());
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void write_file(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// 61 lines of prose wrapped at 72 columns, as a README would be: words
// drawn from a fixed list by a fixed sequence, so that no page repeats
// another (which would flatter a program that sends only what changed).
std::string prose_61_lines()
{
    const char* const words[] = {
        "the", "viewer", "shows", "a", "document", "page", "by", "page;", "it", "scrolls", "one",
        "line", "at", "time,", "searches", "for", "words", "without", "regard", "to", "case,",
        "prints", "whole", "text", "and", "gives", "screen", "back", "when", "you", "quit.",
        "Nothing", "else", "has", "be", "installed:", "reader", "types", "its", "name", "reads",
        "presses", "Esc.", "terminal", "sends", "only", "what", "changed", "since", "last", "key,",
        "so", "that", "slow", "links", "stay", "usable", "even", "over", "modem.",
    };
    const size_t count = sizeof words / sizeof words[0];
    uint32_t seed = 12345;
    std::string text, line;
    for (int lines = 0; lines < 61;) {
        seed = seed * 1103515245u + 12345u;
        std::string word = words[(seed >> 16) % count];
        if (!line.empty() && line.size() + 1 + word.size() > 72) {
            text += line + "\n";
            line.clear();
            ++lines;
        }
        line += (line.empty() ? "" : " ") + word;
    }
    return text;
}

// The body of an image as plain UTF-8 text: codes left out, each byte as
// its glyph, a TAB as the 8 blanks it takes on the viewer's screen.
std::string body_text(const std::vector<uint8_t>& image)
{
    selfdoc::ImageLayout layout = selfdoc::image_layout(image);
    std::string text;
    for (size_t i = layout.body_pos; i < layout.body_pos + layout.body_len; ++i) {
        uint8_t b = image[i];
        if (b == CODE_ATTR || b == CODE_COLOR) ++i;
        else if (b == '\n') text += '\n';
        else if (b == '\t') text += "        ";
        else utf8_append(text, CP437_TO_UNICODE[b]);
    }
    return text;
}


// Characters the process has taken in with read calls so far.
long chars_read(int pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/io");
    std::string field;
    long count = -1;
    while (in >> field >> count && field != "rchar:") {}
    return count;
}

// The terminal of the program in a pane, opened as its own standard
// input is, to write behind what it wrote.
class Terminal {
public:
    explicit Terminal(int pid) : pid_(pid), path_(proc_link(pid, "fd/0"))
    {
        fd_ = open(path_.c_str(), O_RDWR | O_NOCTTY);
        if (fd_ < 0) throw std::runtime_error("cannot open the pane's terminal " + path_);
    }
    ~Terminal() { close(fd_); }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    bool waits_for_key() const { return term_test::waits_for_key(pid_); }

    int pid() const { return pid_; }

    void write_text(const std::string& text) const
    {
        if (write(fd_, text.data(), text.size()) != (ssize_t)text.size())
            throw std::runtime_error("cannot write to " + path_);
    }

private:
    int pid_;
    std::string path_;
    int fd_;
};

// Written to the pane's terminal once its program waits for a key, so it
// comes in the pane's output right behind everything the program wrote: a
// window title, which leaves the program's screen as it is.
const std::string MARK = "\x1b]2;selfdoc-bench-mark\x1b\\";

// Waits until `took_input` holds and the program waits for a key, marks
// the end of its output, and returns the bytes it wrote from `from` on.
// `from` moves on past the mark.
long written(Pane& pane, const Terminal& terminal, const fs::path& output, size_t& from,
             const std::function<bool()>& took_input)
{
    if (!pane.wait_until([&] { return took_input() && terminal.waits_for_key(); }))
        throw std::runtime_error("the program in the pane never came to wait for a key (or /proc/" +
                                 std::to_string(terminal.pid()) + "/syscall cannot be read)");
    terminal.write_text(MARK);
    size_t mark = std::string::npos;
    if (!pane.wait_until([&] {
            std::vector<uint8_t> bytes = read_bytes(output);
            mark = std::string(bytes.begin(), bytes.end()).find(MARK, from);
            return mark != std::string::npos;
        }))
        throw std::runtime_error("the pane's output never showed the mark");
    long bytes = (long)(mark - from);
    from = mark + MARK.size();
    return bytes;
}

// CPU time (user and system clock ticks) of a process.
long cpu_ticks(int pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), {});
    size_t after_name = stat.rfind(')');
    if (after_name == std::string::npos) return -1;
    std::vector<std::string> fields;
    size_t at = after_name + 2;
    while (at < stat.size()) {
        size_t end = stat.find(' ', at);
        if (end == std::string::npos) end = stat.size();
        fields.push_back(stat.substr(at, end - at));
        at = end + 1;
    }
    // Fields from the state on: utime and stime are the 12th and 13th.
    return fields.size() > 12 ? std::stol(fields[11]) + std::stol(fields[12]) : -1;
}

struct Run {
    long bytes[MEASURES];
    long idle_ticks;  // over one second after start-up
};

// Runs `command` in a fresh 80x25 pane and counts what it writes.
Run measure(const std::string& command)
{
    static int counter = 0;
    fs::path script = scratch / ("run" + std::to_string(counter) + ".sh");
    fs::path output = scratch / ("out" + std::to_string(counter++));
    // The program starts only once the pane's output is being recorded.
    write_file(script, "stty -echo; read go; stty echo\n"
                       "exec env TERM=screen-256color LANG=C.UTF-8 LC_ALL= LESS= LESSOPEN= LESSCLOSE= "
                       "LESSHISTFILE=- " + command + "\n");
    write_file(output, "");
    Pane pane(script.string(), 80, 25);
    pane.tmux("pipe-pane -t t -o " + shell_quote("cat >> " + shell_quote(output.string())));
    // The script's shell becomes the program (exec).
    int pid = pane.shell_pid();
    Terminal terminal(pid);
    std::string shell = proc_link(pid, "exe");
    pane.keys({"Enter"});
    Run run{};
    size_t from = 0;
    run.bytes[0] = written(pane, terminal, output, from, [&] { return proc_link(pid, "exe") != shell; });
    long ticks = cpu_ticks(pid);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    run.idle_ticks = cpu_ticks(pid) - ticks;
    for (int k = 0; k < MEASURES - 1; ++k) {
        long read_before = chars_read(pid);
        pane.keys({KEY_NAMES[k]});
        run.bytes[k + 1] = written(pane, terminal, output, from, [&] { return chars_read(pid) > read_before; });
    }
    return run;
}

// The figures as the markdown table that README.md holds between its
// terminal figure markers (a test compares the two, but for the `less`
// columns that bench/CMakeLists.txt names): one column per program and
// text, `less` columns left empty when less is not installed.
void print_table(const std::vector<const Run*>& columns)
{
    std::printf("| Key | 61 lines: viewer | `less` | introduction: viewer | `less` | `less -R`, colours |\n"
                "|---|---|---|---|---|---|\n");
    for (int k = 0; k <= MEASURES; ++k) {
        std::printf("| %s |", k < MEASURES ? KEY_LABELS[k] : "CPU clock ticks in a second of waiting");
        for (const Run* run : columns) {
            if (run) std::printf(" %s |", grouped((uint64_t)(k < MEASURES ? run->bytes[k] : run->idle_ticks)).c_str());
            else std::printf(" |");
        }
        std::printf("\n");
    }
}

// Nanoseconds on the clock that `date +%s%N` reads.
long long clock_now_ns()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// The median time in milliseconds from the start of `command` to the
// moment it waits for a key with its first page written, over `rounds`
// starts in one pane. The pane's shell notes the time, then runs the
// command; the bench looks at the command many times a millisecond, quits
// it with q and waits for the shell to run the next round.
double start_up_ms(const std::string& command, int rounds)
{
    static int counter = 0;
    fs::path script = scratch / ("start" + std::to_string(counter) + ".sh");
    fs::path started = scratch / ("started" + std::to_string(counter++));
    write_file(script, "stty -echo\nwhile read go; do date +%s%N > " + shell_quote(started.string()) +
                           "; env TERM=screen-256color LANG=C.UTF-8 LC_ALL= LESS= LESSOPEN= LESSCLOSE= "
                           "LESSHISTFILE=- " + command + "; done\n");
    Pane pane(script.string(), 80, 25);
    int shell = pane.shell_pid();
    std::string children = "/proc/" + std::to_string(shell) + "/task/" + std::to_string(shell) + "/children";
    auto child = [&] {
        std::ifstream in(children);
        int pid = -1;
        return in >> pid ? pid : -1;
    };
    std::vector<double> times;
    for (int r = 0; r < rounds; ++r) {
        fs::remove(started);
        if (!pane.wait_until([&] { return child() < 0; })) throw std::runtime_error("the last round never ended");
        pane.keys({"Enter"});
        // The time is written, then the command starts as the shell's child.
        std::string noted;
        if (!pane.wait_until([&] {
                std::ifstream in(started);
                noted.assign(std::istreambuf_iterator<char>(in), {});
                return !noted.empty() && noted.back() == '\n';
            }))
            throw std::runtime_error("the start time was never noted");
        long long waiting_at = 0;
        auto deadline = std::chrono::steady_clock::now() + Pane::WAIT_DEADLINE;
        while (waiting_at == 0 && std::chrono::steady_clock::now() < deadline) {
            int pid = child();  // date, then env, which becomes the command
            if (pid > 0 && term_test::waits_for_key(pid)) waiting_at = clock_now_ns();
            else std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        if (waiting_at == 0) throw std::runtime_error("the command never came to wait for a key: " + command);
        times.push_back((double)(waiting_at - std::stoll(noted)) / 1e6);
        pane.keys({"q"});
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The document's lines as the viewer shows them, with their colours as SGR
// sequences (tmux's capture of each row), for less -R: the viewer moves down
// a line at a time and the top row is taken, then the rows of the last page.
// The viewer has one line more than the text has line ends; its last page
// starts PAGE_ROWS lines before its end.
std::string coloured_text(const std::string& viewer, const std::string& text)
{
    fs::path script = scratch / "capture.sh";
    write_file(script, "exec env TERM=tmux-256color LANG=C.UTF-8 LC_ALL= " + viewer + "\n");
    Pane pane(script.string(), 80, 25);
    auto page = [&] { return pane.tmux("capture-pane -p -e -t t -S 0 -E " + std::to_string(PAGE_ROWS - 1)); };
    std::string shown;
    pane.wait_until([&] { return (shown = page()).find_first_not_of(" \n") != std::string::npos; });
    long lines = std::count(text.begin(), text.end(), '\n') + 1;
    std::string coloured;
    for (long top = 0; top + PAGE_ROWS < lines; ++top) {
        coloured += shown.substr(0, shown.find('\n') + 1);
        pane.keys({"Down"});
        std::string before = shown;
        if (!pane.wait_until([&] { return (shown = page()) != before; })) {
            std::fprintf(stderr, "term_bench: the viewer did not move down from line %ld\n", top);
            return "";
        }
    }
    return coloured + shown;
}

// The whole bench, with `scratch` set; false when a run failed.
bool bench(char** argv)
{
    int status = 1;
    term_test::run_command("command -v tmux >/dev/null 2>&1", &status);
    if (status != 0) {
        std::fprintf(stderr, "term_bench: tmux is needed (Debian package tmux)\n");
        return false;
    }
    term_test::run_command("command -v less >/dev/null 2>&1", &status);
    bool have_less = status == 0;

    std::string prose = prose_61_lines();
    write_file(scratch / "prose.txt", prose);
    std::vector<uint8_t> prose_image = selfdoc::build_image(0x1F, 0x70, 0x70, "Sixty-one lines", prose);
    write_file(scratch / "prose.img", std::string(prose_image.begin(), prose_image.end()));
    std::string intro_text = body_text(read_bytes(argv[3]));
    write_file(scratch / "intro.txt", intro_text);

    std::string selfdoc = shell_quote(argv[1]), intro_viewer = shell_quote(argv[2]);
    Run prose_port = measure(selfdoc + " view " + shell_quote((scratch / "prose.img").string()));
    Run intro_port = measure(intro_viewer);
    Run prose_less{}, intro_less{}, intro_coloured{};
    if (have_less) {
        prose_less = measure("less " + shell_quote((scratch / "prose.txt").string()));
        intro_less = measure("less " + shell_quote((scratch / "intro.txt").string()));
        std::string coloured = coloured_text(intro_viewer, intro_text);
        if (coloured.empty()) return false;
        write_file(scratch / "intro.ansi", coloured);
        intro_coloured = measure("less -R " + shell_quote((scratch / "intro.ansi").string()));
    } else {
        std::fprintf(stderr, "term_bench: less is not installed: no figures to compare\n");
    }
    auto less = [&](const Run& run) { return have_less ? &run : nullptr; };
    print_table({&prose_port, less(prose_less), &intro_port, less(intro_less), less(intro_coloured)});
    std::fflush(stdout);
    const int rounds = 15;
    double viewer_ms = start_up_ms(intro_viewer, rounds);
    if (have_less) {
        double less_ms = start_up_ms("less " + shell_quote((scratch / "intro.txt").string()), rounds);
        std::fprintf(stderr, "term_bench: start to the first full page, median of %d: intro_viewer %.1f ms, "
                             "less %.1f ms on its text: %.2f times less's\n",
                     rounds, viewer_ms, less_ms, viewer_ms / less_ms);
    } else {
        std::fprintf(stderr, "term_bench: start to the first full page, median of %d: intro_viewer %.1f ms\n",
                     rounds, viewer_ms);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: term_bench SELFDOC INTRO_VIEWER INTRO.IMG\n");
        return 2;
    }
    // Caught here so that the panes and the scratch directory are
    // removed on the way out.
    try {
        ScratchDir dir("selfdoc-bench");
        scratch = dir.path();
        return bench(argv) ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "term_bench: %s\n", e.what());
        return 1;
    }
}
