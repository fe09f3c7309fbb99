#pragma once
// The number sheet: the digits 0..99 drawn ten to a row, each in a square
// cell of this many pixels.

constexpr int kNumberCell = 64;
