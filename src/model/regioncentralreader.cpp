#include "model/regioncentralreader.h"

#include "model/regioncentral.h"
#include "model/universe.h"

#include "library/safefile.h"

TRCProcessor::TRCProcessor() = default;

TRCProcessor::~TRCProcessor() = default;

void TRCProcessor::Fail(qint64 Line, const QString& Message)
{
    if (Error.isEmpty())
        Error = Line > 0 ? QStringLiteral("%1: line %2: %3").arg(FileName).arg(Line).arg(Message)
                         : QStringLiteral("%1: %2").arg(FileName, Message);
}

void TRCProcessor::Note(qint64 Line, const QString& Message)
{
    Notes << QStringLiteral("%1: line %2: %3").arg(FileName).arg(Line).arg(Message);
}

bool TRCProcessor::LoadFile(const QString& Path)
{
    FileName = Path;
    Error.clear();
    Notes.clear();
    // Never more than the cap, whatever the file claims to be (a link to a
    // device, a named pipe that would wait for a writer).
    QByteArray data;
    QString reason;
    switch (ReadRegularFile(Path, MaxFileSize, data, &reason)) {
    case TFileReadResult::Missing: return true;
    case TFileReadResult::Unreadable:
        Fail(0, QStringLiteral("not read: %1").arg(reason));
        return false;
    case TFileReadResult::Read: break;
    }
    return LoadText(data, Path);
}

bool TRCProcessor::LoadText(const QByteArray& Data, const QString& Name)
{
    FileName = Name;
    Error.clear();
    Notes.clear();
    SystemsSet = 0;
    Parse(Data);
    return Error.isEmpty();
}

TRCProcessor::TPart& TRCProcessor::NewPart(TPartName Name, bool IsText, qint64 Line)
{
    if (PendingEnd == Pending.size())
        Pending.emplace_back();
    TPart& part = Pending[PendingEnd++];
    part.Name = Name;
    part.IsText = IsText;
    part.Complete = !IsText;
    part.Depth = 0;
    part.Line = Line;
    part.Path.resize(0);                 // keeps the buffer for the next part in this slot
    part.Path.append(QStringView(Path)); // a copy: Path changes with the next element
    part.Content.resize(0);
    return part;
}

void TRCProcessor::ApplyReady()
{
    while (PendingBegin < PendingEnd && Pending[PendingBegin].Complete)
        Apply(Pending[PendingBegin++]);
    if (PendingBegin == PendingEnd)
        PendingBegin = PendingEnd = 0;
}

void TRCProcessor::Parse(const QByteArray& Data)
{
    Scanner.clear();
    Scanner.addData(Data);
    Path.resize(0);
    PendingBegin = PendingEnd = 0;
    Region = nullptr;
    System = nullptr;
    Stopped = false;

    auto partName = [](QStringView name, TPartName& out) {
        if (name == u"regionID")
            out = TPartName::RegionID;
        else if (name == u"systemID")
            out = TPartName::SystemID;
        else if (name == u"jumps1")
            out = TPartName::Jumps1;
        else if (name == u"jumps2")
            out = TPartName::Jumps2;
        else
            return false;
        return true;
    };
    // The open elements: where each one's name starts in Path, and whether
    // its text is a part.
    struct TOpen {
        qsizetype PathLength = 0;
        bool HasPart = false;
        TPartName Name = TPartName::RegionID;
    };
    std::vector<TOpen> open;
    constexpr size_t NoText = ~size_t(0);
    size_t text = NoText; // the slot of the text being gathered (split tokens join)
    bool complete = false;
    while (!Scanner.atEnd()) {
        const QXmlStreamReader::TokenType token = Scanner.readNext();
        if (token == QXmlStreamReader::Characters) {
            if (Scanner.isWhitespace())
                continue;
            if (text == NoText && !open.empty() && open.back().HasPart) {
                NewPart(open.back().Name, true, Scanner.lineNumber()).Depth = int(open.size());
                text = PendingEnd - 1;
            }
            if (text != NoText)
                Pending[text].Content.append(Scanner.text());
            continue;
        }
        text = NoText; // any other token ends the text
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = Scanner.name();
            TOpen level;
            level.HasPart = partName(name, level.Name);
            if (level.HasPart && !Scanner.attributes().isEmpty()) {
                NewPart(level.Name, false, Scanner.lineNumber());
                ApplyReady();
            }
            if (open.size() >= size_t(MaxDepth)) {
                Scanner.raiseError(
                    QStringLiteral("elements nested deeper than %1 levels").arg(MaxDepth));
                break;
            }
            level.PathLength = Path.size();
            Path.append(name);
            Path.append(QLatin1Char('\\'));
            open.push_back(level);
        } else if (token == QXmlStreamReader::EndElement) {
            if (open.empty()) {
                complete = true; // an end tag above the outermost element ends the reading
                break;
            }
            if (open.back().HasPart) {
                const int depth = int(open.size());
                for (size_t i = PendingBegin; i < PendingEnd; ++i)
                    if (Pending[i].IsText && Pending[i].Depth == depth)
                        Pending[i].Complete = true;
                ApplyReady();
            }
            Path.truncate(open.back().PathLength);
            open.pop_back();
        }
        // comments, declarations, processing instructions and the document
        // type change nothing
    }
    if (!complete && (Scanner.hasError() || !open.empty()))
        Fail(Scanner.lineNumber(),
             Scanner.hasError() ? Scanner.errorString() : QStringLiteral("unexpected end tag"));
    // Text inside an element the document broke off in is dropped; the
    // parts after it (attributes, text of elements closed inside it) are
    // applied.
    for (size_t i = PendingBegin; i < PendingEnd; ++i)
        if (Pending[i].Complete)
            Apply(Pending[i]);
    PendingBegin = PendingEnd = 0;
    if (Stopped)
        Fail(StopLine, StopMessage);
}

