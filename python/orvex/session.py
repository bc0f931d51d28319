"""One trading session through liborvex_ctp.so.

Threads: the SDK's callback thread runs the package's callback, which only copies what it was
given and enqueues it. A thread of the session (the pump) turns the copies into events, releases
the blocks handed over, answers the requests that wait, logs in again after a reconnection when
asked to, and appends the events to the session's stream, which ``events()`` and ``async for``
read. Requests run on the caller's thread; ``session.aio`` runs the ones that wait or sleep on a
worker thread of the session, so an asyncio loop never stalls.
"""

import asyncio
import atexit
import collections
import concurrent.futures
import ctypes
import functools
import math
import os
import queue
import threading
import time
import traceback
import weakref
from dataclasses import dataclass

from . import _generated, _library
from .enums import (ContingentCondition, Direction, Notify, OffsetFlag, OrderPriceType, ProductClass)
from .errors import Error, Refused, RequestError, SessionClosed
from .events import (Decoder, Disconnected, EmptyAnswer, ErrorPush, ErrorReport, FrontReady, LoggedIn,
                     LoggedOut, Reconnected, RecordEvent, Unknown)
from .records import BY_STRUCTURE

__all__ = ["Session", "AsyncSession", "OrderKey", "Statement"]

_NOTIFICATIONS = {row[0]: row for row in _generated.NOTIFICATIONS}
_RECORD_SIZES = {code: BY_STRUCTURE[row[3]].SIZE for code, row in _NOTIFICATIONS.items() if row[3]}
_HOST_OWNED = frozenset(code for code, row in _NOTIFICATIONS.items() if row[6])
_QUIET_WHEN_EMPTY = frozenset(code for code, row in _NOTIFICATIONS.items() if row[5])
_WIDTHS = {(structure, name): width for structure, (_size, fields) in _generated.RECORDS.items()
           for name, _offset, _kind, width in fields}

_QUERY_NOT_READY = 90  # CTP's "query not ready, retry later", pushed through OnRspError
_STOP = object()

# The library drives one session per process.
_open_session = None
_open_lock = threading.Lock()


@dataclass(frozen=True, slots=True)
class OrderKey:
    """What the package knows of an order it placed, before the front answers: enough to cancel
    it and to recognise its returns (``key.matches(order)``)."""
    instrument_id: str
    exchange_id: str
    order_ref: str
    front_id: int
    session_id: int

    def matches(self, order):
        return (order.order_ref.strip() == self.order_ref.strip() and order.front_id == self.front_id
                and order.session_id == self.session_id)


@dataclass(frozen=True, slots=True)
class Statement:
    """A settlement statement as confirmed: its day, its settlement ID and its text."""
    trading_day: str
    settlement_id: int
    text: str


def _text(value, what, width=None):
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


def _order_text(value, what, field):
    return _text(value, what, _WIDTHS[("CThostFtdcInputOrderField", field)])


def _char(value, enum_class, what):
    """A character code argument: a member of enum_class (or its character)."""
    try:
        member = enum_class(value)
    except ValueError:
        raise ValueError(f"{what} must be one of {', '.join(m.name for m in enum_class)}, not {value!r}") from None
    return ord(member.value)


def _volume(volume):
    if isinstance(volume, bool) or not isinstance(volume, int) or not 0 < volume < 2**31:
        raise ValueError(f"volume must be a positive whole number of lots, not {volume!r}")
    return volume


def _price(price, what="price"):
    if isinstance(price, bool) or not isinstance(price, (int, float)) or not math.isfinite(price) or price < 0:
        raise ValueError(f"{what} must be a finite, non-negative number, not {price!r}")
    return float(price)


def _deadline(timeout):
    return None if timeout is None else time.monotonic() + timeout


def _left(deadline):
    return None if deadline is None else max(0.0, deadline - time.monotonic())


