/*
 * Builds damaged or extreme file contents as strings for tests to load. The number version scans
 * raw bytes and draws its replacements from HostileNumbers(), while the count version parses the
 * text with TinyXML, enlarges one list attribute and one element list in the tree, and prints it
 * again. Attribute insertion is a plain text splice, and the image is drawn with SDL, saved to
 * memory and then patched byte by byte. The functions share no changing state, and
 * WithExtremeCounts and CutPng report failure with an empty string.
 */
#include "support/HostileAssets.h"

#include "support/HostileRooms.h"
#include "support/PngBytes.h"

#include <SDL.h>
#include <SDL_image.h>

#include <tinyxml.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Bytes from 0x80 up count as name bytes, so a digit after a UTF-8 letter stays part of the name.
// The cast matters because char may be signed, and such bytes would then compare as negative.
bool IsNameByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

bool IsDigitByte(char c)
{
    return c >= '0' && c <= '9';
}

// Counts children after visiting them, and only a strictly larger count replaces the best. On a
// tie the list finished first stays: a root with 2 children whose first child also has 2 leaves
// that child as the best.
void CollectLists(TiXmlElement* parent, TiXmlElement*& best, size_t& bestCount, size_t& total)
{
    size_t count = 0;
    for (TiXmlElement* e = parent->FirstChildElement(); e; e = e->NextSiblingElement()) {
        ++count;
        ++total;
        CollectLists(e, best, bestCount, total);
    }
    if (count > bestCount) {
        best = parent;
        bestCount = count;
    }
}

// Counts separators, not entries: "1,2;3" gives 2 and a single value gives 0.
size_t ListEntries(const std::string& value)
{
    return static_cast<size_t>(std::count_if(value.begin(), value.end(), [](char c) { return c == ',' || c == ';'; }));
}

// Covers the element, its later siblings and all they contain. Since the caller starts at 0, an
// attribute without a separator is never chosen and the result can stay null.
void FindListAttribute(TiXmlElement* e, TiXmlAttribute*& best, size_t& bestEntries)
{
    for (; e; e = e->NextSiblingElement()) {
        for (TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next()) {
            const size_t entries = ListEntries(a->ValueStr());
            if (entries > bestEntries) {
                best = a;
                bestEntries = entries;
            }
        }
        FindListAttribute(e->FirstChildElement(), best, bestEntries);
    }
}

} // namespace

// The index moves on only when a number is replaced, and it wraps, so any starting index works.
// From 0, x="3" y="-4.5" becomes x="nan" y="inf".
std::string WithExtremeNumbers(const std::string& text, size_t firstExtreme)
{
    const std::vector<HostileNumber>& extremes = HostileNumbers();
    size_t next = firstExtreme;
    std::string out;
    out.reserve(text.size() * 2);
    // The declaration's version (and encoding) stay as they are.
    size_t i = 0;
    if (text.find("<?xml") != std::string::npos) {
        const size_t end = text.find("?>");
        if (end != std::string::npos) {
            out.append(text, 0, end + 2);
            i = end + 2;
        }
    }
    while (i < text.size()) {
        const bool startsNumber = IsDigitByte(text[i]) ||
                                  ((text[i] == '-' || text[i] == '.') && i + 1 < text.size() && IsDigitByte(text[i + 1]));
        // Looks back at the source text, not the output. In "a1.5" the 1 follows a letter, the
        // point follows a digit and the 5 follows a point, so the whole name is copied byte by
        // byte.
        if (!startsNumber || (i > 0 && (IsNameByte(text[i - 1]) || text[i - 1] == '.'))) {
            out += text[i++];
            continue;
        }
        size_t j = i + 1;
        // Takes at most one decimal point, and only with a digit after it: the search for an
        // earlier point in the run must come up empty.
        while (j < text.size() && (IsDigitByte(text[j]) || text[j] == 'e' || text[j] == 'E' ||
                                   (text[j] == '.' && j + 1 < text.size() && IsDigitByte(text[j + 1]) &&
                                    std::find(text.begin() + static_cast<std::ptrdiff_t>(i),
                                              text.begin() + static_cast<std::ptrdiff_t>(j), '.') ==
                                        text.begin() + static_cast<std::ptrdiff_t>(j))))
            ++j;
        // A run that goes on into a name ("16px", "0x1F") is a name.
        if (j < text.size() && IsNameByte(text[j]) && !IsDigitByte(text[j])) {
            out.append(text, i, j - i);
            i = j;
            continue;
        }
        out += extremes[next++ % extremes.size()].text;
        i = j;
    }
    return out;
}

