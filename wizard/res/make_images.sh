#!/bin/bash
# Draws storejoiner's pictures with ImageMagick: the button images (PNG, a normal and a brighter hot
# one), the banners, the list bitmaps and the program icon. Run it from anywhere; it writes images/.
set -euo pipefail
out="$(cd "$(dirname "$0")" && pwd)/images"
mkdir -p "$out"
S=80   # drawn at 4x and scaled down for smooth edges

# badge <file> <top colour> <bottom colour> <glyph drawing, in the 80x80 space>
badge() {
  convert -size ${S}x${S} gradient:"$2"-"$3" \
    \( -size ${S}x${S} xc:none -fill white -draw "circle 40,40 40,3" \) -alpha set -compose DstIn -composite \
    -compose Over \
    -fill none -stroke "rgba(0,0,0,0.35)" -strokewidth 3 -draw "circle 40,40 40,3" \
    -fill "rgba(255,255,255,0.28)" -stroke none -draw "ellipse 40,24 26,15 0,360" \
    -fill white -stroke white -strokewidth 1 -draw "$4" \
    -resize 20x20 "PNG32:$1"
}

pair() {  # pair <normal id> <hot id> <normal top> <normal bottom> <glyph>
  badge "$out/$1.png" "$3" "$4" "$5"
  badge "$out/$2.png" "#ffd36b" "#f08c1e" "$5"
}

arrow_left="polygon 18,40 42,18 42,31 62,31 62,49 42,49 42,62"
arrow_right="polygon 62,40 38,18 38,31 18,31 18,49 38,49 38,62"
cross="stroke-width 11 line 26,26 54,54 line 54,26 26,54"
plus="rectangle 20,35 60,45 rectangle 35,20 45,60"
minus="rectangle 20,34 60,46"
minus2="rectangle 20,27 60,36 rectangle 20,44 60,53"
house="polygon 40,16 64,38 57,38 57,62 45,62 45,47 35,47 35,62 23,62 23,38 16,38"
stopsq="roundrectangle 25,25 55,55 4,4"
check="stroke-width 10 fill none polyline 22,42 35,56 59,26"
question="font DejaVu-Sans-Bold font-size 56 text 24,60 '?'"
info="font DejaVu-Serif-Bold font-size 60 text 30,62 'i'"
lens="fill none stroke-width 8 circle 35,35 35,17 stroke-width 12 line 48,48 63,63"

pair 140 141 "#6fa8e8" "#1f5fae" "$arrow_left"     # Back
pair 161 162 "#6fa8e8" "#1f5fae" "$arrow_right"    # Next
pair 148 149 "#f07a6a" "#b3261e" "$cross"          # Close
pair 151 153 "#6fa8e8" "#1f5fae" "$question"       # Help menu
pair 154 155 "#7cc46f" "#2e7d32" "$house"          # Home
pair 177 178 "#f07a6a" "#b3261e" "$stopsq"         # Stop
pair 135 136 "#7cc46f" "#2e7d32" "$plus"           # Add PST files
pair 169 172 "#f07a6a" "#b3261e" "$minus"          # Remove
pair 170 171 "#f07a6a" "#b3261e" "$minus2"         # Remove All
pair 175 176 "#6fa8e8" "#1f5fae" "$lens"           # Search PST files
pair 137 138 "#e9c25a" "#b07d12" "$plus"           # add a password
pair 173 174 "#e9c25a" "#b07d12" "$minus"          # remove a password
badge "$out/163.png" "#7cc46f" "#2e7d32" "$check"  # OK
badge "$out/144.png" "#f07a6a" "#b3261e" "$cross"  # Cancel
badge "$out/189.png" "#6fa8e8" "#1f5fae" "$info"   # info buttons
convert "$out/189.png" -resize 16x16 "PNG32:$out/189.png"

# The wizard's banner: 770 x 85, 24-bit, in the black style.
convert -size 770x85 gradient:"#3b3f46"-"#0e0f12" \
  -fill "#f2a531" -draw "rectangle 0,81 770,85" \
  \( -size 60x60 xc:none -fill "#f2a531" -draw "roundrectangle 2,2 57,57 10,10" \
     -fill "#1b1d21" -draw "rectangle 14,16 46,22 rectangle 14,28 46,34 rectangle 14,40 36,46" \) \
  -geometry +18+12 -composite \
  -font DejaVu-Sans-Bold -pointsize 26 -fill white -annotate +92+42 "Morvex Quillon" \
  -font DejaVu-Sans -pointsize 13 -fill "#c9ccd2" -annotate +94+64 "Join, merge and merge contacts of Outlook PST files" \
  -type TrueColor "BMP3:$out/181.bmp"

# The About box's banner: 395 x 85.
convert -size 395x85 gradient:"#3b3f46"-"#0e0f12" \
  -fill "#f2a531" -draw "rectangle 0,81 395,85" \
  -font DejaVu-Sans-Bold -pointsize 24 -fill white -annotate +20+50 "Morvex Quillon" \
  -type TrueColor "BMP3:$out/133.bmp"

# List images, 16 x 16: a PST file, a key.
convert -size 16x16 xc:"#ffffff" -fill "#f2a531" -stroke "#8a5a10" -draw "roundrectangle 2,1 13,14 2,2" \
  -fill white -stroke none -draw "rectangle 5,5 10,6 rectangle 5,9 10,10" -type TrueColor "BMP3:$out/158.bmp"
convert -size 16x16 xc:"#ffffff" -fill "#e9c25a" -stroke "#8a5a10" -draw "circle 5,8 5,4" \
  -draw "rectangle 8,7 14,9 rectangle 12,9 13,12" -type TrueColor "BMP3:$out/157.bmp"

# The program icon: the banner's mark at 48, 32 and 16 pixels.
convert -size 256x256 xc:none -fill "#f2a531" -draw "roundrectangle 8,8 247,247 40,40" \
  -fill "#1b1d21" -draw "rectangle 60,68 196,92 rectangle 60,116 196,140 rectangle 60,164 156,188" \
  -define icon:auto-resize=48,32,16 "$out/storejoiner.ico"
echo "images written to $out"
