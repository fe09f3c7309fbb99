#include "scene/Room.h"

#include "engine/Files.h"
#include "engine/Xml.h"

#include <tinyxml.h>

void TRoom::Load(const std::string& fileName)
{
    std::string text;
    if (!ReadWholeFile(fileName, text))
        return;
    TiXmlDocument document;
    if (!ParseXmlText(document, text, nullptr) || !document.RootElement())
        return;
    mFileName = fileName;
    mLoaded = true;
}

void TRoom::Activate(int mode)
{
    static_cast<void>(mode);
    if (mActivated)
        return;
    mActivated = true;
}

void TRoom::Show()
{
    TBaseRoom::Show();
}

void TRoom::Update(float dt)
{
    TBaseRoom::Update(dt);
}

void TRoom::Draw()
{
    TBaseRoom::Draw();
}
