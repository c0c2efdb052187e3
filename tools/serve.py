#!/usr/bin/python3
"""Serves the built page (build/web/site) as a static host should.

  serve.py [--bind ADDRESS] [--port N] [--https [DIR]] [SITE]

Each file goes out with its type; where the build left a precompressed copy beside it
(FILE.br, FILE.gz) and the browser accepts that coding, the copy goes out instead with
Content-Encoding, and every answer says Vary: Accept-Encoding. Answers carry an ETag and
Cache-Control: no-cache, so a browser (and the page's service worker) asks again each time
and gets 304 while nothing changed. Only GET and HEAD of files inside SITE are served:
anything that resolves outside it (.., links, encoded slashes) is 404.

--https serves over TLS with a certificate for ADDRESS signed by a local certificate
authority, both made with openssl into DIR (default build/web/https) on first use and kept
there; the authority's certificate (ca.pem, no key) is what a phone installs to trust the page.
"""
import argparse
import email.utils
import http.server
import ipaddress
import os
import posixpath
import ssl
import subprocess
import sys
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".json": "application/json",
    ".webmanifest": "application/manifest+json",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".png": "image/png",
    ".svg": "image/svg+xml",
    ".ico": "image/x-icon",
    ".mp3": "audio/mpeg",
    ".ttf": "font/ttf",
    ".txt": "text/plain; charset=utf-8",
    ".play": "text/plain; charset=utf-8",
    ".pem": "application/x-pem-file",
    ".gz": "application/gzip",
    ".br": "application/octet-stream",
}
# The codings the build writes, in the order they are preferred (the smaller first).
CODINGS = (("br", ".br"), ("gzip", ".gz"))


def accepted(header):
    """The codings of ours that an Accept-Encoding header allows (q > 0); a named coding beats *."""
    q = {}
    for part in (header or "").split(","):
        fields = [f.strip() for f in part.split(";")]
        weight = 1.0
        for f in fields[1:]:
            if f.lower().startswith("q="):
                try:
                    weight = float(f[2:])
                except ValueError:
                    weight = 0.0
        if fields[0]:
            q[fields[0].lower()] = weight
    return {c for c, _ in CODINGS if q.get(c, q.get("*", 0.0)) > 0}


def resolve(root, url_path):
    """The file under root that url_path names, or None when it names none or lies outside."""
    path = urllib.parse.unquote(url_path.split("?", 1)[0].split("#", 1)[0])
    if "\0" in path or "\\" in path or not path.startswith("/"):
        return None
    parts = [p for p in path.split("/") if p not in ("", ".")]
    if ".." in parts:
        return None
    full = os.path.join(root, *parts)
    if path.endswith("/") or os.path.isdir(full):
        full = os.path.join(full, "index.html")
    real = os.path.realpath(full)
    if os.path.commonpath([real, root]) != root or not os.path.isfile(real):
        return None
    return real


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"  # one connection for many files: a phone's round trips are long
    root = ""
    quiet = False

    def do_GET(self):
        self.answer(body=True)

    def do_HEAD(self):
        self.answer(body=False)

    def refuse(self, code, text):
        data = (text + "\n").encode()
        self.send_response(code)
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(data)

    def answer(self, body):
        file = resolve(self.root, self.path)
        if file is None:
            self.refuse(404, "not found")
            return
        send, coding = file, None
        ok = accepted(self.headers.get("Accept-Encoding"))
        mtime = os.stat(file).st_mtime_ns
        for name, ext in CODINGS:
            copy = file + ext
            # A copy older than its file is left over from an earlier build.
            if name in ok and os.path.isfile(copy) and os.stat(copy).st_mtime_ns >= mtime:
                send, coding = copy, name
                break
        st = os.stat(send)
        etag = '"%x-%x%s"' % (st.st_size, st.st_mtime_ns, "-" + coding if coding else "")
        self.send_response(304 if etag in [t.strip() for t in self.headers.get("If-None-Match", "").split(",")]
                           else 200)
        self.send_header("Content-Type", TYPES.get(os.path.splitext(file)[1].lower(), "application/octet-stream"))
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("ETag", etag)
        self.send_header("Cache-Control", "no-cache")
        self.send_header("Last-Modified", email.utils.formatdate(st.st_mtime, usegmt=True))
        self.send_header("X-Content-Type-Options", "nosniff")
        if coding:
            self.send_header("Content-Encoding", coding)
        if self._status == 304:
            self.end_headers()
            return
        self.send_header("Content-Length", str(st.st_size))
        self.end_headers()
        if body:
            with open(send, "rb") as f:
                while True:
                    chunk = f.read(1 << 16)
                    if not chunk:
                        break
                    self.wfile.write(chunk)

    def send_response(self, code, message=None):
        self._status = code
        super().send_response(code, message)

    def version_string(self):
        return "playday-serve"

    def log_message(self, fmt, *args):
        if not self.quiet:
            super().log_message(fmt, *args)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    tls = None

    def finish_request(self, request, client_address):
        # The handshake in the request's own thread: a client that stalls in it holds up no one else.
        if not self.tls:
            super().finish_request(request, client_address)
            return
        try:
            request = self.tls.wrap_socket(request, server_side=True)
        except (ssl.SSLError, OSError):
            return
        try:
            super().finish_request(request, client_address)
        finally:
            request.close()


