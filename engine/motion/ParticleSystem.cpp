/*
 * Reads an emitter from an INI section and runs its particles in a fixed array whose first
 * particleCount slots are alive. Load leaves the system stopped and Fire starts it. A frame then
 * needs both Update, which ages, removes and emits, and MoveParticles, which applies motion and
 * changes, since neither calls the other; Render only reads the result. Emission is spread between
 * previousLocation and location: MoveTo shifts the second and Update brings the first up to it.
 * Random choices come from the shared table, except texel sampling, which uses std::rand.
 */
#include "engine/motion/ParticleSystem.h"

#include "engine/draw/DrawParams.h"
#include "engine/files/IniReaders.h"
#include "engine/motion/ParticleRandom.h"
#include "engine/images/TextureCache.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// "x,y,w,h": exactly three commas, each right after a digit.
bool ParseTextureRect(const std::string& text, IntRect& out)
{
    // "0,0,32,32" passes, while "0 ,0,32,32" fails on the blank before the comma and a fifth field
    // fails on the comma count. On failure out may be partly written, so it counts only when the
    // answer is true.
    int commas = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != ',')
            continue;
        ++commas;
        if (i == 0 || !std::isdigit(static_cast<unsigned char>(text[i - 1])))
            return false;
    }
    if (commas != 3)
        return false;
    return std::sscanf(text.c_str(), "%d,%d,%d,%d", &out.x, &out.y, &out.w, &out.h) == 4;
}

} // namespace

bool ParticleSystem::Load(const std::string& iniFile, const TexturePtr& areaTex)
{
    // Live particles are dropped and any source polygon is forgotten, so SetSourcePolygon has to
    // come after Load. useColour, drawOffset and the two locations keep their values.
    descriptionFile = iniFile;
    desc = ParticleDescription();
    imageFile = "textures/fx/particles";
    textureRects.clear();
    rectCentres.clear();
    randomRect = true;
    areaType = kAreaPoint;
    areaWidth = areaHeight = 0.0f;
    polygon.clear();
    particleCount = 0;
    emissionResidue = 0.0f;
    stopped = true;
    age = -1.0f;

    IniFile_t ini;
    // A failed read doesn't end the load: the settings and the texture are still worked through,
    // and only the return value tells the caller.
    const bool read = ini.Load(iniFile, true);
    const IniSection& s = ini.GetSection("Default");
    desc.emission = s.GetInt("nEmission", 50);
    desc.lifetime = IniGetFloat(s, "fLifetime", -1.0f);
    desc.particleLifeMin = IniGetFloat(s, "fParticleLifeMin", 1.0f);
    desc.particleLifeMax = IniGetFloat(s, "fParticleLifeMax", 3.0f);
    desc.direction = IniGetFloat(s, "fDirection", 3.1415927f);
    desc.spread = IniGetFloat(s, "fSpread", 3.1415927f);
    // This flag and bUseRandomRect are on only for exactly 1, whereas iDrawMode selects additive
    // blending for anything but 0.
    desc.relative = s.GetInt("bRelative", 0) == 1;
    desc.speedMin = IniGetFloat(s, "fSpeedMin", 1.0f);
    desc.speedMax = IniGetFloat(s, "fSpeedMax", 1.0f);
    desc.gravityMin = IniGetFloat(s, "fGravityMin", 0.0f);
    desc.gravityMax = IniGetFloat(s, "fGravityMax", 0.0f);
    desc.radialAccelMin = IniGetFloat(s, "fRadialAccelMin", 0.0f);
    desc.radialAccelMax = IniGetFloat(s, "fRadialAccelMax", 0.0f);
    desc.tangentialAccelMin = IniGetFloat(s, "fTangentialAccelMin", 0.0f);
    desc.tangentialAccelMax = IniGetFloat(s, "fTangentialAccelMax", 0.0f);
    desc.sizeStart = IniGetFloat(s, "fSizeStart", 1.0f);
    desc.sizeEnd = IniGetFloat(s, "fSizeEnd", 1.0f);
    desc.sizeVar = IniGetFloat(s, "fSizeVar", 0.5f);
    desc.spinStart = IniGetFloat(s, "fSpinStart", 0.0f);
    desc.spinEnd = IniGetFloat(s, "fSpinEnd", 0.0f);
    desc.spinVar = IniGetFloat(s, "fSpinVar", 0.0f);
    desc.colorStart = ColorRGBA(IniGetFloat(s, "colColorStartR", 0.0f), IniGetFloat(s, "colColorStartG", 0.0f),
                                IniGetFloat(s, "colColorStartB", 0.0f), IniGetFloat(s, "colColorStartA", 0.0f));
    desc.colorEnd = ColorRGBA(IniGetFloat(s, "colColorEndR", 0.0f), IniGetFloat(s, "colColorEndG", 0.0f),
                              IniGetFloat(s, "colColorEndB", 0.0f), IniGetFloat(s, "colColorEndA", 0.0f));
    desc.colorVar = IniGetFloat(s, "fColorVar", 0.5f);
    desc.alphaVar = IniGetFloat(s, "fAlphaVar", 0.5f);
    desc.blendMode = s.GetInt("iDrawMode", 0) != 0 ? kBlendAdd : kBlendAlpha;
    imageFile = s.GetString("ImageFile", "textures/fx/particles");
    randomRect = s.GetInt("bUseRandomRect", 1) == 1;
    areaWidth = IniGetFloat(s, "SrcAreaSizeX", 0.0f);
    areaHeight = IniGetFloat(s, "SrcAreaSizeY", 0.0f);
    areaType = s.GetInt("SrcAreaType", 0);

    texture = LoadTextureCached(imageFile);
    // The rectangles are checked against the texture's size, so without a texture none are read
    // and the list stays empty.
    if (texture) {
        const int tw = texture->Width();
        const int th = texture->Height();
        for (int i = 0;; ++i) {
            const std::string* value = s.Find("TextureRect" + std::to_string(i));
            // The first missing or empty number ends the list: with TextureRect0, 1 and 3 present,
            // 3 is never read. A malformed or oversized entry is merely skipped, and the ones
            // after it move down an index.
            if (!value || value->empty())
                break;
            IntRect r;
            if (ParseTextureRect(*value, r) && r.x >= 0 && r.y >= 0 && r.x + r.w <= tw && r.y + r.h <= th) {
                textureRects.push_back(r);
                // (-1, -1) means no centre of its own, and Render then sets none. Both lists grow
                // together because PickRect uses one index for both.
                rectCentres.push_back(Point(-1, -1));
            }
        }
    }
    areaTexture = areaTex;
    return read;
}

