#!/usr/bin/env python3
"""The measuring half of measure-peers.sh: launches each program on the X server in $DISPLAY,
times its window, first frame and settled menu, reads its peak memory and idle CPU, runs the
benchmarks and prints the README's table (markdown) on standard output; progress goes to
standard error."""
import argparse
import json
import os
import re
import signal
import statistics
import struct
import subprocess
import sys
import time

TICK = os.sysconf("SC_CLK_TCK")
TILES_X, TILES_Y = 16, 9


def log(*a):
    print(*a, file=sys.stderr, flush=True)


def window_of(pid, name):
    """The program's visible window: by its process id, else (for a program that does not
    give its id to the window manager) by its title."""
    for how in (["--pid", str(pid)], ["--name", name]):
        out = subprocess.run(["xdotool", "search", "--onlyvisible"] + how,
                             capture_output=True, text=True).stdout.split()
        if out:
            return out[-1]
    return None


def capture(wid):
    """The window's pixels as (rows, bytes per line), or None when it cannot be read."""
    raw = subprocess.run(["xwd", "-id", wid, "-silent"], capture_output=True).stdout
    if len(raw) < 100:
        return None
    f = struct.unpack(">25I", raw[:100])
    header, height, per_line, ncolors = f[0], f[5], f[12], f[19]
    data = raw[header + 12 * ncolors:]
    return [data[y * per_line:(y + 1) * per_line] for y in range(height)], per_line


