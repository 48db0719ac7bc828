// SPDX-License-Identifier: GPL-3.0-or-later
// Small pieces of the page's markup that several parts make.

// Adds an option to a select.
export function addOption(select, value, text) {
  const element = document.createElement("option");
  element.value = value;
  element.textContent = text;
  select.append(element);
}
