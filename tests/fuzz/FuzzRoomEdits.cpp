// Shipped rooms edited by a script. The first byte of the input picks one of
// the game's rooms (the main menu's room and the sample rooms); the rest is
// a list of edits made to its XML before it is loaded, each an operation
// byte and its arguments:
//   - an attribute's numbers (one or all of them) become an extreme value
//     (NaN, +-inf, +-1e308, 1e40, INT_MAX, INT_MIN, 2^24, 2^31, -1, 0, a huge
//     count), or the whole attribute becomes one;
//   - an attribute any object kind, effector, room or pocket reads is set to
//     an extreme value in the form it is read in (rectangles, point lists);
//   - an element is copied up to 300 times beside itself (up to 1,000
//     elements in all);
//   - elements are nested up to 40,000 deep inside an element, named
//     "object", "a" or with a first byte of 0x7F and above;
//   - the entries of a list attribute (steps, flags, points, times) are
//     repeated up to 300,000 times, kept as they are or made distinct;
//   - an element is removed, or a new object of some kind is added;
//   - an element gets up to 160,000 distinct attributes;
//   - up to 20,000 objects naming one image are added (plain images, frame
//     sheets of 65,536 frames, animations of as many; or up to 2,000 video
//     objects on one clip), the room's folder becoming the fuzz folder with
//     its valid, damaged and missing images.
// Every byte sequence is a script, so the fuzzer's own mutations stay
// meaningful. The edited room is loaded, shown, updated, pressed where its
// objects stand, drawn, and its state saved and loaded back. A room of a
// thousand full-screen images takes seconds to load and draw in this build
// but is not wrong: the edits keep rooms small enough that only a fault
// makes a time-out.
//   FUZZ_ROOMEDITS_OUT=<file> writes the edited room there (to reproduce a
//   finding with the room host).
#include "engine/files/BufferBin.h"
#include "engine/files/Xml.h"
#include "fuzz/FuzzEnv.h"
#include "fuzz/RoomRun.h"
#include "scene/Object.h"
#include "scene/Room.h"
#include "scene/SceneStartup.h"
#include "scene/SceneTypes.h"
#include "support/HostileRooms.h"
#include "support/RoomFiles.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

const char* const kRoomName = "user:fuzzroomedits.xml";
// Past this many elements a room is not made larger: a room of a few
// thousand objects already takes seconds to load and play in this build,
// and the fuzzer's time-out must only catch what is slow for its size.
const size_t kMaxElements = 1000;

const std::vector<std::string>& Rooms()
{
    static const std::vector<std::string> rooms = RoomFiles();
    return rooms;
}

const std::vector<std::string>& RoomTexts()
{
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> out;
        for (const std::string& name : Rooms()) {
            std::ifstream in(std::string(RZ_SOURCE_DIR) + "/assets/" + name, std::ios::binary);
            out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return out;
    }();
    return texts;
}

// Every attribute of the hostile table (with its place and form), the
// geometry every object reads included.
const std::vector<HostileAttribute>& TableAttributes()
{
    static const std::vector<HostileAttribute> all = [] {
        std::vector<HostileAttribute> out = HostileGeometry();
        for (const HostileOwner& owner : HostileOwners())
            out.insert(out.end(), owner.attributes.begin(), owner.attributes.end());
        return out;
    }();
    return all;
}

const std::vector<std::string>& KindTypes()
{
    static const std::vector<std::string> types = [] {
        std::set<std::string> seen;
        std::vector<std::string> out;
        for (const HostileOwner& owner : HostileOwners()) {
            if (owner.type.empty() || owner.type[0] != '@') {
                if (seen.insert(owner.type).second)
                    out.push_back(owner.type);
            }
        }
        return out;
    }();
    return types;
}

