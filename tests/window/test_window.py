"""The window's behaviour, one table for every program.

A row is a list of steps run on a program started afresh; checks are steps
too, so a row can check between its keys. Steps:
    ("click", CONTROL)     a click into a control, where the layout puts it
    ("type", TEXT)         TEXT typed key by key into what has the focus
    ("press", KEY...)      keys by name: "Return", "ctrl+a", "shift+Tab"
    ("commit", TEXT)       TEXT committed as an input method does
    ("compose", SHOWN, COMMITTED)
                           an input method shows SHOWN in the field, then commits
                           COMMITTED
    ("virtual", TEXT)      a virtual keyboard's key that types TEXT (keyCode 229)
    ("paste", TEXT)        TEXT pasted into Edit1 from its context menu
    ("link",)              a click on the status bar's link
Checks:
    ("area", TEXT)         the result area shows the decoding of TEXT
    ("memo", TEXT)         the result area holds TEXT as it stands
    ("field", TEXT)        Edit1 holds TEXT
    ("focus", CONTROL)     the keyboard focus is in CONTROL
    ("area_is_field",)     the result area shows the decoding of what Edit1 holds
    ("opened",)            the link's address reached the desktop's browser
What the result area must show always comes from the decoding core.

A case needs each of its verbs, and what its `needs` names; what a program
lacks (its class's `lacks`) skips the case there, with the reason.
"""

import pytest


class Case:
    def __init__(self, id, *steps, needs=()):
        self.id = id
        self.steps = steps
        self.needs = {verb for verb, *_ in steps} | set(needs)


def run(t, steps):
    for verb, *args in steps:
        if verb == "click":
            t.click(*args)
        elif verb == "type":
            t.type_text(*args)
        elif verb == "press":
            t.press(*args)
        elif verb == "commit":
            t.commit_text(*args)
        elif verb == "compose":
            t.compose_and_commit(*args)
        elif verb == "virtual":
            t.virtual_key(*args)
        elif verb == "paste":
            t.paste(*args)
        elif verb == "link":
            t.click_link()
        elif verb == "area":
            t.eventually(t.result_lines, t.expected(args[0]),
                         f"the result area shows the decoding of {args[0]!r}")
        elif verb == "memo":
            t.eventually(t.result_text, args[0], "the result area's text")
        elif verb == "field":
            t.eventually(t.field_text, args[0], "Edit1's text")
        elif verb == "focus":
            t.eventually(t.focused, args[0], "the control with the focus")
        elif verb == "area_is_field":
            field = t.field_text()
            t.eventually(t.result_lines, t.expected(field),
                         f"the result area shows the decoding of the field, {field!r}")
        elif verb == "opened":
            assert t.opened_address() == t.layout["website"], \
                "the address the desktop's browser was given"
        else:
            raise ValueError(f"unknown step {verb!r}")
        assert t.alive(), f"the program ended at step {(verb, *args)!r}:\n{t.log()}"


MODEL = "ST3500418AS"

