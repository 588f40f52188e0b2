#pragma once
// Stand-ins for the user's side of the online services in widget tests: the
// browser (every http/https address the program opens is recorded instead)
// and the message dialog (its texts are recorded and a chosen button is
// pressed).
#include "forms/common/messagedialog.h"

#include <QDesktopServices>
#include <QLabel>
#include <QObject>
#include <QPushButton>
#include <QStringList>
#include <QUrl>

class TBrowserCatcher : public QObject {
    Q_OBJECT
public:
    TBrowserCatcher()
    {
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "Open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "Open");
    }
    ~TBrowserCatcher() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }
    QStringList Opened;

public slots:
    void Open(const QUrl& Url) { Opened << Url.toString(QUrl::FullyEncoded); }
};

struct TDialogAnswers {
    QStringList Texts;
    TDialogResult Answer = TDialogResult::OK; // for questions: Yes or No
    TDialogAnswers()
    {
        SetDialogRunner([this](TDialogForm& Form) {
            Texts << Form.Controls().hdrlabel->text();
            return Form.Controls().btnOK->isVisibleTo(&Form) ? TDialogResult::OK : Answer;
        });
    }
    ~TDialogAnswers() { SetDialogRunner({}); }
};
