// A program run in a detached tmux pane, driven with keys and read back
// with its colours, as a reader's terminal would show it.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace term_test {

// One screen cell as tmux reports it: the glyph in UTF-8 and the ANSI
// colour numbers (0-15, or 16-255; -1 the terminal's default).
struct Cell {
    std::string glyph;
    int fg = -1;
    int bg = -1;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
};
using StyledRow = std::vector<Cell>;

// Parses `tmux capture-pane -p -e -N` output into rows of cells. The SGR
// state carries over from one line to the next, as tmux writes it.
std::vector<StyledRow> parse_styled_capture(const std::string& capture);

// Runs a shell command; returns its standard output and sets *status to its
// exit status (or -1 when it did not exit normally).
std::string run_command(const std::string& command, int* status = nullptr);

std::string shell_quote(const std::string& s);

// A directory of its own under TMPDIR (else /tmp), named PREFIX-XXXXXX,
// removed with everything in it with the object.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& prefix);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// The target of the link /proc/PID/NAME ("exe", "fd/0"), or "".
std::string proc_link(int pid, const std::string& name);

// True while process `pid` is asleep in a call that waits for a key (a
// poll or select, or a read of its terminal, its standard input) and has
// taken in all the input its terminal had. A process that runs, or was only
// preempted, is not asleep.
bool waits_for_key(int pid);

struct PaneCursor {
    int x;
    int y;
    bool visible;
    bool alternate_screen;
};

// A tmux server of its own, its socket in a scratch directory of its own,
// with one session whose single pane runs `sh SCRIPT`. The server is killed
// and its socket removed with the object.
class Pane {
public:
    Pane(const std::string& script_path, int width, int height);
    ~Pane();
    Pane(const Pane&) = delete;
    Pane& operator=(const Pane&) = delete;

    void keys(const std::vector<std::string>& tmux_key_names);
    void type(const std::string& literal_utf8);
    std::vector<std::string> rows();        // plain text, trailing blanks kept
    std::vector<StyledRow> styled_rows();
    PaneCursor cursor();
    int shell_pid();                        // the sh that runs the script
    void resize(int width, int height);

    // Polls `ready` until it holds; false when it never did before a
    // deadline long enough for a loaded machine (the failing test then
    // shows what the pane held). Tests wait this way and never for a time.
    static constexpr std::chrono::seconds WAIT_DEADLINE{60};
    bool wait_until(const std::function<bool()>& ready);

    std::string tmux(const std::string& arguments);

private:
    ScratchDir socket_dir_{"selfdoc-tmux"};
    std::string socket_;
};

}  // namespace term_test
