// SPDX-License-Identifier: GPL-3.0-or-later
// velkorn.identify() under node: the release of each executable as the
// Linux velkorn-cli identify tells it for the same folder, a patcher.ini of
// the folder included.
//
// VELKORN_WEB_BUILD: the WebAssembly build folder; VELKORN_LINUX_CLI: the
// Linux velkorn-cli (the test is skipped without it).
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { test } from "node:test";
import { pathToFileURL } from "node:url";

const build = process.env.VELKORN_WEB_BUILD;
const linuxCli = process.env.VELKORN_LINUX_CLI;
const sourceDir = process.env.VELKORN_SOURCE_DIR || path.resolve(path.dirname(new URL(import.meta.url).pathname), "../..");

// An MZ file of a two-paragraph header and a load image of that size.
function executable(imageBytes) {
  const total = 32 + imageBytes;
  const file = new Uint8Array(total);
  const view = new DataView(file.buffer);
  file.set([0x4d, 0x5a]);
  view.setUint16(2, total % 512, true);
  view.setUint16(4, Math.ceil(total / 512), true);
  view.setUint16(8, 2, true);
  return file;
}

// velkorn-cli identify's lines as the module's entries.
function cliIdentities(folder, names) {
  const done = spawnSync(linuxCli, ["identify", ...names], { cwd: folder, encoding: "latin1" });
  const found = new Map(names.map((name) => [name, { path: name, executable: false }]));
  for (const line of done.stdout.split("\n").filter(Boolean)) {
    const [, name, release, imageBytes, lzexe] =
      /^(.*?): (.*?)(?: \(image (\d+) bytes(?:, LZEXE (.*))?\))?$/.exec(line) ?? [];
    if (release === "not a DOS executable") continue;
    const entry = found.get(name);
    Object.assign(entry, { executable: true, imageBytes: Number(imageBytes), lzexe: lzexe ?? "" });
    entry.releases ??= [];
    if (release !== "unknown") {
      const [extension, version] = release.split(" ");
      entry.releases.push({ extension, version });
    }
  }
  return [...found.values()];
}

test("identify tells the releases velkorn-cli identify tells", { skip: !linuxCli || !existsSync(linuxCli) }, async () => {
  const { openVelkorn } = await import(pathToFileURL(path.join(build, "velkorn.mjs")).href);
  const velkorn = await openVelkorn();
  const files = [
    { path: "KEEN4E.EXE", data: executable(251712) }, // Keen 4 v1.4's load image
    { path: "DEMO.EXE", data: readFileSync(path.join(sourceDir, "examples/demo/DEMO.EXE")) },
    { path: "README.TXT", data: new TextEncoder().encode("Have fun.\n") },
    // A release of the folder's own catalogue, of the demo's size.
    { path: "patcher.ini", data: new TextEncoder().encode("[DMO]\nexefile = DEMO.EXE\nknown versions = 1\nversion[0] = 1.0\n\n[DMO::1.0]\nexesize = 96\n") },
  ];
  const names = ["KEEN4E.EXE", "DEMO.EXE", "README.TXT"];
  const folder = mkdtempSync(path.join(tmpdir(), "velkorn-identify-"));
  try {
    for (const file of files) writeFileSync(path.join(folder, file.path), file.data);
    const expected = cliIdentities(folder, names);
    assert.deepEqual(expected[1].releases, [{ extension: "DMO", version: "1.0" }], "the folder's patcher.ini counts");
    assert.deepEqual(await velkorn.identify({ files, paths: names }), expected);
    // Without the folder's catalogue the demo is of no known release.
    const [demo] = await velkorn.identify({ files: files.slice(0, 3), paths: ["DEMO.EXE"] });
    assert.deepEqual(demo, { path: "DEMO.EXE", executable: true, imageBytes: 96, lzexe: "", releases: [] });
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
});
