/*
 * Implements TYamlStream on libyaml's event parser by holding at most one parsed event in FEvent.
 * Peek parses that event on demand and tracks its line and the nesting depth; Consume frees it.
 * Every read method peeks, checks the event type, converts the value and only then consumes it, so
 * after a successful call the stream sits on the next unread event. Failures throw ECorvaneError
 * with the path, and the line where one is known.
 */
#include "yamlstream.h"

#include "library/errors.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <strings.h>

namespace {

// The string is built from the stored length, so it does not depend on a terminating NUL.
std::string ScalarText(const yaml_event_t& event)
{
    return std::string(reinterpret_cast<const char*>(event.data.scalar.value),
                       event.data.scalar.length);
}

} // namespace

TYamlStream::TYamlStream(std::string path) : FPath(std::move(path))
{
    // The parser reads straight from this handle, so it stays open until the destructor.
    FFile = std::fopen(FPath.c_str(), "rb");
    if (!FFile)
        throw ECorvaneError(FPath + ": cannot open: " + std::strerror(errno));
    // A throwing constructor gets no destructor call, so the file is closed here by hand.
    if (!yaml_parser_initialize(&FParser)) {
        std::fclose(FFile);
        throw ECorvaneError(FPath + ": out of memory");
    }
    yaml_parser_set_input_file(&FParser, FFile);
}

TYamlStream::~TYamlStream()
{
    // An event exists only between Peek and Consume, so only then is there one to free.
    if (FHasEvent)
        yaml_event_delete(&FEvent);
    yaml_parser_delete(&FParser);
    std::fclose(FFile);
}

const yaml_event_t& TYamlStream::Peek()
{
    // Repeated Peek calls return the same event until Consume.
    if (!FHasEvent) {
        if (!yaml_parser_parse(&FParser, &FEvent))
            FailParser();
        FHasEvent = true;
        // libyaml marks are 0-based. Depth is counted as each event is parsed, so a 65th nested
        // start fails before any caller sees it.
        FLastLine = FEvent.start_mark.line + 1;
        if (FEvent.type == YAML_MAPPING_START_EVENT || FEvent.type == YAML_SEQUENCE_START_EVENT) {
            if (++FDepth > MaxDepth)
                Fail("nested deeper than " + std::to_string(MaxDepth) + " levels");
        } else if (FEvent.type == YAML_MAPPING_END_EVENT ||
                   FEvent.type == YAML_SEQUENCE_END_EVENT) {
            --FDepth;
        }
    }
    return FEvent;
}

void TYamlStream::Consume()
{
    // Peeking first lets Consume also parse and discard an event nobody looked at.
    Peek();
    yaml_event_delete(&FEvent);
    FHasEvent = false;
}

std::size_t TYamlStream::Line()
{
    return FLastLine;
}

void TYamlStream::Fail(const std::string& message)
{
    throw ECorvaneError(FPath + ":" + std::to_string(FLastLine) + ": " + message);
}

void TYamlStream::FailParser()
{
    // problem and context may be null, hence the fallbacks.
    std::string message = FParser.problem ? FParser.problem : "unreadable YAML";
    if (FParser.context)
        message += std::string(" ") + FParser.context;
    // Reading errors (a directory, an I/O fault) carry no useful position.
    if (FParser.error == YAML_READER_ERROR)
        throw ECorvaneError(FPath + ": " + message);
    // No event was produced, so the parser's own mark gives the line instead of FLastLine.
    throw ECorvaneError(FPath + ":" + std::to_string(FParser.problem_mark.line + 1) + ": " +
                        message);
}

void TYamlStream::FailExpected(const char* what)
{
    // Fail never returns, so the cases need no break. Peek has filled FEvent, so a scalar can be
    // quoted in the message.
    switch (Peek().type) {
    case YAML_SCALAR_EVENT:
        Fail(std::string("expected ") + what + ", found '" + ScalarText(FEvent) + "'");
    case YAML_MAPPING_START_EVENT: Fail(std::string("expected ") + what + ", found a mapping");
    case YAML_SEQUENCE_START_EVENT: Fail(std::string("expected ") + what + ", found a list");
    case YAML_ALIAS_EVENT: Fail(std::string("expected ") + what + ", found an alias");
    default: Fail(std::string("expected ") + what);
    }
}

bool TYamlStream::BeginDocument()
{
    // The stream start appears only before the first document; later calls go straight to the
    // checks below.
    if (Peek().type == YAML_STREAM_START_EVENT)
        Consume();
    if (Peek().type == YAML_STREAM_END_EVENT)
        return false;
    if (Peek().type != YAML_DOCUMENT_START_EVENT)
        FailExpected("a document");
    Consume();
    return true;
}

void TYamlStream::BeginFile()
{
    if (!BeginDocument())
        Fail("file is empty");
}

void TYamlStream::EnterMapping()
{
    if (Peek().type != YAML_MAPPING_START_EVENT)
        FailExpected("a mapping");
    Consume();
}

