"""The page in the system's light and dark schemes and in forced colours
(high contrast), in every engine that can show each: axe-core finds
nothing, every control's text and the link keep 4.5:1 against what is
behind them, and a dark scheme makes the page dark with light text. Each
row starts its engine with the scheme set and leaves a screenshot in the
artifacts folder."""

import pytest

import engines
import preferences
from text_contrast import READABLE, contrast, luminance
from test_accessibility import axe_finds_nothing

# id | dark | how each engine is told (preferences.py), and an engine with no
# entry cannot show it
ROWS = [
    ("light", False, {
        "chromium-media": [{"name": "prefers-color-scheme", "value": "light"}],
        "firefox": {"ui.systemUsesDarkTheme": 0, "layout.css.prefers-color-scheme.content-override": 1},
        "webkit-env": {"GTK_THEME": "Adwaita"},
    }),
    ("dark", True, {
        "chromium-media": [{"name": "prefers-color-scheme", "value": "dark"}],
        "firefox": {"ui.systemUsesDarkTheme": 1, "layout.css.prefers-color-scheme.content-override": 0},
        "webkit-env": {"GTK_THEME": "Adwaita:dark"},
    }),
    # WebKitGTK never matches forced-colors.
    ("forced-colours", False, {
        "chromium-media": [{"name": "forced-colors", "value": "active"},
                     {"name": "prefers-contrast", "value": "more"},
                     {"name": "prefers-color-scheme", "value": "light"}],
        "firefox": {"browser.display.document_color_use": 2,
                    "browser.display.foreground_color": "#000000",
                    "browser.display.background_color": "#ffffff"},
    }),
    ("forced-colours-dark", True, {
        "chromium-media": [{"name": "forced-colors", "value": "active"},
                     {"name": "prefers-contrast", "value": "more"},
                     {"name": "prefers-color-scheme", "value": "dark"}],
        # Windows' High Contrast Black: the user's palette names the links' colour too.
        "firefox": {"browser.display.document_color_use": 2,
                    "browser.display.foreground_color": "#ffffff",
                    "browser.display.background_color": "#000000",
                    "browser.anchor_color": "#ffff00", "browser.visited_color": "#ffff00",
                    "ui.systemUsesDarkTheme": 1},
    }),
]

# Each control's text colour and the colour behind it: its own background,
# or the nearest ancestor's that is not transparent, over the canvas.
COLOURS = """
const rgba = (text) => (text.match(/[\\d.]+/g) || []).map(Number);
const behind = (e) => {
  for (let at = e; at; at = at.parentElement) {
    const c = rgba(getComputedStyle(at).backgroundColor);
    if (c.length === 3 || (c.length === 4 && c[3] > 0)) return c.slice(0, 3);
  }
  return rgba(getComputedStyle(document.documentElement).backgroundColor).slice(0, 3);
};
const out = {};
for (const id of ['RzLabel1', 'Edit1', 'Memo1', 'RzURLLabel1', 'Form1']) {
  const e = document.getElementById(id);
  out[id] = [rgba(getComputedStyle(e).color).slice(0, 3), behind(e)];
}
return out;
"""


@pytest.fixture(params=ROWS, ids=[r[0] for r in ROWS])
def scheme(request, engine_name, server, tmp_path, monkeypatch):
    name, dark, by_engine = request.param
    why = engines.missing(engine_name)
    if why:
        pytest.skip(why)
    if not {engine_name, f"{engine_name}-env", f"{engine_name}-media"} & set(by_engine):
        pytest.skip(f"{engine_name} cannot show {name}")
    with preferences.page_with(engine_name, str(tmp_path / "profile"), by_engine, monkeypatch,
                               server.url) as engine:
        yield engine, name, dark


def test_scheme_is_legible_and_axe_finds_nothing(scheme, axe_source, artifacts):
    page, name, dark = scheme
    preferences.show_a_model(page, artifacts / f"{page.name}-scheme-{name}.png")

    colours = page.run(COLOURS)
    text, background = colours["Form1"]
    if dark:
        assert luminance(background) < 0.2, f"the form's background {background} is not dark"
        assert luminance(text) > 0.5, f"the form's text {text} is not light"
    for control, (foreground, behind) in colours.items():
        assert contrast(foreground, behind) >= READABLE, \
            f"{control}'s text {foreground} on {behind}: {contrast(foreground, behind):.2f}:1"

    axe_finds_nothing(page, axe_source)
