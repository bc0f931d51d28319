"""Subscribers: each reader of a session's events has a bounded queue of its own.

``session.subscribe(kinds=(orvex.TradeEvent, orvex.ErrorReport))`` returns a
:class:`Subscription` that receives every event of those kinds from then on, whoever else reads.
When its queue is full, further events are not queued: with ``overflow="raise"`` (the default)
its reader gets the events that were queued and then :class:`orvex.Overflow` with the number
lost; with ``overflow="drop_oldest"`` the oldest events make room (the session's own stream,
which ``session.events()`` and ``async for event in session`` read, works so: a session nobody
reads keeps only its latest events).
"""

import asyncio
import collections
import logging
import threading
from typing import AsyncIterator, Callable, Iterable, Iterator, Literal, TypeVar, Union, overload

from ._waiting import SignalEvent, deadline, left, wait_event, wake
from .errors import Overflow, SessionClosed
from .events import Event

__all__ = ["Subscription", "Kinds"]

E = TypeVar("E", bound=Event)
Kinds = Union[type[Event], tuple[type[Event], ...], None]
_log = logging.getLogger("orvex")


class Subscription:
    """A reader's queue of the session's events: ``get()``, ``for event in sub``, ``async for
    event in sub``, ``wait_for(match)``. ``close()`` (or leaving its ``with`` block) ends it; it
    ends by itself when the session closes."""

    def __init__(self, kinds: Kinds = None, maxsize: int = 10000,
                 overflow: Literal["raise", "drop_oldest"] = "raise",
                 on_close: "Callable[[Subscription], None] | None" = None) -> None:
        if maxsize < 1:
            raise ValueError(f"maxsize must be at least 1, not {maxsize}")
        if overflow not in ("raise", "drop_oldest"):
            raise ValueError(f"overflow must be 'raise' or 'drop_oldest', not {overflow!r}")
        self.kinds: "tuple[type[Event], ...] | None" = (kinds,) if isinstance(kinds, type) else kinds
        self.maxsize = maxsize
        self.overflow = overflow
        self.dropped = 0  # events that did not fit
        self.closed = False
        self._items: "collections.deque[Event]" = collections.deque()
        self._lock = threading.Lock()
        self._ready = SignalEvent()
        self._waiters: "list[tuple[asyncio.AbstractEventLoop, asyncio.Future[None]]]" = []
        self._on_close = on_close
        self._reported = 0  # dropped events already raised to the reader

    # ---- the session's side -------------------------------------------------------------------

    def wants(self, event: Event) -> bool:
        """Whether the event is of this subscription's kinds."""
        return self.kinds is None or isinstance(event, self.kinds)

    def push(self, events: Iterable[Event]) -> None:
        """Queues what fits (called by the session's thread)."""
        with self._lock:
            if self.closed:
                return
            items = self._items
            for event in events:
                if len(items) >= self.maxsize:
                    if self.overflow == "drop_oldest":
                        items.popleft()
                    else:
                        if self.dropped == self._reported:
                            _log.warning("a subscriber's queue of %d is full: events are lost until it is read",
                                         self.maxsize)
                        self.dropped += 1
                        continue
                items.append(event)
            # A reader that has not emptied the queue yet is not waiting: nothing to wake.
            if not self._ready.is_set():
                self._ready.set()
            waiters = self._waiters
            if not waiters:
                return
            self._waiters = []
        for loop, future in waiters:
            wake(loop, future)

    def close(self) -> None:
        """Ends the subscription: its readers get what is queued, then the end."""
        with self._lock:
            if self.closed:
                return
            self.closed = True
            waiters, self._waiters = self._waiters, []
            self._ready.set()
        for loop, future in waiters:
            wake(loop, future)
        if self._on_close is not None:
            self._on_close(self)

    # ---- the reader's side --------------------------------------------------------------------

    def _take(self) -> "Event | None":
        """The next event, or None (caller holds the lock). Raises Overflow once the events
        queued before a loss were read."""
        if self._items:
            return self._items.popleft()
        if self.dropped > self._reported:
            lost, self._reported = self.dropped - self._reported, self.dropped
            raise Overflow(lost, self.maxsize)
        self._ready.clear()
        return None

    def get(self, timeout: "float | None" = None) -> "Event | None":
        """The next event; None at the end (closed) or when `timeout` seconds passed first."""
        at = deadline(timeout)
        while True:
            with self._lock:
                event = self._take()
                if event is not None:
                    return event
                if self.closed:
                    return None
            if not wait_event(self._ready, left(at)):
                with self._lock:
                    event = self._take()
                return event

    async def get_async(self, timeout: "float | None" = None) -> "Event | None":
        """``await sub.get_async()``: the next event, as get() does, without blocking the loop."""
        loop = asyncio.get_running_loop()
        at = deadline(timeout)
        while True:
            with self._lock:
                event = self._take()
                if event is not None:
                    return event
                if self.closed:
                    return None
                future: "asyncio.Future[None]" = loop.create_future()
                self._waiters.append((loop, future))
            try:
                await asyncio.wait_for(future, left(at))
            except asyncio.TimeoutError:
                with self._lock:
                    if (loop, future) in self._waiters:
                        self._waiters.remove((loop, future))
                    return self._take()
            except BaseException:
                with self._lock:
                    if (loop, future) in self._waiters:
                        self._waiters.remove((loop, future))
                raise

    def events(self, timeout: "float | None" = None) -> Iterator[Event]:
        """The events as they come; ends when the subscription ends, or when `timeout` seconds
        pass without one."""
        while True:
            event = self.get(timeout)
            if event is None:
                return
            yield event

    def __iter__(self) -> Iterator[Event]:
        return self.events()

    def __aiter__(self) -> AsyncIterator[Event]:
        return self._aevents()

    async def _aevents(self) -> AsyncIterator[Event]:
        while True:
            event = await self.get_async()
            if event is None:
                return
            yield event

    @overload
    def wait_for(self, match: type[E], timeout: "float | None" = 10.0) -> E: ...
    @overload
    def wait_for(self, match: Callable[[Event], bool], timeout: "float | None" = 10.0) -> Event: ...

    def wait_for(self, match: "type[E] | Callable[[Event], bool]", timeout: "float | None" = 10.0) -> Event:
        """The next event for which ``match(event)`` is true (a class matches its instances),
        taken from this subscription's queue with the ones before it. TimeoutError when none
        comes in time; SessionClosed when the session closes first."""
        test = _matcher(match)
        at = deadline(timeout)
        while True:
            event = self.get(left(at))
            if event is None:
                if self.closed:
                    raise SessionClosed("the session was closed while waiting for an event")
                raise TimeoutError(f"no awaited event within {timeout} s")
            if test(event):
                return event

    @overload
    async def wait_for_async(self, match: type[E], timeout: "float | None" = 10.0) -> E: ...
    @overload
    async def wait_for_async(self, match: Callable[[Event], bool], timeout: "float | None" = 10.0) -> Event: ...

    async def wait_for_async(self, match: "type[E] | Callable[[Event], bool]",
                             timeout: "float | None" = 10.0) -> Event:
        """``await sub.wait_for_async(match)``: the same as wait_for(), without blocking the loop."""
        test = _matcher(match)
        at = deadline(timeout)
        while True:
            event = await self.get_async(left(at))
            if event is None:
                if self.closed:
                    raise SessionClosed("the session was closed while waiting for an event")
                raise TimeoutError(f"no awaited event within {timeout} s")
            if test(event):
                return event

    @property
    def pending(self) -> int:
        """Events queued and not read yet."""
        with self._lock:
            return len(self._items)

    def __enter__(self) -> "Subscription":
        return self

    def __exit__(self, *exc: object) -> None:
        self.close()


def _matcher(match: "type[Event] | tuple[type[Event], ...] | Callable[[Event], bool]") -> Callable[[Event], bool]:
    if isinstance(match, type) or (isinstance(match, tuple) and all(isinstance(m, type) for m in match)):
        kinds = match
        return lambda event: isinstance(event, kinds)
    assert callable(match)
    return match
