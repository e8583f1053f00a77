#!/usr/bin/python3
# Makes the address-card fixtures of the customer center's drop tests (python3-vobject).
import vobject


def card(first="", last="", org=None, phones=(), email=None, addresses=(), kind=None):
    c = vobject.vCard()
    c.add('version').value = "3.0"
    c.add('n').value = vobject.vcard.Name(family=last, given=first)
    c.add('fn').value = " ".join(p for p in (first, last) if p) or (org or "")
    if org:
        c.add('org').value = [org]
    if kind:
        c.add('x-addressbookserver-kind').value = kind
    for types, number in phones:
        t = c.add('tel')
        t.value = number
        t.type_param = types
    if email:
        e = c.add('email')
        e.value = email
        e.type_param = "WORK"
    for n, (label, street, city, region, code, country) in enumerate(addresses, 1):
        a = c.add('adr')
        a.value = vobject.vcard.Address(street=street, city=city, region=region, code=code, country=country)
        if label.lower() == "work":
            a.type_param = "WORK"
        else:
            # A labelled address of a contacts program: the label in the same group.
            a.group = "item%d" % n
            l = c.add('x-ablabel')
            l.group = "item%d" % n
            l.value = label
    # A long note folds over several lines.
    c.add('note').value = "Prefers deliveries before noon; the loading bay is round the back, past the " \
                          "second gate, next to the red container."
    return c.serialize()


def write(name, text):
    with open(name, "w", newline="") as f:
        f.write(text)


ann = card("Ann", "Baker", "Baker & Sons", phones=[("WORK", "555-0100"), ("CELL", "555-0101"),
                                                   ("HOME", "555-0102"), ("WORK,FAX", "555-0103")],
           email="ann@bakers.example",
           addresses=[("work", "12 Harbour Road", "Springfield", "IL", "62704", "USA"),
                      ("Ship To", "3 Dock Lane", "Shelbyville", "IL", "62565", "USA"),
                      ("home", "9 Elm Row", "Capital City", "IL", "62701", "USA")])
bob = card("Bob", "Carter", phones=[("OTHER", "555-0200")])
cy = card("Cy", "Dale", phones=[("HOME", "555-0300")])
write("customer.vcf", ann)
write("three-customers.vcf", ann + bob + cy)
write("group.vcf", ann + card(org="Suppliers", kind="group"))
write("no-name.vcf", ann + card(phones=[("WORK", "555-0400")]))
write("damaged.vcf", ann + bob[: len(bob) // 2])
