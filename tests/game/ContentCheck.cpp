#include "ContentCheck.h"

#include "engine/StringUtils.h"
#include "engine/Utf.h"
#include "engine/Xml.h"
#include "gui/fonts/FontData.h"
#include "sound/OggStream.h"

#include <SDL_image.h>
#include <tinyxml.h>

#include <algorithm>
#include <filesystem>
#include <fnmatch.h>

namespace fs = std::filesystem;

namespace {

const char* const kUiFiles[] = {"ui/*.xml", "buy.xml"};
const char* const kUiImages[] = {"image", "image2", "imagechecked", "back", "tumb", "complete",
                                 "fill", "top", "over", "over2", "blocked", "filename"};
const char* const kUiSounds[] = {"sound", "soundmouseenter", "soundmouseleave", "soundmousedown",
                                 "flyinsound", "flyoutsound"};
const char* const kUiTexts[] = {"text", "text1", "text2"};

bool Parse(const std::string& file, TiXmlDocument& doc)
{
    return doc.LoadFile(("assets/" + file).c_str());
}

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

bool ImageLoads(const std::string& name)
{
    const std::string base = "assets/" + name;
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

bool OggDecodes(const std::string& name)
{
    auto ogg = TOggFile::Open("assets/" + name + ".ogg");
    if (!ogg)
        return false;
    char pcm[4096];
    return ogg->Read(pcm, sizeof pcm) > 0;
}

} // namespace

const std::vector<ContentRule>& ContentRules()
{
    static const std::vector<ContentRule> rules = [] {
        std::vector<ContentRule> r = {
            {"fonts.xml", "font", "name", ContentRef::Descriptor},
            {"sounds.xml", "*", "name", ContentRef::OggFile},
            {"cursors.xml", "cursor", "filename", ContentRef::Image},
            {"resources.xml", "item", "name", ContentRef::Image},
        };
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

ContentCheck::ContentCheck()
{
    Collect("fonts.xml", "font", "id", mFonts);
    Collect("sounds.xml", "*", "id", mSounds);
    Collect("cursors.xml", "cursor", "name", mCursors);
    Collect("ui/interface.xml", "style", "name", mStyles);

    TiXmlDocument terms;
    if (fs::exists("assets/termins.xml") && Parse("termins.xml", terms) && terms.RootElement()) {
        mHasTextTable = true;
        const TiXmlElement* sheet = terms.RootElement()->FirstChildElement("Worksheet");
        const TiXmlElement* table = sheet ? sheet->FirstChildElement("Table") : nullptr;
        for (const TiXmlElement* row = table ? table->FirstChildElement("Row") : nullptr; row;
             row = row->NextSiblingElement("Row")) {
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
    for (fs::recursive_directory_iterator it(assetsFolder, fs::directory_options::follow_directory_symlink, ec), end;
         it != end; it.increment(ec)) {
        if (ec)
            break;
        if (it->is_regular_file() && it->path().extension() == ".xml")
            files.push_back(it->path().lexically_relative(assetsFolder).generic_string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

bool ContentCheck::Resolves(ContentRef kind, const std::string& value, const std::set<std::string>& localStyles,
                            std::string& why) const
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
        return !mHasTextTable || mTextKeys.count(ToLower(value)) > 0;
    case ContentRef::SoundId:
        why = "a sound that sounds.xml does not define";
        return mSounds.count(value) > 0;
    case ContentRef::Cursor:
        why = "a cursor that cursors.xml does not define";
        return mCursors.count(value) > 0;
    case ContentRef::Descriptor: {
        FontData data;
        const bool ok = data.Load(value) && !data.Layers().empty();
        why = "a font descriptor that does not load (" + Utf16ToUtf8(data.ErrorText()) + ")";
        return ok;
    }
    case ContentRef::OggFile:
        why = "a sound file assets/" + value + ".ogg that does not decode";
        return OggDecodes(value);
    }
    return false;
}

std::vector<std::string> ContentCheck::Check(const std::string& file) const
{
    std::vector<std::string> problems;
    TiXmlDocument doc;
    if (!Parse(file, doc)) {
        problems.push_back(file + " does not parse: " + doc.ErrorDesc() + " at line " +
                           std::to_string(doc.ErrorRow()));
        return problems;
    }
    if (!doc.RootElement()) {
        problems.push_back(file + " has no element");
        return problems;
    }
    std::vector<const ContentRule*> rules;
    for (const ContentRule& rule : ContentRules())
        if (fnmatch(rule.files, file.c_str(), FNM_PATHNAME) == 0)
            rules.push_back(&rule);

    std::set<std::string> localStyles;
    for (const TiXmlElement* e = doc.RootElement()->FirstChildElement("style"); e; e = e->NextSiblingElement("style"))
        if (const char* name = e->Attribute("name"))
            localStyles.insert(name);

    // Every element at any depth.
    std::vector<const TiXmlElement*> pending{doc.RootElement()};
    while (!pending.empty()) {
        const TiXmlElement* e = pending.back();
        pending.pop_back();
        for (const TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement())
            pending.push_back(c);
        for (const ContentRule* rule : rules) {
            if (std::string(rule->element) != "*" && e->ValueStr() != rule->element)
                continue;
            const char* value = e->Attribute(rule->attribute);
            if (!value || !*value)
                continue;
            std::string why;
            if (!Resolves(rule->kind, value, localStyles, why))
                problems.push_back(file + " line " + std::to_string(e->Row()) + ": <" + e->ValueStr() + " " +
                                   rule->attribute + "=\"" + value + "\"> names " + why);
        }
    }
    return problems;
}
