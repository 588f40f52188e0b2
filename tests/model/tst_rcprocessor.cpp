// The region central reader on small files: layouts it must take, and
// damaged files it must survive, keeping what was read before the damage.
#include "analysisuniverse.h"

#include "model/regioncentral.h"
#include "model/regioncentralreader.h"

#include <QtTest>

namespace {

// One system's element, indented as the program writes it.
QByteArray System(int Id, const char* Jumps1, const char* Jumps2)
{
    // Builds one system element with its id and both jump count lists as given, each tag on its
    // own indented line.
    return QByteArray("  <system>\n    <systemID>") + QByteArray::number(Id) +
           "</systemID>\n    <jumps1>" + Jumps1 + "</jumps1>\n    <jumps2>" + Jumps2 +
           "</jumps2>\n  </system>\n";
}

QByteArray Region(int Id, const QByteArray& Systems)
{
    // Wraps systems in a region element whose regionID line shares the region tag's indentation.
    return "  <region>\n  <regionID>" + QByteArray::number(Id) + "</regionID>\n" + Systems +
           "  </region>\n";
}

QByteArray File(const QByteArray& Regions)
{
    // Every file built here ends with a comment after the closing root tag, so the reader must
    // accept trailing content.
    return "  <regionCentral>\n" + Regions + "</regionCentral>\n<!-- made by hand -->\n";
}

// Shows a jump count array as "-" when empty, else its numbers joined by commas, e.g. {0, 2, 1} as
// "0,2,1".
QString Text(const TRegionJumpArray& Counts)
{
    QStringList items;
    for (int32_t c : Counts)
        items << QString::number(c);
    return Counts.isEmpty() ? QStringLiteral("-") : items.join(',');
}

// The ids the hand-built files give the systems that the analysis universe names Home1 and East2.
constexpr int Home1 = 30000001, East2 = 30000004;

} // namespace

