// SPDX-License-Identifier: GPL-3.0-or-later
// The web module's diff() under node: the script, exit status and standard
// error of velkorn-cli diff for the same two files and options, and a
// script that run() turns into the modified file again.
//
// VELKORN_WEB_BUILD: the WebAssembly build folder (velkorn.mjs, velkorn-cli.js).
// VELKORN_LINUX_CLI: the Linux velkorn-cli to compare with; velkorn-cli.js
// stands in when there is none.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { pathToFileURL } from "node:url";

const build = process.env.VELKORN_WEB_BUILD;
const sourceDir = process.env.VELKORN_SOURCE_DIR || path.resolve(path.dirname(new URL(import.meta.url).pathname), "../..");
const linuxCli = process.env.VELKORN_LINUX_CLI;
const cli = linuxCli && existsSync(linuxCli) ? [linuxCli] : [process.execPath, path.join(build, "velkorn-cli.js")];

const demoExe = new Uint8Array(readFileSync(path.join(sourceDir, "examples/demo/DEMO.EXE")));
const demoScript = readFileSync(path.join(sourceDir, "examples/demo/demo.pat"));
const bytes = (text) => new TextEncoder().encode(text);
const latin1 = (text) => Uint8Array.from(text, (c) => c.charCodeAt(0));

// A catalogue in which the demo's load image of 96 bytes is a release.
const demoCatalogue = bytes(
  "[DMO]\nexefile = DEMO.EXE\nknown versions = 2\nversion[0] = 1.0\nversion[1] = 1.0b\n\n" +
    "[DMO::1.0]\nexesize = 96\n\n[DMO::1.0b]\nexesize = 96\n",
);

let velkorn;
let work;
// The demo as its script leaves it: %NEWPARAS grew it by two paragraphs.
let demoPatched;
before(async () => {
  const { openVelkorn } = await import(pathToFileURL(path.join(build, "velkorn.mjs")).href);
  velkorn = await openVelkorn();
  work = mkdtempSync(path.join(tmpdir(), "velkorn-web-diff-"));
  const run = await velkorn.run({
    files: [
      { path: "DEMO.EXE", data: demoExe },
      { path: "demo.pat", data: demoScript },
    ],
    script: "demo.pat",
    answers: { save: true },
  });
  assert.equal(run.exitStatus, 0);
  demoPatched = run.saved[0].data;
});
after(() => rmSync(work, { recursive: true, force: true }));

// velkorn-cli diff in a folder holding the two files under their paths (and
// the catalogue as its patcher.ini), started there.
let folders = 0;
function CliDiff({ original, modified, ext, version, catalogue }) {
  const root = path.join(work, String(++folders));
  for (const file of [original, modified]) {
    mkdirSync(path.dirname(path.join(root, file.path)), { recursive: true });
    writeFileSync(path.join(root, file.path), file.data);
  }
  if (catalogue) writeFileSync(path.join(root, "patcher.ini"), catalogue);
  const options = [...(ext ? ["--ext", ext] : []), ...(version ? ["--version", version] : [])];
  const diff = spawnSync(cli[0], [...cli.slice(1), "diff", ...options, original.path, modified.path], { cwd: root });
  return {
    script: diff.stdout.toString("latin1"),
    exitStatus: diff.status,
    messages: diff.stderr.toString().split("\n").filter((line) => line !== ""),
  };
}

const Comparable = (result) => ({ script: result.script, exitStatus: result.exitStatus, messages: result.messages });

describe("diff gives what velkorn-cli diff gives for the same files and options", () => {
  // Each file as its path and its bytes (given late: the patched demo is made first).
  const demo = (at) => [at, () => demoExe];
  const patched = (at) => [at, () => demoPatched];
  const data = (at) => [at, () => latin1('A "quoted" \\ text\x00\xff')];
  const cases = [
    { name: "the demo against its patched output", original: demo("DEMO.EXE"), modified: patched("out/DEMO.EXE") },
    { name: "two equal files", original: demo("DEMO.EXE"), modified: demo("copy/DEMO.EXE") },
    { name: "a shorter load image", original: patched("DEMO.EXE"), modified: demo("old/DEMO.EXE") },
    {
      name: "a data file of another length",
      original: data("DATA.BIN"),
      modified: ["b/DATA.BIN", () => latin1("shorter")],
    },
    { name: "an executable against a data file", original: demo("DEMO.EXE"), modified: data("DATA.BIN") },
    {
      name: "the release of a catalogue given, and the others named",
      original: demo("DEMO.EXE"),
      modified: patched("out/DEMO.EXE"),
      catalogue: demoCatalogue,
    },
    {
      name: "the release chosen by --ext and --version",
      original: demo("DEMO.EXE"),
      modified: patched("out/DEMO.EXE"),
      catalogue: demoCatalogue,
      ext: "dmo",
      version: "1.0b",
    },
    { name: "an --ext that no release fits", original: demo("DEMO.EXE"), modified: patched("out/DEMO.EXE"), ext: "CK4" },
    { name: "an empty original", original: ["EMPTY.BIN", () => new Uint8Array(0)], modified: data("DATA.BIN") },
    {
      name: "a modified file over the 64 MiB a patch run opens",
      original: data("DATA.BIN"),
      modified: ["big/DATA.BIN", () => new Uint8Array(64 * 1024 * 1024 + 1)],
    },
  ];
  for (const item of cases) {
    test(item.name, async () => {
      const file = ([at, contents]) => ({ path: at, data: contents() });
      const request = { ...item, original: file(item.original), modified: file(item.modified) };
      const expected = CliDiff(request);
      const result = await velkorn.diff(request);
      assert.deepEqual(Comparable(result), expected);
    });
  }
});

