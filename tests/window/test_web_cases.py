"""Cases of the window's behaviour that only the page meets: an input
method's composition shown in the field before it commits, a virtual
keyboard's key, markup typed into the field, and Tab from Edit1 to the
link, the page's next stop. Steps as in test_window,
and:
    ("compose", SHOWN, COMMITTED)   an input method composes SHOWN, commits COMMITTED
    ("virtual", TEXT)               a virtual keyboard's key that types TEXT
"""

import pytest

from test_window import MODEL, Case, run

CASES = [
    # Decoded once, at the commit, on the field without the composition.
    Case("an_input_method_commit_decodes_the_field_without_its_composition",
         ("click", "Edit1"), ("type", "WD"), ("compose", "xibu", "西部"), ("area", "WD"),
         ("field", "WD西部"), ("press", "Return"), ("area", "WD西部")),
    Case("a_key_after_a_commit_decodes_the_committed_text",
         ("click", "Edit1"), ("type", MODEL), ("press", "Return"), ("compose", "shu", "数"),
         ("area", MODEL), ("type", "x"), ("area", MODEL + "数")),
    Case("a_virtual_keyboards_key_decodes_the_field_before_it",
         ("click", "Edit1"), ("type", "ST3"), ("virtual", "5"), ("area", "ST3"),
         ("field", "ST35"), ("virtual", "0"), ("area", "ST35"), ("press", "Return"),
         ("area", "ST350")),
    # The page's next stop after Edit1 is the link, not Memo1 as in the window.
    Case("Tab_from_Edit1_to_the_link_decodes_nothing",
         ("click", "Edit1"), ("type", MODEL), ("press", "Tab"), ("focus", "RzURLLabel1"),
         ("area", MODEL[:-1]), ("field", MODEL)),
    Case("markup_typed_into_the_field_stays_text",
         ("click", "Edit1"), ("type", "ST3<b>0418AS"), ("press", "Return"),
         ("area", "ST3<b>0418AS"), ("field", "ST3<b>0418AS")),
]


def run_page(t, steps):
    for step in steps:
        if step[0] == "compose":
            t.compose_and_commit(*step[1:])
        elif step[0] == "virtual":
            t.virtual_key(*step[1:])
        else:
            run(t, [step])


@pytest.mark.programs("web")
@pytest.mark.parametrize("case", CASES, ids=[c.id for c in CASES])
def test_page_case(window, case):
    run_page(window, case.steps)
    assert window.browser.run("return document.querySelectorAll('#Form1 b').length") == 0, \
        "markup in the field or the area became an element"
