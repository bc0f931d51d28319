"""Typed events: every notification of the library becomes one of these frozen dataclasses.

=========================  ==============================================================
``Status``                 a status note (97100): ``tag`` says what it is about, ``message`` is for display
``Disconnected``           the status note of a lost connection (a ``Status``); the SDK reconnects
``FrontReady``             the front accepted the client's authentication: log in now (97101)
``Reconnected``            the first ``FrontReady`` after a ``Disconnected``
``Authenticated``          the authentication answer (97102)
``CaughtUp``               the replay of the day that follows every login is over: what comes next is live
``ErrorPush``              an error CTP sent on its own (97107): ``error_id``, ``message``
``ErrorReport``            the front refused a request; ``code`` is the answer's code, ``order_ref`` the
                           refused order's reference, ``replayed`` whether it came in a login's replay
``EmptyAnswer``            a query answered with nothing, announced by the library's text
``RecordEvent``            a record: ``record`` (see :mod:`orvex.records`), ``is_last`` and ``replayed``;
                           ``OrderEvent``, ``TradeEvent`` (with ``seen_before``), ``LoggedIn``,
                           ``LoggedOut``, ``QuoteEvent``, ``SettlementConfirmed``,
                           ``InstrumentStatusEvent`` name the common ones
``Unknown``                a code this package does not know (a newer library)
=========================  ==============================================================

Events that come again in the replay after a login (order, trade and instrument status returns,
refusals pushed by the front, notices) have ``replayed`` set until ``CaughtUp``; a trade already
delivered in this session, or recorded in this ``workdir`` by an earlier process, has
``seen_before`` set, replayed or not.
"""

import re
from dataclasses import dataclass
from typing import Any, Callable, cast

from . import _generated
from ._fields import Record
from ._types import LABELS, BY_STRUCTURE, DepthMarketData, InputOrder, InputOrderAction, Notify, Order, OrderAction, Trade

__all__ = ["Event", "Status", "Disconnected", "FrontReady", "Reconnected", "Authenticated", "CaughtUp", "ErrorPush",
           "ErrorReport", "EmptyAnswer", "RecordEvent", "OrderEvent", "TradeEvent", "LoggedIn", "LoggedOut",
           "QuoteEvent", "SettlementConfirmed", "InstrumentStatusEvent", "Unknown", "Decoder"]


@dataclass(frozen=True, slots=True)
class Event:
    """Base of the events: ``code`` is the notification's code (a ``Notify`` member for every
    code this package knows)."""
    code: int


@dataclass(frozen=True, slots=True)
class Status(Event):
    """A status note of the library."""
    tag: str
    message: str


@dataclass(frozen=True, slots=True)
class Disconnected(Status):
    """The connection to the front was lost; the SDK reconnects by itself."""


@dataclass(frozen=True, slots=True)
class FrontReady(Event):
    """The front accepted the client: a login may follow."""
    message: str


@dataclass(frozen=True, slots=True)
class Reconnected(FrontReady):
    """The front is ready again after a lost connection."""


@dataclass(frozen=True, slots=True)
class Authenticated(Event):
    """The front accepted the client's authentication."""
    message: str


@dataclass(frozen=True, slots=True)
class CaughtUp(Event):
    """The replay that follows a login is over. ``exact``: the SDK marked its end (our SDK does);
    otherwise the package judged it over once the flow had been quiet for a while (the vendor's
    SDK gives no mark)."""
    exact: bool
    message: str


@dataclass(frozen=True, slots=True)
class ErrorPush(Event):
    """An error CTP sent on its own (OnRspError)."""
    error_id: int
    message: str


@dataclass(frozen=True, slots=True)
class ErrorReport(Event):
    """The front refused a request. ``error_id`` is None when the library's text carries none.
    For refused orders and cancels, ``refused`` is the refused record the library sent with the
    report, and ``order_ref`` its reference (stripped; None for a cancel by exchange order number,
    which the record names instead); ``replayed`` is set for a refusal that
    came again in a login's replay."""
    error_id: "int | None"
    message: str  # the front's message
    text: str  # the library's whole text: label, error ID and message
    replayed: bool = False
    order_ref: "str | None" = None
    refused: "Record | None" = None


