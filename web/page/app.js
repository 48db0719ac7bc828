// SPDX-License-Identifier: GPL-3.0-or-later
// The page of Velkorn: the user drops the game and the mod, picks the script,
// runs it, answers its requesters in the page and downloads what it saved;
// or, in the other mode, makes a script from an original and a modified
// file. Everything stays in the page; the core runs in a worker.

import { Answers, runAsking } from "./answers.js";
import { MostBytes, droppedItems, isZipName, pickedItems, placeItem, placeZipEntries } from "./collect.js";
import { crcText } from "./crc32.js";
import { addOption } from "./elements.js";
import { loadIconStrip } from "./icons.js";
import { LogView, logText } from "./log-view.js";
import { MakeMode } from "./make-mode.js";
import { Rows } from "./rows.js";
import { baseName, folderOf } from "./paths.js";
import { preloadTarget } from "./preload.js";
import { Requester } from "./requester.js";
import { scriptToText, textToScript } from "./script-text.js";
import { Texts, describedText, sizeText } from "./texts.js";
import { StoppedError, WorkerClient } from "./worker-client.js";

const $ = (id) => document.getElementById(id);

const core = new WorkerClient(new URL("./core-worker.js", import.meta.url));
const zipper = new WorkerClient(new URL("./zip-worker.js", import.meta.url));

const state = {
  files: new Map(), // path -> {path, data, described}
  answers: new Answers(),
  answersFor: "", // the script the answers belong to
  saved: [], // [{path, data, url}]
  running: false,
  coreReady: null,
  editing: { path: "", data: null, form: null, changed: false }, // the script in the editor
  mode: "patch", // or "make"
};

const log = new LogView($("log"), {
  onCurrent: (text) => {
    $("row-detail").textContent = text ?? "";
  },
  // Copy takes the selected rows, or the whole log when none is selected.
  onSelect: (count) => {
    $("copy-log").textContent = count === 0 ? "Copy the log" : count === 1 ? "Copy the row" : `Copy ${count} rows`;
  },
});

const requester = new Requester($("ask"), {
  listFiles: () => [...state.files.keys()].sort(),
  addFile: async (file) => {
    const added = await addItems(pickedItems([file]));
    return added[0] ?? "";
  },
});

// --- Rows of the page itself (what a drop left out) --------------------------

function notice(text, severity, list = $("drop-notices")) {
  const item = document.createElement("li");
  item.className = `row-static severity-${severity}`;
  const icon = document.createElement("span");
  icon.className = "icon";
  icon.setAttribute("aria-hidden", "true");
  item.append(icon, document.createTextNode(text));
  list.append(item);
}

const severityOf = (text) => (text.startsWith("ERROR") ? 1 : text.startsWith("WARNING") ? 0 : 2);
const say = (text) => notice(text, severityOf(text));

// --- The folder --------------------------------------------------------------

// The bytes of the folder, less those of the files that the given paths
// would replace.
function heldBytes(replaced = []) {
  let total = 0;
  for (const file of state.files.values()) total += file.data.length;
  for (const path of replaced) total -= state.files.get(path)?.data.length ?? 0;
  return total;
}

// Unpacks a zip in the zip worker, within what is left of the limit.
async function unpackZip(name, data, budget) {
  const progress = $("drop-progress");
  progress.hidden = false;
  $("drop-progress-text").textContent = `Unpacking "${name}"…`;
  const bar = $("drop-progress-bar");
  bar.removeAttribute("value");
  try {
    const result = await zipper.call({ op: "unzip", name, data, limitBytes: budget }, [data], (done) => {
      bar.max = done.totalBytes;
      bar.value = done.readBytes;
      const mib = (done.unpackedBytes / (1024 * 1024)).toFixed(1);
      $("drop-progress-text").textContent = `Unpacking "${name}": ${mib} MiB so far`;
    });
    for (const entry of result.refused) say(Texts.leftOut(entry.name, name, entry.why));
    return placeZipEntries(result.entries);
  } catch (error) {
    if (error instanceof StoppedError) say(Texts.unpackStopped(name));
    else if (error.limit) say(Texts.unpacksTooMuch(name));
    else say(Texts.badZip(name, error.message));
    return null;
  } finally {
    progress.hidden = true;
  }
}

