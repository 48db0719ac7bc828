// SPDX-License-Identifier: GPL-3.0-or-later
// What a dropped file is, before any run: a patch script, a DOS executable,
// or some other file of the game.

const ScriptCommands = /^%(EXT|FILE|EXEFILE|PATCH)\b/i;

// A script: named *.pat in any case, or text whose first line that is not
// blank or a comment starts with %EXT, %FILE, %EXEFILE or %PATCH.
export function isScript(path, bytes) {
  if (/\.pat$/i.test(path)) return true;
  const head = bytes.subarray(0, Math.min(bytes.length, 4096));
  if (head.includes(0)) return false;
  const text = new TextDecoder("latin1").decode(head);
  for (const line of text.split(/\r?\n/)) {
    const trimmed = line.trim();
    if (trimmed === "" || trimmed.startsWith("#")) continue;
    return ScriptCommands.test(trimmed);
  }
  return false;
}

// An MZ executable ("MZ" or "ZM" at the start).
export function isExecutable(bytes) {
  return bytes.length >= 28 && ((bytes[0] === 0x4d && bytes[1] === 0x5a) || (bytes[0] === 0x5a && bytes[1] === 0x4d));
}
