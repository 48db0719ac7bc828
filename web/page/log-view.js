// SPDX-License-Identifier: GPL-3.0-or-later
// The message log: one row per issue, an icon for its severity, drawn like
// the desktop window's list. Only the rows in sight exist in the page, so a
// million rows scroll as smoothly as ten.

import { Rows } from "./rows.js";
import { rowsInView, scrollForRow, spaceHeight } from "./viewport.js";

// The severities of the core and what a screen reader says for each icon.
const SeverityNames = new Map([
  [0, "Warning"],
  [1, "Error"],
  [2, "Note"],
  [3, "File message"],
]);

// Rows are drawn with at most this many characters, as on the desktop: the
// row's tooltip, the copy and the saved log keep all of it.
export const ShownCharacters = 4096;

// The start of a row as the list draws it: line feeds shown as spaces.
export function shownText(text) {
  const start = text.length > ShownCharacters ? text.slice(0, ShownCharacters) : text;
  return start.replace(/\n/g, " ");
}

// The rows (a Rows) as text, one line each, as the desktop's "Save log
// as..." writes them.
export function logText(rows, from = 0, to = rows.length) {
  const lines = [];
  for (let at = from; at < to; ++at) lines.push(rows.text(at));
  return lines.length ? lines.join("\n") + "\n" : "";
}

export class LogView {
  // onCurrent(text) is told the text of the row with the focus (null: none),
  // onSelect(count) how many rows are selected.
  constructor(element, { onCurrent, onSelect } = {}) {
    this.element = element;
    this.space = element.querySelector(".log-space");
    this.layer = element.querySelector(".log-rows");
    this.rows = new Rows();
    this.current = -1; // the row with the keyboard focus
    this.anchor = -1; // where a Shift selection starts
    this.selection = null; // {from, to} inclusive, or null
    this.following = true; // keeps the newest row in view
    this.onCurrent = onCurrent ?? (() => {});
    this.onSelect = onSelect ?? (() => {});
    this.rowHeight = this.measureRowHeight();
    this.pool = [];
    element.addEventListener("scroll", () => {
      this.following = this.atBottom();
      this.draw();
    });
    element.addEventListener("keydown", (event) => this.onKey(event));
    element.addEventListener("mousedown", (event) => this.onClick(event));
    element.addEventListener("focus", () => {
      if (this.current < 0 && this.rows.length) this.setCurrent(this.firstInView(), false);
    });
    new ResizeObserver(() => {
      this.rowHeight = this.measureRowHeight();
      this.layOut();
    }).observe(element);
  }

  measureRowHeight() {
    const probe = this.makeRow();
    probe.style.visibility = "hidden";
    probe.querySelector(".text").textContent = "Xg";
    this.layer.append(probe);
    const height = probe.getBoundingClientRect().height || 20;
    probe.remove();
    return height;
  }

  makeRow() {
    const row = document.createElement("div");
    row.className = "row";
    row.setAttribute("role", "option");
    const icon = document.createElement("span");
    icon.className = "icon";
    icon.setAttribute("aria-hidden", "true");
    const said = document.createElement("span");
    said.className = "sr-only";
    const text = document.createElement("span");
    text.className = "text";
    row.append(icon, said, text);
    return row;
  }

  // Replaces every row (a Rows); the view goes to the newest one, as the
  // desktop's does.
  setRows(rows) {
    this.rows = rows;
    this.current = -1;
    this.anchor = -1;
    this.selection = null;
    this.following = true;
    this.element.setAttribute("aria-busy", "false");
    this.layOut();
    this.onCurrent(null);
    this.onSelect(0);
  }

  clear() {
    this.setRows(new Rows());
  }

  viewHeight() {
    return this.element.clientHeight;
  }

  atBottom() {
    return this.element.scrollTop + this.viewHeight() >= this.element.scrollHeight - 1;
  }

  layOut() {
    this.space.style.height = `${spaceHeight(this.rows.length, this.rowHeight)}px`;
    if (this.following) this.element.scrollTop = this.element.scrollHeight;
    this.draw();
  }

  view() {
    return rowsInView({
      rowCount: this.rows.length,
      rowHeight: this.rowHeight,
      scrollTop: this.element.scrollTop,
      viewHeight: this.viewHeight(),
    });
  }

  firstInView() {
    return Math.min(this.view().first, this.rows.length - 1);
  }

