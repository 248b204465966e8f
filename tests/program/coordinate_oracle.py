"""A python3 reading of the go-to screen's coordinate rules, for the tests:
typed texts to milliseconds of arc, and milliseconds of arc to the text a
page starts with."""
import math

MAS_PER_RADIAN = 206264806.24709636
RADIANS_PER_DEGREE = 0.017453292519943295
UNUSABLE = 0x7FFFFFFF


def parse(text, limit_degrees):
    """Milliseconds of arc of a typed coordinate, or UNUSABLE: of the first
    63 characters, digits and "." count, "," is a decimal point, "-"
    anywhere makes it negative, all else separates; up to three numbers are
    degrees, minutes and seconds. Empty texts and magnitudes above the limit
    are unusable, and so are texts without a digit."""
    if not any(c.isdigit() for c in text):
        return UNUSABLE
    head = text[:63]
    cleaned = "".join(c if c.isdigit() or c == "." else "." if c == "," else " " for c in head)
    numbers = [float(n) for n in cleaned.split()][:3]
    degrees = sum(n / 60 ** i for i, n in enumerate(numbers))
    radians = degrees * RADIANS_PER_DEGREE * (-1 if "-" in head else 1)
    if abs(radians) > limit_degrees * RADIANS_PER_DEGREE:
        return UNUSABLE
    return math.floor(radians * MAS_PER_RADIAN + 0.5)


def formatted(mas):
    """Degrees, two-digit minutes and seconds with one decimal (rounded
    before the split, so they never read 60), "-" when negative."""
    seconds = round(abs(mas * 4.84813681109536e-9 * 206264.80624709636) * 10) / 10
    degrees = int(seconds // 3600)
    minutes = int((seconds - degrees * 3600) // 60)
    rest = seconds - degrees * 3600 - minutes * 60
    return "%s%d°%02d'%04.1f\"" % ("-" if mas < 0 else "", degrees, minutes, rest)
