// The output set through its own interface, and the helpers around it:
// arguments kept byte for byte, system errors in German, pictures into the
// set.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "argument_bytes.h"
#include "commit_record.h"
#include "output_files.h"
#include "png_output.h"

namespace fs = std::filesystem;
using raumsonde::OutputError;
using raumsonde::OutputFiles;

namespace {

// Any byte string, valid UTF-8 or not, survives the trip through text and back unchanged, so a
// path given on the command line still names the same file when it is opened.
TEST(ArgumentBytes, EveryByteStringComesBackAsItWas) {
    const std::vector<std::string> rows = {
        "lauf.csv",
        "lauf\xff.csv",                // a lone byte that is not UTF-8
        "Flug \xc3\xbc" "ber Jupiter",  // UTF-8 ü
        "\xf0\x9f\x9a\x80",            // U+1F680, four bytes
        "\xc0\xaf",                    // overlong "/": not UTF-8
        "\xed\xa0\x80",                // an encoded surrogate: not UTF-8
        "\xf4\x90\x80\x80",            // beyond U+10FFFF
        "\xe2\x82",                    // cut short
        "\x80\xbf\xfe",
    };
    for (const std::string& bytes : rows) {
        EXPECT_EQ(raumsonde::ArgumentBytes(raumsonde::ArgumentText(bytes)), bytes) << "row " << bytes;
    }
}

TEST(ArgumentBytes, ValidUtf8ReadsAsItsText) {
    EXPECT_EQ(raumsonde::ArgumentText("Flug \xc3\xbc" "ber"), QStringLiteral("Flug über"));
    // A four-byte sequence decodes to its single code point, which fromUcs4 builds with length 1.
    EXPECT_EQ(raumsonde::ArgumentText("\xf0\x9f\x9a\x80"), QString::fromUcs4(U"\U0001F680", 1));
    // A stray byte is not U+FFFD, which would name another file.
    EXPECT_NE(raumsonde::ArgumentText("\xff"), QString(QChar(0xFFFD)));
}

// Each listed errno gets its own German text, with neither the "Systemfehler" fallback nor the
// English word "error". An errno outside the list, such as EHWPOISON, gets "Systemfehler Nr. "
// followed by its number.
TEST(SystemErrorText, GermanForTheErrorsOfWritingAndANumberForTheRest) {
    for (const int error : {ENOSPC, EDQUOT, EIO, EFBIG, EACCES, EPERM, EROFS, ENOENT, ENOTDIR, EISDIR, ENAMETOOLONG,
                            ELOOP, EPIPE, ENXIO, EXDEV, EBUSY, EMFILE, ENOMEM, EINVAL, ESTALE}) {
        const std::string text = raumsonde::SystemErrorText(error);
        EXPECT_FALSE(text.empty()) << error;
        EXPECT_EQ(text.find("Systemfehler"), std::string::npos) << error << ": " << text;
        EXPECT_EQ(text.find("error"), std::string::npos) << error << ": " << text;
    }
    EXPECT_EQ(raumsonde::SystemErrorText(EHWPOISON), "Systemfehler Nr. " + std::to_string(EHWPOISON));
}

// Each test gets a new folder under /tmp, and TearDown removes it with everything left in it, so
// files from one test never show up in another.
class OutputFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the XXXXXX in place, so the pattern must be a writable array.
        char pattern[] = "/tmp/output-files-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    std::string Read(const std::string& name) const {
        std::ifstream in(dir_ / name, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    }
    void Put(const std::string& name, const std::string& text) const {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the next line runs.
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        // Every entry is listed, hidden ones included, so a stray temporary or record file shows
        // up in the comparisons. Sorting is needed because directory_iterator order is
        // unspecified.
        for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path dir_;
};

// Before CommitAll the old file keeps its content and the folder lists nothing new. After
// CommitAll both targets hold the new output.
TEST_F(OutputFilesTest, NothingAppearsBeforeTheCommitAndAllAfterIt) {
    Put("alt.csv", "alt\n");
    OutputFiles files;
    const auto csv = files.Add(Path("alt.csv"), "Ausgabedatei");
    const auto plot = files.Add(Path("neu.png"), "Bilddatei");
    EXPECT_TRUE(files.Write(csv, "neu\n"));
    QImage picture(2, 1, QImage::Format_RGB888);
    picture.fill(Qt::white);
    EXPECT_TRUE(raumsonde::SavePng(picture, files, plot));
    EXPECT_EQ(Read("alt.csv"), "alt\n");
    EXPECT_EQ(Names(), (std::vector<std::string>{"alt.csv"}));
    files.CommitAll();
    EXPECT_EQ(Read("alt.csv"), "neu\n");
    // The first four bytes are the PNG signature.
    EXPECT_EQ(Read("neu.png").substr(0, 4), "\x89PNG");
    EXPECT_EQ(Names(), (std::vector<std::string>{"alt.csv", "neu.png"}));
}

// Both an explicit DiscardAll and destruction without a commit must leave the old content in place
// and create no file.
TEST_F(OutputFilesTest, DiscardingOrDroppingTheSetLeavesTheFolderAsItWas) {
    Put("alt.csv", "alt\n");
    {
        OutputFiles files;
        files.Write(files.Add(Path("alt.csv"), "Ausgabedatei"), "neu\n");
        files.Write(files.Add(Path("neu.csv"), "Ausgabedatei"), "neu\n");
        files.DiscardAll();
    }
    {
        OutputFiles files;  // destroyed without a commit
        files.Write(files.Add(Path("alt.csv"), "Ausgabedatei"), "neu\n");
    }
    EXPECT_EQ(Read("alt.csv"), "alt\n");
    EXPECT_EQ(Names(), (std::vector<std::string>{"alt.csv"}));
}

TEST_F(OutputFilesTest, LargeOutputsArriveWhole) {
    // Beyond the size at which the set writes ahead during a run.
    std::string big;
    // Appends "0,\n", "1,\n", ... until the text reaches 3u << 20 = 3145728 bytes.
    for (int i = 0; big.size() < (3u << 20); ++i) big += std::to_string(i) + ",\n";
    OutputFiles files;
    const auto csv = files.Add(Path("gross.csv"), "Ausgabedatei");
    // Written in 4096-byte pieces; the last substr simply returns the shorter tail.
    for (std::size_t at = 0; at < big.size(); at += 4096) EXPECT_TRUE(files.Write(csv, big.substr(at, 4096)));
    files.CommitAll();
    EXPECT_EQ(Read("gross.csv"), big);
}

// Add throws at once, not at commit. The message gives the label, the quoted path and the cause in
// German. The final check shows that failed Adds leave nothing behind.
TEST_F(OutputFilesTest, BadPathsFailAtOnceWithTheFileAndTheCause) {
    Put("datei", "x");
    struct Row {
        std::string Path, Message;
    };
    const std::vector<Row> rows = {
        {Path("fehlt/x.csv"), "Ausgabedatei '" + Path("fehlt/x.csv") +
                                  "' kann nicht geschrieben werden: Datei oder Ordner nicht gefunden."},
        {Path("datei/x.csv"), "Ausgabedatei '" + Path("datei/x.csv") +
                                  "' kann nicht geschrieben werden: Ein Teil des Pfades ist kein Ordner."},
        {dir_.string(), "Ausgabedatei '" + dir_.string() + "' kann nicht geschrieben werden: Das ist ein Ordner."},
        {"", "Ausgabedatei '' kann nicht geschrieben werden: Datei oder Ordner nicht gefunden."},
    };
    for (const Row& row : rows) {
        // A new set per row, so an earlier Add cannot affect the next row.
        OutputFiles files;
        try {
            files.Add(row.Path, "Ausgabedatei");
            // ADD_FAILURE records the failure without leaving the loop.
            ADD_FAILURE() << "no failure for " << row.Path;
        } catch (const OutputError& e) {
            EXPECT_EQ(std::string(e.what()), row.Message);
        }
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"datei"}));
}

