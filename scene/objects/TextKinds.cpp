// Registration table of this family of kinds: one row per type string.
#include "scene/Object.h"
#include "scene/objects/DialogObject.h"
#include "scene/objects/KindRegistration.h"
#include "scene/objects/MapObject.h"
#include "scene/objects/ShutterObject.h"
#include "scene/objects/SimpleControlObjects.h"
#include "scene/objects/SwitcherObject.h"
#include "scene/objects/TextObjects.h"

namespace {

// Each row ties a type string to the address of MakeKind for one class. A new kind therefore needs
// its class header included above as well as a row here.
const KindRegistration kTextKinds[] = {
    {"switcher", &MakeKind<TSwitcherObject>},
    {"shutter_object", &MakeKind<TShutterObject>},
    {"timer", &MakeKind<TTimerObject>},
    {"shape", &MakeKind<TShapeObject>},
    {"counter", &MakeKind<TActivateCounter>},
    {"textinfo", &MakeKind<TTextInfoObject>},
    {"textinfoswitch", &MakeKind<TTextInfoSwitchImageObject>},
    {"map_obj", &MakeKind<TMapObject>},
    {"dialog_obj", &MakeKind<TDialogObject>},
    {"text_obj", &MakeKind<TTextObject>},
    {"click_button", &MakeKind<TClickButtonObject>},
    {"seq_show", &MakeKind<TShowSequenceObject>},
    {"mouse_enter", &MakeKind<TMouseEnterObject>},
};

} // namespace

// The table is local to this file, so its kinds reach a factory only through this call, which
// passes all rows at once.
void RegisterTextKinds(TObjectFactory& factory)
{
    RegisterKindTable(factory, kTextKinds);
}
