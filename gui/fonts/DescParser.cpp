/*
 * Turns the bytes of a descriptor into commands and hands each one to a derived class through
 * ExecuteCommand. PrepareScript decodes, splits and tokenizes without a parser object; RunScript
 * then executes the result in order and stops at the first failure. Tokens keep their quotes until
 * a reader such as GetString or ResolveList interprets them, as quotes tell a text from the name
 * of a definition. Definitions live in mDefines under upper-cased names, so one must be stored
 * before a list can use it.
 */
#include "gui/fonts/DescParser.h"

#include "gui/fonts/DescPrefetch.h"

#include "engine/files/Files.h"
#include "engine/files/Log.h"
#include "engine/text/Utf.h"
#include "engine/text/StringUtils.h"

namespace {

bool IsQuote(char16_t c) { return c == u'"' || c == u'\''; }
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }
// Commas and line ends separate values just as blanks do, so "1, 2" and "1 2" tokenize alike.
bool IsSeparator(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u','; }

// True when the bytes hold at least one multi-byte sequence and are valid
// UTF-8 throughout.
bool LooksLikeUtf8(const std::string& bytes)
{
    // Plain ASCII leaves this false, so such text is widened byte by byte instead of being decoded
    // as UTF-8.
    bool multiByte = false;
    for (size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        size_t pos = i;
        if (DecodeUtf8(bytes, pos) == 0xFFFD) {
            // A genuine U+FFFD is EF BF BD; anything else decoding to it is invalid.
            if (!(pos - i == 3 && static_cast<unsigned char>(bytes[i]) == 0xEF &&
                  static_cast<unsigned char>(bytes[i + 1]) == 0xBF &&
                  static_cast<unsigned char>(bytes[i + 2]) == 0xBD))
                return false;
        }
        multiByte = true;
        i = pos;
    }
    return multiByte;
}

} // namespace

std::u16string DescParserW::DecodeDescriptorText(const std::string& bytes)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    std::u16string out;
    if (bytes.size() >= 2 && ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF))) {
        const bool little = byte(0) == 0xFF;
        // Starts after the two mark bytes. An odd last byte has no partner and is dropped. For
        // example FF FE 41 00 yields the single unit 0x0041.
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
            const char16_t unit = little ? static_cast<char16_t>(byte(i) | (byte(i + 1) << 8))
                                         : static_cast<char16_t>((byte(i) << 8) | byte(i + 1));
            out += unit;
        }
        return out;
    }
    if (bytes.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF)
        return Utf8ToUtf16(bytes.substr(3));
    if (LooksLikeUtf8(bytes))
        return Utf8ToUtf16(bytes);
    return WidenBytes(bytes);
}

bool DescParserW::Error(const std::u16string& text)
{
    mErrorText = text;
    return false;
}

const DataElement* DescParserW::FindDefine(const std::u16string& name) const
{
    // The pointer belongs to mDefines and dies when the name is stored again or erased, so don't
    // hold it across commands.
    const auto it = mDefines.find(ToUpperW(name));
    return it == mDefines.end() ? nullptr : it->second.get();
}

void DescParserW::StoreDefine(const std::u16string& name, std::unique_ptr<DataElement> value)
{
    mDefines[ToUpperW(name)] = std::move(value);
}

bool DescParserW::UnableToDereference(const std::u16string& name)
{
    return Error(u"Unable to Dereference \"" + name + u"\"");
}

bool DescParserW::CountResolved(const ListDataElement& list, size_t made)
{
    // Added before the checks, so elements of a refused list count too. Reaching a limit exactly
    // is allowed: a list of 32768 elements passes and one of 32769 fails.
    mResolvedElements += made;
    if (list.Total() > kMaxListElements || mResolvedElements > kMaxResolvedElements)
        return Error(u"List Too Large");
    if (list.Depth() > kMaxListNesting)
        return Error(u"Lists Nested Too Deep");
    return true;
}

bool DescParserW::ReadFile(const std::string& path)
{
    mLineNumber = 0;
    mErrorText.clear();
    // A prepared script was split with PrepareScript's default options; mOptions plays a part only
    // when the text is read here.
    if (const std::shared_ptr<const DescScript> prepared = TakePreparedDescriptor(path))
        return RunScript(*prepared);
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) {
        TLog::Instance()->Printf("error load font file %s", path.c_str());
        // Set directly, not through Error. FontData::LogFailure compares against this exact text
        // to avoid logging the failure twice, so change both together.
        mErrorText = u"Failed to open file";
        return false;
    }
    return ReadText(bytes);
}

