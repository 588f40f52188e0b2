#pragma once
#include <QString>

// A settings file that is not text at all (binary bytes, as from a disk
// fault or a wrong file copied over it) is moved aside to Path + ".bad",
// replacing an older one, so that the program starts from defaults and
// writes a clean file.  A name that is not a regular file (a named pipe, a
// device) is not waited on nor moved.  Returns one readable line for the
// log, or an empty text when the file is missing or is text.
QString SetAsideBinaryFile(const QString& Path);
