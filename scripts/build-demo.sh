#!/usr/bin/env bash
# Builds the demo game's folder GAME/GameData/ from demo/data/. The sources
# are kept in UTF-8; tsukimi-pack converts the text files (.s, .txt, .dat) to
# Shift-JIS (code page 932) on the way into the pack, as the engine reads
# them, and refuses text without a Shift-JIS form.
set -euo pipefail
BUILD=${1:-build}
GAME=${2:-$BUILD/demo}
TOOL="$BUILD/bin/tsukimi-pack"
cd "$(dirname "$0")/.."
if [ ! -x "$TOOL" ]; then
    echo "build-demo: $TOOL is missing (run make first)" >&2
    exit 1
fi
STAGE="$BUILD/demo-stage"
rm -rf "$STAGE"
mkdir -p "$STAGE" "$GAME/GameData"
cp -R demo/data/. "$STAGE/"
# Pictures and sounds: tsukimi-demo-art draws them and tsukimi-demo-sound
# synthesises them; the stills go into the pack's "image\" folder, the
# sounds into its "sound\" folder, and tsukimi-anim builds the sources of
# demo/anim/ with the other pictures (and the hover sounds) into the pack's
# "anim\" folder.
ANIM_TOOL="$BUILD/bin/tsukimi-anim"
ART_TOOL="$BUILD/bin/tsukimi-demo-art"
RULE_TOOL="$BUILD/bin/tsukimi-rule"
SOUND_TOOL="$BUILD/bin/tsukimi-demo-sound"
if [ -d demo/anim ]; then
    for tool in "$ANIM_TOOL" "$ART_TOOL" "$RULE_TOOL" "$SOUND_TOOL" "$BUILD/bin/tsukimi-model" "$BUILD/bin/tsukimi-motion"; do
        if [ ! -x "$tool" ]; then
            echo "build-demo: $tool is missing (run make first)" >&2
            exit 1
        fi
    done
    ART="$BUILD/demo-art"
    rm -rf "$ART"
    mkdir -p "$ART" "$STAGE/anim"
    "$ART_TOOL" "$ART"
    "$SOUND_TOOL" "$ART"
    mkdir -p "$STAGE/sound"
    cp "$ART"/*.ogg "$ART"/*.wav "$STAGE/sound/"
    # The screen-sized stills go into the pack's "image\" folder as they are.
    mkdir -p "$STAGE/image"
    cp "$ART"/image/*.png "$STAGE/image/"
    # The rule pictures of the screen wipes.
    "$RULE_TOOL" linear 1280 720 "$STAGE/image/rule-diagonal.png" --angle 35
    "$RULE_TOOL" radial 1280 720 "$STAGE/image/rule-radial.png"
    # The lantern chapter: the lantern's model (its OBJ file drawn by
    # tsukimi-demo-art, lit and fogged by demo/model/lantern.json) and the
    # fireflies' movie of the frames tsukimi-demo-art draws.
    MODEL_TOOL="$BUILD/bin/tsukimi-model"
    MOTION_TOOL="$BUILD/bin/tsukimi-motion"
    mkdir -p "$ART/model"
    cp demo/model/lantern.json "$ART/model/lantern.json"
    "$MODEL_TOOL" build "$ART/model/lantern.json" "$ART/lantern.mdl" >/dev/null
    "$MOTION_TOOL" build "$ART/fireflies.m" "$ART"/fireflies/*.png --fps 12 --alpha --quality 85 >/dev/null
    cp demo/anim/*.json "$ART/"
    for source in "$ART"/*.json; do
        name=$(basename "$source" .json)
        "$ANIM_TOOL" build "$source" "$STAGE/anim/$name.b"
    done
    # The backlog's pictures and its scroll bar ("log-*") live beside its
    # layout in "System\Log\".
    mkdir -p "$STAGE/System/Log"
    cp "$ART"/log/*.png "$STAGE/System/Log/"
    for built in "$STAGE"/anim/log-*.b; do
        mv "$built" "$STAGE/System/Log/$(basename "$built" | sed 's/^log-//')"
    done
    # The save and load screens' pictures and animations ("fs-*") live
    # beside their layouts in "System\FileSelect\".
    mkdir -p "$STAGE/System/FileSelect"
    cp "$ART"/fileselect/*.png "$STAGE/System/FileSelect/"
    for built in "$STAGE"/anim/fs-*.b; do
        mv "$built" "$STAGE/System/FileSelect/$(basename "$built" | sed 's/^fs-//')"
    done
fi
# Bitmap fonts: tsukimi-font builds each source of demo/font/ into the pack's
# "System\font\" folder (NAME.of and @NAME.of).
FONT_TOOL="$BUILD/bin/tsukimi-font"
if [ -d demo/font ]; then
    if [ ! -x "$FONT_TOOL" ]; then
        echo "build-demo: $FONT_TOOL is missing (run make first)" >&2
        exit 1
    fi
    mkdir -p "$STAGE/System/font"
    for source in demo/font/*.json; do
        "$FONT_TOOL" build "$source" "$STAGE/System/font"
    done
fi
"$TOOL" create "$GAME/GameData/data0.pack" "$STAGE" >/dev/null
# The player's settings of a first run (anti-aliased text with a shadow);
# settings the player has already changed stay.
if [ -f demo/config.txt ] && [ ! -f "$GAME/GameData/System/config.txt" ]; then
    mkdir -p "$GAME/GameData/System"
    cp demo/config.txt "$GAME/GameData/System/config.txt"
fi
echo "build-demo: $GAME/GameData/data0.pack"
