// Registration table of this family of kinds: one row per type string.
#include "scene/Object.h"
#include "scene/objects/ChangeOnClickObject.h"
#include "scene/objects/ClockObject.h"
#include "scene/objects/KindRegistration.h"
#include "scene/objects/PlacesObject.h"
#include "scene/objects/PuzzleControlObjects.h"
#include "scene/objects/SliderObject.h"
#include "scene/objects/SpinnerObject.h"

namespace {

// Type strings must stay distinct, but classes may repeat: "places_handle_object" and
// "places_handle_object2" both make a TPlacesHandleObject, and the two "placesitems_handle" rows
// share a class too. A trailing 2 does not always mean an alias, since "light_checkbutton2" makes
// TLCBResetOnUnlockObject and not the class of "light_checkbutton".
const KindRegistration kPuzzleKinds[] = {
    {"places_object", &MakeKind<TPlacesObject>},
    {"places_handle_object", &MakeKind<TPlacesHandleObject>},
    {"places_handle_object2", &MakeKind<TPlacesHandleObject>},
    {"placesitems_object", &MakeKind<TPlacesItemsObject>},
    {"placesitems_handle_object", &MakeKind<TPlacesItemsHandleObject>},
    {"placesitems_handle_object2", &MakeKind<TPlacesItemsHandleObject>},
    {"moving_clock_arrow", &MakeKind<TMovingClockArrowObject>},
    {"multytool", &MakeKind<TMultyToolObject>},
    {"button_seq_control", &MakeKind<TButtonSequenceControlObject>},
    {"light_checkbutton", &MakeKind<TLightCheckButtonObject>},
    {"light_checkbutton2", &MakeKind<TLCBResetOnUnlockObject>},
    {"slider", &MakeKind<TSliderObject>},
    {"dragslider", &MakeKind<TDragSliderObject>},
    {"springedobj", &MakeKind<TSpringedObject>},
    {"clockarrow", &MakeKind<TClockArrowObject>},
    {"limitedarrow", &MakeKind<TLimitedArrowObject>},
    {"clock", &MakeKind<TClockObject>},
    {"blending_obj", &MakeKind<TBlendingObject>},
    {"slide_rotator", &MakeKind<TSlideImageRotator>},
    {"case_lock", &MakeKind<TCaseLockObject>},
    {"change_on_click", &MakeKind<TChangeOnClickObject>},
    {"change_on_clickp", &MakeKind<TChangeOnClickParentObject>},
    {"change_on_activate", &MakeKind<TChangeOnActivateObject>},
    {"change_on_activatep", &MakeKind<TChangeOnActivateParentObject>},
    {"spinner", &MakeKind<TSpinnerObject>},
    {"spinner_seq", &MakeKind<TSpinnerSequenceObject>},
    {"spinner_echo", &MakeKind<TSpinnerEchoObject>},
};

} // namespace

// The table is private to this source file, so other code reaches its rows only through this call.
// No row count is passed along, so adding a kind takes one new row, plus the include for its
// class. The array has static storage, so the strings and function pointers in it stay valid for
// the whole run.
void RegisterPuzzleKinds(TObjectFactory& factory)
{
    RegisterKindTable(factory, kPuzzleKinds);
}