CASES = [
    Case("focus_starts_in_Memo1_where_typing_lands",
         ("focus", "Memo1"), ("type", "x"), ("memo", "x"), ("field", "")),
    Case("Tab_from_Memo1_enters_Edit1_and_types_no_tab",
         ("type", "x"), ("press", "Tab"), ("focus", "Edit1"), ("memo", "x")),
    Case("the_first_key_in_Edit1_empties_Memo1_typed_text",
         ("type", "x"), ("press", "Tab"), ("type", "S"), ("area", ""), ("memo", ""),
         ("field", "S")),
    Case("a_key_shows_the_decoding_of_the_field_before_it",
         ("click", "Edit1"), ("type", "ST3"), ("area", "ST"), ("field", "ST3")),
    Case("typing_a_whole_model_shows_all_but_its_last_key",
         ("click", "Edit1"), ("type", MODEL), ("area", MODEL[:-1]), ("field", MODEL)),
    Case("Enter_decodes_the_whole_field",
         ("click", "Edit1"), ("type", MODEL), ("press", "Return"), ("area", MODEL),
         ("field", MODEL)),
    Case("Enter_in_an_empty_field_empties_the_area",
         ("type", "x"), ("click", "Edit1"), ("press", "Return"), ("memo", ""), ("field", "")),
    Case("Backspace_decodes_the_text_before_the_deletion",
         ("click", "Edit1"), ("type", MODEL), ("press", "BackSpace", "BackSpace"),
         ("area", MODEL[:-1]), ("field", MODEL[:-2])),
    Case("Home_and_Delete_change_the_field_but_not_the_area",
         ("click", "Edit1"), ("type", MODEL), ("press", "Return"), ("press", "Home", "Delete"),
         ("area", MODEL), ("field", MODEL[1:])),
    Case("the_arrows_and_End_move_the_caret_and_decode_nothing",
         ("click", "Edit1"), ("type", MODEL), ("press", "Return"),
         ("press", "Home", "Right", "Delete", "Left", "End"), ("area", MODEL),
         ("field", "S" + MODEL[2:]), ("type", "x"), ("area", "S" + MODEL[2:]),
         ("field", "S" + MODEL[2:] + "x")),
    Case("Escape_decodes_the_field_and_leaves_it_as_it_is",
         ("click", "Edit1"), ("type", MODEL), ("press", "Escape"), ("area", MODEL),
         ("field", MODEL)),
    Case("Ctrl_A_selects_all_Ctrl_B_and_Ctrl_E_decode_and_type_nothing",
         ("click", "Edit1"), ("type", MODEL), ("press", "ctrl+a"), ("type", "WD5000AAKS"),
         ("press", "ctrl+b", "ctrl+e"), ("area", "WD5000AAKS"), ("field", "WD5000AAKS")),
    Case("Shift_Control_and_Alt_alone_decode_nothing",
         ("click", "Edit1"), ("type", MODEL), ("press", "Shift_L", "Control_L", "Alt_L"),
         ("area", MODEL[:-1]), ("field", MODEL)),
    Case("Tab_out_of_Edit1_and_back_decodes_nothing",
         ("click", "Edit1"), ("type", MODEL), ("press", "Tab"), ("focus", "Memo1"),
         ("press", "Tab"), ("focus", "Edit1"), ("area", MODEL[:-1]), ("field", MODEL)),
    Case("Shift_Tab_out_of_Edit1_and_Tab_back_decodes_nothing",
         ("click", "Edit1"), ("type", MODEL), ("press", "shift+Tab"), ("focus", "Memo1"),
         ("area", MODEL[:-1]), ("press", "Tab"), ("focus", "Edit1"), ("area", MODEL[:-1]),
         ("field", MODEL)),
    # The page's next stop after Edit1 is the link, not Memo1 as in the window.
    Case("Tab_from_Edit1_to_the_link_decodes_nothing",
         ("click", "Edit1"), ("type", MODEL), ("press", "Tab"), ("focus", "RzURLLabel1"),
         ("area", MODEL[:-1]), ("field", MODEL), needs=["link_tab_stop"]),
    Case("entering_Edit1_by_keyboard_selects_its_text_which_typing_replaces",
         ("click", "Edit1"), ("type", MODEL), ("click", "Memo1"), ("press", "Tab"),
         ("focus", "Edit1"), ("type", "wd"), ("press", "Return"), ("area", "wd"),
         ("field", "wd")),
    Case("Enter_in_Memo1_breaks_the_line",
         ("type", "a"), ("press", "Return"), ("type", "b"), ("memo", "a\nb"), ("focus", "Memo1")),
    Case("Escape_in_Memo1_changes_nothing_and_keeps_the_window_open",
         ("type", "a"), ("press", "Escape"), ("type", "b"), ("memo", "ab"), ("focus", "Memo1")),
    Case("Shift_Tab_back_into_Memo1_keeps_its_caret_and_selects_nothing",
         ("type", "x"), ("press", "Tab", "shift+Tab"), ("focus", "Memo1"), ("type", "y"),
         ("memo", "xy")),
    Case("text_typed_into_Memo1_goes_at_the_next_key_in_Edit1",
         ("click", "Edit1"), ("type", MODEL), ("press", "Return"), ("click", "Memo1"),
         ("press", "ctrl+a"), ("type", "typed"), ("memo", "typed"), ("click", "Edit1"),
         ("press", "Return"), ("area", MODEL)),
    Case("an_input_method_commit_decodes_the_field_before_it",
         ("click", "Edit1"), ("type", MODEL[:-1]), ("commit", "é"), ("area", MODEL[:-1]),
         ("field", MODEL[:-1] + "é"), ("press", "Return"), ("area", MODEL[:-1] + "é")),
    # Decoded once, at the commit, on the field without the composition.
    Case("an_input_method_commit_decodes_the_field_without_its_composition",
         ("click", "Edit1"), ("type", "WD"), ("compose", "xibu", "西部"), ("area", "WD"),
         ("field", "WD西部"), ("press", "Return"), ("area", "WD西部")),
    Case("a_key_after_a_commit_decodes_the_committed_text",
         ("click", "Edit1"), ("type", MODEL), ("press", "Return"), ("commit", "é"),
         ("area", MODEL), ("type", "x"), ("area", MODEL + "é")),
    Case("a_virtual_keyboards_key_decodes_the_field_before_it",
         ("click", "Edit1"), ("type", "ST3"), ("virtual", "5"), ("area", "ST3"),
         ("field", "ST35"), ("virtual", "0"), ("area", "ST35"), ("press", "Return"),
         ("area", "ST350")),
    Case("markup_typed_into_the_field_stays_text",
         ("click", "Edit1"), ("type", "ST3<b>0418AS"), ("press", "Return"),
         ("area", "ST3<b>0418AS"), ("field", "ST3<b>0418AS")),
    Case("a_paste_from_the_context_menu_decodes_nothing",
         ("click", "Edit1"), ("type", MODEL), ("press", "Return", "ctrl+a"),
         ("paste", "WD5000AAKS"), ("field", "WD5000AAKS"), ("area", MODEL),
         ("press", "Return"), ("area", "WD5000AAKS")),
    Case("the_link_opens_the_website_in_the_desktops_browser",
         ("link",), ("opened",)),
]


