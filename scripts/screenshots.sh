#!/usr/bin/env bash
# Renews the pictures of the user guide (docs/*.png): starts the program on a display of its own
# (Xvfb, with the openbox window manager for the title bars), on the demo database written into a
# temporary folder, walks through the main tasks with xdotool and saves one picture per step.
#
#   scripts/screenshots.sh                      # pictures into docs/
#   SHOTS_SCALE=2 SHOTS_DIR=/tmp/x scripts/screenshots.sh   # the same at a device-pixel ratio of 2
#   SHOTS_KEEP=1 scripts/screenshots.sh        # keeps the temporary folder (database, logs)
#
# BUILD_DIR names the build folder (build/ by default); the program and mkdemo are built if needed.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
out=${SHOTS_DIR:-$top/docs}
scale=${SHOTS_SCALE:-1}

for tool in Xvfb openbox xdotool xwininfo setxkbmap import soffice sqlite3; do
    command -v "$tool" >/dev/null || { echo "screenshots.sh: $tool is missing (scripts/deps.sh installs it)" >&2; exit 1; }
done
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$top" -B "$build" -G Ninja
fi
cmake --build "$build" --target arsenal mkdemo
mkdir -p "$out"

work=$(mktemp -d /tmp/arsenal-shots.XXXXXX)
pids=()
cleanup() {
    # The program and what it started (LibreOffice detaches from the program) carry this
    # run's folder in their environment; nothing else is touched.
    local pid ours
    ours=$(grep -lzs "^ARSENAL_SHOTS_RUN=$work\$" /proc/[0-9]*/environ | cut -d/ -f3 || true)
    for pid in "${pids[@]}" $ours; do
        [ "$pid" != "$$" ] && kill "$pid" 2>/dev/null || true
    done
    sleep 1
    if [ -n "${SHOTS_KEEP:-}" ]; then
        echo "screenshots.sh: kept $work"
    else
        rm -rf "$work"
    fi
}
trap cleanup EXIT

# A display of its own, at a size that holds the windows at the chosen scale.
exec 3>"$work/display"
Xvfb -displayfd 3 -nolisten tcp -screen 0 "$((1024 * scale))x$((768 * scale))x24" >"$work/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { echo "screenshots.sh: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
export HOME="$work/home" ARSENAL_SHOTS_RUN="$work"
mkdir -p "$HOME"
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)

# The window system shows each caption followed by the program's title ("База данных — arsenal");
# a caption pattern ending in $own matches it with or without.
own='( — arsenal)?$'

# A window by its caption (a regular expression), once it is shown; fails after 30 s.
window() {
    local id
    for _ in $(seq 150); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 || true)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        sleep 0.2
    done
    echo "screenshots.sh: no window \"$1\"" >&2
    return 1
}

gone() {
    for _ in $(seq 50); do
        xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
        sleep 0.2
    done
    echo "screenshots.sh: window \"$1\" stays open" >&2
    return 1
}

# A click at a point of a window's client area, in the layout's pixels (96 dpi), with the left
# mouse button or the one given (3: the right); the window is brought to the front first, since
# the program's windows overlap.
click() {
    xdotool windowactivate --sync "$1" 2>/dev/null || true
    xdotool mousemove --window "$1" "$(($2 * scale))" "$(($3 * scale))" click "${4:-1}"
    sleep 0.4
}

# Typing. xdotool types a character that the keyboard map lacks by remapping a spare key, and the
# program may read the key before the new map, losing the character; so Russian text is typed
# with the Russian layout, where every character of it has a key, and paths with the US one.
layout=us
type_text() {
    local want=us
    if LC_ALL=C.UTF-8 grep -q '[^ -~]' <<<"$1"; then
        want=ru
    fi
    if [ "$want" != "$layout" ]; then
        setxkbmap -layout "$want"
        layout=$want
        sleep 0.5
    fi
    xdotool type --delay 40 "$1"
    sleep 0.3
}

# The keyboard layout for keys (not text) that name Latin characters: ctrl+shift+semicolon.
use_layout() {
    if [ "$1" != "$layout" ]; then
        setxkbmap -layout "$1"
        layout=$1
        sleep 0.5
    fi
}

# The picture must show what was typed: a garbled entry fails the run.
expect() {
    if [ "$1" != "$2" ]; then
        echo "screenshots.sh: expected \"$2\", found \"$1\"" >&2
        exit 1
    fi
}

key() {
    xdotool key "$@"
    sleep 0.4
}

