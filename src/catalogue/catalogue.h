// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The catalogue of games and releases as a patch run and every command of
// velkorn-cli see it.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/ini_parser.h"

namespace velkorn {

// The built-in catalogue, with a patcher.ini in the current directory merged
// over it: that file can add games and releases or replace single values. A
// missing or unreadable patcher.ini is skipped without a word.
std::shared_ptr<TIniParser> LoadCatalogue();

// One known release of a game.
struct TRelease {
  std::string version;  // the identifier, e.g. "1.4" or "cga-1.4"
  std::string section;  // its section, e.g. "CK4::1.4"
};

// The releases of extension `ext` whose load image is `image_bytes` long, in
// the order the extension lists them, at most `most` of them.
std::vector<TRelease> FindReleases(const TIniParser& ini, const std::string& ext, std::int32_t image_bytes,
                                   std::size_t most = std::numeric_limits<std::size_t>::max());

// A release as %EXT identifies it: the extension, whose section names a file
// pattern (so that %EXT takes it), and the first of its releases with the
// image's size (so that %VERSION names the same one).
struct TIdentifiedRelease {
  std::string ext;      // upper case, as %EXT takes it
  std::string exefile;  // the extension's file pattern, e.g. "KEEN4*.EXE"
  TRelease release;
};

// Every release %EXT would identify for a load image of that size, one per
// extension, in the order of the catalogue's sections.
std::vector<TIdentifiedRelease> IdentifyReleases(const TIniParser& ini, std::int32_t image_bytes);

// The version identifiers of every release of extension `ext`, in the order
// the extension lists them.
std::vector<std::string> ReleaseVersions(const TIniParser& ini, const std::string& ext);

// Why a requester asks for a file that is not there:
// "no file "NAME" in the current folder or next to the script"
std::string NotFoundText(const std::string& name);

// Why an executable is no release of `ext`, after its name:
// " has a load image of N bytes, which is no release of EXT in the catalogue"
std::string UnknownReleaseText(const std::string& ext, std::int32_t image_bytes);

}  // namespace velkorn
