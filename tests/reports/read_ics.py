#!/usr/bin/python3
# Reads an iCalendar file with python3-icalendar, a parser independent of the one that wrote it,
# and prints what a calendar program would take from it, as JSON.
import json
import sys

from icalendar import Calendar

with open(sys.argv[1], 'rb') as f:
    cal = Calendar.from_ical(f.read())
out = {
    'version': str(cal.get('version')),
    'prodid': str(cal.get('prodid')),
    'events': [],
}
for ev in cal.walk('VEVENT'):
    start = ev.decoded('dtstart')
    end = ev.decoded('dtend')
    out['events'].append({
        'uid': str(ev.get('uid')),
        'summary': str(ev.get('summary')),
        'description': str(ev.get('description')),
        'dtstart': start.isoformat(),
        'dtend': end.isoformat(),
        'start_value': ev['dtstart'].params.get('VALUE', ''),
        'end_value': ev['dtend'].params.get('VALUE', ''),
        'has_dtstamp': 'DTSTAMP' in ev,
    })
json.dump(out, sys.stdout)
