"""The page as the window: keys as a user's, read back from the page."""

import json
import re

import pytest

import webpage
from test_core import to_units

# Each row: id | where the keys start | the keys | what must hold, in order.
# Where: "edit" clicks into Edit1 and puts the caret at its end, "memo" clicks
# into Memo1, "tab" clicks into Memo1 and enters Edit1 by Tab, "-" goes on
# where the last row left the focus.
# Keys: ("type", text), ("key", "name ..."), ("ime", composition, commit),
# ("virtual", text).
# Checks: ("area", text) Memo1 shows the decoding of text; ("memo", text)
# Memo1 holds text; ("field", text) Edit1 holds text; ("focus", id).
CASES = [
    ("web-focus-starts-in-memo1", "-", [("type", "x")], [("memo", "x"), ("focus", "Memo1")]),
    ("web-tab-from-memo1-enters-edit1", "memo", [("key", "Tab")], [("memo", "x"), ("focus", "Edit1")]),
    ("web-first-key-empties-memo1", "tab", [("type", "S")], [("area", ""), ("field", "S")]),
    ("web-key-decodes-text-before-it", "edit", [("type", "T")], [("area", "S")]),
    ("web-seagate-prefix", "edit", [("type", "3")], [("area", "ST")]),
    ("web-whole-model-but-last-key", "edit", [("type", "500418AS")], [("area", "ST3500418A")]),
    ("web-enter-decodes-whole-field", "edit", [("key", "Return")], [("area", "ST3500418AS")]),
    ("web-backspace-decodes-before-deletion", "edit", [("key", "BackSpace BackSpace")],
     [("area", "ST3500418A"), ("field", "ST3500418")]),
    ("web-home-delete-arrows-decode-nothing", "edit", [("key", "Home Delete Right Left End")],
     [("area", "ST3500418A"), ("field", "T3500418")]),
    ("web-escape-decodes-and-keeps-field", "edit", [("key", "Escape")],
     [("area", "T3500418"), ("field", "T3500418")]),
    ("web-ctrl-letters-decode-type-nothing", "edit",
     [("key", "ctrl+a"), ("type", "WD5000AAKS"), ("key", "ctrl+b ctrl+e")],
     [("area", "WD5000AAKS"), ("field", "WD5000AAKS")]),
    ("web-modifiers-alone-decode-nothing", "edit", [("key", "Shift_L Control_L Alt_L")],
     [("area", "WD5000AAKS")]),
    ("web-tab-out-and-back-decodes-nothing", "edit",
     [("key", "ctrl+a"), ("type", "ST3500418AS"), ("key", "shift+Tab Tab")],
     [("area", "ST3500418A"), ("focus", "Edit1")]),
    ("web-entering-by-keyboard-selects-text", "tab", [("type", "wd"), ("key", "Return")],
     [("area", "wd"), ("field", "wd")]),
    ("web-ime-commit-decodes-once-without-composition", "edit", [("ime", "ni", "你")],
     [("area", "wd"), ("field", "wd你")]),
    ("web-ime-commit-after-typing", "edit", [("type", "X"), ("ime", "hao", "好")],
     [("area", "wd你X"), ("field", "wd你X好")]),
    ("web-virtual-keyboard-key-decodes-before-it", "edit",
     [("key", "ctrl+a"), ("type", "ST3"), ("virtual", "5")], [("area", "ST3"), ("field", "ST35")]),
    ("web-virtual-keyboard-then-enter", "edit", [("key", "Return")], [("area", "ST35")]),
    ("web-typed-markup-stays-text", "edit",
     [("key", "ctrl+a"), ("type", "ST3<b>0418AS"), ("key", "Return")],
     [("area", "ST3<b>0418AS"), ("no-markup",)]),
]


# What an engine's automation cannot send: the row's id -> why.
CANNOT_SEND = {
    "firefox": {
        "web-ime-commit-decodes-once-without-composition": "Firefox's WebDriver BiDi has no input method",
        "web-ime-commit-after-typing": "Firefox's WebDriver BiDi has no input method",
        "web-virtual-keyboard-key-decodes-before-it": "Firefox's WebDriver BiDi sends no keyCode 229",
    },
    "webkit": {
        "web-ime-commit-decodes-once-without-composition":
            "GTK's input method composes a code point, not a spelling",
        "web-virtual-keyboard-key-decodes-before-it": "WebKitWebDriver sends no keyCode 229",
    },
}


def start(engine, where):
    if where == "edit":
        engine.click("Edit1")
        engine.press("End")
    elif where == "memo":
        engine.click("Memo1")
    elif where == "tab":
        engine.click("Memo1")
        engine.press("Tab")


def send(engine, keys):
    for step in keys:
        if step[0] == "type":
            engine.type_text(step[1])
        elif step[0] == "key":
            engine.press(*step[1].split())
        elif step[0] == "ime":
            engine.ime_commit(step[1], step[2])
        elif step[0] == "virtual":
            engine.virtual_key(step[1])


