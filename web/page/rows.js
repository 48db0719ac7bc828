// SPDX-License-Identifier: GPL-3.0-or-later
// The rows of a log, held compactly: all texts in one string, where each
// row starts, and a severity byte a row (as the desktop window holds them).
// A run of a million rows crosses from the worker to the page as three
// blocks rather than a million objects, which the browser would copy one by
// one.

// {text, starts, severities} of rows [{severity, text}], made in the worker.
export function packRows(rows) {
  const count = rows.length;
  const severities = new Int8Array(count);
  const starts = new Uint32Array(count + 1);
  const texts = new Array(count);
  let at = 0;
  for (let row = 0; row < count; ++row) {
    const text = String(rows[row].text);
    texts[row] = text;
    severities[row] = Number(rows[row].severity);
    starts[row] = at;
    at += text.length;
  }
  starts[count] = at;
  return { text: texts.join(""), starts, severities };
}

export class Rows {
  constructor(packed = packRows([])) {
    this.packed = packed;
  }

  static of(rows) {
    return new Rows(packRows(rows));
  }

  get length() {
    return this.packed.severities.length;
  }

  text(row) {
    return this.packed.text.slice(this.packed.starts[row], this.packed.starts[row + 1]);
  }

  severity(row) {
    return this.packed.severities[row];
  }
}
