"""Long calls release the GIL: a Python thread keeps running during them."""

import sys
import threading
import time

import numpy as np
import pytest

import sheetpick


def ticks_during(call):
    """Runs call() while a Python thread counts; the counts the thread made
    in the middle half of the call, and how many it made in all."""
    stamps = []
    stop = threading.Event()

    def count():
        while not stop.is_set():
            stamps.append(time.perf_counter())
            for _ in range(200):  # plain Python work between stamps
                pass

    thread = threading.Thread(target=count)
    thread.start()
    while not stamps:
        time.sleep(0.001)
    start = time.perf_counter()
    call()
    end = time.perf_counter()
    stop.set()
    thread.join()
    quarter = (end - start) / 4
    middle = [t for t in stamps if start + quarter < t < end - quarter]
    return len(middle), end - start


@pytest.fixture(scope="module")
def points():
    rng = np.random.default_rng(5)
    return rng.uniform(-80, 80, 2_000_000), rng.uniform(-180, 180, 2_000_000)


@pytest.mark.parametrize("what", ["sheet_of", "Choice.add_point", "children"])
def test_a_thread_keeps_running_during_a_long_call(points, what):
    lat, lon = points
    calls = {
        "sheet_of": lambda: sheetpick.sheet_of(lat, lon, "10k"),
        "Choice.add_point": lambda: sheetpick.Choice().add_point(lat[:300_000] / 8 + 50,
                                                                 lon[:300_000] / 36 + 30),
        "children": lambda: sheetpick.children("N-37", 2000),
    }
    middle, seconds = ticks_during(calls[what])
    # With the GIL held for the whole call the thread would stand still; it
    # gets a stamp in each slice of a few milliseconds it runs.
    assert seconds > 0.05, "the call is too short to tell"
    assert middle >= 10, "%d stamps in the middle of a %.2f s call" % (middle, seconds)


def test_threads_naming_at_once_give_the_names_of_one_thread(points):
    # The str output is filled without the GIL: calls side by side, over the
    # globe and with missing points, give what one call gives, and every
    # reference they hand out (to the strs, to None) is counted.
    lat, lon = points[0][:300_000].copy(), points[1][:300_000]
    lat[::7] = np.nan
    alone = sheetpick.sheet_of(lat, lon, "10k")
    results = [None] * 4

    def work(k):
        results[k] = sheetpick.sheet_of(lat, lon, "10k")

    threads = [threading.Thread(target=work, args=(k,)) for k in range(4)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    for got in results:
        assert got.tolist() == alone.tolist()
    missing = int(np.isnan(lat).sum())
    nones = sys.getrefcount(None)
    again = sheetpick.sheet_of(lat, lon, "10k")
    after = sys.getrefcount(None)
    del again
    assert (after - nones, sys.getrefcount(None) - nones) == (missing, 0)
    shared = alone[1]
    assert sys.getrefcount(shared) == 1 + (alone == shared).sum() + 1  # ours, the array's, the call's
