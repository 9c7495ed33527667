"""Input a user can throw at the window by accident or on purpose: pastes
of the field's full 32,767 characters, control characters from Ctrl
combinations, characters outside the Basic Multilingual Plane (which the
decoders' slices can split), and Chinese text. After each, the program
still runs and the result area shows what the decoding core gives."""

import pytest

from test_window import MODEL, Case, run

LONG_SEAGATE = MODEL + "x" * (32767 - len(MODEL))  # the result lines stay short
LONG_DIGITS = "WD" + "7" * 32765  # one capacity line of 32,765 digits

CTRL_KEYS = [f"ctrl+{k}" for k in (
    "b d e f g h i j l m n o p q r s t w bracketleft backslash bracketright "
    "space 2 6 minus").split()]


def typed(id, text):
    """Typed key by key, then Enter, which decodes all of it."""
    return Case(id, ("click", "Edit1"), ("type", text), ("press", "Return"), ("field", text),
                ("area", text))


def pasted(id, text):
    """Pasted from the context menu, which decodes nothing, then Enter."""
    return Case(id, ("click", "Edit1"), ("paste", text), ("memo", ""), ("field", text),
                ("press", "Return"), ("area", text))


CASES = [
    pasted("paste_of_32767_characters_after_a_Seagate_model_then_Enter", LONG_SEAGATE),
    pasted("paste_of_32767_digits_after_WD_then_Enter", LONG_DIGITS),
    # Whatever they leave in the field, the area shows its decoding: the last
    # of them changes nothing, and decodes what stands.
    Case("Ctrl_combinations_that_give_control_characters",
         ("click", "Edit1"), ("type", MODEL), ("press", *CTRL_KEYS), ("area_is_field",)),
    Case("Ctrl_M_Ctrl_H_and_Ctrl_bracket_after_a_whole_model",
         ("click", "Edit1"), ("type", MODEL), ("press", "ctrl+m", "ctrl+h", "ctrl+bracketleft"),
         ("area_is_field",)),
    typed("a_character_outside_the_BMP_between_the_letters", "WD5000😀AAKS"),
    typed("a_character_outside_the_BMP_split_by_the_capacity_slice", "ST35😀418AS"),
    typed("Chinese_text_before_a_model", "希捷" + MODEL),
    typed("Chinese_text_after_a_model", MODEL + "硬盘"),
    typed("Chinese_text_inside_a_Western_Digital_model", "WD5000西部数据AAKS"),
]


@pytest.mark.one_dpi
@pytest.mark.parametrize("case", CASES, ids=[c.id for c in CASES])
def test_bad_input(window, case):
    run(window, case.steps)
