// SPDX-License-Identifier: GPL-3.0-or-later
// velkorn-cli.js started by the node that runs the tests, as a child process
// with its standard streams on files: node's spawnSync waits for it, so no
// WebAssembly program has to fork.
#include <emscripten.h>

#include "run/cli_process.h"

namespace velkorn::test {

namespace {

// Arguments and environment changes go over to JavaScript as one block of
// items, each ending in a zero byte.
std::string ZeroSeparated(const std::vector<std::string>& items) {
  std::string joined;
  for (const std::string& item : items) joined.append(item).push_back('\0');
  return joined;
}

// clang-format off
EM_JS(int, SpawnCli, (const char* program, const char* arguments, int arguments_size,
                      const char* environment, int environment_size, const char* directory,
                      const char* input, const char* out, const char* err, int error_to_output), {
  const fs = require("fs");
  const split = (pointer, size) => {
    const bytes = HEAPU8.subarray(pointer, pointer + size);
    const items = [];
    let start = 0;
    for (let i = 0; i < bytes.length; ++i) {
      if (bytes[i] === 0) {
        items.push(new TextDecoder().decode(bytes.subarray(start, i)));
        start = i + 1;
      }
    }
    return items;
  };
  const env = Object.assign({}, process.env);
  const changes = split(environment, environment_size);
  for (let i = 0; i + 1 < changes.length; i += 2) {
    if (changes[i + 1] === "\u0001") {
      delete env[changes[i]];
    } else {
      env[changes[i]] = changes[i + 1];
    }
  }
  const inFd = fs.openSync(UTF8ToString(input), "r");
  const outFd = fs.openSync(UTF8ToString(out), "w");
  const errFd = error_to_output ? outFd : fs.openSync(UTF8ToString(err), "w");
  const cwd = UTF8ToString(directory);
  const result = require("child_process").spawnSync(
      process.execPath, [UTF8ToString(program)].concat(split(arguments, arguments_size)),
      {cwd: cwd || undefined, env: env, stdio: [inFd, outFd, errFd], timeout: 60000});
  fs.closeSync(inFd);
  fs.closeSync(outFd);
  if (!error_to_output) fs.closeSync(errFd);
  return result.status === null ? -1 : result.status;
});
// clang-format on

}  // namespace

TCliResult RunCli(const TCliRun& run) {
  const TStreamFiles files(run.input);
  std::vector<std::string> changes;
  for (const auto& [name, value] : run.environment) {
    changes.push_back(name);
    // A value of one \1 byte stands for "removed".
    changes.push_back(value ? *value : std::string("\1"));
  }
  const std::string arguments = ZeroSeparated(run.arguments);
  const std::string environment = ZeroSeparated(changes);
  const int status = SpawnCli(VELKORN_CLI_PATH, arguments.data(), static_cast<int>(arguments.size()),
                              environment.data(), static_cast<int>(environment.size()), run.directory.c_str(),
                              files.input.c_str(), files.out.c_str(), files.err.c_str(), run.errorToOutput);
  return files.Result(status, run.errorToOutput);
}

}  // namespace velkorn::test
