"""Fixtures: a simulated front of the test's own on a port the system chooses, and sessions on it.

The library is found as the package finds it ($ORVEX_LIBRARY, else build/bin); the front is
$ORVEX_SIMFRONT, else build/bin/orvex_simfront beside it.
"""

import os
import pathlib
import selectors
import shutil
import subprocess
import sys
import tempfile

import pytest

REPO = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "python"))

import orvex  # noqa: E402

PASSWORD = "orvex-sim-2026"
INVESTOR = "100001"


def third_party(name):
    """numpy or pandas, when installed. Under the sanitizer's preloaded runtime they are left to
    the plain run: what their import allocates is never freed and would count as leaked."""
    if "libasan" in os.environ.get("LD_PRELOAD", ""):
        pytest.skip(f"{name} is tested in the build without the sanitizers")
    return pytest.importorskip(name)


def built(variable, name):
    path = os.environ.get(variable)
    if path:
        return pathlib.Path(path)
    library = os.environ.get("ORVEX_LIBRARY")
    folder = pathlib.Path(library).parent if library else REPO / "build" / "bin"
    return folder / name


class Front:
    """orvex_simfront with its data in a folder of its own; still market, so that a buy at the
    ask fills and a buy below the bid rests."""

    def __init__(self, folder, *options):
        self.binary = built("ORVEX_SIMFRONT", "orvex_simfront")
        if not self.binary.is_file():
            pytest.skip(f"no simulated front at {self.binary}")
        self.data = folder / "front"
        self.options = options
        self._run("127.0.0.1:0")

    def _run(self, listen):
        self.process = subprocess.Popen(
            [str(self.binary), "--data", str(self.data), "--listen", listen, "--demo-password", PASSWORD,
             "--kdf-iterations", "2000", "--tick-ms", "0", *self.options],
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.address = self._listening(timeout=30)

    def kill_and_restart(self):
        """kill -9, then a new front on the same data folder and port."""
        self.process.kill()
        self.process.wait(timeout=30)
        self.process.stdout.close()
        self._run(self.address.removeprefix("tcp://"))

    def _listening(self, timeout):
        lines = []
        with selectors.DefaultSelector() as selector:
            selector.register(self.process.stdout, selectors.EVENT_READ)
            while selector.select(timeout):
                line = self.process.stdout.readline()
                if not line:
                    break
                lines.append(line)
                if line.startswith("listening tcp://"):
                    return line.split()[1]
        self.stop()
        raise RuntimeError("the simulated front did not start:\n" + "".join(lines))

    def ctl(self, *args):
        done = subprocess.run([str(self.binary), "ctl", "--data", str(self.data), *args], capture_output=True,
                              text=True, timeout=30)
        assert done.returncode == 0, done.stdout + done.stderr
        return done.stdout

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=30)
        self.process.stdout.close()


@pytest.fixture
def folder():
    """A short folder of the test's own (the library takes folder names of up to 99 bytes), also
    the current folder: the library's trade log goes there."""
    path = pathlib.Path(tempfile.mkdtemp(prefix="orvex-py-"))
    cwd = os.getcwd()
    os.chdir(path)
    yield path
    os.chdir(cwd)
    shutil.rmtree(path, ignore_errors=True)


@pytest.fixture
def front(folder):
    running = Front(folder)
    yield running
    running.stop()


def open_session(front, folder, **options):
    session = orvex.Session(front=front.address, investor=INVESTOR, workdir=folder / "session", **options)
    session.connect()
    session.login(PASSWORD)
    session.confirm_settlement()
    return session


@pytest.fixture
def session(front, folder):
    """A session logged in with the day's statement confirmed."""
    with open_session(front, folder) as opened:
        yield opened


@pytest.fixture
def quote(session):
    """The quote of the first rebar contract: a buy at its ask fills."""
    instrument = session.query_instruments(product="rb")[0]
    return session.query_market_data(instrument.instrument_id)[0]
