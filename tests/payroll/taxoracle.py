#!/usr/bin/env python3
"""Works out the shipped tax table's laws from its plain list of made-up figures (rates.tsv), without the
tax engine, over a table of wages, pay periods, filing statuses and allowances. Prints one case a line:
the inputs and the expected results as key=value words; tests/payroll/tax/ShippedTaxTableTest.cpp runs
the engine on each and compares.

Money in cents, rates in thousandths of a percent (6% is 6000), dates as tax dates."""

import sys
from decimal import Decimal


def cents(text):
    return int(Decimal(text.replace(",", "")) * 100)


def rate(text):
    return int(Decimal(text) * 1000)


def read_figures(path):
    figures = {}
    for line in open(path, encoding="utf-8"):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        year, name, *values = line.split("\t")
        figures[(int(year), name)] = values
    return figures


def named(values):
    """name@value words as a dictionary, the rest as bracket rows."""
    out, rows = {}, []
    for v in values:
        parts = v.split("@")
        if parts[0] in ("rate", "base", "limit", "exemption", "allowance"):
            out[parts[0]] = parts[1]
        else:
            rows.append(parts)
    return out, rows


def half_up(n, d):
    """n / d rounded half up, n and d not negative."""
    return (2 * n + d) // (2 * d)


def at_rate(amount, r):
    return half_up(amount * r, 100000)


def whole_dollars(c):
    r = c % 100
    return c - r + (100 if r >= 50 else 0)


def brackets(amount, rows, layout):
    """Tax on amount through the rows (width@rate[@extra], last top@rate[@extra]); in the flat layout
    the extra of the bracket where the amount ends is added, in the deduct layout taken off."""
    if amount <= 0:
        return 0
    total, left = 0, amount
    for row in rows:
        top = row[0] == "top"
        width = None if top else cents(row[0])
        r = rate(row[1])
        extra = cents(row[2]) if len(row) > 2 else 0
        if top or width >= left:
            total += at_rate(left, r)
            if layout == "flat":
                total += extra
            elif layout == "deduct":
                total -= extra
            return total
        total += at_rate(width, r)
        left -= width
    return total


def figure_year(date):
    """The year whose figures apply: the table holds 2026 and 2027; dates outside take the nearer."""
    year = 1900 + date // 10000
    state = -1 if year < 2026 else (1 if year > 2027 else 0)
    return min(max(year, 2026), 2027), state


def periods_of(p):
    return 260 if p >= 200 else p


def federal(f, date, status, periods, allowances, wages):
    year, state = figure_year(date)
    p = periods_of(periods)
    annual = wages * p
    taxable = max(annual - allowances * cents(f[(year, "federal.allowance")][0]), 0)
    tax = brackets(taxable, [r.split("@") for r in f[(year, "federal.%d" % status)]], "plain")
    return whole_dollars(half_up(tax, p)), state


def capped(f, name, date, wages, ytd_wages, ytd_tax):
    """(tax, taxable wages, limit, rate) of a law with a yearly wage base."""
    year, state = figure_year(date)
    v, _ = named(f[(year, name)])
    r, base = rate(v["rate"]), cents(v["base"])
    taxable = min(wages, max(base - ytd_wages, 0))
    tax = min(at_rate(taxable, r), max(at_rate(base, r) - ytd_tax, 0))
    return (tax, taxable, base, r), state


def medicare(f, date, wages):
    year, state = figure_year(date)
    r = rate(named(f[(year, "medicare")])[0]["rate"])
    return (at_rate(wages, r), wages, 0, r), state


def state7(f, date, code, periods, wages):
    year, state = figure_year(date)
    group = "AB" if code in "AB12" else "CDE"
    v, rows = named(f[(year, "state7." + group)])
    p = periods_of(periods)
    taxable = max(wages * p - cents(v["exemption"]), 0)
    tax = brackets(taxable, rows, "flat" if group == "AB" else "deduct")
    return half_up(tax, p), state


def state15(f, date, periods, allowances, wages):
    year, state = figure_year(date)
    v, _ = named(f[(year, "state15")])
    p = periods_of(periods)
    share = half_up(allowances * cents(v["allowance"]), p)
    return at_rate(max(wages - share, 0), rate(v["rate"])), state


def state21(f, date, county, wages):
    year, state = figure_year(date)
    r = rate(named(f[(year, "state21")])[0]["rate"])
    return whole_dollars(at_rate(wages, r) + at_rate(wages, rate(county))), state