// Both locations are set, so the first Update doesn't smear particles along a line from the old
// place. A lifetime of -1 gives age -1, which Update never advances, so the emitter isn't stopped
// by time; other lifetimes count up from 0. Particles already alive stay.
void ParticleSystem::Fire(float px, float py)
{
    location = previousLocation = FloatPointXY{px, py};
    stopped = false;
    age = desc.lifetime == -1.0f ? -1.0f : 0.0f;
}

// Stores the points relative to the smallest corner of their bounding box, which is the space
// AreaOffset samples in. That corner, not the middle of the box, therefore lies at the emitter's
// location.
void ParticleSystem::SetSourcePolygon(const std::vector<Point>& points)
{
    areaType = kAreaPolygon;
    // These starting values only work for coordinates within -10000 to 10000.
    int minX = 10000, minY = 10000, maxX = -10000, maxY = -10000;
    for (const Point& p : points) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    // Both outer columns belong to the box: x from 10 to 19 is 10 wide.
    areaWidth = static_cast<float>(maxX - minX + 1);
    areaHeight = static_cast<float>(maxY - minY + 1);
    polygon.clear();
    for (const Point& p : points)
        polygon.push_back(Point(p.x - minX, p.y - minY));
}

// Counts the edges that a ray from the point towards larger x crosses; an odd count means inside.
// No edge joins the last point to the first, so a closed outline repeats its first point at the
// end. Fewer than two points give false.
bool PointInPolygon(const std::vector<Point>& polygon, int px, int py)
{
    bool inside = false;
    for (size_t i = 1; i < polygon.size(); ++i) {
        const Point& a = polygon[i - 1];
        const Point& b = polygon[i];
        // An end exactly at py counts as not above it, so a corner shared by two edges isn't
        // counted twice by mistake and a horizontal edge never counts, which also keeps b.y - a.y
        // from being 0 below.
        if ((a.y > py) != (b.y > py)) {
            // x of the edge at py, compared without division.
            const long long lhs = static_cast<long long>(px - a.x) * (b.y - a.y);
            const long long rhs = static_cast<long long>(b.x - a.x) * (py - a.y);
            // Both sides were multiplied by b.y - a.y, so a negative value turns the comparison
            // round. For the edge (10,0) to (10,10) and the point (4,5), -60 < 0 holds and the
            // edge is crossed.
            if ((b.y - a.y > 0) ? lhs < rhs : lhs > rhs)
                inside = !inside;
        }
    }
    return inside;
}

