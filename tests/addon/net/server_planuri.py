#!/usr/bin/env python3
"""A loopback stand-in for the plans service and the planning platform, for their clients' tests.

Prints its port on the first line, then serves until killed; every request is appended to the log
file as one JSON line (method, path, headers in the order received, body). A request without a
bearer token gets 401. A path starting with /eNNN (optionally /eNNN.code) answers status NNN with
{"error": code, "motiv", "mesaj"}; 503 comes with "Retry-After: 120", 429 with an HTTP date.
/incet answers after thirty seconds, or not at all when the client goes first. With --cert and
--key it speaks TLS; --nimbara is the platform address its tickets name.
"""
import base64
import json
import os
import sys
from urllib.parse import urlsplit

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from loopback_http import LoggingHandler, serve  # noqa: E402

CONT = "0f8fad5b-d9cb-469f-a165-70867728950e"


def b64url(obj):
    return base64.urlsafe_b64encode(json.dumps(obj).encode()).decode().rstrip("=")


class Handler(LoggingHandler):
    def _handle(self):
        rec, body = self._record()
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
            if self._hold_until_client_leaves(30):
                return None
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


def main():
    serve(Handler, [("--nimbara", "https://127.0.0.1:9")], lambda srv, a: setattr(srv, "nimbara", a.nimbara))


if __name__ == "__main__":
    sys.exit(main())
