// selfdoc: the authoring tool. Each subcommand is one routine listed in
// COMMANDS; exit status 0 done, 1 refused (bad document, unwritable file),
// 2 usage error.
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "platform/dos/viewer_binary.h"
#include "platform/term/terminal.h"
#include "tools/exe.h"
#include "tools/files.h"
#include "tools/html.h"
#include "tools/render.h"
#include "tools/import.h"
#include "tools/source.h"

namespace {

using Args = std::vector<std::string>;

// Returned after refuse() has printed the problems; success is a plain 0 returned by each command.
constexpr int EXIT_REFUSED = 1;
constexpr int EXIT_USAGE = 2;

// Prints one usage message with a pointer to --help on stderr and gives 2, so each caller can
// return its result directly.
int usage_error(const std::string& what)
{
    std::fprintf(stderr, "selfdoc: %s\nTry 'selfdoc --help'.\n", what.c_str());
    return EXIT_USAGE;
}

// About a screenful: the first problems show what is wrong, the rest only
// how much.
constexpr size_t PROBLEMS_SHOWN = 20;

void tell(const selfdoc::Problems& problems)
{
    // Stops at PROBLEMS_SHOWN lines: with 25 problems, 20 are printed, then "... and 5 more".
    for (size_t i = 0; i < problems.lines.size() && i < PROBLEMS_SHOWN; ++i)
        std::fprintf(stderr, "%s\n", problems.lines[i].c_str());
    if (problems.lines.size() > PROBLEMS_SHOWN)
        std::fprintf(stderr, "... and %zu more\n", problems.lines.size() - PROBLEMS_SHOWN);
}

// Prints the list through tell() and gives exit status 1; every caller reaches it only when the
// list holds at least one line.
int refuse(const selfdoc::Problems& problems)
{
    tell(problems);
    return EXIT_REFUSED;
}

// ---------------------------------------------------------------- options

// One option that takes a value; it may be given once.
struct Option {
    // The option as typed, matched exactly, such as "-o".
    const char* name;
    // Where its value goes; the caller passes it unset, so an engaged optional here means the
    // option was already given.
    std::optional<std::string>* value;
};

// Reads a command's options and its one input file. Returns the usage error,
// or nothing when the command line is well formed.
std::optional<std::string> read_args(const std::string& command, const Args& args,
                                     std::initializer_list<Option> options, std::string& input)
{
    // Options and the input may come in any order; a value is the argument right after its option,
    // even when that argument starts with '-'.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const Option* option = nullptr;
        for (const Option& o : options)
            if (a == o.name) option = &o;
        if (option) {
            if (i + 1 == args.size()) return a + " needs a value";
            if (*option->value) return command + ": " + a + " is given twice";
            *option->value = args[++i];
        } else if (a.size() > 1 && a[0] == '-') {
            // The size test lets a lone "-" through as the input name instead of an unknown
            // option.
            return command + ": unknown option '" + escaped(a) + "'";
        } else if (input.empty()) {
            // The first non-option argument is the input; any further one is refused below.
            input = a;
        } else {
            return command + " takes one input file";
        }
    }
    // Well formed does not mean complete: `input` may still be empty, which each command checks
    // itself.
    return std::nullopt;
}

// ---------------------------------------------------------------- build

int cmd_build(const Args& args)
{
    std::string input;
    std::optional<std::string> output, exe;  // the image, the DOS program
    // Both -o and --exe are optional to read_args, but at least one is required just below.
    if (auto error = read_args("build", args, {{"-o", &output}, {"--exe", &exe}}, input)) return usage_error(*error);
    if (input.empty()) return usage_error("build needs a source file");
    if (!output && !exe)
        return usage_error("build needs an output file: -o IMAGE or --exe PROGRAM.EXE");

    selfdoc::Problems problems;
    std::vector<uint8_t> image = selfdoc::load_document(input, problems);
    if (!problems.empty()) return refuse(problems);
    // Both outputs are made before anything is written: a document too
    // large for the program leaves no image behind either.
    std::vector<selfdoc::Output> outputs;
    if (output) outputs.push_back({*output, image});
    if (exe) outputs.push_back({*exe, selfdoc::build_exe(selfdoc::dos_viewer_binary(), image, input, problems)});
    if (problems.empty()) selfdoc::write_outputs(outputs, problems);
    // Either build_exe or write_outputs may have added problems by now.
    return problems.empty() ? 0 : refuse(problems);
}

