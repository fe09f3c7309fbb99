#pragma once
// The text table: every text the player reads, looked up by key. Read from a
// spreadsheet saved as XML (SpreadsheetML, "termins.xml"): the first cell of
// each row is the key, the second the text. Keys are case-insensitive; texts
// are UTF-8 in the file and held as UTF-16; '#' in a text is a line break. A
// key that is not in the table stands for itself.
#include <map>
#include <string>

class TTerms
{
public:
    TTerms() = default;
    TTerms(const TTerms&) = delete;
    TTerms& operator=(const TTerms&) = delete;

    // The one table, created empty on first use.
    static TTerms* Instance();
    // Frees the table (shutdown).
    static void Destroy();

    // Adds the rows of a spreadsheet file; false when the file, its
    // "Worksheet" or its "Table" is missing.
    bool Load(const std::string& path);

    // The text as UTF-8; a missing key gives the key as it was passed.
    std::string GetText(const std::string& key) const;
    // The text; an empty key gives "", a missing key the key itself.
    std::u16string GetWText(const std::string& key) const;
    // Byte strings are UTF-8 on this system.
    std::u16string ToWide(const std::string& text) const;
    std::string ToNarrow(const std::u16string& text) const;

    size_t Count() const { return mTexts.size(); }

private:
    std::map<std::string, std::u16string> mTexts;
};

// UTF-8 to UTF-16; nothing is cut or dropped.
std::u16string Utf8ToWide(const std::string& text);
