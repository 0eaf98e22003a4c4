#include "runtime/state.h"

namespace navorin::runtime {

CoreState::CoreState(std::shared_ptr<Clock> c) : clock(std::move(c)) {}

const nlohmann::json* CoreState::setting(std::string_view key) const {
  auto& values = settings.view.values;
  auto it = values.find(key);  // no copy of the key: the object's map compares transparently
  return it == values.end() ? nullptr : &*it;
}

void CoreState::post_notice(std::string text) {
  std::uint64_t seq = notice ? notice->seq + 1 : 1;
  notice = Notice{seq, std::move(text)};
}

}  // namespace navorin::runtime
