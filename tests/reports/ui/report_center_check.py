#!/usr/bin/env python3
"""The report center's property lists load with plistlib and agree with each other: every grouped
description exists, every description has its text, the special groups come first."""
import plistlib
import re
import sys
from pathlib import Path

bundle = Path(sys.argv[1])
elements = plistlib.loads((bundle / "ReportCenterElements.xml").read_bytes())
groups = plistlib.loads((bundle / "ReportCenterGroupElements.xml").read_bytes())
strings = plistlib.loads((bundle / "ReportCenterStrings.xml").read_bytes())
menus = (bundle.parent.parent / "src/app/document/ReportMenus.cpp").read_text()
registered = set(re.findall(r'\{"(STDREP_\w+)", \d+\}', menus))
calendars = {"YEAR_CALENDAR", "YEAR_FISCAL", "YEAR_INCOMETAX", "YEAR_VAT", "NP_DATECRITNOALL", "NO_CALENDAR"}
errors = []
for key, d in elements.items():
    if not key.startswith("DESC_"):
        errors.append(f"{key}: not a description id")
    if d.get("reportID") not in registered:
        errors.append(f"{key}: report {d.get('reportID')} is not registered")
    if d.get("calendarType") not in calendars:
        errors.append(f"{key}: calendar type {d.get('calendarType')}")
    if not str(d.get("dateType", "")).startswith("DTCRIT_"):
        errors.append(f"{key}: date type {d.get('dateType')}")
    if not strings.get(key):
        errors.append(f"{key}: no description text")
order = sorted(groups, key=lambda g: groups[g]["groupOrdering"])
if order[:2] != ["RPTGROUP_FAVORITES", "RPTGROUP_MEMORIZED"]:
    errors.append(f"favourites and memorized reports must come first: {order[:3]}")
listed = set()
for g, d in groups.items():
    for member in d["groupDescIDs"]:
        if member not in elements:
            errors.append(f"{g}: {member} has no description")
        listed.add(member)
missing = set(elements) - listed
if missing:
    errors.append(f"descriptions in no group: {sorted(missing)}")
print("\n".join(errors) or f"{len(elements)} descriptions in {len(groups)} groups")
sys.exit(1 if errors else 0)
