#include <cstdio>

#include "frontend/console/commands.h"

namespace velkorn::cli {

// TODO: velkorn-cli unlzexe
int RunUnlzexe(const std::vector<std::string>&) {
  std::fprintf(stderr, "velkorn-cli: unlzexe is not available yet\n");
  return 2;
}

}  // namespace velkorn::cli
