#!/usr/bin/env bash
# Installs the Debian packages that Arsenal needs to build, run and test.
# Idempotent: when every package is present it does nothing and asks no registry.
set -euo pipefail

packages=(
    # build tools
    build-essential cmake ninja-build pkg-config
    # Qt 6 Widgets with the offscreen (libqt6gui6) and xcb (qt6-qpa-plugins) platforms
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-translations-l10n libgl-dev
    # the database engines: SQLite read/write, Access read through libmdb, PostgreSQL through libpq
    libsqlite3-dev sqlite3 mdbtools-dev
    # the server register: libpq, and PostgreSQL with openssl for the tests' own servers
    libpq-dev postgresql postgresql-client openssl
    # a connection pooler in front of the tests' servers
    pgbouncer
    # the spreadsheet program and its SDK (cppumaker, UNO headers and libraries)
    libreoffice-calc libreoffice-dev libreoffice-script-provider-python
    # a display for screenshots, and the tools to look at it
    xvfb xauth xdotool imagemagick
    # the install test (window class, desktop entry check) and window frames in the guide's pictures
    x11-utils desktop-file-utils openbox
    # fonts with Cyrillic: a sans-serif for the main windows, Times New Roman's metric twin
    fonts-dejavu-core fonts-liberation
    # tests
    libgtest-dev
    # the fuzz target (scripts/fuzz.sh): clang with libFuzzer and its sanitizer runtimes
    clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "deps.sh: installing ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
