// SPDX-License-Identifier: GPL-3.0-or-later
// The page's own rows and labels, in one place. Rows of the page (what was
// left out of a drop, what could not be added) read like the core's: a
// severity and a sentence, names in double quotes.

import { MostBytes } from "./collect.js";

const Limit = `${MostBytes / (1024 * 1024)} MiB`;

export const Texts = {
  leftOut: (name, source, why) => `WARNING: left out "${name}" of "${source}": ${why}`,
  tooMuch: (source) => `ERROR: "${source}" was not added: the files would come to more than ${Limit} in all`,
  unpacksTooMuch: (source) =>
    `ERROR: "${source}" was not added: unpacked, the files would come to more than ${Limit} in all`,
  badZip: (source, reason) => `ERROR: "${source}" was not added: it cannot be unpacked (${reason})`,
  unreadable: (source, reason) => `ERROR: "${source}" was not added: it cannot be read (${reason})`,
  unpackStopped: (source) => `NOTE: unpacking "${source}" was stopped; nothing of it was added`,
  replaced: (path) => `NOTE: "${path}" replaces the file of that name added before`,
  modAdded: (path) => `NOTE: the mod "${path}" of this site was added`,
  modFailed: (path, reason) => `ERROR: the mod "${path}" could not be loaded (${reason})`,
  modElsewhere: (path) => `ERROR: the mod "${path}" was not loaded: only a file of this site can be preloaded`,
  coreFailed: (reason) => `ERROR: Velkorn could not run: ${reason}`,
  runStopped: "NOTE: the run was stopped",
};

// Game names for the list of found files, by catalogue extension.
const Games = {
  BM1: "Bio Menace 1",
  BM2: "Bio Menace 2",
  BM3: "Bio Menace 3",
  CK1: "Keen 1",
  CK2: "Keen 2",
  CK3: "Keen 3",
  CK4: "Keen 4",
  CK5: "Keen 5",
  CK6: "Keen 6",
  DD2: "Dangerous Dave 2",
  DD3: "Dangerous Dave 3",
  DD4: "Dangerous Dave 4",
  KDR: "Keen Dreams",
  MB1: "Monster Bash 1",
  MB2: "Monster Bash 2",
  MB3: "Monster Bash 3",
};

export function gameName(extension) {
  return Games[String(extension).toUpperCase()] ?? String(extension).toUpperCase();
}

// "Keen 4 v1.4, LZEXE 0.91 packed" from a release and the packer's version.
export function releaseText(extension, version, lzexe) {
  const packed = lzexe ? `, LZEXE ${lzexe} packed` : "";
  const shown = /^[0-9]/.test(version) ? `v${version}` : version; // "v1.4", "cga-1.4"
  return `${gameName(extension)} ${shown}${packed}`;
}

export function sizeText(bytes) {
  return `${bytes.toLocaleString("en-US")} bytes`;
}
