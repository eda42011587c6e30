#!/usr/bin/env bash
# Draws the program's pictures into resources/pictures with ImageMagick and the Debian CJK
# fonts; python3 only packs the ICO files, since ImageMagick picks the ICO bit depth itself.
# Run from anywhere; the output is deterministic, so re-running changes nothing.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
out=$here/pictures
work=$(mktemp -d)
[ -n "${KEEP_WORK:-}" ] && echo "work: $work" || trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

for tool in convert python3; do
  command -v "$tool" >/dev/null || { echo "missing $tool (see scripts/install-deps.sh)" >&2; exit 1; }
done

sans=Noto-Sans-CJK-SC-Bold
serif=Noto-Serif-CJK-SC-Bold
gold='#f4cf6a'
gold_dark='#b8862b'

# --- MainWindow background -------------------------------------------------------------
# Drawn at the size it is shown (the client area, about 1018 x 700) and then scaled to the
# 1000 x 750 file, so that the window's stretch gives back round circles and upright type.
W=1018 H=700
m=$work/main
convert -size ${W}x${H} radial-gradient:'#2f6fd8'-'#0a1d52' \
  -gravity center -extent ${W}x${H} "$m-base.png"

# Light beams from above, soft and faint so they never compete with the text panels.
convert -size ${W}x${H} xc:black -fill white \
  -draw "polygon 120,0 210,0 470,${H} 300,${H}" \
  -draw "polygon 898,0 808,0 548,${H} 718,${H}" \
  -draw "polygon 470,0 548,0 600,${H} 418,${H}" \
  -blur 0x28 "$m-beams.png"

# Fine diagonal pinstripes for a woven stage-wall feel.
stripes=""
for ((k = -H; k < W; k += 12)); do stripes="$stripes line $k,$H $((k + H)),0"; done
convert -size ${W}x${H} xc:none -fill none -stroke 'rgba(255,255,255,0.045)' -strokewidth 1 \
  -draw "$stripes" "$m-stripes.png"

# Stage floor: a crimson ellipse rising from the bottom, darker towards the front, gold rim.
convert -size ${W}x${H} gradient:'#c41e36'-'#5c0a18' \
  \( -size ${W}x${H} xc:black -fill white -draw "ellipse 509,930 820,355 0,360" \) \
  -alpha off -compose CopyOpacity -composite \
  -fill none -stroke "$gold_dark" -strokewidth 3 -draw "ellipse 509,930 820,355 0,360" \
  -stroke 'rgba(244,207,106,0.35)' -strokewidth 1 -draw "ellipse 509,930 800,335 0,360" \
  "$m-floor.png"

# Header band: dark so the white unit and the red week number stand out.
convert -size ${W}x${H} xc:none \
  -fill 'rgba(4,14,46,0.9)' -draw "rectangle 0,0 ${W},104" \
  -stroke "$gold" -strokewidth 2 -draw "line 0,105 ${W},105" \
  -stroke 'rgba(244,207,106,0.45)' -strokewidth 1 -draw "line 0,110 ${W},110" \
  -fill 'rgba(255,255,255,0.05)' -stroke 'rgba(244,207,106,0.55)' -strokewidth 1 \
  -draw "roundrectangle 354,6 448,98 8,8" \
  "$m-header.png"

# Emblem at the top left: a gold ring with a five-pointed star.
convert -size ${W}x${H} xc:none \
  -fill 'rgba(244,207,106,0.12)' -stroke "$gold" -strokewidth 3 -draw "circle 95,52 95,12" \
  -fill none -stroke 'rgba(244,207,106,0.5)' -strokewidth 1 -draw "circle 95,52 95,18" \
  -stroke none -fill "$gold" \
  -draw "polygon 95,24 102,43 122,43 106,55 112,75 95,63 78,75 84,55 68,43 88,43" \
  "$m-emblem.png"

