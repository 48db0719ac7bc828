#include "icons/icon_loaders.h"

namespace velkorn {

// Placeholder until the PNG decoder lands: no loader, so no icons.
void RegisterIconLoaders() {}

}  // namespace velkorn
