/*
 * Turns a picture's description file and its two images into a filled PictureFiles.
 * LoadPictureFiles drives the work: it reads the description, loads the outline, makes the id map
 * from the id image, and then clamps rectangles and mends numbers, which needs the image size and
 * the full region list. The id map comes from palette indexes when the image has a usable palette,
 * and from a whole-image conversion otherwise. Long steps poll WorkStopRequested, and a stopped
 * load is emptied rather than reported. The remaining functions build progress file paths from the
 * picture's name.
 */
#include "game/PictureFile.h"

#include "engine/files/Files.h"
#include "engine/images/ImageFile.h"
#include "engine/files/Log.h"
#include "engine/text/StringUtils.h"
#include "engine/work/WorkStop.h"
#include "engine/work/WorkerWait.h"
#include "engine/files/Xml.h"
#include "game/PictureColors.h"

#include <SDL_image.h>
#include <tinyxml.h>

#include <algorithm>

namespace {

// Adds the suffix to a name from the description: "cat" gives "cat.png", or "catprev.png" for a
// preview. An empty or refused name gives an empty path, which LoadPictureSurface answers with
// null.
std::string ImagePath(const std::string& file, const char* attribute, const std::string& name, bool preview)
{
    if (name.empty())
        return std::string();
    // The name comes from the file and is later opened as a path, so it is checked before any
    // suffix is added. The log line names the attribute, since both image names pass through here.
    if (!IsSafeRelativeName(name)) {
        TLog::Instance()->Printf("picture %s: %s \"%s\" is not a safe name, ignored", file.c_str(), attribute,
                                 name.c_str());
        return std::string();
    }
    return name + (preview ? "prev.png" : ".png");
}

} // namespace

bool ReadPictureDescription(const std::string& file, bool preview, PictureDescription& out)
{
    // Cleared first, so a failed read can't leave the previous picture's regions behind.
    out = PictureDescription();
    std::unique_ptr<TiXmlDocument> doc;
    const TiXmlElement* root = LoadXmlFile(file, doc);
    if (!root)
        return false;
    out.idImage = ImagePath(file, "name", XmlGetString(root, "name"), preview);
    out.outlineImage = ImagePath(file, "strokename", XmlGetString(root, "strokename"), preview);
    const char* rectName = preview ? "prevrect" : "rect";
    for (const TiXmlElement* e = root->FirstChildElement("rect"); e; e = e->NextSiblingElement("rect")) {
        // Regions read before the stop stay in out here; LoadPictureFiles drops them through its
        // own stop check.
        if (WorkStopRequested())
            return false;
        ColorRegion region;
        XmlGetRect(e, rectName, region.rect.x, region.rect.y, region.rect.w, region.rect.h, ".");
        // The number rectangle has no preview form: the same attribute is read in both modes,
        // unlike the region rectangle above.
        XmlGetRect(e, "numrect", region.numberRect.x, region.numberRect.y, region.numberRect.w,
                   region.numberRect.h, ".");
        region.paintColor = PackColor(XmlGetColor(e, "color", ColorRGBA(0, 0, 0, 0)));
        region.number = XmlGetInt(e, "coloridx", 0);
        region.keyColor = PackColor(XmlGetColor(e, "infocolor", ColorRGBA(0, 0, 0, 0)));
        out.regions.push_back(region);
    }
    return true;
}

