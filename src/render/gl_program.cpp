#include "render/gl_program.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <system_error>
#include <vector>

#include "render/gl.h"

namespace bl {
namespace {

namespace fs = std::filesystem;

// A kept program larger than this is not one of ours: it is compiled again instead.
constexpr std::uintmax_t max_binary_bytes = 4u << 20;

fs::path& binary_dir() {
  static fs::path dir;
  return dir;
}

GLuint compile(GLenum kind, const char* source, std::string& error) {
  GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return shader;
  char log[1024] = {};
  glGetShaderInfoLog(shader, sizeof log, nullptr, log);
  error = std::string(kind == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + log;
  glDeleteShader(shader);
  return 0;
}

std::string gl_string(GLenum name) {
  const auto* s = reinterpret_cast<const char*>(glGetString(name));
  return s ? s : "";
}

// The kept binary's file: named by the sources and the driver, so an updated driver or
// shader never picks up a stale binary.
fs::path binary_path(const char* vertex_source, const char* fragment_source) {
  const std::string key = gl_string(GL_RENDERER) + '\n' + gl_string(GL_VERSION) + '\n' + vertex_source +
                          '\n' + fragment_source;
  char name[32];
  std::snprintf(name, sizeof name, "%016zx.bin", std::hash<std::string>{}(key));
  return binary_dir() / name;
}

// A program from a kept binary (its format first, then the driver's bytes), or 0. The driver
// checks the bytes itself and refuses ones that are damaged or from another build.
GLuint load_binary(const fs::path& path) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec || size <= sizeof(GLenum) || size > max_binary_bytes) return 0;
  std::ifstream in(path, std::ios::binary);
  GLenum format = 0;
  std::vector<char> bytes(static_cast<std::size_t>(size) - sizeof format);
  if (!in.read(reinterpret_cast<char*>(&format), sizeof format) ||
      !in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())))
    return 0;
  GLuint program = glCreateProgram();
  glProgramBinary(program, format, bytes.data(), static_cast<GLsizei>(bytes.size()));
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok) return program;
  glDeleteProgram(program);
  return 0;
}

// Keeps a linked program's binary; written aside and renamed, so a reader never sees half a file.
void save_binary(GLuint program, const fs::path& path) {
  GLint length = 0;
  glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
  if (length <= 0) return;
  std::vector<char> bytes(static_cast<std::size_t>(length));
  GLenum format = 0;
  glGetProgramBinary(program, length, &length, &format, bytes.data());
  if (length <= 0) return;
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  fs::path part = path;
  part += ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(&format), sizeof format);
    out.write(bytes.data(), length);
    if (!out) return;
  }
  fs::rename(part, path, ec);
  if (ec) fs::remove(part, ec);
}

}  // namespace

GlProgram::~GlProgram() {
  if (id_) glDeleteProgram(id_);
}

void GlProgram::keep_binaries_in(std::filesystem::path dir) { binary_dir() = std::move(dir); }

bool GlProgram::build(const char* vertex_source, const char* fragment_source) {
  const bool keep = !binary_dir().empty();
  const fs::path kept = keep ? binary_path(vertex_source, fragment_source) : fs::path();
  GLuint program = keep ? load_binary(kept) : 0;
  if (!program) {
    GLuint vs = compile(GL_VERTEX_SHADER, vertex_source, error_);
    if (!vs) return false;
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragment_source, error_);
    if (!fs) {
      glDeleteShader(vs);
      return false;
    }
    program = glCreateProgram();
    if (keep) glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
      char log[1024] = {};
      glGetProgramInfoLog(program, sizeof log, nullptr, log);
      error_ = std::string("link: ") + log;
      glDeleteProgram(program);
      return false;
    }
    if (keep) save_binary(program, kept);
  }
  if (id_) glDeleteProgram(id_);
  id_ = program;
  return true;
}

int GlProgram::uniform(const char* name) const { return glGetUniformLocation(id_, name); }

}  // namespace bl