// Lists read entry by entry, for the multiplying edit when the element has
// no list attribute of its own.
const char* const kListNames[] = {"flagsshow", "flags", "eflags", "tflags", "flagshide", "statesshow", "states",
                                  "tasks",     "tasksshow", "vac", "hac", "uac", "aac", "eae", "tools",
                                  "sounda",    "sounds", "monologs", "delays", "poss", "time", "ppos", "names",
                                  "movetime",  "points", "right_seq", "combination", "idxs", "values",
                                  "correct",   "runsounds", "music", "minmax", "tracks", "row"};
const char* const kNestNames[] = {"object", "a", "\x7f", "\x80", "\xff", "\x7fobject", "\xc3\xa9"};
const int kNestDepths[] = {2, 33, 129, 1000, 40000};
const int kCopies[] = {1, 2, 16, 100, 300};
const int kRepeats[] = {2, 64, 1024, 100000, 300000};
// Distinct attributes given to one element.
const int kAttributeCounts[] = {100, 3000, 40000, 160000};
// Objects naming one image (or clip); the room's folder becomes "fuzz/",
// where the fuzz assets folder keeps a valid, two damaged and no missing
// image. A video object opens its clip and decodes a frame, about as long
// as ten images take to load and draw, so videos come a tenth as many: no
// script costs far more than the others, and a slow input is a fault.
const int kObjectCounts[] = {20, 200, 2000, 20000};
constexpr int kVideosPerObjects = 10;
const char* const kImageNames[] = {"pic.png", "cut_big.png", "cut_small.png", "missing.png"};
enum ManyKind { kManyImages, kManyFrameSheets, kManyAnims, kManyVideos, kManyKinds };

// Reads the script; past its end every byte is 0.
class Script
{
public:
    Script(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
    bool AtEnd() const { return mAt >= mSize; }
    unsigned Byte() { return mAt < mSize ? mData[mAt++] : 0; }
    // A number below count (one byte, two when count is above 256).
    size_t Pick(size_t count)
    {
        if (count == 0)
            return 0;
        size_t v = Byte();
        if (count > 256)
            v = v << 8 | Byte();
        return v % count;
    }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mAt = 0;
};

void CollectElements(TiXmlElement* e, std::vector<TiXmlElement*>& out)
{
    for (; e; e = e->NextSiblingElement()) {
        if (out.size() >= kMaxElements)
            return;
        out.push_back(e);
        CollectElements(e->FirstChildElement(), out);
    }
}

std::vector<TiXmlElement*> Elements(TiXmlDocument& doc)
{
    std::vector<TiXmlElement*> out;
    CollectElements(doc.RootElement(), out);
    return out;
}

std::vector<TiXmlAttribute*> AttributesOf(TiXmlElement* e)
{
    std::vector<TiXmlAttribute*> out;
    for (TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next())
        out.push_back(a);
    return out;
}

// The value with its numbers replaced by the extreme: all of them, or only
// the one at index `which` (counted modulo their number). A number is a run
// of digits with its sign and exponent, and its decimal point unless the
// value holds several points (then they separate numbers: "0.0.48.48").
std::string ReplaceNumbers(const std::string& value, const std::string& extreme, size_t which, bool all)
{
    const bool pointsSeparate = std::count(value.begin(), value.end(), '.') > 1;
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const auto inNumber = [&](char c) {
        return isDigit(c) || c == '-' || c == '+' || c == 'e' || c == 'E' || (c == '.' && !pointsSeparate);
    };
    std::vector<std::pair<size_t, size_t>> runs;
    for (size_t i = 0; i < value.size();) {
        size_t j = i;
        bool digit = false;
        while (j < value.size() && inNumber(value[j]))
            digit = isDigit(value[j++]) || digit;
        if (digit)
            runs.emplace_back(i, j);
        i = j == i ? i + 1 : j;
    }
    if (runs.empty())
        return extreme;
    const size_t only = which % runs.size();
    std::string out;
    size_t from = 0;
    for (size_t r = 0; r < runs.size(); ++r) {
        out.append(value, from, runs[r].first - from);
        if (all || r == only)
            out += extreme;
        else
            out.append(value, runs[r].first, runs[r].second - runs[r].first);
        from = runs[r].second;
    }
    out.append(value, from, std::string::npos);
    return out;
}

// The value's entries repeated `count` times, joined with the separator;
// distinct entries get the repeat's number after their first part.
std::string RepeatEntries(const std::string& value, char separator, int count, bool distinct)
{
    std::string seed = value.empty() ? std::string("f.1") : value;
    std::string out;
    out.reserve(static_cast<size_t>(count) * (seed.size() + 8));
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            out += separator;
        if (!distinct) {
            out += seed;
            continue;
        }
        const size_t cut = seed.find_first_of(".,;");
        out.append(seed, 0, cut);
        out += std::to_string(i);
        if (cut != std::string::npos)
            out.append(seed, cut, std::string::npos);
    }
    return out;
}

