// Which device the creators make. The recording device is the one back end so far.
#include "d3d9/recording.h"

namespace d3d9 {

Backend selectBackend() {
    return recording::backend();
}

} // namespace d3d9