# Title in the free stretch between the week number and the stage plate.
convert -size 360x100 xc:none -font "$serif" -pointsize 62 -gravity center \
  -fill 'rgba(0,0,0,0.6)' -annotate +3-5 '知识竞赛' -blur 0x2 \
  -fill "$gold" -stroke '#7a5410' -strokewidth 1 -annotate +0-8 '知识竞赛' \
  -font "$sans" -pointsize 13 -stroke none -fill 'rgba(244,207,106,0.8)' -kerning 5 \
  -annotate +0+38 'KNOWLEDGE  CONTEST' "$m-title.png"

# Plate for the stage and the answerer, written in black.
convert -size ${W}x${H} xc:none \
  -fill 'rgba(0,0,0,0.35)' -draw "roundrectangle 829,11 1015,103 10,10" \
  -fill '#fbf5e4' -stroke "$gold" -strokewidth 2 -draw "roundrectangle 826,8 1012,100 10,10" \
  -fill none -stroke 'rgba(184,134,43,0.5)' -strokewidth 1 -draw "line 840,54 998,54" \
  "$m-plate.png"

# Question and answer panel: near-white, so the black text reads as on paper.
convert -size ${W}x${H} xc:none -fill 'rgba(0,0,0,0.45)' \
  -draw "roundrectangle 108,133 1010,474 14,14" -blur 0x6 "$m-shadow.png"
convert -size 902x340 gradient:'#fbfcfe'-'#e7edf6' \
  \( -size 902x340 xc:black -fill white -draw "roundrectangle 0,0 901,339 14,14" \) \
  -alpha off -compose CopyOpacity -composite "$m-panelfill.png"
convert -size ${W}x${H} xc:none "$m-panelfill.png" -geometry +104+128 -compose over -composite \
  -fill none -stroke "$gold" -strokewidth 2 -draw "roundrectangle 104,128 1005,467 14,14" \
  -stroke '#c9d4e6' -strokewidth 1 -draw "line 116,404 994,404" \
  "$m-panel.png"

# Side tabs naming the two panel rows.
convert -size ${W}x${H} xc:none -stroke none \
  -fill '#c4162e' -draw "roundrectangle 22,150 92,186 6,6" -draw "roundrectangle 22,420 92,456 6,6" \
  -fill 'rgba(244,207,106,0.9)' -draw "rectangle 22,183 92,186" -draw "rectangle 22,453 92,456" \
  -font "$sans" -pointsize 20 -fill white -gravity northwest \
  -annotate +35+153 '题目' -annotate +35+423 '答案' "$m-tabs.png"

# Faint stars scattered over the blue wall, none of them under a text area.
convert -size ${W}x${H} xc:none -fill 'rgba(255,255,255,0.55)' \
  -draw "circle 40,250 41,250" -draw "circle 70,330 71.5,330" -draw "circle 30,380 31,380" \
  -draw "circle 60,520 61,520" -draw "circle 20,560 21.5,560" -draw "circle 110,600 111,600" \
  -fill 'rgba(255,230,160,0.7)' \
  -draw "polygon 50,290 52,296 58,298 52,300 50,306 48,300 42,298 48,296" \
  -draw "polygon 100,545 101.5,549 106,550 101.5,551 100,555 98.5,551 94,550 98.5,549" \
  "$m-stars.png"

convert "$m-base.png" \
  \( "$m-beams.png" -evaluate multiply 0.22 \) -compose screen -composite \
  "$m-stripes.png" -compose over -composite \
  "$m-floor.png" -compose over -composite \
  "$m-stars.png" -compose over -composite \
  "$m-header.png" -compose over -composite \
  "$m-emblem.png" -compose over -composite \
  "$m-title.png" -geometry +452+2 -compose over -composite \
  "$m-plate.png" -geometry +0+0 -compose over -composite \
  "$m-shadow.png" -compose over -composite \
  "$m-panel.png" -compose over -composite \
  "$m-tabs.png" -compose over -composite \
  "$m-design.png"

# A trace of grain outside the panels keeps the gradients free of banding.
convert "$m-design.png" -seed 7 \
  \( +clone -fill gray50 -colorize 100 -attenuate 0.35 +noise Gaussian -colorspace gray \) \
  -compose overlay -composite "$m-grain.png"
