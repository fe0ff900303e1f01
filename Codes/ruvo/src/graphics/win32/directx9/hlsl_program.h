// ruvo::ShaderDirectX: the Direct3D 9 shader program, made by the renderer's
// createShaderProgram and owned by the renderer. Empty until the shader files are read.
#pragma once

#include "graphics/shader.h"

namespace ruvo {

class ShaderDirectX : public Shader {};

} // namespace ruvo
