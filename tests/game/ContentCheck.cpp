/*
 * Checks asset XML files against a table of rules saying which attributes are references. The
 * constructor gathers the names the catalogue files define; Check then walks one document, picks
 * the rules that fit the file, element and attribute, and asks Resolves whether the value leads
 * anywhere. Resolves either looks the value up in the gathered names or tries to load the file.
 * Paths are relative, so the working folder must hold assets/ both at construction and during
 * checks. The names are read once, so a later change to a catalogue needs a new object.
 */
#include "ContentCheck.h"

#include "engine/text/StringUtils.h"
#include "engine/text/Utf.h"
#include "engine/files/Xml.h"
#include "gui/fonts/FontData.h"
#include "sound/OggStream.h"

#include <SDL_image.h>
#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fnmatch.h>

namespace fs = std::filesystem;

namespace {

// ContentRules crosses these patterns with the attribute lists below, so an attribute added to a
// list gives one rule per pattern.
const char* const kUiFiles[] = {"ui/*.xml", "buy.xml"};
const char* const kUiImages[] = {"image", "image2", "imagechecked", "back", "tumb", "complete",
                                 "fill", "top", "over", "over2", "blocked", "filename"};
const char* const kUiSounds[] = {"sound", "soundmouseenter", "soundmouseleave", "soundmousedown",
                                 "flyinsound", "flyoutsound"};
const char* const kUiTexts[] = {"text", "text1", "text2"};

// On failure doc keeps the error text and row, which Check puts into its message.
bool Parse(const std::string& file, TiXmlDocument& doc)
{
    return doc.LoadFile(("assets/" + file).c_str());
}

// Looks at the direct children of the root, not deeper. A catalogue that is missing or doesn't
// parse adds nothing here, so references to its names are later reported as undefined.
void Collect(const std::string& file, const char* element, const char* attribute, std::set<std::string>& out)
{
    TiXmlDocument doc;
    if (!Parse(file, doc) || !doc.RootElement())
        return;
    for (const TiXmlElement* e = doc.RootElement()->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (std::string(element) != "*" && e->ValueStr() != element)
            continue;
        if (const char* v = e->Attribute(attribute))
            out.insert(v);
    }
}

// A name as the path scheme takes it: used as it is when it already holds
// "assets/", else below assets/.
std::string AssetPath(const std::string& name)
{
    return name.find("assets/") != std::string::npos ? name : "assets/" + name;
}

// Decodes the image instead of testing that the file exists, so a text file named .png fails. A
// bare "img/ok" tries assets/img/ok.png, then assets/img/ok.jpg. A dot anywhere in the name, even
// in a folder part, counts as an extension and stops this.
bool ImageLoads(const std::string& name)
{
    const std::string base = AssetPath(name);
    std::vector<std::string> candidates{base};
    if (name.find('.') == std::string::npos)
        candidates = {base + ".png", base + ".jpg"};
    for (const std::string& path : candidates) {
        if (SDL_Surface* s = IMG_Load(path.c_str())) {
            SDL_FreeSurface(s);
            return true;
        }
    }
    return false;
}

// Opening is not enough: the first read must also deliver sound data. Nothing after that read is
// decoded, so damage further on goes unnoticed.
bool OggDecodes(const std::string& name)
{
    auto ogg = TOggFile::Open("assets/" + name + ".ogg");
    if (!ogg)
        return false;
    char pcm[4096];
    return ogg->Read(pcm, sizeof pcm) > 0;
}

} // namespace