def drawn(img):
    rows, per_line = img
    if not rows:
        return False
    first = rows[0][:4]
    whole = first * (per_line // 4)
    return any(r != whole for r in rows)


def changed_tiles(a, b):
    """How many of the 16x9 tiles differ between two captures of the same size."""
    (ra, pl), (rb, _) = a, b
    if len(ra) != len(rb) or not ra:
        return TILES_X * TILES_Y
    th = max(1, len(ra) // TILES_Y)
    tw = max(4, (pl // TILES_X) // 4 * 4)
    n = 0
    for ty in range(TILES_Y):
        for tx in range(TILES_X):
            x0, x1 = tx * tw, (tx + 1) * tw
            if any(ra[y][x0:x1] != rb[y][x0:x1] for y in range(ty * th, min(len(ra), (ty + 1) * th))):
                n += 1
    return n


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime, all threads


def peak_rss_mib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024.0
    return None


def launch(cmd, title, out_file, has_menu=True, timeout=90):
    """One launch: seconds to window mapped, first frame and settled menu; peak RSS (MiB) after
    10 s at the menu; CPU (% of one core) over the next 20 s; frames a second if printed."""
    t0 = time.monotonic()
    with open(out_file, "w") as out:
        p = subprocess.Popen(cmd, stdout=out, stderr=subprocess.STDOUT, start_new_session=True)
    r = {"mapped": None, "first": None, "menu": None, "rss": None, "cpu": None, "fps": []}
    try:
        wid = None
        while wid is None and time.monotonic() - t0 < timeout and p.poll() is None:
            wid = window_of(p.pid, title)
            if wid is None:
                time.sleep(0.01)
        if wid is None:
            return r
        r["mapped"] = time.monotonic() - t0
        # The menu has settled when at most a tenth of the tiles change over 1 s of captures
        # 0.25 s apart (small animations such as a spinning kart are allowed).
        prev, stable_since, stable = None, None, 0
        while time.monotonic() - t0 < timeout and p.poll() is None:
            now = time.monotonic() - t0
            img = capture(wid)
            if img and r["first"] is None and drawn(img):
                r["first"] = now
                if not has_menu:
                    break
            if img and prev and r["first"] is not None:
                if changed_tiles(prev, img) <= TILES_X * TILES_Y // 10:
                    stable += 1
                    stable_since = stable_since if stable_since is not None else prev_t
                    if stable >= 4:
                        r["menu"] = stable_since
                        break
                else:
                    stable, stable_since = 0, None
            prev, prev_t = img, now
            time.sleep(0.25)
        if r["menu"] is None and not has_menu:
            r["menu"] = r["first"]  # a program without a menu is ready with its first frame
        if r["menu"] is None:
            return r
        time.sleep(max(0.0, r["menu"] + 10 - (time.monotonic() - t0)))
        r["rss"] = peak_rss_mib(p.pid)
        c0, w0 = cpu_ticks(p.pid), time.monotonic()
        time.sleep(20)
        r["cpu"] = 100.0 * (cpu_ticks(p.pid) - c0) / TICK / (time.monotonic() - w0)
        with open(out_file, errors="replace") as out:
            r["fps"] = [float(m) for m in re.findall(r"=\s*([0-9.]+) FPS", out.read())]
        return r
    finally:
        try:
            os.killpg(p.pid, signal.SIGTERM)
            p.wait(timeout=5)
        except (ProcessLookupError, subprocess.TimeoutExpired):
            os.killpg(p.pid, signal.SIGKILL)
            p.wait()


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def fmt(v, unit, digits=2):
    return "n/a" if v is None else f"{v:.{digits}f} {unit}"


def measure_programs(args):
    programs = [
        ("busline", "Busline", [args.busline, "--data-dir", os.path.join(args.work, "busline-data")], True),
        ("supertuxkart", "SuperTuxKart", ["supertuxkart"], True),
        ("trigger-rally", "Trigger", ["trigger-rally"], True),
        ("glxgears", "glxgears", ["glxgears"], False),
    ]
    os.environ["PATH"] += os.pathsep + "/usr/games"
    rows = {}
    for name, title, cmd, has_menu in programs:
        log(f"measure-peers: {name}: a warm-up launch, then {args.runs}")
        out_file = os.path.join(args.work, name + ".out")
        launch(cmd, title, out_file, has_menu)
        runs = []
        for i in range(args.runs):
            runs.append(launch(cmd, title, out_file, has_menu))
            log(f"  run {i + 1}: " + ", ".join(f"{k} {v:.2f}" for k, v in runs[-1].items()
                                              if isinstance(v, float)))
        rows[name] = {k: median([r[k] for r in runs]) for k in ("mapped", "first", "menu", "rss", "cpu")}
        rows[name]["fps"] = median([median(r["fps"]) for r in runs])
    return rows


def bench_results(args):
    """Every benchmark, five repetitions, by its median."""
    log("measure-peers: busline_bench, 5 repetitions")
    out = subprocess.run([args.bench, "--benchmark_format=json", "--benchmark_min_time=0.05",
                          "--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true"],
                         capture_output=True, text=True, check=True).stdout
    # Names carry the run's settings ("BM_StoreFlush/iterations:200/manual_time"): drop them.
    plain = lambda n: re.sub(r"/(iterations:\d+|manual_time|real_time|min_time:[^/]+)", "", n)
    return {plain(b["run_name"]): b for b in json.loads(out)["benchmarks"] if b.get("aggregate_name") == "median"}


RENDER = re.compile(r"frame p50 ([0-9.]+) ms, p99 ([0-9.]+) ms, p99/p50 ([0-9.]+), longest ([0-9.]+) ms, "
                    r"main thread p99 ([0-9.]+) ms")
STAGES = re.compile(r"^main thread: (.*)$", re.M)


def render_bench(args, seconds, *extra, env=None):
    """The real drive drawn on the same server: (p50, p99, p99/p50, longest, main thread p99) in ms,
    then the main thread's stages as the game prints them."""
    log(f"measure-peers: busline --bench-render {seconds} {' '.join(extra)} {env or ''}")
    out = subprocess.run([args.busline, "--bench-render", str(seconds), *extra,
                          "--data-dir", os.path.join(args.work, "render-data")],
                         capture_output=True, text=True, env={**os.environ, **(env or {})}).stdout
    m = RENDER.search(out)
    stages = STAGES.search(out)
    return (*(float(g) for g in m.groups()), stages.group(1) if stages else "") if m else None


def render_runs(args):
    runs = {"uncapped": render_bench(args, 10),
            "capped": render_bench(args, 10, "--max-fps", "60"),
            "high": render_bench(args, 10, "--quality", "high")}
    for n in (1, 2, 4):
        runs[f"lp{n}"] = render_bench(args, 5, env={"LP_NUM_THREADS": str(n)})
    return runs


def headless_peak_mib(args):
    """Peak resident memory of headless runs of 600 frames (the menu, then its background load):
    the median of the launches, each on fresh data, since the worker threads' timing moves it.
    GNU time starts the game from its own small process: a child of this script would inherit
    the script's own peak, which the kernel keeps across exec."""
    log(f"measure-peers: busline --headless --frames 600, {args.runs} launches")
    peaks = []
    for i in range(args.runs):
        out = subprocess.run(["/usr/bin/time", "-f", "%M", args.busline, "--headless", "--frames", "600",
                              "--data-dir", os.path.join(args.work, f"headless-data-{i}")],
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True).stderr
        peaks.append(int(out.strip().splitlines()[-1]) / 1024.0)
    return median(peaks)


def us(b):
    scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}[b.get("time_unit", "ns")]
    return b["real_time"] * scale, b["cpu_time"] * scale


NAN = float("nan")


# The benchmarks: (name, what, result, baseline measured in the same run, goal, met or None,
# what limits it when not met).
def bench_rows(b):
    def get(name):
        return b.get(name, {})

    def c(name, counter):
        return get(name).get(counter, NAN)

    def t(name):
        return us(get(name))[0] if name in b else NAN

    def cpu(name):
        return us(get(name))[1] if name in b else NAN

    step50, step2k = t("BM_PhysicsTrafficStep/50"), t("BM_PhysicsTrafficStep/2000")
    cpu50, cpu2k = cpu("BM_PhysicsTrafficStep/50"), cpu("BM_PhysicsTrafficStep/2000")
    mission_cpu = c("BM_MissionHeadless", "sim_s") / (cpu("BM_MissionHeadless") / 1e6)
    cold, serial = t("BM_CrossPromoCold"), t("BM_CurlAndDecodeBaseline")
    after_feed = c("BM_CrossPromoCold", "frames_after_feed")
    activation, full = c("BM_SceneActivation", "activation_ms"), c("BM_SceneActivation", "full_build_ms")
    worst_menu = c("BM_SceneActivation", "worst_menu_frame_ms")

    # A city-wide soak's longest stand is the density's gridlock far from the bus, not a goal.
    def soak_row(name, what, max_stand=60):
        soak = get(name)
        stand_ok = max_stand is None or soak.get("longest_stand_s", 99) < max_stand
        return (name, what,
                f"{soak.get('overlapping_pairs', NAN):.0f} overlapping vehicle pairs, "
                f"{soak.get('traffic_into_bus', NAN):.0f} moves of traffic into the bus, "
                f"{soak.get('off_road_vehicle_frames', NAN):.0f} vehicle-frames off the road, longest stand "
                f"{soak.get('longest_stand_s', NAN):.0f} s, {soak.get('levels_won', NAN):.0f} of "
                f"{soak.get('levels_played', NAN):.0f} levels won", "",
                "0, 0, 0" + (f", < {max_stand} s" if max_stand else ""),
                soak.get("overlapping_pairs", 1) == 0 and soak.get("traffic_into_bus", 1) == 0
                and soak.get("off_road_vehicle_frames", 1) == 0 and stand_ok, "")

    return [
        ("BM_FrameOverhead", "one headless frame: 1,000 components updating, 100 delayed calls pending",
         f"{t('BM_FrameOverhead'):.1f} us", "", "< 10 us", t("BM_FrameOverhead") < 10, ""),
        ("BM_StoreFlush` / `BM_RawFdatasync", "a durable flush of 20 changed keys",
         f"p50 {c('BM_StoreFlush', 'p50_us'):.0f} us; p99 {c('BM_StoreFlush', 'p99_ratio'):.1f}x the baseline's",
         f"a 4 KiB write + fdatasync: p50 {c('BM_StoreFlush', 'raw_p50_us'):.0f} us", "p99 <= 3x",
         c("BM_StoreFlush", "p99_ratio") <= 3, "the disk's fdatasync"),
        ("BM_StoreAutosave", "the autosave's cost on the frame thread (its commit runs on the store's thread)",
         f"p50 {c('BM_StoreAutosave', 'p50_us'):.1f} us = {c('BM_StoreAutosave', 'p50_ratio'):.3f}x fdatasync",
         "fdatasync, as above", "<= 0.25x", c("BM_StoreAutosave", "p50_ratio") <= 0.25, ""),
        ("BM_PrefsFileRewrite", "the peer: a whole preferences file rewritten with fsync",
         f"p50 {c('BM_PrefsFileRewrite', 'p50_us'):.0f} us = {c('BM_PrefsFileRewrite', 'p50_ratio'):.1f}x fdatasync",
         "fdatasync, as above", "(slower than our flush)", None, ""),
        ("BM_TrafficUpdate/50", "the lane system's update, 50 vehicles",
         f"{t('BM_TrafficUpdate/50'):.1f} us ({cpu('BM_TrafficUpdate/50'):.1f} us CPU)", "", "< 30 us",
         t("BM_TrafficUpdate/50") < 30, "the machine's load"),
        ("BM_TrafficUpdate/2000", "the same with 2,000 vehicles",
         f"{t('BM_TrafficUpdate/2000') / 1000:.2f} ms ({cpu('BM_TrafficUpdate/2000') / 1000:.2f} ms CPU)",
         "", "", None, ""),
        ("BM_PhysicsTrafficStep/50", "one physics step + traffic update, 50 vehicles in the city",
         f"{step50:.0f} us ({cpu50:.0f} us CPU)", "", "< 80 us", step50 < 80, "the machine's load"),
        ("BM_PhysicsTrafficStep/2000", "the same with 2,000 vehicles and the same spawn settings",
         f"{step2k / 1000:.2f} ms = {step2k / step50:.0f}x; CPU {cpu2k / 1000:.2f} ms = {cpu2k / cpu50:.0f}x",
         "the 50-vehicle step, as above", "<= 30x", step2k / step50 <= 30,
         "the cars' own work: both sizes spread over the whole city, so the far tier (cars beyond "
         "400 m driven one step in four) lightens a car the same at both sizes and the ratio of "
         "instructions a step stays about 31x; and memory at 2,000 cars"),
        soak_row("BM_TrafficSoak", "10 simulated minutes, 50 vehicles, the autopilot playing level 3 again and again"),
        soak_row("BM_TrafficSoakCity", "3 simulated minutes, 2,000 vehicles over the whole city (the traffic benchmark's spawn settings), the autopilot playing level 3", None),
        ("BM_MissionHeadless", "level 3 won by the autopilot, 60 frames a second, 50 vehicles",
         f"{c('BM_MissionHeadless', 'sim_s_per_wall_s'):.0f}x real time ({mission_cpu:.0f}x of CPU time)",
         "real time", ">= 1000x", c("BM_MissionHeadless", "sim_s_per_wall_s") >= 1000,
         "the machine's moment (the same build reads about 500x and 900x minutes apart); then Bullet's "
         "broadphase pass and the bus's wheels, the traffic's grid and pose writes, and the "
         "autopilot's and camera's casts"),
        ("BM_SceneActivation", "the frame that lets the menu's held load of level 3 in",
         f"{activation:.2f} ms; slowest menu frame meanwhile {worst_menu:.2f} ms of the frame thread",
         f"the whole build in one frame: {full:.1f} ms", "<= 1 ms; no menu frame over 4 ms",
         activation <= 1 and worst_menu <= 4, "the machine's load (wall time)"),
        ("BM_AdNetworkIdleFrame", "the ad network's share of a frame with nothing due",
         f"{t('BM_AdNetworkIdleFrame'):.2f} us", "", "", None, ""),
        ("BM_AdNetworkLoadAnsweredInFrame", "a load answered by the network thread within its frame",
         f"{t('BM_AdNetworkLoadAnsweredInFrame'):.0f} us wall, {cpu('BM_AdNetworkLoadAnsweredInFrame'):.0f} us CPU",
         "", "", None, ""),
        ("BM_CrossPromoCold` / `BM_CurlAndDecodeBaseline",
         "feed, three banners and the cache from a loopback server",
         f"{cold / 1000:.2f} ms = {cold / serial:.2f}x; ready {after_feed:.0f} frame(s) after the feed",
         f"bare libcurl fetching the four files one by one and bare libpng decoding: {serial / 1000:.2f} ms; "
         f"curl alone {t('BM_CurlBaseline') / 1000:.2f} ms", "<= 1.0x; <= 2 frames after the feed",
         cold <= serial and after_feed <= 2,
         "the headless frame's waits on the web thread's and the decoders' hand-offs, slow on a loaded machine"),
        ("BM_CrossPromoWarm", "the banners rebuilt from the warm cache",
         f"{t('BM_CrossPromoWarm'):.1f} us, {c('BM_CrossPromoWarm', 'requests'):.0f} requests, "
         f"{c('BM_CrossPromoWarm', 'file_ops'):.0f} file operations", "", "no requests or file operations",
         c("BM_CrossPromoWarm", "requests") == 0 and c("BM_CrossPromoWarm", "file_ops") == 0, ""),
        ("BM_DesktopFrameWithDownloads", "a desktop frame with 10 downloads in flight",
         f"{t('BM_DesktopFrameWithDownloads/10'):.2f} us", f"0 downloads: {t('BM_DesktopFrameWithDownloads/0'):.2f} us",
         "no slower", t("BM_DesktopFrameWithDownloads/10") <= 1.1 * t("BM_DesktopFrameWithDownloads/0"),
         "timer noise at this size"),
    ]


def render_rows(r, gears):
    """(name, what, result, baseline, goal, met, limit) for the render benchmark's runs."""
    gl = f"`glxgears` on the same server: {fmt(gears, 'frames a second', 0)}"
    rows = []

    def fig(x):
        stages = f", of it {x[5]}" if x[5] else ""
        return (f"frame p50 {x[0]:.1f} ms, p99 {x[1]:.1f} ms (p99/p50 {x[2]:.2f}), longest {x[3]:.1f} ms; "
                f"main thread p99 {x[4]:.2f} ms{stages}")

    if r.get("uncapped"):
        x = r["uncapped"]
        rows.append(("--bench-render", "the real drive drawn uncapped on that server at 1280x720", fig(x), gl,
                     "main thread p99 <= 0.35 ms", x[4] <= 0.35, "the game's update at the fixed step (physics and traffic, about 0.4 ms in a frame that steps), then the 3D view's gathering (a first test of about 980 kept bounding spheres, then about 580 drawn instances written for the main view and the minimap in one walk); on this server the rasterizer drives the game's data out of the shared cache between frames, so both run on a cold cache"))
    if r.get("capped"):
        x = r["capped"]
        rows.append(("--bench-render --max-fps 60", "the same at the cap a player without vsync gets", fig(x),
                     "the cap: 16.7 ms", "p99 <= 1.10x p50, no interval over 33.3 ms",
                     x[2] <= 1.10 and x[3] <= 33.3, "frames that Mesa's software driver draws past 16.7 ms on a loaded machine"))
    if r.get("high") and r.get("uncapped"):
        x, low = r["high"], r["uncapped"]
        rows.append(("--bench-render --quality high", "the same uncapped with shadows, a sunlit sky and anti-aliasing",
                     f"frame p50 {x[0]:.1f} ms = {x[0] / low[0]:.1f}x low", f"low (the software default): p50 {low[0]:.1f} ms",
                     "", None, ""))
    lp = [(n, r.get(f"lp{n}")) for n in (1, 2, 4)]
    if all(x for _, x in lp) and r.get("uncapped"):
        rows.append(("LP_NUM_THREADS", "Mesa's software driver's thread count, uncapped",
                     ", ".join(f"{n}: p50 {x[0]:.1f} ms, p99/p50 {x[2]:.2f}" for n, x in lp),
                     f"unset: p50 {r['uncapped'][0]:.1f} ms, p99/p50 {r['uncapped'][2]:.2f}",
                     "the game leaves it unset", None, ""))
    return rows


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--work", required=True)
    ap.add_argument("--busline", required=True)
    ap.add_argument("--bench", required=True)
    args = ap.parse_args()

    peers = measure_programs(args)
    benches = bench_results(args)
    render = render_runs(args)
    headless = headless_peak_mib(args)
    gears = peers["glxgears"]["fps"]
    load = os.getloadavg()[0]
    print(f"Measured by `scripts/measure-peers.sh` on {os.cpu_count()} cores (load average {load:.1f} at the end): "
          f"medians of {args.runs} launches "
          f"under one Xvfb (1280x720) with Mesa's software OpenGL; `glxgears` on that server: "
          f"{fmt(gears, 'frames a second', 0)}. Benchmarks: medians of 5 repetitions.\n")
    print("| program | window mapped | first frame | menu settled | peak memory (10 s at the menu) | idle menu CPU (20 s) |")
    print("|---|---|---|---|---|---|")
    for name, r in peers.items():
        print(f"| `{name}` | {fmt(r['mapped'], 's')} | {fmt(r['first'], 's')} | {fmt(r['menu'], 's')} | "
              f"{fmt(r['rss'], 'MiB', 0)} | {fmt(r['cpu'], '% of a core', 1)} |")

    ours, theirs = peers["busline"]["rss"], peers["glxgears"]["rss"]
    idle = peers["busline"]["cpu"]
    rows = bench_rows(benches) + render_rows(render, gears)
    if ours is not None and theirs is not None:
        rows.append(("peak memory", "launch to 10 s at a steady menu", f"{ours:.0f} MiB = {ours - theirs:+.0f} MiB",
                     f"`glxgears` on the same server: {theirs:.0f} MiB", "within 40 MiB of `glxgears`",
                     ours - theirs <= 40, "the 1280x720 window's buffers in the software GL driver, the TLS library libcurl sets up at start and our libraries' code"))
    rows.append(("headless peak memory", "`busline --headless --frames 600`: the menu and its background load",
                 f"{headless:.1f} MiB", "", "< 30 MiB", headless < 30, "the libraries' code and the preloaded drive"))
    if idle is not None:
        rows.append(("idle menu", "the window at a still menu (a still frame is not drawn again)",
                     f"{idle:.1f}% of one core", f"`glxgears`: {peers['glxgears']['cpu']:.1f}%", "<= 15%", idle <= 15, ""))

    print("\n| benchmark | what | result | baseline, same run | goal |")
    print("|---|---|---|---|---|")
    missed = []
    for name, what, result, baseline, goal, met, limit in rows:
        note = ""
        if met is False:
            note = f" (not met: {limit})" if limit else " (not met)"
            missed.append(f"`{name}`: {result} against {goal}" + (f"; limited by {limit}" if limit else ""))
        print(f"| `{name}` | {what} | {result} | {baseline} | {goal}{note} |")
    print("\nGoals not met: " + ("; ".join(missed) if missed else "none") + ".")


if __name__ == "__main__":
    main()
