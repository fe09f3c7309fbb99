#pragma once
// What a finished run is judged by.
struct StarStats
{
    int hints = 0;          // hints shown during the run
    int errors = 0;         // clicks with another colour on an unpainted region
    float elapsed = 0.0f;   // seconds
    float timeLimit = 0.0f; // seconds
};
