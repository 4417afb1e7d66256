#pragma once

#include <functional>

#include <QString>

/// Plays a .wav file once, without waiting for it to end. Returns false when the file does not
/// exist.
bool PlaySoundFile(const QString &path);

/// Tests install a responder that records the path instead of playing; an empty one restores
/// playback.
using SoundResponder = std::function<void(const QString &path)>;
void SetSoundResponder(SoundResponder responder);
