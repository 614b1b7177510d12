"""Turns one run of both benchmark programs into Markdown tables and a chart.

    report.py KERNELS_JSON OCTAVE_CSV [--png PATH]

KERNELS_JSON is edgekit_bench's --benchmark_out (JSON, with repetitions, so
that medians are there); OCTAVE_CSV is what bench/octave/bench_modules.m
wrote. Prints the tables, the ratios next to their targets, and writes a bar
chart of ns per point for each system and case when matplotlib is present.
"""
import argparse
import csv
import json
import sys


def kernel_medians(path):
    """{(family, case..., system): ns per point} from the medians."""
    with open(path) as f:
        data = json.load(f)
    medians = {}
    for run in data["benchmarks"]:
        if run.get("run_type") == "aggregate" and run.get("aggregate_name") != "median":
            continue
        if run.get("error_occurred"):
            continue
        parts = run["run_name"].split("/")
        parts = [p for p in parts if p != "real_time"]
        medians[tuple(parts)] = {
            "ns_per_pt": run["ns_per_pt"] * 1e9,
            "us_per_call": run["real_time"] if run["time_unit"] == "us" else None,
            "max_abs_err": run.get("max_abs_err"),
            "us_per_profile": run.get("us_per_profile"),
        }
    return data.get("context", {}), medians


def octave_medians(path):
    rows = {}
    with open(path) as f:
        for row in csv.DictReader(f):
            rows[(row["case"], row["system"])] = {
                "s_per_call": float(row["seconds_per_call"]),
                "ns_per_pt": float(row["ns_per_point"]),
            }
    return rows


VECTOR_PATHS = ["sse2", "avx2", "avx512"]


def paths_in(medians):
    """The vector paths that have figures in this run (a processor without
    AVX-512 reports that path as skipped)."""
    return [p for p in VECTOR_PATHS if any(k[-1] == p for k in medians)]


def fmt(value, digits=2):
    return "—" if value is None else f"{value:.{digits}f}"


def print_kernel_tables(context, medians, best):
    print(f"Kernel program: {context.get('host_name', '?')}, {context.get('num_cpus', '?')} CPUs "
          f"at {context.get('mhz_per_cpu', '?')} MHz, dispatch path `{best}`; "
          f"median of {context.get('repetitions', 'the')} repetitions; ns per point.\n")
    paths = paths_in(medians)
    systems = ["plain", *paths, "opencv", "stream"]
    print("| image | points | pattern | " + " | ".join(systems) + " | remap max abs error |")
    print("|---|---:|---|" + "---:|" * len(systems) + "---:|")
    cases = sorted({k[1:4] for k in medians if k[0] == "bisample"},
                   key=lambda c: (int(c[0]), int(c[1]), c[2]))
    for size, points, pattern in cases:
        cells = [fmt(medians.get(("bisample", size, points, pattern, s), {}).get("ns_per_pt"))
                 for s in systems]
        err = medians.get(("bisample", size, points, pattern, "opencv"), {}).get("max_abs_err")
        print(f"| {size}² | {int(points):,} | {pattern} | " + " | ".join(cells) +
              f" | {fmt(err, 4)} |")
    print()
    print_floor_table(medians, cases, paths)
    print_pages_table(medians)
    classes = sorted({k[1:5] for k in medians if k[0] == "bisample-class"},
                     key=lambda c: (int(c[0]), c[2], c[3]))
    if classes:
        print("| image | pattern | class | " + " | ".join(["plain", *paths]) + " |")
        print("|---|---|---|" + "---:|" * (1 + len(paths)))
        for size, points, pattern, cls in classes:
            cells = [fmt(medians.get(("bisample-class", size, points, pattern, cls, s), {})
                         .get("ns_per_pt")) for s in ["plain", *paths]]
            print(f"| {size}² | {pattern} | {cls} | " + " | ".join(cells) + " |")
        print()
    systems = ["plain", *paths, "stream"]
    print("| clamp pairs | " + " | ".join(systems) + " |")
    print("|---:|" + "---:|" * len(systems))
    for pairs in sorted({k[1] for k in medians if k[0] == "clamp"}, key=int):
        cells = [fmt(medians.get(("clamp", pairs, s), {}).get("ns_per_pt")) for s in systems]
        print(f"| {int(pairs):,} | " + " | ".join(cells) + " |")
    print()
    print("| profcost, 8 × 51 points on 512² | µs per call | ns per point |")
    print("|---|---:|---:|")
    for s in ["plain", *paths]:
        m = medians.get(("profcost", s))
        if m:
            print(f"| {s} | {fmt(m['us_per_call'])} | {fmt(m['ns_per_pt'])} |")
    for s in ["plain", *paths]:
        m = medians.get(("strength", s))
        if m:
            print(f"| {s}, with STRENGTH | {fmt(m['us_per_call'])} | {fmt(m['ns_per_pt'])} |")
    print()
    counts = sorted({k[1] for k in medians if k[0] == "profiles"}, key=int)
    if counts:
        print(f"| profcost kernel, M × 51 points on 512² (`{best}`) | µs per call | µs per profile |")
        print("|---:|---:|---:|")
        for count in counts:
            m = medians.get(("profiles", count, best))
            if m:
                print(f"| {count} | {fmt(m['us_per_call'])} | {fmt(m['us_per_profile'], 3)} |")
        print()