TEST_F(OutputFilesTest, OneFileCannotTakeTwoOutputs) {
    Put("a.csv", "a");
    fs::create_hard_link(dir_ / "a.csv", dir_ / "b.csv");
    fs::create_symlink("a.csv", dir_ / "c.csv");
    // The same path, a "./" spelling, a hard link and a symlink all reach the same file, so each
    // is refused as a second target.
    for (const std::string& second : {Path("a.csv"), Path("./a.csv"), Path("b.csv"), Path("c.csv")}) {
        OutputFiles files;
        files.Add(Path("a.csv"), "Ausgabedatei");
        EXPECT_THROW(files.Add(second, "Bilddatei"), OutputError) << second;
    }
    // A target that does not exist yet cannot be added twice either.
    OutputFiles files;
    files.Add(Path("neu.csv"), "Ausgabedatei");
    EXPECT_THROW(files.Add(Path("neu.csv"), "Bilddatei"), OutputError);
}

TEST_F(OutputFilesTest, AReplacedFileKeepsItsModeAndALinkStaysALink) {
    Put("nurlesen.csv", "alt");
    // owner_read | group_read is mode 0440.
    fs::permissions(dir_ / "nurlesen.csv", fs::perms::owner_read | fs::perms::group_read);
    Put("ziel.csv", "alt");
    fs::create_symlink("ziel.csv", dir_ / "verweis.csv");
    OutputFiles files;
    files.Write(files.Add(Path("nurlesen.csv"), "Ausgabedatei"), "neu");
    files.Write(files.Add(Path("verweis.csv"), "Ausgabedatei"), "neu");
    files.CommitAll();
    struct stat st {};
    ASSERT_EQ(stat(Path("nurlesen.csv").c_str(), &st), 0);
    // The 07777 mask keeps the permission and special bits and drops the file type.
    EXPECT_EQ(st.st_mode & 07777, 0440u);
    EXPECT_EQ(Read("nurlesen.csv"), "neu");
    EXPECT_TRUE(fs::is_symlink(dir_ / "verweis.csv"));
    EXPECT_EQ(Read("ziel.csv"), "neu");
}

