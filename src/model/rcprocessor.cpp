/*
 * Loads region-jump counts from an XML file into the systems of Universe. LoadFile reads the file
 * under a size cap and hands it to LoadText, which resets Error, Notes and SystemsSet and runs
 * Parse. Parse flattens the XML into Nodes through the recursive ParseLevel. Apply then walks
 * Nodes in document order, tracking the current region and system, and fills each system's lists.
 * Apply still runs after a parse fault, so nodes kept before the fault take effect.
 */
#include "model/rcprocessor.h"

#include "model/regioncentral.h"
#include "model/universe.h"

#include "library/safefile.h"

namespace {

const QString CommentKey = QStringLiteral("comment");

} // namespace

TRCProcessor::TRCProcessor() = default;

TRCProcessor::~TRCProcessor()
{
    ClearNodes();
}

void TRCProcessor::ClearNodes()
{
    FreeObjects(Nodes);
}

void TRCProcessor::Fail(qint64 Line, const QString& Message)
{
    // Only the first fault is kept, so Error names where reading went wrong rather than a later
    // consequence. A Line of 0 means the whole file, and no line number is shown.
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
    // A missing file is not an error: nothing is parsed, so Nodes and the systems keep what they
    // had.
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
    // SystemsSet counts the jumps1 lists this load applies, so it restarts at zero.
    SystemsSet = 0;
    Text = Data;
    Parse();
    return Error.isEmpty();
}

void TRCProcessor::Parse()
{
    // Nodes from an earlier load are freed first, so only this document's nodes reach Apply.
    ClearNodes();
    Scanner.clear();
    Scanner.addData(Text);
    // At the top level ParseLevel fails only on a scanner error or when the data stops inside an
    // element. The scanner's own message is preferred when it has one.
    if (!ParseLevel(QString(), QString(), 0) || Scanner.hasError())
        Fail(Scanner.lineNumber(),
             Scanner.hasError() ? Scanner.errorString() : QStringLiteral("unexpected end tag"));
    Apply();
}

bool TRCProcessor::ParseLevel(const QString& Path, const QString& Element, int Depth)
{
    // Text of this level may be cut short when the document breaks off
    // inside it: such text is dropped, never applied.
    QList<int> textNodes;
    TElementNode* text = nullptr; // the text being gathered (split tokens join)
    // Trims only once the run is complete, so whitespace inside a text split over several tokens
    // stays in place.
    auto closeText = [&] {
        if (text)
            text->Content = text->Content.trimmed();
        text = nullptr;
    };
    while (!Scanner.atEnd()) {
        const QXmlStreamReader::TokenType token = Scanner.readNext();
        if (token == QXmlStreamReader::Characters) {
            if (Scanner.isWhitespace())
                continue;
            if (!text) {
                text = new TElementNode;
                text->Path = Path;
                text->Name = Element;
                text->Line = Scanner.lineNumber();
                // The node is added at its first piece, and its position is remembered so it can
                // be removed if this level breaks off.
                textNodes << Nodes.Add(Path, text);
            }
            text->Content += Scanner.text();
            continue;
        }
        // Any other token ends the current text, so text on either side of a child element or
        // comment becomes two nodes.
        closeText();
        switch (token) {
        case QXmlStreamReader::Comment: {
            auto* node = new TElementNode;
            node->Content = Scanner.text().trimmed().toString();
            node->Path = Path;
            node->Line = Scanner.lineNumber();
            // Comments have an empty Name, so Apply matches none of them.
            Nodes.Add(CommentKey, node);
            break;
        }
        case QXmlStreamReader::StartElement: {
            const QString name = Scanner.name().toString();
            const QXmlStreamAttributes attributes = Scanner.attributes();
            // Only elements with attributes get a node of their own. The element's text comes from
            // the nested call below, with the element's name as Name. For example, the text of
            // regionCentral > region > regionID gets Path "regionCentral\region\regionID\" and
            // Name "regionID".
            if (!attributes.isEmpty()) {
                auto* node = new TElementNode;
                node->Path = Path;
                node->Name = name;
                node->Line = Scanner.lineNumber();
                for (const QXmlStreamAttribute& a : attributes)
                    node->Attributes
                        << a.qualifiedName().toString() + QLatin1Char('=') + a.value().toString();
                Nodes.Add(Path, node);
            }
            // At MaxDepth the child is not entered. The raised error stops the scanner, and this
            // level returns false like a document cut short.
            if (Depth >= MaxDepth)
                Scanner.raiseError(
                    QStringLiteral("elements nested deeper than %1 levels").arg(MaxDepth));
            if (Depth >= MaxDepth ||
                !ParseLevel(Path + name + QLatin1Char('\\'), name, Depth + 1)) {
                // Nodes are removed from last to first, so removing one does not move the
                // positions still to remove. Each enclosing level drops its own texts the same way
                // as the false travels up.
                for (qsizetype i = textNodes.size() - 1; i >= 0; --i) {
                    delete Nodes.Objects(textNodes[i]);
                    Nodes.Delete(textNodes[i]);
                }
                return false;
            }
            break;
        }
        // This level's end tag: its texts are complete and kept.
        case QXmlStreamReader::EndElement: return true;
        default: break; // declarations, processing instructions, document type
        }
    }
    closeText();
    // Running out of data inside an element (non-empty Path), or after an error, means this
    // level's texts may be cut short, so they are dropped.
    if (Scanner.hasError() || !Path.isEmpty()) {
        for (qsizetype i = textNodes.size() - 1; i >= 0; --i) {
            delete Nodes.Objects(textNodes[i]);
            Nodes.Delete(textNodes[i]);
        }
        return false;
    }
    return true;
}

