// Shared pieces of the scenario tables: keys, fixture documents and the
// checks every table uses.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "platform/key_codes.h"
#include "tests/machine.h"
#include "tests/machines.h"
#include "tools/image.h"

namespace scenario {

using machine::Key;
using machine::Outcome;

// A typed character with no scan code: the viewer matches such keys by
// character alone.
inline Key ch(char c, uint8_t shift = 0) { return Key{static_cast<uint8_t>(c), shift}; }
// Every character of `text`, each with the same shift flags.
std::vector<Key> typed(const std::string& text, uint8_t shift = 0);
std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b);

constexpr uint8_t TEXT = 0x1F, STATUS = 0x70, HIGHLIGHT = 0x4E;

inline std::vector<uint8_t> doc(const std::string& title, const std::string& body,
                                uint8_t text = TEXT, uint8_t status = STATUS, uint8_t highlight = HIGHLIGHT)
{
    return selfdoc::build_image(text, status, highlight, title, body);
}

// The built image of a shipped document: "intro" or "notes".
std::vector<uint8_t> shipped_image(const std::string& name);

// "Line 00\nLine 01\n..." with `lfs` LFs; the last line has no LF when
// `final_lf` is false.
std::string numbered_body(int lfs, bool final_lf = true);

// The text of a row without trailing blanks.
std::string trimmed_row(const Outcome& out, int row);

// The screen and cursor are exactly what the user had before the start.
void expect_user_screen_back(const Outcome& out);

// Parameterises a test over every machine.
class OnEveryMachine : public testing::TestWithParam<machine::Machine*> {
protected:
    Outcome run(const std::vector<uint8_t>& image, const std::vector<Key>& keys,
                const machine::RunOptions& options = {})
    {
        return GetParam()->run(image, keys, options);
    }
};

std::string machine_name(const testing::TestParamInfo<machine::Machine*>& info);

// Parameterises a test over every machine and every row of a case table.
template <class Case>
class MachineTable : public testing::TestWithParam<std::tuple<machine::Machine*, Case>> {
protected:
    machine::Machine& machine() const { return *std::get<0>(this->GetParam()); }
    const Case& row() const { return std::get<1>(this->GetParam()); }
    Outcome run(const std::vector<uint8_t>& image, const std::vector<Key>& keys,
                const machine::RunOptions& options = {})
    {
        return machine().run(image, keys, options);
    }
};

template <class Case>
std::string table_row_name(const testing::TestParamInfo<std::tuple<machine::Machine*, Case>>& info)
{
    return std::string(std::get<0>(info.param)->name()) + "_" + std::to_string(info.index);
}

}  // namespace scenario

#define RUN_ON_EVERY_MACHINE(suite)                                                       \
    INSTANTIATE_TEST_SUITE_P(Machines, suite, testing::ValuesIn(machine::all_machines()), \
                             scenario::machine_name)

#define RUN_TABLE_ON_EVERY_MACHINE(suite, Case, cases)                                          \
    INSTANTIATE_TEST_SUITE_P(Machines, suite,                                                   \
                             testing::Combine(testing::ValuesIn(machine::all_machines()),       \
                                              testing::ValuesIn(cases)),                        \
                             scenario::table_row_name<Case>)
