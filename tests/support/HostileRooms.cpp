/*
 * Lists, for many kinds of game object, a room that holds one and the attributes to fill with
 * hostile values, and writes such a room as text. A test takes a row of HostileOwners(), one of
 * its attributes and a value, and HostileRoomText() then reads the shipped room, finds the owner,
 * drops unrelated objects, sets the attribute and prints the result. The tables are built once at
 * first use and only read afterwards, so rooms can be made in any order. Each call parses its own
 * copy of the room, so no change carries over to the next.
 */
#include "support/HostileRooms.h"

#include "engine/motion/Tween.h"
#include "engine/files/Xml.h"

#include <tinyxml.h>

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

namespace {

using Attributes = std::vector<HostileAttribute>;

// Numbers on the element itself, written plainly: "a b c".
Attributes Plain(const std::string& names, const std::string& element = std::string())
{
    // Makes one entry per word, so each name is tried by itself while the others keep their
    // shipped values. Literals that are split over two lines in the table need the space at the
    // break, or two names would merge into one.
    Attributes out;
    std::istringstream in(names);
    std::string name;
    while (in >> name)
        out.push_back({element, name, "#", ""});
    return out;
}

// One attribute with its own pattern and companions.
Attributes One(const std::string& element, const std::string& name, const std::string& pattern,
               const std::string& also = std::string())
{
    // Returns a list of one so that it can stand beside Plain() in a Join().
    return {{element, name, pattern, also}};
}

// The numbers every positioned image reads (file name aside) on the
// element given.
Attributes Image(const std::string& element)
{
    return Plain("x y angle alpha trancex trancey scx scy tcx tcy", element);
}

// Keeps order and repeats. A name listed twice with different patterns makes two separate cases,
// not one that overrides the other.
Attributes Join(std::initializer_list<Attributes> parts)
{
    Attributes out;
    for (const Attributes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// A frame sheet read by the frame-image loader.
Attributes FrameSheet()
{
    return Plain("cadr_width cadr_height frames speed tw th");
}

// The timed lists and numbers of a video object.
Attributes Video(const std::string& sound)
{
    // The sound name fills the first half of the pair, so "bounce" with the value -1 gives
    // "bounce,-1". The name goes through the pattern as well, so it must not contain '#'.
    return Join({Plain("maxcountactive loop fps repeattime repeatrand"), One("", "sounds", sound + ",#"),
                 One("", "monologs", "m1,#;m2,#")});
}

Attributes Mover()
{
    // The first pattern makes both points hostile; the second keeps 100,100 as a normal start, so
    // that the value arrives only with the second point. The time is likewise given as a list of
    // two and as a single number.
    return Join({One("", "poss", "#,#;#,#"), One("", "poss", "100,100;#,#"), One("", "time", "#;#"),
                 One("", "time", "#")});
}

// Paths are relative to assets/, which HostileRoomText() puts in front. A path that can't be
// opened shows up only as an empty room text.
const char* const kChangers = "rooms/samples/puzzles/changers.xml";
const char* const kControls = "rooms/samples/puzzles/controls.xml";
const char* const kTextControls = "rooms/samples/text/controls.xml";
const char* const kHidden = "rooms/samples/items/hidden.xml";
const char* const kFinder = "rooms/samples/items/finder.xml";
const char* const kAnim = "rooms/samples/decor/anim.xml";
const char* const kContainers = "rooms/samples/decor/containers.xml";
const char* const kLights = "rooms/samples/decor/lights.xml";
const char* const kMorph = "rooms/samples/decor/morph.xml";
const char* const kParticles = "rooms/samples/decor/particles.xml";
const char* const kRotators = "rooms/samples/decor/rotators.xml";
const char* const kSound = "rooms/samples/decor/sound.xml";
const char* const kTrajectory = "rooms/samples/decor/trajectory.xml";
const char* const kEffectors = "rooms/samples/decor/effectors.xml";
const char* const kPlaces = "rooms/samples/puzzles/places.xml";
const char* const kPlaces2 = "rooms/samples/puzzles/places2.xml";
const char* const kClock = "rooms/samples/puzzles/clock.xml";
const char* const kSpinners = "rooms/samples/puzzles/spinners.xml";
const char* const kBalance = "rooms/samples/machines/balance.xml";
const char* const kShooter = "rooms/samples/machines/shooter.xml";
const char* const kText = "rooms/samples/text/text.xml";
const char* const kState = "rooms/samples/state/state.xml";

// Each row gives the type, the room file, the id and the attributes. A blank id takes the first
// object of that type in document order, so adding an earlier one to the room changes which object
// is tested; an id is needed where a room has several that matter, as with "kite" and "hops".
// Types starting with '@' stand for elements that aren't objects and are looked up by
// FindOwnerElement(). A row may have no attributes of its own.
std::vector<HostileOwner> MakeOwners()
{
    // The last field of an attribute sets up companions before the hostile value is written:
    // "frames=4" sets one and "-rightangle" removes one. Patterns mix fixed and hostile parts to
    // reach different cases: "0.0.#.#" keeps the corner normal and spoils only the size. A fixed
    // companion can also keep a difference small at a far offset: "u2=100000010" with u1 at
    // 100000000 leaves a span of 10. In a labyrinth row, the value -1 gives "-1 -1 -1 0 0 0 0 0".
    std::vector<HostileOwner> owners = {
        // The attributes every object reads, on a plain object.
        {"", kClock, "face",
         Join({Plain("drawtype maxclicks maxclickstool freezeclicks fc freezetoolclicks ftc delayclick testalpha "
                     "holdtoolafteruse a alpha angle scale scalex scaley hpx hpy blink bx by x y w h tag toolpower "
                     "tcx tcy drawz"),
               One("", "cliprect", "#.#.#.#"), One("", "cliprect", "0.0.#.#"), One("", "cliprect", "#.#.100.100"),
               One("", "texrects", "#.#.#.#", "frames=4 texw=64 animmode=loop framedelay=0.1"),
               One("", "texrects", "0.0.#.#", "frames=4 texw=64 animmode=loop framedelay=0.1"),
               One("", "frames", "#", "texrects=0.0.16.16 texw=64 animmode=loop framedelay=0.1"),
               One("", "texw", "#", "texrects=0.0.16.16 frames=4 animmode=loop framedelay=0.1"),
               One("", "startframe", "#", "texrects=0.0.16.16 frames=4 texw=64 animmode=noloop framedelay=0.1"),
               One("", "framedelay", "#", "texrects=0.0.16.16 frames=4 texw=64 animmode=loop"),
               One("", "flags", "lit.#;lit.#.on"), One("", "eflags", "lit.#"), One("", "tflags", "lit.#")})},
        // Containers.
        {"transp", kContainers, "", {}},
        {"bring_to_top", kContainers, "", {}},
        {"group", kContainers, "", {}},
        {"fgroup", kContainers, "", {}},
        {"me_group", kContainers, "", {}},
        // Text, info and dialog kinds.
        {"text_obj", kFinder, "counter", Plain("x y w h", "object")},
        {"textinfo", kText, "", {}},
        {"textinfoswitch", kText, "",
         Join({Plain("previewx previewy"), Plain("x y", "image_switcher/image")})},
        {"dialog_obj", kText, "", {}},
        // Map location.
        {"map_obj", "rooms/samples/text/map.xml", "samplemap",
         Join({Plain("out_time prev_time prev_offset"), Image("cur_img"), Plain("x y", "prev_img")})},
        // Simple controls.
        {"shape", kTextControls, "", Join({One("", "points", "#.#;#.#;#.#"), One("", "points", "0.0;#.#;10.10")})},
        {"mouse_enter", kTextControls, "", {}},
        {"counter", kTextControls, "", Plain("count")},
        {"timer", kTextControls, "", Plain("time maxactive")},
        {"click_button", kTextControls, "", Image("img")},
        {"seq_show", kTextControls, "", Plain("showtime delaytime count")},
        // Puzzle controls.
        {"light_checkbutton", kControls, "light2", Join({Plain("unpushtime"), Image("normal_image")})},
        {"light_checkbutton2", kControls, "", Join({Plain("unpushtime"), Image("pushed_image")})},
        {"button_seq_control", kControls, "", Plain("unlock_time")},
        {"case_lock", kControls, "", Join({Plain("delay"), One("", "combination", "#,#,#")})},
        {"multytool", kControls, "", {}},
        // Sound kinds.
        {"sound_obj", kSound, "", {}},
        {"delay_loops_sound", kSound, "", Join({Plain("loop"), One("", "delays", "#,#"), One("", "delays", "#")})},
        // Particles and clouds.
        {"particle", kParticles, "", Join({Plain("particletype"), One("", "points", "#.#;#.#;#.#")})},
        {"cloud", kParticles, "sky",
         Join({Plain("speed speed2"), One("", "rect", "#,#,#,#"), One("", "rect", "0,0,#,#"),
               One("", "speed", "#", "up=1")})},
        // Light and UV kinds.
        {"light_obj", kLights, "", Plain("da mina maxa mint maxt")},
        {"fading_video", kLights, "", Plain("da mina maxa mint maxt")},
        {"uv_obj", kLights, "",
         Join({Plain("u1 v1 u2 v2"), One("", "u1", "#", "u2=100000010"), One("", "v1", "#", "v2=100000010")})},
        {"uvspin_obj", kLights, "", Join({Plain("u1 v1 u2 v2 time stime"), One("", "u1", "#", "u2=100000010")})},
        // Hidden-object items.
        {"hidden", kHidden, "", Join({Plain("speed time maxalpha minalpha pause"),
                                      One("", "pause", "#", "animtype=flashrepeat")})},
        {"doublescore", kHidden, "", Plain("time")},
        {"cadrobj", kHidden, "",
         Join({Plain("frames tw th speed loop"), One("", "ctime", "#,#,#,#", "timed=1")})},
        {"doublescorecounter", kHidden, "", Plain("frames tw th speed loop time")},
        {"cadritemsobj", kHidden, "", Plain("speed count")},
        // Finder and collections.
        {"finder_mover", kFinder, "", Join({Mover(), Plain("textx texty count curcount awaytime")})},
        {"collection_item", kFinder, "", {}},
        {"note_collection", kFinder, "", {}},
        {"note_collection_item", kFinder, "", Plain("text_alpha_time tx ty")},
        // Switcher.
        {"switcher", "rooms/samples/text/switcher.xml", "left",
         Join({Plain("startcadr speed delay"), One("", "poss", "#,#;#,#;#,#")})},
        // Morphing kinds.
        {"morph_obj", kMorph, "", Plain("time min_alpha max_alpha pause pause2 mx my score")},
        {"double_morph_obj", kMorph, "", Plain("time min_alpha max_alpha pause pause2 mx my score")},
        {"morph_obj2", kMorph, "", Plain("time pause score x1 y1 x2 y2")},
        // Image changers.
        {"change_on_click", kChangers, "", Join({Plain("correct_idx cur_idx morphing_time"), Image("img")})},
        {"change_on_clickp", kChangers, "", {}},
        {"change_on_activate", kChangers, "", Join({Plain("alpha_time cur_idx"), Image("img")})},
        {"change_on_activatep", kChangers, "", One("", "idxs", "#,#")},
        {"blending_obj", kChangers, "", Plain("time")},
        {"slide_rotator", kChangers, "wheel",
         Join({Plain("rtime cur_image num_of_images"), One("", "cur_image", "#", "vis_rect=0.0.48.60000"),
               One("", "vis_rect", "#.#.#.#"), One("", "vis_rect", "0.0.48.#"),
               One("", "vis_rect", "0.0.48.#", "cur_image=60000"), One("", "vis_rect", "0.0.#.48"),
               One("", "vis_rect", "#.#.48.48"), Image("img")})},
        // Places and handles.
        {"places_object", kPlaces, "", Plain("alpha trancex trancey scx scy")},
        {"places_handle_object", kPlaces, "", Plain("moving_time")},
        {"places_handle_object2", kPlaces2, "", Plain("moving_time")},
        {"placesitems_object", kPlaces, "", Plain("correctindex index alpha trancex trancey scx scy")},
        {"placesitems_handle_object", kPlaces, "", Plain("moving_time")},
        {"placesitems_handle_object2", kPlaces2, "", Plain("moving_time")},
        // Shutter.
        {"shutter_object", "rooms/samples/text/shutter.xml", "", Plain("shutter_offset ball_offset")},
        // Movers.
        {"mover", "rooms/samples/items/movers.xml", "", Mover()},
        {"target", "rooms/samples/items/movers.xml", "", Join({Mover(), Plain("targetradius maxradius")})},
        // Arc mover.
        {"arc_mover", "rooms/samples/items/arc.xml", "",
         Plain("rectX rectY rectW rectH startAngle sweepAngle time loop")},
        // Animation kinds.
        {"anim", kAnim, "",
         Join({FrameSheet(), Plain("pause diff startX startY endX endY time", "movedat")})},
        {"animlinemover", kAnim, "",
         Join({FrameSheet(), Plain("pause diff startX startY endX endY time", "movedat")})},
        {"animfile", kAnim, "", {}},
        {"focuser", kAnim, "", Plain("time")},
        {"udflex", kShooter, "", Plain("time")},
        // Trajectory-moved frame images.
        {"trajectorymovercadr2", kTrajectory, "kite",
         Join({Plain("offy offx scale w h id movetime addangle startagaintime trtype"),
               Plain("count frames speed cadrw cadrh tw th startcadr centerx centery"), Plain("x y z", "object")})},
        {"trajectorymovercadr2", kTrajectory, "hops",
         Join({One("", "points", "#,#;#,#;#,#;#,#"), One("", "movetime", "#;#"), One("", "delayafter", "#;#"),
               One("", "points", "#,#;#,#;#,#", "trtype=2 movetime=2")})},
        // Clock and clock hands.
        {"clockarrow", kClock, "hour",
         Join({Plain("rightangle"), One("", "rx", "#", "-rightangle"), One("", "ry", "#", "-rightangle")})},
        {"limitedarrow", kBalance, "",
         Join({Plain("lbound ubound rightangle"), One("", "rx", "#", "-rightangle")})},
        {"clock", kClock, "", {}},
        {"moving_clock_arrow", kClock, "", Plain("start_count div_num time_per_div time_tick time_tack")},
        // Sliders.
        {"slider", kBalance, "", Plain("length def_val val")},
        {"dragslider", kBalance, "", Plain("length def_val val")},
        {"springedobj", kShooter, "", Plain("length def_val val time")},
        // Spinners.
        {"spinner", kSpinners, "",
         Join({Plain("dy time cur"), One("", "rect", "#,#,#,#"), One("", "rect", "0,0,#,#"), Image("img")})},
        {"spinner_seq", kSpinners, "", One("", "correct", "#,#,#")},
        {"spinner_echo", kSpinners, "", Image("img")},
        // Rotators.
        {"asterix", kRotators, "", Plain("rot_time")},
        {"rotator", kRotators, "", Join({Plain("turns time"), Image("img")})},
        // Video, ghost and infrared objects.
        {"video", "rooms/samples/ghosts/video.xml", "", Video("bounce")},
        {"finish_video_wrapper", "rooms/samples/ghosts/video.xml", "", {}},
        {"ghost", "rooms/samples/ghosts/ghost.xml", "", Video("boo")},
        {"infrared", "rooms/samples/ghosts/infrared.xml", "", Plain("speed")},
        // Weights and balances.
        {"weight_system", "rooms/samples/machines/weights.xml", "",
         Plain("maxangle maxweightdif sholder completevalue")},
        {"weight_part", "rooms/samples/machines/weights.xml", "", Plain("maxobj platex platey platew")},
        {"conjunct_weight", "rooms/samples/machines/conjunct.xml", "",
         Join({Plain("mov_time cpos"), One("", "ppos", "#,#;#,#;#,#"), One("", "ppos", "460,310;#,#")})},
        {"conjunct_weightp", "rooms/samples/machines/conjunct.xml", "", Plain("cor_pos")},
        {"balance_object", kBalance, "", Join({Plain("ballpos"), One("", "values", "#,#,#,#,#")})},
        // Labyrinth.
        {"labyrinth_object", "rooms/samples/machines/labyrinth.xml", "",
         Join({Plain("rows cols"), Plain("width height", "rect"), Plain("start_i start_j end_i end_j", "map_desc"),
               One("map_desc/map", "row", "# # # 0 0 0 0 0")})},
        // Sliding tiles.
        {"tag_object", "rooms/samples/machines/tiles.xml", "", Join({Plain("x y", "pos"), Plain("val", "image")})},
        // Ball shooter and gun ball.
        {"ball_shooter_object", kShooter, "", Plain("del_pos ach_py ach_px")},
        {"gun_ball", "rooms/samples/machines/gunball.xml", "", Plain("endY endX deliveredY deliveredX offBoardX")},

        // Effectors, their keys, the repeater and the trajectory mover.
        {"@effector", "rooms/samples/machines/gunball.xml", "slide",
         Join({Plain("loop"), Plain("time value", "key")})},
        {"@effector", kEffectors, "pulse",
         Join({Plain("loop cadr_width cadr_height frames speed tw th"), Plain("time value", "key")})},
        {"@effector", kEffectors, "twinkle", Join({Plain("loop"), Plain("time value", "key")})},
        {"@effector", kEffectors, "breathe",
         Join({Plain("loop changes dt dtd tbc tbcd tbr tbrd"), One("", "minmax", "#,#"),
               One("", "sminmax", "#,#"), One("", "minmax", "0,#")})},
        {"@effector", "mainmenu.xml", "sunpulse",
         Join({Plain("changes dt dtd tbc tbcd tbr tbrd"), One("", "minmax", "#,#"),
               One("", "minmax", "#,#", "relative=1")})},
        {"@effector", "mainmenu.xml", "birdflight",
         Join({Plain("loop trajindex elipsex1 elipsey1 elipsew elipseh amplituda"), One("", "time", "#"),
               One("", "time", "#;#"), One("", "x", "#", "normalize=1"), One("", "y", "#", "normalize=1"),
               Plain("time offset stime soffset", "repeater")})},
        // The room and a pocket.
        {"@room", kState, "",
         Join({Plain("virtualwidth virtualheight x y w h AnywayStartMusicAfterShowCount"),
               One("", "cliprect", "#.#.#.#"), One("", "cliprect", "0.0.#.#"), One("", "cliprect", "#.#.100.100"),
               Plain("back_hint_x back_hint_y", "Common")})},
        {"@pocket", kState, "cabinet",
         Join({Plain("backimagex backimagey startx starty appeartime disappeartime x y w h"),
               One("", "framex", "#", "frame=rooms/samples/state/frame.png"),
               One("", "cliprect", "#.#.#.#"), One("", "cliprect", "0.0.#.#")})},
    };
    return owners;
}

bool ReadFile(const std::string& path, std::string& text)
{
    // Binary mode keeps the bytes as they are on disk, line ends included. When the file can't be
    // opened the caller's text is left untouched.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Searches depth first in document order, testing an object before what it contains, and passes
// through elements of other names to reach objects nested in them. The parent itself is not
// tested.
TiXmlElement* FindObject(TiXmlElement* parent, const std::string& type, const std::string& id)
{
    for (TiXmlElement* e = parent->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (e->ValueStr() == "object") {
            const char* t = e->Attribute("type");
            const char* i = e->Attribute("id");
            // Attribute() returns null for a missing attribute, and a string can't be compared
            // with null. A missing type counts as blank, which is how the row for the plain object
            // finds one without a type.
            const bool typeMatches = type == (t ? t : "");
            if (typeMatches && (id.empty() || id == (i ? i : "")))
                return e;
        }
        if (TiXmlElement* found = FindObject(e, type, id))
            return found;
    }
    return nullptr;
}

// The same depth-first search by element name and "name" attribute. Unlike the id in FindObject(),
// a blank name here is no wildcard: it matches only an element whose name is blank or missing.
TiXmlElement* FindNamed(TiXmlElement* parent, const char* element, const std::string& name)
{
    for (TiXmlElement* e = parent->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const char* n = e->Attribute("name");
        if (e->ValueStr() == element && name == (n ? n : ""))
            return e;
        if (TiXmlElement* found = FindNamed(e, element, name))
            return found;
    }
    return nullptr;
}

TiXmlElement* ChildMade(TiXmlElement* parent, const std::string& name)
{
    if (TiXmlElement* child = parent->FirstChildElement(name))
        return child;
    // InsertEndChild() adds a copy of the temporary and returns that copy, which the document
    // owns, so the pointer outlives this line.
    return parent->InsertEndChild(TiXmlElement(name))->ToElement();
}

// Gathers the values, not the names, of the attributes of the element and everything below it.
// Numbers and pieces of file names get in as well; that can only keep an object too many, not lose
// one that is named.
void CollectTokens(const TiXmlElement* e, std::set<std::string>& tokens)
{
    for (const TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next()) {
        std::string token;
        // The added ';' closes the last token, so no extra step is needed after the loop.
        // "lit.3;door" gives "lit", "3" and "door", and empty pieces are dropped.
        for (const char c : a->ValueStr() + ";") {
            if (c == ',' || c == ';' || c == '.' || c == ' ') {
                if (!token.empty())
                    tokens.insert(token);
                token.clear();
            } else {
                token += c;
            }
        }
    }
    for (const TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement())
        CollectTokens(c, tokens);
}

bool HoldsIdOf(const TiXmlElement* e, const std::set<std::string>& tokens)
{
    const char* id = e->Attribute("id");
    if (id && tokens.count(id))
        return true;
    // Goes down through directly nested objects only, while CollectTokens() goes through every
    // kind of child. One match anywhere inside is enough to keep the whole top-level object.
    for (const TiXmlElement* c = e->FirstChildElement("object"); c; c = c->NextSiblingElement("object")) {
        if (HoldsIdOf(c, tokens))
            return true;
    }
    return false;
}

// Leaves the room's objects that matter to the owner: the top-level object
// holding it, the objects whose ids it names, and for an effector the
// objects that name the effector. The room's other objects (backdrops,
// neighbours) only cost drawing time.
void KeepOwnerObjects(TiXmlDocument& room, const HostileOwner& owner, const TiXmlElement* ownerElement)
{
    // Needs a room with a root, which FindOwnerElement() has already made sure of. The room and
    // pocket owners keep every object.
    TiXmlElement* objects = room.RootElement()->FirstChildElement("Objects");
    if (!objects || owner.type == "@room" || owner.type == "@pocket")
        return;
    std::set<std::string> tokens;
    const TiXmlElement* top = ownerElement;
    if (owner.type == "@effector") {
        // An effector's own values aren't searched for ids; the only token is its name. The
        // objects that use it are found the other way round, by the check on their values below.
        tokens.insert(owner.id);
    } else {
        while (top->Parent() && top->Parent() != objects)
            top = top->Parent()->ToElement();
        // Collects from the whole top-level object, not just the owner, so ids named by a group
        // around the owner or by its neighbours in that group are kept too.
        CollectTokens(top, tokens);
    }
    // Removal waits until the walk is over: RemoveChild() deletes the node, and the loop would
    // then ask a deleted element for its next sibling.
    std::vector<TiXmlElement*> dropped;
    for (TiXmlElement* e = objects->FirstChildElement(); e; e = e->NextSiblingElement()) {
        // Names are followed one step only. If the owner's object names A and A names B, then A
        // stays but B goes, unless the owner's object names B as well.
        if (e == top || HoldsIdOf(e, tokens))
            continue;
        std::set<std::string> named;
        CollectTokens(e, named);
        if (owner.type == "@effector" && named.count(owner.id))
            continue;
        dropped.push_back(e);
    }
    for (TiXmlElement* e : dropped)
        objects->RemoveChild(e);
}

} // namespace

// The order is part of the contract: WithExtremeNumbers() picks by index, so a start of 3 begins
// with 1e308 and a start of 13 wraps round to nan. Inserting a value in the middle shifts what
// each start produces.
const std::vector<HostileNumber>& HostileNumbers()
{
    // The texts hold no '.', ',', ';' or space, so they can't split a pattern that uses these as
    // separators; a value like "1.5" would turn "#.#" into four parts. 1e308 fits a double but not
    // a float, and 1e40 is also past the float limit. 2147483648 is one more than a 32-bit int
    // holds. From 16777216 on, a float can't hold every whole number: 16777217 rounds back to it.
    static const std::vector<HostileNumber> numbers = {
        {"nan", "nan"},
        {"inf", "inf"},
        {"neg_inf", "-inf"},
        {"big", "1e308"},
        {"neg_big", "-1e308"},
        {"over_float", "1e40"},
        {"int_max", "2147483647"},
        {"int_min", "-2147483648"},
        {"two_pow_24", "16777216"},
        {"two_pow_31", "2147483648"},
        {"minus_one", "-1"},
        {"zero", "0"},
        {"huge_count", "100000000"},
    };
    return numbers;
}

const std::vector<HostileOwner>& HostileOwners()
{
    // Built on the first call and kept until the program ends, so references to rows and their
    // attributes stay valid in the tests.
    static const std::vector<HostileOwner> owners = MakeOwners();
    return owners;
}

const std::vector<HostileAttribute>& HostileGeometry()
{
    // These are set on the owner itself, whatever its kind. The value -1 makes the cliprect
    // "-1.-1.-1.-1".
    static const std::vector<HostileAttribute> geometry =
        Join({Plain("x y w h angle scale a tcx tcy"), One("", "cliprect", "#.#.#.#")});
    return geometry;
}

std::string FillPattern(const std::string& pattern, const std::string& value)
{
    // Every '#' gets the same value, so "0.0.#.#" with -1 gives "0.0.-1.-1". Inserted text isn't
    // scanned again, and a pattern has no way to write a literal '#'.
    std::string out;
    for (char c : pattern) {
        if (c == '#')
            out += value;
        else
            out += c;
    }
    return out;
}

// The result points into the room, so it is good only while the document lives and the element
// isn't removed. Null means the room has no root or no such owner; "@room" ignores the id.
TiXmlElement* FindOwnerElement(TiXmlDocument& room, const HostileOwner& owner)
{
    TiXmlElement* root = room.RootElement();
    if (!root)
        return nullptr;
    if (owner.type == "@room")
        return root;
    if (owner.type == "@pocket")
        return FindNamed(root, "pocket", owner.id);
    if (owner.type == "@effector")
        return FindNamed(root, "effector", owner.id);
    return FindObject(root, owner.type, owner.id);
}

// Returns false only for a null owner, so the result of a failed search can be passed straight in.
// The steps run in a fixed order: find or make the element, apply the companions, then write the
// value.
bool SetHostileAttribute(TiXmlElement* owner, const HostileAttribute& attribute, const std::string& value)
{
    if (!owner)
        return false;
    TiXmlElement* element = owner;
    std::istringstream path(attribute.element);
    std::string step;
    // Each step goes down one level and makes the child if it is missing, so "map_desc/map" works
    // on an owner that has neither. A blank path runs no step and stays on the owner. Where
    // several children share the name, the first one is changed.
    while (std::getline(path, step, '/')) {
        if (!step.empty())
            element = ChildMade(element, step);
    }
    std::istringstream also(attribute.also);
    std::string pair;
    // Pairs are split at white space, so a companion's value can't contain any. A leading '-'
    // removes the attribute, the first '=' separates name from value, and a word with neither is
    // ignored.
    while (also >> pair) {
        if (pair[0] == '-') {
            element->RemoveAttribute(pair.substr(1));
            continue;
        }
        const size_t eq = pair.find('=');
        if (eq != std::string::npos)
            element->SetAttribute(pair.substr(0, eq), pair.substr(eq + 1));
    }
    // Written last, so that the hostile value wins if a companion has the same name.
    element->SetAttribute(attribute.name, FillPattern(attribute.pattern, value));
    return true;
}

// An empty result means the room couldn't be read or parsed, or doesn't hold the owner; a test
// should take it as a broken table row, not as a room to load. The shipped file itself is only
// read.
std::string HostileRoomText(const HostileOwner& owner, const HostileAttribute& attribute, const std::string& value)
{
    std::string text;
    if (!ReadFile(std::string(RZ_SOURCE_DIR) + "/assets/" + owner.room, text))
        return std::string();
    TiXmlDocument room;
    if (!ParseXmlText(room, text, nullptr))
        return std::string();
    TiXmlElement* element = FindOwnerElement(room, owner);
    if (!element)
        return std::string();
    // Trimming comes before the change because it reads the ids in the owner's attributes. Once a
    // shipped list such as "sounds" or "flags" is overwritten, the ids it named would be lost and
    // their objects dropped. The owner's own top-level object is kept, so the element is still
    // valid afterwards.
    KeepOwnerObjects(room, owner, element);
    SetHostileAttribute(element, attribute, value);
    TiXmlPrinter printer;
    room.Accept(&printer);
    return printer.Str();
}

void RunTweenBackwards(Tween& tween, float from, float to)
{
    // Sets the fields directly, leaving the tween running and not done but with its elapsed time
    // far below zero. Elapsed over duration is -2000000 / 0.001, about -2000000000, so a straight
    // line from 0 to 1 that isn't limited at its start would give about that value.
    tween.from = tween.current = from;
    tween.to = to;
    tween.duration = 0.001f;
    tween.elapsed = -2000000.0f;
    tween.done = false;
    tween.running = true;
}