describe("what diff says", () => {
  test("two equal files: a script that patches nothing, and a note", async () => {
    const result = await velkorn.diff({
      original: { path: "DEMO.EXE", data: demoExe },
      modified: { path: "copy/DEMO.EXE", data: demoExe },
    });
    assert.deepEqual({ ...result, script: undefined }, {
      script: undefined,
      exitStatus: 0,
      messages: ["velkorn-cli diff: the files do not differ: the script patches nothing"],
      notes: ["the files do not differ: the script patches nothing"],
      limitations: [],
      identical: true,
    });
    assert.match(result.script, /\n%EXEFILE DEMO.EXE 96\n%END\n$/);
  });

  test("what no command can do: exit 1, named in the script and the messages", async () => {
    const result = await velkorn.diff({
      original: { path: "DATA.BIN", data: latin1("0123456789") },
      modified: { path: "new/DATA.BIN", data: latin1("0123456789AB") },
    });
    const limitation = "the modified file has 12 bytes, the original 10: a data file cannot change its length";
    assert.equal(result.exitStatus, 1);
    assert.deepEqual(result.limitations, [limitation]);
    assert.deepEqual(result.messages, ["velkorn-cli diff: not in the script, no command can do it: " + limitation]);
    assert.ok(result.script.includes("# NOT DONE by this script, since no command can do it:\n"));
    assert.ok(result.script.endsWith("%END\n"));
  });
});

describe("the script of diff, run on the original by run(), makes the modified file", () => {
  const cases = [
    { name: "the demo, which %NEWPARAS grew", path: "DEMO.EXE", original: () => demoExe, modified: () => demoPatched },
    {
      name: "a data file: quotes, backslashes, bytes outside the printable ones, the last byte",
      path: "DATA.BIN",
      original: () => latin1('say "hi" to C:\\GAMES\x00\x01 then stop.'),
      modified: () => latin1('say "ho" to D:\\GAMES\x1a\xff then stop!'),
    },
  ];
  for (const item of cases) {
    test(item.name, async () => {
      const made = await velkorn.diff({
        original: { path: item.path, data: item.original() },
        modified: { path: "new/" + item.path, data: item.modified() },
      });
      assert.equal(made.exitStatus, 0, made.messages.join("\n"));
      const run = await velkorn.run({
        files: [
          { path: item.path, data: item.original() },
          { path: "made.pat", data: bytes(made.script) },
        ],
        script: "made.pat",
        answers: { save: true },
      });
      assert.equal(run.exitStatus, 0);
      assert.deepEqual(run.rows.filter((row) => row.severity === 0 || row.severity === 1), []);
      assert.deepEqual(run.saved.map((file) => file.path), [item.path]);
      assert.deepEqual(run.saved[0].data, new Uint8Array(item.modified()));
    });
  }
});

describe("refused before anything is compared", () => {
  const demo = { path: "DEMO.EXE", data: demoExe };
  const cases = [
    { name: "no original", request: { modified: demo }, message: "velkorn: original is not a file {path, data}" },
    {
      name: "a path that names no file",
      request: { original: demo, modified: { path: "new/", data: demoExe } },
      message: 'velkorn: the path "new/" of modified names no file',
    },
    {
      name: "a file without data",
      request: { original: { path: "DEMO.EXE" }, modified: demo },
      message: 'velkorn: the file "DEMO.EXE" has no data (a Uint8Array or an ArrayBuffer)',
    },
    { name: "an ext that is no text", request: { original: demo, modified: demo, ext: 4 }, message: "velkorn: ext is not a text" },
    {
      name: "a catalogue without data",
      request: { original: demo, modified: demo, catalogue: "[CK4]" },
      message: "velkorn: catalogue has no data (the bytes of a patcher.ini)",
    },
  ];
  for (const item of cases) {
    test(item.name, async () => {
      assert.deepEqual(await velkorn.diff(item.request), {
        script: "",
        exitStatus: 2,
        messages: [item.message],
        notes: [],
        limitations: [],
        identical: false,
      });
    });
  }
});

test("a diff leaves nothing for the next one: neither a refusal nor a catalogue", async () => {
  const refused = await velkorn.diff({
    original: { path: "HUGE.EXE", data: new Uint8Array(64 * 1024 * 1024 + 1) },
    modified: { path: "DEMO.EXE", data: demoExe },
  });
  assert.deepEqual(refused.messages, ['velkorn-cli diff: cannot read "HUGE.EXE": it is larger than a patch run opens (64 MB)']);
  const catalogued = await velkorn.diff({
    original: { path: "DEMO.EXE", data: demoExe },
    modified: { path: "new/DEMO.EXE", data: demoPatched },
    catalogue: demoCatalogue,
  });
  assert.equal(catalogued.exitStatus, 0);
  assert.match(catalogued.script, /\n%EXT DMO\n%VERSION 1.0\n/);
  const plain = await velkorn.diff({
    original: { path: "DEMO.EXE", data: demoExe },
    modified: { path: "new/DEMO.EXE", data: demoPatched },
  });
  assert.equal(plain.exitStatus, 0);
  assert.match(plain.script, /\n%EXEFILE DEMO.EXE 96\n/);
  // A run after the diffs sees only its own files.
  const run = await velkorn.run({ files: [{ path: "demo.pat", data: demoScript }], script: "demo.pat" });
  assert.equal(run.requests[0].kind, "open");
});