// ---------------------------------------------------------------- dump

int cmd_dump(const Args& args)
{
    std::string input;
    // With no options listed, any argument starting with '-' other than "-" is an unknown option.
    if (auto error = read_args("dump", args, {}, input)) return usage_error(*error);
    if (input.empty()) return usage_error("dump takes one document file");
    selfdoc::Problems problems;
    std::vector<uint8_t> image = selfdoc::load_document(input, problems);
    if (!problems.empty()) return refuse(problems);
    // The source text goes to stdout as raw bytes, with no newline added.
    std::string text = selfdoc::dump_source(image);
    std::fwrite(text.data(), 1, text.size(), stdout);
    // Only the flush result is checked; a failure there turns into exit status 1.
    if (std::fflush(stdout) != 0) problems.add("selfdoc", "cannot write the source to standard output");
    return problems.empty() ? 0 : refuse(problems);
}

// ---------------------------------------------------------------- view

// Shows the document in this terminal as the viewer programs do; once the
// document has passed its checks the viewer ends the process.
int cmd_view(const Args& args)
{
    std::string input;
    if (auto error = read_args("view", args, {}, input)) return usage_error(*error);
    if (input.empty()) return usage_error("view takes one document file");
    selfdoc::Problems problems;
    std::vector<uint8_t> image = selfdoc::load_document(input, problems);
    if (!problems.empty()) return refuse(problems);
    // The statuses 3 and 4 listed in the help for view are not returned here, so they come from
    // this call.
    run_terminal_viewer(image);
}

// ---------------------------------------------------------------- render

// Draws the page the viewer shows after the keys as a PNG.
int cmd_render(const Args& args)
{
    std::string input;
    std::optional<std::string> output, keys_text;
    if (auto error = read_args("render", args, {{"-o", &output}, {"--keys", &keys_text}}, input))
        return usage_error(*error);
    if (input.empty()) return usage_error("render needs a document file");
    if (!output) return usage_error("render needs an output file: -o PAGE.png");
    selfdoc::Problems problems;
    // Keys are parsed before the document is loaded, so a bad --keys text is a usage error (status
    // 2) showing only its first problem; without --keys the empty text gives no keys and the first
    // page is drawn.
    std::vector<vpc::Key> keys = selfdoc::parse_keys(keys_text.value_or(""), problems);
    if (!problems.empty()) return usage_error(problems.lines[0]);

    std::vector<uint8_t> image = selfdoc::load_document(input, problems);
    if (!problems.empty()) return refuse(problems);
    // Refused when the viewer quits before the last key, since no page is left to draw.
    vpc::Cells cells = selfdoc::screen_after_keys(image, keys, input, problems);
    if (!problems.empty()) return refuse(problems);
    std::vector<uint8_t> png = selfdoc::screen_png(cells, problems);
    if (problems.empty()) selfdoc::write_outputs({{*output, png}}, problems);
    return problems.empty() ? 0 : refuse(problems);
}

// ---------------------------------------------------------------- html

// Writes the whole document as one self-contained web page.
int cmd_html(const Args& args)
{
    std::string input;
    std::optional<std::string> output;
    if (auto error = read_args("html", args, {{"-o", &output}}, input)) return usage_error(*error);
    if (input.empty()) return usage_error("html needs a document file");
    if (!output) return usage_error("html needs an output file: -o PAGE.html");

    selfdoc::Problems problems;
    std::vector<uint8_t> image = selfdoc::load_document(input, problems);
    if (!problems.empty()) return refuse(problems);
    selfdoc::DocumentCells cells = selfdoc::document_cells(image, input, problems);
    if (!problems.empty()) return refuse(problems);
    // document_html takes no problem list; only writing the page can still refuse.
    std::string page = selfdoc::document_html(cells);
    selfdoc::write_outputs({{*output, std::vector<uint8_t>(page.begin(), page.end())}}, problems);
    return problems.empty() ? 0 : refuse(problems);
}

// ---------------------------------------------------------------- import

