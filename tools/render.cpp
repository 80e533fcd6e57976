/*
 * Turns a --keys text into key presses, runs the viewer on the virtual PC with them, and draws the
 * screen it is left on as a PNG through libansilove. parse_keys matches each blank-separated word
 * against a table of key names, ignoring case, or takes it as one typed character.
 * screen_after_keys hands the image and keys to vpc::run and returns its screen whatever the
 * outcome, adding a problem when the viewer has exited. screen_png works on a copy of the cells
 * with every attribute's bit 7 cleared and renders it 80 columns wide.
 */
#include "tools/render.h"

#include <ansilove.h>
#include <sys/mman.h>

#include <cctype>
#include <sstream>

#include "charset/cp437.h"
#include "document/image_format.h"
#include "platform/key_codes.h"

namespace selfdoc {

namespace {

// Pairs a --keys name with the key the virtual PC is fed.
struct NamedKey {
    const char* name;
    vpc::Key key;
};

// The S- names keep the plain arrow's code and add SHIFT_LEFT as the key's second value.
const NamedKey NAMED_KEYS[] = {
    {"PgDn", {KEY_CODE_PAGE_DOWN}},
    {"PgUp", {KEY_CODE_PAGE_UP}},
    {"Up", {KEY_CODE_UP}},
    {"Down", {KEY_CODE_DOWN}},
    {"Home", {KEY_CODE_HOME}},
    {"End", {KEY_CODE_END}},
    {"Left", {KEY_CODE_LEFT}},
    {"Right", {KEY_CODE_RIGHT}},
    {"Insert", {KEY_CODE_INSERT}},
    {"Delete", {KEY_CODE_DELETE}},
    {"Backspace", {KEY_CODE_BACKSPACE}},
    {"Esc", {KEY_CODE_ESC}},
    {"Enter", {KEY_CODE_ENTER}},
    {"Space", {KEY_CODE_SPACE}},
    {"S-Up", {KEY_CODE_UP, SHIFT_LEFT}},
    {"S-Down", {KEY_CODE_DOWN, SHIFT_LEFT}},
};

bool same_name(const std::string& a, const char* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    // Besides ignoring ASCII case, both strings must end together, so "Pg" does not match "PgDn"
    // and "PgDnX" does not either.
    return i == a.size() && !b[i];
}

// A single typed character: the BIOS reports such keys with their character,
// which is all the viewer compares; -1 when `word` is not one character.
int typed_byte(const std::string& word)
{
    char32_t c;
    // utf8_decode gives the bytes it used, 0 when they are malformed; a word such as "ab" uses
    // fewer bytes than its size and is refused.
    size_t n = utf8_decode(word.data(), word.size(), &c);
    if (n == 0 || n != word.size()) return -1;
    // ASCII stays as it is; any other character becomes its CP437 byte, or a negative result when
    // it has none.
    return c < 0x80 ? static_cast<int>(c) : unicode_to_cp437(c);
}

}  // namespace

std::vector<vpc::Key> parse_keys(const std::string& text, Problems& problems)
{
    std::vector<vpc::Key> keys;
    std::istringstream words(text);
    std::string word;
    // `number` counts words from 1 for the message.
    for (int number = 1; words >> word; ++number) {
        const NamedKey* named = nullptr;
        for (const NamedKey& k : NAMED_KEYS)
            if (same_name(word, k.name)) named = &k;
        if (named) {
            keys.push_back(named->key);
            continue;
        }
        int byte = typed_byte(word);
        // Refuses both -1, for no single character or no CP437 form, and byte 0.
        if (byte <= 0) {
            std::string names;
            // The list of names is built from the table, so the message stays in step with it.
            for (const NamedKey& k : NAMED_KEYS) names += std::string(names.empty() ? "" : " ") + k.name;
            problems.add("--keys", "key " + std::to_string(number) + " '" + escaped(word) +
                                       "' is neither a key name (" + names + ") nor one character");
            // The first bad word ends parsing with no keys at all, so a caller never works from a
            // partial list.
            return {};
        }
        // A typed key is stored with its character code alone.
        keys.push_back(vpc::Key{static_cast<uint16_t>(byte)});
    }
    return keys;
}

vpc::Cells screen_after_keys(const std::vector<uint8_t>& image, const std::vector<vpc::Key>& keys,
                             const std::string& file, Problems& problems)
{
    vpc::Outcome out = vpc::run(image, keys);
    // A nonzero exit status means the viewer stopped; keys_read tells how far it got, as in "at
    // key 3 of 5".
    if (out.exit_status)
        problems.add(file, "--keys: the viewer ends at key " + std::to_string(out.keys_read) + " of " +
                               std::to_string(keys.size()) + ", leaving no page to draw");
    // The screen is returned even then; the caller uses it only while the problem list is empty.
    return out.screen();
}

std::vector<uint8_t> screen_png(const vpc::Cells& cells, Problems& problems)
{
    // libansilove takes background bit 3 as a bright background only with
    // iCE colours; without them it still shows background 8 (blink on black)
    // as dark grey. So bit 7 is cleared here and the attribute taken as it is.
    vpc::Cells shown = cells;
    // Cells alternate character and attribute bytes, so the odd indexes are the attributes.
    for (size_t i = 1; i < shown.size(); i += 2) shown[i] &= 0x7F;

    ansilove_ctx ctx;
    ansilove_options options;
    if (ansilove_init(&ctx, &options) != 0) {
        problems.add("selfdoc", "cannot start libansilove");
        return {};
    }
    ctx.buffer = shown.data();
    ctx.length = shown.size();
    options.font = ANSILOVE_FONT_CP437;
    options.bits = 8;
    options.columns = SCREEN_COLS;
    options.icecolors = true;
    // On success the PNG bytes are left in ctx.png and copied out before cleanup.
    int status = ansilove_binary(&ctx, &options);
    std::vector<uint8_t> png;
    if (status == 0) png.assign(ctx.png.buffer, ctx.png.buffer + ctx.png.length);
    // The error text is taken before ansilove_clean releases the context.
    std::string why = status == 0 ? "" : ansilove_error(&ctx);
    ctx.buffer = static_cast<uint8_t*>(MAP_FAILED);  // the cells are ours, not a mapped file
    ansilove_clean(&ctx);
    // On failure the empty vector comes back together with the problem.
    if (status != 0) problems.add("selfdoc", "cannot draw the screen: " + why);
    return png;
}

}  // namespace selfdoc
