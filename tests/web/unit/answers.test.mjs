// SPDX-License-Identifier: GPL-3.0-or-later
// The page's requesters: the run is repeated with every answer up front, the
// questions come in the order the desktop asks them, and a declined
// question is not asked again.
import assert from "node:assert/strict";
import { test } from "node:test";

import { Answers, runAsking } from "../../../web/page/answers.js";
import { openChoices } from "../../../web/page/requester.js";

// A run of a script that opens GAME.EXE (not in the folder: it needs an
// open answer), finishes it and saves it, then dumps a range.
function fakeRun(answers) {
  const requests = [];
  const saved = [];
  const opened = answers.open[0];
  if (opened === undefined) {
    requests.push({ kind: "open", prompt: 'Open "GAME.EXE"', file: "GAME*.EXE", reason: "no such file" });
    return { rows: [], requests, saved, exitStatus: 1 };
  }
  if (opened === "") return { rows: [{ severity: 1, text: "User aborted" }], requests, saved, exitStatus: 1 };
  const name = answers.save["GAME.EXE"];
  if (name) saved.push({ path: name, data: new Uint8Array([1]) });
  else requests.push({ kind: "save", prompt: 'Save patched file "GAME.EXE" as...', file: "GAME.EXE" });
  if (answers.dump) saved.push({ path: "DUMP.BIN", data: new Uint8Array([2]) });
  else requests.push({ kind: "dump", prompt: "Dump to...", file: "DUMP.BIN" });
  return { rows: [{ severity: 2, text: `check ${answers.overlapCheck}` }], requests, saved, exitStatus: 0 };
}

async function session(replies) {
  const asked = [];
  const answers = new Answers();
  const result = await runAsking(
    async (given) => fakeRun(given),
    async (question) => {
      asked.push(question.kind);
      return replies[question.kind];
    },
    answers,
  );
  return { asked, result, answers };
}

test("questions come in the run's order and the last run has every answer", async () => {
  const { asked, result } = await session({ open: "GAME1.EXE", overlapCheck: false, save: "NEW.EXE", dump: true });
  assert.deepEqual(asked, ["open", "overlapCheck", "save", "dump"]);
  assert.deepEqual(result.rows, [{ severity: 2, text: "check false" }]);
  assert.deepEqual(
    result.saved.map((file) => file.path),
    ["NEW.EXE", "DUMP.BIN"],
  );
  assert.deepEqual(result.requests, []);
});

test("declined questions are not asked again, and their requesters stay cancelled", async () => {
  const { asked, result, answers } = await session({ open: "GAME1.EXE", overlapCheck: true, save: null, dump: false });
  assert.deepEqual(asked, ["open", "overlapCheck", "save", "dump"]);
  assert.deepEqual(answers.forRun(), { open: ["GAME1.EXE"], overlapCheck: true, save: {}, dump: false });
  assert.deepEqual(
    result.requests.map((request) => request.kind),
    ["save", "dump"],
  );
  // A run again with the same answers asks nothing.
  const again = [];
  await runAsking(async (given) => fakeRun(given), async (question) => again.push(question.kind), answers);
  assert.deepEqual(again, []);
});

test("a cancelled open requester is answered as cancelled", async () => {
  const { asked, result } = await session({ open: "" });
  assert.deepEqual(asked, ["open"]);
  assert.equal(result.rows[0].text, "User aborted");
});

test("a question that the run does not take ends the asking", async () => {
  const stubborn = async () => ({ rows: [], requests: [{ kind: "save", file: "X" }], saved: [] });
  let questions = 0;
  await runAsking(stubborn, async () => (++questions, true), new Answers());
  assert.equal(questions, 2, "the overlap question, then the save once");
});

test("an open requester lists the files that fit first", () => {
  const paths = ["A/KEEN4E.EXE", "KEEN4C.EXE", "game.exe", "MOD.PAT"];
  // %EXT: the pattern of the catalogue, quoted in the prompt.
  const ext = { prompt: 'Open "KEEN4*.EXE" for patching...', file: "KEEN4.EXE" };
  assert.deepEqual(openChoices(ext, paths), { fitting: ["A/KEEN4E.EXE", "KEEN4C.EXE"], others: ["game.exe", "MOD.PAT"] });
  // A file the script names.
  const named = { prompt: 'Open "GAME.EXE" for patching...', file: "GAME.EXE" };
  assert.deepEqual(openChoices(named, paths).fitting, ["game.exe"]);
  assert.deepEqual(openChoices({ prompt: "Open file...", file: "" }, paths).fitting, []);
});