# The screen where a window is, its frame included, with what lies over it (a menu, a small box,
# a tip) and the given room more to the right and below, as it is: nothing is brought forward.
shot_over() {
    local frame geometry x y w h
    sleep 0.8
    # The frame's place and size: the window manager puts the window into its frame, the parent.
    frame=$(xwininfo -tree -id "$2" | sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p')
    geometry=$(xwininfo -id "$frame")
    x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$geometry")
    y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$geometry")
    w=$(sed -n 's/.*Width: *//p' <<<"$geometry")
    h=$(sed -n 's/.*Height: *//p' <<<"$geometry")
    import -window root -crop "$((w + ${3:-0}))x$((h + ${4:-0}))+$x+$y" +repage "$out/$1.png"
    echo "screenshots.sh: $out/$1.png"
}

# The window with its frame, as the user sees it.
shot() {
    xdotool windowactivate --sync "$2" 2>/dev/null || true
    sleep 0.6
    import -frame -window "$2" "$out/$1.png"
    echo "screenshots.sh: $out/$1.png"
}

# The demo database and an empty workbook for the report.
# The program starts in a folder of its own, so that the file dialog shows only these two.
demo="$work/demo"
mkdir -p "$demo"
"$build/mkdemo" "$demo/chop.mdb" >/dev/null
# A weapon taken two hours ago and not back: out now, not yet overdue (the demo's are older).
sqlite3 "$demo/chop.mdb" "INSERT INTO Kontrol (ID_S, ID_G, Date_take, Date_put)
    VALUES (7, 12, strftime('%Y-%m-%d %H:%M:00', 'now', 'localtime', '-2 hours'), NULL)"
printf 'Отчёт\n' >"$work/otchet.csv"
soffice --headless --norestore "-env:UserInstallation=file://$work/convert-profile" \
    --convert-to ods --outdir "$demo" "$work/otchet.csv" >"$work/convert.log" 2>&1

cd "$demo"
QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="$scale" "$build/arsenal" >"$work/arsenal.log" 2>&1 &
pids+=($!)

main=$(window "^База данных$own")
shot 01-main-start "$main"

# Connect: the file dialog, the path typed into its file name box.
click "$main" 304 396
dialog=$(window "^(Открыть|Open)$own")
shot 02-connect-dialog "$dialog"
key ctrl+a
type_text "$demo/chop.mdb"
key Return
sleep 1
shot 03-main-sotrudniki "$main"

# Switch tables.
click "$main" 56 368
shot 04-main-guns "$main"
click "$main" 56 392
shot 05-main-kontrol "$main"

# Sorting, finding and filtering in the log: Kontrol sorted by Date_take, newest first (two
# clicks on the column's title) from its first row; the weapons out now stand out, overdue ones
# in red.
# The columns: ID_S and ID_G with the names beside the numbers, then Date_take from x 326 and
# Date_put from x 442.
click "$main" 500 84
click "$main" 383 72
click "$main" 383 72
key ctrl+Home
shot 18-sort-kontrol "$main"

# Ctrl+F: the find box, and the row found.
key ctrl+Home
click "$main" 383 84
key ctrl+f
window "^Найти$own" >/dev/null
type_text "17.11.2026 08:1"
key Return
shot_over 19-find-box "$main"
key Escape
gone "^Найти$own"

# The grid's menu on the empty Date_put of the weapon out now; then only the weapons out.
key ctrl+Home
click "$main" 500 84 3
shot_over 20-grid-menu "$main" 200
key Escape
key ctrl+shift+f
shot 21-filter-out-now "$main"
# The tip of an overdue row.
xdotool mousemove --window "$main" 100 116
sleep 1.5
shot_over 22-out-now-tip "$main"
key ctrl+shift+l

# A weapon taken and returned, in the fewest keys. The navigator's + puts the typing into the new
# row's ID_S; a part of the name opens the list of employees, Enter takes the marked one and goes
# on to ID_G; the weapon by a part of its number; Ctrl+Shift+; puts the date and time now, Enter
# writes the cell and Enter again stores the row.
click "$main" 273 292
type_text "федор"
shot_over 40-take-employee "$main"
key Return
type_text "ил 9315"
shot_over 41-take-weapon "$main"
key Return
use_layout us
key ctrl+shift+semicolon
shot 42-take-date "$main"
key Return
key Return
expect "$(sqlite3 "$demo/chop.mdb" "SELECT ID_S || '/' || ID_G || '/' || ifnull(Date_put, 'на руках') FROM Kontrol \
    WHERE rowid = (SELECT max(rowid) FROM Kontrol)")" "27/39/на руках"
shot 43-take-stored "$main"
# Returned: the row's Date_put, the time now, Enter, Enter.
key Right
key ctrl+shift+semicolon
shot 44-return-date "$main"
key Return
key Return
expect "$(sqlite3 "$demo/chop.mdb" "SELECT Date_put IS NOT NULL FROM Kontrol WHERE rowid = (SELECT max(rowid) FROM Kontrol)")" "1"
shot 45-return-stored "$main"

# The record editor on that row of the log: each number with the name of the row it means.
click "$main" 504 396
editor=$(window "^Добавить/Редактировать$own")
shot 47-editor-kontrol "$editor"
click "$editor" 401 220
gone "^Добавить/Редактировать$own"

click "$main" 56 344

# The record editor on the third employee: change the telephone and save.
click "$main" 200 120
click "$main" 504 396
editor=$(window "^Добавить/Редактировать$own")
click "$editor" 244 82
key ctrl+a
type_text "+7 (495) 123-45-67"
shot 06-editor-edit "$editor"
click "$editor" 256 220
expect "$(sqlite3 "$demo/chop.mdb" "SELECT Telefon FROM Sotrudniki WHERE ID_S = 3")" "+7 (495) 123-45-67"
shot 07-main-after-save "$main"

# A new row in the editor, saved.
click "$editor" 104 220
click "$editor" 244 18
type_text "31"
key Tab
type_text "Орлов Пётр Ильич"
key Tab
type_text "+7 (916) 555-01-02"
key Tab
type_text "г. Москва, ул. Лесная, д. 5, кв. 12"
key Tab
type_text "УЧО 12 № 3456789"
shot 08-editor-new-row "$editor"
click "$editor" 256 220
expect "$(sqlite3 "$demo/chop.mdb" "SELECT FIO || '|' || Telefon || '|' || Adress || '|' || License FROM Sotrudniki WHERE ID_S = 31")" \
    "Орлов Пётр Ильич|+7 (916) 555-01-02|г. Москва, ул. Лесная, д. 5, кв. 12|УЧО 12 № 3456789"
click "$editor" 401 220
gone "^Добавить/Редактировать$own"

# Delete the new row with the navigator: the question first.
click "$main" 332 292
confirm=$(window "^Удаление$own")
shot 09-delete-confirm "$confirm"
key Return
gone "^Удаление$own"

# The query inspector and its three searches.
click "$main" 504 332
inspector=$(window "^Инспектор запросов$own")
shot 10-inspector "$inspector"

click "$inspector" 472 228
input=$(window "^Запрос$own")
type_text "Иван"
shot 11-search-fio-input "$input"
key Return
gone "^Запрос$own"
shot 12-search-fio "$inspector"

click "$inspector" 472 292
input=$(window "^Запрос$own")
type_text "ИЖ-71"
key Return
results=$(window 'Поиск по модели оружия')
expect "$(xdotool getwindowname "$results" | sed 's/.*«\(.*\)».*/\1/')" "ИЖ-71"
shot 13-search-model "$results"

click "$inspector" 149 236
input=$(window "^Запрос$own")
# A day that is not in the calendar is refused in its box, which stays open for it to be corrected.
type_text "31.11.2026"
key Return
shot 46-period-refused "$input"
key ctrl+a
type_text "17.11.2026"
shot 14-search-period-input "$input"
key Return
sleep 0.6
type_text "18.11.2026"
key Return
results=$(window 'Оружие в эксплуатации')
expect "$(xdotool getwindowname "$results" | sed 's/ — .*//')" "Оружие в эксплуатации с 17.11.2026 по 18.11.2026"
shot 15-search-period "$results"

# The search windows belong to the main window and stay in front of it: closed (only hidden) first.
for owned in "$results" "$inspector"; do
    xdotool windowactivate --sync "$owned" 2>/dev/null || true
    key alt+F4
done
gone 'Оружие в эксплуатации'
gone "^Инспектор запросов$own"

# A message: a database file that does not exist. Then connect again to the demo database.
click "$main" 304 396
dialog=$(window "^(Открыть|Open)$own")
key ctrl+a
type_text "$demo/netu.mdb"
key Return
error=$(window '^arsenal$')
shot 16-error-missing-file "$error"
key Return
gone '^arsenal$'
click "$main" 304 396
dialog=$(window "^(Открыть|Open)$own")
key ctrl+a
type_text "$demo/chop.mdb"
key Return
gone "^(Открыть|Open)$own"

# The report of the chosen table (Sotrudniki) into the workbook, shown in LibreOffice Calc.
click "$main" 504 364
dialog=$(window "^(Открыть|Open)$own")
key ctrl+a
type_text "$demo/otchet.ods"
key Return
calc=$(window 'otchet') || {
    echo "screenshots.sh: no Calc window here; a LibreOffice that Arsenal started earlier for this user" \
        "may have taken the workbook on another display: close it and run again" >&2
    exit 1
}
sleep 3
shot 17-report-calc "$calc"
