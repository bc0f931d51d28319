"""One trading session through liborvex_ctp.so.

Threads: the SDK's callback thread runs the package's callback, which copies what it was given
(releasing the blocks handed over) and handles it there, one notification at a time: it turns
it into an event, keeps the order handles up to date, answers the requests that wait, tells
replayed returns from live ones, logs in again after a reconnection when asked to, and queues
the event for each subscriber whose kinds it is of. Nothing of it waits (a subscriber's queue
is bounded), so the SDK's thread is held a few microseconds a notification, and no hand-off to
another thread comes between a return and its reader. That thread keeps its interpreter state
from its first notification to close() (_library.ThreadStates). A thread of the session keeps the timers
(a replay's end judged by a quiet flow). Requests run on the caller's thread; ``session.aio``
runs the ones that wait or sleep on a thread of their own each, so an asyncio loop never stalls
and no request waits behind another.
"""

import asyncio
import atexit
import collections
import contextlib
import ctypes
import functools
import logging
import math
import operator
import os
import threading
import time
import traceback
import weakref
from dataclasses import dataclass
from typing import (Any, AsyncIterator, Callable, Concatenate, Coroutine, Iterator, Literal, ParamSpec, TypeVar, cast,
                    overload)

from . import _generated, _library
from ._fields import Record
from ._types import (BY_STRUCTURE, ContingentCondition, DepthMarketData, Direction, Exchange, InputOrder,
                     InputOrderAction, Instrument, InstrumentCommissionRate, InstrumentMarginRate, Investor,
                     InvestorPosition, InvestorPositionDetail, Notify, OffsetFlag, Order, OrderAction, OrderPriceType,
                     ParkedOrder, ParkedOrderAction, PosiDirection, Product, ProductClass, RemoveParkedOrder,
                     RspUserLogin, SettlementInfo, SettlementInfoConfirm, Trade, TradingAccount, UserLogout,
                     UserPasswordUpdate)
from ._waiting import Signal, SignalEvent, deadline, left, run_in_thread, sleep, wait_event
from .errors import Error, NotConnected, RateLimited, Refused, RequestError, SessionClosed
from .events import (PUSHES, REFUSALS, REFUSED_RECORDS, CaughtUp, Decoder, Disconnected, EmptyAnswer, ErrorPush,
                     ErrorReport, Event, FrontReady, LoggedIn, LoggedOut, OrderEvent, Reconnected, RecordEvent,
                     TradeEvent, Unknown, with_refused)
from .orders import OrderHandle, OrderKey, close_price, plan_close, trade_key
from .subscriptions import Kinds, Subscription

__all__ = ["Session", "AsyncSession", "OrderHandle", "OrderKey", "Statement"]

_log = logging.getLogger("orvex")
_NOTIFICATIONS = {row[0]: row for row in _generated.NOTIFICATIONS}
_RECORD_SIZES = {code: BY_STRUCTURE[row[3]].SIZE for code, row in _NOTIFICATIONS.items() if row[3]}
_HOST_OWNED = frozenset(code for code, row in _NOTIFICATIONS.items() if row[6])
_QUIET_WHEN_EMPTY = frozenset(code for code, row in _NOTIFICATIONS.items() if row[5])
_WIDTHS = {(structure, name): width for structure, (_size, fields) in _generated.RECORDS.items()
           for name, _offset, _kind, width in fields}
_CAUGHT_UP_GUESSED = "回放结束（依据私有流静默判断）"

_QUERY_NOT_READY = 90  # CTP's "query not ready, retry later", pushed through OnRspError
# The records a session keeps giving its subscribers although a request of its own returned them.
_SESSION_CHANGES = (LoggedIn, LoggedOut)

# The library drives one session per process.
_open_session: "weakref.ref[Session] | None" = None
_open_lock = threading.Lock()

P = ParamSpec("P")
R = TypeVar("R")
E = TypeVar("E", bound=Event)
W = TypeVar("W", "_Answer", "_Ready")

# Set while an order is sent from an asyncio loop: nothing may block it.
_on_a_loop = threading.local()


def _may_block() -> bool:
    return not getattr(_on_a_loop, "active", False)


@dataclass(frozen=True, slots=True)
class Statement:
    """A settlement statement as confirmed: its day, its settlement ID and its text."""
    trading_day: str
    settlement_id: int
    text: str


# ---- arguments ----------------------------------------------------------------------------------

def _text(value: "str | None", what: str, width: "int | None" = None) -> "bytes | None":
    """A text argument as the library takes it: GBK bytes, or None to leave it empty."""
    if value is None:
        return None
    if not isinstance(value, str):
        raise TypeError(f"{what} must be a str, not {type(value).__name__}")
    if "\0" in value:
        raise ValueError(f"{what} {value!r} contains a NUL character")
    try:
        data = value.encode("gbk")
    except UnicodeEncodeError:
        raise ValueError(f"{what} {value!r} has characters that GBK cannot hold") from None
    if width is not None and len(data) >= width:
        raise ValueError(f"{what} {value!r} is {len(data)} bytes in GBK; the field holds {width - 1}")
    return data


def _order_text(value: "str | None", what: str, field: str) -> "bytes | None":
    return _text(value, what, _WIDTHS[("CThostFtdcInputOrderField", field)])


def _member(value: Any, enum_class: Any, what: str) -> Any:
    try:
        return enum_class(value)
    except ValueError:
        raise ValueError(f"{what} must be one of {', '.join(m.name for m in enum_class)}, not {value!r}") from None


def _char(value: Any, enum_class: Any, what: str) -> int:
    """A character code argument: a member of enum_class (or its character)."""
    return ord(_member(value, enum_class, what).value)


def _whole(value: Any, what: str) -> int:
    """An int, or anything that is one (numpy's integers), never a bool or a float."""
    if isinstance(value, bool):
        raise ValueError(f"{what} must be a whole number, not {value!r}")
    try:
        return operator.index(value)
    except TypeError:
        raise ValueError(f"{what} must be a whole number, not {value!r}") from None


def _volume(volume: Any) -> int:
    try:
        lots = _whole(volume, "volume")
    except ValueError:
        lots = 0
    if not 0 < lots < 2**31:
        raise ValueError(f"volume must be a positive whole number of lots, not {volume!r}")
    return lots


def _price(price: Any, what: str = "price") -> float:
    if isinstance(price, bool):
        raise ValueError(f"{what} must be a finite, non-negative number, not {price!r}")
    try:
        value = float(price) if isinstance(price, (int, float)) or hasattr(price, "__float__") else math.nan
    except (TypeError, ValueError):
        value = math.nan
    if isinstance(price, str) or not math.isfinite(value) or value < 0:
        raise ValueError(f"{what} must be a finite, non-negative number, not {price!r}")
    return value


# ---- what the session's thread keeps --------------------------------------------------------------

class _Answer:
    """The answer to one request: the records of `code` up to the last one, or its refusal."""

    def __init__(self, code: int, query: bool = False) -> None:
        self.code = code
        self.query = query  # the front may push "not ready" instead of answering
        self.records: "list[Record]" = []
        self.error: "BaseException | None" = None
        self.done = Signal()

    def offer(self, event: Event) -> bool:
        """Takes the event if it belongs to this answer; True when it took it."""
        if self.done.is_set():
            return False
        code = event.code
        if self.query and isinstance(event, ErrorPush) and event.error_id == _QUERY_NOT_READY:
            self.error = _NotReady(event.message)
        elif code != self.code:
            return False
        elif isinstance(event, RecordEvent):
            self.records.append(event.record)
            if not event.is_last:
                return True
        elif isinstance(event, ErrorReport):
            self.error = Refused(event.error_id, event.message, code, event.order_ref)
        elif not isinstance(event, EmptyAnswer):
            return False
        self.done.set()
        return True

    def fail(self, error: BaseException) -> None:
        self.error = error
        self.done.set()

    def result(self, at: "float | None", what: str) -> "list[Record]":
        if not self.done.wait(left(at)):
            raise TimeoutError(f"no answer to {what} in time")
        if self.error is not None:
            raise self.error
        return self.records


class _NotReady(Exception):
    pass


class _Ready:
    """Waits for the front to accept the client: FrontReady, or a refused authentication."""

    def __init__(self) -> None:
        self.error: "BaseException | None" = None
        self.done = Signal()

    def offer(self, event: Event) -> bool:
        if self.done.is_set():
            return False
        if isinstance(event, ErrorReport) and event.code == Notify.AUTHENTICATE:
            self.error = Refused(event.error_id, event.message, event.code)
        elif not isinstance(event, FrontReady):
            return False
        self.done.set()
        return False  # FrontReady and the refusal stay events of the subscribers

    def fail(self, error: BaseException) -> None:
        self.error = error
        self.done.set()


