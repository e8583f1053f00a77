#!/usr/bin/python3
# Makes the address-card fixtures of the list windows' tests (python3-vobject).
import vobject

def card(first=None, last=None, org=None, company=False, phones=(), email=None, adr=None, version="3.0"):
    c = vobject.vCard()
    c.add('version').value = version
    c.add('n').value = vobject.vcard.Name(family=last or "", given=first or "")
    c.add('fn').value = " ".join(p for p in (first, last) if p) or (org or "")
    if org:
        c.add('org').value = [org]
    if company:
        c.add('x-abshowas').value = "COMPANY"
    for types, number in phones:
        t = c.add('tel')
        t.value = number
        t.type_param = types
    if email:
        e = c.add('email')
        e.value = email
        e.type_param = "WORK"
    if adr:
        a = c.add('adr')
        a.value = vobject.vcard.Address(street=adr[0], city=adr[1], region=adr[2], code=adr[3], country=adr[4])
        a.type_param = "WORK"
    return c.serialize()

def write(name, *cards):
    with open(name, "w", newline="") as f:
        f.write("".join(cards))

write("employee.vcf", card("Dana", "Reyes", phones=[("WORK", "555-0100"), ("CELL", "555-0101"), ("HOME", "555-0102")],
                           email="dana@example.com", adr=("12 Long Road", "Springfield", "IL", "62701", "USA")))
write("company.vcf", card(org="Harbor Freight Lines", company=True, phones=[("WORK", "555-0200"), ("WORK,FAX", "555-0201"), ("HOME", "555-0202")]))
write("two-employees.vcf", card("Lee", "Park"), card("Power", "Co"))
