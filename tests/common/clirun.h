#pragma once
// Runs a corvane-cli command in the test's own process and keeps its exit
// status and what it wrote to each stream.
#include "commands.h"

#include <QString>
#include <QTextStream>

struct TRun {
    int Status = -1;
    QString Out, Err;
};

inline TRun Run(int (*Command)(const QStringList&, TCliStreams), const QStringList& Args)
{
    TRun run;
    QTextStream out(&run.Out);
    QTextStream err(&run.Err);
    run.Status = Command(Args, {out, err});
    out.flush();
    err.flush();
    return run;
}
