"""Orders as handles, and the closing orders a position needs.

``session.buy_open(...)`` and its siblings return an :class:`OrderHandle` at once. The session's
thread keeps it up to date from the order's returns, its trades and its refusal, replayed or
live: ``handle.status``, ``handle.traded_volume``, ``handle.trades`` ... A trade the front sends
again (after a reconnection, in the replay of the day) is counted once.
"""

import enum
import threading
from dataclasses import dataclass
from typing import TYPE_CHECKING, Iterable, cast

from ._types import Direction, InputOrder, InvestorPosition, OffsetFlag, Order, OrderStatus, PosiDirection, \
    PositionDate, Trade
from ._waiting import Signal
from .errors import OrderLost, Refused, SessionClosed

if TYPE_CHECKING:
    from .session import Session

__all__ = ["OrderHandle", "OrderKey", "CloseOrder", "plan_close", "CLOSES_TODAY_APART"]

# The statuses after which an order changes no more.
_FINAL = frozenset({OrderStatus.ALL_TRADED, OrderStatus.CANCELED, OrderStatus.PART_TRADED_NOT_QUEUEING,
                    OrderStatus.NO_TRADE_NOT_QUEUEING})

# Exchanges that keep today's positions apart from older ones: a close names which (平今, 平昨).
CLOSES_TODAY_APART = frozenset({"SHFE", "INE"})


def _code(value: "enum.Enum | str | None") -> str:
    """A character code as its character."""
    if isinstance(value, enum.Enum):
        return str(value.value)
    return value or ""


def trade_key(trade: Trade) -> "tuple[str, str, str, str]":
    """What tells one trade from another: a trade ID is unique per exchange, day and side."""
    return (trade.trading_day, trade.exchange_id, trade.trade_id.strip(), _code(trade.direction))


