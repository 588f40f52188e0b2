#pragma once
// Pull reader over libyaml's event parser.  The export's files reach 140 MB,
// so nothing here builds a document tree: callers walk mappings key by key,
// read the scalars they want and skip whole subtrees they do not.
#include <yaml.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

class TYamlStream {
public:
    // Deeper nesting is refused: the export nests a few levels, and the
    // parser's cost grows with the square of the depth.
    static constexpr int MaxDepth = 64;

    // Opens the file; throws ECorvaneError naming it when it cannot be opened.
    explicit TYamlStream(std::string path);
    ~TYamlStream();
    TYamlStream(const TYamlStream&) = delete;
    TYamlStream& operator=(const TYamlStream&) = delete;

    const std::string& Path() const { return FPath; }

    // Moves past the stream and document start; false for a file without a document.
    bool BeginDocument();

    // The next value must be a mapping (or sequence); consume its start.
    void EnterMapping();
    void EnterSequence();
    // Inside a mapping: the next key, or false after consuming the mapping's end.
    bool NextKey(std::string& key);
    // Inside a mapping keyed by ids (most of the export's files): the next id.
    bool NextIdKey(int& id);
    // Inside a sequence: true when another item follows, false after consuming its end.
    bool NextItem();

    // Each of these consumes one complete value.
    std::string ReadScalar();
    std::int64_t ReadInteger();
    int ReadInt32();
    double ReadDouble(); // finite only
    bool ReadBoolean();
    std::array<double, 3> ReadVector();
    // A localised text ({de: …, en: …}) gives its English entry; a plain scalar is taken as it is.
    std::string ReadEnglish();
    void Skip();

    // Walks a whole file of the form "id: {field: value, …}": beginEntry(id, line) for
    // each entry, then readField(key) for each of its fields; readField returns false
    // for a field it does not read, which is then skipped.
    template <class TBeginEntry, class TReadField>
    void ForEachEntry(TBeginEntry beginEntry, TReadField readField);
    // The same for a file of the form "- {field: value, …}"; endItem(line) after each item.
    template <class TReadField, class TEndItem>
    void ForEachItem(TReadField readField, TEndItem endItem);

    // 1-based line of the value about to be read (or just read), for messages.
    std::size_t Line();
    // Throws ECorvaneError "FILE:LINE: message".
    [[noreturn]] void Fail(const std::string& message);

private:
    void BeginFile();
    template <class TReadField>
    void ReadFields(TReadField& readField);
    const yaml_event_t& Peek();
    void Consume();
    [[noreturn]] void FailParser();
    [[noreturn]] void FailExpected(const char* what);

    std::string FPath;
    std::FILE* FFile = nullptr;
    yaml_parser_t FParser;
    yaml_event_t FEvent;
    bool FHasEvent = false;
    std::size_t FLastLine = 0;
    int FDepth = 0; // mappings and sequences open at the last event parsed
};

template <class TReadField>
void TYamlStream::ReadFields(TReadField& readField)
{
    std::string key;
    EnterMapping();
    while (NextKey(key)) {
        if (!readField(key))
            Skip();
    }
}

template <class TBeginEntry, class TReadField>
void TYamlStream::ForEachEntry(TBeginEntry beginEntry, TReadField readField)
{
    BeginFile();
    EnterMapping();
    int id = 0;
    while (NextIdKey(id)) {
        beginEntry(id, Line());
        ReadFields(readField);
    }
}

template <class TReadField, class TEndItem>
void TYamlStream::ForEachItem(TReadField readField, TEndItem endItem)
{
    BeginFile();
    EnterSequence();
    while (NextItem()) {
        std::size_t line = Line();
        ReadFields(readField);
        endItem(line);
    }
}
