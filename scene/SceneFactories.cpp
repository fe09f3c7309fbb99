/*
 * Turns type strings into new scene objects and effectors, and manages the global pointers to the
 * factories that do it. An object or effector factory fills its map of maker functions while it is
 * constructed, and each later request is a lookup in that map followed by a call to the maker
 * found. Object types are also checked against a fixed kind table when they are registered, while
 * effector types are not. The pointers are filled by CreateSceneFactories, or earlier on demand,
 * and FreeSceneFactories deletes whatever they hold.
 */
#include "scene/SceneFactories.h"

#include "scene/Effector.h"
#include "scene/EffectorKinds.h"
#include "scene/Object.h"
#include "scene/Room.h"

TBaseObjectFactory* gObjectFactory = nullptr;
TBaseRoomFactory* gRoomFactory = nullptr;
TBaseEffectorsFactory* gEffectorsFactory = nullptr;

// The table is built on the first call and never changed afterwards, so references to it and the
// row pointers from FindObjectKind stay valid while the program runs.
const std::vector<TObjectKindRow>& ObjectKindTable()
{
    // A type needs a row here before TObjectFactory::Register accepts a maker for it. Kind ids
    // don't identify a row: "places_handle_object" and "places_handle_object2" share both class
    // and kind 32, "group" and "fgroup" share kind 42 with different classes, and unrelated rows
    // such as "mover" and "timer" both carry 0.
    static const std::vector<TObjectKindRow> kTable = {
        {"switcher", "TSwitcherObject", 2},
        {"hidden", "THiddenObject", 1},
        {"mover", "TMoverObject", 0},
        {"arc_mover", "TArcMoverObject", 13},
        {"shutter_object", "TShutterObject", 34},
        {"multytool", "TMultyToolObject", 0},
        {"particle", "TParticleObject", 47},
        {"cloud", "TCloudsObject", 0},
        {"animlinemover", "TLineMovingAnimObject", 12},
        {"anim", "TAnimObject", 11},
        {"cadrobj", "TCadrObject", 18},
        {"cadritemsobj", "TCadrItemsObject", 19},
        {"udflex", "TUDFlexibleObject", 25},
        {"tag_object", "TTagObject", 38},
        {"labyrinth_object", "TLabyrinthObject", 26},
        {"balance_object", "TBalanceObject", 15},
        {"places_object", "TPlacesObject", 33},
        {"places_handle_object", "TPlacesHandleObject", 32},
        {"places_handle_object2", "TPlacesHandleObject", 32},
        {"placesitems_object", "TPlacesItemsObject", 33},
        {"placesitems_handle_object", "TPlacesItemsHandleObject", 32},
        {"placesitems_handle_object2", "TPlacesItemsHandleObject", 32},
        {"ball_shooter_object", "TBallShooterObject", 16},
        {"asterix", "TAsterixObject", 14},
        {"gun_ball", "TGunBallObject", 0},
        {"moving_clock_arrow", "TMovingClockArrowObject", 30},
        {"button_seq_control", "TButtonSequenceControlObject", 17},
        {"light_checkbutton", "TLightCheckButtonObject", 27},
        {"light_checkbutton2", "TLCBResetOnUnlockObject", 28},
        {"slider", "TSliderObject", 35},
        {"dragslider", "TDragSliderObject", 36},
        {"springedobj", "TSpringedObject", 37},
        {"timer", "TTimerObject", 0},
        {"shape", "TShapeObject", 45},
        {"focuser", "TFocuserObject", 60},
        {"ghost", "TGhostObject", 22},
        {"infrared", "TInfraredObject", 23},
        {"clockarrow", "TClockArrowObject", 20},
        {"limitedarrow", "TLimitedArrowObject", 29},
        {"clock", "TClockObject", 21},
        {"video", "TVideoObject", 10},
        {"animfile", "TAnimFileObject", 39},
        {"transp", "TTransparentObject", 40},
        {"bring_to_top", "TBringToTopObject", 41},
        {"group", "TGroupObject", 42},
        {"fgroup", "TFoudedGroupObject", 42},
        {"slide_rotator", "TSlideImageRotator", 43},
        {"case_lock", "TCaseLockObject", 44},
        {"rotator", "TRotatorObject", 46},
        {"counter", "TActivateCounter", 48},
        {"textinfo", "TTextInfoObject", 49},
        {"textinfoswitch", "TTextInfoSwitchImageObject", 50},
        {"morph_obj", "TMorphingObject", 51},
        {"double_morph_obj", "TDoubleMorphingObject", 51},
        {"morph_obj2", "TMorphingObject2", 52},
        {"map_obj", "TMapObject", 53},
        {"sound_obj", "TSoundObject", 54},
        {"me_group", "TMouseEventsGroup", 55},
        {"dialog_obj", "TDialogObject", 56},
        {"uv_obj", "TUVObject", 57},
        {"uvspin_obj", "TUVSpinObject", 59},
        {"light_obj", "TLightObject", 58},
        {"fading_video", "TLightObject", 58},
        {"delay_loops_sound", "TDelayLoopsSoundObject", 62},
        {"blending_obj", "TBlendingObject", 63},
        {"collection_item", "TCollectionItemObject", 64},
        {"note_collection", "TNoteCollectionObject", 65},
        {"note_collection_item", "TNoteCollectionItemObject", 66},
        {"doublescore", "TDoubleScoreObject", 67},
        {"doublescorecounter", "TDoubleHOCadrObject", 69},
        {"text_obj", "TTextObject", 68},
        {"change_on_click", "TChangeOnClickObject", 70},
        {"change_on_clickp", "TChangeOnClickParentObject", 71},
        {"spinner", "TSpinnerObject", 72},
        {"spinner_seq", "TSpinnerSequenceObject", 73},
        {"spinner_echo", "TSpinnerEchoObject", 74},
        {"click_button", "TClickButtonObject", 75},
        {"change_on_activate", "TChangeOnActivateObject", 76},
        {"change_on_activatep", "TChangeOnActivateParentObject", 77},
        {"finish_video_wrapper", "TFinishVideoWrapperObject", 78},
        {"conjunct_weight", "TConjunctWeightObject", 79},
        {"conjunct_weightp", "TConjunctWeightParentObject", 80},
        {"weight_system", "TWeightSystemObject", 83},
        {"weight_part", "TWeightPartObject", 82},
        {"seq_show", "TShowSequenceObject", 0},
        {"finder_mover", "TFinderMoverObject", 0},
        {"mouse_enter", "TMouseEnterObject", 84},
        {"target", "TTargetObject", 85},
        {"trajectorymovercadr2", "TrajectoryMoverCadrImage2Object", 0},
    };
    return kTable;
}