bool DescParserW::ReadText(const std::string& bytes)
{
    return RunScript(PrepareScript(bytes, mOptions));
}

DescScript DescParserW::PrepareScript(const std::string& bytes, int options)
{
    const std::u16string text = DecodeDescriptorText(bytes);
    DescScript script;
    std::u16string pending;

    int line = 1;
    // Zero means that the pending command has no character yet other than separators.
    int commandLine = 0;
    bool lineStart = true;
    bool comment = false;
    char16_t quote = 0;
    bool escaped = false;

    const auto endCommand = [&]() {
        DescScript::Command command;
        command.line = commandLine;
        // A tokenizing failure is stored, not reported, so the commands before it still run and
        // RunScript raises it when it gets there.
        TokenizeText(pending, command.tokens, command.tokenError);
        script.commands.push_back(std::move(command));
        pending.clear();
        commandLine = 0;
    };
    const auto collect = [&](char16_t c) {
        if (commandLine == 0 && !IsSeparator(c))
            commandLine = line;
        pending += c;
    };

    for (const char16_t c : text) {
        if (c == 0xFFFF)
            break;
        // Dropped before anything else looks at it, inside quotes too, so CR LF and plain LF files
        // split the same way and lines are counted by LF alone.
        if (c == u'\r')
            continue;
        if (comment) {
            if (c == u'\n') {
                comment = false;
                lineStart = true;
                ++line;
            }
            continue;
        }
        // A '#' opens a comment only as the first non-blank character of a line outside quotes;
        // later in a line it is ordinary text. Blanks don't end the line start, so an indented '#'
        // works too.
        if (quote == 0 && lineStart) {
            if (IsBlank(c))
                continue;
            if (c == u'\n') {
                ++line;
                continue;
            }
            if (c == u'#') {
                comment = true;
                continue;
            }
        }
        lineStart = false;
        if (c == u'\n') {
            lineStart = true;
            // The line end is kept as a separator; without it the last word of one line would join
            // the first word of the next.
            collect(c);
            ++line;
            continue;
        }
        // Inside quotes a ';' or '#' is plain text. The backslash is tracked so that an escaped
        // quote doesn't end the quoting early.
        if (quote != 0) {
            collect(c);
            if (escaped)
                escaped = false;
            else if (c == u'\\')
                escaped = true;
            else if (c == quote)
                quote = 0;
            continue;
        }
        if (IsQuote(c)) {
            quote = c;
            collect(c);
            continue;
        }
        if (c == u';' && (options & kSemicolonEndsCommand)) {
            endCommand();
            continue;
        }
        collect(c);
    }
    // The last command may lack its ';'. Leftover separators alone don't make a command.
    if (pending.find_first_not_of(u" \t\n,") != std::u16string::npos)
        endCommand();
    return script;
}

bool DescParserW::RunScript(const DescScript& script)
{
    // Cleared here because FontData's Error keeps the first text it is given. The element count
    // starts again for each script, while mDefines carries over.
    mErrorText.clear();
    mResolvedElements = 0;
    for (const DescScript::Command& command : script.commands) {
        // Set before execution and left standing on failure, so the log can name the line of the
        // command that failed.
        mLineNumber = command.line;
        if (!command.tokenError.empty())
            return Error(command.tokenError);
        if (command.tokens.Empty())
            continue;
        // ExecuteCommand casts the first token to a single value without a check, so a list must
        // be turned away here.
        if (command.tokens.Get(0)->IsList())
            return Error(u"Missing Command");
        if (!ExecuteCommand(command.tokens))
            return false;
    }
    mLineNumber = 0;
    return true;
}

bool DescParserW::ParseCommand(const std::u16string& text)
{
    // Unlike RunScript, this resets neither the error text nor the element count; both carry on
    // from earlier commands.
    ListDataElement list;
    if (!Tokenize(text, list))
        return false;
    if (list.Empty())
        return true;
    if (list.Get(0)->IsList())
        return Error(u"Missing Command");
    return ExecuteCommand(list);
}

bool DescParserW::Tokenize(const std::u16string& text, ListDataElement& out)
{
    std::u16string error;
    if (TokenizeText(text, out, error))
        return true;
    return Error(error);
}

