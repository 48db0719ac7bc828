// SPDX-License-Identifier: GPL-3.0-or-later
#include "frontend/console/game_copy.h"

#include <algorithm>
#include <system_error>

#include "platform/filesystem.h"
#include "platform/fs_path.h"
#include "platform/interrupt.h"
#include "stream/text.h"

namespace velkorn::cli {

namespace fs = std::filesystem;

namespace {

// The file a link names, or the reason to leave it out (a dangling link, a
// linked folder) in `skipped`; false, with the refusal, for a loop.
bool PlanLink(const fs::directory_entry& entry, const fs::path& relative, TCopyPlan& plan) {
  const std::string shown = Quoted(Utf8(entry.path()));
  std::error_code error;
  // status() follows the link, so the tests below see the type of what it names, not of the link.
  const fs::file_status target = fs::status(entry.path(), error);
  // Tested before exists(): a status that failed on a loop also counts as not existing, and the
  // link would be listed as dangling.
  if (error == std::errc::too_many_symbolic_link_levels) {
    plan.refusal = "cannot copy " + shown + ": its symbolic links form a loop";
    return false;
  }
  if (!fs::exists(target)) {
    std::error_code unused;
    plan.skipped.push_back("skipping " + shown + ": a symbolic link to " +
                           Quoted(Utf8(fs::read_symlink(entry.path(), unused))) + ", which does not exist");
  } else if (fs::is_directory(target)) {
    plan.skipped.push_back("not copying " + shown + ": a linked folder");
  } else if (fs::is_regular_file(target)) {
    plan.entries.push_back({relative, false});
    plan.bytes += fs::file_size(entry.path(), error);
  }
  return true;
}

// Both errors get the space figures that CopyGame adds to its message.
bool DiskIsFull(const std::error_code& error) {
  return error == std::errc::no_space_on_device || error == std::errc::file_too_large;
}

}  // namespace

// Past limit_bytes the plan is cut short with an empty refusal, so the caller has to compare bytes
// with the limit before using the plan.
TCopyPlan PlanCopy(const fs::path& game, std::uintmax_t limit_bytes) {
  TCopyPlan plan;
  std::error_code error;
  // The iterator yields a folder before what it holds and does not enter linked folders.
  // increment(error) ends the loop on a failure instead of throwing.
  for (fs::recursive_directory_iterator it(game, error), end; !error && it != end; it.increment(error)) {
    // The iterator's paths are the game folder and the names below it, so
    // this is exact, links or not.
    const fs::path relative = it->path().lexically_relative(game);
    std::error_code entry_error;
    // Links come first because is_directory and is_regular_file follow them and would take a
    // linked folder for a real one.
    if (it->is_symlink(entry_error)) {
      if (!PlanLink(*it, relative, plan)) return plan;
    } else if (it->is_directory(entry_error)) {
      plan.entries.push_back({relative, true});
    } else if (it->is_regular_file(entry_error)) {
      plan.entries.push_back({relative, false});
      plan.bytes += it->file_size(entry_error);
    }
    // With a limit of 100, files of 60 and 50 stop the walk at 110; a total of exactly 100 goes
    // on.
    if (plan.bytes > limit_bytes) return plan;
  }
  if (error) plan.refusal = "cannot read " + Quoted(Utf8(game)) + ": " + error.message();
  // In the order of their names, not of the folder listing.
  std::sort(plan.skipped.begin(), plan.skipped.end());
  return plan;
}

std::string CopyGame(const TCopyPlan& plan, const fs::path& game, const fs::path& copy) {
  std::error_code space_error;
  // Measured before the first entry is copied, as the files already written would lower the figure
  // in the message.
  const std::uintmax_t free_bytes = fs::space(copy, space_error).available;
  for (const TCopyEntry& entry : plan.entries) {
    std::error_code error;
    // An interrupt returns "" just as success does; only InterruptCount tells the caller which it
    // was.
    if (InterruptCount() > 0) return "";
    const fs::path from = game / entry.relative;
    const fs::path to = copy / entry.relative;
    // create_directory makes one level only, so it relies on the plan listing parents first.
    if (entry.folder) {
      fs::create_directory(to, error);
    } else if (const int copy_error = CopyFileBytes(Utf8(from), Utf8(to)); copy_error != 0) {
      error = std::error_code(copy_error, std::generic_category());
    }
    if (!error) continue;
    std::string why =
        "cannot copy " + Quoted(Utf8(from)) + " to " + Quoted(Utf8(to)) + ": " + error.message();
    if (DiskIsFull(error)) {
      why += " (the copy needs " + std::to_string(plan.bytes) + " bytes";
      if (!space_error) why += ", and " + std::to_string(free_bytes) + " were free";
      why += ")";
    }
    return why;
  }
  return "";
}

}  // namespace velkorn::cli
