#!/usr/bin/python3
"""A small calendar server for the CalDAV tests of what Radicale cannot do: it asks for Digest
authentication (user anna, password secret; Basic is refused), refuses an event whose text
holds REFUSE403 or REFUSE507 with that status, and plays the hostile or odd server.

    caldav_fake_server.py PORTFILE [MODES [OTHER]]
listens on 127.0.0.1 (a free port, written to PORTFILE) and appends every request it gets as
"METHOD PATH AUTH" (AUTH: the scheme of the Authorization header, or "-") to PORTFILE.log.
The collection is /anna/cal/; every other path is missing. MODES, comma-separated:
    hostile      the listing also names each stored event outside the collection: on OTHER
                 (another origin, e.g. http://127.0.0.1:PORT), over https, with "..", with
                 an encoded "..", in another collection, with a query
    redirect     PROPFIND of the collection is redirected to OTHER's collection
    huge         the listing is 1 GiB of XML, sent without a length
    drip         the listing's answer sends one byte every half second, never ending
    garbage      the collection's PROPFIND answers 207 with a body that is no XML
    normalise    events are stored as another server would normalise them: properties in
                 another order, RRULE parts reversed, parameters quoted, lines folded short
    nomultiget   REPORT is answered 405 (a server without calendar-multiget)
    tls          https with the certificate PORTFILE.crt and its key PORTFILE.key
"""
import hashlib
import http.server
import re
import secrets
import sys
import threading
import time

USER, PASSWORD, REALM = "anna", "secret", "vornaxel-test"
COLLECTION = "/anna/cal/"
NONCE = secrets.token_hex(16)
STORE = {}
MODES = set()
OTHER = ""
LOG = None
LOCK = threading.Lock()


def md5(text):
    return hashlib.md5(text.encode()).hexdigest()


def authorized(header, method):
    if not header or not header.startswith("Digest "):
        return False
    fields = dict((k, v1 or v2) for k, v1, v2 in
                  re.findall(r'(\w+)=(?:"([^"]*)"|([^,\s]*))', header[len("Digest "):]))
    if fields.get("username") != USER or fields.get("nonce") != NONCE:
        return False
    ha1 = md5(f"{USER}:{REALM}:{PASSWORD}")
    ha2 = md5(f"{method}:{fields.get('uri', '')}")
    if fields.get("qop"):
        expected = md5(f"{ha1}:{NONCE}:{fields.get('nc')}:{fields.get('cnonce')}:"
                       f"{fields.get('qop')}:{ha2}")
    else:
        expected = md5(f"{ha1}:{NONCE}:{ha2}")
    return secrets.compare_digest(expected, fields.get("response", ""))


def normalised(body):
    """The event as a normalising server stores it: another order, other spellings."""
    text = body.decode().replace("\r\n ", "")
    lines = [l for l in text.split("\r\n") if l]
    start, end = lines.index("BEGIN:VEVENT"), lines.index("END:VEVENT")
    props = []
    for line in lines[start + 1:end]:
        if line.startswith("RRULE:"):
            line = "RRULE:" + ";".join(reversed(line[6:].split(";")))
        elif line.startswith("DTSTART;VALUE=DATE:"):
            line = 'DTSTART;value="date":' + line[len("DTSTART;VALUE=DATE:"):]
        props.append(line)
    props.reverse()
    out = lines[:start + 1] + props + lines[end:]
    folded = []
    for line in out:
        raw = line.encode()
        while len(raw) > 40:
            cut = 40
            while (raw[cut] & 0xC0) == 0x80:
                cut -= 1
            folded.append(raw[:cut])
            raw = b" " + raw[cut:]
        folded.append(raw)
    return b"\r\n".join(folded) + b"\r\n"


