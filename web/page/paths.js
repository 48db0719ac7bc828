// SPDX-License-Identifier: GPL-3.0-or-later
// Paths inside the page's folder: the one folder that a run sees. Names
// come from zip entries and dropped folders, so a name must never reach
// outside that folder.

// The path of a zip entry or dropped file inside the folder, or a refusal.
// Returns {path} (directories give path ""), or {refused: why} for a name
// that is absolute, carries a drive letter, steps up with "..", or holds
// control characters.
export function insidePath(name) {
  const slashed = String(name).replace(/\\/g, "/");
  if (/[\u0000-\u001f\u007f]/.test(slashed)) return { refused: "a name with control characters" };
  if (/^[A-Za-z]:/.test(slashed)) return { refused: "a name with a drive letter" };
  if (slashed.startsWith("/")) return { refused: "an absolute path" };
  const parts = slashed.split("/").filter((part) => part !== "" && part !== ".");
  if (parts.includes("..")) return { refused: "a name that steps out of its folder" };
  return { path: parts.join("/") };
}

// Drops the folder that every path shares as its first part, when there is
// one: a zip of "MOD/..." lands its files where a dropped MOD folder would.
export function withoutCommonFolder(paths) {
  if (paths.length === 0) return paths;
  const first = paths[0].split("/")[0];
  const shared = paths.every((path) => path.includes("/") && path.split("/")[0] === first);
  return shared ? paths.map((path) => path.slice(first.length + 1)) : paths;
}

export function baseName(path) {
  const parts = String(path).split(/[\\/]/);
  return parts[parts.length - 1];
}

export function folderOf(path) {
  const at = path.lastIndexOf("/");
  return at < 0 ? "" : path.slice(0, at);
}

// A DOS file name pattern ("KEEN4*.EXE", "*.CK?") as a test of a base name,
// letter case ignored.
export function namePattern(pattern) {
  const source = String(pattern)
    .split("")
    .map((c) => (c === "*" ? ".*" : c === "?" ? "." : c.replace(/[.+^${}()|[\]\\]/g, "\\$&")))
    .join("");
  const expression = new RegExp(`^${source}$`, "i");
  return (name) => expression.test(baseName(name));
}