class _Orders:
    """The session's order handles that may still change, found by what each return names."""

    def __init__(self) -> None:
        self._by_key: "dict[tuple[int, int, str], OrderHandle]" = {}
        self._by_number: "dict[tuple[str, str], OrderHandle]" = {}
        self._by_ref: "dict[str, OrderHandle]" = {}
        # The latest orders that changed no more, for a refused cancel that comes after the end.
        self._finished: "collections.deque[OrderHandle]" = collections.deque(maxlen=1024)
        self._lock = threading.Lock()

    def add(self, handle: OrderHandle) -> None:
        ref = handle.order_ref.strip()
        with self._lock:
            self._by_key[(handle.front_id, handle.session_id, ref)] = handle
            self._by_ref[ref] = handle

    def drop(self, handle: OrderHandle) -> None:
        ref = handle.order_ref.strip()
        with self._lock:
            if self._by_key.get((handle.front_id, handle.session_id, ref)) is handle:
                del self._by_key[(handle.front_id, handle.session_id, ref)]
            if self._by_ref.get(ref) is handle:
                del self._by_ref[ref]
            for number in [n for n, h in self._by_number.items() if h is handle]:
                del self._by_number[number]

    def _done(self, handle: OrderHandle) -> None:
        if handle.is_done:
            self.drop(handle)
            with self._lock:
                self._finished.append(handle)

    def _cancelled_one(self, action: "InputOrderAction | OrderAction") -> "OrderHandle | None":
        """The order a cancel named (caller holds the lock)."""
        ref, number = action.order_ref.strip(), (action.exchange_id, action.order_sys_id.strip())
        found = self._by_key.get((action.front_id, action.session_id, ref)) or self._by_number.get(number)
        if found is not None:
            return found
        for handle in reversed(self._finished):
            by_number = number[1] and handle.order is not None and (
                handle.order.exchange_id, handle.order.order_sys_id.strip()) == number
            if by_number or (ref and (handle.front_id, handle.session_id, handle.order_ref.strip()) == (
                    action.front_id, action.session_id, ref)):
                return handle
        return None

    def on_order(self, order: Order) -> None:
        if not self._by_key:  # no handle waits (a replay of other processes' orders)
            return
        with self._lock:
            handle = self._by_key.get((order.front_id, order.session_id, order.order_ref.strip()))
            if handle is None:
                return
            if order.order_sys_id:
                self._by_number[(order.exchange_id, order.order_sys_id.strip())] = handle
        handle._on_order(order)
        self._done(handle)

    def on_trade(self, trade: Trade) -> None:
        with self._lock:
            handle = self._by_number.get((trade.exchange_id, trade.order_sys_id.strip()))
        if handle is not None:
            handle._on_trade(trade)
            self._done(handle)

    def on_refusal(self, report: ErrorReport) -> None:
        refused = report.refused
        refusal = Refused(report.error_id, report.message, report.code, report.order_ref)
        with self._lock:
            if isinstance(refused, InputOrder):
                handle = self._by_ref.get(refused.order_ref.strip())
                if handle is None or not handle._refused_by(refused):
                    return
            elif isinstance(refused, (InputOrderAction, OrderAction)):
                handle = self._cancelled_one(refused)
                if handle is not None:
                    handle.cancel_refusal = refusal
                return
            else:
                return
        handle._on_refusal(refusal)
        self._done(handle)

    def lost(self, session_id: int) -> None:
        """After a login's whole replay: orders of an earlier login that it never named."""
        with self._lock:
            unheard = [h for h in self._by_key.values() if h.session_id != session_id and h.order is None
                       and h.refusal is None]
        for handle in unheard:
            handle._on_lost()
            self.drop(handle)

    def close(self) -> None:
        with self._lock:
            handles = set(self._by_key.values())
            self._by_key.clear()
            self._by_number.clear()
            self._by_ref.clear()
        for handle in handles:
            handle._close()


class _SeenTrades:
    """Trades delivered before, in this session or by an earlier process on the same workdir:
    one file of keys per trading day (workdir/seen-trades/DAY), appended as trades come."""

    def __init__(self, folder: str) -> None:
        self._folder = folder
        self._day = ""
        self._keys: "set[tuple[str, str, str, str]]" = set()
        self._new: "list[str]" = []
        self._file: "Any" = None

    def check(self, trade: Trade) -> bool:
        """Whether the trade was seen before; notes it as seen."""
        key = trade_key(trade)
        if key[0] != self._day:
            self._load(key[0])
        if key in self._keys:
            return True
        self._keys.add(key)
        self._new.append("\t".join(key[1:]) + "\n")
        return False

    def _load(self, day: str) -> None:
        self.flush()
        self.close()
        self._day, self._keys = day, set()
        try:
            with open(self._path(day), encoding="utf-8") as lines:
                for line in lines:
                    parts = line.rstrip("\n").split("\t")
                    if len(parts) == 3:
                        self._keys.add((day, parts[0], parts[1], parts[2]))
        except FileNotFoundError:
            pass
        except OSError as error:
            _log.warning("cannot read the trades seen before (%s): they count as new", error)

    def _path(self, day: str) -> str:
        return os.path.join(self._folder, "".join(c for c in day if c.isalnum()) or "unknown")

    def flush(self) -> None:
        """Appends the keys noted since the last flush; done before their events are handed on,
        so that a process ending right after still knows them next time."""
        if not self._new or not self._day:
            return
        try:
            if self._file is None:
                os.makedirs(self._folder, mode=0o700, exist_ok=True)
                fd = os.open(self._path(self._day), os.O_WRONLY | os.O_APPEND | os.O_CREAT, 0o600)
                self._file = os.fdopen(fd, "a", encoding="utf-8")
            self._file.write("".join(self._new))
            self._file.flush()
        except OSError as error:
            _log.warning("cannot record the trades seen (%s): another process on this workdir counts them as new",
                         error)
        self._new.clear()

    def close(self) -> None:
        if self._file is not None:
            with contextlib.suppress(OSError):
                self._file.close()
            self._file = None


class _PaceWait(Exception):
    """The front's rate is reached: send again after `delay` seconds."""

    def __init__(self, delay: float) -> None:
        super().__init__(delay)
        self.delay = delay


class _Pacer:
    """Requests a second as the front allows them. The SDK refuses one over its limit (-3); the
    first refusal tells how many went out in the second before it, and from then on a request
    waits until the oldest of that many leaves the second."""

    def __init__(self) -> None:
        self._lock = threading.Lock()
        self._sent: "collections.deque[float]" = collections.deque(maxlen=100000)
        self.limit: "int | None" = None

    def delay(self) -> float:
        """How long to wait before the next request keeps within the limit."""
        if self.limit is None:
            return 0.0
        with self._lock:
            now = time.monotonic()
            while self._sent and now - self._sent[0] >= 1.0:
                self._sent.popleft()
            if len(self._sent) < self.limit:
                return 0.0
            return self._sent[-self.limit] + 1.0 - now + 0.001

    def sent(self) -> None:
        self._sent.append(time.monotonic())

    def refused(self) -> None:
        with self._lock:
            now = time.monotonic()
            recent = sum(1 for t in self._sent if now - t < 1.0)
            self.limit = max(1, recent if self.limit is None else min(self.limit, max(1, recent)))


F = TypeVar("F", bound=Callable[..., Any])


def _sends(slot_name: str) -> Callable[[F], F]:
    """Marks a method that only sends through `slot_name` and waits for nothing."""
    def mark(method: F) -> F:
        setattr(method, "sends", slot_name)
        return method
    return mark


# ---- the session -------------------------------------------------------------------------------

