#include "base/safesave.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <new>
#include <memory>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace morvane {

namespace fs = std::filesystem;

namespace {

std::string ErrnoText(int err) { return std::strerror(err); }

// A file-size limit must turn into an ordinary write error (EFBIG), not kill
// the program with its temporary file left behind.
void IgnoreFileSizeSignal()
{
    static const bool done = [] {
        std::signal(SIGXFSZ, SIG_IGN);
        return true;
    }();
    (void)done;
}

// Follows symbolic links to the file that is really written; a dangling
// link gives the path it names.
std::string ResolveTarget(const std::string& path)
{
    fs::path p(path);
    std::error_code ec;
    for (int depth = 0; depth < 40; ++depth) {
        if (!fs::is_symlink(fs::symlink_status(p, ec))) break;
        fs::path next = fs::read_symlink(p, ec);
        if (ec) break;
        p = next.is_absolute() ? next : p.parent_path() / next;
    }
    return p.string();
}

// The part of the target's name that the temporary file's name repeats:
// short enough that the whole name stays within the 255 bytes a folder
// entry may have.
std::string TempStem(const std::string& name) { return name.substr(0, 160); }

// Removes temporary files of this name left by processes that no longer run.
void RemoveStaleTemporaries(const fs::path& folder, const std::string& stem)
{
    std::error_code ec;
    const std::string prefix = "." + stem + kSafeSaveMarker;
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const char* pidText = name.c_str() + prefix.size();
        char* after = nullptr;
        const long pid = std::strtol(pidText, &after, 10);
        if (after == pidText || *after != '-' || pid <= 0) continue;
        if (pid == static_cast<long>(getpid())) continue;
        if (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM) continue;
        std::error_code rmError;
        fs::remove(it->path(), rmError);
    }
}

}  // namespace

CSafeFile::~CSafeFile() { Abort(); }