def memo_units(engine):
    return engine.run(
        "const v = document.getElementById('Memo1').value;"
        "return v === '' ? [] : v.split('\\n').map((l) => Array.from({ length: l.length }, (_, i) => l.charCodeAt(i)));")


# The rows go on from one another: they run in order in one page load, and
# a row an engine's automation cannot send is replaced by what it leaves.
def test_window_rows_in_order(page, native_lines):
    skipped = []
    for name, where, keys, checks in CASES:
        why = CANNOT_SEND.get(page.name, {}).get(name)
        if why:
            page.run("document.getElementById('Edit1').value = arguments[0]", _field_after(name))
            skipped.append(f"{name}: {why}")
            continue
        start(page, where)
        send(page, keys)
        for check, *argument in checks:
            where = f"row {name}, check {check}"
            if check == "area":
                assert memo_units(page) == native_lines([to_units(argument[0])])[0], \
                    f"{where}: Memo1 should show the decoding of {argument[0]!r}, " \
                    f"holds {page.value('Memo1')!r}"
            elif check == "memo":
                assert page.value("Memo1") == argument[0], where
            elif check == "field":
                assert page.value("Edit1") == argument[0], where
            elif check == "focus":
                assert page.run("return document.activeElement.id") == argument[0], where
            elif check == "no-markup":
                assert page.run("return document.querySelectorAll('#Form1 b').length") == 0, \
                    f"{where}: markup in the field or the area became an element"
    for line in skipped:
        print("not sent:", line)


def _field_after(name):
    """What Edit1 holds after a row, from its last field check."""
    for row in CASES[: [c[0] for c in CASES].index(name) + 1][::-1]:
        for check in row[3][::-1]:
            if check[0] == "field":
                return check[1]
    return ""


# --- What the page is made of -----------------------------------------------

# Each control's place within Form1 and its font size in CSS pixels: the
# box it draws in, less the padding that makes a link a larger target.
PLACE = """
const form = document.getElementById('Form1').getBoundingClientRect();
const element = document.getElementById(arguments[0]);
const r = element.getBoundingClientRect();
const s = getComputedStyle(element);
const [top, bottom] = element.tagName === 'A'
  ? [parseFloat(s.paddingTop), parseFloat(s.paddingBottom)] : [0, 0];
return [[r.left - form.left, r.top - form.top + top, r.width, r.height - top - bottom],
        parseFloat(s.fontSize)];
"""


def test_controls_at_the_forms_places_at_scale_1(page, layout):
    got = {c: page.run(PLACE, c) for c in layout["controls"]}
    expected = {c: [[v["rect"][k] for k in ("left", "top", "width", "height")], v["font"]]
                for c, v in layout["controls"].items()}
    assert got == expected
    window = layout["window"]
    assert page.run(PLACE, "Form1") == [[0, 0, window["width"], window["height"]], window["font"]]


def test_tab_order_is_the_documents_with_no_positive_tabindex(page):
    order = page.run("""
        const positive = Array.from(document.querySelectorAll('[tabindex]'))
          .filter((e) => e.tabIndex > 0).map((e) => e.id);
        const stops = Array.from(document.querySelectorAll('a[href], input, textarea'))
          .map((e) => e.id);
        return [positive, stops];""")
    assert order == [[], ["Memo1", "Edit1", "RzURLLabel1"]]


def test_link_is_a_24_pixel_target_clear_of_memo1(page):
    link, memo = page.run("""
        const r = (id) => document.getElementById(id).getBoundingClientRect();
        const l = r('RzURLLabel1'), m = r('Memo1');
        return [[l.top, l.width, l.height], m.bottom];""")
    assert link[1] >= 24 and link[2] >= 24, "the link's target is smaller than 24 x 24"
    assert link[0] >= memo, "the link's target covers Memo1"


def test_title_ids_and_limits(page):
    assert page.title == "Tracklore"
    facts = page.run("""
        const e = document.getElementById('Edit1'), m = document.getElementById('Memo1');
        const s = getComputedStyle(m);
        return [e.maxLength, m.readOnly, s.overflowX, s.overflowY, s.whiteSpace,
                document.getElementById('RzLabel1').textContent];""")
    assert facts == [32767, False, "hidden", "hidden", "pre-wrap", "输入硬盘型号："]


def test_link_attributes(page, website):
    attributes = page.run("""
        const a = document.getElementById('RzURLLabel1');
        return [a.tagName, a.getAttribute('href'), a.target, a.rel, a.textContent];""")
    assert attributes == ["A", website, "_blank", "noopener noreferrer", "访问官方网站"]


