"""What only the page has, beside the window's behaviour (the window suite's
cases, tests/window, in every engine): the document, its link, the screen
reader's roles, the policy and where its requests go."""

import json
import re

import pytest

import engines
import webpage
from harness import wait_until


def test_controls_at_the_forms_places_at_scale_1(page, layout):
    # In CSS pixels as they are, unrounded, and with each control's font
    # size; the window suite's test_controls_sit_where_the_layout_puts_them
    # compares the places in device pixels at every scale.
    got = page.run(webpage.PLACES, ["Form1", *layout["controls"]])
    expected = {c: [[v["rect"][k] for k in ("left", "top", "width", "height")], v["font"]]
                for c, v in layout["controls"].items()}
    window = layout["window"]
    expected["Form1"] = [[0, 0, window["width"], window["height"]], window["font"]]
    assert got == expected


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


# The role a screen reader announces for each control the layout names for
# it; the names and descriptions: test_screen_reader_names_and_descriptions_are_the_forms.
ROLES = {"Edit1": "textbox", "Memo1": "textbox", "RzURLLabel1": "link"}


def test_screen_reader_roles(page, layout):
    why = page.cannot.get(engines.ACCESSIBILITY_TREE)
    if why:
        pytest.skip(why + "; axe-core checks the roles in every engine")
    tree = page.accessibility_tree()
    named = [c for c, v in layout["controls"].items() if "accessible" in v]
    assert {c: tree[c][0] for c in named} == ROLES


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
    wait_until(reported, 20, "the refusal in the console")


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
