#pragma once

namespace engine::render::shaders {

/// First lines of every program's stages: GLSL 3.30 core for desktop OpenGL, GLSL ES 3.00 with default
/// precisions for OpenGL ES 3.0. The sources below start after it and use only what both have.
const char* VersionHeader(bool es);

/// Sources of the GL back end's programs, without their version line.
extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kLitPlainVertex;
extern const char* const kLitPlainFragment;
extern const char* const kOutlineVertex;
extern const char* const kOutlineFragment;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;

}  // namespace engine::render::shaders
