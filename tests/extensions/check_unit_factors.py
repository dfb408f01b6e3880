#!/usr/bin/env python3
"""Checks every factor and offset of a generated unit table against an
independent list of definitions (SI Brochure, NIST SP 811 appendix B).

Usage: check_unit_factors.py <KwUCData1.dat>
Prints one line per disagreement and exits 1 when there is any; exits 0 when
every unit of the table is known here and agrees within 1e-12 relative.
"""
import math
import struct
import sys
from fractions import Fraction as F


def read_string(data, pos):
    unicode = False
    if data[pos] == 0xFF and data[pos + 1:pos + 3] == b"\xfe\xff":
        unicode = True
        pos += 3
    n = data[pos]
    pos += 1
    if n == 0xFF:
        n = struct.unpack_from("<H", data, pos)[0]
        pos += 2
    if unicode:
        text = data[pos:pos + 2 * n].decode("utf-16-le")
        pos += 2 * n
    else:
        text = data[pos:pos + n].decode("utf-8")
        pos += n
    return text, pos


def read_table(data):
    pos = 0
    title, pos = read_string(data, pos)
    (groups,) = struct.unpack_from("<i", data, pos)
    pos += 4
    table = []
    for _ in range(groups):
        name, pos = read_string(data, pos)
        (count,) = struct.unpack_from("<i", data, pos)
        pos += 4
        units = []
        for _ in range(count):
            kind, factor, offset, value = struct.unpack_from("<Bddd", data, pos)
            pos += 25
            uname, pos = read_string(data, pos)
            symbol, pos = read_string(data, pos)
            units.append((symbol, factor, offset))
        table.append((name, units))
    if pos != len(data):
        raise SystemExit("trailing bytes after the table")
    return table


# Definitions, written from the base relations (a unit's size in the group's
# base unit), independent of the table's source.
inch = F(254, 10000)
foot = 12 * inch
yard = 3 * foot
mile = 5280 * foot
lb = F(45359237, 100000000)
oz = lb / 16
grain = lb / 7000
g0 = F(980665, 100000)
lbf = lb * g0
gallon_us = 231 * inch ** 3
gallon_uk = F(454609, 100000000)
cal_it = F(41868, 10000)
btu_it = F(105505585262, 100000000)
hg = F(135951, 10000) * g0  # mmHg per mm (conventional mercury density 13.5951 g/cm3)
pi = math.pi
minute, hour, day = 60, 3600, 86400
au = 149597870700