class Session:
    """One trading session: ``connect()``, ``login()``, ``confirm_settlement()``, orders as
    handles, queries, ``logout()``, ``close()``; events through ``subscribe()``.

    ``library`` is the path of liborvex_ctp.so (else ``$ORVEX_LIBRARY``, else a build beside the
    source tree); ``front``, ``broker``, ``investor``, ``app_id`` and ``auth_code`` left at None
    take the library's built-in values (the simulated front's demo account). ``workdir`` holds the
    SDK's flow files (``flow/``), the library's data files (``data/``) and the keys of the trades
    already delivered (``seen-trades/``). The library writes its trade log, "UserTradelog.log",
    to the process's current folder (``trade_log=False``: none); ``record_files`` switches the
    library's order and trade record files.

    With ``auto_relogin`` the session logs in again, with the last password that logged in,
    whenever the front is ready again after a lost connection; ``wait_reconnect`` (seconds) makes
    a request sent while the connection is down wait that long for the login that follows,
    instead of raising NotConnected at once. Orders and queries are paced at the front's rate
    (``pace=False``: RateLimited at once). ``caught_up_quiet``: with an SDK that does not mark
    the end of a login's replay, the replay counts as over once no return came for that many
    seconds. ``queue_size`` is the size of the session's own stream (``events()``, ``async for``).
    One session per process: the library keeps one.
    """

    def __init__(self, library: "str | os.PathLike[str] | None" = None, front: "str | None" = None,
                 broker: "str | None" = None, investor: "str | None" = None, app_id: "str | None" = None,
                 auth_code: "str | None" = None, workdir: "str | os.PathLike[str]" = "orvex-data", *,
                 auto_relogin: bool = False, trade_log: bool = True, record_files: bool = True,
                 wait_reconnect: "float | None" = None, pace: bool = True, caught_up_quiet: float = 1.0,
                 queue_size: int = 10000) -> None:
        self.closed = False
        given = {"front": front, "app_id": app_id, "auth_code": auth_code, "broker": broker, "investor": investor}
        values = {name: _generated.DEFAULTS[name] if value is None else value for name, value in given.items()}
        self._connect_args = tuple(_text(values[name], name) for name in ("front", "app_id", "auth_code", "broker",
                                                                         "investor"))
        self.front, self.broker, self.investor = values["front"], values["broker"], values["investor"]
        self.workdir = os.fspath(workdir)
        self.auto_relogin = auto_relogin
        self.wait_reconnect = wait_reconnect
        self.pace = pace
        self.caught_up_quiet = caught_up_quiet
        self._switches = (1 if record_files else 0, 0, 1 if trade_log else 0)  # byte records, never text
        self._lib = _library.load(library)
        self.blocks = _library.Blocks(self._lib)
        self._thread_states = _library.ThreadStates()
        self._pump_lock = threading.RLock()  # the handling of one notification at a time
        self._timer_wake = threading.Event()
        self._stopped = False
        self._held: "ErrorReport | None" = None  # a refusal's report, waiting for the refused record
        self._held_at = 0.0
        self._decoder = Decoder()
        self._seen = _SeenTrades(os.path.join(self.workdir, "seen-trades"))
        self._decoder.seen_trade = self._seen.check
        # Replaced whole on each change, so that the callback reads it without a lock.
        self._subscribers: "tuple[Subscription, ...]" = ()
        self._subscribers_lock = threading.Lock()
        self._stream = self.subscribe(maxsize=queue_size, overflow="drop_oldest")
        self._waiters: "list[_Answer | _Ready]" = []
        self._waiters_lock = threading.Lock()
        self._query_lock = threading.Lock()
        self._answer_locks: "dict[int, threading.Lock]" = {}
        self._orders = _Orders()
        self._pacer = _Pacer()
        self._ref_lock = threading.Lock()
        self._next_ref = 1
        self._password: "bytes | None" = None
        self._pump_thread: "threading.Thread | None" = None
        self._callback: Any = None
        self._started = False
        self._connected = False
        self._calls = threading.Condition(threading.Lock())
        self._inflight = 0
        self._logged_in = SignalEvent()
        self._caught_up = Signal()
        self._replaying = False
        self._quiet_at: "float | None" = None
        # What the last login said (the pump writes them).
        self.logged_in = False
        self.front_id = 0
        self.session_id = 0
        self.trading_day = ""

    # ---- life --------------------------------------------------------------------------------

    def connect(self, timeout: "float | None" = 30.0) -> None:
        """Starts the library and waits until the front has accepted the client (FrontReady).
        Raises Refused when the front refuses the authentication, TimeoutError when it does not
        answer in time."""
        self._check_open()
        if self._connected:
            return
        if not self._started:
            self._start()
        ready = self._expect(_Ready())
        try:
            result = self._call("CONNECT", *self._connect_args)
            if result != 0:
                raise RequestError("Connect", result, "the library could not start the CTP API (see UserTradelog.log)")
            if not ready.done.wait(timeout):
                raise TimeoutError(f"the front {self.front} did not accept the client within {timeout} s")
        finally:
            self._drop(ready)
        if ready.error is not None:
            raise ready.error
        self._connected = True

    def _start(self) -> None:
        global _open_session
        with _open_lock:
            current = _open_session() if _open_session is not None else None
            if current is not None and not current.closed:
                raise Error("another Session of this process is open: the library drives one session per "
                            "process, close that one first")
            _open_session = weakref.ref(self)
        os.makedirs(self.workdir, exist_ok=True)  # the SDK makes the flow folder, not its parents
        flow = _text(os.path.join(self.workdir, "flow") + os.sep, "flow folder")
        data = _text(os.path.join(self.workdir, "data"), "data folder")
        _route_library_messages(self._lib)
        self._lib.create()
        self._callback = _library.CALLBACK(_make_callback(self._take, self.blocks, self._thread_states))
        self._pump_thread = threading.Thread(target=self._timers, name="orvex-pump", daemon=True)
        self._pump_thread.start()
        self._started = True
        _closing.add(self)
        result = self._call("INITIALIZE", flow, data, self._callback, *self._switches)
        if result in (-1, -2):
            raise RequestError("Initialize", result, f"the library could not start in {self.workdir!r} (a folder "
                                                     "name too long, or one it cannot create)")

    def close(self) -> None:
        """Stops the library's session (its threads end before this returns) and the session's
        own threads. A request still running in another thread finishes first; what waits for an
        answer or an event raises SessionClosed; subscriptions end. Safe to call twice."""
        with self._calls:
            if self.closed:
                return
            self.closed = True
            while self._inflight:
                self._calls.wait()
        if self._started:
            self._lib.delete()  # returns once the callback thread has stopped
            self._thread_states.drop()
        self._stop_timers()
        if self._pump_thread is not None and self._pump_thread is not threading.current_thread():
            self._pump_thread.join()
        with self._waiters_lock:
            waiters, self._waiters = self._waiters, []
        for waiter in waiters:
            waiter.fail(SessionClosed("the session was closed"))
        self._orders.close()
        self._caught_up.set()
        self._logged_in.set()
        for subscriber in self._subscribers:
            subscriber.close()
        _closing.discard(self)

    def __enter__(self) -> "Session":
        return self

    def __exit__(self, *exc: object) -> None:
        self.close()

    def _check_open(self) -> None:
        if self.closed:
            raise SessionClosed("the session is closed")

    @contextlib.contextmanager
    def _using(self) -> Iterator[None]:
        """The library in use: close() waits for the end of what runs inside."""
        with self._calls:
            if self.closed:
                raise SessionClosed("the session is closed")
            if not self._started:
                raise SessionClosed("connect() first: the library is not started")
            self._inflight += 1
        try:
            yield
        finally:
            with self._calls:
                self._inflight -= 1
                if not self._inflight:
                    self._calls.notify_all()

    def _call(self, name: str, *args: Any) -> Any:
        calls = self._calls
        with calls:
            if self.closed:
                raise SessionClosed("the session is closed")
            if not self._started:
                raise SessionClosed("connect() first: the library is not started")
            self._inflight += 1
        try:
            return self._lib.call(name, *args)
        finally:
            with calls:
                self._inflight -= 1
                if not self._inflight:
                    calls.notify_all()

    # ---- the session's thread ----------------------------------------------------------------

    def _take(self, item: "tuple[int, int, int, bytes, bytes | None]") -> None:
        """One notification, as the callback copied it, handled where it came: on the SDK's
        callback thread, one at a time, no hand-off in between."""
        with self._pump_lock:
            if self._stopped:
                return
            out: "list[Event]" = []
            code, is_last, info, payload, tag = item
            try:
                event = self._decoder(code, is_last, info, payload, tag, self._replaying)
            except Exception:  # what the library sent cannot be read: shown as it came, never fatal
                traceback.print_exc()
                event = Unknown(code, bool(is_last), info, payload if type(payload) is bytes else b"")
            held, self._held = self._held, None
            if held is not None:
                if isinstance(event, RecordEvent) and event.code in REFUSED_RECORDS:
                    event = with_refused(held, event.record)
                else:
                    self._handle(held, out)
            elif isinstance(event, ErrorReport) and event.code in REFUSALS:
                # The refused record follows in the same CTP callback; a library that does not
                # send it has the report go out alone a moment later.
                self._held, self._held_at = event, time.monotonic()
                self._timer_wake.set()
                return
            elif isinstance(event, RecordEvent) and event.code in REFUSED_RECORDS:
                return  # without its report (never sent so): nothing to tie
            self._handle(event, out)
            self._publish(out)
            if self._quiet_at is not None:
                self._timer_wake.set()

    def _timers(self) -> None:
        """The session's thread: what is due with no notification to bring it (the replay's end
        judged by a quiet flow, a refusal's report whose record never came)."""
        while True:
            with self._pump_lock:
                if self._stopped:
                    return
                now = time.monotonic()
                out: "list[Event]" = []
                if self._held is not None and now - self._held_at >= 0.05:
                    held, self._held = self._held, None
                    self._handle(held, out)
                if self._quiet_at is not None and now >= self._quiet_at:
                    self._end_replay(exact=False)
                    out.append(CaughtUp(Notify.CAUGHT_UP, False, _CAUGHT_UP_GUESSED))
                self._publish(out)
                due = [at for at in (self._quiet_at, self._held_at + 0.05 if self._held else None) if at is not None]
                self._timer_wake.clear()
            self._timer_wake.wait(max(0.0, min(due) - time.monotonic()) if due else None)

    def _stop_timers(self) -> None:
        with self._pump_lock:
            self._stopped = True
            held, self._held = self._held, None
            out: "list[Event]" = []
            if held is not None:
                self._handle(held, out)
            self._publish(out)
            self._seen.close()
        self._timer_wake.set()

    def _handle(self, event: Event, out: "list[Event]") -> None:
        try:
            if self._observe(event):
                out.append(event)
        except Exception:
            traceback.print_exc()
            out.append(event)

    def _publish(self, events: "list[Event]") -> None:
        self._seen.flush()
        if not events:
            return
        for subscriber in self._subscribers:
            kinds = subscriber.kinds
            if kinds is None:
                subscriber.push(events)
            else:
                wanted = [e for e in events if isinstance(e, kinds)]
                if wanted:
                    subscriber.push(wanted)

    def _observe(self, event: Event) -> bool:
        """Session bookkeeping, order handles and waiting requests; False for an answer that a
        request took, and for what the session keeps to itself."""
        kind = type(event)
        if kind is OrderEvent:
            self._orders.on_order(cast(OrderEvent, event).order)
        elif kind is TradeEvent:
            self._orders.on_trade(cast(TradeEvent, event).trade)
        elif kind is ErrorReport and cast(ErrorReport, event).refused is not None:
            self._orders.on_refusal(cast(ErrorReport, event))
        elif kind is LoggedIn:
            self._on_login(cast(RspUserLogin, cast(LoggedIn, event).record))
        elif kind is CaughtUp:
            if not self._on_caught_up(cast(CaughtUp, event)):
                return False
        elif kind is LoggedOut or kind is Disconnected:
            self.logged_in = False
            self._logged_in.clear()
            self._replaying = False
            self._quiet_at = None
            if self.auto_relogin and kind is Disconnected and self._password is not None:
                if self._caught_up.is_set():  # waits until the next login's replay is over
                    self._caught_up = Signal()
            else:
                self._caught_up.set()  # no login follows: whoever waits for the replay's end hears so
        elif kind is Reconnected and self.auto_relogin and self._password is not None:
            # Sent from this thread, never the callback's; the answer comes as LoggedIn.
            with contextlib.suppress(SessionClosed):
                self._call("REQ_USER_LOGIN", self._password)
        if self._quiet_at is not None and event.code in PUSHES:
            self._quiet_at = time.monotonic() + self.caught_up_quiet
        if not self._waiters:
            return True
        with self._waiters_lock:
            for waiter in self._waiters:
                if waiter.offer(event):
                    if waiter.done.is_set():
                        self._waiters.remove(waiter)
                    return isinstance(event, _SESSION_CHANGES)
        return True

    def _on_login(self, login: RspUserLogin) -> None:
        self.front_id, self.session_id, self.trading_day = login.front_id, login.session_id, login.trading_day
        with self._ref_lock:
            # The login's MaxOrderRef may be the last reference used: ours start after it.
            self._next_ref = max(self._next_ref, int(login.max_order_ref.strip() or 0) + 1)
        self._replaying = True
        self._quiet_at = None
        if self._caught_up.is_set():
            self._caught_up = Signal()
        self.logged_in = True
        self._logged_in.set()

    def _on_caught_up(self, event: CaughtUp) -> bool:
        """False for the library's word that it cannot tell where the replay ends: the session
        then waits for a quiet flow and says CaughtUp itself."""
        if not self._replaying:
            return False
        if not event.exact:
            self._quiet_at = time.monotonic() + self.caught_up_quiet
            return False
        self._end_replay(exact=True)
        return True

    def _end_replay(self, exact: bool) -> None:
        self._replaying = False
        self._quiet_at = None
        if exact:  # only a marked end proves that an order was never heard of
            self._orders.lost(self.session_id)
        self._caught_up.set()

    def _expect(self, waiter: W) -> W:
        with self._waiters_lock:
            self._waiters.append(waiter)
        return waiter

    def _drop(self, waiter: "_Answer | _Ready") -> None:
        with self._waiters_lock:
            if waiter in self._waiters:
                self._waiters.remove(waiter)

    # ---- sending -----------------------------------------------------------------------------

    def _send(self, name: str, *args: Any, at: "float | None" = None) -> None:
        """Calls slot `name`. A busy SDK (-2) is asked again until the deadline; at the front's
        rate (-3) the request waits its turn (when the session paces); while the connection is
        down, it waits for the login that follows (wait_reconnect) or raises NotConnected."""
        method = _library.SLOTS[name].method
        while True:
            if self.pace:
                delay = self._pacer.delay()
                if delay > 0:
                    if at is not None and time.monotonic() + delay > at:
                        raise RateLimited(method, -3, "over the requests a second the front allows, for longer "
                                                      "than the request may wait")
                    if not _may_block():
                        raise _PaceWait(delay)
                    sleep(delay)
            result = self._call(name, *args)
            if result == 0:
                self._pacer.sent()
                return
            if result == -3:
                self._pacer.refused()
                if not self.pace:
                    raise RateLimited(method, result)
                # The SDK counts what it sent for the library too: never ask again at once.
                pause = max(0.01, self._pacer.delay())
                if at is not None and time.monotonic() + pause > at:
                    raise RateLimited(method, result, "over the requests a second the front allows, for longer "
                                                      "than the request may wait")
                if not _may_block():
                    raise _PaceWait(pause)
                sleep(pause)
                continue
            if result == -2 and at is not None and time.monotonic() < at:
                sleep(0.002)
                continue
            if result == -1 and self._wait_for_login(at):
                continue
            if result == -1:
                raise NotConnected(method, result, "not connected to the front, or not logged in")
            raise RequestError(method, result)

    def _wait_for_login(self, at: "float | None") -> bool:
        """With wait_reconnect: whether a login came (the connection was down) within it."""
        if self.wait_reconnect is None or self.logged_in or self.closed or not _may_block():
            return False
        limit = time.monotonic() + self.wait_reconnect
        until = limit if at is None else min(limit, at)
        wait_event(self._logged_in, left(until))
        self._check_open()
        return self.logged_in

    def _answer_lock(self, code: int) -> threading.Lock:
        with self._waiters_lock:
            return self._answer_locks.setdefault(code, threading.Lock())

    def _request(self, name: str, code: int, args: "tuple[Any, ...]", timeout: "float | None") -> "list[Record]":
        """A request answered on a code of its own: sends it and waits for the answer. Requests
        of one code go one at a time (their answers name no request)."""
        at = deadline(timeout)
        with self._answer_lock(code):
            answer = self._expect(_Answer(code))
            try:
                self._send(name, *args, at=at)
                return answer.result(at, _library.SLOTS[name].method)
            finally:
                self._drop(answer)

    def _query(self, name: str, code: int, args: "tuple[Any, ...]" = (),
               timeout: "float | None" = 10.0) -> "list[Record]":
        """A query: its records (empty when it found nothing), Refused, or TimeoutError.

        The library says nothing for some empty answers; for those a query of the investor follows,
        whose answer comes after the first one's, so its arrival ends the first."""
        at = deadline(timeout)
        method = _library.SLOTS[name].method
        with self._query_lock:
            while True:
                answer = self._expect(_Answer(code, query=True))
                marker = None
                try:
                    self._send(name, *args, at=at)
                    if code in _QUIET_WHEN_EMPTY:
                        marker = self._expect(_Answer(Notify.QRY_INVESTOR, query=True))
                        self._send("REQ_QRY_INVESTOR", at=at)
                        if not marker.done.wait(left(at)):
                            raise TimeoutError(f"no answer to {method} in time")
                        if isinstance(marker.error, _NotReady) and not answer.done.is_set():
                            raise marker.error
                        if isinstance(marker.error, SessionClosed):
                            raise marker.error
                        if not answer.done.is_set():
                            return []
                    return answer.result(at, method)
                except _NotReady:
                    if at is not None and time.monotonic() + 0.5 > at:
                        raise Refused(_QUERY_NOT_READY, "the front kept answering that queries are not ready",
                                      code) from None
                    sleep(0.5)
                finally:
                    self._drop(answer)
                    if marker is not None:
                        self._drop(marker)

    # ---- session -----------------------------------------------------------------------------

    def login(self, password: str, timeout: "float | None" = 10.0) -> RspUserLogin:
        """Logs in; returns the login record. The day's replay follows: ``wait_caught_up()``
        waits for its end. Raises Refused with the front's message, or TimeoutError."""
        data = _text(password, "password")
        record = self._request("REQ_USER_LOGIN", Notify.LOGIN, (data,), timeout)[-1]
        self._password = data
        return cast(RspUserLogin, record)

    def wait_caught_up(self, timeout: "float | None" = None) -> bool:
        """Waits until the replay that follows the login is over (CaughtUp): what comes after it
        is live. True once it is; False when `timeout` seconds passed first. NotConnected when
        the session is not logged in, or the connection was lost with no login to follow
        (with auto_relogin it waits for the next login's replay)."""
        return self._caught_up_result(self._caught_up.wait(timeout))

    async def wait_caught_up_async(self, timeout: "float | None" = None) -> bool:
        """``await session.wait_caught_up_async()``: the same without blocking the loop."""
        return self._caught_up_result(await self._caught_up.wait_async(timeout))

    def _caught_up_result(self, over: bool) -> bool:
        self._check_open()
        if over and not self.logged_in:
            raise NotConnected("wait_caught_up", -1, "not logged in: the connection was lost, or no login came")
        return over

    @property
    def caught_up(self) -> bool:
        """Logged in and past the login's replay."""
        return self.logged_in and not self._replaying

    def confirm_settlement(self, timeout: "float | None" = 15.0) -> Statement:
        """Reads the latest settlement statement and confirms it; returns it as a Statement."""
        pieces = cast("list[SettlementInfo]", self._query("REQ_QRY_SETTLEMENT_INFO", Notify.SETTLEMENT_INFO, (),
                                                          timeout))
        settlement_id = pieces[-1].settlement_id if pieces else 0
        self._request("REQ_SETTLEMENT_INFO_CONFIRM", Notify.SETTLEMENT_CONFIRM, (settlement_id,), timeout)
        day = pieces[-1].trading_day if pieces else self.trading_day
        return Statement(day, settlement_id, "".join(piece.content for piece in pieces))

    def settlement_confirmed(self, timeout: "float | None" = 10.0) -> "SettlementInfoConfirm | None":
        """Whether today's statement is confirmed (the confirmation record, or None)."""
        found = self._query("REQ_QRY_SETTLEMENT_INFO_CONFIRM", Notify.QRY_SETTLEMENT_CONFIRM, (), timeout)
        return cast(SettlementInfoConfirm, found[-1]) if found else None

    def logout(self, timeout: "float | None" = 10.0) -> UserLogout:
        """Logs out; returns the logout record. No automatic login follows."""
        self._password = None
        return cast(UserLogout, self._request("REQ_USER_LOGOUT", Notify.LOGOUT, (), timeout)[-1])

    def change_password(self, old: str, new: str, timeout: "float | None" = 10.0) -> UserPasswordUpdate:
        """Changes the login password; Refused with the front's reason (a wrong old one, a new
        one that breaks the rule)."""
        return cast(UserPasswordUpdate, self._request(
            "REQ_USER_PASSWORD_UPDATE", Notify.USER_PASSWORD_UPDATE,
            (_text(old, "old password"), _text(new, "new password")), timeout)[-1])

    @property
    def library_version(self) -> "str | None":
        """The library's version text, once started."""
        return self._version("GET_LIBRARY_VERSION")

    @property
    def api_version(self) -> "str | None":
        """The SDK's version text, once started."""
        return self._version("GET_API_VERSION")

    def _version(self, slot: str) -> "str | None":
        if not self._started or self.closed:
            return None
        text = self._call(slot)
        return text.decode("gbk", "replace") if text else None

    # ---- orders ------------------------------------------------------------------------------

    def _order_ref(self) -> str:
        with self._ref_lock:
            ref = self._next_ref
            self._next_ref += 1
        return f"{ref:>12}"

    @_sends("REQ_ORDER_INSERT")
    def place_order(self, instrument: str, direction: "Direction | str", offset: "OffsetFlag | str", price: float,
                    volume: int = 1, *, exchange: "str | None" = None,
                    price_type: "OrderPriceType | str" = OrderPriceType.LIMIT_PRICE, fill_or_kill: bool = False,
                    condition: "ContingentCondition | str" = ContingentCondition.IMMEDIATELY, stop_price: float = 0.0,
                    invest_unit: "str | None" = None) -> OrderHandle:
        """Sends an order and returns its handle at once (see :class:`OrderHandle`): its returns,
        trades and refusal keep it up to date. A good-for-day order unless ``fill_or_kill``.
        Raises NotConnected when not logged in (unless wait_reconnect lets it wait for the
        login), RateLimited, and ValueError or TypeError for a bad argument."""
        return self._place(instrument, direction, offset, price, volume, exchange=exchange, price_type=price_type,
                           fill_or_kill=fill_or_kill, condition=condition, stop_price=stop_price,
                           invest_unit=invest_unit)

    def _place(self, instrument: str, direction: "Direction | str", offset: "OffsetFlag | str", price: float,
               volume: int = 1, *, exchange: "str | None" = None,
               price_type: "OrderPriceType | str" = OrderPriceType.LIMIT_PRICE, fill_or_kill: bool = False,
               condition: "ContingentCondition | str" = ContingentCondition.IMMEDIATELY, stop_price: float = 0.0,
               invest_unit: "str | None" = None) -> OrderHandle:
        side = cast(Direction, _member(direction, Direction, "direction"))
        opening = cast(OffsetFlag, _member(offset, OffsetFlag, "offset"))
        lots, limit = _volume(volume), _price(price)
        args = (_order_text(instrument, "instrument", "InstrumentID"), _order_text(exchange, "exchange", "ExchangeID"),
                _order_text(invest_unit, "invest unit", "InvestUnitID"), ord(side.value), limit, lots,
                ord(opening.value), 0 if fill_or_kill else 1, _char(price_type, OrderPriceType, "price type"),
                _char(condition, ContingentCondition, "condition"), _price(stop_price, "stop price"))
        if not args[0]:
            raise ValueError("instrument is required")
        self._check_open()
        if not self.logged_in and not self._wait_for_login(None):
            raise NotConnected("ReqOrderInsert", -1, "not logged in: orders wait for a login")
        ref = self._order_ref()
        handle = OrderHandle(self, instrument, exchange or "", ref, self.front_id, self.session_id, side, opening,
                             limit, lots)
        self._orders.add(handle)  # before sending: the answer may come at once
        try:
            self._send("REQ_ORDER_INSERT", args[0], args[1], ref.encode(), *args[2:])
        except BaseException:
            self._orders.drop(handle)
            raise
        return handle

    @_sends("REQ_ORDER_INSERT")
    def buy_open(self, /, instrument: str, price: float, volume: int = 1, **options: Any) -> OrderHandle:
        """Buys to open a long position; see place_order for the options."""
        return self.place_order(instrument, Direction.BUY, OffsetFlag.OPEN, price, volume, **options)

    @_sends("REQ_ORDER_INSERT")
    def sell_open(self, /, instrument: str, price: float, volume: int = 1, **options: Any) -> OrderHandle:
        """Sells to open a short position; see place_order for the options."""
        return self.place_order(instrument, Direction.SELL, OffsetFlag.OPEN, price, volume, **options)

    @_sends("REQ_ORDER_INSERT")
    def buy_close(self, /, instrument: str, price: float, volume: int = 1, **options: Any) -> OrderHandle:
        """Buys back a short position (yesterday's, on exchanges that tell them apart)."""
        return self.place_order(instrument, Direction.BUY, OffsetFlag.CLOSE, price, volume, **options)

    @_sends("REQ_ORDER_INSERT")
    def sell_close(self, /, instrument: str, price: float, volume: int = 1, **options: Any) -> OrderHandle:
        """Sells a long position (yesterday's, on exchanges that tell them apart)."""
        return self.place_order(instrument, Direction.SELL, OffsetFlag.CLOSE, price, volume, **options)

    @_sends("REQ_ORDER_INSERT")
    def buy_close_today(self, /, instrument: str, price: float, volume: int = 1, **options: Any) -> OrderHandle:
        """Buys back today's short position (SHFE and INE keep today's apart)."""
        return self.place_order(instrument, Direction.BUY, OffsetFlag.CLOSE_TODAY, price, volume, **options)

    @_sends("REQ_ORDER_INSERT")
    def sell_close_today(self, /, instrument: str, price: float, volume: int = 1, **options: Any) -> OrderHandle:
        """Sells today's long position (SHFE and INE keep today's apart)."""
        return self.place_order(instrument, Direction.SELL, OffsetFlag.CLOSE_TODAY, price, volume, **options)

    @_sends("REQ_ORDER_INSERT")
    def conditional_order(self, /, instrument: str, direction: "Direction | str", offset: "OffsetFlag | str",
                          price: float, volume: int, condition: "ContingentCondition | str", stop_price: float,
                          **options: Any) -> OrderHandle:
        """An order the front holds until its condition on the stop price is met (status
        NOT_TOUCHED until then)."""
        if _member(condition, ContingentCondition, "condition") is ContingentCondition.IMMEDIATELY:
            raise ValueError("a conditional order needs a condition other than IMMEDIATELY")
        return self.place_order(instrument, direction, offset, price, volume, condition=condition,
                                stop_price=stop_price, **options)

    @_sends("REQ_ORDER_ACTION")
    def cancel(self, order: "Order | OrderHandle") -> None:
        """Cancels an order: an Order record or a handle (by its exchange order number once it
        has one, else by its login and reference). The outcome comes as the order's CANCELED
        return (the handle's status), or a refusal (``handle.cancel_refusal``, an ErrorReport)."""
        if not isinstance(order, (OrderHandle, Order)):
            raise TypeError(f"cancel takes an Order record or an OrderHandle, not {type(order).__name__}")
        sys_id, exchange = _number_of(order)
        if sys_id and exchange:
            self._send("REQ_ORDER_ACTION", _text(exchange, "exchange"), _text(sys_id, "order sys ID"), 0)
            return
        instrument, ref, front_id, session_id = _key_of(order)
        if front_id != self.front_id or not session_id:
            raise ValueError("an order of another login is cancelled by its exchange order number, which it has not "
                             "got yet")
        self._send("REQ_ORDER_ACTION", _text(instrument, "instrument"), _text(ref, "order ref"), session_id)

    def close_position(self, instrument: str, *, volume: "int | None" = None, side: "PosiDirection | None" = None,
                       price: "float | None" = None, today_first: bool = False,
                       timeout: "float | None" = 10.0) -> "list[OrderHandle]":
        """Closes the position in `instrument` (up to `volume` lots of each side, or only the
        `side` given): on SHFE and INE today's lots with close-today (平今) and older ones with
        close (平昨), elsewhere one close order, from the positions as the front answers them.
        Without a `price`, each order takes what the book offers within the day's limits (sells
        at the lower limit, buys at the upper). Returns the handles of the orders sent."""
        positions = self.query_positions(instrument, timeout=timeout)
        return self._close(positions, volume, side, price, today_first, timeout)

    def close_all(self, *, price: "float | None" = None, today_first: bool = False,
                  timeout: "float | None" = 10.0) -> "list[OrderHandle]":
        """Closes every position of the account, on every exchange, as close_position does."""
        return self._close(self.query_positions(timeout=timeout), None, None, price, today_first, timeout)

    def _close(self, positions: "list[InvestorPosition]", volume: "int | None", side: "PosiDirection | None",
               price: "float | None", today_first: bool, timeout: "float | None") -> "list[OrderHandle]":
        lots = None if volume is None else _volume(volume)
        plan = plan_close(positions, lots, side, today_first)
        quotes: "dict[str, DepthMarketData]" = {}
        handles = []
        for order in plan:
            limit = price
            if limit is None:
                if order.instrument_id not in quotes:
                    found = self.query_market_data(order.instrument_id, timeout=timeout)
                    if not found:
                        raise Error(f"no quote of {order.instrument_id} to price its closing order by")
                    quotes[order.instrument_id] = found[0]
                quote = quotes[order.instrument_id]
                limit = close_price(order.direction, quote.upper_limit_price, quote.lower_limit_price)
            handles.append(self.place_order(order.instrument_id, order.direction, order.offset, limit, order.volume,
                                            exchange=order.exchange_id or None))
        return handles

    def park_order(self, instrument: str, direction: "Direction | str", offset: "OffsetFlag | str", price: float,
                   volume: int = 1, *, exchange: "str | None" = None, business_unit: "str | None" = None,
                   timeout: "float | None" = 10.0) -> ParkedOrder:
        """A parked order, sent by the front when the instrument opens (or when released); returns
        the ParkedOrder record with its ParkedOrderID."""
        args = (_text(instrument, "instrument"), _text(exchange, "exchange"), _text(business_unit, "business unit"),
                _price(price), _volume(volume), _char(direction, Direction, "direction"),
                _char(offset, OffsetFlag, "offset"))
        parked = cast(ParkedOrder, self._request("REQ_PARKED_ORDER_INSERT", Notify.PARKED_ORDER_INSERT, args,
                                                 timeout)[-1])
        # The library gives a parked order the login's first free reference: the next order of this
        # session takes one after it, or the parked order would be refused as a duplicate when sent.
        with self._ref_lock:
            self._next_ref = max(self._next_ref, int(parked.order_ref.strip() or 0) + 1)
        return parked

    def park_cancel(self, order: "Order | OrderHandle", timeout: "float | None" = 10.0) -> ParkedOrderAction:
        """A parked cancel of an order (by its exchange order number once it has one), sent by
        the front when the instrument opens; returns the ParkedOrderAction record."""
        sys_id, exchange = _number_of(order)
        if sys_id:
            args: "tuple[Any, ...]" = (_text(exchange, "exchange"), _text(sys_id, "order sys ID"), 1)
        else:
            instrument, ref, _front, _session = _key_of(order)
            args = (_text(instrument, "instrument"), _text(ref, "order ref"), 0)
        return cast(ParkedOrderAction, self._request("REQ_PARKED_ORDER_ACTION", Notify.PARKED_ORDER_ACTION, args,
                                                     timeout)[-1])

    def remove_parked_order(self, parked_order_id: str, timeout: "float | None" = 10.0) -> RemoveParkedOrder:
        """Removes a parked order that was not sent yet; returns the removal record."""
        return cast(RemoveParkedOrder, self._request("REQ_REMOVE_PARKED_ORDER", Notify.REMOVE_PARKED_ORDER,
                                                     (_text(parked_order_id, "parked order ID"),), timeout)[-1])

    # ---- queries -----------------------------------------------------------------------------

    def query_investor(self, timeout: "float | None" = 10.0) -> "list[Investor]":
        """The investor's record."""
        return cast("list[Investor]", self._query("REQ_QRY_INVESTOR", Notify.QRY_INVESTOR, (), timeout))

    def query_trading_account(self, timeout: "float | None" = 10.0) -> "list[TradingAccount]":
        """The account's funds (the library waits 200 ms before sending)."""
        return cast("list[TradingAccount]", self._query("REQ_QRY_TRADING_ACCOUNT", Notify.QRY_TRADING_ACCOUNT, (),
                                                        timeout))

    def query_positions(self, instrument: "str | None" = None,
                        timeout: "float | None" = 10.0) -> "list[InvestorPosition]":
        """The positions (of `instrument`, or all); SHFE and INE answer today's and older lots
        in two records."""
        return cast("list[InvestorPosition]", self._query(
            "REQ_QRY_INVESTOR_POSITION", Notify.QRY_POSITION, (_text(instrument, "instrument"),), timeout))

    def query_position_details(self, instrument: "str | None" = None,
                               timeout: "float | None" = 10.0) -> "list[InvestorPositionDetail]":
        """The positions lot by lot."""
        return cast("list[InvestorPositionDetail]", self._query(
            "REQ_QRY_INVESTOR_POSITION_DETAIL", Notify.QRY_POSITION_DETAIL, (_text(instrument, "instrument"),),
            timeout))

    def query_orders(self, instrument: "str | None" = None, order_sys_id: "str | None" = None,
                     timeout: "float | None" = 10.0) -> "list[Order]":
        """The day's orders as the front keeps them."""
        return cast("list[Order]", self._query(
            "REQ_QRY_ORDER", Notify.QRY_ORDER,
            (_text(instrument, "instrument"), _text(order_sys_id, "order sys ID"), None, None), timeout))

    def query_trades(self, instrument: "str | None" = None, trade_id: "str | None" = None,
                     timeout: "float | None" = 10.0) -> "list[Trade]":
        """The day's trades."""
        return cast("list[Trade]", self._query(
            "REQ_QRY_TRADE", Notify.QRY_TRADE,
            (_text(instrument, "instrument"), _text(trade_id, "trade ID"), None, None), timeout))

    def query_parked_orders(self, instrument: "str | None" = None,
                            timeout: "float | None" = 10.0) -> "list[ParkedOrder]":
        """The parked orders, sent or not."""
        return cast("list[ParkedOrder]", self._query(
            "REQ_QRY_PARKED_ORDER", Notify.QRY_PARKED_ORDER, (_text(instrument, "instrument"),), timeout))

    def query_exchanges(self, exchange: "str | None" = None, timeout: "float | None" = 10.0) -> "list[Exchange]":
        """The exchanges."""
        return cast("list[Exchange]", self._query("REQ_QRY_EXCHANGE", Notify.QRY_EXCHANGE,
                                                  (_text(exchange, "exchange"),), timeout))

    def query_products(self, exchange: "str | None" = None, product: "str | None" = None,
                       product_class: "ProductClass | str" = ProductClass.FUTURES,
                       timeout: "float | None" = 10.0) -> "list[Product]":
        """The products; an unfiltered query refreshes the library's product file."""
        return cast("list[Product]", self._query(
            "REQ_QRY_PRODUCT", Notify.QRY_PRODUCT,
            (_text(exchange, "exchange"), _char(product_class, ProductClass, "product class"),
             _text(product, "product")), timeout))

    def query_instruments(self, exchange: "str | None" = None, product: "str | None" = None,
                          instrument: "str | None" = None, timeout: "float | None" = 10.0) -> "list[Instrument]":
        """The instruments; an unfiltered query refreshes the library's instrument file."""
        return cast("list[Instrument]", self._query(
            "REQ_QRY_INSTRUMENT", Notify.QRY_INSTRUMENT,
            (_text(exchange, "exchange"), _text(product, "product"), _text(instrument, "instrument")), timeout))

    def query_market_data(self, instrument: "str | None" = None,
                          timeout: "float | None" = 10.0) -> "list[DepthMarketData]":
        """The quotes (of `instrument`, or all)."""
        return cast("list[DepthMarketData]", self._query(
            "REQ_QRY_DEPTH_MARKET_DATA", Notify.QRY_DEPTH_MARKET_DATA, (_text(instrument, "instrument"),), timeout))

    def query_margin_rate(self, instrument: "str | None" = None,
                          timeout: "float | None" = 10.0) -> "list[InstrumentMarginRate]":
        """The instrument's margin rates."""
        return cast("list[InstrumentMarginRate]", self._query(
            "REQ_QRY_INSTRUMENT_MARGIN_RATE", Notify.QRY_MARGIN_RATE, (_text(instrument, "instrument"),), timeout))

    def query_commission_rate(self, instrument: "str | None" = None,
                              timeout: "float | None" = 10.0) -> "list[InstrumentCommissionRate]":
        """The instrument's commission rates."""
        return cast("list[InstrumentCommissionRate]", self._query(
            "REQ_QRY_INSTRUMENT_COMMISSION_RATE", Notify.QRY_COMMISSION_RATE, (_text(instrument, "instrument"),),
            timeout))

    def query_max_order_volume(self, instrument: str, direction: "Direction | str", offset: "OffsetFlag | str",
                               exchange: "str | None" = None, timeout: "float | None" = 10.0) -> int:
        """The most lots an order of that side and offset could have now."""
        found = self._query("REQ_QRY_MAX_ORDER_VOLUME", Notify.QRY_MAX_ORDER_VOLUME,
                            (_text(instrument, "instrument"), _text(exchange, "exchange"),
                             _char(direction, Direction, "direction"), _char(offset, OffsetFlag, "offset")), timeout)
        return int(cast(Any, found[-1]).max_volume) if found else 0

    # ---- the library's files -----------------------------------------------------------------

    def _cached(self, name: str, structure: str, args: "tuple[Any, ...]") -> "list[Any]":
        with self._using():
            result = ctypes.c_void_p()
            count = self._lib.call(name, *args, ctypes.byref(result))
            if count <= 0 or not result.value:
                return []
            record = BY_STRUCTURE[structure]
            data = self.blocks.copy(result.value, count * record.SIZE)
        return [record(data[i:i + record.SIZE]) for i in range(0, len(data), record.SIZE)]

    def cached_products(self, exchange: "str | None" = None, product: "str | None" = None) -> "list[Product]":
        """Products from the library's product file (written by an unfiltered query_products)."""
        return self._cached("GET_CACHED_PRODUCTS", "CThostFtdcProductField",
                            (_text(exchange, "exchange"), _text(product, "product")))

    def cached_instruments(self, exchange: "str | None" = None, product: "str | None" = None,
                           instrument: "str | None" = None) -> "list[Instrument]":
        """Instruments from the library's instrument file (written by an unfiltered query_instruments)."""
        return self._cached("GET_CACHED_INSTRUMENTS", "CThostFtdcInstrumentField",
                            (_text(exchange, "exchange"), _text(product, "product"), _text(instrument, "instrument")))

    def cached_orders(self, trading_day: "str | None" = None, instrument: "str | None" = None,
                      order_sys_id: "str | None" = None) -> "list[Order]":
        """The library's record of this process's cancelled orders."""
        return self._cached("GET_CACHED_ORDERS", "CThostFtdcOrderField",
                            (_text(trading_day, "trading day"), _text(instrument, "instrument"),
                             _text(order_sys_id, "order sys ID")))

    def cached_trades(self, trading_day: "str | None" = None, instrument: "str | None" = None,
                      trade_id: "str | None" = None) -> "list[Trade]":
        """The library's record of the first fill of this process's orders."""
        return self._cached("GET_CACHED_TRADES", "CThostFtdcTradeField",
                            (_text(trading_day, "trading day"), _text(instrument, "instrument"),
                             _text(trade_id, "trade ID")))

    def settlement_text(self, trading_day: str) -> "str | None":
        """The statement the library stored for `trading_day`, or None."""
        with self._using():
            result = ctypes.c_void_p()
            if not self._lib.call("FILE_GET_SETTLEMENT_TEXT", _text(trading_day, "trading day"), ctypes.byref(result)):
                return None
            if not result.value:
                return None
            self.blocks.take(result.value)
            try:
                return ctypes.string_at(result.value).decode("gbk", "replace")
            finally:
                self.blocks.release(result.value)

    # ---- events ------------------------------------------------------------------------------

    def subscribe(self, kinds: Kinds = None, maxsize: int = 10000,
                  overflow: Literal["raise", "drop_oldest"] = "raise") -> Subscription:
        """A queue of its own of the session's events from now on (of `kinds`, a class or a tuple
        of classes, or all): see :class:`Subscription`. Use it as a context manager, or close()
        it: an open subscription keeps receiving."""
        subscription = Subscription(kinds, maxsize, overflow, on_close=self._unsubscribe)
        with self._subscribers_lock:
            self._subscribers += (subscription,)
        if self.closed:
            subscription.close()
        return subscription

    def _unsubscribe(self, subscription: Subscription) -> None:
        with self._subscribers_lock:
            self._subscribers = tuple(s for s in self._subscribers if s is not subscription)

    def events(self, timeout: "float | None" = None) -> Iterator[Event]:
        """The session's own stream of events (since it opened; only its latest ``queue`` are
        kept while nobody reads): the iteration ends when the session is closed, or when
        `timeout` seconds pass without one. One reader: give others a subscribe() each."""
        return self._stream.events(timeout)

    def next_event(self, timeout: "float | None" = None) -> "Event | None":
        """The next event of the session's stream, or None when none came within `timeout`."""
        return self._stream.get(timeout)

    @overload
    def wait_for(self, match: type[E], timeout: "float | None" = 10.0) -> E: ...
    @overload
    def wait_for(self, match: Callable[[Event], bool], timeout: "float | None" = 10.0) -> Event: ...

    def wait_for(self, match: "type[E] | Callable[[Event], bool]", timeout: "float | None" = 10.0) -> Event:
        """The first event from now on for which ``match(event)`` is true (a class matches its
        instances). It takes nothing from any other reader. TimeoutError when none comes in
        time. For an event that an action of yours causes, subscribe before the action."""
        with self.subscribe(match if isinstance(match, type) else None, maxsize=100000) as subscription:
            return subscription.wait_for(match, timeout)

    async def wait_for_async(self, match: "type[E] | Callable[[Event], bool]",
                             timeout: "float | None" = 10.0) -> Event:
        """``await session.wait_for_async(match)``: the same as wait_for on the loop."""
        with self.subscribe(match if isinstance(match, type) else None, maxsize=100000) as subscription:
            return await subscription.wait_for_async(match, timeout)

    def __aiter__(self) -> AsyncIterator[Event]:
        return self._stream.__aiter__()

    @property
    def aio(self) -> "AsyncSession":
        """The session's requests as coroutines: ``await session.aio.login(password)``."""
        return AsyncSession(self)


