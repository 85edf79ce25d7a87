#!/usr/bin/env bash
# Unattended runs of setup with a home of their own: an installation into a folder with commas,
# blanks and UTF-8, the same again (the appointment file kept, no item twice), another folder
# (the older items go), a copy that fails under a file-size limit (non-zero exit, no empty
# appointment file), an unpacking program that fails, a target inside the source (refused, the
# source unchanged), an upgrade that fails (rolled back byte for byte), and the uninstall
# (everything listed gone; the appointment file, a document and a changed file kept); a record
# with lines naming places outside and a link at the note (nothing outside touched, the lines
# reported), and two runs started together (one installation).
# Every menu, autostart and group file written passes desktop-file-validate.
# Usage: check-unattended.sh BUILD_DIR SOURCE_DIR WORK_DIR
set -euo pipefail
build=$1
root=$2
work=$3
rm -rf "$work"
mkdir -p "$work/home"
export HOME=$work/home
unset XDG_DATA_HOME XDG_CONFIG_HOME SUDO_USER
export QT_QPA_PLATFORM=offscreen
apps=$HOME/.local/share/applications
autostart=$HOME/.config/autostart
groups=$HOME/.local/share/desktop-directories
menus=$HOME/.config/menus/applications-merged

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
count() { find "$1" -maxdepth 1 -name "$2" 2>/dev/null | wc -l; }
validate() {
    local file output
    while IFS= read -r -d '' file; do
        output=$(desktop-file-validate "$file" 2>&1) || fail "$file: $output"
        if grep -qE "error|warning" <<<"$output"; then fail "$file: $output"; fi
    done < <(find "$apps" "$autostart" "$groups" -name '*.desktop' -print0 -o -name '*.directory' -print0)
}
# Items and autostart entries that start in the folder.
itemsFor() { grep -lxF -- "Path=$1" "$apps"/*.desktop "$autostart"/*.desktop 2>/dev/null | wc -l; }

source=$work/source
bash "$root/scripts/setup-source.sh" "$build" "$source" >/dev/null
target="$work/Programme, Tools/Da de viz ü"

echo "== install into $target"
"$source/setup" --unattended --target "$target" --log "$work/setup.log" || fail "install: exit $?"
[ -x "$target/Dadeviz" ] || fail "no program in the target"
[ -s "$target/TERMINE.QLM" ] || fail "no appointment file"
[ -e "$target/ENTPACKT.TXT" ] || fail "the archive was not unpacked"
[ -s "$target/setup.manifest" ] || fail "no record of the installation"
grep -q "Information: " "$work/setup.log" || fail "the boxes are not in the log"
items=$(count "$apps" 'vornaxel-Dadeviz-*.desktop')
[ "$items" -eq 5 ] || fail "$items menu items, expected 5"
[ "$(count "$autostart" '*.desktop')" -eq 1 ] || fail "no autostart entry"
[ "$(itemsFor "$target")" -eq 6 ] || fail "items do not start the target's programs"
grep -q '^Exec=.*" TERMINE.QLM$' "$apps"/*Termine*.desktop || fail "data file argument not as installed"
grep -q '^TryExec=' "$apps"/*Termine*.desktop || fail "no TryExec"
# Everything written is in the record.
for file in "$apps"/*.desktop "$autostart"/*.desktop "$groups"/*.directory "$menus"/*.menu; do
    grep -qF -- "$file" "$target/setup.manifest" || fail "$file not recorded"
done
validate

echo "== the same again, the appointments changed"
printf 'meine Termine' >"$target/TERMINE.QLM"
"$source/setup" --unattended --target "$target" --language 044 --log "$work/setup.log" ||
    fail "reinstall: exit $?"
[ "$(cat "$target/TERMINE.QLM")" = "meine Termine" ] || fail "the appointment file was replaced"
[ "$(count "$apps" 'vornaxel-Dadeviz-*.desktop')" -eq 5 ] || fail "items doubled"
[ "$(count "$autostart" '*.desktop')" -eq 1 ] || fail "autostart entries doubled"
grep -q "^Name=Uninstall Dadeviz$" "$apps"/*.desktop || fail "not in the language asked for"
validate

echo "== into another folder: the older items go"
other=$work/Zweiter
"$source/setup" --unattended --target "$other" --log "$work/setup.log" || fail "second folder: exit $?"
[ "$(count "$apps" 'vornaxel-Dadeviz-*.desktop')" -eq 5 ] || fail "items of two folders"
[ "$(itemsFor "$target")" -eq 0 ] || fail "items of the first folder left"
[ "$(itemsFor "$other")" -eq 6 ] || fail "items of the second folder missing"
grep -q "^entry" "$target/setup.manifest" && fail "the first record still lists entries"
validate

echo "== a copy that fails"
broken=$work/Voll
set +e
(
    trap '' XFSZ
    ulimit -f 64
    exec "$source/setup" --unattended --target "$broken" --no-group --log "$work/broken.log"
)
code=$?
set -e
[ "$code" -ne 0 ] || fail "a failed copy exited 0"
grep -q "^Error: " "$work/broken.log" || fail "no error in the log"
grep -q "installation finished" "$work/broken.log" && fail "success reported after a failed copy"
if [ -e "$broken/TERMINE.QLM" ] && [ ! -s "$broken/TERMINE.QLM" ]; then
    fail "an empty appointment file was left"
fi
# The run is undone: the folder it made is gone, with everything copied into it.
[ ! -e "$broken" ] || fail "files of the failed copy are left: $(ls -A "$broken")"

echo "== an unpacking program that fails"
cp -a "$source" "$work/source-bad"
printf 'no archive' >"$work/source-bad/daten.tgz"
set +e
"$work/source-bad/setup" --unattended --target "$work/Kaputt" --language 044 --log "$work/unpack.log"
code=$?
set -e
[ "$code" -ne 0 ] || fail "a failed unpacking exited 0"
grep -q "^Error: The unpacking program reported an error: .*entpack" "$work/unpack.log" ||
    fail "the error does not name the unpacking program"
grep -q "finished successfully" "$work/unpack.log" && fail "success box after a failed unpacking"

echo "== target inside the source: refused before anything is written"
before=$(cd "$source" && find . -print0 | sort -z | xargs -0 ls -ld --time-style=+%s.%N | md5sum)
set +e
"$source/setup" --unattended --target "$source" --no-group --log "$work/overlap.log"
code=$?
set -e
[ "$code" -ne 0 ] || fail "an installation into its own source exited 0"
[ ! -e "$source/setup.manifest" ] || fail "a record was written into the source"
after=$(cd "$source" && find . -print0 | sort -z | xargs -0 ls -ld --time-style=+%s.%N | md5sum)
[ "$before" = "$after" ] || fail "the source was changed"
cmp -s "$source/setup.ini" "$root/samples/setup-source/setup.ini" ||
    fail "the source's setup.ini was changed (--language is for the run only)"

echo "== an upgrade that fails is rolled back"
snapshot() {
    (cd "$1" && find . -type f -print0 | sort -z | xargs -0 sha256sum)
    find "$apps" "$autostart" "$groups" "$menus" -type f -print0 | sort -z | xargs -0 sha256sum
}
printf 'meine Termine' >"$other/TERMINE.QLM"
snapshot "$other" >"$work/before-upgrade"
cp -a "$source" "$work/source-v2"
printf 'version 2' >>"$work/source-v2/vornaxel.html"
set +e
(
    trap '' XFSZ
    ulimit -f 64
    exec "$work/source-v2/setup" --unattended --target "$other" --log "$work/upgrade.log"
)
code=$?
set -e
[ "$code" -ne 0 ] || fail "a failed upgrade exited 0"
grep -qE "put back|wiederhergestellt" "$work/upgrade.log" || fail "the log does not say that the run was undone"
snapshot "$other" >"$work/after-upgrade"
cmp -s "$work/before-upgrade" "$work/after-upgrade" ||
    fail "the earlier installation changed: $(diff "$work/before-upgrade" "$work/after-upgrade")"
[ -z "$(find "$other" -name '.*.tmp')" ] || fail "temporary files left"
[ ! -e "$other/.setup-aside" ] || fail "files kept aside are left"

echo "== uninstall"
printf 'mein Brief' >"$other/Brief.txt"
printf 'changed' >>"$other/vornaxel.html"
cp "$other/setup.manifest" "$work/listed"
# A user without the rights to remove it (an installation for every user, uninstalled without
# root): nothing is removed, and the message names the files and the command with sudo. Only
# where root can become "nobody" and "nobody" can read the record.
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null &&
    setpriv --reuid=65534 --regid=65534 --clear-groups test -r "$other/setup.manifest"; then
    snapshot "$other" >"$work/before-nobody"
    set +e
    setpriv --reuid=65534 --regid=65534 --clear-groups env HOME="$work/nobody" \
        "$source/setup" --uninstall "$other" --language 044 >"$work/nobody.log" 2>&1
    code=$?
    set -e
    [ "$code" -ne 0 ] || fail "an uninstall without the rights exited 0"
    grep -q "Dadeviz: Permission denied" "$work/nobody.log" || fail "files not named: $(cat "$work/nobody.log")"
    grep -q "^sudo .* --uninstall " "$work/nobody.log" || fail "no sudo command: $(cat "$work/nobody.log")"
    snapshot "$other" >"$work/after-nobody"
    cmp -s "$work/before-nobody" "$work/after-nobody" || fail "an uninstall without the rights removed files"
fi
# An uninstall writes no settings: it makes no settings folder either.
rm -rf "$HOME/.config/vornaxel"
"$source/setup" --uninstall "$other" --log "$work/setup.log" || fail "uninstall: exit $?"
[ ! -e "$HOME/.config/vornaxel" ] || fail "the uninstall made $HOME/.config/vornaxel"
while IFS=$'\t' read -r kind name _; do
    case $kind in
    file) path=$other/$name ;;
    entry | group | note) path=$name ;;
    *) continue ;;
    esac
    if [ "$name" = TERMINE.QLM ] || [ "$name" = vornaxel.html ]; then
        [ -s "$path" ] || fail "the appointment file was removed"
    elif [ -e "$path" ]; then
        fail "$path is left"
    fi
done <"$work/listed"
[ "$(count "$apps" 'vornaxel-*.desktop')" -eq 0 ] || fail "menu items left"
[ "$(count "$autostart" 'vornaxel-*.desktop')" -eq 0 ] || fail "autostart entries left"
[ "$(count "$groups" 'vornaxel-*.directory')" -eq 0 ] || fail "the empty group is left"
[ ! -e "$other/setup.manifest" ] || fail "the record is left"
# Copied and unpacked files alike were recorded: only the appointments, the user's document
# and the file the user changed stay.
[ "$(ls -A "$other" | tr '\n' ' ')" = "Brief.txt TERMINE.QLM vornaxel.html " ] ||
    fail "left in the folder: $(ls -A "$other")"
grep -q "^kept (changed since the installation): .*vornaxel.html" "$work/setup.log" ||
    fail "the changed file is not listed as kept"
[ ! -e "$HOME/.local/share/vornaxel/setup-Dadeviz.target" ] || fail "the note of the installation is left"
echo "== a tampered record and a planted link touch nothing outside the target"
victim=$work/victim/vornaxel-Dadeviz-x.desktop
mkdir -p "$work/victim"
printf 'precious' >"$victim"
printf 'entry\t%s\nfile\t../victim/vornaxel-Dadeviz-x.desktop\nrun\tbegun\nrun-outside\t%s\t\n' \
    "$victim" "$victim" >>"$target/setup.manifest"
note=$HOME/.local/share/vornaxel/setup-Dadeviz.target
mkdir -p "$(dirname "$note")"
rm -f "$note"
ln -s "$victim" "$note"
"$source/setup" --unattended --target "$target" --language 044 --log "$work/tamper.log" \
    2>"$work/tamper.err" || fail "tampered record: exit $?"
[ "$(cat "$victim")" = precious ] || fail "written outside the target"
[ ! -L "$note" ] || fail "the note was written through a link"
grep -q "^Warning: The list of installed files names a place outside .*victim" "$work/tamper.log" ||
    fail "the ignored lines are not reported"
grep -q XDG_RUNTIME_DIR "$work/tamper.err" && fail "XDG_RUNTIME_DIR noise in an unattended run"
"$source/setup" --uninstall "$target" --remove-data --log "$work/setup.log" || fail "uninstall: exit $?"
[ "$(cat "$victim")" = precious ] || fail "the uninstall removed a file outside the target"
[ ! -e "$target" ] || fail "left in the folder: $(ls -A "$target")"

echo "== two runs at once end as one installation"
both=$work/Zugleich
"$source/setup" --unattended --target "$both" --no-group --language 044 --log "$work/a.log" \
    >/dev/null 2>&1 &
a=$!
"$source/setup" --unattended --target "$both" --no-group --language 044 --log "$work/b.log" \
    >/dev/null 2>&1 &
b=$!
set +e
wait $a
ca=$?
wait $b
cb=$?
set -e
[ $ca -eq 0 ] || [ $cb -eq 0 ] || fail "neither of two runs installed: $(cat "$work/a.log" "$work/b.log")"
if [ $ca -ne 0 ] || [ $cb -ne 0 ]; then
    grep -q "^Error: Another installation or removal is running" "$work/a.log" "$work/b.log" ||
        fail "the refused run does not say why: $(cat "$work/a.log" "$work/b.log")"
fi
grep -q "^run" "$both/setup.manifest" && fail "a run was left unfinished"
[ -x "$both/Dadeviz" ] && [ -e "$both/ENTPACKT.TXT" ] || fail "not a whole installation"
"$source/setup" --uninstall "$both" --remove-data --log "$work/setup.log" || fail "uninstall: exit $?"
[ ! -e "$both" ] || fail "left in the folder: $(ls -A "$both")"
echo "all unattended runs passed"
