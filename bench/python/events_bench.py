#!/usr/bin/env python3
"""Events per second and placing latency through the orvex package, against a bare ctypes
callback and against a host in C, in one run.

A simulated front of its own (no rate limits, still market) gets a day of order returns: one
session places ORDERS fill-or-kill orders under the bid (3334: just over 10,000 returns, each order
answered as submitted, accepted and cancelled), and checks that every one of them reached it as an
OrderEvent. Then, in turn, a fresh process logs in and the front replays the whole private flow
as fast as the connection drains:

  bare       a ctypes callback that only copies each record's bytes (string_at) into a list;
  bare-kept  the same callback keeping its thread's interpreter state from one call to the next
             (ctypes otherwise makes and frees one per call on a thread Python did not start),
             as the package does: the least a Python callback costs;
  queue      orvex.Session: the callback copies and handles each notification, typed events
             (marked replayed) go to a subscriber's queue (session.subscribe), and the reader takes
             each OrderEvent from it and reads its status, reference and traded volume;
  async      the same read with ``async for`` under asyncio.

Each figure is the rate from the first order return to the last one, as the reader sees it. Then
PLACES orders are placed one after the other, each timed from the call to its first return that
carries the exchange's order number:

  c       bench/python/place_host.c, a host in C on the library's callback;
  handle  orvex.Session: buy_open(...).wait_accepted(), the handle the session's thread updates.

The medians of the rounds and the ratios to bare, bare-kept and c are printed, with the CPUs the
threads last ran on. With --baseline PYTHON-FOLDER the queue, async and handle modes also run, in
the same rounds, with the package of that folder (another version's python/, say from
``git archive``), marked "@base".

    python3 bench/python/events_bench.py [--orders 3334] [--rounds 3] [--places 200] [--baseline DIR]
"""
import asyncio
import argparse
import ctypes
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile
import threading
import time

REPO = pathlib.Path(__file__).resolve().parents[2]
# The package measured: this tree's, or the one a round of the baseline names.
PACKAGE = sys.argv[sys.argv.index("--package") + 1] if "--package" in sys.argv else str(REPO / "python")
sys.path.insert(0, PACKAGE)

import orvex  # noqa: E402
from orvex import _library  # noqa: E402
from orvex.enums import Notify  # noqa: E402

PASSWORD = "bench-pass-1"


def cpu_of(tid):
    """The CPU a thread of this process last ran on."""
    try:
        with open(f"/proc/self/task/{tid}/stat") as stat:
            return int(stat.read().rsplit(")", 1)[1].split()[36])
    except (OSError, IndexError, ValueError):
        return -1


def cpu_of_process(pid):
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return int(stat.read().rsplit(")", 1)[1].split()[36])
    except (OSError, IndexError, ValueError):
        return -1


def place(args):
    """Fills the day: ORDERS fill-or-kill orders; every return must arrive."""
    with orvex.Session(library=args.library, front=args.front, workdir=args.workdir) as session:
        session.connect()
        session.login(PASSWORD)
        session.wait_caught_up(60)
        session.confirm_settlement()
        instrument = session.query_instruments(product="rb")[0]
        quote = session.query_market_data(instrument.instrument_id)[0]
        price = quote.bid_price1 - 10 * instrument.price_tick
        print(f"INSTRUMENT {instrument.instrument_id} {price}")
        args.instrument = instrument.instrument_id
        orders = session.subscribe(orvex.OrderEvent, maxsize=4 * args.orders)
        started = time.perf_counter()
        for _ in range(args.orders):
            session.buy_open(args.instrument, price, fill_or_kill=True)
        returns, statuses = 0, {}
        for event in orders.events(timeout=10):
            if isinstance(event, orvex.OrderEvent):
                returns += 1
                status = event.order.order_status
                statuses[status.name] = statuses.get(status.name, 0) + 1
                if statuses.get("CANCELED") == args.orders:
                    break
        elapsed = time.perf_counter() - started
    # Every order ends cancelled, and each of its returns came: as many of each status as orders.
    complete = len(statuses) > 1 and all(count == args.orders for count in statuses.values())
    print(f"placed {args.orders} orders: {returns} order returns received live in {elapsed:.2f} s, "
          f"{', '.join(f'{n} {name}' for name, n in statuses.items())}{'' if complete else ': RETURNS MISSING'}")
    print(f"RETURNS {returns}")
    return 0 if complete else 1


