"""orvex: trading through liborvex_ctp.so from Python, with ctypes only.

    import orvex
    with orvex.Session(front="tcp://127.0.0.1:10130") as session:
        session.connect()
        session.login("orvex-sim-2026")
        session.confirm_settlement()
        for event in session.events(timeout=1):
            print(event)

See Session for the requests, orvex.events for the events and orvex.records for the records.
"""

from . import enums, events, records
from .enums import *  # noqa: F401,F403  (Notify and the CTP character codes)
from .errors import Error, LibraryNotFound, Refused, RequestError, SessionClosed
from .events import *  # noqa: F401,F403
from .session import AsyncSession, OrderKey, Session, Statement

__version__ = "2.19.8088"
