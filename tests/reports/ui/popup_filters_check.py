#!/usr/bin/env python3
"""Every pop-up filter kind has an entry with a default in the program's PopUpFilters list."""
import plistlib
import sys

KINDS = [3, 20, 21, 22, 23, 33, 36, 37, 51, 20001, 20004, 20011, 20025, 20032, 20040, 20041, 20046, 20088,
         20103, 20118, 20158, 20173, 20174, 20175]

with open(sys.argv[1], "rb") as f:
    root = plistlib.load(f)
missing = []
for kind in KINDS:
    entry = root.get(str(kind))
    if not isinstance(entry, dict) or not isinstance(entry.get("defaultCritValueKey"), int):
        missing.append(kind)
        continue
    values = [item["critValueKey"] for item in entry.get("menuItemsKey", [])]
    if entry.get("popUpTypeKey") != 2 and entry["defaultCritValueKey"] not in values:
        missing.append(kind)
    if entry.get("popUpTypeKey") == 1:
        # "All", the several-choices entry and a separator, then choices 1 to 32 only.
        if values[:3] != [0, -1, -2] or any(v < 1 or v > 32 for v in values[3:]):
            missing.append(kind)
if missing:
    print("pop-up kinds without a sound entry:", missing)
    sys.exit(1)