@dataclass(frozen=True, slots=True)
class EmptyAnswer(Event):
    """A query found nothing: the library's text saying so."""
    message: str


@dataclass(frozen=True, slots=True)
class RecordEvent(Event):
    """A record the library delivered; ``replayed`` for a return that came again in a login's
    replay."""
    record: Record
    is_last: bool
    replayed: bool = False


@dataclass(frozen=True, slots=True)
class OrderEvent(RecordEvent):
    """An order return (97810)."""

    @property
    def order(self) -> Order:
        """The order as the front reports it now."""
        return cast(Order, self.record)


@dataclass(frozen=True, slots=True)
class TradeEvent(RecordEvent):
    """A trade return (97811). ``seen_before``: the same trade was delivered earlier in this
    session, or recorded in this workdir by an earlier process."""
    seen_before: bool = False

    @property
    def trade(self) -> Trade:
        """The trade."""
        return cast(Trade, self.record)


@dataclass(frozen=True, slots=True)
class LoggedIn(RecordEvent):
    """A login answer (97103): the record is the RspUserLogin."""


@dataclass(frozen=True, slots=True)
class LoggedOut(RecordEvent):
    """A logout answer (97109)."""


@dataclass(frozen=True, slots=True)
class QuoteEvent(RecordEvent):
    """A market data answer (97304) that no request waited for."""

    @property
    def quote(self) -> DepthMarketData:
        """The quote."""
        return cast(DepthMarketData, self.record)


@dataclass(frozen=True, slots=True)
class SettlementConfirmed(RecordEvent):
    """The settlement statement was confirmed (97105)."""


@dataclass(frozen=True, slots=True)
class InstrumentStatusEvent(RecordEvent):
    """An instrument's trading status changed (97814)."""


@dataclass(frozen=True, slots=True)
class Unknown(Event):
    """A notification of a code this package does not know, as it came."""
    is_last: bool
    info: int
    data: bytes


_RECORD_EVENTS: "dict[int, type[RecordEvent]]" = {
    Notify.RTN_ORDER: OrderEvent, Notify.RTN_TRADE: TradeEvent, Notify.LOGIN: LoggedIn, Notify.LOGOUT: LoggedOut,
    Notify.QRY_DEPTH_MARKET_DATA: QuoteEvent, Notify.SETTLEMENT_CONFIRM: SettlementConfirmed,
    Notify.INSTRUMENT_STATUS: InstrumentStatusEvent}

# The returns the front sends again after every login (its flows), as opposed to answers.
PUSHES = frozenset({Notify.RTN_ORDER, Notify.RTN_TRADE, Notify.ORDER_INSERT_ERROR, Notify.ORDER_ACTION_ERROR,
                    Notify.TRADING_NOTICE, Notify.INSTRUMENT_STATUS, Notify.BULLETIN, Notify.CONDITIONAL_ORDER_ERROR,
                    Notify.BANK_TO_FUTURE, Notify.FUTURE_TO_BANK, Notify.BANK_BALANCE})
# The refused record that follows the error report of a refused order or cancel.
REFUSALS = {Notify.ORDER_INSERT: Notify.REFUSED_ORDER, Notify.ORDER_INSERT_ERROR: Notify.REFUSED_ORDER,
            Notify.ORDER_ACTION: Notify.REFUSED_ACTION, Notify.ORDER_ACTION_ERROR: Notify.REFUSED_ACTION_RETURN}
REFUSED_RECORDS = frozenset(REFUSALS.values())

_TEXTS = _generated.TEXTS
# The status note the library raises for a lost connection is known by its tag.
DISCONNECTED_TAG = _TEXTS["disconnected_tag"]
# An error report reads: the label, a lead, the error ID, another lead, the front's message.
_ERROR_TEXT = re.compile(re.escape(_TEXTS["error_id_lead"]) + r"(-?\d+)" + re.escape(_TEXTS["error_message_lead"])
                         + r"(.*)\Z", re.S)


