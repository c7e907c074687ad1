#!/usr/bin/env bash
# Draws the window's banner (window/images/banner.jpg, 200 x 50) and the program icon
# (window/images/icon.png, 64 x 64). Both files are committed; run this only to change them.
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

# The icon: a three-by-three piece of the same sieve, 2 to 10, primes in gold.
convert -size 64x64 xc:'#142850' \
    -fill '#f2c14e' -draw 'roundrectangle 4,4 20,20 3,3' -draw 'roundrectangle 24,4 40,20 3,3' \
    -fill '#2b4a7e' -draw 'roundrectangle 44,4 60,20 3,3' \
    -fill '#f2c14e' -draw 'roundrectangle 4,24 20,40 3,3' \
    -fill '#2b4a7e' -draw 'roundrectangle 24,24 40,40 3,3' \
    -fill '#f2c14e' -draw 'roundrectangle 44,24 60,40 3,3' \
    -fill '#2b4a7e' -draw 'roundrectangle 4,44 20,60 3,3' -draw 'roundrectangle 24,44 40,60 3,3' \
    -draw 'roundrectangle 44,44 60,60 3,3' \
    -depth 8 -strip "$out/icon.png"

identify "$out/banner.jpg" "$out/icon.png"