def limit(f, name, date):
    year, _ = figure_year(date)
    return cents(named(f[(year, name)])[0]["limit"])


DATES = (1260615, 1271231, 1251231, 1280115)
WAGES = (0, 12345, 50000, 123456, 250000, 1000000)
PERIODS = (52, 26, 24, 12, 365)
STATUSES = (512, 256, 128, 64)


def words(**kw):
    return " ".join("%s=%s" % (k, v) for k, v in kw.items())


def main():
    f = read_figures(sys.argv[1])
    out = []
    for date in DATES:
        for status in STATUSES:
            for periods in PERIODS:
                for allowances in (0, 1, 3):
                    for wages in WAGES:
                        got, state = federal(f, date, status, periods, allowances, wages)
                        out.append(words(kind="wh", law=1, date=date, status=status, periods=periods,
                                         allow=allowances, wages=wages, expect=got, datestate=state))
        for periods in PERIODS:
            for allowances in (0, 2):
                for wages in WAGES:
                    got, state = state15(f, date, periods, allowances, wages)
                    out.append(words(kind="wh", law=16, date=date, status=512, periods=periods,
                                     allow=allowances, wages=wages, expect=got, datestate=state))
            for code in "ABCDE3":
                for wages in WAGES:
                    got, state = state7(f, date, code, periods, wages)
                    out.append(words(kind="wh", law=8, date=date, status=512, periods=periods, allow=0,
                                     wages=wages, misc=code, expect=got, datestate=state))
        for county in ("0", "1.25", "2.5", "3.2"):
            for wages in WAGES:
                got, state = state21(f, date, county, wages)
                out.append(words(kind="wh", law=22, date=date, status=256, periods=26, allow=0,
                                 wages=wages, misc=county, expect=got, datestate=state))
        for wages in WAGES:
            out.append(words(kind="wh", law=45, date=date, status=64, periods=52, allow=1, wages=wages,
                             expect=0, datestate=figure_year(date)[1]))
            out.append(words(kind="wh", law=74, date=date, status=512, periods=52, allow=0, wages=wages,
                             ratebox="1.25", expect=at_rate(wages, rate("1.25")),
                             datestate=figure_year(date)[1]))
            out.append(words(kind="wh", law=75, date=date, status=256, periods=52, allow=0, wages=wages,
                             amountbox="7.50", expect=750 if wages > 0 else 0, datestate=figure_year(date)[1]))
        four = [("fica", 61, "socialsecurity"), ("fica", 62, "socialsecurity"), ("futa", 65, "futa"),
                ("futa", 66, "futa.credit"), ("sdi", 72, "disability.employee"),
                ("sdi", 73, "disability.company")]
        for kind, law, name in four:
            for wages in WAGES:
                for ytd in (0, 600000, 790000, 800000, 9990000, 14950000, 15000000, 15600000):
                    # Year-to-date tax as the law itself would have taken it, and one check short of it.
                    for short in (0, 1):
                        v, _ = named(f[(figure_year(date)[0], name)])
                        r, base = rate(v["rate"]), cents(v["base"])
                        ytd_tax = max(at_rate(min(ytd, base), r) - short * 100, 0)
                        got, state = capped(f, name, date, wages, ytd, ytd_tax)
                        out.append(words(kind=kind, law=law, date=date, wages=wages, ytdw=ytd, ytdt=ytd_tax,
                                         tax=got[0], taxable=got[1], limit=got[2], rate=got[3], datestate=state))
        for law in (63, 64):
            for wages in WAGES:
                got, state = medicare(f, date, wages)
                out.append(words(kind="medi", law=law, date=date, wages=wages, ytdw=0, ytdt=0, tax=got[0],
                                 taxable=got[1], limit=got[2], rate=got[3], datestate=state))
        for law, name in ((67, "unemployment.7"), (68, "unemployment.21"), (69, "unemployment.15"),
                          (70, "unemployment.15.employee"), (71, "unemployment.44"),
                          (61, None), (65, None), (72, None)):
            if name is None:
                name = {61: "socialsecurity", 65: "futa", 72: "disability.employee"}[law]
                expect = cents(named(f[(figure_year(date)[0], name)])[0]["base"])
            else:
                expect = limit(f, name, date)
            out.append(words(kind="limit", law=law, date=date, expect=expect))
    print("\n".join(out))


if __name__ == "__main__":
    main()