class _Answer:
    """The answer to one request: the records of `code` up to the last one, or its refusal."""

    def __init__(self, code, query=False, hidden=False):
        self.code = code
        self.query = query  # the front may push "not ready" instead of answering
        self.hidden = hidden  # the package's own request: its answer is no event of the user's
        self.records = []
        self.error = None
        self.done = threading.Event()

    def offer(self, event):
        """Takes the event if it belongs to this answer; True when the answer is complete."""
        code = event.code
        if self.query and isinstance(event, ErrorPush) and event.error_id == _QUERY_NOT_READY:
            self.error = _NotReady(event.message)
        elif code != self.code:
            return False
        elif isinstance(event, RecordEvent):
            self.records.append(event.record)
            if not event.is_last:
                return False
        elif isinstance(event, ErrorReport):
            self.error = Refused(event.error_id, event.message, code)
        elif not isinstance(event, EmptyAnswer):
            return False
        self.done.set()
        return True

    def result(self, deadline, what):
        if not self.done.wait(_left(deadline)):
            raise TimeoutError(f"no answer to {what} in time")
        if self.error is not None:
            raise self.error
        return self.records


class _NotReady(Exception):
    pass


class _Ready:
    """Waits for the front to accept the client: FrontReady, or a refused authentication."""

    hidden = False

    def __init__(self):
        self.error = None
        self.done = threading.Event()

    def offer(self, event):
        if isinstance(event, ErrorReport) and event.code == Notify.AUTHENTICATE:
            self.error = Refused(event.error_id, event.message, event.code)
        elif not isinstance(event, FrontReady):
            return False
        self.done.set()
        return True


class _Stream:
    """The session's events, in order, for one reader at a time (a thread or an asyncio task)."""

    def __init__(self):
        self._items = collections.deque()
        self._cond = threading.Condition(threading.Lock())
        self._waiter = None  # (loop, future) of an asyncio reader
        self.closed = False

    def push(self, events):
        with self._cond:
            self._items.extend(events)
            self._cond.notify()
            waiter, self._waiter = self._waiter, None
        if waiter is not None:
            _wake(waiter)

    def close(self):
        with self._cond:
            self.closed = True
            self._cond.notify_all()
            waiter, self._waiter = self._waiter, None
        if waiter is not None:
            _wake(waiter)

    def get(self, timeout):
        """The next event; None at the end (closed) or when `timeout` seconds passed first."""
        deadline = _deadline(timeout)
        with self._cond:
            while not self._items:
                if self.closed:
                    return None
                if not self._cond.wait(_left(deadline)) and not self._items:
                    return None
            return self._items.popleft()

    async def aget(self):
        loop = asyncio.get_running_loop()
        while True:
            with self._cond:
                if self._items:
                    return self._items.popleft()
                if self.closed:
                    return None
                future = loop.create_future()
                self._waiter = (loop, future)
            await future


def _wake(waiter):
    loop, future = waiter

    def done():
        if not future.done():
            future.set_result(None)
    try:
        loop.call_soon_threadsafe(done)
    except RuntimeError:  # the loop is closed: nobody waits any more
        pass


def _sends(slot_name):
    """Marks a method that only sends through `slot_name` and waits for nothing."""
    def mark(method):
        method.sends = slot_name
        return method
    return mark


