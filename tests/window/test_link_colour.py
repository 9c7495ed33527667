"""The status bar's link reads in every colour scheme: its text pixels
against the status bar's own, read from the window as drawn, at WCAG 2's
4.5:1 or more; and it keeps its colour once followed, the pointer still on
it. One table of schemes for the Qt program (given through qt6ct) and the
Windows program (through the prefix's system colours); the first row is
each platform's own colours as installed: Fusion's palette, Wine's colours.
The Qt program also takes a change of scheme while it runs, which qt6ct
tells it of; Wine tells a running program of none made in the registry.
The page's schemes are tests/web/test_schemes.py's."""

import collections
import dataclasses

import pytest

from text_contrast import READABLE, contrast

pytestmark = [pytest.mark.programs("qt", "win32"), pytest.mark.one_dpi]


@dataclasses.dataclass(frozen=True)
class Colours:
    face: tuple  # the form's and the status bar's background
    text: tuple
    link: tuple
    highlight: tuple


SCHEMES = [
    pytest.param(None, id="light_as_installed"),
    # qt6ct's "darker" palette, whose highlight reads at 1.46:1 on its face.
    pytest.param(Colours(face=(0x42, 0x42, 0x45), text=(0xff, 0xff, 0xff),
                         link=(0x09, 0x86, 0xd3), highlight=(0x12, 0x60, 0x8a)), id="dark"),
    # Windows' High Contrast White and High Contrast Black.
    pytest.param(Colours(face=(255, 255, 255), text=(0, 0, 0), link=(0, 0, 159),
                         highlight=(55, 0, 110)), id="high_contrast_black_on_white"),
    pytest.param(Colours(face=(0, 0, 0), text=(255, 255, 255), link=(255, 255, 0),
                         highlight=(26, 235, 255)), id="high_contrast_white_on_black"),
]


def link_and_bar(t):
    """(the link's text colour, the status bar's) as drawn, or None before
    the link is. The bar's is the commonest colour of its pixels beside the
    link's box; the link's, of those in its box, the one farthest from
    that: the underline is drawn in it whole, and the glyphs' edges blend
    it with the bar."""
    width, height, pixel = t.pixels()
    bar, link = (t.layout["controls"][c]["rect"] for c in ("RzStatusBar1", "RzURLLabel1"))
    if bar["left"] + bar["width"] > width or bar["top"] + bar["height"] > height:
        return None

    def inside(r, x, y):
        return r["left"] <= x < r["left"] + r["width"] and r["top"] <= y < r["top"] + r["height"]
    around = collections.Counter(
        pixel(x, y) for y in range(bar["top"], bar["top"] + bar["height"])
        for x in range(bar["left"], bar["left"] + bar["width"]) if not inside(link, x, y))
    face = around.most_common(1)[0][0]
    ink = max((pixel(x, y) for y in range(link["top"], link["top"] + link["height"])
               for x in range(link["left"], link["left"] + link["width"])),
              key=lambda c: sum((a - b) ** 2 for a, b in zip(c, face)))
    return (ink, face) if ink != face else None


@pytest.mark.parametrize("colours", SCHEMES)
def test_the_link_reads_on_the_status_bar(target, colours):
    if colours:
        target.use_colours(colours)
    t = target.start()
    ink, face = t.wait(lambda: link_and_bar(t), 30, "the link drawn on the status bar")
    if colours:
        assert face == colours.face, "the status bar is not in the scheme's face colour"
    ratio = contrast(ink, face)
    print(f"the link {ink} on the status bar {face}: {ratio:.2f}:1")
    assert ratio >= READABLE, f"the link {ink} on the status bar {face} reads at {ratio:.2f}:1"

    t.click_link()
    assert t.opened_address() == t.layout["website"], "the address the browser was given"
    t.settle()
    assert link_and_bar(t) == (ink, face), "the link changed colour once followed"
    assert t.close() == 0


@pytest.mark.programs("qt")
def test_the_link_follows_a_change_of_scheme_while_running(target):
    """From the dark scheme to high contrast white on black and back to dark,
    in one run, as a desktop's settings change them."""
    scheme = {row.id: row.values[0] for row in SCHEMES}
    dark, contrasting = scheme["dark"], scheme["high_contrast_white_on_black"]
    target.use_colours(dark)
    t = target.start()

    def drawn_on(face):
        found = link_and_bar(t)
        return found if found and found[1] == face else None
    drawn = {}
    for colours in (contrasting, dark):
        t.use_colours(colours)
        ink, face = t.wait(lambda: drawn_on(colours.face), 30,
                           f"the status bar in the new face colour {colours.face}")
        drawn[face] = ink
        assert contrast(ink, face) >= READABLE, \
            f"the link {ink} on the status bar {face} reads at {contrast(ink, face):.2f}:1"
    assert drawn[contrasting.face] == contrasting.link, "high contrast's own link colour"
