// SPDX-License-Identifier: GPL-3.0-or-later
// Runs Velkorn's core away from the page, so a long run leaves the page
// responsive (it shows progress and can stop the run). The worker keeps the
// folder that the runs see.
import { openVelkorn } from "../velkorn.mjs";
import { crc32 } from "./crc32.js";
import { packRows } from "./rows.js";
import { isExecutable, isScript } from "./sniff.js";

const folder = new Map(); // path -> bytes
// The catalogue that a run merges over the built-in one: patcher.ini at the
// top of its folder.
const CatalogueName = "patcher.ini";
let velkorn = null;

async function core() {
  velkorn ??= await openVelkorn();
  return velkorn;
}

// What the list of found files shows of each file: size, CRC-32, whether it
// is a script, and for an executable its release from the catalogue (with
// the folder's patcher.ini merged over it, as a run has it).
async function describe(files, seen) {
  const found = [];
  for (const { path, data } of files) {
    const entry = { path, size: data.length, crc32: crc32(data), script: isScript(path, data) };
    entry.executable = !entry.script && isExecutable(data);
    found.push(entry);
  }
  const executables = found.filter((entry) => entry.executable);
  if (executables.length) {
    const module = await core();
    const identities = await module.identify({ files: seen, paths: executables.map((entry) => entry.path) });
    executables.forEach((entry, at) => (entry.identity = identities[at]));
  }
  return found;
}

const folderFiles = () => [...folder].map(([path, data]) => ({ path, data }));

// A file that a script is made from is not in the folder (the original and
// the modified file often share a name), but its release comes from the
// same catalogue.
async function describeAside(file) {
  const catalogue = folder.get(CatalogueName);
  const aside = { path: `aside/${file.path}`, data: file.data };
  const files = catalogue ? [{ path: CatalogueName, data: catalogue }, aside] : [aside];
  const [entry] = await describe([aside], files);
  return { ...entry, path: file.path };
}

// The script that turns the original into the modified file, made with the
// catalogue a run of the folder would use.
async function diff({ original, modified, ext, version }) {
  const module = await core();
  const catalogue = folder.get(CatalogueName);
  const made = await module.diff({ original, modified, ext, version, ...(catalogue ? { catalogue } : {}) });
  return { ...made, catalogueMerged: Boolean(catalogue) };
}

async function run({ script, answers }) {
  const module = await core();
  const result = await module.run({ files: folderFiles(), script, answers });
  // Copies of the saved bytes, each in a buffer of its own: a view into the
  // core's memory would post (or detach) the whole of it.
  const saved = (result.saved ?? []).map((file) => ({ ...file, data: new Uint8Array(file.data) }));
  const rows = (result.rows ?? []).map((row) => ({ severity: row.severity, text: withPageNames(row.text) }));
  const requests = (result.requests ?? []).map((request) => ({
    ...request,
    prompt: withPageNames(request.prompt),
    reason: withPageNames(request.reason),
  }));
  const messages = (result.messages ?? []).map(withPageNames);
  return { exitStatus: result.exitStatus, messages, requests, saved, packedRows: packRows(rows) };
}

// The module runs in folders of its own: the files in "/run/", saved files
// in "/saved/", dumps in "/dumps/". The user knows the files by their names
// (a saved one as its download), so rows and requests name them so.
function withPageNames(text) {
  return String(text).replace(/"\/(run|saved|dumps)\//g, '"');
}

const operations = {
  open: async () => {
    await core();
    return true;
  },
  put: async ({ files }) => {
    for (const file of files) folder.set(file.path, file.data);
    return describe(files, folderFiles());
  },
  remove: async ({ paths }) => {
    for (const path of paths) folder.delete(path);
    return true;
  },
  clear: async () => {
    folder.clear();
    return true;
  },
  read: async ({ path }) => folder.get(path) ?? null,
  describeAside: async ({ file }) => describeAside(file),
  run,
  diff,
};

self.onmessage = async (event) => {
  const { id, op } = event.data;
  try {
    if (!operations[op]) throw new Error(`no such operation: ${op}`);
    const result = await operations[op](event.data);
    const transfer =
      op === "run"
        ? [...result.saved.map((file) => file.data.buffer), result.packedRows.starts.buffer, result.packedRows.severities.buffer]
        : [];
    self.postMessage({ id, result }, unique(transfer));
  } catch (error) {
    self.postMessage({ id, error: String(error?.message ?? error) });
  }
};

function unique(buffers) {
  return [...new Set(buffers)].filter((buffer) => buffer instanceof ArrayBuffer && buffer.byteLength > 0);
}
