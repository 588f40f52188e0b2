#include "tracking/intel.h"

#include "tracking/logparser.h"

#include <QRegularExpression>
#include <QSet>

namespace {

bool IsEdgePunctuation(QChar c)
{
    return c.isPunct() || c.isSymbol();
}

// A word with the punctuation around it removed ("Jita," -> "Jita"), the
// dash inside kept.
QString Bare(const QString& Word)
{
    qsizetype from = 0;
    qsizetype to = Word.size();
    while (from < to && IsEdgePunctuation(Word[from]))
        ++from;
    while (to > from && IsEdgePunctuation(Word[to - 1]))
        --to;
    return Word.mid(from, to - from);
}

// The shortest start of a name taken for the name.
constexpr qsizetype MinPrefix = 3;

// A short name is written as the game writes names: with a digit, or in
// capitals ("ZXB"); "the" or "and" are words, not systems.
bool LooksLikeShortName(const QString& Word)
{
    if (Word.size() < MinPrefix)
        return false;
    bool digit = false;
    bool lower = false;
    for (const QChar c : Word) {
        digit |= c.isDigit();
        lower |= c.isLower();
    }
    return digit || !lower;
}

} // namespace

TSystemNamer::TSystemNamer(const QStringList& Names)
{
    for (const QString& name : Names)
        Add(name);
}

QStringList DefaultClearWords()
{
    return {QStringLiteral("clr"), QStringLiteral("clear"), QStringLiteral("status"),
            QStringLiteral("stat")};
}

QStringList SplitList(const QString& Text)
{
    static const QRegularExpression separators(QStringLiteral("[,;\\n]"));
    QStringList list;
    for (const QString& part : Text.split(separators)) {
        const QString entry = part.trimmed();
        if (!entry.isEmpty() && !list.contains(entry, Qt::CaseInsensitive))
            list << entry;
    }
    return list;
}

TIntelMatcher::TIntelMatcher(const QList<TIntelSystem>& Systems, const QStringList& CoveredRegions,
                             const QStringList& ClearWords)
{
    QSet<QString> regions;
    for (const QString& region : CoveredRegions)
        regions.insert(region.trimmed().toCaseFolded());
    for (const TIntelSystem& system : Systems) {
        if (!regions.isEmpty() && !regions.contains(system.Region.toCaseFolded()))
            continue;
        const QString folded = system.Name.toCaseFolded();
        Names.insert(folded, system.Id);
        NameOf.insert(system.Id, system.Name);
        LongestName = qMax(LongestName, int(system.Name.count(u' ')) + 1);
        // Players shorten a name to the start of its part before the dash:
        // "1DQ" or "1DQ1" for "1DQ1-A".
        const qsizetype dash = folded.indexOf(u'-');
        for (qsizetype n = MinPrefix; n <= dash; ++n) {
            const QString prefix = folded.left(n);
            auto it = Prefixes.find(prefix);
            if (it == Prefixes.end())
                Prefixes.insert(prefix, system.Id);
            else if (*it != system.Id)
                *it = -1;
        }
    }
    // A prefix that is a whole name of another system stands for that system.
    for (auto it = Prefixes.begin(); it != Prefixes.end();)
        it = Names.contains(it.key()) || *it < 0 ? Prefixes.erase(it) : std::next(it);
    for (const QString& word : ClearWords)
        if (!word.trimmed().isEmpty())
            Clear.insert(word.trimmed().toCaseFolded());
}

TIntelReport TIntelMatcher::Report(const QString& Channel, const TChatMessage& Message) const
{
    TIntelReport report;
    report.Time = Message.Time;
    report.Channel = Channel;
    report.Reporter = Message.Sender;
    auto name = [&](int Id) {
        if (!report.SystemIds.contains(Id)) {
            report.SystemIds << Id;
            report.Systems << NameOf.value(Id);
        }
    };
    // Chat links name a system by its id: "<url=showinfo:5//30000142>".
    static const QRegularExpression link(QStringLiteral(R"(showinfo:5//(\d+))"));
    for (auto it = link.globalMatch(Message.Text); it.hasNext();) {
        const int id = it.next().captured(1).toInt();
        if (NameOf.contains(id))
            name(id);
    }
    report.Message = TrimLogText(PlainChatText(Message.Text));
    const QStringList words = report.Message.split(u' ', Qt::SkipEmptyParts);
    QStringList rest;
    for (qsizetype i = 0; i < words.size();) {
        const QString bare = Bare(words[i]).toCaseFolded();
        if (Clear.contains(bare))
            report.Clear = true;
        // The longest run of words that is a name, then the part before a dash.
        int taken = 0;
        for (int n = int(qMin<qsizetype>(LongestName, words.size() - i)); n >= 1 && !taken; --n) {
            QStringList run = words.mid(i, n);
            const QString joined = Bare(run.join(u' ')).toCaseFolded();
            if (const auto it = Names.find(joined); it != Names.end()) {
                name(*it);
                taken = n;
            }
        }
        if (!taken && LooksLikeShortName(Bare(words[i]))) {
            if (const auto it = Prefixes.find(bare); it != Prefixes.end()) {
                name(*it);
                taken = 1;
            }
        }
        if (taken) {
            i += taken;
            continue;
        }
        rest << words[i++];
    }
    report.Text = rest.join(u' ');
    return report;
}