// What a later run does about a commit whose process died, in the cases the
// runner's own kill test cannot set up. The record is written by a child that
// ends without removing it, as SIGKILL ends a run.
class InterruptedCommitTest : public OutputFilesTest {
protected:
    // Opens the folder once and keeps the descriptor; O_DIRECTORY makes the open fail unless the
    // path is a folder. A forked child uses the same descriptor.
    int Folder() {
        if (folder_ < 0) folder_ = open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        return folder_;
    }
    void TearDown() override {
        if (folder_ >= 0) close(folder_);
        OutputFilesTest::TearDown();
    }
    ino_t Inode(const std::string& name) const {
        struct stat st {};
        // Gives 0 when stat fails.
        return stat(Path(name).c_str(), &st) == 0 ? st.st_ino : 0;
    }
    // The child writes the record and leaves through _exit, which runs no destructors or atexit
    // handlers, so the record stays on disk and the parent's test state is untouched. The parent
    // requires the child to have exited with 0, which means Write returned 0.
    void RecordAndDie(const std::vector<raumsonde::CommitEntry>& entries) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            raumsonde::CommitRecord record;
            _exit(record.Write(Folder(), entries) == 0 ? 0 : 1);
        }
        int status = -1;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    int folder_ = -1;
};

TEST_F(InterruptedCommitTest, ATargetWrittenSinceStaysAndTheKilledRunsVersionGoes) {
    Put("a.csv", "alt");
    const ino_t old = Inode("a.csv");
    Put("a.csv.raumsonde-AAAAAA", "vom abgebrochenen Lauf");
    Put("b.csv.raumsonde-BBBBBB", "vom abgebrochenen Lauf");
    Put("c.csv.raumsonde-DDDDDD", "vom abgebrochenen Lauf");
    RecordAndDie({{"a.csv", "a.csv.raumsonde-AAAAAA", "a.csv.raumsonde-CCCCCC", Inode("a.csv.raumsonde-AAAAAA"), old},
                  {"b.csv", "b.csv.raumsonde-BBBBBB", "", Inode("b.csv.raumsonde-BBBBBB"), 0},
                  {"c.csv", "c.csv.raumsonde-DDDDDD", "", Inode("c.csv.raumsonde-DDDDDD"), 0}});
    // After the kill another program writes a.csv anew and puts a link at
    // c.csv; b.csv is still missing.
    Put("neu", "danach geschrieben");
    // rename gives a.csv a new inode, unlike the one recorded as `old`.
    fs::rename(dir_ / "neu", dir_ / "a.csv");
    ASSERT_NE(Inode("a.csv"), old);
    fs::create_symlink("a.csv", dir_ / "c.csv");
    // a.csv, written again after the kill, is kept, and the killed run's version is dropped. b.csv
    // was still missing, so it receives that version, and the link at c.csv stays. The final list
    // shows that the record and all three temporary files are gone.
    const auto finished = raumsonde::FinishInterruptedCommits(Folder());
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_TRUE(finished[0].Forward);
    EXPECT_EQ(finished[0].Targets, (std::vector<std::string>{"a.csv", "b.csv", "c.csv"}));
    EXPECT_EQ(Read("a.csv"), "danach geschrieben");
    EXPECT_EQ(Read("b.csv"), "vom abgebrochenen Lauf");
    EXPECT_TRUE(fs::is_symlink(dir_ / "c.csv"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.csv", "b.csv", "c.csv"}));
}

TEST_F(InterruptedCommitTest, ARecordCutShortGoesAndWhatItDoesNotNameStays) {
    Put("a.csv", "alt");
    Put("a.csv.raumsonde-AAAAAA", "neu");
    // The explicit length of 34 keeps the embedded NUL bytes, which the const char* constructor
    // would stop at; the record breaks off inside a file name.
    Put(".raumsonde-commit-ABCDEF", std::string("raumsonde-commit-1\0a.csv\0a.csv.rau", 34));
    // The broken record is removed, while the temporary file it fails to name fully and a.csv are
    // left as they were.
    EXPECT_TRUE(raumsonde::FinishInterruptedCommits(Folder()).empty());
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.csv", "a.csv.raumsonde-AAAAAA"}));
    EXPECT_EQ(Read("a.csv"), "alt");
}

TEST_F(InterruptedCommitTest, TheRecordOfALiveRunIsLeftAlone) {
    Put("a.csv", "alt");
    Put("a.csv.raumsonde-AAAAAA", "neu");
    // This process wrote the record and is still running, so FinishInterruptedCommits must leave
    // the record, the temporary file and the target alone.
    raumsonde::CommitRecord record;  // this process is the live run
    ASSERT_EQ(record.Write(Folder(), {{"a.csv", "a.csv.raumsonde-AAAAAA", "a.csv.raumsonde-CCCCCC",
                                       Inode("a.csv.raumsonde-AAAAAA"), Inode("a.csv")}}),
              0);
    // These are a.csv, its temporary file and the record.
    EXPECT_EQ(Names().size(), 3u);
    EXPECT_TRUE(raumsonde::FinishInterruptedCommits(Folder()).empty());
    EXPECT_EQ(Names().size(), 3u);
    EXPECT_EQ(Read("a.csv"), "alt");
    record.Remove();
    // Remove deletes only the record.
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.csv", "a.csv.raumsonde-AAAAAA"}));
}

}  // namespace