bool DescParserW::TokenizeText(const std::u16string& text, ListDataElement& out, std::u16string& error)
{
    out.Clear();
    // The lists still open, innermost last. An explicit stack replaces recursion while tokenizing.
    // On failure out keeps the values added so far and must not be used.
    std::vector<std::unique_ptr<ListDataElement>> stack;
    std::u16string value;
    bool inValue = false;
    char16_t quote = 0;
    bool escaped = false;

    const auto fail = [&](const char16_t* reason) {
        error = reason;
        return false;
    };
    const auto current = [&]() -> ListDataElement& { return stack.empty() ? out : *stack.back(); };
    const auto flush = [&]() {
        if (inValue)
            current().Add(std::make_unique<SingleDataElementW>(value));
        value.clear();
        inValue = false;
    };

    for (const char16_t c : text) {
        if (escaped) {
            value += c;
            inValue = true;
            escaped = false;
            continue;
        }
        if (c == u'\\') {
            escaped = true;
            inValue = true;
            continue;
        }
        // Both quotes stay in the value. A doubled quote closes and reopens the quoting within the
        // same value, and Unquote later turns the pair into one.
        if (quote != 0) {
            value += c;
            if (c == quote)
                quote = 0;
            continue;
        }
        if (IsQuote(c)) {
            quote = c;
            value += c;
            inValue = true;
            continue;
        }
        if (IsSeparator(c)) {
            flush();
            continue;
        }
        // A list must be separated from a value before it, so "a(" fails. With 31 lists open the
        // next one is refused, as it would be level 33 counting the command's own.
        if (c == u'(') {
            if (inValue)
                return fail(u"Unexpected List Start");
            // The command's own list is the first level.
            if (stack.size() + 1 >= kMaxListNesting)
                return fail(u"Lists Nested Too Deep");
            stack.push_back(std::make_unique<ListDataElement>());
            continue;
        }
        if (c == u')') {
            // Puts a value that touches the bracket into the list being closed, before that list
            // leaves the stack and joins its parent.
            flush();
            if (stack.empty())
                return fail(u"Unexpected List End");
            std::unique_ptr<ListDataElement> done = std::move(stack.back());
            stack.pop_back();
            current().Add(std::move(done));
            continue;
        }
        value += c;
        inValue = true;
    }
    // Checked before open lists: an open quote swallows closing brackets, so it is the likelier
    // cause to report.
    if (quote == u'\'')
        return fail(u"Unterminated Single Quotes");
    if (quote == u'"')
        return fail(u"Unterminated Double Quotes");
    flush();
    if (!stack.empty())
        return fail(u"Unterminated List");
    return true;
}

std::u16string DescParserW::Unquote(const std::u16string& text)
{
    if (text.empty() || !IsQuote(text[0]))
        return text;
    // After the opening quote a doubled quote stands for one; single quote
    // characters (the closing one) are dropped.
    const char16_t q = text[0];
    // For example "a""b" gives a"b, and "" gives an empty text. A quote character of the other
    // kind is kept.
    std::u16string out;
    for (size_t i = 1; i < text.size(); ++i) {
        if (text[i] != q) {
            out += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == q) {
            out += q;
            ++i;
        }
    }
    return out;
}

std::u16string DescParserW::ValueToString(const DataElement* value)
{
    if (!value)
        return {};
    if (!value->IsList())
        return static_cast<const SingleDataElementW*>(value)->Text();
    const auto* list = static_cast<const ListDataElement*>(value);
    std::u16string out = u"(";
    for (size_t i = 0; i < list->Size(); ++i) {
        if (i)
            out += u", ";
        out += ValueToString(list->Get(i));
    }
    return out + u")";
}

// Looks at the first character only; whether the rest is a number is settled when it is parsed. A
// text starting with '.' is not a literal, so in a list .5 would be looked up as a name.
bool DescParserW::IsLiteral(const std::u16string& text, bool withQuotes)
{
    if (text.empty())
        return false;
    const char16_t c = text[0];
    if (withQuotes && IsQuote(c))
        return true;
    return (c >= u'0' && c <= u'9') || c == u'-' || c == u'+';
}

