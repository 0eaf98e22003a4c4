// The plotter's two sounds, synthesised at start and played with ALSA's aplay: the alarm
// pattern every 2 s while alarming, and a single chime.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <vector>

#include "process_runner.h"

class AlarmSound : public QObject {
  Q_OBJECT

 public:
  // folder: where the sound files go; empty for the user's private folder (privateTempFolder).
  explicit AlarmSound(QObject* parent = nullptr, const QString& folder = QString());

  void setAlarming(bool on);
  void chime();
  bool isAlarming() const { return repeat_timer_.isActive(); }

  const QByteArray& alarmWav() const { return alarm_wav_; }
  const QByteArray& chimeWav() const { return chime_wav_; }

  static std::vector<std::int16_t> alarmSamples();
  static std::vector<std::int16_t> chimeSamples();
  static QByteArray wavFile(const std::vector<std::int16_t>& samples);

 signals:
  // A sound could not be heard: no file, no player, or the player failed (no sound device).
  // Told once until a sound plays again, so that a silent alarm is never taken for a heard one.
  void soundFailed(const QString& message);
  // A sound was heard again after a failure was told.
  void soundRecovered();

 private:
  void repeat();
  bool play(const QByteArray& wav, QString& path, const char* fileName);
  void failed(const QString& message);

  QTimer repeat_timer_;
  QByteArray alarm_wav_;
  QByteArray chime_wav_;
  QString alarm_path_;
  QString chime_path_;
  QString folder_;
  QString reported_;  // the failure last told, until a sound plays
  ProcessRunner runner_;
};

// A folder only this user can enter: the runtime folder when there is one, else a 0700
// folder of our own under the temporary folder. Empty when neither can be had safely.
QString privateTempFolder();
