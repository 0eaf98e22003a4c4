// The poller on a thread of its own, the swap of what it read into the bridge's values, and
// the steps of one document's reading.
#include <chrono>
#include <mutex>
#include <string>
#include <utility>

#include "core_bridge_poll.h"

using namespace navorin::app;
using namespace core_bridge_poll;

void CoreBridge::Poller::run() {
  std::string text;
  bool firstRound = true;
  for (;;) {
    {
      std::unique_lock l(mutex);
      // Sleeps until take() asks, which limits the reading to the pace of the bridge's polls.
      // Requests made while a document is being read merge into one, as asked is only a flag.
      wake.wait(l, [&] { return asked || stopping; });
      if (stopping) return;
      asked = false;
    }
    // A document for each poll, asked for once the last was handed over.
    if (!firstRound) core->request_state();
    firstRound = false;
    double writeMs = -1;
    bool fresh = false;
    for (;;) {
      fresh = core->take_state(text, &writeMs);
      if (fresh) break;
      {
        std::lock_guard l(mutex);
        if (stopping) return;
      }
      // A writer that has stopped answers at once: then the poller waits instead of spinning.
      const auto asked_at = std::chrono::steady_clock::now();
      // False in under 50 ms means that wait_state did not really wait. The pause that follows
      // lasts up to 100 ms, and stop() cuts it short.
      if (!core->wait_state(100) && std::chrono::steady_clock::now() - asked_at < std::chrono::milliseconds(50)) {
        std::unique_lock l(mutex);
        wake.wait_for(l, std::chrono::milliseconds(100), [&] { return stopping; });
      }
    }
    // The reading runs without the mutex, so take() is not held up by parsing. It writes to own,
    // which the bridge does not touch.
    const double start = threadCpuMs();
    const bool changes = read(text);
    const double spent = threadCpuMs() - start;
    std::lock_guard l(mutex);
    PollOutcome& o = pending.outcome;
    pending.any = true;
    if (measured) {
      if (writeMs >= 0) o.write_ms.push_back(writeMs);
      o.read_ms.push_back(spent);
    }
    if (changes) {
      o.groups |= changed;
      // Copied rather than swapped, because own must stay complete for later readings. If take()
      // has not come since the last document, the groups add up and the newer values replace the
      // older.
      for (unsigned g = 0; g < gCount; ++g)
        if (changed & (std::uint64_t(1) << g))
          eachMember(pending.values, own, g, [](auto& to, auto& from) { to = from; });
      if (changed & (std::uint64_t(1) << gNotice)) o.notice = noticeText;
      o.read = true;
      o.alarming = alarming;
      // A chime is kept until it is taken, even if a later document has none, whereas alarming
      // follows the latest document.
      o.chime = o.chime || chime;
    }
    ready.notify_all();
  }
}

bool CoreBridge::Poller::take(PolledValues& to, PollOutcome& outcome, bool first, int limit_ms) {
  std::unique_lock l(mutex);
  // Only the first take waits, and it too returns false if limit_ms passes without a document.
  if (first && !pending.any) ready.wait_for(l, std::chrono::milliseconds(limit_ms), [&] { return pending.any; });
  asked = true;
  wake.notify_one();
  if (!pending.any) return false;
  PollOutcome& o = pending.outcome;
  for (unsigned g = 0; g < gCount; ++g)
    if (o.groups & (std::uint64_t(1) << g)) eachMember(to, pending.values, g, [](auto& a, auto& b) { std::swap(a, b); });
  // Clearing the outcome after the swap keeps old groups from being announced again.
  std::swap(outcome, o);
  o = PollOutcome();
  pending.any = false;
  return true;
}

bool CoreBridge::Poller::read(std::string& text) {
  changed = 0;
  chime = false;
  if (!last_state_.empty() && text == last_state_) return false;
  stageChanges(text);
  applyVesselValues();
  applySavedGroups();
  applyConnectionGroups();
  applyAnswerGroups();
  applyShips(text);
  applyAlarms();
  for (PollMemory::Staged& st : m.staged) st.section->previous = Value();
  // Must come last: the spans in PollMemory refer to the last document, and the steps above still
  // compare against it. The swap also hands the old buffer back to the caller for reuse.
  last_state_.swap(text);
  return true;
}
