#!/usr/bin/python3
"""Cuts the game's fonts down to the characters it can draw, for the web build.

    subset-fonts.py SOURCE_ROOT IN_FONT_DIR OUT_FONT_DIR

Every .ttf of IN_FONT_DIR is written to OUT_FONT_DIR under the same name, keeping the glyphs of:
printable ASCII, Latin-1, the common typographic punctuation, and every character of every string
literal in the game's sources (so a new text is covered without touching this list). The whole
desktop font is over 1 MB, of which the game draws a few dozen glyphs; each byte is fetched
before the menu can draw.

What SDL_ttf without harfbuzz reads is kept: the outlines, the hinting (so text looks as on the
desktop) and the legacy 'kern' table; the OpenType layout tables are dropped. A subset is a
modified font, which the SIL Open Font License forbids to carry a Reserved Font Name, so the
names inside the file are replaced (the game opens fonts by file name, never by family).
"""
import pathlib
import re
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

SOURCE_FOLDERS = ("app", "gameplay", "popups", "ui", "promotion", "platform", "core", "storage")
BASE_RANGES = [(0x20, 0x7E), (0xA0, 0xFF), (0x2010, 0x2027), (0x2030, 0x203A)]
EXTRA = "€™←↑→↓×÷±°·"
STRING_LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')


def source_characters(root):
    """Every character of the string literals in the game's C++ sources."""
    chars = set()
    for folder in SOURCE_FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".cpp", ".h"):
                continue
            text = path.read_text(encoding="utf-8", errors="replace")
            for literal in STRING_LITERAL.findall(text):
                chars.update(c for c in literal if ord(c) >= 0x20 and c != "\ufffd")
    return chars


def wanted_characters(root):
    chars = {chr(c) for lo, hi in BASE_RANGES for c in range(lo, hi + 1)}
    chars.update(EXTRA)
    return chars | source_characters(root)


def rename(font, family):
    """Replaces the family, full and PostScript names; keeps the copyright and licence records."""
    postscript = family.replace(" ", "")
    style = "Regular"
    for record in font["name"].names:
        if record.nameID in (1, 16):
            record.string = family
        elif record.nameID in (2, 17):
            record.string = style
        elif record.nameID in (3, 4):
            record.string = family if record.nameID == 4 else postscript + "-" + style + ";web subset"
        elif record.nameID == 6:
            record.string = postscript


def subset_font(in_path, out_path, chars):
    options = subset.Options()
    options.layout_features = []
    options.drop_tables += ["GPOS", "GSUB", "GDEF", "FFTM"]
    options.legacy_kern = True  # SDL_ttf's kerning comes from FreeType's FT_Get_Kerning: 'kern'
    options.hinting = True
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    font = TTFont(in_path)
    available = set(font.getBestCmap())
    unicodes = sorted(ord(c) for c in chars if ord(c) in available)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=unicodes)
    subsetter.subset(font)
    rename(font, "Tilvane Web " + ("Light" if font["OS/2"].usWeightClass < 400 else "Regular"))
    tmp = out_path.with_suffix(".tmp")
    font.save(tmp)
    tmp.replace(out_path)
    return len(unicodes)


def main(argv):
    if len(argv) != 4:
        sys.stderr.write(__doc__)
        return 2
    root, in_dir, out_dir = (pathlib.Path(a) for a in argv[1:])
    fonts = sorted(in_dir.glob("*.ttf"))
    if not fonts:
        sys.stderr.write(f"no .ttf in {in_dir}\n")
        return 1
    chars = wanted_characters(root)
    out_dir.mkdir(parents=True, exist_ok=True)
    for path in fonts:
        out = out_dir / path.name
        count = subset_font(path, out, chars)
        print(f"{path.name}: {path.stat().st_size} -> {out.stat().st_size} bytes, {count} characters")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
