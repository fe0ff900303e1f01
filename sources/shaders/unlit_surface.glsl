#version 110
// The unlit surface: the diffuse texture as it is, times the material's highlight.
uniform vec4 pc[32];
uniform sampler2D s0;
varying vec2 v_uv;

void main() {
    vec4 texel = texture2D(s0, v_uv);
    gl_FragColor = vec4(min(texel.rgb * pc[2].x, vec3(1.0)), texel.a);
}