FLOORS = ["gather0", "gather32", "gather128"]


def floor_of(medians, case):
    """The gather floor of a case: unprefetched or prefetched 32 points ahead,
    as the kernels do, whichever is faster."""
    values = [medians.get(("bisample",) + case + (s,), {}).get("ns_per_pt")
              for s in ("gather0", "gather32")]
    values = [v for v in values if v is not None]
    return min(values) if values else None


def print_floor_table(medians, cases, paths):
    """Ours against the gather floor, case by case: ours ÷ floor per path."""
    if not any(k[0] == "bisample" and k[-1] in FLOORS for k in medians):
        return
    print("Against the gather floor (the same four neighbours as plain loads, no weights; "
          "`gather<D>` prefetches D points ahead; floor = the faster of gather0 and "
          "gather32), ns per point:\n")
    print("| image | points | pattern | " + " | ".join(paths + FLOORS) + " | " +
          " | ".join(f"{p} ÷ floor" for p in paths) + " |")
    print("|---|---:|---|" + "---:|" * (len(paths) + len(FLOORS) + len(paths)))
    for size, points, pattern in cases:
        case = (size, points, pattern)
        cells = [fmt(medians.get(("bisample",) + case + (s,), {}).get("ns_per_pt"))
                 for s in paths + FLOORS]
        floor = floor_of(medians, case)
        ratios = []
        for p in paths:
            ours = medians.get(("bisample",) + case + (p,), {}).get("ns_per_pt")
            ratios.append(fmt(None if ours is None or floor is None else ours / floor))
        print(f"| {size}² | {int(points):,} | {pattern} | " + " | ".join(cells + ratios) + " |")
    print()


def print_pages_table(medians):
    rows = sorted({k[1:4] for k in medians if k[0] == "bisample-pages"},
                  key=lambda c: (int(c[0]), int(c[1])))
    if not rows:
        return
    print("Random points on 4096² (dispatch path), the image on 4 KiB or on 2 MiB pages "
          "(MADV_HUGEPAGE), ns per point:\n")
    print("| points | 4 KiB pages | 2 MiB pages | 2 MiB ÷ 4 KiB |")
    print("|---:|---:|---:|---:|")
    for size, points, pattern in rows:
        small = medians.get(("bisample-pages", size, points, pattern, "4KiB"), {}).get("ns_per_pt")
        huge = medians.get(("bisample-pages", size, points, pattern, "2MiB"), {}).get("ns_per_pt")
        ratio = None if small is None or huge is None else huge / small
        print(f"| {int(points):,} | {fmt(small)} | {fmt(huge)} | {fmt(ratio)} |")
    print()


def print_octave_table(octave):
    print("Octave, median of the rounds, each system of a case timed in turn:\n")
    print("| case | system | per call | ns per point | vs the module |")
    print("|---|---|---:|---:|---:|")
    first = {}
    for (case, system), m in octave.items():
        first.setdefault(case, m["s_per_call"])
        per_call = m["s_per_call"]
        shown = f"{per_call * 1e3:.2f} ms" if per_call >= 1e-3 else f"{per_call * 1e6:.1f} µs"
        print(f"| {case} | {system} | {shown} | {m['ns_per_pt']:.2f} | "
              f"{per_call / first[case]:.2f}× |")
    print()


