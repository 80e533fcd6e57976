// Running the selfdoc command in a test's own directory, and reading files
// back; shared by the tool's and the DOS program's tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// The DOS program for a document image, and the image inside a program, for
// input a test knows to be sound: any problem fails the test.
std::vector<uint8_t> program_for(const std::vector<uint8_t>& viewer, const std::vector<uint8_t>& image);
std::vector<uint8_t> image_in_program(const std::vector<uint8_t>& exe);

// The bytes of a file; a missing file fails the test.
std::vector<uint8_t> read_bytes(const std::string& path);
std::string read_text(const std::string& path);

// Problem lines as one text, each ended by LF, for a failure message or a
// search through all of them.
std::string joined(const std::vector<std::string>& lines);

struct CliResult {
    int status;
    std::string out, err;
};

// Each test gets an empty directory of its own, removed afterwards.
class SelfdocCli : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs selfdoc in the test's directory with the given arguments.
    CliResult selfdoc(const std::string& args);
    // Runs a shell command there, its standard output and error caught.
    CliResult run(const std::string& command);
    bool exists(const std::string& name) const;

    std::string dir;
};
