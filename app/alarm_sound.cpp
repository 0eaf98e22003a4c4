/*
 * Synthesises an alarm pattern and a chime as 16-bit samples, wraps them as WAV data in memory and
 * has aplay play them from files. The constructor builds both sounds; play() writes a sound's file
 * on first use, keeps its path for later calls and hands it to the process runner. While alarming,
 * repeat_timer_ calls play() again, and its active state doubles as the alarming state that
 * chime() and setAlarming() test. Failures go through failed(), which holds back a repeated
 * message until the runner reports a played sound.
 */
#include "alarm_sound.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <sys/stat.h>
#include <unistd.h>

#include "base/base.h"

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

void appendTone(std::vector<std::int16_t>& out, double f) {
  constexpr int n = 3528;
  for (int i = 0; i < n; ++i) {
    // The gain climbs over the first 110 samples (5 ms) and falls over the last 110, so the 0.16 s
    // tone starts and ends near zero instead of clicking.
    double gain = std::min({i / 110.0, 1.0, (n - i) / 110.0});
    out.push_back(static_cast<std::int16_t>(gain * 0.55 * 32767 * std::sin(2 * kPi * f * i / kRate)));
  }
}

void appendNote(std::vector<std::int16_t>& out, int n, double f, double decay) {
  for (int i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kRate;
    // The overtone adds at most a quarter, so dividing by 1.25 keeps v within 0.4 of full scale
    // and inside 16 bits. At t = decay the note has fallen to exp(-4), about 2 %.
    double v = std::min(i / 55.0, 1.0) * std::exp(-4 * t / decay) * 0.4 * 32767 *
               (std::sin(2 * kPi * f * t) + 0.25 * std::sin(2 * kPi * 2 * f * t)) / 1.25;
    out.push_back(static_cast<std::int16_t>(v));
  }
}

void put32(QByteArray& b, std::uint32_t v) {
  char c[4];
  qToLittleEndian(v, c);
  b.append(c, 4);
}
void put16(QByteArray& b, std::uint16_t v) {
  char c[2];
  qToLittleEndian(v, c);
  b.append(c, 2);
}

bool ownedPrivateFolder(const QString& path) {
  struct stat st {};
  // lstat looks at the path itself, so a symbolic link fails S_ISDIR. Mode 0750 fails too, as 0750
  // & 077 leaves 050.
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

}  // namespace

QString privateTempFolder() {
  // Qt checks the runtime folder's owner and rights itself.
  QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (!runtime.isEmpty() && ownedPrivateFolder(runtime)) return runtime;
  QString own = QDir::tempPath() + QStringLiteral("/navorin-") + QString::number(::getuid());
  ::mkdir(QFile::encodeName(own).constData(), 0700);
  // The folder may remain from an earlier run, so this check decides and not the result of mkdir.
  if (ownedPrivateFolder(own)) return own;
  return QString();
}

std::vector<std::int16_t> AlarmSound::alarmSamples() {
  std::vector<std::int16_t> s;
  // One round is 3528 + 882 + 3528 + 2646 = 10584 samples; two make 21168, or 0.96 s.
  s.reserve(21168);
  for (int round = 0; round < 2; ++round) {
    appendTone(s, 880);
    s.insert(s.end(), 882, 0);
    appendTone(s, 1175);
    s.insert(s.end(), 2646, 0);
  }
  return s;
}

std::vector<std::int16_t> AlarmSound::chimeSamples() {
  std::vector<std::int16_t> s;
  s.reserve(23151);
  appendNote(s, 7717, 1319, 0.35);
  appendNote(s, 15434, 1047, 0.7);
  return s;
}

QByteArray AlarmSound::wavFile(const std::vector<std::int16_t>& samples) {
  const auto n = static_cast<std::uint32_t>(samples.size());
  QByteArray b;
  b.reserve(44 + 2 * n);
  b.append("RIFF", 4);
  // The RIFF size leaves out its own 8 leading bytes: 21168 samples are 42336 data bytes, giving
  // 42372 here in a file of 42380.
  put32(b, 36 + 2 * n);
  b.append("WAVEfmt ", 8);
  put32(b, 16);
  put16(b, 1);
  put16(b, 1);
  put32(b, kRate);
  put32(b, kRate * 2);
  put16(b, 2);
  put16(b, 16);
  b.append("data", 4);
  put32(b, 2 * n);
  for (auto v : samples) put16(b, static_cast<std::uint16_t>(v));
  return b;
}

AlarmSound::AlarmSound(QObject* parent, const QString& folder)
    : QObject(parent),
      alarm_wav_(wavFile(alarmSamples())),
      chime_wav_(wavFile(chimeSamples())),
      folder_(folder) {
  repeat_timer_.setInterval(2000);
  repeat_timer_.setSingleShot(false);
  repeat_timer_.setTimerType(Qt::PreciseTimer);  // a coarse timer may fire 100 ms early
  connect(&repeat_timer_, &QTimer::timeout, this, &AlarmSound::repeat);
}

bool AlarmSound::play(const QByteArray& wav, QString& path, const char* fileName) {
  if (path.isEmpty()) {
    QString folder = folder_.isEmpty() ? privateTempFolder() : folder_;
    QString target = folder.isEmpty() ? QString::fromLatin1(fileName) : folder + QLatin1Char('/') + QLatin1String(fileName);
    bool ok = !folder.isEmpty() &&
              navorin::write_file_atomic(QFile::encodeName(target).toStdString(),
                                         std::string_view(wav.constData(), static_cast<std::size_t>(wav.size())), true);
    if (!ok) {
      qWarning("alarm: can't write %s, no sound", qPrintable(target));
      failed(QStringLiteral("The alarm can't be heard: its sound file can't be written."));
      return false;
    }
    // Set after a successful write only, so a failed one is tried again at the next call.
    path = target;
  }
  // A sound lasts under a second; a player that hangs is ended.
  auto done = [this](bool played) {
    if (played) {
      bool was = !reported_.isEmpty();
      reported_.clear();
      if (was) emit soundRecovered();
    } else
      failed(QStringLiteral("The alarm can't be heard: the sound player failed (is there a sound device?)."));
  };
  if (!runner_.start(QStringLiteral("aplay"), {QStringLiteral("-q"), path}, 10000, done)) {
    qWarning("alarm: aplay isn't available, no sound");
    failed(QStringLiteral("The alarm can't be heard: the sound player aplay isn't installed."));
  }
  // Still true when aplay couldn't start: the timer keeps running and the next repeat tries again.
  return true;
}

void AlarmSound::failed(const QString& message) {
  if (message == reported_) return;
  reported_ = message;
  emit soundFailed(message);
}

void AlarmSound::setAlarming(bool on) {
  if (on == repeat_timer_.isActive()) return;
  if (!on) {
    // This ends the repeats; a sound already handed to the runner is left to finish.
    repeat_timer_.stop();
    return;
  }
  play(alarm_wav_, alarm_path_, "tidelark-alarm.wav");
  repeat_timer_.start();
}

void AlarmSound::repeat() {
  // Once the timer stops, isAlarming() is false, so a later setAlarming(true) gets past its guard
  // and starts afresh.
  if (!play(alarm_wav_, alarm_path_, "tidelark-alarm.wav")) repeat_timer_.stop();
}

void AlarmSound::chime() {
  if (!repeat_timer_.isActive()) play(chime_wav_, chime_path_, "tidelark-chime.wav");
}
