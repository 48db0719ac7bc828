// SPDX-License-Identifier: GPL-3.0-or-later
// Velkorn's patch run for web pages, in WebAssembly, on the user's machine:
// the files go into an in-memory folder of this page and never leave it.
//
//   import { openVelkorn } from "./velkorn.mjs";
//   const velkorn = await openVelkorn();
//   const result = await velkorn.run({
//     files: [{ path: "KEEN4E.EXE", data: bytes }, { path: "MOD/MOD.PAT", data: bytes }],
//     script: "MOD/MOD.PAT",
//     answers: { open: ["KEEN4E.EXE"], overlapCheck: true, save: true },
//   });
//
//   const made = await velkorn.diff({
//     original: { path: "KEEN4E.EXE", data: bytes },
//     modified: { path: "KEEN4E-EDITED.EXE", data: bytes },
//   });
//
// docs/web.md describes the calls, the answers and the results.
import createVelkornCore from "./velkorn-core.js";

// The most a run takes in all, so that a page never runs out of memory
// (the core holds each file image to 64 MiB on its own).
export const MaxRunBytes = 256 * 1024 * 1024;

// The folders of one run in the in-memory file system; all three are
// removed after the run.
const RunFolder = "/run";
const OutputFolder = "/saved/";
const DumpFolder = "/dumps/";
// The current folder of a diff: empty, or holding the patcher.ini given.
const DiffFolder = "/diff";

// Strings from the core carry one byte per character. Paths and messages
// read as UTF-8 where they are (a name the user gave, as velkorn-cli shows
// it); log rows stay as velkorn-cli --json gives them.
function Utf8IfValid(text) {
  const bytes = Uint8Array.from(text, (c) => c.charCodeAt(0) & 0xff);
  try {
    return new TextDecoder("utf-8", { fatal: true }).decode(bytes);
  } catch {
    return text;
  }
}

// A path of the run's folder, in parts: "/" and "\" both separate folders,
// a leading "/" or drive letter is dropped, and ".." is refused, so that no
// file lands outside the folder. null when the path is unusable.
function PathParts(path) {
  if (typeof path !== "string") return null;
  const parts = path.replace(/^[A-Za-z]:/, "").split(/[/\\]+/).filter((part) => part !== "" && part !== ".");
  if (parts.length === 0 || parts.includes("..")) return null;
  return parts;
}

// The file name that a path ends in, as velkorn-cli takes it from a path
// ("/" and "\\" both separate folders); null when it ends in none.
function FileName(path) {
  if (typeof path !== "string") return null;
  const name = path.split(/[/\\]/).pop();
  return name === "" || name === "." || name === ".." ? null : name;
}

function HasBytes(data) {
  return Boolean(data) && typeof data.byteLength === "number";
}

// The bytes of a Uint8Array, an ArrayBuffer or another view, not copied.
function Bytes(data) {
  return new Uint8Array(data.buffer || data, data.byteOffset || 0, data.byteLength);
}

function Refusal(message) {
  return { rows: [], saved: [], exitStatus: 2, requests: [], messages: ["velkorn: " + message] };
}

function DiffRefusal(message) {
  return { script: "", exitStatus: 2, messages: [message], notes: [], limitations: [], identical: false };
}

function RemoveTree(FS, path) {
  if (!FS.analyzePath(path).exists) return;
  if (FS.isDir(FS.stat(path).mode)) {
    for (const name of FS.readdir(path)) {
      if (name !== "." && name !== "..") RemoveTree(FS, path + "/" + name);
    }
    FS.rmdir(path);
  } else {
    FS.unlink(path);
  }
}

function MakeFolders(FS, parts) {
  let path = "";
  for (const part of parts) {
    path += "/" + part;
    if (!FS.analyzePath(path).exists) FS.mkdir(path);
  }
}

// The module instance, made on first use and again after a failure that
// leaves it unusable (out of memory, say).
async function CreateCore(options) {
  const settings = {
    print: () => {},
    printErr: () => {},
  };
  if (options.wasmBinary) {
    settings.wasmBinary = options.wasmBinary;
  } else if (typeof process === "object" && process.versions && process.versions.node) {
    // node: the bytes from the file beside this module (its fetch cannot
    // read a file: URL).
    const { readFile } = await import("node:fs/promises");
    settings.wasmBinary = await readFile(new URL("./velkorn-core.wasm", import.meta.url));
  }
  return createVelkornCore(settings);
}

class Velkorn {
  constructor(core, options) {
    this.core = core;
    this.options = options;
    this.title = core.ccall("velkorn_title", "string", [], []);
  }

