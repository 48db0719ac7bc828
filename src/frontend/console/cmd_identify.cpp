#include <cstdio>

#include "frontend/console/commands.h"

namespace velkorn::cli {

// TODO: velkorn-cli identify
int RunIdentify(const std::vector<std::string>&) {
  std::fprintf(stderr, "velkorn-cli: identify is not available yet\n");
  return 2;
}

}  // namespace velkorn::cli
