#!/usr/bin/env python3
"""Writes the program's built-in form templates into resources/bundle/templates/.

Each built-in record number (1-15, 20-54, 99, 100-219) is a form type, a column set and a look, taken from
the tables below; records that share all three share one layout file. index.plist maps every record number
to its file. A layout is the designer's property list: "FormType", "PrintLabelState", "StatusStampState",
"ScreenEntryFieldList", "ScreenEntryTableColumnList" and "PrintGraphicsList" (binary keyed archives), no images
and no thumbnail. Run it again after changing a table: python3 tools/templategen/templategen.py
"""

import os
import plistlib
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "resources", "bundle", "templates")

# Print field identifiers: header field J is 2J + 1, column J is 2J (its header label 2J + 1).
DATE, NUMBER, BILL_TO, SHIP_TO, PO, TERMS, DUE, REP, SHIP_DATE, VIA, FOB, PROJECT = (
    1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23)
TITLE, MESSAGE, TOTAL = 91, 93, 81
CO_NAME, CO_ADDR, CO_PHONE = 83, 85, 87
PAYMENTS, BALANCE = 99, 101
SVC_DATE, ITEM, DESC, CLASS, QTY, RATE, AMOUNT = 40, 42, 44, 56, 60, 64, 70
EST_QTY, EST_AMT, PRIOR_PCT, CURR_PCT = 124, 128, 136, 138

# Statements print by the statement style's own fields: field J is 2J + 1, column J is 2J.
ST_DATE, ST_BILL_TO, ST_TERMS, ST_AMOUNT_DUE, ST_AMOUNT_ENC = 3, 5, 7, 13, 15
ST_SVC_DATE, ST_DESC, ST_AMOUNT, ST_BALANCE = 16, 18, 26, 28
ST_AGING = [(31, "Current"), (33, "1-30 Days Past Due"), (35, "31-60 Days Past Due"), (37, "61-90 Days Past Due"),
            (39, "Over 90 Days Past Due")]
ST_DUE_FOOTER = 41

# Header fields by tag: print identifier, screen label, data type.
HEADER = {
    "date": (DATE, "Date", "DT_DATE"), "invNum": (NUMBER, "Number", "DT_STRING"),
    "billTo": (BILL_TO, "Bill To", "DT_STRING"), "soldTo": (BILL_TO, "Sold To", "DT_STRING"),
    "shipTo": (SHIP_TO, "Ship To", "DT_STRING"), "poNum": (PO, "P.O. No.", "DT_STRING"),
    "terms": (TERMS, "Terms", "DT_STRING"), "dueDate": (DUE, "Due Date", "DT_DATE"),
    "rep": (REP, "Rep", "DT_STRING"), "shipDate": (SHIP_DATE, "Ship", "DT_DATE"),
    "shipVia": (VIA, "Via", "DT_STRING"), "fob": (FOB, "F.O.B.", "DT_STRING"),
    "job": (PROJECT, "Project", "DT_STRING"),
    "stmtDate": (ST_DATE, "Date", "DT_STRING"), "stmtBillTo": (ST_BILL_TO, "To", "DT_STRING"),
    "stmtTerms": (ST_TERMS, "Terms", "DT_STRING"), "stmtAmountDue": (ST_AMOUNT_DUE, "Amount Due", "DT_STRING"),
    "stmtAmountEnc": (ST_AMOUNT_ENC, "Amount Enc.", "DT_STRING"),
}
# Columns by tag: print identifier, label, data type, width in points.
COLUMNS = {
    "serviceDate": (SVC_DATE, "Serviced", "DT_DATE", 60), "item": (ITEM, "Item", "DT_STRING", 90),
    "desc": (DESC, "Description", "DT_STRING", 200), "clas": (CLASS, "Class", "DT_STRING", 60),
    "qty": (QTY, "Quantity", "DT_QUANTITY", 55), "rate": (RATE, "Rate", "DT_BALANCE", 65),
    "amount": (AMOUNT, "Amount", "DT_BALANCE", 75), "estQuantity": (EST_QTY, "Est Qty", "DT_QUANTITY", 50),
    "estAmount": (EST_AMT, "Est Amt", "DT_BALANCE", 65), "prevPercent": (PRIOR_PCT, "Prior %", "DT_PERCENTAGE", 45),
    "currPerc": (CURR_PCT, "Curr %", "DT_PERCENTAGE", 45),
    "stmtLineDate": (ST_SVC_DATE, "Date", "DT_STRING", 70), "stmtDesc": (ST_DESC, "Description", "DT_STRING", 320),
    "stmtAmount": (ST_AMOUNT, "Amount", "DT_STRING", 75), "stmtBalance": (ST_BALANCE, "Balance", "DT_STRING", 75),
}
# The statement hands its values over as the texts it formats: its amounts are texts aligned right.
RIGHT_ALIGNED = {"stmtAmountDue", "stmtAmount", "stmtBalance"}
# The screen's names of the statement's fields and columns (the style knows these).
SCREEN_TAGS = {"stmtDate": "date", "stmtBillTo": "billTo", "stmtTerms": "terms", "stmtLineDate": "serviceDate",
               "stmtDesc": "desc", "stmtAmount": "amount"}

