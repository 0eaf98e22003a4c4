// CoreBridge's shared core: its start and end, the poll that announces what the poller read
// from the state document, and the one road of every command to the core. The poller lives in
// core_bridge_poller.cpp (its thread and the swap), core_bridge_document.cpp (the document's
// text), core_bridge_sections.cpp and core_bridge_ships.cpp (the values); each subsystem's
// invokables live in core_bridge_<subsystem>.cpp.
#include "core_bridge.h"

#include <QMetaMethod>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "commands/commands.h"
#include "core_bridge_poll.h"
#include "core_bridge_support.h"
#include "json_variant.h"

using namespace navorin::app;
using namespace core_bridge_poll;

namespace {

// Each group's signal, by group.
using GroupSignal = void (CoreBridge::*)();
constexpr GroupSignal kGroupSignals[gCount] = {
    &CoreBridge::routeChanged,       &CoreBridge::savedChanged,         &CoreBridge::tracksChanged,
    &CoreBridge::markersChanged,     &CoreBridge::fixChanged,            &CoreBridge::speedChanged,
    &CoreBridge::motionChanged,
    &CoreBridge::courseChanged,      &CoreBridge::orientationChanged,    &CoreBridge::positionSourceChanged,
    &CoreBridge::networkLookingChanged, &CoreBridge::findingChanged,    &CoreBridge::displayChanged,
    &CoreBridge::systemChanged,      &CoreBridge::tapFromBoatChanged,    &CoreBridge::vesselChanged,
    &CoreBridge::wifiChanged,
    &CoreBridge::timeZoneChanged,    &CoreBridge::connectionsChanged,   &CoreBridge::boatValuesChanged,
    &CoreBridge::connectionListChanged, &CoreBridge::noticeChanged,     &CoreBridge::chartsChanged,
    &CoreBridge::settingsChanged,    &CoreBridge::aheadChanged,         &CoreBridge::explainChanged,
    &CoreBridge::tideChanged,        &CoreBridge::currentChanged,       &CoreBridge::viewAnswersChanged,
    &CoreBridge::weatherChanged,     &CoreBridge::windAlongChanged,     &CoreBridge::windChanged,
    &CoreBridge::ghostChanged,       &CoreBridge::routePlanChanged,     &CoreBridge::chartsCoverageChanged,
    &CoreBridge::chartsVeilChanged,  &CoreBridge::ownShipChanged,       &CoreBridge::shipListChanged,
    &CoreBridge::shipsChanged,       &CoreBridge::skyChanged,           &CoreBridge::alarmChanged,
    &CoreBridge::timerChanged};
static_assert(gCount <= 64, "a poll's groups are bits of one 64-bit word");
// Beside the groups in the poll's times: taking the values from the poller, and the alarm's sound.
constexpr unsigned kTakeTime = gCount, kSoundTime = gCount + 1;
static_assert([] {
  for (GroupSignal s : kGroupSignals)
    if (!s) return false;
  return true;
}(), "every group has its signal");

}  // namespace

const QString& emptyFeatureCollection() {
  static const QString text = QStringLiteral("{\"type\":\"FeatureCollection\",\"features\":[]}");
  return text;
}
namespace {
// Made before main runs, as the user interface's first GeoJSON values.
const QString& kEmptyAtStart = emptyFeatureCollection();
}  // namespace

CoreBridge::CoreBridge(QObject* parent) : CoreBridge(navorin::boundary::start(), Reading::OwnThread, parent) {}

CoreBridge::CoreBridge(std::unique_ptr<navorin::boundary::CoreLink> core, QObject* parent)
    : CoreBridge(std::move(core), Reading::InPoll, parent) {}

