#include "platform/toolkit.h"

namespace velkorn {

namespace {
std::string& TitleStorage() {
  static std::string title;
  return title;
}
}  // namespace

void SetApplicationTitle(const std::string& title) { TitleStorage() = title; }
const std::string& ApplicationTitle() { return TitleStorage(); }

}  // namespace velkorn
