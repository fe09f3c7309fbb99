#pragma once
// Angle constants shared by everything that turns: degrees to radians and
// back, and a whole turn in radians.

constexpr float kPi = 3.1415927f;
constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.295776f;
constexpr float kFullTurn = 2.0f * kPi;
