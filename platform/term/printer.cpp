#include "platform/term/printer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include "charset/cp437.h"
#include "document/image_format.h"

extern char** environ;

namespace {

std::string job;
bool after_line_feed;       // the last byte was a line end's LF
std::vector<pid_t> writers;  // children handing a job to lp, not yet collected
bool unstarted;              // a job for which no child could be started

// Exit statuses of a writer.
const int JOB_TAKEN = 0;
const int JOB_REFUSED = 1;  // lp could not be started, or failed

// Starts lp with `input` as its standard input; its standard output and
// error go to /dev/null, so that it cannot write over the viewer's screen
// (it reports the job number), and it gets the default SIGPIPE action.
// Returns its pid, or -1 when it could not be started.
pid_t start_lp(int input)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    char lp[] = "lp";
    char* argv[] = {lp, nullptr};
    pid_t pid;
    int failed = posix_spawnp(&pid, lp, &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

// The writer: in a process group of its own, so that neither the keyboard's
// signals nor the viewer's end stop the job, it writes the job to lp at
// lp's pace and ends with what became of it. It lets go of the terminal,
// which would otherwise stay open until the job is done.
[[noreturn]] void write_job()
{
    setpgid(0, 0);
    int null = open("/dev/null", O_RDWR);
    for (int fd = 0; fd <= 2 && null >= 0; ++fd) dup2(null, fd);
    if (null > 2) close(null);
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGTSTP, SIGWINCH, SIGCHLD}) std::signal(s, SIG_DFL);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) _exit(JOB_REFUSED);
    pid_t lp = start_lp(fds[0]);
    close(fds[0]);
    if (lp < 0) _exit(JOB_REFUSED);
    // SIGPIPE stays ignored: a write after lp has gone fails with EPIPE.
    for (size_t done = 0; done < job.size();) {
        ssize_t n = write(fds[1], job.data() + done, job.size() - done);
        if (n > 0) done += (size_t)n;
        else if (errno != EINTR) break;
    }
    close(fds[1]);
    int status = 0;
    while (waitpid(lp, &status, 0) < 0 && errno == EINTR) {
    }
    _exit(WIFEXITED(status) && WEXITSTATUS(status) == 0 ? JOB_TAKEN : JOB_REFUSED);
}

}  // namespace

// A spooler of today expects UTF-8 text: each byte goes as the glyph the
// screen shows for it. Only the line ends (LF and the CR the core sends
// after it) and the form feed stay control characters; a TAB becomes the
// blanks it takes on the screen.
void spool_byte(uint8_t byte)
{
    bool line_end = byte == '\n' || byte == '\f' || (byte == '\r' && after_line_feed);
    after_line_feed = byte == '\n';
    if (line_end) job.push_back((char)byte);
    else if (byte == '\t') job.append(TAB_WIDTH, ' ');
    else utf8_append(job, CP437_TO_UNICODE[byte]);
}

void spool_finish()
{
    if (job.empty()) return;
    pid_t pid = fork();
    if (pid == 0) write_job();
    if (pid > 0) writers.push_back(pid);
    else unstarted = true;
    job.clear();
    after_line_feed = false;
}

bool spool_refused()
{
    bool refused = unstarted;
    unstarted = false;
    for (size_t i = 0; i < writers.size();) {
        int status = 0;
        pid_t ended = waitpid(writers[i], &status, WNOHANG);
        if (ended == 0) {
            ++i;
            continue;
        }
        if (ended > 0 && !(WIFEXITED(status) && WEXITSTATUS(status) == JOB_TAKEN)) refused = true;
        writers.erase(writers.begin() + (long)i);
    }
    return refused;
}
