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

// The process's current folder, absolute; "." when it cannot be told.
std::string CurrentFolder();

// Makes the folder the process's current one; false with *error set on failure.
bool ChangeFolder(const std::string& path, std::string* error);

}  // namespace platform
