#!/usr/bin/env bash
# install_check.sh BUILD PREFIX VERSION: installs BUILD into a fresh PREFIX, checks the
# layout and that every installed binary finds its libraries inside PREFIX (through
# RPATH, never the build folder), then runs the installed viewer on an installed
# example. Exits 77 (skipped) while the viewer or the examples do not exist yet.
set -uo pipefail
build=$1 prefix=$2 version=$3
fail() { echo "FAILED: $*"; exit 1; }
skip() { echo "SKIPPED: $*"; exit 77; }

rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1 ||
    { cat "$prefix.log"; fail "cmake --install"; }

libdir="$prefix/lib/cgnodes"
for file in "$libdir/Cg_Nodes.so" "$libdir/libCg.so" "$libdir/libCgGL.so" \
            "$libdir/libzrvsdk.so" "$prefix/share/doc/cgnodes/README.md"; do
    [[ -f "$file" ]] || fail "not installed: ${file#$prefix/}"
done
# The installed README's links and picture point at installed files.
docdir="$prefix/share/doc/cgnodes"
for target in $(grep -o '](\([^)#:]*\))' "$docdir/README.md" | sed 's/^](//; s/)$//'); do
    [[ -f "$docdir/$target" ]] || fail "the installed README points at a missing $target"
done

# Each binary's own libraries must resolve inside the prefix: an RPATH left from the
# build, or one into the build folder, resolves elsewhere or not at all.
check_resolution() {
    local binary=$1 resolved
    resolved=$(ldd "$binary" 2>&1) || fail "ldd ${binary#$prefix/}: $resolved"
    if grep -q 'not found' <<<"$resolved"; then
        echo "$resolved"; fail "${binary#$prefix/} has unresolved libraries"
    fi
    local name arrow path
    while read -r name arrow path _; do
        [[ "$name" =~ ^lib(Cg|CgGL|zrvsdk)\.so$ ]] || continue
        [[ "$(dirname "$(realpath "$path")")" == "$(realpath "$libdir")" ]] ||
            { echo "$resolved"; fail "${binary#$prefix/} loads $name from $path, outside $libdir"; }
    done <<<"$resolved"
}
for binary in "$libdir"/*.so "$prefix"/bin/*; do
    [[ -f "$binary" ]] && check_resolution "$binary"
done
echo "layout and library resolution: ok"

# A sibling module builds against the installed headers alone: the public header and
# the Cg runtime's beside it, as C.
includedir="$prefix/include/cgnodes"
for file in "$includedir/cg_nodes.h" "$includedir/Cg/cg.h" "$includedir/Cg/cgGL.h"; do
    [[ -f "$file" ]] || fail "not installed: ${file#$prefix/}"
done
printf '#include <cg_nodes.h>\nint main(void) { return sizeof(SemanticBlock) == 30160 ? 0 : 1; }\n' \
    >"$prefix/sibling.c"
compiled=$(cc -std=c99 -Wall -Wextra -Wpedantic -Werror -I"$includedir" -fsyntax-only \
    "$prefix/sibling.c" 2>&1) || { echo "$compiled"; fail "cg_nodes.h does not compile as C from $includedir"; }
echo "installed headers compile as C: ok"

# A C application of the Cg API builds against the installed headers and libraries
# alone, as C99 with implicit declarations as errors; the file calls every function
# the headers declare.
coverage="$(dirname "$0")/api_coverage.c"
declared=$(grep -hoE '^CG(GL)?_API [^(]*\(' "$includedir/Cg/cg.h" "$includedir/Cg/cgGL.h" |
           sed -E 's/.*[ *]([A-Za-z0-9_]+)\($/\1/' | LC_ALL=C sort -u)
called=$(grep -oE '\bcg[A-Za-z0-9_]*\(' "$coverage" | tr -d '(' | LC_ALL=C sort -u)
uncalled=$(LC_ALL=C comm -23 <(echo "$declared") <(echo "$called"))
[[ -z "$uncalled" ]] || fail "tests/install/api_coverage.c calls no" $uncalled
built=$(cc -std=c99 -Werror=implicit-function-declaration -Wall -Wextra -Wpedantic -Werror \
    -I"$includedir" "$coverage" -L"$libdir" -lCgGL -lCg -Wl,-rpath,"$libdir" \
    -o "$prefix/api_coverage" 2>&1) || { echo "$built"; fail "a C99 application of the Cg API does not build"; }
echo "a C99 application calling all $(echo "$declared" | wc -l) Cg functions builds: ok"

viewer="$prefix/bin/cgnodes-view"
[[ -x "$viewer" ]] || skip "cgnodes-view is not built yet; the layout checks passed"
scene="$prefix/share/cgnodes/examples/showcase/scene.json"
[[ -f "$scene" ]] || scene=$(ls "$prefix"/share/cgnodes/examples/*/scene.json 2>/dev/null | head -n 1)
[[ -n "$scene" ]] || skip "no example scene is installed yet; the layout checks passed"

for tool in "$prefix"/bin/*; do
    printed=$("$tool" --version 2>&1) || fail "${tool##*/} --version: $printed"
    grep -qF -- "$version" <<<"$printed" ||
        fail "${tool##*/} --version prints '$printed', not the project's version $version"
done

image="$prefix/render.png"
# As a user runs it: the viewer finds the plug-in in lib/cgnodes/ by itself.
"$viewer" "$scene" -o "$image" ||
    fail "the installed viewer failed on ${scene#$prefix/}"
[[ -s "$image" ]] || fail "the installed viewer wrote no image for ${scene#$prefix/}"
[[ $(head -c 8 "$image" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] ||
    fail "$image is not a PNG file"
# Likewise cgnodes-inspect, with no argument.
inspected=$("$prefix/bin/cgnodes-inspect" 2>&1) ||
    fail "the installed cgnodes-inspect did not find the plug-in: $inspected"
grep -q "^node types: 9$" <<<"$inspected" || fail "cgnodes-inspect printed: $inspected"
echo "installed tools print version $version; installed viewer rendered ${scene#$prefix/}; installed inspect found the plug-in: ok"
