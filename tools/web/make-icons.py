#!/usr/bin/python3
"""Writes the web app's icon sources, made from the application icon's SVG, and a manifest for
tools/asset-packer.cpp to render them:

    make-icons.py ICON_SVG OUT_DIR

icon-192 and icon-512 are the icon itself at those sizes. icon-maskable-512 is for launchers that
cut icons to their own shape (a circle, a squircle): the artwork shrunk into the central 80 %
that every such shape keeps, on a square of the icon's own background colour.
"""
import pathlib
import re
import sys

MASKABLE_BACKGROUND = "#232B36"  # the base colour of the icon's rounded square


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    source, out = pathlib.Path(argv[1]), pathlib.Path(argv[2])
    svg = source.read_text(encoding="utf-8")
    opening = re.search(r"<svg\b[^>]*>", svg)
    size = re.search(r'viewBox="0 0 ([0-9.]+) ([0-9.]+)"', opening.group(0)) if opening else None
    if not opening or not size or "</svg>" not in svg:
        sys.stderr.write(f"{source}: no <svg> element with a viewBox from 0 0\n")
        return 1
    width, height = float(size.group(1)), float(size.group(2))
    inner = svg[opening.end():svg.rindex("</svg>")]
    out.mkdir(parents=True, exist_ok=True)

    def write(name, pixels, body):
        (out / f"{name}.svg").write_text(
            f'<svg xmlns="http://www.w3.org/2000/svg" width="{pixels}" height="{pixels}" '
            f'viewBox="0 0 {width:g} {height:g}">{body}</svg>\n', encoding="utf-8")

    lines = ["# name target width height source (written by tools/web/make-icons.py)"]
    for pixels in (192, 512):
        write(f"icon-{pixels}", pixels, inner)
        lines.append(f"icon-{pixels}.png loose {pixels} {pixels} icon-{pixels}.svg")
    inset = 0.1
    maskable = (f'<rect width="{width:g}" height="{height:g}" fill="{MASKABLE_BACKGROUND}"/>'
                f'<g transform="translate({width * inset:g} {height * inset:g}) scale({1 - 2 * inset:g})">{inner}</g>')
    write("icon-maskable-512", 512, maskable)
    lines.append("icon-maskable-512.png loose 512 512 icon-maskable-512.svg")
    (out / "manifest.txt").write_text("\n".join(lines) + "\n", encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
