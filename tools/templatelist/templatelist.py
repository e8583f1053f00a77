#!/usr/bin/env python3
"""Lists what a form template holds: every top-level key, and for each keyed archive in it the classes of
its objects with the keys each class uses, references resolved. Reads with plistlib only, so a template
of ours is shown as another program would read it. Usage: templatelist.py TEMPLATE.xml"""

import plistlib
import sys


def uid(ref):
    """The index of a reference: a UID, or its XML form {"CF$UID": n}."""
    if isinstance(ref, plistlib.UID):
        return ref.data
    return ref["CF$UID"]


def archive_classes(data):
    archive = plistlib.loads(data)
    objects = archive["$objects"]
    found = {}
    for obj in objects:
        if not isinstance(obj, dict) or "$class" not in obj:
            continue
        cls = objects[uid(obj["$class"])]["$classname"]
        keys = found.setdefault(cls, set())
        keys.update(k for k in obj if k != "$class")
    return found


def main(path):
    with open(path, "rb") as f:
        template = plistlib.load(f)
    for key in sorted(template):
        value = template[key]
        if isinstance(value, bytes) and value.startswith((b"<?xml", b"bplist00")):
            print(f"{key}: archive")
            for cls, keys in sorted(archive_classes(value).items()):
                print(f"  {cls}: {', '.join(sorted(keys))}")
        else:
            print(f"{key}: {type(value).__name__}")


USAGE = "usage: templatelist.py TEMPLATE.xml"

if __name__ == "__main__":
    if len(sys.argv) == 2 and sys.argv[1] in ("--help", "-h"):
        print(USAGE)
        sys.exit(0)
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
