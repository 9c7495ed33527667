"""The core in WebAssembly, through the page's own loader, against the
native core: the same lines, code unit for code unit."""

import gzip
import random

import pytest

# Models from the decoders' own edge cases, and texts that are no model.
MODELS = [
    ("seagate-three-digit-capacity", "ST3500418AS"),
    ("seagate-one-letter-interface", "ST3500418A"),
    ("seagate-four-digit-capacity", "ST31000528AS"),
    ("seagate-two-digit-capacity", "ST318436LW"),
    ("seagate-no-interface", "ST380011A"),
    ("seagate-cache-digit-zero", "ST34000000AS"),
    ("seagate-lower-case", "st380011a"),
    ("seagate-mixed-case", "sT3500418aS"),
    ("seagate-failed-cache-short", "st3"),
    ("seagate-failed-cache-letter", "ST2000DM001"),
    ("seagate-every-interface-fc", "ST318452FC"),
    ("seagate-every-interface-wc", "ST318406WC"),
    ("seagate-every-interface-lc", "ST336752LC"),
    ("seagate-every-interface-n", "ST15150N"),
    ("seagate-every-interface-w", "ST15150W"),
    ("seagate-every-interface-ag", "ST94811AG"),
    ("seagate-every-interface-wd", "ST15150WD"),
    ("seagate-form-factors", "ST1 ST4 ST5 ST9"),
    ("wd-caviar", "WD5000AAKS"),
    ("wd-lower-case", "wd10eads"),
    ("wd-series-e", "WD5000BEVT"),
    ("wd-no-digits", "WDAAKS"),
    ("wd-alone", "WD"),
    ("wd-digits-after-letters", "WD5000AAKS-00A7B2"),
    ("wd-size-d-series-f", "WD20DF"),
    ("wd-series-kl", "WD10JK WD10JL WD10JM WD10JV WD10JY"),
    ("wd-size-fgh", "WD1FH WD1GJ WD1HB WD1CC"),
    ("empty", ""),
    ("not-a-model-word", "Seagate"),
    ("not-a-model-leading-blank", " ST3500418AS"),
    ("full-width-letters", "ＳＴ3500418AS"),
    ("astral-in-capacity", "ST3\U0001F4BE0418AS"),
    ("half-pair-in-capacity", "ST3\ud83d00418AS"),
    ("markup", "ST3<b>0418AS"),
]


def to_units(text):
    data = text.encode("utf-16-le", "surrogatepass")
    return [int.from_bytes(data[i:i + 2], "little") for i in range(0, len(data), 2)]


# The page's own decode run on each model; the lines come back as code units
# so that nothing on the way can mend a lone surrogate.
PAGE_LINES = """
const [models, done] = arguments;
Tracklore.ready.then(async () => {
  const out = [];
  for (const units of models) {
    const lines = await Tracklore.decodeLines(String.fromCharCode(...units));
    out.push(lines === null ? null
             : lines.map((line) => Array.from({ length: line.length }, (_, i) => line.charCodeAt(i))));
  }
  done([out, Tracklore.traps]);
});
"""


def page_lines(page, models):
    """The page core's lines; every failure contained inside the core, as
    the C++ decode run catches it, none left to trap."""
    lines, traps = page.run_async(PAGE_LINES, models)
    assert traps == 0, "the core trapped: its failures escape the decode run"
    return lines


@pytest.mark.parametrize("model", [m for _, m in MODELS], ids=[i for i, _ in MODELS])
def test_table_models_decode_as_natively(page, native_lines, model):
    units = to_units(model)
    assert page_lines(page, [units]) == native_lines([units])


def test_failed_seagate_decode_leaves_its_three_lines(page, native_lines):
    lines = page_lines(page, [to_units("st3")])[0]
    assert len(lines) == 3 and lines == native_lines([to_units("st3")])[0]


def random_texts(count, seed=14):
    """Short texts that start like a model more often than not, with digits,
    letters in both cases, zeros, surrogate halves, astral pairs and other
    characters where the decoders slice."""
    rng = random.Random(seed)
    pieces = [[ord(c)] for c in "0123456789aAsStTwWdDlLcCfFgGnNeEbBhHjJkKmMvVyY -<>"]
    pieces += [[0xD83D], [0xDCBE], [0xD83D, 0xDCBE], [0xFF33], [0x786C], [0], [0xFFFF]]
    prefixes = [[], to_units("st"), to_units("ST"), to_units("wd"), to_units("Wd")]
    texts = []
    for _ in range(count):
        text = list(rng.choice(prefixes))
        for _ in range(rng.randrange(0, 14)):
            text += rng.choice(pieces) if rng.random() < 0.9 else [rng.randrange(0x10000)]
        texts.append(text)
    return texts


def test_ten_thousand_random_texts_decode_as_natively(page, native_lines):
    texts = random_texts(10_000)
    assert any(0xD800 <= u < 0xE000 for t in texts for u in t)
    ours = page_lines(page, texts)
    theirs = native_lines(texts)
    differing = [(t, o, n) for t, o, n in zip(texts, ours, theirs) if o != n]
    assert not differing, f"{len(differing)} texts differ, the first: {differing[0]}"


# The site's code: what a visit must load before the page works. The icons
# are pictures, outside the budget.
CODE = ["index.html", "form1.css", "tracklore.js", "tracklore.wasm", "manifest.webmanifest", "sw.js"]


def test_site_code_is_at_most_60_kb_gzipped(site):
    sizes = {name: len(gzip.compress((site / name).read_bytes(), 9, mtime=0)) for name in CODE}
    assert sum(sizes.values()) <= 60 * 1024, sizes
    assert sorted(p.name for p in site.iterdir() if p.is_file()) == sorted(CODE)
