// A query's filter field matches a value when it is empty or equal to it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace orvex::sim {

template <std::size_t N, std::size_t M>
bool Match(const char (&filter)[N], const char (&value)[M]) {
  return filter[0] == '\0' || std::strncmp(filter, value, std::min(N, M)) == 0;
}

}  // namespace orvex::sim