convert "$m-grain.png" \
  \( "$m-design.png" -crop 902x340+104+128 +repage \) -geometry +104+128 -compose over -composite \
  \( "$m-design.png" -crop 188x94+826+8 +repage \) -geometry +826+8 -compose over -composite \
  "$m-final.png"
convert "$m-final.png" -resize '1000x750!' -colorspace sRGB -type TrueColor -strip \
  -sampling-factor 2x2 -quality 95 -interlace JPEG "$out/main_background.jpg"

# --- WelcomeWindow background ----------------------------------------------------------
# Shown at 1024 x 730; drawn there and scaled to the 1366 x 768 file for the same reason.
W=1024 H=730
w=$work/welcome
convert -size 1400x1100 radial-gradient:'#d41f35'-'#3e0410' \
  -gravity north -crop ${W}x${H}+0+120 +repage "$w-base.png"

# A sunburst from behind the title.
rays=""
for i in $(seq 0 23); do
  a=$(python3 -c "import math;print(math.radians($i*15))")
  b=$(python3 -c "import math;print(math.radians($i*15+6))")
  x1=$(python3 -c "import math;print(round(512+1400*math.cos($a)))")
  y1=$(python3 -c "import math;print(round(230+1400*math.sin($a)))")
  x2=$(python3 -c "import math;print(round(512+1400*math.cos($b)))")
  y2=$(python3 -c "import math;print(round(230+1400*math.sin($b)))")
  rays="$rays polygon 512,230 $x1,$y1 $x2,$y2"
done
convert -size ${W}x${H} xc:black -fill white -draw "$rays" -blur 0x3 \
  \( -size ${W}x${H} gradient:white-black \) -compose multiply -composite \
  -evaluate multiply 0.10 "$w-rays.png"

# Confetti: gold and white flecks in the corners and the upper half, deterministic.
confetti=$(python3 - <<'EOF'
import random
r = random.Random(2026)
out = []
for _ in range(170):
    x, y = r.randint(0, 1023), r.randint(0, 729)
    if 120 < x < 904 and 470 < y < 620:   # keep the caption ribbon calm
        continue
    if 150 < x < 874 and 90 < y < 340:    # the title itself
        continue
    if x > 780 and y > 660:               # and the start button
        continue
    c = r.choice(["rgba(244,207,106,0.85)", "rgba(255,255,255,0.6)", "rgba(255,180,90,0.7)"])
    s = r.choice([2, 3, 3, 4, 5])
    if r.random() < 0.5:
        out.append(f"fill {c} circle {x},{y} {x + s / 2},{y}")
    else:
        out.append(f"fill {c} rectangle {x},{y} {x + s},{y + s * 2}")
print(" ".join(out))
EOF
)
convert -size ${W}x${H} xc:none -draw "$confetti" "$w-confetti.png"

# Title in the upper half, gold with a deep shadow, with a slogan and ornaments.
convert -size ${W}x${H} xc:none -gravity north -font "$serif" -pointsize 84 \
  -fill 'rgba(40,0,0,0.75)' -annotate +4+182 '公司培训期间知识竞赛' -blur 0x4 \
  -fill "$gold" -stroke '#6e4a0c' -strokewidth 1.5 -annotate +0+176 '公司培训期间知识竞赛' \
  -stroke none -font "$sans" -pointsize 30 -fill 'rgba(255,236,190,0.92)' -kerning 12 \
  -annotate +0+104 '以赛促学  ·  以学促用' \
  -pointsize 20 -fill 'rgba(244,207,106,0.9)' -kerning 14 -annotate +0+312 'KNOWLEDGE  CONTEST' \
  "$w-title.png"
convert -size ${W}x${H} xc:none -stroke "$gold" -strokewidth 2 -fill none \
  -draw "line 190,162 440,162" -draw "line 584,162 834,162" \
  -draw "line 230,300 462,300" -draw "line 562,300 794,300" \
  -stroke none -fill "$gold" \
  -draw "polygon 512,150 524,162 512,174 500,162" \
  -draw "polygon 180,162 188,156 196,162 188,168" -draw "polygon 828,162 836,156 844,162 836,168" \
  "$w-ornament.png"

