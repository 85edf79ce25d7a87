#!/usr/bin/python3
"""The calendar server's side in the CalDAV tests, independent of the program under test.

    caldav_peer.py mkcal URL [NAME]     make a calendar collection (with a display name)
    caldav_peer.py put URL UID SUMMARY  put an event of another program
    caldav_peer.py list URL             every event of the collection, parsed by icalendar:
                                        one line "UID<TAB>DTSTART<TAB>RRULE<TAB>SUMMARY", sorted
The user and password come from CALDAV_PEER_AUTH ("user:password").
"""
import base64
import os
import sys
import urllib.parse
import urllib.request
import xml.etree.ElementTree as ET

import icalendar


def request(method, url, body=None, headers=None):
    auth = base64.b64encode(os.environ["CALDAV_PEER_AUTH"].encode()).decode()
    all_headers = {"Authorization": "Basic " + auth}
    all_headers.update(headers or {})
    req = urllib.request.Request(url, data=body, method=method, headers=all_headers)
    with urllib.request.urlopen(req, timeout=30) as resp:
        return resp.status, resp.read()


def listing(url):
    body = (b'<?xml version="1.0"?><d:propfind xmlns:d="DAV:"><d:prop><d:getetag/>'
            b'</d:prop></d:propfind>')
    _, xml = request("PROPFIND", url, body, {"Depth": "1"})
    hrefs = [e.text for e in ET.fromstring(xml).iter("{DAV:}href")]
    base = urllib.parse.urlsplit(url)
    return [f"{base.scheme}://{base.netloc}{h}" for h in hrefs if not h.endswith("/")]


def main():
    command, url = sys.argv[1], sys.argv[2]
    if command == "mkcal":
        body = None
        if len(sys.argv) > 3:
            name = sys.argv[3].replace("&", "&amp;").replace("<", "&lt;")
            body = ('<?xml version="1.0" encoding="utf-8"?><c:mkcalendar xmlns:d="DAV:" '
                    'xmlns:c="urn:ietf:params:xml:ns:caldav"><d:set><d:prop>'
                    f"<d:displayname>{name}</d:displayname></d:prop></d:set>"
                    "</c:mkcalendar>").encode()
        request("MKCALENDAR", url, body, {"Content-Type": "application/xml"} if body else None)
    elif command == "put":
        uid, summary = sys.argv[3], sys.argv[4]
        cal = icalendar.Calendar()
        cal.add("prodid", "-//another program//EN")
        cal.add("version", "2.0")
        event = icalendar.Event()
        event.add("uid", uid)
        event.add("summary", summary)
        event.add("dtstamp", icalendar.vDatetime.from_ical("20240101T000000Z"))
        event.add("dtstart", icalendar.vDate.from_ical("20240101"))
        cal.add_component(event)
        request("PUT", url + urllib.parse.quote(uid, safe="") + ".ics", cal.to_ical(),
                {"Content-Type": "text/calendar; charset=utf-8"})
    elif command == "list":
        lines = []
        for href in listing(url):
            _, text = request("GET", href)
            for event in icalendar.Calendar.from_ical(text).walk("VEVENT"):
                rrule = event.get("rrule")
                lines.append("\t".join([
                    str(event["uid"]),
                    event.decoded("dtstart").isoformat(),
                    rrule.to_ical().decode() if rrule else "",
                    str(event["summary"]),
                ]))
        for line in sorted(lines):
            print(line)
    else:
        sys.exit("unknown command " + command)


if __name__ == "__main__":
    main()
