// libFuzzer: the whole cell reader.
#include <cstddef>
#include <cstdint>

#include "enc/enc.h"
#include "enc/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto input = navorin::enc::split_fuzz_input(data, size);
  auto cell = navorin::enc::read_cell(input.base, input.updates);
  // An error is a normal outcome here; asking for its message runs the code that builds the text
  // too.
  if (!cell.ok()) (void)cell.message();
  return 0;
}