IoStatus CSafeFile::Open(const std::string& path)
{
    Abort();
    IgnoreFileSizeSignal();
    status_ = IoStatus::Success();
    if (path.empty()) return status_ = IoStatus::Failure(IoOutcome::Missing, "no file name given");
    target_ = ResolveTarget(path);
    const fs::path target(target_);
    const fs::path folder = target.parent_path();
    const std::string stem = TempStem(target.filename().string());

    struct stat st {};
    const bool exists = stat(target_.c_str(), &st) == 0;
    // A link that leads round in a loop names no file: replacing it would
    // put a file where the link was.
    if (!exists && errno == ELOOP)
        return status_ = IoStatus::Failure(IoOutcome::CannotWrite, "it is a symbolic link in a loop");
    if (exists && S_ISDIR(st.st_mode)) return status_ = IoStatus::Failure(IoOutcome::CannotWrite, "it is a folder");
    // A file without write permission is refused even for a user (root)
    // whom the system would let write it.
    if (exists && (access(target_.c_str(), W_OK) != 0 || (st.st_mode & 0222) == 0))
        return status_ = IoStatus::Failure(IoOutcome::ReadOnly, "the file is read-only");
    const std::string folderText = folder.empty() ? std::string(".") : folder.string();
    if (access(folderText.c_str(), W_OK | X_OK) != 0) {
        const int err = errno;
        return status_ = IoStatus::Failure(err == EACCES || err == EROFS ? IoOutcome::ReadOnly : IoOutcome::CannotWrite,
                                           "the folder cannot be written: " + ErrnoText(err));
    }

    RemoveStaleTemporaries(folder, stem);

    std::string name = (folder / ("." + stem + kSafeSaveMarker + std::to_string(getpid()) + "-XXXXXX")).string();
    const int fd = mkstemp(name.data());
    if (fd < 0)
        return status_ =
                   IoStatus::Failure(IoOutcome::CannotWrite, "cannot create a temporary file: " + ErrnoText(errno));
    temp_ = name;
    // Keep the owner and permissions of the file being replaced, as far as
    // this process may give them (only root may give a file to another
    // user), but never a set-user-ID or set-group-ID bit: a rewritten file
    // must not run with rights its new contents were not given. A new file
    // gets the usual permissions under the umask.
    mode_t mode;
    if (exists) {
        if (fchown(fd, st.st_uid, st.st_gid) != 0) {
            // EPERM: the file becomes this user's, as any file they write.
        }
        mode = st.st_mode & 07777 & ~static_cast<mode_t>(S_ISUID | S_ISGID);
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(fd, mode);
    file_ = fdopen(fd, "wb");
    if (!file_) {
        const int err = errno;
        close(fd);
        std::remove(temp_.c_str());
        temp_.clear();
        return status_ = IoStatus::Failure(IoOutcome::CannotWrite, "cannot create a temporary file: " + ErrnoText(err));
    }
    return status_;
}

bool CSafeFile::Write(const void* data, size_t n)
{
    if (!file_ || !status_.Ok()) return false;
    if (n == 0) return true;
    if (std::fwrite(data, 1, n, file_) != n) {
        status_ = IoStatus::Failure(IoOutcome::CannotWrite, "cannot write: " + ErrnoText(errno));
        return false;
    }
    return true;
}

IoStatus CSafeFile::Finish()
{
    if (!file_) {
        if (temp_.empty() && status_.Ok()) return IoStatus::Failure(IoOutcome::CannotWrite, "the file was not opened");
        return status_;
    }
    if (status_.Ok()) {
        if (std::fflush(file_) != 0 || std::ferror(file_))
            status_ = IoStatus::Failure(IoOutcome::CannotWrite, "cannot write: " + ErrnoText(errno));
        else if (fsync(fileno(file_)) != 0)
            status_ = IoStatus::Failure(IoOutcome::CannotWrite, "cannot write to the disk: " + ErrnoText(errno));
    }
    const int closed = std::fclose(file_);
    file_ = nullptr;
    if (closed != 0 && status_.Ok())
        status_ = IoStatus::Failure(IoOutcome::CannotWrite, "cannot write: " + ErrnoText(errno));
    if (!status_.Ok()) {
        std::remove(temp_.c_str());
        temp_.clear();
    }
    return status_;
}

IoStatus CSafeFile::Commit()
{
    if (!Finish().Ok()) return status_;
    if (std::rename(temp_.c_str(), target_.c_str()) != 0) {
        status_ = IoStatus::Failure(IoOutcome::CannotWrite, "cannot replace the file: " + ErrnoText(errno));
        std::remove(temp_.c_str());
    }
    temp_.clear();
    return status_;
}

void CSafeFile::Abort()
{
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temp_.empty()) {
        std::remove(temp_.c_str());
        temp_.clear();
    }
}

IoStatus WriteFileSafely(const std::string& path, std::span<const uint8_t> bytes)
{
    CSafeFile file;
    IoStatus s = file.Open(path);
    if (!s.Ok()) return s;
    file.Write(bytes);
    return file.Commit();
}

std::string SaveTargetPath(const std::string& path) { return ResolveTarget(path); }

namespace {

// Holds an exclusive lock on each of the folders while it lives, taken in
// the order of their names so that two groups never wait for each other.
class FolderLocks {
public:
    explicit FolderLocks(std::vector<std::string> folders)
    {
        std::sort(folders.begin(), folders.end());
        folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
        for (const std::string& folder : folders) {
            const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd < 0) continue;  // the renames then report what is wrong with it
            while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
            }
            fds_.push_back(fd);
        }
    }
    ~FolderLocks()
    {
        for (int fd : fds_) close(fd);  // closing the folder releases its lock
    }
    FolderLocks(const FolderLocks&) = delete;
    FolderLocks& operator=(const FolderLocks&) = delete;

private:
    std::vector<int> fds_;
};

// A second name for an existing target, in its folder, under which its old
// contents stay until the group is in place; empty when the target is new
// or its file system has no hard links.
std::string KeepOldContents(const std::string& target)
{
    struct stat st {};
    if (lstat(target.c_str(), &st) != 0) return {};
    const fs::path t(target);
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::string name =
            (t.parent_path() / ("." + TempStem(t.filename().string()) + kSafeSaveMarker + std::to_string(getpid()) +
                                "-XXXXXX"))
                .string();
        const int fd = mkstemp(name.data());
        if (fd < 0) return {};
        close(fd);
        std::remove(name.c_str());
        if (link(target.c_str(), name.c_str()) == 0) return name;
        if (errno != EEXIST) return {};
    }
    return {};
}

}  // namespace

