// SPDX-License-Identifier: GPL-3.0-or-later
// The web module (velkorn.mjs) under node: its run() gives velkorn-cli --json's
// rows, standard error, exit status and bytes for the same folder and the
// options its answers stand for; requesters it cannot answer are listed;
// what it refuses, it refuses before running anything.
//
// VELKORN_WEB_BUILD: the WebAssembly build folder (velkorn.mjs, velkorn-cli.js).
// VELKORN_LINUX_CLI: the Linux velkorn-cli to compare with; velkorn-cli.js
// stands in when there is none.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { pathToFileURL } from "node:url";

const build = process.env.VELKORN_WEB_BUILD;
const sourceDir = process.env.VELKORN_SOURCE_DIR || path.resolve(path.dirname(new URL(import.meta.url).pathname), "../..");
const linuxCli = process.env.VELKORN_LINUX_CLI;
const cli = linuxCli && existsSync(linuxCli) ? [linuxCli] : [process.execPath, path.join(build, "velkorn-cli.js")];

const demoExe = readFileSync(path.join(sourceDir, "examples/demo/DEMO.EXE"));
const demoScript = readFileSync(path.join(sourceDir, "examples/demo/demo.pat"));
const bytes = (text) => new TextEncoder().encode(text);

let velkorn;
let work;
before(async () => {
  const { openVelkorn } = await import(pathToFileURL(path.join(build, "velkorn.mjs")).href);
  velkorn = await openVelkorn();
  work = mkdtempSync(path.join(tmpdir(), "velkorn-web-test-"));
});
after(() => rmSync(work, { recursive: true, force: true }));

// The files of a run as a folder on disk, for velkorn-cli.
let folders = 0;
function Folder(files) {
  const root = path.join(work, String(++folders));
  for (const file of files) {
    mkdirSync(path.dirname(path.join(root, "in", file.path)), { recursive: true });
    writeFileSync(path.join(root, "in", file.path), file.data);
  }
  mkdirSync(path.join(root, "in"), { recursive: true });
  mkdirSync(path.join(root, "dumps"));
  return root;
}

function ListFiles(folder, prefix = "") {
  const found = [];
  for (const name of readdirSync(folder).sort()) {
    const full = path.join(folder, name);
    if (statSync(full).isDirectory()) {
      found.push(...ListFiles(full, prefix + name + "/"));
    } else {
      found.push({ path: prefix + name, data: new Uint8Array(readFileSync(full)) });
    }
  }
  return found;
}

// velkorn-cli --json in the folder; its paths written as the module's
// in-memory folders are named (the run's folder /run, saves in /saved/,
// dumps in /dumps/), so that the two can be compared.
function RunCli(root, options, script) {
  const out = path.join(root, "saved");
  const dumps = path.join(root, "dumps");
  const args = options.map((option) => option.replace("SAVED/", out + "/").replace("DUMPS", dumps));
  const run = spawnSync(cli[0], [...cli.slice(1), "--json", ...args, script], { cwd: path.join(root, "in") });
  const native = (text) => text.split(out + "/").join("/saved/").split(dumps + "/").join("/dumps/")
    .split(path.join(root, "in")).join("/run");
  const lines = (text) => native(text).split("\n").filter((line) => line !== "");
  return {
    exitStatus: run.status,
    rows: lines(run.stdout.toString("latin1")).map((line) => JSON.parse(line)),
    messages: lines(run.stderr.toString()),
    saved: [
      ...(existsSync(out) ? ListFiles(out).map((file) => ({ ...file, kind: "file" })) : []),
      ...ListFiles(dumps).map((file) => ({ ...file, kind: "dump" })),
    ],
  };
}

function Comparable(result) {
  return {
    exitStatus: result.exitStatus,
    rows: result.rows,
    messages: result.messages,
    saved: result.saved
      .map((file) => ({ path: file.path, kind: file.kind, data: Buffer.from(file.data).toString("hex") }))
      .sort((a, b) => (a.kind + a.path < b.kind + b.path ? -1 : 1)),
  };
}

const demo = [
  { path: "DEMO.EXE", data: demoExe },
  { path: "demo.pat", data: demoScript },
];

