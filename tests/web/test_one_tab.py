"""One tab in front, as every start of the window suite's web target asks
for it (Engine.one_tab): the keyboard back in the engine's page after a
second browser of the same engine, started on the same screen as the
window suite's two dpis are, took it."""

import engines
from harness import wait_until

MODEL = "ST3500418AS"


def test_one_tab_takes_the_keyboard_back_from_a_second_browser(page, server, tmp_path):
    # WebKit's on the first one's X screen; the others draw on none.
    other = engines.start(page.name, str(tmp_path / "other"), display=page.display)
    try:
        other.open_page(server.url)
        page.one_tab()
        page.open_page(server.url)
        wait_until(lambda: page.run("return document.hasFocus()"), 20,
                   f"the keyboard's focus in {page.name}'s page")
        page.click("Edit1")
        page.type_text(MODEL)
        page.settle()
        assert page.value("Edit1") == MODEL
    finally:
        other.quit()
