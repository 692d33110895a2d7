/*
 * Checks that a save replaces a file completely or leaves it as it was, and that no temporary file
 * is left behind. The tests work on real files in a folder of their own and compare contents,
 * permissions and the list of names afterwards. Saves go through the one-call helpers, or through
 * CSafeFile where a test needs to look between Open and Commit. Two tests fork, one to keep a
 * resource limit away from the test process and one to get the id of an ended process.
 */
#include "base/safesave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace morvane {
namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder, named after the process id and the test so that parallel runs
// do not share files.
class SafeSave : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("morvane-save-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A crashed run with the same process id may have left its folder, and old names would
        // upset the checks of Names().
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override
    {
        std::error_code ec;
        // Owner rights are put back first, since a folder without them could not be emptied. The
        // error codes are ignored so that cleaning up does not throw.
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir_, ec);
    }
    std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

    static std::string Slurp(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static void Spit(const std::string& path, const std::string& text)
    {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }
    static IoStatus Save(const std::string& path, const std::string& text)
    {
        // The span only views the text, which must live until the call returns.
        return WriteFileSafely(path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    }
    // The names in the folder, sorted.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        // Lists hidden files too, so a leftover temporary file shows up, but does not go into
        // subfolders. The iterator's order is unspecified, hence the sort before comparing.
        for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir_;
};

TEST_F(SafeSave, ReplacesTheFileKeepingItsPermissions)
{
    const std::string path = PathOf("font.gsd");
    Spit(path, "old");
    ::chmod(path.c_str(), 0640);
    ASSERT_TRUE(Save(path, "new contents").Ok());
    EXPECT_EQ(Slurp(path), "new contents");
    // These three bits are the 0640 set above; a newly created file would get its mode from the
    // umask instead.
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(Names(), std::vector<std::string>{"font.gsd"});

    // An abandoned save leaves the file and no temporary file.
    {
        // There is no Commit in this block, so the destructor has to discard the temporary file.
        // While the file is open the folder holds two names, the document and the temporary file.
        CSafeFile file;
        ASSERT_TRUE(file.Open(path).Ok());
        EXPECT_TRUE(file.Write("partial", 7));
        EXPECT_EQ(Names().size(), 2u);
    }
    EXPECT_EQ(Slurp(path), "new contents");
    EXPECT_EQ(Names(), std::vector<std::string>{"font.gsd"});
}

TEST_F(SafeSave, ThroughASymbolicLinkTheLinkedFileIsUpdated)
{
    fs::create_directories(dir_ / "fonts");
    const std::string real = PathOf("fonts/real.gsd");
    Spit(real, "old");
    const std::string link = PathOf("link.gsd");
    fs::create_symlink("fonts/real.gsd", link);  // relative, as users make them

    CSafeFile file;
    ASSERT_TRUE(file.Open(link).Ok());
    // The link's text is relative to the folder of the link, not to the current directory of the
    // process.
    EXPECT_EQ(file.TargetPath(), (dir_ / "fonts" / "real.gsd").string());
    // The temporary file lies beside the linked file, so the rename stays
    // within one file system.
    EXPECT_EQ(fs::path(file.TempPath()).parent_path(), dir_ / "fonts");
    ASSERT_TRUE(file.Write("new", 3));
    ASSERT_TRUE(file.Commit().Ok());

    // Renaming onto the link's own path would have replaced the link with a regular file and left
    // the real one old.
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    EXPECT_EQ(fs::read_symlink(link), fs::path("fonts/real.gsd"));
    EXPECT_EQ(Slurp(real), "new");
    EXPECT_EQ(Slurp(link), "new");
    EXPECT_EQ(Names(), (std::vector<std::string>{"fonts", "link.gsd"}));
}

TEST_F(SafeSave, AReadOnlyFileIsRefusedAndUntouched)
{
    const std::string path = PathOf("font.gsd");
    Spit(path, "kept");
    ::chmod(path.c_str(), 0444);
    // A rename needs write permission on the folder, not on the file it replaces, so without a
    // check of its own the save would succeed despite mode 0444.
    const IoStatus status = Save(path, "replacement");
    EXPECT_FALSE(status.Ok());
    EXPECT_EQ(status.reason, "the file is read-only");
    EXPECT_EQ(Slurp(path), "kept");
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(Names(), std::vector<std::string>{"font.gsd"});

    EXPECT_FALSE(Save(PathOf("missing/font.gsd"), "x").Ok());
    EXPECT_FALSE(Save(dir_.string(), "x").Ok());  // a folder
}

// Files saved as one: all new, or, when one is refused, all as they were
// and nothing else left in the folder.
TEST_F(SafeSave, AGroupIsSavedWholeOrNotAtAll)
{
    const std::string a = PathOf("font.afm"), b = PathOf("font.inf"), c = PathOf("font.pfm");
    Spit(a, "old a");
    Spit(b, "old b");
    const std::string newA = "new a", newB = "new b", newC = "new c";
    auto bytes = [](const std::string& text) {
        return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    };
    // The third file does not exist yet, so the group mixes two replacements with one creation.
    ASSERT_TRUE(WriteFilesSafely(std::vector<SafeSaveFile>{{a, bytes(newA)}, {b, bytes(newB)}, {c, bytes(newC)}}).Ok());
    EXPECT_EQ(Slurp(a) + Slurp(b) + Slurp(c), "new anew bnew c");

    ::chmod(c.c_str(), 0444);
    // The contents are rotated, so a file written by mistake would differ from before. The
    // read-only file comes last, when the first two have already been accepted.
    const IoStatus refused =
        WriteFilesSafely(std::vector<SafeSaveFile>{{a, bytes(newB)}, {b, bytes(newC)}, {c, bytes(newA)}});
    EXPECT_FALSE(refused.Ok());
    // The status names the file that was refused, not the first of the group.
    EXPECT_EQ(refused.where, c);
    EXPECT_EQ(Slurp(a) + Slurp(b) + Slurp(c), "new anew bnew c");
    EXPECT_EQ(Names(), (std::vector<std::string>{"font.afm", "font.inf", "font.pfm"}));
}

TEST_F(SafeSave, AFileSizeLimitIsAnOrdinaryWriteError)
{
    const std::string path = PathOf("font.gsd");
    Spit(path, "the old document");
    // In a child, so the limit stays there. Without the signal turned into
    // an error the child would be killed by SIGXFSZ.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        // 4096 is far below the 100000 bytes written, so the write fails part way. Lowering the
        // soft limit is enough, and needs no privilege.
        limit.rlim_cur = 4096;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const IoStatus status = Save(path, std::string(100000, 'x'));
        // find() == 0 means the reason starts with these words. The child reports through its exit
        // code, because a failed expectation there would not reach the parent, and _exit skips the
        // exit handlers and output buffers copied from it.
        const bool asExpected = !status.Ok() && status.reason.find("cannot write") == 0;
        ::_exit(asExpected ? 0 : 1);
    }
    int wstatus = 0;
    ASSERT_EQ(::waitpid(child, &wstatus, 0), child);
    // The exit code has a meaning only after a normal exit, so death by a signal is ruled out
    // first.
    ASSERT_TRUE(WIFEXITED(wstatus)) << "killed by signal " << (WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0);
    EXPECT_EQ(WEXITSTATUS(wstatus), 0) << "the save did not fail with a write error";
    EXPECT_EQ(Slurp(path), "the old document");
    EXPECT_EQ(Names(), std::vector<std::string>{"font.gsd"});
}

