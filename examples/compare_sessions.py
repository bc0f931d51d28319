"""Compares two runs of the C example's session, one on Linux and one under Wine, each against a
front of its own started alike (run_wine_session_test.sh). Both must have seen the same
notifications, in the same order, with the same codes and texts, and written the same files
(trade log, product, instrument, order and trade record files, the statement, the SDK's flow
positions), byte for byte save the clock times in them.

    compare_sessions.py LINUX_RUN WINE_RUN

Prints the wall time of both sessions and the time from ReqOrderInsert to its first OnRtnOrder,
as the Wine run against the Linux run (for information)."""

import pathlib
import re
import sys
from typing import Any, Optional, Sequence

# What is allowed to differ: clock times (HH:MM:SS, with milliseconds in the trade log, and the
# "%Y%m%d%H%M%S000" update times of record headers and statements) and the front's port.
TIME = re.compile(rb"\d\d:\d\d:\d\d(\.\d\d\d)?")
STAMP = re.compile(rb"20\d{12}000")
PORT = re.compile(rb"127\.0\.0\.1:\d+")
TIMING = re.compile(rb"^-> first OnRtnOrder ([0-9.]+) ms", re.M)


def masked(data: bytes) -> bytes:
    return PORT.sub(b"127.0.0.1:PORT", TIME.sub(b"HH:MM:SS", STAMP.sub(b"YYYYMMDDHHMMSS000", data)))


def streams(host_out: bytes) -> tuple[list[bytes], list[bytes]]:
    """The host's output in the order each thread wrote it: the main thread's steps, and the
    notifications of the callback thread (continuation lines of a record included). The trade
    log's echo lines, from either thread, are compared with the log file."""
    steps: list[bytes] = []
    notifications: list[bytes] = []
    for line in masked(host_out).split(b"\n"):
        if line.startswith(b"-> first OnRtnOrder"):
            continue
        if line.startswith((b"-> ", b"library ", b"session done")):
            steps.append(line)
        elif not line.startswith(b"[20"):
            notifications.append(line)
    return steps, notifications


def files(run: pathlib.Path) -> dict[str, pathlib.Path]:
    root = run / "w"
    found = {p.relative_to(root).as_posix(): p for p in root.rglob("*") if p.is_file()}
    found["UserTradelog.log"] = run / "UserTradelog.log"
    return found


def first_difference(a: Sequence[Any], b: Sequence[Any]) -> tuple[int, Any, Any]:
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return i, x, y
    return min(len(a), len(b)), a[len(b):len(b) + 1], b[len(a):len(a) + 1]


def show(value: object, encoding: str = "gbk") -> str:
    return value.decode(encoding, "replace") if isinstance(value, bytes) else repr(value)


def main(linux: pathlib.Path, wine: pathlib.Path) -> int:
    failures: list[str] = []
    linux_steps, linux_notes = streams((linux / "host.out").read_bytes())
    wine_steps, wine_notes = streams((wine / "host.out").read_bytes())
    for what, a, b in (("steps", linux_steps, wine_steps), ("notifications", linux_notes, wine_notes)):
        if a != b:
            at, x, y = first_difference(a, b)
            failures.append(f"{what} differ at line {at + 1}:\n  linux: {show(x)}\n  wine:  {show(y)}")
    if not any(line.startswith(b"[97811]") for line in linux_notes):
        failures.append("the Linux session saw no fill: the comparison would prove little")

    linux_files, wine_files = files(linux), files(wine)
    if sorted(linux_files) != sorted(wine_files):
        failures.append(f"files differ: linux {sorted(linux_files)}, wine {sorted(wine_files)}")
    for name in sorted(set(linux_files) & set(wine_files)):
        left, right = masked(linux_files[name].read_bytes()), masked(wine_files[name].read_bytes())
        if name == "UserTradelog.log":
            # Lines of the host's thread and of the callback thread may interleave either way.
            lines_l, lines_r = sorted(left.split(b"\r\n")), sorted(right.split(b"\r\n"))
            if lines_l != lines_r:
                at, x, y = first_difference(lines_l, lines_r)
                failures.append(f"{name} differs at line {at}: linux {show(x, 'utf-8')}, wine {show(y, 'utf-8')}")
        elif left != right:
            at, x, y = first_difference(left, right)
            failures.append(f"{name} differs at byte {at}: linux {show(x)}, wine {show(y)}")
    print(f"compared {len(linux_notes)} notification lines, {len(linux_steps)} steps and "
          f"{len(linux_files)} files: {', '.join(sorted(linux_files))}")

    def measure(run: pathlib.Path) -> tuple[int, Optional[float]]:
        wall = int((run / "wall.ms").read_text())
        first = TIMING.search((run / "host.out").read_bytes())
        return wall, float(first.group(1)) if first else None

    (lw, lf), (ww, wf) = measure(linux), measure(wine)
    print(f"wall time: linux {lw} ms, wine {ww} ms (x{ww / lw:.2f}, Wine's own start included)")
    if lf and wf:
        print(f"first OnRtnOrder after ReqOrderInsert: linux {lf:.3f} ms, wine {wf:.3f} ms (x{wf / lf:.2f})")

    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])))
