#!/usr/bin/env bash
# The NVIDIA Cg Toolkit option (-DCGNODES_CG=system), checked without the toolkit:
#   cg_toolkit_check.sh missing SOURCE SCRATCH
#       configuring with no toolkit installed fails, naming what was looked for and
#       the hint variables
#   cg_toolkit_check.sh layout SOURCE SCRATCH BUILD_BIN
#       our own runtime, laid out as the toolkit installs (include/Cg/*.h, lib/libCg*.so),
#       is found through CG_ROOT and the plug-in builds against it: the plug-in needs
#       nothing of the runtime but its public headers and libraries
#   cg_toolkit_check.sh calls SOURCE PLUGIN
#       the built plug-in calls no Cg function outside tests/install/nvidia_cg_calls.txt
set -uo pipefail
mode=$1 source=$2 scratch=$3
fail() { echo "FAILED: $*"; exit 1; }
skip() { echo "SKIPPED: $*"; exit 77; }

configure_system() {
    rm -rf "$scratch/build"
    mkdir -p "$scratch"
    env -u CG_ROOT -u CG_INC_PATH -u CG_LIB_PATH -u CG_LIB64_PATH \
        cmake -S "$source" -B "$scratch/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCGNODES_WERROR=ON -DCGNODES_CG=system "$@" >"$scratch/configure.log" 2>&1
}

check_missing() {
    if configure_system; then
        skip "a Cg Toolkit is installed here ($(grep -m1 'Found Cg' "$scratch/configure.log")); \
the missing-toolkit message cannot be checked"
    fi
    local expected
    for expected in "Could NOT find Cg" "Cg/cg.h" "libraries Cg and CgGL" \
                    "CG_ROOT" "CG_INC_PATH" "CG_LIB_PATH" "CGNODES_CG=builtin"; do
        grep -qF -- "$expected" "$scratch/configure.log" || {
            cat "$scratch/configure.log"; fail "the message does not say '$expected'"; }
    done
    echo "configuring without a toolkit fails and names Cg/cg.h, Cg, CgGL and the hints: ok"
}

check_layout() {
    local bin=$1 toolkit="$scratch/toolkit" plugin
    [[ -f "$bin/libCg.so" && -f "$bin/libCgGL.so" ]] || skip "our runtime is not built in $bin"
    rm -rf "$toolkit"
    mkdir -p "$toolkit/include/Cg" "$toolkit/lib"
    cp "$source/cg/include/Cg/cg.h" "$source/cg/include/Cg/cgGL.h" "$toolkit/include/Cg/"
    cp "$bin/libCg.so" "$bin/libCgGL.so" "$toolkit/lib/"
    configure_system -DCG_ROOT="$toolkit" || { cat "$scratch/configure.log"; fail "configuring"; }
    grep -q "Found Cg: $toolkit/lib/libCg.so" "$scratch/configure.log" ||
        { cat "$scratch/configure.log"; fail "FindCg did not report the toolkit at $toolkit"; }
    cmake --build "$scratch/build" --target Cg_Nodes -j "$(nproc)" >"$scratch/build.log" 2>&1 ||
        { tail -n 40 "$scratch/build.log"; fail "the plug-in does not build against the toolkit layout"; }
    plugin="$scratch/build/bin/Cg_Nodes.so"
    # grep reads the whole listing: with -q it would stop at the match, and ldd, writing
    # on, would die of SIGPIPE and fail the pipeline under pipefail.
    grep -qF "libCg.so => $toolkit/lib/libCg.so" <<<"$(ldd "$plugin")" ||
        { ldd "$plugin"; fail "the plug-in does not load libCg.so from the toolkit"; }
    # Another CG_ROOT on the same build folder is searched afresh, not the cached one.
    local moved="$scratch/toolkit-moved"
    rm -rf "$moved" && cp -r "$toolkit" "$moved"
    cmake -S "$source" -B "$scratch/build" -DCG_ROOT="$moved" >"$scratch/reconfigure.log" 2>&1 ||
        { cat "$scratch/reconfigure.log"; fail "configuring again"; }
    grep -q "Found Cg: $moved/lib/libCg.so" "$scratch/reconfigure.log" ||
        { cat "$scratch/reconfigure.log"; fail "a new CG_ROOT kept the toolkit found before"; }
    cmake -S "$source" -B "$scratch/build" -DCG_ROOT="$toolkit" >"$scratch/reconfigure.log" 2>&1 ||
        { cat "$scratch/reconfigure.log"; fail "configuring back"; }
    # Installed, it still finds the toolkit's libraries where the build found them.
    cmake --install "$scratch/build" --prefix "$scratch/prefix" >"$scratch/install.log" 2>&1 ||
        { cat "$scratch/install.log"; fail "installing"; }
    grep -qF "libCg.so => $toolkit/lib/libCg.so" <<<"$(ldd "$scratch/prefix/lib/cgnodes/Cg_Nodes.so")" ||
        { ldd "$scratch/prefix/lib/cgnodes/Cg_Nodes.so"; fail "the installed plug-in does not find the toolkit"; }
    echo "the plug-in builds and links against a toolkit at CG_ROOT, built and installed: ok"
}

check_calls() {
    local plugin=$1 allowed used extra
    [[ -f "$plugin" ]] || skip "$plugin is not built"
    allowed=$(grep -v -e '^#' -e '^$' "$source/tests/install/nvidia_cg_calls.txt" | LC_ALL=C sort)
    used=$(nm -D --undefined-only "$plugin" | awk '{print $NF}' | sed 's/@.*//' |
           grep -E '^cg(GL)?[A-Z]' | LC_ALL=C sort -u)
    [[ -n "$used" ]] || fail "$plugin imports no Cg function at all"
    extra=$(LC_ALL=C comm -13 <(echo "$allowed") <(echo "$used"))
    [[ -z "$extra" ]] || fail "the plug-in calls Cg functions outside the list:" $extra
    echo "the plug-in's $(echo "$used" | wc -l) Cg calls are all in the list: ok"
}

case "$mode" in
    missing) check_missing ;;
    layout) check_layout "$4" ;;
    calls) check_calls "$3" ;;
    *) fail "unknown mode '$mode' (missing, layout, calls)" ;;
esac