class Session:
    """One trading session: ``connect()``, ``login()``, ``confirm_settlement()``, orders, queries,
    ``logout()``, ``close()``. Events arrive through ``events()`` or ``async for event in session``.

    ``library`` is the path of liborvex_ctp.so (else ``$ORVEX_LIBRARY``, else a build beside the
    source tree); ``front``, ``broker``, ``investor``, ``app_id`` and ``auth_code`` left at None
    take the library's built-in values (the simulated front's demo account). ``workdir`` holds the SDK's
    flow files (``flow/``) and the library's data files (``data/``). With ``auto_relogin`` the
    session logs in again, with the last password that logged in, whenever the front is ready
    again after a lost connection. One session per process: the library keeps one.
    """

    def __init__(self, library=None, front=None, broker=None, investor=None, app_id=None, auth_code=None,
                 workdir="orvex-data", *, auto_relogin=False, trade_log=True, record_files=True):
        given = {"front": front, "app_id": app_id, "auth_code": auth_code, "broker": broker, "investor": investor}
        given = {name: _generated.DEFAULTS[name] if value is None else value for name, value in given.items()}
        self._connect_args = tuple(_text(given[name], name) for name in ("front", "app_id", "auth_code", "broker",
                                                                        "investor"))
        self.front, self.broker, self.investor = given["front"], given["broker"], given["investor"]
        self.workdir = os.fspath(workdir)
        self.auto_relogin = auto_relogin
        self._switches = (1 if record_files else 0, 0, 1 if trade_log else 0)  # byte records, never text
        self._lib = _library.load(library)
        self.blocks = _library.Blocks(self._lib)
        self._raw = queue.SimpleQueue()
        self._stream = _Stream()
        self._decoder = Decoder()
        self._waiters = []
        self._waiters_lock = threading.Lock()
        self._query_lock = threading.Lock()
        self._answer_lock = threading.Lock()  # requests answered by a code of their own
        self._ref_lock = threading.Lock()
        self._next_ref = 1
        self._password = None
        self._pump_thread = None
        self._callback = None
        self._executor = None
        self._started = False
        self._connected = False
        self.closed = False
        # What the last login said (the pump writes them).
        self.logged_in = False
        self.front_id = 0
        self.session_id = 0
        self.trading_day = ""

    # ---- life --------------------------------------------------------------------------------

    def connect(self, timeout=30.0):
        """Starts the library and waits until the front has accepted the client (FrontReady).
        Raises Refused when the front refuses the authentication, TimeoutError when it does not
        answer in time."""
        self._check_open()
        if self._connected:
            return
        if not self._started:
            self._start()
        ready = self._expect(_Ready())
        result = self._lib.call("CONNECT", *self._connect_args)
        if result != 0:
            self._drop(ready)
            raise RequestError("Connect", result, "the library could not start the CTP API (see UserTradelog.log)")
        if not ready.done.wait(timeout):
            self._drop(ready)
            raise TimeoutError(f"the front {self.front} did not accept the client "
                               f"within {timeout} s")
        if ready.error is not None:
            raise ready.error
        self._connected = True

    def _start(self):
        global _open_session
        with _open_lock:
            if _open_session is not None and _open_session() is not None and not _open_session().closed:
                raise Error("another Session of this process is open: the library drives one session per "
                            "process, close that one first")
            _open_session = weakref.ref(self)
        os.makedirs(self.workdir, exist_ok=True)  # the SDK makes the flow folder, not its parents
        flow = _text(os.path.join(self.workdir, "flow") + os.sep, "flow folder")
        data = _text(os.path.join(self.workdir, "data"), "data folder")
        self._lib.create()
        self._callback = _library.CALLBACK(_make_callback(self._raw.put))
        self._pump_thread = threading.Thread(target=self._pump, name="orvex-pump", daemon=True)
        self._pump_thread.start()
        result = self._lib.call("INITIALIZE", flow, data, self._callback, *self._switches)
        self._started = True
        _closing.add(self)
        if result in (-1, -2):
            raise RequestError("Initialize", result, f"the library could not start in {self.workdir!r} (a folder "
                                                     "name too long, or one it cannot create)")

    def close(self):
        """Stops the library's session (its threads end before this returns) and the session's
        own threads; iterations over the events end. Safe to call twice."""
        if self.closed:
            return
        self.closed = True
        if self._started:
            self._lib.delete()  # returns once the callback thread has stopped
            self._raw.put(_STOP)
            self._pump_thread.join()
        self._stream.close()
        with self._waiters_lock:
            waiters, self._waiters = self._waiters, []
        for waiter in waiters:
            waiter.error = SessionClosed("the session was closed")
            waiter.done.set()
        if self._executor is not None:
            self._executor.shutdown(wait=False)
        _closing.discard(self)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def _check_open(self):
        if self.closed:
            raise SessionClosed("the session is closed")

    # ---- the session's thread ----------------------------------------------------------------

    def _pump(self):
        get, get_nowait, empty = self._raw.get, self._raw.get_nowait, queue.Empty
        decode, copy_block = self._decoder, self.blocks.copy
        sizes, owned = _RECORD_SIZES, _HOST_OWNED
        stop = False
        while not stop:
            batch = [get()]
            try:
                while len(batch) < 512:
                    batch.append(get_nowait())
            except empty:
                pass
            events = []
            for item in batch:
                if item is _STOP:
                    stop = True
                    continue
                code, is_last, info, payload, tag = item
                try:
                    if code in owned and type(payload) is int:
                        payload = copy_block(payload, sizes[code])
                    event = decode(code, is_last, info, payload, tag)
                except Exception:  # what the library sent cannot be read: shown as it came, never fatal
                    traceback.print_exc()
                    event = Unknown(code, bool(is_last), info, payload if type(payload) is bytes else b"")
                try:
                    if self._observe(event):
                        events.append(event)
                except Exception:
                    traceback.print_exc()
                    events.append(event)
            self._stream.push(events)

    def _observe(self, event):
        """Session bookkeeping and waiting requests; False for an answer the user did not ask for."""
        kind = type(event)
        if kind is LoggedIn:
            login = event.record
            self.front_id, self.session_id, self.trading_day = login.front_id, login.session_id, login.trading_day
            with self._ref_lock:
                self._next_ref = max(self._next_ref, int(login.max_order_ref.strip() or 0))
            self.logged_in = True
        elif kind is LoggedOut or kind is Disconnected:
            self.logged_in = False
        elif kind is Reconnected and self.auto_relogin and self._password is not None:
            # Sent from this thread, never the callback's; the answer comes as LoggedIn.
            self._lib.call("REQ_USER_LOGIN", self._password)
        if not self._waiters:
            return True
        with self._waiters_lock:
            for waiter in self._waiters:
                if waiter.offer(event):
                    self._waiters.remove(waiter)
                    return not waiter.hidden
                if waiter.hidden and getattr(waiter, "code", None) == event.code:
                    return False
        return True

    def _expect(self, waiter):
        with self._waiters_lock:
            self._waiters.append(waiter)
        return waiter

    def _drop(self, waiter):
        with self._waiters_lock:
            if waiter in self._waiters:
                self._waiters.remove(waiter)

    # ---- sending -----------------------------------------------------------------------------

    def _send(self, name, *args, deadline=None):
        """Calls slot `name`; a busy SDK (-2, -3) is asked again until the deadline."""
        self._check_open()
        if not self._started:
            raise SessionClosed("connect() first: the library is not started")
        while True:
            result = self._lib.call(name, *args)
            if result == 0:
                return
            if result in (-2, -3) and deadline is not None and time.monotonic() < deadline:
                time.sleep(0.002 if result == -2 else 0.05)
                continue
            raise RequestError(_library.SLOTS[name].method, result)

    def _request(self, name, code, args, timeout):
        """A request answered on a code of its own: sends it and waits for the answer."""
        deadline = _deadline(timeout)
        with self._answer_lock:
            answer = self._expect(_Answer(code))
            try:
                self._send(name, *args, deadline=deadline)
                return answer.result(deadline, _library.SLOTS[name].method)
            finally:
                self._drop(answer)

    def _query(self, name, code, args=(), timeout=10.0):
        """A query: its records (empty when it found nothing), Refused, or TimeoutError.

        The library says nothing for some empty answers; for those a query of the investor follows,
        whose answer comes after the first one's, so its arrival ends the first."""
        deadline = _deadline(timeout)
        method = _library.SLOTS[name].method
        with self._query_lock:
            while True:
                answer = self._expect(_Answer(code, query=True))
                marker = None
                try:
                    self._send(name, *args, deadline=deadline)
                    if code in _QUIET_WHEN_EMPTY:
                        marker = self._expect(_Answer(Notify.QRY_INVESTOR, query=True, hidden=True))
                        self._send("REQ_QRY_INVESTOR", deadline=deadline)
                        if not marker.done.wait(_left(deadline)):
                            raise TimeoutError(f"no answer to {method} in time")
                        if isinstance(marker.error, _NotReady) and not answer.done.is_set():
                            raise marker.error
                        if not answer.done.is_set():
                            return []
                    return answer.result(deadline, method)
                except _NotReady:
                    if deadline is not None and time.monotonic() + 0.5 > deadline:
                        raise Refused(_QUERY_NOT_READY, "the front kept answering that queries are not ready",
                                      code) from None
                    time.sleep(0.5)
                finally:
                    self._drop(answer)
                    if marker is not None:
                        self._drop(marker)

    # ---- session -----------------------------------------------------------------------------

    def login(self, password, timeout=10.0):
        """Logs in; returns the login record (RspUserLogin). Raises Refused with the front's
        message, or TimeoutError."""
        data = _text(password, "password")
        record = self._request("REQ_USER_LOGIN", Notify.LOGIN, (data,), timeout)[-1]
        self._password = data
        return record

    def confirm_settlement(self, timeout=15.0):
        """Reads the latest settlement statement and confirms it; returns it as a Statement."""
        pieces = self._query("REQ_QRY_SETTLEMENT_INFO", Notify.SETTLEMENT_INFO, (), timeout)
        settlement_id = pieces[-1].settlement_id if pieces else 0
        self._request("REQ_SETTLEMENT_INFO_CONFIRM", Notify.SETTLEMENT_CONFIRM, (settlement_id,), timeout)
        day = pieces[-1].trading_day if pieces else self.trading_day
        return Statement(day, settlement_id, "".join(piece.content for piece in pieces))

    def settlement_confirmed(self, timeout=10.0):
        """Whether today's statement is confirmed (the confirmation record, or None)."""
        found = self._query("REQ_QRY_SETTLEMENT_INFO_CONFIRM", Notify.QRY_SETTLEMENT_CONFIRM, (), timeout)
        return found[-1] if found else None

    def logout(self, timeout=10.0):
        self._password = None
        return self._request("REQ_USER_LOGOUT", Notify.LOGOUT, (), timeout)[-1]

    def change_password(self, old, new, timeout=10.0):
        return self._request("REQ_USER_PASSWORD_UPDATE", Notify.USER_PASSWORD_UPDATE,
                             (_text(old, "old password"), _text(new, "new password")), timeout)[-1]

    @property
    def library_version(self):
        return self._lib.call("GET_LIBRARY_VERSION").decode("gbk", "replace") if self._lib.object else None

    @property
    def api_version(self):
        return self._lib.call("GET_API_VERSION").decode("gbk", "replace") if self._lib.object else None

    # ---- orders ------------------------------------------------------------------------------

    def _order_ref(self):
        with self._ref_lock:
            ref = self._next_ref
            self._next_ref += 1
        return f"{ref:>12}"

    @_sends("REQ_ORDER_INSERT")
    def place_order(self, instrument, direction, offset, price, volume=1, *, exchange=None,
                    price_type=OrderPriceType.LIMIT_PRICE, fill_or_kill=False,
                    condition=ContingentCondition.IMMEDIATELY, stop_price=0.0, invest_unit=None):
        """Sends an order and returns its OrderKey at once; its returns come as OrderEvent and
        TradeEvent, a refusal as ErrorReport. A good-for-day order unless ``fill_or_kill``."""
        args = (_order_text(instrument, "instrument", "InstrumentID"),
                _order_text(exchange, "exchange", "ExchangeID"), None,
                _order_text(invest_unit, "invest unit", "InvestUnitID"),
                _char(direction, Direction, "direction"), _price(price), _volume(volume),
                _char(offset, OffsetFlag, "offset"), 0 if fill_or_kill else 1,
                _char(price_type, OrderPriceType, "price type"), _char(condition, ContingentCondition, "condition"),
                _price(stop_price, "stop price"))
        if not args[0]:
            raise ValueError("instrument is required")
        ref = self._order_ref()
        self._send("REQ_ORDER_INSERT", *args[:2], ref.encode(), *args[3:])
        return OrderKey(instrument, exchange or "", ref, self.front_id, self.session_id)

    @_sends("REQ_ORDER_INSERT")
    def buy_open(self, instrument, price, volume=1, **options):
        return self.place_order(instrument, Direction.BUY, OffsetFlag.OPEN, price, volume, **options)

    @_sends("REQ_ORDER_INSERT")
    def sell_open(self, instrument, price, volume=1, **options):
        return self.place_order(instrument, Direction.SELL, OffsetFlag.OPEN, price, volume, **options)

    @_sends("REQ_ORDER_INSERT")
    def buy_close(self, instrument, price, volume=1, **options):
        """Buys back a short position (yesterday's, on exchanges that tell them apart)."""
        return self.place_order(instrument, Direction.BUY, OffsetFlag.CLOSE, price, volume, **options)

    @_sends("REQ_ORDER_INSERT")
    def sell_close(self, instrument, price, volume=1, **options):
        """Sells a long position (yesterday's, on exchanges that tell them apart)."""
        return self.place_order(instrument, Direction.SELL, OffsetFlag.CLOSE, price, volume, **options)

    @_sends("REQ_ORDER_INSERT")
    def buy_close_today(self, instrument, price, volume=1, **options):
        """Buys back today's short position (SHFE and INE keep today's apart)."""
        return self.place_order(instrument, Direction.BUY, OffsetFlag.CLOSE_TODAY, price, volume, **options)

    @_sends("REQ_ORDER_INSERT")
    def sell_close_today(self, instrument, price, volume=1, **options):
        """Sells today's long position (SHFE and INE keep today's apart)."""
        return self.place_order(instrument, Direction.SELL, OffsetFlag.CLOSE_TODAY, price, volume, **options)

    @_sends("REQ_ORDER_INSERT")
    def conditional_order(self, instrument, direction, offset, price, volume, condition, stop_price, **options):
        """An order the front holds until its condition on the stop price is met (status
        NOT_TOUCHED until then)."""
        if ContingentCondition(condition) is ContingentCondition.IMMEDIATELY:
            raise ValueError("a conditional order needs a condition other than IMMEDIATELY")
        return self.place_order(instrument, direction, offset, price, volume, condition=condition,
                                stop_price=stop_price, **options)

    @_sends("REQ_ORDER_ACTION")
    def cancel(self, order):
        """Cancels an order: an Order record (by its exchange order number once it has one) or the
        OrderKey a placement returned. The answer comes as an OrderEvent (CANCELED) or an
        ErrorReport."""
        sys_id = getattr(order, "order_sys_id", "")
        if sys_id:
            self._send("REQ_ORDER_ACTION", _text(order.exchange_id, "exchange"), _text(sys_id, "order sys ID"), 0)
            return
        if not isinstance(order, OrderKey) and not hasattr(order, "order_ref"):
            raise TypeError(f"cancel takes an Order record or an OrderKey, not {type(order).__name__}")
        if order.front_id != self.front_id or not order.session_id:
            raise ValueError("an order of another connection is cancelled by its exchange order number")
        self._send("REQ_ORDER_ACTION", _text(order.instrument_id, "instrument"),
                   _text(order.order_ref, "order ref"), order.session_id)

    def park_order(self, instrument, direction, offset, price, volume=1, *, exchange=None, business_unit=None,
                   timeout=10.0):
        """A parked order, sent by the front when the instrument opens (or when released); returns
        the ParkedOrder record with its ParkedOrderID."""
        args = (_text(instrument, "instrument"), _text(exchange, "exchange"), _text(business_unit, "business unit"),
                _price(price), _volume(volume), _char(direction, Direction, "direction"),
                _char(offset, OffsetFlag, "offset"))
        parked = self._request("REQ_PARKED_ORDER_INSERT", Notify.PARKED_ORDER_INSERT, args, timeout)[-1]
        # The library gives a parked order the login's first free reference: the next order of this
        # session takes one after it, or the parked order would be refused as a duplicate when sent.
        with self._ref_lock:
            self._next_ref = max(self._next_ref, int(parked.order_ref.strip() or 0) + 1)
        return parked

    def park_cancel(self, order, timeout=10.0):
        """A parked cancel of an order (by its exchange order number once it has one), sent by
        the front when the instrument opens; returns the ParkedOrderAction record."""
        sys_id = getattr(order, "order_sys_id", "")
        if sys_id:
            args = (_text(order.exchange_id, "exchange"), _text(sys_id, "order sys ID"), 1)
        else:
            args = (_text(order.instrument_id, "instrument"), _text(order.order_ref, "order ref"), 0)
        return self._request("REQ_PARKED_ORDER_ACTION", Notify.PARKED_ORDER_ACTION, args, timeout)[-1]

    def remove_parked_order(self, parked_order_id, timeout=10.0):
        return self._request("REQ_REMOVE_PARKED_ORDER", Notify.REMOVE_PARKED_ORDER,
                             (_text(parked_order_id, "parked order ID"),), timeout)[-1]

    # ---- queries -----------------------------------------------------------------------------

    def query_investor(self, timeout=10.0):
        return self._query("REQ_QRY_INVESTOR", Notify.QRY_INVESTOR, (), timeout)

    def query_trading_account(self, timeout=10.0):
        return self._query("REQ_QRY_TRADING_ACCOUNT", Notify.QRY_TRADING_ACCOUNT, (), timeout)

    def query_positions(self, instrument=None, timeout=10.0):
        return self._query("REQ_QRY_INVESTOR_POSITION", Notify.QRY_POSITION, (_text(instrument, "instrument"),),
                           timeout)

    def query_position_details(self, instrument=None, timeout=10.0):
        return self._query("REQ_QRY_INVESTOR_POSITION_DETAIL", Notify.QRY_POSITION_DETAIL,
                           (_text(instrument, "instrument"),), timeout)

    def query_orders(self, instrument=None, order_sys_id=None, timeout=10.0):
        return self._query("REQ_QRY_ORDER", Notify.QRY_ORDER,
                           (_text(instrument, "instrument"), _text(order_sys_id, "order sys ID"), None, None), timeout)

    def query_trades(self, instrument=None, trade_id=None, timeout=10.0):
        return self._query("REQ_QRY_TRADE", Notify.QRY_TRADE,
                           (_text(instrument, "instrument"), _text(trade_id, "trade ID"), None, None), timeout)

    def query_parked_orders(self, instrument=None, timeout=10.0):
        return self._query("REQ_QRY_PARKED_ORDER", Notify.QRY_PARKED_ORDER, (_text(instrument, "instrument"),),
                           timeout)

    def query_exchanges(self, exchange=None, timeout=10.0):
        return self._query("REQ_QRY_EXCHANGE", Notify.QRY_EXCHANGE, (_text(exchange, "exchange"),), timeout)

    def query_products(self, exchange=None, product=None, product_class=ProductClass.FUTURES, timeout=10.0):
        return self._query("REQ_QRY_PRODUCT", Notify.QRY_PRODUCT,
                           (_text(exchange, "exchange"), _char(product_class, ProductClass, "product class"),
                            _text(product, "product")), timeout)

    def query_instruments(self, exchange=None, product=None, instrument=None, timeout=10.0):
        return self._query("REQ_QRY_INSTRUMENT", Notify.QRY_INSTRUMENT,
                           (_text(exchange, "exchange"), _text(product, "product"), _text(instrument, "instrument")),
                           timeout)

    def query_market_data(self, instrument=None, timeout=10.0):
        return self._query("REQ_QRY_DEPTH_MARKET_DATA", Notify.QRY_DEPTH_MARKET_DATA,
                           (_text(instrument, "instrument"),), timeout)

    def query_margin_rate(self, instrument=None, timeout=10.0):
        return self._query("REQ_QRY_INSTRUMENT_MARGIN_RATE", Notify.QRY_MARGIN_RATE,
                           (_text(instrument, "instrument"),), timeout)

    def query_commission_rate(self, instrument=None, timeout=10.0):
        return self._query("REQ_QRY_INSTRUMENT_COMMISSION_RATE", Notify.QRY_COMMISSION_RATE,
                           (_text(instrument, "instrument"),), timeout)

    def query_max_order_volume(self, instrument, direction, offset, exchange=None, timeout=10.0):
        found = self._query("REQ_QRY_MAX_ORDER_VOLUME", Notify.QRY_MAX_ORDER_VOLUME,
                            (_text(instrument, "instrument"), _text(exchange, "exchange"),
                             _char(direction, Direction, "direction"), _char(offset, OffsetFlag, "offset")), timeout)
        return found[-1].max_volume if found else 0

    # ---- the library's files -----------------------------------------------------------------

    def _cached(self, name, structure, args):
        self._check_open()
        result = ctypes.c_void_p()
        count = self._lib.call(name, *args, ctypes.byref(result))
        if count <= 0 or not result.value:
            return []
        record = BY_STRUCTURE[structure]
        data = self.blocks.copy(result.value, count * record.SIZE)
        return [record(data[i:i + record.SIZE]) for i in range(0, len(data), record.SIZE)]

    def cached_products(self, exchange=None, product=None):
        """Products from the library's product file (written by an unfiltered query_products)."""
        return self._cached("GET_CACHED_PRODUCTS", "CThostFtdcProductField",
                            (_text(exchange, "exchange"), _text(product, "product")))

    def cached_instruments(self, exchange=None, product=None, instrument=None):
        """Instruments from the library's instrument file (written by an unfiltered query_instruments)."""
        return self._cached("GET_CACHED_INSTRUMENTS", "CThostFtdcInstrumentField",
                            (_text(exchange, "exchange"), _text(product, "product"), _text(instrument, "instrument")))

    def cached_orders(self, trading_day=None, instrument=None, order_sys_id=None):
        """The library's record of this process's cancelled orders."""
        return self._cached("GET_CACHED_ORDERS", "CThostFtdcOrderField",
                            (_text(trading_day, "trading day"), _text(instrument, "instrument"),
                             _text(order_sys_id, "order sys ID")))

    def cached_trades(self, trading_day=None, instrument=None, trade_id=None):
        """The library's record of the first fill of this process's orders."""
        return self._cached("GET_CACHED_TRADES", "CThostFtdcTradeField",
                            (_text(trading_day, "trading day"), _text(instrument, "instrument"),
                             _text(trade_id, "trade ID")))

    def settlement_text(self, trading_day):
        """The statement the library stored for `trading_day`, or None."""
        self._check_open()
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

    def events(self, timeout=None):
        """The session's events as they come; the iteration ends when the session is closed, or
        when `timeout` seconds pass without one."""
        get = self._stream.get
        while True:
            event = get(timeout)
            if event is None:
                return
            yield event

    def next_event(self, timeout=None):
        """The next event, or None when none came within `timeout` (or the session closed)."""
        return self._stream.get(timeout)

    def wait_for(self, match, timeout=10.0):
        """The first event for which ``match(event)`` is true (a class matches its instances);
        the events before it are passed over. TimeoutError when none comes in time."""
        if isinstance(match, type) or (isinstance(match, tuple) and all(isinstance(m, type) for m in match)):
            kinds = match
            match = lambda event: isinstance(event, kinds)  # noqa: E731
        deadline = _deadline(timeout)
        while True:
            event = self._stream.get(_left(deadline))
            if event is None:
                self._check_open()
                raise TimeoutError("the awaited event did not come in time")
            if match(event):
                return event

    def __aiter__(self):
        return self._aevents()

    async def _aevents(self):
        while True:
            event = await self._stream.aget()
            if event is None:
                return
            yield event

    @property
    def aio(self):
        """The session's requests as coroutines: ``await session.aio.login(password)``."""
        return AsyncSession(self)

    def _worker(self):
        if self._executor is None:
            self._executor = concurrent.futures.ThreadPoolExecutor(1, thread_name_prefix="orvex-requests")
        return self._executor


