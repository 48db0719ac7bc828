// SPDX-License-Identifier: GPL-3.0-or-later
// "Make a script": the user gives the original file and the modified one,
// sees the script that the core's diff makes of them, and downloads it or
// patches the original with it in the other mode. The two files are kept
// apart from the game's files (they often share a name), but either can be
// taken from those.

import { crcText } from "./crc32.js";
import { addOption } from "./elements.js";
import { madeOutcome, scriptFileName, shownScript } from "./make-script.js";
import { baseName } from "./paths.js";
import { Texts, describedText, releaseText, sizeText } from "./texts.js";
import { StoppedError } from "./worker-client.js";

const MostFileBytes = 64 * 1024 * 1024; // what a patch run opens; the core refuses more
const Slots = ["original", "modified"];

export class MakeMode {
  // core: the core worker's client. page: what the rest of the page offers
  // (coreReady(), files() the game's files, restartCore(), notice(text,
  // severity, list), download(name, blob), copy(text), patchWith({original,
  // name, script})).
  constructor(core, page) {
    this.core = core;
    this.page = page;
    this.$ = (id) => document.getElementById(id);
    this.slots = { original: null, modified: null }; // {name, data, described, path, fromGame}
    this.releases = []; // the original's releases, when it fits several
    this.made = null; // the last result, with the files it was made of
    this.making = 0; // counts the diffs asked for: an older answer is dropped
    this.catalogue = null; // the game's patcher.ini that the releases come from
    this.last = null; // what the script shown was made of
    this.wire();
  }

  wire() {
    for (const which of Slots) {
      const slot = this.$(`slot-${which}`);
      slot.addEventListener("dragover", (event) => {
        if (![...event.dataTransfer.types].includes("Files")) return;
        event.preventDefault();
        event.stopPropagation();
        event.dataTransfer.dropEffect = "copy";
        slot.classList.add("dragging");
      });
      slot.addEventListener("dragleave", (event) => {
        if (!slot.contains(event.relatedTarget)) slot.classList.remove("dragging");
      });
      slot.addEventListener("drop", async (event) => {
        event.preventDefault();
        event.stopPropagation();
        slot.classList.remove("dragging");
        await this.dropOn(which, [...event.dataTransfer.items], event.dataTransfer.files);
      });
      this.$(`pick-${which}`).addEventListener("click", () => this.$(`${which}-input`).click());
      this.$(`${which}-input`).addEventListener("change", async (event) => {
        const [file] = event.target.files;
        event.target.value = "";
        if (file) await this.take(which, file);
      });
      this.$(`${which}-from`).addEventListener("change", async (event) => {
        const path = event.target.value;
        event.target.value = "";
        const file = this.page.files().get(path);
        if (file) await this.put(which, { name: baseName(path), data: file.data, path });
      });
    }
    this.$("swap-files").addEventListener("click", () => {
      [this.slots.original, this.slots.modified] = [this.slots.modified, this.slots.original];
      this.releaseChoices();
      this.showSlots();
      this.make();
    });
    this.$("release-choice").addEventListener("change", (event) => {
      event.target.dataset.picked = "true";
      this.make();
    });
    this.$("make-stop").addEventListener("click", () => this.page.restartCore());
    this.$("made-download").addEventListener("click", () => {
      if (!this.made?.script) return;
      this.page.download(this.made.name, new Blob([this.made.script], { type: "text/plain" }));
    });
    this.$("made-copy").addEventListener("click", async () => {
      if (!this.made?.script) return;
      await this.page.copy(this.made.script);
      const button = this.$("made-copy");
      button.textContent = "Copied";
      setTimeout(() => (button.textContent = "Copy the script"), 2000);
    });
    this.$("made-try").addEventListener("click", () => {
      if (!this.made?.script) return;
      const { original, name, script } = this.made;
      this.page.patchWith({ original, name, script });
    });
  }

  // The mode comes into view: an empty original is taken from the game's
  // files when they hold exactly one executable.
  shown() {
    if (!this.slots.original) {
      const programs = [...this.page.files().values()].filter((file) => file.described?.executable);
      if (programs.length === 1) {
        const [program] = programs;
        this.put("original", { name: baseName(program.path), data: program.data, path: program.path });
      }
    }
    this.gameFilesChanged();
  }