struct Nest
{
    std::string name;
    int depth;
};

// Expansions written into the printed text in place of their markers:
// nests, attribute runs and runs of objects.
struct Many
{
    ManyKind kind;
    std::string image;
    int count;
};

struct Expansions
{
    std::vector<Nest> nests;
    std::vector<int> attributes;
    std::vector<Many> objects;
};

std::string ManyObjects(const Many& many)
{
    std::string out;
    for (int i = 0; i < many.count; ++i) {
        const std::string head = "<object id=\"many" + std::to_string(i) + "\" x=\"" + std::to_string(i % 1300) +
                                 "\" y=\"" + std::to_string((i / 13) % 700) + "\" onclick=\"0\"";
        switch (many.kind) {
        case kManyImages:
            out += head + " name=\"" + many.image + "\"/>";
            break;
        case kManyFrameSheets:
            out += head + " type=\"cadrobj\" anim=\"" + many.image +
                   "\" frames=\"65536\" tw=\"40\" th=\"30\" w=\"4\" h=\"4\" speed=\"0.1\"/>";
            break;
        case kManyAnims:
            out += head + " type=\"anim\" filename=\"" + many.image +
                   "\" cadr_width=\"4\" cadr_height=\"4\" frames=\"65536\" speed=\"0.1\"/>";
            break;
        default:
            out += head + " type=\"video\" name=\"clip.ogv\" w=\"64\" h=\"64\" getfirstframeonload=\"1\"/>";
            break;
        }
    }
    return out;
}

