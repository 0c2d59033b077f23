"""Checks an exported workbook and CSV file against the sheet they came from.

usage: check_export.py SHEET.json BOOK.xlsx BOOK.csv [TEXT...]

SHEET.json is `tarvik-est sheet` of the same view: the rows, their kinds and
every cell's text as the grid shows it. Each TEXT must appear among the
workbook's and the CSV's texts. Prints one line per fault and exits 1 when
there is any.
"""
import csv
import json
import math
import re
import sys
from decimal import ROUND_HALF_UP, Decimal

import openpyxl

faults = []


def fault(text):
    if len(faults) < 20:
        faults.append(text)


def shown_number(text):
    """The value and format of a number cell's text: (value, decimals, currency)."""
    t = text.strip()
    currency = t.startswith("$")
    t = t.lstrip("$").replace(" ", "").replace(",", "")
    decimals = len(t.split(".")[1]) if "." in t else 0
    return float(t), decimals, currency


def shown(value, decimals):
    """The value as the sheet rounds it: five decimals, then half up."""
    d = Decimal(repr(value)).quantize(Decimal("0.00001"), ROUND_HALF_UP)
    return float(d.quantize(Decimal(1).scaleb(-decimals), ROUND_HALF_UP))


def expected_format(decimals, currency):
    f = '"$"' if currency else ""
    f += "#,##0"
    if decimals:
        f += "." + "0" * decimals
    return f


def main():
    sheet = json.load(open(sys.argv[1], encoding="utf-8"))
    book = openpyxl.load_workbook(sys.argv[2])
    ws = book.active
    with open(sys.argv[3], encoding="utf-8-sig", newline="") as f:
        raw = f.read()
    if "\n" in raw.replace("\r\n", ""):
        fault("CSV: a line does not end in CR LF")
    csv_rows = list(csv.reader(raw.splitlines()))
    wanted = sys.argv[4:]

    rows = sheet["rows"]
    labels = sheet["columns"]
    if ws.max_row != len(rows) + 1:
        fault(f"workbook: {ws.max_row} rows for {len(rows)} view rows and the header")
    if len(csv_rows) != len(rows) + 1:
        fault(f"CSV: {len(csv_rows)} records for {len(rows)} view rows and the header")
    if ws.freeze_panes is None or not ws.freeze_panes.endswith("2"):
        fault(f"workbook: the header row is not frozen ({ws.freeze_panes})")
    header = [c.value for c in ws[1]][: len(labels)]
    if [h or "" for h in header] != labels:
        fault(f"workbook header {header} is not {labels}")
    if [c.value for c in ws[1]] and not all(c.font.b for c in ws[1] if c.value):
        fault("workbook: the header is not bold")

    texts = set()
    group = None  # sums of the item cells since the last heading or total
    for i, row in enumerate(rows):
        cells = list(ws.iter_rows(min_row=i + 2, max_row=i + 2, max_col=len(labels)))[0]
        record = csv_rows[i + 1] if i + 1 < len(csv_rows) else []
        kind = row["kind"]
        if kind in ("heading", "heading-total") or group is None:
            group = [0.0] * len(labels)
        for j, text in enumerate(row["cells"]):
            c = cells[j]
            v = record[j] if j < len(record) else ""
            where = f"row {i + 2} column {j + 1} ({kind})"
            if kind == "separator":
                if c.value is not None or v != "":
                    fault(f"{where}: a separator cell holds {c.value!r} / {v!r}")
                continue
            if text.strip() == "":
                if c.value is not None or v != "":
                    fault(f"{where}: a blank cell holds {c.value!r} / {v!r}")
                continue
            if kind in ("heading", "heading-total", "total") and not c.font.b:
                fault(f"{where}: not bold")
            if kind == "total" and c.border.top.style is None:
                fault(f"{where}: no rule above the total")
            if kind in ("item", "assembly") and c.font.b:
                fault(f"{where}: an item cell is bold")
            if c.data_type == "n":
                try:
                    value, decimals, currency = shown_number(text)
                except ValueError:
                    if text.strip() != "!TooLarge!":
                        fault(f"{where}: number {c.value} for the text {text!r}")
                    continue
                if re.fullmatch(r"-?\d+", text.strip()) and c.number_format == "0":
                    pass  # a section code
                elif c.number_format != expected_format(decimals, currency):
                    fault(f"{where}: format {c.number_format!r} for {text!r}")
                if abs(shown(c.value, decimals) - value) > 1e-9:
                    fault(f"{where}: {c.value} shows as {text!r}")
                if not isinstance(c.value, (int, float)) or math.isnan(c.value):
                    fault(f"{where}: not a number: {c.value!r}")
                try:
                    if abs(float(v) - shown(c.value, decimals)) > 1e-9 * max(1.0, abs(c.value)):
                        fault(f"{where}: CSV {v!r}, workbook {c.value}")
                except ValueError:
                    fault(f"{where}: CSV {v!r} is not a number")
                if kind == "item":
                    group[j] += c.value
                elif kind == "total" and abs(group[j] - c.value) > 1e-6 * max(1.0, abs(c.value)):
                    fault(f"{where}: the total {c.value} is not the sum {group[j]} of its items")
            elif c.data_type == "s":
                if c.value != text.rstrip():
                    fault(f"{where}: text {c.value!r} for {text!r}")
                expect = ("'" + c.value) if c.value[:1] in "=+-@" else c.value
                if v != expect:
                    fault(f"{where}: CSV {v!r} for {c.value!r}")
                texts.add(c.value)
            else:
                fault(f"{where}: cell of type {c.data_type} for {text!r}")
        if kind == "total":
            group = None
    for w in wanted:
        if not any(w in t for t in texts):
            fault(f"the text {w!r} was not exported")
        if w not in raw:
            fault(f"the text {w!r} is not in the CSV")
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
