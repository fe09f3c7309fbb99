/*
 * Runs one particle system for an object. Start only marks the object active; the next Update
 * builds and fires the system, and later updates age it until it has stopped and its last particle
 * is gone. mActive decides whether a system may be built, not whether an existing one runs, so a
 * system already emitting plays on after the flag is cleared.
 */
#include "scene/objects/ParticleObject.h"

#include "engine/files/BufferBin.h"
#include "engine/files/Log.h"
#include "engine/draw/StaticImage.h"
#include "engine/files/Xml.h"

TParticleObject::TParticleObject() = default;

void TParticleObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TObject::LoadFromXml(element, folder);
    mDescriptionName = XmlGetString(element, "particle", mDescriptionName);
    mSourceKind = XmlGetInt(element, "particletype", mSourceKind);
    mOutline.clear();
    std::vector<std::string> entries;
    XmlGetList(element, "points", ';', entries);
    for (const std::string& entry : entries) {
        std::vector<std::string> parts;
        size_t start = 0;
        for (;;) {
            const size_t dot = entry.find('.', start);
            parts.push_back(entry.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
            if (dot == std::string::npos)
                break;
            start = dot + 1;
        }
        // Coordinates are split at a dot, as in "10.20;30.20". An entry without exactly two parts,
        // such as "10" or "1.2.3", is skipped and adds no point.
        if (parts.size() == 2)
            mOutline.push_back(Point(ParseIntExpr(parts[0]), ParseIntExpr(parts[1])));
    }
    if (mOutline.size() >= 2) {
        FitToOutline(*this, mOutline);
        // The outline is closed by repeating its first point, so a triangle of three points is
        // stored as four; one already closed stays as it is.
        if (mOutline.front().x != mOutline.back().x || mOutline.front().y != mOutline.back().y)
            mOutline.push_back(mOutline.front());
    }
    // The shape found in the data outranks "particletype", which counts only without an outline
    // and without a size.
    if (!mOutline.empty())
        mSourceKind = kAreaPolygon;
    else if (width > 0.0f && height > 0.0f)
        mSourceKind = kAreaRect;
}

void TParticleObject::Start(int step, int px, int py)
{
    (void)step;
    (void)px;
    (void)py;
    mSystem.reset();
    mActive = true;
}

bool TParticleObject::MakeSystem()
{
    // Built in a local pointer and handed over at the end, so a failed load never leaves a
    // half-made system in mSystem.
    auto system = std::make_unique<ParticleSystem>();
    const TexturePtr texture = mImage ? mImage->GetTexture() : TexturePtr();
    if (mDescriptionName.empty() || !system->Load(mDescriptionName, texture)) {
        if (!mLoggedMissing)
            TLog::Instance()->Printf("particle object \"%s\": description \"%s\" can't be read, nothing emitted",
                                     name.c_str(), mDescriptionName.c_str());
        mLoggedMissing = true;
        return false;
    }
    if (mSourceKind == kAreaRect) {
        system->areaType = kAreaRect;
        system->areaWidth = width;
        system->areaHeight = height;
    } else if (mSourceKind == kAreaPolygon) {
        system->SetSourcePolygon(mOutline);
    }
    // The engine centres a rectangle area on the emitter, while outlines and
    // texels count from its corner: a rectangle source fires from the
    // middle of the object's rectangle.
    if (mSourceKind == kAreaRect)
        system->Fire(x + width * 0.5f, y + height * 0.5f);
    else
        system->Fire(x, y);
    mSystem = std::move(system);
    return true;
}

bool TParticleObject::Update(float dt)
{
    if (mActive && !mSystem && !MakeSystem()) {
        // A description that can't be read leaves the object still.
        mActive = false;
        return false;
    }
    if (mSystem && dt != 0.0f) {
        mSystem->Update(dt);
        mSystem->MoveParticles(dt);
        if (mSystem->IsStopped() && mSystem->ParticleCount() == 0) {
            // A system that ends here is finished for good until the next Start.
            mSystem.reset();
            mActive = false;
        }
    }
    // The system ages twice per update; one that ends here starts afresh on
    // the next update.
    if (mSystem) {
        // With dt 0.02 the system is updated by 0.04 in all, while its particles are moved by
        // 0.02.
        mSystem->Update(dt);
        if (mSystem->IsStopped() && mSystem->ParticleCount() == 0)
            mSystem.reset();
    }
    return false;
}

void TParticleObject::Draw(float parentAlpha)
{
    if (visible && mSystem)
        mSystem->Render(parentAlpha, 0.0f, 0.0f);
}

void TParticleObject::SaveState(TBaseBuffer& buffer)
{
    TObject::SaveState(buffer);
    // Only the flag is saved, not the particles: after a load, an active object builds a new
    // system and plays it from the beginning.
    buffer.WriteByte(mActive ? 1 : 0);
}

void TParticleObject::LoadState(TBaseBuffer& buffer)
{
    TObject::LoadState(buffer);
    mActive = buffer.ReadByte() != 0;
    mSystem.reset();
}
