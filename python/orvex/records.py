"""Typed records: the library's byte records read field by field.

One class per CTP structure that reaches hosts (``Order``, ``Trade``, ``InvestorPosition``,
``DepthMarketData``, ...), made from the library's layouts (``_types.py``, printed from them). A
record keeps its bytes and decodes a field when it is read: texts from GBK to ``str``, numbers to
``int`` or ``float``, character codes to the enums of :mod:`orvex.enums` (a character outside the
enum stays a one-character ``str``, an unset one is ``None``). Attribute names are the CTP names
in snake case (``OrderSysID`` -> ``order_sys_id``). Records are immutable and compare by type and
bytes. ``to_frame(records)`` makes a pandas DataFrame of them, when pandas is installed.
"""

import enum
import importlib
from typing import Any, Iterable, Sequence

from ._fields import Record
from ._names import snake_case
from ._types import (BY_STRUCTURE, Accountregister, Bulletin, BrokerTradingAlgos, BrokerTradingParams, ContractBank,
                     DepthMarketData, ErrorConditionalOrder, Exchange, ExchangeMarginRate, ExchangeMarginRateAdjust,
                     InputBatchOrderAction, InputOrder, InputOrderAction, Instrument, InstrumentCommissionRate,
                     InstrumentMarginRate, InstrumentOrderCommRate, InstrumentStatusRecord, Investor, InvestorPosition,
                     InvestorPositionCombineDetail, InvestorPositionDetail, NotifyQueryAccount, Order, OrderAction,
                     ParkedOrder, ParkedOrderAction, Product, QryMaxOrderVolume, RemoveParkedOrder,
                     RemoveParkedOrderAction, RspTransfer, RspUserLogin, SettlementInfo, SettlementInfoConfirm, Trade,
                     TradingAccount, TradingAccountPasswordUpdate, TradingCode, TradingNotice, TradingNoticeInfo,
                     TransferBank, TransferSerial, UserLogout, UserPasswordUpdate)

# The record of CThostFtdcInstrumentStatusField, by the name it has beside the enum of that name.
InstrumentStatus = InstrumentStatusRecord

__all__ = ["Record", "BY_STRUCTURE", "snake_case", "to_frame", "Accountregister", "Bulletin", "BrokerTradingAlgos",
           "BrokerTradingParams", "ContractBank", "DepthMarketData", "ErrorConditionalOrder", "Exchange",
           "ExchangeMarginRate", "ExchangeMarginRateAdjust", "InputBatchOrderAction", "InputOrder", "InputOrderAction",
           "Instrument", "InstrumentCommissionRate", "InstrumentMarginRate", "InstrumentOrderCommRate",
           "InstrumentStatus", "InstrumentStatusRecord", "Investor", "InvestorPosition",
           "InvestorPositionCombineDetail", "InvestorPositionDetail", "NotifyQueryAccount", "Order", "OrderAction",
           "ParkedOrder", "ParkedOrderAction", "Product", "QryMaxOrderVolume", "RemoveParkedOrder",
           "RemoveParkedOrderAction", "RspTransfer", "RspUserLogin", "SettlementInfo", "SettlementInfoConfirm",
           "Trade", "TradingAccount", "TradingAccountPasswordUpdate", "TradingCode", "TradingNotice",
           "TradingNoticeInfo", "TransferBank", "TransferSerial", "UserLogout", "UserPasswordUpdate"]


def to_frame(records: Iterable[Record], columns: "Sequence[str] | None" = None) -> Any:
    """A pandas DataFrame of `records` (one row each, one column per field, or the fields named
    in `columns`); character codes become their characters. Needs pandas (Debian's
    ``python3-pandas``), which the package does not require otherwise; raises ImportError
    without it. An empty list gives an empty frame with the given columns."""
    try:
        pandas = importlib.import_module("pandas")
    except ImportError as missing:
        raise ImportError("to_frame needs pandas (apt install python3-pandas, or pip install pandas)") from missing
    rows = list(records)
    kinds = {type(record) for record in rows}
    if len(kinds) > 1:
        raise TypeError(f"to_frame takes records of one kind, not {', '.join(sorted(k.__name__ for k in kinds))}")
    if columns is None:
        columns = rows[0].FIELDS if rows else ()
    for name in columns:
        if rows and name not in rows[0].FIELDS:
            raise ValueError(f"{type(rows[0]).__name__} has no field {name!r}")

    def plain(value: Any) -> Any:
        if isinstance(value, enum.Enum):
            return value.value
        if isinstance(value, tuple):
            return "".join(plain(v) for v in value)
        return value
    return pandas.DataFrame([[plain(getattr(record, name)) for name in columns] for record in rows],
                            columns=list(columns))
