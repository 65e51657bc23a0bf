/*
 * Gives this build's version from the BROVIK_VERSION value fixed at compile time.
 */
#include "desktop/project_info.h"

namespace brovik {

std::string_view BrovikVersion() {
  return BROVIK_VERSION;
}

}  // namespace brovik