# Column sets: header tags and column tags by form type.
SETS = {
    (1, "product"): (["date", "invNum", "billTo", "shipTo", "poNum", "terms", "rep", "shipDate", "shipVia", "fob"],
                     ["qty", "item", "desc", "rate", "amount"]),
    (1, "service"): (["date", "invNum", "billTo", "poNum", "terms", "job"], ["item", "qty", "desc", "rate", "amount"]),
    (1, "professional"): (["date", "invNum", "billTo", "terms", "dueDate"], ["serviceDate", "item", "desc", "amount"]),
    (1, "packing"): (["date", "invNum", "billTo", "shipTo", "shipVia"], ["item", "desc", "qty"]),
    (1, "progress"): (["date", "invNum", "billTo", "poNum", "terms", "job"],
                      ["item", "desc", "estQuantity", "estAmount", "prevPercent", "currPerc", "amount"]),
    (2, "standard"): (["date", "invNum", "billTo", "job"], ["item", "desc", "qty", "rate", "amount"]),
    (3, "product"): (["date", "invNum", "soldTo"], ["item", "desc", "qty", "rate", "amount"]),
    (3, "service"): (["date", "invNum", "soldTo"], ["item", "desc", "qty", "rate", "amount"]),
    (3, "professional"): (["date", "invNum", "soldTo"], ["serviceDate", "item", "desc", "amount"]),
    (4, "product"): (["date", "invNum", "billTo", "shipTo", "poNum"], ["item", "desc", "qty", "rate", "amount"]),
    (4, "service"): (["date", "invNum", "billTo", "poNum"], ["item", "desc", "qty", "rate", "amount"]),
    (4, "professional"): (["date", "invNum", "billTo"], ["serviceDate", "item", "desc", "amount"]),
    (5, "standard"): (["date", "invNum", "billTo", "shipTo"], ["item", "desc", "qty", "rate", "amount"]),
    (6, "standard"): (["stmtDate", "stmtTerms", "stmtBillTo", "stmtAmountDue", "stmtAmountEnc"],
                      ["stmtLineDate", "stmtDesc", "stmtAmount", "stmtBalance"]),
}
TITLES = {1: "Invoice", 2: "Estimate", 3: "Sales Receipt", 4: "Credit Memo", 5: "Purchase Order", 6: "Statement"}

# Looks: title size, font, fill of the table header, whether boxes are drawn, whether labels print.
LOOKS = {
    "traditional": ("Times", 20, None, True, True), "standard": ("Helvetica", 20, None, True, True),
    "simple": ("Helvetica", 18, None, False, True), "modern": ("Helvetica-Light", 24, (0.9, 0.9, 0.9), False, True),
    "color": ("Helvetica", 20, (0.75, 0.85, 1.0), True, True), "preprinted": ("Helvetica", 20, None, False, False),
    "design-blue": ("Helvetica", 22, (0.8, 0.88, 1.0), True, True),
    "design-green": ("Helvetica", 22, (0.82, 0.95, 0.82), True, True),
    "design-warm": ("Helvetica", 22, (1.0, 0.88, 0.8), True, True),
    "design-grey": ("Helvetica", 22, (0.88, 0.88, 0.88), True, True),
}

LEGACY = {1: (1, "product"), 2: (1, "professional"), 3: (1, "service"), 4: (1, "product"), 5: (2, "standard"),
          6: (3, "product"), 7: (3, "professional"), 8: (3, "service"), 9: (3, "product"), 10: (4, "product"),
          11: (4, "professional"), 12: (4, "service"), 13: (4, "product"), 14: (6, "standard"), 15: (5, "standard")}
