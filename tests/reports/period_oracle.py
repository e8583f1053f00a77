#!/usr/bin/env python3
"""Writes PeriodOracle.inc: the period functions of reports worked out independently with datetime.

Each row: period row, first month of the fiscal year, a date, and that date's next start, next end,
previous start, previous end and period number. Run: python3 period_oracle.py > PeriodOracle.inc
"""
import datetime as dt
import random

LOW = dt.date(1928, 1, 1)
HIGH = dt.date(2099, 12, 31)
BASE = dt.date(1901, 1, 1)


def clamp(d):
    return max(LOW, min(HIGH, d))


def last_day(y, m):
    if m == 12:
        return 31
    return (dt.date(y, m + 1, 1) - dt.timedelta(days=1)).day


def ymd(y, m, d):
    if y < LOW.year:
        return LOW
    if y > HIGH.year:
        return HIGH
    return dt.date(y, m, d)


def dn(d):
    return (d - BASE).days


def week(d):
    return (dn(d) + 2) // 7


def week_date(w, end):
    start = BASE + dt.timedelta(days=7 * w - 2)
    return clamp(start + dt.timedelta(days=6) if end else start)


def half(d):
    return (d.year - 1901) * 24 + (d.month - 1) * 2 + (1 if d.day >= 16 else 0)


def half_date(n, end):
    y, r = 1901 + n // 24, n % 24
    m, second = r // 2 + 1, r % 2
    if y < LOW.year:
        return LOW
    if y > HIGH.year:
        return HIGH
    if second:
        return dt.date(y, m, last_day(y, m) if end else 16)
    return dt.date(y, m, 15 if end else 1)


def month_date(n, end):
    y, m = 1901 + n // 12, n % 12 + 1
    if y < LOW.year:
        return LOW
    if y > HIGH.year:
        return HIGH
    return dt.date(y, m, last_day(y, m) if end else 1)


def quarter_num(d, f):
    ys = d.year if d.month >= f else d.year - 1
    return 4 * (ys - 1900) + ((d.month - f) % 12) // 3


def quarter_date(q, end, f):
    if q < 0:
        return LOW
    y = 1900 + q // 4
    m = f + 3 * (q % 4) + (2 if end else 0)
    while m > 12:
        m -= 12
        y += 1
    if y < LOW.year:
        return LOW
    if y > HIGH.year:
        return HIGH
    return dt.date(y, m, last_day(y, m) if end else 1)


def fis_start(d, f):
    ys = d.year if d.month >= f else d.year - 1
    return max(LOW, dt.date(ys, f, 1)) if ys >= 1928 else LOW


def add_year(d):
    try:
        return d.replace(year=d.year + 1)
    except ValueError:
        return d.replace(year=d.year + 1, day=28)


def next_fis_year(d, end, f):
    d = fis_start(d, f)
    if d.year > 2026:
        return HIGH
    d = add_year(d)
    if not end:
        return d
    if d.year + 1 > 2026:
        return HIGH
    return clamp(add_year(d) - dt.timedelta(days=1))


def prev_fis_year(d, end, f):
    d = clamp(fis_start(d, f) - dt.timedelta(days=1))
    return d if end else fis_start(d, f)


def fis_year_num(d, f):
    return d.year - (1 if d.month < f else 0)


def next_half(d, end):
    y, m = d.year, d.month
    if d.day >= 16:
        if m == 12 and y >= HIGH.year:
            return HIGH
        m += 1
        if m > 12:
            m, y = 1, y + 1
        return dt.date(y, m, 15 if end else 1)
    return dt.date(y, m, last_day(y, m) if end else 16)


def prev_half(d, end):
    y, m = d.year, d.month
    if d.day >= 16:
        return dt.date(y, m, 15 if end else 1)
    if m == 1 and y <= 1928:
        return dt.date(y, 1, 1)
    m -= 1
    if m < 1:
        m, y = 12, y - 1
    return dt.date(y, m, last_day(y, m) if end else 16)


def next_month(d, end):
    y, m = d.year, d.month
    if m == 12 and y >= HIGH.year:
        return HIGH
    m += 1
    if m > 12:
        m, y = 1, y + 1
    return dt.date(y, m, last_day(y, m) if end else 1)


def prev_month(d, end):
    y, m = d.year, d.month
    if m == 1 and y <= 1928:
        return dt.date(y, 1, 1)
    m -= 1
    if m < 1:
        m, y = 12, y - 1
    return dt.date(y, m, last_day(y, m) if end else 1)


def next_cal_year(d, end):
    if d.year >= HIGH.year:
        return HIGH
    return dt.date(d.year + 1, 12, 31) if end else dt.date(d.year + 1, 1, 1)


def prev_cal_year(d, end):
    return ymd(d.year - 1, 12, 31) if end else ymd(d.year - 1, 1, 1)


def row_funcs(row, f):
    if row == 0:
        return (lambda d, e: clamp(d + dt.timedelta(days=1)), lambda d, e: clamp(d - dt.timedelta(days=1)), dn)
    if row == 1:
        return (lambda d, e: week_date(week(d) + 1, e), lambda d, e: week_date(week(d) - 1, e), week)
    if row in (2, 3):
        k = 2 if row == 2 else 4
        return (lambda d, e: week_date(week(d) // k * k + k + ((k - 1) if e else 0), e),
                lambda d, e: week_date(week(d) // k * k - k + ((k - 1) if e else 0), e),
                lambda d: week(d) // k)
    if row == 4:
        return (next_half, prev_half, half)
    if row == 5:
        return (next_month, prev_month, lambda d: (d.year - 1901) * 12 + d.month - 1)
    if row in (6, 8):
        g = f if row == 6 else 1
        return (lambda d, e: quarter_date(quarter_num(d, g) + 1, e, g),
                lambda d, e: quarter_date(quarter_num(d, g) - 1, e, g), lambda d: quarter_num(d, g))
    if row == 7:
        return (lambda d, e: next_fis_year(d, e, f), lambda d, e: prev_fis_year(d, e, f),
                lambda d: fis_year_num(d, f))
    return (next_cal_year, prev_cal_year, lambda d: d.year)


def dates():
    fixed = [(2011, 1, 1), (2011, 3, 1), (2011, 3, 2), (2011, 3, 14), (2011, 3, 15), (2011, 3, 16),
             (2011, 3, 31), (2011, 6, 30), (2011, 7, 1), (2011, 12, 31), (2012, 2, 15), (2012, 2, 16),
             (2012, 2, 28), (2012, 2, 29), (2013, 2, 28), (2013, 12, 1), (1928, 1, 1), (1928, 1, 20),
             (2026, 12, 31), (2027, 1, 1), (2027, 6, 15), (2027, 12, 16), (2027, 12, 31), (2028, 1, 1),
             (2028, 2, 29), (2030, 6, 15), (2099, 1, 1), (2099, 12, 16), (2099, 12, 31)]
    rng = random.Random(68)
    out = [dt.date(*t) for t in fixed]
    while len(out) < 60:
        out.append(LOW + dt.timedelta(days=rng.randrange((HIGH - LOW).days + 1)))
    return out


def c(d):
    return "{%d, %d, %d}" % (d.year, d.month, d.day)


def main():
    print("// Written by period_oracle.py; do not edit.")
    for f in (1, 3, 7):
        for row in range(10):
            nxt, prv, num = row_funcs(row, f)
            for d in dates():
                print("{%d, %d, %s, %s, %s, %s, %s, %d}," % (row, f, c(d), c(nxt(d, False)), c(nxt(d, True)),
                                                             c(prv(d, False)), c(prv(d, True)), num(d)))


main()
