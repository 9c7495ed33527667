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
     [("area", "ST3<b>0418AS"), ("memo", "硬盘厂家：希捷\n硬盘尺寸：3.5英寸，厚度为25mm的半高速硬盘\n硬盘大小：<bGB")]),
]


@pytest.fixture(scope="module")
def window(browser, server):
    webpage.open_page(browser, server.url)
    return browser


def click(driver, element_id):
    x, y = driver.execute_script(
        "const r = document.getElementById(arguments[0]).getBoundingClientRect();"
        "return [r.left + r.width / 2, r.top + r.height / 2];", element_id)
    for kind in ("mousePressed", "mouseReleased"):
        driver.execute_cdp_cmd("Input.dispatchMouseEvent", {
            "type": kind, "x": x, "y": y, "button": "left", "clickCount": 1})


def start(driver, where):
    if where == "edit":
        click(driver, "Edit1")
        webpage.press(driver, "End")
    elif where == "memo":
        click(driver, "Memo1")
    elif where == "tab":
        click(driver, "Memo1")
        webpage.press(driver, "Tab")


def send(driver, keys):
    for step in keys:
        if step[0] == "type":
            webpage.type_text(driver, step[1])
        elif step[0] == "key":
            for name in step[1].split():
                webpage.press(driver, name)
        elif step[0] == "ime":
            webpage.ime_commit(driver, step[1], step[2])
        elif step[0] == "virtual":
            webpage.virtual_key(driver, step[1])


def memo_units(driver):
    return driver.execute_script(
        "const v = document.getElementById('Memo1').value;"
        "return v === '' ? [] : v.split('\\n').map((l) => Array.from({ length: l.length }, (_, i) => l.charCodeAt(i)));")


@pytest.mark.parametrize("where, keys, checks", [c[1:] for c in CASES], ids=[c[0] for c in CASES])
def test_window_case(window, native_lines, where, keys, checks):
    start(window, where)
    send(window, keys)
    for check, argument in checks:
        if check == "area":
            assert memo_units(window) == native_lines([to_units(argument)])[0], \
                f"Memo1 should show the decoding of {argument!r}, holds {webpage.value(window, 'Memo1')!r}"
        elif check == "memo":
            assert webpage.value(window, "Memo1") == argument
        elif check == "field":
            assert webpage.value(window, "Edit1") == argument
        elif check == "focus":
            assert window.execute_script("return document.activeElement.id") == argument


# --- What the page is made of -----------------------------------------------

# Each control's place within Form1 and its font size, in CSS pixels at
# scale 1, as the form describes them.
PLACES = [
    ("RzLabel1", (8, 8, 84, 12), 12),
    ("Edit1", (8, 24, 485, 70), 48),
    ("Memo1", (0, 112, 501, 311), 20),
    ("RzStatusBar1", (0, 423, 501, 19), 12),
    ("RzURLLabel1", (416, 426, 72, 13), 11),
    ("Form1", (0, 0, 501, 442), 12),
]

PLACE = """
const form = document.getElementById('Form1').getBoundingClientRect();
const element = document.getElementById(arguments[0]);
const r = element.getBoundingClientRect();
return [[r.left - form.left, r.top - form.top, r.width, r.height],
        parseFloat(getComputedStyle(element).fontSize)];
"""


@pytest.mark.parametrize("element_id, place, font", PLACES, ids=[p[0] for p in PLACES])
def test_control_at_form_place_at_scale_1(page, element_id, place, font):
    assert page.execute_script(PLACE, element_id) == [list(place), font]


def test_title_ids_and_limits(page):
    assert page.title == "Tracklore"
    facts = page.execute_script("""
        const e = document.getElementById('Edit1'), m = document.getElementById('Memo1');
        const s = getComputedStyle(m);
        return [e.maxLength, m.readOnly, s.overflowX, s.overflowY, s.whiteSpace,
                document.getElementById('RzLabel1').textContent];""")
    assert facts == [32767, False, "hidden", "hidden", "pre-wrap", "输入硬盘型号："]


def test_link_attributes(page, website):
    attributes = page.execute_script("""
        const a = document.getElementById('RzURLLabel1');
        return [a.tagName, a.getAttribute('href'), a.target, a.rel, a.textContent];""")
    assert attributes == ["A", website, "_blank", "noopener noreferrer", "访问官方网站"]


def test_visited_link_keeps_its_colour(page):
    # The same link pointing at a visited page (this one) and at one never
    # visited must draw the same pixels.
    link = page.find_element("id", "RzURLLabel1")
    shots = []
    for href in ("location.href", "location.href + '?never-visited'"):
        page.execute_script(f"document.getElementById('RzURLLabel1').href = {href};")
        page.execute_script("return new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))")
        shots.append(link.screenshot_as_png)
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
    page.execute_cdp_cmd("Accessibility.enable", {})
    nodes = page.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]
    found = {}
    for node in nodes:
        props = {p["name"]: p["value"].get("value") for p in node.get("properties", [])}
        if "backendDOMNodeId" not in node:
            continue
        described = page.execute_cdp_cmd("DOM.describeNode", {"backendNodeId": node["backendDOMNodeId"]})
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
    webpage.type_text(page, "x")
    page.refresh()
    webpage.wait_ready(page)
    messages = [entry["message"] for entry in webpage.browser_log(page)]
    assert not [m for m in messages if "Content Security Policy" in m or "Refused to" in m], messages
    policy = page.execute_script(
        "return document.querySelector('meta[http-equiv=\"Content-Security-Policy\"]').content")
    directives = {d.strip().split()[0]: d.strip().split()[1:] for d in policy.split(";")}
    assert directives["script-src"] == ["'self'", "'wasm-unsafe-eval'"]
    assert directives["connect-src"] == ["'self'"]
    assert directives["object-src"] == ["'none'"]
    assert directives["base-uri"] == ["'none'"]
    assert "'unsafe-inline'" not in policy
    inline = page.execute_script(
        "return [document.querySelectorAll('script:not([src]), style, [style]').length,"
        " Array.from(document.querySelectorAll('*')).some((e) =>"
        "   Array.from(e.attributes).some((a) => a.name.startsWith('on')))]")
    assert inline == [0, False]


def test_no_request_leaves_the_origin(page, server):
    webpage.type_text(page, "ST3")
    page.refresh()
    webpage.wait_ready(page)
    urls = [u for u in webpage.requests(page) if re.match(r"^(https?|wss?|ftp):", u)]
    assert urls, "no request seen at all"
    assert [u for u in urls if not u.startswith(server.origin + "/")] == []


def test_manifest_names_the_app_in_chinese(page, server):
    manifest = json.loads(page.execute_async_script(
        "fetch('manifest.webmanifest').then((r) => r.text()).then(arguments[0])"))
    assert (manifest["name"], manifest["lang"]) == ("硬盘型号解读", "zh-CN")
    for icon in manifest["icons"]:
        status = page.execute_async_script(
            "fetch(arguments[0]).then((r) => arguments[1](r.status))", icon["src"])
        assert status == 200, icon["src"]
