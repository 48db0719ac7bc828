// SPDX-License-Identifier: GPL-3.0-or-later
// Which rows of a long list are in sight. Browsers cap how tall an element
// may be (some near 17 million pixels), so beyond a height the scroll range
// stands for the rows proportionally rather than one pixel for one pixel.

export const MostSpacePixels = 8_000_000;

// Extra rows drawn above and below the view, so a fast scroll shows no gap.
const SpareRows = 8;

// The height of the scrolled space for rowCount rows.
export function spaceHeight(rowCount, rowHeight) {
  return Math.min(rowCount * rowHeight, MostSpacePixels);
}

// How many pixels of the full list one pixel of scrolling stands for (1 while
// the list fits the space).
function scale(rowCount, rowHeight, viewHeight) {
  const full = rowCount * rowHeight - viewHeight;
  const space = spaceHeight(rowCount, rowHeight) - viewHeight;
  return full <= 0 || space <= 0 ? 1 : full / space;
}

// {first, last, offset}: rows first to last (not included) are drawn, the
// first at offset pixels from the top of the space.
export function rowsInView({ rowCount, rowHeight, scrollTop, viewHeight }) {
  if (rowCount === 0 || rowHeight <= 0) return { first: 0, last: 0, offset: 0 };
  const factor = scale(rowCount, rowHeight, viewHeight);
  const fullTop = scrollTop * factor; // where the view's top is in the full list
  const topRow = Math.floor(fullTop / rowHeight);
  const first = Math.max(0, topRow - SpareRows);
  const last = Math.min(rowCount, topRow + Math.ceil(viewHeight / rowHeight) + 1 + SpareRows);
  // Row r stands at r * rowHeight in the full list, that is this far from the
  // view's top, which is at scrollTop in the space.
  const offset = scrollTop + (first * rowHeight - fullTop);
  return { first, last, offset };
}

// The scrollTop that brings a row fully into view, moving as little as
// possible.
export function scrollForRow({ rowCount, rowHeight, scrollTop, viewHeight, row }) {
  const factor = scale(rowCount, rowHeight, viewHeight);
  const fullTop = scrollTop * factor;
  const rowTop = row * rowHeight;
  let wanted = fullTop;
  if (rowTop < fullTop) wanted = rowTop;
  else if (rowTop + rowHeight > fullTop + viewHeight) wanted = rowTop + rowHeight - viewHeight;
  if (wanted === fullTop) return scrollTop;
  return Math.max(0, wanted / factor);
}
