#include "runtime/state.h"

namespace navorin::runtime {

CoreState::CoreState(std::shared_ptr<Clock> c) : clock(std::move(c)) {}

void CoreState::post_notice(std::string text) {
  std::uint64_t seq = notice ? notice->seq + 1 : 1;
  notice = Notice{seq, std::move(text)};
}

}  // namespace navorin::runtime
