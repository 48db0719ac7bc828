// SPDX-License-Identifier: GPL-3.0-or-later
// index.html?mod=PATH: a mod's own site hosts the page with its mod ready,
// so the player only drops the game. Only a file of the page's own site is
// loaded: the page never asks another site for anything.

// null without ?mod=, {url, path} for a file of this site, {refused, path}
// for anything else.
export function preloadTarget(pageHref) {
  const page = new URL(pageHref);
  const path = page.searchParams.get("mod");
  if (path === null || path === "") return null;
  let url;
  try {
    url = new URL(path, page);
  } catch {
    return { refused: true, path };
  }
  if ((url.protocol !== "http:" && url.protocol !== "https:") || url.origin !== page.origin)
    return { refused: true, path };
  url.hash = "";
  return { url, path };
}