// Adds dropped or picked items to the folder; returns the paths added.
async function addItems(items) {
  const added = [];
  for (const item of items) {
    const { placed, refused } = placeItem(item);
    for (const entry of refused) say(Texts.leftOut(entry.name, item.name, entry.why));
    const incoming = placed.reduce((sum, entry) => sum + entry.file.size, 0);
    if (heldBytes(placed.map((entry) => entry.path)) + incoming > MostBytes) {
      say(Texts.tooMuch(item.name));
      continue;
    }
    const files = [];
    for (const { path, file } of placed) {
      let data;
      try {
        data = new Uint8Array(await file.arrayBuffer());
      } catch (error) {
        say(Texts.unreadable(path, error.message));
        continue;
      }
      if (isZipName(path)) {
        const entries = await unpackZip(path, data.buffer, MostBytes - heldBytes() - sumOf(files));
        if (entries) files.push(...entries.map((entry) => ({ ...entry, path: intoFolderOf(path, entry.path) })));
      } else {
        files.push({ path, data });
      }
    }
    if (heldBytes(files.map((file) => file.path)) + sumOf(files) > MostBytes) {
      say(Texts.tooMuch(item.name));
      continue;
    }
    added.push(...(await putFiles(files)));
  }
  return added;
}

// A zip inside a dropped folder unpacks into the zip's own folder.
function intoFolderOf(zipPath, entryPath) {
  const folder = folderOf(zipPath);
  return folder ? `${folder}/${entryPath}` : entryPath;
}

const sumOf = (files) => files.reduce((sum, file) => sum + file.data.length, 0);

async function putFiles(files, { quiet = false } = {}) {
  if (files.length === 0) return [];
  for (const file of files) {
    if (state.files.has(file.path) && !quiet) say(Texts.replaced(file.path));
    state.files.set(file.path, { path: file.path, data: file.data, described: null });
  }
  // The worker gets copies: the page keeps its own, so a stopped run (a new
  // worker) gets the folder again.
  const copies = files.map((file) => ({ path: file.path, data: file.data.slice() }));
  try {
    const described = await core.call({ op: "put", files: copies }, copies.map((copy) => copy.data.buffer));
    for (const entry of described) {
      const file = state.files.get(entry.path);
      if (file) file.described = entry;
    }
  } catch (error) {
    if (!(error instanceof StoppedError)) say(Texts.coreFailed(error.message));
  }
  showFiles();
  return files.map((file) => file.path);
}

async function refillCore() {
  const copies = [...state.files.values()].map((file) => ({ path: file.path, data: file.data.slice() }));
  await core.call({ op: "put", files: copies }, copies.map((copy) => copy.data.buffer));
}

function removeFile(path) {
  const at = [...state.files.keys()].sort().indexOf(path);
  state.files.delete(path);
  core.call({ op: "remove", paths: [path] }).catch(() => {});
  showFiles();
  // The keyboard's focus goes to the row that took its place, not to nowhere.
  const buttons = [...document.querySelectorAll("#found-rows .remove")];
  (buttons[Math.min(at, buttons.length - 1)] ?? $("pick-files")).focus();
}

// --- The list of found files ------------------------------------------------

function showFiles() {
  const body = $("found-rows");
  body.textContent = "";
  const paths = [...state.files.keys()].sort();
  for (const path of paths) {
    const file = state.files.get(path);
    const row = document.createElement("tr");
    const cell = (text, className) => {
      const td = document.createElement("td");
      td.textContent = text;
      if (className) td.className = className;
      row.append(td);
      return td;
    };
    cell(path);
    cell(describedText(file.described));
    cell(file.data.length.toLocaleString("en-US"), "number");
    cell(file.described ? crcText(file.described.crc32) : "", "crc");
    const remove = document.createElement("button");
    remove.type = "button";
    remove.className = "remove";
    remove.textContent = "Remove";
    remove.setAttribute("aria-label", `Remove ${path}`);
    remove.addEventListener("click", () => removeFile(path));
    cell("").append(remove);
    body.append(row);
  }
  $("found-table").hidden = paths.length === 0;
  $("found-empty").hidden = paths.length > 0;
  $("clear-files").disabled = paths.length === 0;
  showScripts(paths);
  makeMode.gameFilesChanged();
}

function showScripts(paths) {
  const select = $("script-choice");
  const scripts = paths.filter((path) => state.files.get(path).described?.script);
  const before = select.value;
  select.textContent = "";
  const option = (value, text) => addOption(select, value, text);
  if (scripts.length === 0) option("", "(drop a script)");
  else if (scripts.length > 1) option("", `(pick one of ${scripts.length} scripts)`);
  for (const path of scripts) option(path, path);
  select.value = scripts.includes(before) ? before : scripts.length === 1 ? scripts[0] : "";
  select.disabled = scripts.length === 0;
  updateRunButton();
  showScriptText();
}

