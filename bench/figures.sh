#!/usr/bin/env bash
# The figures of one run: every report and batch benchmark beside its floor, at each of its
# sizes, each in a process of its own (so that a process's memory high-water mark is that
# run's own), after one pass that makes the data the benchmarks reuse; then the benchmarks that
# time their own floor beside them (table writes, the till sale). Prints Markdown tables: wall
# time with the thread's CPU time in brackets, the ratio to the floor, and peak memory.
# This machine's speed drifts by tens of percent within minutes, so each report and its floor
# run in turn, ROUNDS times (default 3), and the medians of each are compared.
#
# Run: bench/figures.sh [build dir]         (default build-bench; TMPDIR chooses where the
#                                            data is made and kept; the till sale's files are
#                                            made under /dev/shm, as its goal is on tmpfs)
set -euo pipefail
build=$(cd "${1:-build-bench}" && pwd)/bench
out=$(mktemp -d "${TMPDIR:-/tmp}/vendra-figures.XXXXXX")
trap 'rm -rf "$out"' EXIT

# binary  report  floor  sizes ("-" for a benchmark without sizes)
pairs=(
    "analysis_bench salesAnalysis salesAnalysisFloor 0 1"
    "analysis_bench balanceSheet balanceSheetFloor 0 1"
    "cube_bench cube cubeFloor 0 1"
    "stock_bench stockVariance stockVarianceFloor 0 1"
    "stock_bench stockStatus stockStatusFloor 0 1"
    "ledger_report_bench trial_balance trial_balance_floor 1 3"
    "ledger_report_bench account_analysis account_analysis_floor -"
    "ledger_report_bench statements statements_floor -"
    "shift_report_bench reconciliation reconciliationFloor 0 1"
    "shift_report_bench columns columnsFloor 0 1"
    "product_batch_bench rebuildOnHand rebuildOnHandFloor -"
    "product_batch_bench copyMasterToAll copyMasterToAllFloor -"
    "reindex_bench reindexCommand reindexFloor -"
)

filter() { # name size
    if [[ $2 == - ]]; then echo "^$1/"; else echo "^$1/$2/"; fi
}

rounds=${ROUNDS:-3}

run() { # binary name size round -> json file path
    local file="$out/$1-$2-$3-$4.json"
    "$build/$1" --benchmark_filter="$(filter "$2" "$3")" --benchmark_format=json \
        >"$file" 2>/dev/null
    echo "$file"
}

echo "Making the data (first pass, not counted) ..." >&2
for p in "${pairs[@]}"; do
    read -r bin rep flo sizes <<<"$p"
    for size in $sizes; do
        "$build/$bin" --benchmark_filter="$(filter "$flo" "$size")" >/dev/null 2>&1
    done
done

for p in "${pairs[@]}"; do
    read -r bin rep flo sizes <<<"$p"
    for size in $sizes; do
        echo "$rep/$size ..." >&2
        reps=() flos=()
        for ((k = 1; k <= rounds; ++k)); do
            reps+=("$(run "$bin" "$rep" "$size" "$k")")
            flos+=("$(run "$bin" "$flo" "$size" "$k")")
        done
        echo "$rep $size ${reps[*]} -- ${flos[*]}"
    done
done >"$out/list"

# The utility's re-index works on the data its upgrade wrote: the whole binary in one process.
echo "upgrade, reindex ..." >&2
# The table benchmark's floor leaves its copy in the shop data directory, which the utility
# takes as its older installation.
rm -f "${TMPDIR:-/tmp}/vendra-table-bench/floor-copy.db"
"$build/fix_bench" --benchmark_format=json >"$out/fix.json" 2>/dev/null
echo "downloadShift ..." >&2
# Its runs are told apart by the date they give the shift: a data folder of an earlier process
# would hold them all as imported before.
rm -rf "${TMPDIR:-/tmp}/vendra-exchange-bench"
"$build/exchange_bench" --benchmark_format=json >"$out/exchange.json" 2>/dev/null
echo "table writes and the till sale ..." >&2
"$build/table_bench" --benchmark_filter='post(Edit|Append)/file/in_transaction:1' \
    --benchmark_format=json >"$out/table.json" 2>/dev/null
