#pragma once
// Free helper functions shared by every part of the program: version
// information, text replacement, SQL text cleaning, version comparison,
// decimal parsing, file copy, opening web addresses, a machine identifier,
// and the number and duration formatting used in logs and drawing.
// Everything here is reentrant; OpenURL must run on the main (GUI) thread.
#include <QLocale>
#include <QString>
#include <QtGlobal>

// The value returned by ParseDecimal when the text is not a number.
inline constexpr double ParseDecimalFailure = -2147483647.0;

// The program's own version information. "FileVersion" and "ProductVersion"
// answer the version compiled in (CORVANE_VERSION), "ProductName" answers
// "Corvane"; any other key gives an empty text.
QString GetVersionInfo(const QString& Key);

// Case-insensitive replace-all that restarts at the beginning after every
// replacement, so replacements that join their neighbours into a new
// occurrence are replaced too ("\\\\" -> "\\" collapses runs of backslashes).
// Raises EAssertionFailed when Replacement contains Find (which would never
// terminate), including an empty Find.
QString ReplaceText(const QString& Text, const QString& Find, const QString& Replacement);

// Every double quote becomes a single quote.
QString QuoteForSql(const QString& Text);

// True when dotted version A is later than B. Up to four numeric parts,
// compared field by field from the first (so 0.1.0 is later than 0.0.300).
// Raises ECorvaneError "invalid version format: <text>" for a bad part.
bool IsNewerVersion(const QString& A, const QString& B);

// Parses a decimal number written in the given locale. The first thousands
// separator, if any, is taken as a decimal separator (users type "0,5" in
// any locale). Returns ParseDecimalFailure for anything that is not a finite
// number. Never raises.
double ParseDecimal(const QString& Text, const QLocale& Locale = QLocale());

// Copies the whole of Source into Target, creating or replacing Target. The
// old Target stays intact when the copy fails. Raises ECorvaneError.
void CopyFile(const QString& Source, const QString& Target);

// True for an absolute http or https address with a host: the only kind of
// address OpenURL hands to the desktop.
bool IsWebAddress(const QString& Address);

// Opens a web address in the user's browser. Anything but http/https is
// refused (false) so that text from outside can never start a program or open
// a local file; so is any call without a QGuiApplication. Blanks and control
// characters around the address are trimmed. True when the desktop accepted it.
bool OpenURL(const QString& Address);

// Eight upper-case hexadecimal digits identifying this machine: a stable
// hash of the system's machine id, never the id itself. "E1E01001" when the
// machine has no id, "E1E01002" when reading it fails. Never raises.
QString MachineID();
// The hash behind MachineID, for a given raw machine id.
QString MachineIDFrom(const QByteArray& RawId);

// True when Text is not empty and every character is an ASCII digit of Base
// (10 or 16; no sign, no prefix).
bool IsDigitText(const QString& Text, int Base);

// True when every character has a code above 5 (an empty text is plain).
bool IsPlainText(const QString& Text);

// A duration as "nn:ss.zzz": total minutes (at least two digits, more when
// needed), seconds and milliseconds. Negative durations show as 00:00.000.
QString FormatDuration(qint64 Milliseconds);

// Round half to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2). NaN gives 0; values
// beyond the qint64 range saturate at its minimum or maximum.
qint64 RoundHalfEven(long double Value);

// The folder that holds the databases, .cfg files and the log:
// $CORVANE_HOME when set, otherwise the executable's folder. No trailing
// separator. Without a QCoreApplication the current directory is used.
QString ProgramFolder();
// ProgramFolder() joined with a relative file name ("corvane.cfg",
// "data/regionCentral.xml").
QString ProgramFilePath(const QString& FileName);