// Built on the first call and not changed afterwards, so the pointers to rules that Check collects
// stay valid.
const std::vector<ContentRule>& ContentRules()
{
    static const std::vector<ContentRule> rules = [] {
        std::vector<ContentRule> r = {
            {"fonts.xml", "font", "name", ContentRef::Descriptor},
            {"sounds.xml", "*", "name", ContentRef::OggFile},
            {"cursors.xml", "cursor", "filename", ContentRef::Image},
            {"resources.xml", "item", "name", ContentRef::Image},
            {"stages.xml", "level", "filename", ContentRef::XmlFile},
            {"stages.xml", "level", "tileset", ContentRef::Tileset},
            {"tilesets/tilesets.xml", "tileset", "path", ContentRef::XmlFile},
            {"main*.xml", "demo", "name", ContentRef::XmlFile},
            {"pictures/*.xml", "picture", "name", ContentRef::Image},
            {"pictures/*.xml", "picture", "strokename", ContentRef::Image},
            {"tilesets/*.xml", "tileset", "numbers", ContentRef::Font},
            {"tilesets/tilesets.xml", "tileset", "preview", ContentRef::Image},
            {"tilesets/*.xml", "*", "sprite", ContentRef::Image},
            // The reward art and the reward texts are still to come.
            {"rewards.xml", "reward", "image", ContentRef::Image, true},
            {"rewards.xml", "reward", "imagenotget", ContentRef::Image, true},
            {"rewards.xml", "reward", "small", ContentRef::Image, true},
            {"rewards.xml", "reward", "hint", ContentRef::TextKey, true},
            {"rewards.xml", "reward", "hintcomplete", ContentRef::TextKey, true},
        };
        // Each pattern gets 12 image, 6 sound and 3 text rules plus the 3 below, 24 in all, so the
        // two patterns give 48.
        for (const char* files : kUiFiles) {
            for (const char* a : kUiImages)
                r.push_back({files, "*", a, ContentRef::Image});
            for (const char* a : kUiSounds)
                r.push_back({files, "*", a, ContentRef::SoundId});
            for (const char* a : kUiTexts)
                r.push_back({files, "*", a, ContentRef::TextKey});
            r.push_back({files, "*", "font", ContentRef::Font});
            r.push_back({files, "object", "style", ContentRef::Style});
            r.push_back({files, "*", "cursorover", ContentRef::Cursor});
        }
        return r;
    }();
    return rules;
}

// Styles come from ui/interface.xml alone here; Check adds those a file defines for itself.
ContentCheck::ContentCheck()
{
    Collect("fonts.xml", "font", "id", mFonts);
    Collect("sounds.xml", "*", "id", mSounds);
    Collect("cursors.xml", "cursor", "name", mCursors);
    Collect("ui/interface.xml", "style", "name", mStyles);
    Collect("tilesets/tilesets.xml", "tileset", "name", mTilesets);

    TiXmlDocument terms;
    // The flag is set only once the table has parsed and has a root. Until then Resolves accepts
    // any text key, so a missing table doesn't make every text a problem.
    if (fs::exists("assets/termins.xml") && Parse("termins.xml", terms) && terms.RootElement()) {
        mHasTextTable = true;
        const TiXmlElement* sheet = terms.RootElement()->FirstChildElement("Worksheet");
        const TiXmlElement* table = sheet ? sheet->FirstChildElement("Table") : nullptr;
        for (const TiXmlElement* row = table ? table->FirstChildElement("Row") : nullptr; row;
             row = row->NextSiblingElement("Row")) {
            // The first cell of a row is its key and the other cells are ignored. Keys are stored
            // in lower case because Resolves lowers the value too: "YES" here matches "Yes" in a
            // window.
            const TiXmlElement* cell = row->FirstChildElement("Cell");
            const std::string key = cell ? XmlGetText(cell->FirstChildElement("Data")) : std::string();
            if (!key.empty())
                mTextKeys.insert(ToLower(key));
        }
    }
}

