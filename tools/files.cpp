#include "tools/files.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "document/image_format.h"
#include "tools/exe.h"
#include "tools/image.h"
#include "tools/source.h"

namespace selfdoc {

namespace {

std::string reason() { return std::strerror(errno); }

bool write_all(int fd, const std::vector<uint8_t>& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        done += size_t(n);
    }
    return true;
}

// A symlink that Linux follows only with fs.protected_symlinks off: one in
// a sticky world-writable directory (/tmp) that belongs neither to the user
// nor to the directory's owner. Anyone may have planted it there, pointing
// at a file of the user's; the tool refuses it whatever the setting.
bool planted(const struct stat& link, const std::string& dir)
{
    struct stat d;
    if (stat(dir.empty() ? "." : dir.c_str(), &d) != 0) return false;
    bool shared = (d.st_mode & S_ISVTX) && (d.st_mode & S_IWOTH);
    return shared && link.st_uid != geteuid() && link.st_uid != d.st_uid;
}

// The path that writing `path` lands on, every symlink on the way (in any
// of its directories, too) replaced by its target, which may not exist yet.
// Nothing when a planted symlink is on the way; `problems` says which.
std::optional<std::string> follow_links(const std::string& path, Problems& problems)
{
    std::string done = path[0] == '/' ? "/" : "";  // resolved, free of symlinks
    std::string todo = path;                       // still to walk
    for (int hops = 0; hops < 40;) {
        size_t start = todo.find_first_not_of('/');
        if (start == std::string::npos) return done.empty() ? path : done;
        size_t end = std::min(todo.find('/', start), todo.size());
        std::string name = todo.substr(start, end - start);
        todo.erase(0, end);
        if (name == "." || (name == ".." && done == "/")) continue;
        size_t last = done.rfind('/');
        if (name == ".." && !done.empty() && done.substr(last == std::string::npos ? 0 : last + 1) != "..") {
            done = last == std::string::npos ? "" : last == 0 ? "/" : done.substr(0, last);
            continue;
        }
        std::string dir = done.empty() || done.back() == '/' ? done : done + "/";
        struct stat st;
        // Nothing there: no symlink further on either; the rest is the kernel's.
        if (lstat((dir + name).c_str(), &st) != 0) return dir + name + todo;
        if (!S_ISLNK(st.st_mode)) {
            done = dir + name;
            continue;
        }
        if (planted(st, done)) {
            problems.add(dir + name, "a symlink of uid " + std::to_string(st.st_uid) +
                                         " in the sticky world-writable directory " +
                                         escaped(done.empty() ? "." : done) +
                                         ", owned by neither you nor the directory's owner: not followed");
            return std::nullopt;
        }
        char target[PATH_MAX];
        ssize_t n = readlink((dir + name).c_str(), target, sizeof target);
        if (n <= 0 || size_t(n) == sizeof target) {
            done = dir + name;  // unreadable: the kernel says why when it is opened
            continue;
        }
        todo = std::string(target, size_t(n)) + todo;  // todo is empty or starts with a slash
        if (target[0] == '/') done = "/";
        ++hops;
    }
    problems.add(path, "cannot write: " + std::string(std::strerror(ELOOP)));
    return std::nullopt;
}

// One output on its way to disk.
struct Pending {
    const Output* output = nullptr;
    bool direct = false;  // a device or FIFO, written in place
    std::string final_path, temp;
};

// Makes the complete new file beside a regular target, with the target's
// mode or, for a new file, the usual one.
bool stage(Pending& p, Problems& problems)
{
    p.temp = p.final_path + ".XXXXXX";
    int fd = mkstemp(p.temp.data());
    if (fd < 0) {
        problems.add(p.output->path, "cannot create a file beside it: " + reason());
        p.temp.clear();
        return false;
    }
    struct stat old;
    mode_t mask = umask(0);
    umask(mask);
    mode_t mode = stat(p.final_path.c_str(), &old) == 0 ? (old.st_mode & 07777) : (0666 & ~mask);
    bool ok = write_all(fd, p.output->bytes) && fchmod(fd, mode) == 0;
    int saved = errno;
    if (::close(fd) != 0 && ok) ok = false, saved = errno;
    if (!ok) problems.add(p.output->path, std::string("cannot write: ") + std::strerror(saved));
    return ok;
}

bool write_direct(const Pending& p, Problems& problems)
{
    int fd = ::open(p.output->path.c_str(), O_WRONLY | O_TRUNC);
    bool ok = fd >= 0 && write_all(fd, p.output->bytes);
    int saved = errno;
    if (fd >= 0 && ::close(fd) != 0 && ok) ok = false, saved = errno;
    if (!ok) problems.add(p.output->path, std::string("cannot write: ") + std::strerror(saved));
    return ok;
}

void remove_temps(std::vector<Pending>& pending)
{
    for (Pending& p : pending)
        if (!p.temp.empty()) ::unlink(p.temp.c_str()), p.temp.clear();
}

}  // namespace

std::vector<uint8_t> read_input(const std::string& path, Problems& problems)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        problems.add(path, "cannot open: " + reason());
        return {};
    }
    std::vector<uint8_t> bytes(MAX_INPUT_BYTES + 1);
    size_t n = std::fread(bytes.data(), 1, bytes.size(), f);
    bool failed = std::ferror(f);
    int saved = errno;
    std::fclose(f);
    bytes.resize(n);
    if (failed) {
        problems.add(path, std::string("cannot read: ") + std::strerror(saved));
    } else if (n > MAX_INPUT_BYTES) {
        problems.add(path, "larger than " + std::to_string(MAX_INPUT_BYTES) +
                               " bytes: no document source or image is that large");
    } else {
        return bytes;
    }
    return {};
}