bool DescParserW::GetString(const DataElement* value, std::u16string& out) const
{
    if (!value || value->IsList())
        return false;
    const auto& text = static_cast<const SingleDataElementW*>(value)->Text();
    // Only one step is looked up: the definition's own text is not searched for again. A name
    // without a definition stands for itself, whereas ResolveList fails on one.
    if (const DataElement* def = FindDefine(text)) {
        if (def->IsList())
            return false;
        out = Unquote(static_cast<const SingleDataElementW*>(def)->Text());
        return true;
    }
    out = Unquote(text);
    return true;
}

bool DescParserW::ResolveList(const ListDataElement& source, ListDataElement& out)
{
    for (size_t i = 0; i < source.Size(); ++i) {
        const DataElement* item = source.Get(i);
        if (item->IsList()) {
            auto nested = std::make_unique<ListDataElement>();
            if (!ResolveList(*static_cast<const ListDataElement*>(item), *nested))
                return false;
            out.Add(std::move(nested));
            // The inner call has counted the contents, so just the list itself is added: ((1, 2),
            // 3) counts four in all. This also checks the depth with the nested list in place.
            if (!CountResolved(out, 1))
                return false;
            continue;
        }
        const auto& text = static_cast<const SingleDataElementW*>(item)->Text();
        if (text.empty())
            continue;
        // Tested before names, so a quoted text is taken literally even when a definition has the
        // same name.
        if (IsQuote(text[0])) {
            out.Add(std::make_unique<SingleDataElementW>(Unquote(text)));
        } else if (IsLiteral(text, false)) {
            out.Add(std::make_unique<SingleDataElementW>(text));
        } else if (const DataElement* def = FindDefine(text)) {
            // Checked before the copy is made: a definition may be large.
            const size_t size = ListDataElement::ElementsIn(*def);
            if (out.Total() + size > kMaxListElements)
                return Error(u"List Too Large");
            // Copied as it stands, without resolving it again, so definitions can't lead into an
            // endless loop.
            out.Add(def->Clone());
            if (!CountResolved(out, size))
                return false;
            // The whole copy has been counted, so the count of one below must be skipped.
            continue;
        } else {
            return UnableToDereference(text);
        }
        if (!CountResolved(out, 1))
            return false;
    }
    return true;
}

// A list is resolved in place, while a name gives copies of its definition's items. An undefined
// name reports its own error; a null value or a definition that is not a list returns false
// silently and leaves the message to the caller.
bool DescParserW::ResolveElement(const DataElement* value, ListDataElement& out)
{
    out.Clear();
    if (!value)
        return false;
    if (value->IsList())
        return ResolveList(*static_cast<const ListDataElement*>(value), out);
    const auto& name = static_cast<const SingleDataElementW*>(value)->Text();
    const DataElement* def = FindDefine(name);
    if (!def)
        return UnableToDereference(name);
    if (!def->IsList())
        return false;
    const auto* list = static_cast<const ListDataElement*>(def);
    for (size_t i = 0; i < list->Size(); ++i)
        out.Add(list->Get(i)->Clone());
    return CountResolved(out, out.Total());
}

bool DescParserW::GetStringList(const DataElement* value, std::vector<std::u16string>& out)
{
    out.clear();
    ListDataElement list;
    if (!ResolveElement(value, list))
        return false;
    for (size_t i = 0; i < list.Size(); ++i) {
        const DataElement* item = list.Get(i);
        // Nested lists are refused, with out left partly filled.
        if (item->IsList())
            return false;
        out.push_back(static_cast<const SingleDataElementW*>(item)->Text());
    }
    return true;
}

bool DescParserW::GetIntList(const DataElement* value, std::vector<int>& out)
{
    out.clear();
    std::vector<std::u16string> texts;
    if (!GetStringList(value, texts))
        return false;
    for (const auto& text : texts) {
        int n = 0;
        // One bad number fails the whole list: (1, x, 3), with x defined as a word, leaves only 1
        // in out.
        if (!ParseIntW(text, n))
            return false;
        out.push_back(n);
    }
    return true;
}

bool DescParserW::GetFloatList(const DataElement* value, std::vector<float>& out)
{
    out.clear();
    std::vector<std::u16string> texts;
    if (!GetStringList(value, texts))
        return false;
    for (const auto& text : texts) {
        float f = 0;
        if (!ParseFloatW(text, f))
            return false;
        out.push_back(f);
    }
    return true;
}
