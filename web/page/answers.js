// SPDX-License-Identifier: GPL-3.0-or-later
// The answers a user gave to the requesters of a run. The core asks its
// questions while it runs and cannot wait for the page, so the page runs the
// script, asks the first question the run could not answer, and runs it again
// with every answer so far given up front, until no question is left.

// The kinds of request, as the page asks them.
export const Ask = Object.freeze({
  Open: "open",
  Overlap: "overlapCheck",
  Save: "save",
  Dump: "dump",
});

// The page's kind of a request of the module's result.
export function requestKind(request) {
  const kind = String(request.kind ?? "").toLowerCase();
  if (kind.startsWith("open")) return Ask.Open;
  if (kind.includes("overlap") || kind === "confirm") return Ask.Overlap;
  if (kind.includes("dump")) return Ask.Dump;
  if (kind.startsWith("save")) return Ask.Save;
  return "";
}

// The name of the file a request is about, as the requester shows it.
export function requestFile(request) {
  return String(request.file ?? request.name ?? request.fileName ?? "");
}

export class Answers {
  constructor() {
    this.opens = []; // paths in the folder; "" cancels that requester
    this.overlapCheck = undefined; // true, false, or not asked yet
    this.saves = new Map(); // file name -> name to save under; null: not saved
    this.dumps = undefined; // true, false, or not asked yet
  }

  // The answers as the module takes them. A save that was declined is left
  // out, so its requester is cancelled as the user chose.
  forRun() {
    const save = {};
    for (const [file, name] of this.saves) if (name !== null) save[file] = name;
    return {
      open: this.opens.slice(),
      overlapCheck: this.overlapCheck ?? true,
      save,
      dump: this.dumps === true,
    };
  }

  // The first question of a run's result that the user has not answered, or
  // null when there is none: {kind, request}. The overlap question comes up
  // with the first file that is finished (its save requester follows it).
  nextQuestion(result) {
    for (const request of result.requests ?? []) {
      const kind = requestKind(request);
      if (kind === Ask.Open) return { kind, request };
      if ((kind === Ask.Overlap || kind === Ask.Save) && this.overlapCheck === undefined)
        return { kind: Ask.Overlap, request };
      if (kind === Ask.Save && !this.saves.has(requestFile(request))) return { kind, request };
      if (kind === Ask.Dump && this.dumps === undefined) return { kind, request };
    }
    return null;
  }

  // The user's answer to a question of nextQuestion: a path or "" (open),
  // true or false (overlap, dump), a name or null (save).
  record(question, answer) {
    switch (question.kind) {
      case Ask.Open:
        this.opens.push(answer ?? "");
        break;
      case Ask.Overlap:
        this.overlapCheck = Boolean(answer);
        break;
      case Ask.Save:
        this.saves.set(requestFile(question.request), answer === "" ? null : answer);
        break;
      case Ask.Dump:
        this.dumps = Boolean(answer);
        break;
    }
  }
}

// Runs until every question is answered: run(answers) gives a result, ask(question)
// the user's answer (a promise). The rows the user sees are those of the last run,
// which had every answer up front, as the desktop's run has them as it goes.
// A question that comes back after it was answered (the module did not take the
// answer) ends the asking, so a run never loops.
export async function runAsking(run, ask, answers, mostQuestions = 200) {
  let result = await run(answers.forRun());
  const asked = [];
  for (let count = 0; count < mostQuestions; ++count) {
    const question = answers.nextQuestion(result);
    if (!question) break;
    const key = JSON.stringify([question.kind, question.request]);
    if (question.kind !== Ask.Open && asked.includes(key)) break;
    asked.push(key);
    const answer = await ask(question);
    if (answer === undefined) break; // the page stopped asking (the run was stopped)
    answers.record(question, answer);
    result = await run(answers.forRun());
  }
  return result;
}
