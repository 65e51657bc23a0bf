#include "settings/sound_player.h"

#include <QApplication>
#include <QFileInfo>
#include <QSoundEffect>

namespace brovik {

SoundPlayer::SoundPlayer(QObject* parent, Beep beep)
    : QObject(parent), beep_(beep ? std::move(beep) : Beep(&QApplication::beep)) {
  effect_ = new QSoundEffect(this);
  connect(effect_, &QSoundEffect::statusChanged, this, &SoundPlayer::OnStatusChanged);
}

SoundPlayer::~SoundPlayer() = default;

void SoundPlayer::Play(const std::string& path) {
  const QString file = QString::fromStdString(path);
  const QFileInfo info(file);
  if (!info.isFile() || !info.isReadable()) {
    beep_();
    return;
  }
  const QUrl source = QUrl::fromLocalFile(info.absoluteFilePath());
  if (effect_->source() == source && effect_->status() == QSoundEffect::Ready) {
    effect_->stop();
    effect_->play();
    return;
  }
  // Load the file afresh (it may have changed since it last failed); play() queues the sound
  // until it has loaded, and a failure to load reaches OnStatusChanged.
  effect_->setSource(QUrl());
  effect_->setSource(source);
  effect_->play();
}

void SoundPlayer::OnStatusChanged() {
  if (effect_->status() == QSoundEffect::Error) beep_();
}

}  // namespace brovik
