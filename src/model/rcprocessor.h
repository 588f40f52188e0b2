#pragma once
// TRCProcessor reads regionCentral.xml (written by TRegionCentralCalculator)
// into every system's RegionJumps1 and RegionJumps2.  It flattens the
// document into nodes, each tagged with the path of the elements around
// it, then applies the nodes it knows by name and path.
//
// A damaged file never stops the program: reading ends at the first fault
// that makes the rest unreliable (bad XML, an id that is not a number, a
// file far larger than any universe needs) and keeps what was applied
// before it; a list with a bad count is skipped.  Error and Notes say what
// happened, naming the file and the line.  Main thread only.
#include "model/stringlist.h"

#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

class TUniverse;

// One collected part of the document.
class TElementNode {
public:
    QString Content;        // element text or comment text; empty for tags
    QString Path;           // enclosing elements, each followed by "\", outermost first
    QString Name;           // tag name; for text, the element that holds it
    QStringList Attributes; // "name=value", document order
    qint64 Line = 0;        // line of the file where the part was reported
};

class TRCProcessor {
public:
    TRCProcessor();
    ~TRCProcessor();
    TRCProcessor(const TRCProcessor&) = delete;
    TRCProcessor& operator=(const TRCProcessor&) = delete;

    // Larger files are refused: the real universe's file is about 1.3 MB.
    static constexpr qint64 MaxFileSize = 32 * 1024 * 1024;
    // Elements nested deeper are a damaged file (the program writes three
    // levels): each level costs a stack frame and a longer path.
    static constexpr int MaxDepth = 64;

    QByteArray Text;                 // the file as read
    TObjectList<TElementNode> Nodes; // key: the node's Path, or "comment"; owned
    TUniverse* Universe = nullptr;   // set before LoadFile
    QString FileName;                // the file LoadFile read, for messages

    // Reads Path when it exists (a missing file changes nothing) and applies
    // it.  False when the file could not be read whole (see Error).
    bool LoadFile(const QString& Path);
    // Parses Text and applies the nodes; FileName only names the messages.
    bool LoadText(const QByteArray& Data, const QString& Name);

    QString Error;     // why reading stopped early; empty when it did not
    QStringList Notes; // skipped parts: unknown ids, bad lists
    int SystemsSet = 0;

private:
    void Parse();
    // Collects the parts of one element level; false when the document
    // ended before the level's end tag.
    bool ParseLevel(const QString& Path, const QString& Element, int Depth);
    void Apply();
    void Fail(qint64 Line, const QString& Message);
    void Note(qint64 Line, const QString& Message);
    void ClearNodes();

    QXmlStreamReader Scanner;
};