IoStatus WriteFilesSafely(std::span<const SafeSaveFile> files)
{
    std::vector<std::unique_ptr<CSafeFile>> written;
    std::vector<std::string> folders;
    for (const SafeSaveFile& f : files) {
        auto file = std::make_unique<CSafeFile>();
        IoStatus s = file->Open(f.path);
        if (s.Ok()) {
            file->Write(f.bytes);
            s = file->Finish();
        }
        if (!s.Ok()) return s.At(f.path);
        folders.push_back(fs::path(file->TargetPath()).parent_path().string());
        written.push_back(std::move(file));
    }

    const FolderLocks locks(folders);
    std::vector<std::string> old(written.size());
    for (size_t i = 0; i < written.size(); ++i) old[i] = KeepOldContents(written[i]->TargetPath());
    IoStatus result = IoStatus::Success();
    size_t placed = 0;
    for (; placed < written.size(); ++placed) {
        result = written[placed]->Commit();
        if (!result.Ok()) {
            result.At(files[placed].path);
            break;
        }
    }
    for (size_t i = 0; i < written.size(); ++i) {
        const std::string& target = written[i]->TargetPath();
        if (!result.Ok() && i < placed) {
            // Put back what was there: the old contents, or no file.
            if (!old[i].empty()) {
                std::rename(old[i].c_str(), target.c_str());
                continue;
            }
            std::remove(target.c_str());
        }
        if (!old[i].empty()) std::remove(old[i].c_str());
    }
    return result;
}

namespace {

const char* NotAFileReason(mode_t mode)
{
    if (S_ISDIR(mode)) return "it is a folder, not a file";
    if (S_ISFIFO(mode)) return "it is a named pipe, not a file";
    if (S_ISSOCK(mode)) return "it is a socket, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a file";
    return "it is not a regular file";
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0) close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

IoStatus ReadWholeFile(const std::string& path, std::vector<uint8_t>& out)
{
    return ReadFileStart(path, SIZE_MAX, out);
}

IoStatus ReadFileStart(const std::string& path, size_t maxBytes, std::vector<uint8_t>& out, bool* more)
{
    out.clear();
    if (more != nullptr) *more = false;
    // Opened without blocking, so that a named pipe cannot hold the program,
    // and checked on the opened descriptor, so that what is read is the
    // regular file that was checked.
    const FileDescriptor fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.Get() < 0) return IoStatus::Failure(IoOutcome::CannotOpen, "cannot open the file: " + ErrnoText(errno));
    struct stat st {};
    if (fstat(fd.Get(), &st) != 0)
        return IoStatus::Failure(IoOutcome::CannotOpen, "cannot read the file: " + ErrnoText(errno));
    if (!S_ISREG(st.st_mode)) return IoStatus::Failure(IoOutcome::CannotOpen, NotAFileReason(st.st_mode));
    const auto size = static_cast<size_t>(std::max<off_t>(st.st_size, 0));
    if (more != nullptr) *more = size > maxBytes;
    try {
        out.resize(std::min(size, maxBytes));
    } catch (const std::bad_alloc&) {
        return IoStatus::Failure(IoOutcome::TooMany,
                                 "the file is too large to read (" + std::to_string(st.st_size) + " bytes)");
    } catch (const std::length_error&) {
        return IoStatus::Failure(IoOutcome::TooMany,
                                 "the file is too large to read (" + std::to_string(st.st_size) + " bytes)");
    }
    size_t got = 0;
    while (got < out.size()) {
        const ssize_t n = read(fd.Get(), out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int err = errno;
            out.clear();
            return IoStatus::Failure(IoOutcome::CannotOpen, "cannot read the file: " + ErrnoText(err),
                                     static_cast<int64_t>(got));
        }
        if (n == 0) break;  // the file became shorter while it was read
        got += static_cast<size_t>(n);
    }
    out.resize(got);
    return IoStatus::Success();
}

}  // namespace morvane
