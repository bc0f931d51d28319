"""Exceptions of the package. A timeout is the built-in ``TimeoutError``."""

__all__ = ["Error", "LibraryNotFound", "Refused", "RequestError", "NotConnected", "RateLimited", "SessionClosed",
           "OrderLost", "Overflow"]


class Error(Exception):
    """Base of the package's own exceptions."""


class LibraryNotFound(Error, FileNotFoundError):
    """liborvex_ctp.so was found nowhere the package looks."""


class Refused(Error):
    """The front refused a request: CTP's error ID and the front's message. ``code`` is the
    notification the refusal came on; ``order_ref`` the reference of a refused order or cancel."""

    def __init__(self, error_id: "int | None", message: str, code: "int | None" = None,
                 order_ref: "str | None" = None) -> None:
        super().__init__(error_id, message)
        self.error_id = error_id
        self.message = message
        self.code = code
        self.order_ref = order_ref

    def __str__(self) -> str:
        return f"refused by the front: error {self.error_id}: {self.message}"


# What a negative result of an operation means (the library's and the SDK's own results).
_RESULTS = {
    -1: "refused before sending: not connected or not logged in, or an argument missing or too long "
        "for its field",
    -2: "the SDK is still waiting for the answer to an earlier query",
    -3: "over the number of requests a second the front allows",
}


class RequestError(Error):
    """The library or the SDK did not send a request: the operation and its result."""

    def __init__(self, operation: str, result: int, detail: "str | None" = None) -> None:
        self.operation = operation
        self.result = result
        self.detail = detail or _RESULTS.get(result, "the CTP API refused it")
        super().__init__(operation, result)

    def __str__(self) -> str:
        return f"{self.operation} returned {self.result}: {self.detail}"


class NotConnected(RequestError):
    """Not sent: the session is not connected to the front, or not logged in (after a lost
    connection, until the login that follows it)."""


class RateLimited(RequestError):
    """Not sent: over the requests a second the front allows, and the session was not to wait
    (or waited as long as it was allowed to)."""


class SessionClosed(Error):
    """The session was closed while waiting, or is used after close()."""


class OrderLost(Error):
    """An order the front never heard of: the connection was lost right after it was sent, and
    the front's whole replay after the next login named it nowhere."""


class Overflow(Error):
    """A subscriber's queue was full: the events that did not fit are gone (``dropped`` of them).
    Raised to its reader once it has read the events that were queued."""

    def __init__(self, dropped: int, maxsize: int) -> None:
        super().__init__(dropped, maxsize)
        self.dropped = dropped
        self.maxsize = maxsize

    def __str__(self) -> str:
        return (f"{self.dropped} events did not fit in the subscriber's queue of {self.maxsize}: read faster, "
                f"subscribe to fewer kinds or give a larger maxsize")
