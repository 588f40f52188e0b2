#pragma once
// TRCProcessor reads regionCentral.xml (written by TRegionCentralCalculator)
// into every system's RegionJumps1 and RegionJumps2.  It applies the parts it
// knows by name and by the path of the elements around them as it reads
// them: an element's text once its end tag is read, an element's attributes
// at its start tag, each in document order.
//
// A damaged file never stops the program: reading ends at the first fault
// that makes the rest unreliable (bad XML, an id that is not a number, a
// file far larger than any universe needs) and keeps what was applied
// before it; text inside an element the document breaks off in is never
// applied; a list with a bad count is skipped.  Error and Notes say what
// happened, naming the file and the line.  Main thread only.
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <cstdint>
#include <vector>

class TUniverse;
class TRegion;
class TSystem;

class TRCProcessor {
public:
    TRCProcessor();
    ~TRCProcessor();
    TRCProcessor(const TRCProcessor&) = delete;
    TRCProcessor& operator=(const TRCProcessor&) = delete;

    // Larger files are refused: the real universe's file is about 1.3 MB.
    static constexpr qint64 MaxFileSize = 32 * 1024 * 1024;
    // Elements nested deeper are a damaged file (the program writes three
    // levels): each level makes the path of what it holds longer.
    static constexpr int MaxDepth = 64;

    TUniverse* Universe = nullptr; // set before LoadFile
    QString FileName;              // the file LoadFile read, for messages

    // Reads Path when it exists (a missing file changes nothing) and applies
    // it.  False when the file could not be read whole (see Error).
    bool LoadFile(const QString& Path);
    // Parses Data and applies it as it reads; Name only names the messages.
    bool LoadText(const QByteArray& Data, const QString& Name);

    QString Error;     // why reading stopped early; empty when it did not
    QStringList Notes; // skipped parts: unknown ids, bad lists
    int SystemsSet = 0;

private:
    // A part of the document that changes the universe: an element's text or
    // its attributes, named regionID, systemID, jumps1 or jumps2.
    enum class TPartName : uint8_t { RegionID, SystemID, Jumps1, Jumps2 };
    struct TPart {
        TPartName Name = TPartName::RegionID;
        bool IsText = false;
        bool Complete = false; // text: its element's end tag was read
        int Depth = 0;         // text: the depth of its element
        qint64 Line = 0;       // line of the file where the part was reported
        QString Path;          // enclosing elements, each followed by "\", outermost first
        QString Content;       // the text as read, untrimmed; empty for attributes
    };

    void Parse(const QByteArray& Data);
    // A new part in slot Pending[PendingEnd], its buffers reused.
    TPart& NewPart(TPartName Name, bool IsText, qint64 Line);
    // Applies the parts from the first one on while they are complete.
    void ApplyReady();
    void Apply(const TPart& Part);
    bool ReadId(const TPart& Part, QStringView Content, int32_t& Id);
    void ReadList(const TPart& Part, QStringView Content, QVector<int32_t>& Target);
    void Fail(qint64 Line, const QString& Message);
    void Note(qint64 Line, const QString& Message);

    QXmlStreamReader Scanner;
    QString Path; // the open elements, as a part's Path
    // Parts read and not yet applied, in document order: only text whose end
    // tag is still to come holds up the parts after it.
    std::vector<TPart> Pending;
    size_t PendingBegin = 0, PendingEnd = 0;
    TRegion* Region = nullptr;
    TSystem* System = nullptr;
    bool Stopped = false; // an id was not a number: nothing more is applied
    qint64 StopLine = 0;
    QString StopMessage;
};
