// libFuzzer target: any bytes as a patch script, run through the whole
// dispatcher with a toolkit that cancels every requester.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "app/entry.h"
#include "support/scripted_toolkit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  char path[] = "/tmp/velkorn-fuzz-XXXXXX";
  const int descriptor = ::mkstemp(path);
  if (descriptor < 0) return 0;
  if (::write(descriptor, data, size) != static_cast<ssize_t>(size)) {
    ::close(descriptor);
    ::unlink(path);
    return 0;
  }
  ::close(descriptor);
  // Any bytes may ask anything; every dialog is cancelled.
  velkorn::test::TScriptedToolkit toolkit([](const velkorn::test::TDialog&) {});
  velkorn::RunProgram({path}, toolkit);
  ::unlink(path);
  return 0;
}
