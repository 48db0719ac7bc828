// SPDX-License-Identifier: GPL-3.0-or-later
// Which catalogued release a file is, for the page's list of dropped files:
// the same look-up as velkorn-cli identify (the load image's size, after
// LZEXE unpacking, against the exesize of every release), as one JSON text:
//   {"executable": true, "imageBytes": N, "lzexe": "0.91" or "",
//    "releases": [{"extension": "CK4", "version": "1.4"}, ...]}
//   {"executable": false}
#include <emscripten.h>

#include <string>

#include "catalogue/catalogue.h"
#include "catalogue/load_executable.h"
#include "image/lzexe.h"
#include "stream/json_text.h"

namespace {

std::string identity;

}  // namespace

extern "C" {

// The catalogue is the built-in one with ./patcher.ini merged over it, as for
// a run in the same folder.
EMSCRIPTEN_KEEPALIVE const char* velkorn_identify(const char* path) {
  using namespace velkorn;
  InitLzexeTables();
  bool unpacked = false;
  const auto image = LoadExecutable(path, &unpacked);
  if (!image) {
    identity = "{\"executable\": false}";
    return identity.c_str();
  }
  const auto ini = LoadCatalogue();
  std::string releases;
  for (const std::string& ext : ini->GetSections()) {
    for (const TRelease& release : FindReleases(*ini, ext, image->imagesize)) {
      if (!releases.empty()) releases += ", ";
      releases +=
          "{\"extension\": " + JsonString(ext) + ", \"version\": " + JsonString(release.version) + "}";
    }
  }
  const std::string lzexe = unpacked ? LzexeVersionText(DetectLZEXEFile(path)) : "";
  identity = "{\"executable\": true, \"imageBytes\": " + std::to_string(image->imagesize) +
             ", \"lzexe\": " + JsonString(lzexe) + ", \"releases\": [" + releases + "]}";
  return identity.c_str();
}

}  // extern "C"
