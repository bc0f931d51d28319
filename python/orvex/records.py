"""Typed records: the library's byte records read field by field.

One class per CTP structure that reaches hosts (``Order``, ``Trade``, ``InvestorPosition``,
``DepthMarketData``, ...), made from the library's layouts. A record keeps its bytes and decodes a
field when it is read: texts from GBK to ``str``, numbers to ``int`` or ``float``, character codes
to the enums of :mod:`orvex.enums` (a character outside the enum stays a one-character ``str``,
an unset one is ``None``). Attribute names are the CTP names in snake case
(``OrderSysID`` -> ``order_sys_id``). Records are immutable and compare by type and bytes.
"""

import re
import struct

from . import _generated
from .enums import CHAR_ENUMS

__all__ = ["Record", "BY_STRUCTURE", "snake_case"]


def snake_case(name):
    """``OrderSysID`` -> ``order_sys_id``, ``IPAddress`` -> ``ip_address``."""
    name = re.sub(r"([a-z0-9])([A-Z])", r"\1_\2", name)
    return re.sub(r"([A-Z]+)([A-Z][a-z])", r"\1_\2", name).lower()


# Character fields whose enum is not named like the field; every other character field takes the
# enum of its own name, when there is one.
_ENUM_OF_FIELD = {"EnterReason": "InstStatusEnterReason", "Status": "ParkedOrderStatus"}
# Text fields that hold one character code per leg of an order.
_LEGS_OF_FIELD = {"CombOffsetFlag": "OffsetFlag", "CombHedgeFlag": "HedgeFlag"}

_NUMBERS = {kind: struct.Struct(fmt) for kind, fmt in
            (("int32", "<i"), ("int16", "<h"), ("double", "<d"), ("int64", "<q"), ("uint8", "<B"))}


class _Field:
    __slots__ = ("name", "offset", "width")

    def __init__(self, name, offset, width):
        self.name, self.offset, self.width = name, offset, width

    def __set__(self, obj, value):
        raise AttributeError(f"records are read-only ({self.name})")

    def __set_name__(self, owner, name):
        self.name = name


class _Text(_Field):
    __slots__ = ()

    def __get__(self, obj, owner=None):
        if obj is None:
            return self
        raw, start = obj._raw, self.offset
        end = raw.find(b"\0", start, start + self.width)
        return raw[start:end if end >= 0 else start + self.width].decode("gbk", "replace")


class _Number(_Field):
    __slots__ = ("unpack",)

    def __init__(self, name, offset, width, kind):
        super().__init__(name, offset, width)
        self.unpack = _NUMBERS[kind].unpack_from

    def __get__(self, obj, owner=None):
        if obj is None:
            return self
        return self.unpack(obj._raw, self.offset)[0]


def _char_table(enum_class):
    table = [None] + [chr(byte) for byte in range(1, 256)]
    for member in enum_class or ():
        table[ord(member.value)] = member
    return tuple(table)


class _Char(_Field):
    __slots__ = ("table",)

    def __init__(self, name, offset, width, enum_class):
        super().__init__(name, offset, width)
        self.table = _char_table(enum_class)

    def __get__(self, obj, owner=None):
        if obj is None:
            return self
        return self.table[obj._raw[self.offset]]


class _Legs(_Field):
    """A text of one character code per leg, as a tuple of enums."""
    __slots__ = ("table",)

    def __init__(self, name, offset, width, enum_class):
        super().__init__(name, offset, width)
        self.table = _char_table(enum_class)

    def __get__(self, obj, owner=None):
        if obj is None:
            return self
        raw, start = obj._raw, self.offset
        end = raw.find(b"\0", start, start + self.width)
        return tuple(self.table[b] for b in raw[start:end if end >= 0 else start + self.width])


class Record:
    """Base of the record classes. ``FIELDS`` names the fields in record order; ``SIZE`` is the
    byte record's size; ``STRUCTURE`` the CTP structure's name."""

    __slots__ = ("_raw",)
    FIELDS = ()
    SIZE = 0
    STRUCTURE = ""

    def __init__(self, raw):
        if len(raw) != self.SIZE:
            raise ValueError(f"{type(self).__name__} records are {self.SIZE} bytes, not {len(raw)}")
        object.__setattr__(self, "_raw", bytes(raw))

    @property
    def raw(self):
        """The byte record as the library delivered it."""
        return self._raw

    def as_dict(self):
        return {name: getattr(self, name) for name in self.FIELDS}

    def __eq__(self, other):
        return type(self) is type(other) and self._raw == other._raw

    def __hash__(self):
        return hash((type(self), self._raw))

    def __setattr__(self, name, value):
        raise AttributeError(f"records are read-only ({name})")

    def __repr__(self):
        shown = []
        for name in self.FIELDS:
            value = getattr(self, name)
            if value not in (None, "", 0, 0.0, ()) and not name.startswith("reserve"):
                shown.append(f"{name}={value!r}")
        return f"{type(self).__name__}({', '.join(shown)})"

    def __reduce__(self):
        return (type(self), (self._raw,))


def _field(ctp_name, offset, kind, width):
    name = snake_case(ctp_name)
    if kind == "text":
        legs = _LEGS_OF_FIELD.get(ctp_name)
        return name, (_Legs(name, offset, width, CHAR_ENUMS[legs]) if legs else _Text(name, offset, width))
    if kind == "char":
        return name, _Char(name, offset, width, CHAR_ENUMS.get(_ENUM_OF_FIELD.get(ctp_name, ctp_name)))
    return name, _Number(name, offset, width, kind)


def _record_class(structure, size, fields):
    class_name = structure.removeprefix("CThostFtdc").removesuffix("Field")
    namespace = {"__slots__": (), "SIZE": size, "STRUCTURE": structure, "__module__": __name__,
                 "__doc__": f"{structure} as a typed record ({size} bytes)."}
    names = []
    for ctp_name, offset, kind, width in fields:
        name, descriptor = _field(ctp_name, offset, kind, width)
        if name in namespace:
            raise RuntimeError(f"two fields of {structure} are both called {name}")
        namespace[name] = descriptor
        names.append(name)
    namespace["FIELDS"] = tuple(names)
    return type(class_name, (Record,), namespace)


BY_STRUCTURE = {structure: _record_class(structure, size, fields)
                for structure, (size, fields) in _generated.RECORDS.items()}
for _cls in BY_STRUCTURE.values():
    globals()[_cls.__name__] = _cls
    __all__.append(_cls.__name__)
