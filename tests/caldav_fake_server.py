#!/usr/bin/python3
"""A small calendar server for the CalDAV tests of what Radicale cannot do: it asks for Digest
authentication (user anna, password secret; Basic is refused), and refuses an event whose text
holds REFUSE403 or REFUSE507 with that status.

    caldav_fake_server.py PORTFILE    listens on 127.0.0.1 (a free port, written to PORTFILE)
The collection is /anna/cal/; every other path is missing.
"""
import hashlib
import http.server
import re
import secrets
import sys

USER, PASSWORD, REALM = "anna", "secret", "vornaxel-test"
COLLECTION = "/anna/cal/"
NONCE = secrets.token_hex(16)
STORE = {}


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

    def handle_one(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        if not authorized(self.headers.get("Authorization"), self.command):
            self.answer(401, b"", {"WWW-Authenticate":
                                   f'Digest realm="{REALM}", nonce="{NONCE}", qop="auth", '
                                   'algorithm=MD5'})
            return
        path = self.path
        if self.command == "PROPFIND" and path == COLLECTION:
            responses = [f"<d:response><d:href>{COLLECTION}</d:href><d:propstat><d:prop>"
                         "<d:resourcetype><d:collection/><c:calendar/></d:resourcetype>"
                         "</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat>"
                         "</d:response>"]
            if self.headers.get("Depth") == "1":
                for href in STORE:
                    responses.append(f"<d:response><d:href>{href}</d:href><d:propstat><d:prop>"
                                     f'<d:getetag>"{md5(STORE[href].decode())}"</d:getetag>'
                                     "<d:resourcetype/></d:prop>"
                                     "<d:status>HTTP/1.1 200 OK</d:status></d:propstat>"
                                     "</d:response>")
            xml = ('<?xml version="1.0"?><d:multistatus xmlns:d="DAV:" '
                   'xmlns:c="urn:ietf:params:xml:ns:caldav">' + "".join(responses) +
                   "</d:multistatus>")
            self.answer(207, xml.encode(), {"Content-Type": "application/xml"})
        elif self.command == "PUT" and path.startswith(COLLECTION):
            for status in (403, 507):
                if f"REFUSE{status}".encode() in body:
                    self.answer(status, b"refused by the test server")
                    return
            created = path not in STORE
            STORE[path] = body
            self.answer(201 if created else 204, b"", {"ETag": f'"{md5(body.decode())}"'})
        elif self.command == "GET" and path in STORE:
            self.answer(200, STORE[path], {"ETag": f'"{md5(STORE[path].decode())}"'})
        else:
            self.answer(404, b"not here")

    do_PROPFIND = do_PUT = do_GET = do_DELETE = handle_one


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    with open(sys.argv[1] + ".tmp", "w") as f:
        f.write(str(server.server_address[1]))
    import os
    os.rename(sys.argv[1] + ".tmp", sys.argv[1])
    server.serve_forever()


if __name__ == "__main__":
    main()
