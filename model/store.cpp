// The one store of the program, and its return to the zero it starts at.
#include "model/store.h"

#include <cstring>

namespace pframe {

Store S;

void clear_store() { std::memset(&S, 0, sizeof S); }

}  // namespace pframe
