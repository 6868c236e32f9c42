#!/usr/bin/env bash
# Draws the viewer's tool-bar icons (32 x 32), its window icon and its
# splash picture (282 x 200) with ImageMagick. The results are committed;
# run this again after changing a drawing:  bash make_icons.sh
set -euo pipefail
cd "$(dirname "$0")"
mkdir -p icons img
icon() { # name, then drawing arguments
    local name=$1
    shift
    convert -size 32x32 xc:none -strokewidth 2 "$@" -depth 8 -define png:color-type=6 "icons/$name"
}
# Camera: grey body, dark lens.
icon camera.png -fill '#5a6470' -stroke '#2b3138' -draw 'roundrectangle 3,9 28,26 3,3' \
    -draw 'rectangle 10,5 19,9' -fill '#8fc7ef' -draw 'circle 16,17 16,11' \
    -fill '#1d3f5e' -stroke none -draw 'circle 16,17 16,14'
# Settings: a cog.
icon settings.png -fill '#7a7f87' -stroke '#3a3d42' \
    -draw 'polygon 14,2 18,2 19,7 23,5 26,8 24,12 29,13 29,17 24,18 26,22 23,25 19,23 18,29 14,29 13,23 9,25 6,22 8,18 3,17 3,13 8,12 6,8 9,5 13,7' \
    -fill '#f2f2f2' -draw 'circle 16,16 16,11'
# Magnifier: glass and handle.
icon magnifier.png -fill '#d6ecfa' -stroke '#27568a' -strokewidth 3 -draw 'circle 13,13 13,4' \
    -stroke '#8a5a2b' -strokewidth 5 -draw 'line 20,20 28,28'
# Help: a blue disc with a question mark.
icon help.png -fill '#2f7fd0' -stroke '#1b4f86' -draw 'circle 16,16 16,2' \
    -fill none -stroke white -strokewidth 3 -draw 'arc 11,7 21,17 180,60' \
    -draw 'line 16,17 16,20' -fill white -stroke none -draw 'circle 16,25 16,23.3'
# Exit: a green tick.
icon check.png -fill none -stroke '#2e9e3e' -strokewidth 5 -draw 'polyline 5,17 13,25 27,7'
# Clip planes: a cube cut by a red plane.
icon clipping-plane.png -fill '#b8c4d0' -stroke '#4b5563' -draw 'polygon 6,12 18,6 28,12 16,18' \
    -fill '#8d9aa8' -draw 'polygon 6,12 16,18 16,29 6,23' -fill '#6f7b88' -draw 'polygon 16,18 28,12 28,23 16,29' \
    -fill '#e03a3a80' -stroke '#c01818' -draw 'polygon 2,19 14,12 30,18 18,25'
# View manager: a list.
icon list.png -fill '#33495f' -stroke none -draw 'rectangle 4,6 8,10' -draw 'rectangle 4,14 8,18' \
    -draw 'rectangle 4,22 8,26' -fill '#6d8299' -draw 'rectangle 11,7 28,9' -draw 'rectangle 11,15 28,17' \
    -draw 'rectangle 11,23 28,25'
# Display all: a monitor.
icon display.png -fill '#3b4450' -stroke '#1f242b' -draw 'roundrectangle 3,4 29,22 2,2' \
    -fill '#7ed0a0' -stroke none -draw 'rectangle 6,7 26,19' -fill '#3b4450' -draw 'rectangle 13,23 19,26' \
    -draw 'rectangle 9,26 23,28'
# Reset view: a circular arrow.
icon reset.png -fill none -stroke '#d47a16' -strokewidth 4 -draw 'arc 5,5 27,27 200,500' \
    -fill '#d47a16' -stroke none -draw 'polygon 2,11 12,11 5,3'
# Auto zoom: four corner arrows.
icon autozoom.png -fill none -stroke '#7a3fb0' -strokewidth 3 -draw 'polyline 4,12 4,4 12,4' \
    -draw 'polyline 20,4 28,4 28,12' -draw 'polyline 28,20 28,28 20,28' -draw 'polyline 12,28 4,28 4,20' \
    -fill '#7a3fb0' -stroke none -draw 'rectangle 12,12 20,20'
