#include "platform/term/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>

#include "charset/cp437.h"
#include "document/image_format.h"

extern char** environ;

namespace {

std::string job;

// How long lp may keep the pipe full before the rest of the job is dropped,
// so that a stuck spooler cannot hang the viewer.
const int STALL_LIMIT_MS = 3000;

// Starts `program` (looked up on PATH) with `argv`; its standard input is
// `input`, its standard output and error go to /dev/null so it cannot write
// over the viewer's screen, and it gets the default SIGPIPE action the
// viewer itself ignores. Returns its pid, or -1 when it could not be started.
pid_t spawn_quietly(const char* program, char* const argv[], int input)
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
    pid_t pid;
    int failed = posix_spawnp(&pid, program, &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

pid_t start_lp(int* input)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return -1;
    char lp[] = "lp";
    char* argv[] = {lp, nullptr};
    // lp reports the job number; it must not scribble on the viewer's screen.
    pid_t pid = spawn_quietly(lp, argv, fds[0]);
    close(fds[0]);
    if (pid < 0) {
        close(fds[1]);
        return -1;
    }
    *input = fds[1];
    return pid;
}

void write_job(int fd)
{
    fcntl(fd, F_SETFL, O_NONBLOCK);
    size_t done = 0;
    while (done < job.size()) {
        ssize_t n = write(fd, job.data() + done, job.size() - done);
        if (n > 0) {
            done += (size_t)n;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) return;  // lp has gone: EPIPE
        pollfd p{fd, POLLOUT, 0};
        int ready = poll(&p, 1, STALL_LIMIT_MS);
        if (ready == 0) return;
        if (ready < 0 && errno != EINTR) return;
    }
}

}  // namespace

// A spooler of today expects UTF-8 text: each byte goes as the glyph the
// screen shows for it. Only the line and page breaks stay control
// characters; a TAB becomes the blanks it takes on the screen.
void spool_byte(uint8_t byte)
{
    switch (byte) {
    case '\n':
    case '\r':
    case '\f': job.push_back((char)byte); return;
    case '\t': job.append(TAB_WIDTH, ' '); return;
    }
    utf8_append(job, CP437_TO_UNICODE[byte]);
}

void spool_finish()
{
    if (job.empty()) return;
    int fd;
    pid_t pid = start_lp(&fd);
    if (pid > 0) {
        write_job(fd);
        close(fd);
    }
    job.clear();
    // lp finishes on its own; collect whichever earlier runs have ended.
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
}
