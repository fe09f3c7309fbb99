#pragma once
// TArcMoverObject: circles along the ellipse inscribed in a rectangle, lap
// after lap at a constant angular speed, with a sound while it runs, and
// reports its after-event reactions when its laps are done.
#include "scene/Object.h"

#include <string>

class TBaseBuffer;

// The motion along the ellipse. Angles in degrees; 0 is the left end of the
// ellipse, 90 its top.
struct ArcMotion
{
    void Start(int rx, int ry, int rw, int rh, float startDeg, float sweepDeg, float seconds, bool turnClockwise,
               bool play, int loopCount);
    // Advances by dt; true when a lap has ended (or the motion is over).
    bool Update(float dt);
    // Distance from the centre to the ellipse at that angle.
    float Radius(float degrees) const;
    void SaveState(TBaseBuffer& buffer) const;
    void LoadState(TBaseBuffer& buffer);
    // Computes x, y for the current angle.
    void PlaceAtAngle();

    int rectX = 0, rectY = 0, rectW = 0, rectH = 0;
    float startAngle = 0.0f;
    float sweepAngle = 0.0f;
    float angle = 0.0f;
    float elapsed = 0.0f;
    float time = 0.0f;
    bool running = false;
    bool finished = false;
    bool clockwise = false;
    int x = 0, y = 0;
    int centreX = 0, centreY = 0;
    // Laps of a run; -1 for ever.
    int loop = 0;
    int laps = 0;
};

class TArcMoverObject : public TObject
{
public:
    bool Update(float dt) override;
    int GetKind() const override { return 13; }
    void LoadState(TBaseBuffer& buffer) override;
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;
    void SaveState(TBaseBuffer& buffer) override;
    void Start(int step, int px, int py) override;
    void Stop(int step, int px, int py) override;
    bool IsMovable() const override { return true; }

    ArcMotion mMotion;
    std::string mPlaySound;
};
