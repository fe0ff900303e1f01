// ruvo::Script and ruvo::ScriptRegistry as the content manager needs them: a script made from a
// resource keeps the resource's name and whole text and has not been run. This stand-in has no
// Lua state yet; the scripting host gives scripts their state, globals and Execute.
#pragma once

#include "resource/content.h"

#include <map>
#include <string>

namespace ruvo {

class ResourceData;

class Script : public IContent {
public:
    // Named after the resource, holding its whole text (up to its first NUL byte; empty when
    // the resource has no data). The resource stays the caller's.
    static Script* CreateFromResource(ResourceData& resource);

    explicit Script(const char* name);

    // Replaces the stored text with a copy of text (null clears it).
    void setText(const char* text);
    const std::string& getText() const { return text; }
    // The name of the resource the script was made from; the content's own name stays empty.
    const std::string& getResourceName() const { return resourceName; }

    bool executed = false;

private:
    std::string resourceName;
    std::string text;
};

// The process-wide map from script names to scripts; nothing is ever stored in it.
class ScriptRegistry {
public:
    static ScriptRegistry& getInstance();

    std::map<std::string, Script*> scripts;
};

} // namespace ruvo