CURRENT = {20: (1, "product", "standard"), 21: (1, "service", "standard"), 22: (1, "professional", "standard"),
           23: (1, "service", "simple"), 24: (1, "service", "modern"), 25: (1, "service", "color"),
           26: (1, "product", "preprinted"), 27: (1, "service", "preprinted"),
           28: (1, "professional", "preprinted"), 29: (1, "packing", "standard"),
           30: (4, "product", "standard"), 31: (4, "service", "standard"), 32: (4, "professional", "standard"),
           33: (4, "service", "simple"), 34: (4, "service", "modern"), 35: (4, "service", "color"),
           36: (3, "product", "standard"), 37: (3, "service", "standard"), 38: (3, "professional", "standard"),
           39: (3, "service", "simple"), 40: (3, "service", "modern"), 41: (3, "service", "color"),
           42: (6, "standard", "standard"), 43: (6, "standard", "simple"), 44: (6, "standard", "modern"),
           45: (6, "standard", "color"), 46: (6, "standard", "preprinted"), 47: (5, "standard", "standard"),
           48: (5, "standard", "simple"), 49: (5, "standard", "modern"), 50: (5, "standard", "color"),
           51: (2, "standard", "standard"), 52: (2, "standard", "simple"), 53: (2, "standard", "modern"),
           54: (2, "standard", "color"), 99: (1, "progress", "standard")}
DEFAULT_SET = {1: "service", 2: "standard", 3: "service", 4: "service", 5: "standard", 6: "standard"}
DESIGN_LOOKS = ["design-blue", "design-green", "design-warm", "design-grey"]


class Archiver:
    """A keyed archive of dictionaries, arrays, texts, numbers and booleans."""

    def __init__(self):
        self.objects = ["$null"]
        self.classes = {}

    def cls(self, name):
        if name not in self.classes:
            self.objects.append({"$classname": name, "$classes": [name, "NSObject"]})
            self.classes[name] = plistlib.UID(len(self.objects) - 1)
        return self.classes[name]

    def add(self, value):
        if isinstance(value, dict):
            at = len(self.objects)
            self.objects.append(None)
            keys = [self.add(k) for k in sorted(value)]
            values = [self.add(value[k]) for k in sorted(value)]
            self.objects[at] = {"NS.keys": keys, "NS.objects": values, "$class": self.cls("NSDictionary")}
            return plistlib.UID(at)
        if isinstance(value, list):
            at = len(self.objects)
            self.objects.append(None)
            items = [self.add(v) for v in value]
            self.objects[at] = {"NS.objects": items, "$class": self.cls("NSArray")}
            return plistlib.UID(at)
        self.objects.append(value)
        return plistlib.UID(len(self.objects) - 1)


def archived(root):
    a = Archiver()
    top = a.add(root)
    data = {"$archiver": "NSKeyedArchiver", "$version": 100000, "$top": {"root": top}, "$objects": a.objects}
    return plistlib.dumps(data, fmt=plistlib.FMT_BINARY, sort_keys=True)


def colour(rgb):
    return {"NSColorSpace": 1, "NSRGB": ("%g %g %g" % rgb).encode("ascii")}


def text(s, font, size):
    return archived({"NSString": s, "NSAttributes": {"NSFont": {"NSName": font, "NSSize": size}}})


def graphic(field, x, y, w, h, data_type, **extra):
    g = {"FieldID": field, "Origin": "%d,%d" % (x, y), "Size": "%d,%d" % (w, h), "DataType": data_type,
         "TextHorizontalAlignment": 0, "TextVerticalAlignment": 0, "LineWidth": 0.5}
    g.update(extra)
    return g


def label(s, x, y, w, h, font, size, **extra):
    g = graphic(0, x, y, w, h, "DT_LABEL", TextContents=text(s, font, size), SKTTextAreaIsLabel=True)
    g.update(extra)
    return g


