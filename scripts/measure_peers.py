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
    log("measure-peers: busline_bench")
    out = subprocess.run([args.bench, "--benchmark_format=json", "--benchmark_min_time=0.05"],
                         capture_output=True, text=True, check=True).stdout
    # Names carry the run's settings ("BM_StoreFlush/iterations:200/manual_time"): drop them.
    plain = lambda n: re.sub(r"/(iterations:\d+|manual_time|real_time|min_time:[^/]+)", "", n)
    return {plain(b["name"]): b for b in json.loads(out)["benchmarks"]}


def render_bench(args):
    """The real drive drawn uncapped on the same server for 10 s: frame time figures."""
    log("measure-peers: busline --bench-render 10")
    out = subprocess.run([args.busline, "--bench-render", "10", "--data-dir", os.path.join(args.work, "render-data")],
                         capture_output=True, text=True).stdout
    m = re.search(r"frame p50 ([0-9.]+) ms, p99 ([0-9.]+) ms, p99/p50 ([0-9.]+), main thread p99 ([0-9.]+) ms", out)
    return tuple(float(g) for g in m.groups()) if m else None


def us(b):
    scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}[b.get("time_unit", "ns")]
    return b["real_time"] * scale, b["cpu_time"] * scale


# The benchmarks with what they measure, how their result reads and their goal: (name, what,
# result(b), goal text, met(b) or None, what limits it when not met).
def bench_rows(b):
    def get(name):
        return b.get(name, {})

    def c(name, counter):
        return get(name).get(counter, float("nan"))

    def t(name):
        return us(get(name))[0] if name in b else float("nan")

    return [
        ("BM_FrameOverhead", "one headless frame: 1,000 components updating, 100 delayed calls pending",
         f"{t('BM_FrameOverhead'):.1f} us", "< 10 us", t("BM_FrameOverhead") < 10, ""),
        ("BM_StoreFlush` / `BM_RawFdatasync", "a durable flush of 20 changed keys against a 4 KiB write + fdatasync",
         f"p50 {c('BM_StoreFlush', 'p50_us'):.0f} us vs {c('BM_StoreFlush', 'raw_p50_us'):.0f} us; "
         f"p99 {c('BM_StoreFlush', 'p99_ratio'):.1f}x", "p99 <= 3x", c("BM_StoreFlush", "p99_ratio") <= 3,
         "the disk's fdatasync"),
        ("BM_StoreAutosave", "the autosave's cost on the frame thread (its commit runs on the store's thread)",
         f"p50 {c('BM_StoreAutosave', 'p50_us'):.1f} us = {c('BM_StoreAutosave', 'p50_ratio'):.3f}x fdatasync",
         "<= 0.25x", c("BM_StoreAutosave", "p50_ratio") <= 0.25, ""),
        ("BM_PrefsFileRewrite", "the peer: a whole preferences file rewritten with fsync",
         f"p50 {c('BM_PrefsFileRewrite', 'p50_us'):.0f} us = {c('BM_PrefsFileRewrite', 'p50_ratio'):.1f}x fdatasync",
         "(slower than our flush)", None, ""),
        ("BM_TrafficUpdate/50", "the lane system's update, 50 vehicles",
         f"{t('BM_TrafficUpdate/50'):.1f} us", "< 30 us", t("BM_TrafficUpdate/50") < 30, ""),
        ("BM_PhysicsTrafficStep/50", "one physics step + traffic update, 50 vehicles in the city",
         f"{t('BM_PhysicsTrafficStep/50'):.0f} us", "< 80 us", t("BM_PhysicsTrafficStep/50") < 80, ""),
        ("BM_PhysicsTrafficStep/2000", "the same with 2,000 vehicles",
         f"{t('BM_PhysicsTrafficStep/2000') / 1000:.2f} ms = "
         f"{t('BM_PhysicsTrafficStep/2000') / t('BM_PhysicsTrafficStep/50'):.0f}x the 50-vehicle time", "< 40x",
         t("BM_PhysicsTrafficStep/2000") / t("BM_PhysicsTrafficStep/50") < 40, "Bullet's broadphase"),
        ("BM_MissionHeadless", "level 3 won by the autopilot, 60 frames a second, 50 vehicles",
         f"{c('BM_MissionHeadless', 'sim_s_per_wall_s'):.0f}x real time", ">= 300x",
         c("BM_MissionHeadless", "sim_s_per_wall_s") >= 300, "physics of the traffic"),
        ("BM_SceneActivation", "the driving scene swapped in after its background load",
         f"{c('BM_SceneActivation', 'activation_ms'):.1f} ms (a full build {c('BM_SceneActivation', 'full_build_ms'):.0f} ms)",
         "", None, ""),
        ("BM_AdNetworkIdleFrame", "the ad network's share of a frame with nothing due",
         f"{t('BM_AdNetworkIdleFrame'):.2f} us", "", None, ""),
        ("BM_AdNetworkLoadAnsweredInFrame", "a load answered by the network thread within its frame",
         f"{t('BM_AdNetworkLoadAnsweredInFrame'):.0f} us wall, "
         f"{us(get('BM_AdNetworkLoadAnsweredInFrame'))[1] if get('BM_AdNetworkLoadAnsweredInFrame') else float('nan'):.0f} us CPU",
         "", None, ""),
        ("BM_CrossPromoCold` / `BM_CurlBaseline",
         "feed, three banners and the cache from a loopback server, against bare libcurl",
         f"{t('BM_CrossPromoCold') / 1000:.1f} ms vs {t('BM_CurlBaseline') / 1000:.2f} ms", "1.2x",
         t("BM_CrossPromoCold") <= 1.2 * t("BM_CurlBaseline"), "banner decoding and the banner-by-banner sequence"),
        ("BM_CrossPromoWarm", "the banners rebuilt from the warm cache",
         f"{t('BM_CrossPromoWarm'):.1f} us, {c('BM_CrossPromoWarm', 'requests'):.0f} requests, "
         f"{c('BM_CrossPromoWarm', 'file_ops'):.0f} file operations", "no requests or file operations",
         c("BM_CrossPromoWarm", "requests") == 0 and c("BM_CrossPromoWarm", "file_ops") == 0, ""),
        ("BM_DesktopFrameWithDownloads", "a desktop frame with 0 and 10 downloads in flight",
         f"{t('BM_DesktopFrameWithDownloads/0'):.2f} us / {t('BM_DesktopFrameWithDownloads/10'):.2f} us",
         "no slower", t("BM_DesktopFrameWithDownloads/10") <= 1.1 * t("BM_DesktopFrameWithDownloads/0"),
         "timer noise at this size"),
    ]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--work", required=True)
    ap.add_argument("--busline", required=True)
    ap.add_argument("--bench", required=True)
    args = ap.parse_args()

    peers = measure_programs(args)
    benches = bench_results(args)
    render = render_bench(args)
    gears = peers["glxgears"]["fps"]
    load = os.getloadavg()[0]
    print(f"Measured by `scripts/measure-peers.sh` on {os.cpu_count()} cores (load average {load:.1f} at the end): "
          f"medians of {args.runs} launches "
          f"under one Xvfb (1280x720) with Mesa's software OpenGL; `glxgears` on that server: "
          f"{fmt(gears, 'frames a second', 0)}.\n")
    print("| program | window mapped | first frame | menu settled | peak memory (10 s at the menu) | idle menu CPU (20 s) |")
    print("|---|---|---|---|---|---|")
    for name, r in peers.items():
        print(f"| `{name}` | {fmt(r['mapped'], 's')} | {fmt(r['first'], 's')} | {fmt(r['menu'], 's')} | "
              f"{fmt(r['rss'], 'MiB', 0)} | {fmt(r['cpu'], '% of a core', 1)} |")
    print("\n| benchmark | what | result | goal |")
    print("|---|---|---|---|")
    missed = []
    for name, what, result, goal, met, limit in bench_rows(benches):
        note = ""
        if met is False:
            note = f" (not met: {limit})" if limit else " (not met)"
            missed.append(f"`{name}`: {result} against {goal}" + (f"; limited by {limit}" if limit else ""))
        print(f"| `{name}` | {what} | {result} | {goal}{note} |")
    if render:
        p50, p99, ratio, own = render
        met = p99 < 8.3 and ratio <= 1.10 and own < 0.83
        limit = "" if met else " (not met: Mesa's software OpenGL draws on the CPU)"
        if not met:
            missed.append(f"`--bench-render`: p99 {p99:.1f} ms, p99/p50 {ratio:.2f}, main thread {own:.2f} ms; "
                          "limited by Mesa's software OpenGL")
        print(f"| `--bench-render` | the real drive drawn uncapped on that server at 1280x720 | frame p50 {p50:.1f} ms, "
              f"p99 {p99:.1f} ms (p99/p50 {ratio:.2f}); main thread p99 {own:.2f} ms | p99 < 8.3 ms, p99/p50 <= 1.10, "
              f"main thread < 0.83 ms{limit} |")
    idle = peers["busline"]["cpu"]
    if idle is not None:
        if idle > 15:
            missed.append(f"idle menu: {idle:.1f}% of a core against <= 15%")
        print(f"| idle menu | the window at a still menu (a still frame is not drawn again) | {idle:.1f}% of one core | <= 15% |")
    print("\nGoals not met: " + ("; ".join(missed) if missed else "none") + ".")


if __name__ == "__main__":
    main()
