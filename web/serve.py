#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Serves the site of Velkorn's page on 127.0.0.1, to try it in a browser
(`make web-serve`). Any static host serves the site as well: it needs no
special headers, only the usual types (.wasm as application/wasm).

Usage: web/serve.py SITE [PORT]   (PORT 8080 by default; 0 takes a free one)
"""

import functools
import http.server
import sys
import threading

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".wasm": "application/wasm",
    ".webmanifest": "application/manifest+json",
    ".json": "application/json",
    ".png": "image/png",
    ".svg": "image/svg+xml",
    ".zip": "application/zip",
    ".txt": "text/plain; charset=utf-8",
}


class SiteServer:
    """Serves a folder on 127.0.0.1 in a thread and keeps the path of every
    request it answers, in order (the browser tests read them)."""

    def __init__(self, folder, port=0, quiet=True):
        self.requests = []
        server = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}

            def log_message(self, *args):
                if not quiet:
                    super().log_message(*args)

            def do_GET(self):
                server.requests.append(self.path)
                super().do_GET()

        handler = functools.partial(Handler, directory=folder)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    @property
    def url(self):
        return f"http://127.0.0.1:{self.port}/"

    def stop(self):
        if self.httpd:
            self.httpd.shutdown()
            self.httpd.server_close()
            self.httpd = None


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__.strip())
    server = SiteServer(sys.argv[1], int(sys.argv[2]) if len(sys.argv) == 3 else 8080, quiet=False)
    print(f"Velkorn's page: {server.url}  (Ctrl-C ends)", flush=True)
    try:
        server.thread.join()
    except KeyboardInterrupt:
        server.stop()


if __name__ == "__main__":
    main()
