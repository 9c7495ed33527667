"""What only the Windows program can be asked: the roles its accessible
objects give a Windows screen reader, and the height its result area's
text is drawn at under each dpi, which the places alone do not show."""

import pytest

from test_window import MODEL

pytestmark = pytest.mark.programs("win32")

# oleacc's ROLE_SYSTEM_TEXT and ROLE_SYSTEM_LINK.
TEXT, LINK = 42, 30


def test_accessible_roles_are_text_and_link(window):
    assert window.accessible_roles() == {"Edit1": TEXT, "Memo1": TEXT, "RzURLLabel1": LINK}


def test_result_area_text_is_drawn_at_the_layouts_font_height(window):
    window.click("Edit1")
    window.type_text(MODEL)
    window.press("Return")
    window.eventually(window.result_lines, window.expected(MODEL), "the decoded model")
    font = window.layout["controls"]["Memo1"]["font"]
    pitch = window.geometry()["memo1_line_pitch"]
    # A line is a little taller than the characters' height, never shorter,
    # and far from the next dpi's.
    assert font <= pitch <= font * 3 // 2, \
        f"Memo1's lines are {pitch} px apart for a font {font} px high"
