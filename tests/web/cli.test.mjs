// SPDX-License-Identifier: GPL-3.0-or-later
// velkorn-cli.js under node, where it differs from the native program's
// system: the access rights of what it saves (emscripten would start it
// with a umask of 0777, and an atomic save gives a new file the rights the
// umask leaves).
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { copyFileSync, mkdtempSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { test } from "node:test";

const build = process.env.VELKORN_WEB_BUILD;
const sourceDir = process.env.VELKORN_SOURCE_DIR;

test("a saved file has the rights of a new file under a umask of 022", () => {
  const folder = mkdtempSync(path.join(tmpdir(), "velkorn-web-cli-"));
  try {
    for (const name of ["DEMO.EXE", "demo.pat"]) {
      copyFileSync(path.join(sourceDir, "examples/demo", name), path.join(folder, name));
    }
    const run = spawnSync(process.execPath, [path.join(build, "velkorn-cli.js"), "-q", "-o", "out/", "demo.pat"], {
      cwd: folder,
    });
    assert.equal(run.status, 0, run.stderr.toString());
    assert.equal(statSync(path.join(folder, "out/DEMO.EXE")).mode & 0o777, 0o644);
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
});
