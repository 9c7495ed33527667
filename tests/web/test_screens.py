"""The page on a desktop screen, on a phone and at 200 % zoom. Leaves a
screenshot of each in the artifacts folder, with a model decoded."""

import pytest

import engines
import preferences

# id | CSS viewport width, height | device pixels per CSS pixel | mobile
SCREENS = [
    ("desktop-1280x800", 1280, 800, 1, False),
    ("phone-360x740-scale-3", 360, 740, 3, True),
    ("zoom-200-percent", 640, 400, 2, False),
]

# Facts of the layout, measured in CSS pixels.
LAYOUT = """
const rect = (id) => document.getElementById(id).getBoundingClientRect();
const sizes = Array.from(document.querySelectorAll('#Form1, #Form1 *'))
  .filter((e) => e.textContent.trim() !== '' || e.matches('input, textarea'))
  .map((e) => parseFloat(getComputedStyle(e).fontSize));
const link = rect('RzURLLabel1');
return {
  viewport: document.documentElement.clientWidth,
  scrollWidth: document.scrollingElement.scrollWidth,
  form: rect('Form1').width,
  edit: [rect('Edit1').left, rect('Edit1').right],
  memo: [rect('Memo1').left, rect('Memo1').right],
  smallestText: Math.min(...sizes),
  link: [link.width, link.height],
};
"""


@pytest.fixture(params=SCREENS, ids=[s[0] for s in SCREENS])
def screen(request, engine_name, server, tmp_path, monkeypatch):
    """The page on a screen, in an engine started for that screen: WebKit
    takes its scale from the display when it starts."""
    name, width, height, scale, mobile = request.param
    why = engines.missing(engine_name)
    if why:
        pytest.skip(why)
    with preferences.page_with(engine_name, str(tmp_path / "profile"), {}, monkeypatch,
                               server.url, width, height, scale, mobile) as engine:
        yield engine, name, width


def test_layout_and_screenshot(screen, artifacts):
    page, name, width = screen
    page.run("document.getElementById('Edit1').focus()")
    page.type_text("ST3500418AS")
    page.press("Return")
    shot = page.screenshot()
    (artifacts / f"{page.name}-{name}.png").write_bytes(shot)

    facts = page.run(LAYOUT)
    assert facts["scrollWidth"] <= facts["viewport"], "the page scrolls sideways"
    if width >= 501:
        # The form at its designed size.
        assert facts["form"] == 501
        assert facts["edit"][1] - facts["edit"][0] == 485
        assert facts["memo"][1] - facts["memo"][0] == 501
    else:
        # Reflowed to the screen: the field and the area across it, text
        # no smaller than 12 px, the link a 24 x 24 target at least.
        assert facts["form"] == width
        assert facts["memo"] == [0, width]
        assert facts["edit"] == [8, width - 8]
        assert facts["smallestText"] >= 12
        assert facts["link"][0] >= 24 and facts["link"][1] >= 24