class AsyncSession:
    """Awaitable forms of a Session's methods. What waits for an answer, sleeps (the paced
    queries) or reads files runs on a worker thread of the session; an order, which only sends
    and whose operation returns at once, is sent from the loop itself."""

    def __init__(self, session):
        self._session = session

    def __getattr__(self, name):
        method = getattr(self._session, name)
        if name.startswith("_") or not callable(method):
            raise AttributeError(name)
        slot = getattr(method, "sends", None)
        at_once = slot is not None and _library.SLOTS[slot].runs == "CALLER_AT_ONCE"
        session = self._session

        @functools.wraps(method)
        async def call(*args, **kwargs):
            if at_once:
                return method(*args, **kwargs)
            loop = asyncio.get_running_loop()
            return await loop.run_in_executor(session._worker(), functools.partial(method, *args, **kwargs))
        return call


def _make_callback(put):
    """The library's callback: copies what it is given (valid only during the call) and enqueues
    it; everything else happens on the session's own thread."""
    string_at = ctypes.string_at
    sizes, owned, status = _RECORD_SIZES, _HOST_OWNED, int(Notify.STATUS)

    def on_notification(code, is_last, info, data):
        size = sizes.get(code)
        if size is None or info == 0:  # a message: a text in data (and in info, for a status note)
            put((code, is_last, info, string_at(data) if data else b"",
                 string_at(info) if code == status and info else None))
        elif code in owned:  # a block the host releases: its address, released by the pump
            put((code, is_last, info, data, None))
        else:
            put((code, is_last, info, string_at(data, size) if data else b"", None))
    return on_notification


# Sessions still open at exit are closed first: the SDK's threads must not call into an
# interpreter that is shutting down.
_closing = weakref.WeakSet()


@atexit.register
def _close_all():
    for session in list(_closing):
        session.close()