  // Runs a script on the files given; resolves with its result, never
  // rejects for bad input (the result says what was wrong).
  async run({ files = [], script, answers = {} } = {}) {
    if (!Array.isArray(files)) return Refusal("files is not a list of {path, data}");
    const total = files.reduce((sum, file) => sum + (file && file.data ? file.data.byteLength || 0 : 0), 0);
    if (total > MaxRunBytes) {
      return Refusal("the files come to " + total + " bytes, more than the " + MaxRunBytes +
                     " (256 MiB) that a run takes; nothing was run");
    }
    const scriptParts = PathParts(script);
    if (!scriptParts) return Refusal("the script path " + JSON.stringify(script) + " is not a path in the folder");
    for (const file of files) {
      if (!file || !PathParts(file.path)) {
        return Refusal("the file path " + JSON.stringify(file && file.path) + " is not a path in the folder");
      }
      if (!HasBytes(file.data)) {
        return Refusal("the file " + JSON.stringify(file.path) + " has no data (a Uint8Array or an ArrayBuffer)");
      }
    }
    if (answers.open !== undefined && !Array.isArray(answers.open)) {
      return Refusal("answers.open is not a list of paths");
    }
    if (answers.save !== undefined && typeof answers.save !== "boolean" &&
        (typeof answers.save !== "object" || answers.save === null || Array.isArray(answers.save))) {
      return Refusal("answers.save is neither true nor an object of file names and paths");
    }
    const saveAs = answers.save && typeof answers.save === "object" ? answers.save : {};
    for (const [name, path] of Object.entries(saveAs)) {
      if (!PathParts(path)) {
        return Refusal("answers.save gives " + JSON.stringify(path) + " for " + JSON.stringify(name) +
                       ", which is not a path in the output folder");
      }
    }
    if (!this.core) this.core = await CreateCore(this.options);
    try {
      return this.RunInCore(files, scriptParts.join("/"), answers, saveAs);
    } catch (error) {
      // The instance cannot be trusted after this; the next run gets a new one.
      this.core = null;
      return {
        rows: [{ severity: 1, text: "ERROR: the run stopped: " + (error && error.message ? error.message : error),
                 line: null, file: null }],
        saved: [], exitStatus: 1, requests: [], messages: [],
      };
    }
  }

  // Which catalogued release each executable is, as velkorn-cli identify
  // tells it: files as for run (a patcher.ini among them is merged over the
  // built-in catalogue), paths those to identify. Resolves with one entry a
  // path: {path, executable: false} or {path, executable: true, imageBytes,
  // lzexe ("0.91", or "" when not packed), releases: [{extension, version}]}.
  async identify({ files = [], paths = [] } = {}) {
    if (!this.core) this.core = await CreateCore(this.options);
    const { FS } = this.core;
    const folder = "/identify";
    RemoveTree(FS, folder);
    FS.mkdir(folder);
    try {
      for (const file of files) {
        const parts = PathParts(file && file.path);
        if (!parts) continue;
        MakeFolders(FS, [folder.slice(1), ...parts.slice(0, -1)]);
        FS.writeFile(folder + "/" + parts.join("/"), file.data);
      }
      FS.chdir(folder);
      return paths.map((path) => {
        const parts = PathParts(path);
        if (!parts || !FS.analyzePath(parts.join("/")).exists) return { path, executable: false };
        const found = JSON.parse(this.core.ccall("velkorn_identify", "string", ["string"], [parts.join("/")]));
        return { path, ...found };
      });
    } finally {
      FS.chdir("/");
      RemoveTree(FS, folder);
    }
  }

