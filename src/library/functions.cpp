#include "library/functions.h"

#include "library/errors.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>
#include <QStringList>
#include <QSysInfo>
#include <QUrl>

#include <array>
#include <cmath>
#include <limits>

#ifndef CORVANE_VERSION
#define CORVANE_VERSION "0.0.0"
#endif

namespace {

const char* const UnitName = "library\\functions";

[[noreturn]] void Fail(const QString& Message)
{
    throw ECorvaneError(Message.toStdString());
}

// Characters at or below the blank count as padding, as a user pasting an
// address from somewhere may bring line breaks and tabs along.
QString TrimControl(const QString& Text)
{
    qsizetype first = 0;
    qsizetype last = Text.size();
    while (first < last && Text.at(first).unicode() <= 0x20)
        ++first;
    while (last > first && Text.at(last - 1).unicode() <= 0x20)
        --last;
    return Text.mid(first, last - first);
}

qint64 VersionPart(const QString& Piece, const QString& WholeText)
{
    bool ok = IsDigitText(Piece, 10);
    const uint value = ok ? Piece.toUInt(&ok) : 0;
    if (!ok || value > quint32(std::numeric_limits<qint32>::max()))
        Fail(QStringLiteral("invalid version format: ") + WholeText);
    return value;
}

// The four numeric fields of a dotted version; missing ones are 0.
std::array<qint64, 4> VersionFields(const QString& Text)
{
    std::array<qint64, 4> parts{0, 0, 0, 0};
    if (!Text.isEmpty()) {
        QStringList pieces = Text.split(u'.');
        if (pieces.size() > 1 && pieces.last().isEmpty())
            pieces.removeLast();
        for (qsizetype i = 0; i < pieces.size() && i < 4; ++i)
            parts[size_t(i)] = VersionPart(pieces.at(i), Text);
    }
    return parts;
}

} // namespace

