/*
 * Plays a sound file once through a single QSoundEffect that lasts for the run, parented to the
 * application. When a responder is installed, the path of an existing file goes to the responder
 * and nothing plays.
 */
#include "sound.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

namespace {

SoundResponder &responder()
{
    static SoundResponder instance;
    return instance;
}

} // namespace

bool PlaySoundFile(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return false;
    if (responder()) {
        responder()(path);
        return true;
    }
    // One effect for the run: a new source replaces the sound still playing.
    static QSoundEffect *effect = nullptr;
    if (!effect)
        effect = new QSoundEffect(QCoreApplication::instance());
    effect->setSource(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    effect->setLoopCount(1);
    effect->play();
    return true;
}

void SetSoundResponder(SoundResponder r)
{
    // An empty std::function tests false in PlaySoundFile, so installing one restores playback.
    responder() = std::move(r);
}
