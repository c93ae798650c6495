"""What the tests' loopback HTTP(S) servers share.

A server prints its port on the first line of standard output, then serves until killed. Every
request is appended to the log file as one JSON line: method, path, headers in the order received,
body. With --cert and --key it speaks TLS.
"""
import argparse
import json
import select
import ssl
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

_LOCK = threading.Lock()


class LoggingHandler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def _hold_until_client_leaves(self, seconds):
        """A peer that answers late: holds the request until the client goes away (its socket
        turns readable at the close) or `seconds` pass. Answers whether the client went."""
        readable, _, _ = select.select([self.connection], [], [], seconds)
        return bool(readable)

    def _record(self):
        """Reads the request's body and logs the request; answers the log record and the body."""
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        rec = {
            "method": self.command,
            "path": self.path,
            "headers": [[k, v] for k, v in self.headers.items()],
            "body": body.decode("utf-8", "replace"),
        }
        with _LOCK:
            with open(self.server.log_path, "a", encoding="utf-8") as f:
                f.write(json.dumps(rec, ensure_ascii=False) + "\n")
        return rec, body

    def _send(self, code, body=b"", headers=()):
        self.send_response(code)
        for k, v in headers:
            self.send_header(k, v)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if body and self.command != "HEAD":
            self.wfile.write(body)

    def _json(self, code, obj, headers=()):
        self._send(code, json.dumps(obj, ensure_ascii=False).encode(),
                   [("Content-Type", "application/json")] + list(headers))


class Server(ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # a client that went away (cancel, time-out, a stopped download) is expected here


def serve(handler, options=(), setup=None):
    """Runs the server: --log, --cert, --key, --bind (a loopback address, 127.0.0.1 unless given), plus (name, default) `options`; `setup(server, args)`
    runs before the port is printed."""
    ap = argparse.ArgumentParser()
    ap.add_argument("--log", required=True)
    ap.add_argument("--cert")
    ap.add_argument("--key")
    ap.add_argument("--bind", default="127.0.0.1")
    for name, default in options:
        ap.add_argument(name, default=default)
    a = ap.parse_args()
    srv = Server((a.bind, 0), handler)
    srv.log_path = a.log
    open(a.log, "w").close()
    if setup:
        setup(srv, a)
    if a.cert:
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(a.cert, a.key)
        srv.socket = ctx.wrap_socket(srv.socket, server_side=True)
    print(srv.server_address[1], flush=True)
    srv.serve_forever()
