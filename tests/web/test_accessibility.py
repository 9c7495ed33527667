"""axe-core (from npm, for the tests only) on the page in every engine, at
a desktop's size and a phone's width, with a model decoded: nothing to
report, WCAG 2.2 AA and axe's best practices alike."""

import pytest

# id | CSS viewport width, height
SIZES = [
    ("desktop-1280x800", 1280, 800),
    ("narrow-360x740", 360, 740),
]

AXE = """
const done = arguments[arguments.length - 1];
axe.run(document, {
  runOnly: { type: 'tag',
             values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa', 'best-practice'] },
  resultTypes: ['violations'],
}).then((result) => done(result.violations.map((v) => ({
  id: v.id, impact: v.impact, help: v.help,
  nodes: v.nodes.map((n) => n.target.join(' ') + ': ' + n.failureSummary),
}))), (error) => done([{ id: 'axe failed', help: String(error), nodes: [] }]));
"""


def axe_finds_nothing(page, axe_source):
    """axe-core put into the page and run on it: no violation."""
    # Put in by the automation, past the page's policy; never part of the site.
    assert page.run(axe_source + "\nreturn typeof axe.run") == "function"
    violations = page.run_async(AXE)
    assert violations == [], "\n".join(
        f"{v['id']} ({v['impact']}): {v['help']}\n  " + "\n  ".join(v["nodes"]) for v in violations)


@pytest.mark.parametrize("width, height", [s[1:] for s in SIZES], ids=[s[0] for s in SIZES])
def test_axe_finds_no_violation(page, server, axe_source, width, height):
    page.viewport(width, height, page.scale)
    page.open_page(server.url)
    page.click("Edit1")
    page.type_text("ST3500418AS")
    page.press("Return")
    axe_finds_nothing(page, axe_source)
