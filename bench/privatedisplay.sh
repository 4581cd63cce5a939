# Sourced by the benchmark scripts that need a display: a scratch folder
# ($work), a private Xvfb as $DISPLAY, a private XDG_RUNTIME_DIR, and, when
# the script ends, the end of every process listed in `children` and the
# removal of the folder.
work=$(mktemp -d)
children=()
cleanup() {
    for child in "${children[@]}"; do kill "$child" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# The server writes its display number when it is ready, and stays up when
# its last client leaves between two measures.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
children+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$work/display")

mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime
