// SPDX-License-Identifier: GPL-3.0-or-later
// Unpacks and packs zips away from the page, so a large or hostile zip never
// freezes it: the page can show progress, and end the worker to stop.
import * as fflate from "../vendor/fflate.js";
import { LimitError, looksLikeZip, unpack } from "./unzip.js";

self.onmessage = (event) => {
  const { id, op } = event.data;
  try {
    if (op === "unzip") {
      const { data, limitBytes } = event.data;
      if (!looksLikeZip(data)) throw new Error("it is not a zip file");
      let lastPost = 0;
      const result = unpack(fflate, data, limitBytes, (readBytes, totalBytes, unpackedBytes) => {
        const now = Date.now();
        if (now - lastPost < 100) return;
        lastPost = now;
        self.postMessage({ id, progress: { readBytes, totalBytes, unpackedBytes } });
      });
      self.postMessage(
        { id, result },
        result.entries.map((entry) => entry.data.buffer),
      );
    } else if (op === "zip") {
      const tree = {};
      for (const file of event.data.files) tree[file.path] = [file.data, { level: 6 }];
      const zipped = fflate.zipSync(tree);
      self.postMessage({ id, result: zipped }, [zipped.buffer]);
    } else {
      throw new Error(`no such operation: ${op}`);
    }
  } catch (error) {
    const limit = error instanceof LimitError;
    self.postMessage({ id, error: limit ? "limit" : String(error?.message ?? error), limit });
  }
};
