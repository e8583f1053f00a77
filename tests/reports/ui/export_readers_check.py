#!/usr/bin/env python3
"""What openpyxl reads of an exported workbook, as JSON: the formula texts by cell, the number format
codes of the numeric cells, the number of fonts, the row heights and the column widths."""
import json
import sys

import openpyxl

book = openpyxl.load_workbook(sys.argv[1])
sheet = book.worksheets[0]
formulas, formats = {}, set()
for row in sheet.iter_rows():
    for cell in row:
        if cell.data_type == "f":
            formulas[cell.coordinate] = str(cell.value)
        if cell.data_type in ("n", "f") and cell.value is not None:
            formats.add(cell.number_format)
heights = {str(r): d.height for r, d in sheet.row_dimensions.items() if d.height is not None}
widths = {c: d.width for c, d in sheet.column_dimensions.items() if d.width}
print(json.dumps({"formulas": formulas, "formats": sorted(formats), "fonts": len(book._fonts),
                  "heights": heights, "widths": widths}))