  draw() {
    const { first, last, offset } = this.view();
    const count = Math.max(0, last - first);
    while (this.pool.length < count) {
      const row = this.makeRow();
      this.pool.push(row);
      this.layer.append(row);
    }
    for (let slot = 0; slot < this.pool.length; ++slot) {
      const element = this.pool[slot];
      const index = first + slot;
      if (slot >= count) {
        element.hidden = true;
        element.removeAttribute("id");
        continue;
      }
      element.hidden = false;
      this.fillRow(element, index);
      element.style.transform = `translateY(${offset + slot * this.rowHeight}px)`;
    }
    if (this.current >= 0) this.element.setAttribute("aria-activedescendant", `log-row-${this.current}`);
    else this.element.removeAttribute("aria-activedescendant");
  }

  fillRow(element, index) {
    const severity = this.rows.severity(index);
    element.id = `log-row-${index}`;
    element.className = `row severity-${SeverityNames.has(severity) ? severity : "plain"}`;
    element.setAttribute("aria-setsize", String(this.rows.length));
    element.setAttribute("aria-posinset", String(index + 1));
    const selected = this.isSelected(index);
    element.setAttribute("aria-selected", selected ? "true" : "false");
    element.classList.toggle("current", index === this.current);
    element.children[1].textContent = SeverityNames.has(severity) ? `${SeverityNames.get(severity)}: ` : "";
    const text = this.rows.text(index);
    element.children[2].textContent = shownText(text);
    if (text.length > 80 || text.includes("\n")) element.title = text.slice(0, 65536);
    else element.removeAttribute("title");
  }

  isSelected(index) {
    return this.selection !== null && index >= this.selection.from && index <= this.selection.to;
  }

  // The selected rows, or the current one, as text; "" when there is none.
  selectedText() {
    if (this.selection) return logText(this.rows, this.selection.from, this.selection.to + 1).replace(/\n$/, "");
    if (this.current >= 0) return this.rows.text(this.current);
    return "";
  }

  setCurrent(index, extend) {
    if (this.rows.length === 0) return;
    const row = Math.max(0, Math.min(index, this.rows.length - 1));
    if (extend) {
      if (this.anchor < 0) this.anchor = this.current >= 0 ? this.current : row;
      this.selection = { from: Math.min(this.anchor, row), to: Math.max(this.anchor, row) };
    } else {
      this.anchor = row;
      this.selection = { from: row, to: row };
    }
    this.current = row;
    this.scrollTo(row);
    this.draw();
    this.onCurrent(this.rows.text(row), row);
    this.onSelect(this.selection.to - this.selection.from + 1);
  }

  scrollTo(index) {
    const top = scrollForRow({
      rowCount: this.rows.length,
      rowHeight: this.rowHeight,
      scrollTop: this.element.scrollTop,
      viewHeight: this.viewHeight(),
      row: index,
    });
    if (top !== this.element.scrollTop) this.element.scrollTop = top;
  }

  selectAll() {
    if (this.rows.length === 0) return;
    this.selection = { from: 0, to: this.rows.length - 1 };
    this.draw();
    this.onSelect(this.rows.length);
  }

  pageRows() {
    return Math.max(1, Math.floor(this.viewHeight() / this.rowHeight) - 1);
  }

  onKey(event) {
    const moves = {
      ArrowDown: () => this.current + 1,
      ArrowUp: () => Math.max(0, this.current - 1),
      PageDown: () => this.current + this.pageRows(),
      PageUp: () => this.current - this.pageRows(),
      Home: () => 0,
      End: () => this.rows.length - 1,
    };
    if (moves[event.key] && !event.altKey) {
      event.preventDefault();
      if (this.current < 0) this.current = this.firstInView();
      this.setCurrent(moves[event.key](), event.shiftKey);
      return;
    }
    const command = event.ctrlKey || event.metaKey;
    if (command && event.key.toLowerCase() === "a") {
      event.preventDefault();
      this.selectAll();
    } else if (command && event.key.toLowerCase() === "c") {
      event.preventDefault();
      this.element.dispatchEvent(new CustomEvent("copyrows", { bubbles: true }));
    }
  }

  onClick(event) {
    const element = event.target.closest(".row");
    if (!element || !element.id) return;
    const index = Number(element.id.slice("log-row-".length));
    this.element.focus({ preventScroll: true });
    this.setCurrent(index, event.shiftKey);
  }
}
