// ruvo::Shader: a pixel and vertex shader pair with named constants, shared per program name.
// The programs themselves come with the shader files; so far a program is an empty object the
// renderer keeps in its list.
#pragma once

namespace ruvo {

class Shader {
public:
    Shader() = default;
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;
    virtual ~Shader() = default;
};

} // namespace ruvo
