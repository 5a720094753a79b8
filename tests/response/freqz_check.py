#!/usr/bin/python3
"""Checks the editor's response curves against scipy.signal.freqz.

Usage: freqz_check.py DIR

DIR holds what test_response_freqz wrote:
  grid.f64      the 4096 grid frequencies in Hz (little-endian doubles)
  sections.txt  one section per line: label b0 b1 b2 a1 a2 (a0 is 1)
  values.f64    the editor's curve of each section in dB, 4096 doubles per section

Every curve must agree with 20 log10 |H| from freqz on the same coefficients at the grid's
frequencies (computed here on their own) to within TOLERANCE_DB at every point.
Exits 0 when all agree, 1 otherwise. A missing numpy or scipy is an error, not a pass.
"""
import os
import sys

import numpy as np
from scipy.signal import freqz

TOLERANCE_DB = 1e-6  # largest allowed |editor - freqz| at any grid point, in dB
GRID_POINTS = 4096
SAMPLE_RATE_HZ = 48000.0


def main(folder):
    # f(i) = 24000^(i/4096) Hz, written as 10^(log10(24000) i / 4096).
    freqs = 10.0 ** (np.log10(24000.0) * np.arange(GRID_POINTS) / GRID_POINTS)
    grid = np.fromfile(os.path.join(folder, "grid.f64"), dtype="<f8")
    if grid.shape != (GRID_POINTS,):
        print(f"grid.f64 holds {grid.size} values, expected {GRID_POINTS}")
        return 1
    grid_error = np.max(np.abs(grid / freqs - 1.0))
    if grid_error > 1e-13:
        print(f"editor grid differs from 24000^(i/4096) by {grid_error:.3g} (relative)")
        return 1

    with open(os.path.join(folder, "sections.txt"), encoding="ascii") as f:
        sections = [line.split() for line in f if line.strip()]
    values = np.fromfile(os.path.join(folder, "values.f64"), dtype="<f8")
    if values.size != len(sections) * GRID_POINTS or not sections:
        print(f"values.f64 holds {values.size} values for {len(sections)} sections")
        return 1
    values = values.reshape(len(sections), GRID_POINTS)

    worst = (0.0, "", 0.0)
    failures = []
    for fields, curve in zip(sections, values):
        label = fields[0]
        b0, b1, b2, a1, a2 = (float(x) for x in fields[1:6])
        _, h = freqz([b0, b1, b2], [1.0, a1, a2], worN=freqs, fs=SAMPLE_RATE_HZ)
        reference = 20.0 * np.log10(np.abs(h))
        if not np.all(np.isfinite(curve)) or not np.all(np.isfinite(reference)):
            failures.append(f"{label}: value not finite")
            continue
        difference = np.abs(curve - reference)
        at = int(np.argmax(difference))
        if difference[at] > worst[0]:
            worst = (float(difference[at]), label, float(freqs[at]))
        if difference[at] > TOLERANCE_DB:
            failures.append(
                f"{label}: {difference[at]:.3g} dB at {freqs[at]:.6g} Hz "
                f"(editor {curve[at]:.12g}, freqz {reference[at]:.12g})")

    print(f"{len(sections)} sections x {GRID_POINTS} points; worst difference "
          f"{worst[0]:.3g} dB ({worst[1]} at {worst[2]:.6g} Hz); tolerance {TOLERANCE_DB:g} dB")
    for line in failures[:20]:
        print("FAIL " + line)
    if len(failures) > 20:
        print(f"... and {len(failures) - 20} more")
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print(__doc__)
        sys.exit(2)
    sys.exit(main(sys.argv[1]))
