// SPDX-License-Identifier: GPL-3.0-or-later
// The page's editor of a script: the bytes of a script that was not changed
// come back as they were, whatever its encoding and line ends.
import assert from "node:assert/strict";
import { test } from "node:test";

import { scriptToText, textToScript } from "../../../web/page/script-text.js";

test("scripts round-trip through the editor's text", () => {
  const cases = [
    ["ASCII, LF", [...Buffer.from("%EXT ck4\n%END\n")], "%EXT ck4\n%END\n", "utf-8"],
    ["UTF-8, CR LF", [...Buffer.from("# Gr\u00fc\u00dfe\r\n%END\r\n")], "# Gr\u00fc\u00dfe\n%END\n", "utf-8"],
    ["code page bytes", [0x23, 0x20, 0x82, 0x9a, 0xe9, 0x0d, 0x0a], "# \u0082\u009a\u00e9\n", "latin1"],
  ];
  for (const [name, bytes, text, encoding] of cases) {
    const read = scriptToText(Uint8Array.from(bytes));
    // What the editor shows: its line breaks are line feeds.
    assert.equal(read.text.replace(/\r\n/g, "\n"), text, name);
    assert.equal(read.encoding, encoding, name);
    assert.deepEqual([...textToScript(text, read).bytes], bytes, name);
  }
});

test("a character beyond Latin-1 in a one-byte script becomes a question mark", () => {
  const read = scriptToText(Uint8Array.from([0xe9, 0x0a]));
  assert.deepEqual(textToScript("\u20ac\u00e9\n", read), { bytes: Uint8Array.from([0x3f, 0xe9, 0x0a]), lost: true });
});
