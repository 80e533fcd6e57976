// The selfdoc command line: refusals with their located messages, exit
// statuses, no output left behind, and build/dump round trips.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include <fstream>

#include "tests/selfdoc_cli.h"
#include "tools/files.h"
#include "tools/image.h"
#include "tools/source.h"

namespace {

// Reads the whole file through read_text, so tests can compare a file's contents with a literal
// string.
std::string slurp(const std::string& path) { return read_text(path); }

void spit(const std::string& path, const std::string& text)
{
    // Binary mode keeps "\r\n", NUL and other raw bytes exactly as given, and the default output
    // mode truncates any existing file first.
    std::ofstream f(path, std::ios::binary);
    f << text;
}

// Adds a listing of the test's directory to SelfdocCli's dir and commands, so a test can check
// that a refused command left no file behind.
class Cli : public SelfdocCli {
protected:
    // The names in the test's directory, or in a directory inside it.
    std::vector<std::string> files(const std::string& under = "")
    {
        std::vector<std::string> names;
        // An empty `under` lists dir itself; otherwise the path is taken relative to dir, as in
        // files("shared").
        DIR* d = opendir((under.empty() ? dir : dir + "/" + under).c_str());
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') names.push_back(e->d_name);
        closedir(d);
        // Sorting by byte value makes results comparable with literal vectors; uppercase sorts
        // first, so "OLD.EXE" comes before "doc.sdoc".
        std::sort(names.begin(), names.end());
        return names;
    }

};

const std::string HEADER = "title: abc\ntext: 1F\nstatus: 70\nhighlight: 70\n---\n";

std::string oversized_body()
{
    // 820 lines of 79 characters and an LF. With the 3-byte title, title and
    // body may hold 65,527 bytes, so the body byte at index 65,524 is the
    // first too many: line 819 of the body (6 + 819 = 825 in the file),
    // column 5.
    std::string body;
    for (int i = 0; i < 820; ++i) body += std::string(79, 'x') + "\n";
    return body;
}

}  // namespace

TEST_F(Cli, RefusalsAreLocatedAndLeaveNoFile)
{
    // Columns count characters, not bytes: "àè{attr 9}" reports column 3 although 'à' and 'è' take
    // two bytes each. The tab cases show each tab counting 8 cells: {x09} plus 73 letters makes 81
    // cells, with the 81st at column 78. Ten tabs fill 80 cells, {attr 9E} adds none and the last
    // tab brings the total to 88, reported at its column, 20.
    struct Case {
        std::string source;
        std::string message;  // the first line on stderr
    } cases[] = {
        {HEADER + "ab€c\n", "doc.sdoc:6:3: '€' (U+20AC) has no CP437 form; write a byte as {xHH}"},
        {HEADER + "\nsmile ☺\n", "doc.sdoc:7:7: '☺' (U+263A) is byte 0x01, which the viewer never shows as this glyph"},
        {HEADER + "☻\n", "doc.sdoc:6:1: '☻' (U+263B) is byte 0x02, which the viewer never shows as this glyph"},
        {HEADER + "a○\n", "doc.sdoc:6:2: '○' (U+25CB) is byte 0x09, which the viewer never shows as this glyph"},
        {HEADER + "ab◙\n", "doc.sdoc:6:3: '◙' (U+25D9) is byte 0x0A, which the viewer never shows as this glyph"},
        {HEADER + "x{attr 0A}\n", "doc.sdoc:6:2: {attr 0A}: a code's parameter can be neither 00 nor 0A"},
        {HEADER + "x{color 00}\n", "doc.sdoc:6:2: {color 00}: a code's parameter can be neither 00 nor 0A"},
        {HEADER + "àè{attr 9}\n", "doc.sdoc:6:3: {attr 9} needs two hex digits, as in {attr 9E}"},
        {HEADER + "{bold}\n", "doc.sdoc:6:1: unknown markup {bold}; use {attr HH}, {color HH}, {xHH} or {{"},
        {HEADER + "a{b\n", "doc.sdoc:6:2: '{' begins markup that is not closed on this line; write {{ for a '{'"},
        {HEADER + "{x00}\n", "doc.sdoc:6:1: {x00}: a NUL would end the text early"},
        {HEADER + "↓{x01}\n", "doc.sdoc:6:2: {x01} is a code byte; write {attr HH} or {color HH}"},
        {HEADER + "{x02}Ab\n", "doc.sdoc:6:1: {x02} is a code byte; write {attr HH} or {color HH}"},
        {HEADER + "{x0a}\n", "doc.sdoc:6:1: {x0a}: an LF ends a line; start a new line instead"},
        {HEADER + "{xZZ}\n", "doc.sdoc:6:1: {xZZ} needs two hex digits, as in {x0D}"},
        {HEADER + std::string(81, 'a') + "\n", "doc.sdoc:6:81: this line takes 81 cells; at most 80 fit on the screen"},
        {HEADER + "{x09}" + std::string(73, 'a') + "\n", "doc.sdoc:6:78: this line takes 81 cells; at most 80 fit on the screen"},
        {HEADER + std::string(10, '\t') + "{attr 9E}\t\n", "doc.sdoc:6:20: this line takes 88 cells; at most 80 fit on the screen"},
        {HEADER + "ok\n\xC3\x28\n", "doc.sdoc:7:1: byte 0xC3 is not valid UTF-8"},
        {HEADER + "ok\x07\n", "doc.sdoc:6:3: the control character U+0007 has no CP437 form; write a byte as {xHH}"},
        {"title: abc\r\ntext: 1F\n", "doc.sdoc:1:11: carriage return (CR): save the file with LF line ends; write {x0D} for a CR byte"},
        {"title: " + std::string(80, '=') + "!\ntext: 1F\nstatus: 70\nhighlight: 70\n---\n",
         "doc.sdoc:1:88: the title takes 81 cells; at most 80 fit on the screen"},
        {"title: a\nb\n", "doc.sdoc:2:1: expected a header field such as 'text: 1F', or the '---' line that ends the header"},
        {"title: a\ntext: 1G\nstatus: 70\nhighlight: 70\n---\n", "doc.sdoc:2:7: 'text' needs an attribute of two hex digits, such as 1F, not '1G'"},
        {"title: a\ntext: 1F\nstatus: 7\nhighlight: 70\n---\n", "doc.sdoc:3:9: 'status' needs an attribute of two hex digits, such as 1F, not '7'"},
        {"title: a\ntext: 1F\nstatus: 70\n---\n", "doc.sdoc:4:1: the header lacks the field 'highlight'"},
        {"title: a\ntext: 1F\nstatus: 70\nhighlight: 70\n", "doc.sdoc:5:1: the header has no '---' line; the body follows that line"},
        {"", "doc.sdoc:1:1: the header has no '---' line; the body follows that line"},
        {"colour: 1F\n---\n", "doc.sdoc:1:1: unknown header field 'colour'; the fields are title, text, status and highlight"},
        {"title: a\ntext: 1F\ntext: 1F\n---\n", "doc.sdoc:3:1: the field 'text' is given twice"},
        {HEADER + oversized_body(), "doc.sdoc:825:5: the image passes 65536 bytes here; a document image holds at most that"},
    };
    // Each case is built twice, once to a new name and once over an existing file, so a refusal
    // must neither create a file nor touch one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        spit(dir + "/doc.sdoc", c.source);
        // Rewritten before every case, so the check after the loop covers this case's two builds
        // alone.
        spit(dir + "/old.img", "previous contents");
        for (const char* out : {"new.img", "old.img"}) {
            CliResult r = selfdoc(std::string("build doc.sdoc -o ") + out);
            EXPECT_EQ(r.status, 1);
            // Only the first line of stderr is compared, and only as far as the expected message
            // goes, so later text on that line or further lines do not matter.
            EXPECT_EQ(r.err.substr(0, r.err.find('\n')).substr(0, c.message.size()), c.message) << r.err;
            EXPECT_EQ(r.out, "");
        }
        // Neither a new file nor a temporary one is left; the old one is intact.
        EXPECT_EQ(files(), (std::vector<std::string>{"doc.sdoc", "old.img"}));
        EXPECT_EQ(slurp(dir + "/old.img"), "previous contents");
    }
}

