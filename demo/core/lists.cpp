/*
 * Looks up a list's entry in kListSpecs; an unknown ID gives nullptr.
 */
#include "demo/core/lists.h"

namespace orvex::client {

const ListSpec* FindListSpec(int id) {
  for (const ListSpec& spec : kListSpecs) {
    if (spec.id == id) return &spec;
  }
  return nullptr;
}

}  // namespace orvex::client