describe("a run gives what velkorn-cli --json gives with the options its answers stand for", () => {
  const cases = [
    { name: "the demo, saved under its own name", answers: { save: true }, options: ["-o", "SAVED/"] },
    {
      name: "the demo without the overlap check",
      answers: { save: true, overlapCheck: false },
      options: ["--no-overlap-check", "-o", "SAVED/"],
    },
    { name: "the demo, nothing saved", answers: {}, options: [] },
    {
      name: "the game in another folder under another name, opened as answered",
      files: [
        { path: "GAME/OTHER.EXE", data: demoExe },
        { path: "MOD/MOD.PAT", data: demoScript },
      ],
      script: "MOD/MOD.PAT",
      answers: { open: ["GAME/OTHER.EXE"], save: true },
      options: ["--open", "GAME/OTHER.EXE", "-o", "SAVED/"],
    },
    {
      name: "dumps under the last part of their names, and a second save of one name refused",
      files: [
        { path: "DEMO.EXE", data: demoExe },
        { path: "DATA.BIN", data: bytes("0123456789") },
        {
          path: "dump.pat",
          data: bytes(
            '%EXEFILE DEMO.EXE -1\n%DUMP "..\\\\DUMPS\\\\MSG.BIN" $20 16\n%DUMP MSG.BIN\n' +
              "%FILE DATA.BIN 10\n%PATCH 0 $41\n%FILE DATA.BIN 10\n%END\n",
          ),
        },
      ],
      script: "dump.pat",
      answers: { dump: true, save: true },
      options: ["--dump-dir", "DUMPS", "-o", "SAVED/"],
    },
    {
      name: "a file over the 64 MiB a file image holds",
      files: [
        { path: "BIG.DAT", data: new Uint8Array(64 * 1024 * 1024 + 1) },
        { path: "big.pat", data: bytes("%FILE BIG.DAT -1\n%PATCH 0 1\n%END\n") },
      ],
      script: "big.pat",
      answers: { save: true },
      options: ["-o", "SAVED/"],
    },
    { name: "an executable given as the script", script: "DEMO.EXE", answers: { save: true }, options: ["-o", "SAVED/"] },
  ];
  for (const item of cases) {
    test(item.name, async () => {
      const files = item.files || demo;
      const script = item.script || "demo.pat";
      const expected = RunCli(Folder(files), item.options, script);
      const result = await velkorn.run({ files, script, answers: item.answers });
      assert.deepEqual(Comparable(result), Comparable(expected));
    });
  }

  test("the demo's rows and bytes, pinned", async () => {
    const result = await velkorn.run({ files: demo, script: "demo.pat", answers: { save: true } });
    assert.equal(result.exitStatus, 0);
    assert.equal(result.rows.length, 14);
    assert.deepEqual(result.rows.at(-1), {
      severity: 2,
      text: 'Patched file was saved to "/saved/DEMO.EXE"',
      line: 34,
      file: "DEMO.EXE",
    });
    assert.equal(result.saved.length, 1);
    assert.equal(result.saved[0].data.length, 224);
    const written = Buffer.from(result.saved[0].data);
    assert.ok(written.includes("Patched by the demo."));
    assert.ok(written.includes("Hello from Velkorn: this message was PATCHED.\r\n$"));
  });
});

describe("requesters that no answer takes", () => {
  test("are cancelled and listed, so that a page can ask and run again", async () => {
    const first = await velkorn.run({
      files: [
        { path: "MOD/MOD.PAT", data: demoScript },
        { path: "GAME/DEMO.EXE", data: demoExe },
      ],
      script: "MOD/MOD.PAT",
    });
    assert.equal(first.exitStatus, 1);
    assert.deepEqual(first.requests, [
      {
        kind: "open",
        prompt: 'Open "DEMO.EXE" for patching...',
        file: "DEMO.EXE",
        reason: 'no file "DEMO.EXE" in the current folder or next to the script',
      },
    ]);
    assert.deepEqual(first.messages, [
      'velkorn-cli: no file "DEMO.EXE" in the current folder or next to the script; the requester counts as ' +
        "cancelled (use --open PATH)",
    ]);

    const second = await velkorn.run({
      files: [
        { path: "MOD/MOD.PAT", data: demoScript },
        { path: "GAME/DEMO.EXE", data: demoExe },
      ],
      script: "MOD/MOD.PAT",
      answers: { open: ["GAME/DEMO.EXE"] },
    });
    assert.deepEqual(second.requests, [
      { kind: "save", prompt: 'Save patched file "GAME/DEMO.EXE" as...', file: "DEMO.EXE", reason: "answers.save is not given" },
    ]);
    assert.equal(second.rows.at(-1).text, "Patched file was NOT saved");
  });

  test("a save named for another file, and a dump without answers.dump", async () => {
    const result = await velkorn.run({
      files: [
        { path: "DEMO.EXE", data: demoExe },
        { path: "d.pat", data: bytes("%EXEFILE DEMO.EXE -1\n%DUMP OUT.BIN 0 4\n%END\n") },
      ],
      script: "d.pat",
      answers: { save: { "KEEN4E.EXE": "KEEN4E.EXE" } },
    });
    assert.deepEqual(result.requests, [
      { kind: "dump", prompt: "Dump OUT.BIN as ...", file: "OUT.BIN", reason: "answers.dump is not true" },
      {
        kind: "save",
        prompt: 'Save patched file "DEMO.EXE" as...',
        file: "DEMO.EXE",
        reason: 'answers.save names no path for "DEMO.EXE"',
      },
    ]);
    assert.deepEqual(result.messages, ['velkorn-cli: "OUT.BIN" not written (use --dump-dir DIR)']);
    assert.deepEqual(result.saved, []);
  });
});

