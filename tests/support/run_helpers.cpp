// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/run_helpers.h"

#include "app/entry.h"

namespace velkorn::test {

// The rows come back as a copy, while the toolkit keeps its dialogs, notices and other records for
// the caller to inspect.
std::vector<TRow> RunScript(const TTempDir& dir, const std::string& script, TScriptedToolkit& toolkit) {
  const std::string path = dir.Write("script.pat", script);
  // Goes back to the previous directory when the function ends, also by an exception.
  TChangeDir change(dir.Path());
  RunProgram({path}, toolkit);
  return toolkit.rows;
}

std::string Dump(const std::vector<TRow>& rows) {
  std::string text;
  for (const TRow& row : rows) text += std::to_string(row.severity) + "|" + row.text + "\n";
  return text;
}

}  // namespace velkorn::test
