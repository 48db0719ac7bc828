// SPDX-License-Identifier: GPL-3.0-or-later
// What "Make a script" shows of the module's diff: the name the script is
// downloaded under, the sentence on what it does, the rows beside it, and as
// much of the text as a text box holds well.

import { baseName } from "./paths.js";

// The script for "KEEN4E.EXE" is "KEEN4E.pat". A script made from two
// scripts does not take the original's own name.
export function scriptFileName(originalName) {
  const name = baseName(originalName);
  const dot = name.lastIndexOf(".");
  const stem = (dot > 0 ? name.slice(0, dot) : name) || "velkorn";
  const made = `${stem}.pat`;
  return made.toLowerCase() === name.toLowerCase() ? `${stem}-made.pat` : made;
}

// What velkorn-cli diff prints on standard error starts with its name; the
// page shows the sentence alone.
const withoutProgram = (text) => String(text).replace(/^velkorn(-cli)?( diff)?: /, "");

const differences = (count) => (count === 1 ? "one difference" : `${count} differences`);

// The diff's result as the page shows it: {state, rows: [{severity, text}]}.
export function madeOutcome(made) {
  if (made.exitStatus === 2) {
    const rows = (made.messages ?? []).map((text) => ({ severity: 1, text: `ERROR: ${withoutProgram(text)}` }));
    return { state: "No script was made.", rows };
  }
  const rows = (made.notes ?? []).map((text) => ({ severity: 2, text: `NOTE: ${text}` }));
  for (const limitation of made.limitations ?? [])
    rows.push({ severity: 0, text: `WARNING: not in the script, no command can do it: ${limitation}` });
  if (made.exitStatus === 1) {
    const count = (made.limitations ?? []).length;
    return {
      state:
        `This script does not make everything: no command can make ${differences(count)} (below). ` +
        "It makes all the others.",
      rows,
    };
  }
  const state = made.identical
    ? "The files do not differ: this script patches nothing."
    : "This script makes the modified file.";
  return { state, rows };
}

// The first lines of a script that fit in mostCharacters, for the text box
// (a script of millions of lines would stall the page); the download has
// all of it. {text, shownLines, lines}: shownLines < lines when it is cut.
export function shownScript(script, mostCharacters = 2_000_000) {
  const lines = script.split("\n").length - (script.endsWith("\n") ? 1 : 0);
  if (script.length <= mostCharacters) return { text: script, shownLines: lines, lines };
  const end = script.lastIndexOf("\n", mostCharacters);
  const text = end < 0 ? "" : script.slice(0, end + 1);
  return { text, shownLines: text.split("\n").length - 1, lines };
}