function updateRunButton() {
  $("run-button").disabled = state.running || !$("script-choice").value;
  $("run-button").textContent = log.rows.length ? "Run again" : "Run";
}

// --- The script's text ------------------------------------------------------------

// Shows the chosen script in the editor, unless it shows that script's bytes
// already (changes not run yet stay, until the file is dropped anew).
function showScriptText() {
  const path = $("script-choice").value;
  const file = state.files.get(path);
  const editing = state.editing;
  const area = $("script-text");
  if (editing.path === path && file && editing.data === file.data) return;
  editing.path = path;
  editing.data = file?.data ?? null;
  editing.changed = false;
  editing.form = file ? scriptToText(file.data) : null;
  area.value = editing.form?.text ?? "";
  area.disabled = !file;
  $("script-download").disabled = !file;
  $("script-state").textContent = file ? `${path}, as dropped` : "";
}

// The edited text as the script's bytes (a promise; the worker gets them).
async function applyScriptText() {
  const editing = state.editing;
  if (!editing.changed) return;
  const { bytes, lost } = textToScript($("script-text").value, editing.form);
  editing.data = bytes; // before the folder has it, so the editor keeps its text
  editing.changed = false;
  await putFiles([{ path: editing.path, data: bytes }], { quiet: true });
  $("script-state").textContent =
    `${editing.path}, as edited` + (lost ? "; characters beyond Latin-1 became ?" : "");
}

function wireEditor() {
  $("script-text").addEventListener("input", () => {
    state.editing.changed = true;
    $("script-state").textContent = `${state.editing.path}, changed: the next run uses it`;
  });
  $("script-download").addEventListener("click", () => {
    const { bytes } = textToScript($("script-text").value, state.editing.form);
    download(baseName(state.editing.path), new Blob([bytes], { type: "text/plain" }));
  });
}

// --- A run ---------------------------------------------------------------------

function setStatus(text) {
  $("status").textContent = text;
}

async function runOnce(script, answers) {
  await state.coreReady;
  return core.call({ op: "run", script, answers });
}

async function run() {
  const script = $("script-choice").value;
  if (!script || state.running) return;
  if (state.answersFor !== script) {
    state.answers = new Answers();
    state.answersFor = script;
  }
  state.running = true;
  updateRunButton();
  await applyScriptText();
  // Progress shows once a run takes a while; not while a question waits.
  let started = performance.now();
  let asking = false;
  const progress = $("run-progress");
  const timer = setInterval(() => {
    if (asking || performance.now() - started < 250) return;
    const seconds = ((performance.now() - started) / 1000).toFixed(1);
    $("run-progress-text").textContent = `Running "${baseName(script)}": ${seconds} s`;
    progress.hidden = false;
  }, 250);
  $("log").setAttribute("aria-busy", "true");
  setStatus("Parsing patch script...");
  try {
    const result = await runAsking(
      (answers) => runOnce(script, answers),
      async (question) => {
        asking = true;
        progress.hidden = true;
        const answer = await requester.ask(question);
        asking = false;
        started = performance.now();
        return answer;
      },
      state.answers,
    );
    showResult(result);
  } catch (error) {
    if (error instanceof StoppedError) {
      log.setRows(Rows.of([{ severity: 2, text: Texts.runStopped }]));
      await refillCore().catch(() => {});
    } else {
      log.setRows(Rows.of([{ severity: 1, text: Texts.coreFailed(error.message) }]));
    }
    setStatus("Done.");
  } finally {
    clearInterval(timer);
    progress.hidden = true;
    state.running = false;
    updateRunButton();
  }
}

function showResult(result) {
  let rows = new Rows(result.packedRows);
  // A script that could not be run at all says why, as an error row, as on
  // the desktop ("velkorn-cli: WHY" there becomes "ERROR: WHY").
  if (rows.length === 0 && result.exitStatus === 2) {
    rows = Rows.of(
      [result.messages ?? []]
        .flat()
        .map((text) => String(text).replace(/^velkorn(-cli)?: /, ""))
        .filter(Boolean)
        .map((text) => ({ severity: 1, text: `ERROR: ${text}` })),
    );
  }
  log.setRows(rows);
  // What the desktop shows in message boxes during the run ("notice: ..."
  // where velkorn-cli prints it), under the log.
  $("run-notices").textContent = "";
  for (const message of [result.messages ?? []].flat()) {
    const text = String(message);
    if (!text.startsWith("notice: ")) continue;
    const box = text.slice("notice: ".length).replace(/\n {8}/g, "\n");
    notice(box, severityOf(box), $("run-notices"));
  }
  $("copy-log").disabled = rows.length === 0;
  $("save-log").disabled = rows.length === 0;
  setStatus("Done.");
  document.documentElement.dataset.exitStatus = String(result.exitStatus);
  showSaved(result.saved ?? []);
}

