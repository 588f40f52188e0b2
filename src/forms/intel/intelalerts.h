#pragma once
// What an intel alert does on the desktop: a short sound of our own (a WAV
// made here, played through Qt Multimedia) and a notification of the tray
// icon, each as the intel options say.
#include "model/intelboard.h"

#include <QByteArray>
#include <QObject>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class QSoundEffect;
class QSystemTrayIcon;

// A short two-tone chime: 16-bit mono PCM WAV at 22050 Hz.
QByteArray MakeAlertSound();

class TIntelAlerter : public QObject {
    Q_OBJECT
public:
    explicit TIntelAlerter(QObject* Parent = nullptr);
    ~TIntelAlerter() override;

    // Sounds and shows Alert as Options say.
    void Raise(const TIntelAlert& Alert, const TIntelOptions& Options);
    // The title and text of the notification.
    static QString Title(const TIntelAlert& Alert);
    static QString Text(const TIntelAlert& Alert);

    // Replaceable for tests: what plays the sound and what shows the note.
    std::function<void()> PlaySound;
    std::function<void(const QString& Title, const QString& Text)> Notify;

private:
    QTemporaryDir SoundFolder;
    QSoundEffect* Sound = nullptr;
    QSystemTrayIcon* Tray = nullptr;
};
