// SPDX-License-Identifier: GPL-3.0-or-later
// The log draws only the rows in sight: which rows those are, also for a
// list taller than a browser lets an element be; and the page's other small
// pieces of drawing and sorting.
import assert from "node:assert/strict";
import { test } from "node:test";

import { clearBackground } from "../../../web/page/icons.js";
import { logText, shownText } from "../../../web/page/log-view.js";
import { Rows } from "../../../web/page/rows.js";
import { isExecutable, isScript } from "../../../web/page/sniff.js";
import { releaseText } from "../../../web/page/texts.js";
import { MostSpacePixels, rowsInView, scrollForRow, spaceHeight } from "../../../web/page/viewport.js";

const view = { rowHeight: 20, viewHeight: 400 };

test("a short list draws its rows one pixel for one pixel", () => {
  assert.deepEqual(rowsInView({ ...view, rowCount: 5, scrollTop: 0 }), { first: 0, last: 5, offset: 0 });
  const middle = rowsInView({ ...view, rowCount: 1000, scrollTop: 2000 });
  assert.equal(middle.first, 100 - 8);
  assert.equal(middle.offset, middle.first * 20);
  assert.ok(middle.last >= 100 + 20 && middle.last - middle.first < 50, "only what is in sight, and a few more");
});

test("a million rows fit the space and the last row is reached", () => {
  const rowCount = 1_000_000;
  assert.equal(spaceHeight(rowCount, 20), MostSpacePixels);
  const bottom = MostSpacePixels - view.viewHeight;
  const end = rowsInView({ ...view, rowCount, scrollTop: bottom });
  assert.equal(end.last, rowCount);
  // The last row's bottom edge meets the view's bottom edge.
  assert.equal(end.offset + (rowCount - end.first) * 20, bottom + view.viewHeight);
  const half = rowsInView({ ...view, rowCount, scrollTop: bottom / 2 });
  assert.ok(Math.abs(half.first + 8 - (rowCount - 20) / 2) <= 1);
  // Bringing a row into view and drawing there shows that row inside the view.
  for (const row of [0, 1, 499_999, 999_999]) {
    const scrollTop = scrollForRow({ ...view, rowCount, scrollTop: 0, row });
    const drawn = rowsInView({ ...view, rowCount, scrollTop });
    const top = drawn.offset + (row - drawn.first) * 20 - scrollTop;
    assert.ok(top >= -0.01 && top + 20 <= view.viewHeight + 0.01, `row ${row} at ${top}`);
  }
});

test("rows show line feeds as spaces and at most 4,096 characters; the log text keeps all", () => {
  assert.equal(shownText("a\nb\tc"), "a b\tc");
  assert.equal(shownText("x".repeat(10_000)).length, 4096);
  const rows = Rows.of([
    { severity: 3, text: "one" },
    { severity: -1, text: "" },
    { severity: 0, text: "two\nlines" },
  ]);
  assert.deepEqual([rows.severity(0), rows.severity(1), rows.text(1), rows.text(2)], [3, -1, "", "two\nlines"]);
  assert.equal(logText(rows), "one\n\ntwo\nlines\n");
  assert.equal(logText(Rows.of([])), "");
});

test("the white around each icon becomes transparent, the white inside stays", () => {
  // Two 3 x 3 cells: white with a red ring around a white centre, all white.
  const W = [255, 255, 255, 255];
  const R = [255, 0, 0, 255];
  const cells = [
    [R, R, R, W, W, W],
    [R, W, R, W, W, W],
    [R, R, R, W, W, W],
  ];
  const bytes = new Uint8Array(cells.flat(2));
  clearBackground(bytes, 6, 3);
  const alpha = [];
  for (let at = 3; at < bytes.length; at += 4) alpha.push(bytes[at]);
  assert.deepEqual(alpha, [255, 255, 255, 0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 255, 255, 0, 0, 0]);
});

test("scripts are told from executables and data", () => {
  const bytes = (text) => new TextEncoder().encode(text);
  const cases = [
    ["MOD.PAT", "anything", true],
    ["mod.Pat", "", true],
    ["MOD.TXT", "# My mod\n\n%ext ck4\n", true],
    ["MOD.TXT", "  %PATCH $20 1\n", true],
    ["README.TXT", "# notes\nPlay it.\n%EXT ck4\n", false],
    ["DATA.BIN", "%EXT\u0000", false],
  ];
  for (const [path, text, expected] of cases) assert.equal(isScript(path, bytes(text)), expected, `${path}: ${text}`);
  assert.ok(isExecutable(new Uint8Array(64).fill(0x4d, 0, 1).fill(0x5a, 1, 2)));
  assert.ok(!isExecutable(bytes("MZ")));
});

test("releases read as the scene names them", () => {
  assert.equal(releaseText("CK4", "1.4", "0.91"), "Keen 4 v1.4, LZEXE 0.91 packed");
  assert.equal(releaseText("ck5", "cga-1.4", ""), "Keen 5 cga-1.4");
  assert.equal(releaseText("NIN", "1.0", ""), "NIN v1.0");
});
