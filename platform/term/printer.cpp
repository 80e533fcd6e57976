#include "platform/term/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "charset/cp437.h"
#include "document/image_format.h"
#include "platform/term/spawn.h"

namespace {

std::string job;

// How long lp may keep the pipe full before the rest of the job is dropped,
// so that a stuck spooler cannot hang the viewer.
const int STALL_LIMIT_MS = 3000;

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
