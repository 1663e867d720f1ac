# What ./run and ./test share. They source it from the top of the checkout.

fail() {
    echo "$*" >&2
    exit 1
}

# Installs the packages of packages.txt, or of the list named, that are missing.
install_packages() {
    local list=${1:-packages.txt}
    command -v dpkg-query >/dev/null ||
        { echo "This is not Debian: install the equivalents of packages.txt yourself." >&2; return; }

    local package missing=() as_root=()
    for package in $(sed 's/#.*//' "$list"); do
        [ "$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null)" = installed ] || missing+=("$package")
    done
    [ ${#missing[@]} -gt 0 ] || return 0

    local advice="As root, run: apt-get update && apt-get install ${missing[*]}"
    if [ "$(id -u)" != 0 ]; then
        command -v sudo >/dev/null || fail "Packages are missing. $advice"
        as_root=(sudo)
    fi
    echo "== Installing ${missing[*]}"
    "${as_root[@]}" apt-get update -q || true
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" ||
        fail "The packages could not be installed. $advice"
}

build_folder() {
    if [ "$1" = default ]; then echo build; else echo "build-$1"; fi
}

# build PRESET [TARGET...]
build() {
    local preset=$1 folder jobs
    shift
    folder=$(build_folder "$preset")
    # A compiler takes up to a gigabyte.
    jobs=$(awk -v cores="$(nproc)" '/^MemTotal/ { n = int($2 / 1000000); print n < 1 ? 1 : n < cores ? n : cores }' /proc/meminfo)

    echo "== Building in $folder/"
    [ -f "$folder/build.ninja" ] || cmake --preset "$preset" --log-level=WARNING ||
        fail "The build could not be set up: see the message above."
    cmake --build "$folder" --parallel "$jobs" ${1:+--target "$@"} || fail "The build failed: see the message above."
}