def test_visited_link_keeps_its_colour(page):
    # The same link pointing at a visited page (this one) and at one never
    # visited must draw the same pixels.
    page.run("document.activeElement.blur()")  # no caret to blink
    shots = []
    for href in ("location.href", "location.href + '?never-visited'"):
        page.run(f"document.getElementById('RzURLLabel1').href = {href};")
        page.run_async("requestAnimationFrame(() => requestAnimationFrame(arguments[0]))")
        shots.append(page.screenshot())
    assert shots[0] == shots[1]


# Every control a user works with, as a screen reader finds it: role, name,
# description.
ACCESSIBLE = [
    ("Edit1", "textbox", "硬盘型号", "在此输入硬盘型号，下方随即列出型号各部分的含义"),
    ("Memo1", "textbox", "解读结果", "所输入硬盘型号各部分的含义，每行一项"),
    ("RzURLLabel1", "link", "访问官方网站", "在默认浏览器中打开官方网站"),
]


@pytest.fixture
def ax_tree(page):
    if page.name != "chromium":
        pytest.skip(f"{page.name}'s automation hands out no accessibility tree; axe-core "
                    "checks the names in every engine")
    page.cdp("Accessibility.enable", {})
    nodes = page.cdp("Accessibility.getFullAXTree", {})["nodes"]
    found = {}
    for node in nodes:
        props = {p["name"]: p["value"].get("value") for p in node.get("properties", [])}
        if "backendDOMNodeId" not in node:
            continue
        described = page.cdp("DOM.describeNode", {"backendNodeId": node["backendDOMNodeId"]})
        attrs = described["node"].get("attributes", [])
        element_id = dict(zip(attrs[::2], attrs[1::2])).get("id")
        if element_id:
            found[element_id] = (node.get("role", {}).get("value"), node.get("name", {}).get("value"),
                                 node.get("description", {}).get("value"), props)
    return found


@pytest.mark.parametrize("element_id, role, name, description", ACCESSIBLE,
                         ids=[a[0] for a in ACCESSIBLE])
def test_accessibility_tree_names(ax_tree, element_id, role, name, description):
    assert ax_tree[element_id][:3] == (role, name, description)


def test_no_csp_violation_and_policy_in_force(page):
    # A violation would reach the console, which every test checks.
    page.click("Edit1")
    page.type_text("x")
    page.refresh()
    page.wait_ready()
    policy = page.run(
        "return document.querySelector('meta[http-equiv=\"Content-Security-Policy\"]').content")
    directives = {d.strip().split()[0]: d.strip().split()[1:] for d in policy.split(";")}
    assert directives["default-src"] == ["'self'"]
    assert directives["script-src"] == ["'self'", "'wasm-unsafe-eval'"]
    assert directives["connect-src"] == ["'self'"]
    # Every kind of fetch the page has none of, refused whatever its origin.
    for kind in ("font-src", "media-src", "frame-src", "child-src", "object-src"):
        assert directives[kind] == ["'none'"], kind
    assert directives["base-uri"] == ["'none'"]
    assert "'unsafe-inline'" not in policy
    inline = page.run(
        "return [document.querySelectorAll('script:not([src]), style, [style]').length,"
        " Array.from(document.querySelectorAll('*')).some((e) =>"
        "   Array.from(e.attributes).some((a) => a.name.startsWith('on')))]")
    assert inline == [0, False]


def test_policy_refuses_a_frame_from_the_pages_own_origin(page):
    refused = page.run_async("""
        const done = arguments[0];
        addEventListener('securitypolicyviolation', (e) => done(e.violatedDirective), { once: true });
        const frame = document.createElement('iframe');
        frame.src = 'index.html';
        document.body.append(frame);""")
    assert refused == "frame-src"
    # The refusal just provoked: the engine's own report, and the one the
    # preload script writes where the engine shows a preload script's
    # console (not WebKit's).
    wanted = 2 if page.console_shows_preload else 1
    seen = []

    def reported():
        seen.extend(e for e in page.console() if "frame-src" in e)
        return len(seen) >= wanted
    webpage.wait_for(reported, "the refusal in the console")


def test_no_request_leaves_the_origin(page, server):
    page.click("Edit1")
    page.type_text("ST3")
    page.refresh()
    page.wait_ready()
    urls = [u for u in page.requests() if re.match(r"^(https?|wss?|ftp):", u)]
    assert urls, "no request seen at all"
    assert [u for u in urls if not u.startswith(server.origin + "/")] == []


def test_manifest_names_the_app_in_chinese(page, server):
    manifest = json.loads(page.run_async(
        "fetch('manifest.webmanifest').then((r) => r.text()).then(arguments[0])"))
    assert (manifest["name"], manifest["lang"]) == ("硬盘型号解读", "zh-CN")
    for icon in manifest["icons"]:
        status = page.run_async(
            "fetch(arguments[0]).then((r) => arguments[1](r.status))", icon["src"])
        assert status == 200, icon["src"]
