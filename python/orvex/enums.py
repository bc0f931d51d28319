"""The notification codes and the CTP character codes, as enums made from the library's tables.

``Notify.RTN_ORDER`` is 97810 (the header's ``NOTIFY_RTN_ORDER``); ``Direction.BUY`` is ``"0"``
(the SDK's ``THOST_FTDC_D_Buy``). Character enums are ``str`` enums, so a member compares equal
to its character.
"""

import enum
import re

from . import _generated

__all__ = ["Notify", "LABELS", "member_name"]


def member_name(constant):
    """``THOST_FTDC_OST_PartTradedQueueing`` -> ``PART_TRADED_QUEUEING``."""
    word = constant.rsplit("_", 1)[1]
    word = re.sub(r"([a-z0-9])([A-Z])", r"\1_\2", word)
    return re.sub(r"([A-Z]+)([A-Z][a-z])", r"\1_\2", word).upper()


Notify = enum.IntEnum(
    "Notify", [(name[len("NOTIFY_"):], code) for code, name, *_ in _generated.NOTIFICATIONS], module=__name__)
Notify.__doc__ = "Notification codes of the library (trader/orvex_ctp.h)."

# The library's label of each code (used in its error reports); 97816 has none.
LABELS = {Notify(code): label for code, _name, label, *_ in _generated.NOTIFICATIONS if label is not None}


def _char_enum(name, constants):
    cls = enum.Enum(name, [(member_name(c), ch) for c, ch in constants], type=str, module=__name__)
    cls.__doc__ = f"CTP character codes of {name}."
    return cls


for _group, _constants in _generated.CHAR_CODES.items():
    globals()[_group] = _char_enum(_group, _constants)
    __all__.append(_group)

CHAR_ENUMS = {group: globals()[group] for group in _generated.CHAR_CODES}