void write_outputs(const std::vector<Output>& outputs, Problems& problems)
{
    std::vector<Pending> pending;
    for (const Output& out : outputs) {
        Pending p;
        p.output = &out;
        std::optional<std::string> lands = follow_links(out.path, problems);
        if (!lands) break;
        p.final_path = *lands;
        struct stat st;
        if (stat(out.path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            problems.add(out.path, "cannot write: Is a directory");
            break;
        }
        p.direct = stat(out.path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
        pending.push_back(p);
        if (!p.direct && !stage(pending.back(), problems)) break;
    }
    for (const Pending& p : pending)
        if (problems.empty() && p.direct) write_direct(p, problems);
    for (Pending& p : pending) {
        if (!problems.empty() || p.direct) break;
        if (std::rename(p.temp.c_str(), p.final_path.c_str()) != 0)
            problems.add(p.output->path, "cannot write: " + reason());
        else
            p.temp.clear();
    }
    remove_temps(pending);
}

bool looks_like_image(const std::vector<uint8_t>& bytes)
{
    if (bytes.size() < CHECKSUM_FROM) return false;
    size_t words = read_le16(&bytes[HEADER_WORD_COUNT]);
    if (words == 0 || CHECKSUM_FROM + 2 * words != bytes.size()) return false;
    if (verify_checksum(bytes)) return true;
    // A damaged image, unless it begins as a source text does: a source
    // whose length happens to fit its first four bytes is still a source.
    for (const char* start : {"title:", "text:", "status:", "highlight:", "---"}) {
        size_t n = std::strlen(start);
        if (bytes.size() >= n && std::memcmp(bytes.data(), start, n) == 0) return false;
    }
    return true;
}

namespace {

size_t find_nul(const std::vector<uint8_t>& bytes, size_t from)
{
    while (from < bytes.size() && bytes[from] != 0) ++from;
    return from;
}

// Bytes that begin as an image does but stop before the end its word_count
// gives; when the body's NUL is among them, the covered region must end
// right after it, as in a whole image. `needs` gets the image's length.
bool looks_like_cut_image(const std::vector<uint8_t>& bytes, size_t& needs)
{
    if (bytes.size() < CHECKSUM_FROM) return false;
    size_t words = read_le16(&bytes[HEADER_WORD_COUNT]);
    needs = CHECKSUM_FROM + 2 * words;
    if (words == 0 || needs <= bytes.size()) return false;
    size_t title_nul = find_nul(bytes, HEADER_BYTES);
    if (title_nul >= bytes.size()) return true;
    size_t body_nul = find_nul(bytes, title_nul + 1);
    if (body_nul >= bytes.size()) return true;
    return body_nul + 1 + ((body_nul + 1 - CHECKSUM_FROM) % 2) == needs;
}

// Bytes that begin with a whole image, its checksum passing, and go on past
// the end its word_count gives; `extra` gets how many bytes follow it.
bool looks_like_image_followed(const std::vector<uint8_t>& bytes, size_t& extra)
{
    if (bytes.size() < CHECKSUM_FROM) return false;
    size_t words = read_le16(&bytes[HEADER_WORD_COUNT]);
    size_t length = CHECKSUM_FROM + 2 * words;
    if (words == 0 || length >= bytes.size()) return false;
    extra = bytes.size() - length;
    return verify_checksum(bytes);
}

bool begins_with_mz(const std::vector<uint8_t>& bytes) { return bytes.size() >= 2 && bytes[0] == 'M' && bytes[1] == 'Z'; }

std::vector<uint8_t> load_image(const std::vector<uint8_t>& bytes, const std::string& path, Problems& problems)
{
    size_t before = problems.lines.size();
    check_image(bytes, path, problems);
    if (!verify_checksum(bytes)) {
        char s[96];
        std::snprintf(s, sizeof s, "the checksum fails (stored 0x%04X, the covered words sum to 0x%04X): the image is damaged",
                      unsigned(read_le16(&bytes[HEADER_CHECKSUM])), unsigned(image_sum(bytes).value_or(0)));
        problems.add(path, s);
    }
    return problems.lines.size() == before ? bytes : std::vector<uint8_t>{};
}

}  // namespace

std::vector<uint8_t> load_document_bytes(const std::vector<uint8_t>& bytes, const std::string& path,
                                         Problems& problems)
{
    // A source is text: a NUL byte is never part of one.
    bool text = find_nul(bytes, 0) == bytes.size();
    size_t needs = 0, extra = 0;
    bool program = is_exe(bytes);
    if (!program && looks_like_image(bytes)) return load_image(bytes, path, problems);
    if (program || (!text && begins_with_mz(bytes))) {
        size_t before = problems.lines.size();
        std::vector<uint8_t> image = extract_image(bytes, path, problems);
        return problems.lines.size() == before ? load_image(image, path, problems) : image;
    }
    if (text) return build_from_source(std::string(bytes.begin(), bytes.end()), path, problems);
    if (looks_like_cut_image(bytes, needs))
        problems.add(path, "a document image cut short: it has " + std::to_string(bytes.size()) +
                               " bytes, its header needs " + std::to_string(needs));
    else if (looks_like_image_followed(bytes, extra))
        problems.add(path, "a document image followed by " + std::to_string(extra) +
                               (extra == 1 ? " more byte" : " more bytes"));
    else
        problems.add(path, "neither a document source (it holds NUL bytes, so it is not text) nor a document image");
    return {};
}

std::vector<uint8_t> load_document(const std::string& path, Problems& problems)
{
    std::vector<uint8_t> bytes = read_input(path, problems);
    return problems.empty() ? load_document_bytes(bytes, path, problems) : bytes;
}

}  // namespace selfdoc