// Picks an offset from the emitter for one new particle. Rectangles and ellipses are centred on
// the emitter; texel and polygon offsets start at it and run towards larger x and y. An unknown
// area type gives no offset.
void ParticleSystem::AreaOffset(float& ox, float& oy) const
{
    const float halfW = areaWidth * 0.5f;
    const float halfH = areaHeight * 0.5f;
    ox = oy = 0.0f;
    switch (areaType) {
    case kAreaPoint:
        ox = ParticleRandom(-2.0f, 2.0f);
        oy = ParticleRandom(-2.0f, 2.0f);
        break;
    case kAreaRect:
        ox = ParticleRandom(-halfW, halfW);
        oy = ParticleRandom(-halfH, halfH);
        break;
    case kAreaEllipse:
        // A degenerate ellipse is a line (or a point): take the box as it is.
        for (;;) {
            ox = ParticleRandom(-halfW, halfW);
            oy = ParticleRandom(-halfH, halfH);
            if (halfW <= 0.0f || halfH <= 0.0f)
                break;
            // Points of the box outside the ellipse are drawn again; about 79 in 100 pass. With
            // halves 10 and 5, (9,4) gives 1.45 and is rejected, (6,3) gives 0.72 and is kept.
            if ((ox * ox) / (halfW * halfW) + (oy * oy) / (halfH * halfH) <= 1.0f)
                break;
        }
        break;
    case kAreaTexels:
        if (areaTexture && areaTexture->Width() > 0 && areaTexture->Height() > 0) {
            // A texture one texel wide or high has only column or row 0.
            const int spanX = std::max(1, areaTexture->Width() - 1);
            const int spanY = std::max(1, areaTexture->Height() - 1);
            int tx = 0, ty = 0;
            // The limit ends the search on a fully transparent texture; the last texel tried is
            // then used.
            for (int tries = 0; tries < 31; ++tries) {
                tx = std::rand() % spanX;
                ty = std::rand() % spanY;
                if (areaTexture->AlphaAt(tx, ty) != 0)
                    break;
            }
            ox = static_cast<float>(tx);
            oy = static_cast<float>(ty);
        }
        break;
    case kAreaPolygon:
        // As with texels, the last candidate stands when no try succeeds, so a thin polygon may
        // now and then emit outside itself.
        for (int tries = 0; tries < 20; ++tries) {
            ox = ParticleRandom(0.0f, areaWidth);
            oy = ParticleRandom(0.0f, areaHeight);
            if (PointInPolygon(polygon, static_cast<int>(ox), static_cast<int>(oy)))
                break;
        }
        break;
    default:
        break;
    }
}

void ParticleSystem::PickRect(ParticleRecord& p) const
{
    p.centreX = p.centreY = -1;
    if (textureRects.empty()) {
        // With no rectangles listed, the particle shows the whole texture.
        p.rect = IntRect{0, 0, texture ? texture->Width() : 0, texture ? texture->Height() : 0};
        if (!rectCentres.empty()) {
            p.centreX = rectCentres[0].x;
            p.centreY = rectCentres[0].y;
        }
        return;
    }
    const int count = static_cast<int>(textureRects.size());
    // The sequential index comes from a counter shared by all systems, so one system may see gaps
    // in its own order when others emit too.
    const int index = randomRect ? ParticleRandomValue() % count : NextSequentialRect(count);
    p.rect = textureRects[static_cast<size_t>(index)];
    if (index < static_cast<int>(rectCentres.size())) {
        p.centreX = rectCentres[static_cast<size_t>(index)].x;
        p.centreY = rectCentres[static_cast<size_t>(index)].y;
    }
}