def _number_of(order: "Order | OrderHandle") -> "tuple[str, str]":
    """An order's exchange number and exchange, once it has them."""
    if isinstance(order, OrderHandle):
        known = order.order
        return (known.order_sys_id, known.exchange_id) if known is not None else ("", order.exchange_id)
    return order.order_sys_id, order.exchange_id


def _key_of(order: "Order | OrderHandle") -> "tuple[str, str, int, int]":
    """An order's instrument, reference, front and session."""
    if isinstance(order, OrderHandle):
        return order.instrument_id, order.order_ref, order.front_id, order.session_id
    return order.instrument_id, order.order_ref, order.front_id, order.session_id


# ---- asyncio -------------------------------------------------------------------------------------

def _in_thread(method: "Callable[Concatenate[Session, P], R]") -> "Callable[Concatenate[AsyncSession, P], Coroutine[Any, Any, R]]":  # noqa: E501
    """A method that waits or sleeps, run on a thread of its own; cancelling the awaiting task
    ends the wait."""
    @functools.wraps(method)
    async def call(self: "AsyncSession", /, *args: P.args, **kwargs: P.kwargs) -> R:
        session = self._session
        return await run_in_thread(lambda: method(session, *args, **kwargs))
    return call


def _on_loop(method: "Callable[Concatenate[Session, P], R]") -> "Callable[Concatenate[AsyncSession, P], Coroutine[Any, Any, R]]":  # noqa: E501
    """An order, which only sends: sent from the loop itself; at the front's rate it waits on the
    loop (asyncio.sleep), never on a thread."""
    @functools.wraps(method)
    async def call(self: "AsyncSession", /, *args: P.args, **kwargs: P.kwargs) -> R:
        session = self._session
        while True:
            _on_a_loop.active = True
            try:
                return method(session, *args, **kwargs)
            except _PaceWait as wait:
                delay = wait.delay
            finally:
                _on_a_loop.active = False
            await asyncio.sleep(delay)
    return call


