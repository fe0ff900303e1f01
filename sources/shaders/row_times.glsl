// A row vector times the matrix whose columns are the four registers from first on: the
// standard matrices arrive transposed.
vec4 rowTimes(vec4 p, int first) {
    return vec4(dot(p, vc[first]), dot(p, vc[first + 1]), dot(p, vc[first + 2]),
                dot(p, vc[first + 3]));
}
