/*
 * Runs a program in a tmux server of its own and reads its screen back, all through shell commands
 * built by run_command and shell_quote. Pane prefixes every command with its private socket, so
 * sessions never meet other servers. Styled captures go through parse_styled_capture, which
 * carries one running style across the bytes: apply_sgr updates it at each SGR sequence and each
 * glyph's cell gets a copy. waits_for_key reads /proc to tell when the program sleeps on input
 * with nothing left unread, so tests can send the next key.
 */
#include "tmux_pane.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace term_test {

namespace {

// Applies the SGR parameters of one "ESC [ ... m" to the current cell style.
void apply_sgr(const std::vector<int>& params, Cell& style)
{
    // Unknown parameters are skipped; "38;5;N" and "48;5;N" consume two extra entries, so
    // {38,5,208} sets fg to 208 and the loop moves past 5 and 208.
    for (size_t i = 0; i < params.size(); ++i) {
        int p = params[i];
        if (p == 0) style = Cell{};
        else if (p == 1) style.bold = true;
        else if (p == 5) style.blink = true;
        else if (p == 7) style.reverse = true;
        else if (p == 22) style.bold = false;
        else if (p == 25) style.blink = false;
        else if (p == 27) style.reverse = false;
        else if (p >= 30 && p <= 37) style.fg = p - 30;
        else if (p == 39) style.fg = -1;
        else if (p >= 40 && p <= 47) style.bg = p - 40;
        else if (p == 49) style.bg = -1;
        else if (p >= 90 && p <= 97) style.fg = p - 90 + 8;
        else if (p >= 100 && p <= 107) style.bg = p - 100 + 8;
        else if ((p == 38 || p == 48) && i + 2 < params.size() && params[i + 1] == 5) {
            (p == 38 ? style.fg : style.bg) = params[i + 2];
            i += 2;
        }
    }
}

// Continuation and invalid lead bytes fall through to 4; 0xC3 gives 2, 0xE2 gives 3. A short tail
// is clipped later by substr.
size_t utf8_length(unsigned char lead)
{
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    return 4;
}

// Calls a program makes to wait for a key: a read of its terminal, or a
// poll or select.
const long WAITING_CALLS[] = {
#ifdef SYS_poll
    SYS_poll,
#endif
#ifdef SYS_select
    SYS_select,
#endif
    SYS_ppoll, SYS_pselect6,
};

}  // namespace

std::string proc_link(int pid, const std::string& name)
{
    std::error_code missing;
    // The error_code overload turns a missing link into an empty path, hence "".
    return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/" + name, missing).string();
}

bool waits_for_key(int pid)
{
    // A task that was preempted in a call that does not wait (a poll for
    // pending input while it draws) shows that call too, but is not
    // asleep: its state in /proc/PID/stat, after its name, is R, not S.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string status((std::istreambuf_iterator<char>(stat)), {});
    // rfind, since the parenthesised name may itself hold ") "; "1234 (sh) S ..." gives S after
    // it.
    size_t after_name = status.rfind(") ");
    if (after_name == std::string::npos || status.compare(after_name + 2, 1, "S") != 0) return false;
    // "running" instead of a number when the task is not asleep in a call.
    std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
    long call = -1;
    std::string first_argument;
    // Fails on "running", which has no number.
    if (!(in >> call >> first_argument)) return false;
    std::string terminal = proc_link(pid, "fd/0");
    // The first argument is printed in hex, so fd 10 appears as 0xa; a read counts only when that
    // descriptor resolves to the same path as fd 0.
    bool waits = std::find(std::begin(WAITING_CALLS), std::end(WAITING_CALLS), call) != std::end(WAITING_CALLS) ||
                 (call == SYS_read && proc_link(pid, "fd/" + std::to_string(std::stol(first_argument, nullptr, 16))) ==
                                          terminal);
    if (!waits || terminal.empty()) return false;
    // O_NOCTTY keeps the terminal from becoming the test's controlling terminal; O_NONBLOCK keeps
    // open from blocking.
    int fd = open(terminal.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    int unread = -1;
    // FIONREAD gives the bytes still queued; only zero means every key was taken in.
    bool all_read = ioctl(fd, FIONREAD, &unread) == 0 && unread == 0;
    close(fd);
    return all_read;
}

std::vector<StyledRow> parse_styled_capture(const std::string& capture)
{
    // One row from the start, so text before the first newline has a row.
    std::vector<StyledRow> rows(1);
    Cell style;
    for (size_t i = 0; i < capture.size();) {
        unsigned char c = (unsigned char)capture[i];
        if (c == '\n') {
            rows.emplace_back();
            ++i;
        } else if (c == 0x1B && i + 1 < capture.size() && capture[i + 1] == '[') {
            size_t end = i + 2;
            while (end < capture.size() && !(capture[end] >= 0x40 && capture[end] <= 0x7E)) ++end;
            // A sequence cut off at the end stops parsing.
            if (end == capture.size()) break;
            // Sequences other than SGR are dropped.
            if (capture[end] == 'm') {
                std::vector<int> params;
                std::stringstream list(capture.substr(i + 2, end - i - 2));
                std::string item;
                while (std::getline(list, item, ';')) params.push_back(item.empty() ? 0 : std::stoi(item));
                // A bare "ESC[m" resets, like 0.
                if (params.empty()) params.push_back(0);
                apply_sgr(params, style);
            }
            i = end + 1;
        } else {
            Cell cell = style;
            size_t n = utf8_length(c);
            cell.glyph = capture.substr(i, n);
            rows.back().push_back(cell);
            i += n;
        }
    }
    // The trailing newline leaves an empty last row, dropped; an empty capture gives no rows.
    if (rows.back().empty()) rows.pop_back();
    return rows;
}

std::string run_command(const std::string& command, int* status)
{
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) throw std::runtime_error("cannot run: " + command);
    std::string out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    int raw = pclose(pipe);
    // Killed by a signal gives -1.
    if (status) *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

std::string shell_quote(const std::string& s)
{
    std::string quoted = "'";
    for (char c : s) {
        // Each quote closes, escapes and reopens: it's becomes 'it'\''s'.
        if (c == '\'') quoted += "'\\''";
        else quoted += c;
    }
    return quoted + "'";
}

ScratchDir::ScratchDir(const std::string& prefix)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "-XXXXXX";
    // mkdtemp fills in the XXXXXX inside pattern itself.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a directory " + pattern);
    path_ = pattern;
}

