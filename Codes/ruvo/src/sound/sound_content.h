// Hooks the sound manager into the content manager: sounds load through FindResource like any
// other content, and sound banks load their entries through the content manager.
#pragma once

namespace ruvo {

class OpenALSoundManager;

// Registers manager as the content manager's sound loader and points the sound banks at the
// content manager. A null manager unregisters the loader.
void registerSoundContent(OpenALSoundManager* manager);

} // namespace ruvo
