#!/usr/bin/env python3
"""A loopback stand-in for the GIS web service, for the GIS client's tests.

Prints its port on the first line, then serves until killed; every request is appended to the log
file as one JSON line (method, path, headers in the order received, body). A request without a
bearer token gets 401. A path starting with /eNNN answers status NNN with a JSON error (426 with
the "ultima" and "minima" versions).
"""
import json
import os
import sys
from urllib.parse import urlsplit

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from loopback_http import LoggingHandler, serve  # noqa: E402

PNG = bytes.fromhex("89504e470d0a1a0a0000000d4948445200000001000000010806000000"
                    "1f15c4890000000d49444154789c6360000002000154a24f5d0000000049454e44ae426082")


class Handler(LoggingHandler):
    def _handle(self):
        rec, body = self._record()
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


def main():
    serve(Handler)


if __name__ == "__main__":
    sys.exit(main())
