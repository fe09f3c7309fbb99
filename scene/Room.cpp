#include "scene/Room.h"

#include "engine/Files.h"
#include "engine/Xml.h"

#include <memory>
#include <tinyxml.h>

void TRoom::Load(const std::string& fileName)
{
    std::string text;
    if (!ReadWholeFile(fileName, text))
        return;
    std::unique_ptr<TiXmlDocument> document;
    if (!ParseXmlDocument(text, document))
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