def layout(form_type, column_set, look):
    headers, columns = SETS[(form_type, column_set)]
    font, title_size, fill, boxes, labels = LOOKS[look]
    box = {"LeftLine": boxes, "RightLine": boxes, "TopLine": boxes, "BottomLine": boxes}
    g = [graphic(CO_NAME, 36, 36, 300, 16, "DT_STRING"), graphic(CO_ADDR, 36, 54, 300, 60, "DT_STRING"),
         graphic(CO_PHONE, 36, 116, 200, 12, "DT_STRING"),
         label(TITLES[form_type], 380, 36, 196, 28, font, title_size, TextHorizontalAlignment=2)]
    # Header fields: addresses as boxes on the left, the others as a row of small boxes on the right.
    x, y = 380, 80
    for tag in headers:
        field, title, data_type = HEADER[tag]
        if tag in ("billTo", "soldTo", "shipTo", "stmtBillTo"):
            left = 36 if tag != "shipTo" else 300
            g.append(label(title, left, 150, 240, 14, font, 9, FillColor=colour(fill) if fill else None, **box))
            g.append(graphic(field, left, 164, 240, 70, data_type, **box))
        else:
            g.append(label(title, x, y, 98, 14, font, 9, **box))
            g.append(graphic(field, x, y + 14, 98, 16, data_type,
                             TextHorizontalAlignment=2 if tag in RIGHT_ALIGNED else 0, **box))
            x += 98
            if x > 480:
                x, y = 380, y + 34
    # The item table, its columns edge to edge.
    table_labels, table_columns, cx = [], [], 36
    for tag in columns:
        field, title, data_type, width = COLUMNS[tag]
        table_labels.append(label(title, cx, 250, width, 16, font, 9, TextHorizontalAlignment=1))
        table_columns.append(graphic(field, cx, 266, width, 14, data_type, TextContents=text("", font, 10),
                                     TextHorizontalAlignment=2 if tag in RIGHT_ALIGNED else 0))
        cx += width
    table = {"FieldID": 0, "Origin": "36,250", "Size": "540,420", "TableLabels": table_labels,
             "TableColumns": table_columns, "LineWidth": 0.5}
    table.update(box)
    if fill:
        table["FillColor"] = colour(fill)
    g.append(table)
    if form_type == 6:
        # The aging band and the amount due under the table.
        ax = 36
        for field, title in ST_AGING + [(ST_DUE_FOOTER, "Amount Due")]:
            g.append(label(title, ax, 676, 90, 14, font, 8, TextHorizontalAlignment=1, **box))
            g.append(graphic(field, ax, 690, 90, 16, "DT_STRING", TextHorizontalAlignment=2, **box))
            ax += 90
    else:
        g.append(label("Total", 420, 680, 70, 18, font, 11, TextHorizontalAlignment=2))
        g.append(graphic(TOTAL, 490, 680, 86, 18, "DT_BALANCE", **box))
        if form_type == 1:
            g.append(label("Balance Due", 400, 700, 90, 18, font, 11, TextHorizontalAlignment=2))
            g.append(graphic(BALANCE, 490, 700, 86, 18, "DT_BALANCE", **box))
        g.append(graphic(MESSAGE, 36, 680, 330, 36, "DT_STRING"))
    g.append({"FieldID": 0, "StartLowerLeft": "NO", "Origin": "36,240", "Size": "540,0", "LineWidth": 1})
    for item in g:
        for k in [k for k, v in item.items() if v is None]:
            del item[k]
    screen_fields = [{"FieldTag": SCREEN_TAGS.get(t, t), "FieldLabel": HEADER[t][1]} for t in headers
                     if not t.startswith("stmt") or t in SCREEN_TAGS] + [
        {"FieldTag": "title", "FieldLabel": TITLES[form_type]}]
    screen_columns = [{"FieldTag": SCREEN_TAGS.get(t, t), "FieldLabel": COLUMNS[t][1],
                       "OneBasedColumnPositionIndex": i + 1}
                      for i, t in enumerate(c for c in columns if not c.startswith("stmt") or c in SCREEN_TAGS)]
    return {"FormType": form_type, "PrintLabelState": labels, "StatusStampState": 1,
            "ScreenEntryFieldList": archived(screen_fields), "ScreenEntryTableColumnList": archived(screen_columns),
            "PrintGraphicsList": archived(g)}


def main():
    records = {}
    for n, (t, s) in LEGACY.items():
        records[n] = (t, s, "traditional")
    records.update(CURRENT)
    n = 100
    for t in range(1, 7):
        for design in range(20):
            records[n] = (t, DEFAULT_SET[t], DESIGN_LOOKS[design % len(DESIGN_LOOKS)])
            n += 1
    os.makedirs(OUT, exist_ok=True)
    index, written = {}, set()
    for n in sorted(records):
        t, s, look = records[n]
        name = "%d-%s-%s.plist" % (t, s, look)
        index[str(n)] = name
        if name not in written:
            with open(os.path.join(OUT, name), "wb") as f:
                plistlib.dump(layout(t, s, look), f, fmt=plistlib.FMT_XML, sort_keys=True)
            written.add(name)
    with open(os.path.join(OUT, "index.plist"), "wb") as f:
        plistlib.dump(index, f, fmt=plistlib.FMT_XML, sort_keys=True)
    print("%d records, %d layouts" % (len(index), len(written)), file=sys.stderr)


if __name__ == "__main__":
    main()
