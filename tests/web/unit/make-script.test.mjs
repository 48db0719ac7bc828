// SPDX-License-Identifier: GPL-3.0-or-later
// "Make a script": the name a script is downloaded under, and how much of
// a long script the text box shows.
import assert from "node:assert/strict";
import { test } from "node:test";

import { scriptFileName, shownScript } from "../../../web/page/make-script.js";

test("the script is named after the original, never as the original", () => {
  const cases = [
    ["KEEN4E.EXE", "KEEN4E.pat"],
    ["games/keen4/keen4e.exe", "keen4e.pat"],
    ["EGAGRAPH", "EGAGRAPH.pat"],
    ["my.mod.ck4", "my.mod.pat"],
    [".hidden", ".hidden.pat"],
    // A script made from two scripts.
    ["MOD.PAT", "MOD-made.pat"],
  ];
  for (const [original, name] of cases) assert.equal(scriptFileName(original), name, original);
});

test("a long script is shown up to a whole line, and says how much of it", () => {
  const script = "%FILE A 9\n%PATCH $0 $01\n%PATCH $1 $02\n%END\n";
  assert.deepEqual(shownScript(script), { text: script, shownLines: 4, lines: 4 });
  assert.deepEqual(shownScript(script, 30), { text: "%FILE A 9\n%PATCH $0 $01\n", shownLines: 2, lines: 4 });
  // Not even the first line fits: nothing of a line is shown cut.
  assert.deepEqual(shownScript(script, 5), { text: "", shownLines: 0, lines: 4 });
});
