#pragma once
// Small helpers for the effector tests: effectors read from XML text, a
// target whose drawn position differs from its raw one, fixed-step runs,
// and a listener that counts what it hears.
#include "engine/draw/DrawObject.h"
#include "engine/files/Log.h"
#include "scene/Effector.h"
#include "scene/EffectorListener.h"
#include "scene/EffectorKinds.h"
#include "scene/SceneFactories.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>
#include <string>
#include <vector>

// Draws centred like a scene object with draw type 1: the drawn left and
// top (GetX, GetY) lie half a size before the raw position.
class CentredTarget : public DrawObject
{
public:
    CentredTarget(float px, float py, float w = 40.0f, float h = 20.0f)
    {
        DrawObject::SetPosition(px, py, false);
        width = w;
        height = h;
    }
    float GetX() const override { return x - scaleX * width * 0.5f; }
    float GetY() const override { return y - scaleY * height * 0.5f; }
    void SetPosition(float px, float py, bool moveChildren) override
    {
        ++positionCalls;
        DrawObject::SetPosition(px, py, moveChildren);
    }
    int positionCalls = 0;
};

class CountingListener : public TEffectorListener
{
public:
    void OnEffectorStarted(TEffector*) override { ++started; }
    void OnEffectorStopped(TEffector*) override { ++stopped; }
    void OnEffectorChannelFinished(TEffector*, int channel) override { finished.push_back(channel); }
    int started = 0;
    int stopped = 0;
    std::vector<int> finished;
};

// An effector of the element's "type", loaded from the element's text.
inline std::unique_ptr<TEffector> LoadEffector(const std::string& xml)
{
    TiXmlDocument doc;
    doc.Parse(xml.c_str());
    const TiXmlElement* element = doc.RootElement();
    if (!element)
        return nullptr;
    const char* type = element->Attribute("type");
    std::unique_ptr<TEffector> effector = CreateEffector(type ? type : "");
    if (effector)
        effector->LoadFromXml(element);
    return effector;
}

// Runs the effector for steps updates of dt.
inline void Step(TEffector& effector, int steps, float dt)
{
    for (int i = 0; i < steps; ++i)
        effector.Update(dt);
}

// Collects the log lines written while it lives (in a temporary user folder).
class LogCapture
{
public:
    LogCapture()
    {
        TLog::Destroy();
        TLog::Instance()->UserFolderReady();
    }
    ~LogCapture() { TLog::Destroy(); }
    std::string Home() const { return mHome.UserFolder(); }
    std::string Text()
    {
        TLog::Destroy();
        std::string text = ReadTextFile(mHome.UserFolder() + "/log.txt");
        TLog::Instance()->UserFolderReady();
        mSeen += text;
        return mSeen;
    }

private:
    TempDataHome mHome;
    std::string mSeen;
};