void TYamlStream::EnterSequence()
{
    if (Peek().type != YAML_SEQUENCE_START_EVENT)
        FailExpected("a list");
    Consume();
}

bool TYamlStream::NextKey(std::string& key)
{
    // Consuming the end here leaves the caller's loop already past the mapping.
    if (Peek().type == YAML_MAPPING_END_EVENT) {
        Consume();
        return false;
    }
    key = ReadScalar();
    return true;
}

bool TYamlStream::NextIdKey(int& id)
{
    if (Peek().type == YAML_MAPPING_END_EVENT) {
        Consume();
        return false;
    }
    // Keys must parse as 32-bit integers; a key such as "abc" fails with its line.
    id = ReadInt32();
    return true;
}

bool TYamlStream::NextItem()
{
    // The item itself is not consumed; the caller must read or Skip it.
    if (Peek().type == YAML_SEQUENCE_END_EVENT) {
        Consume();
        return false;
    }
    return true;
}

std::string TYamlStream::ReadScalar()
{
    if (Peek().type != YAML_SCALAR_EVENT)
        FailExpected("a single value");
    std::string text = ScalarText(FEvent);
    Consume();
    return text;
}

std::int64_t TYamlStream::ReadInteger()
{
    if (Peek().type != YAML_SCALAR_EVENT)
        FailExpected("a whole number");
    // The whole text must parse, so "1.5", "12abc" or a value beyond int64 fail.
    const char* first = reinterpret_cast<const char*>(FEvent.data.scalar.value);
    const char* last = first + FEvent.data.scalar.length;
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last)
        FailExpected("a whole number");
    Consume();
    return value;
}

int TYamlStream::ReadInt32()
{
    std::int64_t value = ReadInteger();
    // For example, 3000000000 exceeds INT32_MAX and fails with the value named.
    if (value < INT32_MIN || value > INT32_MAX)
        Fail("number " + std::to_string(value) + " is out of range");
    return static_cast<int>(value);
}

double TYamlStream::ReadDouble()
{
    if (Peek().type != YAML_SCALAR_EVENT)
        FailExpected("a number");
    const char* first = reinterpret_cast<const char*>(FEvent.data.scalar.value);
    const char* last = first + FEvent.data.scalar.length;
    // from_chars takes no leading '+', so it is dropped: "+1.5" reads as 1.5.
    if (first != last && *first == '+')
        ++first;
    double value = 0;
    auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last)
        FailExpected("a number");
    // from_chars accepts "inf" and "nan", which this rejects.
    if (!std::isfinite(value))
        FailExpected("a finite number");
    Consume();
    return value;
}

bool TYamlStream::ReadBoolean()
{
    if (Peek().type == YAML_SCALAR_EVENT) {
        // Compared without regard to case, so "True" and "FALSE" pass; "yes" or any other text
        // falls through to the failure.
        const char* text = reinterpret_cast<const char*>(FEvent.data.scalar.value);
        for (bool value : {true, false}) {
            if (strcasecmp(text, value ? "true" : "false") == 0) {
                Consume();
                return value;
            }
        }
    }
    FailExpected("true or false");
}

std::array<double, 3> TYamlStream::ReadVector()
{
    EnterSequence();
    std::array<double, 3> vector{};
    std::size_t count = 0;
    while (NextItem()) {
        double value = ReadDouble();
        // Extra items are still read and counted, so a four-item list reports "found 4".
        if (count < vector.size())
            vector[count] = value;
        ++count;
    }
    if (count != vector.size())
        Fail("expected three coordinates, found " + std::to_string(count));
    return vector;
}

std::string TYamlStream::ReadEnglish()
{
    if (Peek().type == YAML_SCALAR_EVENT)
        return ReadScalar();
    EnterMapping();
    std::string key;
    std::string english;
    bool found = false;
    while (NextKey(key)) {
        // If "en" occurs twice, the later value wins.
        if (key == "en") {
            english = ReadScalar();
            found = true;
        } else {
            Skip();
        }
    }
    if (!found)
        Fail("text has no English version");
    return english;
}

void TYamlStream::Skip()
{
    // For a scalar or alias the loop runs once. For a container it stops when the matching end
    // returns depth to 0: in [1,[2]] the depth goes 1, 1, 2, 2, 1, 0.
    int depth = 0;
    do {
        switch (Peek().type) {
        case YAML_MAPPING_START_EVENT:
        case YAML_SEQUENCE_START_EVENT: ++depth; break;
        case YAML_MAPPING_END_EVENT:
        case YAML_SEQUENCE_END_EVENT: --depth; break;
        case YAML_SCALAR_EVENT:
        case YAML_ALIAS_EVENT: break;
        // Any other event, such as an end where a value was due, is an error.
        default: FailExpected("a value");
        }
        Consume();
    } while (depth > 0);
}