# Ribbon for the red caption (312,515 408x56): cream, calm, with folded ends.
convert -size ${W}x${H} xc:none \
  -fill '#8c6a1e' -draw "polygon 196,520 262,520 262,590 196,590 214,555" \
  -draw "polygon 828,520 762,520 762,590 828,590 810,555" \
  -fill '#5a430f' -draw "polygon 250,590 262,590 262,602" -draw "polygon 774,590 762,590 762,602" \
  -fill 'rgba(0,0,0,0.35)' -draw "roundrectangle 254,509 774,597 6,6" \
  "$w-ribbonback.png"
convert -size ${W}x${H} xc:none \
  -fill '#fff8e8' -stroke "$gold" -strokewidth 3 -draw "rectangle 250,502 774,590" \
  -fill none -stroke 'rgba(184,134,43,0.6)' -strokewidth 1 -draw "rectangle 258,510 766,582" \
  "$w-ribbon.png"

# A quiet gold rule near the foot, clear of the start button.
convert -size ${W}x${H} xc:none -fill none -stroke 'rgba(244,207,106,0.5)' -strokewidth 1 \
  -draw "line 60,680 800,680" "$w-foot.png"

convert "$w-base.png" \
  "$w-rays.png" -compose screen -composite \
  "$w-confetti.png" -compose over -composite \
  "$w-ornament.png" -compose over -composite \
  "$w-title.png" -compose over -composite \
  "$w-ribbonback.png" -compose over -composite \
  "$w-ribbon.png" -compose over -composite \
  "$w-foot.png" -compose over -composite \
  "$w-final.png"
convert "$w-final.png" -resize '1366x768!' -colorspace sRGB -type TrueColor -strip \
  -sampling-factor 2x2 -quality 90 -interlace none "$out/welcome_background.jpg"

# --- Button pictures -------------------------------------------------------------------
# 16 x 16 on a plain face colour in the top-left pixel, which the button treats as transparent.
face='#f0f0f0'
b=$work/btn
pictogram() { # name, draw arguments...
  local name=$1; shift
  convert -size 16x16 xc:"$face" "$@" +antialias -fill "$face" -draw "point 0,0" \
    +dither -colors 255 -depth 8 "$b-$name.png"
}
# Shared: a gold star, the general mark of a contest action.
pictogram shared -fill '#e8a317' -stroke '#8a5a00' -strokewidth 1 \
  -draw "polygon 8,1 10,6 15,6 11,9.5 12.5,14.5 8,11.5 3.5,14.5 5,9.5 1,6 6,6"
# Next: a green arrow pointing right.
pictogram next -fill '#1e9e3e' -stroke '#0d5c22' -strokewidth 1 \
  -draw "polygon 2,6 8,6 8,2 14,8 8,14 8,10 2,10"
# Resume: a green play triangle in a ring.
pictogram resume -fill none -stroke '#1e7fd0' -strokewidth 1.5 -draw "circle 8,8 8,1.5" \
  -stroke none -fill '#1e9e3e' -draw "polygon 6,4.5 12,8 6,11.5"
# Pause: two orange bars.
pictogram pause -stroke none -fill '#a85a00' -draw "rectangle 3,2 6,13" -draw "rectangle 9,2 12,13" \
  -fill '#f59a1a' -draw "rectangle 4,3 5,12" -draw "rectangle 10,3 11,12"
# Draw an employee: a blue person, head and shoulders.
pictogram draw -fill '#2f6fd6' -stroke '#163f85' -strokewidth 1 \
  -draw "circle 8,5 8,1.5" -draw "roundrectangle 2.5,9.5 13.5,15 4,4"
# Stop drawing: a red octagon with a white bar.
pictogram stop_draw -fill '#d62828' -stroke '#7d0f0f' -strokewidth 1 \
  -draw "polygon 5,1.5 11,1.5 14.5,5 14.5,11 11,14.5 5,14.5 1.5,11 1.5,5" \
  -stroke none -fill white -draw "rectangle 4,7 12,9"