def bare(args):
    """The replay through a callback that only copies bytes."""
    library = _library.load(args.library)
    size = orvex.records.Order.SIZE
    code_order = int(Notify.RTN_ORDER)
    copies, stamps = [], []
    done = threading.Event()
    threads = {}
    string_at, append = ctypes.string_at, copies.append
    keep_state = args.mode == "bare-kept"
    ensure = ctypes.pythonapi.PyGILState_Ensure

    def on_notification(code, is_last, info, data):
        if keep_state and not threads:
            # One hold more than ctypes gives back: the state outlives the call (and the process
            # ends soon after).
            ensure()
            threads["kept"] = True
        if code == code_order and info:
            append(string_at(data, size))
            if len(copies) == 1:
                stamps.append(stamp())
                threads["callback"] = threading.get_native_id()
            elif len(copies) == args.expected:
                stamps.append(stamp())
                threads["cpu"] = {"callback": cpu_of(threads["callback"])}
                done.set()
        elif code == int(Notify.FRONT_READY):
            library.call("REQ_USER_LOGIN", PASSWORD.encode())

    callback = _library.CALLBACK(on_notification)
    library.create()
    os.makedirs(args.workdir, exist_ok=True)
    library.call("INITIALIZE", f"{args.workdir}/flow/".encode(), f"{args.workdir}/data".encode(), callback, 0, 0, 0)
    library.call("CONNECT", args.front.encode(), None, None, b"9999", b"100001")
    finished = done.wait(120)
    library.delete()
    if not finished:
        print(f"bare: only {len(copies)} of {args.expected} order returns", file=sys.stderr)
        return 1
    report(args.mode, len(copies), stamps, threads["cpu"], args)
    return 0


class Reading:
    """What the reader of the typed events counts."""

    def __init__(self, expected):
        self.expected, self.seen, self.traded, self.stamps = expected, 0, 0, []

    def take(self, event):
        """True once the last order return is read."""
        if type(event) is not orvex.OrderEvent:
            return False
        order = event.order
        if order.order_status is orvex.OrderStatus.CANCELED and order.order_ref:
            self.traded += order.volume_traded
        self.seen += 1
        if self.seen == 1 or self.seen == self.expected:
            self.stamps.append(stamp())
        return self.seen == self.expected


def typed(args):
    """The replay through the package, read as typed events from a subscriber's queue (blocking,
    or with async for)."""
    # As the bare host: no trade log, no record files.
    with orvex.Session(library=args.library, front=args.front, workdir=args.workdir, trade_log=False,
                       record_files=False, queue_size=16) as session:
        reading = Reading(args.expected)
        subscription = session.subscribe(orvex.OrderEvent, maxsize=args.expected + 16)
        session.connect()
        session.login(PASSWORD)
        if args.mode == "queue":
            for event in subscription.events(timeout=60):
                if reading.take(event):
                    break
        else:
            async def read():
                async for event in subscription:
                    if reading.take(event):
                        return
            asyncio.run(asyncio.wait_for(read(), 60))
        if reading.seen != args.expected:
            print(f"{args.mode}: only {reading.seen} of {args.expected} order returns", file=sys.stderr)
            return 1
        tids = {t.name: t.native_id for t in threading.enumerate()}
        cpus = {"reader": cpu_of(threading.get_native_id()), "pump": cpu_of(tids.get("orvex-pump", 0))}
    report(args.mode, reading.seen, reading.stamps, cpus, args)
    return 0