class OrderHandle:
    """An order this session placed, kept up to date as its returns come in.

    What it was sent with: ``instrument_id``, ``exchange_id``, ``order_ref``, ``front_id`` and
    ``session_id`` (the login it was placed in), ``direction``, ``offset``, ``price``,
    ``volume``. Its live state: ``status``, ``order`` (the last return), ``trades``,
    ``traded_volume``, ``remaining``, ``average_price``, ``refusal`` (a :class:`Refused` with the
    front's code and text), ``cancel_refusal``, ``lost``. ``wait(timeout)`` and ``await
    done()`` return it once it changes no more: filled, cancelled, refused or lost;
    ``wait_accepted()`` and ``await accepted()`` once the exchange has it.

    Threads: the session's thread updates it; read it from any thread.
    """

    def __init__(self, session: "Session | None", instrument_id: str, exchange_id: str, order_ref: str,
                 front_id: int, session_id: int, direction: Direction, offset: OffsetFlag, price: float,
                 volume: int) -> None:
        self._session = session
        self.instrument_id = instrument_id
        self.exchange_id = exchange_id
        self.order_ref = order_ref
        self.front_id = front_id
        self.session_id = session_id
        self.direction = direction
        self.offset = offset
        self.price = price
        self.volume = volume
        self.order: "Order | None" = None
        self.refusal: "Refused | None" = None
        self.cancel_refusal: "Refused | None" = None
        self.lost = False
        self._trades: "dict[tuple[str, str, str, str], Trade]" = {}
        self._lock = threading.Lock()
        self._done = Signal()
        self._accepted = Signal()  # the exchange has it (an order number), or it is done

    # ---- state -------------------------------------------------------------------------------

    @property
    def status(self) -> "OrderStatus | str | None":
        """The order's status as its last return says; None before the first."""
        order = self.order
        return None if order is None else order.order_status

    @property
    def order_sys_id(self) -> str:
        """The exchange's order number, once a return carried one."""
        order = self.order
        return "" if order is None else order.order_sys_id

    @property
    def trades(self) -> "list[Trade]":
        """The order's trades, each once, in the order they came."""
        with self._lock:
            return list(self._trades.values())

    @property
    def traded_volume(self) -> int:
        """Lots filled, counted from the trades."""
        with self._lock:
            return sum(t.volume for t in self._trades.values())

    @property
    def remaining(self) -> int:
        """Lots not filled; 0 once the order is cancelled or refused."""
        if self.refusal is not None or self.lost or self.status in _FINAL:
            return 0
        return self.volume - self.traded_volume

    @property
    def average_price(self) -> "float | None":
        """The volume-weighted price of the trades; None before the first."""
        with self._lock:
            lots = sum(t.volume for t in self._trades.values())
            if lots == 0:
                return None
            return sum(t.price * t.volume for t in self._trades.values()) / lots

    @property
    def is_done(self) -> bool:
        """Filled, cancelled, refused or lost: nothing about it changes any more."""
        return self._done.is_set()

    def matches(self, order: Order) -> bool:
        """Whether an order record is this order's (same login and reference)."""
        return (order.order_ref.strip() == self.order_ref.strip() and order.front_id == self.front_id
                and order.session_id == self.session_id)

    # ---- waiting -----------------------------------------------------------------------------

    def wait(self, timeout: "float | None" = None) -> "OrderHandle":
        """Waits until the order changes no more and returns it. Raises the refusal
        (:class:`Refused`) of a refused order, :class:`OrderLost`, ``TimeoutError`` when
        `timeout` seconds passed first, or SessionClosed."""
        if not self._done.wait(timeout):
            raise TimeoutError(f"order {self.order_ref.strip()} still {self._describe()} after {timeout} s")
        return self._result()

    def wait_accepted(self, timeout: "float | None" = None) -> "OrderHandle":
        """Waits until the exchange has the order (its returns carry an exchange order number)
        or it changes no more, and returns it; raises as wait() does for a refused or lost one,
        TimeoutError when `timeout` seconds passed first."""
        if not self._accepted.wait(timeout):
            raise TimeoutError(f"order {self.order_ref.strip()} not accepted after {timeout} s")
        return self._result()

    async def accepted(self, timeout: "float | None" = None) -> "OrderHandle":
        """``await handle.accepted()``: the same as wait_accepted(), without blocking the loop."""
        if not await self._accepted.wait_async(timeout):
            raise TimeoutError(f"order {self.order_ref.strip()} not accepted after {timeout} s")
        return self._result()

    async def done(self, timeout: "float | None" = None) -> "OrderHandle":
        """``await handle.done()``: the same as wait(), without blocking the loop."""
        if not await self._done.wait_async(timeout):
            raise TimeoutError(f"order {self.order_ref.strip()} still {self._describe()} after {timeout} s")
        return self._result()

    def cancel(self) -> None:
        """Cancels the order (by its exchange number once it has one); the outcome shows in the
        handle (status CANCELED, or ``cancel_refusal``)."""
        if self._session is None:
            raise SessionClosed("this handle belongs to no session")
        self._session.cancel(self)

    def _result(self) -> "OrderHandle":
        if self.refusal is not None:
            raise self.refusal
        if self.lost:
            raise OrderLost(f"order {self.order_ref.strip()} was sent just before the connection was lost, and the "
                            f"front does not know it")
        if self._session is not None and self._session.closed and not self._final():
            raise SessionClosed("the session was closed")
        return self

    def _describe(self) -> str:
        status = self.status
        name = status.name if isinstance(status, OrderStatus) else repr(status)
        return f"{name} with {self.traded_volume} of {self.volume} lots filled"

    def __repr__(self) -> str:
        return (f"OrderHandle({self.instrument_id} {self.direction.name} {self.offset.name} {self.volume}@{self.price}"
                f" ref={self.order_ref.strip()}: {'refused' if self.refusal else self._describe()})")

    # ---- the session's thread ----------------------------------------------------------------

    def _final(self) -> bool:
        order = self.order
        if self.refusal is not None or self.lost:
            return True
        if order is None or order.order_status not in _FINAL:
            return False
        return self.traded_volume >= order.volume_traded

    def _on_order(self, order: Order) -> None:
        self.order = order
        if order.order_sys_id:
            self._accepted.set()
        self._settle()

    def _on_trade(self, trade: Trade) -> bool:
        """Counts a trade once; False for one already counted."""
        key = trade_key(trade)
        with self._lock:
            if key in self._trades:
                return False
            self._trades[key] = trade
        self._settle()
        return True

    def _on_refusal(self, refusal: Refused) -> None:
        self.refusal = refusal
        self._settle()

    def _on_lost(self) -> None:
        self.lost = True
        self._settle()

    def _settle(self) -> None:
        if self._final():
            self._done.set()
            self._accepted.set()

    def _close(self) -> None:
        """The session closed: waiters stop waiting."""
        self._done.set()
        self._accepted.set()

    def _refused_by(self, refused: InputOrder) -> bool:
        """Whether a refused input order is this order's: same reference and same terms (a
        replayed refusal of an earlier process may reuse a reference)."""
        return (refused.order_ref.strip() == self.order_ref.strip() and refused.instrument_id == self.instrument_id
                and refused.direction == self.direction and refused.volume_total_original == self.volume
                and abs(refused.limit_price - self.price) < 1e-9)


