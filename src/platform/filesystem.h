#pragma once

// File-system helpers. Paths are byte strings; "\" counts as "/" wherever a
// path is split, because scripts are written on DOS.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace velkorn {

// True for an existing regular file (after following links).
bool IsFile(const std::string& path);
bool IsDirectory(const std::string& path);
// Size in bytes of a regular file, -1 when there is none.
std::int64_t FileSize(const std::string& path);
// Anything at the path, a dangling link included.
bool PathExists(const std::string& path);
// Why a script at the path cannot be read ("it is a directory", the
// system's words for a missing file...), "" when it can.
std::string UnreadableReason(const std::string& path);

// Entry names of a directory in the order the system lists them, "." and ".."
// included; empty when it cannot be listed.
std::vector<std::string> ListDirectory(const std::string& directory);

// The absolute, lexically normal form of a path; "" stays "".
std::string AbsolutePath(const std::string& path);
// A key that is equal for two paths exactly when the system takes them for
// the same name: the absolute path, with letter case folded where the file
// system ignores it.
std::string PathKey(const std::string& path);
// Everything before the last "/" or "\" (without it); "" for a bare name.
std::string DirectoryPart(const std::string& path);
// The last component: everything after the last "/" or "\".
std::string StripDirectory(const std::string& path);
// The name without its last extension ("KEEN4E.EXE" -> "KEEN4E").
std::string StripExtension(const std::string& name);

// --- the files behind the streams ----------------------------------------------
// Binary std::FILE handles, opened through the system's own path encoding.

// An existing regular file opened for reading, with its size; null otherwise.
std::FILE* OpenFileForReading(const std::string& path, std::int64_t& size);
// A file created or truncated for writing; null when that fails.
std::FILE* OpenFileForWriting(const std::string& path);
bool SeekFile(std::FILE* file, std::int64_t position);
// Pushes what the system buffers for an open file to the disk.
bool SyncFile(std::FILE* file);
// A new, private file beside target for writing its replacement; its name
// goes to temporary. Null when target exists but is no regular file, or the
// file cannot be created.
std::FILE* CreateTemporaryBeside(const std::string& target, std::string& temporary);
// Puts the closed temporary file in the place of target in one step, with
// the access rights target had (or a new file's). On failure target is as
// it was and temporary is still there.
bool MoveTemporaryOver(const std::string& temporary, const std::string& target);
bool RemoveFile(const std::string& path);

}  // namespace velkorn
