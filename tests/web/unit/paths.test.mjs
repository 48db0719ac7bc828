// SPDX-License-Identifier: GPL-3.0-or-later
// Names from zips and dropped folders, and ?mod= targets: nothing a name
// says may place a file outside the page's folder or fetch from elsewhere.
import assert from "node:assert/strict";
import { test } from "node:test";

import { insidePath, namePattern, withoutCommonFolder } from "../../../web/page/paths.js";
import { preloadTarget } from "../../../web/page/preload.js";

test("zip entry names stay inside the folder or are refused", () => {
  const cases = [
    ["KEEN4E.EXE", { path: "KEEN4E.EXE" }],
    ["MOD\\LEVELS\\L01.CK4", { path: "MOD/LEVELS/L01.CK4" }],
    ["./MOD//MOD.PAT", { path: "MOD/MOD.PAT" }],
    ["MOD/", { path: "MOD" }],
    ["../KEEN4E.EXE", { refused: "a name that steps out of its folder" }],
    ["MOD/../../etc/passwd", { refused: "a name that steps out of its folder" }],
    ["..\\..\\AUTOEXEC.BAT", { refused: "a name that steps out of its folder" }],
    ["/etc/passwd", { refused: "an absolute path" }],
    ["\\\\server\\share\\x", { refused: "an absolute path" }],
    ["C:\\DOS\\COMMAND.COM", { refused: "a name with a drive letter" }],
    ["c:KEEN.EXE", { refused: "a name with a drive letter" }],
    ["A\u0000B", { refused: "a name with control characters" }],
    ["..foo/bar..", { path: "..foo/bar.." }],
  ];
  for (const [name, expected] of cases) assert.deepEqual(insidePath(name), expected, name);
});

test("the one folder that every file shares is dropped", () => {
  assert.deepEqual(withoutCommonFolder(["MOD/MOD.PAT", "MOD/L/A.CK4"]), ["MOD.PAT", "L/A.CK4"]);
  assert.deepEqual(withoutCommonFolder(["MOD/MOD.PAT", "README.TXT"]), ["MOD/MOD.PAT", "README.TXT"]);
  assert.deepEqual(withoutCommonFolder(["A/X", "B/X"]), ["A/X", "B/X"]);
  assert.deepEqual(withoutCommonFolder(["MOD.PAT"]), ["MOD.PAT"]);
});

test("DOS name patterns match base names in any case", () => {
  const keen4 = namePattern("KEEN4*.EXE");
  assert.ok(keen4("game/keen4e.exe"));
  assert.ok(keen4("KEEN4.EXE"));
  assert.ok(!keen4("KEEN5E.EXE"));
  assert.ok(!keen4("KEEN4E.EXE.BAK"));
  assert.ok(namePattern("LEVEL?.CK4")("level1.ck4"));
  assert.ok(!namePattern("A+B.EXE")("AAB.EXE"), "other characters are taken as they are");
});

test("?mod= loads only a file of the page's own site", () => {
  const page = "https://mods.example/velkorn/index.html";
  const at = (query) => preloadTarget(`${page}${query}`);
  assert.equal(at(""), null);
  assert.equal(at("?mod="), null);
  assert.equal(at("?mod=mymod.zip").url.href, "https://mods.example/velkorn/mymod.zip");
  assert.equal(at("?mod=../mods/a.pat").url.href, "https://mods.example/mods/a.pat");
  assert.equal(at("?mod=/m/a.zip#x").url.href, "https://mods.example/m/a.zip");
  for (const elsewhere of [
    "?mod=https://evil.example/a.zip",
    "?mod=//evil.example/a.zip",
    "?mod=javascript:alert(1)",
    "?mod=data:text/plain,x",
    "?mod=http://mods.example/a.zip",
  ])
    assert.equal(at(elsewhere).refused, true, elsewhere);
});
