#!/usr/bin/env python3
"""A local fake web for tests and demos.

An HTTP proxy on 127.0.0.1 that answers CONNECT by terminating TLS itself, with a certificate
for the requested host made on demand and signed by a test CA generated at start-up, and that
also serves plain-http absolute-form requests. Responses come from a scenario file (JSON); see
README.md beside this file for its format. Python 3 standard library and the openssl command
only.

Usage: fakeweb.py SCENARIO --state-dir DIR [--base-dir DIR] [--watch-stdin]

DIR receives ca.pem (the CA to trust), requests.jsonl (one JSON object per request served),
and last of all port (the listening port, written once the proxy accepts connections).
"""

import argparse
import base64
import gzip
import ipaddress
import itertools
import json
import os
import socket
import ssl
import subprocess
import sys
import threading
import time
import zlib

OPENSSL_CONFIG = "[req]\ndistinguished_name = dn\nprompt = no\n[dn]\n"
REASONS = {
    200: "OK", 202: "Accepted", 204: "No Content", 301: "Moved Permanently", 302: "Found",
    303: "See Other", 307: "Temporary Redirect", 308: "Permanent Redirect",
    400: "Bad Request", 403: "Forbidden", 404: "Not Found", 429: "Too Many Requests",
    500: "Internal Server Error", 502: "Bad Gateway", 503: "Service Unavailable",
}
MAX_HEADER_LINES = 200
WRONG_CERTIFICATE_HOST = "another-host.invalid"
STOP = threading.Event()