  // The game's files changed: the lists to take a file from follow, and a
  // new catalogue among them names the releases anew.
  gameFilesChanged() {
    const catalogue = this.page.files().get("patcher.ini")?.data ?? null;
    if (catalogue !== this.catalogue) {
      this.catalogue = catalogue;
      for (const which of Slots) {
        const file = this.slots[which];
        if (!file?.described) continue;
        this.put(which, { name: file.name, data: file.data, path: file.fromGame ? file.path : "" });
      }
    }
    const paths = [...this.page.files().keys()].sort();
    for (const which of Slots) {
      const select = this.$(`${which}-from`);
      select.textContent = "";
      addOption(select, "", "From the game's files…");
      for (const path of paths) addOption(select, path, path);
      select.hidden = paths.length === 0;
    }
  }

  say(text) {
    const severity = text.startsWith("ERROR") ? 1 : text.startsWith("WARNING") ? 0 : 2;
    this.page.notice(text, severity, this.$("make-notices"));
  }

  // A drop on a slot: one file, not a folder.
  async dropOn(which, items, files) {
    const entries = items.filter((item) => item.kind === "file").map((item) => item.webkitGetAsEntry?.() ?? null);
    const folder = entries.find((entry) => entry?.isDirectory);
    if (folder) return this.say(Texts.notOneFile(folder.name));
    if (files.length > 1) return this.say(Texts.oneAtATime([...files].map((file) => `"${file.name}"`).join(", ")));
    if (files.length === 1) await this.take(which, files[0]);
  }

  // A drop elsewhere on the page: the files fill the empty slots, the
  // original first.
  async dropElsewhere(items) {
    for (const item of items) {
      if (item.folder) {
        this.say(Texts.notOneFile(item.name));
        continue;
      }
      const which = Slots.find((slot) => !this.slots[slot]);
      if (!which) {
        this.say(Texts.slotsFull(item.name));
        continue;
      }
      // Kept until it is read, so the next file of the drop takes the other slot.
      this.slots[which] = { name: item.name, data: new Uint8Array(), described: null };
      if (!(await this.take(which, item.files[0].file))) this.slots[which] = null;
    }
    this.showSlots();
  }

  // Reads a picked or dropped file into a slot; false when it was not taken.
  async take(which, file) {
    if (file.size > MostFileBytes) {
      this.say(Texts.tooLargeToCompare(file.name));
      return false;
    }
    let data;
    try {
      data = new Uint8Array(await file.arrayBuffer());
    } catch (error) {
      this.say(Texts.unreadable(file.name, error.message));
      return false;
    }
    await this.put(which, { name: file.name, data });
    return true;
  }

  // path: where the file is among the game's files, when it is one of them.
  async put(which, { name, data, path = "" }) {
    this.slots[which] = { name, data, described: null, path: path || name, fromGame: Boolean(path) };
    ++this.making; // a script of the file this one replaces is not shown
    this.showSlots();
    try {
      await this.page.coreReady();
      const copy = data.slice();
      const described = await this.core.call({ op: "describeAside", file: { path: name, data: copy } }, [copy.buffer]);
      if (this.slots[which]?.data === data) this.slots[which].described = described;
    } catch (error) {
      if (!(error instanceof StoppedError)) this.say(Texts.coreFailed(error.message));
    }
    this.releaseChoices();
    this.showSlots();
    await this.make();
  }

  showSlots() {
    for (const which of Slots) {
      const file = this.slots[which];
      const line = this.$(`${which}-file`);
      if (!file) {
        line.textContent = "Drop it here.";
        continue;
      }
      const part = (content, className = "") => {
        const span = document.createElement(className === "name" ? "strong" : "span");
        span.textContent = content;
        if (className) span.className = className;
        return span;
      };
      const crc = file.described ? `, CRC-32 ${crcText(file.described.crc32)}` : "";
      const from = file.fromGame ? `, of the game's files (${file.path})` : "";
      line.textContent = "";
      line.append(
        part(file.name, "name"),
        part(describedText(file.described)),
        part(`${sizeText(file.data.length)}${crc}${from}`, "facts"),
      );
    }
    this.$("swap-files").disabled = !this.slots.original && !this.slots.modified;
  }

