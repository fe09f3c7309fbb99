#include "scene/Effector.h"

#include "engine/Xml.h"

void TEffector::LoadFromXml(const TiXmlElement* element)
{
    mName = XmlGetString(element, "name");
}
