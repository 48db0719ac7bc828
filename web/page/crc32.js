// SPDX-License-Identifier: GPL-3.0-or-later
// CRC-32 as zip and the game catalogues of the scene quote it (the IEEE
// polynomial, reflected), shown beside each dropped file.

const Table = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; ++n) {
    let c = n;
    for (let bit = 0; bit < 8; ++bit) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return table;
})();

export function crc32(bytes) {
  let crc = 0xffffffff;
  for (let at = 0; at < bytes.length; ++at) crc = Table[(crc ^ bytes[at]) & 0xff] ^ (crc >>> 8);
  return (crc ^ 0xffffffff) >>> 0;
}

export function crcText(value) {
  return value.toString(16).toUpperCase().padStart(8, "0");
}
