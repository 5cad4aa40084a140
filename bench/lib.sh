# What the benchmark scripts share; each sources it from beside itself:
#   . "$(dirname "$0")/lib.sh"
# The scripts run under set -euo pipefail, and so must everything here.

# The folder that holds the build's programs and libraries: the one given, or the release build's.
bench_bin() {
    realpath "${1:-build/release/bin}"
}

# Makes a fresh folder named PREFIX-XXXXXX in PARENT (/dev/shm unless given), so that files are
# read and written in memory unless a disk is what is measured, and stores its path in the
# variable VAR. Every such folder is removed when the script ends, however it ends.
#   bench_temp VAR PREFIX [PARENT]
bench_temps=()
bench_temp() {
    local folder
    folder=$(mktemp -d "${3:-/dev/shm}/$2-XXXXXX")
    bench_temps+=("$folder")
    trap 'rm -rf "${bench_temps[@]}"' EXIT
    printf -v "$1" '%s' "$folder"
}

# Times commands with hyperfine: one warm-up, then $runs runs of each, the timings exported to
# JSON and the summary left out. The remaining arguments go to hyperfine (-n NAME COMMAND ...).
#   bench_time JSON [HYPERFINE_ARGUMENT ...]
bench_time() {
    local json=$1
    shift
    hyperfine --style basic --warmup 1 --runs "$runs" --export-json "$json" "$@" >/dev/null
}

# Runs a Python script from stdin with the given arguments, after these helpers over hyperfine's
# JSON files:
#   times(path)   {command name: [seconds of each run]}
#   medians(path) {command name: median seconds}
#   bench_python ARGUMENT ... <<'PY'
bench_python() {
    python3 -c "$(cat <<'PRELUDE'
import glob, json, statistics, sys

def times(path):
    return {r["command"]: r["times"] for r in json.load(open(path))["results"]}

def medians(path):
    return {command: statistics.median(t) for command, t in times(path).items()}
PRELUDE
)
$(cat)" "$@"
}

# The median wall time and the mean processor time (user and system) of the first command in a
# hyperfine JSON file, in milliseconds with one decimal: "MEDIAN CPU".
#   bench_median_ms JSON
bench_median_ms() {
    bench_python "$1" <<'PY'
r = json.load(open(sys.argv[1]))["results"][0]
print("%.1f %.1f" % (1000 * statistics.median(r["times"]), 1000 * (r["user"] + r["system"])))
PY
}
