#!/usr/bin/env python3
"""A small HTTPS server on 127.0.0.1 for the network tests.

Arguments: certificate file, key file, log file. Prints the port it listens on, then
serves until killed. Every request is appended to the log file as one JSON line.

Paths (a prefix before "/geo" picks the behaviour of the place service):
  .../geo         form post of positions: one object per position ("99..." gives an error)
  /short/geo      one object too few
  /fail/geo       status 500 with an HTML page
  /empty/geo      status 200 with an empty body
  /nested<N>/geo  N opening brackets
  /huge/geo       a reply of 17 MiB
  /slow/...       waits 3 seconds first
  GET /big        3000 bytes
  GET <prefix>/softwareupdate?...   the update service: prefix /new426 answers
                  "[UPDATE][04260000]", /bare "[UPDATE]", /fail status 500, any other
                  "no update"
  GET /missing    404
  any other POST  echoes path, content type, agent and body, one per line
"""
import json
import ssl
import sys
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

cert, key, log = sys.argv[1], sys.argv[2], sys.argv[3]


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, status, body, ctype="text/plain"):
        data = body.encode("utf-8") if isinstance(body, str) else body
        self.send_response(status)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def record(self, body):
        with open(log, "a", encoding="utf-8") as f:
            f.write(json.dumps({"method": self.command, "path": self.path, "body": body}) + "\n")

    def do_GET(self):
        self.record("")
        if self.path.startswith("/slow"):
            time.sleep(3)
        if "/softwareupdate?" in self.path:
            if self.path.startswith("/new426/"):
                return self.reply(200, "[UPDATE][04260000]")
            if self.path.startswith("/bare/"):
                return self.reply(200, "[UPDATE]")
            if self.path.startswith("/fail/"):
                return self.reply(500, "<html><body>Internal error</body></html>", "text/html")
            return self.reply(200, "no update")
        if self.path == "/big":
            self.reply(200, "x" * 3000)
        elif self.path == "/missing":
            self.reply(404, "not found")
        else:
            self.reply(200, "hello")

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length).decode("utf-8", "replace")
        self.record(body)
        path = self.path
        if path.startswith("/slow"):
            time.sleep(3)
        if path.endswith("/geo"):
            if path.startswith("/fail"):
                return self.reply(500, "<html><body>Internal error</body></html>", "text/html")
            if path.startswith("/empty"):
                return self.reply(200, "")
            if path.startswith("/nested"):
                return self.reply(200, "[" * int(path[len("/nested"):-len("/geo")]), "application/json")
            if path.startswith("/huge"):
                return self.reply(200, "[" + " " * (17 << 20) + "]", "application/json")
            form = urllib.parse.parse_qs(body)
            positions = form.get("xy", [""])[0].split(";")
            out = []
            for i, p in enumerate(positions):
                if p.startswith("99."):
                    out.append({"error": "no data"})
                else:
                    out.append({"city": "City " + p, "state": "State", "state_short": "ST",
                                "country": "Country", "country_short": "CO"})
            if path.startswith("/short"):
                out = out[:-1]
            return self.reply(200, json.dumps(out), "application/json")
        self.reply(200, "\n".join([path, self.headers.get("Content-Type", ""),
                                   self.headers.get("User-Agent", ""), body]))


server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
ctx.load_cert_chain(cert, key)
server.socket = ctx.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
