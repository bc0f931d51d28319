"""Typed events: every notification of the library becomes one of these frozen dataclasses.

====================  =====================================================================
``Status``            a status note (97100): ``tag`` says what it is about, ``message`` is for display
``Disconnected``      the status note of a lost connection (a ``Status``); the SDK reconnects
``FrontReady``        the front accepted the client's authentication: log in now (97101)
``Reconnected``       the first ``FrontReady`` after a ``Disconnected``
``Authenticated``     the authentication answer (97102)
``ErrorPush``         an error CTP sent on its own (97107): ``error_id``, ``message``
``ErrorReport``       the front refused a request; ``code`` is the answer's code
``EmptyAnswer``       a query answered with nothing, announced by the library's text
``RecordEvent``       a record: ``record`` (see :mod:`orvex.records`) and ``is_last``; ``OrderEvent``,
                      ``TradeEvent``, ``LoggedIn``, ``LoggedOut``, ``QuoteEvent``,
                      ``SettlementConfirmed``, ``InstrumentStatusEvent`` name the common ones
``Unknown``           a code this package does not know (a newer library)
====================  =====================================================================
"""

import re
from dataclasses import dataclass

from . import _generated
from .enums import LABELS, Notify
from .records import BY_STRUCTURE, Record

__all__ = ["Event", "Status", "Disconnected", "FrontReady", "Reconnected", "Authenticated", "ErrorPush",
           "ErrorReport", "EmptyAnswer", "RecordEvent", "OrderEvent", "TradeEvent", "LoggedIn", "LoggedOut",
           "QuoteEvent", "SettlementConfirmed", "InstrumentStatusEvent", "CaughtUp", "Unknown", "Decoder"]


@dataclass(frozen=True, slots=True)
class Event:
    code: Notify


@dataclass(frozen=True, slots=True)
class Status(Event):
    tag: str
    message: str


@dataclass(frozen=True, slots=True)
class Disconnected(Status):
    pass


@dataclass(frozen=True, slots=True)
class FrontReady(Event):
    message: str


@dataclass(frozen=True, slots=True)
class Reconnected(FrontReady):
    pass


@dataclass(frozen=True, slots=True)
class Authenticated(Event):
    message: str


@dataclass(frozen=True, slots=True)
class ErrorPush(Event):
    error_id: int
    message: str


@dataclass(frozen=True, slots=True)
class ErrorReport(Event):
    error_id: "int | None"  # None when the text does not carry one
    message: str  # the front's message
    text: str  # the library's whole text: label, error ID and message


@dataclass(frozen=True, slots=True)
class EmptyAnswer(Event):
    message: str


@dataclass(frozen=True, slots=True)
class RecordEvent(Event):
    record: Record
    is_last: bool


@dataclass(frozen=True, slots=True)
class OrderEvent(RecordEvent):
    @property
    def order(self):
        return self.record


@dataclass(frozen=True, slots=True)
class TradeEvent(RecordEvent):
    @property
    def trade(self):
        return self.record


@dataclass(frozen=True, slots=True)
class LoggedIn(RecordEvent):
    pass


@dataclass(frozen=True, slots=True)
class LoggedOut(RecordEvent):
    pass


@dataclass(frozen=True, slots=True)
class QuoteEvent(RecordEvent):
    @property
    def quote(self):
        return self.record


@dataclass(frozen=True, slots=True)
class SettlementConfirmed(RecordEvent):
    pass


@dataclass(frozen=True, slots=True)
class InstrumentStatusEvent(RecordEvent):
    pass


@dataclass(frozen=True, slots=True)
class CaughtUp(Event):
    exact: bool
    message: str


@dataclass(frozen=True, slots=True)
class Unknown:
    code: int
    is_last: bool
    info: int
    data: bytes


_RECORD_EVENTS = {Notify.RTN_ORDER: OrderEvent, Notify.RTN_TRADE: TradeEvent, Notify.LOGIN: LoggedIn,
                  Notify.LOGOUT: LoggedOut, Notify.QRY_DEPTH_MARKET_DATA: QuoteEvent,
                  Notify.SETTLEMENT_CONFIRM: SettlementConfirmed, Notify.INSTRUMENT_STATUS: InstrumentStatusEvent}

_TEXTS = _generated.TEXTS
# The status note the library raises for a lost connection is known by its tag.
DISCONNECTED_TAG = _TEXTS["disconnected_tag"]
# An error report reads: the label, a lead, the error ID, another lead, the front's message.
_ERROR_TEXT = re.compile(re.escape(_TEXTS["error_id_lead"]) + r"(-?\d+)" + re.escape(_TEXTS["error_message_lead"])
                         + r"(.*)\Z", re.S)


class Decoder:
    """Turns the callback's copies into events. Keeps one fact across calls: whether the
    connection was lost, so that the next FrontReady is a Reconnected."""

    def __init__(self):
        self.disconnected = False
        self._records = {}  # code -> (event class, record class, code member)
        self._empty = {}
        for code, _name, _label, structure, empty_answer, _quiet, _owned in _generated.NOTIFICATIONS:
            member = Notify(code)
            if structure is not None:
                self._records[code] = (_RECORD_EVENTS.get(member, RecordEvent), BY_STRUCTURE[structure], member)
            if empty_answer is not None:
                self._empty[code] = empty_answer

    def __call__(self, code, is_last, info, payload, tag):
        """One notification as the callback copied it: the code, isLast, the info value, the
        data's bytes and, for a status note, the tag's bytes."""
        entry = self._records.get(code)
        if entry is not None and info != 0:
            event_class, record_class, member = entry
            record = record_class.__new__(record_class)
            _set_raw(record, payload)
            return event_class(member, record, bool(is_last))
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
        return error_report(member, text)


def error_report(code, text):
    """The error report the library writes on a refused answer, taken apart."""
    label = LABELS.get(code, _TEXTS["unknown_label"])
    body = text[len(label):] if text.startswith(label) else text
    match = _ERROR_TEXT.match(body)
    if match is None:
        return ErrorReport(code, None, text, text)
    return ErrorReport(code, int(match.group(1)), match.group(2), text)


_set_raw = Record._raw.__set__
