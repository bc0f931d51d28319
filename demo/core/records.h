// Reading the library's byte records (notification data and file records) into CTP
// structures, with the same layout tables the library packs them with.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ThostFtdcUserApiStruct.h"
#include "trader/records/record_layouts.h"

namespace orvex::client {

template <class S>
inline constexpr std::size_t kRecordSize = records::ByteLayout<S>::type::kSize;

// The record at `data` (kRecordSize<S> bytes) as a structure of the client's own.
template <class S>
S Unpack(const void* data) {
  S s;
  records::ByteLayout<S>::type::Unpack(static_cast<const std::uint8_t*>(data), s);
  return s;
}

}  // namespace orvex::client
