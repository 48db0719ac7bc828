#!/usr/bin/env node
// SPDX-License-Identifier: GPL-3.0-or-later
// Size and speed of the WebAssembly module, beside the native velkorn-cli.
//
//   node tools/bench_web.mjs [--build build-web] [--cli build/velkorn-cli] [--runs 5] [--markdown]
//
// Sizes: every file of the module (velkorn.mjs, velkorn-core.js,
// velkorn-core.wasm) and of the site in BUILD/site/, raw and gzipped (-9),
// the transfer size of a visit. Times, medians of --runs rounds, the cases
// of a round run one after another so that each ratio compares runs of the
// same moment on a shared machine:
//   open     openVelkorn() in node: compiling and instantiating the module
//   demo     the demo's run() warm (the module open), against the native
//            velkorn-cli's whole process on the same folder and options
//   25,000   a script of 25,000 %PATCH lines on a %MAKEFILE image, the same way
// velkorn-cli.js under node (a whole node process) is given for comparison.
import { spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { gzipSync } from "node:zlib";

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), "..");
const settings = { build: path.join(root, "build-web"), cli: path.join(root, "build/velkorn-cli"), runs: 5, markdown: false };
for (let i = 2; i < process.argv.length; ++i) {
  const option = process.argv[i].replace(/^--/, "");
  if (option === "markdown") settings.markdown = true;
  else if (option in settings) settings[option] = option === "runs" ? Number(process.argv[++i]) : path.resolve(process.argv[++i]);
  else {
    console.error(`bench_web: unknown option ${process.argv[i]}`);
    process.exit(2);
  }
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};
const ms = (value) => value.toFixed(1) + " ms";
const kb = (bytes) => (bytes / 1000).toFixed(1) + " KB";

function FilesOf(folder, prefix = "") {
  const found = [];
  for (const name of readdirSync(folder).sort()) {
    const full = path.join(folder, name);
    if (statSync(full).isDirectory()) found.push(...FilesOf(full, prefix + name + "/"));
    else found.push({ name: prefix + name, data: readFileSync(full) });
  }
  return found;
}

// --- sizes -------------------------------------------------------------------------
const moduleFiles = ["velkorn.mjs", "velkorn-core.js", "velkorn-core.wasm"].map((name) => ({
  name,
  data: readFileSync(path.join(settings.build, name)),
}));
const sizes = (files) =>
  files.map((file) => ({ name: file.name, raw: file.data.length, gzip: gzipSync(file.data, { level: 9 }).length }));
const moduleSizes = sizes(moduleFiles);
let siteSizes = [];
try {
  siteSizes = sizes(FilesOf(path.join(settings.build, "site")));
} catch {
  // no site assembled yet
}
const total = (list, key) => list.reduce((sum, file) => sum + file[key], 0);

// --- inputs ------------------------------------------------------------------------
const work = mkdtempSync(path.join(tmpdir(), "velkorn-bench-web-"));
function PatchScript(lines) {
  let text = `%MAKEFILE bench.bin ${lines * 10}\n`;
  for (let i = 0; i < lines; ++i) text += `%PATCH $${(i * 10).toString(16).toUpperCase()} $41 $1234W "abc" $12345678L\n`;
  return text;
}
const cases = [
  {
    name: "the demo",
    files: [
      { path: "DEMO.EXE", data: readFileSync(path.join(root, "examples/demo/DEMO.EXE")) },
      { path: "demo.pat", data: readFileSync(path.join(root, "examples/demo/demo.pat")) },
    ],
    script: "demo.pat",
  },
  { name: "25,000 %PATCH lines", files: [{ path: "patch.pat", data: Buffer.from(PatchScript(25000)) }], script: "patch.pat" },
];
for (const item of cases) {
  item.folder = path.join(work, item.script.replace(/\W/g, "_"));
  mkdirSync(item.folder);
  for (const file of item.files) writeFileSync(path.join(item.folder, file.path), file.data);
}

