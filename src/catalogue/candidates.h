// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Which of the files a search found suit a file command: the judgement of
// each candidate, over the catalogue and the candidate alone.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/target_mode.h"

namespace velkorn {

class TBinary;
class TIniParser;

// Files passed over by a search: their path key and why, the reason written
// to follow the quoted path ("GAME.EXE" is not a DOS executable).
using TDropped = std::vector<std::pair<std::string, std::string>>;

// Sees each executable a search loads, before it is judged; showing the
// notices its loading raised is the caller's task.
using TCandidateLoaded = std::function<void(TBinary& image)>;

// The candidates that suit the mode, in the order given: in DataFile mode the
// files of that size, in Executable mode the executables whose load image has
// that size (any size for -1), in Release mode the executables that are a
// catalogued release of `ext`. Executables are loaded (unpacked when packed)
// only to read their image size, and dropped again. The files passed over
// go into `dropped`, when given, each file once.
std::vector<std::string> SelectCandidates(const TIniParser& ini, const std::vector<std::string>& candidates,
                                          std::int32_t size, TTargetMode mode, const std::string& ext,
                                          const TCandidateLoaded& loaded, TDropped* dropped = nullptr);

// As SelectCandidates, for the files the path finds written on DOS (other
// letter case, "\" between folders); none when those are the files it finds
// as written, which were looked at already and are not loaded again.
std::vector<std::string> SelectDosCandidates(const TIniParser& ini, const std::string& path,
                                             std::int32_t size, TTargetMode mode, const std::string& ext,
                                             const TCandidateLoaded& loaded, TDropped& dropped);

}  // namespace velkorn