def place_c(args):
    """Placing latency of the C host."""
    host = pathlib.Path(args.library or REPO / "build" / "bin" / "liborvex_ctp.so").parent / "orvex_place_host"
    done = subprocess.run([str(host), str(args.library or host.parent / "liborvex_ctp.so"), args.front, PASSWORD,
                           args.instrument, str(args.price), str(args.places)], capture_output=True, text=True,
                          timeout=600)
    latencies = [float(line.split()[1]) for line in done.stdout.splitlines() if line.startswith("LATENCY")]
    if done.returncode != 0 or len(latencies) != args.places:
        print(f"c: {done.returncode}: {done.stdout[-500:]} {done.stderr[-500:]}", file=sys.stderr)
        return 1
    print(f"PLACED c {statistics.median(latencies):.1f} us median, {percentile(latencies, 0.9):.1f} us p90", flush=True)
    return 0


def place_handle(args):
    """Placing latency through an order handle."""
    with orvex.Session(library=args.library, front=args.front, workdir=args.workdir, trade_log=False,
                       record_files=False) as session:
        session.connect()
        session.login(PASSWORD)
        session.wait_caught_up(120)
        latencies = []
        for _ in range(args.places):
            started = time.perf_counter()
            session.buy_open(args.instrument, args.price, fill_or_kill=True).wait_accepted(10)
            latencies.append((time.perf_counter() - started) * 1e6)
    print(f"PLACED handle {statistics.median(latencies):.1f} us median, {percentile(latencies, 0.9):.1f} us p90",
          flush=True)
    return 0


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(share * len(ordered)))]


def stamp():
    """Wall time, and the CPU time of all this process's threads."""
    return time.perf_counter(), time.process_time()


def report(mode, count, stamps, cpus, args):
    (wall0, cpu0), (wall1, cpu1) = stamps[0], stamps[-1]
    rate = (count - 1) / (wall1 - wall0)
    cost = (cpu1 - cpu0) / (count - 1) * 1e6
    where = ", ".join(f"{name} on CPU {cpu}" for name, cpu in cpus.items())
    print(f"RESULT {mode} {rate:.0f} events/s, {cost:.1f} us of CPU an event ({count} order returns; {where}; "
          f"front on CPU {cpu_of_process(args.front_pid)})", flush=True)


def decode_cost(count=20000):
    """The package's own work for one order return, without the library: the callback's tuple, the
    decoding into an OrderEvent, and the reader's three fields (CPU microseconds an event)."""
    from orvex.events import Decoder
    decoder = Decoder()
    raw = bytes(orvex.records.Order.SIZE)
    code = int(Notify.RTN_ORDER)
    started = time.process_time()
    for _ in range(count):
        order = decoder(code, 1, 1, raw, None).order
        order.order_status, order.order_ref, order.volume_traded
    return (time.process_time() - started) / count * 1e6


