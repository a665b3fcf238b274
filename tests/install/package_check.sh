#!/usr/bin/env bash
# package_check.sh BUILD OUT VERSION: makes the Debian package of BUILD with CPack in OUT
# and checks its control fields and that it holds the install layout under /usr.
# Exits 77 (skipped) where dpkg-deb is not available.
set -uo pipefail
build=$1 out=$2 version=$3
fail() { echo "FAILED: $*"; exit 1; }
command -v dpkg-deb >/dev/null || { echo "SKIPPED: dpkg-deb is not installed"; exit 77; }

rm -rf "$out"
mkdir -p "$out"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
    { cat "$out/cpack.log"; fail "cpack -G DEB"; }
deb=$(ls "$out"/cgnodes_*.deb 2>/dev/null | head -n 1)
[[ -n "$deb" ]] || { cat "$out/cpack.log"; fail "cpack made no cgnodes_*.deb"; }

[[ $(dpkg-deb -f "$deb" Package) == cgnodes ]] || fail "package name is not cgnodes"
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] ||
    fail "package version $(dpkg-deb -f "$deb" Version), not the project's $version"
[[ "$deb" == *"_${version}_"* ]] || fail "file name ${deb##*/} does not carry $version"
grep -q 'libopengl0' <<<"$(dpkg-deb -f "$deb" Depends)" ||
    fail "Depends ($(dpkg-deb -f "$deb" Depends)) misses the OpenGL library"

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for path in ./usr/lib/cgnodes/Cg_Nodes.so ./usr/lib/cgnodes/libCg.so ./usr/lib/cgnodes/libCgGL.so \
            ./usr/lib/cgnodes/libzrvsdk.so ./usr/share/doc/cgnodes/README.md \
            ./usr/include/cgnodes/cg_nodes.h; do
    grep -qx -- "$path" <<<"$contents" || fail "${deb##*/} does not hold $path"
done
echo "${deb##*/}: cgnodes $version with the install layout under /usr: ok"
