// SPDX-License-Identifier: GPL-3.0-or-later
// Unpacking dropped zips: entries land inside the folder, names that reach
// out are refused, and a zip that unpacks past the limit stops early.
import assert from "node:assert/strict";
import { test } from "node:test";

import * as fflate from "../../../web/node_modules/fflate/esm/index.mjs";
import { placeZipEntries } from "../../../web/page/collect.js";
import { LimitError, looksLikeZip, unpack } from "../../../web/page/unzip.js";

const bytes = (text) => new TextEncoder().encode(text);

// A zip written entry by entry with the streaming writer: its entries carry
// data descriptors (sizes after the data), as zips of many tools do.
function streamedZip(entries) {
  const parts = [];
  const zip = new fflate.Zip((error, chunk) => {
    if (error) throw error;
    parts.push(chunk);
  });
  for (const [name, data] of entries) {
    const entry = new fflate.ZipDeflate(name, { level: 9 });
    zip.add(entry);
    entry.push(data, true);
  }
  zip.end();
  return Buffer.concat(parts);
}

test("entries keep their folders; names outside the folder are refused", () => {
  const zip = fflate.zipSync({
    "MOD/MOD.PAT": bytes("%EXT ck4\n"),
    "MOD/LEVELS/": new Uint8Array(0),
    "MOD/LEVELS/L1.CK4": new Uint8Array([1, 2, 3]),
    "../EVIL.EXE": bytes("MZ"),
    "/etc/cron.d/x": bytes("x"),
    "C:/AUTOEXEC.BAT": bytes("x"),
    "MOD/EMPTY.TXT": new Uint8Array(0),
  });
  const { entries, refused } = unpack(fflate, zip.buffer, 1 << 20);
  assert.deepEqual(
    entries.map((entry) => [entry.path, [...entry.data]]),
    [
      ["MOD/MOD.PAT", [...bytes("%EXT ck4\n")]],
      ["MOD/LEVELS/L1.CK4", [1, 2, 3]],
      ["MOD/EMPTY.TXT", []],
    ],
  );
  assert.deepEqual(
    refused.map((entry) => entry.name),
    ["../EVIL.EXE", "/etc/cron.d/x", "C:/AUTOEXEC.BAT"],
  );
  assert.deepEqual(
    placeZipEntries(entries).map((entry) => entry.path),
    ["MOD.PAT", "LEVELS/L1.CK4", "EMPTY.TXT"],
  );
});

test("entries with data descriptors unpack to their bytes", () => {
  const large = new Uint8Array(300_000).map((_, at) => (at * 7) & 0xff);
  const zip = streamedZip([
    ["A.BIN", large],
    ["B.TXT", bytes("hello")],
  ]);
  const { entries } = unpack(fflate, zip.buffer.slice(zip.byteOffset, zip.byteOffset + zip.length), 1 << 20);
  assert.deepEqual(entries.map((entry) => entry.path), ["A.BIN", "B.TXT"]);
  assert.ok(Buffer.from(entries[0].data).equals(Buffer.from(large)));
  // Each entry owns its buffer, so the worker can hand it over.
  assert.notEqual(entries[0].data.buffer, entries[1].data.buffer);
});

test("a zip bomb stops at the limit, whatever its headers claim", () => {
  // 64 MiB of zeros deflate to about 64 KB; its header is rewritten to claim 1 KB.
  const zip = fflate.zipSync({ "BOMB.BIN": new Uint8Array(64 << 20) }, { level: 9 });
  assert.ok(zip.length < 200_000);
  const view = new DataView(zip.buffer);
  view.setUint32(22, 1024, true); // the local header's uncompressed size
  let unpackedAtEnd = 0;
  assert.throws(
    () => unpack(fflate, zip.buffer, 8 << 20, (read, total, unpacked) => (unpackedAtEnd = unpacked)),
    LimitError,
  );
  assert.ok(unpackedAtEnd <= (8 << 20) + (17 << 20), "stopped within one piece of the limit");
  // The same zip within a limit that holds it unpacks.
  const { entries } = unpack(fflate, zip.buffer, 64 << 20);
  assert.equal(entries[0].data.length, 64 << 20);
});

test("only zip bytes are taken for a zip", () => {
  assert.ok(looksLikeZip(fflate.zipSync({ A: bytes("a") }).buffer));
  assert.ok(looksLikeZip(fflate.zipSync({}).buffer), "an empty zip");
  assert.ok(!looksLikeZip(bytes("MZ\x90\x00").buffer));
  assert.ok(!looksLikeZip(new ArrayBuffer(2)));
});
