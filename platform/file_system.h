// Files and folders on disk. Paths here are the disk's own (UTF-8) names;
// the callers convert from the program's code page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

enum class PathKind { kMissing, kFile, kFolder };

PathKind GetPathKind(const std::string& path);

// The names in a folder (without "." and ".."), in no particular order;
// empty when the folder cannot be read.
std::vector<std::string> ListFolder(const std::string& path);

// Makes the folder and every missing folder above it; true when the folder
// exists afterwards.
bool CreateFolders(const std::string& path);

// The time of the file's last change, in seconds since 1970 (UTC); false
// when the path cannot be read.
bool GetWriteTime(const std::string& path, int64_t* seconds);
// The same in nanoseconds, as finely as the file system keeps it.
bool GetWriteTimeNs(const std::string& path, int64_t* nanoseconds);

// The file could be written by this process: it exists (a file, not a
// folder) and may be written, or it does not and its folder may be written
// to (false on a read-only disk).
bool CanWriteFile(const std::string& path);

// Deletes a file (never a folder); false when it could not be deleted.
bool RemoveFile(const std::string& path);

// What ReadRegularFile found.
enum class FileRead { kRead, kMissing, kNotRegular, kFailed };

// Reads at most max_bytes from the start of the file at path, when it is a
// regular file: a FIFO, a device or a folder is never read (nor waited on),
// and with follow_links false neither is a symbolic link in the last name.
FileRead ReadRegularFile(const std::string& path, uint64_t max_bytes, bool follow_links, std::string* bytes);

// Gives the file a name that no file holds yet; false when that name is
// taken or the rename fails. Both names are in the same folder or on the
// same disk; the folder is flushed, so the new name survives a power cut.
bool RenameToNewName(const std::string& from, const std::string& to);

// Flushes the list of names of the folder that holds path to disk, so that
// a file renamed, linked or made there is found after a power cut.
bool SyncFolderOf(const std::string& path);

// The process's current folder, absolute; "." when it cannot be told.
std::string CurrentFolder();

// Makes the folder the process's current one; false with *error set on failure.
bool ChangeFolder(const std::string& path, std::string* error);

}  // namespace platform
