#!/usr/bin/python3
"""Serves the web game's site and the reference promotion service on one origin.

    serve.py --site DIR --service BINARY --catalogue FILE --icons DIR [--host H] [--port N]
             [--service-log FILE]

Starts the service on a free port of 127.0.0.1, then answers on http://H:N/ (default
127.0.0.1:8080): the promotion routes (/web-service/..., /<fault>/web-service/..., /icons/...,
/diag/...) are passed to the service, everything else is a file of the site. Same origin, so
the page's fetches need no CORS and the browser keeps the service's session cookie. The
service writes its own address into the catalogue's links; in a small reply that address
becomes this server's, as the browser asked for it. Ctrl+C (or SIGTERM) stops both.
"""
import argparse
import http.client
import http.server
import re
import signal
import subprocess
import sys
import threading

SERVICE_PATH = re.compile(r"^/(?:(?:[a-z0-9-]+/)?web-service/|icons/|diag/)")
HOST_HEADER = re.compile(r"^[A-Za-z0-9.\-]+(?::[0-9]{1,5})?$|^\[[0-9A-Fa-f:.]+\](?::[0-9]{1,5})?$")
# Accept-Encoding is not passed on: the address in a reply can only be rewritten in plain text.
REWRITE_LIMIT = 1 << 20  # bigger replies (the 64 MiB fault modes) stream through untouched
HOP_HEADERS = {"connection", "keep-alive", "transfer-encoding", "te", "trailer", "upgrade", "accept-encoding",
               "proxy-authorization", "proxy-authenticate", "host", "content-length"}
# The reply that never comes stays unanswered until the browser gives up; this only frees the
# thread long after every client time limit.
SERVICE_TIMEOUT = 120


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".webmanifest": "application/manifest+json",
                      ".data": "application/octet-stream", ".js": "text/javascript",
                      ".html": "text/html; charset=utf-8"}
    service_port = 0
    protocol_version = "HTTP/1.1"

    def __init__(self, *args, directory=None, **kwargs):
        super().__init__(*args, directory=self.site, **kwargs)

    def log_message(self, format, *args):  # one short line a request, on stderr
        sys.stderr.write("%s %s\n" % (self.address_string(), format % args))

    def end_headers(self):
        if not SERVICE_PATH.match(self.path):
            # Always revalidated: the page names every other file with the build's id.
            self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def do_GET(self):
        if SERVICE_PATH.match(self.path):
            return self.proxy()
        return super().do_GET()

    def do_HEAD(self):
        if SERVICE_PATH.match(self.path):
            return self.proxy()
        return super().do_HEAD()

    def do_POST(self):
        if SERVICE_PATH.match(self.path):
            return self.proxy()
        self.send_error(405)

    do_PUT = do_DELETE = do_OPTIONS = do_PATCH = do_POST

    def own_origin(self):
        host = self.headers.get("Host", "")
        return "http://" + (host if HOST_HEADER.match(host) else "%s:%d" % self.server.server_address[:2])

    def read_body(self):
        """The request's body, with a length or in chunks; None without one. ValueError if bad."""
        if "chunked" in self.headers.get("Transfer-Encoding", "").lower():
            parts = []
            while True:
                size = int(self.rfile.readline(64).split(b";")[0].strip(), 16)
                if size == 0:
                    while self.rfile.readline(1024).strip():  # trailers, up to the blank line
                        pass
                    return b"".join(parts)
                parts.append(self.rfile.read(size))
                self.rfile.readline(8)
                if sum(map(len, parts)) > REWRITE_LIMIT * 16:
                    raise ValueError("request body too large")
        length = self.headers.get("Content-Length")
        if not length:
            return None
        if not length.isdigit() or int(length) > REWRITE_LIMIT * 16:
            raise ValueError("bad Content-Length")
        return self.rfile.read(int(length))

    def proxy(self):
        try:
            body = self.read_body()
        except ValueError as e:
            self.close_connection = True
            return self.send_error(400, str(e))
        headers = {k: v for k, v in self.headers.items() if k.lower() not in HOP_HEADERS}
        connection = http.client.HTTPConnection("127.0.0.1", self.service_port, timeout=SERVICE_TIMEOUT)
        try:
            connection.request(self.command, self.path, body=body, headers=headers)
            reply = connection.getresponse()
        except (OSError, ValueError, http.client.HTTPException) as e:  # ValueError: a path http.client refuses
            connection.close()
            return self.send_error(502, "promotion service: %s" % e)
        try:
            self.relay(reply)
        except (OSError, http.client.HTTPException):
            self.close_connection = True
        finally:
            connection.close()

    def relay(self, reply):
        size = reply.getheader("Content-Length")
        small = size is not None and size.isdigit() and int(size) <= REWRITE_LIMIT
        self.send_response(reply.status, reply.reason)
        for key, value in reply.getheaders():
            if key.lower() not in HOP_HEADERS:
                self.send_header(key, value)
        if small:
            data = reply.read().replace(b"http://127.0.0.1:%d" % self.service_port, self.own_origin().encode())
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            if self.command != "HEAD":
                self.wfile.write(data)
            return
        # Unknown or large: streamed as it comes, and the connection ends with it.
        self.send_header("Connection", "close")
        self.close_connection = True
        if size is not None:
            self.send_header("Content-Length", size)
        self.end_headers()
        while self.command != "HEAD":
            chunk = reply.read1(65536) if hasattr(reply, "read1") else reply.read(65536)
            if not chunk:
                break
            self.wfile.write(chunk)


def start_service(args):
    command = [args.service, "--catalogue", args.catalogue, "--icons", args.icons, "--port", "0"]
    if args.service_log:  # the service's record of every request, cookies included (browser tests)
        command += ["--log", args.service_log]
    service = subprocess.Popen(command, stdout=subprocess.PIPE, text=True)
    for line in service.stdout:
        match = re.match(r"^PORT (\d+)$", line.strip())
        if match:
            # Keep reading its output so that it never blocks on a full pipe.
            threading.Thread(target=lambda: [None for _ in service.stdout], daemon=True).start()
            return service, int(match.group(1))
    service.wait()
    sys.exit("the promotion service ended before it listened (exit status %s)" % service.returncode)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--site", required=True)
    parser.add_argument("--service", required=True)
    parser.add_argument("--catalogue", required=True)
    parser.add_argument("--icons", required=True)
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("--service-log", help="the promotion service appends one JSON line per request here")
    args = parser.parse_args()
    if not 0 <= args.port <= 65535:
        parser.error("--port takes a number from 0 to 65535")

    service, service_port = start_service(args)
    Handler.site = args.site
    Handler.service_port = service_port
    try:
        server = http.server.ThreadingHTTPServer((args.host, args.port), Handler)
    except OSError as e:
        service.terminate()
        sys.exit("cannot listen on %s:%d: %s" % (args.host, args.port, e.strerror))
    server.daemon_threads = True
    signal.signal(signal.SIGTERM, lambda *_: (_ for _ in ()).throw(KeyboardInterrupt))
    host, port = server.server_address[:2]
    print("Tilvane on the web: http://%s:%d/  (promotion service on the same origin; Ctrl+C stops both)"
          % (host, port), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
        service.terminate()
        try:
            service.wait(timeout=5)
        except subprocess.TimeoutExpired:
            service.kill()


if __name__ == "__main__":
    main()
