// The geometry pool's flush.
#include "graphics/video_memory.h"

#include "graphics/renderer.h"

namespace ruvo {

void VideoMemory::flush() {
    flushing = true;
    renderer->setRenderState(STATE_CULL_CLOCKWISE, 0); // pooled geometry draws unculled
    renderer->setRenderState(STATE_CULL_CLOCKWISE, 1);
    chunkCount = 0;
    flushing = false;
}

} // namespace ruvo