TEST_F(SafeSave, StaleTemporaryFilesOfDeadProcessesAreRemoved)
{
    const std::string path = PathOf("font.gsd");
    Spit(path, "old");
    // The process id of a process that has ended.
    const pid_t dead = ::fork();
    ASSERT_GE(dead, 0);
    if (dead == 0) ::_exit(0);
    // Until it is waited for, an ended child remains as a zombie and its process id still counts
    // as existing.
    ASSERT_EQ(::waitpid(dead, nullptr, 0), dead);
    // A temporary name is a dot, the document's name, the marker, the process id, a dash and a
    // suffix. The three files below vary the document and the process id.
    const std::string prefix = std::string(".font.gsd") + kSafeSaveMarker;
    const std::string stale = prefix + std::to_string(dead) + "-Ab12Cd";
    const std::string live = prefix + "1-Ef34Gh";  // process 1 always runs
    // The process is dead here too, but the file belongs to another document, so saving font.gsd
    // must leave it.
    const std::string other = std::string(".other.gsd") + kSafeSaveMarker + std::to_string(dead) + "-Ij56Kl";
    for (const std::string& name : {stale, live, other}) Spit(PathOf(name), std::string(5000, 'z'));

    ASSERT_TRUE(Save(path, "new").Ok());
    EXPECT_EQ(Slurp(path), "new");
    // Only the dead process's file of this document goes.
    EXPECT_EQ(Names(), (std::vector<std::string>{live, other, "font.gsd"}));
}