// Fills a slot that may still hold a dead particle, so every field has to be written here or in
// PickRect. The order of the draws decides which table value goes to which property; moving one
// changes all that follow.
void ParticleSystem::Emit(ParticleRecord& p)
{
    p.age = 0.0f;
    // The minimum life also protects the divisions by p.life below from zero.
    p.life = std::max(0.01f, ParticleRandom(desc.particleLifeMin, desc.particleLifeMax));

    // A random place on the emitter's way since the last Update, so a fast emitter leaves a trail
    // instead of clumps: from 100 to 160, 0.5 gives 130.
    const float along = static_cast<float>(ParticleRandomValue()) / 32767.0f;
    float ox = 0.0f, oy = 0.0f;
    AreaOffset(ox, oy);
    p.x = previousLocation.x + (location.x - previousLocation.x) * along + ox;
    p.y = previousLocation.y + (location.y - previousLocation.y) * along + oy;

    // The spread is centred on the direction, and the quarter turn makes direction 0 point towards
    // negative y. The defaults, both pi, cover 0 to pi around positive y.
    const float dir = ParticleRandom(0.0f, desc.spread) + desc.direction - 1.5707964f - desc.spread / 2.0f;
    const float speed = ParticleRandom(desc.speedMin, desc.speedMax);
    p.vx = std::cos(dir) * speed;
    p.vy = std::sin(dir) * speed;

    p.gravity = ParticleRandom(desc.gravityMin, desc.gravityMax);
    p.radialAccel = ParticleRandom(desc.radialAccelMin, desc.radialAccelMax);
    p.tangentialAccel = ParticleRandom(desc.tangentialAccelMin, desc.tangentialAccelMax);

    // The variation shifts the start towards the end value, and the delta then covers the rest
    // within the life. Start 1, end 3 and variation 0.5 give a size from 1 to 2; at 1.5 with a
    // life of 2 s it grows 0.75 a second. Spin and colour work alike.
    p.size = ParticleRandom(desc.sizeStart, desc.sizeStart + (desc.sizeEnd - desc.sizeStart) * desc.sizeVar);
    p.sizeDelta = (desc.sizeEnd - p.size) / p.life;
    p.spin = ParticleRandom(desc.spinStart, desc.spinStart + (desc.spinEnd - desc.spinStart) * desc.spinVar);
    p.spinDelta = (desc.spinEnd - p.spin) / p.life;

    const ColorRGBA& cs = desc.colorStart;
    const ColorRGBA& ce = desc.colorEnd;
    p.color.r = ParticleRandom(cs.r, cs.r + (ce.r - cs.r) * desc.colorVar);
    p.color.g = ParticleRandom(cs.g, cs.g + (ce.g - cs.g) * desc.colorVar);
    p.color.b = ParticleRandom(cs.b, cs.b + (ce.b - cs.b) * desc.colorVar);
    p.colorDelta.r = (ce.r - p.color.r) / p.life;
    p.colorDelta.g = (ce.g - p.color.g) / p.life;
    p.colorDelta.b = (ce.b - p.color.b) / p.life;
    // cs and ce refer to these same fields, so the raised alphas already apply in the two lines
    // below. The change stays in desc.
    desc.colorStart.a = std::max(desc.colorStart.a, 0.005f);
    desc.colorEnd.a = std::max(desc.colorEnd.a, 0.005f);
    p.color.a = ParticleRandom(cs.a, cs.a + (ce.a - cs.a) * desc.alphaVar);
    p.colorDelta.a = (ce.a - p.color.a) / p.life;

    PickRect(p);
}