  RunInCore(files, script, answers, saveAs) {
    const { FS } = this.core;
    for (const folder of [RunFolder, OutputFolder, DumpFolder]) RemoveTree(FS, folder.replace(/\/$/, ""));
    try {
      for (const folder of [RunFolder, OutputFolder, DumpFolder]) FS.mkdir(folder.replace(/\/$/, ""));
      for (const file of files) {
        const parts = PathParts(file.path);
        const bytes = Bytes(file.data);
        try {
          MakeFolders(FS, [RunFolder.slice(1), ...parts.slice(0, -1)]);
          FS.writeFile(RunFolder + "/" + parts.join("/"), bytes);
        } catch {
          // "A" as a file and "A/B" beside it, say.
          return Refusal("the file " + JSON.stringify(file.path) + " cannot be put into the folder beside the others");
        }
      }
      FS.chdir(RunFolder);
      for (const path of answers.open || []) this.core.ccall("velkorn_answer_open", null, ["string"], [String(path)]);
      for (const [name, path] of Object.entries(saveAs)) {
        this.core.ccall("velkorn_answer_save_as", null, ["string", "string"], [name, PathParts(path).join("/")]);
      }
      const text = this.core.ccall(
        "velkorn_run", "string", ["string", "number", "number", "number", "string", "string"],
        [script, answers.overlapCheck === false ? 0 : 1, answers.save === true ? 1 : answers.save ? 2 : 0,
         answers.dump ? 1 : 0,
         OutputFolder, DumpFolder]);
      const outcome = JSON.parse(text);
      return {
        rows: outcome.rows,
        saved: outcome.saved.map((file) => {
          const root = file.kind === "dump" ? DumpFolder : OutputFolder;
          return { path: Utf8IfValid(file.path).slice(root.length), data: FS.readFile(file.path), kind: file.kind };
        }),
        exitStatus: outcome.exitStatus,
        requests: outcome.requests.map((request) => ({
          kind: request.kind,
          prompt: Utf8IfValid(request.prompt),
          file: Utf8IfValid(request.file),
          reason: Utf8IfValid(request.reason),
        })),
        messages: outcome.messages.map(Utf8IfValid),
      };
    } finally {
      FS.chdir("/");
      for (const folder of [RunFolder, OutputFolder, DumpFolder]) RemoveTree(FS, folder.replace(/\/$/, ""));
    }
  }

  // Makes the script that turns the original into the modified file, as
  // velkorn-cli diff does; resolves with it, never rejects for bad input.
  async diff({ original, modified, ext = "", version = "", catalogue } = {}) {
    for (const [role, file] of [["original", original], ["modified", modified]]) {
      if (!file || typeof file !== "object") return DiffRefusal("velkorn: " + role + " is not a file {path, data}");
      if (!FileName(file.path)) {
        return DiffRefusal("velkorn: the path " + JSON.stringify(file.path) + " of " + role + " names no file");
      }
      if (!HasBytes(file.data)) {
        return DiffRefusal("velkorn: the file " + JSON.stringify(file.path) + " has no data (a Uint8Array or an ArrayBuffer)");
      }
    }
    if (typeof ext !== "string") return DiffRefusal("velkorn: ext is not a text");
    if (typeof version !== "string") return DiffRefusal("velkorn: version is not a text");
    if (catalogue !== undefined && !HasBytes(catalogue)) {
      return DiffRefusal("velkorn: catalogue has no data (the bytes of a patcher.ini)");
    }
    if (!this.core) this.core = await CreateCore(this.options);
    try {
      return this.DiffInCore([original, modified], ext, version, catalogue);
    } catch (error) {
      // The instance cannot be trusted after this; the next call gets a new one.
      this.core = null;
      return DiffRefusal("velkorn: the diff stopped: " + (error && error.message ? error.message : error));
    }
  }

  DiffInCore(files, ext, version, catalogue) {
    const { FS } = this.core;
    RemoveTree(FS, DiffFolder);
    this.core.ccall("velkorn_diff_end", null, [], []);
    try {
      FS.mkdir(DiffFolder);
      if (catalogue !== undefined) FS.writeFile(DiffFolder + "/patcher.ini", Bytes(catalogue));
      FS.chdir(DiffFolder);
      for (const [which, file] of files.entries()) {
        const bytes = Bytes(file.data);
        const at = this.core.ccall("velkorn_diff_file", "number", ["number", "string", "number"],
                                   [which, file.path, bytes.byteLength]);
        // HEAPU8 is read after the call: the memory may have grown for the file.
        if (at) this.core.HEAPU8.set(bytes, at);
      }
      const outcome = JSON.parse(this.core.ccall("velkorn_diff", "string", ["string", "string"], [ext, version]));
      return {
        script: this.core.ccall("velkorn_diff_script", "string", [], []),
        exitStatus: outcome.exitStatus,
        messages: outcome.messages.map(Utf8IfValid),
        notes: outcome.notes.map(Utf8IfValid),
        limitations: outcome.limitations.map(Utf8IfValid),
        identical: outcome.identical,
      };
    } finally {
      this.core.ccall("velkorn_diff_end", null, [], []);
      FS.chdir("/");
      RemoveTree(FS, DiffFolder);
    }
  }
}

// Loads the WebAssembly module. options.wasmBinary: the module's bytes, when
// the page has them already (otherwise they are fetched from beside this file).
export async function openVelkorn(options = {}) {
  return new Velkorn(await CreateCore(options), options);
}
