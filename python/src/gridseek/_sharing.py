"""One map shared by threads: any number of queries at once, and a change
only while no query runs.

    >>> shared = ReadersWriter()
    >>> with shared.reading, shared.reading:    # queries side by side
    ...     pass
    >>> with shared.writing:                     # a change, alone
    ...     pass
"""

from __future__ import annotations

import threading
from typing import Any

__all__ = ["ReadersWriter"]


class ReadersWriter:
    """``with shared.reading:`` around a query, ``with shared.writing:``
    around a change. A change waits until the queries running end; queries
    that come while a change waits or runs wait until it is done, so a
    stream of queries cannot hold a change off."""

    __slots__ = ("lock", "condition", "readers", "writers", "writing_now", "reading", "writing")

    def __init__(self) -> None:
        self.lock = threading.Lock()
        self.condition = threading.Condition(self.lock)
        self.readers = 0
        self.writers = 0  # changes waiting or running
        self.writing_now = False
        self.reading = _Reading(self)
        self.writing = _Writing(self)


class _Reading:
    __slots__ = ("shared",)

    def __init__(self, shared: ReadersWriter) -> None:
        self.shared = shared

    def __enter__(self) -> None:
        shared = self.shared
        with shared.lock:  # the condition's own lock: the way in when no change waits
            if not shared.writers:
                shared.readers += 1
                return
        with shared.condition:
            while shared.writers:
                shared.condition.wait()
            shared.readers += 1

    def __exit__(self, *exception: Any) -> None:
        shared = self.shared
        with shared.lock:
            shared.readers -= 1
            if not shared.readers and shared.writers:
                shared.condition.notify_all()


class _Writing:
    __slots__ = ("shared",)

    def __init__(self, shared: ReadersWriter) -> None:
        self.shared = shared

    def __enter__(self) -> None:
        shared = self.shared
        with shared.condition:
            shared.writers += 1
            while shared.readers or shared.writing_now:
                shared.condition.wait()
            shared.writing_now = True

    def __exit__(self, *exception: Any) -> None:
        shared = self.shared
        with shared.condition:
            shared.writing_now = False
            shared.writers -= 1
            shared.condition.notify_all()
