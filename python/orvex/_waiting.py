"""Waiting that can always be given up: from a thread (Ctrl-C, a deadline) and from asyncio (task
cancellation), including the waits that ``session.aio`` runs on threads of its own."""

import _thread
import asyncio
import atexit
import contextvars
import threading
import time
from typing import Any, Callable, Optional, TypeVar

T = TypeVar("T")

__all__ = ["Signal", "SignalEvent", "wait_event", "sleep", "deadline", "left", "run_in_thread", "Cancelled", "wake"]


def deadline(timeout: "float | None") -> "float | None":
    return None if timeout is None else time.monotonic() + timeout


def left(at: "float | None") -> "float | None":
    return None if at is None else max(0.0, at - time.monotonic())


class Cancelled(BaseException):
    """The asyncio task that waited on this thread was cancelled: the thread stops waiting."""


class _Scope:
    """What a thread running one awaited call waits on, so that a cancellation can wake it."""

    def __init__(self) -> None:
        self.cancelled = False
        self._lock = threading.Lock()
        self._waiting: "set[SignalEvent]" = set()

    def cancel(self) -> None:
        with self._lock:
            self.cancelled = True
            waiting = list(self._waiting)
        for event in waiting:
            event.set()

    def enter(self, event: "SignalEvent") -> None:
        with self._lock:
            if self.cancelled:
                raise Cancelled()
            self._waiting.add(event)

    def leave(self, event: "SignalEvent") -> None:
        with self._lock:
            self._waiting.discard(event)
        if self.cancelled:
            raise Cancelled()


_scope: "contextvars.ContextVar[Optional[_Scope]]" = contextvars.ContextVar("orvex_scope", default=None)


class SignalEvent:
    """A flag threads wait for, as threading.Event, that also sets the events listening to it.
    Made of bare locks: setting it, which the SDK's thread does for each batch of events a reader
    waits for, costs one lock round trip and a release per waiting thread."""

    __slots__ = ("_flag", "_lock", "_waiters", "_listeners")

    def __init__(self) -> None:
        self._flag = False
        self._lock = threading.Lock()
        self._waiters: "list[Any]" = []  # a held lock per waiting thread, released to wake it
        self._listeners: "set[SignalEvent]" = set()

    def is_set(self) -> bool:
        return self._flag

    def set(self) -> None:
        with self._lock:
            self._flag = True
            waiters, self._waiters = self._waiters, []
            listeners = list(self._listeners) if self._listeners else ()
        for waiter in waiters:
            waiter.release()
        for other in listeners:
            other.set()

    def clear(self) -> None:
        with self._lock:
            self._flag = False

    def wait(self, timeout: "float | None" = None) -> bool:
        """True once set; False when `timeout` seconds passed first."""
        with self._lock:
            if self._flag:
                return True
            waiter = _thread.allocate_lock()
            waiter.acquire()
            self._waiters.append(waiter)
        woken = False
        try:
            woken = waiter.acquire(True, -1 if timeout is None else max(0.0, timeout))
        finally:
            if not woken:
                with self._lock:
                    if waiter in self._waiters:
                        self._waiters.remove(waiter)
        return woken or self._flag

    def add_listener(self, other: "SignalEvent") -> None:
        with self._lock:
            self._listeners.add(other)
            now = self._flag
        if now:
            other.set()

    def remove_listener(self, other: "SignalEvent") -> None:
        with self._lock:
            self._listeners.discard(other)


def wait_event(event: "SignalEvent", timeout: "float | None") -> bool:
    """``event.wait(timeout)``, given up (Cancelled) when the awaited call it runs for is
    cancelled. A thread's plain wait is interrupted by Ctrl-C as usual."""
    scope = _scope.get()
    if scope is None:
        return event.wait(timeout)
    woken = SignalEvent()  # set by the event or by the canceller
    scope.enter(woken)
    event.add_listener(woken)
    try:
        woken.wait(timeout)
        return event.is_set()
    finally:
        event.remove_listener(woken)
        scope.leave(woken)


def sleep(seconds: float) -> None:
    """time.sleep that a cancellation ends early."""
    wait_event(SignalEvent(), seconds)


