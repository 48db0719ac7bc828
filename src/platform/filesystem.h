// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// File-system helpers. Paths are byte strings; "\" counts as "/" wherever a
// path is split, because scripts are written on DOS.

#include <cstdint>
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

// A path from a script as this system writes paths: on POSIX systems every
// "\" of a name written on DOS becomes "/" (the rule that finds such files);
// Windows takes both as they are. Used for the paths requesters offer.
std::string HostSeparators(std::string path);

// A new, empty folder in the system's folder for temporary files that only
// this user can enter, named prefix + random letters, as an absolute path;
// "" with the reason in `why` when none can be made.
std::string MakeTempFolder(const std::string& prefix, std::string& why);

// Copies the bytes of the regular file at `from` (a link: the file it names)
// to a new file at `to`, replacing what is there. 0, or the errno value of
// the failure, when what was written of `to` is removed again.
int CopyFileBytes(const std::string& from, const std::string& to);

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
// A folder and a name inside it, with a separator between them unless the
// folder already ends in one ("/", and on Windows "\\" too).
std::string JoinPath(const std::string& folder, const std::string& name);
// The last component: everything after the last "/" or "\".
std::string StripDirectory(const std::string& path);
// The name without its last extension ("KEEN4E.EXE" -> "KEEN4E").
std::string StripExtension(const std::string& name);

}  // namespace velkorn