// Applies the script to the parsed room; nests are left as marker elements
// and written out as text afterwards (a printer would recurse through
// them).
void Edit(TiXmlDocument& doc, Script& script, Expansions& expansions)
{
    std::vector<Nest>& nests = expansions.nests;
    const std::vector<HostileNumber>& numbers = HostileNumbers();
    for (int op = 0; op < 8 && !script.AtEnd(); ++op) {
        std::vector<TiXmlElement*> elements = Elements(doc);
        if (elements.empty())
            return;
        const unsigned code = script.Byte() % 10;
        TiXmlElement* e = elements[script.Pick(elements.size())];
        switch (code) {
        case 0: { // numbers of an attribute become an extreme
            std::vector<TiXmlAttribute*> attributes = AttributesOf(e);
            if (attributes.empty())
                break;
            TiXmlAttribute* a = attributes[script.Pick(attributes.size())];
            const unsigned how = script.Byte();
            const std::string& extreme = numbers[script.Pick(numbers.size())].text;
            a->SetValue(ReplaceNumbers(a->ValueStr(), extreme, how >> 1, how & 1));
            break;
        }
        case 1: { // an attribute of the table, in its form
            const std::vector<HostileAttribute>& table = TableAttributes();
            const HostileAttribute& attribute = table[script.Pick(table.size())];
            SetHostileAttribute(e, attribute, numbers[script.Pick(numbers.size())].text);
            break;
        }
        case 2: { // copies beside the element
            TiXmlNode* parent = e->Parent();
            const int copies = kCopies[script.Pick(std::size(kCopies))];
            if (!parent || e == doc.RootElement())
                break;
            std::vector<TiXmlElement*> inner;
            CollectElements(e->FirstChildElement(), inner);
            const size_t subtree = inner.size() + 1;
            if (elements.size() + subtree * static_cast<size_t>(copies) > kMaxElements)
                break;
            for (int i = 0; i < copies; ++i)
                parent->InsertAfterChild(e, *e);
            break;
        }
        case 3: { // nesting
            Nest nest{kNestNames[script.Pick(std::size(kNestNames))], kNestDepths[script.Pick(std::size(kNestDepths))]};
            TiXmlElement marker("rzfuzznest");
            marker.SetAttribute("n", static_cast<int>(nests.size()));
            nests.push_back(nest);
            e->InsertEndChild(marker);
            break;
        }
        case 4: { // list entries repeated
            std::vector<TiXmlAttribute*> lists;
            for (TiXmlAttribute* a : AttributesOf(e)) {
                if (a->ValueStr().find_first_of(",;") != std::string::npos)
                    lists.push_back(a);
            }
            const unsigned how = script.Byte();
            std::string name;
            std::string value;
            if (!lists.empty() && (how & 1)) {
                const TiXmlAttribute* a = lists[script.Pick(lists.size())];
                name = a->Name();
                value = a->ValueStr();
            } else {
                name = kListNames[script.Pick(std::size(kListNames))];
                if (const char* v = e->Attribute(name.c_str()))
                    value = v;
            }
            // One entry of the list (the first), repeated.
            const char separator = (how & 2) ? ';' : ',';
            const size_t cut = value.find(separator);
            const std::string entry = cut == std::string::npos ? value : value.substr(0, cut);
            e->SetAttribute(name, RepeatEntries(entry, separator, kRepeats[script.Pick(std::size(kRepeats))],
                                                (how & 4) != 0));
            break;
        }
        case 5: { // removed
            if (TiXmlNode* parent = e->Parent(); parent && e != doc.RootElement())
                parent->RemoveChild(e);
            break;
        }
        case 6: { // an object of some kind added inside
            const std::vector<std::string>& kinds = KindTypes();
            TiXmlElement object("object");
            object.SetAttribute("type", kinds[script.Pick(kinds.size())]);
            object.SetAttribute("id", "fuzz" + std::to_string(op));
            object.SetAttribute("x", static_cast<int>(script.Pick(1366)));
            object.SetAttribute("y", static_cast<int>(script.Pick(768)));
            const std::vector<HostileAttribute>& table = TableAttributes();
            SetHostileAttribute(&object, table[script.Pick(table.size())], numbers[script.Pick(numbers.size())].text);
            e->InsertEndChild(object);
            break;
        }
        case 8: { // many distinct attributes
            e->SetAttribute("rzfuzzattrs", static_cast<int>(expansions.attributes.size()));
            expansions.attributes.push_back(kAttributeCounts[script.Pick(std::size(kAttributeCounts))]);
            break;
        }
        case 9: { // many objects naming one image, in the room's objects
            Many many{static_cast<ManyKind>(script.Pick(kManyKinds)), kImageNames[script.Pick(std::size(kImageNames))],
                      kObjectCounts[script.Pick(std::size(kObjectCounts))]};
            if (many.kind == kManyVideos)
                many.count /= kVideosPerObjects;
            TiXmlElement* root = doc.RootElement();
            TiXmlElement* objects = root->FirstChildElement("Objects");
            root->SetAttribute("folder", "fuzz/");
            TiXmlElement marker("rzfuzzmany");
            marker.SetAttribute("n", static_cast<int>(expansions.objects.size()));
            expansions.objects.push_back(many);
            (objects ? objects : root)->InsertEndChild(marker);
            break;
        }
        default: { // an attribute becomes an extreme as a whole
            std::vector<TiXmlAttribute*> attributes = AttributesOf(e);
            if (attributes.empty())
                break;
            attributes[script.Pick(attributes.size())]->SetValue(numbers[script.Pick(numbers.size())].text);
            break;
        }
        }
    }
}

