// A flow row's body as it is kept (journal, spool, database): the structure as sent, or packed.
// A return's structure is mostly zero bytes (an order return: ~140 of 872 are not), and every
// byte kept is copied, checked and written several times on its way to the database file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvex::sim {

// The size of a body of push type `type` as sent; 0 for a type the protocol does not know.
std::size_t FlowBodySize(int type);
// The body to keep for a structure of `type`: packed when that is shorter, else as it is.
std::string PackFlowBody(int type, std::string_view body);
// The body to send from one kept: a packed body back to its structure; any other as it is.
std::string UnpackFlowBody(int type, std::string kept);

}  // namespace orvex::sim