def etag(path):
    return f'"{md5(STORE[path].decode())}"'


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body=b"", headers=None):
        self.send_response(status)
        for name, value in (headers or {}).items():
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def multistatus(self, responses):
        xml = ('<?xml version="1.0"?><d:multistatus xmlns:d="DAV:" '
               'xmlns:c="urn:ietf:params:xml:ns:caldav">' + "".join(responses) +
               "</d:multistatus>")
        self.answer(207, xml.encode(), {"Content-Type": "application/xml"})

    def endless(self, chunk, pause, total=None):
        self.send_response(207)
        self.send_header("Content-Type", "application/xml")
        self.send_header("Connection", "close")
        self.end_headers()
        self.close_connection = True
        self.wfile.write(b'<?xml version="1.0"?><d:multistatus xmlns:d="DAV:">')
        sent = 0
        try:
            while total is None or sent < total:
                self.wfile.write(chunk)
                self.wfile.flush()
                sent += len(chunk)
                if pause:
                    time.sleep(pause)
        except OSError:
            pass

    def listing(self, depth):
        responses = [f"<d:response><d:href>{COLLECTION}</d:href><d:propstat><d:prop>"
                     "<d:resourcetype><d:collection/><c:calendar/></d:resourcetype>"
                     "</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat>"
                     "</d:response>"]
        if depth != "1":
            return responses
        hrefs = [(href, etag(href)) for href in STORE]
        if "hostile" in MODES:
            port = str(self.server.server_address[1])
            for stored in list(STORE):
                name = stored[len(COLLECTION):]
                for href in (OTHER + COLLECTION + name,
                             "https://127.0.0.1:" + port + COLLECTION + name,
                             COLLECTION + "../private/" + name,
                             COLLECTION + "%2e%2e/private/" + name,
                             "/anna/other/" + name,
                             COLLECTION + name + "?x=1"):
                    hrefs.append((href, '"x"'))
        for href, tag in hrefs:
            responses.append(f"<d:response><d:href>{href}</d:href><d:propstat><d:prop>"
                             f"<d:getetag>{tag}</d:getetag>"
                             "<d:resourcetype/></d:prop>"
                             "<d:status>HTTP/1.1 200 OK</d:status></d:propstat>"
                             "</d:response>")
        return responses

    def handle_one(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        auth = (self.headers.get("Authorization") or "-").split(" ")[0]
        with LOCK:
            LOG.write(f"{self.command} {self.path} {auth}\n")
            LOG.flush()
        if not authorized(self.headers.get("Authorization"), self.command):
            self.answer(401, b"", {"WWW-Authenticate":
                                   f'Digest realm="{REALM}", nonce="{NONCE}", qop="auth", '
                                   'algorithm=MD5'})
            return
        path = self.path
        if self.command == "PROPFIND" and path == COLLECTION:
            depth = self.headers.get("Depth")
            if "redirect" in MODES:
                self.answer(301, b"", {"Location": OTHER + COLLECTION})
            elif "garbage" in MODES:
                self.answer(207, b"this is no XML <<<", {"Content-Type": "application/xml"})
            elif "huge" in MODES and depth == "1":
                self.endless(b"<d:response><d:href>/x</d:href></d:response>" * 1000, 0,
                             1024 * 1024 * 1024)
            elif "drip" in MODES and depth == "1":
                self.endless(b" ", 0.5)
            else:
                self.multistatus(self.listing(depth))
        elif self.command == "REPORT" and path == COLLECTION:
            if "nomultiget" in MODES:
                self.answer(405, b"no REPORT here")
                return
            responses = []
            for href in re.findall(rb"<d:href>([^<]*)</d:href>", body):
                href = href.decode()
                if href in STORE:
                    data = (STORE[href].decode().replace("&", "&amp;").replace("<", "&lt;")
                            .replace(">", "&gt;"))
                    responses.append(f"<d:response><d:href>{href}</d:href><d:propstat><d:prop>"
                                     f"<d:getetag>{etag(href)}</d:getetag>"
                                     f"<c:calendar-data>{data}</c:calendar-data></d:prop>"
                                     "<d:status>HTTP/1.1 200 OK</d:status></d:propstat>"
                                     "</d:response>")
                else:
                    responses.append(f"<d:response><d:href>{href}</d:href>"
                                     "<d:status>HTTP/1.1 404 Not Found</d:status></d:response>")
            self.multistatus(responses)
        elif self.command == "PUT" and path.startswith(COLLECTION):
            for status in (403, 507):
                if f"REFUSE{status}".encode() in body:
                    self.answer(status, b"refused by the test server")
                    return
            created = path not in STORE
            STORE[path] = normalised(body) if "normalise" in MODES else body
            self.answer(201 if created else 204, b"", {"ETag": etag(path)})
        elif self.command == "GET" and path in STORE:
            self.answer(200, STORE[path], {"ETag": etag(path)})
        elif self.command == "DELETE" and path in STORE:
            del STORE[path]
            self.answer(204)
        else:
            self.answer(404, b"not here")

    do_PROPFIND = do_PUT = do_GET = do_DELETE = do_REPORT = handle_one


def main():
    global LOG, MODES, OTHER
    if len(sys.argv) > 2:
        MODES = set(sys.argv[2].split(","))
    if len(sys.argv) > 3:
        OTHER = sys.argv[3]
    LOG = open(sys.argv[1] + ".log", "a")
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if "tls" in MODES:
        import ssl
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[1] + ".crt", sys.argv[1] + ".key")
        server.socket = context.wrap_socket(server.socket, server_side=True)
    with open(sys.argv[1] + ".tmp", "w") as f:
        f.write(str(server.server_address[1]))
    import os
    os.rename(sys.argv[1] + ".tmp", sys.argv[1])
    server.serve_forever()


if __name__ == "__main__":
    main()
