"""WCAG 2's contrast between two sRGB colours, for every suite that reads a
text colour and what is behind it (the page's computed styles, a window's
pixels)."""

# WCAG 2's least contrast for text of ordinary size (AA).
READABLE = 4.5


def luminance(rgb):
    def channel(value):
        c = value / 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (channel(v) for v in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    high, low = sorted((luminance(a), luminance(b)), reverse=True)
    return (high + 0.05) / (low + 0.05)
