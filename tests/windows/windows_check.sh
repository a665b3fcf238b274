#!/usr/bin/env bash
# The Windows build's checks, run by ctest on Linux:
#   windows_check.sh build   SOURCE BUILD  configures the windows preset into BUILD and builds it
#   windows_check.sh exports SOURCE BUILD  Cg_Nodes.dll exports exactly the names of exports.map
#                                          and needs no MinGW runtime DLL beside it
#   windows_check.sh wine    SOURCE BUILD  a small host loads the DLL under Wine and checks it
#   windows_check.sh install SOURCE BUILD  `cmake --install` puts the four DLLs in lib/cgnodes/
#   windows_check.sh toolkit SOURCE BUILD  with -DCGNODES_CG=system, the DLL builds against a
#                                          toolkit laid out as NVIDIA's Windows one (lib.x64/cg.lib)
# Exits 77 (skipped) when the MinGW toolchain or Wine is not installed.
set -uo pipefail
mode=$1 source=$2 build=$3
dll="$build/bin/Cg_Nodes.dll"
triple=x86_64-w64-mingw32

skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*"; exit 1; }

need_toolchain() {
    command -v $triple-g++ >/dev/null && command -v $triple-objdump >/dev/null ||
        skip "the MinGW-w64 toolchain is not installed (scripts/install-deps windows)"
}

need_dll() {
    [[ -f "$dll" ]] || skip "$dll was not built (see windows_cross_build)"
}

cross_build() {
    need_toolchain
    local started=$SECONDS
    (cd "$source" && cmake --preset windows -B "$build" >"$build.configure.log" 2>&1) ||
        { cat "$build.configure.log"; fail "configuring the windows preset"; }
    # Keep going past the first failure, so that one run names every file that fails.
    local keepGoing=(-k)
    grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja' "$build/CMakeCache.txt" && keepGoing=(-k 0)
    if ! cmake --build "$build" -j "$(nproc)" -- "${keepGoing[@]}" >"$build.build.log" 2>&1; then
        grep -E 'error|undefined reference|cannot export' "$build.build.log" |
            grep -v 'not remade because of errors' | sort -u | head -n 60
        fail "the cross build; the lines above name each file and error (all of it: $build.build.log)"
    fi
    echo "cross build took $((SECONDS - started)) s"
}

# The names between "global:" and "local:" of the version script, one a line, sorted.
allowed_exports() {
    sed -n '/global:/,/local:/p' "$source/plugin/exports.map" |
        grep -v -e 'global:' -e 'local:' | tr -d ' ;\t' | grep -v '^$' | LC_ALL=C sort
}

# The name pointer table of the DLL's export directory, one name a line, sorted.
dll_exports() {
    $triple-objdump -p "$dll" |
        sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' |
        sed -n 's/^[[:space:]]*\[[[:space:]]*[0-9]*\][[:space:]]*//p' | LC_ALL=C sort
}