TEST_F(SafeSave, LongNamesAndReadingBack)
{
    // The name has 254 characters, one below the usual limit of 255 on Linux, so a temporary name
    // cannot be all of it plus marker and process id.
    const std::string name = std::string(250, 'n') + ".gsd";
    const std::string path = PathOf(name);
    ASSERT_TRUE(Save(path, "long").Ok());
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(path, bytes).Ok());
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "long");
    EXPECT_FALSE(ReadWholeFile(PathOf("missing"), bytes).Ok());
    // The vector held "long" from the read before, so a failed read has to clear it.
    EXPECT_TRUE(bytes.empty());
}

TEST_F(SafeSave, OnlyRegularFilesAreRead)
{
    // A folder or a named pipe with a font's name is refused at once with a
    // reason: reading a folder's size gives nonsense, and opening a pipe
    // would wait for a writer forever.
    fs::create_directory(dir_ / "x.gsd");
    ASSERT_EQ(::mkfifo(PathOf("x.pfb").c_str(), 0600), 0);
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {PathOf("x.gsd"), "it is a folder, not a file"},
        {PathOf("x.pfb"), "it is a named pipe, not a file"},
        {"/dev/zero", "it is a device, not a file"},
    };
    for (const auto& c : cases) {
        // Filled beforehand, so that an empty vector afterwards shows it was cleared.
        std::vector<uint8_t> bytes{1, 2, 3};
        const IoStatus s = ReadWholeFile(c.path, bytes);
        EXPECT_FALSE(s.Ok()) << c.path;
        EXPECT_EQ(s.reason, c.reason) << c.path;
        EXPECT_TRUE(bytes.empty()) << c.path;
    }
    // A link to a regular file is read.
    Spit(PathOf("real.afm"), "StartFontMetrics");
    fs::create_symlink("real.afm", dir_ / "link.afm");
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(PathOf("link.afm"), bytes).Ok());
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "StartFontMetrics");
}

TEST_F(SafeSave, KeepsTheOwnerAndDropsSetIdBits)
{
    const std::string path = PathOf("font.pfb");
    Spit(path, "old");
    // Giving a file to another user takes root, so other users run the test with their own ids.
    const bool root = ::geteuid() == 0;
    // Root saving a file of another user: the file stays theirs.
    const uid_t owner = root ? 12345 : ::geteuid();
    const gid_t group = root ? 23456 : ::getegid();
    if (root) {
        ASSERT_EQ(::chown(path.c_str(), owner, group), 0);
    }
    // Done after the chown, which can itself clear the set-id bits and would leave nothing to
    // test.
    ASSERT_EQ(::chmod(path.c_str(), 06755), 0);
    ASSERT_TRUE(Save(path, "new").Ok());
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, owner);
    EXPECT_EQ(st.st_gid, group);
    // The mask 07777 includes the set-id bits: 06755 must come back as 0755, not merely with the
    // same rwx bits.
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    EXPECT_EQ(Slurp(path), "new");
}

TEST_F(SafeSave, ALinkInALoopIsRefused)
{
    // a leads to b and b back to a, so following them never reaches a file to write.
    fs::create_symlink("b.gsd", dir_ / "a.gsd");
    fs::create_symlink("a.gsd", dir_ / "b.gsd");
    const IoStatus s = Save(PathOf("a.gsd"), "new");
    EXPECT_FALSE(s.Ok());
    EXPECT_EQ(s.reason, "it is a symbolic link in a loop");
    // symlink_status looks at the link itself; following it would fail on the loop.
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir_ / "a.gsd")));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir_ / "b.gsd")));
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.gsd", "b.gsd"}));
}

}  // namespace
}  // namespace morvane