class Decoder:
    """Turns the callback's copies into events. Keeps one fact across calls: whether the
    connection was lost, so that the next FrontReady is a Reconnected."""

    def __init__(self) -> None:
        self.disconnected = False
        # Whether a trade was seen before (and notes that it is seen now); set by the session.
        self.seen_trade: "Callable[[Trade], bool] | None" = None
        self._records: "dict[int, tuple[type[RecordEvent], type[Record], Notify]]" = {}
        self._empty: dict[int, str] = {}
        for code, _name, _label, structure, empty_answer, _quiet, _owned in _generated.NOTIFICATIONS:
            member = Notify(code)
            if structure is not None and member not in REFUSED_RECORDS:
                self._records[code] = (_RECORD_EVENTS.get(member, RecordEvent), BY_STRUCTURE[structure], member)
            if empty_answer is not None:
                self._empty[code] = empty_answer
        self._refused = {Notify(code): BY_STRUCTURE[str(structure)] for code, _n, _l, structure, *_ in
                         _generated.NOTIFICATIONS if code in REFUSED_RECORDS}

    def __call__(self, code: int, is_last: int, info: int, payload: bytes, tag: "bytes | None",
                 replaying: bool = False) -> Event:
        """One notification as the callback copied it: the code, isLast, the info value, the
        data's bytes and, for a status note, the tag's bytes. `replaying`: a login's replay is
        under way, so that pushes are marked as replayed."""
        entry = self._records.get(code)
        if entry is not None and info != 0:
            event_class, record_class, member = entry
            record = record_class._from_bytes(payload)
            if event_class is TradeEvent:
                seen = self.seen_trade is not None and self.seen_trade(cast(Trade, record))
                return TradeEvent(member, record, bool(is_last), replaying, seen)
            return event_class(member, record, bool(is_last), replaying and member in PUSHES)
        if code in self._refused:
            # Taken apart by the session, which puts it into the error report it follows.
            return RecordEvent(Notify(code), self._refused[Notify(code)]._from_bytes(payload), True)
        text = payload.decode("gbk", "replace")
        if code == Notify.STATUS:
            tag_text = tag.decode("gbk", "replace") if tag else ""
            if tag_text == DISCONNECTED_TAG:
                self.disconnected = True
                return Disconnected(Notify.STATUS, tag_text, text)
            return Status(Notify.STATUS, tag_text, text)
        if code == Notify.FRONT_READY:
            was, self.disconnected = self.disconnected, False
            return (Reconnected if was else FrontReady)(Notify.FRONT_READY, text)
        if code == Notify.ERROR:
            return ErrorPush(Notify.ERROR, info, text)
        if code == Notify.CAUGHT_UP:
            return CaughtUp(Notify.CAUGHT_UP, info != 0, text)
        if code == Notify.AUTHENTICATE and info != 0:
            return Authenticated(Notify.AUTHENTICATE, text)
        try:
            member = Notify(code)
        except ValueError:
            return Unknown(code, bool(is_last), info, payload)
        if self._empty.get(code) == text:
            return EmptyAnswer(member, text)
        return error_report(member, text, replaying and member in PUSHES)


def error_report(code: Notify, text: str, replayed: bool = False) -> ErrorReport:
    """The error report the library writes on a refused answer, taken apart."""
    label = LABELS.get(code, _TEXTS["unknown_label"])
    body = text[len(label):] if text.startswith(label) else text
    match = _ERROR_TEXT.match(body)
    if match is None:
        return ErrorReport(code, None, text, text, replayed)
    return ErrorReport(code, int(match.group(1)), match.group(2), text, replayed)


def with_refused(report: ErrorReport, refused: Record) -> ErrorReport:
    """The error report with the refused record that followed it."""
    ref = cast(Any, refused).order_ref
    assert isinstance(refused, (InputOrder, InputOrderAction, OrderAction))
    return ErrorReport(report.code, report.error_id, report.message, report.text, report.replayed,
                       ref.strip() or None, refused)