def run(mode, args, workdir, key="RESULT"):
    """A mode in a process of its own; "MODE@base" runs MODE with the baseline's package."""
    mode, _, base = mode.partition("@")
    command = [sys.executable, __file__, "--mode", mode, "--front", args.front, "--front-pid", str(args.front_pid),
               "--workdir", workdir, "--orders", str(args.orders), "--expected", str(args.expected),
               "--instrument", args.instrument, "--price", str(args.price), "--places", str(args.places)]
    if base:
        command += ["--package", args.baseline]
    if args.library:
        command += ["--library", args.library]
    done = subprocess.run(command, capture_output=True, text=True, timeout=600)
    lines = done.stdout.splitlines()
    suffix = "@base" if base else ""
    sys.stdout.write("".join(line.replace(f" {mode} ", f" {mode}{suffix} ", 1) + "\n" for line in lines
                             if not line.startswith(("[", "RETURNS"))))
    if done.returncode != 0:
        sys.exit(f"{mode}{suffix} failed:\n{done.stdout}\n{done.stderr}")
    if key == "RESULT":
        return [(float(line.split()[2]), float(line.split()[4])) for line in lines if line.startswith(key)][0]
    if key == "PLACED":
        return [float(line.split()[2]) for line in lines if line.startswith(key)][0]
    found = [line.split() for line in lines if line.startswith("INSTRUMENT")]
    if found:
        args.instrument, args.price = found[0][1], float(found[0][2])
    return [int(line.split()[1]) for line in lines if line.startswith(key)][0]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--library", default=None)
    parser.add_argument("--simfront", default=str(REPO / "build" / "bin" / "orvex_simfront"))
    parser.add_argument("--orders", type=int, default=3334, help="orders placed (three returns each)")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--places", type=int, default=200, help="orders placed one by one, timed")
    parser.add_argument("--baseline", default=None, help="a python/ folder of another version of the package, "
                        "measured in the same rounds")
    parser.add_argument("--package", default=None, help=argparse.SUPPRESS)
    parser.add_argument("--instrument", default="", help=argparse.SUPPRESS)
    parser.add_argument("--price", type=float, default=0.0, help=argparse.SUPPRESS)
    parser.add_argument("--mode", default=None, help=argparse.SUPPRESS)
    parser.add_argument("--front", default=None, help=argparse.SUPPRESS)
    parser.add_argument("--front-pid", type=int, default=0, help=argparse.SUPPRESS)
    parser.add_argument("--workdir", default=None, help=argparse.SUPPRESS)
    parser.add_argument("--expected", type=int, default=0, help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.mode:
        os.makedirs(args.workdir, exist_ok=True)
        os.chdir(args.workdir)
        return {"place": place, "bare": bare, "bare-kept": bare, "queue": typed, "async": typed, "c": place_c,
                "handle": place_handle}[args.mode](args)

    # Named to every mode, so that a baseline's package loads the same library.
    args.library = args.library or str(REPO / "build" / "bin" / _library.LIBRARY_NAME)
    with tempfile.TemporaryDirectory(prefix="orvex-bench-") as work:
        front = subprocess.Popen([args.simfront, "--data", f"{work}/front", "--listen", "127.0.0.1:0",
                                  "--demo-password", PASSWORD, "--kdf-iterations", "2000", "--client-rate", "0",
                                  "--query-rate", "0", "--tick-ms", "0"], stdout=subprocess.PIPE, text=True)
        try:
            line = front.stdout.readline()
            if not line.startswith("listening "):
                sys.exit(f"the front did not start: {line}")
            args.front, args.front_pid = line.split()[1], front.pid
            print(f"front {args.front}; {os.cpu_count()} CPUs, this process may run on "
                  f"{sorted(os.sched_getaffinity(0))}; load average {os.getloadavg()[0]:.1f}")
            print(f"decoding alone: {decode_cost():.1f} us of CPU an order return")
            args.expected = run("place", args, f"{work}/place", "RETURNS")
            based = ("queue@base", "async@base") if args.baseline else ()
            modes = ("bare", "bare-kept", "queue", "async") + based
            rates = {mode: [] for mode in modes}
            placing = {mode: [] for mode in ("c", "handle") + (("handle@base",) if args.baseline else ())}
            for round_ in range(args.rounds):
                for mode in modes:
                    rates[mode].append(run(mode, args, f"{work}/{mode}{round_}"))
                for mode in placing:
                    placing[mode].append(run(mode, args, f"{work}/{mode}{round_}", "PLACED"))
            rate = {m: statistics.median(r[0] for r in rates[m]) for m in modes}
            cost = {m: statistics.median(r[1] for r in rates[m]) for m in modes}
            print(f"median of {args.rounds} rounds:")
            for mode in modes:
                print(f"  {mode}: {rate[mode]:.0f} events/s ({cost[mode]:.1f} us of CPU an event); "
                      f"{rate['bare'] / rate[mode]:.2f}x the bare time, {rate['bare-kept'] / rate[mode]:.2f}x the "
                      f"bare-kept time, {cost[mode] / cost['bare']:.2f}x the bare CPU per event")
            print("  (goal: the typed events within 1.5x of the bare time)")
            c = statistics.median(placing["c"])
            print(f"placing, median of the rounds' medians: C host {c:.0f} us")
            for mode in list(placing)[1:]:
                median = statistics.median(placing[mode])
                ratios = sorted(h / c_ for h, c_ in zip(placing[mode], placing["c"]))
                print(f"  {mode} {median:.0f} us: {median / c:.2f}x (the rounds' ratios {ratios[0]:.2f}x to "
                      f"{ratios[-1]:.2f}x; goal: within 3x)")
        finally:
            front.terminate()
            front.wait(timeout=30)
    return 0


if __name__ == "__main__":
    sys.exit(main())
