/*
 * Builds the inputs and checks that the scenario tables share: key lists from codes or text,
 * joined with '+', and document images built in place or read from the shipped files. It also
 * reads rows back from an Outcome, compares the restored screen with the user's, and turns a row's
 * description into a gtest name.
 */
#include "tests/scenario.h"

#include "tests/selfdoc_cli.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <sstream>

namespace scenario {

std::vector<Key> keys(std::initializer_list<uint16_t> codes, uint8_t shift)
{
    std::vector<Key> out;
    for (uint16_t c : codes) out.push_back(Key{c, shift});
    return out;
}

std::vector<Key> typed(const std::string& text, uint8_t shift)
{
    std::vector<Key> keys;
    for (char c : text) keys.push_back(ch(c, shift));
    return keys;
}

std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<uint8_t> shipped_image(const std::string& name)
{
    // DOCUMENTS_DIR is a string literal, so it joins the "/" literal before the std::string is
    // added; a missing file fails the test through read_bytes.
    return read_bytes(DOCUMENTS_DIR "/" + name + ".img");
}

std::string numbered_body(int lfs, bool final_lf)
{
    std::string body;
    char line[16];
    for (int i = 0; i <= lfs; ++i) {
        if (i == lfs && final_lf) break;
        std::snprintf(line, sizeof line, "Line %02d", i);
        body += line;
        if (i < lfs) body += '\n';
    }
    return body;
}

std::string trimmed_row(const Outcome& out, int row)
{
    std::string text = out.row_text(row);
    // A row of blanks only gives npos, which wraps to 0 under +1, so the whole row is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

void expect_user_screen_back(const Outcome& out)
{
    EXPECT_TRUE(out.screen() == machine::user_screen()) << "the user's cells were not restored";
    EXPECT_EQ(out.cursor_position, machine::USER_CURSOR_POSITION);
    EXPECT_EQ(out.cursor_shape, machine::USER_CURSOR_SHAPE);
    EXPECT_EQ(out.vector_offset, machine::USER_VECTOR_OFFSET);
    EXPECT_EQ(out.vector_segment, machine::USER_VECTOR_SEGMENT);
}

std::string machine_name(const testing::TestParamInfo<machine::Machine*>& info) { return info.param->name(); }

std::string test_name(const std::string& what)
{
    std::string name;
    std::istringstream words(what);
    std::string word;
    while (words >> word) {
        std::string part;
        // The uint8_t cast keeps negative chars in the range isalnum accepts.
        bool symbols_only = std::none_of(word.begin(), word.end(), [](char c) { return std::isalnum(uint8_t(c)); });
        for (char c : word) {
            if (symbols_only) {
                char hex[3];
                std::snprintf(hex, sizeof hex, "%02X", uint8_t(c));
                part += hex;
            } else if (std::isalnum(uint8_t(c))) {
                part += c;
            } else if (!part.empty() && part.back() != '_') {
                part += '_';
            }
        }
        while (!part.empty() && part.back() == '_') part.pop_back();
        // A word can end up empty only if it had no letters or digits; such a word is spelt in hex
        // instead, so the name never has a doubled '_'.
        if (part.empty()) continue;
        if (!name.empty()) name += '_';
        name += part;
    }
    return name;
}

}  // namespace scenario