std::string PictureBaseName(const std::string& file)
{
    // Both kinds of slash end a folder, and only the last dot starts the extension:
    // "pics/cat.v2.xml" gives "cat.v2". A name without a dot is kept whole.
    const size_t slash = file.find_last_of("/\\");
    std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

// "pics/cat.xml" with the folder "save" gives "user:save/cat.dat". The picture's own folder plays
// no part, so two pictures with one base name share a path in the same user folder.
std::string PictureProgressPath(const std::string& file, const std::string& userFolder)
{
    return "user:" + userFolder + "/" + PictureBaseName(file) + ".dat";
}

std::string FreeProgressPath(const std::string& path)
{
    std::string result = path;
    // The 4 below is the length of ".dat": "user:save/cat.dat" becomes "user:save/cat_free.dat". A
    // path without ".dat" comes back unchanged.
    const size_t pos = result.find(".dat");
    if (pos != std::string::npos)
        result.replace(pos, 4, "_free.dat");
    return result;
}

namespace {

// The surface in ABGR8888: itself when it already is, else a converted copy.
PictureSurfacePtr ToPictureFormat(PictureSurfacePtr surface)
{
    // A null surface passes straight through, and a failed conversion also ends as null, so
    // callers need only one check. The converted copy is made before reset frees the source.
    if (surface && surface->format->format != SDL_PIXELFORMAT_ABGR8888) {
        // Most picture files need this; it is not worth a log line each.
        surface.reset(SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_ABGR8888, 0));
    }
    return surface;
}

void LogNotLoaded(const std::string& file, const std::string& what)
{
    TLog::Instance()->Printf("picture %s: %s; the picture is not loaded", file.c_str(), what.c_str());
}

// The step between rows is the pitch in bytes, which may exceed width times four when rows are
// padded, so the offset is added before the cast to pixels.
uint32_t* PixelRow(SDL_Surface* surface, int y)
{
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                       static_cast<size_t>(y) * static_cast<size_t>(surface->pitch));
}

// The packed colour of every palette entry, made by SDL's own conversion of
// a row holding each index once, so the values are exactly those a
// conversion of the whole image gives. Empty when the image has no usable
// palette.
std::vector<uint32_t> PaletteIds(SDL_Surface* indexed)
{
    SDL_Palette* palette = indexed->format->palette;
    if (indexed->format->format != SDL_PIXELFORMAT_INDEX8 || !palette || palette->ncolors <= 0 ||
        palette->ncolors > 256)
        return {};
    const int count = palette->ncolors;
    // One pixel per palette entry: a palette of 16 colours makes a 16 x 1 image, and pixel i later
    // holds the colour of index i.
    PictureSurfacePtr row(SDL_CreateRGBSurfaceWithFormat(0, count, 1, 8, SDL_PIXELFORMAT_INDEX8));
    if (!row || SDL_SetSurfacePalette(row.get(), palette) != 0)
        return {};
    // The colour key and blend mode are carried over because they belong to the surface, not the
    // palette, and can affect what SDL's conversion produces. Without them the row could differ
    // from a conversion of the whole image.
    Uint32 key = 0;
    if (SDL_GetColorKey(indexed, &key) == 0)
        SDL_SetColorKey(row.get(), SDL_TRUE, key);
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    if (SDL_GetSurfaceBlendMode(indexed, &mode) == 0)
        SDL_SetSurfaceBlendMode(row.get(), mode);
    auto* indexes = static_cast<uint8_t*>(row->pixels);
    for (int i = 0; i < count; ++i)
        indexes[i] = static_cast<uint8_t>(i);
    // The indexed row is handed over and freed by the conversion; the values are then copied out
    // before the converted surface goes too.
    const PictureSurfacePtr converted = ToPictureFormat(std::move(row));
    if (!converted)
        return {};
    const uint32_t* values = PixelRow(converted.get(), 0);
    return std::vector<uint32_t>(values, values + count);
}

} // namespace

PictureSurfacePtr LoadPictureSurface(const std::string& path)
{
    if (path.empty())
        return nullptr;
    return ToPictureFormat(PictureSurfacePtr(LoadImageSurface(path)));
}

// Takes ownership of the surface, since the conversion may replace it. FromPackedSurface gives an
// empty map when work is stopped, so false can mean a stop as well as a failed conversion;
// LoadPictureFiles tells them apart.
bool BuildPictureIdMapByColor(PictureSurfacePtr decoded, PictureFiles& out)
{
    const PictureSurfacePtr surface = ToPictureFormat(std::move(decoded));
    if (!surface)
        return false;
    out.idMap = PictureIdMap::FromPackedSurface(surface.get());
    out.width = out.idMap.Width();
    out.height = out.idMap.Height();
    return !out.idMap.Empty();
}