mkdir -p /dev/shm/vendra-figures-$$
TMPDIR=/dev/shm/vendra-figures-$$ "$build/sale_post_bench" --benchmark_filter='postSale/file' \
    --benchmark_format=json >"$out/sale.json" 2>/dev/null || true
rm -rf /dev/shm/vendra-figures-$$

python3 - "$out" <<'EOF'
import json, os, sys

out = sys.argv[1]

def runs(path):
    with open(path) as f:
        return json.load(f)["benchmarks"]

def one(path):
    bs = runs(path)
    means = [b for b in bs if b.get("aggregate_name") == "mean"]
    return means[0] if means else [b for b in bs if b.get("run_type") != "aggregate"][0]

def secs(b, key):
    return b[key] * {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b["time_unit"]]

def peak(b):
    kb = b.get("peak_rss_kB", b.get("rss_peak_kB"))
    return f"{kb / 1024:.0f} MB" if kb else "-"

def fmt(s):
    return f"{s * 1e3:.2f} ms" if s < 1 else f"{s:.2f} s"

print("| benchmark | report (CPU) | floor (CPU) | ratio (CPU) | peak report | peak floor |")
print("|---|---|---|---|---|---|")
def median(paths):
    # The run of median wall time, so that its CPU time and memory go with it.
    bs = sorted((one(p) for p in paths), key=lambda b: secs(b, "real_time"))
    return bs[len(bs) // 2]

for line in open(os.path.join(out, "list")):
    name, size, *files = line.split()
    cut = files.index("--")
    r, f = median(files[:cut]), median(files[cut + 1:])
    rw, rc, fw, fc = (secs(r, "real_time"), secs(r, "cpu_time"),
                      secs(f, "real_time"), secs(f, "cpu_time"))
    label = name if size == "-" else f"{name}/{size}"
    print(f"| {label} | {fmt(rw)} ({fmt(rc)}) | {fmt(fw)} ({fmt(fc)}) | "
          f"{rw / fw:.1f} ({rc / fc:.1f}) | {peak(r)} | {peak(f)} |")

fix = {b["run_name"]: b for b in runs(os.path.join(out, "fix.json"))
       if b.get("aggregate_name") == "mean"}
for name in ("upgrade", "upgradeAgain", "reindex"):
    r = next(b for k, b in fix.items() if k.startswith(name + "/"))
    f = next(b for k, b in fix.items() if k.startswith(name + "Floor/"))
    rw, fw = secs(r, "real_time"), secs(f, "real_time")
    rc, fc = secs(r, "cpu_time"), secs(f, "cpu_time")
    print(f"| fix {name} | {fmt(rw)} ({fmt(rc)}) | {fmt(fw)} ({fmt(fc)}) | "
          f"{rw / fw:.1f} ({rc / fc:.1f}) | - | - |")

print()
shifts = [b for b in runs(os.path.join(out, "exchange.json")) if b.get("run_type") != "aggregate"]
for name in ("downloadShift", "downloadShiftFloor"):
    print(f"{name}, runs in a row: " + ", ".join(
        b.get("error_message", "failed") if b.get("error_occurred")
        else fmt(secs(b, "real_time")) for b in shifts if b["name"].startswith(name + "/")))
print()
print("| benchmark | program | floor | ratio | CPU ratio |")
print("|---|---|---|---|---|")
for b in runs(os.path.join(out, "table.json")):
    if b.get("run_type") == "aggregate":
        continue
    floor = b.get("floor_us", 0)
    print(f"| {b['name']} | {secs(b, 'real_time') * 1e6:.1f} us | {floor:.1f} us | "
          f"{b.get('ratio', 0):.2f} | - |")
sale = os.path.join(out, "sale.json")
if os.path.getsize(sale):
    for b in runs(sale):
        if b.get("run_type") == "aggregate":
            continue
        print(f"| {b['name']} | {secs(b, 'real_time') * 1e3:.2f} ms | "
              f"{b.get('floor_ms', 0):.2f} ms | {b.get('ratio', 0):.2f} | "
              f"{b.get('cpu_ratio', 0):.2f} |")
EOF
