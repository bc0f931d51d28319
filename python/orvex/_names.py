"""How the library's names become Python names: used by the printer of ``_types.py`` and at run
time alike, so that both spell a name the same way."""

import re

__all__ = ["snake_case", "member_name", "class_name"]


def snake_case(name: str) -> str:
    """``OrderSysID`` -> ``order_sys_id``, ``IPAddress`` -> ``ip_address``."""
    name = re.sub(r"([a-z0-9])([A-Z])", r"\1_\2", name)
    return re.sub(r"([A-Z]+)([A-Z][a-z])", r"\1_\2", name).lower()


def member_name(constant: str) -> str:
    """``THOST_FTDC_OST_PartTradedQueueing`` -> ``PART_TRADED_QUEUEING``."""
    word = constant.rsplit("_", 1)[1]
    word = re.sub(r"([a-z0-9])([A-Z])", r"\1_\2", word)
    return re.sub(r"([A-Z]+)([A-Z][a-z])", r"\1_\2", word).upper()


def class_name(structure: str) -> str:
    """``CThostFtdcOrderField`` -> ``Order``."""
    return structure.removeprefix("CThostFtdc").removesuffix("Field")