# Answer after the draw: a green tick.
pictogram continue_answer -fill none -stroke '#1a9038' -strokewidth 2.6 \
  -draw "stroke-linecap round stroke-linejoin round polyline 2.5,8.5 6,12 13.5,3.5"

python3 - "$b" "$out" <<'EOF'
import struct, subprocess, sys
src, out = sys.argv[1], sys.argv[2]

def rgb(path, size, mode):
    return subprocess.run(["convert", path, "-depth", "8", f"{mode}:-"],
                          check=True, capture_output=True).stdout

def ico_8bit(path, dest):
    px = rgb(path, 16, "rgb")
    colours = sorted({px[i:i + 3] for i in range(0, len(px), 3)})
    assert len(colours) <= 256, path
    index = {c: i for i, c in enumerate(colours)}
    palette = b"".join(bytes((c[2], c[1], c[0], 0)) for c in colours)
    palette += b"\0" * (1024 - len(palette))
    rows = [bytes(index[px[(y * 16 + x) * 3:(y * 16 + x) * 3 + 3]] for x in range(16))
            for y in range(16)]
    xor = b"".join(reversed(rows))
    mask = b"\0" * (4 * 16)  # all opaque: transparency comes from the top-left colour
    dib = struct.pack("<IiiHHIIiiII", 40, 16, 32, 1, 8, 0, len(xor) + len(mask), 0, 0, 256, 0)
    data = dib + palette + xor + mask
    head = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", 16, 16, 0, 0, 1, 8, len(data), 22)
    open(dest, "wb").write(head + data)

for name in ["shared", "next", "resume", "pause", "draw"]:
    ico_8bit(f"{src}-{name}.png", f"{out}/button_{name}.ico")
EOF
for name in stop_draw continue_answer; do
  convert "$b-$name.png" +dither -colors 255 -strip GIF87:"$out/button_$name.gif"
done

# --- Application icon ------------------------------------------------------------------
# 256 x 256, 32 bits per pixel with alpha: a gold trophy with a star on a blue tile with a
# red ribbon band. Packed as one PNG-compressed entry, as Windows itself stores 256-pixel icons.
i=$work/icon
convert -size 256x256 xc:none \
  \( -size 240x240 radial-gradient:'#2c6ad0'-'#0a1f5c' \
     \( -size 240x240 xc:black -fill white -draw "roundrectangle 0,0 239,239 44,44" \) \
     -alpha off -compose CopyOpacity -composite \) -geometry +8+8 -compose over -composite \
  -fill none -stroke "$gold" -strokewidth 6 -draw "roundrectangle 11,11 244,244 41,41" \
  -stroke none -fill '#c4162e' -draw "rectangle 11,176 244,206" \
  -fill 'rgba(244,207,106,0.9)' -draw "rectangle 11,176 244,179" -draw "rectangle 11,203 244,206" \
  -fill "$gold" -stroke '#7a5410' -strokewidth 3 \
  -draw "path 'M 70,46 L 186,46 L 180,98 Q 172,140 128,150 Q 84,140 76,98 Z'" \
  -fill none -strokewidth 10 -stroke "$gold" \
  -draw "path 'M 74,62 Q 36,62 44,92 Q 52,116 84,120'" \
  -draw "path 'M 182,62 Q 220,62 212,92 Q 204,116 172,120'" \
  -strokewidth 3 -stroke '#7a5410' -fill "$gold" \
  -draw "rectangle 116,148 140,170" -draw "roundrectangle 90,168 166,186 5,5" \
  -stroke none -fill white \
  -draw "polygon 128,62 135,82 156,82 139,94 145,114 128,102 111,114 117,94 100,82 121,82" \
  "$i-256.png"

python3 - "$i-256.png" "$out/app.ico" <<'EOF'
import struct, subprocess, sys
png = subprocess.run(["convert", sys.argv[1], "-strip", "-define", "png:color-type=6",
                      "-depth", "8", "PNG32:-"], check=True, capture_output=True).stdout
head = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", 0, 0, 0, 0, 1, 32, len(png), 22)
open(sys.argv[2], "wb").write(head + png)
EOF

rm -f "$out/app_icon.png"
ls -l "$out"
