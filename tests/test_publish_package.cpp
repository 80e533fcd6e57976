// The Debian package: cpack builds it from this build, dpkg -x unpacks it
// into a scratch root, and what it installed runs and reads as it should.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>

#include "tests/selfdoc_cli.h"

namespace {

class Package : public SelfdocCli {
protected:
    CliResult sh(const std::string& command)
    {
        int raw = std::system(("(" + command + ") >'" + dir + "/run.out' 2>'" + dir + "/run.err'").c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_text(dir + "/run.out"), read_text(dir + "/run.err")};
    }

    // Builds the package with cpack; the path of the one .deb it wrote, or "".
    std::string build_deb()
    {
        CliResult cpack = sh("cd '" BUILD_DIR "' && '" CPACK "' -G DEB -B '" + dir + "/out'");
        EXPECT_EQ(cpack.status, 0) << cpack.out << cpack.err;
        return deb_in(dir + "/out");
    }

    // The one .deb file cpack wrote into `folder`, or "".
    std::string deb_in(const std::string& folder)
    {
        std::string found;
        if (DIR* d = opendir(folder.c_str())) {
            while (dirent* e = readdir(d)) {
                std::string name = e->d_name;
                if (name.size() > 4 && name.substr(name.size() - 4) == ".deb") found = folder + "/" + name;
            }
            closedir(d);
        }
        return found;
    }
};

TEST_F(Package, InstallsTheProgramsTheDosProgramsAndTheManualPages)
{
    std::string deb = build_deb();
    ASSERT_FALSE(deb.empty());

    CliResult depends = sh("dpkg-deb -f '" + deb + "' Depends");
    ASSERT_EQ(depends.status, 0) << depends.err;
    for (const char* library : {"libansilove1", "libvterm0", "libncursesw6"})
        EXPECT_NE(depends.out.find(library), std::string::npos) << depends.out;

    std::string root = dir + "/root";
    CliResult unpack = sh("dpkg -x '" + deb + "' '" + root + "'");
    ASSERT_EQ(unpack.status, 0) << unpack.err;

    for (const char* program : {"selfdoc", "intro_viewer", "notes_viewer"}) {
        struct stat st {};
        std::string path = root + "/usr/bin/" + program;
        EXPECT_TRUE(stat(path.c_str(), &st) == 0 && (st.st_mode & S_IXUSR)) << path;
    }
    for (const char* program : {"INTRO.EXE", "NOTES.EXE"})
        EXPECT_EQ(read_bytes(root + "/usr/share/selfdoc/" + program), read_bytes(std::string(BUILD_DIR "/dos/") + program))
            << program;

    CliResult help = sh("'" + root + "/usr/bin/selfdoc' --help");
    EXPECT_EQ(help.status, 0) << help.err;
    for (const char* command : {"selfdoc build", "selfdoc render", "selfdoc html"})
        EXPECT_NE(help.out.find(command), std::string::npos) << help.out;
    CliResult version = sh("'" + root + "/usr/bin/notes_viewer' --version");
    EXPECT_EQ(version.out, "notes_viewer " PROJECT_VERSION "\n");

    struct Page {
        const char* path;
        const char* name_line;                // what the NAME section says
        std::vector<std::string> sections;    // headings the page must have
    } pages[] = {
        {"man1/selfdoc.1.gz", "selfdoc - build, inspect and publish", {"COMMANDS", "EXIT STATUS", "EXAMPLES"}},
        {"man5/selfdoc.5.gz", "selfdoc - source format", {"DESCRIPTION", "EXAMPLES"}},
        {"man1/intro_viewer.1.gz", "intro_viewer, notes_viewer - read", {"KEYS", "EXIT STATUS"}},
        {"man1/notes_viewer.1.gz", "intro_viewer, notes_viewer - read", {"KEYS", "EXIT STATUS"}},
    };
    for (const Page& page : pages) {
        SCOPED_TRACE(page.path);
        // Unformattable markup shows up as a warning on standard error; wide
        // lines keep the NAME line in one piece.
        CliResult man = sh("LC_ALL=C.UTF-8 MANWIDTH=200 man --warnings -l '" + root + "/usr/share/man/" + page.path + "'");
        EXPECT_EQ(man.status, 0);
        EXPECT_EQ(man.err, "");
        EXPECT_NE(man.out.find(page.name_line), std::string::npos) << man.out.substr(0, 400);
        for (const std::string& section : page.sections)
            EXPECT_NE(man.out.find("\n" + section + "\n"), std::string::npos) << section;
    }
}

// Debian's own checks of a package (copyright file, changelog, control
// fields, manual pages, the binaries' hardening): any error or warning
// fails. Root is allowed, as these tests often run as root.
TEST_F(Package, PassesLintianWithoutErrorsOrWarnings)
{
    std::string deb = build_deb();
    ASSERT_FALSE(deb.empty());

    CliResult lintian = sh("lintian --allow-root --fail-on error,warning '" + deb + "'");
    std::string report = lintian.out + lintian.err;
    EXPECT_EQ(lintian.status, 0) << report;
    for (const char* level : {"E: ", "W: "})
        EXPECT_EQ(("\n" + report).find(std::string("\n") + level), std::string::npos) << report;
}

}  // namespace
