#version 110
// The lit surface: the diffuse texture under the first light of the scene (ambient plus diffuse
// plus a little specular), times the material's highlight.
uniform vec4 pc[32];
uniform sampler2D s0;
varying vec2 v_uv;
varying vec3 v_normal;
varying vec3 v_toLight;
varying vec3 v_toEye;

void main() {
    vec4 texel = texture2D(s0, v_uv);
    vec3 n = length(v_normal) > 0.0 ? normalize(v_normal) : vec3(0.0, 0.0, -1.0);
    vec3 l = normalize(v_toLight);
    float diffuse = max(dot(n, l), 0.0);
    vec3 eye = length(v_toEye) > 0.0 ? normalize(v_toEye) : vec3(0.0, 0.0, 1.0);
    float specular = diffuse > 0.0 ? pow(max(dot(reflect(-l, n), eye), 0.0), 16.0) : 0.0;
    vec3 lit = texel.rgb * (vec3(0.35) + 0.65 * diffuse * pc[0].rgb) + 0.25 * specular * pc[1].rgb;
    gl_FragColor = vec4(min(lit * pc[2].x, vec3(1.0)), texel.a);
}