class AsyncSession:
    """Awaitable forms of a Session's requests. What waits for an answer, sleeps (the paced
    queries) or reads files runs on a thread of its own per call (none waits behind another,
    and cancelling the awaiting task ends its wait); an order, which only sends and whose
    operation returns at once, is sent from the loop itself."""

    def __init__(self, session: Session) -> None:
        self._session = session

    connect = _in_thread(Session.connect)
    login = _in_thread(Session.login)
    logout = _in_thread(Session.logout)
    confirm_settlement = _in_thread(Session.confirm_settlement)
    settlement_confirmed = _in_thread(Session.settlement_confirmed)
    change_password = _in_thread(Session.change_password)
    place_order = _on_loop(Session.place_order)
    buy_open = _on_loop(Session.buy_open)
    sell_open = _on_loop(Session.sell_open)
    buy_close = _on_loop(Session.buy_close)
    sell_close = _on_loop(Session.sell_close)
    buy_close_today = _on_loop(Session.buy_close_today)
    sell_close_today = _on_loop(Session.sell_close_today)
    conditional_order = _on_loop(Session.conditional_order)
    cancel = _on_loop(Session.cancel)
    close_position = _in_thread(Session.close_position)
    close_all = _in_thread(Session.close_all)
    park_order = _in_thread(Session.park_order)
    park_cancel = _in_thread(Session.park_cancel)
    remove_parked_order = _in_thread(Session.remove_parked_order)
    query_investor = _in_thread(Session.query_investor)
    query_trading_account = _in_thread(Session.query_trading_account)
    query_positions = _in_thread(Session.query_positions)
    query_position_details = _in_thread(Session.query_position_details)
    query_orders = _in_thread(Session.query_orders)
    query_trades = _in_thread(Session.query_trades)
    query_parked_orders = _in_thread(Session.query_parked_orders)
    query_exchanges = _in_thread(Session.query_exchanges)
    query_products = _in_thread(Session.query_products)
    query_instruments = _in_thread(Session.query_instruments)
    query_market_data = _in_thread(Session.query_market_data)
    query_margin_rate = _in_thread(Session.query_margin_rate)
    query_commission_rate = _in_thread(Session.query_commission_rate)
    query_max_order_volume = _in_thread(Session.query_max_order_volume)
    cached_products = _in_thread(Session.cached_products)
    cached_instruments = _in_thread(Session.cached_instruments)
    cached_orders = _in_thread(Session.cached_orders)
    cached_trades = _in_thread(Session.cached_trades)
    settlement_text = _in_thread(Session.settlement_text)

    async def wait_for(self, match: "type[E] | Callable[[Event], bool]", timeout: "float | None" = 10.0) -> Event:
        """The first event from now on that matches (see Session.wait_for), awaited on the loop."""
        return await self._session.wait_for_async(match, timeout)

    async def wait_caught_up(self, timeout: "float | None" = None) -> bool:
        """Awaits the end of the login's replay (see Session.wait_caught_up)."""
        return await self._session.wait_caught_up_async(timeout)


