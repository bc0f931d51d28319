// Building CTP structures in tests and benchmarks.
#pragma once

#include <cstring>
#include <string>

#include "trader/text_copy.h"

namespace orvex::testing {

template <class F>
F Zero() {
  F f;
  std::memset(&f, 0, sizeof f);
  return f;
}

// Sets a text field, cut to its width.
template <std::size_t N>
void Set(char (&field)[N], const std::string& value) {
  trader::CopyFieldCut(field, value.c_str());
}

}  // namespace orvex::testing
