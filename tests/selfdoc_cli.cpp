#include "tests/selfdoc_cli.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

std::vector<uint8_t> read_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) ADD_FAILURE() << "cannot open " << path;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::string read_text(const std::string& path)
{
    std::vector<uint8_t> bytes = read_bytes(path);
    return std::string(bytes.begin(), bytes.end());
}

void SelfdocCli::SetUp()
{
    char name[] = "/tmp/selfdoc-test-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir = name;
}

void SelfdocCli::TearDown() { std::system(("rm -rf '" + dir + "'").c_str()); }

CliResult SelfdocCli::selfdoc(const std::string& args)
{
    std::string command = "cd '" + dir + "' && '" SELFDOC_PATH "' " + args + " >out.txt 2>err.txt";
    int raw = std::system(command.c_str());
    CliResult result{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_text(dir + "/out.txt"), read_text(dir + "/err.txt")};
    std::remove((dir + "/out.txt").c_str());
    std::remove((dir + "/err.txt").c_str());
    return result;
}

bool SelfdocCli::exists(const std::string& name) const { return std::ifstream(dir + "/" + name).good(); }