void TRCProcessor::Apply()
{
    if (!Universe)
        return;
    const QString version = QStringLiteral("version");
    const QString regionRoot = QStringLiteral("regionCentral\\");
    const QString regionWord = QStringLiteral("region");
    const QString systemWord = QStringLiteral("system");
    const QString regionID = QStringLiteral("regionID");
    const QString systemID = QStringLiteral("systemID");
    const QString jumps1 = QStringLiteral("jumps1");
    const QString jumps2 = QStringLiteral("jumps2");
    // Every count in a list must lie between 0 and the number of systems.
    const int32_t maxCount = Universe->SystemCount;

    TRegion* region = nullptr;
    TSystem* system = nullptr;
    // A non-numeric id ends the whole Apply through the returns below, since later lists could not
    // be tied to a region or system.
    auto readId = [&](const TElementNode* node, int32_t& id) {
        bool ok = false;
        id = node->Content.toInt(&ok);
        if (!ok)
            Fail(node->Line,
                 QStringLiteral("'%1' is not a valid integer value").arg(node->Content));
        return ok;
    };
    // Any fault clears the target instead of leaving its previous counts. For example, "3,x" or a
    // count above SystemCount is noted and that system's list becomes empty. Only an accepted
    // jumps1 list raises SystemsSet.
    auto readList = [&](const TElementNode* node, TRegionJumpArray& target) {
        TRegionJumpArray counts;
        const QList<QStringView> items = QStringView(node->Content).split(QLatin1Char(','));
        // A list ending in "," has no item after it; an empty text is an empty list.
        const qsizetype n = items.size() - (items.size() > 0 && items.last().isEmpty() ? 1 : 0);
        if (n > RegionJumpBuckets) {
            Note(node->Line, QStringLiteral("%1 of system %2 has %3 counts, more than %4; ignored")
                                 .arg(node->Name)
                                 .arg(system->SystemID)
                                 .arg(n)
                                 .arg(RegionJumpBuckets));
            target.clear();
            return;
        }
        counts.reserve(n);
        for (qsizetype i = 0; i < n; ++i) {
            bool ok = false;
            const int value = items[i].toInt(&ok);
            if (!ok || value < 0 || value > maxCount) {
                Note(node->Line, QStringLiteral("%1 of system %2 holds the count '%3'; ignored")
                                     .arg(node->Name)
                                     .arg(system->SystemID)
                                     .arg(items[i].toString()));
                target.clear();
                return;
            }
            counts.append(value);
        }
        target = std::move(counts);
        if (node->Name == jumps1)
            ++SystemsSet;
    };

    // Nodes are in document order, so each list belongs to the regionID and systemID read last
    // before it.
    for (const auto& line : Nodes) {
        const TElementNode* node = line.Object;
        if (node->Name == version) {
            (void)node->Content.toInt(); // read, and nothing is done with it
            continue;
        }
        if (!node->Path.contains(regionRoot) || !node->Path.contains(regionWord))
            continue;
        if (node->Name == regionID) {
            int32_t id = 0;
            if (!readId(node, id))
                return;
            region = Universe->RegionByID(id);
            system = nullptr; // lists before the next systemID belong to no system
            // An unknown region leaves region null, so its systems and lists are skipped until the
            // next regionID.
            if (!region)
                Note(node->Line, QStringLiteral("unknown region %1; its systems skipped").arg(id));
            continue;
        }
        if (!region || !node->Path.contains(systemWord))
            continue;
        if (node->Name == systemID) {
            int32_t id = 0;
            if (!readId(node, id))
                return;
            // Ids below FirstSystemID are not looked up and count as unknown. A null system makes
            // the following lists be skipped.
            system = id >= FirstSystemID ? Universe->SystemByID(id) : nullptr;
            if (!system)
                Note(node->Line, QStringLiteral("unknown system %1; skipped").arg(id));
        } else if (system && node->Name == jumps1) {
            readList(node, system->RegionJumps1);
        } else if (system && node->Name == jumps2) {
            readList(node, system->RegionJumps2);
        }
    }
}
