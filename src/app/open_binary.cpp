// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <utility>

#include "app/patcher.h"
#include "catalogue/candidates.h"
#include "catalogue/catalogue.h"
#include "catalogue/catalogue_count.h"
#include "catalogue/file_listing.h"
#include "catalogue/load_executable.h"
#include "catalogue/wildcard.h"
#include "image/binary.h"
#include "platform/filesystem.h"
#include "stream/text.h"

// Finding, identifying and opening the file a script names, in one of the
// target modes.

namespace velkorn {

namespace {

// The script command that opens a file in the mode, for messages.
std::string CommandOfMode(TTargetMode mode) {
  switch (mode) {
    case TTargetMode::DataFile: return "%FILE";
    case TTargetMode::Executable: return "%EXEFILE";
    case TTargetMode::Release: return "%EXT";
  }
  return "";
}

std::string WithoutWildcards(std::string text) {
  text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return IsWildcardChar(c); }), text.end());
  return text;
}

// Why the requester comes up, from what the searches found.
std::string RequesterReason(const std::string& url, std::size_t selected, const TDropped& dropped) {
  if (selected > 1) return std::to_string(selected) + " files fit " + Quoted(url) + "; choose one";
  if (dropped.empty()) return NotFoundText(url);
  std::string reason = dropped.front().second;
  if (dropped.size() > 1) reason += " (and " + std::to_string(dropped.size() - 1) + " more that do not fit)";
  return reason;
}

}  // namespace

// Every executable a search loads shows its notices; a bad count of the
// releases it is judged by is reported at the first one.
TCandidateLoaded TPatcher::CandidateLoaded(TTargetMode mode, const std::string& ext) {
  return [this, mode, ext](TBinary& image) {
    ShowNotices(image);
    if (mode == TTargetMode::Release) CatalogueCount(ext, "known versions");
  };
}

std::vector<std::string> TPatcher::FindBinaries(const std::string& pattern, std::int32_t size,
                                                TTargetMode mode, const std::string& ext) {
  return SelectCandidates(*ini, ListMatchingFiles(pattern), size, mode, ext, CandidateLoaded(mode, ext));
}

int TPatcher::OpenBinary(const std::string& name_text, std::int32_t size, TTargetMode mode, bool force,
                         const std::string& ext) {
  std::string name = name_text;
  std::string url = WithoutQuotes(name);

  // As written, then next to the script; a name written on DOS (other
  // letter case, "\" between folders) is looked up only when neither finds
  // anything, so a file that exists as written always wins.
  const std::string wanted = url;
  const TCandidateLoaded loaded = CandidateLoaded(mode, ext);
  TDropped dropped;
  std::vector<std::string> candidates =
      SelectCandidates(*ini, ListMatchingFiles(url), size, mode, ext, loaded, &dropped);
  if (candidates.empty()) {
    candidates = SelectCandidates(*ini, ListMatchingFiles(workdir + url), size, mode, ext, loaded, &dropped);
    if (!candidates.empty()) url = workdir + url;
  }
  if (candidates.empty()) candidates = SelectDosCandidates(*ini, url, size, mode, ext, loaded, dropped);
  if (candidates.empty()) {
    candidates = SelectDosCandidates(*ini, workdir + url, size, mode, ext, loaded, dropped);
    if (!candidates.empty()) url = workdir + url;
  }
  // A reason the caller left (the file picked before is no release) tells
  // more than the search that follows it.
  std::string reason = std::exchange(pendingReason, "");
  if (candidates.size() == 1) {
    url = candidates.front();
  } else {
    force = true;
    if (reason.empty()) reason = RequesterReason(wanted, candidates.size(), dropped);
  }

  if (!IsFile(url) || force) {
    std::string initial = AbsolutePath(HostSeparators(url));
    if (HasWildcards(initial)) initial = WithoutWildcards(initial);
    url = toolkit.RequestFile(
        {TRequestKind::OpenTarget, "Open " + Quoted(name) + " for patching...", "", initial, reason});
    if (!url.empty()) name = url;
  }
  if (url.empty()) {
    HandleIssue("User aborted Open " + Quoted(name) + " dialog", TSeverity::Error);
    return -1;
  }

  const std::int64_t file_bytes = FileSize(url);
  if (file_bytes > MaxImageBytes) {
    HandleIssue("ERROR: file " + Quoted(name) + " has a size of " + std::to_string(file_bytes) +
                    " bytes in " + CommandOfMode(mode) + " instruction at line " +
                    std::to_string(ScriptLine()) + ", over the limit of " + std::to_string(MaxImageBytes) +
                    " bytes for a file",
                TSeverity::Error);
    return 0;
  }
  std::shared_ptr<TBinary> image;
  if (mode == TTargetMode::DataFile) {
    image = TBinary::LoadFile(url);
  } else {
    image = LoadExecutable(url);
  }
  if (!image) {
    EndFile(TFileEnd::Abandoned);
    HandleIssue("ERROR: cannot read " + Quoted(name), TSeverity::Error);
    return 0;
  }
  toolkit.FileRead(url);
  ShowNotices(*image);
  BeginFile(std::move(image), name, url);

  if (size == -1) {
    HandleIssue("WARNING: size of file " + Quoted(name) + " is ignored (size is " +
                    std::to_string(binary->imagesize) + " bytes)",
                TSeverity::Warning);
  } else if (mode != TTargetMode::Release && size != binary->imagesize) {
    HandleIssue("ERROR: file " + Quoted(name) + " has a size of " + std::to_string(binary->imagesize) +
                    " bytes (expected " + std::to_string(size) + " bytes)",
                TSeverity::Error);
    EndFile(TFileEnd::Abandoned);
    return 0;
  }

  HandleIssue(
      (binary->IsExecutable() ? "Executable " : "File ") + Quoted(DosForm(url)) + " opened for patching",
      TSeverity::Note);
  return 1;
}

// Lists the known releases of an extension: "Supported versions for CK4 are:"
int TPatcher::ListSupportedVersions(const std::string& ext) {
  const std::int32_t count = CatalogueCount(ext, "known versions");
  if (count < 1) {
    HandleIssue(ext + " is not supported", TSeverity::Warning);
    return 0;
  }
  HandleIssue("Supported versions for " + ext + " are:", TSeverity::Note);
  for (std::int32_t i = 0; i < count; ++i) {
    HandleIssue(ini->GetString(ext, "version[" + std::to_string(i) + "]", ""), TSeverity::Plain);
  }
  return 0;
}

// The release whose exesize equals the image size; the first one listed wins.
std::string TPatcher::GetExeVersion(const std::string& ext, std::int32_t size) {
  // A count out of range is reported once and counts as 0, here as in
  // FindReleases; the first release listed wins when several share a size.
  CatalogueCount(ext, "known versions");
  const std::vector<TRelease> releases = FindReleases(*ini, ext, size, 1);
  if (releases.empty()) return "";
  inisection = releases.front().section;
  return releases.front().version;
}

std::int32_t TPatcher::CatalogueCount(const std::string& section, const std::string& key) {
  const TCatalogueCount read = ReadCatalogueCount(*ini, section, key);
  // Once a run: the same count is read again for every candidate and command.
  if (read.bad && reported_counts.insert(section + "\n" + key).second) {
    HandleIssue(BadCatalogueCountText(*ini, section, key), TSeverity::Error);
  }
  return read.count;
}

}  // namespace velkorn