# Trihedron: axes X red, Y blue, Z green; grey when switched off.
icon trihedron_on.png -fill none -strokewidth 3 -stroke '#d02020' -draw 'line 8,24 28,24' \
    -stroke '#2040d0' -draw 'line 8,24 20,14' -stroke '#20a020' -draw 'line 8,24 8,3'
icon trihedron_off.png -fill none -strokewidth 3 -stroke '#9a9a9a' -draw 'line 8,24 28,24' \
    -draw 'line 8,24 20,14' -draw 'line 8,24 8,3'
# Trihedron seen with Z pointing up: Z with an arrow head at the top.
icon trihedronup_on.png -fill none -strokewidth 3 -stroke '#d02020' -draw 'line 8,26 28,26' \
    -stroke '#2040d0' -draw 'line 8,26 20,17' -stroke '#20a020' -draw 'line 8,26 8,6' \
    -fill '#20a020' -stroke none -draw 'polygon 3,9 13,9 8,1'
icon trihedronup_off.png -fill none -strokewidth 3 -stroke '#9a9a9a' -draw 'line 8,26 28,26' \
    -draw 'line 8,26 20,17' -draw 'line 8,26 8,6' -fill '#9a9a9a' -stroke none -draw 'polygon 3,9 13,9 8,1'
# Grid: dark lines; grey when switched off.
icon grid_on.png -fill none -stroke '#2a6f97' -draw 'line 3,4 3,28' -draw 'line 11,4 11,28' \
    -draw 'line 19,4 19,28' -draw 'line 27,4 27,28' -draw 'line 3,4 27,4' -draw 'line 3,12 27,12' \
    -draw 'line 3,20 27,20' -draw 'line 3,28 27,28'
icon grid_off.png -fill none -stroke '#a8a8a8' -draw 'line 3,4 3,28' -draw 'line 11,4 11,28' \
    -draw 'line 19,4 19,28' -draw 'line 27,4 27,28' -draw 'line 3,4 27,4' -draw 'line 3,12 27,12' \
    -draw 'line 3,20 27,20' -draw 'line 3,28 27,28'
# Menu icons of the object menu (16 x 16): show, hide, solid, wire frame.
small() { # name, then drawing arguments
    local name=$1
    shift
    convert -size 16x16 xc:none -strokewidth 2 "$@" -depth 8 -define png:color-type=6 "icons/$name"
}
small check_small.png -fill none -stroke '#2e9e3e' -strokewidth 3 -draw 'polyline 2,8 6,12 14,3'
small cross_small.png -fill none -stroke '#c62828' -strokewidth 3 -draw 'line 3,3 13,13' \
    -draw 'line 13,3 3,13'
small shaded.png -stroke '#1f2a36' -strokewidth 1 -fill '#9cc3e6' -draw 'polygon 2,5 8,2 14,5 8,8' \
    -fill '#4d88c0' -draw 'polygon 2,5 8,8 8,15 2,12' -fill '#2d5f8f' -draw 'polygon 8,8 14,5 14,12 8,15'
small wireframe.png -fill none -stroke '#33495f' -strokewidth 1 -draw 'polygon 2,5 8,2 14,5 8,8' \
    -draw 'polyline 2,5 2,12 8,15 14,12 14,5' -draw 'line 8,8 8,15'
# Window icon: a shaded cube.
convert -size 32x32 xc:none -stroke '#1f2a36' -strokewidth 1 \
    -fill '#9cc3e6' -draw 'polygon 4,10 16,4 28,10 16,16' \
    -fill '#4d88c0' -draw 'polygon 4,10 16,16 16,29 4,23' \
    -fill '#2d5f8f' -draw 'polygon 16,16 28,10 28,23 16,29' icons/Viewer.ico
# Splash: a gradient with a frame drawing and the program's name.
convert -size 282x200 gradient:'#f7f9ef-#efebdc' \
    -fill '#6b8e23' -stroke '#3d5214' -draw 'rectangle 60,60 72,150' -draw 'rectangle 210,60 222,150' \
    -fill '#d2691e' -stroke '#7a3b0d' -draw 'rectangle 54,46 228,62' \
    -fill '#708090' -stroke none -draw 'rectangle 50,150 82,154' -draw 'rectangle 200,150 232,154' \
    -fill '#2b3138' -font DejaVu-Sans-Bold -pointsize 22 -gravity north -annotate +0+10 'Raumschau' \
    -depth 8 -define png:color-type=2 img/splash.png