CoreBridge::CoreBridge(std::unique_ptr<navorin::boundary::CoreLink> core, Reading reading, QObject* parent)
    : QObject(parent), core_(std::move(core)), threaded_(reading == Reading::OwnThread) {
  poller_ = std::make_unique<Poller>(core_.get(), threaded_ ? nullptr : static_cast<PolledValues*>(this));
  Json schema = parseObject(core_->settings_schema_json());
  settingsSchema_ = toList(arrayAt(schema, "settings"));
  // A sound that can't be heard is told like the core's notices: the user must not rely on it.
  connect(&alarm_sound_, &AlarmSound::soundFailed, this, [this](const QString& message) {
    noticeSeq_ += 1;
    notice_ = message;
    emit noticeChanged();
    alarmSoundFault_ = message;
    emit alarmSoundFaultChanged();
  });
  connect(&alarm_sound_, &AlarmSound::soundRecovered, this, [this] {
    alarmSoundFault_.clear();
    emit alarmSoundFaultChanged();
  });
  poll_timer_.setInterval(100);
  connect(&poll_timer_, &QTimer::timeout, this, &CoreBridge::poll);
  poll_timer_.start();
  // The first document is written while the window is made, ready for the first poll.
  core_->request_state();
  if (threaded_) poller_->start();
  if (qEnvironmentVariableIntValue("NAVORIN_PRINT_TIMES") == 1) {
    measurePolls(true);
    connect(&times_print_, &QTimer::timeout, this, [this] {
      PollTimes t = takePollTimes();
      auto line = [](std::vector<double>& v) {
        if (v.empty()) return std::string("none");
        std::sort(v.begin(), v.end());
        char buf[96];
        std::snprintf(buf, sizeof buf, "min %.3f median %.3f max %.3f ms (%zu)", v.front(), v[v.size() / 2], v.back(),
                      v.size());
        return std::string(buf);
      };
      std::printf("poll on the GUI thread: %s\nstate document written: %s\nstate document read: %s\n",
                  line(t.poll_ms).c_str(), line(t.write_ms).c_str(), line(t.read_ms).c_str());
      // The signals behind the longest polls, longest first.
      std::vector<std::pair<double, unsigned>> slow;
      for (auto [g, ms] : t.signal_max_ms)
        if (ms >= 0.2) slow.push_back({ms, g});
      std::sort(slow.rbegin(), slow.rend());
      std::string parts;
      for (size_t i = 0; i < slow.size() && i < 5; ++i) {
        char buf[80];
        // The boat's group goes with stateChanged, which every poll sends.
        const unsigned g = slow[i].second;
        const QByteArray name = g == kTakeTime    ? QByteArray("values taken")
                                : g == kSoundTime ? QByteArray("alarm sound")
                                                  : QMetaMethod::fromSignal(kGroupSignals[g]).name() +
                                                        (g == gVessel ? QByteArray("+stateChanged") : QByteArray());
        std::snprintf(buf, sizeof buf, "%s%s %.2f", i ? ", " : "", name.constData(), slow[i].first);
        parts += buf;
      }
      if (!parts.empty()) std::printf("longest signals of a poll (ms): %s\n", parts.c_str());
      std::fflush(stdout);
    });
    times_print_.start(2000);
  }
}

CoreBridge::~CoreBridge() {
  // No poll may reach a half-destroyed object; the core handle goes last.
  poll_timer_.stop();
  poller_->stop();
}

bool CoreBridge::finish(int timeLimitMs) {
  poll_timer_.stop();
  poller_->stop();
  struct Done {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
  };
  auto done = std::make_shared<Done>();
  // The core handle outlives a stop that runs late: the process ends without destructors.
  std::thread([core = core_.get(), done] {
    core->stop();
    std::lock_guard l(done->m);
    done->done = true;
    done->cv.notify_all();
  }).detach();
  std::unique_lock l(done->m);
  return done->cv.wait_for(l, std::chrono::milliseconds(timeLimitMs), [&] { return done->done; });
}

namespace {
// A poll's time on the GUI thread, signals and what their handlers do included.
struct PollClock {
  CoreBridge::PollTimes* times;
  double start = times ? threadCpuMs() : 0;
  ~PollClock() {
    if (times) times->poll_ms.push_back(threadCpuMs() - start);
  }
};
}  // namespace

void CoreBridge::measurePolls(bool on) {
  if (!on)
    times_.reset();
  else if (!times_)
    times_ = std::make_unique<PollTimes>();
  std::lock_guard l(poller_->mutex);
  poller_->measured = on;
}

CoreBridge::PollTimes CoreBridge::takePollTimes() {
  PollTimes t;
  if (times_) std::swap(t, *times_);
  return t;
}

