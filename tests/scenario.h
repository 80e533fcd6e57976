// Shared pieces of the scenario tables: keys, fixture documents and the
// checks every table uses.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "document/image_format.h"
#include "platform/key_codes.h"
#include "tests/machine.h"
#include "tests/machines.h"
#include "tools/image.h"

namespace machine {

// gtest prints a machine parameter by its name, not its address.
inline void PrintTo(Machine* m, std::ostream* os) { *os << m->name(); }

}  // namespace machine

namespace scenario {

using machine::Key;
using machine::Outcome;

// A typed character with no scan code: the viewer matches such keys by
// character alone.
inline Key ch(char c, uint8_t shift = 0) { return Key{static_cast<uint8_t>(c), shift}; }
// Keys by their codes (platform/key_codes.h), each with the same shift flags.
std::vector<Key> keys(std::initializer_list<uint16_t> codes, uint8_t shift = 0);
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

// A test name from a row's description: its words joined by '_', each word's
// letters and digits kept and other runs made one '_', and a word of symbols
// only spelt as their hex codes ("a TAB, then {" gives "a_TAB_then_7B").
std::string test_name(const std::string& what);

// One row of a case table on one machine, with a page of `page_rows`
// rows. Every table's Case has a `what`, which names the row's test and is
// what gtest prints for it.
template <class Case>
struct Row {
    machine::Machine* machine;
    Case c;
    int page_rows = PAGE_ROWS;
};

template <class Case>
void PrintTo(const Row<Case>& row, std::ostream* os)
{
    *os << row.machine->name() << ", " << row.page_rows << "-row page: " << row.c.what;
}

// Every row of `cases` (a vector or an array) on every machine, machine by
// machine.
template <class Case, class Cases>
std::vector<Row<Case>> on_every_machine(const Cases& cases)
{
    std::vector<Row<Case>> rows;
    for (machine::Machine* m : machine::all_machines())
        for (const Case& c : cases) rows.push_back(Row<Case>{m, c});
    return rows;
}

// A page height besides the PC's for the tables that run at any height: a
// screen of 10 rows.
constexpr int OTHER_PAGE_ROWS = 9;

// Every row of the table that `cases_of(page_rows)` gives, on every machine
// with the PC's page, and with a page of OTHER_PAGE_ROWS on the machines
// that take one.
template <class Case, class CasesOf>
std::vector<Row<Case>> on_every_machine_and_height(CasesOf cases_of)
{
    std::vector<Row<Case>> rows;
    for (machine::Machine* m : machine::all_machines())
        for (int page_rows : {int(PAGE_ROWS), OTHER_PAGE_ROWS}) {
            if (page_rows != PAGE_ROWS && !m->takes_page_rows()) continue;
            for (const Case& c : cases_of(page_rows)) rows.push_back(Row<Case>{m, c, page_rows});
        }
    return rows;
}

// Parameterises a test over every machine and every row of a case table.
template <class Case>
class MachineTable : public testing::TestWithParam<Row<Case>> {
protected:
    machine::Machine& machine() const { return *this->GetParam().machine; }
    const Case& row() const { return this->GetParam().c; }
    int page_rows() const { return this->GetParam().page_rows; }
    // Runs on the row's machine with the row's page height.
    Outcome run(const std::vector<uint8_t>& image, const std::vector<Key>& keys,
                machine::RunOptions options = {})
    {
        options.page_rows = static_cast<uint8_t>(page_rows());
        return machine().run(image, keys, options);
    }
};

template <class Case>
std::string table_row_name(const testing::TestParamInfo<Row<Case>>& info)
{
    std::string height = info.param.page_rows == PAGE_ROWS ? "" : std::to_string(info.param.page_rows) + "Rows_";
    return std::string(info.param.machine->name()) + "_" + height + test_name(info.param.c.what);
}

}  // namespace scenario

#define RUN_ON_EVERY_MACHINE(suite)                                                       \
    INSTANTIATE_TEST_SUITE_P(Machines, suite, testing::ValuesIn(machine::all_machines()), \
                             scenario::machine_name)

#define RUN_TABLE_ON_EVERY_MACHINE(suite, Case, cases)                                              \
    INSTANTIATE_TEST_SUITE_P(Machines, suite, testing::ValuesIn(scenario::on_every_machine<Case>(cases)), \
                             scenario::table_row_name<Case>)

#define RUN_TABLE_ON_EVERY_MACHINE_AND_HEIGHT(suite, Case, cases_of)                                         \
    INSTANTIATE_TEST_SUITE_P(Machines, suite,                                                               \
                             testing::ValuesIn(scenario::on_every_machine_and_height<Case>(cases_of)),     \
                             scenario::table_row_name<Case>)
