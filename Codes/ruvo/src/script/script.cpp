// Making scripts from resources, and the script registry.
#include "script/script.h"

#include "resource/data.h"

namespace ruvo {

Script* Script::CreateFromResource(ResourceData& resource) {
    Script* script = new Script(resource.getName());
    script->setText(resource.data());
    return script;
}

Script::Script(const char* name) : resourceName(name ? name : "") {}

void Script::setText(const char* value) {
    text = value ? value : "";
}

ScriptRegistry& ScriptRegistry::getInstance() {
    static ScriptRegistry* instance = new ScriptRegistry();
    return *instance;
}

} // namespace ruvo