// One poll. Over the real core the documents are read on the poller's thread: the poll takes
// what it read since the last poll (nothing new reads as the same text again) and asks for
// the next. Over any other source the poll reads the newest document itself. Then each
// group that changed is announced, in the order of the signals.
void CoreBridge::poll() {
  PollClock clock{times_.get()};
  PollOutcome o;
  bool got = false;
  if (threaded_) {
    // The first poll waits for the first document (asked for when the bridge was made), so
    // that it announces every group as it always has.
    const double start = times_ && documented_ ? threadCpuMs() : 0;
    got = poller_->take(*this, o, !documented_, 1000);
    if (times_ && documented_) {
      double& longest = times_->signal_max_ms[kTakeTime];
      longest = std::max(longest, threadCpuMs() - start);
    }
  } else {
    std::string text;
    double writeMs = -1;
    got = core_->take_state(text, &writeMs);
    if (!got && !documented_ && core_->wait_state(1000)) got = core_->take_state(text, &writeMs);
    if (got) {
      if (times_ && writeMs >= 0) o.write_ms.push_back(writeMs);
      if (poller_->read(text)) {
        o.read = true;
        o.groups = poller_->changed;
        o.notice = poller_->noticeText;
        o.alarming = poller_->alarming;
        o.chime = poller_->chime;
      }
    }
    core_->request_state();
  }
  if (times_) {
    times_->write_ms.insert(times_->write_ms.end(), o.write_ms.begin(), o.write_ms.end());
    times_->read_ms.insert(times_->read_ms.end(), o.read_ms.begin(), o.read_ms.end());
  }
  if (!got && !documented_) {
    emit stateChanged();  // before the first document
    return;
  }
  documented_ = true;
  checkFailedChartSets();
  announce(o);
}

// The groups that changed, each by its signal; stateChanged fires at every poll. The very
// same text again gives the same values and only stateChanged, and the alarm is asked for
// again (a failed repeat may have stopped it).
void CoreBridge::announce(const PollOutcome& o) {
  for (unsigned g = 0; g < gCount; ++g) {
    // Only the signals sent are timed: reading the thread's clock is a system call.
    const bool timed = times_ && (g == gVessel || (o.groups & (std::uint64_t(1) << g)));
    const double start = timed ? threadCpuMs() : 0;
    if (g == gVessel) {
      if (o.groups & (std::uint64_t(1) << g)) emit vesselChanged();
      emit stateChanged();
    } else if (o.groups & (std::uint64_t(1) << g)) {
      if (g == gNotice) {
        noticeSeq_ += 1;
        notice_ = o.notice;
      }
      emit(this->*kGroupSignals[g])();
    }
    if (timed) {
      double& longest = times_->signal_max_ms[g];
      longest = std::max(longest, threadCpuMs() - start);
    }
    if (g == gAlarm) {
      if (o.read) last_alarming_ = o.alarming;
      // Timed only when a sound may start (a player's start is a new process).
      const bool soundTimed = times_ && (o.chime || last_alarming_);
      const double soundStart = soundTimed ? threadCpuMs() : 0;
      alarm_sound_.setAlarming(last_alarming_);
      if (o.chime) alarm_sound_.chime();
      if (soundTimed) {
        double& longest = times_->signal_max_ms[kSoundTime];
        longest = std::max(longest, threadCpuMs() - soundStart);
      }
    }
  }
}

// ---- The road of every command --------------------------------------------------------

void CoreBridge::send(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  sendUtf8(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

void CoreBridge::sendUtf8(std::string_view text) {
  try {
    core_->command(text);
  } catch (const navorin::boundary::BoundaryError& error) {
    // Only the command's name is logged, never its members (a password is a member).
    auto tag = navorin::command_tag_for_log(text);
    // The refusal text can quote a member's value; those quotes are hidden too.
    auto why = navorin::refusal_for_log(error.what());
    qWarning("chartcore refused %s: %s", tag ? tag->c_str() : "", why.c_str());
  }
}

void CoreBridge::sendFixed(const char* text) { sendUtf8(text); }

void CoreBridge::sendObject(const Object& object) { sendUtf8(canonicalString(object.json)); }
