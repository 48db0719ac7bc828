#include <cstdio>

#include "frontend/console/commands.h"

namespace velkorn::cli {

// TODO: velkorn-cli catalogue
int RunCatalogue(const std::vector<std::string>&) {
  std::fprintf(stderr, "velkorn-cli: catalogue is not available yet\n");
  return 2;
}

}  // namespace velkorn::cli