TEST_F(Cli, AllProblemsOfASourceAreReported)
{
    spit(dir + "/doc.sdoc", HEADER + "a{x0G}\n€\n{attr 9E}ok\n" + std::string(90, '-') + "\n");
    CliResult r = selfdoc("build doc.sdoc -o doc.img");
    EXPECT_EQ(r.status, 1);
    // The whole of stderr is matched, so building must go on past the first problem and report
    // each one in source order, with nothing else in between.
    EXPECT_EQ(r.err,
              "doc.sdoc:6:2: {x0G} needs two hex digits, as in {x0D}\n"
              "doc.sdoc:7:1: '€' (U+20AC) has no CP437 form; write a byte as {xHH}\n"
              "doc.sdoc:9:81: this line takes 90 cells; at most 80 fit on the screen\n");
}

TEST_F(Cli, DumpRefusesDamagedImages)
{
    std::vector<uint8_t> good = selfdoc::build_image(0x1F, 0x70, 0x70, "abc", "\n");
    std::vector<uint8_t> bad_sum = good;
    // Overwrites one byte so that the stored checksum no longer matches the computed sum, as the
    // expected message states.
    bad_sum[7] = 'A';
    // A code byte 0x01 followed by an LF: the source path refuses such a parameter, but
    // build_image writes it, so dump has to catch it in the image.
    std::vector<uint8_t> lf_param = selfdoc::build_image(0x1F, 0x70, 0x70, "abc", "x\x01\n\n");
    struct Case {
        std::vector<uint8_t> image;
        std::string err;
    } cases[] = {
        {bad_sum, "doc.img: the checksum fails (stored 0x3EF1, the covered words sum to 0x1EF1): the image is damaged\n"},
        {lf_param, "doc.img: offset 12: a code in the body has the parameter 0x0A\n"},
        {selfdoc::build_image(0x1F, 0x70, 0x70, "\x01\x02\nT", "\n"), "doc.img: offset 9: LF in the title\n"},
    };
    for (const Case& c : cases) {
        // The same name is used for every case, so each case overwrites the previous image.
        spit(dir + "/doc.img", std::string(c.image.begin(), c.image.end()));
        CliResult dump = selfdoc("dump doc.img");
        EXPECT_EQ(dump.status, 1);
        EXPECT_EQ(dump.err, c.err);
        EXPECT_EQ(dump.out, "");
        // build accepts an image as input and refuses a damaged one the same way.
        CliResult build = selfdoc("build doc.img -o copy.img");
        EXPECT_EQ(build.status, 1);
        EXPECT_EQ(build.err, c.err);
        // copy.img must not exist after the refused build.
        EXPECT_EQ(files(), std::vector<std::string>{"doc.img"});
    }
}