// Every file the run saved is downloaded at once, as the desktop writes it
// where the user said; the list offers each again, and all in one zip.
function showSaved(saved) {
  for (const file of state.saved) URL.revokeObjectURL(file.url);
  state.saved = saved.map((file) => ({
    path: file.path,
    data: file.data,
    url: URL.createObjectURL(new Blob([file.data], { type: "application/octet-stream" })),
  }));
  const list = $("saved-list");
  list.textContent = "";
  for (const file of state.saved) {
    const item = document.createElement("li");
    const link = document.createElement("a");
    link.href = file.url;
    link.download = baseName(file.path);
    link.textContent = `Download ${baseName(file.path)}`;
    item.append(link, document.createTextNode(` ${sizeText(file.data.length)}`));
    list.append(item);
    link.click();
  }
  $("saved").hidden = state.saved.length === 0;
}

function download(name, blob) {
  const url = URL.createObjectURL(blob);
  const link = document.createElement("a");
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60_000);
}

async function downloadAll() {
  const files = state.saved.map((file) => ({ path: file.path, data: file.data.slice() }));
  const zipped = await zipper.call({ op: "zip", files }, files.map((file) => file.data.buffer));
  download("velkorn-patched.zip", new Blob([zipped], { type: "application/zip" }));
}

async function copyRows() {
  const text = log.selection ? log.selectedText() : logText(log.rows).replace(/\n$/, "");
  if (!text) return;
  await copyText(text);
  setStatus("Copied.");
}

async function copyText(text) {
  try {
    await navigator.clipboard.writeText(text);
  } catch {
    // Without the clipboard API (an insecure origin), the old way.
    const area = document.createElement("textarea");
    area.value = text;
    document.body.append(area);
    area.select();
    document.execCommand("copy");
    area.remove();
  }
}

// --- Wiring --------------------------------------------------------------------

function wireDrops() {
  const zone = document.body;
  const marker = $("drop-zone");
  zone.addEventListener("dragover", (event) => {
    if (![...event.dataTransfer.types].includes("Files")) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = "copy";
    (state.mode === "make" ? $("make-files") : marker).classList.add("dragging");
  });
  zone.addEventListener("dragleave", (event) => {
    if (event.target === zone || !zone.contains(event.relatedTarget)) {
      for (const element of [marker, $("make-files")]) element.classList.remove("dragging");
    }
  });
  zone.addEventListener("drop", async (event) => {
    event.preventDefault();
    for (const element of [marker, $("make-files")]) element.classList.remove("dragging");
    const items = await droppedItems(event.dataTransfer);
    if (state.mode === "make") await makeMode.dropElsewhere(items);
    else await addItems(items);
  });
  $("pick-files").addEventListener("click", () => $("file-input").click());
  $("pick-folder").addEventListener("click", () => $("folder-input").click());
  for (const id of ["file-input", "folder-input"]) {
    $(id).addEventListener("change", async (event) => {
      const items = pickedItems(event.target.files);
      event.target.value = "";
      await addItems(items);
    });
  }
  $("clear-files").addEventListener("click", () => {
    state.files.clear();
    $("drop-notices").textContent = "";
    core.call({ op: "clear" }).catch(() => {});
    showFiles();
  });
  $("drop-stop").addEventListener("click", () => zipper.restart());
}

function wireRun() {
  $("script-choice").addEventListener("change", () => {
    updateRunButton();
    showScriptText();
  });
  $("run-button").addEventListener("click", run);
  $("run-stop").addEventListener("click", () => {
    requester.abandon();
    core.restart();
    state.coreReady = core.call({ op: "open" });
  });
  $("copy-log").addEventListener("click", copyRows);
  $("log").addEventListener("copyrows", copyRows);
  $("save-log").addEventListener("click", () =>
    download("velkorn-log.txt", new Blob([logText(log.rows)], { type: "text/plain;charset=utf-8" })),
  );
  $("download-all").addEventListener("click", downloadAll);
  // F5 runs again, as in the desktop window, once there was a run.
  document.addEventListener("keydown", (event) => {
    if (event.key === "F5" && state.mode === "patch" && log.rows.length && !$("run-button").disabled) {
      event.preventDefault();
      run();
    }
  });
}

// --- The two modes --------------------------------------------------------------

const Modes = ["patch", "make"];