def certificate(folder, address):
    """cert.pem and key.pem for address, signed by the folder's own authority (made once)."""
    os.makedirs(folder, mode=0o700, exist_ok=True)
    ca, ca_key = os.path.join(folder, "ca.pem"), os.path.join(folder, "ca-key.pem")
    cert, key = os.path.join(folder, "cert-%s.pem" % address), os.path.join(folder, "key-%s.pem" % address)
    run = lambda *a: subprocess.run(["openssl", *a], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    old = os.umask(0o077)
    try:
        if not (os.path.isfile(ca) and os.path.isfile(ca_key)):
            run("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-sha256", "-days", "825",
                "-keyout", ca_key, "-out", ca, "-subj", "/CN=playday local authority",
                "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign")
        if not (os.path.isfile(cert) and os.path.isfile(key)):
            try:
                ipaddress.ip_address(address)
                alt = "IP:" + address
            except ValueError:
                alt = "DNS:" + address
            csr, ext = cert + ".csr", cert + ".ext"
            with open(ext, "w") as f:
                f.write("basicConstraints=CA:FALSE\nkeyUsage=digitalSignature,keyEncipherment\n"
                        "extendedKeyUsage=serverAuth\nsubjectAltName=%s\n" % alt)
            run("req", "-newkey", "rsa:2048", "-nodes", "-sha256", "-keyout", key, "-out", csr,
                "-subj", "/CN=" + address)
            run("x509", "-req", "-in", csr, "-CA", ca, "-CAkey", ca_key, "-CAcreateserial", "-days", "825",
                "-sha256", "-extfile", ext, "-out", cert)
            os.remove(csr)
            os.remove(ext)
    finally:
        os.umask(old)
    return ca, cert, key


def main(argv=None):
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("site", nargs="?", default=os.path.join(here, "..", "build", "web", "site"))
    ap.add_argument("--bind", default="127.0.0.1", help="the address to listen on (default 127.0.0.1)")
    ap.add_argument("--port", type=int, default=8000, help="the port (default 8000; 0: any free one)")
    ap.add_argument("--https", nargs="?", const=os.path.join(here, "..", "build", "web", "https"), metavar="DIR",
                    help="serve over TLS with a certificate made in DIR (default build/web/https)")
    ap.add_argument("--quiet", action="store_true", help="no line per request")
    a = ap.parse_args(argv)
    root = os.path.realpath(a.site)
    if not os.path.isfile(os.path.join(root, "index.html")):
        sys.exit("serve.py: no index.html in %s (build the page first: cmake --build --preset web)" % a.site)
    Handler.root, Handler.quiet = root, a.quiet
    server = Server((a.bind, a.port), Handler)
    scheme = "http"
    if a.https:
        host = a.bind if a.bind not in ("0.0.0.0", "::") else "localhost"
        ca, cert, key = certificate(os.path.abspath(a.https), host)
        tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        tls.load_cert_chain(cert, key)
        server.tls = tls
        scheme = "https"
        print("serve.py: a phone trusts the page once it has installed %s as a certificate authority" % ca,
              flush=True)
    port = server.server_address[1]
    host = a.bind if ":" not in a.bind else "[%s]" % a.bind
    print("serve.py: %s://%s:%d/ serves %s (Ctrl-C stops it)" % (scheme, host, port, a.site), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()