// Only borrows the surface, which must not be null. On failure the caller still owns it and can
// pass it to BuildPictureIdMapByColor.
bool BuildPictureIdMapFromPalette(SDL_Surface* decoded, PictureFiles& out)
{
    const std::vector<uint32_t> ids = PaletteIds(decoded);
    if (ids.empty())
        return false;
    // An index past the palette has no colour of its own: such an image is
    // left to the conversion.
    PictureIdMap map = PictureIdMap::FromIndexes(decoded, ids);
    if (map.Empty())
        return false;
    // out is written only once the map is known to be good, so a failed try leaves nothing for the
    // second method to undo.
    out.idMap = std::move(map);
    out.width = out.idMap.Width();
    out.height = out.idMap.Height();
    return true;
}

bool LoadPictureFiles(const std::string& file, bool preview, PictureFiles& out)
{
    out = PictureFiles();
    // Work stopped half-way leaves nothing and says nothing: the files may
    // be fine.
    const auto stopped = [&out] {
        // Each check after a long step goes through here, so a stop at any point empties out in
        // the same way.
        if (!WorkStopRequested())
            return false;
        out = PictureFiles();
        return true;
    };
    if (!ReadPictureDescription(file, preview, out.description)) {
        // The reader answers false both for a bad file and for a stop; only the first deserves a
        // log line.
        if (!stopped())
            LogNotLoaded(file, "description file can't be read");
        return false;
    }
    // Without regions there is nothing to colour: such a picture would count
    // as finished the moment it loaded.
    PictureDescription& description = out.description;
    if (description.regions.empty()) {
        TLog::Instance()->Printf("picture %s: the description has no regions", file.c_str());
        LogNotLoaded(file, "description file can't be read");
        return false;
    }
    // A missing outline doesn't end the load: the picture goes on with a null outline.
    out.outline = LoadPictureSurface(description.outlineImage);
    if (stopped())
        return false;
    // An image given up for a quit says nothing about its file.
    if (!out.outline && !QuitGaveUpLoads())
        TLog::Instance()->Printf("picture %s: outline image \"%s\" can't be loaded", file.c_str(),
                                 description.outlineImage.c_str());
    PictureSurfacePtr decoded(description.idImage.empty() ? nullptr : LoadImageSurface(description.idImage));
    // The order matters twice. The palette way avoids converting every pixel, so it is tried
    // first, and it must finish with the borrowed pointer before the surface is moved into the
    // second call. The || makes the second run only after the first has failed.
    const bool made = decoded && (BuildPictureIdMapFromPalette(decoded.get(), out) ||
                                  BuildPictureIdMapByColor(std::move(decoded), out));
    // Asked before looking at made, because a stop also makes the id map fail and would otherwise
    // be logged as a bad image.
    if (stopped())
        return false;
    if (!made) {
        if (!QuitGaveUpLoads())
            LogNotLoaded(file, "id image \"" + description.idImage + "\" can't be loaded");
        return false;
    }
    // Needs the width and height set by whichever id map method succeeded. For a preview the
    // number rectangles are clamped without being logged.
    ClampRegionRects(file, out.width, out.height, description.regions, !preview);
    // The palette comes from these same regions, so unless work stops each paint colour is found
    // in it and gets a real entry number.
    CheckRegionNumbers(file, BuildPaletteFrom(description.regions), description.regions);
    // A stop during the last steps may leave numbers partly mended, so the result is dropped even
    // though the images loaded.
    return !stopped();
}

namespace {

// One kind of fault in a picture file, told once however many regions have
// it: the first region in full, with the count of all of them.
class RegionFaults
{
public:
    // The file name is kept by reference, so it must outlive this object. The users below are
    // locals built from their own file parameter.
    explicit RegionFaults(const std::string& file) : mFile(file) {}
    RegionFaults(const RegionFaults&) = delete;
    RegionFaults& operator=(const RegionFaults&) = delete;

    // Counts one more; the text is made only for the first.
    template <typename MakeText>
    void Note(MakeText makeText)
    {
        // makeText runs at once, inside this call. The callers rely on that: they note the fault
        // first and overwrite the region afterwards, so the text shows the old values.
        if (mCount++ == 0)
            mFirst = makeText();
    }

