"""The pieces the record classes of ``_types.py`` are made of: a record keeps its bytes, and each
field is a descriptor that decodes its part when it is read."""

import enum
import struct
from typing import Any, Generic, Iterator, TypeVar, overload

__all__ = ["Record", "Text", "Int", "Float", "Code", "Char", "Legs"]

E = TypeVar("E", bound=enum.Enum)
R = TypeVar("R", bound="Record")


class Record:
    """Base of the record classes. ``FIELDS`` names the fields in record order; ``SIZE`` is the
    byte record's size; ``STRUCTURE`` the CTP structure's name. Records are immutable and compare
    by type and bytes."""

    __slots__ = ("_raw",)
    _raw: bytes
    FIELDS: tuple[str, ...] = ()
    SIZE = 0
    STRUCTURE = ""

    def __init__(self, raw: bytes) -> None:
        if len(raw) != self.SIZE:
            raise ValueError(f"{type(self).__name__} records are {self.SIZE} bytes, not {len(raw)}")
        object.__setattr__(self, "_raw", bytes(raw))

    @classmethod
    def _from_bytes(cls: type[R], raw: bytes) -> R:
        """A record of bytes the library delivered (of the right size): no check, no copy."""
        record = cls.__new__(cls)
        object.__setattr__(record, "_raw", raw)
        return record

    @property
    def raw(self) -> bytes:
        """The byte record as the library delivered it."""
        return self._raw

    def as_dict(self) -> dict[str, Any]:
        """The fields by name, decoded."""
        return {name: getattr(self, name) for name in self.FIELDS}

    def __iter__(self) -> Iterator[tuple[str, Any]]:
        return iter(self.as_dict().items())

    def __eq__(self, other: object) -> bool:
        return type(self) is type(other) and self._raw == other._raw  # type: ignore[attr-defined]

    def __hash__(self) -> int:
        return hash((type(self), self.raw))

    def __setattr__(self, name: str, value: object) -> None:
        raise AttributeError(f"records are read-only ({name})")

    def __repr__(self) -> str:
        shown = []
        for name in self.FIELDS:
            value = getattr(self, name)
            if value not in (None, "", 0, 0.0, ()) and not name.startswith("reserve"):
                shown.append(f"{name}={value!r}")
        return f"{type(self).__name__}({', '.join(shown)})"

    def __reduce__(self) -> tuple[Any, ...]:
        return (type(self), (self.raw,))


class _Field:
    __slots__ = ("name", "offset", "width")

    def __init__(self, offset: int, width: int) -> None:
        self.name = ""
        self.offset, self.width = offset, width

    def __set_name__(self, owner: type, name: str) -> None:
        self.name = name

    def __set__(self, obj: Record, value: object) -> None:
        raise AttributeError(f"records are read-only ({self.name})")


class Text(_Field):
    """A GBK text field, up to its NUL."""
    __slots__ = ()

    @overload
    def __get__(self, obj: None, owner: type) -> "Text": ...
    @overload
    def __get__(self, obj: Record, owner: "type | None" = None) -> str: ...

    def __get__(self, obj: "Record | None", owner: "type | None" = None) -> "str | Text":
        if obj is None:
            return self
        raw, start = obj._raw, self.offset
        end = raw.find(b"\0", start, start + self.width)
        text: str = raw[start:end if end >= 0 else start + self.width].decode("gbk", "replace")
        return text


_FORMATS = {"int32": struct.Struct("<i"), "int16": struct.Struct("<h"), "int64": struct.Struct("<q"),
            "uint8": struct.Struct("<B"), "double": struct.Struct("<d")}


class Int(_Field):
    """A whole number field (int32, int16, int64 or an unsigned byte)."""
    __slots__ = ("unpack",)

    def __init__(self, offset: int, width: int, kind: str) -> None:
        super().__init__(offset, width)
        self.unpack = _FORMATS[kind].unpack_from

    @overload
    def __get__(self, obj: None, owner: type) -> "Int": ...
    @overload
    def __get__(self, obj: Record, owner: "type | None" = None) -> int: ...

    def __get__(self, obj: "Record | None", owner: "type | None" = None) -> "int | Int":
        if obj is None:
            return self
        value: int = self.unpack(obj._raw, self.offset)[0]
        return value


class Float(_Field):
    """A double field."""
    __slots__ = ("unpack",)

    def __init__(self, offset: int, width: int) -> None:
        super().__init__(offset, width)
        self.unpack = _FORMATS["double"].unpack_from

    @overload
    def __get__(self, obj: None, owner: type) -> "Float": ...
    @overload
    def __get__(self, obj: Record, owner: "type | None" = None) -> float: ...

    def __get__(self, obj: "Record | None", owner: "type | None" = None) -> "float | Float":
        if obj is None:
            return self
        value: float = self.unpack(obj._raw, self.offset)[0]
        return value


def _char_table(enum_class: "type[enum.Enum]") -> "tuple[Any, ...]":
    table: list[Any] = [None] + [chr(byte) for byte in range(1, 256)]
    for member in enum_class:
        table[ord(member.value)] = member
    return tuple(table)


class Code(_Field):
    """A character field without an enum of its own: a one-character ``str``, ``None`` when
    unset."""
    __slots__ = ()

    @overload
    def __get__(self, obj: None, owner: type) -> "Code": ...
    @overload
    def __get__(self, obj: Record, owner: "type | None" = None) -> "str | None": ...

    def __get__(self, obj: "Record | None", owner: "type | None" = None) -> "str | None | Code":
        if obj is None:
            return self
        byte = obj._raw[self.offset]
        return chr(byte) if byte else None


class Char(_Field, Generic[E]):
    """A CTP character code: its enum member, a one-character ``str`` for a code outside the
    enum, ``None`` when unset."""
    __slots__ = ("table",)

    def __init__(self, offset: int, width: int, enum_class: "type[E]") -> None:
        super().__init__(offset, width)
        self.table = _char_table(enum_class)

    @overload
    def __get__(self, obj: None, owner: type) -> "Char[E]": ...
    @overload
    def __get__(self, obj: Record, owner: "type | None" = None) -> "E | str | None": ...

    def __get__(self, obj: "Record | None", owner: "type | None" = None) -> "E | str | None | Char[E]":
        if obj is None:
            return self
        value: "E | str | None" = self.table[obj._raw[self.offset]]
        return value


class Legs(_Field, Generic[E]):
    """A text of one character code per leg of an order, as a tuple."""
    __slots__ = ("table",)

    def __init__(self, offset: int, width: int, enum_class: "type[E]") -> None:
        super().__init__(offset, width)
        self.table = _char_table(enum_class)

    @overload
    def __get__(self, obj: None, owner: type) -> "Legs[E]": ...
    @overload
    def __get__(self, obj: Record, owner: "type | None" = None) -> "tuple[E | str, ...]": ...

    def __get__(self, obj: "Record | None", owner: "type | None" = None) -> "tuple[E | str, ...] | Legs[E]":
        if obj is None:
            return self
        raw, start = obj._raw, self.offset
        end = raw.find(b"\0", start, start + self.width)
        table = self.table
        return tuple(table[b] for b in raw[start:end if end >= 0 else start + self.width])
