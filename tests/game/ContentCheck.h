#pragma once
// The content check: reads the XML files under "assets/" (relative to the
// working folder) and reports every reference that points nowhere: images
// that don't load, fonts, styles, sounds, cursors and text keys that no file
// defines, font descriptors that fail and sound files that don't decode.
// Which attribute names what is one table (ContentRules), so new asset files
// and attributes are checked by adding a line there.
#include <set>
#include <string>
#include <vector>

enum class ContentRef
{
    Image,       // an image file under assets/ (".png" or ".jpg" added to a bare name)
    Font,        // a font id of fonts.xml
    Style,       // a UI style of ui/interface.xml or of the same file
    TextKey,     // a key of termins.xml (checked once that file exists); a
                 // text without letters is shown as it is
    SoundId,     // a sound id of sounds.xml
    Cursor,      // a cursor name of cursors.xml
    Descriptor,  // a font descriptor that loads, with its images
    OggFile,     // assets/<name>.ogg that decodes
    XmlFile,     // an XML file under assets/, below the "folder" of an enclosing element
    Tileset,     // a tileset name of tilesets/tilesets.xml
};

struct ContentRule
{
    const char* files;      // glob over the path below assets/, e.g. "ui/*.xml"
    const char* element;    // element name, or "*" for any
    const char* attribute;
    ContentRef kind;
    // Content that is known not to be there yet: its gaps are reported but
    // do not fail the check. Cleared once the content arrives.
    bool pending = false;
};

struct ContentProblem
{
    std::string text;
    bool pending = false;  // from a pending rule
};

const std::vector<ContentRule>& ContentRules();

class ContentCheck
{
public:
    // Reads the catalogues (font ids, sound ids, cursors, styles, text keys)
    // from the assets under the working folder.
    ContentCheck();

    // Every XML file below an assets folder, as paths below it, sorted.
    static std::vector<std::string> XmlFiles(const std::string& assetsFolder);

    // The problems of one file (path below assets/): it does not parse, or a
    // reference the rules know points nowhere. Empty when all is well.
    std::vector<ContentProblem> Check(const std::string& file) const;

    bool HasTextTable() const { return mHasTextTable; }

private:
    // folder: the "folder" attribute of the nearest enclosing element.
    bool Resolves(ContentRef kind, const std::string& value, const std::string& folder,
                  const std::set<std::string>& localStyles, std::string& why) const;

    std::set<std::string> mFonts, mSounds, mCursors, mStyles, mTextKeys, mTilesets;
    bool mHasTextTable = false;
};
