#include "engine/render/gl_shaders.h"

namespace engine::render::shaders {

// Desktop GLSL 3.30 and GLSL ES 3.00 differ, for these sources, only in the first line and in ES's
// precision rules: fragment shaders have no default float precision, and a uniform seen by both stages
// must have the same precision in each, so both stages say highp.
const char* VersionHeader(bool es) {
    return es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
}

// Mesh attributes: 0 position, 1 face normal, 2 smooth normal, 3 uv, 9 vertex colour; instance: 4..7
// model, 8 tint (base colour), 10 emission (rgb) and outline width (a), 11 outline colour.
#define VX_MESH_INPUTS                          \
    "layout(location = 0) in vec3 aPosition;\n" \
    "layout(location = 1) in vec3 aNormal;\n"   \
    "layout(location = 2) in vec3 aSmooth;\n"   \
    "layout(location = 3) in vec2 aUv;\n"       \
    "layout(location = 4) in mat4 iModel;\n"    \
    "layout(location = 8) in vec4 iTint;\n"   \
    "layout(location = 9) in vec4 aColor;\n"     \
    "layout(location = 10) in vec4 iEmission;\n" \
    "layout(location = 11) in vec4 iOutline;\n" VX_NORMAL_MATRIX

// The model's inverse transpose up to scale, for normals that are normalised after: the cofactors
// (cross products of the columns), with the determinant's sign so mirrored models keep their normals
// outward. Cheaper than inverse() in every vertex, so scaled boxes keep square-on faces lit correctly.
#define VX_NORMAL_MATRIX                                                                   \
    "mat3 NormalMatrix(mat4 model) {\n"                                                    \
    "    vec3 a = model[0].xyz, b = model[1].xyz, c = model[2].xyz;\n"                     \
    "    vec3 bc = cross(b, c);\n"                                                         \
    "    return mat3(bc, cross(c, a), cross(a, b)) * (dot(a, bc) < 0.0 ? -1.0 : 1.0);\n"    \
    "}\n"

const char* const kLitVertex = VX_MESH_INPUTS R"(
uniform mat4 uViewProjection;
out vec3 vNormal;
out vec2 vUv;
out vec4 vTint;
flat out vec3 vEmission;
void main() {
    vec4 world = iModel * vec4(aPosition, 1.0);
    vNormal = normalize(NormalMatrix(iModel) * aNormal);
    vUv = aUv;
    vTint = iTint * aColor;
    vEmission = iEmission.rgb;
    gl_Position = uViewProjection * world;
}
)";

const char* const kLitFragment = R"(in vec3 vNormal;
in vec2 vUv;
in vec4 vTint;
flat in vec3 vEmission;
uniform sampler2D uBaseMap;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform int uAlphaTest;
uniform float uCutoff;
uniform int uPremultiply;
out vec4 fragColor;
void main() {
    vec4 base = texture(uBaseMap, vUv) * vTint;
    if (uAlphaTest != 0 && base.a < uCutoff) discard;
    vec3 n = normalize(vNormal);
    // Half-Lambert keeps the side away from the sun readable instead of black.
    float wrap = dot(n, -uLightDirection) * 0.5 + 0.5;
    vec3 diffuse = uLightColor * wrap * wrap;
    vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
    vec3 color = base.rgb * (ambient * 0.6 + diffuse) + vEmission;
    if (uPremultiply != 0) color *= base.a;
    fragColor = vec4(color, base.a);
}
)";

// The lit program for untextured materials on flat-shaded meshes without vertex colours: the white
// texture and white colours would change nothing, the colours are the instance's and the normal is the
// face's (each triangle's last corner carries it), so the whole triangle has one colour: the vertex
// stage lights it and passes it flat. Triangles then share corners across faces, and the triangle
// set-up has one input instead of four.
const char* const kLitPlainVertex = VX_MESH_INPUTS R"(
uniform mat4 uViewProjection;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform int uPremultiply;
flat out vec4 vColor;
void main() {
    vec4 world = iModel * vec4(aPosition, 1.0);
    vec3 n = normalize(NormalMatrix(iModel) * aNormal);
    float wrap = dot(n, -uLightDirection) * 0.5 + 0.5;
    vec3 diffuse = uLightColor * wrap * wrap;
    vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
    vec3 color = iTint.rgb * (ambient * 0.6 + diffuse) + iEmission.rgb;
    if (uPremultiply != 0) color *= iTint.a;
    vColor = vec4(color, iTint.a);
    gl_Position = uViewProjection * world;
}
)";

const char* const kLitPlainFragment = R"(flat in vec4 vColor;
uniform int uAlphaTest;
uniform float uCutoff;
out vec4 fragColor;
void main() {
    if (uAlphaTest != 0 && vColor.a < uCutoff) discard;
    fragColor = vColor;
}
)";

const char* const kOutlineVertex = VX_MESH_INPUTS R"(
uniform mat4 uViewProjection;
uniform float uOutlineScale;  // pixels per authored width unit: widths are set against 1920 rows
uniform vec2 uScreenSize;
flat out vec4 vOutlineColor;
void main() {
    vOutlineColor = iOutline;
    vec4 clip = uViewProjection * (iModel * vec4(aPosition, 1.0));
    vec3 worldNormal = normalize(NormalMatrix(iModel) * aSmooth);
    vec2 dir = (mat3(uViewProjection) * worldNormal).xy;
    float len = length(dir);
    if (len > 1e-5) dir /= len;
    // A constant width in pixels whatever the distance: offset in clip space scaled by w.
    clip.xy += dir * iEmission.a * uOutlineScale * 2.0 / uScreenSize * clip.w;
    gl_Position = clip;
}
)";

const char* const kOutlineFragment = R"(flat in vec4 vOutlineColor;
out vec4 fragColor;
void main() { fragColor = vOutlineColor; }
)";

const char* const kShadowVertex = VX_MESH_INPUTS R"(
uniform mat4 uViewProjection;
out vec2 vLocal;
out float vOpacity;
void main() {
    vLocal = aPosition.xz * 2.0;
    vOpacity = iTint.a;
    gl_Position = uViewProjection * (iModel * vec4(aPosition, 1.0));
}
)";

const char* const kShadowFragment = R"(in vec2 vLocal;
in float vOpacity;
out vec4 fragColor;
void main() {
    float d = length(vLocal);
    float a = vOpacity * (1.0 - smoothstep(0.35, 1.0, d));
    fragColor = vec4(0.0, 0.0, 0.0, a);
}
)";

const char* const kParticleVertex = R"(layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

const char* const kParticleFragment = R"(in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTexture, vUv); }
)";

const char* const kUiVertex = R"(layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreenSize;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition / uScreenSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kUiFragment = R"(in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform int uAlphaTexture;
out vec4 fragColor;
void main() {
    vec4 t = texture(uTexture, vUv);
    fragColor = uAlphaTexture != 0 ? vec4(vColor.rgb, vColor.a * t.a) : vColor * t;
}
)";

}  // namespace engine::render::shaders
