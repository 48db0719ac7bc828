// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/catalogue_count.h"
#include "catalogue/load_executable.h"
#include "frontend/console/commands.h"
#include "image/lzexe.h"
#include "platform/filesystem.h"

namespace velkorn::cli {

namespace {

// Names the catalogued releases that each given file could be, judged by the size of its load
// image. RunIdentify sorts the arguments, loads the catalogue once and then takes the files one by
// one, so a bad file does not stop those after it. Results go to standard output and problems with
// reading to standard error. The exit status is the worst outcome over the files.
constexpr const char* Usage =
    "Usage: velkorn-cli identify FILE...\n"
    "\n"
    "Tells which catalogued game release each FILE is, the way %EXT does: by the\n"
    "size of the executable's load image (the file without its MZ header, after\n"
    "LZEXE unpacking when the file is packed), compared with the exesize of every\n"
    "release in the catalogue (the built-in one with ./patcher.ini merged over it,\n"
    "see velkorn-cli catalogue). One line per matching release:\n"
    "\n"
    "  KEEN4E.EXE: CK4 1.4 (image 251712 bytes)\n"
    "  KEEN4E.EXE: CK4 1.4 (image 251712 bytes, LZEXE 0.91)   (a packed file)\n"
    "  GAME.EXE: unknown (image 12345 bytes)\n"
    "  README.TXT: not a DOS executable\n"
    "\n"
    "A size that several releases share gives one line for each.\n"
    "\n"
    "Options:\n"
    "  -h, --help   show this help\n"
    "  --           end of the options: every further argument is a FILE\n"
    "\n"
    "Exit status:\n"
    "  0  every FILE is a catalogued release\n"
    "  1  some FILE is not a DOS executable or of no catalogued release\n"
    "  2  bad arguments, or some FILE cannot be read\n";

// Every release in the catalogue whose exesize is the size, as "EXT VERSION".
std::vector<std::string> ReleasesOfSize(TIniParser& ini, std::int32_t image_bytes) {
  std::vector<std::string> releases;
  // The search does not stop at the first hit, because releases of different extensions may share
  // a size; two hits give two strings and so two output lines.
  for (const std::string& ext : ini.GetSections()) {
    for (const TRelease& release : FindReleases(ini, ext, image_bytes))
      releases.push_back(ext + " " + release.version);
  }
  return releases;
}

}  // namespace

// velkorn-cli identify KEEN4E.EXE KEEN5E.EXE
int RunIdentify(const std::vector<std::string>& arguments) {
  std::vector<std::string> files;
  bool options_done = false;
  for (const std::string& argument : arguments) {
    // An argument is a file after "--", when it has no leading dash, or when it is empty or a lone
    // "-". In "identify -- -h" the "-h" is therefore a file.
    if (options_done || argument.empty() || argument[0] != '-' || argument == "-") {
      files.push_back(argument);
    } else if (argument == "--") {
      options_done = true;
    } else if (argument == "-h" || argument == "--help") {
      std::fputs(Usage, stdout);
      return 0;
    } else {
      // Arguments are taken in order, so an unknown option before "--help" ends the command with
      // 2.
      std::fprintf(stderr, "velkorn-cli identify: unknown option %s\n%s", argument.c_str(), Usage);
      return 2;
    }
  }
  // Also reached by "identify --" with nothing behind it.
  if (files.empty()) {
    std::fprintf(stderr, "velkorn-cli identify: expected at least one FILE\n%s", Usage);
    return 2;
  }

  // Done before the first LoadExecutable, which may have to unpack a file.
  InitLzexeTables();
  const auto ini = LoadCatalogue();

  // A count out of range counts as 0; said once, not once for every file.
  for (const std::string& ext : ini->GetSections()) {
    // Only a warning: it does not change the exit status.
    if (ReadCatalogueCount(*ini, ext, "known versions").bad)
      std::fprintf(stderr, "%s\n", BadCatalogueCountText(*ini, ext, "known versions").c_str());
  }

  // The status only rises. A missing file sets 2, and an unknown one after it leaves 2 in place,
  // because 1 is set only over 0.
  int status = 0;
  for (const std::string& file : files) {
    if (!IsFile(file)) {
      std::fprintf(stderr, "velkorn-cli identify: cannot read \"%s\"\n", file.c_str());
      status = 2;
      continue;
    }
    bool unpacked = false;
    const auto image = LoadExecutable(file, &unpacked);
    if (!image) {
      std::printf("%s: not a DOS executable\n", file.c_str());
      if (status == 0) status = 1;
      continue;
    }
    std::string details = "(image " + std::to_string(image->imagesize) + " bytes";
    // The load tells only that the file was packed; the version is asked of the file itself.
    if (unpacked) details += ", LZEXE " + LzexeVersionText(DetectLZEXEFile(file));
    details += ")";
    std::vector<std::string> releases = ReleasesOfSize(*ini, image->imagesize);
    // Put in the list as if it were a release, so the loop below prints this case too: "GAME.EXE:
    // unknown (image 12345 bytes)".
    if (releases.empty()) {
      releases.push_back("unknown");
      if (status == 0) status = 1;
    }
    for (const std::string& release : releases)
      std::printf("%s: %s %s\n", file.c_str(), release.c_str(), details.c_str());
  }
  return status;
}

}  // namespace velkorn::cli