// --- times -------------------------------------------------------------------------
const { openVelkorn } = await import(pathToFileURL(path.join(settings.build, "velkorn.mjs")).href);
const wasmBinary = readFileSync(path.join(settings.build, "velkorn-core.wasm"));
const timed = async (action) => {
  const start = performance.now();
  const result = await action();
  return [performance.now() - start, result];
};
const opens = [];
let velkorn = null;
for (let round = 0; round < settings.runs; ++round) {
  const [time, opened] = await timed(() => openVelkorn({ wasmBinary }));
  opens.push(time);
  velkorn = opened;
}
const process_run = (program, item) => {
  const out = path.join(item.folder, "out");
  rmSync(out, { recursive: true, force: true });
  const start = performance.now();
  const run = spawnSync(program[0], [...program.slice(1), "--json", "-o", out + "/", item.script], { cwd: item.folder });
  const time = performance.now() - start;
  if (run.status !== 0) throw new Error(`${program.join(" ")} ended with ${run.status}: ${run.stderr}`);
  return time;
};
for (const item of cases) {
  item.native = [];
  item.module = [];
  item.node = [];
  // One warm-up run of each, not counted.
  await velkorn.run({ files: item.files, script: item.script, answers: { save: true } });
  for (let round = 0; round < settings.runs; ++round) {
    item.native.push(process_run([settings.cli], item));
    const [time, result] = await timed(() =>
      velkorn.run({ files: item.files, script: item.script, answers: { save: true } }));
    if (result.exitStatus !== 0) throw new Error(`the module's run of ${item.name} ended with ${result.exitStatus}`);
    item.module.push(time);
    item.node.push(process_run([process.execPath, path.join(settings.build, "velkorn-cli.js")], item));
  }
}
rmSync(work, { recursive: true, force: true });

// --- the table -----------------------------------------------------------------------
const lines = [];
if (settings.markdown) {
  lines.push("| What | Raw | Gzipped |", "|---|---|---|");
  for (const file of moduleSizes) lines.push(`| ${file.name} | ${kb(file.raw)} | ${kb(file.gzip)} |`);
  lines.push(`| the module in all | ${kb(total(moduleSizes, "raw"))} | ${kb(total(moduleSizes, "gzip"))} |`);
  if (siteSizes.length) {
    lines.push(`| the site in all (${siteSizes.length} files) | ${kb(total(siteSizes, "raw"))} | ${kb(total(siteSizes, "gzip"))} |`);
  }
  lines.push("", "| Case (node) | Module `run()`, warm | Native velkorn-cli process | Ratio | velkorn-cli.js process |", "|---|---|---|---|---|");
  lines.push(`| \`openVelkorn()\` | ${ms(median(opens))} | | | |`);
  for (const item of cases) {
    const ratio = median(item.module) / median(item.native);
    lines.push(`| ${item.name} | ${ms(median(item.module))} | ${ms(median(item.native))} | ${ratio.toFixed(2)} x | ${ms(median(item.node))} |`);
  }
  lines.push("", `Medians of ${settings.runs} rounds; node ${process.version}.`);
} else {
  for (const file of moduleSizes) lines.push(`${file.name.padEnd(20)} ${kb(file.raw).padStart(10)} ${kb(file.gzip).padStart(10)} gzipped`);
  lines.push(`${"module in all".padEnd(20)} ${kb(total(moduleSizes, "raw")).padStart(10)} ${kb(total(moduleSizes, "gzip")).padStart(10)} gzipped`);
  if (siteSizes.length) {
    lines.push(`${"site in all".padEnd(20)} ${kb(total(siteSizes, "raw")).padStart(10)} ${kb(total(siteSizes, "gzip")).padStart(10)} gzipped (${siteSizes.length} files)`);
  }
  lines.push(`openVelkorn()         ${ms(median(opens))}`);
  for (const item of cases) {
    const ratio = median(item.module) / median(item.native);
    lines.push(`${item.name}: run() ${ms(median(item.module))}, native process ${ms(median(item.native))} ` +
               `(ratio ${ratio.toFixed(2)}), velkorn-cli.js process ${ms(median(item.node))}`);
  }
}
console.log(lines.join("\n"));
