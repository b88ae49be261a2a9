#!/bin/sh
# Regenerates the program's icon files (.ico), program image (.png, .ico) and
# desktop icons (images/hicolor/SIZE.png) from the SVG drawings in
# resources/icons/src and resources/images.
#
# Needs: rsvg-convert (Debian: librsvg2-bin) and ImageMagick's convert/montage.
# The generated files are kept in the source tree, so building the program
# does not need either tool.
#
# Usage: resources/tools/make_icons.sh [PREVIEW.png]
#   With an argument, also writes a contact sheet (4x, nearest-neighbour
#   enlargement of every 32x32 and 16x16 image, on a light and a dark tile).
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
src="$here/icons/src"
out="$here/icons"
img="$here/images"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

ICONS="Hammer Man meri puu Face Snow tavat esteet bullseye liitto magnet earth"

# render NAME SVG-FOR-32 SVG-FOR-16 DEST.ico
render() {
    rsvg-convert -w 32 -h 32 -o "$tmp/$1-32.png" "$2"
    rsvg-convert -w 16 -h 16 -o "$tmp/$1-16.png" "$3"
    # Uncompressed (BMP-style) 32-bit entries with alpha, 32x32 first.
    convert "$tmp/$1-32.png" "$tmp/$1-16.png" \
        -compress None "$4"
}

for name in $ICONS; do
    big="$src/$name.svg"
    small="$src/$name-16.svg"
    [ -f "$small" ] || small="$big"
    render "$name" "$big" "$small" "$out/$name.ico"
done

# Program image: 96x96 PNG, and a 32x32 + 16x16 window icon.
small="$img/tavrelon-16.svg"
[ -f "$small" ] || small="$img/tavrelon.svg"
rsvg-convert -w 96 -h 96 -o "$tmp/tavrelon-96.png" "$img/tavrelon.svg"
convert "$tmp/tavrelon-96.png" -strip PNG32:"$img/tavrelon.png"
render tavrelon "$img/tavrelon.svg" "$small" "$img/tavrelon.ico"

# The desktop's icon in the hicolor theme sizes; 16 px from the simplified drawing.
mkdir -p "$img/hicolor"
for size in 16 32 48 64 128 256; do
    svg="$img/tavrelon.svg"
    [ "$size" -eq 16 ] && svg="$small"
    rsvg-convert -w "$size" -h "$size" -o "$tmp/hicolor-$size.png" "$svg"
    convert "$tmp/hicolor-$size.png" -strip PNG32:"$img/hicolor/$size.png"
done

if [ $# -ge 1 ]; then
    tiles=""
    for name in $ICONS tavrelon; do
        for bg in "#e6e6e6" "#1e4d2b"; do
            convert -size 128x128 "xc:$bg" \
                \( "$tmp/$name-32.png" -filter point -resize 400% \) -gravity center -composite \
                "$tmp/sheet-$name-32-$(echo "$bg" | tr -d '#').png"
            convert -size 128x128 "xc:$bg" \
                \( "$tmp/$name-16.png" -filter point -resize 800% \) -gravity center -composite \
                "$tmp/sheet-$name-16-$(echo "$bg" | tr -d '#').png"
            tiles="$tiles $tmp/sheet-$name-32-$(echo "$bg" | tr -d '#').png $tmp/sheet-$name-16-$(echo "$bg" | tr -d '#').png"
        done
        # actual-size row entry
    done
    # shellcheck disable=SC2086
    montage $tiles -tile 8x -geometry +4+4 -background "#808080" "$tmp/grid.png"
    # Program image at its real size on the dark green of the login window.
    convert -size 128x128 "xc:#1e4d2b" "$img/tavrelon.png" -gravity center -composite "$tmp/prog.png"
    convert "$tmp/grid.png" "$tmp/prog.png" -gravity center -background "#808080" -append "$1"
    echo "contact sheet: $1"
fi
