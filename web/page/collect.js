// SPDX-License-Identifier: GPL-3.0-or-later
// Turns what the user drops or picks into files of the one folder a run
// sees. A dropped folder lands its files in that folder (its own name is
// dropped), a zip its entries, a single file itself: the game and the mod
// end up side by side, as a modder unpacks a mod into the game's folder.

import { insidePath, withoutCommonFolder } from "./paths.js";

export const MostBytes = 256 * 1024 * 1024;

export function isZipName(name) {
  return /\.zip$/i.test(name);
}

// The files of one dropped item: {name, files: [{path, file}]}, path relative
// to the dropped folder. Folders are read with the entry API of drag and drop.
async function readEntry(entry) {
  if (entry.isFile) {
    const file = await new Promise((resolve, reject) => entry.file(resolve, reject));
    return [{ path: entry.name, file }];
  }
  const found = [];
  const walk = async (directory, prefix) => {
    const reader = directory.createReader();
    for (;;) {
      // readEntries gives a batch at a time (100 in Chromium) until it gives none.
      const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
      if (batch.length === 0) break;
      for (const child of batch) {
        if (child.isDirectory) await walk(child, `${prefix}${child.name}/`);
        else {
          const file = await new Promise((resolve, reject) => child.file(resolve, reject));
          found.push({ path: `${prefix}${child.name}`, file });
        }
      }
    }
  };
  await walk(entry, "");
  return found;
}

// The items of a drop, each {name, folder, files: [{path, file}]}.
export async function droppedItems(dataTransfer) {
  const entries = [...dataTransfer.items]
    .filter((item) => item.kind === "file")
    .map((item) => (item.webkitGetAsEntry ? item.webkitGetAsEntry() : null));
  if (entries.length && entries.every(Boolean)) {
    const items = [];
    for (const entry of entries)
      items.push({ name: entry.name, folder: entry.isDirectory, files: await readEntry(entry) });
    return items;
  }
  return pickedItems(dataTransfer.files);
}

// The files of a file picker: single files, or (with a folder picker) the
// folder's files under their path below the folder.
export function pickedItems(fileList) {
  const files = [...fileList];
  const inFolder = files.some((file) => file.webkitRelativePath);
  if (inFolder) {
    const paths = files.map((file) => file.webkitRelativePath || file.name);
    const name = paths[0].split("/")[0];
    const inside = withoutCommonFolder(paths);
    return [{ name, folder: true, files: files.map((file, at) => ({ path: inside[at], file })) }];
  }
  return files.map((file) => ({ name: file.name, folder: false, files: [{ path: file.name, file }] }));
}

// Where each file of an item goes in the folder: its path made safe. Returns
// {placed: [{path, file}], refused: [{name, why}]}.
export function placeItem(item) {
  const placed = [];
  const refused = [];
  for (const { path, file } of item.files) {
    const place = insidePath(path);
    if (place.refused) refused.push({ name: path, why: place.refused });
    else if (place.path) placed.push({ path: place.path, file });
  }
  return { placed, refused };
}

// The entries of an unpacked zip, placed as a dropped folder's files would be.
export function placeZipEntries(entries) {
  const paths = withoutCommonFolder(entries.map((entry) => entry.path));
  return entries.map((entry, at) => ({ path: paths[at], data: entry.data }));
}