# ---- the library's callback and messages -----------------------------------------------------------

def _make_callback(put: Callable[[Any], None], blocks: _library.Blocks,
                   states: _library.ThreadStates) -> Callable[[int, int, int, Any], None]:
    """The library's callback: copies what it is given (valid only during the call), releases a
    block handed over for good at once, and hands the copy to the session (`put`)."""
    string_at = ctypes.string_at
    sizes, owned, status = _RECORD_SIZES, _HOST_OWNED, int(Notify.STATUS)
    get_ident, kept = threading.get_ident, states._kept

    def on_notification(code: int, is_last: int, info: int, data: Any) -> None:
        if get_ident() not in kept:
            states.keep()
        size = sizes.get(code)
        if size is None or info == 0:  # a message: a text in data (and in info, for a status note)
            put((code, is_last, info, string_at(data) if data else b"",
                 string_at(info) if code == status and info else None))
        elif code in owned:  # a block the host releases
            put((code, is_last, info, blocks.copy(data, size) if data else b"", None))
        else:
            put((code, is_last, info, string_at(data, size) if data else b"", None))
    return on_notification


_library_log = logging.getLogger("orvex.library")
_LINE_LEVELS = {1: logging.INFO, 2: logging.WARNING}  # the library's standard output, standard error
# The handlers installed, kept for the life of the process (the library may call them until it ends).
_installed: "dict[str, Any]" = {}


