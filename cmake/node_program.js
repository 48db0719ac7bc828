// SPDX-License-Identifier: GPL-3.0-or-later
// Runs before emscripten's loader in the programs for node.
if (typeof process == "object" && typeof require == "function") {
  // node 20 has a fetch, which the loader of emscripten 3.1.6 then takes for
  // the .wasm beside the program and which cannot read a file path: the
  // bytes are read here.
  Module["wasmBinary"] = require("fs").readFileSync(__filename.replace(/\.js$/, ".wasm"));
  // The program sees node's environment (TMPDIR, NO_COLOR, PATH), as any
  // program of the system would, not emscripten's stand-in for a browser.
  Module["preRun"] = [function () { Object.assign(ENV, process.env); }];
}