std::vector<std::string> ContentCheck::XmlFiles(const std::string& assetsFolder)
{
    std::vector<std::string> files;
    std::error_code ec;
    // With the error code, a folder that can't be opened gives an empty list instead of an
    // exception.
    for (fs::recursive_directory_iterator it(assetsFolder, fs::directory_options::follow_directory_symlink, ec), end;
         it != end; it.increment(ec)) {
        if (ec)
            break;
        // The path is cut to the part below the folder, with forward slashes on any platform, as
        // the rules' patterns expect: assets/ui/win.xml becomes ui/win.xml.
        if (it->is_regular_file() && it->path().extension() == ".xml")
            files.push_back(it->path().lexically_relative(assetsFolder).generic_string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// why is filled in whether or not the value resolves, so it means something only when false is
// returned.
bool ContentCheck::Resolves(ContentRef kind, const std::string& value, const std::string& folder,
                            const std::set<std::string>& localStyles, std::string& why) const
{
    switch (kind) {
    case ContentRef::Image:
        why = "an image that does not load";
        return ImageLoads(value);
    case ContentRef::Font:
        why = "a font that fonts.xml does not define";
        return mFonts.count(value) > 0;
    case ContentRef::Style:
        why = "a style defined neither in ui/interface.xml nor in this file";
        return mStyles.count(value) > 0 || localStyles.count(value) > 0;
    case ContentRef::TextKey:
        why = "a text key missing from termins.xml";
        // A text without letters ("0/0", a counter filled in at run time) is
        // shown as it is, not looked up.
        if (std::none_of(value.begin(), value.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }))
            return true;
        return !mHasTextTable || mTextKeys.count(ToLower(value)) > 0;
    case ContentRef::SoundId:
        why = "a sound that sounds.xml does not define";
        return mSounds.count(value) > 0;
    case ContentRef::Cursor:
        why = "a cursor that cursors.xml does not define";
        return mCursors.count(value) > 0;
    case ContentRef::Descriptor: {
        FontData data;
        // A descriptor that loads but creates no layer fails too. The message is built after Load
        // because it quotes the error Load left behind.
        const bool ok = data.Load(value) && !data.Layers().empty();
        why = "a font descriptor that does not load (" + Utf16ToUtf8(data.ErrorText()) + ")";
        return ok;
    }
    case ContentRef::XmlFile: {
        why = "an XML file that does not parse";
        TiXmlDocument doc;
        // folder and value are joined without a separator, so the folder attribute must end in a
        // slash: "levels/" and "a.xml" give assets/levels/a.xml.
        return doc.LoadFile(AssetPath(folder + value).c_str()) && doc.RootElement();
    }
    case ContentRef::Tileset:
        why = "a tileset that tilesets/tilesets.xml does not define";
        return mTilesets.count(value) > 0;
    case ContentRef::OggFile:
        why = "a sound file assets/" + value + ".ogg that does not decode";
        return OggDecodes(value);
    }
    return false;
}

std::vector<ContentProblem> ContentCheck::Check(const std::string& file) const
{
    std::vector<ContentProblem> problems;
    TiXmlDocument doc;
    if (!Parse(file, doc)) {
        problems.push_back({file + " does not parse: " + doc.ErrorDesc() + " at line " +
                            std::to_string(doc.ErrorRow())});
        return problems;
    }
    if (!doc.RootElement()) {
        problems.push_back({file + " has no element"});
        return problems;
    }
    std::vector<const ContentRule*> rules;
    for (const ContentRule& rule : ContentRules())
        if (fnmatch(rule.files, file.c_str(), FNM_PATHNAME) == 0)
            rules.push_back(&rule);

    std::set<std::string> localStyles;
    // A style counts as local only when it stands directly below the root.
    for (const TiXmlElement* e = doc.RootElement()->FirstChildElement("style"); e; e = e->NextSiblingElement("style"))
        if (const char* name = e->Attribute("name"))
            localStyles.insert(name);

    // Every element at any depth, with the folder its names are below.
    std::vector<std::pair<const TiXmlElement*, std::string>> pending{{doc.RootElement(), std::string()}};
    // The stack takes the last added element first, so siblings are checked from last to first and
    // problems don't come in document order. The folder is copied out before pop_back destroys the
    // entry.
    while (!pending.empty()) {
        const TiXmlElement* e = pending.back().first;
        std::string folder = pending.back().second;
        pending.pop_back();
        // An element's own folder holds for itself and its descendants, and replaces the outer one
        // instead of extending it.
        if (const char* f = e->Attribute("folder"))
            folder = f;
        for (const TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement())
            pending.emplace_back(c, folder);
        for (const ContentRule* rule : rules) {
            if (std::string(rule->element) != "*" && e->ValueStr() != rule->element)
                continue;
            const char* value = e->Attribute(rule->attribute);
            // An empty attribute names nothing and is no problem.
            if (!value || !*value)
                continue;
            std::string why;
            // A list of fonts names each.
            bool ok = true;
            // One unknown name fails the whole list: for "good,nofont,good" ok goes true, false,
            // false. The list still gives a single problem, which quotes it in full.
            if (rule->kind == ContentRef::Font) {
                std::vector<std::string> names;
                SplitString(value, ',', names);
                for (const std::string& name : names)
                    ok = Resolves(rule->kind, name, folder, localStyles, why) && ok;
            } else {
                ok = Resolves(rule->kind, value, folder, localStyles, why);
            }
            if (!ok)
                problems.push_back({file + " line " + std::to_string(e->Row()) + ": <" + e->ValueStr() + " " +
                                        rule->attribute + "=\"" + value + "\"> names " + why,
                                    rule->pending});
        }
    }
    return problems;
}
