"""What only the Qt program can be asked, on either plugin: the roles its
accessible objects give a screen reader through AT-SPI."""

import pytest

pytestmark = pytest.mark.programs("qt", "qt-wayland")


def test_accessible_roles_are_text_and_link(window):
    assert window.accessible_roles() == {
        "Edit1": "text", "Memo1": "text", "RzURLLabel1": "link"}


def test_a_screen_reader_follows_the_link(window):
    window.do_accessible_action("RzURLLabel1")
    window.eventually(window.opened_address, window.layout["website"],
                      "the address the desktop's browser was given")