def ratio_rows(medians, octave, best):
    def k(*key):
        return medians.get(key, {}).get("ns_per_pt")

    def o(case, system):
        return octave.get((case, system), {}).get("s_per_call")

    def ratio(a, b):
        return None if a is None or b is None else a / b

    def further(five, one):
        return None if five is None or one is None else (five - one) / 4

    grid = ("bisample", "1024", "1000000", "grid")
    rand = ("bisample", "1024", "1000000", "random")
    return [
        ("bisample kernel, grid 10⁶ on 1024²: plain ÷ ours", ratio(k(*grid, "plain"), k(*grid, best)), "≥ 6", lambda r: r >= 6),
        ("bisample kernel, grid 10⁶ on 1024²: remap ÷ ours", ratio(k(*grid, "opencv"), k(*grid, best)), "≥ 2", lambda r: r >= 2),
        ("bisample kernel, random 10⁶ on 1024²: remap ÷ ours", ratio(k(*rand, "opencv"), k(*rand, best)), "≥ 1.5", lambda r: r >= 1.5),
        ("clamp kernel, 10⁷ pairs: ours ÷ streaming copy", ratio(k("clamp", "10000000", best), k("clamp", "10000000", "stream")), "≤ 1.25", lambda r: r <= 1.25),
        ("profcost kernel: plain ÷ ours", ratio(k("profcost", "plain"), k("profcost", best)), "≥ 4", lambda r: r >= 4),
        ("Octave, grid 10⁶: interp2 ÷ bisample", ratio(o("bisample grid 1e6", "interp2"), o("bisample grid 1e6", "bisample")), "≥ 10", lambda r: r >= 10),
        ("Octave, random 10⁶: interp2 ÷ bisample", ratio(o("bisample random 1e6", "interp2"), o("bisample random 1e6", "bisample")), "≥ 10", lambda r: r >= 10),
        ("Octave, grid 10⁶: bisample ÷ copy-through", ratio(o("bisample grid 1e6", "bisample"), o("bisample grid 1e6", "copythrough")), "≤ 1.5", lambda r: r <= 1.5),
        ("Octave, 10⁶ pairs: min(max()) ÷ limitxy", ratio(o("limitxy 1e6", "min(max())"), o("limitxy 1e6", "limitxy")), "≥ 2", lambda r: r >= 2),
        ("Octave: profcost ÷ trivial MEX", ratio(o("profcost 8x51", "profcost"), o("profcost 8x51", "trivialcost")), "≤ 1.3", lambda r: r <= 1.3),
    ] + [
        (f"Octave, {case}: one call ÷ groups of 8", ratio(o(case, "one call"), o(case, "groups of 8")), "≤ 0.3", lambda r: r <= 0.3)
        for case in ["fit iteration 48", "fit iteration 200", "profcost 48x41", "profcost 200x41"]
    ] + [
        row
        for case in ["fitshape iteration 48", "fitshape iteration 200"]
        for row in [
            (f"Octave, {case}: interp2 script ÷ fitshape", ratio(o(case, "interp2 script"), o(case, "fitshape")), "≥ 10", lambda r: r >= 10),
            # A further iteration: the call of 5 iterations less the call of one, over 4.
            (f"Octave, {case}: interp2 script ÷ a further fitshape iteration",
             ratio(o(case, "interp2 script"), further(o(case, "fitshape 5 its"), o(case, "fitshape"))), "≥ 10", lambda r: r >= 10),
        ]
    ]


def print_ratios(rows):
    print("| ratio (one run, medians) | measured | target | met |")
    print("|---|---:|---:|---|")
    for what, value, target, met in rows:
        verdict = "—" if value is None else ("yes" if met(value) else "**no**")
        print(f"| {what} | {fmt(value)} | {target} | {verdict} |")
    print()


def write_chart(path, medians, octave, best):
    try:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        print(f"(no chart: matplotlib is missing; package python3-matplotlib)", file=sys.stderr)
        return
    fig, (top, bottom) = plt.subplots(2, 1, figsize=(13, 9), gridspec_kw={"height_ratios": [3, 2]})

    def bars(axis, cases, systems, value, title):
        width = 0.8 / len(systems)
        for i, system in enumerate(systems):
            heights = [value(case, system) or 0 for case in cases]
            axis.bar([c + (i - (len(systems) - 1) / 2) * width for c in range(len(cases))],
                     heights, width, label=system)
        axis.set_xticks(range(len(cases)))
        axis.set_xticklabels([" ".join(c) if isinstance(c, tuple) else c for c in cases],
                             rotation=30, ha="right", fontsize=8)
        axis.set_yscale("log")
        axis.set_ylabel("ns per point (log)")
        axis.set_title(title)
        axis.legend(fontsize=8, ncol=len(systems))
        axis.grid(axis="y", which="both", alpha=0.3)

    cases = sorted({k[1:4] for k in medians if k[0] == "bisample"},
                   key=lambda c: (int(c[0]), int(c[1]), c[2]))
    kernel_cases = [("bisample",) + c for c in cases]
    kernel_cases += [("clamp", p) for p in sorted({k[1] for k in medians if k[0] == "clamp"}, key=int)]
    kernel_cases += [("profcost",)]
    bars(top, kernel_cases, ["plain", *paths_in(medians), "opencv", "stream"],
         lambda case, s: medians.get(case + (s,), {}).get("ns_per_pt"),
         f"Kernels, one thread (dispatch path: {best})")
    octave_cases = list(dict.fromkeys(case for case, _ in octave))
    octave_systems = list(dict.fromkeys(system for _, system in octave))
    bars(bottom, octave_cases, octave_systems,
         lambda case, s: octave.get((case, s), {}).get("ns_per_pt"), "In Octave, per call")
    fig.tight_layout()
    fig.savefig(path, dpi=90)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("kernels_json")
    parser.add_argument("octave_csv")
    parser.add_argument("--png")
    args = parser.parse_args()
    context, medians = kernel_medians(args.kernels_json)
    best = context.get("kernel_path", "avx2")
    octave = octave_medians(args.octave_csv)
    print_ratios(ratio_rows(medians, octave, best))
    print_kernel_tables(context, medians, best)
    print_octave_table(octave)
    if args.png:
        write_chart(args.png, medians, octave, best)


if __name__ == "__main__":
    main()