void TRCProcessor::Apply(const TPart& Part)
{
    if (Stopped || !Universe)
        return;
    if (!Part.Path.contains(u"regionCentral\\") || !Part.Path.contains(u"region"))
        return;
    const QStringView content = QStringView(Part.Content).trimmed();
    if (Part.Name == TPartName::RegionID) {
        int32_t id = 0;
        if (!ReadId(Part, content, id))
            return;
        Region = Universe->RegionByID(id);
        System = nullptr; // lists before the next systemID belong to no system
        if (!Region)
            Note(Part.Line, QStringLiteral("unknown region %1; its systems skipped").arg(id));
        return;
    }
    if (!Region || !Part.Path.contains(u"system"))
        return;
    if (Part.Name == TPartName::SystemID) {
        int32_t id = 0;
        if (!ReadId(Part, content, id))
            return;
        System = id >= FirstSystemID ? Universe->SystemByID(id) : nullptr;
        if (!System)
            Note(Part.Line, QStringLiteral("unknown system %1; skipped").arg(id));
    } else if (System && Part.Name == TPartName::Jumps1) {
        ReadList(Part, content, System->RegionJumps1);
    } else if (System && Part.Name == TPartName::Jumps2) {
        ReadList(Part, content, System->RegionJumps2);
    }
}

// An id that is not a number stops the applying; the message waits for the
// end of the document, so that a fault of the XML itself is named first.
bool TRCProcessor::ReadId(const TPart& Part, QStringView Content, int32_t& Id)
{
    bool ok = false;
    Id = Content.toInt(&ok);
    if (!ok) {
        Stopped = true;
        StopLine = Part.Line;
        StopMessage = QStringLiteral("'%1' is not a valid integer value").arg(Content);
    }
    return ok;
}

void TRCProcessor::ReadList(const TPart& Part, QStringView Content, QVector<int32_t>& Target)
{
    const QString name =
        Part.Name == TPartName::Jumps1 ? QStringLiteral("jumps1") : QStringLiteral("jumps2");
    // A list ending in "," has no item after it; an empty text is an empty list.
    qsizetype n = Content.count(QLatin1Char(',')) + 1;
    if (Content.isEmpty() || Content.endsWith(QLatin1Char(',')))
        --n;
    if (n > RegionJumpBuckets) {
        Note(Part.Line, QStringLiteral("%1 of system %2 has %3 counts, more than %4; ignored")
                            .arg(name)
                            .arg(System->SystemID)
                            .arg(n)
                            .arg(RegionJumpBuckets));
        Target.clear();
        return;
    }
    const int32_t maxCount = Universe->SystemCount;
    TRegionJumpArray counts;
    counts.reserve(n);
    qsizetype from = 0;
    for (qsizetype i = 0; i < n; ++i) {
        qsizetype comma = Content.indexOf(QLatin1Char(','), from);
        if (comma < 0)
            comma = Content.size();
        const QStringView item = Content.mid(from, comma - from);
        from = comma + 1;
        bool ok = false;
        const int value = item.toInt(&ok);
        if (!ok || value < 0 || value > maxCount) {
            Note(Part.Line, QStringLiteral("%1 of system %2 holds the count '%3'; ignored")
                                .arg(name)
                                .arg(System->SystemID)
                                .arg(item));
            Target.clear();
            return;
        }
        counts.append(value);
    }
    Target = std::move(counts);
    if (Part.Name == TPartName::Jumps1)
        ++SystemsSet;
}