// The room's text with every marker written out as what it stands for.
std::string Print(TiXmlDocument& doc, const Expansions& expansions)
{
    const std::vector<Nest>& nests = expansions.nests;
    TiXmlPrinter printer;
    printer.SetIndent("");
    doc.Accept(&printer);
    std::string text = printer.Str();
    for (size_t n = 0; n < nests.size(); ++n) {
        const std::string marker = "<rzfuzznest n=\"" + std::to_string(n) + "\" />";
        const size_t at = text.find(marker);
        if (at == std::string::npos)
            continue;
        std::string nesting;
        const std::string& name = nests[n].name;
        nesting.reserve(static_cast<size_t>(nests[n].depth) * (2 * name.size() + 5));
        for (int i = 0; i < nests[n].depth; ++i)
            nesting += "<" + name + ">";
        for (int i = 0; i < nests[n].depth; ++i)
            nesting += "</" + name + ">";
        text.replace(at, marker.size(), nesting);
    }
    for (size_t n = 0; n < expansions.attributes.size(); ++n) {
        const std::string marker = " rzfuzzattrs=\"" + std::to_string(n) + "\"";
        const size_t at = text.find(marker);
        if (at == std::string::npos)
            continue;
        std::string attributes;
        for (int i = 0; i < expansions.attributes[n]; ++i)
            attributes += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
        text.replace(at, marker.size(), attributes);
    }
    for (size_t n = 0; n < expansions.objects.size(); ++n) {
        const std::string marker = "<rzfuzzmany n=\"" + std::to_string(n) + "\" />";
        const size_t at = text.find(marker);
        if (at != std::string::npos)
            text.replace(at, marker.size(), ManyObjects(expansions.objects[n]));
    }
    return text;
}

// Presses where the room's first objects stand.
void PressObjects(TRoom& room, int frame)
{
    const auto& objects = room.Objects();
    if (objects.empty())
        return;
    const TObject& object = *objects[static_cast<size_t>(frame) % objects.size()];
    FuzzPress(room, object.GetCenterX(), object.GetCenterY());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSetUpWithRenderer();
    StartSceneServices();
    RoomTexts();
    FuzzAssetsFolder assets;
    FuzzKeepRoomTexturesLoaded(Rooms());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || RoomTexts().empty())
        return 0;
    Script script(data, size);
    TiXmlDocument doc;
    if (!ParseXmlText(doc, RoomTexts()[script.Pick(RoomTexts().size())], nullptr))
        return 0;
    Expansions expansions;
    Edit(doc, script, expansions);
    const std::string text = Print(doc, expansions);
    if (const char* out = std::getenv("FUZZ_ROOMEDITS_OUT")) {
        std::ofstream file(out, std::ios::binary);
        file << text;
    }
    if (!FuzzWriteUserFile(kRoomName, reinterpret_cast<const uint8_t*>(text.data()), text.size()))
        return 0;
    FuzzAssetsFolder assets;
    std::srand(1);

    std::unique_ptr<TRoom> room = FuzzShownRoom(kRoomName);
    if (!room->IsLoaded())
        return 0;
    for (int frame = 0; frame < 12; ++frame) {
        room->Update(1.0f / 30.0f);
        if (frame % 3 == 1)
            PressObjects(*room, frame);
    }
    FuzzDrawRoom(*room);
    TBufferBin saved;
    room->SaveState(saved);
    if (!saved.WriteFailed()) {
        room->LoadState(saved);
        room->Update(1.0f / 30.0f);
        room->DrawLayer0();
    }
    return 0;
}