ScratchDir::~ScratchDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

// socket_ reads socket_dir_, which works because socket_dir_ is declared first and so built first.
Pane::Pane(const std::string& script_path, int width, int height) : socket_((socket_dir_ / "socket").string())
{
    // Quoted twice, once for the sh that tmux starts and once for the outer shell; with 2>&1 any
    // output at all is a failure.
    std::string out = tmux("new-session -d -s t -x " + std::to_string(width) + " -y " + std::to_string(height) +
                           " " + shell_quote("sh " + shell_quote(script_path)) + " 2>&1");
    if (!out.empty()) throw std::runtime_error("tmux new-session failed: " + out);
}

// The server never removes its socket itself; socket_dir_ goes after this.
Pane::~Pane() { tmux("kill-server 2>/dev/null"); }

std::string Pane::tmux(const std::string& arguments)
{
    // Unset TMUX so that the tests also run from inside a tmux session.
    return run_command("env -u TMUX tmux -S " + shell_quote(socket_) + " -f /dev/null " + arguments);
}

void Pane::keys(const std::vector<std::string>& tmux_key_names)
{
    // One send-keys per name.
    for (const std::string& key : tmux_key_names) tmux("send-keys -t t " + shell_quote(key));
}

// -l sends the text as characters, not key names.
void Pane::type(const std::string& literal_utf8) { tmux("send-keys -t t -l " + shell_quote(literal_utf8)); }

std::vector<std::string> Pane::rows()
{
    std::vector<std::string> rows;
    // -N keeps trailing spaces.
    std::stringstream capture(tmux("capture-pane -p -N -t t"));
    std::string line;
    while (std::getline(capture, line)) rows.push_back(line);
    return rows;
}

std::vector<StyledRow> Pane::styled_rows() { return parse_styled_capture(tmux("capture-pane -p -e -N -t t")); }

PaneCursor Pane::cursor()
{
    std::stringstream info(tmux("display -p -t t '#{cursor_x} #{cursor_y} #{cursor_flag} #{alternate_on}'"));
    // Fields that fail to parse keep -1 or false.
    PaneCursor c{-1, -1, false, false};
    int visible = 0, alternate = 0;
    info >> c.x >> c.y >> visible >> alternate;
    c.visible = visible != 0;
    c.alternate_screen = alternate != 0;
    return c;
}

// stoi throws when tmux prints no number.
int Pane::shell_pid() { return std::stoi(tmux("display -p -t t '#{pane_pid}'")); }

void Pane::resize(int width, int height)
{
    tmux("resize-window -t t -x " + std::to_string(width) + " -y " + std::to_string(height));
}

bool Pane::wait_until(const std::function<bool()>& ready)
{
    const auto deadline = std::chrono::steady_clock::now() + WAIT_DEADLINE;
    while (std::chrono::steady_clock::now() < deadline) {
        if (ready()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    // A last check after the deadline, so a state reached during the final sleep still counts.
    return ready();
}

}  // namespace term_test
