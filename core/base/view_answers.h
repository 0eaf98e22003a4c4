// Per-view answer stores: each ask of a view takes a new number, and a job's answer is kept
// only while its number is still the view's current one, so a late answer never overwrites a
// newer one, never returns after a clear and never brings a closed view back.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace navorin {

template <typename Answer>
class ViewAnswers {
 public:
  struct Entry {
    std::optional<Answer> answer;
    std::uint64_t seq = 0;
  };

  std::uint64_t ask(const std::string& view) {
    std::uint64_t n = ++next_seq_;
    auto& e = entries_[view];
    e.seq = n;
    return n;
  }

  bool put(const std::string& view, std::uint64_t seq, Answer answer) {
    auto it = entries_.find(view);
    if (it == entries_.end() || it->second.seq != seq) return false;
    it->second.answer = std::move(answer);
    return true;
  }

  void clear(const std::string& view) {
    std::uint64_t n = ++next_seq_;
    auto it = entries_.find(view);
    if (it == entries_.end()) return;
    it->second.seq = n;
    it->second.answer.reset();
  }

  void clear_all() {
    for (auto& [view, e] : entries_) {
      e.seq = ++next_seq_;
      e.answer.reset();
    }
  }

  void remove(const std::string& view) { entries_.erase(view); }

  const Answer* get(const std::string& view) const {
    auto it = entries_.find(view);
    if (it == entries_.end() || !it->second.answer) return nullptr;
    return &*it->second.answer;
  }

  // True while the view's entry still carries seq: a job with that number is current.
  bool is_current(const std::string& view, std::uint64_t seq) const {
    auto it = entries_.find(view);
    return it != entries_.end() && it->second.seq == seq;
  }
  const Entry* find(const std::string& view) const {
    auto it = entries_.find(view);
    return it == entries_.end() ? nullptr : &it->second;
  }

  // The number a pending job must still match, or none when the view has no entry.
  std::optional<std::uint64_t> seq_of(const std::string& view) const {
    auto it = entries_.find(view);
    if (it == entries_.end()) return std::nullopt;
    return it->second.seq;
  }

  std::uint64_t next_seq() const { return next_seq_; }
  // In ascending byte order of the view name, as the state document lists them.
  const std::map<std::string, Entry>& entries() const { return entries_; }

 private:
  std::map<std::string, Entry> entries_;
  std::uint64_t next_seq_ = 0;
};

}  // namespace navorin