# Placements used to return an OrderKey; a handle is one and more.
OrderKey = OrderHandle


@dataclass(frozen=True, slots=True)
class CloseOrder:
    """One order that closes (part of) a position."""
    instrument_id: str
    exchange_id: str
    direction: Direction
    offset: OffsetFlag
    volume: int


def _closable(position: InvestorPosition) -> int:
    # Lots held by closing orders already resting are frozen on the side that closes them.
    held = position.short_frozen if position.posi_direction == PosiDirection.LONG else position.long_frozen
    return max(0, position.position - held)


def plan_close(positions: Iterable[InvestorPosition], volume: "int | None" = None,
               direction: "PosiDirection | None" = None, today_first: bool = False) -> "list[CloseOrder]":
    """The orders that close `positions` (up to `volume` lots of each instrument and side, all
    when None; only the long or short side when `direction` says): on SHFE and INE today's lots
    with CLOSE_TODAY (平今) and older ones with CLOSE (平昨), as the front answers them in two
    records; elsewhere one CLOSE. Older lots first unless `today_first`. Lots already held by
    resting closing orders are left out."""
    groups: "dict[tuple[str, str, PosiDirection], list[InvestorPosition]]" = {}
    for position in positions:
        if position.posi_direction not in (PosiDirection.LONG, PosiDirection.SHORT):
            continue
        if direction is not None and position.posi_direction != direction:
            continue
        side = cast(PosiDirection, position.posi_direction)
        groups.setdefault((position.instrument_id, position.exchange_id, side), []).append(position)
    orders: "list[CloseOrder]" = []
    for (instrument, exchange, side), records in groups.items():
        closing = Direction.SELL if side is PosiDirection.LONG else Direction.BUY
        apart = exchange in CLOSES_TODAY_APART
        parts: "list[tuple[OffsetFlag, int, bool]]" = []
        for record in records:
            if apart:
                today = record.position_date == PositionDate.TODAY
                parts.append((OffsetFlag.CLOSE_TODAY if today else OffsetFlag.CLOSE, _closable(record), today))
            else:
                parts.append((OffsetFlag.CLOSE, _closable(record), False))
        parts.sort(key=lambda part: part[2] != today_first)
        wanted = volume
        merged: "dict[OffsetFlag, int]" = {}
        for offset, lots, _today in parts:
            take = lots if wanted is None else min(lots, wanted)
            if take <= 0:
                continue
            merged[offset] = merged.get(offset, 0) + take
            if wanted is not None:
                wanted -= take
        orders += [CloseOrder(instrument, exchange, closing, offset, lots) for offset, lots in merged.items()]
    return orders


def close_price(direction: Direction, upper_limit: float, lower_limit: float) -> float:
    """A closing order's price that takes whatever the book offers within the day's limits."""
    return upper_limit if direction == Direction.BUY else lower_limit

