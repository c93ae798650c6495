#!/usr/bin/env python3
"""A loopback plans service that answers an upload pass from a script, for the pass's tests.

Prints its port on the first line, then serves until killed; every request is appended to the log
file as one JSON line (method, path, headers, body). --script names a JSON file:
  {"lista": ANSWER, "schimbari": [ANSWER, ...]}
where ANSWER is {"status": N, "body": any JSON value, "headers": [[name, value], ...]}. The list
request gets "lista" (default: 404 plan_necunoscut); the n-th batch gets the n-th answer of
"schimbari", and every batch after the script's end gets 200 {"primit": true}. A batch whose body
is not JSON gets 400.
"""
import json
import os
import sys
import threading
from urllib.parse import urlsplit

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from loopback_http import LoggingHandler, serve  # noqa: E402

_LOCK = threading.Lock()


class Handler(LoggingHandler):
    def _answer(self, a):
        self._json(a.get("status", 200), a.get("body", {}), [tuple(h) for h in a.get("headers", [])])

    def _handle(self):
        _, body = self._record()
        p = urlsplit(self.path).path
        if not (self.headers.get("Authorization") or "").startswith("Bearer "):
            return self._json(401, {"error": "neautentificat"})
        if p.endswith("/lista") and self.command == "GET":
            return self._answer(self.server.script.get(
                "lista", {"status": 404, "body": {"error": "plan_necunoscut"}}))
        if p.endswith("/schimbari") and self.command == "POST":
            try:
                json.loads(body)
            except ValueError:
                return self._json(400, {"error": "corp_necitit"})
            with _LOCK:
                n = self.server.batches
                self.server.batches += 1
            answers = self.server.script.get("schimbari", [])
            return self._answer(answers[n] if n < len(answers) else {"status": 200, "body": {"primit": True}})
        return self._json(404, {"error": "cale_necunoscuta"})

    do_GET = do_POST = do_PUT = do_DELETE = _handle


def setup(srv, a):
    srv.batches = 0
    srv.script = {}
    if a.script:
        with open(a.script, encoding="utf-8") as f:
            srv.script = json.load(f)


def main():
    serve(Handler, [("--script", "")], setup)


if __name__ == "__main__":
    sys.exit(main())