// Walks the rows from the top and compares whole strings, so "slide" matches neither "slider" nor
// "slide_rotator". The empty string matches no row and gives null.
const TObjectKindRow* FindObjectKind(const std::string& type)
{
    for (const TObjectKindRow& row : ObjectKindTable())
        if (type == row.type)
            return &row;
    return nullptr;
}

// ---- Objects ---------------------------------------------------------------------------

TObjectFactory::TObjectFactory()
{
    // The maker map is already constructed when this body runs, so the registration can fill it
    // through this object.
    RegisterObjectKinds(*this);
}

// A type without a table row, or a null maker, is dropped without notice and leaves the map as it
// was. Registering a type again replaces its earlier maker.
void TObjectFactory::Register(const std::string& type, TObjectMaker maker)
{
    if (FindObjectKind(type) && maker)
        mMakers[type] = maker;
}

// This is false for the empty type, which can't be registered, although MakeObject does build a
// plain TObject for it.
bool TObjectFactory::HasMaker(const std::string& type) const
{
    return mMakers.count(type) > 0;
}

TObject* TObjectFactory::MakeObject(const std::string& type)
{
    if (type.empty())
        return new TObject();
    // A lookup with find leaves the map unchanged for an unknown type, where operator[] would
    // insert a null maker that HasMaker then counts.
    auto it = mMakers.find(type);
    return it == mMakers.end() ? nullptr : it->second();
}

// Creates the factory on demand, so callers need not wait for CreateSceneFactories. The reference
// is good only until FreeSceneFactories runs; a call after that builds a new factory.
TBaseObjectFactory& ObjectFactory()
{
    if (!gObjectFactory)
        gObjectFactory = new TObjectFactory();
    return *gObjectFactory;
}

// ---- Rooms -----------------------------------------------------------------------------

TRoom* TRoomFactory::Create(int a, int b)
{
    (void)a;
    (void)b;
    // The instance that makes a room while the global pointer is empty becomes the global factory,
    // and from then on FreeSceneFactories is what deletes it.
    if (!gRoomFactory)
        gRoomFactory = this;
    return new TRoom();
}

// ---- Effectors -------------------------------------------------------------------------

TEffectorsFactory::TEffectorsFactory()
{
    RegisterEffectorKinds(*this);
}

// Unlike MakeObject, this has no special case for an empty type: it is looked up like any other
// and gives null when it isn't registered.
TEffector* TEffectorsFactory::MakeEffector(const std::string& type)
{
    auto it = mMakers.find(type);
    return it == mMakers.end() ? nullptr : it->second();
}

// There is no kind table to check against here, so any type string is taken as long as the maker
// isn't null. The last maker registered for a type wins.
void TEffectorsFactory::Register(const std::string& type, TEffectorMaker maker)
{
    if (maker)
        mMakers[type] = maker;
}

// ---- Lifetime --------------------------------------------------------------------------

void CreateSceneFactories()
{
    // ObjectFactory may have filled this pointer already. Keeping that factory preserves the
    // makers registered on it and avoids leaking it.
    if (!gObjectFactory)
        gObjectFactory = new TObjectFactory();
    if (!gRoomFactory)
        gRoomFactory = new TRoomFactory();
    if (!gEffectorsFactory)
        gEffectorsFactory = new TEffectorsFactory();
}

void FreeSceneFactories()
{
    delete gEffectorsFactory;
    // Each pointer is emptied after its delete, so a second call does nothing and a later
    // CreateSceneFactories builds new factories instead of keeping dangling ones.
    gEffectorsFactory = nullptr;
    delete gObjectFactory;
    gObjectFactory = nullptr;
    delete gRoomFactory;
    gRoomFactory = nullptr;
}
