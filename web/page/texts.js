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
  // Make a script
  notOneFile: (name) => `ERROR: "${name}" was not taken: drop one file on Original or on Modified, not a folder`,
  oneAtATime: (names) => `ERROR: ${names} were not taken: drop one file on Original and one on Modified`,
  slotsFull: (name) =>
    `ERROR: "${name}" was not taken: drop it on Original or on Modified to replace the file there`,
  tooLargeToCompare: (name) => `ERROR: "${name}" was not taken: it is larger than a patch run opens (64 MB)`,
  makeStopped: "NOTE: making the script was stopped",
  madeAdded: (script, original) => `NOTE: "${script}" was added beside "${original}": Run patches the original with it`,
  catalogueMerged:
    'NOTE: the releases come from the built-in catalogue with "patcher.ini" of the game\'s files merged over it',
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

// What a file is, for the list of found files and the files compared:
// described is the core worker's description of it (null while it comes).
export function describedText(described) {
  if (!described) return "…";
  if (described.script) return "Patch script";
  const identity = described.identity;
  if (!described.executable || identity?.executable === false) return "Data file";
  if (!identity) return "DOS executable";
  const image = ` (image ${sizeText(identity.imageBytes)})`;
  if (identity.releases.length === 0) {
    const packed = identity.lzexe ? `, LZEXE ${identity.lzexe} packed` : "";
    return `DOS executable of no known release${packed}${image}`;
  }
  return identity.releases.map((release) => releaseText(release.extension, release.version, identity.lzexe)).join("; ") + image;
}

export function sizeText(bytes) {
  return `${bytes.toLocaleString("en-US")} bytes`;
}