std::string WithExtremeCounts(const std::string& text, size_t elements, size_t entries)
{
    TiXmlDocument doc;
    doc.Parse(text.c_str());
    if (doc.Error() || !doc.RootElement())
        return std::string();
    TiXmlElement* parent = doc.RootElement();
    size_t children = 0;
    // Starts at 1 for the root, which CollectLists doesn't count.
    size_t total = 1;
    CollectLists(doc.RootElement(), parent, children, total);

    TiXmlAttribute* list = nullptr;
    size_t listEntries = 0;
    FindListAttribute(doc.RootElement(), list, listEntries);
    if (list) {
        const std::string value = list->ValueStr();
        // A chosen attribute has at least one separator, so the cut is a valid index. "1,2;3" with
        // 3 entries becomes "1,1,1". This is done before the elements are copied, so copies of the
        // element that holds the list carry the long value too.
        const size_t cut = value.find_first_of(",;");
        const std::string entry = value.substr(0, cut);
        const char separator = value[cut];
        std::string repeated;
        repeated.reserve(entries * (entry.size() + 1));
        for (size_t i = 0; i < entries; ++i) {
            if (i > 0)
                repeated += separator;
            repeated += entry;
        }
        list->SetValue(repeated);
    }

    // Copies of the list's elements, after the originals, in their order.
    std::vector<const TiXmlElement*> originals;
    // The originals are gathered first because the copies join the same child list; walking it
    // while adding to it would not end.
    for (const TiXmlElement* e = parent->FirstChildElement(); e; e = e->NextSiblingElement())
        originals.push_back(e);
    size_t made = total;
    // Adds whole rounds, so it can overshoot: 10 elements with a list of 4 and a target of 12 end
    // at 14. Elements inside the copies aren't counted. Without the empty check, a list with no
    // elements would loop forever.
    while (!originals.empty() && made < elements) {
        for (const TiXmlElement* e : originals) {
            parent->InsertEndChild(*e);
            ++made;
        }
    }

    TiXmlPrinter printer;
    printer.SetIndent("");
    doc.Accept(&printer);
    return printer.Str();
}

std::string CutShort(const std::string& bytes)
{
    // The length 14 is given because the literal holds a zero byte, which would otherwise end it
    // after two bytes.
    return bytes.substr(0, bytes.size() / 2) + std::string("\xff\xfe\x00<\x7f&#xFFFF;\x89", 14) +
           std::string(64, '\xa7');
}

std::string DistinctAttributes(size_t count)
{
    std::string out;
    out.reserve(count * 12);
    for (size_t i = 0; i < count; ++i)
        out += " a" + std::to_string(i) + "=\"" + std::to_string(i % 10) + "\"";
    return out;
}

std::string WithAttributes(const std::string& text, const std::string& element, const std::string& attributes)
{
    const std::string open = "<" + element;
    for (size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1)) {
        const size_t after = at + open.size();
        // The byte after the name must end it, so a search for "a" passes over "<abc".
        if (after < text.size() && (text[after] == ' ' || text[after] == '>' || text[after] == '/' ||
                                    text[after] == '\n' || text[after] == '\r' || text[after] == '\t'))
            return text.substr(0, after) + attributes + text.substr(after);
    }
    return text;
}

std::string WithManyAttributes(const std::string& text, const std::string& element, size_t count)
{
    return WithAttributes(text, element, DistinctAttributes(count));
}

std::string CutPng(int width, int height, size_t bytes)
{
    // A band of the image with varied pixels (so its data doesn't shrink to
    // nothing), saved, then declared at the full height.
    const int band = 64;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, band, 32, SDL_PIXELFORMAT_ABGR8888);
    if (!surface)
        return std::string();
    // A fixed seed gives the same pixels on every run. The shift clears the top byte, which then
    // takes the full alpha.
    uint32_t seed = 12345u;
    for (int y = 0; y < band; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < width; ++x) {
            seed = seed * 1103515245u + 12345u;
            row[x] = (seed >> 8) | 0xFF000000u;
        }
    }
    std::string png;
    // Room for the 4 bytes of each pixel with slack, as the memory stream can't grow: width 100
    // gives 36096 bytes.
    std::vector<uint8_t> buffer(static_cast<size_t>(width) * band * 5 + 4096);
    SDL_RWops* memory = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
    if (memory && IMG_SavePNG_RW(surface, memory, 0) == 0) {
        const Sint64 size = SDL_RWtell(memory);
        png.assign(reinterpret_cast<const char*>(buffer.data()), static_cast<size_t>(size));
    }
    if (memory)
        SDL_RWclose(memory);
    SDL_FreeSurface(surface);
    // Signature (8), IHDR length and type (8), width (4), height (4), ...,
    // the chunk's check value after its 13 bytes of data.
    if (png.size() < 33)
        return std::string();
    PutBigEndian(png, 20, static_cast<uint32_t>(height));
    // The check value covers the type and the data, 4 + 13 = 17 bytes from offset 12, and is
    // stored right after them at 29. It must be computed after the height is changed.
    PutBigEndian(png, 29, PngChunkCrc(png, 12, 17));
    return png.substr(0, std::min(bytes, png.size()));
}

std::string DoublingDefines(int lines)
{
    // X0 stands for 2 strings and each line doubles that, so X3 stands for 16 while the text grows
    // by just one line a step.
    std::string out = "DEFINE X0 (\"A\", \"B\");\n";
    for (int i = 1; i <= lines; ++i) {
        const std::string before = "X" + std::to_string(i - 1);
        out += "DEFINE X" + std::to_string(i) + " (" + before + ", " + before + ");\n";
    }
    return out;
}