TEST_F(Cli, UsageErrorsExitWithTwo)
{
    // The source is valid, so each failure below comes from argument parsing alone.
    spit(dir + "/doc.sdoc", HEADER);
    const char* cases[] = {
        "", "frob", "build", "build doc.sdoc", "build -o x.img", "build doc.sdoc -o",
        "build doc.sdoc other.sdoc -o x.img", "build doc.sdoc -o x.img --fast", "dump", "dump a b",
        "build doc.sdoc -o a.img -o b.img", "build doc.sdoc --exe A.EXE -o a.img --exe B.EXE",
    };
    // Repeated -o or --exe options are refused rather than the last one winning. A build with
    // neither output is refused too, while later tests accept --exe alone.
    for (const char* args : cases) {
        CliResult r = selfdoc(args);
        EXPECT_EQ(r.status, 2) << args;
        // rfind with a start of 0 is a prefix test: the message must begin with "selfdoc: ".
        EXPECT_EQ(r.err.rfind("selfdoc: ", 0), 0u) << args << ": " << r.err;
    }
    // None of the x.img, a.img or b.img outputs named in the refused cases may appear.
    EXPECT_EQ(files(), std::vector<std::string>{"doc.sdoc"});
    // --help exits with 0 and prints to standard output, unlike the usage errors above.
    CliResult help = selfdoc("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("selfdoc build SOURCE"), std::string::npos);
    EXPECT_NE(help.out.find("-o IMAGE"), std::string::npos);
    EXPECT_NE(help.out.find("selfdoc dump FILE"), std::string::npos);
}

// dump and view read their arguments as the other commands do: a lone "-"
// is a file name, anything longer that starts with '-' an option.
TEST_F(Cli, DumpAndViewTakeOneFileAndNoOption)
{
    // Two valid sources, so the "one input file" cases fail on their count and not on their
    // contents.
    spit(dir + "/a.sdoc", HEADER);
    spit(dir + "/b.sdoc", HEADER);
    // A lone "-" is a file name, not standard input, so "dump -" gets status 1 and the open error.
    // The other cases are usage errors with status 2. With no argument the message asks for "one
    // document file"; with two it says "one input file".
    struct Case {
        const char* args;
        int status;
        std::string err;
    } cases[] = {
        {"dump", 2, "selfdoc: dump takes one document file\nTry 'selfdoc --help'.\n"},
        {"dump a.sdoc b.sdoc", 2, "selfdoc: dump takes one input file\nTry 'selfdoc --help'.\n"},
        {"dump --fast a.sdoc", 2, "selfdoc: dump: unknown option '--fast'\nTry 'selfdoc --help'.\n"},
        {"dump a.sdoc -o x.sdoc", 2, "selfdoc: dump: unknown option '-o'\nTry 'selfdoc --help'.\n"},
        {"dump -", 1, "-: cannot open: No such file or directory\n"},
        {"view", 2, "selfdoc: view takes one document file\nTry 'selfdoc --help'.\n"},
        {"view a.sdoc b.sdoc", 2, "selfdoc: view takes one input file\nTry 'selfdoc --help'.\n"},
        {"view -x a.sdoc", 2, "selfdoc: view: unknown option '-x'\nTry 'selfdoc --help'.\n"},
    };
    for (const Case& c : cases) {
        CliResult r = selfdoc(c.args);
        EXPECT_EQ(r.status, c.status) << c.args;
        EXPECT_EQ(r.err, c.err) << c.args;
        EXPECT_EQ(r.out, "") << c.args;
    }
    // Proves that neither dump nor view wrote anything, not even the x.sdoc named after -o.
    EXPECT_EQ(files(), (std::vector<std::string>{"a.sdoc", "b.sdoc"}));
}

TEST_F(Cli, UnreadableInputAndUnwritableOutput)
{
    spit(dir + "/doc.sdoc", HEADER);
    CliResult missing = selfdoc("build none.sdoc -o x.img");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "none.sdoc: cannot open: No such file or directory\n");
    // Only a prefix is checked; the rest of the message follows the system error.
    CliResult nodir = selfdoc("build doc.sdoc -o no/such/x.img");
    EXPECT_EQ(nodir.status, 1);
    EXPECT_EQ(nodir.err.rfind("no/such/x.img: cannot create", 0), 0u) << nodir.err;
    EXPECT_EQ(files(), std::vector<std::string>{"doc.sdoc"});
    // The temporary file is written but cannot replace a directory: it must
    // not stay behind.
    ASSERT_EQ(mkdir((dir + "/out.img").c_str(), 0755), 0);
    CliResult onto_dir = selfdoc("build doc.sdoc -o out.img");
    EXPECT_EQ(onto_dir.status, 1);
    EXPECT_EQ(onto_dir.err, "out.img: cannot write: Is a directory\n");
    EXPECT_EQ(files(), (std::vector<std::string>{"doc.sdoc", "out.img"}));
}