    // One line when there was any.
    void Log() const
    {
        if (mCount == 1)
            TLog::Instance()->Printf("picture %s: %s", mFile.c_str(), mFirst.c_str());
        else if (mCount > 1)
            TLog::Instance()->Printf("picture %s: %s (%d regions in all, only the first logged)", mFile.c_str(),
                                     mFirst.c_str(), mCount);
    }

private:
    const std::string& mFile;
    std::string mFirst;
    int mCount = 0;
};

} // namespace

// Regions coloured A, B, A, C give the palette A, B, C, so their numbers are 0, 1, 0 and 2. The
// order of the regions therefore fixes the numbers that players and progress data use.
std::vector<uint32_t> BuildPaletteFrom(const std::vector<ColorRegion>& regions)
{
    std::vector<uint32_t> palette;
    PaletteIndex index;
    for (const ColorRegion& region : regions) {
        if (WorkStopRequested())
            break;
        // Add answers true only for a colour not yet in the index, which keeps the lookup and the
        // list in step.
        if (index.Add(region.paintColor))
            palette.push_back(region.paintColor);
    }
    return palette;
}

int CheckRegionNumbers(const std::string& file, const std::vector<uint32_t>& palette, std::vector<ColorRegion>& regions)
{
    const PaletteIndex index(palette);
    RegionFaults outside(file);
    RegionFaults disagreeing(file);
    int wrong = 0;
    for (size_t i = 0; i < regions.size(); ++i) {
        // Stopped: the faults noted so far are not told either.
        if (WorkStopRequested())
            return wrong;
        ColorRegion& region = regions[i];
        const int found = index.Find(region.paintColor);
        // A colour missing from the palette gets the number one past its end: 3 for a palette of
        // three, which no entry has.
        const int expected = found == PaletteIndex::kNotFound ? static_cast<int>(palette.size()) : found;
        if (region.number == expected)
            continue;
        // With five colours and a region whose colour is entry 2, a coloridx of 7 is noted as
        // outside and 4 as disagreeing; both become 2.
        if (region.number < 0 || region.number >= static_cast<int>(palette.size()))
            outside.Note([&] {
                return FormatString("region %zu has coloridx %d outside the palette of %zu colours; numbered %d by "
                                    "its colour",
                                    i, region.number, palette.size(), expected);
            });
        else
            disagreeing.Note([&] {
                return FormatString("region %zu has coloridx %d but its colour is palette entry %d; numbered %d", i,
                                    region.number, expected, expected);
            });
        region.number = expected;
        ++wrong;
    }
    outside.Log();
    disagreeing.Log();
    return wrong;
}

// The rectangles are replaced in place. A region can add two to the answer, one for each of its
// rectangles, while each kind is logged separately.
int ClampRegionRects(const std::string& file, int width, int height, std::vector<ColorRegion>& regions,
                     bool logNumberRects)
{
    RegionFaults rects(file);
    RegionFaults numberRects(file);
    int changed = 0;
    for (size_t i = 0; i < regions.size(); ++i) {
        ColorRegion& region = regions[i];
        const PictureRect rect = region.rect.ClampedTo(width, height);
        if (!(rect == region.rect)) {
            rects.Note([&] {
                return FormatString("region %zu rect %d.%d.%d.%d clamped to the %dx%d image", i, region.rect.x,
                                    region.rect.y, region.rect.w, region.rect.h, width, height);
            });
            region.rect = rect;
            ++changed;
        }
        const PictureRect numberRect = region.numberRect.ClampedTo(width, height);
        if (!(numberRect == region.numberRect)) {
            // Only the log line depends on the flag; the rectangle is clamped and counted either
            // way.
            if (logNumberRects)
                numberRects.Note([&] {
                    return FormatString("region %zu numrect %d.%d.%d.%d clamped to the %dx%d image", i,
                                        region.numberRect.x, region.numberRect.y, region.numberRect.w,
                                        region.numberRect.h, width, height);
                });
            region.numberRect = numberRect;
            ++changed;
        }
    }
    rects.Log();
    numberRects.Log();
    return changed;
}
