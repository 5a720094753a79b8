// Where a dragged handle lands on the scales: the frequency under a graph x and the whole-dB
// gain under the pointer. Pure arithmetic shared by the graph's mouse editing and its tests.
#pragma once

namespace quarix {

// Lowest and highest frequency a drag can reach, in Hz: the ends of the frequency scale.
inline constexpr float kDragLowestHz = 19.7f;
inline constexpr float kDragHighestHz = 20160.0f;
// Gain limits of a band drag, dB.
inline constexpr int kDragGainLimit = 12;

// The frequency at grid x (24000^(x/4096) Hz) snapped to the nearest step of the frequency
// scale, and held within 19.7 Hz .. 20 160 Hz (beyond either end of the graph).
float DragFrequency(double gridX);

// The whole dB nearest to the pointer's level, held within +-12 dB.
int DragGain(double pointerDb);

// How far a handle at `gain` dB is from the pointer, in whole dB: the distance to the
// pointer's whole-dB level, cut toward zero (a handle at 1.5 dB is 1 from a pointer at 3 dB).
int HandleDistanceDb(double pointerDb, double gain);

} // namespace quarix
