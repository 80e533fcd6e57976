#include "tools/files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tools/exe.h"
#include "tools/image.h"

namespace selfdoc {

bool read_file(const std::string& path, std::vector<uint8_t>& bytes, std::string& error)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = path + ": cannot open: " + std::strerror(errno);
        return false;
    }
    bytes.clear();
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    bool failed = std::ferror(f);
    int saved = errno;
    std::fclose(f);
    if (failed) {
        error = path + ": cannot read: " + std::strerror(saved);
        return false;
    }
    return true;
}

std::string write_file_atomic(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::string temp = path + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) return path + ": cannot create a file beside it: " + std::strerror(errno);
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        done += size_t(n);
    }
    int saved = errno;
    bool ok = done == bytes.size();
    // mkstemp makes the file 0600; give it the usual mode for a new file.
    mode_t mask = umask(0);
    umask(mask);
    if (ok && fchmod(fd, 0666 & ~mask) != 0) ok = false, saved = errno;
    if (::close(fd) != 0 && ok) ok = false, saved = errno;
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) ok = false, saved = errno;
    if (!ok) {
        ::unlink(temp.c_str());
        return path + ": cannot write: " + std::strerror(saved);
    }
    return "";
}

bool looks_like_image(const std::vector<uint8_t>& bytes)
{
    if (bytes.size() < 4) return false;
    size_t words = read_le16(&bytes[HEADER_WORD_COUNT]);
    if (words == 0 || 4 + 2 * words != bytes.size()) return false;
    if (verify_checksum(bytes)) return true;
    // A damaged image, unless it begins as a source text does: a source
    // whose length happens to fit its first four bytes is still a source.
    for (const char* start : {"title:", "text:", "status:", "highlight:", "---"}) {
        size_t n = std::strlen(start);
        if (bytes.size() >= n && std::memcmp(bytes.data(), start, n) == 0) return false;
    }
    return true;
}

LoadResult load_document_bytes(const std::vector<uint8_t>& bytes, const std::string& path)
{
    LoadResult result;
    if (is_exe(bytes)) {
        try {
            return load_document_bytes(extract_image(bytes), path);
        } catch (const std::exception& e) {
            result.errors.push_back(path + ": " + e.what());
            return result;
        }
    }
    if (!looks_like_image(bytes))
        return build_from_source(std::string(bytes.begin(), bytes.end()), path);
    for (const std::string& problem : check_image(bytes)) result.errors.push_back(path + ": " + problem);
    if (!verify_checksum(bytes)) {
        char s[96];
        std::snprintf(s, sizeof s, ": the checksum fails (stored 0x%04X, the covered words sum to 0x%04X): the image is damaged",
                      unsigned(read_le16(&bytes[HEADER_CHECKSUM])), unsigned(image_sum(bytes)));
        result.errors.push_back(path + s);
    }
    if (result.errors.empty()) result.image = bytes;
    return result;
}

LoadResult load_document(const std::string& path)
{
    LoadResult result;
    std::vector<uint8_t> bytes;
    std::string error;
    if (!read_file(path, bytes, error)) {
        result.errors.push_back(error);
        return result;
    }
    return load_document_bytes(bytes, path);
}

}  // namespace selfdoc