@pytest.mark.parametrize("case", CASES, ids=[c.id for c in CASES])
def test_case(window, case):
    run(window, case.steps)


def test_fixed_size_and_no_maximise_under_openbox(window):
    layout = window.layout["window"]
    size = (layout["width"], layout["height"])
    g = window.geometry()
    assert (g["width"], g["height"]) == size, "the client area's size"
    assert g["min_size"] == size and g["max_size"] == size, \
        "the size hints tell the window manager the size is fixed"
    assert not g["motif_maximize_function"] and not g["motif_maximize_button"], \
        "the Motif hints offer no maximising"
    # What openbox made of the hints.
    for action in ("_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                   "_NET_WM_ACTION_MAXIMIZE_VERT"):
        assert action not in g["allowed_actions"], f"openbox allows {action}"


def test_controls_sit_where_the_layout_puts_them(window):
    g = window.geometry()
    for control, rect in g["controls"].items():
        assert rect == window.place(control), f"{control}'s place in the client area"


def test_window_carries_the_programs_own_icon(window):
    g = window.geometry()
    assert g["icon"] is not None and g["icon"] != g["default_icon"], \
        "the window's icon is the program's, not none or the default"


def test_Alt_F4_ends_the_program_with_exit_code_0(window):
    assert window.close() == 0


def test_screen_reader_names_and_descriptions_are_the_forms(window):
    expected = {name: (c["accessible"]["name"], c["accessible"]["description"])
                for name, c in window.layout["controls"].items() if "accessible" in c}
    assert window.accessible() == expected
