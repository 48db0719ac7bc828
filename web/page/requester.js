// SPDX-License-Identifier: GPL-3.0-or-later
// The requesters of a run, in the page: an open requester lists the files
// that fit (and lets the user add one), the overlap question is a yes/no
// box, and a save requester offers the file's name.

import { Ask, requestFile } from "./answers.js";
import { baseName, namePattern } from "./paths.js";

export const OverlapQuestion = "Check for patches that get overwritten by other patches?";

// The name an open request asks for: the pattern its prompt quotes
// (`Open "KEEN4*.EXE" for patching...`) when there is one, else its file.
function wantedName(request) {
  const quoted = /"([^"]+)"/.exec(String(request.prompt ?? ""))?.[1] ?? "";
  return /[*?]/.test(quoted) ? quoted : requestFile(request) || quoted;
}

// The files of the folder that fit an open request: those whose name fits
// the name (or pattern) it asks for, then the rest.
export function openChoices(request, paths) {
  const wanted = wantedName(request);
  const fits = wanted ? namePattern(baseName(wanted)) : () => false;
  const fitting = paths.filter((path) => fits(path));
  const others = paths.filter((path) => !fits(path));
  return { fitting, others };
}

export class Requester {
  // listFiles() gives the paths of the folder; addFile(File) adds one and
  // gives its path.
  constructor(dialog, { listFiles, addFile }) {
    this.dialog = dialog;
    this.listFiles = listFiles;
    this.addFile = addFile;
    this.$ = (id) => dialog.querySelector(`#${id}`);
    this.answer = null;
    this.$("ask-form").addEventListener("submit", (event) => {
      event.preventDefault();
      this.finish(event.submitter?.value === "yes");
    });
    this.$("ask-name").addEventListener("keydown", (event) => {
      if (event.key === "Enter") {
        event.preventDefault();
        this.finish(true);
      }
    });
    dialog.addEventListener("cancel", (event) => {
      event.preventDefault();
      this.finish(false);
    });
    this.$("ask-add").addEventListener("click", () => this.$("ask-add-input").click());
    this.$("ask-add-input").addEventListener("change", async (event) => {
      const [file] = event.target.files;
      event.target.value = "";
      if (!file) return;
      const path = await this.addFile(file);
      if (path) this.fillChoices(this.question.request, path);
    });
  }

  // The user's answer to a question of Answers.nextQuestion (a promise).
  ask(question) {
    this.question = question;
    const { kind, request } = question;
    const title = this.$("ask-title");
    const reason = this.$("ask-reason");
    this.$("ask-choices").hidden = kind !== Ask.Open;
    this.$("ask-name-line").hidden = kind !== Ask.Save;
    reason.textContent = "";
    const [yes, no] = [this.$("ask-yes"), this.$("ask-no")];
    switch (kind) {
      case Ask.Open:
        title.textContent = request.prompt || "Open file...";
        // Why it comes up (no such file, another size...), as the desktop
        // shows beside the prompt; not the module's note that no answer was left.
        reason.textContent = /^answers\./.test(request.reason ?? "") ? "" : request.reason || "";
        this.fillChoices(request);
        [yes.textContent, no.textContent] = ["Open", "Cancel"];
        break;
      case Ask.Overlap:
        title.textContent = OverlapQuestion;
        [yes.textContent, no.textContent] = ["Yes", "No"];
        break;
      case Ask.Save:
      case Ask.Dump: {
        title.textContent = request.prompt || `Save "${requestFile(request)}" as...`;
        reason.textContent =
          kind === Ask.Save
            ? "Saving downloads the patched file; nothing leaves this computer."
            : "The script writes part of a file with %DUMP. Saving downloads each dump under the name the script gives.";
        const name = this.$("ask-name");
        name.value = baseName(requestFile(request) || request.initialPath || "");
        [yes.textContent, no.textContent] = ["Save", "Cancel"];
        break;
      }
    }
    // Counts the questions, so a reader of the page (a test) can tell one
    // box from the next that follows it at once.
    this.dialog.dataset.question = String(Number(this.dialog.dataset.question ?? 0) + 1);
    this.dialog.showModal();
    const focus = this.$("ask-name-line").hidden ? (kind === Ask.Open ? this.firstChoice() : yes) : this.$("ask-name");
    (focus ?? yes).focus();
    if (focus === this.$("ask-name")) focus.select();
    return new Promise((resolve) => {
      this.resolve = resolve;
    });
  }

  firstChoice() {
    return this.dialog.querySelector('#ask-choice-list input[type="radio"]:checked');
  }

  fillChoices(request, chosen = "") {
    const list = this.$("ask-choice-list");
    list.textContent = "";
    const { fitting, others } = openChoices(request, this.listFiles());
    const pick = chosen || fitting[0] || "";
    const add = (path, other) => {
      const label = document.createElement("label");
      if (other) label.className = "other";
      const input = document.createElement("input");
      input.type = "radio";
      input.name = "ask-choice";
      input.value = path;
      input.checked = path === pick;
      label.append(input, document.createTextNode(path));
      list.append(label);
    };
    for (const path of fitting) add(path, false);
    for (const path of others) add(path, true);
    this.$("ask-choices-legend").textContent = fitting.length
      ? "Files that fit (other files below)"
      : "No file of that name was dropped; pick one or add one";
    if (chosen) this.firstChoice()?.focus();
  }

  finish(accepted) {
    if (!this.resolve) return;
    const { kind } = this.question;
    let answer;
    switch (kind) {
      case Ask.Open:
        answer = accepted ? (this.firstChoice()?.value ?? "") : "";
        break;
      case Ask.Overlap:
      case Ask.Dump:
        answer = accepted;
        break;
      case Ask.Save: {
        const name = baseName(this.$("ask-name").value.trim());
        answer = accepted && name ? name : null;
        break;
      }
    }
    const resolve = this.resolve;
    this.resolve = null;
    this.dialog.close();
    resolve(answer);
  }

  // Closes an open question without an answer (the run was stopped).
  abandon() {
    if (!this.resolve) return;
    const resolve = this.resolve;
    this.resolve = null;
    this.dialog.close();
    resolve(undefined);
  }
}
