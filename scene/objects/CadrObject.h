#pragma once
// Frame-sheet objects: TCadrObject plays a sheet of frames (evenly timed, or
// with a time per frame) with an optional sound; TDoubleHOCadrObject plays it
// only for a limited time, with a ticking clock while the time runs.
#include "engine/draw/CadrImage.h"
#include "scene/Object.h"

#include <memory>
#include <string>

class TCadrObject : public TObject
{
public:
    TCadrObject();
    ~TCadrObject() override;

    void Draw(float parentAlpha) override;
    bool Update(float dt) override;
    void SetPosition(float px, float py, bool moveChildren) override;
    int GetKind() const override { return 18; }
    void LoadResources() override;
    void UnloadResources() override;
    void LoadState(TBaseBuffer& buffer) override;
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;
    void SaveState(TBaseBuffer& buffer) override;
    void OnFirstEnter() override;
    void Start(int step, int px, int py) override;
    void Stop(int step, int px, int py) override;

    TCadrImage* Sheet() const { return mSheet.get(); }

    std::unique_ptr<TCadrImage> mSheet;
    std::string mFrameSound;
    int mLoopCount = 1;

protected:
    void PlaceSheet();
    void DrawSheet(float parentAlpha);
};

class TDoubleHOCadrObject : public TCadrObject
{
public:
    // The clock that ticks while the time runs.
    static constexpr const char* kTickingSound = "clockticking";

    ~TDoubleHOCadrObject() override;

    void Draw(float parentAlpha) override;
    bool Update(float dt) override;
    int GetKind() const override { return 69; }
    void LoadState(TBaseBuffer& buffer) override;
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;
    void SaveState(TBaseBuffer& buffer) override;
    void Start(int step, int px, int py) override;
    void Stop(int step, int px, int py) override;
    bool IsActive() const override { return mRemaining > 0.0f; }

    float mRemaining = 0.0f;
    float mRunningTime = 0.0f;
    // This object started the ticking sound and has not stopped it yet.
    bool mTicking = false;

private:
    void StopTicking();
};