void ParticleSystem::Update(float dt)
{
    if (age >= 0.0f) {
        // The emitter stops before this frame's emission, while its living particles carry on
        // until their own lives end.
        age += dt;
        if (age >= desc.lifetime)
            stopped = true;
    }
    for (int i = 0; i < particleCount;) {
        ParticleRecord& p = particles[static_cast<size_t>(i)];
        p.age += dt;
        if (p.age >= p.life) {
            // The last living particle fills the gap, and i stays put so that this one is checked
            // too. Slot order, and with it drawing order, is therefore not kept.
            p = particles[static_cast<size_t>(particleCount - 1)];
            --particleCount;
            continue;
        }
        ++i;
    }
    if (!stopped) {
        // The fraction is carried over, or low rates would never emit: 50 a second at 1/60 s is
        // 0.83, which emits none; the next frame has 1.67, emits one and keeps 0.67.
        const float due = static_cast<float>(desc.emission) * dt + emissionResidue;
        int n = 0;
        emissionResidue = 0.0f;
        if (due >= static_cast<float>(kMaxParticles)) {
            n = kMaxParticles; // more than could ever live at once
        } else if (due > 0.0f) {
            n = static_cast<int>(due);
            emissionResidue = due - static_cast<float>(n);
        }
        // Removal has already freed slots for this. Particles that find the array full are
        // dropped, not postponed.
        for (int k = 0; k < n && particleCount < kMaxParticles; ++k)
            Emit(particles[static_cast<size_t>(particleCount++)]);
    }
    // Comes after the emission, which needs the old place as the start of the line.
    previousLocation = location;
}

void ParticleSystem::MoveParticles(float dt)
{
    // Velocities are per 1/60 s: a frame of dt seconds covers dt x 60 of them.
    const float steps = dt * 60.0f;
    for (int i = 0; i < particleCount; ++i) {
        ParticleRecord& p = particles[static_cast<size_t>(i)];
        float nx = p.x - location.x;
        float ny = p.y - location.y;
        const float distance = std::sqrt(nx * nx + ny * ny);
        // A particle exactly on the emitter has no outward direction; its zero vector then gives
        // neither radial nor tangential pull.
        if (distance != 0.0f) {
            nx /= distance;
            ny /= distance;
        }
        // (nx, ny) points away from the emitter and (-ny, nx) is at right angles to it.
        // Accelerations are scaled by seconds but add to a velocity per 1/60 s: gravity 3 raises
        // vy by 3 each second, which is 180 units a second.
        p.vx += (nx * p.radialAccel + -ny * p.tangentialAccel) * dt;
        p.vy += (ny * p.radialAccel + nx * p.tangentialAccel) * dt;
        p.vy += p.gravity * dt;
        p.x += p.vx * steps;
        p.y += p.vy * steps;
        p.spin += p.spinDelta * dt;
        p.size += p.sizeDelta * dt;
        p.color.r += p.colorDelta.r * dt;
        p.color.g += p.colorDelta.g * dt;
        p.color.b += p.colorDelta.b * dt;
        p.color.a += p.colorDelta.a * dt;
        if (p.color.a < 0.0f)
            p.color.a = 0.0f;
    }
}

void ParticleSystem::Render(float parentAlpha, float ox, float oy) const
{
    if (!texture)
        return;
    const int tw = texture->Width();
    const int th = texture->Height();
    for (int i = 0; i < particleCount; ++i) {
        const ParticleRecord& p = particles[static_cast<size_t>(i)];
        // The texture is a public member and may differ from the one the rectangles were checked
        // against, so those that don't fit are left out.
        if (p.rect.x + p.rect.w > tw || p.rect.y + p.rect.h > th)
            continue;
        DrawParams params(DrawPoint{p.x + drawOffset.x + ox, p.y + drawOffset.y + oy}, 1.0f, p.size, 0);
        params.SetSource(static_cast<float>(p.rect.x), static_cast<float>(p.rect.y), static_cast<float>(p.rect.w),
                         static_cast<float>(p.rect.h));
        if (p.centreX != -1 && p.centreY != -1)
            params.SetCentre(static_cast<float>(p.centreX), static_cast<float>(p.centreY));
        params.blendMode = desc.blendMode;
        // Colour alpha stays 1 because the particle's fade is passed through params.alpha.
        params.color = useColour ? ColorRGBA(p.color.r, p.color.g, p.color.b, 1.0f) : ColorRGBA(1, 1, 1, 1);
        params.alpha = p.color.a * parentAlpha;
        params.angle = 0.0f;
        texture->Draw(params);
    }
}
