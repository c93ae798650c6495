#!/usr/bin/env python3
"""A loopback HTTP(S) server for the transport tests.

Prints its port on the first line of standard output, then serves until killed. Every request is
appended to the log file as one JSON line: method, path, headers in the order received, body.

Paths:
  /echo...              200, the request's log record as JSON
  /headers              200 with X-A, an empty X-Empty and X-Dup twice
  /gzip                 200, a gzip-encoded text (when the client accepts gzip)
  /404                  404 with an HTML page
  /status?code=N        status N, empty body
  /delay?ms=N           waits N ms, then 200 "gata" (nothing when the client goes first)
  /stall                200 headers and 4 body bytes, then silence until the client goes (30 s at most)
  /big?n=N              200 with N bytes, sent in 64 KiB pieces
  /file?p=PATH          200 with the file's bytes (sendfile)
  /redirect?to=URL&code=N   a redirect to URL (status 302 unless given)
  /hops?n=N             N relative redirects in a row, then 200 "capat"
"""
import gzip
import json
import os
import sys
from urllib.parse import parse_qs, urlsplit

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from loopback_http import LoggingHandler, serve  # noqa: E402



class Handler(LoggingHandler):
    def _handle(self):
        rec, _ = self._record()
        url = urlsplit(self.path)
        q = {k: v[0] for k, v in parse_qs(url.query).items()}
        p = url.path
        if p.startswith("/echo"):
            self._send(200, json.dumps(rec, ensure_ascii=False).encode(), [("Content-Type", "application/json")])
        elif p == "/headers":
            self.send_response(200)
            self.send_header("X-A", "a")
            self.send_header("X-Empty", "")
            self.send_header("X-Dup", "1")
            self.send_header("X-Dup", "2")
            self.send_header("Content-Length", "1")
            self.end_headers()
            self.wfile.write(b"h")
        elif p == "/gzip":
            text = ("quorvia " * 1000).encode()
            if "gzip" in (self.headers.get("Accept-Encoding") or ""):
                self._send(200, gzip.compress(text), [("Content-Encoding", "gzip")])
            else:
                self._send(200, text)
        elif p == "/404":
            self._send(404, b"<html>nu e aici</html>", [("Content-Type", "text/html")])
        elif p == "/status":
            self._send(int(q.get("code", "200")))
        elif p == "/delay":
            if not self._hold_until_client_leaves(int(q.get("ms", "0")) / 1000.0):
                self._send(200, b"gata")
        elif p == "/stall":
            self.send_response(200)
            self.send_header("Content-Length", "100")
            self.end_headers()
            self.wfile.write(b"abcd")
            self.wfile.flush()
            self._hold_until_client_leaves(30)
        elif p == "/big":
            n = int(q.get("n", "0"))
            self.send_response(200)
            self.send_header("Content-Length", str(n))
            self.end_headers()
            piece = bytes(range(256)) * 256
            sent = 0
            while sent < n:
                k = min(len(piece), n - sent)
                self.wfile.write(piece[:k])
                sent += k
        elif p == "/file":
            path = q["p"]
            size = os.path.getsize(path)
            self.send_response(200)
            self.send_header("Content-Length", str(size))
            self.end_headers()
            self.wfile.flush()
            with open(path, "rb") as f:
                self.connection.sendfile(f)
        elif p == "/hops":
            n = int(q.get("n", "0"))
            if n > 0:
                self._send(302, b"", [("Location", "/hops?n=%d" % (n - 1))])
            else:
                self._send(200, b"capat")
        elif p == "/redirect":
            self._send(int(q.get("code", "302")), b"muta", [("Location", q["to"])])
        else:
            self._send(404, b"?")

    do_GET = do_POST = do_PUT = do_DELETE = do_PATCH = do_HEAD = _handle


def main():
    serve(Handler)


if __name__ == "__main__":
    sys.exit(main())
