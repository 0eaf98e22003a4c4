"""The checks of a test script: each prints "ok" or "FAIL" with what it checked as it goes, and
the script ends with the status `result()` gives."""
failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)


def result():
    """0 when every check held, else 1 after saying how many failed."""
    if failures:
        print("%d checks failed" % len(failures))
        return 1
    return 0
