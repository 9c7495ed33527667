"""The page with the user's text larger than the browser's default: every
control's text inside its control's box, every box inside the form, no
control over another, and the text as large as the user asked. Each row
starts its engine with the preference set, as a user keeps it in the
profile, and leaves a screenshot in the artifacts folder."""

import pytest

import engines
import preferences

# id | the label's text at least this high (CSS px) | the smallest font the
# engine draws | preferences by engine (an engine with none cannot set it)
ROWS = [
    ("minimum-font-size-24", 24, 24, {
        "chromium": {"webkit.webprefs.minimum_font_size": 24},
        "firefox": {"font.minimum-size.zh-CN": 24, "font.minimum-size.x-western": 24},
        "webkit": {"minimum-font-size": 24},
    }),
    # 1.5 times the default of 16: the label's 12 px become 18.
    ("default-font-size-24", 18, 0, {
        "chromium": {"webkit.webprefs.default_font_size": 24},
        "firefox": {"font.size.variable.zh-CN": 24, "font.size.variable.x-western": 24},
        "webkit": {"default-font-size": 24},
    }),
    ("text-only-zoom-200-percent", 24, 0, {
        # The system's text scale, applied as text zoom.
        "firefox": {"ui.textScaleFactor": 200, "browser.display.os-zoom-behavior": 2},
        "webkit": {"zoom-text-only": True, "zoom-level": 2.0},
    }),
]

# For each control: its box (the link's less the padding that makes it a
# larger target), its text's box where it is text (the text's width, and a
# line of its font size around the text's middle, which is the line box of
# line-height 1), its font size, and for a field whether its text runs past
# its edges, where it is cut off.
FACTS = """
const box = (e) => {
  const r = e.getBoundingClientRect(), s = getComputedStyle(e);
  const [top, bottom] = e.tagName === 'A'
    ? [parseFloat(s.paddingTop), parseFloat(s.paddingBottom)] : [0, 0];
  return [r.left, r.top + top, r.right, r.bottom - bottom];
};
const out = { form: box(document.getElementById('Form1')), controls: {} };
for (const id of ['RzLabel1', 'Edit1', 'Memo1', 'RzStatusBar1', 'RzURLLabel1']) {
  const e = document.getElementById(id);
  const field = e.matches('input, textarea');
  const fact = { box: box(e), font: parseFloat(getComputedStyle(e).fontSize), text: null,
                 overflows: field && (e.scrollWidth > e.clientWidth || e.scrollHeight > e.clientHeight) };
  if (!field && e.textContent !== '') {
    const range = document.createRange();
    range.selectNodeContents(e);
    const r = range.getBoundingClientRect();
    fact.text = [r.left, r.top, r.right, r.bottom];
  }
  out.controls[id] = fact;
}
return out;
"""

# Rounding of glyphs' metrics.
SLACK = 1


def inside(inner, outer):
    return (inner[0] >= outer[0] - SLACK and inner[1] >= outer[1] - SLACK
            and inner[2] <= outer[2] + SLACK and inner[3] <= outer[3] + SLACK)


def overlap(a, b):
    return min(a[2], b[2]) - max(a[0], b[0]) > SLACK and min(a[3], b[3]) - max(a[1], b[1]) > SLACK


@pytest.fixture(params=ROWS, ids=[r[0] for r in ROWS])
def larger_text(request, engine_name, server, tmp_path, monkeypatch):
    name, label_height, smallest, by_engine = request.param
    why = engines.missing(engine_name)
    if why:
        pytest.skip(why)
    if engine_name not in by_engine:
        pytest.skip(f"{engine_name} has no such setting; the other rows hold its text sizes")
    with preferences.page_with(engine_name, str(tmp_path / "profile"), by_engine, monkeypatch,
                               server.url) as engine:
        yield engine, name, label_height, smallest


def test_text_inside_its_box_and_the_form(larger_text, artifacts):
    page, name, label_height, smallest = larger_text
    preferences.show_a_model(page, artifacts / f"{page.name}-{name}.png")
    facts = page.run(FACTS)
    controls = facts["controls"]

    label = controls["RzLabel1"]["text"]
    assert label[3] - label[1] >= label_height, \
        f"the label's text is {label[3] - label[1]:.1f} px high: the page kept to its own size"
    for control, fact in controls.items():
        assert inside(fact["box"], facts["form"]), f"{control}'s box {fact['box']} leaves the form"
        assert not fact["overflows"], f"{control}'s text is cut off at its edges"
        if fact["text"] is not None:
            text = fact["text"]
            middle = (text[1] + text[3]) / 2
            line = max(fact["font"], smallest) / 2
            shown = [text[0], middle - line, text[2], middle + line]
            assert inside(shown, fact["box"]), \
                f"{control}'s text {shown} lies outside its box {fact['box']}"
    stacked = ["RzLabel1", "Edit1", "Memo1", "RzStatusBar1"]
    for i, a in enumerate(stacked):
        for b in stacked[i + 1:]:
            assert not overlap(controls[a]["box"], controls[b]["box"]), f"{a} and {b} overlap"
