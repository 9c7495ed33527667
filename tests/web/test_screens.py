"""The page on a desktop screen, on a phone and at 200 % zoom. Leaves a
screenshot of each in the artifacts folder, with a model decoded."""

import base64

import pytest

import webpage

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
def screen(request, page):
    name, width, height, scale, mobile = request.param
    page.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
        "width": width, "height": height, "deviceScaleFactor": scale, "mobile": mobile})
    page.refresh()
    webpage.wait_ready(page)
    yield name, width
    page.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})


def test_layout_and_screenshot(screen, page, artifacts):
    name, width = screen
    page.execute_script("document.getElementById('Edit1').focus()")
    webpage.type_text(page, "ST3500418AS")
    webpage.press(page, "Return")
    shot = page.execute_cdp_cmd("Page.captureScreenshot", {"format": "png"})["data"]
    (artifacts / f"{name}.png").write_bytes(base64.b64decode(shot))

    facts = page.execute_script(LAYOUT)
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