class TestRCProcessor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loadText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("home1");  // RegionJumps1 of Home1, "-" empty
        QTest::addColumn<QString>("east2");  // RegionJumps1 of East2
        QTest::addColumn<QString>("east2m"); // RegionJumps2 of East2
        QTest::addColumn<QString>("error");  // part of Error, empty = read whole
        QTest::addColumn<int>("notes");

        // East2's element in region 10000002 and Home1's in 10000001; the rows below combine them
        // into whole files.
        const QByteArray east = Region(10000002, System(East2, "0,2,1", "0,0,1"));
        const QByteArray home = Region(10000001, System(Home1, "0,1", "0,1"));
        // Only East2 is in the file, so Home1's counts stay empty.
        QTest::newRow("one system") << File(east) << "-"
                                    << "0,2,1"
                                    << "0,0,1"
                                    << "" << 0;
        QByteArray crlf = File(home + east);
        crlf.replace("\n", "\r\n");
        QTest::newRow("CR LF") << crlf << "0,1"
                               << "0,2,1"
                               << "0,0,1"
                               << "" << 0;
        // Tabs, blank lines and spaces around the region id are all accepted.
        QTest::newRow("no indentation, blank lines, tabs")
            << QByteArray("<regionCentral><region>\n\n\t<regionID> 10000002 </regionID>"
                          "<system><systemID>30000004</systemID>\t<jumps1>0,2,1</jumps1>"
                          "<jumps2>0,0,1</jumps2></system></region></regionCentral>")
            << "-"
            << "0,2,1"
            << "0,0,1"
            << "" << 0;
        // The declaration, comments, attributes and the unknown version element are passed over.
        QTest::newRow("attributes, comments, declaration")
            << QByteArray("<?xml version=\"1.0\"?>\n<!-- top -->\n<regionCentral v=\"2\">"
                          "<version>7</version><region kind=\"x\"><!-- r --><regionID>10000002"
                          "</regionID><system a=\"b\"><systemID>30000004</systemID><jumps1>"
                          "0,2,1</jumps1><jumps2>0,0,1</jumps2></system></region>"
                          "</regionCentral>")
            << "-"
            << "0,2,1"
            << "0,0,1"
            << "" << 0;
        // East2 sits in a region the universe does not have, so its counts are skipped with one
        // note. Home1's region after it is still read.
        QTest::newRow("unknown region: its systems skipped")
            << File(Region(10000099, System(East2, "0,2,1", "0,0,1")) + home) << "0,1"
            << "-"
            << "-"
            << "" << 1;
        // An unknown system id is skipped with one note and is no error.
        QTest::newRow("unknown system")
            << File(Region(10000002, System(30000099, "0,1", "0,1"))) << "-"
            << "-"
            << "-"
            << "" << 1;
        // A missing jumps2 leaves RegionJumps2 empty, while jumps1 is still applied.
        QTest::newRow("no jumps2")
            << File(Region(10000002, "<system><systemID>30000004</systemID><jumps1>0,3"
                                     "</jumps1></system>"))
            << "-"
            << "0,3"
            << "-"
            << "" << 0;
        // A trailing comma adds no count, and an empty list sets nothing.
        QTest::newRow("trailing comma, empty list")
            << File(Region(10000002, System(East2, "0,2,1,", ""))) << "-"
            << "0,2,1"
            << "-"
            << "" << 0;
        QTest::newRow("region id not a number: the rest is not read")
            << File(home + Region(0, "") + east).replace("<regionID>0<", "<regionID>abc<") << "0,1"
            << "-"
            << "-"
            << "line 11: 'abc' is not a valid integer value" << 0;
        // "3e7" is refused as an integer rather than read in exponent form.
        QTest::newRow("system id not a number")
            << File(Region(10000002, System(East2, "0,1", "0,1")).replace("30000004", "3e7")) << "-"
            << "-"
            << "-"
            << "'3e7' is not a valid integer value" << 0;
        // The open elements are stopped at the nesting limit instead of being read to the end.
        // Home1, read before the nesting starts, is kept.
        QTest::newRow("nested without end: refused at once, what came before stays")
            << File(home).replace("</regionCentral>",
                                  QByteArray("<a>").repeated(100000) + "</regionCentral>")
            << "0,1"
            << "-"
            << "-"
            << "elements nested deeper than 64 levels" << 0;
        QTest::newRow("not XML") << QByteArray("this is not xml\n") << "-"
                                 << "-"
                                 << "-"
                                 << "line 1" << 0;
        // An empty file's error names the file given to LoadText.
        QTest::newRow("empty file") << QByteArray() << "-"
                                    << "-"
                                    << "-"
                                    << "regionCentral.xml" << 0;
        QByteArray cut = File(home + east);
        cut.truncate(cut.indexOf("0,2,1") + 3);
        QTest::newRow("cut short inside a list: what came before stays") << cut << "0,1"
                                                                         << "-"
                                                                         << "-"
                                                                         << "line 14" << 0;
        // A bad count rejects only that list, with one note; East2's jumps2 is still applied.
        QTest::newRow("negative count")
            << File(home + Region(10000002, System(East2, "0,-2,1", "0,0,1"))) << "0,1"
            << "-"
            << "0,0,1"
            << "" << 1;
        QTest::newRow("count not a number")
            << File(Region(10000002, System(East2, "0,x,1", "0,0,1"))) << "-"
            << "-"
            << "0,0,1"
            << "" << 1;
        // 99999999999 is beyond the int32 range, so the list is rejected.
        QTest::newRow("huge count")
            << File(Region(10000002, System(East2, "0,99999999999", "0"))) << "-"
            << "-"
            << "0"
            << "" << 1;
        QTest::newRow("count above the universe's systems")
            << File(Region(10000002, System(East2, "0,9", "0"))) << "-"
            << "-"
            << "0"
            << "" << 1;
        // A leading 0 and 100 more make 101 counts, one over the limit.
        QTest::newRow("more than 100 counts")
            << File(Region(10000002,
                           System(East2, ("0" + QByteArray(",0").repeated(100)).constData(), "0")))
            << "-"
            << "-"
            << "0"
            << "" << 1;
    }
    void loadText()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, home1);
        QFETCH(QString, east2);
        QFETCH(QString, east2m);
        QFETCH(QString, error);
        QFETCH(int, notes);
        TAnalysisUniverse u;
        QVERIFY(u.Ok);
        TRCProcessor reader;
        // Universe is set before LoadText, and the counts read are written into that universe's
        // systems.
        reader.Universe = &u.Galaxy().Universe();
        // Returns true only when the whole text is read. The name given here prefixes Error and
        // each note.
        const bool whole = reader.LoadText(text, QStringLiteral("regionCentral.xml"));
        QCOMPARE(Text(u["Home1"]->RegionJumps1), home1);
        QCOMPARE(Text(u["East2"]->RegionJumps1), east2);
        QCOMPARE(Text(u["East2"]->RegionJumps2), east2m);
        QCOMPARE(whole, error.isEmpty());
        QVERIFY2(reader.Error.contains(error), qPrintable(reader.Error));
        if (!error.isEmpty())
            QVERIFY(reader.Error.startsWith(QStringLiteral("regionCentral.xml: ")));
        // Notes record skipped parts that do not stop reading, each tied to its line.
        QCOMPARE(reader.Notes.size(), notes);
        for (const QString& note : reader.Notes)
            QVERIFY2(note.startsWith(QStringLiteral("regionCentral.xml: line ")), qPrintable(note));
    }

    // Parts are applied in document order, whether the document is read to
    // its end or breaks off; text of an element still open when it breaks off
    // is never applied.
    void documentOrder_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("home1");
        QTest::addColumn<QString>("east2");
        QTest::addColumn<QString>("east2m");
        QTest::addColumn<QString>("error");

        // The list's text comes before the id it holds: it belongs to East2.
        const QByteArray holding = File(
            Region(10000002, "<system><systemID>30000004</systemID><jumps1>0,1<systemID>30000001"
                             "</systemID></jumps1><jumps2>0,4</jumps2></system>"));
        QTest::newRow("a list holding an element") << holding << "-"
                                                   << "0,1"
                                                   << "-"
                                                   << "";
        QByteArray open = File(Region(10000002, "<system><systemID>30000004</systemID><jumps1>"
                                                "0,1<jumps2>0,0,1</jumps2>"));
        // Cutting before "</region>" leaves jumps1, system, region and the root open. The document
        // ends early with jumps1's text unapplied but the closed jumps2 inside it applied.
        open.truncate(open.indexOf("</region>"));
        QTest::newRow("breaks off in a list that holds a closed element")
            << open << "-"
            << "-"
            << "0,0,1"
            << "Premature end of document";
        QByteArray both = File(Region(0, "") + Region(10000002, System(East2, "0,1", "0,1")))
                              .replace("<regionID>0<", "<regionID>abc<");
        // The region id "abc" comes first, then the text stops inside East2's jumps1. The error
        // reported is the XML one, not the integer one.
        both.truncate(both.indexOf("</jumps1>"));
        QTest::newRow("an id not a number, then broken off: the XML fault is named")
            << both << "-"
            << "-"
            << "-"
            << "Premature end of document";
        // Regions outside a regionCentral element are ignored, with no error.
        QTest::newRow("outside the region central element: nothing applied")
            << QByteArray("<other><region><regionID>10000002</regionID>") +
                   System(East2, "0,2,1", "0,0,1") + "</region></other>"
            << "-"
            << "-"
            << "-"
            << "";
    }
    void documentOrder()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, home1);
        QFETCH(QString, east2);
        QFETCH(QString, east2m);
        QFETCH(QString, error);
        TAnalysisUniverse u;
        QVERIFY(u.Ok);
        TRCProcessor reader;
        reader.Universe = &u.Galaxy().Universe();
        QCOMPARE(reader.LoadText(text, QStringLiteral("f")), error.isEmpty());
        QVERIFY2(reader.Error.contains(error), qPrintable(reader.Error));
        QCOMPARE(Text(u["Home1"]->RegionJumps1), home1);
        QCOMPARE(Text(u["East2"]->RegionJumps1), east2);
        QCOMPARE(Text(u["East2"]->RegionJumps2), east2m);
    }

    void loadFile()
    {
        TAnalysisUniverse u;
        QVERIFY(u.Ok);
        TRCProcessor reader;
        reader.Universe = &u.Galaxy().Universe();
        // A missing file changes nothing and is no error here (the main
        // window says so).
        QVERIFY(reader.LoadFile(u.Dir.filePath("data/regionCentral.xml")));
        QCOMPARE(reader.SystemsSet, 0);

        // A file far larger than any universe needs is not read at all.
        const QString big = u.Dir.filePath("big.xml");
        QFile file(big);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file opens with a valid region for East2, so an empty RegionJumps1 afterwards shows
        // that none of it was parsed.
        QVERIFY(file.write(File(Region(10000002, System(East2, "0,2,1", "0,0,1")))) > 0);
        // resize pads the file to one byte over MaxFileSize, so the size check refuses it before
        // any parsing.
        QVERIFY(file.resize(TRCProcessor::MaxFileSize + 1));
        file.close();
        QVERIFY(!reader.LoadFile(big));
        // The error starts with the file's full path, then the reason.
        QVERIFY2(reader.Error.startsWith(big + ": not read: larger than 32 MB"),
                 qPrintable(reader.Error));
        QVERIFY(u["East2"]->RegionJumps1.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestRCProcessor)
#include "tst_rcprocessor.moc"