TEST_F(Cli, BuildDumpBuildIsByteIdentical)
{
    struct Case {
        const char* name;
        std::string source;
    } cases[] = {
        {"worked example", "title: abc\ntext: 1F\nstatus: 70\nhighlight: 70\n---\n\n"},
        {"intro", slurp(DOCUMENT_SOURCES_DIR "/intro.sdoc")},
        {"notes", slurp(DOCUMENT_SOURCES_DIR "/notes.sdoc")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty string means the document source could not be read. Stopping here keeps that
        // from surfacing later as an unrelated failure.
        ASSERT_FALSE(c.source.empty());
        spit(dir + "/a.sdoc", c.source);
        ASSERT_EQ(selfdoc("build a.sdoc -o a.img").status, 0);
        CliResult dump = selfdoc("dump a.img");
        ASSERT_EQ(dump.status, 0) << dump.err;
        // Dump's output becomes a new source, so matching bytes prove that dump writes a source
        // which builds back to the same image.
        spit(dir + "/b.sdoc", dump.out);
        ASSERT_EQ(selfdoc("build b.sdoc -o b.img").status, 0);
        EXPECT_EQ(slurp(dir + "/a.img"), slurp(dir + "/b.img"));
        // Building from the image itself copies it unchanged.
        ASSERT_EQ(selfdoc("build a.img -o c.img").status, 0);
        EXPECT_EQ(slurp(dir + "/a.img"), slurp(dir + "/c.img"));
    }
}

namespace {

// A document loaded from bytes named "x", or the problems that stopped it.
struct Loaded {
    // What load_document_bytes returned; only meaningful when errors is empty.
    std::vector<uint8_t> image;
    // Each problem's message, already prefixed with the name "x".
    std::vector<std::string> errors;
    bool ok() const { return errors.empty(); }
};

Loaded load(const std::vector<uint8_t>& bytes)
{
    selfdoc::Problems problems;
    // "x" is the name shown in messages, which is why the checksum message below starts with "x:
    // ".
    std::vector<uint8_t> image = selfdoc::load_document_bytes(bytes, "x", problems);
    return {image, problems.lines};
}

// Same as the byte overload, for tests that hold the input as text.
Loaded load(const std::string& text) { return load(std::vector<uint8_t>(text.begin(), text.end())); }

}  // namespace

TEST(LoadDocument, TellsSourcesFromImagesByContent)
{
    // Built twice below, once from the image and once from the equal source, with no file name to
    // tell which is which.
    std::vector<uint8_t> image = selfdoc::build_image(0x1F, 0x70, 0x70, "abc", "\n");
    std::string source = "title: abc\ntext: 1F\nstatus: 70\nhighlight: 70\n---\n\n";
    Loaded from_image = load(image);
    Loaded from_source = load(source);
    ASSERT_TRUE(from_image.ok());
    ASSERT_TRUE(from_source.ok());
    EXPECT_EQ(from_image.image, image);
    EXPECT_EQ(from_source.image, image);
    // A damaged image is still taken as an image, so the message is about
    // its checksum rather than about source syntax.
    image[8] ^= 0x20;
    Loaded damaged = load(image);
    // Exactly one problem: the checksum message, and no source syntax errors.
    ASSERT_EQ(damaged.errors.size(), 1u);
    EXPECT_NE(damaged.errors[0].find("x: the checksum fails"), std::string::npos);

    // A source whose length matches the word_count its bytes 2-3 ("tl")
    // would give, 4 + 2 * 0x6C74 = 55,532 bytes, is still read as a source.
    std::string big = source;
    while (big.size() + 80 <= 55532) big += std::string(79, 'x') + "\n";
    // 55,532 − 55,490 − 1 = 41 'y' characters and an LF make the size exact.
    big += std::string(55532 - big.size() - 1, 'y') + "\n";
    ASSERT_EQ(big.size(), 55532u);
    Loaded big_source = load(big);
    ASSERT_TRUE(big_source.ok()) << big_source.errors[0];
    selfdoc::Problems problems;
    // The image must equal what build_from_source makes of the same text, so no image reading took
    // part.
    EXPECT_EQ(big_source.image, selfdoc::build_from_source(big, "x", problems));
}

namespace {

std::vector<uint8_t> from_hex(const std::string& hex)
{
    std::vector<uint8_t> bytes;
    // Reads two digits at a time; a trailing odd digit is ignored by the i + 1 test.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

void spit_bytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // Raw bytes go through spit, which writes in binary mode.
    spit(path, std::string(bytes.begin(), bytes.end()));
}

}  // namespace

// An LF in the title right after a code whose parameter happens to be 0x01
// or 0x02 is still an LF: the viewer would start the body there.
TEST_F(Cli, AnLfInTheTitleAfterACodeParameterIsRefused)
{
    const std::vector<uint8_t> image =
        from_hex("e78b10001f707002010a5400626f6479206c696e65206f6e650a6c696e652074776f0a00");
    // The checksum is valid, so the refusal below can only come from the LF check.
    ASSERT_TRUE(selfdoc::verify_checksum(image));
    spit_bytes(dir + "/doc.img", image);
    // dump, build to an EXE, and view all reach the same check and print the same one line.
    for (const char* args : {"dump doc.img", "build doc.img --exe DOC.EXE", "view doc.img"}) {
        CliResult r = selfdoc(args);
        EXPECT_EQ(r.status, 1) << args;
        EXPECT_EQ(r.err, "doc.img: offset 9: LF in the title\n") << args;
    }
    EXPECT_EQ(files(), std::vector<std::string>{"doc.img"});
}

// Input larger than any document is refused in one line, however it comes;
// the limit still takes the largest source a valid image dumps to.
TEST_F(Cli, InputLargerThanAnyDocumentIsRefusedInOneLine)
{
    // The limit appears in the message, so the expected text is built from the constant.
    const std::string limit = std::to_string(selfdoc::MAX_INPUT_BYTES);
    // /dev/zero never ends, so this passes only if reading stops at the limit instead of going on
    // to end of file.
    CliResult zero = selfdoc("dump /dev/zero");
    EXPECT_EQ(zero.status, 1);
    EXPECT_EQ(zero.err, "/dev/zero: larger than " + limit + " bytes: no document source or image is that large\n");
    // Exactly one byte over the limit.
    spit(dir + "/big.sdoc", HEADER + std::string(selfdoc::MAX_INPUT_BYTES + 1 - HEADER.size(), 'x'));
    CliResult big = selfdoc("build big.sdoc -o big.img");
    EXPECT_EQ(big.status, 1);
    EXPECT_EQ(big.err, "big.sdoc: larger than " + limit + " bytes: no document source or image is that large\n");

    // Every byte a CR, written {x0D}: five characters for each image byte.
    std::string body;
    while (body.size() + 81 <= 65527) body += std::string(80, '\r') + "\n";
    // 808 lines of 80 CRs and an LF take 65,448 bytes, and 79 more CRs fill the body to 65,527.
    // The empty title leaves the body all of its room.
    body += std::string(65527 - body.size(), '\r');
    std::vector<uint8_t> largest = selfdoc::build_image(0x1F, 0x70, 0x70, "", body);
    ASSERT_EQ(largest.size(), 65536u);
    spit_bytes(dir + "/largest.img", largest);
    CliResult dump = selfdoc("dump largest.img");
    ASSERT_EQ(dump.status, 0) << dump.err;
    // 64,719 CRs dumped as five characters each, plus 808 LFs, give at least 324,403 bytes. The
    // build below passes only if MAX_INPUT_BYTES admits a source that large.
    EXPECT_GT(dump.out.size(), 320000u);
    spit(dir + "/largest.sdoc", dump.out);
    CliResult again = selfdoc("build largest.sdoc -o again.img");
    EXPECT_EQ(again.status, 0) << again.err;
    // The rebuilt image must match byte for byte, so every CR survived as {x0D}.
    EXPECT_EQ(read_bytes(dir + "/again.img"), largest);
}

TEST_F(Cli, AtMostAScreenfulOfProblemsThenHowManyMore)
{
    std::string body;
    for (int i = 0; i < 1000; ++i) body += "{bad}\n";
    spit(dir + "/doc.sdoc", HEADER + body);
    CliResult r = selfdoc("build doc.sdoc -o doc.img");
    EXPECT_EQ(r.status, 1);
    std::vector<std::string> lines;
    // Splits stderr at each LF; any text after the last LF would not be counted.
    for (size_t at = 0, nl; (nl = r.err.find('\n', at)) != std::string::npos; at = nl + 1)
        lines.push_back(r.err.substr(at, nl - at));
    ASSERT_EQ(lines.size(), 21u) << r.err;
    EXPECT_EQ(lines[0].rfind("doc.sdoc:6:1: unknown markup {bad}", 0), 0u) << lines[0];
    EXPECT_EQ(lines[19].rfind("doc.sdoc:25:1: unknown markup {bad}", 0), 0u) << lines[19];
    EXPECT_EQ(lines[20], "... and 980 more");
}

TEST_F(Cli, BuildWritesBothOutputsOrNeither)
{
    spit(dir + "/doc.sdoc", HEADER + "\n");
    spit(dir + "/old.img", "previous image");
    spit(dir + "/OLD.EXE", "previous program");
    // One output's directory is missing in each case: the image's, the EXE's, or the EXE's next to
    // a new image name.
    const char* cases[] = {
        "build doc.sdoc -o old.img --exe missing_dir/X.EXE",
        "build doc.sdoc --exe OLD.EXE -o missing_dir/x.img",
        "build doc.sdoc -o new.img --exe missing_dir/X.EXE",
    };
    for (const char* args : cases) {
        CliResult r = selfdoc(args);
        EXPECT_EQ(r.status, 1) << args;
        EXPECT_EQ(r.err.rfind("missing_dir/", 0), 0u) << r.err;
        // Neither output is created, not even new.img, whose own directory exists.
        EXPECT_EQ(files(), (std::vector<std::string>{"OLD.EXE", "doc.sdoc", "old.img"})) << args;
        EXPECT_EQ(slurp(dir + "/old.img"), "previous image");
        EXPECT_EQ(slurp(dir + "/OLD.EXE"), "previous program");
    }
    // With both directories present, both outputs replace the old files.
    EXPECT_EQ(selfdoc("build doc.sdoc -o old.img --exe OLD.EXE").status, 0);
    std::vector<uint8_t> image = selfdoc::build_image(0x1F, 0x70, 0x70, "abc", "\n");
    EXPECT_EQ(read_bytes(dir + "/old.img"), image);
    // "MZ" is the DOS executable signature, so OLD.EXE now holds a program rather than the old
    // text.
    EXPECT_EQ(slurp(dir + "/OLD.EXE").substr(0, 2), "MZ");
}

// Pieces of input quoted in a message never carry a control character to
// the terminal: an escape sequence could clear it or set its title.
TEST_F(Cli, EchoedInputHasItsControlCharactersSpelledOut)
{
    struct Case {
        std::string source;
        std::string message;
    } cases[] = {
        {HEADER + "{\x1B]0;HACKED\x07\x1B[2J}\n",
         "doc.sdoc:6:1: unknown markup {U+001B]0;HACKEDU+0007U+001B[2J}; use {attr HH}, {color HH}, {xHH} or {{"},
        {HEADER + "{attr \x1B[2J}\n", "doc.sdoc:6:1: {attr U+001B[2J} needs two hex digits, as in {attr 9E}"},
        {HEADER + "{x\x1B" "c}\n", "doc.sdoc:6:1: {xU+001Bc} needs two hex digits, as in {x0D}"},
        {"ti\x1B[2Jtle: x\n---\n",
         "doc.sdoc:1:1: unknown header field 'tiU+001B[2Jtle'; the fields are title, text, status and highlight"},
        {"title: a\ntext: \x1B[31m\nstatus: 70\nhighlight: 70\n---\n",
         "doc.sdoc:2:7: 'text' needs an attribute of two hex digits, such as 1F, not 'U+001B[31m'"},
        {"title: a\ntext: \xC2\x9B" "2J\nstatus: 70\nhighlight: 70\n---\n",
         "doc.sdoc:2:7: 'text' needs an attribute of two hex digits, such as 1F, not 'U+009B2J'"},
        {"title: a\nte\xFFxt: 1F\n---\n",
         "doc.sdoc:2:1: unknown header field 'te<FF>xt'; the fields are title, text, status and highlight"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        spit(dir + "/doc.sdoc", c.source);
        CliResult r = selfdoc("build doc.sdoc -o doc.img");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.message);
        // Every byte of stderr must be an LF or at least 0x20. Bytes from 0x80 up pass this check,
        // which is why the C1 control U+009B is also expected spelled out.
        for (char ch : r.err) EXPECT_TRUE(ch == '\n' || uint8_t(ch) >= 0x20) << r.err;
    }
    // A command or option typed with an escape sequence in it.
    for (const char* args : {"\"$(printf 'fr\\033[2Job')\"", "build doc.sdoc \"$(printf -- '-\\033[2J')\""}) {
        CliResult r = selfdoc(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.err.find("U+001B[2J"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\x1B'), std::string::npos) << r.err;
    }
}

namespace {

// Runs a shell command in `dir` with standard input and output on a
// terminal of its own (80x25) and standard error to a file; `out` is what
// reached the terminal.
CliResult on_terminal(const std::string& dir, const std::string& command)
{
    int master, slave;
    // 25 rows by 80 columns.
    winsize size{25, 80, 0, 0};
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
        ADD_FAILURE() << "cannot open a terminal";
        return {-1, "", ""};
    }
    // Standard error goes to err.txt in dir, so only standard input and output are on the
    // terminal.
    std::string shell = "cd '" + dir + "' && " + command + " 2>err.txt";
    pid_t pid = fork();
    if (pid == 0) {
        // A new session has no controlling terminal, so TIOCSCTTY can make the pty slave the
        // child's controlling terminal.
        setsid();
        ioctl(slave, TIOCSCTTY, 0);
        dup2(slave, STDIN_FILENO);
        dup2(slave, STDOUT_FILENO);
        // The child keeps only its copies on descriptors 0 and 1. Leaving the master open here
        // would keep the parent's read below from ever ending.
        close(master);
        close(slave);
        execl("/bin/sh", "sh", "-c", shell.c_str(), static_cast<char*>(nullptr));
        // Reached only if exec fails; _exit skips the parent's exit handlers and buffers that the
        // child inherited.
        _exit(127);
    }
    // The parent must drop its slave descriptor; otherwise reads on the master would wait even
    // after the child exits.
    close(slave);
    std::string out;
    char buf[256];
    // Ends when the last holder of the terminal's other side is gone.
    for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
    close(master);
    int raw = 0;
    waitpid(pid, &raw, 0);
    // A child killed by a signal reports status −1.
    CliResult result{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, out, read_text(dir + "/err.txt")};
    // Removed so that err.txt never appears in a later files() listing.
    std::remove((dir + "/err.txt").c_str());
    return result;
}

// What a terminal could take as a command: a C0 control other than the
// line end, DEL, or a C1 control (U+0080-U+009F in UTF-8, as in CSI U+009B).
std::string controls_in(const std::string& text)
{
    std::string found;
    for (size_t i = 0; i < text.size(); ++i) {
        // next is 0 at the last byte, so a trailing 0xC2 is never flagged.
        uint8_t b = uint8_t(text[i]), next = i + 1 < text.size() ? uint8_t(text[i + 1]) : 0;
        // 0xC2 followed by 0x80–0x9F is the UTF-8 form of U+0080–U+009F. For example, "\xC2\x9B"
        // (CSI) would be reported as <C2@i>.
        if ((b < 0x20 && b != '\n') || b == 0x7F || (b == 0xC2 && next >= 0x80 && next < 0xA0))
            found += "<" + selfdoc::hex_byte(b) + "@" + std::to_string(i) + ">";
    }
    return found;
}

}  // namespace

// File names, output paths, the program's own name and TERM are echoed
// with their control characters spelled out, as quoted input is: a name
// holding an escape sequence never sets the terminal's title or clears it.
TEST_F(Cli, NamesInMessagesHaveTheirControlCharactersSpelledOut)
{
    // ESC ] 0 ; ... BEL sets the title, ESC [ 2 J and CSI 2 J clear the screen.
    const std::string name = "evil\x1B]0;OWNED\x07\x1B[2J\xC2\x9B" "2J\nname";
    // Each control is written as U+ and four hex digits, the LF included, since a file name is
    // quoted on one line.
    const std::string shown = "evilU+001B]0;OWNEDU+0007U+001B[2JU+009B2JU+000Aname";
    // Passing the name through the environment lets the shell quote it as "$HOSTILE" without any
    // escaping of its own.
    ASSERT_EQ(setenv("HOSTILE", name.c_str(), 1), 0);
    spit(dir + "/good.sdoc", HEADER + "\n");
    spit(dir + "/" + name + ".sdoc", HEADER + "{bad}\n");
    // A link named with the hostile name to the selfdoc program, so the program's own name in
    // messages is hostile too.
    ASSERT_EQ(symlink(SELFDOC_PATH, (dir + "/" + name).c_str()), 0);
    const std::string bad_markup = shown + ".sdoc:6:1: unknown markup {bad}; use {attr HH}, {color HH}, {xHH} or {{";
    const std::string no_dir = ": cannot create a file beside it: No such file or directory";
    struct Case {
        bool terminal;  // stdin and stdout on a terminal, or both on files
        std::string command;
        int status;
        // The view cases need a terminal, and the exit status 3 cases come from terminal checks.
        // Without one, "./$HOSTILE view" stops before TERM is looked at.
        std::string err;  // its first line
    } cases[] = {
        {false, "\"$SELFDOC\" build \"$HOSTILE.sdoc\" -o x.img", 1, bad_markup},
        {false, "\"$SELFDOC\" dump \"$HOSTILE.sdoc\"", 1, bad_markup},
        {false, "\"$SELFDOC\" view \"$HOSTILE.sdoc\"", 1, bad_markup},
        {false, "\"$SELFDOC\" render \"$HOSTILE.sdoc\" -o x.png", 1, bad_markup},
        {false, "\"$SELFDOC\" html \"$HOSTILE.sdoc\" -o x.html", 1, bad_markup},
        {false, "\"$SELFDOC\" import \"$HOSTILE.sdoc\" -o x.sdoc", 1,
         shown + ".sdoc: the file's name: the control character U+001B cannot stand in a title; give one with --title"},
        {false, "\"$SELFDOC\" build good.sdoc -o \"$HOSTILE.dir/x.img\"", 1, shown + ".dir/x.img" + no_dir},
        {false, "\"$SELFDOC\" build good.sdoc --exe \"$HOSTILE.dir/X.EXE\"", 1, shown + ".dir/X.EXE" + no_dir},
        {false, "\"$SELFDOC\" import good.sdoc -o \"$HOSTILE.dir/x.sdoc\"", 1, shown + ".dir/x.sdoc" + no_dir},
        {false, "\"$SELFDOC\" html good.sdoc -o \"$HOSTILE.dir/x.html\"", 1, shown + ".dir/x.html" + no_dir},
        {false, "\"$SELFDOC\" render good.sdoc -o \"$HOSTILE.dir/x.png\"", 1, shown + ".dir/x.png" + no_dir},
        {false, "\"$SELFDOC\" build good.sdoc \"-$HOSTILE\"", 2, "selfdoc: build: unknown option '-" + shown + "'"},
        {false, "\"$SELFDOC\" \"$HOSTILE\"", 2, "selfdoc: unknown command '" + shown + "'"},
        {false, "\"./$HOSTILE\" view good.sdoc", 3, shown + ": standard input and standard output must be a terminal"},
        {true, "TERM=\"$HOSTILE\" \"$SELFDOC\" view good.sdoc", 3, "selfdoc: terminal type '" + shown + "' is unknown"},
        {true, "TERM=\"$HOSTILE\" \"./$HOSTILE\" view good.sdoc", 3,
         shown + ": terminal type '" + shown + "' is unknown"},
        {true, "TERM=\"$HOSTILE\" " INTRO_VIEWER, 3, "intro_viewer: terminal type '" + shown + "' is unknown"},
    };
    ASSERT_EQ(setenv("SELFDOC", SELFDOC_PATH, 1), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // on_terminal gives view a real terminal, so the message is about TERM and not about
        // missing terminals.
        CliResult r = c.terminal ? on_terminal(dir, c.command) : run(c.command);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.err);
        // Both streams are checked, since on a terminal anything written to standard output
        // reaches the screen.
        EXPECT_EQ(controls_in(r.err), "") << r.err;
        EXPECT_EQ(controls_in(r.out), "") << r.out;
    }
    unsetenv("HOSTILE");
    unsetenv("SELFDOC");
    // No x.img, x.sdoc or similar was made, and on_terminal's err.txt is gone.
    EXPECT_EQ(files(), (std::vector<std::string>{name, name + ".sdoc", "good.sdoc"}));
}

// -o replaces a regular file atomically; through a symlink it writes the
// link's target, and a device or FIFO is written in place, as cp does.
TEST_F(Cli, OutputFollowsSymlinksAndWritesIntoDevicesAndFifos)
{
    spit(dir + "/doc.sdoc", HEADER + "\n");
    // The reference image that every later output must equal.
    ASSERT_EQ(selfdoc("build doc.sdoc -o plain.img").status, 0);
    const std::string image = slurp(dir + "/plain.img");

    spit(dir + "/target.img", "old");
    ASSERT_EQ(symlink("target.img", (dir + "/link.img").c_str()), 0);
    ASSERT_EQ(mkdir((dir + "/sub").c_str(), 0755), 0);
    // A link's target is resolved from the link's own directory, so this one points at
    // dir/new.img, which does not yet exist.
    ASSERT_EQ(symlink("../new.img", (dir + "/sub/dangling.img").c_str()), 0);
    EXPECT_EQ(selfdoc("build doc.sdoc -o link.img").status, 0);
    EXPECT_EQ(selfdoc("build doc.sdoc -o sub/dangling.img").status, 0);
    struct stat st;
    ASSERT_EQ(lstat((dir + "/link.img").c_str(), &st), 0);
    // Still a link: the output went to target.img instead of replacing link.img with a regular
    // file.
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(slurp(dir + "/target.img"), image);
    ASSERT_EQ(lstat((dir + "/sub/dangling.img").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(slurp(dir + "/new.img"), image);

    const std::string fifo = dir + "/pipe.img";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // A reader must exist before selfdoc opens the FIFO for writing; O_NONBLOCK lets this open
    // return without waiting for a writer.
    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(selfdoc("build doc.sdoc -o pipe.img").status, 0);
    char got[256];
    // A single read suffices because this small image fits in the 256-byte buffer.
    ssize_t n = read(reader, got, sizeof got);
    close(reader);
    EXPECT_EQ(std::string(got, size_t(n > 0 ? n : 0)), image);
    ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
    // Written in place: the FIFO was not replaced by a regular file.
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    CliResult out = selfdoc("build doc.sdoc -o /dev/stdout");
    EXPECT_EQ(out.status, 0) << out.err;
    EXPECT_EQ(out.out, image);
    // Both outputs go to /dev/null; the check below proves it is still a character device and was
    // not replaced.
    EXPECT_EQ(selfdoc("build doc.sdoc -o /dev/null --exe /dev/null").status, 0);
    ASSERT_EQ(stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// A title too large for the image is reported where its first byte too
// many is written, on its own line.
TEST_F(Cli, ATitleThatOverfillsTheImageIsReportedWhereItOverflows)
{
    std::string codes;
    // Each code is 9 source characters, 2 image bytes and no cells: 32,764 × 2 = 65,528, one byte
    // more than the 65,527 allowed.
    for (int i = 0; i < 32764; ++i) codes += "{attr 1F}";  // 65,528 bytes, no cells
    spit(dir + "/doc.sdoc", "text: 1F\nstatus: 70\nhighlight: 70\ntitle: " + codes + "\n---\n");
    CliResult r = selfdoc("build doc.sdoc -o doc.img");
    EXPECT_EQ(r.status, 1);
    // Title and body may hold 65,527 bytes: the last code's parameter is
    // the first byte too many.
    EXPECT_EQ(r.err, "doc.sdoc:4:" + std::to_string(8 + 9 * 32763) +
                         ": the image passes 65536 bytes here; a document image holds at most that\n");
}

// Files that are not what they seem get one line saying what they are.
TEST_F(Cli, SaysWhatAFileIsWhenItIsNoDocument)
{
    std::string body;
    for (int i = 0; i < 10; ++i) body += "line " + std::to_string(i) + "\n";
    spit(dir + "/ok.sdoc", HEADER + body);
    ASSERT_EQ(selfdoc("build ok.sdoc -o ok.img").status, 0);
    std::vector<uint8_t> image = read_bytes(dir + "/ok.img");
    // Enough zeros after the ELF magic to make it hold NUL bytes, followed by CR/LF and other
    // bytes.
    std::string elf = std::string("\x7F" "ELF\x02\x01\x01\x00", 8) + std::string(40, '\0') + "\r\n\x90\x90\r\n";
    // A 64-byte file beginning with "MZ", which selfdoc reports as a DOS program with no image
    // after it.
    std::vector<uint8_t> mz = {'M', 'Z', 64, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 1};
    mz.resize(32, 0);
    for (uint8_t b : {0xB8, 0x00, 0x4C, 0xCD, 0x21}) mz.push_back(b);
    mz.resize(64, 0);
    std::vector<uint8_t> intro = read_bytes(DOCUMENTS_DIR "/intro.img");
    ASSERT_GT(intro.size(), 100u);
    std::string whole(image.begin(), image.end()), damaged = whole;
    // Unlike the exact-length damaged image in LoadDocument, these damaged bytes plus one more are
    // reported as neither source nor image.
    damaged[HEADER_BYTES] ^= 0x20;
    const std::string neither = ": neither a document source (it holds NUL bytes, so it is not text) nor a document image\n";
    struct Case {
        const char* name;
        std::string bytes;
        std::string err;
    } cases[] = {
        {"bom.sdoc", "\xEF\xBB\xBF" + HEADER + body, ""},
        {"cut.img", std::string(image.begin(), image.begin() + 20),
         "cut.img: a document image cut short: it has 20 bytes, its header needs " + std::to_string(image.size()) + "\n"},
        {"intro100.img", std::string(intro.begin(), intro.begin() + 100),
         "intro100.img: a document image cut short: it has 100 bytes, its header needs " +
             std::to_string(intro.size()) + "\n"},
        {"/bin/ls", "", "/bin/ls: neither a document source (it holds NUL bytes, so it is not text) nor a document image\n"},
        {"binary", elf, "binary: neither a document source (it holds NUL bytes, so it is not text) nor a document image\n"},
        {"other.exe", std::string(mz.begin(), mz.end()), "other.exe: a DOS program without a document image: "},
        {"one.img", whole + "x", "one.img: a document image followed by 1 more byte\n"},
        {"two.img", whole + "\r\n", "two.img: a document image followed by 2 more bytes\n"},
        {"intro.img", std::string(intro.begin(), intro.end()) + std::string(65536, '\0'),
         "intro.img: a document image followed by 65536 more bytes\n"},
        {"damaged.img", damaged + "x", "damaged.img" + neither},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Absolute names such as /bin/ls are read in place and never written.
        if (c.name[0] != '/') spit(dir + "/" + c.name, c.bytes);
        CliResult dump = selfdoc(std::string("dump ") + c.name);
        CliResult build = selfdoc(std::string("build ") + c.name + " -o out.img");
        // An empty err marks the one accepted case: a source starting with a UTF-8 byte order mark
        // builds the same image as without one.
        if (c.err.empty()) {
            EXPECT_EQ(dump.status, 0) << dump.err;
            EXPECT_EQ(build.status, 0) << build.err;
            EXPECT_EQ(read_bytes(dir + "/out.img"), image);
            // Removed so that the next case's out.img check sees only that case's build.
            std::remove((dir + "/out.img").c_str());
            continue;
        }
        for (const CliResult& r : {dump, build}) {
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err.substr(0, c.err.size()), c.err);
            // One message line only, however long or odd the input.
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        }
        EXPECT_FALSE(exists("out.img"));
    }
}

// In a sticky world-writable directory (/tmp) a symlink is followed only
// when it belongs to the user or to the directory's owner, as Linux does
// with fs.protected_symlinks on, whatever the machine's setting: anyone may
// plant a link there to a file of the user's. Elsewhere links are followed.
TEST_F(Cli, PlantedSymlinksInStickyDirectoriesAreNotFollowed)
{
    // chown and lchown to other users need root.
    if (geteuid() != 0) GTEST_SKIP() << "making a symlink of another user needs root";
    // Two uids that differ from the runner's and from each other, so the directory and the link
    // can belong to different users.
    const uid_t me = geteuid(), other = 65534, third = 65533;
    spit(dir + "/doc.sdoc", HEADER + "\n");
    ASSERT_EQ(selfdoc("build doc.sdoc -o doc.img").status, 0);
    ASSERT_EQ(mkdir((dir + "/target").c_str(), 0755), 0);
    struct Case {
        mode_t mode;  // of the shared directory
        uid_t dir_owner, link_owner;
        const char* output;   // through link.img to the target file, or through sub to its directory
        // Refused only where the directory is sticky and world-writable (01777) and the link's
        // owner is neither the runner nor the directory's owner. Without the sticky bit (00777) or
        // world write (01775), links are followed. The sub cases check a link used as a directory
        // within the path.
        const char* refused;  // the link named in the refusal, or null when followed
    } cases[] = {
        {01777, me, other, "shared/link.img", "shared/link.img"},
        {01777, other, third, "shared/link.img", "shared/link.img"},
        {01777, me, other, "shared/sub/victim.img", "shared/sub"},
        {01777, other, me, "shared/link.img", nullptr},
        {01777, other, other, "shared/link.img", nullptr},
        {01777, other, other, "shared/sub/victim.img", nullptr},
        {00777, me, other, "shared/link.img", nullptr},
        {01775, me, other, "shared/sub/victim.img", nullptr},
    };
    const std::string shared = dir + "/shared", victim = dir + "/target/victim.img";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.output) + ", mode " + std::to_string(c.mode) + ", directory of uid " +
                     std::to_string(c.dir_owner) + ", link of uid " + std::to_string(c.link_owner));
        // Created private, then given its owner and its mode from the case.
        ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
        ASSERT_EQ(chown(shared.c_str(), c.dir_owner, 0), 0);
        ASSERT_EQ(chmod(shared.c_str(), c.mode), 0);
        // A relative target, resolved from shared, so link.img leads to target/victim.img.
        ASSERT_EQ(symlink("../target/victim.img", (shared + "/link.img").c_str()), 0);
        ASSERT_EQ(symlink("../target", (shared + "/sub").c_str()), 0);
        // lchown changes the link itself; chown would follow it and change the victim.
        for (const char* link : {"/link.img", "/sub"}) ASSERT_EQ(lchown((shared + link).c_str(), c.link_owner, 0), 0);
        for (const char* command : {"build doc.sdoc -o ", "import doc.sdoc -o ", "html doc.img -o ", "render doc.img -o "}) {
            // Reset before each command, so "keys" still being there proves that this command did
            // not write through the link.
            spit(victim, "keys");
            CliResult r = selfdoc(command + std::string(c.output));
            if (c.refused) {
                EXPECT_EQ(r.status, 1) << command;
                // The refusal names the directory by the name "shared" and gives the link's owner.
                EXPECT_EQ(r.err, std::string(c.refused) + ": a symlink of uid " + std::to_string(c.link_owner) +
                                     " in the sticky world-writable directory shared, owned by neither you nor "
                                     "the directory's owner: not followed\n")
                    << command;
                EXPECT_EQ(slurp(victim), "keys") << command;
            } else {
                EXPECT_EQ(r.status, 0) << command << r.err;
                EXPECT_NE(slurp(victim), "keys") << command;
            }
            // The links stay links, and no temporary file is left anywhere.
            EXPECT_EQ(files("shared"), (std::vector<std::string>{"link.img", "sub"})) << command;
            EXPECT_EQ(files("target"), std::vector<std::string>{"victim.img"}) << command;
        }
        EXPECT_EQ(files(), (std::vector<std::string>{"doc.img", "doc.sdoc", "shared", "target"}));
        // Removes the links and the directory, so the next case can create them again with its own
        // owners and mode.
        for (const char* link : {"/link.img", "/sub"}) ASSERT_EQ(unlink((shared + link).c_str()), 0);
        ASSERT_EQ(rmdir(shared.c_str()), 0);
    }
}
