#!/usr/bin/env bash
# The installed program: `cmake --install` into a fresh prefix lays out the
# program, libkit, the add-ons and the desktop files; the validators accept
# the menu entry and the software-centre entry; and the installed program,
# started headless with a movie, finds libkit and its add-ons (the Movie
# Looper goes into Source 1 for the movie), as the scripting tool shows.
#   install-test.sh BUILD-DIR
set -u
build=$1
work=$(mktemp -d)
chmod 700 "$work"
export XDG_RUNTIME_DIR=$work
pid=
finish() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap finish EXIT
fail() {
    echo "install-test: $1"
    for f in "$work"/*.log; do [ -f "$f" ] && { echo "--- $f"; cat "$f"; }; done
    exit 1
}

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || fail "cmake --install failed"
id=example.tapiocacircus.TapiocaCircus
for file in bin/TapiocaCircus bin/tc-script lib/tapioca-circus/libkit.so \
    lib/tapioca-circus/add-ons/BasePack lib/tapioca-circus/add-ons/Blendlab \
    share/applications/$id.desktop share/mime/packages/$id.xml \
    share/metainfo/$id.metainfo.xml share/man/man1/TapiocaCircus.1 \
    share/icons/hicolor/32x32/apps/$id.png share/icons/hicolor/64x64/apps/$id.png \
    share/icons/hicolor/128x128/apps/$id.png; do
    [ -e "$prefix/$file" ] || fail "$file is not installed"
done
for size in 32 64 128; do
    file "$prefix/share/icons/hicolor/${size}x$size/apps/$id.png" |
        grep -q "PNG image data, $size x $size, 8-bit/color RGBA" ||
        fail "the $size pixel icon is not a $size x $size RGBA PNG"
done
desktop-file-validate "$prefix/share/applications/$id.desktop" >"$work/desktop.log" 2>&1 ||
    fail "desktop-file-validate refuses the menu entry"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" >"$work/appstream.log" 2>&1 ||
    fail "appstreamcli refuses the metainfo"
grep -q "^Exec=TapiocaCircus %F$" "$prefix/share/applications/$id.desktop" ||
    fail "the menu entry does not start the program with files"
grep -q '<glob pattern="\*.tcsetup"/>' "$prefix/share/mime/packages/$id.xml" ||
    fail "the set-up type has no glob"
man -l "$prefix/share/man/man1/TapiocaCircus.1" 2>/dev/null | grep -q "display=headless" ||
    fail "the manual page does not render"

# Nothing of the build tree is needed any more.
ldd "$prefix/bin/TapiocaCircus" | grep -q "$prefix/bin/../lib/tapioca-circus/libkit.so" ||
    fail "the installed program does not find the installed libkit"
"$prefix/bin/TapiocaCircus" --version | grep -q "^Tapioca Circus [0-9]" ||
    fail "the installed program tells no version"

ffmpeg -loglevel error -f lavfi -i testsrc=size=64x48:rate=10 -frames:v 10 -c:v libx264 \
    -pix_fmt yuv420p "$work/clip.mp4" || fail "the clip could not be made"
cd "$work"
TC_DISPLAY=headless "$prefix/bin/TapiocaCircus" clip.mp4 >"$work/program.log" 2>&1 &
pid=$!
tool=("$prefix/bin/tc-script" --pid="$pid")
for _ in $(seq 300); do
    "${tool[@]}" count Window >/dev/null 2>&1 && break
    kill -0 "$pid" 2>/dev/null || fail "the installed program ended"
    sleep 0.1
done
"${tool[@]}" count Window >/dev/null 2>&1 || fail "the installed program never answered"
# The settings of Source 1 open once the Movie Looper is in the slot.
for _ in $(seq 300); do
    "${tool[@]}" set Value of View source1ui of Window "Tapioca Circus!" to 1 >/dev/null 2>&1
    label=$("${tool[@]}" get Label of View radio1 of Window "Source 1 UI" 2>/dev/null)
    [ "$label" = Forwards ] && break
    sleep 0.1
done
[ "$label" = Forwards ] || fail "the installed program did not load the Movie Looper from its add-ons"
echo "install-test: passed"
