"""Runs one test module for CTest: exit 0 when it passed, 1 when it failed, and 77 (which
CTest reports as skipped) when every test in it was skipped, for instance for want of
network namespaces."""

import sys
import unittest


def main():
    suite = unittest.defaultTestLoader.loadTestsFromName(sys.argv[1])
    result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)
    if not result.wasSuccessful():
        return 1
    # A skipped subtest is part of a test that ran; only whole tests count here.
    whole = [test for test, _ in result.skipped if not hasattr(test, "test_case")]
    if result.testsRun and len(whole) == result.testsRun:
        return 77
    return 0


if __name__ == "__main__":
    sys.exit(main())