  // The release list, when the original fits several releases and is
  // compared as an executable (the modified file is one too).
  releaseChoices() {
    const releases = this.slots.original?.described?.identity?.releases ?? [];
    const program = (which) => Boolean(this.slots[which]?.described?.executable);
    const bothPrograms = program("original") && program("modified");
    const choices = bothPrograms && releases.length > 1 ? releases : [];
    const same = JSON.stringify(choices) === JSON.stringify(this.releases);
    this.releases = choices;
    this.$("release-line").hidden = choices.length === 0;
    if (same) return;
    const select = this.$("release-choice");
    select.textContent = "";
    choices.forEach(({ extension, version }, at) => {
      addOption(select, String(at), `${releaseText(extension, version, "")} (%EXT ${extension}, %VERSION ${version})`);
    });
    // Until the user picks one, the diff takes the first and says so.
    select.dataset.picked = "";
  }

  // Makes the script of the two files, once both are there.
  async make() {
    const { original, modified } = this.slots;
    if (!original?.described || !modified?.described) {
      this.show(null);
      return;
    }
    const number = ++this.making;
    const select = this.$("release-choice");
    const release = this.releases.length && select.dataset.picked ? this.releases[Number(select.value)] : null;
    const progress = this.$("make-progress");
    const started = performance.now();
    const timer = setInterval(() => {
      if (performance.now() - started < 250) return;
      const seconds = ((performance.now() - started) / 1000).toFixed(1);
      this.$("make-progress-text").textContent = `Comparing "${original.name}" with "${modified.name}": ${seconds} s`;
      progress.hidden = false;
    }, 250);
    this.$("made-section").setAttribute("aria-busy", "true");
    try {
      await this.page.coreReady();
      const copies = [original.data.slice(), modified.data.slice()];
      const made = await this.core.call(
        {
          op: "diff",
          original: { path: original.name, data: copies[0] },
          modified: { path: modified.name, data: copies[1] },
          ext: release?.extension ?? "",
          version: release?.version ?? "",
        },
        copies.map((copy) => copy.buffer),
      );
      if (number !== this.making) return;
      const of = [original.described.crc32, modified.described.crc32];
      this.show({ ...made, name: scriptFileName(original.name), original, of });
    } catch (error) {
      if (number !== this.making) return;
      const text = error instanceof StoppedError ? Texts.makeStopped : Texts.coreFailed(error.message);
      this.show({ exitStatus: 2, stopped: text, of: [] });
    } finally {
      clearInterval(timer);
      if (number === this.making) {
        progress.hidden = true;
        this.$("made-section").removeAttribute("aria-busy");
      }
    }
  }

  // What the script shown was made of, for a reader of the page (a test):
  // {of: [CRC-32 of the original, of the modified file], exitStatus}, or null.
  shownFor() {
    return this.last;
  }

  show(made) {
    this.made = made?.script ? made : null;
    this.last = made ? { of: made.of, exitStatus: made.exitStatus } : null;
    const notes = this.$("made-notes");
    notes.textContent = "";
    const area = this.$("made-script");
    const cut = this.$("made-cut");
    cut.hidden = true;
    document.documentElement.dataset.madeStatus = made ? String(made.exitStatus) : "";
    if (!made) {
      area.value = "";
      this.$("made-state").textContent = "Drop the two files to see the script.";
    } else if (made.stopped) {
      area.value = "";
      this.$("made-state").textContent = "No script was made.";
      this.page.notice(made.stopped, 2, notes);
    } else {
      const outcome = madeOutcome(made);
      this.$("made-state").textContent = outcome.state;
      for (const row of outcome.rows) this.page.notice(row.text, row.severity, notes);
      if (made.catalogueMerged && made.original.described?.executable && made.exitStatus !== 2)
        this.page.notice(Texts.catalogueMerged, 2, notes);
      const shown = shownScript(made.script ?? "");
      area.value = shown.text;
      if (shown.shownLines < shown.lines) {
        const count = (number) => number.toLocaleString("en-US");
        cut.textContent =
          `The script has ${count(shown.lines)} lines; the first ${count(shown.shownLines)} are shown here, ` +
          "and the download holds all of them.";
        cut.hidden = false;
      }
    }
    for (const id of ["made-download", "made-copy", "made-try"]) this.$(id).disabled = !this.made;
    this.$("made-download").textContent = this.made ? `Download ${this.made.name}` : "Download the script";
  }
}
