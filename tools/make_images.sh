#!/usr/bin/env bash
# Draws the window's banner (window/images/banner.jpg, 200 x 50) and the program icon in the
# hicolor theme's sizes (data/icons/hicolor/SIZExSIZE/apps/io.github.primesinrange.primes.png),
# which the desktop shows and the window carries from 16 to 64 px (window/CMakeLists.txt). All
# are committed; run this only to change them.
#
# The banner is a sieve: the numbers 1 to 264 in a grid of 33 columns and 8 rows, primes in
# gold, with the first primes written across it. The window clips a few pixels off its right
# and bottom edges, so nothing that matters is drawn there.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
ensure_packages imagemagick fonts-dejavu-core

out=window/images
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf

is_prime() {
    local n=$1 d
    ((n < 2)) && return 1
    for ((d = 2; d * d <= n; d++)); do
        ((n % d == 0)) && return 1
    done
    return 0
}

# cells COLUMNS ROWS CELL GAP: ImageMagick draw commands for the grid, one filled square per
# number, row by row from the top left.
cells() {
    local columns=$1 rows=$2 cell=$3 gap=$4 n=1 row column x y
    for ((row = 0; row < rows; row++)); do
        for ((column = 0; column < columns; column++, n++)); do
            x=$((column * (cell + gap) + gap))
            y=$((row * (cell + gap) + gap))
            if is_prime "$n"; then
                printf 'fill #f2c14e rectangle %d,%d %d,%d ' "$x" "$y" $((x + cell - 1)) $((y + cell - 1))
            else
                printf 'fill #2b4a7e rectangle %d,%d %d,%d ' "$x" "$y" $((x + cell - 1)) $((y + cell - 1))
            fi
        done
    done
}

convert -size 200x50 gradient:'#142850-#0b1730' \
    -draw "$(cells 33 8 5 1)" \
    -fill 'rgba(8,16,36,0.72)' -draw 'roundrectangle 14,12 184,37 6,6' \
    -font "$font" -pointsize 15 -fill '#ffffff' -gravity northwest \
    -annotate +22+14 '2  3  5  7  11  13  17' \
    -strip -quality 92 "$out/banner.jpg"

# The icon: a three-by-three piece of the same sieve, 2 to 10, primes in gold, on a rounded
# square. It is drawn afresh at each size, on whole pixels, so that the small ones stay sharp:
# icon SIZE MARGIN CELL GAP CELL_RADIUS CORNER_RADIUS DIGITS FILE, where MARGIN, CELL and GAP are
# the edge, the cell and the space between cells in pixels (2 MARGIN + 3 CELL + 2 GAP = SIZE),
# and DIGITS is 1 to write the numbers in the cells, which only the large sizes have room for.
icon() {
    local size=$1 margin=$2 cell=$3 gap=$4 radius=$5 corner=$6 digits=$7 file=$8
    local draw="fill #142850 roundrectangle 0,0 $((size - 1)),$((size - 1)) $corner,$corner "
    local text=() n=2 row column x y fill ink
    for ((row = 0; row < 3; row++)); do
        for ((column = 0; column < 3; column++, n++)); do
            x=$((margin + column * (cell + gap)))
            y=$((margin + row * (cell + gap)))
            if is_prime "$n"; then
                fill='#f2c14e' ink='#142850'
            else
                fill='#2b4a7e' ink='#8fa6cc'
            fi
            # A rounded rectangle of radius 0 draws nothing.
            local corners="$x,$y $((x + cell - 1)),$((y + cell - 1))"
            if ((radius > 0)); then
                draw+="fill $fill roundrectangle $corners $radius,$radius "
            else
                draw+="fill $fill rectangle $corners "
            fi
            if ((digits)); then
                # Offsets from the centre of the picture to the centre of the cell.
                text+=(-fill "$ink"
                    -annotate "+$((x + cell / 2 - size / 2))+$((y + cell / 2 - size / 2))" "$n")
            fi
        done
    done
    mkdir -p "$(dirname "$file")"
    convert -size "${size}x${size}" xc:none -draw "$draw" \
        -font "$font" -pointsize $((cell * 11 / 20)) -gravity center "${text[@]}" \
        -depth 8 -strip "PNG32:$file"
}

hicolor=data/icons/hicolor
id=io.github.primesinrange.primes
icon 16 1 4 1 0 1 0 "$hicolor/16x16/apps/$id.png"
icon 24 1 6 2 1 2 0 "$hicolor/24x24/apps/$id.png"
icon 32 2 8 2 1 3 0 "$hicolor/32x32/apps/$id.png"
icon 48 3 12 3 2 4 0 "$hicolor/48x48/apps/$id.png"
icon 64 4 16 4 3 6 0 "$hicolor/64x64/apps/$id.png"
icon 128 8 32 8 6 12 1 "$hicolor/128x128/apps/$id.png"
icon 256 16 64 16 12 24 1 "$hicolor/256x256/apps/$id.png"

identify "$out/banner.jpg" "$hicolor"/*/apps/"$id.png"
