#pragma once
// For tests of the whole program: a program folder holding the fixture
// universe, set as CORVANE_HOME for as long as it lives, and the messages the
// program shows, collected instead of blocking dialogs.
#include "fixtureuniverse.h"
#include "forms/common/messagedialog.h"

#include <QLabel>
#include <QStringList>
#include <QTemporaryDir>

struct TMessages {
    QStringList Texts;
    QList<bool> Warnings; // for each text: shown with the warning sign
    TMessages()
    {
        SetDialogRunner([this](TDialogForm& Form) {
            Texts << Form.Controls().hdrlabel->text();
            Warnings << Form.IsWarning();
            return TDialogResult::OK;
        });
    }
    ~TMessages() { SetDialogRunner({}); }
    TMessages(const TMessages&) = delete;
    TMessages& operator=(const TMessages&) = delete;
};

struct TProgramHome {
    QTemporaryDir Dir;
    bool Ready = false;
    explicit TProgramHome(const QString& CustomSql = QString())
    {
        Ready = MakeUniverseFolder(Dir.path(), QStringLiteral("universe_map.sql"), CustomSql);
        qputenv("CORVANE_HOME", Dir.path().toUtf8());
    }
    ~TProgramHome() { qunsetenv("CORVANE_HOME"); }
    TProgramHome(const TProgramHome&) = delete;
    TProgramHome& operator=(const TProgramHome&) = delete;
    QString Path() const { return Dir.path(); }
    QString FilePath(const QString& Name) const { return Dir.filePath(Name); }
};