QString GetVersionInfo(const QString& Key)
{
    if (Key.compare(QLatin1String("FileVersion"), Qt::CaseInsensitive) == 0 ||
        Key.compare(QLatin1String("ProductVersion"), Qt::CaseInsensitive) == 0)
        return QStringLiteral(CORVANE_VERSION);
    if (Key.compare(QLatin1String("ProductName"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Corvane");
    return QString();
}

QString ReplaceText(const QString& Text, const QString& Find, const QString& Replacement)
{
    if (Replacement.contains(Find, Qt::CaseInsensitive))
        throw EAssertionFailed(UnitName, "ReplaceText: the replacement contains the text to find");
    QString result = Text;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = result.indexOf(Find, from, Qt::CaseInsensitive);
        if (at < 0)
            return result;
        result.replace(at, Find.size(), Replacement);
        // Nothing before the replaced occurrence matched, so a new match can
        // only start where it overlaps the replacement: same result as
        // searching again from the beginning, without the quadratic cost.
        from = std::max<qsizetype>(0, at - Find.size() + 1);
    }
}

QString QuoteForSql(const QString& Text)
{
    return ReplaceText(Text, QStringLiteral("\""), QStringLiteral("'"));
}

bool IsNewerVersion(const QString& A, const QString& B)
{
    // Field by field: a later minor version is newer whatever the builds say.
    const std::array<qint64, 4> a = VersionFields(A);
    const std::array<qint64, 4> b = VersionFields(B);
    return b < a;
}

double ParseDecimal(const QString& Text, const QLocale& Locale)
{
    QLocale locale = Locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    QString text = Text;
    const QString group = locale.groupSeparator();
    if (!group.isEmpty()) {
        const qsizetype at = text.indexOf(group);
        if (at >= 0)
            text.replace(at, group.size(), locale.decimalPoint());
    }
    bool ok = false;
    const double value = locale.toDouble(text, &ok);
    // "nan" and "inf" parse, but would poison every comparison downstream.
    if (!ok || !std::isfinite(value))
        return ParseDecimalFailure;
    return value;
}

void CopyFile(const QString& Source, const QString& Target)
{
    QFile source(Source);
    if (!source.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("unable to open %1: %2").arg(Source, source.errorString()));
    // Written to a temporary file and renamed at the end, so a failed copy
    // never leaves Target half written.
    QSaveFile target(Target);
    if (!target.open(QIODevice::WriteOnly))
        Fail(QStringLiteral("unable to write %1: %2").arg(Target, target.errorString()));
    for (;;) {
        const QByteArray chunk = source.read(1 << 16);
        if (chunk.isEmpty()) {
            if (source.error() != QFileDevice::NoError || !source.atEnd())
                Fail(QStringLiteral("unable to read %1: %2").arg(Source, source.errorString()));
            break;
        }
        if (target.write(chunk) != chunk.size())
            Fail(QStringLiteral("unable to write %1: %2").arg(Target, target.errorString()));
    }
    // The last buffered bytes are written here: commit() would rename the
    // file even when writing them failed (a full disk).
    if (!target.flush() || !target.commit())
        Fail(QStringLiteral("unable to write %1: %2").arg(Target, target.errorString()));
}

bool IsWebAddress(const QString& Address)
{
    const QUrl url(TrimControl(Address), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme(); // QUrl lower-cases the scheme
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool OpenURL(const QString& Address)
{
    if (!IsWebAddress(Address))
        return false;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return false;
    return QDesktopServices::openUrl(QUrl(TrimControl(Address), QUrl::StrictMode));
}

QString MachineIDFrom(const QByteArray& RawId)
{
    if (RawId.isEmpty())
        return QStringLiteral("E1E01001");
    // Salted so the value cannot be matched against other programs' hashes
    // of the same machine id.
    const QByteArray digest = QCryptographicHash::hash(
        QByteArrayLiteral("corvane machine id:") + RawId, QCryptographicHash::Sha256);
    const quint32 value = quint32(quint8(digest[0])) << 24 | quint32(quint8(digest[1])) << 16 |
                          quint32(quint8(digest[2])) << 8 | quint32(quint8(digest[3]));
    return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}

QString MachineID()
{
    try {
        return MachineIDFrom(QSysInfo::machineUniqueId());
    } catch (...) {
        return QStringLiteral("E1E01002");
    }
}

bool IsDigitText(const QString& Text, int Base)
{
    if (Text.isEmpty())
        return false;
    for (QChar c : Text) {
        const bool digit = c >= u'0' && c <= u'9';
        const bool hex = (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!digit && !(Base == 16 && hex))
            return false;
    }
    return true;
}

bool IsPlainText(const QString& Text)
{
    for (QChar c : Text)
        if (c.unicode() <= 5)
            return false;
    return true;
}

QString FormatDuration(qint64 Milliseconds)
{
    const qint64 ms = std::max<qint64>(0, Milliseconds);
    const qint64 minutes = ms / 60000;
    const qint64 seconds = (ms / 1000) % 60;
    const qint64 millis = ms % 1000;
    return QStringLiteral("%1:%2.%3")
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds, 2, 10, QLatin1Char('0'))
        .arg(millis, 3, 10, QLatin1Char('0'));
}

qint64 RoundHalfEven(long double Value)
{
    // Well inside qint64 (the usual case: coordinates, colours, bands) the
    // floor is taken in integers: the same result without the library's
    // extended-precision floor and remainder.
    if (Value > -4.0e18L && Value < 4.0e18L) {
        qint64 whole = static_cast<qint64>(Value); // toward zero, exact
        if (static_cast<long double>(whole) > Value)
            --whole;
        const long double fraction = Value - static_cast<long double>(whole); // exact
        if (fraction > 0.5L || (fraction == 0.5L && (whole & 1) != 0))
            ++whole;
        return whole;
    }
    if (std::isnan(Value))
        return 0;
    // Computed by hand rather than with rint so that the process's rounding
    // mode cannot change the result.
    long double result = std::floor(Value);
    const long double fraction = Value - result; // exact for binary floats
    if (fraction > 0.5L || (fraction == 0.5L && std::fmod(result, 2.0L) != 0.0L))
        result += 1.0L;
    constexpr long double limit = 9223372036854775808.0L; // 2^63
    if (result >= limit)
        return std::numeric_limits<qint64>::max();
    if (result < -limit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(result);
}

QString ProgramFolder()
{
    const QString home = qEnvironmentVariable("CORVANE_HOME");
    if (!home.isEmpty())
        return QDir::cleanPath(QDir(home).absolutePath());
    if (QCoreApplication::instance() != nullptr)
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

QString ProgramFilePath(const QString& FileName)
{
    return QDir(ProgramFolder()).filePath(FileName);
}
