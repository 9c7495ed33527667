"""A long stream of real keys (models of both makers and non-models,
Enter, Backspace, Ctrl+A to start over), after which the window still
answers and its resident memory has grown by less than 1 MB since the
warm-up. The key count is the program's own (`soak_keys` in its class), or
--soak-keys.

Every few rounds the soak waits until the window has handled every key sent,
as a typist's pauses let it: sent without a pause, thousands of keys queue
up in the program faster than it handles them, and the heap keeps the room
that queue took, which would be measured instead of what typing leaves."""

import pytest

MODELS = ["ST3500418AS", "wd10eads", "ST31000528AS", "WD5000BEVT", "ST318436LW", "st3",
          "WD5000AAKS-00YGA0", "ST380011A", "Seagate", "WDAAKS", "ST2000DM001", "ST34000000AS",
          "WD5000AAKS", "12345"]
LIMIT_KB = 1024
# Rounds between two waits for the window: about 70 keys.
ROUNDS_UNTIL_PAUSE = 5


@pytest.mark.soak
@pytest.mark.one_dpi
def test_soak_leaves_memory_flat_and_the_window_answering(window, request):
    total = request.config.getoption("--soak-keys") or window.soak_keys
    window.click("Edit1")
    keys = rounds = 0
    warm_kb = None
    field = ""
    while keys < total:
        # Select all, so that the model replaces what is there; Enter; a few
        # Backspaces; Enter. The field then holds the model less `cut`.
        model, cut = MODELS[rounds % len(MODELS)], rounds % 4
        window.press("ctrl+a")
        window.type_text(model)
        window.press("Return", *["BackSpace"] * cut, "Return")
        keys += 1 + len(model) + 2 + cut
        field = model[:len(model) - cut]
        rounds += 1
        if rounds % ROUNDS_UNTIL_PAUSE == 0:
            window.settle()
        if warm_kb is None and keys >= total // 10:
            window.settle()
            warm_kb = window.memory_kb()
            print(f"after {keys} keys (warm-up): RSS {warm_kb} kB")
    window.settle()
    end_kb = window.memory_kb()
    print(f"after {keys} keys in {rounds} rounds: RSS {end_kb} kB, "
          f"growth after the warm-up {end_kb - warm_kb} kB (limit {LIMIT_KB} kB)")

    window.eventually(window.field_text, field, "Edit1's text after the soak")
    window.eventually(window.result_lines, window.expected(field),
                      f"the result area shows the decoding of {field!r}")
    window.press("ctrl+a")
    window.type_text("ST3500418AS")
    window.press("Return")
    window.eventually(window.result_lines, window.expected("ST3500418AS"),
                      "the window still answers")
    assert end_kb - warm_kb < LIMIT_KB, "resident memory growth after the warm-up"