DEFS = {
    "Length": {"m": 1, "km": 1000, "dm": F(1, 10), "cm": F(1, 100), "mm": F(1, 1000), "µm": F(1, 10**6),
               "nm": F(1, 10**9), "pm": F(1, 10**12), "Å": F(1, 10**10), "in": inch, "ft": foot, "yd": yard,
               "mi": mile, "nmi": 1852, "ftm": 6 * foot, "ch": 66 * foot, "fur": 660 * foot, "rd": F(33, 2) * foot,
               "mil": inch / 1000, "pt": inch / 72, "P": inch / 6, "pc": None, "au": au, "ly": 299792458 * F(36525, 100) * day,
               "里": 500, "尺": F(1, 3), "寸": F(1, 30)},
    "Area": {"m²": 1, "km²": 10**6, "ha": 10**4, "a": 100, "dm²": F(1, 100), "cm²": F(1, 10**4),
             "mm²": F(1, 10**6), "in²": inch**2, "ft²": foot**2, "yd²": yard**2, "ac": 43560 * foot**2,
             "mi²": mile**2, "亩": F(10000, 15)},
    "Volume": {"m³": 1, "L": F(1, 1000), "hL": F(1, 10), "dL": F(1, 10**4), "cL": F(1, 10**5), "mL": F(1, 10**6),
               "cm³": F(1, 10**6), "mm³": F(1, 10**9), "km³": 10**9, "in³": inch**3, "ft³": foot**3, "yd³": yard**3,
               "gal (US)": gallon_us, "qt (US)": gallon_us / 4, "pt (US)": gallon_us / 8, "cup (US)": gallon_us / 16,
               "fl oz (US)": gallon_us / 128, "tbsp (US)": gallon_us / 256, "tsp (US)": gallon_us / 768,
               "gal (UK)": gallon_uk, "pt (UK)": gallon_uk / 8, "fl oz (UK)": gallon_uk / 160,
               "bbl": 42 * gallon_us, "ac·ft": 43560 * foot**3},
    "Mass": {"kg": 1, "g": F(1, 1000), "mg": F(1, 10**6), "µg": F(1, 10**9), "t": 1000, "lb": lb, "oz": oz,
             "gr": grain, "st": 14 * lb, "ton (US)": 2000 * lb, "ton (UK)": 2240 * lb, "oz t": 480 * grain,
             "lb t": 5760 * grain, "ct": F(2, 10000), "slug": lbf / foot, "Da": F("1.66053906660e-27"),
             "斤": F(1, 2), "两": F(1, 20)},
    "Time": {"s": 1, "ms": F(1, 1000), "µs": F(1, 10**6), "ns": F(1, 10**9), "ps": F(1, 10**12), "min": minute,
             "h": hour, "d": day, "wk": 7 * day, "fn": 14 * day, "a": 365 * day, "a (Julian)": F(36525, 100) * day},
    "Speed": {"m/s": 1, "km/h": F(1000, 3600), "km/s": 1000, "mph": mile / hour, "ft/s": foot, "in/s": inch,
              "kn": F(1852, 3600), "c": 299792458},
    "Acceleration": {"m/s²": 1, "g₀": g0, "Gal": F(1, 100), "ft/s²": foot, "in/s²": inch},
    "Force": {"N": 1, "kN": 1000, "dyn": F(1, 10**5), "kgf": g0, "tf": 1000 * g0, "lbf": lbf, "ozf": oz * g0,
              "pdl": lb * foot},
    "Pressure": {"Pa": 1, "hPa": 100, "kPa": 1000, "MPa": 10**6, "bar": 10**5, "mbar": 100, "atm": 101325,
                 "at": g0 * 10**4, "Torr": F(101325, 760), "mmHg": hg, "inHg": hg * F(254, 10),
                 "mmH₂O": g0, "psi": lbf / inch**2, "ksi": 1000 * lbf / inch**2},
    "Energy": {"J": 1, "kJ": 1000, "MJ": 10**6, "Wh": hour, "kWh": 1000 * hour, "cal": cal_it,
               "kcal": 1000 * cal_it, "cal(th)": F(4184, 1000), "eV": F("1.602176634e-19"), "erg": F(1, 10**7),
               "Btu": btu_it, "thm": 10**5 * btu_it, "ft·lbf": foot * lbf, "tce": F("29.3076e9")},
    "Power": {"W": 1, "mW": F(1, 1000), "kW": 1000, "MW": 10**6, "hp": 550 * foot * lbf, "PS": 75 * g0,
              "Btu/h": btu_it / hour, "kcal/h": 1000 * cal_it / hour, "ft·lbf/s": foot * lbf, "erg/s": F(1, 10**7)},
    "Angle": {"rad": 1, "°": pi / 180, "′": pi / 180 / 60, "″": pi / 180 / 3600, "gon": pi / 200, "tr": 2 * pi,
              "mrad": F(1, 1000), "mil": 2 * pi / 6400},
    "Data": {"bit": 1, "nibble": 4, "B": 8, "kbit": 1000, "Mbit": 10**6, "Gbit": 10**9, "kB": 8 * 10**3,
             "MB": 8 * 10**6, "GB": 8 * 10**9, "TB": 8 * 10**12, "KiB": 8 * 2**10, "MiB": 8 * 2**20,
             "GiB": 8 * 2**30, "TiB": 8 * 2**40},
    "Frequency": {"Hz": 1, "kHz": 1000, "MHz": 10**6, "GHz": 10**9, "THz": 10**12, "rpm": F(1, 60),
                  "rad/s": 1 / (2 * pi)},
    "Density": {"kg/m³": 1, "g/cm³": 1000, "g/L": 1, "kg/L": 1000, "lb/ft³": lb / foot**3, "lb/in³": lb / inch**3,
                "lb/gal": lb / gallon_us},
    "Flow rate": {"m³/s": 1, "m³/h": F(1, 3600), "L/s": F(1, 1000), "L/min": F(1, 60000),
                  "cfm": foot**3 / 60, "gpm": gallon_us / 60},
}
# Temperature: reading = base / size + offset, base kelvin.
TEMPERATURES = {"K": (1, 0), "°C": (1, -273.15), "°F": (F(5, 9), -459.67), "°R": (F(5, 9), 0),
                "°Ré": (F(5, 4), -218.52)}


def close(a, b):
    return a == b or abs(a - b) <= 1e-12 * max(abs(a), abs(b))


def main():
    table = read_table(open(sys.argv[1], "rb").read())
    faults = []
    units = 0
    for group, entries in table:
        for i, (symbol, factor, offset) in enumerate(entries):
            units += 1
            if group == "Temperature":
                if symbol not in TEMPERATURES:
                    faults.append(f"{group}: unknown unit {symbol}")
                    continue
                size, want_offset = TEMPERATURES[symbol]
            else:
                defs = DEFS.get(group)
                if defs is None or symbol not in defs:
                    faults.append(f"{group}: unknown unit {symbol}")
                    continue
                size, want_offset = defs[symbol], 0
                if size is None:  # the parsec: 648000/pi astronomical units
                    size = au * 648000 / pi
            want = 1 / float(size) if not isinstance(size, F) else float(1 / size)
            if not close(factor, want):
                faults.append(f"{group}: {symbol} factor {factor!r}, expected {want!r}")
            if not close(offset, float(want_offset)):
                faults.append(f"{group}: {symbol} offset {offset!r}, expected {want_offset!r}")
        if entries and (entries[0][1] != 1 or entries[0][2] != 0):
            faults.append(f"{group}: the first unit is not the base")
    for f in faults:
        print(f)
    print(f"{len(table)} groups, {units} units checked")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
