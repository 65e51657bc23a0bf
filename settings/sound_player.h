#pragma once
// Plays WAV files without waiting for them: the start-up sound and the options dialog's Play
// button. A file that cannot be played (missing, unreadable, not a sound the player takes, no
// sound device) gives the desktop's beep instead, as soon as that is known.

#include <QObject>
#include <QUrl>
#include <functional>
#include <string>

class QSoundEffect;

namespace brovik {

class SoundPlayer : public QObject {
 public:
  // The beep for a sound that cannot be played; the desktop's beep unless a test replaces it.
  using Beep = std::function<void()>;

  explicit SoundPlayer(QObject* parent = nullptr, Beep beep = {});
  ~SoundPlayer() override;

  // Starts playing the file and returns at once. A sound that is still playing stops.
  void Play(const std::string& path);

 private:
  void OnStatusChanged();

  Beep beep_;
  QSoundEffect* effect_ = nullptr;  // owned as a Qt child
};

}  // namespace brovik
