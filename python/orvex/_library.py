"""liborvex_ctp.so through ctypes: finding it, its operation table made from the header's slot
list, and the blocks it hands over for good."""

import collections
import ctypes
import os
import pathlib
import sys
import threading
from typing import Any

from . import _generated
from .errors import LibraryNotFound

LIBRARY_NAME = "orvex_ctp.dll" if os.name == "nt" else "liborvex_ctp.so"
# On the system's search path: the SONAME, which the library's package installs, before the
# development link.
SYSTEM_NAMES = (LIBRARY_NAME,) if os.name == "nt" else ("liborvex_ctp.so.2", LIBRARY_NAME)

# void (*)(int32_t code, int32_t isLast, intptr_t info, void* data)
CALLBACK = ctypes.CFUNCTYPE(None, ctypes.c_int32, ctypes.c_int32, ctypes.c_ssize_t, ctypes.c_void_p)

_CTYPES: "dict[str, Any]" = {
    "void": None,
    "int32": ctypes.c_int32,
    "uint8": ctypes.c_uint8,
    "bool": ctypes.c_bool,
    "double": ctypes.c_double,
    "text": ctypes.c_char_p,
    "pointer": ctypes.c_void_p,
    "pointer_out": ctypes.POINTER(ctypes.c_void_p),
    # kept as an address: the text is a block to release
    "text_out": ctypes.POINTER(ctypes.c_void_p),
    "callback": CALLBACK,
}

Slot = collections.namedtuple("Slot", "slot name method result params runs")
SLOTS = {row[1]: Slot(*row) for row in _generated.SLOTS}


def candidates(explicit: "str | os.PathLike[str] | None" = None) -> "list[pathlib.Path]":
    """Where the library is looked for, in order: the argument, $ORVEX_LIBRARY, the bin folder of
    a build beside the source tree this package sits in (or of the current folder), and last the
    system's library path."""
    if explicit is not None:
        return [pathlib.Path(explicit)]
    found = []
    if os.environ.get("ORVEX_LIBRARY"):
        found.append(pathlib.Path(os.environ["ORVEX_LIBRARY"]))
    source_tree = pathlib.Path(__file__).resolve().parent.parent.parent
    for root in (source_tree, pathlib.Path.cwd()):
        path = root / "build" / "bin" / LIBRARY_NAME
        if path not in found:
            found.append(path)
    return found


def load(explicit: "str | os.PathLike[str] | None" = None) -> "Library":
    """The library found where candidates() looks, loaded."""
    tried = []
    for path in candidates(explicit):
        if path.is_file():
            return Library(str(path))
        tried.append(str(path))
    if explicit is None:
        for name in SYSTEM_NAMES:
            try:
                return Library(name)
            except OSError:
                tried.append(f"{name} on the library search path")
    raise LibraryNotFound(f"{LIBRARY_NAME} not found; looked at: {', '.join(tried)}. Build it (cmake --build "
                          f"build --target orvex_ctp), or name it with library= or $ORVEX_LIBRARY")


class Library:
    """The loaded library and one service object: slot calls by the header's names."""

    def __init__(self, path: str) -> None:
        self.path = path
        self.dll = ctypes.CDLL(path)
        self.dll.CreateTuObject.restype = ctypes.c_void_p
        self.dll.CreateTuObject.argtypes = []
        self.dll.DeleteTuObject.restype = None
        self.dll.DeleteTuObject.argtypes = [ctypes.c_void_p]
        self.object: "int | None" = None
        self._functions: "dict[str, Any]" = {}

    def create(self) -> None:
        """Creates the service object and reads its operation table."""
        self.object = self.dll.CreateTuObject()
        if not self.object:
            raise OSError(f"CreateTuObject of {self.path} returned null")
        table = ctypes.cast(self.object, ctypes.POINTER(ctypes.POINTER(ctypes.c_void_p))).contents
        for slot in SLOTS.values():
            prototype = ctypes.CFUNCTYPE(_CTYPES[slot.result], ctypes.c_void_p,
                                         *(_CTYPES[kind] for _name, kind in slot.params))
            self._functions[slot.name] = prototype(table[slot.slot])

    def call(self, name: str, *args: Any) -> Any:
        """Slot `name` (ORVEX_SLOTS' NAME) with the object as first argument."""
        return self._functions[name](self.object, *args)

    def delete(self) -> None:
        """Deletes the service object (the library's session ends with it)."""
        if self.object:
            self.dll.DeleteTuObject(self.object)
            self.object = None
            self._functions.clear()


class Blocks:
    """Blocks the library handed over for good, each released exactly once with slot 56."""

    def __init__(self, library: Library) -> None:
        self._library = library
        self._lock = threading.Lock()
        self._held: "set[int]" = set()
        self.handed = 0
        self.released = 0

    def take(self, address: int) -> None:
        """Notes a block handed over."""
        with self._lock:
            if address in self._held:
                raise RuntimeError(f"block {address:#x} handed over twice")
            self._held.add(address)
            self.handed += 1

    def release(self, address: int) -> None:
        """Releases a block held (slot 56)."""
        with self._lock:
            if address not in self._held:
                raise RuntimeError(f"block {address:#x} is not held: it would be released twice")
            self._held.remove(address)
            self.released += 1
        self._library.call("RELEASE_BLOCK", address)

    def copy(self, address: int, size: int) -> bytes:
        """The block's bytes; the block is released whatever happens."""
        self.take(address)
        try:
            return ctypes.string_at(address, size)
        finally:
            self.release(address)

    @property
    def outstanding(self) -> int:
        """Blocks handed over and not released yet."""
        with self._lock:
            return len(self._held)


class ThreadStates:
    """The interpreter's state of each thread the SDK calls the package on, kept from its first
    callback to the end of the session. ctypes makes a thread state for every callback on a
    thread Python did not start and frees it on return; that alone costs more than the rest of
    the handling of a notification. Kept, the thread enters the interpreter as a thread of its
    own does. Dropped once the library has stopped those threads."""

    def __init__(self) -> None:
        self._kept: "dict[int, int]" = {}  # thread ident: its thread state's address
        self._lock = threading.Lock()
        api = ctypes.pythonapi
        self._ensure = api.PyGILState_Ensure
        self._ensure.restype = ctypes.c_int
        self._ensure.argtypes = []
        self._current = api.PyThreadState_Get
        self._current.restype = ctypes.c_void_p
        self._current.argtypes = []
        self._clear = api.PyThreadState_Clear
        self._clear.restype = None
        self._clear.argtypes = [ctypes.c_void_p]
        self._delete = api.PyThreadState_Delete
        self._delete.restype = None
        self._delete.argtypes = [ctypes.c_void_p]

    def keep(self) -> None:
        """Called inside a callback: keeps the calling thread's state past the callback's return,
        unless Python started the thread (it has a state of its own for good)."""
        ident = threading.get_ident()
        if ident in self._kept:
            return
        if any(t.ident == ident and not isinstance(t, threading._DummyThread) for t in threading.enumerate()):
            self._kept[ident] = 0
            return
        with self._lock:
            self._ensure()  # one more hold than ctypes releases
            self._kept[ident] = self._current() or 0

    def drop(self) -> None:
        """Frees the states kept, once no library thread calls the package any more."""
        with self._lock:
            kept, self._kept = self._kept, {}
        mine = self._current()
        for ident, state in kept.items():
            if state and state != mine and not sys.is_finalizing():
                self._clear(state)
                self._delete(state)
