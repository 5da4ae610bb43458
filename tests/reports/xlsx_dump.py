"""Prints the workbooks named on the command line as lines of tab-separated fields, for the export
tests to compare: per file its name, per sheet its title, frozen cell, column widths and bold cells,
then every row up to its last filled cell, each cell as s:<text>, n:<number> or empty."""
import os
import sys

import openpyxl


def escaped(text):
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n")


def cell_text(value):
    if value is None:
        return ""
    if isinstance(value, bool):
        raise SystemExit("unexpected boolean cell")
    if isinstance(value, (int, float)):
        return "n:%.15g" % value
    return "s:" + escaped(str(value))


def dump(path):
    workbook = openpyxl.load_workbook(path)
    print("file\t" + escaped(os.path.basename(path)))
    for sheet in workbook.worksheets:
        print("sheet\t" + escaped(sheet.title))
        print("freeze\t" + (sheet.freeze_panes or ""))
        for letter, dimension in sorted(sheet.column_dimensions.items()):
            if dimension.customWidth:
                print("width\t%s\t%.2f" % (letter, dimension.width))
        bold = [c.coordinate for row in sheet.iter_rows() for c in row if c.value is not None and c.font.b]
        print("bold\t" + ",".join(bold))
        for row in sheet.iter_rows(min_row=1, max_row=sheet.max_row):
            cells = [cell_text(c.value) for c in row]
            while cells and cells[-1] == "":
                cells.pop()
            print("\t".join(["row"] + cells))


for name in sys.argv[1:]:
    dump(name)
