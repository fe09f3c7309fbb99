#pragma once
// Reader of the font descriptor language: splits a descriptor file into
// commands, tokenizes each command into nested value lists and offers the
// parameter readers the commands use. The commands themselves are executed
// by a derived class.
#include "gui/fonts/DescElements.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// A descriptor's text split into its commands, each tokenized, before any
// of them runs. Making one touches no parser, so it can be made on any
// thread; DescParserW::RunScript then runs the commands in order.
struct DescScript
{
    struct Command
    {
        int line = 0;                // line of the command's first character
        ListDataElement tokens;      // the top-level list, when tokenizing succeeded
        std::u16string tokenError;   // why tokenizing failed; empty when it succeeded
    };
    std::vector<Command> commands;
};

class DescParserW
{
public:
    // Option bit: a ';' outside quotes ends a command.
    static constexpr int kSemicolonEndsCommand = 1;
    // Most elements one resolved list may hold at every depth: definitions
    // made of definitions double at each step.
    static constexpr size_t kMaxListElements = 1 << 15;
    // Most elements the resolving of one descriptor's lists may make in all,
    // as every use of a definition copies it.
    static constexpr size_t kMaxResolvedElements = 1 << 19;
    // Most lists deep a command or a resolved list may go, itself included:
    // lists are copied and let go by recursion.
    static constexpr size_t kMaxListNesting = 32;

    DescParserW() = default;
    virtual ~DescParserW() = default;
    DescParserW(const DescParserW&) = delete;
    DescParserW& operator=(const DescParserW&) = delete;

    // Reports an error; always false. The base keeps the text.
    virtual bool Error(const std::u16string& text);
    // The definition whose upper-cased name equals the upper-cased name.
    virtual const DataElement* FindDefine(const std::u16string& name) const;

    // Reads a descriptor file through the file layer; true when the file was
    // read whole and every command succeeded.
    bool ReadFile(const std::string& path);
    // Reads descriptor text already in memory (bytes as stored in a file).
    bool ReadText(const std::string& bytes);
    // Runs the commands of a script in order, as reading the text it was
    // made from does; true when every command succeeded.
    bool RunScript(const DescScript& script);
    // Splits descriptor text (bytes as stored in a file) into commands and
    // tokenizes each, with the given options.
    static DescScript PrepareScript(const std::string& bytes, int options = kSemicolonEndsCommand);
    // Tokenizes and executes one command.
    bool ParseCommand(const std::u16string& text);
    // Splits command text into a top-level list of values.
    bool Tokenize(const std::u16string& text, ListDataElement& out);
    // The same without a parser: false with the reason in error.
    static bool TokenizeText(const std::u16string& text, ListDataElement& out, std::u16string& error);

    // Parameter readers.
    bool GetString(const DataElement* value, std::u16string& out) const;
    bool GetStringList(const DataElement* value, std::vector<std::u16string>& out);
    bool GetIntList(const DataElement* value, std::vector<int>& out);
    bool GetFloatList(const DataElement* value, std::vector<float>& out);
    bool ResolveElement(const DataElement* value, ListDataElement& out);
    bool ResolveList(const ListDataElement& source, ListDataElement& out);

    static std::u16string Unquote(const std::u16string& text);
    static std::u16string ValueToString(const DataElement* value);
    // A literal: a quoted text or a number.
    static bool IsLiteral(const std::u16string& text, bool withQuotes = true);

    const std::u16string& ErrorText() const { return mErrorText; }
    int LineNumber() const { return mLineNumber; }
    int Options() const { return mOptions; }

    // Text decoding of descriptor files: UTF-16 with a byte-order mark,
    // UTF-8 (with a mark, or any text that is valid UTF-8), otherwise 8-bit.
    static std::u16string DecodeDescriptorText(const std::string& bytes);

protected:
    virtual bool ExecuteCommand(const ListDataElement& command) = 0;

    void SetOptions(int options) { mOptions = options; }
    void StoreDefine(const std::u16string& name, std::unique_ptr<DataElement> value);
    void ClearError() { mErrorText.clear(); }
    bool UnableToDereference(const std::u16string& name);
    // Counts made elements; false with "List Too Large" when list holds more
    // than kMaxListElements or the descriptor has made more than
    // kMaxResolvedElements, and with "Lists Nested Too Deep" when list goes
    // deeper than kMaxListNesting.
    bool CountResolved(const ListDataElement& list, size_t made);

    int mOptions = kSemicolonEndsCommand;
    std::u16string mErrorText;
    int mLineNumber = 0;
    size_t mResolvedElements = 0;
    std::map<std::u16string, std::unique_ptr<DataElement>> mDefines;
};
