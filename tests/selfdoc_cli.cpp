/*
 * Builds a DOS program from an image, or takes the image back out of one, and turns every reported
 * problem into a test failure. It also reads files whole. SelfdocCli gives each test a fresh
 * directory under /tmp in SetUp and deletes it in TearDown. run executes a shell command in that
 * directory, collects its exit status and both output streams from temporary files, then deletes
 * those files.
 */
#include "tests/selfdoc_cli.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tools/exe.h"

std::vector<uint8_t> program_for(const std::vector<uint8_t>& viewer, const std::vector<uint8_t>& image)
{
    selfdoc::Problems problems;
    std::vector<uint8_t> exe = selfdoc::build_exe(viewer, image, "image", problems);
    // Problems are non-fatal failures, so the test goes on with whatever exe came back.
    for (const std::string& line : problems.lines) ADD_FAILURE() << line;
    return exe;
}

std::vector<uint8_t> image_in_program(const std::vector<uint8_t>& exe)
{
    selfdoc::Problems problems;
    std::vector<uint8_t> image = selfdoc::extract_image(exe, "program", problems);
    for (const std::string& line : problems.lines) ADD_FAILURE() << line;
    return image;
}

std::vector<uint8_t> read_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A stream that failed to open yields no bytes, so the caller gets an empty vector along with
    // the failure.
    if (!in) ADD_FAILURE() << "cannot open " << path;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::string read_text(const std::string& path)
{
    std::vector<uint8_t> bytes = read_bytes(path);
    return std::string(bytes.begin(), bytes.end());
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string s;
    for (const std::string& line : lines) s += line + "\n";
    return s;
}

void SelfdocCli::SetUp()
{
    // mkdtemp rewrites the X's in place, so the template must be a writable array.
    char name[] = "/tmp/selfdoc-test-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir = name;
}

void SelfdocCli::TearDown()
{
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing during TearDown.
    std::filesystem::remove_all(dir, ignored);
}

// Only the tool's path is quoted; args reach the shell as written, so the shell splits and expands
// them.
CliResult SelfdocCli::selfdoc(const std::string& args) { return run("'" SELFDOC_PATH "' " + args); }

CliResult SelfdocCli::run(const std::string& command)
{
    int raw = std::system(("cd '" + dir + "' && " + command + " >out.txt 2>err.txt").c_str());
    // A command that did not exit normally, for example one killed by a signal, reports status -1.
    CliResult result{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_text(dir + "/out.txt"), read_text(dir + "/err.txt")};
    // Removing the capture files leaves the directory with only what the command wrote, so exists
    // sees just those files.
    std::remove((dir + "/out.txt").c_str());
    std::remove((dir + "/err.txt").c_str());
    return result;
}

bool SelfdocCli::exists(const std::string& name) const { return std::ifstream(dir + "/" + name).good(); }
