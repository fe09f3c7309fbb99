#pragma once
// ParticleSystem: an emitter described by an INI file (section "Default")
// that spawns up to 500 short-lived textured particles with randomised
// life, direction, speed, accelerations, size, spin, colour and alpha, from
// a point, a rectangle, an ellipse, the opaque texels of a texture or a
// polygon.
//
// Speeds and accelerations are given in units per 1/60 s ("per update" at
// 60 frames a second); motion is scaled by the real frame time, so an effect
// looks the same at any display rate. Life, size, spin and colour changes
// are per second.
#include "engine/draw/Color.h"
#include "engine/draw/Point.h"
#include "engine/images/Renderer.h"
#include "engine/images/Texture.h"

#include <array>
#include <string>
#include <vector>

struct ParticleRecord
{
    float x = 0.0f, y = 0.0f;
    float vx = 0.0f, vy = 0.0f; // units per 1/60 s
    float gravity = 0.0f;
    float radialAccel = 0.0f;
    float tangentialAccel = 0.0f;
    float spin = 0.0f, spinDelta = 0.0f;
    float size = 0.0f, sizeDelta = 0.0f;
    ColorRGBA color;
    ColorRGBA colorDelta;
    float age = 0.0f;
    float life = 0.0f;
    IntRect rect;
    int centreX = -1, centreY = -1;
};

struct ParticleDescription
{
    int emission = 50;
    float lifetime = -1.0f;
    float particleLifeMin = 1.0f, particleLifeMax = 3.0f;
    float direction = 3.1415927f;
    float spread = 3.1415927f;
    bool relative = false;
    float speedMin = 1.0f, speedMax = 1.0f;
    float gravityMin = 0.0f, gravityMax = 0.0f;
    float radialAccelMin = 0.0f, radialAccelMax = 0.0f;
    float tangentialAccelMin = 0.0f, tangentialAccelMax = 0.0f;
    float sizeStart = 1.0f, sizeEnd = 1.0f, sizeVar = 0.5f;
    float spinStart = 0.0f, spinEnd = 0.0f, spinVar = 0.0f;
    ColorRGBA colorStart{0.0f, 0.0f, 0.0f, 0.0f};
    ColorRGBA colorEnd{0.0f, 0.0f, 0.0f, 0.0f};
    float colorVar = 0.5f, alphaVar = 0.5f;
    int blendMode = kBlendAlpha;
};

enum ParticleArea : int
{
    kAreaPoint = 0,
    kAreaRect = 1,
    kAreaEllipse = 2,
    kAreaTexels = 3,
    kAreaPolygon = 4,
};

class ParticleSystem
{
public:
    static constexpr int kMaxParticles = 500;

    ParticleSystem() = default;
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    // Resets to the defaults, reads the INI file's "Default" section, loads
    // the particle texture and keeps areaTexture for area type 3. The system
    // is stopped afterwards. False when the file can't be read.
    bool Load(const std::string& iniFile, const TexturePtr& areaTexture);
    // Starts emitting at (px, py).
    void Fire(float px, float py);
    // Moves the emitter; particles are emitted along the way.
    void MoveTo(float px, float py) { location = FloatPointXY{px, py}; }
    // Ages the emitter and the particles, removes the dead ones and emits.
    void Update(float dt);
    // Accelerates, moves, spins, sizes and colours the particles.
    void MoveParticles(float dt);
    void Render(float parentAlpha, float ox, float oy) const;
    // Emission inside the polygon (points relative to anything).
    void SetSourcePolygon(const std::vector<Point>& points);

    bool IsStopped() const { return stopped; }
    int ParticleCount() const { return particleCount; }
    const ParticleRecord& ParticleAt(int i) const { return particles[static_cast<size_t>(i)]; }

    struct FloatPointXY
    {
        float x = 0.0f;
        float y = 0.0f;
    };

    std::string descriptionFile;
    bool stopped = true;
    TexturePtr texture;
    TexturePtr areaTexture;
    std::string imageFile;
    ParticleDescription desc;
    std::vector<IntRect> textureRects;
    std::vector<Point> rectCentres;
    bool useColour = true;
    bool randomRect = true;
    int areaType = kAreaPoint;
    float areaWidth = 0.0f;
    float areaHeight = 0.0f;
    std::vector<Point> polygon;
    float age = -1.0f;
    float emissionResidue = 0.0f;
    FloatPointXY previousLocation;
    FloatPointXY location;
    FloatPointXY drawOffset;
    int particleCount = 0;
    std::array<ParticleRecord, kMaxParticles> particles{};

private:
    void Emit(ParticleRecord& p);
    void AreaOffset(float& ox, float& oy) const;
    void PickRect(ParticleRecord& p) const;
};

// Even-odd crossing test over the edges between consecutive points.
bool PointInPolygon(const std::vector<Point>& polygon, int px, int py);