class CertificateAuthority:
    """A CA made with openssl, issuing one certificate per host on first use."""

    def __init__(self, directory, name):
        self.directory = directory
        self.lock = threading.Lock()
        self.contexts = {}
        os.makedirs(directory, exist_ok=True)
        self.config = os.path.join(directory, "openssl.cnf")
        with open(self.config, "w") as f:
            f.write(OPENSSL_CONFIG)
        self.cert = os.path.join(directory, "ca.pem")
        self.key = os.path.join(directory, "ca.key")
        self._openssl("-keyout", self.key, "-out", self.cert, "-days", "3",
                      "-subj", "/CN=" + name,
                      "-addext", "basicConstraints=critical,CA:TRUE",
                      "-addext", "keyUsage=critical,keyCertSign,cRLSign")

    def _openssl(self, *args):
        subprocess.run(["openssl", "req", "-x509", "-new", "-newkey", "ec",
                        "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                        "-config", self.config, *args],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)

    def context_for(self, host):
        with self.lock:
            context = self.contexts.get(host)
            if context is None:
                context = self._issue(host)
                self.contexts[host] = context
            return context

    def _issue(self, host):
        stem = os.path.join(self.directory, "host-%d" % len(self.contexts))
        try:
            ipaddress.ip_address(host)
            san = "IP:" + host
        except ValueError:
            san = "DNS:" + host
        self._openssl("-keyout", stem + ".key", "-out", stem + ".pem", "-days", "2",
                      "-subj", "/CN=" + host[:64],
                      "-addext", "subjectAltName=" + san,
                      "-addext", "basicConstraints=CA:FALSE",
                      "-CA", self.cert, "-CAkey", self.key)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(stem + ".pem", stem + ".key")
        return context


class Scenario:
    def __init__(self, path, base_dir):
        with open(path, encoding="utf-8") as f:
            data = json.load(f)
        self.base_dir = base_dir or os.path.dirname(os.path.abspath(path))
        self.routes = data.get("routes", [])
        self.untrusted = {h.lower() for h in data.get("untrusted_hosts", [])}
        self.wrong_host_certificates = {h.lower() for h in data.get("wrong_host_certificates", [])}
        self.connect_delays = {h.lower(): float(t) for h, t in data.get("connect_delays", {}).items()}
        self.default = data.get("default", {"status": 404, "body": "not found"})

    def route_for(self, host, method, path, query):
        for route in self.routes:
            if route.get("host", "").lower() != host:
                continue
            if route.get("method", "GET").upper() != method:
                continue
            if "path" in route and route["path"] != path:
                continue
            if "path_prefix" in route and not path.startswith(route["path_prefix"]):
                continue
            if "query" in route and route["query"] != query:
                continue
            return route
        return self.default

    def body_of(self, route, request):
        if route.get("echo_headers"):
            return json.dumps(request["headers"]).encode()
        if "huge" in route:
            fill = route.get("fill", "a").encode()
            size = int(route["huge"])
            return (fill * (size // len(fill) + 1))[:size]
        if "body_file" in route:
            with open(os.path.join(self.base_dir, route["body_file"]), "rb") as f:
                return f.read()
        if "body_base64" in route:
            return base64.b64decode(route["body_base64"])
        return route.get("body", "").encode()


class RequestLog:
    def __init__(self, path):
        self.lock = threading.Lock()
        self.file = open(path, "a", encoding="utf-8")

    def write(self, entry):
        with self.lock:
            self.file.write(json.dumps(entry) + "\n")
            self.file.flush()


STREAM_CHUNK = 64 * 1024


def endless_stream(route):
    """The chunks of a body without Content-Length, ended by closing the connection: "endless"
    repeats `fill` until the client gives up; "gzip_bomb" is n zero bytes gzip-compressed,
    made as they are sent. None for other routes."""
    if route.get("endless"):
        fill = route.get("fill", "a").encode()
        return itertools.repeat((fill * (STREAM_CHUNK // len(fill) + 1))[:STREAM_CHUNK])
    if "gzip_bomb" in route:
        return gzip_bomb_chunks(int(route["gzip_bomb"]))
    return None


def gzip_bomb_chunks(size):
    compressor = zlib.compressobj(9, zlib.DEFLATED, 16 + zlib.MAX_WBITS)
    zeros = bytes(1024 * 1024)
    for start in range(0, size, len(zeros)):
        chunk = compressor.compress(zeros[:min(len(zeros), size - start)])
        if chunk:
            yield chunk
    yield compressor.flush()


def split_host_port(text, default_port):
    if text.startswith("["):
        end = text.find("]")
        host, rest = text[1:end], text[end + 1:]
        return host, int(rest[1:]) if rest.startswith(":") else default_port
    if text.count(":") == 1:
        host, port = text.split(":")
        return host, int(port) if port.isdigit() else default_port
    return text, default_port


def read_head(reader):
    """Reads a request line and its headers; None when the peer closed or sent nonsense."""
    line = reader.readline(65536)
    while line in (b"\r\n", b"\n"):
        line = reader.readline(65536)
    if not line:
        return None
    parts = line.decode("latin-1").strip().split(" ")
    if len(parts) != 3:
        return None
    headers = []
    for _ in range(MAX_HEADER_LINES):
        header = reader.readline(65536)
        if header in (b"\r\n", b"\n", b""):
            break
        name, _, value = header.decode("latin-1").partition(":")
        headers.append([name.strip(), value.strip()])
    return parts, headers


def header_value(headers, name):
    for key, value in headers:
        if key.lower() == name:
            return value
    return None


class Connection:
    def __init__(self, server, sock, number):
        self.server = server
        self.number = number
        self.sock = sock
        self.reader = sock.makefile("rb")
        self.scheme = "http"
        self.tunnel_host = None
        self.tunnel_port = None

    def run(self):
        try:
            while not STOP.is_set() and self.serve_one():
                pass
        except (OSError, ssl.SSLError, ValueError):
            pass
        finally:
            try:
                self.sock.close()
            except OSError:
                pass

    def serve_one(self):
        head = read_head(self.reader)
        if head is None:
            return False
        (method, target, _version), headers = head
        if method == "CONNECT" and self.tunnel_host is None:
            return self.open_tunnel(target)
        if self.tunnel_host is not None:
            host, port = self.tunnel_host, self.tunnel_port
            path_query = target
        elif target.startswith("http://"):
            authority, slash, rest = target[len("http://"):].partition("/")
            host, port = split_host_port(authority, 80)
            path_query = slash + rest
        else:
            self.sock.sendall(b"HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n")
            return False
        length = header_value(headers, "content-length")
        if length and length.isdigit():
            self.reader.read(int(length))
        path, _, query = path_query.partition("?")
        request = {
            "time": time.time(), "scheme": self.scheme, "host": host.lower(), "port": port,
            "connection": self.number, "method": method, "path": path or "/", "query": query,
            "target": target,
            "headers": headers, "cookie": header_value(headers, "cookie"),
        }
        self.server.log.write(request)
        route = self.server.scenario.route_for(request["host"], method, request["path"], query)
        keep_alive = (header_value(headers, "connection") or "").lower() != "close"
        return self.respond(route, request) and keep_alive

    def open_tunnel(self, target):
        host, port = split_host_port(target, 443)
        host = host.lower()
        authority = self.server.untrusted_ca if host in self.server.scenario.untrusted \
            else self.server.ca
        wrong_host = host in self.server.scenario.wrong_host_certificates
        context = authority.context_for(WRONG_CERTIFICATE_HOST if wrong_host else host)
        self.sock.sendall(b"HTTP/1.1 200 Connection Established\r\n\r\n")
        if STOP.wait(self.server.scenario.connect_delays.get(host, 0)):
            return False
        self.sock = context.wrap_socket(self.sock, server_side=True)
        self.reader = self.sock.makefile("rb")
        self.scheme = "https"
        self.tunnel_host, self.tunnel_port = host, port
        return True

    def respond(self, route, request):
        if route.get("delay"):
            if STOP.wait(float(route["delay"])):
                return False
        status = int(route.get("status", 200))
        headers = []
        required = route.get("require_cookie")
        if required and required not in (request["cookie"] or "").split("; "):
            status, body = int(route.get("status_without_cookie", 403)), b"cookie missing"
        else:
            body = self.server.scenario.body_of(route, request)
            if "redirect" in route:
                status = int(route.get("status", 302))
                headers.append(("Location", route["redirect"]))
        raw = route.get("headers", {})
        headers.extend(raw.items() if isinstance(raw, dict) else [tuple(h) for h in raw])
        if not any(k.lower() == "content-type" for k, _ in headers):
            headers.append(("Content-Type", "text/html; charset=utf-8"))
        for cookie in route.get("set_cookies", []):
            headers.append(("Set-Cookie", cookie))
        stream = endless_stream(route)
        if route.get("gzip") or "gzip_bomb" in route:
            headers.append(("Content-Encoding", "gzip"))
        if stream is not None:
            headers.append(("Connection", "close"))
        else:
            if route.get("gzip"):
                body = gzip.compress(body, compresslevel=6)
            headers.append(("Content-Length", str(len(body))))
        head = "HTTP/1.1 %d %s\r\n" % (status, REASONS.get(status, "Status"))
        head += "".join("%s: %s\r\n" % (k, v) for k, v in headers) + "\r\n"
        if not self.send_paced(head.encode("latin-1"), route.get("drip_head")):
            return False
        if route.get("stall"):
            self.hold_open()
            return False
        if stream is not None:
            for chunk in stream:
                if STOP.is_set():
                    break
                self.sock.sendall(chunk)
            return False
        if "close_after" in route:
            self.sock.sendall(body[:int(route["close_after"])])
            return False
        return self.send_paced(body, route.get("drip"))

    def send_paced(self, data, drip):
        """Sends data at once, or n bytes every t seconds for a drip {"bytes": n, "interval": t};
        False when the fake web stopped meanwhile."""
        if not drip:
            self.sock.sendall(data)
            return True
        step, interval = max(1, int(drip.get("bytes", 1))), float(drip.get("interval", 1))
        for start in range(0, len(data), step):
            self.sock.sendall(data[start:start + step])
            if STOP.wait(interval):
                return False
        return True

    def hold_open(self):
        """Sends nothing more, until the client gives up or the fake web stops."""
        self.sock.settimeout(0.2)
        while not STOP.is_set():
            try:
                if not self.sock.recv(4096):
                    return
            except (socket.timeout, ssl.SSLWantReadError):
                continue


class Server:
    def __init__(self, scenario, state_dir):
        self.scenario = scenario
        self.ca = CertificateAuthority(os.path.join(state_dir, "ca"), "Quorvane Test CA")
        self.untrusted_ca = CertificateAuthority(os.path.join(state_dir, "untrusted-ca"),
                                                 "Untrusted Test CA")
        self.log = RequestLog(os.path.join(state_dir, "requests.jsonl"))
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(128)

    def port(self):
        return self.listener.getsockname()[1]

    def serve_forever(self):
        for number in itertools.count(1):
            if STOP.is_set():
                return
            sock, _ = self.listener.accept()
            sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            threading.Thread(target=Connection(self, sock, number).run, daemon=True).start()


def exit_when_stdin_closes():
    while sys.stdin.buffer.read(4096):
        pass
    STOP.set()
    os._exit(0)


def main():
    parser = argparse.ArgumentParser(description="Local fake web: TLS-intercepting proxy.")
    parser.add_argument("scenario")
    parser.add_argument("--state-dir", required=True)
    parser.add_argument("--base-dir", default="")
    parser.add_argument("--watch-stdin", action="store_true",
                        help="exit when standard input closes (the parent went away)")
    args = parser.parse_args()
    os.makedirs(args.state_dir, exist_ok=True)
    server = Server(Scenario(args.scenario, args.base_dir), args.state_dir)
    with open(os.path.join(args.state_dir, "ca.pem"), "w") as out, open(server.ca.cert) as ca:
        out.write(ca.read())
    if args.watch_stdin:
        threading.Thread(target=exit_when_stdin_closes, daemon=True).start()
    port_file = os.path.join(args.state_dir, "port")
    with open(port_file + ".tmp", "w") as f:
        f.write("%d\n" % server.port())
    os.replace(port_file + ".tmp", port_file)
    print("fakeweb listening on 127.0.0.1:%d" % server.port(), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