// Shows one mode; the files of both stay as they are. "#make" in the
// address opens the page in "Make a script".
function setMode(mode) {
  state.mode = mode;
  for (const each of Modes) {
    const tab = $(`mode-${each}`);
    tab.setAttribute("aria-selected", String(each === mode));
    tab.tabIndex = each === mode ? 0 : -1;
    $(`${each}-mode`).hidden = each !== mode;
  }
  const address = new URL(location.href);
  address.hash = mode === "make" ? "make" : "";
  history.replaceState(null, "", address);
  if (mode === "make") makeMode.shown();
}

// The tabs as a tab list: a click or Enter chooses one, the arrow keys,
// Home and End move between them and choose.
function wireModes() {
  for (const mode of Modes) {
    const tab = $(`mode-${mode}`);
    tab.addEventListener("click", () => setMode(mode));
    tab.addEventListener("keydown", (event) => {
      const at = Modes.indexOf(mode);
      const next = { ArrowRight: at + 1, ArrowLeft: at - 1, Home: 0, End: Modes.length - 1 }[event.key];
      if (next === undefined) return;
      event.preventDefault();
      const chosen = Modes[(next + Modes.length) % Modes.length];
      setMode(chosen);
      $(`mode-${chosen}`).focus();
    });
  }
}

// The original and a script made from it go into the game's files, the
// script beside the original (where the script's %EXT or %EXEFILE looks),
// and the page turns to patching with that script.
async function patchWith({ original, name, script }) {
  const files = [];
  const present = state.files.get(original.path);
  const same =
    present?.data.length === original.data.length && present.data.every((byte, at) => byte === original.data[at]);
  if (!same) files.push({ path: original.path, data: original.data });
  const folder = folderOf(original.path);
  const scriptPath = folder ? `${folder}/${name}` : name;
  files.push({ path: scriptPath, data: new TextEncoder().encode(script) });
  await putFiles(files);
  setMode("patch");
  $("script-choice").value = scriptPath;
  updateRunButton();
  showScriptText();
  say(Texts.madeAdded(scriptPath, original.path));
  $("run-button").focus();
}

async function restartCore() {
  requester.abandon();
  core.restart();
  state.coreReady = core.call({ op: "open" });
  await refillCore().catch(() => {});
}

const makeMode = new MakeMode(core, {
  coreReady: () => state.coreReady,
  files: () => state.files,
  restartCore,
  notice,
  download,
  copy: copyText,
  patchWith,
});

async function preloadMod() {
  const target = preloadTarget(location.href);
  if (!target) return;
  if (target.refused) {
    say(Texts.modElsewhere(target.path));
    return;
  }
  try {
    const response = await fetch(target.url, { credentials: "same-origin" });
    if (!response.ok) throw new Error(`${response.status} ${response.statusText}`.trim());
    if (new URL(response.url).origin !== location.origin) throw new Error("it was sent from another site");
    const blob = await response.blob();
    const name = baseName(target.url.pathname) || "mod";
    const added = await addItems(pickedItems([new File([blob], name)]));
    if (added.length) say(Texts.modAdded(target.path));
  } catch (error) {
    say(Texts.modFailed(target.path, error.message));
  }
}

async function registerServiceWorker() {
  const state_line = $("offline-state");
  if (!("serviceWorker" in navigator)) return;
  try {
    await navigator.serviceWorker.register("sw.js");
    await navigator.serviceWorker.ready;
    state_line.textContent = "Ready to work offline.";
  } catch {
    state_line.textContent = "";
  }
}

async function start() {
  wireDrops();
  wireRun();
  wireEditor();
  wireModes();
  if (location.hash === "#make") setMode("make");
  window.addEventListener("hashchange", () => setMode(location.hash === "#make" ? "make" : "patch"));
  loadIconStrip(new URL("../icons.png", import.meta.url)).catch(() => {});
  state.coreReady = core.call({ op: "open" });
  const offline = registerServiceWorker();
  try {
    await state.coreReady;
    document.documentElement.dataset.coreReadyMs = performance.now().toFixed(1);
    setStatus("Ready: drop the files to begin.");
  } catch (error) {
    setStatus(Texts.coreFailed(error.message));
  }
  await preloadMod();
  await offline;
  document.documentElement.dataset.ready = "true";
}

// What the browser tests read of the log (it draws only the rows in sight).
window.velkornPage = {
  rows: () => Array.from({ length: log.rows.length }, (_, row) => [log.rows.severity(row), log.rows.text(row)]),
  rowCount: () => log.rows.length,
  rowText: (row) => log.rows.text(row),
  made: () => makeMode.shownFor(),
};

start();
