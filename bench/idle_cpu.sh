#!/bin/sh
# CPU share of one core that the program takes while idle. Run it on a
# display without a window manager, for example:
#   xvfb-run -a -s '-screen 0 1280x1024x24' bench/idle_cpu.sh build/release/app/Zendrilo shown
# Second argument: "hidden" (only the main window; every timer runs) or
# "shown" (the system-information window opened from the menu "?").
# Third: seconds to measure, 10 by default. Needs xdotool for "shown".
set -eu
program=$1
mode=${2:-hidden}
seconds=${3:-10}

"$program" &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
sleep 3

if [ "$mode" = shown ]; then
    main=$(xdotool search --name '^Quorvant - Zendrilo$' | head -1)
    # The menu "?", then its item "Systeminfo ...".
    xdotool mousemove --window "$main" 102 8 click 1
    sleep 0.5
    xdotool mousemove --window "$main" 164 52 click 1
    sleep 0.5
    xdotool mousemove 0 0
    xdotool search --onlyvisible --name '^Systeminfo$' >/dev/null
    sleep 1
fi

# Time on a CPU, in nanoseconds, summed over all of the program's threads.
cpu() { cat /proc/"$pid"/task/*/schedstat | awk '{ sum += $1 } END { printf "%d", sum }'; }
before=$(cpu)
start=$(date +%s%N)
sleep "$seconds"
after=$(cpu)
end=$(date +%s%N)
echo "$mode: $(( (after - before) / 1000000 )) ms of CPU in $(( (end - start) / 1000000 )) ms:" \
    "$(echo "scale=2; 100 * ($after - $before) / ($end - $start)" | bc)% of one core"