describe("answers.save as an object", () => {
  test("saves a file under the path named for its name (letter case aside)", async () => {
    const own = await velkorn.run({ files: demo, script: "demo.pat", answers: { save: true } });
    const named = await velkorn.run({ files: demo, script: "demo.pat", answers: { save: { "demo.exe": "mod/NEW.EXE" } } });
    assert.equal(named.exitStatus, 0);
    assert.deepEqual(
      named.saved.map((file) => [file.path, file.kind]),
      [["mod/NEW.EXE", "file"]],
    );
    assert.deepEqual(named.saved[0].data, own.saved[0].data);
    assert.equal(named.rows.at(-1).text, 'Patched file was saved to "/saved/mod/NEW.EXE"');
  });
});

describe("refused before anything runs", () => {
  const cases = [
    {
      name: "more than 256 MiB in all",
      files: [
        { path: "demo.pat", data: demoScript },
        { path: "HUGE.DAT", data: new Uint8Array(256 * 1024 * 1024 - demoScript.length + 1) },
      ],
      script: "demo.pat",
      message: "velkorn: the files come to 268435457 bytes, more than the 268435456 (256 MiB) that a run takes; nothing was run",
    },
    {
      name: "a file path that leaves the folder",
      files: [{ path: "../demo.pat", data: demoScript }],
      script: "demo.pat",
      message: 'velkorn: the file path "../demo.pat" is not a path in the folder',
    },
    {
      name: "no script path",
      files: demo,
      script: "",
      message: 'velkorn: the script path "" is not a path in the folder',
    },
    {
      name: "a save path that leaves the output folder",
      files: demo,
      script: "demo.pat",
      answers: { save: { "DEMO.EXE": "../x.exe" } },
      message: 'velkorn: answers.save gives "../x.exe" for "DEMO.EXE", which is not a path in the output folder',
    },
    {
      name: "answers.save that is neither true nor an object",
      files: demo,
      script: "demo.pat",
      answers: { save: "DEMO.EXE" },
      message: "velkorn: answers.save is neither true nor an object of file names and paths",
    },
    {
      name: "a file without data",
      files: [{ path: "demo.pat" }],
      script: "demo.pat",
      message: 'velkorn: the file "demo.pat" has no data (a Uint8Array or an ArrayBuffer)',
    },
    {
      name: "answers.open that is no list",
      files: demo,
      script: "demo.pat",
      answers: { open: "DEMO.EXE" },
      message: "velkorn: answers.open is not a list of paths",
    },
    {
      name: "a file and a folder of one name",
      files: [
        { path: "A", data: bytes("x") },
        { path: "A/demo.pat", data: demoScript },
      ],
      script: "A/demo.pat",
      message: 'velkorn: the file "A/demo.pat" cannot be put into the folder beside the others',
    },
  ];
  for (const item of cases) {
    test(item.name, async () => {
      const result = await velkorn.run({ files: item.files, script: item.script, answers: item.answers || {} });
      assert.deepEqual(result, { rows: [], saved: [], exitStatus: 2, requests: [], messages: [item.message] });
    });
  }

  test("a script that is no file of the run", async () => {
    const result = await velkorn.run({ files: [{ path: "DEMO.EXE", data: demoExe }], script: "demo.pat" });
    assert.equal(result.exitStatus, 2);
    assert.deepEqual(result.messages, [
      'velkorn-cli: cannot read patch script "demo.pat": No such file or directory',
    ]);
  });
});

test("each run starts from an empty folder", async () => {
  const first = await velkorn.run({ files: demo, script: "demo.pat", answers: { save: true } });
  assert.equal(first.exitStatus, 0);
  // The game of the first run is gone, and so is what it saved.
  const second = await velkorn.run({ files: [{ path: "demo.pat", data: demoScript }], script: "demo.pat", answers: { save: true } });
  assert.equal(second.requests[0].kind, "open");
  assert.deepEqual(second.saved, []);
  const third = await velkorn.run({ files: demo, script: "demo.pat", answers: { save: true } });
  assert.equal(third.exitStatus, 0);
  assert.deepEqual(third.messages, []);
});
