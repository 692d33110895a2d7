#pragma once
// Saving without ever destroying the previous file. The bytes go to a
// temporary file beside the target (beside the file a symbolic link points
// to), which is flushed, synced and renamed over the target only when every
// write worked. A failure at any point leaves the old file as it was and no
// temporary file behind; temporary files left by a killed process are
// recognised by name and removed by the next save into that folder.

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "base/status.h"

namespace morvane {

class CSafeFile {
public:
    CSafeFile() = default;
    ~CSafeFile();
    CSafeFile(const CSafeFile&) = delete;
    CSafeFile& operator=(const CSafeFile&) = delete;

    // Refuses a target the user may not write (a read-only file, a folder
    // that cannot be written) and creates the temporary file.
    IoStatus Open(const std::string& path);
    // False once any write failed (a full disk, a file-size limit); the
    // reason is kept in Status().
    bool Write(const void* data, size_t n);
    bool Write(std::span<const uint8_t> bytes) { return Write(bytes.data(), bytes.size()); }
    // Flushes the temporary file to the disk and closes it, ready to be put
    // in place; on failure the temporary file goes.
    IoStatus Finish();
    // Puts the file in place (finishing it first when that is still to do);
    // on failure the target is untouched.
    IoStatus Commit();
    // Drops the temporary file; the target is untouched.
    void Abort();

    bool IsOpen() const { return file_ != nullptr; }
    const IoStatus& Status() const { return status_; }
    // The path the bytes will finally land at (a link's target).
    const std::string& TargetPath() const { return target_; }
    const std::string& TempPath() const { return temp_; }

private:
    std::FILE* file_ = nullptr;
    std::string target_;
    std::string temp_;
    IoStatus status_;
};

// Writes bytes to path through CSafeFile.
IoStatus WriteFileSafely(const std::string& path, std::span<const uint8_t> bytes);

// One file of a group that is saved as one.
struct SafeSaveFile {
    std::string path;
    std::span<const uint8_t> bytes;
};

// Saves the files as one: every file is written to its temporary file
// first, and only when all were written are they put in place, while no
// other group save into the same folders is putting its files in place
// (two saves at once give one save's files, never a mix). When a file
// cannot be put in place, those already replaced get their old contents
// back and new ones go. So afterwards the targets hold all the new files or
// all the old ones. A failure names the file in the status's where.
IoStatus WriteFilesSafely(std::span<const SafeSaveFile> files);

// The path a save of path writes: the file a symbolic link points to (the
// path itself for anything else).
std::string SaveTargetPath(const std::string& path);

// The name pattern of the temporary files: a leading dot, the target's
// name, then this marker, the writing process id and a unique tail.
constexpr const char* kSafeSaveMarker = ".morvane-save-";

// Reads a whole file into memory; the status says why when it cannot. Only
// a regular file is read: a named pipe, a device or a folder is refused
// (without waiting on it) with the reason.
IoStatus ReadWholeFile(const std::string& path, std::vector<uint8_t>& out);
// The same for at most the first maxBytes bytes of the file; more tells
// whether the file goes on beyond them.
IoStatus ReadFileStart(const std::string& path, size_t maxBytes, std::vector<uint8_t>& out, bool* more = nullptr);

}  // namespace morvane
