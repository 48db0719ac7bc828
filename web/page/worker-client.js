// SPDX-License-Identifier: GPL-3.0-or-later
// Calls into a worker of the page as promises: {id, op, ...} goes in, and
// {id, result} or {id, error} comes back, with {id, progress} between.

export class StoppedError extends Error {
  constructor() {
    super("stopped");
  }
}

export class WorkerClient {
  constructor(url) {
    this.url = url;
    this.nextId = 1;
    this.start();
  }

  start() {
    this.pending = new Map();
    this.worker = new Worker(this.url, { type: "module" });
    this.worker.onmessage = (event) => {
      const { id, result, error, progress } = event.data;
      const call = this.pending.get(id);
      if (!call) return;
      if (progress !== undefined) {
        call.onProgress?.(progress);
        return;
      }
      this.pending.delete(id);
      if (error !== undefined) call.reject(Object.assign(new Error(error), event.data));
      else call.resolve(result);
    };
    // A worker that cannot start, or dies, fails whatever it was doing.
    this.worker.onerror = (event) => {
      event.preventDefault();
      const error = new Error(event.message || "the worker stopped");
      for (const call of this.pending.values()) call.reject(error);
      this.pending.clear();
    };
  }

  call(message, transfer = [], onProgress = null) {
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, onProgress });
      this.worker.postMessage({ ...message, id }, transfer);
    });
  }

  // Ends what the worker is doing and starts a fresh one.
  restart() {
    this.worker.terminate();
    for (const call of this.pending.values()) call.reject(new StoppedError());
    this.start();
  }
}
