"""Exceptions of the package. A timeout is the built-in ``TimeoutError``."""

__all__ = ["Error", "LibraryNotFound", "Refused", "RequestError", "SessionClosed"]


class Error(Exception):
    """Base of the package's own exceptions."""


class LibraryNotFound(Error, FileNotFoundError):
    """liborvex_ctp.so was found nowhere the package looks."""


class Refused(Error):
    """The front refused a request: CTP's error ID and the front's message."""

    def __init__(self, error_id, message, code=None):
        super().__init__(error_id, message)
        self.error_id = error_id
        self.message = message
        self.code = code  # the notification code the refusal came on

    def __str__(self):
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

    def __init__(self, operation, result, detail=None):
        self.operation = operation
        self.result = result
        self.detail = detail or _RESULTS.get(result, "the CTP API refused it")
        super().__init__(operation, result)

    def __str__(self):
        return f"{self.operation} returned {self.result}: {self.detail}"


class SessionClosed(Error):
    """The session was closed while waiting, or is used after close()."""