check_exports() {
    need_toolchain
    need_dll
    local allowed actual imports
    allowed=$(allowed_exports)
    actual=$(dll_exports)
    [[ -n "$actual" ]] || fail "no export table in $dll"
    if [[ "$allowed" != "$actual" ]]; then
        diff <(echo "$allowed") <(echo "$actual") | sed -n 's/^< /missing: /p; s/^> /extra:   /p'
        fail "the export table of Cg_Nodes.dll differs from plugin/exports.map"
    fi
    echo "exports: $(echo "$actual" | wc -l) names, as in plugin/exports.map"
    imports=$($triple-objdump -p "$dll" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z')
    echo "imports:" $imports
    for needed in cg.dll cggl.dll zrvsdk.dll opengl32.dll; do
        grep -qx "$needed" <<<"$imports" || fail "Cg_Nodes.dll does not import $needed"
    done
    if grep -E '^lib(stdc\+\+|gcc_s|winpthread)' <<<"$imports"; then
        fail "Cg_Nodes.dll needs a MinGW runtime DLL that a Windows host does not have"
    fi
    # The version record, which Windows shows in the file's properties (UTF-16 texts).
    local dir version
    dir=$(dirname "$dll")
    version=$(sed -n 's/^project(cgnodes VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
    for file in Cg_Nodes.dll cg.dll cgGL.dll zrvsdk.dll; do
        strings -el "$dir/$file" | grep -qx "$version" ||
            fail "$file has no version record naming $version"
    done
    echo "version records: $version in the four DLLs"
}

find_wine() {
    command -v wine64 || { [[ -x /usr/lib/wine/wine64 ]] && echo /usr/lib/wine/wine64; }
}

check_under_wine() {
    need_toolchain
    need_dll
    local wine host="$build/bin/cgnodes-wine-host.exe"
    wine=$(find_wine) || skip "Wine is not installed (scripts/install-deps wine)"
    [[ -f "$host" ]] || fail "$host was not built"
    export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    # The first run creates the prefix; its chatter goes to the log, not the test output.
    [[ -d "$WINEPREFIX" ]] || timeout 300 "$wine" wineboot --init >"$build.wineboot.log" 2>&1
    (cd "$build/bin" && timeout 120 "$wine" cgnodes-wine-host.exe Cg_Nodes.dll)
    local status=$?
    [[ $status -eq 124 ]] && fail "the host program did not finish within 120 s under Wine"
    [[ $status -eq 0 ]] || fail "the host program reported failures under Wine (exit $status)"
}

# A Windows host finds a plug-in's DLLs beside it, so all four share one folder and no
# import library or MinGW runtime comes along; the header for sibling modules does.
check_install() {
    need_toolchain
    need_dll
    local stage="$build.install" installed
    rm -rf "$stage"
    cmake --install "$build" --prefix "$stage" >"$stage.log" 2>&1 ||
        { cat "$stage.log"; fail "cmake --install of the cross build"; }
    installed=$(cd "$stage" && find . -name '*.dll*' -o -name '*.a' -o -name '*.exe' | LC_ALL=C sort)
    local expected
    expected=$(printf './lib/cgnodes/%s\n' Cg_Nodes.dll cg.dll cgGL.dll zrvsdk.dll | LC_ALL=C sort)
    [[ "$installed" == "$expected" ]] ||
        { echo "installed:" $installed; fail "the Windows install is not the four DLLs in lib/cgnodes/"; }
    [[ -f "$stage/include/cgnodes/cg_nodes.h" ]] ||
        fail "the Windows install has no include/cgnodes/cg_nodes.h for sibling modules"
    echo "install: the four DLLs in lib/cgnodes/ and the sibling modules' header: ok"
}

# NVIDIA's toolkit is not here; our own import libraries, renamed as the toolkit names
# them, stand in for it, so what is checked is that FindCg finds that layout and the
# plug-in links against it alone.
check_toolkit() {
    need_toolchain
    need_dll
    local toolkit="$build.toolkit" scratch="$build.toolkit-build"
    rm -rf "$toolkit" "$scratch"
    mkdir -p "$toolkit/include/Cg" "$toolkit/lib.x64"
    cp "$source/cg/include/Cg/cg.h" "$source/cg/include/Cg/cgGL.h" "$toolkit/include/Cg/"
    cp "$build/cg/libcg.dll.a" "$toolkit/lib.x64/cg.lib"
    cp "$build/cg/libcgGL.dll.a" "$toolkit/lib.x64/cgGL.lib"
    (cd "$source" && cmake --preset windows -B "$scratch" -DCGNODES_CG=system \
        -DCG_ROOT="$toolkit" >"$scratch.log" 2>&1) || { cat "$scratch.log"; fail "configuring"; }
    grep -q "Found Cg: $toolkit/lib.x64/cg.lib" "$scratch.log" ||
        { cat "$scratch.log"; fail "FindCg did not find the toolkit's lib.x64/cg.lib"; }
    cmake --build "$scratch" --target Cg_Nodes -j "$(nproc)" >>"$scratch.log" 2>&1 ||
        { grep -E 'error|undefined' "$scratch.log" | head -n 40; fail "building against the toolkit"; }
    echo "the DLL builds against a Windows toolkit layout at CG_ROOT: ok"
}

case "$mode" in
    build) cross_build ;;
    exports) check_exports ;;
    wine) check_under_wine ;;
    install) check_install ;;
    toolkit) check_toolkit ;;
    *) fail "unknown mode '$mode' (build, exports, wine, install, toolkit)" ;;
esac