int cmd_import(const Args& args)
{
    std::string input;
    std::optional<std::string> output, title, from;
    if (auto error = read_args("import", args, {{"-o", &output}, {"--title", &title}, {"--from", &from}}, input))
        return usage_error(*error);
    if (input.empty()) return usage_error("import needs a file: a plain text or ANSI art");
    if (!output) return usage_error("import needs an output file: -o SOURCE.sdoc");
    // `from` is compared as an optional: when --from is absent the check passes and the kind is
    // guessed later.
    if (from && from != "text" && from != "ansi")
        return usage_error("--from takes text or ansi, not '" + escaped(*from) + "'");

    selfdoc::Problems problems;
    std::vector<uint8_t> bytes = selfdoc::read_input(input, problems);
    if (!problems.empty()) return refuse(problems);
    // Both names are compared by device and inode, so the same file reached through another name
    // or link is caught too; when either stat fails, for instance because the output does not
    // exist yet, the import goes on.
    struct stat in_stat, out_stat;
    if (stat(input.c_str(), &in_stat) == 0 && stat(output->c_str(), &out_stat) == 0 &&
        in_stat.st_dev == out_stat.st_dev && in_stat.st_ino == out_stat.st_ino) {
        problems.add(*output, "is the file being imported; write the source to another file");
        return refuse(problems);
    }
    // An explicit --from wins; otherwise import_kind chooses from the bytes.
    selfdoc::ImportKind kind = from == "text"   ? selfdoc::ImportKind::text
                               : from == "ansi" ? selfdoc::ImportKind::ansi
                                                : selfdoc::import_kind(bytes);
    selfdoc::Problems warnings;
    // Anything not judged ANSI is imported as plain text.
    std::string source = kind == selfdoc::ImportKind::ansi
                             ? selfdoc::import_ansi(bytes, input, title, problems, warnings)
                             : selfdoc::import_text(bytes, input, title, problems, warnings);
    // Warnings are printed only for an import that succeeds, capped by tell() like problems, and
    // never change the exit status.
    if (problems.empty()) tell(warnings);
    if (problems.empty()) selfdoc::write_outputs({{*output, std::vector<uint8_t>(source.begin(), source.end())}}, problems);
    return problems.empty() ? 0 : refuse(problems);
}

// ---------------------------------------------------------------- table

struct Command {
    // The first argument that selects the command.
    const char* name;
    // The usage line print_help shows after "selfdoc ".
    const char* usage;
    const char* summary;
    // Gets the arguments after the command name and returns the exit status.
    int (*run)(const Args& args);
};

// The order here is the order of both lists in print_help; main picks the entry whose name matches
// exactly.
const Command COMMANDS[] = {
    {"build", "build SOURCE [-o IMAGE] [--exe PROGRAM.EXE]",
     "build a document image and/or the DOS program from a source (or a checked image)", cmd_build},
    {"dump", "dump FILE", "print a document (image or source) as source text", cmd_dump},
    {"import", "import FILE -o SOURCE.sdoc [--title TEXT] [--from text|ansi]",
     "make a document source from a plain text file or ANSI art", cmd_import},
    {"view", "view FILE", "show a document (source, image or EXE) in this terminal", cmd_view},
    {"render", "render FILE [--keys \"KEYS\"] -o PAGE.png",
     "draw the page the viewer shows after the keys (PgDn, S-Up, s t h e Enter...) as a PNG", cmd_render},
    {"html", "html FILE -o PAGE.html", "write the whole document as one self-contained web page", cmd_html},
};

int print_help()
{
    std::printf("selfdoc: builds and inspects self-displaying DOS documents.\n\nUsage:\n");
    for (const Command& c : COMMANDS) std::printf("  selfdoc %s\n", c.usage);
    std::printf("  selfdoc --help\n\n");
    // %-7s pads each name to seven columns so the summaries line up; the longest names, import and
    // render, keep one blank.
    for (const Command& c : COMMANDS) std::printf("  %-7s%s\n", c.name, c.summary);
    std::printf("\nExit status: 0 done, 1 the document or a file was refused, 2 usage error;\n"
                "view also: 3 not a terminal, 4 terminal smaller than 80x25.\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // argv[0] is dropped, so args[0] is the command.
    Args args(argv + 1, argv + argc);
    if (args.empty()) return usage_error("no command given");
    // Help is recognised only as the first argument; "selfdoc build --help" is an unknown option
    // of build instead.
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") return print_help();
    for (const Command& c : COMMANDS)
        if (args[0] == c.name) return c.run(Args(args.begin() + 1, args.end()));
    // Neither help nor a listed command: status 2.
    return usage_error("unknown command '" + escaped(args[0]) + "'");
}
