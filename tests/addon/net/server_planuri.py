#!/usr/bin/env python3
"""A loopback stand-in for the plans service and the planning platform, for their clients' tests.

Prints its port on the first line, then serves until killed; every request is appended to the log
file as one JSON line (method, path, headers in the order received, body). A request without a
bearer token gets 401. A path starting with /eNNN (optionally /eNNN.code) answers status NNN with
{"error": code, "motiv", "mesaj"}; 503 comes with "Retry-After: 120", 429 with an HTTP date.
/incet answers after three seconds. With --cert and --key it speaks TLS; --nimbara is the
platform address its tickets name.
"""
import argparse
import base64
import json
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import urlsplit

LOCK = threading.Lock()
CONT = "0f8fad5b-d9cb-469f-a165-70867728950e"


def b64url(obj):
    return base64.urlsafe_b64encode(json.dumps(obj).encode()).decode().rstrip("=")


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
        self._send(code, json.dumps(obj, ensure_ascii=False).encode(),
                   [("Content-Type", "application/json")] + list(headers))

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
            err = p[6:].split("/")[0] if p[5:6] == "." else "cod_%d" % code
            extra = []
            if code == 503:
                extra = [("Retry-After", "120")]
            elif code == 429:
                extra = [("Retry-After", "Wed, 21 Oct 2026 07:28:00 GMT")]
            return self._json(code, {"error": err, "motiv": "m-%d" % code, "mesaj": "Mesaj ă %d" % code}, extra)
        if p.startswith("/incet"):
            time.sleep(3)
            return self._json(200, {})
        if p == "/nimbara/bilet":
            token = "h." + b64url({"cont": CONT.upper()}) + ".sig"
            return self._json(200, {"bilet": token, "nimbara": self.server.nimbara,
                                    "expira": "2030-01-01T00:00:00.250Z"})
        if p.endswith("/lista"):
            return self._json(200, {"elemente": [{"id": "e1", "c": "a" * 64, "s": "b" * 64, "p": "c" * 64},
                                                 {"c": "x"}, 7, {"id": "e2", "c": 5}]})
        if p == "/api/quorvia/lucrari" and self.command == "POST":
            return self._json(201, {"id": "L-9"})
        if p == "/api/quorvia/lucrari":
            return self._json(200, [{"id": "L-1", "titlu": "Casa", "stare": "planning"}])
        if p == "/api/quorvia/randare/cheie":
            return self._json(200, {"cheie": "abc.DEF_12", "url": "https://127.0.0.1:9/r"})
        if p == "/api/quorvia/asistent/cheie":
            return self._json(200, {"cheie": "K" * 24, "model": "m-1.2", "baza": "https://127.0.0.1:9/v1///"})
        return self._json(200, {"primit": len(body)})

    do_GET = do_POST = do_PUT = do_DELETE = _handle


class Server(ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # a client that went away (a cancelled request) is expected here


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--log", required=True)
    ap.add_argument("--cert")
    ap.add_argument("--key")
    ap.add_argument("--nimbara", default="https://127.0.0.1:9")
    a = ap.parse_args()
    srv = Server(("127.0.0.1", 0), Handler)
    srv.log_path = a.log
    srv.nimbara = a.nimbara
    open(a.log, "w").close()
    if a.cert:
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(a.cert, a.key)
        srv.socket = ctx.wrap_socket(srv.socket, server_side=True)
    print(srv.server_address[1], flush=True)
    srv.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
