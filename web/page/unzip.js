// SPDX-License-Identifier: GPL-3.0-or-later
// Unpacking a zip within a limit, on the streaming reader of fflate: what a
// hostile zip can cost (memory and time) is bounded by the limit, whatever
// sizes its headers claim.
import { insidePath } from "./paths.js";

// Input is fed in small pieces: one piece of deflate data inflates to at most
// about a thousand times its size, so the count of unpacked bytes is checked
// before it can run far past the limit.
const PieceBytes = 16 * 1024;

export class LimitError extends Error {}

// The bytes of a zip -> {entries: [{name, path, data}], refused: [{name, why}]};
// fflate is the library (the page and the tests load it from their places).
// Throws LimitError when the entries come to more than limitBytes.
export function unpack(fflate, data, limitBytes, progress = () => {}) {
  const { Unzip, UnzipInflate } = fflate;
  const entries = [];
  const refused = [];
  let unpackedBytes = 0;
  let failure = null;
  const unzipper = new Unzip((file) => {
    const place = insidePath(file.name);
    if (place.refused) {
      refused.push({ name: file.name, why: place.refused });
      return;
    }
    if (place.path === "" || file.name.endsWith("/")) return; // a folder
    const chunks = [];
    file.ondata = (error, chunk, final) => {
      if (failure) return;
      if (error) {
        failure = error;
        return;
      }
      unpackedBytes += chunk.length;
      if (unpackedBytes > limitBytes) {
        failure = new LimitError();
        file.terminate();
        return;
      }
      chunks.push(chunk);
      if (final) entries.push({ name: file.name, path: place.path, data: joined(chunks) });
    };
    file.start();
  });
  unzipper.register(UnzipInflate);
  const bytes = new Uint8Array(data);
  for (let at = 0; at < bytes.length; at += PieceBytes) {
    const end = Math.min(at + PieceBytes, bytes.length);
    unzipper.push(bytes.subarray(at, end), end === bytes.length);
    if (failure) throw failure;
    progress(end, bytes.length, unpackedBytes);
  }
  if (bytes.length === 0) unzipper.push(bytes, true);
  if (failure) throw failure;
  return { entries, refused };
}

function joined(chunks) {
  // A piece that is the whole of its buffer can be handed on as it is; any
  // other is copied, so no two entries share a buffer.
  if (chunks.length === 1 && chunks[0].byteOffset === 0 && chunks[0].length === chunks[0].buffer.byteLength)
    return chunks[0];
  const total = chunks.reduce((sum, chunk) => sum + chunk.length, 0);
  const out = new Uint8Array(total);
  let at = 0;
  for (const chunk of chunks) {
    out.set(chunk, at);
    at += chunk.length;
  }
  return out;
}

export function looksLikeZip(data) {
  const bytes = new Uint8Array(data, 0, Math.min(4, data.byteLength));
  return bytes.length === 4 && bytes[0] === 0x50 && bytes[1] === 0x4b && (bytes[2] === 3 || bytes[2] === 5);
}