class Signal:
    """Something that happens once, waited for by threads and by asyncio tasks alike."""

    def __init__(self) -> None:
        self.event = SignalEvent()
        self._lock = threading.Lock()
        self._futures: "list[tuple[asyncio.AbstractEventLoop, asyncio.Future[None]]]" = []

    def set(self) -> None:
        self.event.set()
        with self._lock:
            futures, self._futures = self._futures, []
        for loop, future in futures:
            wake(loop, future)

    def is_set(self) -> bool:
        return self.event.is_set()

    def wait(self, timeout: "float | None") -> bool:
        return wait_event(self.event, timeout)

    async def wait_async(self, timeout: "float | None") -> bool:
        """True once set; False when `timeout` seconds passed first."""
        if self.event.is_set():
            return True
        loop = asyncio.get_running_loop()
        future: "asyncio.Future[None]" = loop.create_future()
        with self._lock:
            if self.event.is_set():
                return True
            self._futures.append((loop, future))
        try:
            await asyncio.wait_for(asyncio.shield(future), timeout)
        except asyncio.TimeoutError:
            return self.event.is_set()
        finally:
            with self._lock:
                if (loop, future) in self._futures:
                    self._futures.remove((loop, future))
        return True


def wake(loop: asyncio.AbstractEventLoop, future: "asyncio.Future[None]") -> None:
    """Resolves `future` on its loop, from any thread; a closed loop has nobody waiting."""
    def done() -> None:
        if not future.done():
            future.set_result(None)
    try:
        loop.call_soon_threadsafe(done)
    except RuntimeError:
        pass


class _Pool:
    """Daemon threads for awaited calls: one per call in progress, kept for the next when idle,
    so that no call waits behind another and none holds up the interpreter's exit."""

    def __init__(self) -> None:
        self._lock = threading.Lock()
        self._idle: "list[_Worker]" = []
        self._all: "list[_Worker]" = []
        self._stopping = False

    def shutdown(self) -> None:
        """At exit: the idle threads end (a daemon thread left waiting keeps what it holds)."""
        with self._lock:
            self._stopping = True
            idle, self._idle = self._idle, []
            workers = list(self._all)
        for worker in idle:
            worker.give(None)
        for worker in workers:
            worker.thread.join(1.0)

    def submit(self, job: Callable[[], None]) -> None:
        with self._lock:
            worker = self._idle.pop() if self._idle else None
        if worker is None:
            worker = _Worker(self)
            with self._lock:
                self._all.append(worker)
        worker.give(job)

    def idle(self, worker: "_Worker") -> bool:
        with self._lock:
            if len(self._idle) >= 8 or self._stopping:
                self._all.remove(worker)
                return False
            self._idle.append(worker)
            return True


class _Worker:
    def __init__(self, pool: _Pool) -> None:
        self._pool = pool
        self._job: "Callable[[], None] | None" = None
        self._given = False
        self._ready = threading.Condition(threading.Lock())
        self.thread = threading.Thread(target=self._run, name="orvex-aio", daemon=True)
        self.thread.start()

    def give(self, job: "Callable[[], None] | None") -> None:
        """The next job; None ends the thread."""
        with self._ready:
            self._job, self._given = job, True
            self._ready.notify()

    def _run(self) -> None:
        while True:
            with self._ready:
                while not self._given:
                    self._ready.wait()
                job, self._job, self._given = self._job, None, False
            if job is None:
                return
            job()
            del job
            if not self._pool.idle(self):
                return


_POOL = _Pool()
atexit.register(_POOL.shutdown)


async def run_in_thread(call: Callable[[], T]) -> T:
    """Runs `call` on a thread of its own and awaits its result; cancelling the awaiting task
    wakes every wait of the call (it raises Cancelled there and ends)."""
    loop = asyncio.get_running_loop()
    future: "asyncio.Future[T]" = loop.create_future()
    scope = _Scope()
    context = contextvars.copy_context()

    def settle(ok: bool, value: Any) -> None:
        if future.done():
            return
        if ok:
            future.set_result(value)
        else:
            future.set_exception(value)

    def job() -> None:
        def scoped() -> T:
            _scope.set(scope)
            return call()
        try:
            result = context.run(scoped)
            outcome: "tuple[bool, Any]" = (True, result)
        except Cancelled:
            return
        except BaseException as error:  # handed to the awaiting task
            outcome = (False, error)
        try:
            loop.call_soon_threadsafe(settle, *outcome)
        except RuntimeError:  # the loop is closed
            pass

    _POOL.submit(job)
    try:
        return await future
    except asyncio.CancelledError:
        scope.cancel()
        raise

