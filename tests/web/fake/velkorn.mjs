// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for the real velkorn.mjs, for trying the page before the core
// is built for the browser: it knows the demo's rows and asks for the save.
// Not part of the site.

const DemoRows = [
  [0, 'WARNING: size of file "DEMO.EXE" is ignored (size is 96 bytes)'],
  [2, 'Executable "DEMO.EXE" opened for patching'],
  [0, "Binary reports issue(s) for script line 22:"],
  [3, "WARNING: Trying to patch offset $45 (=69) to value $50 (=80 ='P'). Offset has already been patched to $70 (=112 ='p') before"],
  [2, "Found end command. Parsing stopped at line 34."],
  [2, '75 Byte(s) accessed, 63 Byte(s) modified in "DEMO.EXE". (mod ratio >= 49.21%)'],
];

export async function openVelkorn() {
  return {
    async run({ files, script, answers = {} }) {
      const exe = files.find((file) => file.path.toUpperCase().endsWith("DEMO.EXE"));
      const rows = DemoRows.map(([severity, text]) => ({ severity, text, line: 12, file: "DEMO.EXE" }));
      const requests = [];
      const saved = [];
      if (!exe) {
        const opened = (answers.open ?? [])[0];
        if (!opened) {
          requests.push({ kind: "open", prompt: 'Open file "DEMO.EXE"...', file: "DEMO.EXE", reason: "no such file" });
          rows.push({ severity: 1, text: 'User aborted Open "DEMO.EXE"', line: 12, file: null });
          return { rows, saved, exitStatus: 1, requests, messages: "" };
        }
      }
      if (answers.overlapCheck !== false)
        rows.push({ severity: 0, text: "WARNING: The patch at line 17 is partially overwritten by the patch at line 22", line: 34, file: "DEMO.EXE" });
      const name = answers.save === true ? "DEMO.EXE" : answers.save?.["DEMO.EXE"];
      if (name) {
        saved.push({ path: name, data: new Uint8Array(exe?.data ?? [77, 90]) });
        rows.push({ severity: 2, text: `Patched file was saved to "${name}"`, line: 34, file: "DEMO.EXE" });
      } else {
        requests.push({ kind: "save", prompt: 'Save patched file "DEMO.EXE" as...', file: "DEMO.EXE", reason: "" });
        rows.push({ severity: 1, text: "Patched file was NOT saved", line: 34, file: "DEMO.EXE" });
      }
      return { rows, saved, exitStatus: name ? 0 : 1, requests, messages: "" };
    },
  };
}
