#!/usr/bin/env python3
"""A loopback stand-in for the GIS web service, for the GIS client's tests.

Prints its port on the first line, then serves until killed; every request is appended to the log
file as one JSON line (method, path, headers in the order received, body). A request without a
bearer token gets 401. A path starting with /eNNN answers status NNN with a JSON error (426 with
the "ultima" and "minima" versions).
"""
import argparse
import json
import sys
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import urlsplit

LOCK = threading.Lock()
PNG = bytes.fromhex("89504e470d0a1a0a0000000d4948445200000001000000010806000000"
                    "1f15c4890000000d49444154789c6360000002000154a24f5d0000000049454e44ae426082")


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def _send(self, code, body=b"", headers=()):
        self.send_response(code)
        for k, v in headers:
            self.send_header(k, v)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if body:
            self.wfile.write(body)

    def _json(self, code, obj, headers=()):
        self._send(code, json.dumps(obj, ensure_ascii=False).encode(), [("Content-Type", "application/json")] + list(headers))

    def _handle(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        rec = {"method": self.command, "path": self.path,
               "headers": [[k, v] for k, v in self.headers.items()], "body": body.decode("utf-8", "replace")}
        with LOCK:
            with open(self.server.log_path, "a", encoding="utf-8") as f:
                f.write(json.dumps(rec, ensure_ascii=False) + "\n")
        p = urlsplit(self.path).path
        if not (self.headers.get("Authorization") or "").startswith("Bearer "):
            return self._json(401, {"error": "neautentificat"})
        if p.startswith("/e") and p[2:5].isdigit():
            code = int(p[2:5])
            if code == 426:
                return self._json(426, {"ultima": "0.6.0", "minima": "0.5.50"})
            return self._json(code, {"error": "cod_%d" % code})
        if p.startswith("/context"):
            if self.headers.get("If-None-Match") == '"v1"':
                return self._send(304, b"", [("ETag", '"v1"')])
            return self._json(200, {"type": "FeatureCollection", "features": []},
                              [("ETag", '"v1"'), ("Cache-Control", "public, max-age=600")])
        if p.startswith("/orto"):
            return self._send(200, PNG, [("Content-Type", "image/png"), ("X-QV-Extent", "1,2,3,4"),
                                         ("X-QV-Pixeli", "1x1"), ("X-QV-Acoperire-Pct", "87.5"),
                                         ("X-QV-Loturi", "3"), ("X-QV-Loturi-Necitite", "12,13")])
        if p == "/parcela/adu" or p == "/feedback":
            return self._json(200, {"primit": json.loads(body or b"null")})
        return self._json(200, {"cale": p})

    do_GET = do_POST = _handle


class Server(ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--log", required=True)
    a = ap.parse_args()
    srv = Server(("127.0.0.1", 0), Handler)
    srv.log_path = a.log
    open(a.log, "w").close()
    print(srv.server_address[1], flush=True)
    srv.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