def _route_library_messages(lib: _library.Library) -> None:
    """The library's console lines (its files' lines, and the line of each message for the user)
    go to the ``orvex.library`` logger, decoded: what it would write to standard output as INFO,
    to standard error as WARNING; the process's standard output and error get none of it. A
    message's box is never shown (a strategy has no user to close it): its line is logged. A
    library without the console handler still has its messages logged, as warnings."""
    console = getattr(lib.dll, "OrvexSetConsoleHandler", None)
    if console is not None:
        _install(console, "console", ctypes.CFUNCTYPE(None, ctypes.c_int32, ctypes.c_char_p), _log_line)
    message = getattr(lib.dll, "OrvexSetMessageHandler", None)
    if message is not None:
        _install(message, "message", ctypes.CFUNCTYPE(None, ctypes.c_char_p, ctypes.c_char_p),
                 _box_logged if console is not None else _log_message)


def _install(entry: Any, name: str, prototype: Any, handler: Callable[..., None]) -> None:
    if name not in _installed:
        _installed[name] = prototype(handler)
    entry.argtypes = [prototype]
    entry.restype = None
    entry(_installed[name])


def _log_line(stream: int, line: "bytes | None") -> None:
    _library_log.log(_LINE_LEVELS.get(stream, logging.WARNING), "%s", (line or b"").decode("gbk", "replace"))


def _log_message(text: "bytes | None", caption: "bytes | None") -> None:
    _library_log.warning("%s %s", (caption or b"").decode("gbk", "replace"), (text or b"").decode("gbk", "replace"))


def _box_logged(text: "bytes | None", caption: "bytes | None") -> None:
    """Shows no box: the message's line reached the logger through the console handler."""


# Sessions still open at exit are closed first: the SDK's threads must not call into an
# interpreter that is shutting down.
_closing: "weakref.WeakSet[Session]" = weakref.WeakSet()


@atexit.register
def _close_all() -> None:
    for session in list(_closing):
        session.close()

