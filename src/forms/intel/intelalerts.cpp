/*
 * Builds a short two-note alert as WAV bytes in memory and raises intel alerts by sound and tray
 * message. TIntelAlerter holds two replaceable callables, PlaySound and Notify, set in its
 * constructor; Raise calls them according to the options. The sound is written once to alert.wav
 * in SoundFolder on first play, and the QSoundEffect made from it is reused afterwards. The tray
 * icon is likewise created on the first notification and kept.
 */
#include "forms/intel/intelalerts.h"

#include "model/universe.h"

#include <QApplication>
#include <QFile>
#include <QSoundEffect>
#include <QSystemTrayIcon>
#include <QUrl>
#include <QtEndian>

#include <cmath>
#include <numbers>

namespace {

// Written in little-endian order whatever the host order, as the RIFF/WAV fields require.
void PutLe32(QByteArray& Out, quint32 Value)
{
    char bytes[4];
    qToLittleEndian(Value, bytes);
    Out.append(bytes, 4);
}

void PutLe16(QByteArray& Out, quint16 Value)
{
    char bytes[2];
    qToLittleEndian(Value, bytes);
    Out.append(bytes, 2);
}

} // namespace

QByteArray MakeAlertSound()
{
    constexpr int Rate = 22050;
    constexpr double Seconds = 0.42;
    // 22050 * 0.42 gives 9261 samples of 16-bit mono, so 18522 PCM bytes.
    const int samples = int(Rate * Seconds);
    QByteArray pcm;
    pcm.reserve(samples * 2);
    for (int i = 0; i < samples; ++i) {
        const double t = double(i) / Rate;
        // Two notes, a fifth apart, each with a soft start and end.
        const double note = t < Seconds / 2 ? 880.0 : 1318.5;
        // local runs 0 to 1 within each half, so sin(pi * local) rises from 0 to 1 and back to 0
        // and each note starts and ends silent; with the 0.45 scale the peak is about 14745, well
        // inside qint16.
        const double local = std::fmod(t, Seconds / 2) / (Seconds / 2);
        const double envelope = std::sin(std::numbers::pi * local);
        const double value = 0.45 * envelope * std::sin(2 * std::numbers::pi * note * t);
        PutLe16(pcm, quint16(qint16(std::lround(value * 32767))));
    }
    QByteArray wav("RIFF");
    // The RIFF size counts everything after its own 8 bytes: 36 header bytes plus the data, 36 +
    // 18522 = 18558.
    PutLe32(wav, quint32(36 + pcm.size()));
    wav += "WAVEfmt ";
    PutLe32(wav, 16);       // format chunk size
    PutLe16(wav, 1);        // PCM
    PutLe16(wav, 1);        // mono
    PutLe32(wav, Rate);     // sample rate
    PutLe32(wav, Rate * 2); // bytes a second
    PutLe16(wav, 2);        // bytes a frame
    PutLe16(wav, 16);       // bits a sample
    wav += "data";
    PutLe32(wav, quint32(pcm.size()));
    return wav + pcm;
}

TIntelAlerter::TIntelAlerter(QObject* Parent) : QObject(Parent)
{
    // When the folder is invalid or the write fails, it returns without creating Sound, so the
    // next alert tries again.
    PlaySound = [this] {
        if (!Sound) {
            const QString path = SoundFolder.filePath(QStringLiteral("alert.wav"));
            QFile file(path);
            if (!SoundFolder.isValid() || !file.open(QIODevice::WriteOnly) ||
                file.write(MakeAlertSound()) < 0)
                return;
            file.close();
            Sound = new QSoundEffect(this);
            Sound->setSource(QUrl::fromLocalFile(path));
            Sound->setVolume(0.8f);
        }
        Sound->play();
    };
    Notify = [this](const QString& Title, const QString& Text) {
        // Without a system tray the notification is silently dropped.
        if (!QSystemTrayIcon::isSystemTrayAvailable())
            return;
        if (!Tray) {
            Tray = new QSystemTrayIcon(QApplication::windowIcon(), this);
            Tray->setToolTip(QStringLiteral("Corvane intel"));
            Tray->show();
        }
        Tray->showMessage(Title, Text, QSystemTrayIcon::Warning, 8000);
    };
}

TIntelAlerter::~TIntelAlerter() = default;

QString TIntelAlerter::Title(const TIntelAlert& Alert)
{
    if (Alert.Kind == QLatin1String("decloak"))
        return QStringLiteral("%1 decloaked").arg(Alert.Character);
    if (Alert.Kind == QLatin1String("combat"))
        return QStringLiteral("%1 in combat").arg(Alert.Character);
    // Any other kind uses this form, e.g. system "A", 1 jump, character "B" gives "A: 1 jump from
    // B"; a null system shows "?".
    return QStringLiteral("%1: %2 %3 from %4")
        .arg(Alert.System ? Alert.System->Name : QStringLiteral("?"))
        .arg(Alert.Jumps)
        .arg(Alert.Jumps == 1 ? QStringLiteral("jump") : QStringLiteral("jumps"))
        .arg(Alert.Character);
}

QString TIntelAlerter::Text(const TIntelAlert& Alert)
{
    return Alert.Text;
}

void TIntelAlerter::Raise(const TIntelAlert& Alert, const TIntelOptions& Options)
{
    // Each callable is checked before the call, since either may be replaced or left empty.
    if (Options.AlertSound && PlaySound)
        PlaySound();
    if (Options.AlertTray && Notify)
        Notify(Title(Alert), Text(Alert));
}
